#pragma once
/// The play-test bot: plays the game through the screen as a player would, for scenario tests
/// and for headless runs of the binary (`--bot`).
///
///   auto* bot = engine.addModule<PlayBot>(mission1Plan(BotOutcome::Complete), framesDir);
///   while (!bot->finished()) engine.frame();
///   if (bot->failed()) std::puts(bot->failure().c_str());
///
/// It only touches: it finds buttons by name on the screen (canvas buttons, where a finger on
/// their centre reaches them, and the on-screen touch controls "Fire", "Zoom"), presses them
/// with injected fingers, aims by dragging the look pad until the target sits under the
/// crosshair (a closed loop through the view camera's world-to-screen mapping), slides the zoom
/// bar, and fires by lifting a finger from "Fire" (aimAndFire: while it keeps aiming, in the
/// frame where the shot's predicted flight strikes the target).
///
/// A plan is a list of steps run in order, one state machine step a frame, after the frame is
/// presented (so it sees what the player sees; what it injects counts for the next frame).
/// Every step has a timeout in unscaled seconds (game pauses and slow motion do not stretch
/// it); a step that runs out fails the plan with a message naming the step and what it was
/// waiting for. After each step the bot writes the frame to `framesDir` as NN_<step>.png.
///
/// Drawing is the dear part of a headless run on a software GL; with setDrawEvery(0) the bot
/// has the renderer draw only the frames it writes out (the frame after a step ends), and
/// every other module runs each frame as before.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace qv {
class SceneObject;
}

namespace qv::game {

class Gun;

/// The rifle the player's touch mapping fires (null outside a play scene).
Gun* rifleInHand(Engine& engine);

/// One step of a plan. Make them with the functions below.
struct BotStep {
  enum class Kind { PressButton, WaitForScene, AimAt, Zoom, Fire, WaitFor, Do, Loop };
  Kind kind = Kind::WaitFor;
  /// Button or control name (a name, or the end of a path: "Card/NextButton"), object name,
  /// or the label of a WaitFor/Do.
  std::string name;
  /// Scene build index (WaitForScene), zoom level (Zoom; -1 lowers the scope), steps to go
  /// back (Loop).
  int number = 0;
  /// Loop: most rounds before the step fails; the rounds gone so far.
  int limit = 0;
  int rounds = 0;
  /// AimAt: units to the view's right of the target to aim at (a miss on purpose).
  float sideways = 0;
  /// A frame is written when the step is done (off for the inner steps of a loop).
  bool writesFrame = true;
  /// Seconds of unscaled time before the step fails.
  float timeout = 10.0f;
  /// WaitForScene: wait for a load that happens after the step starts (a restart).
  bool freshLoad = false;
  /// A timeout moves on to the next step instead of failing the plan (a shot that may miss).
  bool optional = false;
  /// When set and true as the step comes up, the step is passed over (a second shot after a kill).
  std::function<bool()> skipWhen;
  /// WaitFor: done when true. Do: the action; false fails the step. Loop: done (go on) when
  /// true, else back to the start of the round.
  std::function<bool()> condition;
  /// WaitFor: what it is waiting on, for the timeout message (default "it never held").
  std::function<std::string()> waitingOn;
  /// AimAt: the object to aim at (when set, `name` is only its label).
  std::function<SceneObject*()> resolve;
  /// AimAt: keep aiming with the finger down and fire once the predicted strike is on one of
  /// the target's hit receivers; the step ends with the shot.
  bool shoots = false;
  /// When it returns a text while the step runs, the plan fails at once with that text (the fail
  /// panel came up while the plan still expects to win).
  std::function<std::string()> stopWhen;

  /// The step as the failure message and the frame file name give it: PressButton("Play").
  std::string label() const;
};

/// A button (canvas Button or touch control) by name, pressed and released on its centre once
/// it can be pressed (shown, interactable, not covered by another widget).
BotStep pressButton(std::string name, float timeout = 15.0f);
/// Scene `buildIndex` is on screen (freshLoad: loaded again after the step began).
BotStep waitForScene(int buildIndex, float timeout = 30.0f, bool freshLoad = false);
/// The view turned with the look pad until the object's body is under the crosshair. The aim
/// point is the middle of the first body hit receiver's collider below the object, else its
/// position.
BotStep aimAt(std::string objectName, float timeout = 20.0f);
BotStep aimAt(std::string label, std::function<SceneObject*()> resolve, float timeout = 20.0f);
/// The view kept on the object through the look pad while a finger rests on "Fire"; the finger
/// lifts (the shot) in a frame where the bullet, launched along the view with its speed, drop
/// and spread, and the object moving at its measured velocity, strikes one of the object's hit
/// receivers with nothing the bullet stops at in between.
BotStep aimAndFire(std::string label, std::function<SceneObject*()> resolve, float timeout = 30.0f);
/// The same step, failing the plan at once with the text `reason` returns when it is not empty.
BotStep stopWhen(BotStep step, std::function<std::string()> reason);
/// The scope up (the "Zoom" button when it is down) and the zoom bar slid to `level`
/// (0 = the first level); -1 lowers the scope.
BotStep zoom(int level, float timeout = 10.0f);
/// The same step, going on to the next one when it times out.
BotStep orGoOn(BotStep step);
/// The same step, passed over when `condition` holds as it comes up, and ended (fingers taken
/// away unreleased) when it comes to hold while the step runs.
BotStep unless(BotStep step, std::function<bool()> condition);
/// A finger down on "Fire" once the rifle in hand is ready, lifted in the next frame.
BotStep fire(float timeout = 10.0f);
/// Waits (writing no frame) until the rifle in hand can fire: bolt back, a round in the chamber.
BotStep waitForRifle(float timeout = 20.0f);
/// Waits until `condition` holds. A timeout of 0 checks once (an assertion).
BotStep waitFor(std::string label, std::function<bool()> condition, float timeout = 10.0f);
/// Runs `action` once; false fails the plan.
BotStep doAction(std::string label, std::function<bool()> action);
/// waitFor with timeout 0.
BotStep expect(std::string label, std::function<bool()> condition);
/// Goes back `stepsBack` steps (to the first of a round) until `until` holds; fails naming
/// `label` after `maxRounds` rounds.
BotStep loopBack(std::string label, int stepsBack, std::function<bool()> until, int maxRounds);
/// The same step, writing no frame when done.
BotStep quiet(BotStep step);

/// The bot: an engine module the app adds when asked (`--bot`) and tests add themselves.
class PlayBot : public EngineModule {
 public:
  /// `framesDir`: folder for the step frames (created); empty writes none.
  PlayBot(std::vector<BotStep> plan, std::string framesDir);

