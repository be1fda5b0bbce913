// Rigid bodies: forces for one step, gravity, poses written back, transforms followed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "physics_fixture.h"
#include "platform/core/loader.h"

using namespace qv;
using qv::testing::PhysicsFixture;

namespace {

// One row of the force table. The test applies the same push of 3000 along x in every row, so
// expectedDv has to be worked out from that 3000 together with the row's mode, mass and step.
struct ForceCase {
  const char* name;
  ForceKind mode;
  float mass;
  float step;        // physics step length, s (bullet time shrinks it)
  float expectedDv;  // velocity change along x after the step, units/s
};
// GoogleTest finds this by argument-dependent lookup and uses it to show a failing row by name, so
// it must stay in the namespace of ForceCase.
void PrintTo(const ForceCase& c, std::ostream* os) {
  *os << c.name;
}

class Forces : public ::testing::TestWithParam<ForceCase>, public PhysicsFixture {};

TEST_P(Forces, VelocityChangesByTheModesRuleForOneStepOnly) {
  const auto& p = GetParam();
  // The engine clock and the step passed to the world are kept equal, so the result does not
  // depend on which of them the code reads.
  engine().clocks().physicsStep = p.step;
  RigidBody* rb = ball("b", Vec3(0.0f), 0.5f);
  rb->mass = p.mass;
  world().step(p.step);  // the body exists and rests
  rb->addForce(Vec3(3000, 0, 0), p.mode);
  world().step(p.step);
  // The tolerance is relative above 1 unit/s: 0.06 for an expected 60, but 3 for 3000, where a
  // fixed 0.001 would be too tight for floats.
  EXPECT_NEAR(rb->velocity().x, p.expectedDv, 1e-3f * std::max(1.0f, p.expectedDv));
  EXPECT_NEAR(rb->velocity().y, 0.0f, 1e-5f);
  // A continuous force is gone after its step; the velocity stays.
  world().step(p.step);
  EXPECT_NEAR(rb->velocity().x, p.expectedDv, 1e-3f * std::max(1.0f, p.expectedDv));
  // Two steps of travel are expected because the pushed step already moves the ball at its new
  // speed. For the Force row that is 2 * 0.02 * 60 = 2.4.
  EXPECT_NEAR(rb->transform().position().x, 2 * p.step * p.expectedDv, 1e-3f * std::max(1.0f, p.expectedDv));
}

// Force gives 3000 / mass * step, so 3000 / 4 * 0.02 = 15 for the heavy ball. Acceleration drops
// the mass (60), Impulse drops the step (3000 / 4 = 750) and VelocityChange drops both. The
// lambda's names become part of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Physics, Forces,
    ::testing::Values(ForceCase{"Force", ForceKind::Force, 1.0f, 0.02f, 60.0f},
                      ForceCase{"ForceShortStep", ForceKind::Force, 1.0f, 0.005f, 15.0f},
                      ForceCase{"ForceHeavy", ForceKind::Force, 4.0f, 0.02f, 15.0f},
                      ForceCase{"Acceleration", ForceKind::Acceleration, 4.0f, 0.02f, 60.0f},
                      ForceCase{"Impulse", ForceKind::Impulse, 4.0f, 0.02f, 750.0f},
                      ForceCase{"VelocityChange", ForceKind::VelocityChange, 4.0f, 0.02f, 3000.0f}),
    [](const auto& info) { return std::string(info.param.name); });

class Bodies : public ::testing::Test, public PhysicsFixture {};

TEST_F(Bodies, FallsUnderTheWorldGravityThroughEngineFrames) {
  world().setGravity(Vec3(0, -10, 0));
  RigidBody* rb = ball("b", Vec3(0, 100, 0), 0.5f, true);
  const int n = 50;
  engine().runFrames(n);  // one 0.02 s step per frame
  // Semi-implicit Euler: v_k = -g k dt, y drops by g dt^2 (1 + 2 + ... + n).
  const float dt = 0.02f;
  EXPECT_NEAR(rb->velocity().y, -10.0f * n * dt, 1e-3f);
  // With 50 steps the drop is 10 * 0.0004 * 1275 = 5.1, leaving y at 94.9. The continuous formula
  // would give 95.0, which this tolerance rejects.
  EXPECT_NEAR(rb->transform().position().y, 100.0f - 10.0f * dt * dt * n * (n + 1) / 2, 1e-3f);
}

