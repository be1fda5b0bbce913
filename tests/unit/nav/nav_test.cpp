// Navigation: the mesh from triangles, nearest points, agents walking around a wall, arrival,
// disabling, growth of the crowd, agents off the mesh, and the cache file.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/nav/nav.h"
#include "platform/nav/navmesh_build.h"

#include <DetourCommon.h>
#include <cstring>

using namespace qv;

namespace {

/// A 40 x 40 floor (its top at y = 0), optionally with a wall across the middle:
/// x in [-6, 6], z in [-0.5, 0.5], 3 high.
struct Floor {
  // Corner points shared by the boxes added so far; `tris` holds three indices into them per
  // triangle. `ground` and `wall` append to both and return the object, so calls can be chained.
  std::vector<Vec3> verts;
  std::vector<int> tris;
  static constexpr float kHalf = 20.0f;
  Floor& ground() {
    // The box is 1 high and centred at y = -0.5, which puts its top at y = 0, the height the tests
    // expect agents to stand at.
    appendBoxTriangles(verts, tris, {0, -0.5f, 0}, {2 * kHalf, 1, 2 * kHalf});
    return *this;
  }
  Floor& wall() {
    // Centre 1.5 and height 3 stand the wall on the floor; 12 by 1 gives the footprint that
    // kWallLo and kWallHi repeat. Change them together.
    appendBoxTriangles(verts, tris, {0, 1.5f, 0}, {12, 3, 1});
    return *this;
  }
  /// The same triangles in the flat form the builder takes.
  nav::NavGeometry geometry() const {
    nav::NavGeometry g;
    // Only the vertices are flattened. The indices go on counting vertices, not floats, so `tris`
    // is copied as it is.
    for (const Vec3& v : verts) g.verts.insert(g.verts.end(), {v.x, v.y, v.z});
    g.tris = tris;
    return g;
  }
};

/// Does the segment a-b pass through the box (x-z plane only)? Slab test.
bool segmentCrossesBoxXZ(Vec3 a, Vec3 b, Vec2 lo, Vec2 hi) {
  // The part of the segment, as fractions from a to b, that lies inside the slabs looked at so
  // far; it starts as the whole segment.
  float t0 = 0.0f, t1 = 1.0f;
  // The second component of `lo` and `hi` is a z value, since the test looks down on the x-z
  // plane.
  const float p[2] = {a.x, a.z}, d[2] = {b.x - a.x, b.z - a.z}, mn[2] = {lo.x, lo.y}, mx[2] = {hi.x, hi.y};
  for (int k = 0; k < 2; ++k) {
    // Parallel to this slab, so dividing by d would blow up: the segment is either between the two
    // planes all along or outside all along. A single point (a equal to b) takes this way on both
    // axes, which makes the function a point-in-box test.
    if (std::fabs(d[k]) < 1e-9f) {
      if (p[k] < mn[k] || p[k] > mx[k]) return false;
      continue;
    }
    // Where the segment meets the two planes. From (0, 0, -5) to (0, 0, 5) against the wall, z
    // gives 4.5 / 10 = 0.45 and 5.5 / 10 = 0.55; x is parallel and inside, so 0.45 to 0.55 remains
    // and the answer is true.
    float ta = (mn[k] - p[k]) / d[k], tb = (mx[k] - p[k]) / d[k];
    // A segment running towards smaller values meets the far plane first.
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    // An empty remainder means the slabs are not entered at the same time. Equality passes, so
    // merely touching the box counts as crossing.
    if (t0 > t1) return false;
  }
  return true;
}

// The wall's bare footprint, without the agent radius the mesh keeps clear around it. An agent's
// centre inside it has therefore gone well past the mesh's edge.
const Vec2 kWallLo{-6.0f, -0.5f}, kWallHi{6.0f, 0.5f};

// Builds meshes straight from triangles, with no scene file and the cache off. The starting
// capacity of 4 is small on purpose: the crowd test spawns 9 agents to force growth.
struct NavTest : ::testing::Test {
  void SetUp() override {
    registerNavTypes();
    nav = engine.addModule<NavWorld>(NavWorldConfig{.useCache = false, .initialAgentCapacity = 4});
  }
  // The position is set before the component is added, because the agent looks for its place on
  // the mesh as it is added; tests check isOnNavMesh() with no frame in between.
  NavAgent* spawnAgent(const char* name, Vec3 at) {
    SceneObject* o = engine.scene().createObject(name);
    o->transform().setPosition(at);
    return o->add<NavAgent>();
  }
  /// On a bare floor, an agent one second into a walk from (-10, 0, 0) to (10, 0, 0).
  NavAgent* walkerUnderway() {
    Floor f;
    f.ground();
    // Failure is handed back as null, since gtest's ASSERT macros cannot be used in a function
    // that returns a value. Callers check the pointer first.
    if (!nav->build(f.verts, f.tris)) return nullptr;
    NavAgent* agent = spawnAgent("walker", {-10, 0, 0});
    if (!agent->setDestination({10, 0, 0})) return nullptr;
    // A condition that is never true runs the full time, here 60 frames.
    runUntil(1.0f, [] { return false; });
    return agent;
  }
  /// Runs frames until `done` or `seconds` pass; returns the frames run.
  template <class F>
  int runUntil(float seconds, F done) {
    // The frame count assumes the engine's fixed step of 1/60 s set below; the two must agree.
    const int max = int(seconds * 60.0f);
    for (int i = 0; i < max; ++i) {
      // The frame runs before `done` is asked, so a condition that already holds still costs one
      // frame. Running out of time returns `max`, so a result below `max` proves that the
      // condition was met.
      engine.frame();
      if (done()) return i + 1;
    }
    return max;
  }
  Engine engine{{.headless = true, .fixedFrameTime = 1.0f / 60.0f}};
  NavWorld* nav = nullptr;
};

}  // namespace

