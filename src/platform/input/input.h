#pragma once
/// Keys, mouse, touches, game controller and the virtual axes and buttons, one frame at a time.
///
/// [SECTION] Keys          the key enum and key names
/// [SECTION] Touches       one finger on the screen in this frame
/// [SECTION] Events        what beginFrame turns into this frame's state (SDL or injected)
/// [SECTION] InputSystem   the module: this frame's state and its queries
///
/// Coordinates. Screen pixels of the back buffer (see setScreenSize). Two forms:
///   - GUI pixels: origin at the top left, x right, y down. Touches, mouseGuiPosition() and
///     injected events use them; so do the on-screen touch controls and the GUI pass.
///   - Bottom-left pixels: origin at the bottom left, x right, y up: mousePosition().
/// Mouse events from SDL arrive in window coordinates and are scaled to screen pixels.
///
/// Frame rules. Everything that happened between two beginFrame calls is this frame's:
/// "went down" and "went up" are true for exactly one frame; a press and release inside one
/// frame reads as down and up in that frame with held false. Key repeats are ignored.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace qv {

class TouchControl;
class InputScript;

// ============================================================================================
// [SECTION] Keys
// ============================================================================================

/// Physical keys by position (USB HID usage numbers, the same numbers as SDL scancodes).
/// Any scancode 0..kKeyCount-1 is valid; the names below are the ones the game uses.
// clang-format off
enum class Key : int {
  None = 0,
  A = 4, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha1 = 30, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9, Alpha0,
  Return = 40, Escape = 41, Backspace = 42, Tab = 43, Space = 44,
  F1 = 58, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Right = 79, Left = 80, Down = 81, Up = 82,
  LeftCtrl = 224, LeftShift = 225, LeftAlt = 226, RightCtrl = 228, RightShift = 229, RightAlt = 230,
  /// The phone's back button (SDL reports it as AC Back).
  Back = 270,
};
// clang-format on
/// Number of key slots (SDL_NUM_SCANCODES).
inline constexpr int kKeyCount = 512;

/// Key of a name, case-insensitive: "z", "space", "left shift", "escape", "1", "up", "f1",
/// "return", "back", and every SDL scancode name. Key::None when unknown.
Key keyFromName(std::string_view name);
/// Lower-case name of a key ("left shift"); empty for Key::None or an unnamed slot.
std::string keyName(Key key);

// ============================================================================================
// [SECTION] Touches
// ============================================================================================

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger in this frame.
struct Touch {
  /// Small id, stable while the finger is down; the lowest free number when it goes down (the
  /// mouse-as-finger takes 0 when free). Reused after the finger is gone.
  int fingerId = 0;
  /// GUI pixels from the top left.
  Vec2 position{0.0f};
  /// Movement in this frame in GUI pixels (for a finger that began this frame: since it went
  /// down).
  Vec2 deltaPosition{0.0f};
  /// Where the finger went down, GUI pixels.
  Vec2 startPosition{0.0f};
  /// Ended: lifted in this frame (also when it went down in this frame). Canceled: taken away
  /// by the system (app sent to the background, window lost focus); not a release.
  TouchPhase phase = TouchPhase::Began;
};

// ============================================================================================
// [SECTION] Events
// ============================================================================================

/// Game-controller buttons and axes that the virtual inputs read (the SDL_GameController
/// layout, Xbox-style names).
// clang-format off
enum class PadButton : int {
  A = 0, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DpadUp, DpadDown, DpadLeft, DpadRight, Count = 21
};
enum class PadAxis : int { LeftX = 0, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };
// clang-format on

