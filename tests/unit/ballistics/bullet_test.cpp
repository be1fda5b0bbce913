// The bullet: strike rays back over the stretch flown, the acceptance rules, ordering and
// counting of strikes, the look-ahead at launch (straight and gravity) and homing.
#include <cmath>

#include "ballistics_fixture.h"

using namespace qv;
using namespace qv::game;
using qv::test::BallisticsFixture;
using qv::test::RecordingPreset;

namespace {

/// Listens for the bullet's two named messages.
class MessageProbe : public Component {
  QV_COMPONENT(MessageProbe)
 public:
  // Kept as a list, so a test can check both the amount and that one strike delivered exactly one
  // message.
  std::vector<float> damages;
  int hits = 0;
  void ApplyDamage(float d) { damages.push_back(d); }
  void DoHit() { ++hits; }
  // Binds the two handlers to their message names. The bullet knows nothing of this type and
  // reaches it by those strings, so a handler left out here would record nothing.
  void describe(Describer& d) override {
    Component::describe(d);
    d.message("ApplyDamage", &MessageProbe::ApplyDamage);
    d.message("DoHit", &MessageProbe::DoHit);
  }
};

class BulletTest : public BallisticsFixture {
 protected:
  // Stays null until withRecordingCamera() runs. Tests that skip that call fly the bullet with no
  // bullet camera in the scene.
  RecordingPreset* preset_ = nullptr;
  // Call this before fire(), so the camera and preset have started by the time the bullet reports
  // its launch. The cast holds because actionCamera() without a template argument builds its
  // presets as RecordingPreset.
  void withRecordingCamera() {
    auto* cam = actionCamera();
    preset_ = static_cast<RecordingPreset*>(cam->ActionPresets[0].get());
    frames(1);  // the camera and its preset start
  }
};

// The launch ray is 20 units long, so a body at 15 is inside it. The whole life of the bullet,
// from launch to strike to destruction, fits in one frame.
TEST_F(BulletTest, TargetNearerThanTheFirstRayIsStruckAtLaunchWithoutLookAhead) {
  withRecordingCamera();
  DamageManager* dm = target("Near", Vec3(0, 0, 15));
  AS_Bullet* b = fire(bulletTemplate(), Vec3(0.0f), Vec3(0, 0, 1));
  frames(1);
  EXPECT_TRUE(b->firsthited);
  // A strike by the launch ray is marked in firsthited, while hited stays false. Together with the
  // zero FirstDetected count below, this shows that the look-ahead did not run.
  EXPECT_FALSE(b->hited);
  EXPECT_EQ(b->hitcount, 1);
  EXPECT_TRUE(b->destroyed);
  EXPECT_EQ(dm->hp, 70);
  EXPECT_EQ(preset_->count("Shoot"), 1);
  EXPECT_EQ(preset_->count("FirstDetected"), 0);
  EXPECT_EQ(preset_->count("OnBulletDestroy"), 1);
}

TEST_F(BulletTest, HeadAndBodyInOneCastAreBothStruckNearerFirstAndTheSecondChangesNothing) {
  // Head nearer than the body on the aim line; 30 hit points: the head strike kills.
  SceneObject* root = object("Target", Vec3(0, 0, 15));
  // Built by hand instead of with target(), which puts the head above the body. Here both lie on
  // the aim line, the head at z = 14 and the body at z = 16.
  auto* dm = root->add<DamageManager>();
  dm->hp = 30;
  SceneObject* body = object("Spine", Vec3(0, 0, 16), &root->transform());
  body->add<Hit_Body>();
  SceneObject* head = object("Head", Vec3(0, 0, 14), &root->transform());
  head->add<SphereCollider>()->radius = 0.25f;
  head->add<Hit_Head>();
  shared().General.score = 0;

  AS_Bullet* b = fire(bulletTemplate(), Vec3(0.0f), Vec3(0, 0, 1));
  frames(1);
  EXPECT_EQ(b->hitcount, 2) << "becoming spent does not end the cast";
  ASSERT_EQ(b->hittedList.size(), 2u);
  EXPECT_EQ(b->hittedList[0]->object()->name(), "Head");
  EXPECT_EQ(b->hittedList[1]->object()->name(), "Spine");
  // The head sphere's near surface is at 14 - 0.25 = 13.75. The body's surface lies farther away,
  // so a second record would have replaced this distance with a larger one.
  EXPECT_NEAR(dm->distancedamage, 13.75f, 1e-3f) << "the body strike after the kill recorded nothing";
  EXPECT_LE(dm->hp, 0);
  // One kill is worth 10 here; had the body strike counted as another kill, the score would be
  // higher.
  EXPECT_EQ(shared().General.score, 10);
  EXPECT_FALSE(root->selfActive());
}

// Strikes in flight, seen from the creation point at the origin (launched along +z): the bullet
// is moved to `at` and flies slowly along +x, so its 2-unit strike ray crosses a box just behind
// it. What the ray meets is struck only inside the 60-degree cone and with an accepted tag.
struct AcceptCase {
  const char* name;
  const char* tag;
  // Where the bullet is put after launch. The box centre is one unit lower in x, so it is seen
  // from the origin at about atan(1/20) = 3 degrees for (2, 0, 20) and atan(9/0.5) = 87 degrees
  // for (10, 0, 0.5).
  Vec3 at;
  int strikes;
};
void PrintTo(const AcceptCase& c, std::ostream* os) {
  *os << c.name;
}

class BulletAcceptance : public BulletTest, public ::testing::WithParamInterface<AcceptCase> {};

TEST_P(BulletAcceptance, StrikesOnlyInsideTheConeAndWithAcceptedTags) {
  const AcceptCase& c = GetParam();
  SceneObject* tmpl = bulletTemplate();
  // With no launch speed the bullet stays at the origin during its first frame, so the creation
  // point is fixed there before the test moves it.
  tmpl->get<AS_Bullet>()->MuzzleVelocity = 0;
  AS_Bullet* b = fire(tmpl, Vec3(0.0f), Vec3(0, 0, 1));
  frames(1);
  b->transform().setPosition(c.at);
  // At 1 unit a second the bullet drifts only 0.02 a step. Over the three frames the 2-unit ray
  // behind it still spans the box, whose near and far faces are 0.9 and 1.1 units back.
  b->get<RigidBody>()->setVelocity(Vec3(1, 0, 0));
  SceneObject* box = wall("Box", c.at - Vec3(1, 0, 0), Vec3(0.2f, 2, 2));
  box->setTag(c.tag);
  frames(3);
  EXPECT_EQ(b->hitcount, c.strikes);
}

INSTANTIATE_TEST_SUITE_P(Bullet, BulletAcceptance,
                         ::testing::Values(AcceptCase{"InsideCone", "Untagged", Vec3(2, 0, 20), 1},
                                           AcceptCase{"OffCone", "Untagged", Vec3(10, 0, 0.5f), 0},
                                           AcceptCase{"PlayerTag", "Player", Vec3(2, 0, 20), 0},
                                           AcceptCase{"OwnTag", "Bullet", Vec3(2, 0, 20), 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BulletTest, ABulletAtRestCastsTwoUnitsAlongItsLastDirectionAndStrikesAColliderOnce) {
  // The bullet draws each ray with a copy of this template and names it "laser", then the length
  // and direction. The test reads the rays back from those names.
  SceneObject* line = makeTemplate("Line", [](SceneObject* t) { t->add<LineRenderer>(); });
  SceneObject* tmpl = bulletTemplate();
  auto* proto = tmpl->get<AS_Bullet>();
  proto->MuzzleVelocity = 0;
  // Without this the first strike would end the bullet, and the later casts that must not strike
  // the box again would not happen.
  proto->DestroyWhenHit = false;
  proto->lineRenderer = line;
  AS_Bullet* b = fire(tmpl, Vec3(0.0f), Vec3(0, 0, 1));
  frames(1);
  b->transform().setPosition(Vec3(0, 0, 10));
  // The ray at rest covers z = 8 to 10, so a box at 9 is crossed on each of the following steps.
  wall("Box", Vec3(0, 0, 9), Vec3(2, 2, 0.2f));
  frames(5);
  EXPECT_EQ(b->hitcount, 1) << "the same collider is never struck twice";
  int lines = 0;
  for (SceneObject* o : scene().allObjects()) {
    // rfind with position 0 is a starts-with test; objects that are not rays are passed over.
    if (o->name().rfind("laser ", 0) != 0) continue;
    ++lines;
    if (o->name().rfind("laser 20 ", 0) == 0) continue;  // the first ray at launch
    EXPECT_EQ(o->name(), "laser 2 direction (0.0, 0.0, 1.0)");
    auto* lr = o->get<LineRenderer>();
    ASSERT_EQ(lr->positions.size(), 2u);
    EXPECT_NEAR(distance(lr->positions[0], lr->positions[1]), 2.0f, 1e-4f);
    // A bullet at rest has no displacement to take a direction from, and normalizing a zero vector
    // would give NaN end points.
    EXPECT_FALSE(std::isnan(lr->positions[0].x));
  }
  EXPECT_GE(lines, 6) << "the first ray and one a step";
}

// With DestroyWhenHit off a bullet passes through up to HitCountMax colliders and is spent
// early only by a collider tagged "scene". Walls stand 20 units apart from z = 30.
struct PassCase {
  const char* name;
  int walls;
  // The scene wall itself counts as a strike: index 2 gives three strikes, on Wall0, Wall1 and
  // Wall2.
  int sceneWall;  // index of the wall tagged "scene", or -1
  int strikes;
};
void PrintTo(const PassCase& c, std::ostream* os) {
  *os << c.name;
}

class BulletPassThrough : public BulletTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(BulletPassThrough, StopsAtHitCountMaxOrAtScene) {
  const PassCase& c = GetParam();
  for (int i = 0; i < c.walls; ++i) {
    // The first wall is at z = 30, past the 20-unit launch ray, so the strikes come from the rays
    // cast in flight.
    SceneObject* w = wall("Wall" + std::to_string(i), Vec3(0, 0, 30.0f + 20.0f * float(i)));
    if (i == c.sceneWall) w->setTag("scene");
  }
  SceneObject* tmpl = bulletTemplate();
  tmpl->get<AS_Bullet>()->DestroyWhenHit = false;
  AS_Bullet* b = fire(tmpl, Vec3(0.0f), Vec3(0, 0, 1));
  frames(30);
  EXPECT_EQ(b->hitcount, c.strikes);
  EXPECT_TRUE(b->destroyed);
  ASSERT_EQ(int(b->hittedList.size()), c.strikes);
  // The list is in strike order, so its last entry tells where the bullet stopped: Wall9 after ten
  // strikes, although Wall10 and Wall11 stand behind it.
  EXPECT_EQ(b->hittedList.back()->object()->name(), "Wall" + std::to_string(c.strikes - 1));
}

INSTANTIATE_TEST_SUITE_P(Bullet, BulletPassThrough,
                         ::testing::Values(PassCase{"TenOfTwelve", 12, -1, 10},
                                           PassCase{"StopsAtScene", 5, 2, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BulletTest, EachStrikeSendsTheDamageMessageUpFromTheColliderAndTheNoticeFromTheBullet) {
  // The fixture does not register this type, so it is done here before the first probe is added.
  TypeRegistry::instance().add<MessageProbe>();
  SceneObject* house = object("House", Vec3(0, 0, 40));
  auto* houseProbe = house->add<MessageProbe>();
  // The pane has the collider but no probe, and the house has the probe but no collider. The
  // damage can reach the house only by travelling up from the pane.
  SceneObject* pane = object("Pane", Vec3(0, 0, 40), &house->transform());
  pane->add<BoxCollider>()->size = Vec3(2, 2, 0.2f);
  SceneObject* tmpl = bulletTemplate();
  tmpl->add<MessageProbe>();
  tmpl->get<AS_Bullet>()->Damage = 25;
  AS_Bullet* b = fire(tmpl, Vec3(0.0f), Vec3(0, 0, 1));
  frames(5);
  ASSERT_EQ(b->hitcount, 1);
  EXPECT_EQ(houseProbe->damages, std::vector<float>{25.0f}) << "delivered to the objects above too";
  // DoHit goes out from the bullet's own object, so the house hears none and the bullet's probe
  // hears one. The damage message takes the opposite route.
  EXPECT_EQ(houseProbe->hits, 0);
  EXPECT_EQ(b->get<MessageProbe>()->hits, 1);
  EXPECT_TRUE(b->get<MessageProbe>()->damages.empty());
}

TEST_F(BulletTest, EveryReceiverOnTheAimLineIsReportedAtLaunch) {
  withRecordingCamera();
  // Both receivers lie beyond the 20-unit launch ray; a strike by that ray would end the launch
  // without a look-ahead.
  wall("Near", Vec3(0, 0, 50))->add<Hit_Normal>();
  wall("Plain", Vec3(0, 0, 65));  // no receiver: not reported
  wall("Far", Vec3(0, 0, 80))->add<Hit_Normal>();
  fire(bulletTemplate(), Vec3(0.0f), Vec3(0, 0, 1));
  frames(1);
  ASSERT_EQ(preset_->count("FirstDetected"), 2);
  // Entry 0 is the Shoot call, so the reports start at 1 and run from near to far. The reported
  // point is on the surface: 50 less half the 0.2 thickness is 49.9.
  EXPECT_EQ(preset_->calls[1].target, "Near");
  EXPECT_EQ(preset_->calls[2].target, "Far");
  EXPECT_NEAR(preset_->calls[1].point.z, 49.9f, 1e-3f);
}

TEST_F(BulletTest, GravityPredictionLocksTheTargetAndHomingFollowsItWhenItMoves) {
  withRecordingCamera();  // its preset's in-flight report ends the steering 40 units out
  SceneObject* t = wall("Walker", Vec3(0, 0, 200), Vec3(1, 2, 1));
  t->add<Hit_Normal>();
  AS_Bullet* b = fire(bulletTemplate(true), Vec3(0.0f), Vec3(0, 0, 1));
  frames(1);
  ASSERT_EQ(b->targetLocked.get(), t);
  // The offset runs from the target's position to the predicted point on its front face, half of
  // the 1-unit depth nearer. Being relative, it stays valid when the target moves.
  EXPECT_NEAR(b->targetLockedOffset.z, -0.5f, 0.05f);
  // The box is half a unit wide to each side, so it now spans x = 3.5 to 4.5. A bullet that kept
  // to its first line at x = 0 would miss it.
  t->transform().setPosition(Vec3(4, 0, 200));  // steps aside after the shot
  frames(20);
  ASSERT_EQ(b->hittedList.size(), 1u);
  EXPECT_EQ(b->hittedList[0]->object(), t);
  EXPECT_FALSE(b->targetLocked);
  EXPECT_EQ(preset_->count("FirstDetected"), 1) << "the prediction stops at the first receiver";
  EXPECT_EQ(preset_->count("TargetDetected"), 1);
}

// With no preset to end the steering, homing goes on right up to the target. That is where a
// bullet could overshoot its aim point and turn back to it again and again.
TEST_F(BulletTest, WithoutABulletCameraAHomingBulletStillStrikesItsLockedTarget) {
  SceneObject* t = wall("Walker", Vec3(0, 0, 150), Vec3(1, 2, 1));
  t->add<Hit_Normal>();
  AS_Bullet* b = fire(bulletTemplate(true), Vec3(0.0f), Vec3(0, 0, 1));
  frames(1);
  ASSERT_EQ(b->targetLocked.get(), t);
  t->transform().setPosition(Vec3(2, 0, 150));
  frames(30);
  ASSERT_EQ(b->hittedList.size(), 1u) << "flies through its aim point instead of circling it";
  EXPECT_EQ(b->hittedList[0]->object(), t);
}

TEST_F(BulletTest, ZeroMuzzleVelocitySkipsThePredictionWithAWarning) {
  wall("Ahead", Vec3(0, 0, 50))->add<Hit_Normal>();
  SceneObject* tmpl = bulletTemplate(true);
  tmpl->get<AS_Bullet>()->MuzzleVelocity = 0;
  // Must exist before the shot, since the warning is logged while the bullet launches.
  LogCapture log;
  AS_Bullet* b = fire(tmpl, Vec3(0.0f), Vec3(0, 0, 1));
  frames(3);
  EXPECT_TRUE(log.contains("MuzzleVelocity is 0"));
  // The receiver at z = 50 is straight ahead and would be a candidate for locking, so an empty
  // lock shows that the prediction was skipped rather than that it found nothing.
  EXPECT_FALSE(b->targetLocked);
  Vec3 p = b->transform().position();
  EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z));
}

}  // namespace