TEST_F(Bodies, GameCodeMovesKinematicBodiesAndTeleportsDynamicOnes) {
  SceneObject* k = object("kinematic", Vec3(0.0f));
  k->add<BoxCollider>();
  k->add<RigidBody>()->kinematic = true;
  RigidBody* d = ball("dynamic", Vec3(0, 0, 50), 0.5f);
  d->setVelocity(Vec3(1, 0, 0));
  // Runs a frame first, so the position writes below act on bodies that have already been
  // simulated.
  engine().frame();
  k->transform().setPosition(Vec3(20, 0, 0));
  d->transform().setPosition(Vec3(-20, 0, 50));
  engine().frame();
  RayHit hit;
  // The ray runs along z at x = 20, where only the kinematic box now stands. It asks the physics
  // world itself, not just the transform, whether the move arrived.
  ASSERT_TRUE(world().raycast(Vec3(20, 0, -10), Vec3(0, 0, 1), 100.0f, kAllLayers, &hit));
  EXPECT_EQ(hit.body->name(), "kinematic");
  EXPECT_NEAR(k->transform().position().x, 20.0f, 1e-5f);
  // Teleported, then flew one step at its kept velocity.
  EXPECT_NEAR(d->transform().position().x, -20.0f + 0.02f, 1e-4f);
  // A jump of about 20 units in one 0.02 s step must not be read as motion, which would mean a
  // speed near 1000.
  EXPECT_NEAR(d->velocity().x, 1.0f, 1e-4f);
}

TEST_F(Bodies, FrozenRotationIgnoresTorqueAndContacts) {
  RigidBody* rb = ball("b", Vec3(0.0f), 0.5f);
  rb->freezeRotation = true;
  rb->addTorque(Vec3(0, 100, 0), ForceKind::Impulse);
  world().step(0.02f);
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 0.0f, 1e-6f);
  rb->freezeRotation = false;
  // Expecting exactly this 1 also shows that the large impulse given while frozen was not stored
  // and released later.
  rb->addTorque(Vec3(0, 1, 0), ForceKind::VelocityChange);
  world().step(0.02f);
  EXPECT_NEAR(rb->angularVelocity().y, 1.0f, 1e-3f);
}

TEST_F(Bodies, TorqueActsForOneStepAndDragSlowsByItsRate) {
  // A solid sphere of mass 1 and radius 0.5 has inertia 0.4 m r^2 = 0.1 about every axis.
  RigidBody* spun = ball("spun", Vec3(0.0f), 0.5f);
  // Without angular drag the spin must hold its value, so the later check can expect the same 2.0.
  spun->angularDrag = 0.0f;
  RigidBody* slowed = ball("slowed", Vec3(0, 0, 10), 0.5f);
  slowed->drag = 0.5f;
  slowed->angularDrag = 2.0f;
  world().step(0.02f);
  spun->addTorque(Vec3(0, 10, 0));  // the case's spin: a continuous torque for one step
  slowed->setVelocity(Vec3(10, 0, 0));
  slowed->setAngularVelocity(Vec3(0, 0, 4));
  world().step(0.02f);
  EXPECT_NEAR(spun->angularVelocity().y, 10.0f / 0.1f * 0.02f, 1e-3f);  // torque / inertia x step
  // With the step above this makes 50 steps of 0.02 s, the one second that the drag figures below
  // assume.
  for (int i = 0; i < 49; ++i) world().step(0.02f);
  EXPECT_NEAR(spun->angularVelocity().y, 2.0f, 1e-3f);  // the torque is gone, the spin stays
  // After one second a drag of d per second leaves about e^-d of the speed.
  EXPECT_NEAR(slowed->velocity().x, 10.0f * std::exp(-0.5f), 0.05f);
  // The targets are about 6.07 for the linear speed and 0.54 for the spin, so the two drags are
  // told apart by their different rates.
  EXPECT_NEAR(slowed->angularVelocity().z, 4.0f * std::exp(-2.0f), 0.02f);
}