/// One input event in GUI pixels. InputSystem::inject queues it for the next frame; SDL's
/// events take the same paths inside the module.
struct InputEvent {
  enum class Type {
    FingerDown,     ///< finger `id` touches at `position`
    FingerMove,     ///< finger `id` moves to `position`
    FingerUp,       ///< finger `id` lifts (at `position` when `hasPosition`)
    FingerCancel,   ///< finger `id` is taken away without a release
    KeyDown,        ///< `key`
    KeyUp,          ///< `key`
    MouseMove,      ///< pointer to `position`; the mouse delta gets the difference
    MouseDown,      ///< button `id` (0 left, 1 right, 2 middle), at `position` when `hasPosition`
    MouseUp,        ///< button `id`
    MouseWheel,     ///< `value` notches, positive away from the user
    PadButtonDown,  ///< game-controller button `id` (PadButton)
    PadButtonUp,
    PadAxisMove,  ///< game-controller axis `id` (PadAxis) to `value`, -1..1 (triggers 0..1)
  };
  Type type = Type::KeyDown;
  int id = 0;
  Key key = Key::None;
  Vec2 position{0.0f};
  bool hasPosition = false;
  float value = 0.0f;

  static InputEvent fingerDown(int finger, Vec2 guiPos);
  static InputEvent fingerMove(int finger, Vec2 guiPos);
  static InputEvent fingerUp(int finger);
  static InputEvent fingerCancel(int finger);
  static InputEvent keyDown(Key k);
  static InputEvent keyUp(Key k);
  /// Pointer to `guiPos`; the mouse delta gets the difference from the last position.
  static InputEvent mouseMoveTo(Vec2 guiPos);
  static InputEvent mouseDown(int button, Vec2 guiPos);
  static InputEvent mouseDown(int button);
  static InputEvent mouseUp(int button);
  static InputEvent mouseWheel(float notches);
  static InputEvent padButton(PadButton b, bool down);
  static InputEvent padAxis(PadAxis a, float value);
};

// ============================================================================================
// [SECTION] InputSystem
// ============================================================================================

/// The input module. beginFrame turns queued injected events, due script events and (unless
/// the engine runs headless) SDL's events into this frame's state; then it updates the
/// on-screen touch controls. Reach it with Engine::get().module<InputSystem>().
///
/// Virtual axes (axis; rawAxis skips the smoothing):
///   "Horizontal"  keys a/d and left/right arrows, game-controller left stick x
///   "Vertical"    keys w/s and up/down arrows, left stick y (up positive)
///     Keys are smoothed: the value moves toward the pressed direction by 3 units a second,
///     back to 0 by 3 a second when released, and jumps to 0 first when reversed. Time is the
///     unscaled frame time, so the axes work while the game is paused. A stick beyond a dead
///     zone of 0.19 is taken raw when it is larger than the keys' value.
///   "Mouse X", "Mouse Y"  mouse delta of this frame in screen pixels × mouseSensitivity
///     (default 0.1; y up positive) plus the right stick × stickLookRate × unscaled frame time
///   "Mouse ScrollWheel"   wheel notches of this frame × 0.1 (positive away from the user)
/// Virtual buttons (buttonHeld, buttonPressed, buttonReleased):
///   "Jump"   space, controller A
///   "Fire1"  left mouse, left ctrl, controller right trigger or right shoulder
///   "Fire2"  right mouse, left alt, controller left trigger or left shoulder
class InputSystem : public EngineModule {
 public:
  /// `pumpSdl`: read SDL's event queue each frame (only when the engine is not headless and
  /// SDL's event subsystem is up). Injected and scripted events are always read.
  explicit InputSystem(bool pumpSdl = true);
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  void beginFrame(Engine& engine) override;
  /// Reads SDL's queue without running a frame: the app's loop calls it while suspended, so
  /// the return to the foreground (and a quit) is seen. What it reads counts for the next frame.
  void pumpEvents(Engine& engine);
  void suspended(Engine& engine) override;
  void sceneUnloading(Engine& engine) override;

  // ---- Screen ---------------------------------------------------------------------------
  /// Size of the back buffer in pixels (the render module's window). Default 1920 x 1080.
  /// Values below 1 are refused with a warning. When SDL is read, a resized window (or a
  /// turned phone) sets it from the window's drawable size.
  void setScreenSize(int width, int height);
  int screenWidth() const { return screenW_; }
  int screenHeight() const { return screenH_; }

