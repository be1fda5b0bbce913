// NavAgent and the crowd that moves the agents; NavSettings; registration.
//
// [SECTION] Crowd      capacity, placing and removing agents, destinations
// [SECTION] Step       one frame: outside moves, parameters, the crowd, transforms, arrival
// [SECTION] Component  NavAgent's public operations
// [SECTION] Settings   NavSettings, registration
#include <DetourCommon.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/log.h"
#include "platform/nav/nav_impl.h"

namespace qv {

namespace {

/// Closer than this to the end of its path, an agent has arrived (with stoppingDistance 0).
constexpr float kArriveDistance = 0.05f;
/// Slowing down starts this many radii before the end (as the crowd does).
constexpr float kBrakeRadii = 2.0f;
/// A transform moved by more than this since the agent wrote it was moved from outside.
constexpr float kTeleportDistance = 1e-3f;

Vec3 toVec(const float* p) {
  return Vec3(p[0], p[1], p[2]);
}

/// Length of the straight path from `from` through the crowd agent's corners; `toEnd` tells
/// whether the last corner is the end of the whole path.
float cornerLength(const dtCrowdAgent& ag, bool& toEnd) {
  float len = 0.0f;
  const float* prev = ag.npos;
  for (int i = 0; i < ag.ncorners; ++i) {
    len += dtVdist(prev, &ag.cornerVerts[i * 3]);
    prev = &ag.cornerVerts[i * 3];
  }
  toEnd = ag.ncorners == 0 || (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END);
  if (ag.ncorners == 0) len = dtVdist(ag.npos, ag.corridor.getTarget());
  return len;
}

/// Brings a crowd agent to a halt and keeps it there. (A reset request alone leaves the
/// crowd steering with the last desired velocity.) `instantly` also drops its speed now.
void halt(dtCrowd& crowd, int idx, bool instantly) {
  const float zero[3] = {0, 0, 0};
  crowd.requestMoveVelocity(idx, zero);
  if (instantly) {
    dtCrowdAgent* ag = crowd.getEditableAgent(idx);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
  }
}

bool pending(unsigned char state) {
  return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

// ============================================================================================
// [SECTION] Crowd
// ============================================================================================

void NavWorld::Impl::makeCrowd(int capacity) {
  crowd.reset(dtAllocCrowd());
  crowdCapacity = 0;
  // The largest radius bounds the crowd's neighbour grid and placement search.
  float maxRadius = std::max(settings.agentRadius, 1.0f);
  for (auto& r : agents)
    if (NavAgent* a = r.get()) maxRadius = std::max(maxRadius, a->radius);
  if (!crowd || !crowd->init(capacity, maxRadius * 2.0f, mesh.get())) {
    logError("navigation: could not set up the crowd for ", capacity, " agents");
    crowd.reset();
    return;
  }
  crowdCapacity = capacity;
  crowd->getEditableFilter(0)->setIncludeFlags(nav::kWalkFlag);
  crowd->getEditableFilter(0)->setExcludeFlags(0);
  // Avoidance is the dear part of a crowd step. One coarse adaptive ring keeps 200 walkers
  // well under a millisecond on a phone and still steers them around each other.
  dtObstacleAvoidanceParams ap = *crowd->getObstacleAvoidanceParams(0);
  ap.velBias = 0.5f;
  ap.adaptiveDivs = 5;
  ap.adaptiveRings = 2;
  ap.adaptiveDepth = 1;
  crowd->setObstacleAvoidanceParams(0, &ap);
}

void NavWorld::Impl::fillParams(const NavAgent& a, dtCrowdAgentParams& p) const {
  std::memset(&p, 0, sizeof(p));
  p.radius = std::max(0.01f, a.radius);
  p.height = std::max(0.01f, a.height);
  p.maxAcceleration = std::max(0.0f, a.acceleration);
  p.maxSpeed = std::max(0.0f, a.speed);
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.separationWeight = 2.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                  DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
}

bool NavWorld::Impl::place(NavAgent& a, const Vec3& at) {
  if (!crowd) return false;
  NavHit hit;
  if (!nearest(at, kAgentSnapDistance, hit)) {
    if (!a.warnedOffMesh_) {
      logWarning("NavAgent on '", a.object()->name(), "': no navigable point within ", kAgentSnapDistance,
                 " units of (", at.x, ", ", at.y, ", ", at.z, "); it stays where it is");
      a.warnedOffMesh_ = true;
    }
    return false;
  }
  dtCrowdAgentParams params;
  fillParams(a, params);
  int idx = crowd->addAgent(&hit.position.x, &params);
  if (idx < 0) {
    // Full: a crowd cannot grow in place, so make a bigger one and put everyone back.
    std::vector<std::pair<NavAgent*, Vec3>> back;
    for (auto& r : agents)
      if (NavAgent* o = r.get(); o && o->crowdIndex_ >= 0) {
        back.emplace_back(o, toVec(crowd->getAgent(o->crowdIndex_)->npos));
        o->crowdIndex_ = -1;
      }
    makeCrowd(std::max(16, crowdCapacity * 2));
    if (!crowd) return false;
    for (auto& [o, p] : back) {
      dtCrowdAgentParams op;
      fillParams(*o, op);
      o->crowdIndex_ = crowd->addAgent(&p.x, &op);
      if (o->crowdIndex_ >= 0 && o->hasDestination_ && !o->arrived_) requestTarget(*o);
    }
    idx = crowd->addAgent(&hit.position.x, &params);
    if (idx < 0) return false;
  }
  a.crowdIndex_ = idx;
  a.lastParams_[0] = params.maxSpeed;
  a.lastParams_[1] = params.maxAcceleration;
  a.lastParams_[2] = params.radius;
  a.lastParams_[3] = params.height;
  a.stoppedApplied_ = false;
  a.lastWritten_ = hit.position;
  a.transform().setPosition(hit.position + Vec3(0, a.baseOffset, 0));
  if (a.hasDestination_ && (!a.arrived_ || a.requestPending_)) requestTarget(a);
  a.requestPending_ = false;
  return true;
}

void NavWorld::Impl::unplace(NavAgent& a) {
  if (crowd && a.crowdIndex_ >= 0) crowd->removeAgent(a.crowdIndex_);
  a.crowdIndex_ = -1;
  a.coasting_ = false;
}

bool NavWorld::Impl::requestTarget(NavAgent& a) {
  if (!crowd || a.crowdIndex_ < 0) return false;
  a.arrived_ = false;
  a.coasting_ = false;
  Vec3 p;
  dtPolyRef ref = 0;
  if (!nearestInBox(a.destination_, kDestinationSearch, p, ref)) {
    halt(*crowd, a.crowdIndex_, false);
    a.requestOk_ = false;
    return false;
  }
  a.navTarget_ = p;
  a.requestOk_ = crowd->requestMoveTarget(a.crowdIndex_, ref, &p.x);
  a.stoppedApplied_ = false;
  return a.requestOk_;
}

float NavWorld::Impl::remaining(const NavAgent& a) const {
  if (!a.hasDestination_ || a.arrived_) return 0.0f;
  constexpr float inf = std::numeric_limits<float>::infinity();
  if (!crowd || a.crowdIndex_ < 0 || !a.requestOk_) return inf;
  const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex_);
  if (pending(ag->targetState) || ag->targetState == DT_CROWDAGENT_TARGET_FAILED) return inf;
  if (a.coasting_) return distance(toVec(ag->npos), a.coastTarget_);
  const dtPathCorridor& c = ag->corridor;
  if (c.getPathCount() == 0) return distance(toVec(ag->npos), a.navTarget_);
  constexpr int kMax = 64;
  float pts[kMax * 3];
  int n = 0;
  query->findStraightPath(ag->npos, c.getTarget(), c.getPath(), c.getPathCount(), pts, nullptr, nullptr, &n,
                          kMax);
  float len = 0.0f;
  const float* prev = ag->npos;
  for (int i = 0; i < n; ++i) {
    len += dtVdist(prev, &pts[i * 3]);
    prev = &pts[i * 3];
  }
  if (n == kMax) len += dtVdist(prev, c.getTarget());  // more corners than we read
  return len;
}

// ============================================================================================
// [SECTION] Step
// ============================================================================================

void NavWorld::Impl::interpolate(float alpha) {
  if (!crowd) return;
  for (auto& r : agents) {
    NavAgent* a = r.get();
    if (!a || a->crowdIndex_ < 0 || a->stepFromStep_ != steps) continue;  // placed since: as it is
    const Vec3 pos = glm::mix(a->stepFrom_, toVec(crowd->getAgent(a->crowdIndex_)->npos), alpha);
    a->transform().setPosition(pos + Vec3(0, a->baseOffset, 0));
    a->lastWritten_ = pos;
  }
}

void NavWorld::Impl::step(float dt) {
  // Forget agents whose components went without saying so.
  std::erase_if(agents, [](const Ref<NavAgent>& r) { return !r.valid(); });
  if (!crowd) return;

  for (auto& r : agents) {
    NavAgent& a = *r.get();
    if (a.crowdIndex_ < 0) continue;
    // Game code moved the object (a spawner, a script seating a walker): teleport.
    const Vec3 feet = a.transform().position() - Vec3(0, a.baseOffset, 0);
    if (distance(feet, a.lastWritten_) > kTeleportDistance) {
      NavHit hit;
      if (nearest(feet, kAgentSnapDistance, hit)) {
        unplace(a);
        place(a, feet);
        if (a.crowdIndex_ < 0) continue;
      } else {
        a.lastWritten_ = feet;  // off the mesh: leave the object where it was put
      }
    }
    // Fields changed by game code since the last frame.
    dtCrowdAgentParams p;
    fillParams(a, p);
    // Braking: the crowd only slows down in the last two radii of its path; to stop at
    // stoppingDistance, cap the speed so the agent can still brake in the distance left.
    if (a.autoBraking && a.hasDestination_ && !a.arrived_ && !a.isStopped) {
      const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex_);
      bool toEnd = false;
      const float left = ag->targetState == DT_CROWDAGENT_TARGET_VALID ? cornerLength(*ag, toEnd) : 0.0f;
      if (toEnd && a.stoppingDistance > 0.0f)
        p.maxSpeed = std::min(
            p.maxSpeed, std::sqrt(2.0f * p.maxAcceleration * std::max(0.0f, left - a.stoppingDistance)));
    }
    if (std::fabs(p.maxSpeed - a.lastParams_[0]) > 1e-4f || p.maxAcceleration != a.lastParams_[1] ||
        p.radius != a.lastParams_[2] || p.height != a.lastParams_[3]) {
      crowd->updateAgentParameters(a.crowdIndex_, &p);
      a.lastParams_[0] = p.maxSpeed;
      a.lastParams_[1] = p.maxAcceleration;
      a.lastParams_[2] = p.radius;
      a.lastParams_[3] = p.height;
    }
    // Held: brake to a stop, keeping the destination for when it is let go.
    if (a.isStopped && !a.stoppedApplied_) {
      halt(*crowd, a.crowdIndex_, false);
      a.stoppedApplied_ = true;
      a.coasting_ = false;
    } else if (!a.isStopped && a.stoppedApplied_) {
      a.stoppedApplied_ = false;
      if (a.hasDestination_ && !a.arrived_) requestTarget(a);
    }
    // Without braking, cover the last stretch at full speed in a straight line (the crowd
    // itself always slows down there).
    if (!a.autoBraking && !a.isStopped && !a.coasting_ && a.hasDestination_ && !a.arrived_) {
      const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex_);
      bool toEnd = false;
      if (ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
          cornerLength(*ag, toEnd) < kBrakeRadii * p.radius && toEnd) {
        a.coastTarget_ = ag->ncorners > 0 ? toVec(&ag->cornerVerts[(ag->ncorners - 1) * 3])
                                          : toVec(ag->corridor.getTarget());
        const Vec3 dir = normalizeOrZero(a.coastTarget_ - toVec(ag->npos)) * p.maxSpeed;
        crowd->requestMoveVelocity(a.crowdIndex_, &dir.x);
        a.coasting_ = true;
      }
    }
  }