  void beginFrame(Engine& engine) override;
  void present(Engine& engine) override;
  void sceneLoaded(Engine& engine) override;
  void sceneUnloading(Engine& engine) override;

  /// The renderer draws only the frames the bot writes out, and every `n`-th frame when n > 0;
  /// n < 0 (the default) leaves drawing alone (every frame drawn).
  void setDrawEvery(int n);
  /// The next frame is drawn whatever setDrawEvery says (a capture).
  void drawNextFrame() { drawNext_ = true; }

  /// Every step done, or one failed (and the frame that shows it written).
  bool finished() const { return finished_ && pendingFrame_.empty(); }
  bool failed() const { return !failure_.empty(); }
  /// "bot: step 4 of 12, PressButton("Mission1"): timed out after 15 s: ..." (empty: none).
  const std::string& failure() const { return failure_; }
  /// Ends the plan as failed from outside (the app's frame limit ran out).
  void abort(const std::string& why);

  /// Index of the step running now (== plan size when done).
  size_t stepIndex() const { return step_; }
  const std::vector<BotStep>& plan() const { return plan_; }
  /// The frame files written so far, in order.
  const std::vector<std::string>& framesWritten() const { return frames_; }
  const std::string& framesDir() const { return framesDir_; }

  /// Finger ids the bot injects with (an id of its own for each hand).
  static constexpr int kButtonFinger = 7;
  static constexpr int kLookFinger = 8;
  static constexpr int kSliderFinger = 9;

 private:
  enum class Result { Running, Done, Failed, Jump };
  Result runStep(Engine& engine, BotStep& s);
  Result pressStep(Engine& engine, const std::string& name, int& phase);
  Result aimStep(Engine& engine, BotStep& s);
  /// The aimed object's velocity from its positions over the last frames (game time).
  Vec3 measuredVelocity(SceneObject* target, double now);
  Result zoomStep(Engine& engine, int level);
  void beginStep();
  /// Ends the plan as failed; the frame that shows it may still come.
  void fail(const std::string& why);
  void endStep(Engine& engine, bool ok);
  void writeFrame(const std::string& name);
  /// Writes `name` now when this frame was drawn, else with the next frame, which is drawn.
  void frameWanted(const std::string& name);
  void finish();
  void liftFingers();
  void cancelFingers();

  std::vector<BotStep> plan_;
  std::string framesDir_;
  size_t step_ = 0;
  bool finished_ = false;
  std::string failure_;
  std::vector<std::string> frames_;

  // The running step.
  float elapsed_ = 0;  // unscaled seconds
  int phase_ = 0;
  int pressPhase_ = 0;   // a press inside another step (the zoom button)
  std::string waiting_;  // what the step waits for, for the timeout message
  int loadsAtStart_ = 0;
  int loads_ = 0;
  bool framesWarned_ = false;
  std::string pendingFrame_;  // written at the next drawn frame
  int drawEvery_ = -1;
  bool drawNext_ = false;
  std::vector<int> framesOfStep_;  // frames written per step (loops come back to a step)

  // Fingers the bot holds down.
  bool buttonDown_ = false, lookDown_ = false, sliderDown_ = false;
  Vec2 lookAt_{0.0f}, sliderAt_{0.0f};
  // The aim loop: screen motion of the target per pixel of drag (per axis), and the last drag.
  Vec2 response_{1.0f, 1.0f};
  Vec2 lastDrag_{0.0f}, lastError_{0.0f};
  bool haveLast_ = false;
  int settled_ = 0;
  // The target's motion, for the lead: its positions over the last frames.
  struct Sample {
    double time;
    Vec3 position;
  };
  std::vector<Sample> track_;
  Ref<SceneObject> tracked_;
  // A shooting aim's mark against the target's centre (lead, hold-over and what the predicted
  // flight says it misses by).
  Vec3 aimOffset_{0.0f};
  bool haveOffset_ = false;
  // A shooting aim: the finger on "Fire" is down; the shot's lift was sent (and the rifle's
  // last shot time then).
  bool fireHeld_ = false, liftSent_ = false;
  float shotTimeBefore_ = 0;
  int framesSinceLift_ = 0;
};

}  // namespace qv::game
