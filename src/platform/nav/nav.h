#pragma once
/// Navigation: a walkable mesh cut from the scene's static geometry, agents that walk on it
/// around buildings and each other, and nearest-point and random-point queries.
///
/// [SECTION] Settings     how the mesh is cut (units, defaults, limits)
/// [SECTION] NavWorld     the module: building, queries, driving the agents each frame
/// [SECTION] Components   NavAgent, NavSettings, NavIgnore
///
/// The frame: game components set destinations in their frame hooks; NavWorld::update (after
/// the frame hooks) steps every agent and writes its object's position and rotation, so late
/// hooks (cameras, animation) see where the walkers are this frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace qv {

class NavAgent;

// ============================================================================================
// [SECTION] Settings
// ============================================================================================

/// How the navigation mesh is cut from the geometry. Lengths in world units.
struct NavBuildSettings {
  /// Clearance kept from walls and edges. Default 0.4; > 0.
  float agentRadius = 0.4f;
  /// Headroom an agent needs under overhangs. Default 2; > 0.
  float agentHeight = 2.0f;
  /// Tallest step an agent walks up (kerbs, stairs). Default 0.4; >= 0.
  float maxClimb = 0.4f;
  /// Steepest walkable slope, degrees. Default 45; 0..89.
  float maxSlope = 45.0f;
  /// Horizontal voxel size; about half the radius. Smaller is finer and slower to build.
  /// Default 0.2; > 0.
  float cellSize = 0.2f;
  /// Vertical voxel size. Default 0.1; > 0. Geometry taller than 8000 cells is clipped.
  float cellHeight = 0.1f;
  /// Edge of one tile, in cells. Default 128 (25.6 units); 16..1024.
  int tileSize = 128;
  /// Walkable islands smaller than this many square units are dropped. Default 2; >= 0.
  float minRegionArea = 2.0f;
  /// Longest polygon edge along a wall. Default 12 units; 0 leaves edges unlimited.
  float maxEdgeLength = 12.0f;
  /// How far a simplified wall outline may stray from the voxels, in cells. Default 1.3.
  float maxSimplificationError = 1.3f;
  /// Spacing of the height samples of the surface detail, in cells. Default 6; 0 disables.
  float detailSampleDistance = 6.0f;
  /// Largest height error of the surface detail, in cell heights. Default 1.
  float detailSampleMaxError = 1.0f;

  /// Empty when usable, else what is wrong ("agentRadius must be > 0 (got -1)").
  std::string validate() const;
};

/// Result of a nearest-point query.
struct NavHit {
  /// The navigable point found (on the mesh surface).
  Vec3 position{0.0f};
  /// Straight-line distance from the query point to `position`.
  float distance = 0.0f;
  /// True when a point was found.
  bool hit = false;
};

// ============================================================================================
// [SECTION] NavWorld
// ============================================================================================

/// How the module itself runs.
struct NavWorldConfig {
  /// Keep a binary copy of each scene's mesh beside its file ("<scene>.navcache"), keyed by a
  /// hash of the input geometry and settings, and read it back on the next load. A cache that
  /// is unreadable, corrupt or made from other geometry is ignored and rebuilt.
  bool useCache = true;
  /// Agents the crowd starts with room for; it grows by doubling when more are enabled.
  int initialAgentCapacity = 128;
  /// Crowd steps per second of game time; 0 (the default) steps once every frame. With a rate
  /// the crowd's cost no longer grows with the frame rate: each frame runs the steps that are
  /// due (at most kMaxCrowdStepsPerFrame) and places every walker between its poses of the last
  /// two steps by the time left over, so it still moves smoothly at any frame rate.
  float stepRate = 0.0f;
};

/// The navigation module. Add it with engine.addModule<NavWorld>(); components reach it with
/// Engine::get().module<NavWorld>().
///
/// On every scene load it gathers the scene's walkable static geometry (box and mesh colliders
/// that are not triggers, not moved by a dynamic rigid body, not below a NavIgnore or a
/// NavAgent, and on a layer of NavSettings::layerMask) and builds the mesh with the scene's NavSettings, or
/// the defaults. Agents enabled while no mesh exists wait, and are placed once one is built.
class NavWorld : public EngineModule {
 public:
  /// How far an agent standing off the mesh is moved onto it when placed (warp, enable).
  static constexpr float kAgentSnapDistance = 5.0f;
  /// Half size of the box searched for the navigable point nearest to a destination.
  static constexpr float kDestinationSearch = 10.0f;
  /// Most crowd steps one frame runs with a fixed step rate; the rest of a backlog is dropped.
  static constexpr int kMaxCrowdStepsPerFrame = 4;

