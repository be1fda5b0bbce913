// A play-scene HUD of 40 widgets and about 200 glyphs: layout and drawing into the 2D drawer
// (CPU side; the GL submit belongs to the render module's own benchmarks).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/texture.h"
#include "platform/ui/ui_system.h"

using namespace qv;

namespace {

// Builds the whole widget tree in its constructor, so a benchmark creates one before its loop and
// times only frame().
struct Hud {
  std::unique_ptr<Engine> engine;
  // The module returned by addModule; it is not freed here, and is used only while `engine` is
  // alive.
  UISystem* ui = nullptr;
  std::vector<Text*> counters;  // labels whose text changes every frame
  // Counts calls of the `add` helper: 16 panels, 12 labels, and 6 buttons with a caption each, 40
  // in all. The canvas is not counted.
  int widgets = 0;

  explicit Hud(int width, int height) {
    setLogToStderr(false);
    registerUiTypes();
    EngineConfig ec;
    ec.headless = true;
    // QV_SOURCE_DIR has no fallback here, so the build must define it as a string literal for the
    // two parts to join.
    ec.assetRoot = QV_SOURCE_DIR "/assets";
    engine = std::make_unique<Engine>(ec);
    ui = engine->addModule<UISystem>();
    ui->setScreenSize(width, height);
    Scene& s = engine->scene();
    Canvas* canvas = s.createObject("HUD")->add<Canvas>();
    canvas->matchWidthOrHeight = 0.5f;
    auto tex = std::make_shared<Texture>(64, 64);
    // Creates an object under `parent` and returns it, so that the caller can attach the visible
    // component. One value sets both anchors and the pivot.
    auto add = [&](Component* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
      SceneObject* go = s.createObject(name, &parent->transform());
      UIRect* r = go->add<UIRect>();
      r->anchorFrom = r->anchorTo = r->pivot = anchor;
      r->anchorOffset = pos;
      r->sizeAdjust = size;
      ++widgets;
      return go;
    };
    // 16 panels and bars, 4 of them filled (health, zoom, two radial timers).
    for (int i = 0; i < 16; ++i) {
      // Spreads the panels over a 4 x 4 grid of anchors from 0 to 1: i = 5 is column 1, row 1, so
      // (1/3, 1/3), and i = 15 is (1, 1).
      Image* img =
          add(canvas, "Panel", {float(i % 4) / 3, float(i / 4) / 3}, {0, 0}, {220, 90})->add<Image>();
      img->sprite = tex;
      if (i < 4) {
        img->imageType = ImageType::Filled;
        // Panels 0 and 1 fill horizontally, 2 and 3 radially.
        img->fillMethod = i < 2 ? FillMethod::Horizontal : FillMethod::Radial360;
        img->setFillAmount(0.63f);
      }
    }
    // 12 labels: about 200 glyphs in all, two with colour markup, three counters.
    const char* labels[] = {"12345",
                            "4500",
                            "95",
                            "Distance to target: 312 m",
                            "Enemies left: 7 of 9",
                            "<color=red>Health</color> 75",
                            "Select <color=green>Mode</color>",
                            "Mission 12: <color=red>Bank</color> job",
                            "Kill all <color=white> 3 Robbers </color>",
                            "Zoom x4  Sensitivity 0.5",
                            "max survived time 95 sec",
                            "Touch the screen anywhere to fire"};
    for (int i = 0; i < 12; ++i) {
      // Four columns and three rows, hence the divisors 3 and 2: i = 6 gives (2/3, 1/2).
      Text* t = add(canvas, "Label", {float(i % 4) / 3, float(i / 4) / 2}, {0, 0}, {260, 60})->add<Text>();
      t->fontSize = 28 + (i % 3) * 4;
      // Cycles through the values 0 to 8, so labels 9 to 11 repeat the alignments of the first
      // three. The font size above cycles through 28, 32 and 36.
      t->alignment = TextAnchor(i % 9);
      t->text = labels[i];
      // The first three texts are plain numbers; BM_HudCounting overwrites them.
      if (i < 3) counters.push_back(t);
    }
    // 8 buttons with a caption each (the caption is a child label).
    const char* captions[] = {"Restart", "Main Menu", "Next", "Resume", "Fire", "Shop", "Play", "Back"};
    for (int i = 0; i < 6; ++i) {
      SceneObject* b = add(canvas, "Button", {float(i) / 5, 1}, {0, -20}, {200, 80});
      b->add<Image>()->sprite = tex;
      b->add<Button>();
      // The parent is the button's own UIRect, not the canvas, so the caption is placed relative
      // to its button.
      Text* caption = add(b->get<UIRect>(), "Caption", {0.5f, 0.5f}, {0, 0}, {200, 80})->add<Text>();
      caption->text = captions[i];
      caption->alignment = TextAnchor::MiddleCenter;
      caption->fontSize = 30;
    }
    // Whole engine frames run here, ahead of any timed loop, so work done only in the first frames
    // stays out of the figures.
    engine->frame();
    engine->frame();
  }

  // Drives the UI module directly instead of through engine->frame(), which keeps the rest of the
  // engine frame out of the timing.
  void frame() {
    ui->frame(*engine);
    ui->beginGui(*engine);
    ui->endGui(*engine);
  }
};

void BM_HudStatic(benchmark::State& state) {
  Hud hud(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    hud.frame();
    benchmark::DoNotOptimize(hud.ui->draw2d().vertices().data());
  }
  // Summed after the loop, from the layouts the last frame left, so the count costs no measured
  // time.
  size_t glyphs = 0;
  for (Text* t : hud.engine->scene().all<Text>()) glyphs += t->layout().glyphs.size();
  state.counters["widgets"] = double(hud.widgets);
  state.counters["glyphs"] = double(glyphs);
  state.counters["batches"] = double(hud.ui->draw2d().batches().size());
}
BENCHMARK(BM_HudStatic)->Args({1920, 1080})->Args({1280, 720})->Unit(benchmark::kMicrosecond);

// The score, cash and clock labels change every frame, as they do in play.
void BM_HudCounting(benchmark::State& state) {
  Hud hud(1920, 1080);
  int n = 0;
  for (auto _ : state) {
    ++n;
    // All three labels get the same number, which differs from the last frame's. Its length grows
    // too: going from 9 to 10 adds a glyph to each.
    for (Text* t : hud.counters) t->text = std::to_string(n);
    hud.frame();
    benchmark::DoNotOptimize(hud.ui->draw2d().vertices().data());
  }
  state.counters["widgets"] = double(hud.widgets);
}
BENCHMARK(BM_HudCounting)->Unit(benchmark::kMicrosecond);

}  // namespace