  ++steps;
  for (auto& r : agents) {
    NavAgent& a = *r.get();
    if (a.crowdIndex_ < 0) continue;
    a.stepFrom_ = toVec(crowd->getAgent(a.crowdIndex_)->npos);
    a.stepFromStep_ = steps;
  }
  if (dt > 0.0f) crowd->update(dt, nullptr);

  for (auto& r : agents) {
    NavAgent& a = *r.get();
    if (a.crowdIndex_ < 0) continue;
    const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex_);
    const Vec3 pos = toVec(ag->npos);
    Transform& t = a.transform();
    t.setPosition(pos + Vec3(0, a.baseOffset, 0));
    a.lastWritten_ = pos;

    // Face the way it walks, turning at most angularSpeed.
    const Vec3 flat(ag->vel[0], 0.0f, ag->vel[2]);
    if (dt > 0.0f && glm::dot(flat, flat) > 1e-4f && a.angularSpeed > 0.0f) {
      const Quat want = lookRotation(flat);
      const Quat now = t.rotation();
      const float angle = angleBetween(now, want);
      const float maxTurn = a.angularSpeed * dt;
      t.setRotation(angle <= maxTurn ? want : slerp(now, want, maxTurn / angle));
    }

    // Arrival.
    if (!a.hasDestination_ || a.arrived_ || a.isStopped) continue;
    const float stopAt = std::max(a.stoppingDistance, kArriveDistance);
    if (a.coasting_) {
      const Vec3 toGoal = a.coastTarget_ - pos;
      const float left = glm::length(Vec3(toGoal.x, 0.0f, toGoal.z));
      const float frameStep = std::max(0.0f, a.speed) * dt;
      if (left <= std::max(stopAt, frameStep) || glm::dot(toGoal, Vec3(ag->vel[0], 0, ag->vel[2])) <= 0.0f) {
        halt(*crowd, a.crowdIndex_, true);
        a.arrived_ = true;
        a.coasting_ = false;
      }
      continue;
    }
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
    bool toEnd = false;
    const float left = cornerLength(*ag, toEnd);
    // An end on the mesh's rim (a partial path, a goal by a wall) is out of reach: the crowd
    // keeps a radius from the rim. Standing still within that radius of it is arriving too.
    const float speedNow = glm::length(Vec3(ag->vel[0], 0.0f, ag->vel[2]));
    const bool blocked = left <= ag->params.radius + 0.1f && speedNow < 0.25f;
    if (toEnd && (left <= stopAt || blocked)) {
      halt(*crowd, a.crowdIndex_, true);
      a.arrived_ = true;
    }
  }
}