  explicit NavWorld(NavWorldConfig config = {});
  ~NavWorld() override;
  NavWorld(const NavWorld&) = delete;
  NavWorld& operator=(const NavWorld&) = delete;

  // ---- Building -----------------------------------------------------------------------------
  /// Builds the mesh from triangles: `verts` in world units, `tris` three indices per triangle
  /// (counter-clockwise seen from above faces up; both windings are accepted). Replaces the
  /// current mesh; placed agents are moved onto the new one. Returns false (with a log line
  /// saying why, and no mesh) on bad input or when nothing is walkable.
  bool build(const std::vector<Vec3>& verts, const std::vector<int>& tris,
             const NavBuildSettings& settings = {});
  /// Builds again from the loaded scene's geometry (after props moved, or from tools).
  bool rebuild();
  /// Drops the mesh; agents stop and wait for the next one.
  void clear();

  bool hasMesh() const;
  /// Settings of the current mesh (the defaults before any build).
  const NavBuildSettings& settings() const;
  /// Polygons of the current mesh over all tiles (0 without a mesh).
  int polygonCount() const;
  /// True when the last build of a scene came from its cache file.
  bool lastBuildFromCache() const;

  // ---- Queries ------------------------------------------------------------------------------
  /// The navigable point nearest to `source` within `maxDistance` (a sphere). Returns false and
  /// sets out.hit = false when there is none or no mesh exists.
  bool samplePosition(const Vec3& source, float maxDistance, NavHit& out) const;
  /// A random navigable point connected to the mesh near `center`, at most `radius` away from
  /// it. Draws from the engine's random source when an engine runs. False when none is found.
  bool randomPointAround(const Vec3& center, float radius, Vec3& out) const;
  /// The corners of the shortest walkable path from `from` to `to` (both moved onto the mesh
  /// within kDestinationSearch), starting at `from` and ending at the reached end. False when
  /// either end is off the mesh. A partial path (the goal is unreachable) ends at the nearest
  /// reachable point and returns true with `partial` set.
  bool findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& outCorners,
                bool* partial = nullptr) const;

  // ---- Agents -------------------------------------------------------------------------------
  /// Agents currently walking on the mesh.
  int activeAgentCount() const;

  // ---- EngineModule -------------------------------------------------------------------------
  void frame(Engine& engine) override;
  void sceneUnloading(Engine& engine) override;
  void sceneLoaded(Engine& engine) override;

  struct Impl;

 private:
  friend class NavAgent;
  void attach(NavAgent* agent);
  void detach(NavAgent* agent);

  std::unique_ptr<Impl> impl_;
};

// ============================================================================================
// [SECTION] Components
// ============================================================================================

/// Walks its object over the navigation mesh toward a destination, steering around walls and
/// other agents. Enabling the component puts the agent on the mesh (the nearest point within
/// NavWorld::kAgentSnapDistance; otherwise it logs once and stays where it is); disabling takes
/// it off and forgets its path. Moving the object's transform from outside teleports the agent
/// (so put it on no dynamic rigid body: each physics step would teleport it).
class NavAgent : public Component {
  QV_COMPONENT(NavAgent)
 public:
  ~NavAgent() override;

  /// Top speed, units per second. Default 3.5; 0 stands still.
  float speed = 3.5f;
  /// How fast the object turns toward its motion, degrees per second. Default 120.
  float angularSpeed = 120.0f;
  /// Largest change of velocity, units per second squared. Default 8.
  float acceleration = 8.0f;
  /// The agent stops when the path left is this short. Default 0 (walks to the point).
  float stoppingDistance = 0.0f;
  /// Radius used to keep agents apart, units. Default 0.4.
  float radius = 0.4f;
  /// Height of the agent, units. Default 2.
  float height = 2.0f;
  /// Height of the object's origin above the mesh surface, units. Default 0 (origin at feet).
  float baseOffset = 0.0f;
  /// Slow down when closing in on the destination (else arrive at full speed). Default true.
  bool autoBraking = true;
  /// Holds the agent where it is while set; the destination is kept. Default false.
  bool isStopped = false;

