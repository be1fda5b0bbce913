// NavWorld: building the mesh (from triangles, from the scene, from the cache file) and the
// point and path queries. Agents are driven in nav_agent.cpp.
#include <DetourCommon.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/profiler.h"
#include "platform/nav/nav_impl.h"

namespace qv {

namespace {

/// Detour asks for random numbers through a plain function; this points it at a source.
thread_local Random* tRandom = nullptr;
float detourRandom() {
  static Random fallback(7);
  Random& r = tRandom ? *tRandom : fallback;
  // Whole numbers up to 2^24 are exact in a float and dividing by a power of two only shifts the
  // exponent, so nothing rounds here. A finer grid could round a value just below 1 up to 1.
  constexpr int kSteps = 1 << 24;
  return float(r.range(0, kSteps)) / float(kSteps);  // Detour wants [0, 1)
}

/// Nearest point of the polygons handed over by a box query, by straight-line distance.
class NearestPolygon : public dtPolyQuery {
 public:
  // The centre is copied but the query is kept by reference, so the collector must not outlive it.
  NearestPolygon(const dtNavMeshQuery& q, const float* center) : q_(q) { dtVcopy(center_, center); }
  // Detour may hand over the polygons of one query in several batches, so the best match lives in
  // members and carries over from call to call. A polygon whose closest point cannot be computed
  // is passed over.
  void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
    for (int i = 0; i < count; ++i) {
      float p[3];
      if (dtStatusFailed(q_.closestPointOnPoly(refs[i], center_, p, nullptr))) continue;
      const float d2 = dtVdistSqr(p, center_);
      if (d2 < bestD2) {
        bestD2 = d2;
        bestRef = refs[i];
        dtVcopy(best, p);
      }
    }
  }
  float bestD2 = std::numeric_limits<float>::infinity();
  // Stays 0, with bestD2 infinite, when the box held no usable polygon; nearest() tests for that.
  dtPolyRef bestRef = 0;
  float best[3] = {0, 0, 0};

 private:
  const dtNavMeshQuery& q_;
  float center_[3];
};

// Swaps the extension for ".navcache". A dot counts only after the last slash: "maps/town.scene"
// gives "maps/town.navcache", while "maps.v2/town" keeps its folder name whole and gives
// "maps.v2/town.navcache".
std::string cachePathFor(const std::string& scenePath) {
  std::string p = scenePath;
  auto slash = p.find_last_of('/');
  auto dot = p.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.resize(dot);
  return p + ".navcache";
}

}  // namespace

// ============================================================================================
// Mesh
// ============================================================================================

void NavWorld::Impl::install(nav::NavMeshPtr newMesh, const NavBuildSettings& s) {
  // Agents come off the old mesh first: the crowd holds polygon references into it.
  std::vector<NavAgent*> placed;
  // Takes in waiting agents as well as those on the mesh, so a walker that found no ground before
  // gets another try on the new mesh.
  for (auto& r : agents)
    if (NavAgent* a = r.get()) {
      placed.push_back(a);
      unplace(*a);
    }
  // Crowd and query both point into the mesh, so they go before the assignment below frees the old
  // one.
  crowd.reset();
  query.reset();
  mesh = std::move(newMesh);
  settings = s;
  // Without a mesh the agents stay attached with crowdIndex_ -1, and the next install places them.
  if (!mesh) return;
  query.reset(dtAllocNavMeshQuery());
  if (!query || dtStatusFailed(query->init(mesh.get(), 2048))) {
    logError("navigation: could not set up mesh queries");
    query.reset();
    mesh.reset();
    return;
  }
  // crowdCapacity outlives the old crowd, so room gained when place() doubled it is kept: a crowd
  // begun at 16 and grown to 32 is set up again for 32.
  makeCrowd(std::max(crowdCapacity, config.initialAgentCapacity));
  // Subtracting baseOffset turns the object's position into the point at its feet, which place()
  // expects. place() also asks again for a destination not yet reached, so a walk goes on across a
  // mesh change.
  for (NavAgent* a : placed) place(*a, a->transform().position() - Vec3(0, a->baseOffset, 0));
}

void NavWorld::Impl::drop() {
  install(nullptr, settings);
}

