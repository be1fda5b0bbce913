// Mesh files (meshes/*.mesh.json).
#include "platform/render/mesh.h"
#include "fuzz/targets/targets.h"

namespace qv::fuzz {

int meshJson(const uint8_t* data, size_t size) {
  setUp();
  std::string error;
  auto mesh = Mesh::fromJson(std::string(asText(data, size)), "meshes/input.mesh.json", &error);
  if (!mesh) {
    expectMessage("mesh", error, "Mesh::fromJson");
    return 0;
  }
  // What the renderer and the mesh colliders rely on.
  const size_t n = mesh->positions().size();
  if (mesh->indices().size() % 3 != 0) fail("mesh", "index count not a multiple of 3");
  // With no positions, n is 0 and any index at all fails.
  for (uint32_t i : mesh->indices())
    if (i >= n) fail("mesh", "index " + std::to_string(i) + " past " + std::to_string(n) + " positions");
  // One index picks an entry from each of these lists, so a shorter one would be read past its
  // end.
  if (mesh->normals().size() != n || mesh->uvs().size() != n || mesh->colors().size() != n)
    fail("mesh", "vertex lists of different lengths");
  if (mesh->subMeshes().empty()) fail("mesh", "no sub-mesh");
  // The end is summed in 64 bits: in 32 bits, a first index of 4294967295 plus a count of 3 would
  // wrap to 2 and pass as inside the list.
  for (const SubMesh& s : mesh->subMeshes())
    if (uint64_t(s.firstIndex) + s.indexCount > mesh->indices().size() || s.indexCount % 3 != 0)
      fail("mesh", "sub-mesh outside the index list");
  return 0;
}

}  // namespace qv::fuzz
