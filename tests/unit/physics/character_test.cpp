// The character controller and the first-person motor on it.
#include <gtest/gtest.h>

#include "physics_fixture.h"

using namespace qv;
using qv::testing::PhysicsFixture;

namespace {

struct WalkCase {
  const char* name;
  Vec3 input;          // desired direction (length = fraction of the top speed)
  float yaw;           // of the player object, degrees
  Vec3 expectedSpeed;  // world velocity once up to speed
};
void PrintTo(const WalkCase& c, std::ostream* os) {
  *os << c.name;
}

class MotorWalk : public ::testing::TestWithParam<WalkCase>, public PhysicsFixture {};

TEST_P(MotorWalk, WalksAtTheRequestedFractionOfSpeedOnTheGround) {
  const auto& p = GetParam();
  box("ground", Vec3(0, -0.5f, 0), Vec3(200, 1, 200));
  SceneObject* player = object("player", Vec3(0, 1.5f, 0));
  player->transform().setEuler(Vec3(0, p.yaw, 0));
  auto* motor = player->add<CharacterMotor>();  // brings its controller
  auto* cc = player->get<CharacterController>();
  ASSERT_NE(cc, nullptr);
  engine().runFrames(50);  // settles on the ground
  ASSERT_TRUE(motor->isGrounded());
  motor->inputMoveDirection = p.input;
  engine().runFrames(100);
  Vec3 v = motor->velocity();
  EXPECT_NEAR(v.x, p.expectedSpeed.x, 0.02f);
  EXPECT_NEAR(v.z, p.expectedSpeed.z, 0.02f);
  EXPECT_NEAR(v.y, 0.0f, 0.02f);
  EXPECT_TRUE(motor->isGrounded());
  // Standing: the capsule's bottom (centre - height / 2) on the ground's top, within the skin.
  EXPECT_NEAR(player->transform().position().y - 1.0f, 0.0f, 0.05f);
}

// Default top speeds: forward 6, sideways 5, backwards 4.
INSTANTIATE_TEST_SUITE_P(
    Physics, MotorWalk,
    ::testing::Values(WalkCase{"HalfForward", Vec3(0, 0, 0.5f), 0.0f, Vec3(0, 0, 3)},
                      WalkCase{"FullSideways", Vec3(1, 0, 0), 0.0f, Vec3(5, 0, 0)},
                      WalkCase{"Backwards", Vec3(0, 0, -1), 0.0f, Vec3(0, 0, -4)},
                      WalkCase{"OverlongInputIsClamped", Vec3(0, 0, 3), 0.0f, Vec3(0, 0, 6)},
                      WalkCase{"TurnedPlayerForwardIsSideways", Vec3(1, 0, 0), 90.0f, Vec3(6, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

class Character : public ::testing::Test, public PhysicsFixture {};

TEST_F(Character, SpeedMultiplierAndJump) {
  box("ground", Vec3(0, -0.5f, 0), Vec3(200, 1, 200));
  SceneObject* player = object("player", Vec3(0, 1.0f, 0));
  auto* motor = player->add<CharacterMotor>();
  engine().runFrames(20);
  motor->inputMoveDirection = Vec3(0, 0, 1);
  motor->speedMultiplier = 2.0f;
  engine().runFrames(100);
  EXPECT_NEAR(motor->velocity().z, 12.0f, 0.05f);
  motor->inputMoveDirection = Vec3(0.0f);
  motor->speedMultiplier = 1.0f;
  engine().runFrames(50);
  motor->inputJump = true;
  float peak = 0.0f;
  for (int i = 0; i < 100; ++i) {
    engine().frame();
    peak = std::max(peak, player->transform().position().y - 1.0f);
  }
  EXPECT_NEAR(peak, motor->jumpHeight, 0.1f);
  EXPECT_TRUE(motor->isGrounded());  // landed, and holding the button does not jump again
  EXPECT_NEAR(player->transform().position().y, 1.0f, 0.05f);
}

TEST_F(Character, MotorKeepsItsFootingWalkingDownARampAndFallsOffAnEdge) {
  // A 20 degree ramp falling toward +z, then a drop at its foot.
  SceneObject* ramp = object("ramp", Vec3(0, 3, 10));
  ramp->transform().setEuler(Vec3(20, 0, 0));
  ramp->add<BoxCollider>()->size = Vec3(10, 0.2f, 20);
  SceneObject* player = object("player", Vec3(0, 7.0f, 2));
  auto* motor = player->add<CharacterMotor>();
  engine().runFrames(60);
  ASSERT_TRUE(motor->isGrounded());
  motor->inputMoveDirection = Vec3(0, 0, 1);
  int airborne = 0;
  for (int i = 0; i < 200 && player->transform().position().z < 16.0f; ++i) {
    engine().frame();
    if (!motor->isGrounded()) ++airborne;
  }
  EXPECT_EQ(airborne, 0);
  EXPECT_GE(player->transform().position().z, 16.0f);
  EXPECT_LT(player->transform().position().y, 3.0f);  // it went down the ramp
  for (int i = 0; i < 40; ++i) engine().frame();      // past the foot: nothing below
  EXPECT_FALSE(motor->isGrounded());
  EXPECT_LT(motor->velocity().y, -1.0f);
}

TEST_F(Character, ARigidBodyBesideTheControllerRidesWithItInsteadOfFalling) {
  // The aim controller freezes the rotation of a body on the player object when there is one.
  box("ground", Vec3(0, -0.5f, 0), Vec3(200, 1, 200));
  SceneObject* player = object("player", Vec3(0, 1.0f, 0));
  auto* motor = player->add<CharacterMotor>();
  player->add<RigidBody>()->freezeRotation = true;
  engine().runFrames(50);
  ASSERT_TRUE(motor->isGrounded());
  EXPECT_NEAR(player->transform().position().y, 1.0f, 0.05f);
  motor->inputMoveDirection = Vec3(0, 0, 1);
  engine().runFrames(50);
  EXPECT_TRUE(motor->isGrounded());
  EXPECT_NEAR(player->transform().position().y, 1.0f, 0.05f);
  EXPECT_NEAR(motor->velocity().z, 6.0f, 0.05f);
  EXPECT_GT(player->transform().position().z, 4.0f);
}

TEST_F(Character, SlidesAlongWallsAndClimbsStepsButNotSteepSlopes) {
  box("ground", Vec3(0, -0.5f, 0), Vec3(200, 1, 200));
  box("wall", Vec3(0, 2, 5), Vec3(40, 4, 1));  // across +z, near face at z = 4.5
  SceneObject* player = object("player", Vec3(0, 1.0f, 0));
  auto* cc = player->add<CharacterController>();
  for (int i = 0; i < 100; ++i) cc->move(Vec3(0.05f, -0.1f, 0.1f));
  Vec3 p = player->transform().position();
  EXPECT_NEAR(p.z, 4.0f, 0.05f);  // stopped by the wall (radius 0.5)
  EXPECT_GT(p.x, 4.0f);           // and slid along it
  EXPECT_TRUE(cc->isGrounded());

  box("step", Vec3(0, 0.1f, -3), Vec3(4, 0.2f, 2));  // 0.2 high, under the step offset
  player->transform().setPosition(Vec3(0, 1.0f, 0));
  cc->move(Vec3(0, -0.1f, 0));
  for (int i = 0; i < 40; ++i) cc->move(Vec3(0, -0.1f, -0.1f));
  EXPECT_NEAR(player->transform().position().y, 1.2f, 0.05f);  // on the step

  // A 60 degree ramp: the controller stays at its foot.
  SceneObject* ramp = object("ramp", Vec3(-10, 0, 0));
  ramp->transform().setEuler(Vec3(0, 0, 60));
  ramp->add<BoxCollider>()->size = Vec3(10, 0.5f, 4);
  player->transform().setPosition(Vec3(-2, 1.0f, 0));
  cc->move(Vec3(0, -0.1f, 0));
  for (int i = 0; i < 100; ++i) cc->move(Vec3(-0.1f, -0.1f, 0));
  EXPECT_LT(player->transform().position().y, 1.5f);
}

// Hit volumes on a character's own body parts (children of the controller's object) never stop
// it; the same volume on another object does.
struct OwnPartCase {
  const char* name;
  bool ownChild;
  bool moves;
};
void PrintTo(const OwnPartCase& c, std::ostream* os) {
  *os << c.name;
}
class CharacterOwnParts : public ::testing::TestWithParam<OwnPartCase>, public PhysicsFixture {};

TEST_P(CharacterOwnParts, ItsOwnBodyPartsNeverBlockIt) {
  const OwnPartCase& c = GetParam();
  box("ground", Vec3(0, -0.5f, 0), Vec3(200, 1, 200));
  SceneObject* walker = object("walker", Vec3(0, 1.0f, 0));
  auto* cc = walker->add<CharacterController>();
  // A chest volume just ahead of the capsule's axis, as an outfit's spine carries.
  BoxCollider* chest = box("chest", Vec3(0, 1.3f, 0.45f), Vec3(0.5f, 0.6f, 0.3f));
  if (c.ownChild) chest->object()->transform().setParent(&walker->transform());
  cc->move(Vec3(0, -0.1f, 0));
  for (int i = 0; i < 20; ++i) cc->move(Vec3(0, -0.05f, 0.1f));
  const float z = walker->transform().position().z;
  if (c.moves)
    EXPECT_NEAR(z, 2.0f, 0.05f);
  else
    EXPECT_LT(z, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Physics, CharacterOwnParts,
                         ::testing::Values(OwnPartCase{"OwnChildPassesWithIt", true, true},
                                           OwnPartCase{"AnotherObjectBlocks", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
