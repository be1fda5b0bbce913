// The navigation cache beside a scene file ("<scene>.navcache").
//
// The input is the file without its first eight bytes (the fixed magic) and its last eight (the
// checksum): the target puts both back, and expects the key the file itself names, so the fuzzer
// spends its time on the header and the tiles rather than on guessing a hash.
#include <DetourNavMeshQuery.h>

#include <cstring>

#include "fuzz/targets/targets.h"
#include "platform/nav/navmesh_build.h"

namespace qv::fuzz {

namespace {

constexpr char kMagic[8] = {'Q', 'V', 'N', 'A', 'V', 'C', '0', '1'};

uint64_t fnv1a(const unsigned char* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

struct QueryFree {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

// What agents do with a loaded mesh: nearest polygons and a path across it.
void walk(const dtNavMesh& mesh) {
  std::unique_ptr<dtNavMeshQuery, QueryFree> q(dtAllocNavMeshQuery());
  if (!q || dtStatusFailed(q->init(&mesh, 256))) return;
  dtQueryFilter filter;
  filter.setIncludeFlags(nav::kWalkFlag);
  const dtNavMeshParams* p = mesh.getParams();
  const float ext[3] = {p->tileWidth, 1000.0f, p->tileHeight};
  const float a[3] = {p->orig[0], p->orig[1], p->orig[2]};
  const float b[3] = {p->orig[0] + 3 * p->tileWidth, p->orig[1], p->orig[2] + 3 * p->tileHeight};
  dtPolyRef ra = 0, rb = 0;
  float pa[3], pb[3];
  if (dtStatusFailed(q->findNearestPoly(a, ext, &filter, &ra, pa)) || !ra) return;
  if (dtStatusFailed(q->findNearestPoly(b, ext, &filter, &rb, pb)) || !rb) return;
  dtPolyRef path[64];
  int n = 0;
  if (dtStatusFailed(q->findPath(ra, rb, pa, pb, &filter, path, &n, 64)) || n == 0) return;
  float corners[3 * 16];
  unsigned char flags[16];
  dtPolyRef refs[16];
  int count = 0;
  q->findStraightPath(pa, pb, path, n, corners, flags, refs, &count, 16);
  float h = 0;
  q->getPolyHeight(ra, pa, &h);
}

}  // namespace

int navCache(const uint8_t* data, size_t size) {
  setUp();
  std::vector<unsigned char> bytes(kMagic, kMagic + 8);
  bytes.insert(bytes.end(), data, data + size);
  uint64_t key = 0;
  if (size >= 12) std::memcpy(&key, data + 4, 8);
  const uint64_t sum = fnv1a(bytes.data(), bytes.size());
  bytes.resize(bytes.size() + 8);
  std::memcpy(bytes.data() + bytes.size() - 8, &sum, 8);

  std::string error;
  nav::NavMeshPtr mesh = nav::readNavCache(bytes, key, error);
  if (!mesh) {
    expectMessage("nav_cache", error, "readNavCache");
    return 0;
  }
  walk(*mesh);
  return 0;
}

}  // namespace qv::fuzz