// ---- Building -------------------------------------------------------------------------------

TEST_F(NavTest, BuildsFloorAndRefusesBadInputWithAReason) {
  Floor f;
  f.ground().wall();
  // A good mesh is built first, so the refusals below also show that a failed build leaves no mesh
  // behind, not even the earlier one.
  ASSERT_TRUE(nav->build(f.verts, f.tris));
  EXPECT_GT(nav->polygonCount(), 0);

  struct Case {
    const char* what;
    std::vector<Vec3> verts;
    std::vector<int> tris;
    NavBuildSettings settings;
    const char* message;
  };
  NavBuildSettings badRadius;
  badRadius.agentRadius = -1;
  NavBuildSettings wideTiles;
  wideTiles.tileSize = 4;
  // A flat triangle that is wound to face upwards, with legs of 10. It is good input by itself, so
  // each case using it is refused for its one fault.
  const std::vector<Vec3> tri{{0, 0, 0}, {0, 0, 10}, {10, 0, 0}};
  const std::vector<Case> cases{
      {"index out of range", tri, {0, 1, 7}, {}, "uses vertex 7 of 3"},
      {"count not a multiple of three", tri, {0, 1}, {}, "not a multiple of 3"},
      {"nothing at all", {}, {}, {}, "no geometry"},
      {"only walls", {{0, 0, 0}, {0, 5, 0}, {5, 0, 0}}, {0, 1, 2}, {}, "flat enough"},
      {"not a number", {{0, 0, 0}, {0, NAN, 10}, {10, 0, 0}}, {0, 1, 2}, {}, "not a finite number"},
      {"bad radius", tri, {0, 1, 2}, badRadius, "agentRadius must be > 0"},
      {"bad tile size", tri, {0, 1, 2}, wideTiles, "tileSize"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh capture per case, so a message logged by an earlier case cannot satisfy this one.
    LogCapture log;
    EXPECT_FALSE(nav->build(c.verts, c.tris, c.settings));
    EXPECT_FALSE(nav->hasMesh());
    EXPECT_TRUE(log.contains(c.message)) << log.text();
  }
}

TEST_F(NavTest, SamplePositionFindsNearestPointWithinDistanceOnly) {
  Floor f;
  f.ground();
  ASSERT_TRUE(nav->build(f.verts, f.tris));
  // The mesh keeps agentRadius (0.4) from the floor's edge at x = 20.
  const float edge = Floor::kHalf - nav->settings().agentRadius;
  struct Case {
    Vec3 source;
    float maxDistance;
    // Whether a point must be found; `expected` is read only when it is true.
    bool hit;
    Vec3 expected;
  };
  const Case cases[] = {
      {{3, 1, 4}, 2.0f, true, {3, 0, 4}},       // straight down
      {{3, 1, 4}, 0.5f, false, {}},             // the floor is 1 below: too far
      {{25, 0, 2}, 6.0f, true, {edge, 0, 2}},   // beyond the edge: back to it
      {{25, 0, 2}, 5.0f, false, {}},            // 5.4 away
      {{25, 3, 2}, 6.0f, false, {}},            // a box corner, but the sphere is short
      {{0, -30, 0}, 1000.0f, true, {0, 0, 0}},  // far below, any distance
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "source " << c.source.x << "," << c.source.y << "," << c.source.z
                                      << " max " << c.maxDistance);
    NavHit hit;
    // The reach is a sphere, not a box. From (25, 3, 2) the nearest point is 5.4 away sideways and
    // 3 down, about 6.18 in all, so a reach of 6 finds nothing although neither offset alone
    // exceeds it.
    EXPECT_EQ(nav->samplePosition(c.source, c.maxDistance, hit), c.hit);
    EXPECT_EQ(hit.hit, c.hit);
    if (!c.hit) continue;
    // The mesh only approximates the triangles it was built from, hence the loose bounds for the
    // position. The distance, in contrast, must match the returned point closely.
    EXPECT_NEAR(hit.position.x, c.expected.x, 0.25f);
    EXPECT_NEAR(hit.position.y, c.expected.y, 0.15f);
    EXPECT_NEAR(hit.position.z, c.expected.z, 0.25f);
    EXPECT_NEAR(hit.distance, distance(c.source, hit.position), 1e-4f);
    EXPECT_LE(hit.distance, c.maxDistance);
  }
  // After `clear` a query must report nothing rather than answer from the old mesh.
  nav->clear();
  NavHit none;
  EXPECT_FALSE(nav->samplePosition({0, 0, 0}, 10.0f, none));
}

