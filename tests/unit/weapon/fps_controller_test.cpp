// The aim controller: kick fade, yaw wrap from the look pad, the resting camera, movement input.
#include "weapon_fixture.h"

using namespace qv;
using namespace qv::test;

namespace {

struct AimTest : WeaponFixture {
  void SetUp() override {
    buildPlayer();
    frames(1);
  }
  /// The head's pitch in degrees, positive up.
  float pitchUp() const {
    float x = head->transform().localEuler().x;
    return x > 180 ? 360 - x : -x;
  }
};

TEST_F(AimTest, KickFadesByOneTwentiethAFrame) {
  fps->stunY = 10;
  frames(1);
  EXPECT_NEAR(fps->stunY, 9.5f, 1e-5f);
  EXPECT_NEAR(pitchUp(), 9.5f, 1e-3f) << "the kick raises the view";
  frames(1);
  EXPECT_NEAR(fps->stunY, 9.025f, 1e-5f);
  EXPECT_NEAR(pitchUp(), 9.025f, 1e-3f);
}

TEST_F(AimTest, YawWrapsFrom359ByATurnOf5) {
  SceneObject* pad = object("MouseLook");
  auto* look = pad->add<TouchPad>();
  look->Area = Vec4(0, 0, 1920, 1080);
  frames(1);
  fps->rotationX = 359;
  // 5 units of "Horizontal": 250 reference pixels at DragScale 0.02 and sensitivity 1.
  input().inject(InputEvent::fingerDown(0, Vec2(600, 500)));
  frames(1);
  input().inject(InputEvent::fingerMove(0, Vec2(850, 500)));
  frames(1);
  EXPECT_NEAR(fps->rotationX, 4.0f, 1e-3f);
  EXPECT_NEAR(head->transform().localEuler().y, 4.0f, 1e-3f);
}

TEST_F(AimTest, StandingStillTheCameraRestsPointThreeAboveItsPlace) {
  const Vec3 rest = fps->localCameraPositionTemp;
  frames(400);
  ASSERT_LT(length(motor->velocity()), 0.01f);
  Vec3 p = view->transform().localPosition();
  EXPECT_NEAR(p.x, rest.x, 1e-4f);
  EXPECT_NEAR(p.y, rest.y + 0.3f, 1e-4f);
  EXPECT_NEAR(p.z, rest.z, 1e-4f);
  // No bob: the same place one physics step later.
  frames(2);
  EXPECT_NEAR(view->transform().localPosition().y, p.y, 1e-5f);
}

struct MoveCase {
  const char* name;
  Vec3 input;
  float yaw;
  Vec3 want;
};
void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << c.name;
}

class MoveTest : public AimTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveTest, SquaresShortInputsAndTurnsWithTheRig) {
  const MoveCase& c = GetParam();
  fps->setEnabled(false);  // the look step would set the head's rotation back
  head->transform().setLocalRotation(angleAxis(c.yaw, kUp) * angleAxis(20, kRight));
  fps->Move(c.input);
  EXPECT_EQ(fps->direction, c.input);
  Vec3 got = motor->inputMoveDirection;
  EXPECT_NEAR(got.x, c.want.x, 1e-5f);
  EXPECT_NEAR(got.y, c.want.y, 1e-5f);
  EXPECT_NEAR(got.z, c.want.z, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Move, MoveTest,
    ::testing::Values(MoveCase{"HalfForwardIsAQuarter", Vec3(0, 0, 0.5f), 0, Vec3(0, 0, 0.25f)},
                      MoveCase{"LongInputIsUnitLength", Vec3(3, 0, 4), 0, Vec3(0.6f, 0, 0.8f)},
                      MoveCase{"TurnedARightAngle", Vec3(3, 0, 4), 90, Vec3(0.8f, 0, -0.6f)}),
    [](const auto& info) { return info.param.name; });

}  // namespace
