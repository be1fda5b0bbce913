// Trigger and collision enter: once per contact, after the step, for fast and transform-moved
// colliders too, and safe when a handler removes the other side.
#include <gtest/gtest.h>

#include "physics_fixture.h"

using namespace qv;
using qv::testing::PhysicsFixture;

namespace {

/// Counts what reaches its object.
class Watcher : public Component {
  QV_COMPONENT(Watcher)
 public:
  int triggers = 0;
  int collisions = 0;
  std::string lastOther;
  Collision lastCollision;
  bool destroyOther = false;
  void onTriggerEntered(Collider* other) override {
    ++triggers;
    lastOther = other->object()->name();
    if (destroyOther) scene().removeNow(other->object());
  }
  void onCollisionBegan(const Collision& c) override {
    ++collisions;
    lastCollision = c;
    lastOther = c.collider->object()->name();
  }
};

/// Moves its object along +x by `speed` units a second in the frame hook (a route follower).
class Slider : public Component {
  QV_COMPONENT(Slider)
 public:
  float speed = 10.0f;
  void onFrame() override { transform().translate(Vec3(speed * clocks().frameTime, 0, 0), true); }
};

enum class Mover { Body, Transform, TransformTrigger };

struct CrossingCase {
  const char* name;
  Mover mover;
  float speed;      // units/s along +x
  float thickness;  // of the volume along x
};
void PrintTo(const CrossingCase& c, std::ostream* os) {
  *os << c.name;
}

class Crossing : public ::testing::TestWithParam<CrossingCase>, public PhysicsFixture {};

// The mover starts at x = 0 and the volume stands at x = 8: it is reached within the first
// second and, for the fast cases, crossed in a single 0.02 s step (a bullet flies ~16 units).
TEST_P(Crossing, EnterIsReportedExactlyOnceToBothSides) {
  const auto& p = GetParam();
  SceneObject* mover = object("mover", Vec3(0.0f));
  SceneObject* volume = object("volume", Vec3(8, 0, 0));
  auto* target = volume->add<BoxCollider>();
  target->size = Vec3(p.thickness, 4, 4);
  target->isTrigger = p.mover != Mover::TransformTrigger;
  auto* own = mover->add<SphereCollider>();
  own->radius = 0.05f;
  own->isTrigger = p.mover == Mover::TransformTrigger;
  if (p.mover == Mover::Body) {
    auto* rb = mover->add<RigidBody>();
    rb->hasGravity = false;
    rb->setVelocity(Vec3(p.speed, 0, 0));
  } else {
    mover->add<Slider>()->speed = p.speed;
  }
  auto* seenByVolume = volume->add<Watcher>();
  auto* seenByMover = mover->add<Watcher>();
  engine().runFrames(100);
  ASSERT_GT(mover->transform().position().x, 8.0f + p.thickness);  // it went through
  EXPECT_EQ(seenByVolume->triggers, 1);
  EXPECT_EQ(seenByMover->triggers, 1);
  EXPECT_EQ(seenByVolume->lastOther, "mover");
  EXPECT_EQ(seenByMover->lastOther, "volume");
}

INSTANTIATE_TEST_SUITE_P(
    Physics, Crossing,
    ::testing::Values(CrossingCase{"BodySlow", Mover::Body, 5.0f, 2.0f},
                      CrossingCase{"BodyBulletFastThinVolume", Mover::Body, 790.0f, 0.2f},
                      CrossingCase{"CarOnRouteToStopper", Mover::Transform, 10.0f, 1.0f},
                      CrossingCase{"TransformFastThinVolume", Mover::Transform, 790.0f, 0.2f},
                      CrossingCase{"HomingTriggerIntoSolid", Mover::TransformTrigger, 12.0f, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

class Events : public ::testing::Test, public PhysicsFixture {};

TEST_F(Events, StillVolumesNeverReportEachOther) {
  // A sniper's watch volume resting on the roof it stands on must not fire at load.
  box("roof", Vec3(0.0f), Vec3(10, 1, 10));
  BoxCollider* volume = box("watch", Vec3(0, 1, 0), Vec3(4.0f), 0, true);
  auto* w = volume->object()->add<Watcher>();
  engine().runFrames(10);
  EXPECT_EQ(w->triggers, 0);
}

TEST_F(Events, LayerMatrixKeepsLayersApart) {
  world().setLayerCollision(8, 9, false);
  BoxCollider* volume = box("watch", Vec3(8, 0, 0), Vec3(2.0f), 9, true);
  auto* w = volume->object()->add<Watcher>();
  RigidBody* rb = ball("walker", Vec3(0.0f), 0.5f);
  rb->object()->setLayer(8);
  rb->setVelocity(Vec3(10, 0, 0));
  engine().runFrames(100);
  EXPECT_EQ(w->triggers, 0);
}

TEST_F(Events, HandlerRemovingTheOtherSideMidContactIsSafe) {
  BoxCollider* volume = box("volume", Vec3(0.0f), Vec3(4.0f), 0, true);
  auto* w = volume->object()->add<Watcher>();
  w->destroyOther = true;
  // Two bodies enter in the same step; the first removed one must not reach anyone again.
  for (int i = 0; i < 2; ++i) {
    RigidBody* rb = ball("ball" + std::to_string(i), Vec3(-3.0f, float(i), 0), 0.4f);
    rb->setVelocity(Vec3(50, 0, 0));
    rb->object()->add<Watcher>();
  }
  engine().runFrames(3);
  EXPECT_EQ(w->triggers, 2);
  EXPECT_EQ(scene().find("ball0"), nullptr);
  EXPECT_EQ(scene().find("ball1"), nullptr);
}

TEST_F(Events, CollisionEnterOnceWhileRestingAndAgainAfterABounce) {
  box("ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  RigidBody* rb = ball("case", Vec3(0, 1, 0), 0.25f, true);
  auto* w = rb->object()->add<Watcher>();
  engine().runFrames(150);  // falls, lands, rests
  EXPECT_EQ(w->collisions, 1);
  EXPECT_EQ(w->lastOther, "ground");
  EXPECT_GT(w->lastCollision.impulse.y, 0.0f);
  EXPECT_GT(w->lastCollision.relativeVelocity.y, 1.0f);  // seen from the case, the ground came up at it
  ASSERT_FALSE(w->lastCollision.contacts.empty());
  EXPECT_NEAR(w->lastCollision.contacts[0].normal.y, 1.0f, 1e-3f);
  // Thrown up again: a new contact on landing.
  rb->setVelocity(Vec3(0, 5, 0));
  engine().runFrames(100);
  EXPECT_EQ(w->collisions, 2);
}

TEST_F(Events, EventsReachTheBodyObjectOfAChildCollider) {
  SceneObject* root = object("target", Vec3(0.0f));
  auto* rb = root->add<RigidBody>();
  rb->hasGravity = false;
  rb->setVelocity(Vec3(10, 0, 0));
  SceneObject* head = scene().createObject("head", &root->transform());
  head->add<SphereCollider>();
  auto* atRoot = root->add<Watcher>();
  auto* atHead = head->add<Watcher>();
  box("volume", Vec3(5, 0, 0), Vec3(1.0f), 0, true);
  engine().runFrames(50);
  EXPECT_EQ(atHead->triggers, 1);
  EXPECT_EQ(atRoot->triggers, 1);
}

}  // namespace