TEST_F(NavTest, RandomPointsStayWithinRadiusOnTheMesh) {
  Floor f;
  f.ground().wall();
  ASSERT_TRUE(nav->build(f.verts, f.tris));
  std::vector<Vec3> points;
  for (int i = 0; i < 50; ++i) {
    Vec3 p;
    // The disc around z = -3 with radius 4 reaches to z = 1, across the wall, so some of its area
    // is not walkable and has to be left out of the choice.
    ASSERT_TRUE(nav->randomPointAround({2, 0, -3}, 4.0f, p));
    EXPECT_LE(distance(p, {2, 0, -3}), 4.0f + 1e-3f);
    NavHit on;
    // A reach of only 0.05 proves that the point lies on the mesh itself and not merely near it.
    EXPECT_TRUE(nav->samplePosition(p, 0.05f, on));
    // A segment of no length: this asks whether the point is inside the wall's footprint.
    EXPECT_FALSE(segmentCrossesBoxXZ(p, p, kWallLo, kWallHi));
    points.push_back(p);
  }
  // Spread over the disc, not piled up on one spot.
  float widest = 0;
  for (const Vec3& a : points)
    for (const Vec3& b : points) widest = std::max(widest, distance(a, b));
  // Two points in the disc can be at most 8 apart. More than 4 rules out a cluster, and the mean
  // below rules out points drawn to one side.
  EXPECT_GT(widest, 4.0f);
  Vec3 mean(0.0f);
  for (const Vec3& p : points) mean += p / float(points.size());
  EXPECT_LT(distance(mean, {2, 0, -3}), 1.5f);
  // `points[0]` merely serves as the output argument here; the points are not used again.
  EXPECT_FALSE(nav->randomPointAround({100, 0, 100}, 4.0f, points[0]));  // nothing there
}

// ---- Paths and agents ----------------------------------------------------------------------

TEST_F(NavTest, PathBehindWallGoesAroundIt) {
  Floor f;
  f.ground().wall();
  ASSERT_TRUE(nav->build(f.verts, f.tris));
  std::vector<Vec3> corners;
  // Starts as true so that the check below proves findPath wrote the answer.
  bool partial = true;
  ASSERT_TRUE(nav->findPath({0, 0, -5}, {0, 0, 5}, corners, &partial));
  EXPECT_FALSE(partial);
  ASSERT_GE(corners.size(), 3u);  // start, a wall end, goal
  float length = 0;
  for (size_t i = 1; i < corners.size(); ++i) {
    EXPECT_FALSE(segmentCrossesBoxXZ(corners[i - 1], corners[i], kWallLo, kWallHi)) << "segment " << i;
    length += distance(corners[i - 1], corners[i]);
  }
  // From (0, -5) to the wall's end at (6, 0) is sqrt(36 + 25), about 7.81, and the way back to the
  // goal is as long, so the path must exceed about 15.5. A straight line would be 10.
  EXPECT_GT(length, 2 * std::sqrt(36.0f + 25.0f) - 0.1f);  // at least around the wall's end
  EXPECT_NEAR(corners.back().z, 5.0f, 0.05f);
}

