/*
 * Plays the house advert: the frame hook advances the clip and switches the shield to match, and
 * the GUI pass draws the picture for the elapsed time with the skip control on top. No animation
 * state is kept here; pan, target, scope and text all follow from the elapsed seconds. The clip's
 * clock and its skip rule belong to the service, which may be absent.
 */
#include "game/ads/house_ad_screen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/services/video_ads.h"
#include "platform/ui/gui.h"

namespace qv::game {
namespace {

gui::Style textStyle(float size, TextAnchor anchor, const Color& c) {
  gui::Style s;
  s.fontSize = std::max(8, int(size));
  s.alignment = anchor;
  s.textColor = c;
  s.wordWrap = false;
  return s;
}

// The GUI colour is shared state that tints later drawing, so it goes back to white after each
// fill.
void fill(const Rect& r, const Color& c) {
  gui::setColor(c);
  gui::drawTexture(r, Texture::white());
  gui::setColor(Color::white());
}

TextureRef art(const char* path) {
  return Texture::cached(path);  // missing art leaves that layer out
}

}  // namespace

// Sized from the height and anchored at 95.5% of the width. On 1920 x 1080 it is about 309 x 119
// at (1525, 54); below roughly 436 pixels of height the 48-pixel minimum takes over.
Rect HouseAdScreen::skipRect(int w, int h) {
  const float bh = std::max(48.0f, float(h) * 0.11f);
  const float bw = bh * 2.6f;
  return {float(w) * 0.955f - bw, float(h) * 0.05f, bw, bh};
}

void HouseAdScreen::describe(Describer& d) {
  Component::describe(d);
}

void HouseAdScreen::onCreate() {
  ground_ = art("textures/range_ground.png");
  target_ = art("textures/range_target.png");
  scope_ = art("textures/scope_overlay.png");
  // The shield: a clear full-screen image on a canvas above every other one.
  SceneObject* s = scene().createObject("HouseAdShield", &object()->transform());
  auto* canvas = s->add<Canvas>();
  canvas->sortingOrder = 1000;
  auto* img = s->add<Image>();
  img->color = Color::clear();
  // The image is invisible but must remain a raycast target, or touches would reach the panels
  // below.
  img->raycastTarget = true;
  s->setActive(false);
  shield_ = s;
}

// This component's frame hook advances the clip, so one still playing is aborted rather than left
// standing.
void HouseAdScreen::onRemove() {
  if (auto* ads = services::houseAds(); ads && ads->playing()) ads->abort();
}

void HouseAdScreen::onFrame() {
  auto* ads = services::houseAds();
  const bool playing = ads && ads->playing();
  // Real time keeps the advert running when the game's time scale is 0. Playing is asked again
  // afterwards because this step may end the clip, and the shield then drops in the same frame.
  if (playing) ads->advance(clocks().realFrameTime);
  const bool still = ads && ads->playing();
  if (SceneObject* s = shield_.get(); s && s->selfActive() != still) s->setActive(still);
}

void HouseAdScreen::onGuiPass() {
  auto* ads = services::houseAds();
  if (!ads || !ads->playing()) return;
  const int w = gui::screenWidth(), h = gui::screenHeight();
  drawClip(ads->elapsed(), w, h);

  const Rect skip = skipRect(w, h);
  if (ads->canSkip()) {
    // A reference to the shared skin: the button is drawn with the changed style, then the saved
    // one is put back so other buttons keep their look.
    gui::Style& b = gui::skin().button;
    const gui::Style saved = b;
    b = textStyle(skip.h * 0.42f, TextAnchor::MiddleCenter, Color::white());
    b.background = Color(0.05f, 0.06f, 0.08f, 0.78f);
    if (gui::button(skip, "Skip  >")) ads->skip();
    b = saved;
  } else {
    fill(skip, Color(0.05f, 0.06f, 0.08f, 0.55f));
    // Rounded up, so 2.3 seconds left reads 3, and the label never shows 0 while skipping is still
    // locked.
    const int left = int(std::ceil(services::HouseAdService::kSkipAfter - ads->elapsed()));
    gui::label(skip, "Skip in " + std::to_string(std::max(1, left)),
               textStyle(skip.h * 0.36f, TextAnchor::MiddleCenter, Color(0.8f, 0.82f, 0.85f, 1)));
  }
}

// Layers are painted back to front: the scope's black surround covers the range and target, while
// title, text and badge come later and stay readable.
void HouseAdScreen::drawClip(float t, int w, int h) {
  const float W = float(w), H = float(h);
  fill({0, 0, W, H}, Color(0.02f, 0.03f, 0.05f, 1));
  // A slow pan over the range.
  if (ground_) {
    // The window is half the texture wide and its offset stays below 0.5, so it never passes the
    // right edge. It jumps back to the start after about 33 seconds.
    const float pan = std::fmod(t * 0.015f, 0.5f);
    gui::setColor(Color(0.45f, 0.5f, 0.55f, 1));
    gui::drawTextureWithTexCoords({0, 0, W, H}, ground_.get(), {pan, 0.1f, 0.5f, 0.5f * H / W * 1.6f});
    gui::setColor(Color::white());
  }
  fill({0, 0, W, H}, Color(0.02f, 0.03f, 0.06f, 0.45f));

  // A target walking across the frame and the scope closing in on it.
  const float cycle = std::fmod(t, 5.0f);
  // Swings between 44% and 80% of the width.
  const float tx = W * (0.62f + 0.18f * std::sin(t * 0.9f)), ty = H * 0.52f;
  if (target_) {
    const float th = H * 0.34f, tw = th * 0.5f;
    gui::drawTexture({tx - tw / 2, ty - th / 2, tw, th}, target_.get(), gui::ScaleMode::ScaleToFit);
  }
  if (scope_) {
    // Over the first 2.5 seconds of each 5-second cycle the scope slides from 30% of the width
    // onto the target and shrinks from 0.95 to 0.70 of the height; then k stays at 1 and it tracks
    // the target.
    const float k = std::min(1.0f, cycle / 2.5f);
    const float sx = W * 0.3f + (tx - W * 0.3f) * k, sy = H * 0.5f + (ty - H * 0.5f) * k;
    const float side = H * (0.95f - 0.25f * k);
    gui::drawTexture({sx - side / 2, sy - side / 2, side, side}, scope_.get());
    // Black beside the lens's square, as through a real scope.
    fill({0, 0, std::max(0.0f, sx - side / 2), H}, Color(0, 0, 0, 1));
    fill({sx + side / 2, 0, std::max(0.0f, W - sx - side / 2), H}, Color(0, 0, 0, 1));
    fill({0, 0, W, std::max(0.0f, sy - side / 2)}, Color(0, 0, 0, 1));
    fill({0, sy + side / 2, W, std::max(0.0f, H - sy - side / 2)}, Color(0, 0, 0, 1));
  }
  // A 0.15-second flash just after the scope has settled.
  if (cycle > 2.5f && cycle < 2.65f) fill({0, 0, W, H}, Color(1, 0.95f, 0.85f, 0.35f));

  // Title and the line of the moment.
  static const char* kLines[] = {"Twenty contracts.  One rifle.", "Hold your breath.  Take the shot.",
                                 "Play free on your phone"};
  // Five seconds per line: 7.2 s gives index 1, and from 10 s on the last line stays.
  const int line = std::min(2, int(t / 5.0f));
  gui::label({0, H * 0.08f, W, H * 0.16f}, "QUORVEX",
             textStyle(H * 0.13f, TextAnchor::MiddleCenter, Color(0.95f, 0.22f, 0.18f, 1)));
  gui::label({0, H * 0.74f, W, H * 0.1f}, kLines[line],
             textStyle(H * 0.06f, TextAnchor::MiddleCenter, Color(0.95f, 0.95f, 0.95f, 1)));

  // The advert badge and the clip's progress.
  const Rect badge{W * 0.045f, H * 0.05f, H * 0.11f, H * 0.065f};
  fill(badge, Color(0.95f, 0.75f, 0.15f, 1));
  gui::label(badge, "AD", textStyle(badge.h * 0.6f, TextAnchor::MiddleCenter, Color(0.05f, 0.05f, 0.05f, 1)));
  const float p = std::clamp(t / services::HouseAdService::kClipSeconds, 0.0f, 1.0f);
  fill({0, H - H * 0.012f, W, H * 0.012f}, Color(1, 1, 1, 0.25f));
  fill({0, H - H * 0.012f, W * p, H * 0.012f}, Color(0.95f, 0.75f, 0.15f, 1));
}

}  // namespace qv::game