TEST_F(Bodies, AddingABodyToAnObjectWithCollidersMakesThemFall) {
  // The motorbike: colliders first, a body added later, gravity switched on.
  SceneObject* bike = object("bike", Vec3(0, 10, 0));
  bike->add<BoxCollider>()->size = Vec3(2, 1, 1);
  box("ground", Vec3(0, -0.5f, 0), Vec3(50, 1, 50));
  // Lets the box take part in a frame as a collider without a body, so that adding the body
  // afterwards has to take over an existing collider.
  engine().frame();
  auto* rb = bike->add<RigidBody>();
  rb->hasGravity = true;
  engine().runFrames(150);
  // The ground's top is at y = 0 and the box is 1 high, so its centre rests at 0.5.
  EXPECT_NEAR(bike->transform().position().y, 0.5f, 0.06f);  // resting on the ground
  RayHit hit;
  ASSERT_TRUE(world().raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 100.0f, kAllLayers, &hit));
  EXPECT_EQ(hit.rigidbody.get(), rb);
}

// The same scene run twice gives the same poses to the bit (replays and headless checks rely on it).
TEST(PhysicsDeterminism, TwoRunsOfOneSceneAgreeToTheBit) {
  // Each run builds its own fixture, so no engine state carries over. The tilted crates overlap in
  // plan and tumble onto each other, which lets a small difference in contact order or rounding
  // grow until it shows in the poses.
  auto run = [] {
    PhysicsFixture f;
    f.box("ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    std::vector<RigidBody*> bodies;
    for (int i = 0; i < 12; ++i) {
      SceneObject* go =
          f.object("crate", Vec3(float(i % 3) * 0.7f, 1.0f + float(i) * 1.1f, float(i % 2) * 0.4f));
      go->transform().setEuler(Vec3(float(i) * 7.0f, float(i) * 13.0f, 0));
      go->add<BoxCollider>();
      bodies.push_back(go->add<RigidBody>());
    }
    f.engine().runFrames(120);
    // Poses are copied out as plain numbers, seven per crate, because the bodies belong to a
    // fixture that ends with the lambda.
    std::vector<float> out;
    for (RigidBody* b : bodies) {
      Vec3 p = b->transform().position();
      Quat q = b->transform().rotation();
      out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
  };
  auto first = run();
  auto second = run();
  ASSERT_EQ(first.size(), second.size());
  // Compares bytes rather than values, so even 0.0 against -0.0 counts as a difference. The size
  // check above keeps memcmp inside both buffers.
  EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(float)));
}

TEST_F(Bodies, ColliderReparentedUnderABodyMovesWithIt) {
  SceneObject* root = object("carrier", Vec3(0.0f));
  auto* rb = root->add<RigidBody>();
  rb->hasGravity = false;
  BoxCollider* part = box("part", Vec3(0, 0, 5), Vec3(1.0f));
  // The part is first simulated on its own, so the new parent must change the owner of a collider
  // already in use.
  engine().frame();
  part->transform().setParent(&root->transform(), true);
  rb->setVelocity(Vec3(10, 0, 0));
  engine().runFrames(50);  // one second
  RayHit hit;
  // The carrier has no collider of its own, so this ray, cast from where the carrier should be
  // after 10 units, can only meet the part 5 units ahead.
  ASSERT_TRUE(world().raycast(Vec3(10, 0, 0), Vec3(0, 0, 1), 100.0f, kAllLayers, &hit));
  EXPECT_EQ(hit.collider.get(), part);
  EXPECT_EQ(hit.rigidbody.get(), rb);
  EXPECT_NEAR(part->transform().position().x, 10.0f, 1e-3f);
}

