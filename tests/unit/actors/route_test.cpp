// Route followers: the closed spline through the waypoints, travel by bisection at `speed`
// measured along the straight line, reversal, stopping and resuming, frames longer than a
// segment, routes that cannot be followed, and waypoints read live.
#include "unit/actors/actors_fixture.h"

using namespace qv;
using namespace qv::game;
using qv::test::ActorsFixture;
using qv::test::flatDistance;

namespace {

class RouteTest : public ActorsFixture {};

TEST_F(RouteTest, PlotPassesThroughEveryWaypointAlongTheBisector) {
  BezierMover* m = follower(square(), 2.0f);
  const Vec3 corners[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_LT(distance(m->Plot(float(k)), corners[k % 4]), 1e-4f);
  }
  // At the corner (10, 0, 0) the route runs along the bisector of +x in and +z out.
  Vec3 dir = glm::normalize(m->Plot(1.001f) - m->Plot(0.999f));
  EXPECT_NEAR(dir.x, std::sqrt(0.5f), 2e-2f);
  EXPECT_NEAR(dir.z, std::sqrt(0.5f), 2e-2f);
  // Half-way along the first side, the handles of length 1 keep the curve on the side.
  EXPECT_LT(distance(m->Plot(0.5f), Vec3(5, 0, 0)), 0.6f);
}

TEST_F(RouteTest, SquareAtSpeedTwoAdvancesFourCentimetresAFrameThroughEachCorner) {
  BezierMover* m = follower(square(), 2.0f);
  frames(1);  // pulled onto the route at parameter 0
  const Vec3 corners[] = {{10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 0}};
  float nearest[4] = {1e9f, 1e9f, 1e9f, 1e9f};
  Vec3 last = m->transform().position();
  Vec3 lastHeading = m->transform().forward();
  float worstTurn = 0.0f;
  // One lap of about 40 units at 0.04 a frame, and a little more.
  for (int f = 0; f < 1100; ++f) {
    frames(1);
    Vec3 now = m->transform().position();
    EXPECT_NEAR(distance(now, last), 0.04f, 2e-3f) << "frame " << f;
    for (int c = 0; c < 4; ++c) nearest[c] = std::min(nearest[c], distance(now, corners[c]));
    worstTurn = std::max(worstTurn, angleBetween(lastHeading, m->transform().forward()));
    lastHeading = m->transform().forward();
    last = now;
  }
  for (int c = 0; c < 4; ++c) EXPECT_LT(nearest[c], 0.03f) << "corner " << c;
  // A 90 degree corner rounded by handles of 1 unit: a few degrees a frame, never a snap.
  EXPECT_LT(worstTurn, 10.0f);
  EXPECT_GT(m->time, 4.0f) << "a whole lap";
}

TEST_F(RouteTest, ReversedRouteIsTravelledTheOtherWayByEveryMover) {
  SceneObject* forward = square(10.0f, false);
  SceneObject* backward = square(10.0f, true);
  BezierMover* movers[] = {follower(forward, 2.0f, "A"), follower(backward, 2.0f, "B"),
                           follower(backward, 2.0f, "C")};
  frames(1);
  // The sense of travel round the square's centre: the vertical part of r x v.
  auto sense = [](BezierMover* m, const Vec3& before) {
    Vec3 r = m->transform().position() - Vec3(5, 0, 5);
    return glm::cross(r, m->transform().position() - before).y;
  };
  for (int f = 0; f < 900; ++f) {
    Vec3 before[3];
    for (int k = 0; k < 3; ++k) before[k] = movers[k]->transform().position();
    frames(1);
    ASSERT_LT(sense(movers[0], before[0]), 0.0f) << "frame " << f;
    for (int k = 1; k < 3; ++k) ASSERT_GT(sense(movers[k], before[k]), 0.0f) << "frame " << f;
  }
}

TEST_F(RouteTest, SpeedZeroFreezesAndResumesFromTheSamePoint) {
  BezierMover* m = follower(square(), 2.0f);
  frames(60);
  m->speed = 0.0f;
  frames(1);
  const Vec3 held = m->transform().position();
  const float heldTime = m->time;
  frames(100);
  EXPECT_LT(distance(m->transform().position(), held), 1e-4f);
  EXPECT_NEAR(m->time, heldTime, 1e-3f);
  // Disabled and enabled again: the parameter survives too.
  m->setEnabled(false);
  frames(10);
  m->setEnabled(true);
  m->speed = 2.0f;
  frames(1);
  EXPECT_NEAR(distance(m->transform().position(), held), 0.04f, 2e-3f);
  EXPECT_GE(m->time, heldTime);
}

// A frame's travel longer than what is left of the segment: the mover stops at the segment's
// end, one segment a frame at most.
TEST_F(RouteTest, AFrameLongerThanASegmentReachesOnlyTheSegmentsEnd) {
  BezierMover* m = follower(square(), 2000.0f);  // 40 units a frame, sides of 10
  const Vec3 corners[] = {{10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 0}};
  for (int k = 0; k < 6; ++k) {
    frames(1);
    SCOPED_TRACE(k);
    EXPECT_LT(distance(m->transform().position(), corners[k % 4]), 1e-2f);
    EXPECT_NEAR(m->time, float(k + 1), 1e-3f);
  }
}

TEST_F(RouteTest, AParameterFarIntoTheRunStillMovesAndTheFrameEnds) {
  BezierMover* m = follower(square(), 2.0f);
  m->time = 40000.0f;  // float steps here are far coarser than the search tolerance
  frames(1);
  const Vec3 start = m->transform().position();
  frames(20);
  EXPECT_GT(distance(m->transform().position(), start), 0.1f);
}

TEST_F(RouteTest, MovingAWaypointBendsTheRouteAtOnce) {
  SceneObject* r = square();
  BezierMover* m = follower(r, 2.0f);
  Vec3 before = m->Plot(1.0f);
  r->get<AIWayPoints>()->waypoints[1]->transform().setPosition(Vec3(10, 3, -4));
  EXPECT_LT(distance(m->Plot(1.0f), Vec3(10, 3, -4)), 1e-4f);
  EXPECT_GT(distance(m->Plot(1.0f), before), 4.0f);
}

TEST_F(RouteTest, OneWaypointHoldsTheMoverOnIt) {
  BezierMover* m = follower(route({{3, 0, 4}}), 2.0f);
  frames(30);
  EXPECT_LT(distance(m->transform().position(), Vec3(3, 0, 4)), 1e-4f);
}

// Routes that cannot be followed: the mover stays where it is, with one log line.
struct BrokenRoute {
  const char* name;
  int kind;  // 0 no container, 1 container without AIWayPoints, 2 no waypoint, 3 a removed waypoint
};
void PrintTo(const BrokenRoute& c, std::ostream* os) {
  *os << c.name;
}
class RouteBroken : public RouteTest, public ::testing::WithParamInterface<BrokenRoute> {};

TEST_P(RouteBroken, StaysWhereItIsWithOneLogLine) {
  SceneObject* container = nullptr;
  switch (GetParam().kind) {
    case 1:
      container = object("Bare");
      break;
    case 2:
      container = route({});
      break;
    case 3:
      container = square();
      break;
    default:
      break;
  }
  BezierMover* m = follower(container, 2.0f);
  m->transform().setPosition(Vec3(5, 0, 5));
  if (GetParam().kind == 3) {
    frames(5);
    scene().removeNow(container->get<AIWayPoints>()->waypoints[2].get());
    m->transform().setPosition(Vec3(5, 0, 5));
  }
  LogCapture log;
  frames(100);
  EXPECT_LT(distance(m->transform().position(), Vec3(5, 0, 5)), 1e-5f);
  EXPECT_TRUE(std::isfinite(m->time));
  EXPECT_EQ(log.warnings(), 1);
}

INSTANTIATE_TEST_SUITE_P(Route, RouteBroken,
                         ::testing::Values(BrokenRoute{"NoContainer", 0}, BrokenRoute{"NoWayPointList", 1},
                                           BrokenRoute{"EmptyList", 2}, BrokenRoute{"RemovedWaypoint", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
