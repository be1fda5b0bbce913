#include "game/actors/route.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace qv::game {

void AIWayPoints::describe(Describer& d) {
  Component::describe(d);
  d.field("waypoints", waypoints);
  d.field("check", check);
}

void AIWayPoints::onCreate() {
  if (check) std::reverse(waypoints.begin(), waypoints.end());
}

void BezierMover::describe(Describer& d) {
  Component::describe(d);
  d.field("waypointscontainer", waypointscontainer);
  d.field("tangentLengths", tangentLengths);
  d.field("speed", speed);
  d.field("time", time);
}

const std::vector<Ref<SceneObject>>* BezierMover::route() const {
  const char* why = nullptr;
  const AIWayPoints* wp = nullptr;
  if (!waypointscontainer)
    why = "no waypoints container";
  else if (!(wp = waypointscontainer->get<AIWayPoints>()))
    why = "its waypoints container has no AIWayPoints";
  else if (wp->waypoints.empty())
    why = "its route holds no waypoint";
  else if (std::any_of(wp->waypoints.begin(), wp->waypoints.end(), [](auto& w) { return !w; }))
    why = "its route has an empty waypoint";
  if (!why) return &wp->waypoints;
  if (!warned_) {
    logWarning("BezierMover '", object()->name(), "': ", why, "; it stays where it is");
    warned_ = true;
  }
  return nullptr;
}

int BezierMover::waypointCount() const {
  const AIWayPoints* wp = waypointscontainer ? waypointscontainer->get<AIWayPoints>() : nullptr;
  if (!wp) return 0;
  for (auto& w : wp->waypoints)
    if (!w) return 0;
  return int(wp->waypoints.size());
}

Vec3 BezierMover::CubicBezier(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
  t = clamp01(t);
  float u = 1.0f - t;
  return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
}

Vec3 BezierMover::Plot(float t) const {
  const auto* list = route();
  return list ? plotOn(*list, t) : transform().position();
}

Vec3 BezierMover::plotOn(const std::vector<Ref<SceneObject>>& w, float t) const {
  const size_t n = w.size();
  const float fi = std::floor(std::max(t, 0.0f));
  // The segment index wraps in double so a long-running parameter keeps its waypoint.
  const size_t i = size_t(std::fmod(double(fi), double(n)));
  auto P = [&](size_t k) { return w[k % n]->transform().position(); };
  const Vec3 pi = P(i), pi1 = P(i + 1);
  const Vec3 a = normalizeOrZero(pi1 - pi), b = normalizeOrZero(P(n + i - 1) - pi);
  const Vec3 t0 = normalizeOrZero(a - b);
  const Vec3 c = normalizeOrZero(P(i + 2) - pi1), d = normalizeOrZero(P(n + i) - pi1);
  const Vec3 t1 = normalizeOrZero(c - d);
  return CubicBezier(pi, pi + t0 * tangentLengths, pi1 - t1 * tangentLengths, pi1, t - fi);
}

void BezierMover::Move(bool) {
  const auto* list = route();
  if (!list) return;
  Transform& tr = transform();
  const Vec3 here = tr.position();
  const float step = speed * clocks().frameTime;
  const float reach2 = step * step;
  // Standing still (speed 0, or a paused frame) keeps the parameter: the search would settle
  // half its last interval ahead and creep the object along the route.
  if (reach2 <= 0.0f) {
    tr.setPosition(plotOn(*list, time));
    return;
  }
  float lo = time, hi = time + 1.0f;
  // Fourteen halvings bring the interval below the tolerance. The count also bounds the loop
  // once the parameter is so large that float steps exceed the tolerance (about 1024 segments
  // into the run), where the interval could no longer shrink.
  for (int halvings = 0; halvings < kHalvings && hi - lo > 0.0001f; ++halvings) {
    float mid = (lo + hi) * 0.5f;
    Vec3 d = here - plotOn(*list, mid);
    if (glm::dot(d, d) > reach2)
      hi = mid;
    else
      lo = mid;
  }
  time = (lo + hi) * 0.5f;
  const Vec3 at = plotOn(*list, time);
  const Vec3 ahead = plotOn(*list, time + 0.001f) - at;
  tr.setPosition(at);
  if (glm::dot(ahead, ahead) > 1e-12f) tr.setRotation(lookRotation(glm::normalize(ahead), kUp));
}

void BezierMover::onFrame() {
  Move(false);
}

}  // namespace qv::game