// Detour reports success with a zero reference when the box is empty, hence both tests. The
// outputs are untouched on failure, and the limit holds per axis, so a hit may lie farther off
// than `half`.
bool NavWorld::Impl::nearestInBox(const Vec3& p, float half, Vec3& outPoint, dtPolyRef& outRef) const {
  if (!query) return false;
  const float ext[3] = {half, half, half};
  float pt[3];
  dtPolyRef ref = 0;
  if (dtStatusFailed(query->findNearestPoly(&p.x, ext, &filter, &ref, pt)) || !ref) return false;
  outPoint = Vec3(pt[0], pt[1], pt[2]);
  outRef = ref;
  return true;
}

// Clears `out` first, so a failed search leaves no stale hit; `ref` is written only on success.
// The negated comparison also turns away a NaN distance, and one NaN or infinite coordinate makes
// the sum non-finite.
bool NavWorld::Impl::nearest(const Vec3& p, float maxDistance, NavHit& out, dtPolyRef* ref) const {
  out = NavHit{};
  if (!query || !(maxDistance >= 0.0f) || !std::isfinite(p.x + p.y + p.z)) return false;
  const float ext[3] = {maxDistance, maxDistance, maxDistance};
  NearestPolygon q(*query, &p.x);
  query->queryPolygons(&p.x, ext, &filter, &q);
  // The box reaches past the sphere at its corners. With maxDistance 2, a point off by 1.5 on each
  // axis is in the box, but its squared distance 6.75 exceeds 4 and it is rejected.
  if (!q.bestRef || q.bestD2 > maxDistance * maxDistance) return false;
  out.position = Vec3(q.best[0], q.best[1], q.best[2]);
  out.distance = std::sqrt(q.bestD2);
  out.hit = true;
  if (ref) *ref = q.bestRef;
  return true;
}

// ============================================================================================
// NavWorld
// ============================================================================================

NavWorld::NavWorld(NavWorldConfig config) : impl_(std::make_unique<Impl>()) {
  impl_->config = config;
  impl_->filter.setIncludeFlags(nav::kWalkFlag);
  impl_->filter.setExcludeFlags(0);
}

NavWorld::~NavWorld() {
  // Agents may outlive the module (an engine torn down in another order): cut them loose.
  for (auto& r : impl_->agents)
    if (NavAgent* a = r.get()) {
      // With world_ null, the agent's destructor and onDisable skip detach() and do not touch the
      // freed world.
      a->world_ = nullptr;
      a->crowdIndex_ = -1;
    }
  impl_->agents.clear();
  impl_->crowd.reset();
  impl_->query.reset();
  impl_->mesh.reset();
}

bool NavWorld::build(const std::vector<Vec3>& verts, const std::vector<int>& tris,
                     const NavBuildSettings& settings) {
  nav::NavGeometry g;
  g.verts.reserve(verts.size() * 3);
  for (const Vec3& v : verts) g.verts.insert(g.verts.end(), {v.x, v.y, v.z});
  g.tris = tris;
  std::string error;
  nav::NavMeshPtr m = nav::buildNavMesh(g, settings, error);
  impl_->fromCache = false;
  if (!m) {
    logWarning("navigation: no mesh built: ", error);
    // A failed build also removes the previous mesh, and the agents come off it.
    impl_->install(nullptr, settings);
    return false;
  }
  impl_->install(std::move(m), settings);
  // install() drops the mesh again if its query cannot be set up, so a built mesh alone does not
  // mean success.
  return hasMesh();
}

