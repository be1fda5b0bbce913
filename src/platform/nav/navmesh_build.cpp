// Cutting a tiled navigation mesh from triangles with Recast, and the cache file.
//
// [SECTION] Settings check
// [SECTION] One tile       voxelise, filter, regions, polygons, Detour tile data
// [SECTION] The mesh       tile grid, triangle buckets, parallel tile build
// [SECTION] Cache          key hash, file layout, verification on read
#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <sstream>
#include <thread>

#include "platform/nav/navmesh_build.h"

namespace qv {

// ============================================================================================
// [SECTION] Settings check
// ============================================================================================

std::string NavBuildSettings::validate() const {
  // Runs the rules in a fixed order and reports just the first one broken, since the chain is
  // else-if. An empty string means the settings passed, and buildNavMesh relies on that meaning.
  std::ostringstream s;
  auto bad = [&](const char* name, float v, const char* rule) {
    s << name << " must be " << rule << " (got " << v << ")";
  };
  // Each float test is written as a negated requirement, !(x > 0) rather than x <= 0. NaN compares
  // false with everything, so this form sends it to the error branch.
  if (!(agentRadius > 0.0f))
    bad("agentRadius", agentRadius, "> 0");
  else if (!(agentHeight > 0.0f))
    bad("agentHeight", agentHeight, "> 0");
  else if (!(maxClimb >= 0.0f))
    bad("maxClimb", maxClimb, ">= 0");
  else if (!(maxSlope >= 0.0f && maxSlope < 90.0f))
    bad("maxSlope", maxSlope, "in 0..89 degrees");
  else if (!(cellSize > 0.0f))
    bad("cellSize", cellSize, "> 0");
  else if (!(cellHeight > 0.0f))
    bad("cellHeight", cellHeight, "> 0");
  else if (tileSize < 16 || tileSize > 1024)
    bad("tileSize", float(tileSize), "in 16..1024 cells");
  else if (!(minRegionArea >= 0.0f))
    bad("minRegionArea", minRegionArea, ">= 0");
  else if (!(maxEdgeLength >= 0.0f))
    bad("maxEdgeLength", maxEdgeLength, ">= 0");
  else if (!(maxSimplificationError >= 0.0f))
    bad("maxSimplificationError", maxSimplificationError, ">= 0");
  else if (!(detailSampleDistance >= 0.0f))
    bad("detailSampleDistance", detailSampleDistance, ">= 0");
  else if (!(detailSampleMaxError >= 0.0f))
    bad("detailSampleMaxError", detailSampleMaxError, ">= 0");
  return s.str();
}

namespace nav {
namespace {

// ============================================================================================
// [SECTION] One tile
// ============================================================================================

/// Keeps Recast's error lines so a failed tile can say why.
class TileContext : public rcContext {
 public:
  // Passing true turns on both logging and timers in rcContext. Logging has to stay on or doLog
  // would not be called, so only the timers are switched off again.
  TileContext() : rcContext(true) { enableTimer(false); }
  std::string lastError;

