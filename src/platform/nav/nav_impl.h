#pragma once
// Inside the nav module only: the state behind NavWorld, shared by the world and agent files.
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <vector>

#include "platform/nav/navmesh_build.h"

namespace qv {

class Scene;

namespace nav {
struct QueryFree {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdFree {
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

/// The walkable static geometry of a scene (see NavWorld for the rules), appended to `out`.
void gatherSceneGeometry(const Scene& scene, int layerMask, NavGeometry& out);
}  // namespace nav

struct NavWorld::Impl {
  NavWorldConfig config;
  NavBuildSettings settings;
  nav::NavMeshPtr mesh;
  std::unique_ptr<dtNavMeshQuery, nav::QueryFree> query;
  std::unique_ptr<dtCrowd, nav::CrowdFree> crowd;
  int crowdCapacity = 0;
  dtQueryFilter filter;
  /// Enabled agents, placed on the mesh or waiting for one.
  std::vector<Ref<NavAgent>> agents;
  bool fromCache = false;
  /// Fixed step rate: game time not yet stepped, and crowd steps run so far.
  double pendingTime = 0.0;
  uint64_t steps = 0;

  // ---- mesh ----
  void install(nav::NavMeshPtr newMesh, const NavBuildSettings& s);
  void drop();
  bool nearest(const Vec3& p, float maxDistance, NavHit& out, dtPolyRef* ref = nullptr) const;
  /// Nearest polygon in a box of half size `half` (cheaper than the sphere test).
  bool nearestInBox(const Vec3& p, float half, Vec3& outPoint, dtPolyRef& outRef) const;

  // ---- agents (nav_agent.cpp) ----
  void makeCrowd(int capacity);
  /// Puts an attached agent on the mesh at the navigable point nearest `at`. False (logged
  /// once per agent) when there is none.
  bool place(NavAgent& a, const Vec3& at);
  void unplace(NavAgent& a);
  /// Sends the agent's destination to the crowd.
  bool requestTarget(NavAgent& a);
  void fillParams(const NavAgent& a, dtCrowdAgentParams& p) const;
  void step(float dt);
  /// Places each walker stepped in the last step at `alpha` (0..1) of the way from its pose
  /// before that step to its pose after it.
  void interpolate(float alpha);
  /// Length of the agent's path left (see NavAgent::remainingDistance).
  float remaining(const NavAgent& a) const;
};

}  // namespace qv