// Gathers the scene's geometry, tries the cache, and builds only if that gives no usable mesh.
// Without an engine the old mesh stays; empty geometry or a failed build removes it.
bool NavWorld::rebuild() {
  Engine* engine = Engine::tryGet();
  if (!engine) {
    logWarning("navigation: rebuild() needs a running engine; the mesh is unchanged");
    return false;
  }
  Scene& scene = engine->scene();
  NavBuildSettings s;
  // All bits set: without a NavSettings in the scene, colliders on every layer pass the mask test.
  int layerMask = -1;
  if (NavSettings* ns = scene.first<NavSettings>()) {
    s = ns->buildSettings();
    layerMask = ns->layerMask;
  }
  nav::NavGeometry g;
  nav::gatherSceneGeometry(scene, layerMask, g);
  const std::string sceneLabel = scene.path().empty() ? "the scene" : "'" + scene.path() + "'";
  impl_->fromCache = false;
  if (g.tris.empty()) {
    // A menu or loading scene has nothing to walk on: that is normal, not worth a warning.
    impl_->install(nullptr, s);
    return false;
  }

  // Reading and writing the cache share this key, so geometry and settings must not change between
  // here and the build.
  const uint64_t key = nav::navGeometryKey(g, s);
  // A scene without a path leaves this empty, which skips both the reading and the writing of a
  // cache.
  const std::string cacheRel = scene.path().empty() ? std::string() : cachePathFor(scene.path());
  if (impl_->config.useCache && !cacheRel.empty() && assetExists(cacheRel)) {
    std::string readError;
    if (auto bytes = readAssetBytes(cacheRel, &readError)) {
      std::string why;
      if (nav::NavMeshPtr m = nav::readNavCache(*bytes, key, why)) {
        impl_->install(std::move(m), s);
        impl_->fromCache = hasMesh();
        // If the query could not be set up for the cached mesh, control falls through to a full
        // build.
        if (impl_->fromCache) return true;
      } else {
        logInfo("navigation: cache '", cacheRel, "' not used (", why, "); building the mesh again");
      }
    } else {
      logWarning("navigation: cannot read cache: ", readError);
    }
  }

  std::string error;
  nav::NavMeshPtr m = nav::buildNavMesh(g, s, error);
  if (!m) {
    logWarning("navigation: no mesh for ", sceneLabel, ": ", error);
    impl_->install(nullptr, s);
    return false;
  }
  if (impl_->config.useCache && !cacheRel.empty()) {
    // Written beside the scene; on a phone the packaged folder is read-only, and the cache
    // made on the desktop is what ships. Write to a side file first so a crash never leaves
    // half a cache under the real name.
    const std::vector<unsigned char> bytes = nav::writeNavCache(*m, key);
    const std::string full = assetPath(cacheRel);
    const std::string tmp = full + ".tmp";
    std::error_code ec;
    {
      std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
      if (f) f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      if (!f) ec = std::make_error_code(std::errc::io_error);
    }
    // The stream's block has ended, so the file is closed and its buffer flushed before the rename
    // puts it in place of an earlier cache.
    if (!ec) std::filesystem::rename(tmp, full, ec);
    if (ec) {
      std::filesystem::remove(tmp, ec);
      logInfo("navigation: cache '", full, "' not written (", ec.message(), ")");
    }
  }
  // Comes last because it gives the mesh away, and writeNavCache() still needed it. A cache that
  // could not be written does not stop the install.
  impl_->install(std::move(m), s);
  return hasMesh();
}

void NavWorld::clear() {
  impl_->fromCache = false;
  impl_->drop();
}

bool NavWorld::hasMesh() const {
  return impl_->mesh != nullptr && impl_->query != nullptr;
}
const NavBuildSettings& NavWorld::settings() const {
  return impl_->settings;
}
bool NavWorld::lastBuildFromCache() const {
  return impl_->fromCache;
}

int NavWorld::polygonCount() const {
  if (!impl_->mesh) return 0;
  const dtNavMesh& m = *impl_->mesh;
  int n = 0;
  // Tile slots without a header hold no tile and are skipped.
  for (int i = 0; i < m.getMaxTiles(); ++i)
    if (const dtMeshTile* t = m.getTile(i); t && t->header) n += t->header->polyCount;
  return n;
}

bool NavWorld::samplePosition(const Vec3& source, float maxDistance, NavHit& out) const {
  return impl_->nearest(source, maxDistance, out);
}