 protected:
  // A later error replaces an earlier one, so lastError holds the most recent. Warnings and
  // progress messages are dropped.
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR) lastError.assign(msg, size_t(len));
  }
};

// Recast objects come from its own allocator and have to go back through the matching rcFree call,
// not delete. These deleters let unique_ptr do that on each early return from buildTile.
struct HeightfieldFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourFree {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshFree {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailFree {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

/// Everything shared by the tiles of one build.
struct BuildJob {
  // Both pointers are borrowed from the caller of buildNavMesh. The workers only read the job, so
  // it must be completely filled before they start and outlive them.
  const NavGeometry* geom = nullptr;
  const NavBuildSettings* settings = nullptr;
  rcConfig base{};  // cell sizes and agent limits, in voxels
  // World bounds of the used triangles. bmin is the corner of tile (0, 0), before any border is
  // added.
  float bmin[3]{}, bmax[3]{};
  int tilesX = 0, tilesZ = 0;
  float tileWorld = 0.0f;
  std::vector<unsigned char> areas;          // per triangle: walkable or not
  // Indexed by x + z * tilesX, as is tileSolids. A triangle near a tile edge is listed in more
  // than one tile.
  std::vector<std::vector<int>> tileTris;    // per tile: triangle indices
  std::vector<std::vector<int>> tileSolids;  // per tile: solid indices
  int maxPolysPerTile = 0;
};

// Three outcomes: data set, error set, or neither, which means a tile with nothing to walk on. The
// struct has no destructor, so whoever receives it must give data to a mesh or dtFree it.
struct TileResult {
  unsigned char* data = nullptr;  // Detour tile data (dtAlloc), or null for an empty tile
  int size = 0;
  std::string error;
};

// Works only on its own locals and reads the shared job, which is what lets several threads call
// it at once. Each Recast stage feeds the next, so the order of the steps is fixed.
TileResult buildTile(const BuildJob& job, int tx, int tz) {
  TileResult out;
  const int tileIndex = tx + tz * job.tilesX;
  const std::vector<int>& triIds = job.tileTris[size_t(tileIndex)];
  // No triangles is a normal result, not a failure: neither data nor error is set.
  if (triIds.empty()) return out;

  TileContext ctx;
  rcConfig cfg = job.base;
  // With tileSize 64 and cellSize 0.25 a tile is 16 units wide, so tx = 2 covers 32 to 48 from
  // bmin. A border of 5 cells widens that to 30.75 to 49.25, which is 18.5 units or 74 cells,
  // matching cfg.width.
  cfg.bmin[0] = job.bmin[0] + float(tx) * job.tileWorld;
  // Tiles split the ground plane only; each one spans the full height of the geometry. That is why
  // a single layer, 0, is enough below.
  cfg.bmin[1] = job.bmin[1];
  cfg.bmin[2] = job.bmin[2] + float(tz) * job.tileWorld;
  cfg.bmax[0] = cfg.bmin[0] + job.tileWorld;
  cfg.bmax[1] = job.bmax[1];
  cfg.bmax[2] = cfg.bmin[2] + job.tileWorld;
  // The border lets walls just outside the tile shape its edge, so tiles join seamlessly.
  const float border = float(cfg.borderSize) * cfg.cs;
  cfg.bmin[0] -= border;
  cfg.bmin[2] -= border;
  cfg.bmax[0] += border;
  cfg.bmax[2] += border;

  // Must be called right after the failing step, so that lastError still belongs to it. No tile
  // data exists at any of these points, so the returned result has nothing to free.
  auto fail = [&](const char* step) {
    out.error = std::string(step) + " failed in tile (" + std::to_string(tx) + ", " + std::to_string(tz) +
                ")" + (ctx.lastError.empty() ? "" : ": " + ctx.lastError);
    return out;
  };

  std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("heightfield");

  std::vector<int> tris;
  std::vector<unsigned char> areas;
  tris.reserve(triIds.size() * 3);
  areas.reserve(triIds.size());
  // Builds a compact index list for this tile with one area per triangle in the same order. The
  // vertices are not copied, so the original indices stay valid. Steep triangles go in too,
  // because they have to block the way as walls.
  for (int t : triIds) {
    tris.insert(tris.end(), job.geom->tris.begin() + t * 3, job.geom->tris.begin() + t * 3 + 3);
    areas.push_back(job.areas[size_t(t)]);
  }
  // The last argument is how many height cells apart two overlapping span tops may be for the
  // merged span to keep the walkable mark.
  if (!rcRasterizeTriangles(&ctx, job.geom->verts.data(), job.geom->vertexCount(), tris.data(), areas.data(),
                            int(areas.size()), *solid, cfg.walkableClimb))
    return fail("rasterising");

  // Drop what an agent cannot stand on: spans under low ceilings, ledges, and let it step
  // over low obstacles (kerbs) onto the walkable spans above them.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  // The filter before this one can turn spans walkable, while this one and the next only take the
  // mark away. Running it later could bring back spans these two had rejected.
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return fail("compacting");
  // The compact field now holds all that later stages need, so the larger voxel field is released
  // early to lower peak memory, which counts for several tiles at once.
  solid.reset();
  // Pulls the walkable area back from walls and drops by the agent's radius, so a path on the mesh
  // can be followed by the agent's centre.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("eroding");

  // Recast sees surfaces, not volumes: the floor inside a closed box would be open space
  // under its roof. Mark the inside of every solid unwalkable, keeping its top.
  for (int si : job.tileSolids[size_t(tileIndex)]) {
    const NavSolid& s = job.geom->solids[size_t(si)];
    // The footprint is a flat list of x, z pairs. Fewer than three corners enclose no area.
    const int n = int(s.footprint.size() / 2);
    if (n < 3) continue;
    // Recast wants x, y, z triples but ignores y here; the height range is passed separately, so
    // zero will do.
    std::vector<float> poly(size_t(n) * 3);
    for (int i = 0; i < n; ++i) {
      poly[size_t(i) * 3 + 0] = s.footprint[size_t(i) * 2 + 0];
      poly[size_t(i) * 3 + 1] = 0.0f;
      poly[size_t(i) * 3 + 2] = s.footprint[size_t(i) * 2 + 1];
    }
    // The range starts one cell below the base, so rounding does not miss the floor, and stops two
    // cells below the top. With cellHeight 0.2 and a box from 0 to 3 it is -0.2 to 2.6: the floor
    // at 0 is marked and the roof at 3 stays walkable.
    rcMarkConvexPolyArea(&ctx, poly.data(), n, s.minY - cfg.ch, s.maxY - cfg.ch * 2.0f, RC_NULL_AREA, *chf);
  }

  // rcBuildRegions grows its regions from this distance field, so it has to be built first.
  if (!rcBuildDistanceField(&ctx, *chf)) return fail("distance field");
  // Passing borderSize makes Recast set the border cells apart, so they influence the tile's edge
  // without producing polygons of their own.
  if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
    return fail("regions");

  std::unique_ptr<rcContourSet, ContourFree> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return fail("contours");
  // Erosion or the solids can remove all walkable ground in a tile. That counts as an empty tile,
  // like having no triangles.
  if (cset->nconts == 0) return out;

  std::unique_ptr<rcPolyMesh, PolyMeshFree> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("polygons");
  std::unique_ptr<rcPolyMeshDetail, DetailFree> dmesh(rcAllocPolyMeshDetail());
  // The detail mesh samples real surface heights from the compact field, which is why chf is kept
  // until this step is done.
  if (!dmesh ||
      !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return fail("surface detail");
  chf.reset();
  cset.reset();

  if (pmesh->npolys == 0) return out;
  // Detour indexes a tile's vertices with 16 bits and rejects 0xffff or more. The polygon limit
  // comes from the bits buildNavMesh reserves for a polygon inside a reference.
  if (pmesh->nverts >= 0xffff || pmesh->npolys > job.maxPolysPerTile) {
    out.error = "tile (" + std::to_string(tx) + ", " + std::to_string(tz) + ") has " +
                std::to_string(pmesh->npolys) + " polygons and " + std::to_string(pmesh->nverts) +
                " vertices, more than a tile can hold; use a smaller tileSize";
    return out;
  }
  // Detour's query filters test these flags with a mask, so a polygon left at 0 is passed over by
  // queries.
  for (int i = 0; i < pmesh->npolys; ++i) {
    pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
  }

  dtNavMeshCreateParams params;
  // Zeroing also leaves the off-mesh connection fields empty. tileLooksSound depends on that when
  // it refuses tiles with an offMeshConCount other than 0.
  std::memset(&params, 0, sizeof(params));
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // Detour takes these three in world units, unlike the voxel counts of the same names in cfg.
  params.walkableHeight = job.settings->agentHeight;
  params.walkableRadius = job.settings->agentRadius;
  params.walkableClimb = job.settings->maxClimb;
  params.tileX = tx;
  // Detour's grid calls its second axis y; here it is world z.
  params.tileY = tz;
  params.tileLayer = 0;
  // Recast has already taken the border off the polygon mesh's bounds. Using cfg.bmin and cfg.bmax
  // instead would shift the tile by the border width.
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
    out.error = "tile data failed in tile (" + std::to_string(tx) + ", " + std::to_string(tz) + ")";
    out.data = nullptr;
    out.size = 0;
  }
  return out;
}

// Gives the smallest number of bits whose power of two is at least n: 1 gives 0, 5 gives 3 and
// 16384 gives 14.
int bitsFor(int n) {
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  return bits;
}

}  // namespace

// ============================================================================================
// [SECTION] The mesh
// ============================================================================================

NavMeshPtr buildNavMesh(const NavGeometry& geom, const NavBuildSettings& s, std::string& error, int threads) {
  // From here on, a null return comes with a message in error, and a returned mesh leaves it
  // empty.
  error.clear();
  if (std::string bad = s.validate(); !bad.empty()) {
    error = "bad navigation settings: " + bad;
    return nullptr;
  }
  if (geom.verts.size() % 3 != 0) {
    error = "vertex array length " + std::to_string(geom.verts.size()) + " is not a multiple of 3";
    return nullptr;
  }
  if (geom.tris.size() % 3 != 0) {
    error = "triangle index count " + std::to_string(geom.tris.size()) + " is not a multiple of 3";
    return nullptr;
  }
  const int nverts = geom.vertexCount();
  const int ntris = geom.triangleCount();
  // A NaN or infinity would spread into the bounds and from there into the float-to-int
  // conversions that size the grid.
  for (size_t i = 0; i < geom.verts.size(); ++i)
    if (!std::isfinite(geom.verts[i])) {
      error = "vertex " + std::to_string(i / 3) + " is not a finite number";
      return nullptr;
    }
  // The loops below and Recast index the vertex array with these values without checking again, so
  // this has to come first.
  for (size_t i = 0; i < geom.tris.size(); ++i)
    if (geom.tris[i] < 0 || geom.tris[i] >= nverts) {
      error = "triangle " + std::to_string(i / 3) + " uses vertex " + std::to_string(geom.tris[i]) + " of " +
              std::to_string(nverts);
      return nullptr;
    }
  if (ntris == 0) {
    error = "no geometry to walk on";
    return nullptr;
  }

  BuildJob job;
  job.geom = &geom;
  job.settings = &s;

  // Bounds of the triangles actually used (stray vertices do not widen the grid).
  job.bmin[0] = job.bmin[1] = job.bmin[2] = INFINITY;
  // Starting inside out lets the first vertex set both ends of each range.
  job.bmax[0] = job.bmax[1] = job.bmax[2] = -INFINITY;
  for (int idx : geom.tris)
    for (int k = 0; k < 3; ++k) {
      job.bmin[k] = std::min(job.bmin[k], geom.verts[size_t(idx) * 3 + size_t(k)]);
      job.bmax[k] = std::max(job.bmax[k], geom.verts[size_t(idx) * 3 + size_t(k)]);
    }

  // Walkable by slope, whichever way a triangle is wound: a floor is a floor from either side.
  const float cosSlope = std::cos(s.maxSlope * float(M_PI) / 180.0f);
  // Triangles start unwalkable and must earn the mark. Degenerate ones keep this value but still
  // go to the rasteriser.
  job.areas.assign(size_t(ntris), RC_NULL_AREA);
  bool anyWalkable = false;
  for (int t = 0; t < ntris; ++t) {
    const float* a = &geom.verts[size_t(geom.tris[size_t(t) * 3 + 0]) * 3];
    const float* b = &geom.verts[size_t(geom.tris[size_t(t) * 3 + 1]) * 3];
    const float* c = &geom.verts[size_t(geom.tris[size_t(t) * 3 + 2]) * 3];
    float e0[3], e1[3], n[3];
    rcVsub(e0, b, a);
    rcVsub(e1, c, a);
    rcVcross(n, e0, e1);
    const float len = std::sqrt(rcVdot(n, n));
    // A triangle with no area has no normal, and dividing by its length would give garbage.
    if (len <= 1e-12f) continue;  // degenerate
    // The ratio is the cosine of the angle between the surface and level ground. For maxSlope 45
    // the limit is about 0.707: a 30 degree ramp gives 0.866 and passes, a 60 degree one gives 0.5
    // and does not.
    if (std::fabs(n[1]) / len >= cosSlope) {
      job.areas[size_t(t)] = RC_WALKABLE_AREA;
      anyWalkable = true;
    }
  }
  if (!anyWalkable) {
    error = "no surface is flat enough to walk on (maxSlope " + std::to_string(s.maxSlope) + ")";
    return nullptr;
  }

  rcConfig& cfg = job.base;
  std::memset(&cfg, 0, sizeof(cfg));
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlope;
  // Height and radius round up and climb rounds down, so rounding never lets the agent fit or step
  // where it could not. With cells of 0.25, height 1.8 becomes 8, climb 0.4 becomes 1 and radius
  // 0.3 becomes 2. Recast requires a height of at least 3 cells.
  cfg.walkableHeight = std::max(3, int(std::ceil(s.agentHeight / s.cellHeight)));
  cfg.walkableClimb = int(std::floor(s.maxClimb / s.cellHeight));
  cfg.walkableRadius = int(std::ceil(s.agentRadius / s.cellSize));
  // Converted from world units to cells. A result of 0 tells Recast not to split long edges.
  cfg.maxEdgeLen = int(s.maxEdgeLength / s.cellSize);
  cfg.maxSimplificationError = s.maxSimplificationError;
  // Converts a world area to a cell count: 2 square units at cellSize 0.25 are 2 / 0.0625 = 32
  // cells.
  cfg.minRegionArea = int(s.minRegionArea / (s.cellSize * s.cellSize));
  cfg.mergeRegionArea = 400;  // regions smaller than 20 x 20 cells merge into neighbours
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.tileSize = s.tileSize;
  // Erosion at a tile's edge needs to see walls up to a radius away, so the border covers the
  // radius plus three cells of padding. A radius of 2 cells gives 5.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  // The setting is in cells and Recast wants world units, so 6 at cellSize 0.25 becomes 1.5.
  // Recast accepts either 0, which turns height sampling off, or at least 0.9 cells, so smaller
  // values become 0.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : s.cellSize * s.detailSampleDistance;
  cfg.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;

  // Recast stores span heights in 13 bits, at most 8191, so the limit leaves some headroom.
  if ((job.bmax[1] - job.bmin[1]) / s.cellHeight > 8000.0f) {
    error = "geometry is " + std::to_string(job.bmax[1] - job.bmin[1]) +
            " units tall, more than 8000 cells of cellHeight " + std::to_string(s.cellHeight);
    return nullptr;
  }

  int gw = 0, gh = 0;
  rcCalcGridSize(job.bmin, job.bmax, s.cellSize, &gw, &gh);
  // Rounds up, so a partly filled last tile still counts: 130 cells with tileSize 64 give (130 +
  // 63) / 64 = 3. The minimum of 1 covers geometry with no extent along an axis.
  job.tilesX = std::max(1, (gw + s.tileSize - 1) / s.tileSize);
  job.tilesZ = std::max(1, (gh + s.tileSize - 1) / s.tileSize);
  job.tileWorld = float(s.tileSize) * s.cellSize;
  const int tileCount = job.tilesX * job.tilesZ;
  // 32-bit polygon references: tile bits + polygon bits leave at least 10 bits of salt.
  const int tileBits = bitsFor(tileCount);
  if (tileBits > 14) {
    error = "the geometry needs " + std::to_string(job.tilesX) + " x " + std::to_string(job.tilesZ) +
            " tiles, more than 16384; raise tileSize or cellSize";
    return nullptr;
  }
  // Tile and polygon bits share 22 of the 32, because Detour's init refuses fewer than 10 bits of
  // salt. Five tiles take 3 bits and leave 19, or 524288 polygons per tile; the full 14 tile bits
  // leave 8, or 256.
  const int polyBits = 22 - tileBits;
  job.maxPolysPerTile = 1 << polyBits;

  // Bucket the triangles and solids by the tiles (with border) their footprints touch.
  job.tileTris.resize(size_t(tileCount));
  job.tileSolids.resize(size_t(tileCount));
  const float border = float(cfg.borderSize) * cfg.cs;
  // Widening by the border must match what buildTile does to its bounds, or tiles would miss walls
  // just outside. With tileWorld 16 and border 1.25, x from 17 to 18 gives 15.75 / 16 and 19.25 /
  // 16, so tiles 0 and 1 both get it. Clamping brings back indices that the border pushes off the
  // grid.
  auto tileRange = [&](float minX, float minZ, float maxX, float maxZ, int& x0, int& z0, int& x1, int& z1) {
    x0 = std::clamp(int(std::floor((minX - border - job.bmin[0]) / job.tileWorld)), 0, job.tilesX - 1);
    z0 = std::clamp(int(std::floor((minZ - border - job.bmin[2]) / job.tileWorld)), 0, job.tilesZ - 1);
    x1 = std::clamp(int(std::floor((maxX + border - job.bmin[0]) / job.tileWorld)), 0, job.tilesX - 1);
    z1 = std::clamp(int(std::floor((maxZ + border - job.bmin[2]) / job.tileWorld)), 0, job.tilesZ - 1);
  };
  for (int t = 0; t < ntris; ++t) {
    float mnx = INFINITY, mnz = INFINITY, mxx = -INFINITY, mxz = -INFINITY;
    for (int k = 0; k < 3; ++k) {
      const float* v = &geom.verts[size_t(geom.tris[size_t(t) * 3 + size_t(k)]) * 3];
      mnx = std::min(mnx, v[0]);
      mxx = std::max(mxx, v[0]);
      mnz = std::min(mnz, v[2]);
      mxz = std::max(mxz, v[2]);
    }
    int x0, z0, x1, z1;
    tileRange(mnx, mnz, mxx, mxz, x0, z0, x1, z1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) job.tileTris[size_t(x + z * job.tilesX)].push_back(t);
  }
  for (size_t si = 0; si < geom.solids.size(); ++si) {
    const NavSolid& so = geom.solids[si];
    float mnx = INFINITY, mnz = INFINITY, mxx = -INFINITY, mxz = -INFINITY;
    for (size_t i = 0; i + 1 < so.footprint.size(); i += 2) {
      mnx = std::min(mnx, so.footprint[i]);
      mxx = std::max(mxx, so.footprint[i]);
      mnz = std::min(mnz, so.footprint[i + 1]);
      mxz = std::max(mxz, so.footprint[i + 1]);
    }
    // An empty footprint leaves the range inside out, and such a solid goes into no tile.
    if (!(mnx <= mxx)) continue;
    int x0, z0, x1, z1;
    tileRange(mnx, mnz, mxx, mxz, x0, z0, x1, z1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) job.tileSolids[size_t(x + z * job.tilesX)].push_back(int(si));
  }

  // Tiles are independent: cut them on a few workers (a phone has two cores or more).
  std::vector<TileResult> results(static_cast<size_t>(tileCount));
  // hardware_concurrency may return 0 when the count is unknown, and the clamp turns that into 1.
  if (threads <= 0) threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  threads = std::clamp(threads, 1, std::max(1, tileCount));
  // The shared counter hands each index to exactly one worker. As results is already at full size
  // and each worker writes only the slots it drew, no lock is needed.
  std::atomic<int> next{0};
  auto worker = [&] {
    for (int i = next++; i < tileCount; i = next++)
      results[size_t(i)] = buildTile(job, i % job.tilesX, i / job.tilesX);
  };
  if (threads == 1) {
    worker();
  } else {
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) pool.emplace_back(worker);
    // The workers use locals of this function by reference, so all of them must finish before
    // results is read or the function returns.
    for (auto& th : pool) th.join();
  }

