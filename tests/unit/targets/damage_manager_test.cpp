// Damage managers: hit points, the two forms of death, dead bodies posed by bone names, the
// vehicle scenes, scoring by variant and the completion check.
#include "unit/ballistics/ballistics_fixture.h"

using namespace qv;
using namespace qv::game;
using qv::test::BallisticsFixture;

namespace {

/// The scene's outcome component as far as a kill needs it: notes the score at each check.
class RecordingOutcome : public OutcomeComponent {
  QV_COMPONENT(RecordingOutcome)
 public:
  // One entry per completion check, so its size counts kills reported and its values show what the
  // score was at that moment.
  std::vector<int> scoresSeen;
  // The component takes the shared Instance slot here, so it has to be created before a test kills
  // anything; the constructor of DamageTest sees to that.
  void onCreate() override { shared().GuiScript.Instance = this; }
  // Copying the score during the call, not after it, is what lets a test prove that the score was
  // raised before the check ran.
  void ComlpleteFuction() override { scoresSeen.push_back(shared().General.score); }
  void FailFuction() override {}
};

class DamageTest : public BallisticsFixture {
 protected:
  DamageTest() {
    TypeRegistry::instance().add<RecordingOutcome>();
    outcome_ = object("Gui", Vec3(0.0f))->add<RecordingOutcome>();
  }
  /// A living model: root "Target" at (5, 0, 20) turned 90 degrees, with Hips/Spine bones.
  template <class DM = DamageManager>
  DM* living(int bodies) {
    // Each level gets its own offset and turn, so a body whose root alone was posed, or whose
    // bones were matched at the wrong level, would not agree with this model.
    SceneObject* root = object("Target", Vec3(5, 0, 20));
    root->transform().setEuler(Vec3(0, 90, 0));
    SceneObject* hips = object("Hips", Vec3(0.0f), &root->transform());
    hips->transform().setLocalPosition(Vec3(0, 1, 0));
    hips->transform().setLocalEuler(Vec3(10, 0, 0));
    SceneObject* spine = object("Spine", Vec3(0.0f), &hips->transform());
    spine->transform().setLocalPosition(Vec3(0, 0.5f, 0));
    spine->transform().setLocalEuler(Vec3(0, 0, 30));
    auto* dm = root->add<DM>();
    // Names run from Body0 to Body(bodies - 1), which lets a test tell by name which list entry
    // was used.
    for (int i = 0; i < bodies; ++i) dm->deadbody.push_back(deadBody("Body" + std::to_string(i)));
    return dm;
  }
  /// A dead-body template with the same bones lying flat, and one bone the living model lacks.
  SceneObject* deadBody(const std::string& name) {
    // The hips lie at 0.2 and -90 degrees here against 1 and 10 degrees in the living model, and
    // the spine lacks its 30 degree turn, so a body left unposed cannot pass for a posed one.
    return makeTemplate(name, [&](SceneObject* t) {
      SceneObject* hips = scene().createObjectInactive("Hips", &t->transform());
      hips->transform().setLocalPosition(Vec3(0, 0.2f, 0));
      hips->transform().setLocalEuler(Vec3(-90, 0, 0));
      SceneObject* spine = scene().createObjectInactive("Spine", &hips->transform());
      spine->transform().setLocalPosition(Vec3(0, 0.5f, 0));
      SceneObject* extra = scene().createObjectInactive("Extra", &hips->transform());
      extra->transform().setLocalPosition(Vec3(0, 0, 2));
    });
  }
  int bodiesIn(Scene& s) {
    int n = 0;
    // rfind with position 0 matches only a name that starts with "Body". Objects with a parent are
    // left out, so a body riding a vehicle is not counted.
    for (SceneObject* o : s.allObjects())
      n += o->name().rfind("Body", 0) == 0 && !o->transform().parent() ? 1 : 0;
    return n;
  }
  // Counts every child whatever its name; the car in these tests starts with none.
  int carBodies(SceneObject* car) { return car->transform().childCount(); }
  RecordingOutcome* outcome_ = nullptr;
};

// The two forms of lethal damage, and damage that leaves the target standing.
struct DeathCase {
  const char* name;
  int damage;
  // Picks the overload: the fourth argument is an index into the list of dead bodies, and the
  // short form names none.
  bool fourArgs;
  bool deadAtOnce;
  bool deadNextFrame;
};
void PrintTo(const DeathCase& c, std::ostream* os) {
  *os << c.name;
}

class DamageDeath : public DamageTest, public ::testing::WithParamInterface<DeathCase> {};

// Death is read from the target's own object turning inactive. With 100 hit points at the start,
// 100 damage leaves 0 and kills, while 99 leaves 1 and the target stands.
TEST_P(DamageDeath, KillsAtZeroAtOnceOrInTheNextFrame) {
  const DeathCase& c = GetParam();
  DamageManager* dm = living(3);
  SceneObject* self = dm->object();
  if (c.fourArgs)
    dm->ApplyDamage(c.damage, Vec3(0.0f), 42.0f, 1);
  else
    dm->ApplyDamage(c.damage, Vec3(0.0f), 42.0f);
  // The distance is noted for every hit here, including the 99 that does not kill.
  EXPECT_FLOAT_EQ(dm->distancedamage, 42.0f);
  EXPECT_EQ(!self->selfActive(), c.deadAtOnce);
  if (c.deadAtOnce) {
    EXPECT_NE(scene().find("Body1"), nullptr) << "exactly the body asked for";
  }
  frames(1);
  EXPECT_EQ(!self->selfActive(), c.deadNextFrame);
  // One body out of three templates. In the case that survives the count is 0, so the templates
  // themselves do not count as bodies.
  EXPECT_EQ(bodiesIn(scene()), c.deadNextFrame ? 1 : 0);
  EXPECT_EQ(shared().General.score, c.deadNextFrame ? 10 : 0);
  // At 0.02 s a frame this is 1.2 s, enough to pass the removal after 1 s.
  frames(60);
  EXPECT_EQ(scene().find("Target") == nullptr, c.deadNextFrame) << "removed 1 s after death";
  EXPECT_EQ(shared().General.score, c.deadNextFrame ? 10 : 0) << "scored once";
}

INSTANTIATE_TEST_SUITE_P(Damage, DamageDeath,
                         ::testing::Values(DeathCase{"ExactKillFourArgs", 100, true, true, true},
                                           DeathCase{"ExactKillThreeArgs", 100, false, false, true},
                                           DeathCase{"OneShortFourArgs", 99, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first hit takes 100 - 150 = -50. If either later hit counted, hp would read -80 or lower and
// the distance 99. Both overloads are tried, and no frame runs in between, so the dead target's
// component still exists to be read.
TEST_F(DamageTest, DamageToADeadTargetChangesNothing) {
  DamageManager* dm = living(1);
  dm->ApplyDamage(150, Vec3(0.0f), 10.0f, 0);
  dm->ApplyDamage(30, Vec3(0.0f), 99.0f, 0);
  dm->ApplyDamage(30, Vec3(0.0f), 99.0f);
  EXPECT_EQ(dm->hp, -50);
  EXPECT_FLOAT_EQ(dm->distancedamage, 10.0f);
  EXPECT_EQ(outcome_->scoresSeen.size(), 1u);
}

// Bodies that cannot be had: an index outside the list takes a valid one, no list takes none;
// the kill scores once either way and the target goes.
struct BadBodyCase {
  const char* name;
  int bodies;
  // Passed as the body index: 7 is past a list of two, -1 lies before it, and 0 is already outside
  // an empty list.
  int suffix;
};
void PrintTo(const BadBodyCase& c, std::ostream* os) {
  *os << c.name;
}

class DamageBadBody : public DamageTest, public ::testing::WithParamInterface<BadBodyCase> {};

TEST_P(DamageBadBody, ScoresTheKillOnceAndRemovesTheTarget) {
  const BadBodyCase& c = GetParam();
  DamageManager* dm = living(c.bodies);
  // Opened after the target is built, so the one warning expected below comes from the kill and
  // not from the setup.
  LogCapture log;
  dm->ApplyDamage(100, Vec3(0.0f), 1.0f, c.suffix);
  // Ten frames are 0.2 s, long enough for a delayed second kill to show in the score and short
  // enough that the body is still lying there.
  frames(10);
  EXPECT_EQ(bodiesIn(scene()), c.bodies > 0 ? 1 : 0);
  EXPECT_EQ(shared().General.score, 10);
  EXPECT_EQ(outcome_->scoresSeen.size(), 1u);
  EXPECT_EQ(log.warnings(), 1);
  frames(60);
  EXPECT_EQ(scene().find("Target"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Damage, DamageBadBody,
                         ::testing::Values(BadBodyCase{"IndexPastTheEnd", 2, 7},
                                           BadBodyCase{"NegativeIndex", 2, -1},
                                           BadBodyCase{"NoBodies", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DamageTest, TheDeadBodyIsPosedLikeTheLivingModelBoneByBoneName) {
  DamageManager* dm = living(1);
  Transform& live = dm->transform();
  // Called directly, without damage, so the pose is compared in the same frame and nothing has
  // moved since.
  dm->Dead(0);
  SceneObject* body = scene().find("Body0");
  ASSERT_NE(body, nullptr);
  auto near = [](const Vec3& a, const Vec3& b) { return distance(a, b) < 1e-4f; };
  EXPECT_TRUE(near(body->transform().position(), live.position()));
  EXPECT_LT(angleBetween(body->transform().rotation(), live.rotation()), 1e-2f);
  for (const char* bone : {"Hips", "Hips/Spine"}) {
    SCOPED_TRACE(bone);
    // World positions are compared, so an error in a parent shows in its children too. The living
    // hips stand at (5, 1, 20); with the template's own height of 0.2 they would be 0.8 too low.
    EXPECT_TRUE(near(body->transform().find(bone)->position(), live.find(bone)->position()));
    EXPECT_LT(angleBetween(body->transform().find(bone)->rotation(), live.find(bone)->rotation()), 1e-2f);
  }
  // No namesake under the living model: keeps the template's local pose under its posed parent.
  EXPECT_TRUE(near(body->transform().find("Hips/Extra")->localPosition(), Vec3(0, 0, 2)));
}

// Where the body goes: riding the vehicle for 0.5 s in the vehicle scenes, lying 5 s elsewhere.
struct SceneCase {
  int buildIndex;
  bool rides;
  float lasts;
};
void PrintTo(const SceneCase& c, std::ostream* os) {
  *os << "scene " << c.buildIndex;
}

class DamageScene : public DamageTest, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(DamageScene, BodyRidesTheVehicleOnlyInVehicleScenes) {
  const SceneCase& c = GetParam();
  // The scene's identity is set before the target exists, so it holds both when the component is
  // created and when it dies.
  scene().setIdentity(c.buildIndex, "test", "");
  SceneObject* car = object("Car", Vec3(5, 0, 18));
  DamageManager* dm = living(1);
  dm->car = car;
  dm->ApplyDamage(100, Vec3(0.0f), 1.0f, 0);
  EXPECT_EQ(carBodies(car), c.rides ? 1 : 0);
  EXPECT_EQ(bool(dm->ragdog), c.rides);
  Vec3 before = scene().find(c.rides ? "Car/Body0" : "Body0")->transform().position();
  // The car moves after the kill. A body parented to it moves the same 3 units, a body in the
  // world stays, which tells riding from merely being placed at the car.
  car->transform().translate(Vec3(0, 0, 3), true);
  Vec3 after = scene().find(c.rides ? "Car/Body0" : "Body0")->transform().position();
  EXPECT_NEAR(after.z - before.z, c.rides ? 3.0f : 0.0f, 1e-4f);
  // Stops two frames short of the end: 0.5 / 0.02 - 2 = 23 frames, or 248 for 5 s. The four frames
  // further down then pass the end by two, so the lifetime is pinned to within 0.04 s either way.
  frames(int(c.lasts / 0.02f) - 2);
  EXPECT_NE(scene().find(c.rides ? "Car/Body0" : "Body0"), nullptr);
  frames(4);
  EXPECT_EQ(scene().find(c.rides ? "Car/Body0" : "Body0"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Damage, DamageScene,
                         ::testing::Values(SceneCase{12, true, 0.5f}, SceneCase{3, false, 5.0f}),
                         [](const auto& info) { return "Scene" + std::to_string(info.param.buildIndex); });

// The score carries over from kill to kill: 10 + 20 = 30 for DamageManager3, still 30 after
// DamageManager2, which adds nothing, and 30 + 10 = 40 for DamageManager.
TEST_F(DamageTest, EachVariantScoresItsOwnAmountBeforeTheCompletionCheck) {
  LogCapture log;
  shared().General.score = 10;
  living<DamageManager3>(1)->Dead(0);
  ASSERT_EQ(outcome_->scoresSeen.size(), 1u);
  EXPECT_EQ(outcome_->scoresSeen[0], 30);
  // 1.4 s lets the dead "Target" be removed before another of the same name is built.
  frames(70);
  living<DamageManager2>(1)->Dead(0);
  EXPECT_EQ(outcome_->scoresSeen.back(), 30);
  EXPECT_TRUE(log.contains("Total Score30"));
  frames(70);
  living<DamageManager>(1)->Dead(0);
  EXPECT_EQ(outcome_->scoresSeen.back(), 40);
}

}  // namespace
