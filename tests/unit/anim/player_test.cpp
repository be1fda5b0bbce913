// The animation player on a real headless engine: timing as frame hooks see it, cross-fades,
// play modes and layers, queues, blending, culling and the skips for what is missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animation.h"
#include "platform/anim/system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

using namespace qv;

namespace {

// Steps AnimationPlayer frame by frame on a headless engine and compares the times and weights of
// its states with where the bones end up. Clips are made in memory: pose() holds a bone still, so
// its position reveals the blend weights, and ramp() moves it one unit a second, so its x is the
// sampled time. PlayerTest adds the AnimationSystem before it builds a Rig with the children Bolt
// and Other and puts the player on the Rig. Default frames last 1/60 s, so 30 of them make half a
// second.
constexpr float kFrame = 1.0f / 60.0f;

float yawOf(const Quat& q) {
  Vec3 f = q * kForward;
  return std::atan2(f.x, f.z) * kRad2Deg;
}

/// A clip holding `bone` at one position and yaw for `length` seconds.
AnimationClipRef pose(const std::string& name, Vec3 position, float yaw, const std::string& bone = "Bolt",
                      WrapMode wrap = WrapMode::Loop, float length = 1.0f) {
  // Both keys of each curve are equal, so every sample time gives the same pose and any change
  // seen in a test comes from weights alone.
  BoneCurve c;
  c.path = bone;
  c.position.times = {0.0f, length};
  c.position.values = {position, position};
  c.rotation.times = {0.0f, length};
  c.rotation.values = {angleAxis(yaw, kUp), angleAxis(yaw, kUp)};
  return AnimationClip::make(name, {c}, length, wrap);
}

/// A clip moving `Bolt` along x at one unit a second, so the pose shows the sampled time.
AnimationClipRef ramp(const std::string& name, float length, WrapMode wrap) {
  // The x value of the last key equals its time, which gives the slope of one: after 1.5 s
  // unwrapped, x is 1.5.
  BoneCurve c;
  c.path = "Bolt";
  c.position.times = {0.0f, length};
  c.position.values = {Vec3(0.0f), Vec3(length, 0, 0)};
  return AnimationClip::make(name, {c}, length, wrap);
}

struct PlayerTest : ::testing::Test {
  void SetUp() override {
    setLogToStderr(false);
    registerAnimTypes();
    EngineConfig cfg;
    cfg.headless = true;
    engine = std::make_unique<Engine>(cfg);
    engine->addModule<AnimationSystem>();
    // The bones are direct children of the Rig, so the curve paths "Bolt" and "Other" are resolved
    // relative to the object that holds the player.
    rig = engine->scene().createObject("Rig");
    bolt = engine->scene().createObject("Bolt", &rig->transform());
    other = engine->scene().createObject("Other", &rig->transform());
    anim = rig->add<AnimationPlayer>();
  }
  void TearDown() override {
    // Destroying the engine also ends the objects that the raw pointers below refer to, so nothing
    // may use them after this.
    engine.reset();
    setLogToStderr(true);
  }
  Vec3 boltPos() const { return bolt->transform().localPosition(); }
  float boltYaw() const { return yawOf(bolt->transform().localRotation()); }