  NavMeshPtr mesh(dtAllocNavMesh());
  dtNavMeshParams params;
  std::memset(&params, 0, sizeof(params));
  rcVcopy(params.orig, job.bmin);
  params.tileWidth = job.tileWorld;
  params.tileHeight = job.tileWorld;
  // The tile count rounded up to a power of two, so 5 tiles give 8 slots and the tile index fills
  // its bits exactly.
  params.maxTiles = 1 << tileBits;
  params.maxPolys = job.maxPolysPerTile;
  bool ok = mesh && dtStatusSucceed(mesh->init(&params));
  if (!ok) error = "could not set up the navigation mesh";
  int added = 0;
  // Tiles are added in index order on this thread, so the mesh does not depend on which worker
  // finished first. The loop carries on after a failure because the remaining results still own
  // buffers that have to be freed.
  for (auto& r : results) {
    if (ok && r.error.empty() && r.data) {
      // With DT_TILE_FREE_DATA the mesh frees the buffer itself, but only once it has accepted the
      // tile. After a refusal the pointer is still set and is freed at the end of this pass.
      if (dtStatusSucceed(mesh->addTile(r.data, r.size, DT_TILE_FREE_DATA, 0, nullptr))) {
        r.data = nullptr;  // owned by the mesh now
        ++added;
      } else if (error.empty()) {
        error = "Detour refused a tile";
      }
    }
    // Keeps the first error, so a later tile does not hide the original cause.
    if (!r.error.empty() && error.empty()) error = r.error;
    if (r.data) dtFree(r.data);
  }
  // One failed tile discards the whole mesh, so callers do not get one with holes in it.
  if (!error.empty()) return nullptr;
  // Empty tiles are not errors, so a build in which every tile came out empty has to be caught
  // separately.
  if (added == 0) {
    error = "no walkable area is left after keeping agentRadius " + std::to_string(s.agentRadius) +
            " from the edges";
    return nullptr;
  }
  return mesh;
}

// ============================================================================================
// [SECTION] Cache
// ============================================================================================
//
// File layout (little-endian, as the phone and the desktop both are):
//   char[8]  "QVNAVC01"
//   u32      Detour tile format version
//   u64      key (geometry and settings hash)
//   f32[3]   origin, f32 tile width, f32 tile height, i32 max tiles, i32 max polygons
//   u32      tile count, then per tile: u32 byte count, the tile's bytes
//   u64      FNV-1a hash of every byte before it

namespace {

constexpr char kCacheMagic[8] = {'Q', 'V', 'N', 'A', 'V', 'C', '0', '1'};
constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// The hash so far goes in as h, so hashing two blocks in turn equals hashing them joined together.
// The multiplication is meant to wrap at 64 bits.
uint64_t fnv(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
  return h;
}

template <class T>
void put(std::vector<unsigned char>& out, const T& v) {
  // Writes the value's bytes as they lie in memory, so sizeof(T) decides the file layout. Callers
  // cast to fixed-width types for this reason.
  const auto* p = reinterpret_cast<const unsigned char*>(&v);
  out.insert(out.end(), p, p + sizeof(T));
}

/// Reads fixed-size values from a byte range, refusing to run past its end.
class Reader {
 public:
  // Keeps a pointer into the caller's bytes without copying, so they must outlive the reader.
  Reader(const unsigned char* p, size_t n) : p_(p), n_(n) {}
  template <class T>
  bool get(T& v) {
    // pos_ never passes n_, so the subtraction cannot wrap, whereas pos_ + size could overflow for
    // a huge size. A failed read leaves the position and v unchanged.
    if (n_ - pos_ < sizeof(T)) return false;
    std::memcpy(&v, p_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }
  // Returns a pointer into the original buffer, with no copy and no promise of alignment, or null
  // when fewer than n bytes are left.
  const unsigned char* take(size_t n) {
    if (n_ - pos_ < n) return nullptr;
    const unsigned char* r = p_ + pos_;
    pos_ += n;
    return r;
  }
  size_t pos() const { return pos_; }

 private:
  const unsigned char* p_;
  size_t n_;
  size_t pos_ = 0;
};

/// Coordinates of a cached mesh stay within this many units of the origin. Detour's nearest-point
/// query reads through a null edge when every squared distance overflows (or is not a number).
constexpr float kMaxCacheCoordinate = 1.0e6f;

// Takes raw bytes and copies each float out because tile data may be unaligned. count is in
// floats, not bytes or points.
bool saneCoordinates(const unsigned char* data, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    float v;
    std::memcpy(&v, data + i * sizeof(float), sizeof(v));
    if (!(std::fabs(v) <= kMaxCacheCoordinate)) return false;  // also refuses NaN
  }
  return true;
}

/// True when a tile's counts agree with its byte size and every index stays inside the tile,
/// so Detour (which trusts its tile data) cannot read out of bounds.
bool tileLooksSound(const unsigned char* data, int size, const dtNavMeshParams& params, std::string& why) {
  // The checks build on each other: the header must fit before its counts are read, the counts
  // must be sane before sizes are computed, and the sizes must match before any part is indexed.
  // Reordering them would allow reads past the end. On false, why holds the reason.
  if (size < int(sizeof(dtMeshHeader))) {
    why = "a tile is shorter than its header";
    return false;
  }
  dtMeshHeader h;
  std::memcpy(&h, data, sizeof(h));
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) {
    why = "a tile has the wrong format";
    return false;
  }
  const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                        h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
  // A negative count would turn into a huge size_t in the sum below, so it is refused before that
  // arithmetic.
  for (int c : counts)
    if (c < 0 || c > (1 << 22)) {
      why = "a tile has impossible counts";
      return false;
    }
  // Follows the order and 4-byte alignment of Detour's tile layout. An exact match with size means
  // that each part located below lies inside the buffer.
  const long long expected =
      dtAlign4(sizeof(dtMeshHeader)) + dtAlign4(sizeof(float) * 3 * size_t(h.vertCount)) +
      dtAlign4(sizeof(dtPoly) * size_t(h.polyCount)) + dtAlign4(sizeof(dtLink) * size_t(h.maxLinkCount)) +
      dtAlign4(sizeof(dtPolyDetail) * size_t(h.detailMeshCount)) +
      dtAlign4(sizeof(float) * 3 * size_t(h.detailVertCount)) + dtAlign4(4 * size_t(h.detailTriCount)) +
      dtAlign4(sizeof(dtBVNode) * size_t(h.bvNodeCount)) +
      dtAlign4(sizeof(dtOffMeshConnection) * size_t(h.offMeshConCount));
  if (expected != size) {
    why = "a tile's size does not match its counts";
    return false;
  }
  // Our meshes have no off-mesh links, so a tile claiming some is not ours.
  if (h.polyCount > params.maxPolys || h.detailMeshCount != h.polyCount || h.offMeshConCount != 0 ||
      h.offMeshBase != h.polyCount) {
    why = "a tile has more polygons than the mesh allows";
    return false;
  }
  // The file holds no tilesX or tilesZ. buildNavMesh allows at most 16384 tiles in all, so neither
  // coordinate can reach that number.
  const int tilesAcross = 1 << 14;
  if (h.x < 0 || h.y < 0 || h.x >= tilesAcross || h.y >= tilesAcross || h.layer != 0) {
    why = "a tile lies outside the grid";
    return false;
  }
  // Copy each part out before reading it: the bytes need not be aligned for these types.
  auto read = [](const unsigned char* base, size_t i, auto& out) {
    std::memcpy(&out, base + i * sizeof(out), sizeof(out));
  };
  // p walks over the parts in the same order as the sum above; a change to one needs the same
  // change in the other.
  const unsigned char* p = data + dtAlign4(sizeof(dtMeshHeader));
  const unsigned char* verts = p;
  p += dtAlign4(sizeof(float) * 3 * size_t(h.vertCount));
  const unsigned char* polys = p;
  p += dtAlign4(sizeof(dtPoly) * size_t(h.polyCount));
  // The link bytes are stepped over unread, because Detour rebuilds the links when a tile is
  // added.
  p += dtAlign4(sizeof(dtLink) * size_t(h.maxLinkCount));
  const unsigned char* details = p;
  p += dtAlign4(sizeof(dtPolyDetail) * size_t(h.detailMeshCount));
  p += dtAlign4(sizeof(float) * 3 * size_t(h.detailVertCount));
  // p has already moved past the detail vertices, so their start is found by stepping back over
  // the same size.
  const unsigned char* detailVerts = p - dtAlign4(sizeof(float) * 3 * size_t(h.detailVertCount));
  const unsigned char* detailTris = p;
  p += dtAlign4(4 * size_t(h.detailTriCount));
  const unsigned char* bvNodes = p;