TEST_F(NavTest, AgentReachesDestinationBehindWallWithoutCrossingIt) {
  Floor f;
  f.ground().wall();
  ASSERT_TRUE(nav->build(f.verts, f.tris));
  NavAgent* agent = spawnAgent("walker", {0, 0, -5});
  ASSERT_TRUE(agent->isOnNavMesh());
  ASSERT_TRUE(agent->setDestination({0, 0, 5}));
  EXPECT_TRUE(agent->pathPending() || agent->hasPath());

  // Once the path is found, the distance left is its length, around the wall's end.
  runUntil(1.0f, [&] { return agent->hasPath(); });
  ASSERT_TRUE(agent->hasPath());
  std::vector<Vec3> corners;
  // Planned from where the agent stands now, since it may have moved while its path was being
  // found.
  ASSERT_TRUE(nav->findPath(agent->transform().position(), {0, 0, 5}, corners));
  float pathLength = 0;
  for (size_t i = 1; i < corners.size(); ++i) pathLength += distance(corners[i - 1], corners[i]);
  EXPECT_NEAR(agent->remainingDistance(), pathLength, 0.3f);
  // More than the 10 of the straight line, so the value follows the path rather than the direct
  // distance.
  EXPECT_GT(agent->remainingDistance(), 11.0f);

  // The previous position. Testing the stretch between frames, not just the positions, also
  // catches a jump through the wall within one frame.
  Vec3 last = agent->transform().position();
  bool crossed = false, turned = false;
  const int frames = runUntil(30.0f, [&] {
    const Vec3 now = agent->transform().position();
    crossed |= segmentCrossesBoxXZ(last, now, kWallLo, kWallHi);
    // It faces the way it walks.
    const Vec3 v = agent->velocity();
    // Below 1 unit/s the direction of the velocity says little, so the facing is not judged. One
    // frame with a cosine above 0.9, about 26 degrees, is enough.
    if (glm::length(Vec3(v.x, 0, v.z)) > 1.0f)
      turned |= glm::dot(agent->transform().forward(), glm::normalize(Vec3(v.x, 0, v.z))) > 0.9f;
    last = now;
    // Both must be false: a request still being worked on has no path yet, so hasPath() alone
    // would end the run before the walk began.
    return !agent->hasPath() && !agent->pathPending();
  });
  EXPECT_FALSE(crossed);
  EXPECT_TRUE(turned);
  EXPECT_LT(frames, 30 * 60) << "never arrived";
  EXPECT_LT(distance(agent->transform().position(), {0, 0, 5}), 0.2f);
  EXPECT_FLOAT_EQ(agent->remainingDistance(), 0.0f);
  // Around the wall is about 12.2 units; at 3.5 units/s that takes more than 3.4 s.
  EXPECT_GT(frames, int(11.0f / 3.5f * 60.0f));
}

TEST_F(NavTest, UnreachableDestinationEndsAtTheNearestReachablePointAndStaysThere) {
  Floor f;
  f.ground();
  // A box centred at y = 3 and 6 high has its roof at y = 6, which no path from the floor can
  // reach. It covers x from -3 to 3 and z from 7 to 13.
  appendBoxTriangles(f.verts, f.tris, {0, 3, 10}, {6, 6, 6});  // its roof is an island
  ASSERT_TRUE(nav->build(f.verts, f.tris));
  NavAgent* agent = spawnAgent("walker", {0, 0, -5});
  ASSERT_TRUE(agent->setDestination({0, 6, 10}));  // on the roof
  runUntil(20.0f, [&] { return !agent->hasPath() && !agent->pathPending(); });
  EXPECT_FALSE(agent->hasPath());
  const Vec3 end = agent->transform().position();
  EXPECT_NEAR(end.y, 0.0f, 0.15f);
  // At the foot of a wall (x or z just outside the 6 x 6 footprint around (0, 10)).
  const float outside = std::max(std::fabs(end.x) - 3.0f, std::fabs(end.z - 10.0f) - 3.0f);
  EXPECT_GT(outside, 0.3f);
  EXPECT_LT(outside, 1.3f);
  // Zero although the asked destination was not reached: the distance counts to the end of the
  // path that could be found.
  EXPECT_FLOAT_EQ(agent->remainingDistance(), 0.0f);
  runUntil(3.0f, [] { return false; });
  // Three more seconds must not move it: having ended short of its goal, the agent must not keep
  // trying.
  EXPECT_LT(distance(agent->transform().position(), end), 1e-3f);  // no re-planning jitter
}

