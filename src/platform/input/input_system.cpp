// The input module: events in, this frame's state out.
//
// [SECTION] Keys and events   names, factories
// [SECTION] Frame             beginFrame and its steps
// [SECTION] SDL               turning SDL's events into ours
// [SECTION] Fingers           tracks behind the touches
// [SECTION] Virtual inputs    axes and buttons
// [SECTION] Touch controls    which control owns which finger
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/input/touch_controls.h"

namespace qv {

// Gathers events from scripts, inject calls and SDL, and turns them once a frame into key edges,
// axes, virtual buttons, touches and touch control state. beginFrame fixes the order: startFrame
// clears the last frame's edges, queued events go through apply, SDL's follow in pumpSdl,
// finishFrame derives buttons and touches, and updateControls gives fingers to controls. Injected
// fingers, SDL fingers and the mouse's finger share one track list, keyed by source and raw id.
// SDL's codes are used directly as our enum values and array indexes, and these asserts hold the
// two together.
static_assert(int(Key::A) == SDL_SCANCODE_A && int(Key::Z) == SDL_SCANCODE_Z);
static_assert(int(Key::Alpha1) == SDL_SCANCODE_1 && int(Key::Alpha0) == SDL_SCANCODE_0);
static_assert(int(Key::Space) == SDL_SCANCODE_SPACE && int(Key::Escape) == SDL_SCANCODE_ESCAPE);
static_assert(int(Key::LeftShift) == SDL_SCANCODE_LSHIFT && int(Key::RightAlt) == SDL_SCANCODE_RALT);
static_assert(int(Key::Up) == SDL_SCANCODE_UP && int(Key::F12) == SDL_SCANCODE_F12);
static_assert(int(Key::Back) == SDL_SCANCODE_AC_BACK);
// setKey lets codes below kKeyCount through, so this equality admits the full range of SDL
// scancodes.
static_assert(kKeyCount == SDL_NUM_SCANCODES);
static_assert(int(PadButton::RightShoulder) == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
static_assert(int(PadButton::Count) == SDL_CONTROLLER_BUTTON_MAX);
static_assert(int(PadAxis::TriggerRight) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
static_assert(int(PadAxis::Count) == SDL_CONTROLLER_AXIS_MAX);

namespace {

// Keyboard axes ease in and out: full tilt in a third of a second, back to rest as fast.
constexpr float kAxisSensitivity = 3.0f;
constexpr float kAxisReturn = 3.0f;
// Readings under this count as rest. deadZone does not rescale the remainder, so a stick goes from
// 0 straight to 0.19.
constexpr float kStickDeadZone = 0.19f;
constexpr float kTriggerThreshold = 0.5f;
constexpr float kWheelAxisPerNotch = 0.1f;
constexpr int kMaxFingerId = 31;

// One half of a track's key; it keeps injected finger 0 apart from the mouse's finger 0.
enum Source { kInjected = 0, kSdlFinger = 1, kMouse = 2 };
// Indexes into buttons_ and into the array of combined sources in finishFrame, whose order must
// match.
enum VirtualButton { kJump = 0, kFire1 = 1, kFire2 = 2 };

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

float deadZone(float v) {
  return std::fabs(v) < kStickDeadZone ? 0.0f : v;
}

// Keyboard part of an axis: toward the pressed direction, back to 0 when released, and
// through 0 at once when reversed (snap).
float smoothAxis(float value, float target, float dt) {
  if (target != 0.0f) {
    // A reversal starts from 0 in the same call: at 0.6 with target -1 and dt 0.02, the value goes
    // to 0 and then to -0.06.
    if (value != 0.0f && (value > 0) != (target > 0)) value = 0.0f;
    return moveTowards(value, target, kAxisSensitivity * dt);
  }
  return moveTowards(value, 0.0f, kAxisReturn * dt);
}

int virtualButtonIndex(std::string_view name) {
  if (name == "Jump") return kJump;
  if (name == "Fire1") return kFire1;
  if (name == "Fire2") return kFire2;
  return -1;
}

}  // namespace

// ============================================================================================
// [SECTION] Keys and events
// ============================================================================================

Key keyFromName(std::string_view name) {
  std::string n = lower(name);
  while (!n.empty() && n.back() == ' ') n.pop_back();
  while (!n.empty() && n.front() == ' ') n.erase(n.begin());
  if (n.empty()) return Key::None;
  // Names the game's scripts use that SDL spells differently.
  if (n == "enter") return Key::Return;
  if (n == "back") return Key::Back;
  if (n == "left control") return Key::LeftCtrl;
  if (n == "right control") return Key::RightCtrl;
  SDL_Scancode sc = SDL_GetScancodeFromName(n.c_str());  // case-insensitive table look-up
  return sc == SDL_SCANCODE_UNKNOWN ? Key::None : Key(int(sc));
}

std::string keyName(Key key) {
  int code = int(key);
  if (code <= 0 || code >= kKeyCount) return {};
  return lower(SDL_GetScancodeName(SDL_Scancode(code)));
}

namespace {
// id means a finger, a mouse button, a pad button or a pad axis, depending on the type; key, mouse
// move and wheel events leave it 0.
InputEvent makeEvent(InputEvent::Type type, int id, Key key = Key::None) {
  InputEvent e;
  e.type = type;
  e.id = id;
  e.key = key;
  return e;
}
InputEvent at(InputEvent e, Vec2 guiPos) {
  e.position = guiPos;
  // apply looks at this flag to tell an event with a place from one that happens where the finger
  // or pointer already is.
  e.hasPosition = true;
  return e;
}
InputEvent valued(InputEvent e, float value) {
  e.value = value;
  return e;
}
}  // namespace

using IT = InputEvent::Type;
InputEvent InputEvent::fingerDown(int finger, Vec2 p) {
  return at(makeEvent(IT::FingerDown, finger), p);
}
InputEvent InputEvent::fingerMove(int finger, Vec2 p) {
  return at(makeEvent(IT::FingerMove, finger), p);
}
InputEvent InputEvent::fingerUp(int finger) {
  return makeEvent(IT::FingerUp, finger);
}
InputEvent InputEvent::fingerCancel(int finger) {
  return makeEvent(IT::FingerCancel, finger);
}
InputEvent InputEvent::keyDown(Key k) {
  return makeEvent(IT::KeyDown, 0, k);
}
InputEvent InputEvent::keyUp(Key k) {
  return makeEvent(IT::KeyUp, 0, k);
}
InputEvent InputEvent::mouseMoveTo(Vec2 p) {
  return at(makeEvent(IT::MouseMove, 0), p);
}
InputEvent InputEvent::mouseDown(int button, Vec2 p) {
  return at(makeEvent(IT::MouseDown, button), p);
}
InputEvent InputEvent::mouseDown(int button) {
  return makeEvent(IT::MouseDown, button);
}
InputEvent InputEvent::mouseUp(int button) {
  return makeEvent(IT::MouseUp, button);
}
InputEvent InputEvent::mouseWheel(float notches) {
  return valued(makeEvent(IT::MouseWheel, 0), notches);
}
InputEvent InputEvent::padButton(PadButton b, bool down) {
  return makeEvent(down ? IT::PadButtonDown : IT::PadButtonUp, int(b));
}
InputEvent InputEvent::padAxis(PadAxis a, float value) {
  return valued(makeEvent(IT::PadAxisMove, int(a)), value);
}

// ============================================================================================
// [SECTION] Frame
// ============================================================================================

InputSystem::InputSystem(bool pumpSdl) : pumpSdl_(pumpSdl) {}

InputSystem::~InputSystem() {
  // Controllers are closed while the subsystem is still running, and the subsystem is stopped only
  // if pumpSdl started it.
  for (void* c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
  if (ownsControllerSubsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void InputSystem::setScreenSize(int width, int height) {
  if (width < 1 || height < 1) {
    logWarning("InputSystem: screen size ", width, " x ", height, " refused (both must be at least 1)");
    return;
  }
  screenW_ = width;
  screenH_ = height;
}

void InputSystem::beginFrame(Engine& engine) {
  float dt = engine.clocks().realFrameTime;
  // Written as a negation so that NaN falls back to the fixed frame time as well as zero and
  // negative values.
  if (!(dt > 0.0f)) dt = engine.config().fixedFrameTime;
  frameDt_ = dt;

  // Must come before the first event is applied, or it would wipe the edges those events set.
  startFrame();

  // Script events due before this frame join the injected ones, in file order.
  int64_t index = frames_ - scriptBase_;
  // A script started when frames_ was 100 has its frame 12 events due when frames_ is 112. Events
  // already queued by inject go ahead of them.
  while (scriptPos_ < scriptEvents_.size() && scriptEvents_[scriptPos_].first <= index)
    pending_.push_back(scriptEvents_[scriptPos_++].second);
  while (!pending_.empty()) {
    InputEvent e = pending_.front();
    pending_.pop_front();
    apply(e);
  }
  if (pumpSdl_ && !engine.config().headless) pumpSdl(engine);

  finishFrame(dt);
  updateControls();
  // Counted last: a script started between two frames finds index 0 in the next beginFrame.
  ++frames_;
}

void InputSystem::startFrame() {
  // Fingers that were reported as ended or cancelled last frame are gone now.
  std::erase_if(tracks_, [](const Track& t) { return t.endReported; });
  for (auto& t : tracks_) {
    t.began = false;
    // Rebased each frame, so position minus frameStart is this frame's movement alone.
    t.frameStart = t.position;
  }
  for (auto& k : keys_) k.down = k.up = false;
  for (auto& b : mouseButtons_) b.down = b.up = false;
  for (auto& b : padButtons_) b.down = b.up = false;
  mouseDelta_ = Vec2(0.0f);
  wheel_ = 0.0f;
}

void InputSystem::suspended(Engine&) {
  releaseAll();
}

// Reads SDL outside beginFrame, so quit, focus and app events can be handled without starting a
// frame. Smoothed axes and touches_ are not worked out again until the next beginFrame.
void InputSystem::pumpEvents(Engine& engine) {
  if (pumpSdl_ && !engine.config().headless) pumpSdl(engine);
}

void InputSystem::sceneUnloading(Engine&) {
  // A new scene gets its own one-time warnings for names it asks about.
  controlNames_.clear();
  warned_.clear();
}

void InputSystem::inject(const InputEvent& e) {
  pending_.push_back(e);
}

void InputSystem::play(const InputScript& script) {
  // Replaces a script still playing; its remaining events are dropped.
  scriptEvents_.clear();
  for (auto& entry : script.entries()) scriptEvents_.emplace_back(entry.frame, entry.event);
  scriptPos_ = 0;
  scriptBase_ = frames_;
}

void InputSystem::apply(const InputEvent& e) {
  using T = InputEvent::Type;
  switch (e.type) {
    case T::FingerDown:
      // A second track with the same key would hide the first from findTrack, which returns the
      // newest, until the newer one had ended.
      if (findTrack(kInjected, e.id)) {
        logWarning("InputSystem: finger ", e.id, " went down twice; taken as a move");
        fingerMove(kInjected, e.id, e.position);
      } else {
        fingerDown(kInjected, e.id, e.id, e.position);
      }
      break;
    case T::FingerMove:
      fingerMove(kInjected, e.id, e.position);
      break;
    case T::FingerUp:
      // Moved first, because fingerEnd keeps the last position and findTrack no longer finds the
      // finger afterwards.
      if (e.hasPosition) fingerMove(kInjected, e.id, e.position);
      fingerEnd(kInjected, e.id, false);
      break;
    case T::FingerCancel:
      fingerEnd(kInjected, e.id, true);
      break;
    case T::KeyDown:
    case T::KeyUp:
      setKey(int(e.key), e.type == T::KeyDown);
      break;
    case T::MouseMove:
      mouseMotion(e.position, e.position - mouse_);
      break;
    case T::MouseDown:
    case T::MouseUp:
      // The pointer moves before the button changes, so a finger made by the left button starts at
      // the new place.
      if (e.hasPosition) mouseMotion(e.position, e.position - mouse_);
      setMouseButton(e.id, e.type == T::MouseDown);
      break;
    case T::MouseWheel:
      wheel_ += e.value;
      break;
    case T::PadButtonDown:
    case T::PadButtonUp:
      setPadButton(e.id, e.type == T::PadButtonDown);
      break;
    case T::PadAxisMove:
      // clamp would let NaN through, so values that are not finite are dropped and the axis keeps
      // its last reading.
      if (e.id >= 0 && e.id < int(PadAxis::Count) && std::isfinite(e.value))
        padAxes_[size_t(e.id)] = std::clamp(e.value, -1.0f, 1.0f);
      break;
  }
}

// Records a press or release: an edge only when the held state changes.
void InputSystem::press(Edge& e, bool down) {
  // A press and release within one frame leaves down and up both set with held false; finishFrame
  // counts on this to see a tap.
  if (down && !e.held) e.down = true;
  if (!down && e.held) e.up = true;
  e.held = down;
}

void InputSystem::setKey(int code, bool down) {
  if (code > 0 && code < kKeyCount) press(keys_[size_t(code)], down);
}

void InputSystem::setPadButton(int b, bool down) {
  if (b >= 0 && b < int(PadButton::Count)) press(padButtons_[size_t(b)], down);
}

void InputSystem::setMouseButton(int b, bool down) {
  if (b < 0 || b > 2) return;
  // Read before press overwrites it: only a real change may start or end the mouse's finger.
  bool was = mouseButtons_[size_t(b)].held;
  press(mouseButtons_[size_t(b)], down);
  if (b == 0 && mouseFinger_) {
    if (down && !was) fingerDown(kMouse, 0, 0, mouse_);
    if (!down && was) fingerEnd(kMouse, 0, false);
  }
}

void InputSystem::mouseMotion(Vec2 pos, Vec2 rel) {
  mouse_ = pos;
  mouseDelta_ += rel;
  if (mouseButtons_[0].held) fingerMove(kMouse, 0, pos);
}

void InputSystem::releaseAll() {
  // Keys and buttons let go without a went-up: nothing was released on purpose.
  for (auto& k : keys_) k.held = false;
  for (auto& b : mouseButtons_) b.held = false;
  for (auto& b : padButtons_) b.held = false;
  for (auto& b : buttons_) b.held = false;
  padAxes_.fill(0.0f);
  // Together with the zeroed axes this keeps finishFrame from seeing a trigger release.
  triggerHeld_.fill(false);
  // Canceled instead of ended, so updateControls lets go of the fingers without reporting a
  // release; a finger that has already ended stays ended.
  for (auto& t : tracks_)
    if (!t.ended) t.canceled = true;
}

// ============================================================================================
// [SECTION] SDL
// ============================================================================================

void InputSystem::pumpSdl(Engine& engine) {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;  // no window yet: nothing to read
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
      ownsControllerSubsystem_ = true;
    else
      warnOnce("no game controllers: ", SDL_GetError());
  }
  // SDL reports the mouse in window coordinates; the screen is the back buffer.
  auto toScreen = [this](Uint32 windowId, float x, float y) {
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    int ww = 0, wh = 0;
    if (w) SDL_GetWindowSize(w, &ww, &wh);
    // With no window size to scale by, the coordinates pass unchanged. Otherwise a 960 wide window
    // over a 1920 wide back buffer turns x 480 into 960.
    if (ww <= 0 || wh <= 0) return Vec2(x, y);
    return Vec2(x * float(screenW_) / float(ww), y * float(screenH_) / float(wh));
  };
  auto rawFinger = [](const SDL_TouchFingerEvent& f) {
    // Mixes the touch device into the key, to tell apart equal finger ids from different devices.
    return int64_t(f.fingerId) ^ (int64_t(f.touchId) << 20);
  };
  // Resized, turned or switched to or from fullscreen: fingers and the touch controls' layout
  // follow the new back buffer from now on.
  auto followDrawable = [this](SDL_Window* w) {
    int dw = 0, dh = 0;
    if (w) SDL_GL_GetDrawableSize(w, &dw, &dh);
    // Sizes of 0 are passed over and an unchanged size is left alone, since this runs at the end
    // of each pump as well as on size events.
    if (dw > 0 && dh > 0 && (dw != screenW_ || dh != screenH_)) setScreenSize(dw, dh);
  };

  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
        engine.requestQuit();
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        releaseAll();
        if (!engine.suspendedNow()) engine.suspend();
        // From here on SDL_APP_DIDENTERFOREGROUND resumes the engine; a focus gain must not.
        suspendedByFocus_ = false;
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        if (engine.suspendedNow()) engine.resume();
        break;
      case SDL_WINDOWEVENT:
        // A desktop window that loses the focus is a phone app gone to the background: the game
        // stops (no frames, no clock, no sound) until the window has the focus again.
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          releaseAll();
          // Only a suspension begun here is marked, so regaining the focus does not resume an
          // engine that something else had suspended.
          if (!engine.suspendedNow()) {
            engine.suspend();
            suspendedByFocus_ = true;
          }
        }
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          if (suspendedByFocus_ && engine.suspendedNow()) engine.resume();
          suspendedByFocus_ = false;
        }
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          followDrawable(SDL_GetWindowFromID(ev.window.windowID));
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // A repeat arriving after releaseAll would otherwise count as a new press of a key held
        // all along.
        if (!ev.key.repeat) setKey(int(ev.key.keysym.scancode), ev.type == SDL_KEYDOWN);
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;  // SDL's copy of a finger
        {
          Vec2 rel = toScreen(ev.motion.windowID, float(ev.motion.xrel), float(ev.motion.yrel));
          if (cursorLocked_) {
            // The pointer stands still under the lock; a held left button still drags its finger.
            mouseDelta_ += rel;
            if (mouseButtons_[0].held)
              if (Track* t = findTrack(kMouse, 0)) t->position += rel;
          } else {
            mouseMotion(toScreen(ev.motion.windowID, float(ev.motion.x), float(ev.motion.y)), rel);
          }
          break;
        }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (ev.button.which == SDL_TOUCH_MOUSEID) break;
        // SDL numbers the buttons left, middle, right; ours run left, right, middle. Further
        // buttons are ignored.
        int b = ev.button.button == SDL_BUTTON_LEFT     ? 0
                : ev.button.button == SDL_BUTTON_RIGHT  ? 1
                : ev.button.button == SDL_BUTTON_MIDDLE ? 2
                                                        : -1;
        if (b < 0) break;
        if (!cursorLocked_) {
          Vec2 p = toScreen(ev.button.windowID, float(ev.button.x), float(ev.button.y));
          // Brings the pointer to the click before the press. The difference to mouse_ is 0 if a
          // motion event already told of the move, so nothing is counted twice.
          mouseMotion(p, p - mouse_);
        }
        setMouseButton(b, ev.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEWHEEL:
        if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
        // A flipped wheel reports the opposite sign; turning it back keeps positive away from the
        // user.
        wheel_ += ev.wheel.preciseY * (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // SDL's copy of the mouse
        // SDL gives finger positions as fractions of the window: 0.5 on a 1920 wide screen is 960.
        Vec2 p(ev.tfinger.x * float(screenW_), ev.tfinger.y * float(screenH_));
        int64_t raw = rawFinger(ev.tfinger);
        // Passing -1 asks for the lowest free id, as the raw ids made from SDL's can be any
        // number. A down for a finger already tracked is taken as a move.
        if (ev.type == SDL_FINGERDOWN && !findTrack(kSdlFinger, raw)) {
          fingerDown(kSdlFinger, raw, -1, p);
        } else {
          fingerMove(kSdlFinger, raw, p);
          if (ev.type == SDL_FINGERUP) fingerEnd(kSdlFinger, raw, false);
        }
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        // Here which is a device index; in the removal event it is an instance id, so the search
        // there goes through the joystick.
        if (SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which)) {
          controllers_.push_back(c);
          const char* name = SDL_GameControllerName(c);
          logInfo("InputSystem: game controller '", name ? name : "unnamed", "' connected");
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        std::erase_if(controllers_, [&](void* p) {
          auto* c = static_cast<SDL_GameController*>(p);
          if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != ev.cdevice.which) return false;
          SDL_GameControllerClose(c);
          return true;
        });
        // All controllers write to the same buttons and axes, so these are cleared only when the
        // last one is gone.
        if (controllers_.empty()) {
          for (auto& b : padButtons_) b.held = false;
          padAxes_.fill(0.0f);
        }
        break;
      case SDL_CONTROLLERAXISMOTION:
        // SDL's range is -32768 to 32767; the lowest value would give slightly less than -1
        // without the clamp.
        if (ev.caxis.axis < SDL_CONTROLLER_AXIS_MAX)
          padAxes_[ev.caxis.axis] = std::clamp(float(ev.caxis.value) / 32767.0f, -1.0f, 1.0f);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        setPadButton(ev.cbutton.button, ev.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      default:
        break;
    }
  }
  // Not every platform reports a fullscreen switch as a size change (or reports it before the
  // window has its new size): the game's window is checked every frame as well.
  followDrawable(SDL_GL_GetCurrentWindow());
}

// ============================================================================================
// [SECTION] Fingers
// ============================================================================================

InputSystem::Track* InputSystem::findTrack(int source, int64_t rawId) {
  // The newest live track of that finger (an ended one may still be listed this frame).
  for (auto it = tracks_.rbegin(); it != tracks_.rend(); ++it)
    if (it->source == source && it->rawId == rawId && !it->ended && !it->canceled) return &*it;
  return nullptr;
}

int InputSystem::allocateFingerId(int preferred) const {
  // Tracks that ended this frame still count as used, so a finger lifted and another put down
  // within one frame get different ids.
  auto used = [this](int id) {
    return std::any_of(tracks_.begin(), tracks_.end(), [id](const Track& t) { return t.fingerId == id; });
  };
  if (preferred >= 0 && !used(preferred)) return preferred;
  int id = 0;
  while (used(id)) ++id;
  return id;
}

void InputSystem::fingerDown(int source, int64_t rawId, int preferredId, Vec2 pos) {
  if (source == kInjected && (rawId < 0 || rawId > kMaxFingerId)) {
    logWarning("InputSystem: finger id ", rawId, " ignored (0..", kMaxFingerId, ")");
    return;
  }
  Track t;
  t.source = source;
  t.rawId = rawId;
  t.serial = nextSerial_++;
  t.fingerId = allocateFingerId(preferredId);
  t.position = t.frameStart = t.start = pos;
  t.began = true;
  tracks_.push_back(t);
}

void InputSystem::fingerMove(int source, int64_t rawId, Vec2 pos) {
  if (Track* t = findTrack(source, rawId)) {
    t->position = pos;
  } else if (source == kInjected) {
    logWarning("InputSystem: finger ", rawId, " moved while not down; ignored");
  }
}

// Only marks the track. It stays listed so finishFrame can report the end once, and the next
// startFrame removes it; findTrack skips it from now on.
void InputSystem::fingerEnd(int source, int64_t rawId, bool canceled) {
  if (Track* t = findTrack(source, rawId)) {
    (canceled ? t->canceled : t->ended) = true;
  } else if (source == kInjected) {
    logWarning("InputSystem: finger ", rawId, " lifted while not down; ignored");
  }
}

// ============================================================================================
// [SECTION] Virtual inputs
// ============================================================================================

void InputSystem::finishFrame(float dt) {
  auto heldKey = [this](Key k) { return keys_[size_t(k)].held; };
  // Opposite keys cancel out: D with A gives 1 - 1 = 0, while D with Right is still 1.
  rawH_ = float(heldKey(Key::D) || heldKey(Key::Right)) - float(heldKey(Key::A) || heldKey(Key::Left));
  rawV_ = float(heldKey(Key::W) || heldKey(Key::Up)) - float(heldKey(Key::S) || heldKey(Key::Down));
  smoothH_ = smoothAxis(smoothH_, rawH_, dt);
  smoothV_ = smoothAxis(smoothV_, rawV_, dt);

  // Triggers count as buttons past half travel.
  const PadAxis triggers[2] = {PadAxis::TriggerLeft, PadAxis::TriggerRight};
  for (size_t i = 0; i < 2; ++i) {
    bool now = padAxes_[size_t(triggers[i])] > kTriggerThreshold;
    // The axis has no press events, so its edges come from comparing with the last frame: 0.4 then
    // 0.6 is down, 0.6 then 0.4 is up.
    triggerEdge_[i] = {now, now && !triggerHeld_[i], !now && triggerHeld_[i]};
    triggerHeld_[i] = now;
  }

  // Each virtual button is the union of its sources; a tap inside one frame is down and up.
  auto combine = [](std::initializer_list<Edge> sources) {
    Edge e;
    for (const Edge& s : sources) {
      e.held |= s.held;
      e.down |= s.down;
      e.up |= s.up;
    }
    return e;
  };
  const Edge all[3] = {
      combine({keys_[size_t(Key::Space)], padButtons_[size_t(PadButton::A)]}),
      combine({mouseButtons_[0], keys_[size_t(Key::LeftCtrl)], padButtons_[size_t(PadButton::RightShoulder)],
               triggerEdge_[1]}),
      combine({mouseButtons_[1], keys_[size_t(Key::LeftAlt)], padButtons_[size_t(PadButton::LeftShoulder)],
               triggerEdge_[0]}),
  };
  for (size_t i = 0; i < 3; ++i) {
    bool prev = buttons_[i].held;
    // Only the first source makes a press: with Space held, pad A adds no second down. The
    // all[i].down part catches a tap that is over before the frame ends.
    buttons_[i].down = !prev && (all[i].held || all[i].down);
    // Up comes when the last source lets go, and only with a release edge, so state cleared by
    // releaseAll gives none. A tap within the frame passes through all[i].down, since prev is
    // false then.
    buttons_[i].up = !all[i].held && all[i].up && (prev || all[i].down);
    buttons_[i].held = all[i].held;
  }

  touches_.clear();
  for (auto& t : tracks_) {
    Touch out;
    out.fingerId = t.fingerId;
    out.position = t.position;
    out.deltaPosition = t.position - t.frameStart;
    out.startPosition = t.start;
    // The order decides: a finger that came and went in one frame is reported as Ended, not as
    // Began.
    out.phase = t.canceled                        ? TouchPhase::Canceled
                : t.ended                         ? TouchPhase::Ended
                : t.began                         ? TouchPhase::Began
                : out.deltaPosition != Vec2(0.0f) ? TouchPhase::Moved
                                                  : TouchPhase::Stationary;
    // Lets startFrame drop the track next time, after this one report.
    t.endReported = t.ended || t.canceled;
    touches_.push_back(out);
  }
}

void InputSystem::warnOnce(std::string_view what, std::string_view name) const {
  // The full text is the key, so each name is warned about once until sceneUnloading clears the
  // set.
  std::string key = std::string(what) + std::string(name);
  if (warned_.insert(key).second) logWarning("InputSystem: ", what, name);
}

bool InputSystem::keyHeld(Key k) const {
  int c = int(k);
  return c > 0 && c < kKeyCount && keys_[size_t(c)].held;
}
bool InputSystem::keyPressed(Key k) const {
  int c = int(k);
  return c > 0 && c < kKeyCount && keys_[size_t(c)].down;
}
bool InputSystem::keyReleased(Key k) const {
  int c = int(k);
  return c > 0 && c < kKeyCount && keys_[size_t(c)].up;
}

namespace {
Key namedKey(std::string_view name, const std::function<void(std::string_view)>& warn) {
  Key k = keyFromName(name);
  if (k == Key::None) warn(name);
  return k;
}
}  // namespace

bool InputSystem::keyHeld(std::string_view name) const {
  return keyHeld(namedKey(name, [this](std::string_view n) { warnOnce("unknown key name: ", n); }));
}
bool InputSystem::keyPressed(std::string_view name) const {
  return keyPressed(namedKey(name, [this](std::string_view n) { warnOnce("unknown key name: ", n); }));
}
bool InputSystem::keyReleased(std::string_view name) const {
  return keyReleased(namedKey(name, [this](std::string_view n) { warnOnce("unknown key name: ", n); }));
}

bool InputSystem::anyKey() const {
  auto held = [](const Edge& e) { return e.held; };
  return std::any_of(keys_.begin(), keys_.end(), held) ||
         std::any_of(mouseButtons_.begin(), mouseButtons_.end(), held);
}

bool InputSystem::mouseHeld(int b) const {
  return b >= 0 && b < 3 && mouseButtons_[size_t(b)].held;
}
bool InputSystem::mousePressed(int b) const {
  return b >= 0 && b < 3 && mouseButtons_[size_t(b)].down;
}
bool InputSystem::mouseReleased(int b) const {
  return b >= 0 && b < 3 && mouseButtons_[size_t(b)].up;
}

float InputSystem::axis(std::string_view name) const {
  // The larger tilt wins and a tie goes to the keys: keys -0.3 against stick 0.5 gives 0.5.
  auto pick = [](float keys, float stick) { return std::fabs(stick) > std::fabs(keys) ? stick : keys; };
  if (name == "Horizontal") return pick(smoothH_, deadZone(padAxes_[size_t(PadAxis::LeftX)]));
  // SDL's sticks read down positive; the axis reads up positive.
  if (name == "Vertical") return pick(smoothV_, -deadZone(padAxes_[size_t(PadAxis::LeftY)]));
  // Mouse movement is already a distance for this frame, while the stick gives a speed and has to
  // be multiplied by the frame time.
  if (name == "Mouse X")
    return mouseDelta_.x * mouseSensitivity +
           deadZone(padAxes_[size_t(PadAxis::RightX)]) * stickLookRate * frameDt_;
  // Both parts are negated because mouse and stick count y downward.
  if (name == "Mouse Y")
    return -mouseDelta_.y * mouseSensitivity -
           deadZone(padAxes_[size_t(PadAxis::RightY)]) * stickLookRate * frameDt_;
  if (name == "Mouse ScrollWheel") return wheel_ * kWheelAxisPerNotch;
  warnOnce("unknown axis: ", name);
  return 0.0f;
}

// Keys give -1, 0 or 1 at once, without smoothing; the stick keeps its dead zone. Other names go
// to axis, which also warns about unknown ones.
float InputSystem::rawAxis(std::string_view name) const {
  auto pick = [](float keys, float stick) { return std::fabs(stick) > std::fabs(keys) ? stick : keys; };
  if (name == "Horizontal") return pick(rawH_, deadZone(padAxes_[size_t(PadAxis::LeftX)]));
  if (name == "Vertical") return pick(rawV_, -deadZone(padAxes_[size_t(PadAxis::LeftY)]));
  return axis(name);
}

bool InputSystem::buttonHeld(std::string_view name) const {
  int i = virtualButtonIndex(name);
  if (i < 0) warnOnce("unknown button: ", name);
  return i >= 0 && buttons_[size_t(i)].held;
}
bool InputSystem::buttonPressed(std::string_view name) const {
  int i = virtualButtonIndex(name);
  if (i < 0) warnOnce("unknown button: ", name);
  return i >= 0 && buttons_[size_t(i)].down;
}
bool InputSystem::buttonReleased(std::string_view name) const {
  int i = virtualButtonIndex(name);
  if (i < 0) warnOnce("unknown button: ", name);
  return i >= 0 && buttons_[size_t(i)].up;
}

void InputSystem::setCursorVisible(bool visible) {
  cursorVisible_ = visible;
  // Headless runs read no SDL events, so they leave the real pointer alone too.
  if (pumpSdl_ && SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void InputSystem::setCursorLocked(bool locked) {
  // pumpSdl reads this flag: while it is set, SDL's motion events change mouseDelta_ but not
  // mouse_.
  cursorLocked_ = locked;
  if (pumpSdl_ && SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE) != 0)
    warnOnce("pointer lock unavailable: ", SDL_GetError());
}

// ============================================================================================
// [SECTION] Touch controls
// ============================================================================================

void InputSystem::addControl(TouchControl* c) {
  if (!c) return;
  // Adding a control again moves it to the end of the list, which is the top for touches and name
  // look-up, and keeps it from being listed twice.
  removeControl(c);
  controls_.emplace_back(c);
  controlNames_.insert(c->controlName());
}

void InputSystem::removeControl(TouchControl* c) {
  std::erase_if(controls_, [c](const Ref<TouchControl>& r) { return !r || r.get() == c; });
}

TouchControl* InputSystem::findControl(std::string_view name) const {
  // From the back, so of two controls with the same name the one added last is found.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if (TouchControl* c = it->get(); c && c->controlName() == name) return c;
  return nullptr;
}

void InputSystem::warnUnknownControl(std::string_view name) const {
  // controlNames_ keeps names of removed controls until the scene unloads, so asking for a control
  // that was there earlier gives no warning.
  if (!controlNames_.contains(name)) warnOnce("no touch control is named ", name);
}

void InputSystem::updateControls() {
  // The loops below use the pointers without a null test.
  std::erase_if(controls_, [](const Ref<TouchControl>& r) { return !r; });
  for (auto& r : controls_) {
    TouchControl* c = r.get();
    if (!c->Interactable && c->fingers_ > 0) c->releaseFingers();
    c->down_ = c->up_ = c->began_ = c->lifted_ = false;
    c->drag_ = Vec2(0.0f);
    c->fingersBefore_ = c->fingers_;
  }
  const int w = screenW_, h = screenH_;
  for (auto& t : tracks_) {
    // The shield is asked only when a finger goes down, with its first point; fingers already
    // owned are not affected by it.
    if (t.began && !(shield_ && shield_(t.start))) {
      // The control on top (enabled last) that holds the point where the finger went down.
      for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TouchControl* c = it->get();
        if (!c->Interactable || !c->screenRect(w, h).contains(t.start)) continue;
        t.owner = c;
        // The track belongs to the control only while the control's epoch_ keeps this value; once
        // it differs, the track is skipped below and no longer changes the count.
        t.ownerEpoch = c->epoch_;
        ++c->fingers_;
        c->began_ = true;
        break;
      }
    }
    TouchControl* owner = t.owner.get();
    if (!owner || t.ownerEpoch != owner->epoch_ || !owner->registered_) continue;
    if (t.canceled) {
      // lifted_ stays unset here, so a canceled finger alone produces no up_.
      --owner->fingers_;
      t.owner.reset();
      continue;
    }
    owner->drag_ += t.position - t.frameStart;
    if (t.ended) {
      --owner->fingers_;
      owner->lifted_ = true;
      t.owner.reset();
    }
  }
  for (auto& r : controls_) {
    TouchControl* c = r.get();
    // A second finger on a control already held gives no new down.
    c->down_ = c->fingersBefore_ == 0 && c->began_;
    // Set when the last finger lifts. A tap within one frame has fingersBefore_ 0, began_ and
    // lifted_ true and fingers_ 0, so down_ and up_ are both set.
    c->up_ = c->fingers_ == 0 && c->lifted_ && (c->fingersBefore_ > 0 || c->began_);
  }
}

}  // namespace qv
