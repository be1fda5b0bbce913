// Transform maths against hand-computed cases, and kept world poses against fresh ones.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"

using namespace qv;

namespace {
// Checks the engine's transforms in two ways: against answers worked out by hand, within a small
// tolerance, and against world poses composed afresh from local ones, for exact equality. The
// second way is for the poses the engine keeps between queries: Chain builds a small hierarchy,
// some of its poses are read so that they are kept, one change from kChanges is made, and then
// every object is compared. Each change is paired with each ReadFirst choice, because a stale pose
// shows only if it was read before the change. The random source's ranges are tested here as well.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

// Forward (0,0,1) turned by Euler angles, worked out by hand with roll, then pitch, then yaw.
struct EulerCase {
  // In degrees: x is pitch, y is yaw and z is roll.
  Vec3 euler;
  Vec3 forward;
  Vec3 up;
};
void PrintTo(const EulerCase& c, std::ostream* os) {
  *os << "euler (" << c.euler.x << ", " << c.euler.y << ", " << c.euler.z << ")";
}
class EulerOrder : public ::testing::TestWithParam<EulerCase> {};

// Two axes are compared because one is not enough: a roll of 90 leaves forward at (0, 0, 1), and
// only up shows that anything turned. With both fixed, the third axis follows.
TEST_P(EulerOrder, TurnsAxesAsTheConventionSays) {
  auto c = GetParam();
  Quat q = quatFromEuler(c.euler);
  expectNear(q * kForward, c.forward);
  expectNear(q * kUp, c.up);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EulerOrder,
    ::testing::Values(
        // Yaw 90: forward turns right to +x.
        EulerCase{{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},
        // Pitch 90: forward tilts down.
        EulerCase{{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        // Roll 90 about forward: up goes to -x (right-handed about z).
        EulerCase{{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},
        // Pitch 90 then yaw 90: forward still straight down, up (after pitch +z) goes to +x.
        EulerCase{{90, 90, 0}, {0, -1, 0}, {1, 0, 0}},
        // Roll 90 then yaw 90: up -x is carried by yaw to +z; forward to +x.
        EulerCase{{0, 90, 90}, {1, 0, 0}, {0, 0, 1}}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores. The angles here are whole and
      // not negative, so they can be written as they are, giving Pitch90Yaw90Roll0; a negative one
      // would put a minus sign in the name.
      const Vec3 e = info.param.euler;
      return "Pitch" + std::to_string(int(e.x)) + "Yaw" + std::to_string(int(e.y)) + "Roll" +
             std::to_string(int(e.z));
    });

// Different angles can describe one rotation, so the inputs keep pitch less than 90 degrees from
// level, where a rotation has a single answer from 0 up to 360. A yaw of 370 must come back as 10,
// and a pitch of -30 as 330.
TEST(EulerReadBack, AnglesComeBackInZeroTo360) {
  struct Case {
    Vec3 in, out;
  } cases[] = {
      {{0, -90, 0}, {0, 270, 0}}, {{-30, 0, 0}, {330, 0, 0}},         {{10, 20, 30}, {10, 20, 30}},
      {{0, 370, 0}, {0, 10, 0}},  {{350, 200, 100}, {350, 200, 100}},
  };
  for (auto& c : cases) {
    Vec3 e = eulerFromQuat(quatFromEuler(c.in));
    // Wider than the default tolerance, since angles in the hundreds lose more to rounding on the
    // way through a quaternion and back.
    expectNear(e, c.out, 1e-2f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f);
      // The upper bound is strict, so a full turn must read as 0. It is easy to miss: adding 360
      // to a tiny negative angle rounds to exactly 360 in a float.
      EXPECT_LT(e[i], 360.0f);
    }
  }
}

TEST(TransformHierarchy, ChildWorldPoseComposesParent) {
  Engine engine({.headless = true});
  Scene& s = engine.scene();
  SceneObject* parent = s.createObject("parent");
  SceneObject* child = s.createObject("child", &parent->transform());
  parent->transform().setLocalPosition({10, 0, 0});
  parent->transform().setLocalEuler({0, 90, 0});
  parent->transform().setLocalScale({2, 2, 2});
  child->transform().setLocalPosition({0, 0, 1});
  // Child's local +z (1 unit, scaled 2) turned by yaw 90 lies along +x.
  expectNear(child->transform().position(), {12, 0, 0});
  expectNear(child->transform().forward(), {1, 0, 0});
  expectNear(child->transform().worldScale(), {2, 2, 2});

  // Sets a world position, which has to be taken back through the parent: (10, 5, 0) less the
  // parent's (10, 0, 0) is (0, 5, 0), the yaw leaves y alone, and the scale of 2 halves it to 2.5.
  child->transform().setPosition({10, 5, 0});
  expectNear(child->transform().localPosition(), {0, 2.5f, 0});
  // An object's own world position is the origin of its local space, whatever its parents do.
  expectNear(child->transform().toLocalPoint(child->transform().position()), {0, 0, 0});
}

TEST(TransformHierarchy, ReparentingKeepsWorldPose) {
  Engine engine({.headless = true});
  Scene& s = engine.scene();
  SceneObject* a = s.createObject("a");
  SceneObject* b = s.createObject("b");
  SceneObject* item = s.createObject("item", &a->transform());
  a->transform().setLocalPosition({1, 2, 3});
  a->transform().setLocalEuler({0, 45, 0});
  b->transform().setLocalPosition({-5, 0, 0});
  b->transform().setLocalEuler({30, 0, 0});
  item->transform().setLocalPosition({0, 1, 2});
  // Taken before the move, as the pose to be kept. Both parents are turned and placed differently,
  // so the local values must change for the world pose to stay.
  Vec3 before = item->transform().position();
  Quat rotBefore = item->transform().rotation();
  item->transform().setParent(&b->transform());
  expectNear(item->transform().position(), before);
  // Rotations are compared by the angle between them, since a quaternion and its negative are the
  // same rotation and comparing components could fail on equal ones.
  EXPECT_LT(angleBetween(item->transform().rotation(), rotBefore), 0.01f);
  EXPECT_EQ(item->transform().parent(), &b->transform());
  EXPECT_EQ(a->transform().childCount(), 0);
  // A cycle is refused.
  b->transform().setParent(&item->transform());
  // By now b is the parent of item, so putting b under item would close a loop. The call leaves b
  // at the top level, as it was.
  EXPECT_EQ(b->transform().parent(), nullptr);
}

TEST(TransformLookAt, ForwardPointsAtTarget) {
  Engine engine({.headless = true});
  SceneObject* o = engine.scene().createObject("o");
  o->transform().setPosition({1, 1, 1});
  o->transform().lookAt({1, 1, 11});
  expectNear(o->transform().forward(), {0, 0, 1});
  o->transform().lookAt({11, 1, 1});
  expectNear(o->transform().forward(), {1, 0, 0});
  expectNear(o->transform().euler(), {0, 90, 0}, 1e-2f);
  // Right starts at +x, and the yaw of 90 that takes forward to +x takes right to -z.
  expectNear(o->transform().right(), {0, 0, -1});
}

TEST(RandomSource, RangesStayInsideTheirBounds) {
  // A fixed seed makes the draws repeat from run to run, so a failure can be reproduced.
  Random r(99);
  for (int i = 0; i < 20000; ++i) {
    float v = r.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    float f = r.range(2.0f, 12.0f);
    ASSERT_GE(f, 2.0f);
    ASSERT_LE(f, 12.0f);
    // Unlike the float range above, whose upper end is allowed, the whole-number range leaves its
    // upper end out: this gives -3 to 2.
    int n = r.range(-3, 3);
    ASSERT_GE(n, -3);
    ASSERT_LT(n, 3);
  }
  EXPECT_EQ(r.range(5, 5), 5);  // an empty range gives its start
}

// ---- Kept world poses -------------------------------------------------------------------------
// World poses are kept between queries; every change of an object or an ancestor must be seen,
// whatever was read before it. The reference composes the local poses afresh each time.
namespace {
// Read from right to left: a point is scaled, then turned, then moved, then passed on to the
// parent. The recursion ends at an object with no parent, whose local matrix is its world matrix.
Mat4 composedMatrix(const Transform& t) {
  Mat4 local = glm::translate(Mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
               glm::scale(Mat4(1.0f), t.localScale());
  return t.parent() ? composedMatrix(*t.parent()) * local : local;
}
// Normalised at each step below the top and not at the top itself. The results are compared for
// exact equality, so moving or dropping a normalise here can change the last bits and fail the
// test.
Quat composedRotation(const Transform& t) {
  return t.parent() ? glm::normalize(composedRotation(*t.parent()) * t.localRotation()) : t.localRotation();
}
// Only the parents' matrix matters: an object's own rotation and scale do not move its origin. The
// 1 in the fourth component makes the parents' translation count.
Vec3 composedPosition(const Transform& t) {
  return t.parent() ? Vec3(composedMatrix(*t.parent()) * Vec4(t.localPosition(), 1.0f)) : t.localPosition();
}

// root -> mid -> leaf, and other -> otherChild beside them.
struct Chain {
  // Members are built in the order they are declared, so the engine has to stay first and each
  // parent before its child.
  Engine engine{{.headless = true}};
  SceneObject* root = engine.scene().createObject("root");
  SceneObject* mid = engine.scene().createObject("mid", &root->transform());
  SceneObject* leaf = engine.scene().createObject("leaf", &mid->transform());
  SceneObject* other = engine.scene().createObject("other");
  SceneObject* otherChild = engine.scene().createObject("otherChild", &other->transform());
  // The turns, offsets and uneven scale differ between levels, so that leaving out a level or
  // multiplying in the wrong order gives a visibly different pose.
  Chain() {
    root->transform().setLocalPosition({1, 2, 3});
    root->transform().setLocalEuler({10, 20, 30});
    root->transform().setLocalScale({2, 2, 2});
    mid->transform().setLocalPosition({0, 1, 0.5f});
    mid->transform().setLocalEuler({0, 45, 0});
    leaf->transform().setLocalPosition({0.25f, 0, 1});
    leaf->transform().setLocalScale({1, 3, 1});
    other->transform().setLocalPosition({-4, 0, 7});
    other->transform().setLocalEuler({0, -60, 5});
    otherChild->transform().setLocalPosition({0, 0, 2});
  }
  std::vector<SceneObject*> all() const { return {root, mid, leaf, other, otherChild}; }
};

// Which poses are read, and so may be kept, before the change. They are separate choices because a
// change could refresh one kind and leave another stale. The values also index kReadNames, so the
// two must stay in the same order.
enum class ReadFirst { Nothing, Positions, Rotations, Matrices, Everything };

struct ChangeCase {
  // Becomes part of the test's name, so it must be unique in the table and use only letters,
  // digits and underscores.
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything; what they need
  // comes from the Chain.
  void (*change)(Chain&);
};
void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}
const char* const kReadNames[] = {"ReadNothing", "ReadPositions", "ReadRotations", "ReadMatrices",
                                  "ReadEverything"};
void PrintTo(ReadFirst r, std::ostream* os) {
  *os << kReadNames[int(r)];
}

// Each entry is one change, made to a fresh Chain, so the order of the table does not matter.
// Changes to root must reach mid and leaf two levels down. The last but one entry hangs other
// under leaf, giving a chain of five objects in which otherChild has to follow all the rest.
const ChangeCase kChanges[] = {
    {"RootLocalPosition",
     [](Chain& c) {
       c.root->transform().setLocalPosition({5, 0, -1});
     }},
    {"RootLocalRotation",
     [](Chain& c) {
       c.root->transform().setLocalRotation(quatFromEuler({0, 90, 0}));
     }},
    {"RootLocalScale",
     [](Chain& c) {
       c.root->transform().setLocalScale({1, 0.5f, 4});
     }},
    {"RootLocalEuler",
     [](Chain& c) {
       c.root->transform().setLocalEuler({-30, 0, 12});
     }},
    {"RootMovedTwice",
     [](Chain& c) {
       c.root->transform().setLocalPosition({5, 0, -1});
       // Nothing is read between the two moves, so the second one meets poses that are already out
       // of date and must leave them so.
       c.root->transform().setLocalPosition({6, 1, -2});
     }},
    {"MidWorldPosition",
     [](Chain& c) {
       // A world position is turned into a local one through root, so this change has to use the
       // parent's pose as well as outdate those of mid and leaf.
       c.mid->transform().setPosition({0, 10, 0});
     }},
    {"MidWorldRotation",
     [](Chain& c) {
       c.mid->transform().setRotation(quatFromEuler({15, 0, 0}));
     }},
    {"MidPoseAsPhysicsWritesIt",
     [](Chain& c) {
       c.mid->transform().setPose({3, 3, 3}, quatFromEuler({0, 0, 80}));
     }},
    {"MidTranslateOwnAxes",
     [](Chain& c) {
       c.mid->transform().translate({0, 0, 2});
     }},
    {"MidTranslateWorldAxes",
     [](Chain& c) {
       c.mid->transform().translate({1, 0, 0}, true);
     }},
    {"MidRotateEuler",
     [](Chain& c) {
       c.mid->transform().rotate(Vec3{0, 30, 0});
     }},
    {"MidRotateAboutAxis",
     [](Chain& c) {
       c.mid->transform().rotate({1, 0, 0}, 25.0f);
     }},
    {"MidRotateWorld",
     [](Chain& c) {
       c.mid->transform().rotate(Vec3{0, 30, 0}, true);
     }},
    {"MidLookAt",
     [](Chain& c) {
       c.mid->transform().lookAt({10, 0, 10});
     }},
    {"MidToOtherKeepingWorldPose", [](Chain& c) { c.mid->transform().setParent(&c.other->transform()); }},
    {"MidToOtherKeepingLocalPose",
     [](Chain& c) { c.mid->transform().setParent(&c.other->transform(), false); }},
    {"MidToTopLevelKeepingLocalPose", [](Chain& c) { c.mid->transform().setParent(nullptr, false); }},
    {"OtherUnderLeaf", [](Chain& c) { c.other->transform().setParent(&c.leaf->transform(), false); }},
    {"LeafLocalPosition",
     [](Chain& c) {
       c.leaf->transform().setLocalPosition({0, -1, 0});
     }},
};

// 19 changes by 5 ways of reading first make 95 tests.
class KeptWorldPose : public ::testing::TestWithParam<std::tuple<ChangeCase, ReadFirst>> {};

TEST_P(KeptWorldPose, MatchesAFreshCompositionAfterTheChange) {
  auto [change, read] = GetParam();
  Chain c;
  // The results are thrown away: the calls are made only so that the engine has something to keep.
  for (SceneObject* o : c.all()) {
    const Transform& t = o->transform();
    if (read == ReadFirst::Positions || read == ReadFirst::Everything) (void)t.position();
    if (read == ReadFirst::Rotations || read == ReadFirst::Everything) (void)t.rotation();
    if (read == ReadFirst::Matrices || read == ReadFirst::Everything) (void)t.localToWorld();
  }
  change.change(c);
  // Objects the change should not touch are compared too, so a pose altered by mistake is found as
  // well as one left stale.
  for (SceneObject* o : c.all()) {
    const Transform& t = o->transform();
    SCOPED_TRACE(o->name());
    // Exactly equal: the kept pose is the same arithmetic, done once.
    EXPECT_EQ(t.localToWorld(), composedMatrix(t));
    EXPECT_EQ(t.position(), composedPosition(t));
    EXPECT_EQ(t.rotation(), composedRotation(t));
    EXPECT_EQ(t.forward(), composedRotation(t) * kForward);
  }
}

// Joins the two parts, as in MidLookAt_ReadPositions, so a failing test says which change and
// which reads to look at.
std::string keptPoseName(const ::testing::TestParamInfo<std::tuple<ChangeCase, ReadFirst>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + kReadNames[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(EveryChange, KeptWorldPose,
                         ::testing::Combine(::testing::ValuesIn(kChanges),
                                            ::testing::Values(ReadFirst::Nothing, ReadFirst::Positions,
                                                              ReadFirst::Rotations, ReadFirst::Matrices,
                                                              ReadFirst::Everything)),
                         keptPoseName);
}  // namespace

TEST(KeptWorldPoseCopies, ACopyUnderAnotherParentIsWhereItWasPut) {
  Chain c;
  // Reads every pose first, so mid and leaf have kept poses for their old place when they are
  // copied; a copy that took those along would be wrong.
  for (SceneObject* o : c.all()) (void)o->transform().localToWorld();
  // A copy placed under another parent: its whole tree is at the new place.
  SceneObject* copy =
      c.engine.scene().spawn(c.mid, {7, 0, 7}, quatFromEuler({0, 10, 0}), &c.other->transform());
  // Stops the test here if there is no copy, since the lines below use the pointer.
  ASSERT_NE(copy, nullptr);
  Transform* copyLeaf = copy->transform().find("leaf");
  ASSERT_NE(copyLeaf, nullptr);
  EXPECT_EQ(copyLeaf->localToWorld(), composedMatrix(*copyLeaf));
  // The pose given to spawn is a world one, even with a parent. It is compared with a tolerance
  // because going into the parent's space and back may round.
  expectNear(copy->transform().position(), {7, 0, 7});
  // The original stayed where it was.
  EXPECT_EQ(c.leaf->transform().localToWorld(), composedMatrix(c.leaf->transform()));
}