  std::unique_ptr<Engine> engine;
  SceneObject* rig = nullptr;
  SceneObject* bolt = nullptr;
  SceneObject* other = nullptr;
  AnimationPlayer* anim = nullptr;
};

// ---- Cross-fades -----------------------------------------------------------------------------

TEST_F(PlayerTest, CrossFadeWeighsBothClipsEquallyHalfwayAndStopsOnlyItsLayer) {
  anim->addClip(pose("A", Vec3(0, 0, 0), 0.0f));
  anim->addClip(pose("B", Vec3(2, 0, 0), 90.0f));
  anim->addClip(pose("Aim", Vec3(0, 5, 0), 0.0f, "Other"));
  anim->state("Aim")->setLayer(1);
  anim->play("A");
  anim->play("Aim");  // another layer: left alone by both
  engine->frame();
  ASSERT_TRUE(anim->isPlaying("A"));

  // After 0.25 of 0.5 s both weights are 0.5, which puts the bolt at 0.5 * 0 + 0.5 * 2 = 1 and its
  // yaw at 45 degrees.
  anim->crossFade("B", 0.5f);
  engine->runFrames(15);  // 0.25 s
  EXPECT_NEAR(anim->state("A")->weight(), 0.5f, 1e-4f);
  EXPECT_NEAR(anim->state("B")->weight(), 0.5f, 1e-4f);
  EXPECT_NEAR(boltPos().x, 1.0f, 1e-3f);
  EXPECT_NEAR(boltYaw(), 45.0f, 0.05f);

  engine->runFrames(15);
  EXPECT_FALSE(anim->isPlaying("A"));
  EXPECT_FLOAT_EQ(anim->state("B")->weight(), 1.0f);
  EXPECT_NEAR(boltPos().x, 2.0f, 1e-5f);
  EXPECT_TRUE(anim->isPlaying("Aim"));
  EXPECT_FLOAT_EQ(anim->state("Aim")->weight(), 1.0f);
  EXPECT_EQ(other->transform().localPosition(), Vec3(0, 5, 0));
}

TEST_F(PlayerTest, CrossFadeStopAllFadesOutEveryLayer) {
  anim->addClip(pose("A", Vec3(0, 0, 0), 0.0f));
  anim->addClip(pose("Aim", Vec3(0, 5, 0), 0.0f, "Other"));
  anim->state("Aim")->setLayer(1);
  anim->play("Aim");
  // Aim sits in layer 1, which the default mode leaves alone; StopAll is what makes it fade along
  // with the rest.
  anim->crossFade("A", 0.5f, PlayMode::StopAll);
  engine->runFrames(15);
  EXPECT_NEAR(anim->state("Aim")->weight(), 0.5f, 1e-4f);
  // One frame more than the 15 that remain, so rounding in the summed frame times cannot leave the
  // fade just short of its end.
  engine->runFrames(16);
  EXPECT_FALSE(anim->isPlaying("Aim"));
  EXPECT_TRUE(anim->isPlaying("A"));
}

/// Switches between two clips by cross-fading every frame, as walkers do.
class Walker : public Component {
  QV_COMPONENT(Walker)
 public:
  // The request is repeated while the fade is still under way. It has to carry on from the current
  // weight; starting again each frame would keep the new clip from ever reaching full weight.
  void onFrame() override { get<AnimationPlayer>()->crossFade(running ? "Run" : "Idle", 0.3f); }
  bool running = false;
};

TEST_F(PlayerTest, CrossFadeRequestedEveryFrameFinishesInItsLength) {
  anim->addClip(pose("Idle", Vec3(0, 0, 0), 0.0f));
  anim->addClip(pose("Run", Vec3(3, 0, 0), 0.0f));
  auto* walker = rig->add<Walker>();
  // Lets the first fade to Idle finish, so that the later weights belong to the switch to Run
  // alone.
  engine->runFrames(30);
  ASSERT_TRUE(anim->isPlaying("Idle"));
  walker->running = true;
  engine->runFrames(9);  // 0.15 s: halfway
  EXPECT_NEAR(anim->state("Run")->weight(), 0.5f, 1e-3f);
  engine->runFrames(10);  // 0.3 s and a frame
  EXPECT_FALSE(anim->isPlaying("Idle"));
  EXPECT_FLOAT_EQ(anim->state("Run")->weight(), 1.0f);
  EXPECT_NEAR(boltPos().x, 3.0f, 1e-5f);
}

// ---- Time ------------------------------------------------------------------------------------

TEST_F(PlayerTest, NormalizedTimeOfATwoSecondClipIsHalfAtOneSecond) {
  anim->addClip(ramp("R", 2.0f, WrapMode::Once));
  anim->play("R");
  engine->runFrames(60);
  EXPECT_NEAR(anim->state("R")->time(), 1.0f, 1e-4f);
  EXPECT_NEAR(anim->state("R")->normalizedTime(), 0.5f, 1e-4f);
  EXPECT_NEAR(boltPos().x, 1.0f, 1e-4f);

  // A quarter of the two second clip is 0.5 s. The next frame advances the time before it samples,
  // so the bolt shows 0.5 plus one frame.
  anim->state("R")->setNormalizedTime(0.25f);
  EXPECT_FLOAT_EQ(anim->state("R")->time(), 0.5f);
  engine->frame();
  EXPECT_NEAR(boltPos().x, 0.5f + kFrame, 1e-4f);
}

TEST_F(PlayerTest, WrapModesAfterTheEnd) {
  // At 2.5 s into a 2 s clip, Loop is 0.5 s into its second pass, 0.25 of the length. PingPong
  // keeps counting to 1.25 while its pose has turned back to 4 - 2.5 = 1.5. Once has stopped and
  // rewound its time, yet the bone keeps the last pose.
  struct Case {
    WrapMode wrap;
    bool playing;
    float normalized;
    float x;                                         // sampled pose
  } cases[] = {{WrapMode::Once, false, 0.0f, 2.0f},  // stopped; the last pose stays
               {WrapMode::Loop, true, 0.25f, 0.5f},
               {WrapMode::PingPong, true, 1.25f, 1.5f},  // on its way back
               {WrapMode::ClampForever, true, 1.0f, 2.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(wrapModeName(c.wrap));
    // Each pass adds a new clip under the same name, and the state has to take on the new wrap
    // mode.
    anim->addClip(ramp("R", 2.0f, c.wrap));
    anim->play("R");
    engine->runFrames(150);  // 2.5 s
    EXPECT_EQ(anim->isPlaying("R"), c.playing);
    EXPECT_NEAR(anim->state("R")->normalizedTime(), c.normalized, 1e-3f);
    EXPECT_NEAR(boltPos().x, c.x, 2e-3f);
    // Three of the modes are still playing here, and play() would keep the time of a running
    // state, so the next pass needs a stop first.
    anim->stop();
  }
}

/// Works the bolt the way the rifle does: keeps the default clip playing every frame and
/// ends the cycle once the pose is more than 90 % through.
class BoltCycle : public Component {
  QV_COMPONENT(BoltCycle)
 public:
  void onFrame() override {
    auto* a = get<AnimationPlayer>();
    if (!working) return;
    // On a playing state this keeps the time. If it rewound, the bolt would never get past its
    // first frame and the check below would never be met.
    a->play();  // must not rewind
    float t = a->state("Bolt")->normalizedTime();
    seen.push_back(t);
    // Clearing the flag before the fade stops later frames from calling play() again, which would
    // start the finished clip over and count a second end.
    if (t > 0.9f) {
      working = false;
      ends++;
      a->crossFade("Idle", 0.3f);
    }
  }
  bool working = true;
  int ends = 0;
  std::vector<float> seen;
};

TEST_F(PlayerTest, AFinishedOnceClipIsSeenAboveNinetyPercentBeforeItStops) {
  // The longer frames step over the window between 0.9 and 1: with 1/7 s the 0.5 s clip goes from
  // 0.857 to 1.143, and with 0.3 s from 0.6 to 1.2. The hook catches the end only if the finished
  // state stays visible for one frame before it stops.
  for (float frameTime : {kFrame, 0.3f, 1.0f / 7.0f}) {  // the last frames overshoot the end
    SCOPED_TRACE(frameTime);
    SceneObject* rifle = engine->scene().createObject("Rifle");
    engine->scene().createObject("Bolt", &rifle->transform());
    auto* a = rifle->add<AnimationPlayer>();
    AnimationClipRef boltClip = ramp("Bolt", 0.5f, WrapMode::Once);
    a->addClip(boltClip);
    a->addClip(pose("Idle", Vec3(0), 0.0f));
    a->setDefaultClip(boltClip);
    auto* cycle = rifle->add<BoltCycle>();
    a->crossFade("Bolt", 0.5f, PlayMode::StopAll);
    // Even the shortest frame time covers 0.67 s in 40 frames, beyond the end of the 0.5 s clip.
    for (int i = 0; i < 40; ++i) engine->frame(frameTime);
    EXPECT_EQ(cycle->ends, 1);
    ASSERT_FALSE(cycle->seen.empty());
    for (size_t i = 1; i < cycle->seen.size(); ++i)
      EXPECT_GE(cycle->seen[i], cycle->seen[i - 1]);  // no rewind
    EXPECT_FALSE(a->isPlaying("Bolt"));
    EXPECT_TRUE(a->isPlaying("Idle"));
    engine->scene().removeNow(rifle);
  }
}

TEST_F(PlayerTest, PlayKeepsTheTimeOfAPlayingStateAndRewindsAStoppedOne) {
  anim->addClip(ramp("R", 2.0f, WrapMode::Loop));
  anim->play("R");
  engine->runFrames(30);
  anim->play("R");
  EXPECT_NEAR(anim->state("R")->time(), 0.5f, 1e-4f);
  anim->playFromStart("R");
  EXPECT_EQ(anim->state("R")->time(), 0.0f);
  engine->runFrames(30);
  anim->stop("R");
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_EQ(anim->state("R")->time(), 0.0f);
  // A time other than zero is set first, so that the zero read after play() can only come from a
  // rewind.
  anim->state("R")->setTime(1.5f);
  anim->state("R")->setEnabled(false);  // paused is not playing: play starts over
  anim->play("R");
  EXPECT_EQ(anim->state("R")->time(), 0.0f);
}

TEST_F(PlayerTest, AnimatePhysicsAdvancesByPhysicsSteps) {
  anim->animatePhysics = true;
  anim->addClip(ramp("R", 5.0f, WrapMode::Once));
  // A step of 0.05 s spans three frames, so the time stands still on some frames. The check falls
  // after 30 frames, where the tenth step is complete.
  engine->clocks().physicsStep = 0.05f;
  anim->play("R");
  engine->runFrames(30);  // 0.5 s: ten whole steps
  EXPECT_NEAR(anim->state("R")->time(), 0.5f, 1e-4f);
  EXPECT_NEAR(boltPos().x, 0.5f, 1e-4f);
}

// ---- Play modes and queues ---------------------------------------------------------------------

TEST_F(PlayerTest, PlayStopsItsLayerOrEverything) {
  struct Case {
    PlayMode mode;
    bool otherLayerPlays;
  } cases[] = {{PlayMode::StopSameLayer, true}, {PlayMode::StopAll, false}};
  anim->addClip(ramp("A", 2.0f, WrapMode::Loop));
  anim->addClip(pose("B", Vec3(1, 0, 0), 0.0f));
  anim->addClip(pose("Aim", Vec3(0, 5, 0), 0.0f, "Other"));
  anim->state("Aim")->setLayer(1);
  for (const Case& c : cases) {
    // Both states start again on every pass, because the play of B and the closing stop() ended
    // them.
    anim->play("A");
    anim->play("Aim");
    engine->runFrames(10);
    anim->play("B", c.mode);
    EXPECT_TRUE(anim->isPlaying("B"));
    EXPECT_FALSE(anim->isPlaying("A"));
    EXPECT_EQ(anim->state("A")->time(), 0.0f);  // stopping rewinds
    EXPECT_EQ(anim->isPlaying("Aim"), c.otherLayerPlays);
    anim->stop();
  }
}

TEST_F(PlayerTest, QueuedClipPlaysAfterTheCurrentEnds) {
  anim->addClip(ramp("Shoot", 0.5f, WrapMode::Once));
  anim->addClip(ramp("Walk", 1.0f, WrapMode::Loop));
  anim->addClip(pose("Idle", Vec3(7, 0, 0), 0.0f));
  anim->addClip(pose("Aim", Vec3(0, 5, 0), 0.0f, "Other"));
  anim->state("Aim")->setLayer(1);
  // Without separate layers the endless Aim would make the queued clips wait for the end of its
  // cycle.
  anim->play("Aim");  // loops forever in layer 1; a same-layer queue does not wait for it

  // Nothing to wait for: at once.
  EXPECT_TRUE(anim->playQueued("Shoot"));
  EXPECT_TRUE(anim->isPlaying("Shoot"));

  // After a Once clip: it starts in the step after the one that showed the end.
  anim->playQueued("Idle");
  int idleStart = -1, lastShootFrame = -1;
  // Ends at the first frame that shows Idle, with 60 frames as a limit in case it never starts.
  for (int f = 0; f < 60 && idleStart < 0; ++f) {
    engine->frame();
    if (anim->isPlaying("Shoot")) lastShootFrame = f;
    if (anim->isPlaying("Idle")) idleStart = f;
  }
  // Adjacent frame numbers rule out both a gap in which neither clip plays and a frame in which
  // both do.
  EXPECT_EQ(idleStart, lastShootFrame + 1);
  EXPECT_NEAR(idleStart * kFrame, 0.5f, 2.5f * kFrame);
  EXPECT_FALSE(anim->isPlaying("Shoot"));
  EXPECT_TRUE(anim->isPlaying("Aim"));

  // After a loop: at the end of its cycle, from the queued clip's start.
  anim->play("Walk");
  engine->runFrames(30);
  anim->playQueued("Shoot");
  // Walk has now run 55 frames, about 0.92 s of its 1 s cycle, so Shoot must still wait. Ten more
  // frames bring it to 1.08 s, past the end.
  engine->runFrames(25);
  EXPECT_TRUE(anim->isPlaying("Walk"));
  EXPECT_FALSE(anim->isPlaying("Shoot"));
  engine->runFrames(10);
  EXPECT_FALSE(anim->isPlaying("Walk"));
  EXPECT_TRUE(anim->isPlaying("Shoot"));
  // Shoot has had only about 0.08 s since the cycle ended; a larger time would mean that it
  // started from somewhere other than its beginning.
  EXPECT_LT(anim->state("Shoot")->time(), 0.2f);

  // stop() forgets what was queued; PlayNow does not wait.
  anim->play("Walk");
  anim->playQueued("Idle");
  anim->stop();
  anim->play("Walk");
  // 1.5 s carries Walk past the end of its cycle, the moment at which a queue entry that survived
  // stop() would start Idle.
  engine->runFrames(90);
  EXPECT_FALSE(anim->isPlaying("Idle"));
  anim->playQueued("Shoot", QueueMode::PlayNow);
  EXPECT_TRUE(anim->isPlaying("Shoot"));
  EXPECT_FALSE(anim->isPlaying("Walk"));
}

// ---- Blending ----------------------------------------------------------------------------------

TEST_F(PlayerTest, WeightsBlendWithTheBindPoseAndAcrossLayers) {
  struct Entry {
    const char* state;
    float weight;
    int layer;
  };
  // With the bind pose at x = 10, half of Two gives 0.5 * 2 + 0.5 * 10 = 6. Two full weights are
  // halved to (2 + 4) / 2 = 3, and two quarters leave half to the bind pose: 0.5 + 1 + 5 = 6.5.
  // Across layers, Four takes 0.25 first and Two the remaining 0.75, which is 1 + 1.5 = 2.5.
  struct Case {
    const char* what;
    std::vector<Entry> playing;
    float x;
  } cases[] = {
      {"one state at half weight meets the bind pose halfway", {{"Two", 0.5f, 0}}, 6.0f},
      {"weights above 1 are scaled down", {{"Two", 1.0f, 0}, {"Four", 1.0f, 0}}, 3.0f},
      {"weights below 1 leave the rest to the bind pose", {{"Two", 0.25f, 0}, {"Four", 0.25f, 0}}, 6.5f},
      {"a higher layer takes its share first", {{"Two", 1.0f, 0}, {"Four", 0.25f, 1}}, 2.5f},
      {"a full higher layer hides the lower", {{"Two", 1.0f, 0}, {"Four", 1.0f, 2}}, 4.0f},
  };
  // Moved before any clip has played, since afterwards the position would be an animated one.
  bolt->transform().setLocalPosition(Vec3(10, 0, 0));  // the bind pose
  anim->addClip(pose("Two", Vec3(2, 0, 0), 0.0f));
  anim->addClip(pose("Four", Vec3(4, 0, 0), 0.0f));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    anim->stop();
    for (const Entry& e : c.playing) {
      AnimationState* s = anim->state(e.state);
      s->setLayer(e.layer);
      // States are enabled directly because play() would stop the others in the same layer, and
      // these cases need two at once.
      s->setEnabled(true);
      s->setWeight(e.weight);
    }
    engine->frame();
    EXPECT_NEAR(boltPos().x, c.x, 1e-4f);
  }
}

// ---- Culling -----------------------------------------------------------------------------------

TEST_F(PlayerTest, HiddenPlayersFreezeUnlessTheyAlwaysAnimate) {
  anim->addClip(ramp("R", 2.0f, WrapMode::Once));
  for (bool always : {false, true}) {
    SCOPED_TRACE(always);
    anim->setAlwaysAnimate(always);
    anim->setVisible(true);
    // The second pass finds R still running from the first, and a plain play() would keep that
    // time.
    anim->playFromStart("R");
    engine->runFrames(30);
    anim->setVisible(false);
    engine->runFrames(30);
    // The hidden half second counts only for the player that always animates: 1.0 against 0.5.
    // Once visible, the other goes on from where it froze and does not catch up.
    EXPECT_NEAR(anim->state("R")->time(), always ? 1.0f : 0.5f, 1e-4f);
    EXPECT_NEAR(boltPos().x, always ? 1.0f : 0.5f, 1e-4f);
    anim->setVisible(true);
    engine->runFrames(30);
    EXPECT_NEAR(anim->state("R")->time(), always ? 1.5f : 1.0f, 1e-4f);
  }
}

// ---- What is missing -----------------------------------------------------------------------------

TEST_F(PlayerTest, MissingBoneIsSkippedWithOneLogLine) {
  LogCapture log;
  BoneCurve missing;
  missing.path = "Armature/Nope";
  missing.position.times = {0.0f};
  missing.position.values = {Vec3(9)};
  BoneCurve present;
  present.path = "Bolt";
  present.position.times = {0.0f, 1.0f};
  present.position.values = {Vec3(0), Vec3(1, 0, 0)};
  anim->addClip(AnimationClip::make("Mixed", {missing, present}, 1.0f, WrapMode::Loop));
  anim->play("Mixed");
  engine->runFrames(30);
  EXPECT_NEAR(boltPos().x, 0.5f, 1e-4f);
  // The count stays at one over 30 frames, so the missing path is not reported again on each
  // sample.
  EXPECT_EQ(log.count("Armature/Nope"), 1) << log.text();

  // A bone removed while playing is skipped too.
  engine->scene().removeNow(bolt);
  // The bolt pointer is dangling from here on, so only the state of the player is checked.
  engine->runFrames(5);
  EXPECT_TRUE(anim->isPlaying("Mixed"));
}

TEST_F(PlayerTest, UnknownNamesAndAnEmptyPlayerChangeNothing) {
  LogCapture log;
  anim->addClip(pose("A", Vec3(1, 0, 0), 0.0f));
  anim->play("A");
  EXPECT_FALSE(anim->play("Reload"));
  EXPECT_FALSE(anim->crossFade("Reload", 0.5f));
  EXPECT_FALSE(anim->playQueued("Reload"));
  anim->stop("Reload");
  EXPECT_TRUE(anim->isPlaying("A"));
  EXPECT_FALSE(anim->hasClip("Reload"));
  EXPECT_FALSE(anim->isPlaying("Reload"));
  EXPECT_EQ(anim->state("Reload"), nullptr);
  // Play, cross-fade, queue and stop all asked for the same unknown name, yet it is logged once.
  EXPECT_EQ(log.count("'Reload'"), 1) << log.text();

  EXPECT_FALSE(anim->play());  // no default clip
  EXPECT_EQ(anim->defaultClipName(), "");
  anim->addClip(nullptr, "X");
  engine->runFrames(3);
  // The pose of A survives the failed calls and the null clip.
  EXPECT_EQ(boltPos(), Vec3(1, 0, 0));
}

TEST(PlayerWithoutSystem, LogsOnceAndDoesNotAnimate) {
  setLogToStderr(false);
  registerAnimTypes();
  EngineConfig cfg;
  cfg.headless = true;
  // Built without the fixture, which would add the AnimationSystem that this test has to do
  // without.
  Engine engine(cfg);
  LogCapture log;
  SceneObject* rig = engine.scene().createObject("Rig");
  SceneObject* bolt = engine.scene().createObject("Bolt", &rig->transform());
  auto* anim = rig->add<AnimationPlayer>();
  anim->addClip(ramp("R", 1.0f, WrapMode::Loop));
  EXPECT_TRUE(anim->play("R"));
  // Switching the object off and on gives the player a second chance to report the absent system;
  // the count below must stay at one.
  rig->setActive(false);
  rig->setActive(true);
  engine.runFrames(10);
  // A running ramp would have moved the bolt to about 0.17 after ten frames.
  EXPECT_EQ(bolt->transform().localPosition(), Vec3(0));
  EXPECT_EQ(log.count("no AnimationSystem"), 1) << log.text();
  setLogToStderr(true);
}

}  // namespace