  // ---- Keys -----------------------------------------------------------------------------
  bool keyHeld(Key k) const;
  bool keyPressed(Key k) const;
  bool keyReleased(Key k) const;
  /// By name (keyFromName); an unknown name reads false and logs one warning per name.
  bool keyHeld(std::string_view name) const;
  bool keyPressed(std::string_view name) const;
  bool keyReleased(std::string_view name) const;
  /// True when any key or mouse button is held.
  bool anyKey() const;

  // ---- Mouse ----------------------------------------------------------------------------
  /// Pointer in bottom-left screen pixels (x right, y up).
  Vec2 mousePosition() const { return {mouse_.x, float(screenH_) - mouse_.y}; }
  /// Pointer in GUI pixels (top left, y down).
  Vec2 mouseGuiPosition() const { return mouse_; }
  /// Pointer movement of this frame in screen pixels, x right, y down (also in pointer lock).
  Vec2 mouseDelta() const { return mouseDelta_; }
  /// Wheel notches of this frame, positive away from the user.
  float mouseWheel() const { return wheel_; }
  /// Buttons 0 left, 1 right, 2 middle; other numbers read false.
  bool mouseHeld(int button) const;
  bool mousePressed(int button) const;
  bool mouseReleased(int button) const;
  /// On desktop the left button also acts as a finger (default on).
  void setMouseActsAsFinger(bool on) { mouseFinger_ = on; }
  /// Multiplier of the mouse delta in "Mouse X"/"Mouse Y". Default 0.1.
  float mouseSensitivity = 0.1f;
  /// "Mouse X"/"Mouse Y" units per second at full right-stick tilt. Default 60.
  float stickLookRate = 60.0f;

  // ---- Touches --------------------------------------------------------------------------
  int touchCount() const { return int(touches_.size()); }
  /// The i-th touch of this frame (0..touchCount()-1), in the order the fingers went down.
  const Touch& touch(int i) const { return touches_.at(size_t(i)); }
  const std::vector<Touch>& touches() const { return touches_; }

  // ---- Virtual axes and buttons ---------------------------------------------------------
  /// Axis by name (see the class comment); an unknown name reads 0 and logs once.
  float axis(std::string_view name) const;
  float rawAxis(std::string_view name) const;
  bool buttonHeld(std::string_view name) const;
  bool buttonPressed(std::string_view name) const;
  bool buttonReleased(std::string_view name) const;

  // ---- Pointer --------------------------------------------------------------------------
  /// Shows or hides the pointer (SDL_ShowCursor; the state alone when there is no window).
  void setCursorVisible(bool visible);
  bool cursorVisible() const { return cursorVisible_; }
  /// Locks the pointer to the window and reports relative motion (SDL_SetRelativeMouseMode).
  /// While locked the pointer position stands still; the mouse delta and the left button's
  /// finger (dragged by the relative motion) keep working, so a drag on a look pad turns.
  void setCursorLocked(bool locked);
  bool cursorLocked() const { return cursorLocked_; }

  // ---- Injection and scripts ------------------------------------------------------------
  /// Queues an event for the next beginFrame (in order, before SDL's).
  void inject(const InputEvent& e);
  /// Plays a script: its frame 0 events are injected before the next frame, frame k before
  /// the k-th frame after that. Replaces a script that is still playing.
  void play(const InputScript& script);
  /// Frames that beginFrame has run.
  int64_t framesSeen() const { return frames_; }
  /// True while a played script still has events to inject.
  bool scriptPlaying() const { return scriptPos_ < scriptEvents_.size(); }

  // ---- Touch controls (touch_controls.h uses these) -------------------------------------
  void addControl(TouchControl* c);
  void removeControl(TouchControl* c);
  /// The enabled control of that name (the one enabled last), or nullptr.
  TouchControl* findControl(std::string_view name) const;
  /// Logs one warning for a name no control was ever enabled under (typing mistakes).
  void warnUnknownControl(std::string_view name) const;
  /// A finger that goes down where `shield` returns true (a UI widget that takes touches,
  /// GUI pixels) is given to no touch control. Set by whoever joins the UI to input; empty:
  /// no shield.
  void setTouchShield(std::function<bool(Vec2)> shield) { shield_ = std::move(shield); }
  /// Logs "InputSystem: " + what + name once per scene.
  void warnOnce(std::string_view what, std::string_view name) const;

