// The getaway car (waits for the escape flag, drives at 10, stops for good at its stopper with
// the passenger shown) and the motorbike (falls where it is after the first kill).
#include "unit/actors/actors_fixture.h"

using namespace qv;
using namespace qv::game;
using qv::test::ActorsFixture;
using qv::test::flatDistance;

namespace {

class VehicleTest : public ActorsFixture {};

TEST_F(VehicleTest, GetawayCarWaitsDrivesAtTenAndStaysAtItsStopper) {
  SceneObject* r = route({{0, 0, 0}, {0, 0, 100}, {6, 0, 100}, {6, 0, 0}});
  // The mover starts disabled and at speed 0, so both the enabling and the speed of 10 checked
  // later must come from the script.
  BezierMover* mover = follower(r, 0.0f, "Car");
  mover->setEnabled(false);
  SceneObject* car = mover->object();
  auto* volume = car->add<BoxCollider>();
  volume->size = Vec3(2, 1.5f, 4);
  // A trigger reports the overlap without pushing, so the stop has to come from the script and not
  // from a collision.
  volume->isTrigger = true;
  SceneObject* passenger = object("Passenger", Vec3(0, 1, 0), &car->transform());
  // Hidden at first, because the passenger's appearance is what ends the drive loop below.
  passenger->setActive(false);
  auto* script = car->add<cars>();
  script->vehicel = car;
  script->passenger = passenger;
  SceneObject* stopper = object("Stopper", Vec3(0, 0.5f, 30));
  stopper->setTag("stopper");
  stopper->add<BoxCollider>()->size = Vec3(4, 1, 1);

  frames(100);
  EXPECT_LT(length(car->transform().position()), 1e-4f) << "no escape, no drive";
  shared().Level02Walk.escape = true;
  frames(1);
  EXPECT_TRUE(mover->enabled());
  EXPECT_FLOAT_EQ(mover->speed, 10.0f);
  Vec3 before = car->transform().position();
  frames(1);
  // 10 units a second over a 0.02 s frame is 0.2 units.
  EXPECT_NEAR(distance(car->transform().position(), before), 0.2f, 1e-2f);

  // About 27.5 units at 0.2 a frame takes some 140 frames; the cap of 300 turns a missed stopper
  // into a failure instead of an endless loop.
  for (int f = 0; f < 300 && !passenger->selfActive(); ++f) frames(1);
  ASSERT_TRUE(passenger->selfActive()) << "the stopper showed the passenger";
  EXPECT_FALSE(mover->enabled());
  EXPECT_FLOAT_EQ(mover->speed, 0.0f);
  EXPECT_TRUE(shared().cars.stopped);
  // The stopper's near face is at 29.5 and the car reaches 2 ahead of its centre, so they touch
  // with the centre at 27.5. The tolerance covers a couple of frames of travel.
  EXPECT_NEAR(car->transform().position().z, 30.0f - 2.5f, 0.5f) << "stopped at the stopper";
  const Vec3 stoppedAt = car->transform().position();
  frames(200);  // the escape flag stays up
  EXPECT_LT(distance(car->transform().position(), stoppedAt), 1e-4f);
  EXPECT_TRUE(passenger->selfActive());
}

TEST_F(VehicleTest, BikeFallsWhereItIsAfterTheFirstKillWithItsTyresTurning) {
  SceneObject* g = object("Ground", Vec3(0, -0.5f, 0));
  g->add<BoxCollider>()->size = Vec3(200, 1, 200);
  BezierMover* mover = follower(route({{0, 1, 0}, {0, 1, 80}, {4, 1, 80}, {4, 1, 0}}), 8.0f, "Bike");
  SceneObject* bike = mover->object();
  // Riding at y = 1 with a half height of 0.4, the box has 0.6 units of air below it, enough for
  // the 0.3 drop checked at the end.
  bike->add<BoxCollider>()->size = Vec3(0.4f, 0.8f, 1.8f);
  SceneObject* t1 = object("Tyre1", Vec3(0.0f), &bike->transform());
  SceneObject* t2 = object("Tyre2", Vec3(0.0f), &bike->transform());
  auto* script = object("BikeScript")->add<Bike>();
  script->bike = bike;
  script->tire1 = t1;
  script->tire2 = t2;
  frames(30);
  // 30 frames at 0.16 units each come to about 4.8, less the first frame's placement on the route.
  EXPECT_GT(bike->transform().position().z, 3.0f);
  EXPECT_EQ(bike->get<RigidBody>(), nullptr);
  // 8 degrees a frame about the tyre's own x axis.
  Quat q = t1->transform().localRotation();
  frames(1);
  EXPECT_NEAR(angleBetween(q, t1->transform().localRotation()), 8.0f, 1e-2f);

  shared().General.score = 10;
  frames(1);
  // Taken after the frame in which the script reacts, so the drift measured later leaves out the
  // last of the ride.
  const Vec3 shotAt = bike->transform().position();
  EXPECT_FALSE(mover->enabled());
  ASSERT_NE(bike->get<RigidBody>(), nullptr);
  EXPECT_TRUE(bike->get<RigidBody>()->hasGravity);
  frames(100);
  // The score stays at 10 for all these frames, so a script that added a body on each one would
  // show here.
  EXPECT_EQ(bike->getAll<RigidBody>().size(), 1u) << "one body, however long";
  EXPECT_LT(bike->transform().position().y, shotAt.y - 0.3f) << "it fell";
  EXPECT_LT(flatDistance(bike->transform().position(), shotAt), 1.0f) << "where it was";
  // Local rotation leaves out the tumbling of the parent bike, so only the tyre's own spin is
  // measured.
  q = t2->transform().localRotation();
  frames(1);
  EXPECT_NEAR(angleBetween(q, t2->transform().localRotation()), 8.0f, 1e-2f);
}

}  // namespace