TEST_F(Bodies, AnObjectHeldAsATemplateLeavesTheWorld) {
  RigidBody* rb = ball("bullet", Vec3(0, 0, 5), 0.5f, true);
  engine().frame();
  ASSERT_TRUE(world().raycast(Vec3(0.0f), Vec3(0, 0, 1), 100.0f, kAllLayers, nullptr));
  scene().holdAsTemplate(rb->object());
  // Read after the hold, since the earlier frame may already have let the ball fall a little. The
  // later comparison can then be exact.
  const float heldAt = rb->transform().position().y;
  engine().runFrames(10);
  EXPECT_FALSE(world().raycast(Vec3(0.0f), Vec3(0, 0, 1), 100.0f, kAllLayers, nullptr));
  EXPECT_EQ(rb->transform().position().y, heldAt);  // not falling either
  // Its copies are live bodies.
  SceneObject* copy = scene().spawn(rb->object(), Vec3(0, 0, 8), Quat(1, 0, 0, 0));
  engine().frame();
  RayHit hit;
  ASSERT_TRUE(world().raycast(Vec3(0.0f), Vec3(0, 0, 1), 100.0f, kAllLayers, &hit));
  // The template's old place at z = 5 lies on the same ray before the copy at z = 8, so hitting
  // the copy also shows the template is still out of the world.
  EXPECT_EQ(hit.body.get(), copy);
}

TEST_F(Bodies, ZeroStepIsSkippedWithAWarning) {
  RigidBody* rb = ball("b", Vec3(0.0f), 0.5f);
  rb->setVelocity(Vec3(1, 0, 0));
  // Created just before the step so that it captures the warning the step logs.
  LogCapture log;
  world().step(0.0f);
  EXPECT_EQ(rb->transform().position().x, 0.0f);
  EXPECT_TRUE(log.contains("physics step")) << log.text();
}

}  // namespace

namespace {

TEST(PhysicsSceneFile, ComponentsAndFieldsLoadByTheirNames) {
  PhysicsFixture f;
  loadSceneText(f.engine(), R"({ "objects": [
    { "name": "ground", "position": [0, -0.5, 0],
      "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] },
    { "name": "case", "position": [0, 2, 0], "layer": 4,
      "components": [ { "type": "CapsuleCollider", "radius": 0.1, "height": 0.5, "direction": 2 },
                      { "type": "RigidBody", "mass": 0.2, "drag": 0.5, "collisionDetection": 1 } ] },
    { "name": "watch", "position": [5, 0, 0],
      "components": [ { "type": "SphereCollider", "isTrigger": true, "radius": 3, "center": [0, 1, 0] } ] },
    { "name": "player", "position": [-5, 1.2, 0],
      "components": [ { "type": "CharacterMotor", "maxForwardSpeed": 8, "jumpHeight": 2 } ] }
  ] })",
                "inline.json");
  SceneObject* c = f.scene().find("case");
  ASSERT_NE(c, nullptr);
  auto* rb = c->get<RigidBody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_FLOAT_EQ(rb->mass, 0.2f);
  // The scene text gives this enum as the number 1.
  EXPECT_EQ(rb->collisionDetection, CollisionDetection::Continuous);
  EXPECT_EQ(c->get<CapsuleCollider>()->direction, 2);
  auto* watch = f.scene().find("watch")->get<SphereCollider>();
  EXPECT_TRUE(watch->isTrigger);
  // The object stands at y = 0, so the 1 comes from the collider's own centre offset.
  EXPECT_NEAR(watch->bounds().center.y, 1.0f, 1e-4f);
  SceneObject* player = f.scene().find("player");
  auto* motor = player->get<CharacterMotor>();
  // The key sits directly on the component in the scene text, yet it fills a field of the nested
  // movement settings.
  EXPECT_FLOAT_EQ(motor->movement.maxForwardSpeed, 8.0f);
  EXPECT_NE(player->get<CharacterController>(), nullptr);  // added with the motor
  f.engine().runFrames(100);
  // Lying on its side, the capsule's centre rests one radius, 0.1, above the ground. Standing
  // upright it would be at half its height, 0.25, outside the tolerance.
  EXPECT_NEAR(c->transform().position().y, 0.1f, 0.05f);  // the case lies on the ground
  EXPECT_TRUE(motor->isGrounded());
}

}  // namespace
