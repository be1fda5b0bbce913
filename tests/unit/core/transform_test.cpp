// Transform maths against hand-computed cases.
#include <gtest/gtest.h>

#include "platform/core/engine.h"

using namespace qv;

namespace {
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

// Forward (0,0,1) turned by Euler angles, worked out by hand with roll, then pitch, then yaw.
struct EulerCase {
  Vec3 euler;
  Vec3 forward;
  Vec3 up;
};
void PrintTo(const EulerCase& c, std::ostream* os) {
  *os << "euler (" << c.euler.x << ", " << c.euler.y << ", " << c.euler.z << ")";
}
class EulerOrder : public ::testing::TestWithParam<EulerCase> {};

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
      const Vec3 e = info.param.euler;
      return "Pitch" + std::to_string(int(e.x)) + "Yaw" + std::to_string(int(e.y)) + "Roll" +
             std::to_string(int(e.z));
    });

TEST(EulerReadBack, AnglesComeBackInZeroTo360) {
  struct Case {
    Vec3 in, out;
  } cases[] = {
      {{0, -90, 0}, {0, 270, 0}}, {{-30, 0, 0}, {330, 0, 0}},         {{10, 20, 30}, {10, 20, 30}},
      {{0, 370, 0}, {0, 10, 0}},  {{350, 200, 100}, {350, 200, 100}},
  };
  for (auto& c : cases) {
    Vec3 e = eulerFromQuat(quatFromEuler(c.in));
    expectNear(e, c.out, 1e-2f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f);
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

  child->transform().setPosition({10, 5, 0});
  expectNear(child->transform().localPosition(), {0, 2.5f, 0});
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
  Vec3 before = item->transform().position();
  Quat rotBefore = item->transform().rotation();
  item->transform().setParent(&b->transform());
  expectNear(item->transform().position(), before);
  EXPECT_LT(angleBetween(item->transform().rotation(), rotBefore), 0.01f);
  EXPECT_EQ(item->transform().parent(), &b->transform());
  EXPECT_EQ(a->transform().childCount(), 0);
  // A cycle is refused.
  b->transform().setParent(&item->transform());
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
  expectNear(o->transform().right(), {0, 0, -1});
}

TEST(RandomSource, RangesStayInsideTheirBounds) {
  Random r(99);
  for (int i = 0; i < 20000; ++i) {
    float v = r.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    float f = r.range(2.0f, 12.0f);
    ASSERT_GE(f, 2.0f);
    ASSERT_LE(f, 12.0f);
    int n = r.range(-3, 3);
    ASSERT_GE(n, -3);
    ASSERT_LT(n, 3);
  }
  EXPECT_EQ(r.range(5, 5), 5);  // an empty range gives its start
}