  void describe(Describer& d) override;
  void onEnable() override;
  void onDisable() override;
  void onRemove() override;

  /// Asks for a path to `target` (moved onto the mesh within NavWorld::kDestinationSearch).
  /// Asking again for the same point, or one moved by less than 0.1 units plus 5 % of its
  /// distance from the agent, keeps the current path (scripts ask every frame). False when it is
  /// not on a mesh (disabled, no module, no mesh yet: the destination is kept and walked to
  /// once the agent is placed) or `target` has no navigable point near it.
  bool setDestination(const Vec3& target);
  /// The destination last asked for (the agent's position when none).
  Vec3 destination() const;
  /// Clears the destination; the agent slows to a stop.
  void resetPath();
  /// Length of the path left to walk, units: 0 without a destination or once arrived; +inf
  /// while a path is still being searched or the agent is off the mesh.
  float remainingDistance() const;
  /// True while the agent has a path it is following toward its destination.
  bool hasPath() const;
  /// True while the path to a new destination is still being searched.
  bool pathPending() const;
  /// True when the agent stands on the mesh (enabled, placed).
  bool isOnNavMesh() const;
  /// Current velocity, units per second (zero when not on the mesh).
  Vec3 velocity() const;
  /// Moves the agent to the navigable point nearest `position` (within
  /// NavWorld::kAgentSnapDistance) and keeps walking to its destination. False when the agent
  /// is not enabled on a mesh or no point is near.
  bool warp(const Vec3& position);

 private:
  friend class NavWorld;
  friend struct NavWorld::Impl;
  NavWorld* world_ = nullptr;  // set while attached; the world clears it when it goes
  int crowdIndex_ = -1;        // slot in the crowd, -1 while not placed
  bool hasDestination_ = false;
  bool requestPending_ = false;  // destination to send once placed
  bool requestOk_ = false;       // the crowd took the last destination
  bool arrived_ = false;
  bool stoppedApplied_ = false;  // isStopped has been passed to the crowd
  bool coasting_ = false;        // no braking: the last stretch at full speed
  bool warnedOffMesh_ = false;
  Vec3 destination_{0.0f};                  // as asked for
  Vec3 navTarget_{0.0f};                    // the destination moved onto the mesh
  Vec3 coastTarget_{0.0f};                  // end of the path while coasting
  Vec3 lastWritten_{0.0f};                  // the surface position written to the transform last update
  Vec3 stepFrom_{0.0f};                     // surface position before the last crowd step
  uint64_t stepFromStep_ = 0;               // the crowd step stepFrom_ belongs to
  float lastParams_[4] = {-1, -1, -1, -1};  // speed, acceleration, radius, height as pushed
};

/// Per-scene build settings: put one on any object of the scene. Lengths in world units.
class NavSettings : public Component {
  QV_COMPONENT(NavSettings)
 public:
  float agentRadius = 0.4f;
  float agentHeight = 2.0f;
  float maxClimb = 0.4f;
  /// Degrees.
  float maxSlope = 45.0f;
  float cellSize = 0.2f;
  float cellHeight = 0.1f;
  /// Cells.
  int tileSize = 128;
  /// Layers whose colliders are walkable geometry (bit n = layer n). Default every layer.
  int layerMask = -1;

  void describe(Describer& d) override;
  /// The settings this component asks for (other fields at their defaults).
  NavBuildSettings buildSettings() const;
};

/// Keeps the colliders of its object and everything below it out of the navigation mesh
/// (moving props, vehicles, volumes that are not floor or wall).
class NavIgnore : public Component {
  QV_COMPONENT(NavIgnore)
};

/// Appends the twelve triangles of an axis-aligned box (`center`, full `size`, world units) to
/// a triangle list for NavWorld::build: floors, kerbs, walls and buildings for tools and tests.
void appendBoxTriangles(std::vector<Vec3>& verts, std::vector<int>& tris, const Vec3& center,
                        const Vec3& size);

/// Registers NavAgent, NavSettings and NavIgnore.
void registerNavTypes();

}  // namespace qv