TEST_F(NavTest, AgentsWalkingHeadOnKeepApart) {
  Floor f;
  f.ground();
  ASSERT_TRUE(nav->build(f.verts, f.tris));
  NavAgent* a = spawnAgent("east", {-8, 0, 0});
  NavAgent* b = spawnAgent("west", {8, 0, 0});
  ASSERT_TRUE(a->setDestination({8, 0, 0}));
  ASSERT_TRUE(b->setDestination({-8, 0, 0}));
  // Sampled after every frame, since the agents pass each other in the middle and are far apart
  // again at the end.
  float closest = 1e9f;
  runUntil(20.0f, [&] {
    closest = std::min(closest, distance(a->transform().position(), b->transform().position()));
    return !a->hasPath() && !b->hasPath() && !a->pathPending() && !b->pathPending();
  });
  EXPECT_GT(closest, 0.6f);  // radii 0.4 + 0.4: they stepped aside rather than through
  EXPECT_LT(distance(a->transform().position(), {8, 0, 0}), 0.3f);
  EXPECT_LT(distance(b->transform().position(), {-8, 0, 0}), 0.3f);
}

struct Arrival {
  float stoppingDistance;
  bool autoBraking;
};
void PrintTo(const Arrival& c, std::ostream* os) {
  *os << "stopping distance " << c.stoppingDistance << (c.autoBraking ? ", braking" : ", no braking");
}
// Takes the engine, SetUp and helpers from NavTest and adds the parameter, so the same walk runs
// for each way of stopping.
class NavArrivalTest : public NavTest, public ::testing::WithParamInterface<Arrival> {};

TEST_P(NavArrivalTest, StopsAtStoppingDistance) {
  Floor f;
  f.ground();
  ASSERT_TRUE(nav->build(f.verts, f.tris));
  NavAgent* agent = spawnAgent("walker", {-8, 0, 0});
  agent->stoppingDistance = GetParam().stoppingDistance;
  agent->autoBraking = GetParam().autoBraking;
  ASSERT_TRUE(agent->setDestination({8, 0, 0}));
  runUntil(15.0f, [&] { return !agent->hasPath() && !agent->pathPending(); });
  EXPECT_FALSE(agent->hasPath());
  // The path can end while the agent still moves, above all without braking, so the distance is
  // measured after another second.
  runUntil(1.0f, [] { return false; });  // settles
  const float left = distance(agent->transform().position(), {8, 0, 0});
  // With a stopping distance of 2 the agent must end between 1.5 and 2.25 from the goal. With 0
  // the lower bound is negative, so only the upper one counts.
  EXPECT_LE(left, GetParam().stoppingDistance + 0.25f);
  EXPECT_GE(left, GetParam().stoppingDistance - 0.5f);
  EXPECT_LT(glm::length(agent->velocity()), 0.2f);
}
INSTANTIATE_TEST_SUITE_P(Nav, NavArrivalTest,
                         ::testing::Values(Arrival{0.0f, true}, Arrival{2.0f, true}, Arrival{0.0f, false},
                                           Arrival{1.5f, false}),
                         [](const auto& info) {
                           // Test names may not contain a dot, so the distance is given in tenths:
                           // 1.5 without braking becomes Stop15Coasting.
                           return "Stop" + std::to_string(int(info.param.stoppingDistance * 10)) +
                                  (info.param.autoBraking ? "Braking" : "Coasting");
                         });

TEST_F(NavTest, DisablingAnAgentStopsItWhereItIs) {
  NavAgent* agent = walkerUnderway();
  ASSERT_NE(agent, nullptr);
  const Vec3 held = agent->transform().position();
  EXPECT_GT(held.x, -9.0f);  // it was walking

  agent->setEnabled(false);
  // Disabling takes effect at once, with no frame run: the agent leaves the mesh and the crowd and
  // loses its path and speed.
  EXPECT_FALSE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->hasPath());
  EXPECT_EQ(glm::length(agent->velocity()), 0.0f);
  EXPECT_EQ(nav->activeAgentCount(), 0);
  runUntil(2.0f, [] { return false; });
  // Exact equality, because nothing may write to the transform while the agent is disabled.
  EXPECT_EQ(agent->transform().position(), held);

  // Enabled again it starts from where it stood and walks when sent.
  agent->setEnabled(true);
  EXPECT_TRUE(agent->isOnNavMesh());
  // Being put back on the mesh may shift the agent slightly, hence a tolerance here where the
  // check above had none.
  EXPECT_NEAR(distance(agent->transform().position(), held), 0.0f, 0.05f);
  // Disabling dropped the path, so the destination has to be given again, unlike after
  // `isStopped`.
  ASSERT_TRUE(agent->setDestination({10, 0, 0}));
  runUntil(10.0f, [&] { return !agent->hasPath() && !agent->pathPending(); });
  EXPECT_LT(distance(agent->transform().position(), {10, 0, 0}), 0.2f);
}

