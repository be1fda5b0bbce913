#include "game/bot/play_bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "game/ballistics/bullet.h"
#include "game/ballistics/hit_receivers.h"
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
      s << "AimAt(\"" << name << "\")";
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

/// Launch speed of the rifle in hand's bullets (0: no rifle or no bullet template).
float muzzleVelocity(Engine& engine) {
  Gun* g = rifleOfPlayer(engine, nullptr);
  SceneObject* t = g ? g->Bullets.get() : nullptr;
  AS_Bullet* b = t ? t->get<AS_Bullet>() : nullptr;
  return b ? b->MuzzleVelocity : 0.0f;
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
  haveTarget_ = false;
  targetVelocity_ = Vec3(0.0f);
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
        if (Gun* g = rifleOfPlayer(engine, nullptr); g && (!g->Active || g->gunState != 0 || g->AmmoIn < 1)) {
          std::ostringstream w;
          w << "the rifle is not ready to fire (state " << g->gunState << ", " << g->AmmoIn
            << " in the chamber, time scale " << engine.clocks().timeScale << ")";
          waiting_ = w.str();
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

PlayBot::Result PlayBot::aimStep(Engine& engine, BotStep& s) {
  InputSystem* in = inputOf(engine);
  SceneObject* target = s.resolve ? s.resolve() : engine.scene().find(s.name);
  Camera* view = Camera::main();
  auto release = [&] {
    if (lookDown_ && in) in->inject(InputEvent::fingerUp(kLookFinger));
    lookDown_ = false;
    haveLast_ = false;
  };
  if (!in) {
    waiting_ = "no input module";
    return Result::Failed;
  }
  if (!target || !target->activeInTree()) {
    waiting_ = "no active object \"" + s.name + "\" in scene " + std::to_string(engine.scene().buildIndex());
    release();
    return Result::Running;
  }
  if (!view) {
    waiting_ = "no view camera (an enabled camera tagged MainCamera)";
    release();
    return Result::Running;
  }
  // Where the target is against the crosshair (the view's centre), GUI pixels. Like a sniper,
  // the bot holds over for the bullet's drop and leads a walking target by the flight time.
  float radius = 0;
  const Vec3 body = aimPoint(target, radius);
  const float dt = engine.clocks().frameTime;
  if (haveTarget_ && dt > 0) targetVelocity_ = 0.7f * targetVelocity_ + 0.3f * (body - lastTarget_) / dt;
  lastTarget_ = body;
  haveTarget_ = true;
  Vec3 p = body + view->transform().right() * s.sideways;
  if (float speed = muzzleVelocity(engine); speed > 0) {
    // The shot leaves about three frames after the aim holds (the fire step's press and lift,
    // read at the next frame), then flies: a mover is led by both.
    const float t = glm::length(body - view->transform().position()) / speed;
    p += targetVelocity_ * (t + 3.0f * dt) - physicsGravity() * (0.5f * t * t);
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
  waiting_ = w.str();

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
    if (++settled_ >= 3) {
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
      waiting_ = "no free spot on the look pad \"MouseLook\"";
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
    std::ostringstream w;
    w << "rifle " << (g->Active ? "raised" : "lowered") << ", state " << g->gunState << ", " << g->AmmoIn
      << " in the chamber, " << g->Clip << " in the clip, time scale " << e.clocks().timeScale;
    return w.str();
  };
  s.writesFrame = false;
  return s;
}

}  // namespace qv::game