  if (!saneCoordinates(reinterpret_cast<const unsigned char*>(h.bmin), 3) ||
      !saneCoordinates(reinterpret_cast<const unsigned char*>(h.bmax), 3) ||
      !saneCoordinates(verts, 3 * size_t(h.vertCount)) ||
      !saneCoordinates(detailVerts, 3 * size_t(h.detailVertCount))) {
    why = "a tile has coordinates that are not numbers or lie too far out";
    return false;
  }
  for (int i = 0; i < h.polyCount; ++i) {
    dtPoly poly;
    read(polys, size_t(i), poly);
    if (poly.getType() != DT_POLYTYPE_GROUND || poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON) {
      why = "a polygon has a bad kind or corner count";
      return false;
    }
    for (int k = 0; k < poly.vertCount; ++k) {
      // A neighbour of 0 is an outer edge, and DT_EXT_LINK marks an edge leading to another tile.
      // Any other value is a polygon index plus one, so 5 means polygon 4.
      const unsigned nei = poly.neis[k];
      const bool inside = nei != 0 && !(nei & DT_EXT_LINK);
      if (poly.verts[k] >= h.vertCount || (inside && int(nei) - 1 >= h.polyCount)) {
        why = "a polygon uses a vertex or neighbour the tile does not have";
        return false;
      }
    }
    dtPolyDetail d;
    read(details, size_t(i), d);
    // The range end is checked, not just the start: triBase 10 with triCount 3 needs at least 13
    // detail triangles.
    if (size_t(d.triBase) + d.triCount > size_t(h.detailTriCount) ||
        size_t(d.vertBase) + d.vertCount > size_t(h.detailVertCount)) {
      why = "a polygon's surface detail runs outside the tile";
      return false;
    }
    // Detour's nearest-point and height queries walk to the closest boundary edge of the surface
    // detail and trust that there is one (a polygon without leaves them with no edge to read).
    bool boundary = false;
    for (unsigned t = 0; t < d.triCount; ++t) {
      // Four bytes per triangle: three corner indices, then the packed edge flags.
      const unsigned char* tri = detailTris + (size_t(d.triBase) + t) * 4;
      for (int k = 0; k < 3; ++k) {
        // Indices below poly.vertCount mean the polygon's own corners and those above mean its
        // extra detail vertices. Four corners and two extras allow 0 to 5.
        if (tri[k] >= poly.vertCount + d.vertCount) {
          why = "a polygon's surface detail uses a vertex it does not have";
          return false;
        }
        if (dtGetDetailTriEdgeFlags(tri[3], k) & DT_DETAIL_EDGE_BOUNDARY) boundary = true;
      }
    }
    if (!boundary) {
      why = "a polygon's surface detail has no edge on its boundary";
      return false;
    }
  }
  for (int i = 0; i < h.bvNodeCount; ++i) {
    dtBVNode node;
    read(bvNodes, size_t(i), node);
    // A value of 0 or more is a leaf's polygon index; a negative one says how many nodes to skip
    // when the box is missed. With 10 nodes, node 6 may hold -4, which lands just past the end,
    // but not -5. Widening to 64 bits lets the most negative int be negated.
    if (node.i >= h.polyCount || (node.i < 0 && -int64_t(node.i) > h.bvNodeCount - i)) {
      why = "a tile's search tree points outside it";
      return false;
    }
  }
  return true;
}

}  // namespace

// The order and width of everything hashed here are part of the key, so changing them makes
// existing caches stop matching.
uint64_t navGeometryKey(const NavGeometry& geom, const NavBuildSettings& s) {
  uint64_t h = kFnvOffset;
  // The low byte is this function's own number and the rest is Detour's format version. Constants
  // inside buildNavMesh, such as mergeRegionArea, are not hashed, so after changing one the low
  // byte must change too or old caches would still match.
  const uint32_t format = 1u | (uint32_t(DT_NAVMESH_VERSION) << 8);
  h = fnv(h, &format, sizeof(format));
  // The fields are listed one by one instead of hashing the struct, which keeps padding bytes out.
  // A new setting that affects the mesh has to be added here.
  const float fs[] = {s.agentRadius,
                      s.agentHeight,
                      s.maxClimb,
                      s.maxSlope,
                      s.cellSize,
                      s.cellHeight,
                      s.minRegionArea,
                      s.maxEdgeLength,
                      s.maxSimplificationError,
                      s.detailSampleDistance,
                      s.detailSampleMaxError};
  h = fnv(h, fs, sizeof(fs));
  h = fnv(h, &s.tileSize, sizeof(s.tileSize));
  // Hashing the lengths first keeps apart inputs whose joined bytes are equal but divided
  // differently between the arrays. Each footprint gets its length for the same reason.
  const uint64_t sizes[] = {geom.verts.size(), geom.tris.size(), geom.solids.size()};
  h = fnv(h, sizes, sizeof(sizes));
  h = fnv(h, geom.verts.data(), geom.verts.size() * sizeof(float));
  h = fnv(h, geom.tris.data(), geom.tris.size() * sizeof(int));
  for (const NavSolid& so : geom.solids) {
    const uint64_t n = so.footprint.size();
    h = fnv(h, &n, sizeof(n));
    h = fnv(h, so.footprint.data(), so.footprint.size() * sizeof(float));
    h = fnv(h, &so.minY, sizeof(float));
    h = fnv(h, &so.maxY, sizeof(float));
  }
  return h;
}

// The key is stored as given; readNavCache accepts the file only when called with the same one.
std::vector<unsigned char> writeNavCache(const dtNavMesh& mesh, uint64_t key) {
  std::vector<unsigned char> out(kCacheMagic, kCacheMagic + 8);
  put(out, uint32_t(DT_NAVMESH_VERSION));
  put(out, key);
  const dtNavMeshParams* p = mesh.getParams();
  put(out, p->orig[0]);
  put(out, p->orig[1]);
  put(out, p->orig[2]);
  put(out, p->tileWidth);
  put(out, p->tileHeight);
  put(out, int32_t(p->maxTiles));
  put(out, int32_t(p->maxPolys));
  // The count precedes the tiles in the file, so the slots are walked twice. Both loops must skip
  // the same ones, or the stored count would be wrong.
  uint32_t count = 0;
  for (int i = 0; i < mesh.getMaxTiles(); ++i) {
    const dtMeshTile* t = mesh.getTile(i);
    if (t && t->header && t->dataSize > 0) ++count;
  }
  put(out, count);
  for (int i = 0; i < mesh.getMaxTiles(); ++i) {
    const dtMeshTile* t = mesh.getTile(i);
    if (!t || !t->header || t->dataSize <= 0) continue;
    put(out, uint32_t(t->dataSize));
    out.insert(out.end(), t->data, t->data + t->dataSize);
  }
  // The hash is computed before put appends it, so it covers everything except itself.
  put(out, fnv(kFnvOffset, out.data(), out.size()));
  return out;
}

NavMeshPtr readNavCache(const std::vector<unsigned char>& bytes, uint64_t key, std::string& error) {
  error.clear();
  // The 28 bytes are magic, version, key and checksum. Having at least that many keeps the
  // subtractions below from wrapping.
  if (bytes.size() < 8 + 4 + 8 + 8 || std::memcmp(bytes.data(), kCacheMagic, 8) != 0) {
    error = "not a navigation cache";
    return nullptr;
  }
  const size_t body = bytes.size() - 8;
  uint64_t stored;
  std::memcpy(&stored, bytes.data() + body, 8);
  // Checked before any field is parsed, so accidental damage is reported as such and not as some
  // odd header value.
  if (fnv(kFnvOffset, bytes.data(), body) != stored) {
    error = "checksum mismatch (damaged file)";
    return nullptr;
  }
  // Covers what lies between the magic and the checksum, so positions in r count from byte 8 of
  // the file.
  Reader r(bytes.data() + 8, body - 8);
  uint32_t version = 0;
  uint64_t fileKey = 0;
  dtNavMeshParams params;
  std::memset(&params, 0, sizeof(params));
  int32_t maxTiles = 0, maxPolys = 0;
  uint32_t count = 0;
  if (!r.get(version) || !r.get(fileKey) || !r.get(params.orig[0]) || !r.get(params.orig[1]) ||
      !r.get(params.orig[2]) || !r.get(params.tileWidth) || !r.get(params.tileHeight) || !r.get(maxTiles) ||
      !r.get(maxPolys) || !r.get(count)) {
    error = "truncated header";
    return nullptr;
  }
  if (version != uint32_t(DT_NAVMESH_VERSION)) {
    error = "made by another Detour version";
    return nullptr;
  }
  if (fileKey != key) {
    error = "made from other geometry or settings";
    return nullptr;
  }
  // The product limit mirrors the 22 bits shared by tiles and polygons in buildNavMesh: 8 tiles of
  // 524288 polygons reach exactly 4194304 and pass. It is computed in 64 bits so that it cannot
  // overflow, and the negated width tests also refuse NaN.
  if (maxTiles <= 0 || maxTiles > (1 << 14) || maxPolys <= 0 || maxPolys > (1 << 22) ||
      int64_t(maxTiles) * maxPolys > (int64_t(1) << 22) || count > uint32_t(maxTiles) ||
      !(params.tileWidth > 0.0f) || !(params.tileHeight > 0.0f) ||
      !saneCoordinates(reinterpret_cast<const unsigned char*>(params.orig), 3) ||
      !saneCoordinates(reinterpret_cast<const unsigned char*>(&params.tileWidth), 1) ||
      !saneCoordinates(reinterpret_cast<const unsigned char*>(&params.tileHeight), 1)) {
    error = "impossible mesh parameters";
    return nullptr;
  }
  params.maxTiles = maxTiles;
  params.maxPolys = maxPolys;
  NavMeshPtr mesh(dtAllocNavMesh());
  if (!mesh || !dtStatusSucceed(mesh->init(&params))) {
    error = "could not set up the mesh";
    return nullptr;
  }
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t size = 0;
    const unsigned char* src = nullptr;
    // The size limit keeps the later conversion to int in range. Evaluation runs left to right, so
    // take sees only a size that was read and accepted.
    if (!r.get(size) || size > (1u << 28) || !(src = r.take(size))) {
      error = "truncated tile " + std::to_string(i);
      return nullptr;
    }
    std::string why;
    if (!tileLooksSound(src, int(size), params, why)) {
      error = why;
      return nullptr;
    }
    // The mesh will own and free this memory, so it needs its own dtAlloc copy; src points into
    // the caller's vector.
    auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    if (!data) {
      error = "out of memory";
      return nullptr;
    }
    std::memcpy(data, src, size);
    // A refused tile still belongs to this function and is freed here. Tiles added earlier belong
    // to the mesh and go with it when mesh leaves scope.
    if (!dtStatusSucceed(mesh->addTile(data, int(size), DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(data);
      error = "Detour refused tile " + std::to_string(i);
      return nullptr;
    }
  }
  // body also counts the 8 magic bytes, which r does not, hence the subtraction. Leftover bytes
  // mean that the tile count and the contents disagree.
  if (r.pos() != body - 8) {
    error = "unexpected bytes after the tiles";
    return nullptr;
  }
  return mesh;
}

}  // namespace nav
}  // namespace qv