TEST_F(NavTest, IsStoppedHoldsTheAgentAndKeepsItsDestination) {
  NavAgent* agent = walkerUnderway();
  ASSERT_NE(agent, nullptr);
  agent->isStopped = true;
  runUntil(2.0f, [] { return false; });  // brakes within half a second at 8 units/s²
  const Vec3 held = agent->transform().position();
  runUntil(1.0f, [] { return false; });
  EXPECT_LT(distance(agent->transform().position(), held), 1e-3f);
  EXPECT_EQ(agent->destination(), Vec3(10, 0, 0));
  agent->isStopped = false;
  // No new setDestination: clearing `isStopped` alone must set the agent walking again.
  runUntil(10.0f, [&] { return !agent->hasPath() && !agent->pathPending(); });
  EXPECT_LT(distance(agent->transform().position(), {10, 0, 0}), 0.2f);
}

TEST_F(NavTest, CrowdGrowsPastItsCapacityAndEveryAgentWalks) {
  Floor f;
  f.ground();
  ASSERT_TRUE(nav->build(f.verts, f.tris));
  std::vector<NavAgent*> agents;
  for (int i = 0; i < 9; ++i) {  // capacity 4: grows twice
    // Lanes 2 apart, from z = -8 to 8, are wider than two radii of 0.4, so the agents need not
    // push past each other.
    agents.push_back(spawnAgent("walker", {-12.0f, 0, -8.0f + 2.0f * float(i)}));
    agents.back()->setDestination({12.0f, 0, -8.0f + 2.0f * float(i)});
  }
  EXPECT_EQ(nav->activeAgentCount(), 9);
  runUntil(20.0f, [&] {
    for (auto* a : agents)
      if (a->hasPath() || a->pathPending()) return false;
    return true;
  });
  // Well short of the goal at x = 12 but far from the start at -12, so an agent that was lost when
  // the crowd grew would show up here.
  for (auto* a : agents) EXPECT_GT(a->transform().position().x, 10.5f) << a->object()->name();
}

TEST_F(NavTest, AgentWaitsForTheMeshThenWalksToItsDestination) {
  NavAgent* agent = spawnAgent("early", {-5, 0.3f, 0});
  EXPECT_FALSE(agent->isOnNavMesh());
  // False means that the agent cannot set off now. The destination is stored all the same, and
  // pathPending() reports it as outstanding.
  EXPECT_FALSE(agent->setDestination({5, 0, 0}));  // kept for later
  EXPECT_TRUE(agent->pathPending());
  Floor f;
  f.ground();
  ASSERT_TRUE(nav->build(f.verts, f.tris));
  // No frame has run since the build, so `build` itself must have placed the waiting agent.
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_NEAR(agent->transform().position().y, 0.0f, 0.15f);  // snapped onto the floor
  runUntil(10.0f, [&] { return !agent->hasPath() && !agent->pathPending(); });
  EXPECT_LT(distance(agent->transform().position(), {5, 0, 0}), 0.2f);
}

TEST_F(NavTest, AgentFarFromTheMeshLogsOnceAndStays) {
  Floor f;
  f.ground();
  ASSERT_TRUE(nav->build(f.verts, f.tris));
  // Opened before the agent is spawned, since the failed placement is reported as the component is
  // added.
  LogCapture log;
  NavAgent* agent = spawnAgent("lost", {100, 0, 100});
  EXPECT_FALSE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->setDestination({0, 0, 0}));
  // A warp to a point far from any mesh is refused and must leave the transform where it was, as
  // the position check below confirms.
  EXPECT_FALSE(agent->warp({200, 0, 0}));
  runUntil(0.5f, [] { return false; });
  nav->build(f.verts, f.tris);  // placement is tried again on a new mesh, silently
  EXPECT_EQ(agent->transform().position(), Vec3(100, 0, 100));
  // One message in spite of the refused destination and warp, the frames and the second build, so
  // a lost agent cannot flood the log.
  EXPECT_EQ(log.count("no navigable point"), 1) << log.text();
  EXPECT_EQ(log.count("'lost'"), 1);
}

