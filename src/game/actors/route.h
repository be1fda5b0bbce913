#pragma once
/// Hand-placed routes and the objects that follow them.
///
/// A route is a closed loop through the waypoints of an AIWayPoints container: a cubic Bezier
/// segment joins each waypoint to the next (the last to the first), with tangent handles along
/// the bisector of the directions to the next and from the previous waypoint. A BezierMover
/// walks its object along the route at `speed` units per second, measured along the straight
/// line from where it stands, by bisection over the spline parameter. The waypoints are read
/// live every frame, so moving one bends the route at once.
#include <vector>

#include "platform/core/object.h"

namespace qv::game {

/// The waypoints of one route, on the route's container object.
class AIWayPoints : public Component {
  QV_COMPONENT(AIWayPoints)
 public:
  /// The route's control points in order; closed (after the last comes the first).
  std::vector<Ref<SceneObject>> waypoints;
  /// Reverse the list once at creation, so the route is travelled the other way round.
  bool check = false;

  void describe(Describer& d) override;
  void onCreate() override;
};

/// Follows the route of `waypointscontainer`'s AIWayPoints, looking along it.
class BezierMover : public Component {
  QV_COMPONENT(BezierMover)
 public:
  /// Object carrying the route's AIWayPoints.
  Ref<SceneObject> waypointscontainer;
  /// Length of the tangent handles, units. Default 1.
  float tangentLengths = 1.0f;
  /// Units per second along the route; 0 stops in place. Default 1.
  float speed = 1.0f;
  /// Spline parameter of the current position: integer part the segment's first waypoint,
  /// fraction the position within it. Only grows; indices wrap round. Survives disabling.
  float time = 0.0f;

  /// The route's point at spline parameter `t` (t >= 0). The object's own position when the
  /// route has no waypoint.
  Vec3 Plot(float t) const;
  /// Cubic Bezier point of four control points at `t`, clamped to [0, 1].
  static Vec3 CubicBezier(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t);
  /// Advances the object by one frame's travel. `progress` has no effect.
  void Move(bool progress);

  /// Waypoints the route has now (0 when the container or its AIWayPoints is missing, or an
  /// entry of the list is empty).
  int waypointCount() const;

  void describe(Describer& d) override;
  void onFrame() override;

 private:
  static constexpr int kHalvings = 14;
  /// The route's waypoint list, or nullptr when the mover cannot follow it (logged once).
  const std::vector<Ref<SceneObject>>* route() const;
  Vec3 plotOn(const std::vector<Ref<SceneObject>>& waypoints, float t) const;
  mutable bool warned_ = false;
};

}  // namespace qv::game