// Fails only without a mesh, with a radius that is not positive, or when nothing navigable lies
// within the radius. After that it always yields a point, if need be the one nearest the centre.
bool NavWorld::randomPointAround(const Vec3& center, float radius, Vec3& out) const {
  if (!impl_->query || !(radius > 0.0f)) return false;
  NavHit start;
  dtPolyRef startRef = 0;
  if (!impl_->nearest(center, radius, start, &startRef)) return false;
  Engine* engine = Engine::tryGet();
  // Set only while Detour draws. Leaving the loop early still passes the reset below, so no
  // pointer to the engine's source stays behind.
  tRandom = engine ? &engine->random() : nullptr;
  // Detour picks polygons touching the circle, so a point can fall a little outside it; draw
  // again a few times, then settle for the nearest navigable point.
  bool found = false;
  for (int attempt = 0; attempt < 8 && !found; ++attempt) {
    dtPolyRef ref = 0;
    float pt[3];
    if (dtStatusFailed(impl_->query->findRandomPointAroundCircle(startRef, &center.x, radius, &impl_->filter,
                                                                 detourRandom, &ref, pt)))
      break;
    const Vec3 p(pt[0], pt[1], pt[2]);
    // The distance is measured in three dimensions, so on a slope a point inside the circle seen
    // from above can still be refused.
    if (distance(p, center) <= radius) {
      out = p;
      found = true;
    }
  }
  tRandom = nullptr;
  if (!found) out = start.position;
  return true;
}

// Both ends are first moved onto the mesh, so the corners start at the navigable point near
// `from`, not at `from` itself. On failure the list is empty.
bool NavWorld::findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& outCorners,
                        bool* partial) const {
  outCorners.clear();
  if (partial) *partial = false;
  if (!impl_->query) return false;
  Vec3 a, b;
  dtPolyRef ra = 0, rb = 0;
  if (!impl_->nearestInBox(from, kDestinationSearch, a, ra) ||
      !impl_->nearestInBox(to, kDestinationSearch, b, rb))
    return false;
  constexpr int kMaxPolys = 1024;
  std::vector<dtPolyRef> path(kMaxPolys);
  int npath = 0;
  dtStatus st = impl_->query->findPath(ra, rb, &a.x, &b.x, &impl_->filter, path.data(), &npath, kMaxPolys);
  if (dtStatusFailed(st) || npath == 0) return false;
  Vec3 end = b;
  // A search that ran out of nodes or filled the polygon buffer also ends short of the goal, and
  // counts as partial too.
  if (path[size_t(npath - 1)] != rb) {
    // The goal cannot be reached: walk to the point of the last polygon nearest to it.
    if (partial) *partial = true;
    impl_->query->closestPointOnPoly(path[size_t(npath - 1)], &b.x, &end.x, nullptr);
  }
  constexpr int kMaxCorners = 256;
  std::vector<float> corners(kMaxCorners * 3);
  int n = 0;
  impl_->query->findStraightPath(&a.x, &end.x, path.data(), npath, corners.data(), nullptr, nullptr, &n,
                                 kMaxCorners);
  for (int i = 0; i < n; ++i)
    outCorners.emplace_back(corners[size_t(i) * 3], corners[size_t(i) * 3 + 1], corners[size_t(i) * 3 + 2]);
  return !outCorners.empty();
}

int NavWorld::activeAgentCount() const {
  int n = 0;
  for (auto& r : impl_->agents)
    if (NavAgent* a = r.get(); a && a->crowdIndex_ >= 0) ++n;
  return n;
}

// With no step rate the crowd moves once by the frame's own time. Otherwise time is saved up and
// spent in equal steps: at 50 steps a second, a frame of 0.05 s from zero runs two steps of 0.02 s
// and keeps 0.01 s, if the cap allows two.
void NavWorld::frame(Engine& engine) {
  PhaseTimer timer(FramePhase::Navigation);
  const float dt = engine.clocks().frameTime;
  const float rate = impl_->config.stepRate;
  if (rate <= 0.0f) {
    impl_->step(dt);
    return;
  }
  const double h = 1.0 / rate;
  impl_->pendingTime += dt;
  int n = 0;
  for (; impl_->pendingTime >= h && n < kMaxCrowdStepsPerFrame; ++n) {
    impl_->step(float(h));
    impl_->pendingTime -= h;
  }
  // A stall is not replayed as a burst of steps.
  if (impl_->pendingTime >= h) impl_->pendingTime = std::fmod(impl_->pendingTime, h);
  // The time left over is less than one step, so alpha stays below 1; 0.01 s of a 0.02 s step
  // shows walkers halfway between their last two poses. It runs in frames without a step too,
  // which keeps motion smooth.
  impl_->interpolate(float(impl_->pendingTime / h));
}

// Agents still attached stay in the list without a place.
void NavWorld::sceneUnloading(Engine&) {
  clear();
}

void NavWorld::sceneLoaded(Engine&) {
  rebuild();
}

}  // namespace qv