TEST_F(NavTest, MovingTheTransformOrWarpingTeleportsTheAgent) {
  Floor f;
  f.ground().wall();
  ASSERT_TRUE(nav->build(f.verts, f.tris));
  NavAgent* agent = spawnAgent("walker", {0, 0, -5});
  ASSERT_TRUE(agent->setDestination({0, 0, -10}));
  // One frame lets the agent start on its own side, so that the next move hits an agent already
  // under way.
  engine.frame();
  // A script puts it on the other side of the wall: it walks from there, around the wall.
  agent->transform().setPosition({0, 0, 5});
  engine.frame();
  // The agent has to take over the position written from outside. If it wrote back its own, z
  // would be near -5 again.
  EXPECT_GT(agent->transform().position().z, 4.0f);
  // Taken after the jump, or the teleport over the wall would itself count as a crossing. The
  // destination is not given again; the agent keeps it.
  Vec3 last = agent->transform().position();
  bool crossed = false;
  runUntil(30.0f, [&] {
    crossed |= segmentCrossesBoxXZ(last, agent->transform().position(), kWallLo, kWallHi);
    last = agent->transform().position();
    return !agent->hasPath() && !agent->pathPending();
  });
  EXPECT_FALSE(crossed);
  EXPECT_LT(distance(agent->transform().position(), {0, 0, -10}), 0.2f);

  ASSERT_TRUE(agent->warp({15, 2, 15}));  // 2 above the floor: lands on it
  EXPECT_NEAR(agent->transform().position().x, 15.0f, 0.05f);
  EXPECT_NEAR(agent->transform().position().y, 0.0f, 0.15f);
}

// ---- Cache ---------------------------------------------------------------------------------

