/*
 * Publishes a JSON snapshot of the running game to a file, for a reader outside the process. Each
 * present() call first updates a smoothed velocity of the mission target, then, when at least 0.05
 * s of real time has passed since the last attempt, lets describe() build the whole text and
 * renames it into place. describe() turns that velocity into the lead of the aim point, so
 * tracking also runs on frames that write nothing. Camera points are flipped on the way out to
 * match the top-left origin of the GUI rectangles.
 */
#include "app/layout_report.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/ballistics/action_camera.h"
#include "game/ballistics/bullet.h"
#include "game/ballistics/hit_receivers.h"
#include "game/mission/general.h"
#include "game/mission/gui_script.h"
#include "game/mission/scripts/escape_watchers.h"
#include "game/save/pref_keys.h"
#include "game/shared_state.h"
#include "game/weapon/gun.h"
#include "game/weapon/input_mapping.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/input/touch_controls.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/particle_effect.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"

namespace qv::app {

using namespace qv::game;

namespace {

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// JSON has no NaN or infinity, so those become null and the reader must expect it in place of a
// number.
std::string num(float v) {
  if (!std::isfinite(v)) return "null";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", double(v));
  return buf;
}

std::string rectText(const Rect& r) {
  return "[" + num(r.x) + ", " + num(r.y) + ", " + num(r.w) + ", " + num(r.h) + "]";
}

// Climbs to the root and puts each ancestor's name in front, giving for example
// "Canvas/Panel/Play".
std::string pathOf(const SceneObject* o) {
  std::string path = o->name();
  for (Transform* p = o->transform().parent(); p && p->object(); p = p->object()->transform().parent())
    path = p->object()->name() + "/" + path;
  return path;
}

// A hit may land on a child such as a button's label, so the climb ends at the nearest object with
// a Selectable. A null start gives null.
const SceneObject* selectableAtOrAbove(const SceneObject* o) {
  for (; o; o = o->transform().parent() ? o->transform().parent()->object() : nullptr)
    if (o->get<Selectable>()) return o;
  return nullptr;
}

bool shown(const Ref<SceneObject>& o) {
  return o && o->activeInTree();
}

/// The middle of the target's body collider (else its position).
Vec3 bodyPoint(SceneObject* o) {
  // A Hit_Body with no Collider on its own object falls through to the wider collider search.
  if (auto* body = o->findBelow<Hit_Body>())
    if (auto* col = body->get<Collider>()) return col->bounds().center;
  if (auto* col = o->findBelow<Collider>()) return col->bounds().center;
  return o->transform().position();
}

/// The mission's target: the mission script names it, else the HUD's range plate does.
SceneObject* missionTarget(Scene& scene) {
  // A Level1 whose target is unset also falls through to General. The result can be null, which
  // both callers check.
  if (Level1* l = scene.first<Level1>())
    if (SceneObject* t = l->target.get()) return t;
  if (General* gen = scene.first<General>()) return gen->Enemy.get();
  return nullptr;
}

}  // namespace

// Sections whose objects are absent are left out altogether. Each optional section ends with its
// own comma and "stored" always closes the object, so the text stays valid JSON whichever ones are
// skipped.
std::string LayoutReport::describe(Engine& engine) {
  Scene& scene = engine.scene();
  auto* in = engine.module<InputSystem>();
  auto* ui = engine.module<UISystem>();
  // Without an input module the size is 0 by 0, and the bounds test below then drops every button.
  const int w = in ? in->screenWidth() : 0, h = in ? in->screenHeight() : 0;
  std::ostringstream j;
  j << "{\n \"frame\": " << engine.clocks().frameCount << ",\n \"realTime\": " << engine.clocks().realTime
    << ",\n \"scene\": " << scene.buildIndex() << ",\n \"screen\": [" << w << ", " << h << "],\n";

  // Buttons a finger on their centre reaches now: shown, interactable, on screen, uncovered.
  j << " \"buttons\": [";
  bool first = true;
  for (Button* b : scene.all<Button>()) {
    SceneObject* o = b->object();
    UIRect* r = UIRect::of(o);
    if (!b->enabledAndActive() || !b->interactable || !r || r->layoutFrame() < 0) continue;
    Rect sr = r->screenRect();
    Vec2 c{sr.x + sr.w * 0.5f, sr.y + sr.h * 0.5f};
    if (c.x < 0 || c.y < 0 || c.x >= float(w) || c.y >= float(h)) continue;
    // The button must itself be the nearest selectable under its centre; a panel or another button
    // on top gives a different object or null. With no UI module this test is skipped.
    if (ui && selectableAtOrAbove(ui->hitTest(c)) != o) continue;
    j << (first ? "\n" : ",\n") << "  {\"name\": " << quoted(o->name()) << ", \"path\": " << quoted(pathOf(o))
      << ", \"rect\": " << rectText(sr) << "}";
    first = false;
  }
  j << "],\n \"controls\": [";
  first = true;
  for (TouchControl* c : scene.all<TouchControl>()) {
    // Unlike buttons, controls that are not interactable stay in the list, marked by a flag, and
    // no covering test is made.
    if (!c->enabledAndActive()) continue;
    j << (first ? "\n" : ",\n") << "  {\"name\": " << quoted(c->controlName())
      << ", \"interactable\": " << (c->Interactable ? "true" : "false")
      << ", \"rect\": " << rectText(c->screenRect()) << "}";
    first = false;
  }
  j << "],\n";

  // The rifle in hand and its zoom bar.
  auto* mapping = scene.first<FPSInputControllerMobile>();
  Gun* g = mapping ? mapping->addressedGun() : nullptr;
  if (g) {
    j << " \"rifle\": {\"scope\": " << (g->Zooming ? "true" : "false") << ", \"zoom\": " << g->IndexZoom
      << ", \"ready\": " << (g->Active && g->gunState == 0 && g->AmmoIn >= 1 ? "true" : "false") << "},\n";
    // A non-null gun came from mapping, so mapping needs no check of its own here.
    Scrollbar* bar = mapping->zoom.get();
    UIRect* barRect = bar ? UIRect::of(bar->object()) : nullptr;
    UIRect* handle = bar ? bar->handleRect.get() : nullptr;
    if (bar && bar->enabledAndActive() && barRect && handle && handle->layoutFrame() >= 0)
      j << " \"zoomBar\": {\"rect\": " << rectText(barRect->screenRect())
        << ", \"handle\": " << rectText(handle->screenRect()) << ", \"value\": " << bar->value()
        << ", \"size\": " << bar->size() << ", \"direction\": " << int(bar->direction) << "},\n";
  }
  j << " \"bulletCamera\": " << (shared().AS_ActionCamera.holdingView ? "true" : "false") << ",\n";
  // The bullet camera has seen its bullet strike the target (the view shows the strike).
  const AS_ActionCamera* action = scene.first<AS_ActionCamera>();
  j << " \"bulletCameraStrike\": " << (action && action->HitTarget ? "true" : "false") << ",\n";
  j << " \"bullets\": " << scene.all<AS_Bullet>().size() << ",\n";

  SceneObject* target = missionTarget(scene);
  Camera* view = Camera::main();
  if (view) {
    const Vec4 pr = view->pixelRect();
    // pixelRect holds x, y, width and height with y counted upwards, hence the flip: on a 720 high
    // screen, a view at y 0 with height 200 has its centre at 720 - 100 = 620.
    j << " \"crosshair\": [" << num(pr.x + pr.z * 0.5f) << ", " << num(float(h) - (pr.y + pr.w * 0.5f))
      << "],\n";
  }
  if (target && view) {
    const Vec3 body = bodyPoint(target);
    // Where a sniper puts the crosshair: ahead of the walk and over the drop, by the flight time.
    Vec3 aim = body;
    // Stays 0 without a gun or a usable bullet speed, and the aim point then equals the body
    // point.
    float flight = 0;
    if (g && g->Bullets)
      if (auto* b = g->Bullets->get<AS_Bullet>(); b && b->MuzzleVelocity > 0) {
        flight = glm::length(body - view->transform().position()) / b->MuzzleVelocity;
        // Gravity points down, so subtracting its fall raises the aim. At distance 300 and speed
        // 600 the flight is 0.5: a walk of 1.5 leads by 0.75, and gravity of -9.81 lifts the aim
        // by about 1.23.
        aim += velocity_ * flight - physicsGravity() * (0.5f * flight * flight);
      }
    // The third number is the depth. Points behind the camera are still written, so the reader has
    // to check it.
    auto screen = [&](const Vec3& p) {
      Vec3 s = view->worldToScreenPoint(p);
      return "[" + num(s.x) + ", " + num(float(h) - s.y) + ", " + num(s.z) + "]";
    };
    j << " \"target\": {\"name\": " << quoted(target->name())
      << ", \"alive\": " << (target->activeInTree() ? "true" : "false") << ", \"body\": " << screen(body)
      << ", \"aim\": " << screen(aim) << ", \"head\": " << screen(body + Vec3(0, 0.55f, 0))
      << ", \"flight\": " << flight
      << ", \"distance\": " << num(glm::length(body - view->transform().position())) << "},\n";
  }
  // Where strikes left their marks and effects (the decal and impact templates' copies).
  if (view) {
    j << " \"strikes\": [";
    bool firstStrike = true;
    auto add = [&](const char* kind, SceneObject* o) {
      Vec3 s = view->worldToScreenPoint(o->transform().position());
      // A point behind the camera has no meaningful place on the screen, so its strike is dropped.
      if (s.z <= 0) return;
      j << (firstStrike ? "\n" : ",\n") << "  {\"kind\": \"" << kind << "\", \"at\": [" << num(s.x) << ", "
        << num(float(h) - s.y) << "]}";
      firstStrike = false;
    };
    for (ParticleEffect* p : scene.live<ParticleEffect>())
      if (p->object()->name() == "DustHit" || p->object()->name() == "BloodHit")
        add(p->object()->name() == "BloodHit" ? "blood" : "dust", p->object());
    // The mesh hangs below the BulletHole object, so the name and position are taken from the
    // parent.
    for (MeshRenderer* m : scene.live<MeshRenderer>())
      if (Transform* parent = m->object()->transform().parent())
        if (parent->object() && parent->object()->name() == "BulletHole") add("decal", parent->object());
    j << "],\n";
  }
  if (GuiScript* gs = scene.first<GuiScript>())
    j << " \"panels\": {\"complete\": " << (shown(gs->CompleteUI) ? "true" : "false")
      << ", \"fail\": " << (shown(gs->FailUI) ? "true" : "false") << "},\n";
  j << " \"score\": " << shared().General.score << ",\n";
  j << " \"stored\": {\"cash\": " << save::get(save::kCash)
    << ", \"Level2\": " << save::get(*save::levelKey(2)) << "}\n}\n";
  return j.str();
}

void LayoutReport::present(Engine& engine) {
  const double now = engine.clocks().realTime;
  // The target's velocity over game time, followed every frame.
  SceneObject* target = missionTarget(engine.scene());
  // While the target is missing or inactive, the last velocity and sample are kept.
  if (target && target->activeInTree()) {
    const Vec3 body = bodyPoint(target);
    const double t = engine.clocks().gameTime;
    // The time guard avoids dividing by almost zero while the game clock stands still. Each sample
    // counts for a fifth: a target starting to walk at speed 1 reads 0.2, 0.36, then 0.488. A new
    // target starts again from zero.
    if (target == lastTarget_ && lastSeen_ >= 0 && t - lastSeen_ > 1e-4)
      velocity_ = 0.8f * velocity_ + 0.2f * (body - lastBody_) / float(t - lastSeen_);
    else if (target != lastTarget_)
      velocity_ = Vec3(0.0f);
    // If the clock has not advanced, the old sample stays, so the next difference spans the whole
    // gap.
    if (t - lastSeen_ > 1e-4 || target != lastTarget_) {
      lastBody_ = body;
      lastSeen_ = t;
    }
    // Kept only for comparison and never dereferenced, so it may outlive the object.
    lastTarget_ = target;
  }
  if (lastWrite_ >= 0 && now - lastWrite_ < 0.05) return;
  // Set before writing, so a failed attempt waits out the same interval before the next.
  lastWrite_ = now;
  const std::string tmp = file_ + ".tmp";
  {
    // The inner scope closes the stream, flushing its buffer, before the rename below.
    std::ofstream f(tmp, std::ios::trunc);
    f << describe(engine);
    if (!f) {
      if (!warned_) logWarning("--layout-file: cannot write ", tmp);
      // Shared with the rename failure below, so one warning at most is logged per report object.
      // Returning here leaves the previous report in place.
      warned_ = true;
      return;
    }
  }
  std::error_code ec;
  // The error_code overload reports failure without throwing, so a failed rename does not end the
  // game.
  std::filesystem::rename(tmp, file_, ec);
  if (ec && !warned_) {
    logWarning("--layout-file: cannot replace ", file_, " (", ec.message(), ")");
    warned_ = true;
  }
}

}  // namespace qv::app
