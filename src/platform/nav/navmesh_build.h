#pragma once
// Inside the nav module only: turning triangles into a tiled Detour mesh, and the cache file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <DetourNavMesh.h>

#include "platform/nav/nav.h"

namespace qv::nav {

/// Polygon flag of walkable ground; the only one the queries include.
inline constexpr unsigned short kWalkFlag = 0x01;

struct NavMeshFree {
  void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshFree>;

/// A closed volume (a box collider): nothing inside it is walkable, only its top. The
/// footprint is a convex outline in the x-z plane (x, z pairs); the volume spans minY..maxY.
struct NavSolid {
  std::vector<float> footprint;
  float minY = 0.0f;
  float maxY = 0.0f;
};

/// Triangle soup in flat arrays (x, y, z per vertex; three indices per triangle), plus the
/// solid volumes whose insides must stay off the mesh.
struct NavGeometry {
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<NavSolid> solids;
  int vertexCount() const { return int(verts.size() / 3); }
  int triangleCount() const { return int(tris.size() / 3); }
};

/// Builds a tiled mesh. Tiles are cut in parallel on up to `threads` workers (0: as many as
/// the machine has, at most 4). Returns null with `error` set on bad input or when nothing
/// is walkable.
NavMeshPtr buildNavMesh(const NavGeometry& geom, const NavBuildSettings& settings, std::string& error,
                        int threads = 0);

/// Hash of the geometry and the settings that shape the mesh: the cache key.
uint64_t navGeometryKey(const NavGeometry& geom, const NavBuildSettings& settings);

/// The cache file's bytes for `mesh`.
std::vector<unsigned char> writeNavCache(const dtNavMesh& mesh, uint64_t key);
/// The mesh stored in `bytes`, or null with `error` saying why (wrong key, truncated,
/// checksum mismatch, a tile Detour refuses).
NavMeshPtr readNavCache(const std::vector<unsigned char>& bytes, uint64_t key, std::string& error);

}  // namespace qv::nav