 private:
  struct Track;
  struct VirtualAxis;
  void startFrame();
  void pumpSdl(Engine& engine);
  void apply(const InputEvent& e);
  void mouseMotion(Vec2 pos, Vec2 rel);
  void fingerDown(int source, int64_t rawId, int preferredId, Vec2 pos);
  void fingerMove(int source, int64_t rawId, Vec2 pos);
  void fingerEnd(int source, int64_t rawId, bool canceled);
  Track* findTrack(int source, int64_t rawId);
  int allocateFingerId(int preferred) const;
  void setKey(int code, bool down);
  void setMouseButton(int b, bool down);
  void setPadButton(int b, bool down);
  void finishFrame(float dt);
  void releaseAll();
  void updateControls();

  struct Edge {
    bool held = false, down = false, up = false;
  };
  static void press(Edge& e, bool down);
  bool pumpSdl_;
  bool ownsControllerSubsystem_ = false;
  // The desktop window lost the focus and the game was suspended for it (a phone's going to
  // the background suspends for its own reason, and only its return resumes).
  bool suspendedByFocus_ = false;
  int screenW_ = 1920, screenH_ = 1080;

  std::array<Edge, kKeyCount> keys_{};
  std::array<Edge, 3> mouseButtons_{};
  std::array<Edge, int(PadButton::Count)> padButtons_{};
  std::array<float, int(PadAxis::Count)> padAxes_{};
  std::array<bool, 2> triggerHeld_{};  // left, right: past the 0.5 threshold
  std::array<Edge, 2> triggerEdge_{};
  Vec2 mouse_{0.0f};
  Vec2 mouseDelta_{0.0f};
  float wheel_ = 0.0f;
  bool mouseFinger_ = true;
  bool cursorVisible_ = true;
  bool cursorLocked_ = false;
  bool releasePending_ = false;

  struct Track {
    int source = 0;       // 0 injected, 1 SDL finger, 2 mouse
    int64_t rawId = 0;    // the id in its source
    uint64_t serial = 0;  // unique for the run
    int fingerId = 0;
    Vec2 position{0.0f}, frameStart{0.0f}, start{0.0f};
    bool began = false, ended = false, canceled = false;
    bool endReported = false;  // listed in touches_ as ended or cancelled
    Ref<TouchControl> owner;
    uint64_t ownerEpoch = 0;
  };
  std::vector<Track> tracks_;
  std::vector<Touch> touches_;
  uint64_t nextSerial_ = 1;

  // Smoothed keyboard parts of "Horizontal" and "Vertical".
  float smoothH_ = 0.0f, smoothV_ = 0.0f;
  float rawH_ = 0.0f, rawV_ = 0.0f;
  float frameDt_ = 0.0f;
  // Virtual buttons: held at the end of the previous frame, and this frame's edges.
  struct ButtonState {
    bool held = false, down = false, up = false;
  };
  std::array<ButtonState, 3> buttons_{};  // Jump, Fire1, Fire2

  std::deque<InputEvent> pending_;
  std::vector<std::pair<int64_t, InputEvent>> scriptEvents_;  // (frame from play(), event)
  size_t scriptPos_ = 0;
  int64_t scriptBase_ = 0;
  int64_t frames_ = 0;

  std::vector<void*> controllers_;  // SDL_GameController*
  std::function<bool(Vec2)> shield_;
  std::vector<Ref<TouchControl>> controls_;
  std::set<std::string, std::less<>> controlNames_;
  mutable std::set<std::string, std::less<>> warned_;
};

/// Registers the module's component types (TouchButton, TouchPad). Call once at boot.
void registerInputTypes();

}  // namespace qv