// ============================================================================================
// [SECTION] Component
// ============================================================================================

void NavWorld::attach(NavAgent* a) {
  a->world_ = this;
  impl_->agents.emplace_back(a);
  if (impl_->crowd) impl_->place(*a, a->transform().position() - Vec3(0, a->baseOffset, 0));
}

void NavWorld::detach(NavAgent* a) {
  impl_->unplace(*a);
  std::erase_if(impl_->agents, [a](const Ref<NavAgent>& r) { return r.get() == a || !r.valid(); });
  a->world_ = nullptr;
}

NavAgent::~NavAgent() {
  if (world_) world_->detach(this);
}

void NavAgent::describe(Describer& d) {
  Component::describe(d);
  d.field("speed", speed);
  d.field("angularSpeed", angularSpeed);
  d.field("acceleration", acceleration);
  d.field("stoppingDistance", stoppingDistance);
  d.field("radius", radius);
  d.field("height", height);
  d.field("baseOffset", baseOffset);
  d.field("autoBraking", autoBraking);
  d.field("isStopped", isStopped);
  d.method("ResetPath", &NavAgent::resetPath);
}

void NavAgent::onEnable() {
  Engine* engine = Engine::tryGet();
  NavWorld* w = engine ? engine->module<NavWorld>() : nullptr;
  if (!w) {
    if (!warnedOffMesh_) {
      logWarning("NavAgent on '", object()->name(), "': no navigation module; the agent stays still");
      warnedOffMesh_ = true;
    }
    return;
  }
  if (world_ != w) {
    if (world_) world_->detach(this);
    w->attach(this);
  }
}