TEST(NavCache, RoundTripsAndRefusesDamagedOrForeignFiles) {
  nav::NavGeometry g = Floor().ground().wall().geometry();
  NavBuildSettings s;
  s.tileSize = 64;  // several tiles
  std::string error;
  nav::NavMeshPtr mesh = nav::buildNavMesh(g, s, error);
  ASSERT_TRUE(mesh) << error;
  // The key covers the geometry and the settings, so a cache is accepted only for the input it was
  // built from.
  const uint64_t key = nav::navGeometryKey(g, s);
  const std::vector<unsigned char> bytes = nav::writeNavCache(*mesh, key);

  nav::NavMeshPtr back = nav::readNavCache(bytes, key, error);
  ASSERT_TRUE(back) << error;
  // Counts over all tile slots; a slot without a header is empty and is skipped.
  auto polys = [](const dtNavMesh& m) {
    int n = 0;
    for (int i = 0; i < m.getMaxTiles(); ++i)
      if (const dtMeshTile* t = m.getTile(i); t && t->header) n += t->header->polyCount;
    return n;
  };
  EXPECT_EQ(polys(*back), polys(*mesh));

  // Other settings or geometry make another key.
  NavBuildSettings other = s;
  other.agentRadius = 0.5f;
  EXPECT_NE(nav::navGeometryKey(g, other), key);
  // A shift of one vertex by 0.01 is enough for another key. `g` no longer matches `mesh` from
  // here on, but `key` was taken before.
  g.verts[0] += 0.01f;
  EXPECT_NE(nav::navGeometryKey(g, s), key);

  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    uint64_t key;
    const char* message;
  };
  std::vector<unsigned char> flipped = bytes;
  // One bit in the middle of the file is changed, and the length stays the same.
  flipped[bytes.size() / 2] ^= 0x40;
  // The first third keeps the start of the file intact, so it is recognised as a cache and then
  // refused by the checksum.
  std::vector<unsigned char> truncated(bytes.begin(), bytes.begin() + long(bytes.size() / 3));
  const std::vector<Case> cases{
      {"a flipped bit", flipped, key, "checksum"},
      {"cut short", truncated, key, "checksum"},
      {"another scene's geometry", bytes, key + 1, "other geometry"},
      {"not a cache",
       {'{', '}', '\n', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       key,
       "not a navigation cache"},
      {"empty", {}, key, "not a navigation cache"},
  };
  for (const Case& c : cases) {
    // Names the case in the output, as the checks are the same for all of them.
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(nav::readNavCache(c.bytes, c.key, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(NavCache, RefusesTilesWhoseIndicesPointOutsideThemEvenWithAGoodChecksum) {
  // Detour trusts tile data; a cache must be checked before it is handed over.
  nav::NavGeometry g = Floor().ground().wall().geometry();
  std::string error;
  nav::NavMeshPtr mesh = nav::buildNavMesh(g, {}, error);
  ASSERT_TRUE(mesh) << error;
  // The key 1 is arbitrary, but the readNavCache calls below must pass the same one, or they would
  // fail for the key and not for the damage.
  const std::vector<unsigned char> good = nav::writeNavCache(*mesh, 1);

  // File header: magic 8, version 4, key 8, origin 12, tile size 8, limits 8, count 4; then
  // the first tile's byte count and its bytes.
  const size_t tile = 8 + 4 + 8 + 12 + 8 + 8 + 4 + 4;
  dtMeshHeader h;
  // Copied out rather than read through a cast pointer, because the bytes need not be aligned for
  // the struct.
  std::memcpy(&h, &good[tile], sizeof(h));
  // The sections damaged below must not be empty, or the writes would land in whatever data
  // follows.
  ASSERT_GT(h.polyCount, 0);
  ASSERT_GT(h.bvNodeCount, 0);
  // Detour lays a tile out as header, vertices, polygons, links, detail meshes, detail vertices,
  // detail triangles and search tree, each padded to a multiple of 4. A vertex is three floats, 12
  // bytes. The offsets below step over these sections in that order.
  const size_t polys = tile + dtAlign4(sizeof(dtMeshHeader)) + dtAlign4(12 * size_t(h.vertCount));
  const size_t details = polys + dtAlign4(sizeof(dtPoly) * size_t(h.polyCount)) +
                         dtAlign4(sizeof(dtLink) * size_t(h.maxLinkCount));
  const size_t bv = details + dtAlign4(sizeof(dtPolyDetail) * size_t(h.detailMeshCount)) +
                    dtAlign4(12 * size_t(h.detailVertCount)) + dtAlign4(4 * size_t(h.detailTriCount));
  auto reseal = [](std::vector<unsigned char>& b) {  // FNV-1a 64 over all but the last 8 bytes
    uint64_t x = 1469598103934665603ull;
    // The byte is mixed in before the multiplication, and the product is meant to wrap at 64 bits.
    // The order and both constants must match what the cache writer does.
    for (size_t i = 0; i + 8 < b.size(); ++i) x = (x ^ b[i]) * 1099511628211ull;
    std::memcpy(&b[b.size() - 8], &x, 8);
  };
  // The bytes of a value written over the cache (16-bit indices, 32-bit ints, floats).
  auto bytesOf = [](auto v) {
    // The argument's type decides how many bytes are overwritten. The u16 casts below matter: a
    // plain int would write 4 bytes and spill into the next field.
    std::vector<unsigned char> b(sizeof(v));
    std::memcpy(b.data(), &v, sizeof(v));
    return b;
  };
  struct Case {
    const char* what;
    // Offset into the whole file where `value` is written; for tile data it points at the first
    // polygon, tree node, detail mesh or vertex.
    size_t at;
    std::vector<unsigned char> value;
    const char* message;
  };
  using u16 = unsigned short;
  const Case cases[] = {
      {"a corner beyond the vertices", polys + offsetof(dtPoly, verts), bytesOf(u16(60000)),
       "vertex or neighbour"},
      {"a neighbour beyond the polygons", polys + offsetof(dtPoly, neis), bytesOf(u16(0x7000)),
       "vertex or neighbour"},
      {"a search-tree leaf beyond the polygons", bv + offsetof(dtBVNode, i), bytesOf(u16(30000)),
       "search tree"},
      // Its negation overflows.
      {"a search-tree skip of the most negative int", bv + offsetof(dtBVNode, i),
       bytesOf(std::numeric_limits<int32_t>::min()), "search tree"},
      // Nearest-point queries on such a polygon read through a null edge inside Detour, and so
      // they do where every squared distance overflows.
      {"a polygon with no surface triangles", details + offsetof(dtPolyDetail, triCount), bytesOf(u16(0)),
       "no edge on its boundary"},
      {"an origin far out", 8 + 4 + 8, bytesOf(-4.8e29f), "impossible mesh parameters"},
      {"a corner that is not a number", tile + dtAlign4(sizeof(dtMeshHeader)), bytesOf(std::nanf("")),
       "coordinates"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy per case, so each file carries exactly one wrong value.
    std::vector<unsigned char> bad = good;
    std::memcpy(&bad[c.at], c.value.data(), c.value.size());
    // With the checksum made right again, the refusal has to come from the checks on the content,
    // as the expected message confirms.
    reseal(bad);
    EXPECT_FALSE(nav::readNavCache(bad, 1, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::vector<unsigned char> same = good;
  reseal(same);
  EXPECT_TRUE(nav::readNavCache(same, 1, error)) << error;  // the resealing itself is sound
}
