#pragma once
/// Triangle meshes: built-in primitives and mesh files, shared through a cache.
///
/// Vertex data lives on the CPU (headless runs never touch GL) and is uploaded to GL on first
/// draw. A mesh read from a file lets go of its vertex lists once they are in GL (the index list,
/// sub-meshes and bounds stay); reading them again (the static merge, a new GL context) reads
/// the file again, and they stay from then on.
///
/// Winding: triangles are clockwise seen from outside, so cross(b - a, c - a) points out of the
/// surface in the game's x-right, y-up, z-forward world.
///
/// Built-in primitives, named "builtin:<name>" in scene files (sizes in metres):
///   box       1 x 1 x 1, centred
///   sphere    diameter 1, centred
///   capsule   height 2 (y), radius 0.5, centred
///   cylinder  height 2 (y), radius 0.5, centred
///   cone      height 1 (y), base radius 0.5, base at y = -0.5, tip at y = +0.5
///   plane     10 x 10 in x and z, at y = 0, facing +y
///   quad      1 x 1 in x and y, at z = 0, facing -z (toward a camera looking along +z)
///
/// Mesh file (JSON, any asset path, e.g. "meshes/car.mesh.json"): flat number lists
///   { "positions": [x, y, z, ...],            required, metres
///     "normals":   [x, y, z, ...],            optional (computed from faces when missing)
///     "uvs":       [u, v, ...],               optional, 0..1 from the top-left of the texture
///     "colors":    [r, g, b, a, ...],         optional, 0..1 (vertex tint, white when missing)
///     "indices":   [i, j, k, ...],            required, three per triangle
///     "submeshes": [ {"first": 0, "count": 36}, ... ] }  optional: index ranges, one per
///                                                        material slot (all when missing)
/// Optional lists must have one entry per position. Errors name the file and the list.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/reflect.h"

namespace qv {

/// An index range of a mesh drawn with one material slot.
struct SubMesh {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;  ///< a multiple of 3
};

/// Axis-aligned box in a mesh's own coordinates.
struct Bounds {
  Vec3 min{0.0f};
  Vec3 max{0.0f};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 extents() const { return (max - min) * 0.5f; }
  /// The axis-aligned box around this box moved by `m` (a local-to-world matrix).
  Bounds transformed(const Mat4& m) const;
};

class Mesh {
 public:
  Mesh() = default;
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  /// A built-in primitive by short name ("box", "sphere", ...; see the table above), shared.
  /// Null for an unknown name.
  static std::shared_ptr<Mesh> builtin(const std::string& name);
  /// Parses a mesh file (via readAssetBytes). Null with `error` naming the file and the fault.
  static std::shared_ptr<Mesh> load(const std::string& assetPath, std::string* error = nullptr);
  /// "builtin:<name>" or an asset path, shared per name for the run of the app.
  static std::shared_ptr<Mesh> cached(const std::string& name, std::string* error = nullptr);
  /// Parses mesh JSON text; `file` names the source in errors.
  static std::shared_ptr<Mesh> fromJson(const std::string& text, const std::string& file, std::string* error);
  /// The same from the parsed document.
  static std::shared_ptr<Mesh> fromDocument(Json document, const std::string& file, std::string* error);
  static void clearCache();

  /// Name it was made from ("builtin:box", the asset path) or empty.
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

  const std::vector<Vec3>& positions() const { return restoreLists(), positions_; }
  const std::vector<Vec3>& normals() const { return restoreLists(), normals_; }
  const std::vector<Vec2>& uvs() const { return restoreLists(), uvs_; }
  const std::vector<Color>& colors() const { return restoreLists(), colors_; }
  /// Three per triangle, into positions().
  const std::vector<uint32_t>& indices() const { return indices_; }
  /// At least one range (the whole index list when the data named none).
  const std::vector<SubMesh>& subMeshes() const { return subMeshes_; }
  const Bounds& bounds() const { return bounds_; }
  size_t triangleCount() const { return indices_.size() / 3; }
  /// Bytes of geometry held on the CPU now.
  size_t cpuBytes() const;

  /// Replaces the geometry. Missing normals are computed, missing uvs are zero, missing
  /// colours white, no sub-meshes means one over everything. Indices out of range are an error
  /// (returns false and leaves the mesh as it was).
  bool set(std::vector<Vec3> positions, std::vector<uint32_t> indices, std::vector<Vec3> normals = {},
           std::vector<Vec2> uvs = {}, std::vector<Color> colors = {}, std::vector<SubMesh> subMeshes = {},
           std::string* error = nullptr);
  /// Flat-or-smooth normals from the faces (area weighted, per shared vertex).
  void recalculateNormals();

  /// Render module only: GL vertex array of the mesh (uploaded on first call), 0 without GL.
  unsigned glVertexArray() const;
  /// Render module only: uploads the mesh now and frees the vertex and index lists (the
  /// sub-meshes and bounds stay), each as soon as it is in GL. For meshes only the renderer
  /// draws and that it makes again when the GL context is new (a phone app's context can be
  /// lost in the background). False, keeping the lists, without GL.
  bool keepOnlyInGl();

  /// Counts the meshs made in this run: the order they were made in, which does not hang
  /// on where they sit in memory (the renderer sorts by it).
  uint64_t serial() const { return serial_; }

 private:
  static inline uint64_t made_ = 0;
  uint64_t serial_ = ++made_;
  // Reads the vertex lists from the file again when they were let go.
  void uploadLists(bool release) const;
  void restoreLists() const {
    if (listsInFileOnly_) readListsAgain();
  }
  void readListsAgain() const;
  std::string name_;
  mutable std::vector<Vec3> positions_;
  mutable std::vector<Vec3> normals_;
  mutable std::vector<Vec2> uvs_;
  mutable std::vector<Color> colors_;
  std::string file_;                      // the file whose geometry it holds, unchanged; or empty
  mutable bool listsInFileOnly_ = false;  // the vertex lists were let go after the upload
  size_t vertexCount_ = 0;
  std::vector<uint32_t> indices_;
  std::vector<SubMesh> subMeshes_;
  Bounds bounds_;
  void makeGlNames() const;
  mutable unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  mutable unsigned listVbos_[3] = {0, 0, 0};  // normals, uvs, colours (vbo_ holds the positions)
  mutable uint64_t glGeneration_ = 0;
  mutable bool dirty_ = true;
};

/// Shared mesh handle used by component fields.
using MeshRef = std::shared_ptr<Mesh>;

/// Scene files name a mesh as "builtin:box" or a mesh file path, or null. A name that does
/// not load is an error naming it.
template <>
struct FieldCodec<MeshRef> : AssetCodec<MeshRef, Mesh, &Mesh::name> {
  static const char* name() { return "a mesh (\"builtin:box\" or a mesh file path)"; }
};

}  // namespace qv
