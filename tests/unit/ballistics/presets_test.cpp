// Camera presets: the follow preset's take-over and the scene gate, the framing presets'
// reactions, and the view given back when an action's bullet goes without a spending strike.
#include "ballistics_fixture.h"

using namespace qv;
using namespace qv::game;
using qv::test::BallisticsFixture;

namespace {

class PresetTest : public BallisticsFixture {
 protected:
  template <class P>
  P* start(int buildIndex) {
    scene().setIdentity(buildIndex, "test", "");
    cam_ = actionCamera<P>();
    frames(1);
    return static_cast<P*>(cam_->ActionPresets[0].get());
  }
  Camera* playerCam() { return player->get<Camera>(); }
  Camera* bulletCam() { return cam_->get<Camera>(); }
  AS_ActionCamera* cam_ = nullptr;
};

TEST_F(PresetTest, FollowPresetTakesTheViewInSlowMotionAndGivesItBackAtTheStrike) {
  start<AP_BulletFollowPreset>(3);
  DamageManager* dm = target("Walker", Vec3(0, 0, 120));
  AS_Bullet* b = fire(bulletTemplate(), Vec3(0, 0, 0), Vec3(0, 0, 1));
  frames(1);
  EXPECT_TRUE(cam_->InAction);
  EXPECT_TRUE(cam_->Detected);
  EXPECT_EQ(cam_->ObjectLookAtRoot.get(), dm->object());
  EXPECT_FALSE(playerCam()->enabled());
  EXPECT_TRUE(bulletCam()->enabled());
  EXPECT_NEAR(timeScale(), 0.4f, 1e-5f) << "0.4 at once, held by the request";
  EXPECT_FLOAT_EQ(cam_->FOVTarget, 15);
  EXPECT_NEAR(cam_->lengthCast, 3.0f, 1e-4f);
  float slowest = timeScale();
  bool checkedRide = false;
  for (int i = 0; i < 2000 && !b->destroyed; ++i) {
    frames(1);
    if (b->destroyed) break;
    slowest = std::min(slowest, timeScale());
    if (!checkedRide && b->targetdetected && timeScale() < 0.0101f) {
      // Following: lengthCast from the look-at point (plus the offset), looking at it.
      Vec3 toLook = cam_->lookAtPosition - cam_->transform().position();
      EXPECT_NEAR(glm::length(toLook), glm::length(cam_->transform().forward() * 3.0f - cam_->CameraOffset),
                  0.2f);
      EXPECT_GT(glm::dot(glm::normalize(toLook), cam_->transform().forward()), 0.95f);
      EXPECT_LT(distance(b->transform().position(), cam_->transform().position()), 4.0f);
      checkedRide = true;
    }
  }
  EXPECT_TRUE(checkedRide);
  ASSERT_TRUE(b->destroyed);
  EXPECT_TRUE(b->targetdetected);
  EXPECT_LT(slowest, 0.05f) << "deeper slow motion once the target came within 40";
  EXPECT_LE(dm->hp, 100 - 30);
  EXPECT_FALSE(cam_->InAction);
  EXPECT_TRUE(playerCam()->enabled());
  EXPECT_FALSE(bulletCam()->enabled());
  frames(12);
  EXPECT_NEAR(timeScale(), 1.0f, 1e-3f);
}

TEST_F(PresetTest, FollowPresetInAGatedSceneLeavesTheCameraOffAndAMissGivesTheViewBack) {
  start<AP_BulletFollowPreset>(1);
  // A receiver on a walk-through layer: the look-ahead sees it, the strike rays pass it.
  SceneObject* ghost = wall("Ghost", Vec3(0, 0, 100));
  ghost->setLayer(4);
  ghost->add<Hit_Normal>();
  engine.clocks().timeScale = 0.3f;
  LogCapture log;
  AS_Bullet* b = fire(bulletTemplate(), Vec3(0.0f), Vec3(0, 0, 1));
  frames(1);
  EXPECT_TRUE(log.contains("Try Again"));
  EXPECT_FALSE(cam_->enabled()) << "switched off for the rest of the scene";
  EXPECT_FLOAT_EQ(timeScale(), 1.0f);
  EXPECT_TRUE(cam_->Detected);
  EXPECT_TRUE(playerCam()->enabled());
  // Within 40 units the in-flight report takes the view even with the component off.
  frames(6);
  ASSERT_TRUE(b->targetdetected);
  EXPECT_FALSE(playerCam()->enabled());
  EXPECT_TRUE(bulletCam()->enabled());
  EXPECT_FALSE(b->destroyed);
  // The bullet misses and is removed after its lifetime: the view comes back.
  frames(int(3.0f / 0.02f) + 2);
  EXPECT_EQ(scene().find("Bullet"), nullptr);
  EXPECT_TRUE(playerCam()->enabled());
  EXPECT_FALSE(bulletCam()->enabled());
  EXPECT_TRUE(player->get<AudioListener>()->enabled());
}

// In a gated scene the camera is off, so nothing would ever bring time back from a preset's
// "at once" slow motion: the strike reaction of the hit-slow preset must leave the clock alone.
TEST_F(PresetTest, ASwitchedOffCameraNeverLeavesTheGameInSlowMotion) {
  auto* p = start<AP_HitSlowPreset>(1);
  SceneObject* t = wall("Target", Vec3(0, 0, 60));
  auto* receiver = t->add<Hit_Normal>();
  cam_->setEnabled(false);
  p->TargetDetected(nullptr, receiver, Vec3(0, 1, 59.9f));
  cam_->TimeSetNow(0.1f);
  EXPECT_FLOAT_EQ(timeScale(), 1.0f);
  frames(300);
  EXPECT_FLOAT_EQ(timeScale(), 1.0f);
}

TEST_F(PresetTest, FastHitFramesTheTargetFromLengthCastBehindInALightSlowMotion) {
  auto* p = start<AP_FastHit>(3);
  SceneObject* t = wall("Target", Vec3(0, 0, 60));
  auto* receiver = t->add<Hit_Normal>();
  cam_->ClearTarget();  // LengthMult 1: 15 units
  Vec3 forward = cam_->transform().forward();
  LogCapture log;
  p->TargetDetected(nullptr, receiver, Vec3(0, 0, 59.9f));
  EXPECT_EQ(cam_->ObjectLookAt.get(), t);
  EXPECT_FALSE(cam_->Follow);
  EXPECT_FLOAT_EQ(cam_->timeScaleTarget, 0.2f);
  EXPECT_FLOAT_EQ(cam_->SlowTimeDuration, 0.2f);
  EXPECT_TRUE(cam_->InAction);
  EXPECT_FLOAT_EQ(cam_->TimeDuration, 2);
  EXPECT_NEAR(distance(cam_->transform().position(), Vec3(0, 0, 60) - forward * 15.0f), 0.0f, 1e-4f);
  EXPECT_TRUE(log.contains(">>>Target"));
  EXPECT_FALSE(playerCam()->enabled());
}

TEST_F(PresetTest, HitSlowFreezesTimeAtOnceAndBlendsTheFieldOfViewTowardThirtyFive) {
  auto* p = start<AP_HitSlowPreset>(3);
  SceneObject* t = wall("Target", Vec3(0, 0, 60));
  auto* receiver = t->add<Hit_Normal>();
  float fovBefore = bulletCam()->fieldOfView;
  p->TargetDetected(nullptr, receiver, Vec3(0, 1, 59.9f));
  EXPECT_FLOAT_EQ(timeScale(), 0.02f);
  EXPECT_EQ(cam_->lookAtPosition, Vec3(0, 1, 59.9f));
  EXPECT_FLOAT_EQ(cam_->FOVTarget, 35);
  EXPECT_FLOAT_EQ(bulletCam()->fieldOfView, fovBefore) << "blended, not set";
  EXPECT_FLOAT_EQ(cam_->TimeDuration, 3);
  EXPECT_TRUE(cam_->InAction);
  // At 0.02 the blend closes 0.3 of the gap per (short) physics step.
  frames(3);
  EXPECT_GT(bulletCam()->fieldOfView, fovBefore + (35 - fovBefore) * 0.3f - 0.01f);
  EXPECT_LT(bulletCam()->fieldOfView, 35.0f);
}

TEST_F(PresetTest, SlowmotionPresetSlowsTimeBesideTheBulletWithoutTakingTheView) {
  auto* p = start<AP_Slowmotion>(3);
  p->ZoomMulti = 2;
  wall("Target", Vec3(0, 0, 100))->add<Hit_Normal>();
  AS_Bullet* b = fire(bulletTemplate(), Vec3(0.0f), Vec3(0, 0, 1));
  Vec3 at = b->transform().position();
  frames(1);
  EXPECT_FLOAT_EQ(cam_->timeScaleTarget, 0.1f);
  EXPECT_TRUE(cam_->Follow);
  EXPECT_NEAR(cam_->transform().position().x, at.x + 2, 1e-3f);
  EXPECT_NEAR(cam_->transform().position().z, at.z - 4, 1e-3f);
  EXPECT_FALSE(cam_->InAction);
  EXPECT_TRUE(playerCam()->enabled());
}

}  // namespace
