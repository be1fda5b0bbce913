#include "game/bot/play_bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "game/ballistics/action_camera.h"
#include "game/ballistics/bullet.h"
#include "game/ballistics/hit_receivers.h"
#include "game/targets/damage_manager.h"
#include "game/weapon/gun.h"
#include "game/weapon/input_mapping.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/input/touch_controls.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/capture.h"
#include "platform/render/render_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"

namespace qv::game {

// ---- Steps ---------------------------------------------------------------------------------------

std::string BotStep::label() const {
  std::ostringstream s;
  switch (kind) {
    case Kind::PressButton:
      s << "PressButton(\"" << name << "\")";
      break;
    case Kind::WaitForScene:
      s << "WaitForScene(" << number << (freshLoad ? ", reloaded" : "") << ")";
      break;
    case Kind::AimAt:
      s << (shoots ? "AimAndFire(\"" : "AimAt(\"") << name << "\")";
      break;
    case Kind::Zoom:
      s << "Zoom(" << number << ")";
      break;
    case Kind::Fire:
      s << "Fire()";
      break;
    case Kind::WaitFor:
      s << (timeout > 0 ? "WaitFor(\"" : "Expect(\"") << name << "\")";
      break;
    case Kind::Do:
      s << "Do(\"" << name << "\")";
      break;
    case Kind::Loop:
      s << "Loop(\"" << name << "\")";
      break;
  }
  return s.str();
}

BotStep pressButton(std::string name, float timeout) {
  BotStep s;
  s.kind = BotStep::Kind::PressButton;
  s.name = std::move(name);
  s.timeout = timeout;
  return s;
}

BotStep waitForScene(int buildIndex, float timeout, bool freshLoad) {
  BotStep s;
  s.kind = BotStep::Kind::WaitForScene;
  s.number = buildIndex;
  s.timeout = timeout;
  s.freshLoad = freshLoad;
  return s;
}

BotStep aimAt(std::string objectName, float timeout) {
  BotStep s;
  s.kind = BotStep::Kind::AimAt;
  s.name = std::move(objectName);
  s.timeout = timeout;
  return s;
}

BotStep aimAt(std::string label, std::function<SceneObject*()> resolve, float timeout) {
  BotStep s = aimAt(std::move(label), timeout);
  s.resolve = std::move(resolve);
  return s;
}

BotStep aimAndFire(std::string label, std::function<SceneObject*()> resolve, float timeout) {
  BotStep s = aimAt(std::move(label), std::move(resolve), timeout);
  s.shoots = true;
  return s;
}

BotStep stopWhen(BotStep step, std::function<std::string()> reason) {
  step.stopWhen = std::move(reason);
  return step;
}

BotStep zoom(int level, float timeout) {
  BotStep s;
  s.kind = BotStep::Kind::Zoom;
  s.number = level;
  s.timeout = timeout;
  return s;
}

BotStep orGoOn(BotStep step) {
  step.optional = true;
  return step;
}

BotStep unless(BotStep step, std::function<bool()> condition) {
  step.skipWhen = std::move(condition);
  return step;
}

BotStep fire(float timeout) {
  BotStep s;
  s.kind = BotStep::Kind::Fire;
  s.name = "Fire";
  s.timeout = timeout;
  return s;
}

BotStep waitFor(std::string label, std::function<bool()> condition, float timeout) {
  BotStep s;
  s.kind = BotStep::Kind::WaitFor;
  s.name = std::move(label);
  s.condition = std::move(condition);
  s.timeout = timeout;
  return s;
}

BotStep doAction(std::string label, std::function<bool()> action) {
  BotStep s;
  s.kind = BotStep::Kind::Do;
  s.name = std::move(label);
  s.condition = std::move(action);
  s.timeout = 0;
  return s;
}

BotStep expect(std::string label, std::function<bool()> condition) {
  return waitFor(std::move(label), std::move(condition), 0.0f);
}

BotStep loopBack(std::string label, int stepsBack, std::function<bool()> until, int maxRounds) {
  BotStep s;
  s.kind = BotStep::Kind::Loop;
  s.name = std::move(label);
  s.number = stepsBack;
  s.limit = maxRounds;
  s.condition = std::move(until);
  s.timeout = 1;
  s.writesFrame = false;
  return s;
}

BotStep quiet(BotStep step) {
  step.writesFrame = false;
  return step;
}

// ---- Looking at the screen ------------------------------------------------------------------------

namespace {

InputSystem* inputOf(Engine& e) {
  return e.module<InputSystem>();
}

Vec2 centreOf(const Rect& r) {
  return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

/// `name` is the object's name, or the end of its path ("Card/NextButton").
bool nameMatches(const SceneObject* o, std::string_view name) {
  while (!name.empty() && o) {
    auto slash = name.find_last_of('/');
    std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    if (o->name() != last) return false;
    if (slash == std::string_view::npos) return true;
    name = name.substr(0, slash);
    Transform* p = o->transform().parent();
    o = p ? p->object() : nullptr;
  }
  return name.empty();
}

/// The nearest object at or above `o` with a widget a finger works.
const SceneObject* selectableAtOrAbove(const SceneObject* o) {
  for (; o; o = o->transform().parent() ? o->transform().parent()->object() : nullptr)
    if (o->get<Selectable>()) return o;
  return nullptr;
}

bool onScreen(Vec2 p, int w, int h) {
  return p.x >= 0 && p.y >= 0 && p.x < float(w) && p.y < float(h);
}

struct Target {
  Vec2 point{0.0f};
  bool found = false;
  std::string why;  // why nothing could be pressed
};

/// Where a finger presses the button or control named `name`, if anything of that name can be
/// pressed now.
Target findPressable(Engine& engine, std::string_view name) {
  Target t;
  auto* ui = engine.module<UISystem>();
  auto* in = inputOf(engine);
  const int w = in ? in->screenWidth() : 1920, h = in ? in->screenHeight() : 1080;
  std::string seen;
  // Canvas buttons: shown, interactable, and the widget a finger on their centre reaches.
  for (Button* b : engine.scene().all<Button>()) {
    SceneObject* o = b->object();
    if (!nameMatches(o, name)) continue;
    UIRect* r = UIRect::of(o);
    if (!b->enabledAndActive() || !r || r->layoutFrame() < 0) {
      seen = "it is hidden";
      continue;
    }
    if (!b->interactable) {
      seen = "it is not interactable";
      continue;
    }
    Vec2 c = centreOf(r->screenRect());
    if (!onScreen(c, w, h)) {
      seen = "it is off the screen";
      continue;
    }
    const SceneObject* hit = ui ? selectableAtOrAbove(ui->hitTest(c)) : o;
    if (hit != o) {
      seen = "it is covered by '" + (hit ? hit->name() : std::string("a widget that takes no press")) + "'";
      continue;
    }
    t.point = c;
    t.found = true;
    return t;
  }
  // On-screen touch controls: shown, interactable, no UI widget over their centre.
  for (TouchControl* c : engine.scene().all<TouchControl>()) {
    if (c->controlName() != name && !nameMatches(c->object(), name)) continue;
    if (!c->enabledAndActive()) {
      seen = "the touch control is hidden";
      continue;
    }
    if (!c->Interactable) {
      seen = "the touch control is not interactable";
      continue;
    }
    Vec2 p = centreOf(c->screenRect());
    if (!onScreen(p, w, h)) {
      seen = "the touch control is off the screen";
      continue;
    }
    if (ui && ui->hitTest(p)) {
      seen = "the touch control is covered by '" + ui->hitTest(p)->name() + "'";
      continue;
    }
    t.point = p;
    t.found = true;
    return t;
  }
  t.why = seen.empty() ? "no button or touch control named \"" + std::string(name) + "\" in scene " +
                             std::to_string(engine.scene().buildIndex())
                       : "a button named \"" + std::string(name) + "\" is there but " + seen;
  return t;
}

/// The point to hit on `o`, and a radius for "under the crosshair".
Vec3 aimPoint(SceneObject* o, float& outRadius) {
  outRadius = 0.25f;
  if (auto* body = o->findBelow<Hit_Body>())
    if (auto* col = body->get<Collider>()) {
      Aabb b = col->bounds();
      outRadius = 0.5f * std::min(b.size.x, b.size.z);
      return b.center;
    }
  if (auto* col = o->findBelow<Collider>()) {
    Aabb b = col->bounds();
    outRadius = 0.5f * std::min({b.size.x, b.size.y, b.size.z});
    return b.center;
  }
  return o->transform().position();
}

/// A point on the look pad to put a finger down: on no other control and no UI widget, as near
/// to `preferred` as the grid allows.
bool lookPadPoint(Engine& engine, Vec2 preferred, Vec2& out) {
  TouchControl* pad = TouchControls::find("MouseLook");
  if (!pad || !pad->enabledAndActive()) return false;
  auto* ui = engine.module<UISystem>();
  Rect r = pad->screenRect();
  std::vector<Rect> others;
  for (TouchControl* c : engine.scene().all<TouchControl>())
    if (c != pad && c->enabledAndActive()) others.push_back(c->screenRect());
  bool found = false;
  float best = 0;
  for (int i = 1; i < 10; ++i)
    for (int j = 1; j < 10; ++j) {
      Vec2 p{r.x + r.w * float(i) / 10.0f, r.y + r.h * float(j) / 10.0f};
      if (ui && ui->hitTest(p)) continue;
      if (std::any_of(others.begin(), others.end(), [&](const Rect& o) { return o.contains(p); })) continue;
      float d = glm::length(p - preferred);
      if (!found || d < best) {
        found = true;
        best = d;
        out = p;
      }
    }
  return found;
}

Gun* rifleOfPlayer(Engine& engine, FPSInputControllerMobile** outMapping) {
  auto* m = engine.scene().first<FPSInputControllerMobile>();
  if (outMapping) *outMapping = m;
  return m ? m->addressedGun() : nullptr;
}

/// The rifle in hand as a failure message gives it: "rifle raised, ready, 1 in the chamber, 29 in
/// the clip, time scale 1".
std::string rifleState(Engine& engine) {
  Gun* g = rifleOfPlayer(engine, nullptr);
  std::ostringstream w;
  if (!g) {
    w << "no rifle in hand";
  } else {
    static constexpr const char* kStates[] = {"ready", "cooling down", "cycling the bolt", "reload requested",
                                              "reloading"};
    w << "rifle " << (g->Active ? "raised" : "lowered") << ", "
      << (g->gunState >= 0 && g->gunState <= 4 ? kStates[g->gunState]
                                               : "in state " + std::to_string(g->gunState))
      << (g->Zooming ? ", scope up" : ", scope down") << ", " << g->AmmoIn << " in the chamber, " << g->Clip
      << " in the clip";
  }
  w << ", time scale " << engine.clocks().timeScale;
  return w.str();
}

bool rifleReady(const Gun* g) {
  return g && g->Active && g->gunState == 0 && g->AmmoIn >= 1 &&
         float(Engine::get().clocks().gameTime) > g->timefire + g->FireRate;
}

/// How a shot of the rifle in hand flies: from the middle of the view's near plane along the view
/// (with the rifle's aim correction and spread, in thousandths on the world axes), at the
/// bullet's launch speed, falling with gravity when its body has gravity. A homing bullet with
/// gravity locks at launch onto the first hit receiver its arc meets and steers onto it, so a
/// target moving after the launch is still struck.
struct ShotModel {
  Gun* gun = nullptr;
  const AS_Bullet* bullet = nullptr;  // the template's
  std::string bulletTag;
  float speed = 0;
  Vec3 gravity{0.0f};
  bool locks = false;
  float reach = 0;  // units a bullet flies in its life

  bool valid() const { return gun && bullet && speed > 0; }
  /// The bullet would strike a collider of this tag.
  bool strikes(const std::string& tag) const { return bullet->tagCheck(tag) && tag != bulletTag; }
};

ShotModel shotModel(Engine& engine) {
  ShotModel m;
  m.gun = rifleOfPlayer(engine, nullptr);
  SceneObject* t = m.gun ? m.gun->Bullets.get() : nullptr;
  m.bullet = t ? t->get<AS_Bullet>() : nullptr;
  if (!m.bullet) return m;
  m.bulletTag = t->tag();
  m.speed = m.bullet->MuzzleVelocity;
  const RigidBody* body = t->get<RigidBody>();
  if (body && body->hasGravity) m.gravity = physicsGravity();
  m.locks = m.bullet->Homing && body && body->hasGravity;
  m.reach = m.speed * std::min(m.bullet->LifeTime, m.gun->LifeTimeBullet);
  return m;
}

/// Where a predicted shot ends.
struct Strike {
  Collider* collider = nullptr;  // what it strikes first (null: nothing in reach)
  bool onTarget = false;         // a hit receiver of the target
  Vec3 point{0.0f};
};

/// The object at or above `o` that is `root`.
bool inTree(const SceneObject* root, const SceneObject* o) {
  for (; o; o = o->transform().parent() ? o->transform().parent()->object() : nullptr)
    if (o == root) return true;
  return false;
}

/// The first collider a stretch of flight meets: the world standing still, the tree `target`
/// moving by `shift` (its displacement at the stretch's start and end), each cast once.
struct StretchHit {
  Collider* collider = nullptr;
  bool target = false;
  float at = 2.0f;  // fraction of the stretch
  Vec3 point{0.0f};
};

enum class Meets { Struck, Receivers, LookAhead };

StretchHit castStretch(const ShotModel& m, Vec3 a, Vec3 b, Vec3 shiftA, Vec3 shiftB,
                       const SceneObject* target, Meets meets) {
  StretchHit out;
  // The strike rays leave out the walk-through layers; the look-aheads use the default mask.
  const uint32_t mask = meets == Meets::Struck ? uint32_t(AS_Bullet::ignoreWalkThru) : kDefaultRayMask;
  auto counts = [&](const Collider* c) {
    const std::string& tag = c->object()->tag();
    if (meets == Meets::Struck) return m.strikes(tag);
    if (!c->object()->get<AS_BulletHiter>()) return false;
    return meets == Meets::Receivers || m.strikes(tag);
  };
  const float len = glm::length(b - a);
  if (len > 1e-4f)
    for (const RayHit& h : raycastAll(a, (b - a) / len, len, mask)) {
      Collider* c = h.collider.get();
      if (!c || inTree(target, c->object()) || !counts(c)) continue;
      out = {c, false, h.distance / len, h.point};
      break;
    }
  // One strike ray hands out every collider it crosses, so a target behind something else on
  // the same stretch is struck too.
  const Vec3 ta = a - shiftA, tb = b - shiftB;
  const float tlen = glm::length(tb - ta);
  if (tlen > 1e-4f)
    for (const RayHit& h : raycastAll(ta, (tb - ta) / tlen, tlen, mask)) {
      Collider* c = h.collider.get();
      if (!c || !inTree(target, c->object()) || !counts(c)) continue;
      const float at = h.distance / tlen;
      if (at < out.at || meets == Meets::Struck) out = {c, true, at, h.point + glm::mix(shiftA, shiftB, at)};
      break;
    }
  return out;
}

/// A predicted shot: what it strikes first, and where it passes the target's centre.
struct ShotPrediction {
  Strike strike;
  bool passed = false;  // it came level with the target's centre, or stopped short of it
  Vec3 miss{0.0f};      // from the bullet to the target's centre there, across the flight
};

/// A shot launched `delay` seconds from now from `origin` along `direction`, flown as the bullet
/// flies: the first strike ray, the gravity look-ahead that locks onto the first hit receiver on
/// the arc (the target where it will be at the launch), homing onto the lock, the in-flight
/// look-ahead that drops the lock once a receiver is in front (when a bullet camera reacts to
/// it), gravity, and one strike ray over each physics step's stretch. The tree `target` moves at
/// `velocity`; the rest of the world stands still.
ShotPrediction predictShot(const ShotModel& m, Vec3 origin, Vec3 direction, const SceneObject* target,
                           Vec3 centre, Vec3 velocity, float delay, float maxDistance, bool cameraReacts) {
  ShotPrediction out;
  auto shift = [&](float t) { return velocity * (delay + t); };
  Vec3 v = direction * m.speed;
  auto struck = [&](const StretchHit& h, float t) {
    out.strike.collider = h.collider;
    out.strike.point = h.point;
    out.strike.onTarget = h.target && h.collider->object()->get<DamageReceiver>() != nullptr;
    if (!out.passed && !out.strike.onTarget) {
      // Stopped short of the target: the miss is from the strike to the target, across the flight.
      const Vec3 along = glm::normalize(v), to = centre + shift(t) - h.point;
      out.passed = true;
      out.miss = to - along * glm::dot(to, along);
    }
    return out;
  };
  // The first strike ray, straight from the creation point.
  const float first = std::max(2.0f, m.bullet->FirstRaylength);
  if (StretchHit h =
          castStretch(m, origin, origin + direction * first, shift(0), shift(0), target, Meets::Struck);
      h.collider)
    return struck(h, 0.0f);
  // The lock: the first receiver on the arc, everything where it is at the launch.
  const SceneObject* locked = nullptr;
  bool lockedTarget = false;
  Vec3 lockPoint{0.0f};
  if (m.gravity != Vec3(0.0f)) {
    // Past the target too: a lock on the ground behind it turns the arc into a straight line.
    const float chord = 4.0f, dt = chord / m.speed,
                lookAhead = std::min(m.bullet->DetectorLength, maxDistance + 200.0f);
    Vec3 arc = origin, speed = direction * m.speed;
    for (float flown = 0; flown < lookAhead && !locked; flown += chord) {
      const Vec3 next = arc + speed * dt + 0.5f * m.gravity * dt * dt;
      speed += m.gravity * dt;
      if (StretchHit h = castStretch(m, arc, next, shift(0), shift(0), target, Meets::Receivers);
          h.collider) {
        locked = h.collider->object();
        lockedTarget = h.target;
        lockPoint = h.point;
      }
      arc = next;
    }
  }
  const bool homing = locked && m.bullet->Homing;
  bool lookedAhead = false;
  const float step = 0.02f;
  Vec3 p = origin, before = centre + shift(0) - origin;
  for (float t = 0, flown = 0; flown < maxDistance + 40.0f; t += step) {
    if (homing && locked) {
      const Vec3 aim = lockPoint + (lockedTarget ? shift(t) - shift(0) : Vec3(0.0f));
      const Vec3 to = aim - p;
      if (glm::length(to) <= m.speed * step)
        locked = nullptr;
      else
        v = glm::normalize(to) * m.speed;
    }
    if (cameraReacts && !lookedAhead && glm::length(v) > 0) {
      const Vec3 ahead = p + glm::normalize(v) * m.bullet->RunningRaylength;
      if (castStretch(m, p, ahead, shift(t), shift(t), target, Meets::LookAhead).collider) {
        lookedAhead = true;
        locked = nullptr;
      }
    }
    v += m.gravity * step;
    const Vec3 next = p + v * step;
    if (StretchHit h = castStretch(m, p, next, shift(t + step), shift(t + step), target, Meets::Struck);
        h.collider)
      return struck(h, t + step);
    // Level with the target's centre: how far off the flight passes it.
    const Vec3 after = centre + shift(t + step) - next;
    const Vec3 along = glm::normalize(v);
    const float da = glm::dot(before, along), db = glm::dot(after, along);
    if (!out.passed && da > 0 && db <= 0) {
      out.passed = true;
      out.miss = glm::mix(before, after, da / (da - db));
    }
    before = after;
    flown += glm::length(next - p);
    p = next;
  }
  return out;
}

/// GUI direction in which the bar's value grows.
Vec2 valueDirection(ScrollbarDirection d) {
  switch (d) {
    case ScrollbarDirection::LeftToRight:
      return {1, 0};
    case ScrollbarDirection::RightToLeft:
      return {-1, 0};
    case ScrollbarDirection::BottomToTop:
      return {0, -1};
    case ScrollbarDirection::TopToBottom:
      return {0, 1};
  }
  return {1, 0};
}

std::string slug(const std::string& label) {
  std::string out;
  for (char c : label) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      out += c;
    else if (!out.empty() && out.back() != '_')
      out += '_';
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out.substr(0, 60);
}

}  // namespace

Gun* rifleInHand(Engine& engine) {
  return rifleOfPlayer(engine, nullptr);
}

// ---- The bot --------------------------------------------------------------------------------------

PlayBot::PlayBot(std::vector<BotStep> plan, std::string framesDir)
    : plan_(std::move(plan)), framesDir_(std::move(framesDir)) {
  if (!framesDir_.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(framesDir_, ec);
    if (ec) logWarning("bot: cannot make the frames folder '", framesDir_, "': ", ec.message());
  }
  if (auto* r = RenderSystem::get()) r->keepPresentedFrame(true);
  framesOfStep_.assign(plan_.size(), 0);
  finished_ = plan_.empty();
  beginStep();
}

void PlayBot::setDrawEvery(int n) {
  drawEvery_ = n;
  if (n < 0)
    if (auto* r = RenderSystem::get()) r->setDrawing(true);
}

void PlayBot::beginFrame(Engine& engine) {
  if (drawEvery_ < 0) return;
  RenderSystem* r = RenderSystem::get();
  if (!r) return;
  const bool every = drawEvery_ > 0 && engine.clocks().frameCount % drawEvery_ == 0;
  r->setDrawing(drawNext_ || !pendingFrame_.empty() || every);
  drawNext_ = false;
}

void PlayBot::sceneLoaded(Engine&) {
  ++loads_;
}

void PlayBot::sceneUnloading(Engine& engine) {
  // The fingers the bot holds belong to the old scene's controls: take them away unreleased.
  (void)engine;
  cancelFingers();
}

void PlayBot::cancelFingers() {
  Engine* e = Engine::tryGet();
  if (InputSystem* in = e ? inputOf(*e) : nullptr) {
    if (buttonDown_) in->inject(InputEvent::fingerCancel(kButtonFinger));
    if (lookDown_) in->inject(InputEvent::fingerCancel(kLookFinger));
    if (sliderDown_) in->inject(InputEvent::fingerCancel(kSliderFinger));
  }
  buttonDown_ = lookDown_ = sliderDown_ = false;
  haveLast_ = false;
}

void PlayBot::abort(const std::string& why) {
  pendingFrame_.clear();  // no frame comes after this
  fail(why);
}

void PlayBot::fail(const std::string& why) {
  if (finished_) return;
  std::ostringstream s;
  s << "bot: step " << step_ + 1 << " of " << plan_.size() << ", " << plan_[step_].label() << ": " << why;
  failure_ = s.str();
  finished_ = true;
  logError(failure_);
  liftFingers();
}

void PlayBot::beginStep() {
  elapsed_ = 0;
  phase_ = 0;
  waiting_.clear();
  loadsAtStart_ = loads_;
  settled_ = 0;
  haveLast_ = false;
  track_.clear();
  tracked_ = {};
  haveOffset_ = false;
  fireHeld_ = liftSent_ = false;
  framesSinceLift_ = 0;
  response_ = Vec2(1.0f);
}

void PlayBot::liftFingers() {
  Engine* e = Engine::tryGet();
  InputSystem* in = e ? inputOf(*e) : nullptr;
  if (in) {
    if (buttonDown_) in->inject(InputEvent::fingerUp(kButtonFinger));
    if (lookDown_) in->inject(InputEvent::fingerUp(kLookFinger));
    if (sliderDown_) in->inject(InputEvent::fingerUp(kSliderFinger));
  }
  buttonDown_ = lookDown_ = sliderDown_ = false;
}

void PlayBot::frameWanted(const std::string& name) {
  if (framesDir_.empty()) return;
  RenderSystem* r = RenderSystem::get();
  if (!r || r->drawing())
    writeFrame(name);
  else
    pendingFrame_ = name;
}

void PlayBot::writeFrame(const std::string& name) {
  if (framesDir_.empty()) return;
  RenderSystem* r = RenderSystem::get();
  RgbImage img = r ? r->readFrame() : RgbImage();
  if (img.width == 0) {
    if (!framesWarned_) logWarning("bot: nothing drawn, no step frames are written");
    framesWarned_ = true;
    return;
  }
  std::string path = (std::filesystem::path(framesDir_) / name).string();
  if (writePng(path, img)) frames_.push_back(path);
}

void PlayBot::endStep(Engine& engine, bool ok) {
  char number[16];
  std::snprintf(number, sizeof number, "%02zu", step_ + 1);
  const BotStep& s = plan_[step_];
  if (!ok) {
    frameWanted(std::string(number) + "_FAILED_" + slug(s.label()) + ".png");
    return;
  }
  logInfo("bot: step ", step_ + 1, " of ", plan_.size(), " done: ", s.label(), " (", elapsed_, " s, scene ",
          engine.scene().buildIndex(), ")");
  if (s.writesFrame) {
    // A step a loop comes back to writes NN_<step>_2.png and so on.
    const int times = ++framesOfStep_[step_];
    frameWanted(std::string(number) + "_" + slug(s.label()) + (times > 1 ? "_" + std::to_string(times) : "") +
                ".png");
  }
  ++step_;
  if (step_ >= plan_.size()) {
    finished_ = true;
    logInfo("bot: every step done");
    return;
  }
  beginStep();
}

void PlayBot::present(Engine& engine) {
  if (!pendingFrame_.empty())
    if (RenderSystem* r = RenderSystem::get(); !r || r->drawing()) {
      writeFrame(pendingFrame_);
      pendingFrame_.clear();
    }
  if (finished_) return;
  if (auto* r = RenderSystem::get()) r->keepPresentedFrame(true);
  BotStep& s = plan_[step_];
  if (s.stopWhen)
    if (std::string why = s.stopWhen(); !why.empty()) {
      endStep(engine, false);
      fail(why);
      return;
    }
  if (s.skipWhen && s.skipWhen()) {
    // Not needed, or no longer: fingers it holds are taken away unreleased (a lift would fire).
    const bool started = elapsed_ > 0 || phase_ > 0;
    if (started) cancelFingers();
    logInfo("bot: step ", step_ + 1, " of ", plan_.size(), ", ", s.label(),
            started ? ": no longer needed" : ": not needed");
    ++step_;
    if (step_ >= plan_.size()) finished_ = true;
    beginStep();
    return;
  }
  Result res = runStep(engine, s);
  if (res == Result::Jump) {
    step_ -= size_t(s.number);
    beginStep();
    return;
  }
  if (res == Result::Done) {
    endStep(engine, true);
    return;
  }
  if (res == Result::Running) {
    elapsed_ += engine.clocks().realFrameTime;
    if (elapsed_ <= s.timeout) return;
    if (s.optional) {
      logInfo("bot: step ", step_ + 1, " of ", plan_.size(), ", ", s.label(), ": not after ", s.timeout,
              " s; going on (the step is optional)");
      liftFingers();
      endStep(engine, true);
      return;
    }
    std::ostringstream why;
    why << "timed out after " << s.timeout << " s";
    if (!waiting_.empty()) why << ": " << waiting_;
    // In a play scene the rifle's state says whether it could have fired at all.
    if (rifleOfPlayer(engine, nullptr) && waiting_.find("time scale") == std::string::npos)
      why << " (" << rifleState(engine) << ")";
    waiting_ = why.str();
  }
  endStep(engine, false);
  fail(waiting_.empty() ? "failed" : waiting_);
}

PlayBot::Result PlayBot::runStep(Engine& engine, BotStep& s) {
  switch (s.kind) {
    case BotStep::Kind::PressButton:
      return pressStep(engine, s.name, phase_);
    case BotStep::Kind::Fire:
      if (phase_ == 0)
        if (Gun* g = rifleOfPlayer(engine, nullptr); g && !rifleReady(g)) {
          waiting_ = "the rifle is not ready to fire (" + rifleState(engine) + ")";
          return Result::Running;
        }
      return pressStep(engine, s.name, phase_);
    case BotStep::Kind::WaitForScene: {
      const int now = engine.scene().buildIndex();
      if (now == s.number && (!s.freshLoad || loads_ > loadsAtStart_)) return Result::Done;
      waiting_ = "the scene on screen is " + std::to_string(now) + " (" + engine.scene().name() + ")";
      return Result::Running;
    }
    case BotStep::Kind::AimAt:
      return aimStep(engine, s);
    case BotStep::Kind::Zoom:
      return zoomStep(engine, s.number);
    case BotStep::Kind::WaitFor:
      if (s.condition && s.condition()) return Result::Done;
      if (s.timeout <= 0) {
        waiting_ = "it does not hold";
        return Result::Failed;
      }
      waiting_ = s.waitingOn ? s.waitingOn() : "it never held";
      return Result::Running;
    case BotStep::Kind::Do:
      if (!s.condition || s.condition()) return Result::Done;
      waiting_ = "the action failed";
      return Result::Failed;
    case BotStep::Kind::Loop:
      if (!s.condition || s.condition()) return Result::Done;
      if (s.number < 1 || size_t(s.number) > step_) {
        waiting_ = "the loop goes back further than the plan";
        return Result::Failed;
      }
      if (++s.rounds > s.limit) {
        waiting_ = "still not done after " + std::to_string(s.limit) + " rounds";
        return Result::Failed;
      }
      return Result::Jump;
  }
  return Result::Failed;
}

// A press: a finger down on the centre, lifted in the next frame, and one frame for the press to
// take effect (the button's handler runs as the lift is read).
PlayBot::Result PlayBot::pressStep(Engine& engine, const std::string& name, int& phase) {
  InputSystem* in = inputOf(engine);
  if (!in) {
    waiting_ = "no input module";
    return Result::Failed;
  }
  switch (phase) {
    case 0: {
      Target t = findPressable(engine, name);
      if (!t.found) {
        waiting_ = t.why;
        return Result::Running;
      }
      in->inject(InputEvent::fingerDown(kButtonFinger, t.point));
      buttonDown_ = true;
      phase = 1;
      return Result::Running;
    }
    case 1:
      in->inject(InputEvent::fingerUp(kButtonFinger));
      buttonDown_ = false;
      phase = 2;
      return Result::Running;
    default:
      return Result::Done;
  }
}

Vec3 PlayBot::measuredVelocity(SceneObject* target, double now) {
  // Over about a third of a second of game time: long enough to smooth a walker's sway, short
  // enough to follow a runner round a corner.
  constexpr double kWindow = 0.33;
  if (target != tracked_.get()) {
    track_.clear();
    tracked_ = target;
    haveOffset_ = false;
  }
  const Vec3 at = target->transform().position();
  if (track_.empty() || now > track_.back().time) track_.push_back({now, at});
  while (track_.size() > 2 && now - track_[1].time >= kWindow) track_.erase(track_.begin());
  if (track_.size() < 2) return Vec3(0.0f);
  const double span = track_.back().time - track_.front().time;
  return span > 1e-4 ? (track_.back().position - track_.front().position) / float(span) : Vec3(0.0f);
}

PlayBot::Result PlayBot::aimStep(Engine& engine, BotStep& s) {
  InputSystem* in = inputOf(engine);
  SceneObject* target = s.resolve ? s.resolve() : engine.scene().find(s.name);
  Camera* view = Camera::main();
  auto release = [&] {
    if (lookDown_ && in) in->inject(InputEvent::fingerUp(kLookFinger));
    lookDown_ = false;
    haveLast_ = false;
  };
  auto cancelFire = [&] {
    // Taken away, not lifted: a lift would fire.
    if (fireHeld_ && in) in->inject(InputEvent::fingerCancel(kButtonFinger));
    fireHeld_ = buttonDown_ = false;
  };
  if (!in) {
    waiting_ = "no input module";
    return Result::Failed;
  }
  Gun* gun = rifleOfPlayer(engine, nullptr);
  if (liftSent_) {
    // The lift went out: the rifle fires as it reads it.
    if (gun && gun->timefire != shotTimeBefore_) {
      release();
      return Result::Done;
    }
    if (++framesSinceLift_ < 4) return Result::Running;
    liftSent_ = false;  // not taken (the rifle was not ready after all): aim and try again
  }
  if (!target || !target->activeInTree()) {
    waiting_ = "no active object \"" + s.name + "\" in scene " + std::to_string(engine.scene().buildIndex());
    release();
    cancelFire();
    return Result::Running;
  }
  if (!view) {
    waiting_ = "no view camera (an enabled camera tagged MainCamera)";
    release();
    cancelFire();
    return Result::Running;
  }
  // Where the target is against the crosshair (the view's centre), GUI pixels. Like a sniper,
  // the bot holds over for the bullet's drop and leads a moving target: by the frame until the
  // shot leaves, and, unless the bullet locks on at launch and steers, by the flight too.
  float radius = 0;
  const Vec3 body = aimPoint(target, radius);
  const Clocks& clocks = engine.clocks();
  const Vec3 velocity = measuredVelocity(target, clocks.gameTime);
  const float delay = clocks.frameTime;  // the lift is read in the next frame
  const ShotModel shot = shotModel(engine);
  const Vec3 eye = view->transform().position();
  Vec3 p = body + view->transform().right() * s.sideways;
  float flight = 0;
  Vec3 lead{0.0f};
  if (shot.valid()) {
    flight = glm::length(body - eye) / shot.speed;
    lead = velocity * (delay + flight) - shot.gravity * (0.5f * flight * flight);
    // A shooting aim starts from the plain lead and then moves its mark by what the predicted
    // flight says it misses by.
    if (!s.shoots || !haveOffset_) aimOffset_ = lead;
    haveOffset_ = true;
    p += aimOffset_;
  }
  const Vec3 sp = view->worldToScreenPoint(p);
  const Vec4 pr = view->pixelRect();
  const float h = float(in->screenHeight());
  const Vec2 cross{pr.x + pr.z * 0.5f, h - (pr.y + pr.w * 0.5f)};
  Vec2 error;
  float tolerance = 1.5f;
  if (sp.z <= 0) {
    error = Vec2(pr.z, 0);  // behind: turn
  } else {
    error = Vec2(sp.x, h - sp.y) - cross;
    Vec3 edge = view->worldToScreenPoint(p + view->transform().up() * radius);
    tolerance = std::max(1.5f, 0.35f * glm::length(Vec2(edge) - Vec2(sp)));
  }
  std::ostringstream w;
  w << "\"" << s.name << "\" is " << glm::length(error) << " px from the crosshair (wanted within "
    << tolerance << ")";

  // A shooting aim fires as soon as the predicted strike is on the target, wherever the
  // crosshair is: the prediction, not the pixels, decides.
  bool onTarget = false;
  if (s.shoots) {
    if (!shot.valid()) {
      waiting_ = "the rifle in hand has no bullet with a launch speed";
      return Result::Running;
    }
    const DamageManagerBase* manager = target->findAbove<DamageManagerBase>();
    const SceneObject* root = manager ? manager->object() : target;
    const Vec2 screen = Camera::screenSize();
    const Vec3 origin =
        view->screenToWorldPoint(Vec3(float(int(screen.x) / 2), float(int(screen.y) / 2), 0.0f));
    const Vec3 forward = view->transform().forward();
    const Vec2 offset = shot.gun->Offset;
    const float range = std::min(shot.reach, glm::length(body - origin) + 30.0f);
    const AS_ActionCamera* bulletCamera = engine.scene().first<AS_ActionCamera>();
    const bool cameraReacts = bulletCamera && bulletCamera->enabledAndActive();
    // The spread adds whole thousandths from -Spread to Spread - 1 on each world axis: the middle
    // of that box steers the aim, and every corner of it must strike too.
    const int spread = std::max(0, shot.gun->Spread);
    auto along = [&](Vec3 thousandths) {
      return glm::normalize(forward + 0.001f * (Vec3(offset, 0.0f) + thousandths));
    };
    const float mid = spread > 0 ? -0.5f : 0.0f;
    const ShotPrediction centre =
        predictShot(shot, origin, along(Vec3(mid)), root, body, velocity, delay, range, cameraReacts);
    // The miss says where the view's own shot goes, so it moves the mark only once the view is
    // on the mark; a mark far from the plain lead is a prediction gone astray: start again.
    const bool onMark = glm::length(error) <= 3.0f * tolerance;
    auto correct = [&](const ShotPrediction& pr, float gain) {
      if (!onMark || !pr.passed || pr.strike.onTarget) return;
      const float m = glm::length(pr.miss);
      aimOffset_ += gain * (m > 1.0f ? pr.miss / m : pr.miss);
      if (glm::length(aimOffset_ - lead) > 4.0f) aimOffset_ = lead;
    };
    correct(centre, 0.6f);
    onTarget = centre.strike.onTarget;
    if (!onTarget)
      w << "; the shot would strike "
        << (centre.strike.collider
                ? "'" + centre.strike.collider->object()->name() + "'"
                : (centre.passed
                       ? "nothing (it passes " + std::to_string(glm::length(centre.miss)) + " units off)"
                       : std::string("nothing in reach")));
    for (int c = 0; c < 8 && onTarget && spread > 0; ++c) {
      const Vec3 corner{c & 1 ? float(spread - 1) : float(-spread),
                        c & 2 ? float(spread - 1) : float(-spread),
                        c & 4 ? float(spread - 1) : float(-spread)};
      const ShotPrediction edge =
          predictShot(shot, origin, along(corner), root, body, velocity, delay, range, cameraReacts);
      if (edge.strike.onTarget) continue;
      onTarget = false;
      w << "; a shot at the edge of the spread would miss";
      correct(edge, 0.2f);
    }
    if (!gun || !rifleReady(gun)) w << "; " << rifleState(engine);
  }
  waiting_ = w.str();

  if (s.shoots && onTarget && fireHeld_ && rifleReady(gun)) {
    // The lift: the view stays as it is for the frame that reads it.
    in->inject(InputEvent::fingerUp(kButtonFinger));
    fireHeld_ = buttonDown_ = false;
    liftSent_ = true;
    shotTimeBefore_ = gun->timefire;
    framesSinceLift_ = 0;
    lastDrag_ = Vec2(0);
    haveLast_ = false;
    return Result::Running;
  }
  if (s.shoots && onTarget && !fireHeld_) {
    Target fireButton = findPressable(engine, "Fire");
    if (fireButton.found) {
      in->inject(InputEvent::fingerDown(kButtonFinger, fireButton.point));
      fireHeld_ = buttonDown_ = true;
    } else {
      waiting_ += "; " + fireButton.why;
    }
  }

  // Learn how far the target moves on screen per pixel of drag (it changes with the zoom).
  if (haveLast_) {
    for (int a = 0; a < 2; ++a) {
      if (std::abs(lastDrag_[a]) < 2.0f) continue;
      float seen = (lastError_[a] - error[a]) / lastDrag_[a];
      if (seen > 0.05f && seen < 50.0f) response_[a] = 0.5f * response_[a] + 0.5f * seen;
    }
  }
  haveLast_ = false;
  if (glm::length(error) <= tolerance) {
    // A plain aim is done when the target holds under the crosshair; a shooting one keeps the
    // finger down and waits for the prediction.
    if (!s.shoots && ++settled_ >= 3) {
      release();
      return Result::Done;
    }
    lastDrag_ = Vec2(0);
    return Result::Running;
  }
  settled_ = 0;
  if (!lookDown_) {
    // Put the thumb down on the side away from where it will drag.
    Vec2 prefer{float(in->screenWidth()) * (error.x > 0 ? 0.3f : 0.7f), h * (error.y > 0 ? 0.3f : 0.7f)};
    if (!lookPadPoint(engine, prefer, lookAt_)) {
      waiting_ += "; no free spot on the look pad \"MouseLook\"";
      return Result::Running;
    }
    in->inject(InputEvent::fingerDown(kLookFinger, lookAt_));
    lookDown_ = true;
    return Result::Running;
  }
  Vec2 drag = 0.8f * error / response_;
  const float limit = 0.1f * float(in->screenWidth());
  drag = glm::clamp(drag, Vec2(-limit), Vec2(limit));
  Vec2 next = lookAt_ + drag;
  if (!onScreen(next, in->screenWidth(), in->screenHeight())) {
    release();  // out of room: lift and start again
    return Result::Running;
  }
  in->inject(InputEvent::fingerMove(kLookFinger, next));
  lookAt_ = next;
  lastDrag_ = drag;
  lastError_ = error;
  haveLast_ = true;
  return Result::Running;
}

// Phase 0: decide; 1: the "Zoom" button's press; 2: the scope is up; 3: slide the bar.
PlayBot::Result PlayBot::zoomStep(Engine& engine, int level) {
  InputSystem* in = inputOf(engine);
  FPSInputControllerMobile* mapping = nullptr;
  Gun* g = rifleOfPlayer(engine, &mapping);
  if (!in || !g) {
    waiting_ = "no rifle in hand (no touch mapping with an active rifle)";
    return Result::Running;
  }
  const bool wantUp = level >= 0;
  if (phase_ == 0) {
    if (g->Zooming == wantUp) {
      if (!wantUp) return Result::Done;
      phase_ = 3;
    } else {
      phase_ = 1;
      pressPhase_ = 0;
    }
  }
  if (phase_ == 1) {
    Result r = pressStep(engine, "Zoom", pressPhase_);
    if (r != Result::Done) return r;
    phase_ = 2;
  }
  if (phase_ == 2) {
    if (g->Zooming != wantUp) {
      waiting_ = wantUp ? "the scope did not come up" : "the scope did not go down";
      return Result::Running;
    }
    if (!wantUp) return Result::Done;
    phase_ = 3;
  }
  // Slide the zoom bar until the rifle reads the wanted level.
  Scrollbar* bar = mapping ? mapping->zoom.get() : nullptr;
  if (g->IndexZoom == level) {
    if (sliderDown_) {
      in->inject(InputEvent::fingerUp(kSliderFinger));
      sliderDown_ = false;
    }
    return Result::Done;
  }
  if (!bar) {
    waiting_ = "the rifle is at zoom level " + std::to_string(g->IndexZoom) + " and there is no zoom bar";
    return Result::Running;
  }
  UIRect* barRect = UIRect::of(bar->object());
  UIRect* handle = bar->handleRect.get();
  waiting_ = "the rifle is at zoom level " + std::to_string(g->IndexZoom) + ", the zoom bar at " +
             std::to_string(bar->value());
  if (!barRect || !handle) return Result::Running;
  if (!sliderDown_) {
    Vec2 at = centreOf(handle->screenRect());
    auto* ui = engine.module<UISystem>();
    if (ui && selectableAtOrAbove(ui->hitTest(at)) != bar->object()) {
      waiting_ += " (the bar's handle cannot be pressed)";
      return Result::Running;
    }
    in->inject(InputEvent::fingerDown(kSliderFinger, at));
    sliderDown_ = true;
    sliderAt_ = at;
    return Result::Running;
  }
  const float want = (float(level) + 0.5f) / 5.0f;
  const Vec2 dir = valueDirection(bar->direction);
  Rect r = barRect->screenRect();
  const float travel = std::max(1.0f, std::abs(dir.x) * r.w + std::abs(dir.y) * r.h) * (1.0f - bar->size());
  sliderAt_ += dir * ((want - bar->value()) * travel);
  in->inject(InputEvent::fingerMove(kSliderFinger, sliderAt_));
  return Result::Running;
}

BotStep waitForRifle(float timeout) {
  BotStep s = waitFor(
      "the rifle ready",
      [] {
        Gun* g = rifleOfPlayer(Engine::get(), nullptr);
        return g && g->Active && g->gunState == 0 && g->AmmoIn >= 1;
      },
      timeout);
  s.waitingOn = [] {
    Engine& e = Engine::get();
    Gun* g = rifleOfPlayer(e, nullptr);
    if (!g) return std::string("no rifle in hand");
    return rifleState(e);
  };
  s.writesFrame = false;
  return s;
}

}  // namespace qv::game
