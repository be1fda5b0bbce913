// The bullet-time camera: time scale and physics step driving, timers in real time, placement,
// wall pull-in, take-over and give-back, preset choice.
#include <cmath>

#include "ballistics_fixture.h"

using namespace qv;
using namespace qv::game;
using qv::test::BallisticsFixture;

namespace {

class ActionCameraTest : public BallisticsFixture {
 protected:
  AS_ActionCamera* cam_ = nullptr;
  void SetUp() override {
    cam_ = actionCamera();
    frames(1);  // start: the physics step in force (0.02) becomes the unscaled step
  }
  Camera* own() { return cam_->get<Camera>(); }
  /// Puts the camera at `at` looking at `ball`, following it at the follow settings.
  void follow(SceneObject* ball, const Vec3& at) {
    cam_->SetPosition(at, false);
    cam_->lookAtPosition = ball->transform().position();
    cam_->transform().lookAt(cam_->lookAtPosition);
    cam_->ObjectLookAt = ball;
    cam_->Follow = true;
    cam_->LengthMult = 0.2f;
  }
};

TEST_F(ActionCameraTest, SlowMotionHalvesTheGapEachFrameAndThePhysicsStepFollows) {
  ASSERT_FLOAT_EQ(AS_ActionCamera::initialFixedTimeStep, 0.02f);
  cam_->Slowmotion(0.4f, 3);
  const float expected[3] = {0.7f, 0.55f, 0.475f};
  for (float e : expected) {
    frames(1);
    EXPECT_NEAR(timeScale(), e, 1e-5f);
    EXPECT_NEAR(engine.clocks().physicsStep, 0.02f * e, 1e-7f);
  }
  cam_->SlowmotionNow(0.4f, 3);
  EXPECT_FLOAT_EQ(timeScale(), 0.4f);
}

TEST_F(ActionCameraTest, ARequestEndsAtTheFirstFrameAtOrAfterItsRealDurationThenTimeClimbsBack) {
  cam_->Slowmotion(0.1f, 3);
  double start = engine.clocks().realTime;
  int framesToEnd = 0;
  while (cam_->timeSetByASK && framesToEnd < 1000) {
    frames(1);
    ++framesToEnd;
  }
  // Real time, not game time: 3 s of 0.02 s frames whatever the slow motion.
  EXPECT_NEAR(engine.clocks().realTime - start, 3.0, 0.021);
  EXPECT_FLOAT_EQ(cam_->timeScaleTarget, 1.0f);
  float before = timeScale();
  frames(1);
  EXPECT_NEAR(timeScale(), before + (1 - before) * 0.5f, 1e-5f);
}

struct DampingCase {
  float damping;
  float covered;  // share of the distance covered in one physics step
};
void PrintTo(const DampingCase& c, std::ostream* os) {
  *os << "damping " << c.damping;
}

class ActionCameraDamping : public ActionCameraTest, public ::testing::WithParamInterface<DampingCase> {};

TEST_P(ActionCameraDamping, MovesTowardCameraPositionByDampingClampedToOne) {
  cam_->Damping = GetParam().damping;
  Vec3 from = cam_->transform().position();
  cam_->SetPosition(from + Vec3(10, 0, 0), true);
  frames(1);
  EXPECT_NEAR(cam_->transform().position().x - from.x, 10 * GetParam().covered, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(ActionCamera, ActionCameraDamping,
                         ::testing::Values(DampingCase{10, 1}, DampingCase{0.5f, 0.5f}),
                         [](const auto& info) { return info.param.damping >= 1 ? "ClampedToOne" : "Half"; });

// Follow settings (Length 15, LengthMult 0.2): the camera sits lengthCast behind the followed
// object along the object's own heading, shifted by the world offset, whatever way the camera
// looked before; something 2 units behind pulls it in, except layer 11 and hit receivers.
struct FollowCase {
  const char* name;
  Vec3 heading;   // the followed object's forward axis
  Vec3 offset;    // CameraOffset
  int wallLayer;  // -1: no wall (a wall stands 2 units behind the object along +z headings)
  bool wallIsReceiver;
  float distanceBehind;  // along the heading, before the offset
};
void PrintTo(const FollowCase& c, std::ostream* os) {
  *os << c.name;
}

class ActionCameraFollow : public ActionCameraTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(ActionCameraFollow, SitsLengthCastBehindAlongTheHeadingAndWallsPullItIn) {
  const FollowCase& c = GetParam();
  const Vec3 at(0, 10, 50);
  SceneObject* ball = object("Ball", at);
  ball->transform().setRotation(lookRotation(c.heading));
  if (c.wallLayer >= 0) {
    SceneObject* w = wall("Wall", at - c.heading * 2.0f, Vec3(4, 4, 0.01f));
    w->setLayer(c.wallLayer);
    if (c.wallIsReceiver) w->add<Hit_Normal>();
  }
  follow(ball, Vec3(0, 10, 40));  // looking along +z, lengthCast still 0
  cam_->CameraOffset = c.offset;
  cam_->ActionBullet(10);
  frames(1);
  if (c.wallLayer < 0) {
    // The first placement is already lengthCast behind, not on the object.
    EXPECT_NEAR(distance(cam_->cameraPosition, at - c.heading * 3.0f + c.offset), 0.0f, 1e-3f);
  }
  // Long enough for a view that drifts with the offset to have turned away.
  frames(60);
  const Vec3 expected = at - c.heading * c.distanceBehind + c.offset;
  EXPECT_NEAR(distance(cam_->transform().position(), expected), 0.0f, 0.02f);
  const float lean = glm::degrees(std::atan(glm::length(c.offset) / 3.0f));
  EXPECT_LE(angleBetween(cam_->transform().forward(), c.heading), lean + 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    ActionCamera, ActionCameraFollow,
    ::testing::Values(FollowCase{"Open", kForward, Vec3(0.0f), -1, false, 3},
                      FollowCase{"HeadingAcrossTheView", kRight, Vec3(0.0f), -1, false, 3},
                      FollowCase{"WorldOffsetAcrossTheHeading", kForward, Vec3(0.4f, 0, 0), -1, false, 3},
                      FollowCase{"WorldOffsetAlongTheHeading", kRight, Vec3(0.4f, 0, 0), -1, false, 3},
                      FollowCase{"WallAtTwo", kForward, Vec3(0.0f), 0, false, 1.995f},
                      FollowCase{"Layer11", kForward, Vec3(0.0f), 11, false, 3},
                      FollowCase{"Receiver", kForward, Vec3(0.0f), 0, true, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A real shot under the follow preset: from the take-over to the strike the camera rides behind
// the bullet, its view within 10 degrees of the bullet's heading, the bullet ahead of it.
struct FlightCase {
  const char* name;
  Vec3 direction;
};
void PrintTo(const FlightCase& c, std::ostream* os) {
  *os << c.name;
}

class ActionCameraFlight : public ActionCameraTest, public ::testing::WithParamInterface<FlightCase> {
 protected:
  void SetUp() override {
    scene().setIdentity(3, "test", "");
    cam_ = actionCamera<AP_BulletFollowPreset>();
    frames(1);
  }
};

TEST_P(ActionCameraFlight, TheBulletCameraRidesBehindTheBullet) {
  const Vec3 dir = GetParam().direction;
  DamageManager* dm = target("Walker", dir * 120.0f);
  AS_Bullet* b = fire(bulletTemplate(), Vec3(0.0f), dir);
  int watched = 0;
  float worst = 0;
  for (int i = 0; i < 2000 && !b->destroyed; ++i) {
    frames(1);
    if (b->destroyed || !own()->enabled()) continue;
    const Transform& view = cam_->transform();
    const Vec3 heading = b->transform().forward();
    const float angle = angleBetween(view.forward(), heading);
    worst = std::max(worst, angle);
    EXPECT_LT(angle, 10.0f) << "frame " << i << ": the view turned away from the bullet's heading";
    EXPECT_GT(glm::dot(b->transform().position() - view.position(), heading), 0.0f)
        << "frame " << i << ": the bullet is ahead of the camera";
    ++watched;
  }
  EXPECT_GT(watched, 20) << "the bullet camera held the view through the flight";
  EXPECT_TRUE(b->destroyed);
  EXPECT_LT(dm->hp, 100);
  RecordProperty("worst_angle_degrees", std::to_string(worst));
}

INSTANTIATE_TEST_SUITE_P(ActionCamera, ActionCameraFlight,
                         ::testing::Values(FlightCase{"AlongX", kRight},
                                           FlightCase{"AlongMinusZ", -kForward}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionCameraTest, TheGroundLiftsTheCameraToOneUnitAboveIt) {
  wall("Ground", Vec3(0, 0, 0), Vec3(100, 0.2f, 100));
  cam_->SetPosition(Vec3(0, 0.5f, 7), false);
  cam_->lookAtPosition = Vec3(0, 1.2f, 10);
  cam_->ActionBullet(10);
  frames(1);
  EXPECT_NEAR(cam_->cameraPosition.y, 1.1f, 1e-3f);
  frames(1);
  EXPECT_NEAR(cam_->transform().position().y, 1.1f, 1e-3f);
}

TEST_F(ActionCameraTest, TakeOverSwitchesEveryOtherCameraAndListenerOffAndGiveBackRestoresThem) {
  Camera* playerCam = player->get<Camera>();
  auto* ears = player->get<AudioListener>();
  EXPECT_FALSE(shared().AS_ActionCamera.holdingView);
  cam_->ActionBullet(10);
  EXPECT_EQ(shared().AS_ActionCamera.holdingView.get(), cam_) << "the scope overlay and slider stand aside";
  EXPECT_FALSE(playerCam->enabled());
  EXPECT_FALSE(ears->enabled());
  EXPECT_TRUE(own()->enabled());
  EXPECT_TRUE(cam_->get<AudioListener>()->enabled());
  // A second take-over records nothing new: the player's states stay those from before.
  cam_->CameraActive();
  playerCam->setEnabled(true);  // someone switches it back on: the camera keeps it off
  frames(1);
  EXPECT_FALSE(playerCam->enabled());
  cam_->ClearTarget();
  EXPECT_FALSE(shared().AS_ActionCamera.holdingView);
  EXPECT_TRUE(playerCam->enabled());
  EXPECT_TRUE(ears->enabled());
  EXPECT_FALSE(own()->enabled());
  EXPECT_FALSE(cam_->get<AudioListener>()->enabled());
}

TEST_F(ActionCameraTest, GiveBackMatchesCamerasByIdentityWhenOneIsAddedOrRemovedDuringTheAction) {
  SceneObject* extra = object("Scope", Vec3(0.0f));
  extra->add<Camera>()->setEnabled(false);
  Camera* playerCam = player->get<Camera>();
  cam_->ActionBullet(10);
  scene().removeNow(extra);                                  // removed during the action
  Camera* late = object("Late", Vec3(0.0f))->add<Camera>();  // made during it
  cam_->ClearTarget();
  EXPECT_TRUE(playerCam->enabled()) << "the player keeps a view";
  EXPECT_TRUE(player->get<AudioListener>()->enabled());
  EXPECT_FALSE(own()->enabled());
  EXPECT_TRUE(late->enabled()) << "a camera the take-over never saw is left alone";
}

TEST_F(ActionCameraTest, TheActionTimerClearsTheActionAfterItsRealDuration) {
  cam_->ActionBullet(0.5f);
  frames(20);
  EXPECT_TRUE(cam_->InAction);
  frames(6);
  EXPECT_FALSE(cam_->InAction);
  EXPECT_TRUE(player->get<Camera>()->enabled());
}

TEST_F(ActionCameraTest, PresetChoiceRandomOrFixedIndex) {
  SceneObject* holder = object("More", Vec3(0.0f));
  cam_->ActionPresets.push_back(holder->add<AP_FastHit>());
  cam_->ActionPresets.push_back(holder->add<AP_Slowmotion>());
  cam_->RandomIndex = false;
  cam_->PresetIndex = 2;
  EXPECT_EQ(cam_->GetPresets(), cam_->ActionPresets[2].get());
  cam_->PresetIndex = 7;  // out of range: a random one
  AS_ActionPreset* p = cam_->GetPresets();
  EXPECT_NE(p, nullptr);
  cam_->ActionPresets.clear();
  EXPECT_EQ(cam_->GetPresets(), nullptr);
}

}  // namespace
