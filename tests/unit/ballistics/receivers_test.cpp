// Hit receivers: scaled damage to the root's manager, the shot distance, the strike sound's
// pitch under slow motion, decals without a manager, and the ragdoll's starting velocity.
#include "ballistics_fixture.h"
#include "unit/audio/audio_fixture.h"

using namespace qv;
using namespace qv::game;
using qv::test::BallisticsFixture;

namespace {

class ReceiverTest : public BallisticsFixture {};

struct DamageCase {
  const char* name;
  int damage;
  float mult;
  int taken;
};
void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

class ReceiverDamage : public ReceiverTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(ReceiverDamage, BodyStrikeTakesMultTimesDamageTruncated) {
  const DamageCase& c = GetParam();
  DamageManager* dm = target("T", Vec3(0, 0, 60));
  dm->transform().find("Spine")->object()->get<Hit_Body>()->DamageMult = c.mult;
  SceneObject* tmpl = bulletTemplate();
  tmpl->get<AS_Bullet>()->Damage = c.damage;
  AS_Bullet* b = fire(tmpl, Vec3(0, 0, 1), Vec3(0, 0, 1));
  frames(8);
  EXPECT_EQ(dm->hp, 100 - c.taken);
  // The distance runs from the launch point to the hit point on the capsule's front.
  EXPECT_NEAR(dm->distancedamage, distance(b->pointShoot, Vec3(0, 0, 59.5f)), 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Receivers, ReceiverDamage,
                         ::testing::Values(DamageCase{"TenTimesThree", 10, 3.0f, 30},
                                           DamageCase{"ThreeTimesTwoAndAHalf", 3, 2.5f, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceiverTest, StrikeSoundStartsAtHalfPitchThenFollowsTheTimeScale) {
  SceneObject* wallObj = wall("Wall", Vec3(0.0f));
  auto* receiver = wallObj->add<Hit_Normal>();
  receiver->Sounds = {qv::test::toneClip(1.0f)};
  engine.clocks().timeScale = 0.2f;
  receiver->AddAudio(Vec3(1, 2, 3));
  SceneObject* sound = scene().find("SoundHit");
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->transform().position(), Vec3(1, 2, 3));
  frames(1);  // start, then the first per-frame step
  ASSERT_EQ(rec->plays().size(), 1u);
  EXPECT_FLOAT_EQ(rec->plays()[0].pitch, 0.5f);
  EXPECT_FLOAT_EQ(sound->get<AudioSource>()->pitch, 0.2f);
  // Gone after 3 s of game time (15 s of frames at 0.2).
  frames(int(3.0f / (0.02f * 0.2f)) + 2);
  EXPECT_EQ(scene().find("SoundHit"), nullptr);
}

TEST_F(ReceiverTest, WithoutADamageManagerAStrikeStillSoundsAndLeavesADecal) {
  SceneObject* decal = makeTemplate("Decal", [](SceneObject*) {});
  SceneObject* root = object("Statue", Vec3(0, 0, 40));
  SceneObject* part = object("Torso", Vec3(0, 0, 40), &root->transform());
  auto* body = part->add<Hit_Body>();
  body->DecayFX = decal;
  body->Sounds = {qv::test::toneClip(0.5f)};
  AS_Bullet* b = fire(bulletTemplate(), Vec3(0.0f), Vec3(0, 0, 1));
  frames(6);
  EXPECT_EQ(b->hitcount, 1);
  EXPECT_EQ(body->RootObject.get(), root) << "the root of the hierarchy by default";
  EXPECT_FALSE(body->damageManage);
  SceneObject* copy = scene().find("Decal");
  ASSERT_NE(copy, nullptr);
  // Facing along the shot, tipped down by a fifth of the up vector.
  Vec3 f = copy->transform().forward();
  EXPECT_NEAR(f.y, -0.2f / std::sqrt(1.04f), 1e-3f);
  EXPECT_EQ(rec->plays().size(), 1u);
}

TEST_F(ReceiverTest, RagdollForceGivesEveryBodyBelowItsStartingVelocity) {
  SceneObject* root = object("Ragdoll", Vec3(0, 10, 0));
  SceneObject* arm = object("Arm", Vec3(1, 10, 0), &root->transform());
  for (SceneObject* g : {root, arm}) {
    g->add<SphereCollider>();
    g->add<RigidBody>()->hasGravity = false;
  }
  root->add<RagdollForce>()->startingVelocity = Vec3(0, 0, 5);
  frames(1);
  EXPECT_NEAR(root->get<RigidBody>()->velocity().z, 5.0f, 1e-3f);
  EXPECT_NEAR(arm->get<RigidBody>()->velocity().z, 5.0f, 1e-3f);
}

}  // namespace