void NavAgent::onDisable() {
  if (world_) world_->detach(this);
  // A disabled agent forgets its path; enabling it again starts from where it stands.
  hasDestination_ = false;
  requestPending_ = false;
  arrived_ = false;
  coasting_ = false;
}

void NavAgent::onRemove() {
  if (world_) world_->detach(this);
}

bool NavAgent::setDestination(const Vec3& target) {
  if (!std::isfinite(target.x + target.y + target.z)) {
    logWarning("NavAgent on '", object()->name(), "': destination is not a finite point; ignored");
    return false;
  }
  const Vec3 previous = destination_;
  const bool had = hasDestination_;
  destination_ = target;
  hasDestination_ = true;
  if (!world_ || crowdIndex_ < 0) {
    requestPending_ = true;
    return false;
  }
  // Scripts ask every frame; re-plan only when the point really moved. A far goal may drift
  // more before the path is searched again (the path's end is re-aimed when it is near).
  if (had && requestOk_) {
    const float fromAgent = distance(transform().position(), target);
    if (distance(previous, target) <= 0.1f + 0.05f * fromAgent) {
      destination_ = previous;
      return true;
    }
  }
  return world_->impl_->requestTarget(*this);
}

Vec3 NavAgent::destination() const {
  return hasDestination_ ? destination_ : transform().position();
}

void NavAgent::resetPath() {
  hasDestination_ = false;
  requestPending_ = false;
  arrived_ = false;
  coasting_ = false;
  if (world_ && world_->impl_->crowd && crowdIndex_ >= 0) halt(*world_->impl_->crowd, crowdIndex_, false);
}

float NavAgent::remainingDistance() const {
  if (!world_) return hasDestination_ ? std::numeric_limits<float>::infinity() : 0.0f;
  return world_->impl_->remaining(*this);
}

bool NavAgent::hasPath() const {
  if (!world_ || crowdIndex_ < 0 || !hasDestination_ || arrived_ || !requestOk_) return false;
  const dtCrowdAgent* ag = world_->impl_->crowd->getAgent(crowdIndex_);
  return ag->targetState == DT_CROWDAGENT_TARGET_VALID || ag->targetState == DT_CROWDAGENT_TARGET_VELOCITY;
}

bool NavAgent::pathPending() const {
  if (!hasDestination_ || arrived_) return false;
  if (!world_ || crowdIndex_ < 0) return requestPending_;
  return pending(world_->impl_->crowd->getAgent(crowdIndex_)->targetState);
}

bool NavAgent::isOnNavMesh() const {
  return world_ && crowdIndex_ >= 0;
}

Vec3 NavAgent::velocity() const {
  if (!isOnNavMesh()) return Vec3(0.0f);
  return toVec(world_->impl_->crowd->getAgent(crowdIndex_)->vel);
}

bool NavAgent::warp(const Vec3& position) {
  if (!isOnNavMesh()) return false;
  NavWorld::Impl& w = *world_->impl_;
  NavHit hit;
  if (!w.nearest(position, NavWorld::kAgentSnapDistance, hit)) return false;
  w.unplace(*this);
  return w.place(*this, hit.position);
}

// ============================================================================================
// [SECTION] Settings
// ============================================================================================

void NavSettings::describe(Describer& d) {
  Component::describe(d);
  d.field("agentRadius", agentRadius);
  d.field("agentHeight", agentHeight);
  d.field("maxClimb", maxClimb);
  d.field("maxSlope", maxSlope);
  d.field("cellSize", cellSize);
  d.field("cellHeight", cellHeight);
  d.field("tileSize", tileSize);
  d.field("layerMask", layerMask);
}

NavBuildSettings NavSettings::buildSettings() const {
  NavBuildSettings s;
  s.agentRadius = agentRadius;
  s.agentHeight = agentHeight;
  s.maxClimb = maxClimb;
  s.maxSlope = maxSlope;
  s.cellSize = cellSize;
  s.cellHeight = cellHeight;
  s.tileSize = tileSize;
  return s;
}

void registerNavTypes() {
  auto& reg = TypeRegistry::instance();
  reg.add<NavAgent>();
  reg.add<NavSettings>();
  reg.add<NavIgnore>();
}

}  // namespace qv
