/*
 * Keeps triangle meshes as CPU lists, sends them to GL when they are first drawn, and makes them
 * from mesh files or built-in shapes. Files and shapes both end in Mesh::set, which checks the
 * lists, fills in missing ones and marks the mesh dirty; glVertexArray uploads a dirty mesh. A
 * mesh that came from a file then drops its vertex lists and can load them again by path, while
 * one handed to keepOnlyInGl gives up its indices too. The GL names are tied to a context
 * generation, so a new context leads to new buffers and another upload.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <type_traits>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/read_ahead.h"
#include "platform/render/gl.h"

namespace qv {

// ============================================================================================
// Geometry
// ============================================================================================

Bounds Bounds::transformed(const Mat4& m) const {
  // The centre moves with the matrix; the half sizes through its absolute values:
  //   centre' = (m0 c.x + m1 c.y) + (m2 c.z + m3)     (m * (c, 1), summed in its order)
  //   half'   = (|m0| e.x + |m1| e.y) + |m2| e.z
  // with m0..m3 the columns, worked on four lanes at once (the fourth is not used). Each lane
  // does the very operations the scalar form would, so the results are the same.
  using Lanes = float __attribute__((vector_size(16)));
  // glm stores matrices by column, so column i starts 4 * i floats in. The copy avoids relying on
  // the matrix being aligned to 16 bytes.
  auto column = [&](int i) {
    Lanes v;
    std::memcpy(&v, glm::value_ptr(m) + 4 * i, sizeof v);
    return v;
  };
  const Vec3 mc = center(), me = extents();
  const Lanes m0 = column(0), m1 = column(1), m2 = column(2), m3 = column(3);
  const Lanes c = (m0 * mc.x + m1 * mc.y) + (m2 * mc.z + m3);
  Lanes a0, a1, a2;
  for (int k = 0; k < 4; ++k) {
    a0[k] = std::fabs(m0[k]);
    a1[k] = std::fabs(m1[k]);
    a2[k] = std::fabs(m2[k]);
  }
  // Absolute values give the farthest reach over all corners, whichever sign each takes. A box
  // with half sizes (1, 2, 3) turned a quarter about y has |m0| = (0, 0, 1), |m1| = (0, 1, 0) and
  // |m2| = (1, 0, 0), so e becomes (3, 2, 1).
  const Lanes e = (a0 * me.x + a1 * me.y) + a2 * me.z;
  const Lanes lo = c - e, hi = c + e;
  return {Vec3(lo[0], lo[1], lo[2]), Vec3(hi[0], hi[1], hi[2])};
}

Mesh::~Mesh() {
  // After a context change the same numbers may name other objects, so names from an older
  // generation are not deleted.
  if (vao_ && glGeneration_ == gl::generation()) {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    if (listVbos_[0]) glDeleteBuffers(3, listVbos_);
  }
}

// Every check comes before the first change to a member, so a refused call leaves the mesh as it
// was. Empty optional lists are allowed: normals are computed, uvs become zero, colours white, and
// one submesh covers all indices.
bool Mesh::set(std::vector<Vec3> positions, std::vector<uint32_t> indices, std::vector<Vec3> normals,
               std::vector<Vec2> uvs, std::vector<Color> colors, std::vector<SubMesh> subMeshes,
               std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const size_t n = positions.size();
  if (indices.size() % 3 != 0)
    return fail("index count " + std::to_string(indices.size()) + " is not a multiple of 3");
  for (size_t i = 0; i < indices.size(); ++i)
    if (indices[i] >= n)
      return fail("index " + std::to_string(i) + " is " + std::to_string(indices[i]) +
                  ", but there are only " + std::to_string(n) + " positions");
  if (!normals.empty() && normals.size() != n)
    return fail("normals: " + std::to_string(normals.size()) + " entries for " + std::to_string(n) +
                " positions");
  if (!uvs.empty() && uvs.size() != n)
    return fail("uvs: " + std::to_string(uvs.size()) + " entries for " + std::to_string(n) + " positions");
  if (!colors.empty() && colors.size() != n)
    return fail("colors: " + std::to_string(colors.size()) + " entries for " + std::to_string(n) +
                " positions");
  for (size_t i = 0; i < subMeshes.size(); ++i) {
    const SubMesh& s = subMeshes[i];
    // The sum is made in size_t because 32 bits would wrap: first 4294967295 plus count 3 would
    // come out as 2 and pass.
    if (s.indexCount % 3 != 0 || size_t(s.firstIndex) + s.indexCount > indices.size())
      return fail("submesh " + std::to_string(i) + " (first " + std::to_string(s.firstIndex) + ", count " +
                  std::to_string(s.indexCount) + ") is outside the " + std::to_string(indices.size()) +
                  " indices");
  }
  // Asked before the move below, after which `normals` no longer tells whether the caller gave
  // any.
  bool computeNormals = normals.empty();
  // The new lists are not the old file's. Both members must be reset before recalculateNormals,
  // which restores lists first; load sets the path again once this has returned.
  file_.clear();
  listsInFileOnly_ = false;
  vertexCount_ = n;
  positions_ = std::move(positions);
  indices_ = std::move(indices);
  normals_ = std::move(normals);
  uvs_ = uvs.empty() ? std::vector<Vec2>(n, Vec2(0.0f)) : std::move(uvs);
  colors_ = colors.empty() ? std::vector<Color>(n, Color::white()) : std::move(colors);
  subMeshes_ =
      subMeshes.empty() ? std::vector<SubMesh>{{0, uint32_t(indices_.size())}} : std::move(subMeshes);
  if (computeNormals) recalculateNormals();
  bounds_ = {};
  if (!positions_.empty()) {
    // Starting from the first point rather than zero keeps the origin out of the bounds of a mesh
    // that lies away from it. A mesh without positions keeps the default bounds.
    bounds_.min = bounds_.max = positions_[0];
    for (auto& p : positions_) {
      bounds_.min = glm::min(bounds_.min, p);
      bounds_.max = glm::max(bounds_.max, p);
    }
  }
  dirty_ = true;
  return true;
}

// Triangles that share a vertex share its normal, which smooths the edge between them; a hard edge
// needs separate vertices. The lists are restored before the path is cleared, because restoring
// needs the path.
void Mesh::recalculateNormals() {
  restoreLists();
  file_.clear();  // no longer the file's
  normals_.assign(positions_.size(), Vec3(0.0f));
  for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
    uint32_t a = indices_[i], b = indices_[i + 1], c = indices_[i + 2];
    // Clockwise from outside: this cross product points out (its length weights by area).
    Vec3 n = glm::cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
    // The cross product is twice the triangle's area long, so a triangle of area 2 adds a vector
    // of length 4 and one of area 0.5 a vector of length 1.
    normals_[a] += n;
    normals_[b] += n;
    normals_[c] += n;
  }
  for (auto& n : normals_) {
    n = normalizeOrZero(n);
    // Vertices used by no triangle, or only by ones without area, sum to zero and get a usable
    // direction here.
    if (n == Vec3(0.0f)) n = kUp;
  }
  dirty_ = true;
}

// One buffer a list (position 3, normal 3, uv 2, colour 4 floats), the same for every mesh: a
// driver that compiles vertex fetching for each vertex layout it meets then compiles it once for
// all meshes, merged cells included.
unsigned Mesh::glVertexArray() const {
  if (!gl::available()) return 0;
  // Must come before the dirty test, since new names set dirty_.
  makeGlNames();
  if (dirty_) {
    // In a new context the buffers are empty while the vertex lists may be in the file only, so
    // they are fetched before the upload.
    restoreLists();
    uploadLists(false);
    dirty_ = false;
    // Drawn from GL from here on; the file has the lists for a reader that needs them.
    if (!file_.empty()) {
      // Swapping with an empty vector gives the memory back, which clear() would not. The indices
      // stay, and readListsAgain compares them with the file's.
      std::vector<Vec3>().swap(positions_);
      std::vector<Vec3>().swap(normals_);
      std::vector<Vec2>().swap(uvs_);
      std::vector<Color>().swap(colors_);
      listsInFileOnly_ = true;
    }
  }
  return vao_;
}

void Mesh::readListsAgain() const {
  listsInFileOnly_ = false;
  std::string error;
  auto again = load(file_, &error);
  // The vertex count and indices stayed in memory. Comparing them ensures that the lists taken
  // over still fit the triangles being drawn.
  if (again && (again->vertexCount_ != vertexCount_ || again->indices_ != indices_))
    error = "mesh '" + file_ + "' is not the mesh it was when it was loaded";
  if (!error.empty()) {
    // Lists of the right length keep readers in range; the triangles collapse to a point.
    logError("render: ", error, "; its vertices read as zero");
    positions_.assign(vertexCount_, Vec3(0.0f));
    normals_.assign(vertexCount_, kUp);
    uvs_.assign(vertexCount_, Vec2(0.0f));
    colors_.assign(vertexCount_, Color::white());
    return;
  }
  // Only the vertex lists are taken; indices, submeshes, bounds and name remain those of this
  // mesh.
  positions_ = std::move(again->positions_);
  normals_ = std::move(again->normals_);
  uvs_ = std::move(again->uvs_);
  colors_ = std::move(again->colors_);
}

// Counts capacity, the memory really held, so lists freed by a swap count as 0. Submeshes and GL's
// own copies are left out.
size_t Mesh::cpuBytes() const {
  return positions_.capacity() * sizeof(Vec3) + normals_.capacity() * sizeof(Vec3) +
         uvs_.capacity() * sizeof(Vec2) + colors_.capacity() * sizeof(Color) +
         indices_.capacity() * sizeof(uint32_t);
}

void Mesh::makeGlNames() const {
  // Names of an older generation are forgotten without being deleted, for the reason given in the
  // destructor.
  if (glGeneration_ != gl::generation()) vao_ = vbo_ = ibo_ = listVbos_[0] = listVbos_[1] = listVbos_[2] = 0;
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glGenBuffers(3, listVbos_);
    glGeneration_ = gl::generation();
    // Fresh buffers hold nothing, so an upload is due even if the lists have not changed.
    dirty_ = true;
  }
}

// Each list into its own buffer of the mesh's vertex array. With `release`, a vertex list is
// freed as soon as GL has it.
void Mesh::uploadLists(bool release) const {
  // Bound first because the vertex array records the attribute pointers and the index buffer
  // binding made below.
  glBindVertexArray(vao_);
  auto upload = [release](GLenum target, GLuint buffer, auto& list) {
    glBindBuffer(target, buffer);
    glBufferData(target, GLsizeiptr(list.size() * sizeof(list[0])), list.data(), GL_STATIC_DRAW);
    if (release) std::remove_reference_t<decltype(list)>().swap(list);
  };
  auto attribute = [](GLuint index, GLint floats) {
    glEnableVertexAttribArray(index);
    // The pointer call captures whichever buffer is bound to GL_ARRAY_BUFFER, so each attribute
    // must directly follow its own upload. Stride 0 means tightly packed, which the assertion
    // below backs up.
    glVertexAttribPointer(index, floats, GL_FLOAT, GL_FALSE, 0, nullptr);
  };
  static_assert(sizeof(Vec3) == 3 * sizeof(float) && sizeof(Vec2) == 2 * sizeof(float) &&
                sizeof(Color) == 4 * sizeof(float));
  upload(GL_ARRAY_BUFFER, listVbos_[1], uvs_);  // the smallest first
  // Slots are 0 position, 1 normal, 2 uv and 3 colour; the vertex shaders have to use the same
  // numbers.
  attribute(2, 2);
  upload(GL_ARRAY_BUFFER, vbo_, positions_);
  attribute(0, 3);
  upload(GL_ARRAY_BUFFER, listVbos_[0], normals_);
  attribute(1, 3);
  upload(GL_ARRAY_BUFFER, listVbos_[2], colors_);
  attribute(3, 4);
  // Last, so a caller that lets go of the indices does so as soon as GL has them.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint32_t)), indices_.data(),
               GL_STATIC_DRAW);
  // Unbinding keeps a later index buffer binding from being recorded in this mesh's array.
  glBindVertexArray(0);
}

// One buffer a list, each list freed as soon as GL has it: while a merged cell goes up, the CPU
// lists and the driver's copy never both hold the whole of it.
bool Mesh::keepOnlyInGl() {
  // Without GL the lists stay untouched and the caller still has a mesh in memory.
  if (!gl::available()) return false;
  makeGlNames();
  restoreLists();
  uploadLists(true);
  std::vector<uint32_t>().swap(indices_);
  // The CPU lists are empty now, so a mesh left dirty would have its buffers overwritten with
  // nothing by glVertexArray. Vertex count, submeshes and bounds keep their values.
  dirty_ = false;
  file_.clear();  // its owner makes it again, not the file
  listsInFileOnly_ = false;
  return true;
}

// ============================================================================================
// Primitives
// ============================================================================================

namespace {

constexpr float kPi = 3.14159265358979f;

// Collects vertices and triangles for one shape; `add` returns the index that the triangle calls
// take. finish moves the lists out, so a Builder serves for one mesh only.
struct Builder {
  std::vector<Vec3> p, n;
  std::vector<Vec2> uv;
  std::vector<uint32_t> idx;
  uint32_t add(Vec3 pos, Vec3 nor, Vec2 t) {
    p.push_back(pos);
    n.push_back(nor);
    uv.push_back(t);
    return uint32_t(p.size() - 1);
  }
  // A quad a-b-c-d listed clockwise as seen from its front.
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { idx.insert(idx.end(), {a, b, c, a, c, d}); }
  // Adds triangle (a, b, c) turned so its face points along `outward`.
  void triOut(uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
    // Uses the same winding rule as recalculateNormals. For a = (0, 0, 0), b = (1, 0, 0), c = (0,
    // 1, 0) the cross product is (0, 0, 1); with `outward` (0, 0, -1) the dot product is -1, so
    // the triangle is stored as a, c, b.
    Vec3 f = glm::cross(p[b] - p[a], p[c] - p[a]);
    if (glm::dot(f, outward) >= 0)
      idx.insert(idx.end(), {a, b, c});
    else
      idx.insert(idx.end(), {a, c, b});
  }
  std::shared_ptr<Mesh> finish(const char* name) {
    auto m = std::make_shared<Mesh>();
    // Colours and submeshes are not passed, so set makes the shape white with a single submesh.
    m->set(std::move(p), std::move(idx), std::move(n), std::move(uv));
    // The prefix is the one Mesh::cached looks for, so the name can be used to get the shape
    // again.
    m->setName(std::string("builtin:") + name);
    return m;
  }
};

// Adds a face of a box with outward normal `nrm`, spanned by unit axes u (uv right) and v (uv down).
void boxFace(Builder& b, Vec3 nrm, Vec3 u, Vec3 v) {
  // The face lies half a unit out, giving a box of size 1 about the origin. For the +x face of
  // makeBox, i0 is (0.5, 0.5, -0.5): the upper corner where the texture starts.
  Vec3 c = nrm * 0.5f;
  uint32_t i0 = b.add(c - u * 0.5f - v * 0.5f, nrm, {0, 0});
  uint32_t i1 = b.add(c + u * 0.5f - v * 0.5f, nrm, {1, 0});
  uint32_t i2 = b.add(c + u * 0.5f + v * 0.5f, nrm, {1, 1});
  uint32_t i3 = b.add(c - u * 0.5f + v * 0.5f, nrm, {0, 1});
  b.triOut(i0, i1, i2, nrm);
  b.triOut(i0, i2, i3, nrm);
}

// Each face has four vertices of its own, 24 in all, so edges stay hard and every face shows the
// whole texture.
std::shared_ptr<Mesh> makeBox() {
  Builder b;
  boxFace(b, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});
  boxFace(b, {-1, 0, 0}, {0, 0, -1}, {0, -1, 0});
  boxFace(b, {0, 1, 0}, {1, 0, 0}, {0, 0, -1});
  boxFace(b, {0, -1, 0}, {1, 0, 0}, {0, 0, 1});
  boxFace(b, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0});
  boxFace(b, {0, 0, -1}, {1, 0, 0}, {0, -1, 0});
  return b.finish("box");
}

// A surface of revolution about y: profile points (radius, height) from bottom to top, with
// the outward normal of each profile point. Seams get duplicated vertices for uvs.
void lathe(Builder& b, const std::vector<Vec2>& profile, const std::vector<Vec2>& normals, int segments) {
  // Indices are counted from here, so a lathe can be added to a builder that already has vertices.
  uint32_t base = uint32_t(b.p.size());
  int rows = int(profile.size());
  for (int r = 0; r < rows; ++r) {
    // One more vertex than segments: the first and last share a place but have u 0 and 1. Without
    // the extra one, the last segment would run the texture backwards.
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * float(s) / float(segments);
      float ca = std::cos(a), sa = std::sin(a);
      Vec3 pos(profile[size_t(r)].x * sa, profile[size_t(r)].y, profile[size_t(r)].x * ca);
      Vec3 nor =
          normalizeOrZero(Vec3(normals[size_t(r)].x * sa, normals[size_t(r)].y, normals[size_t(r)].x * ca));
      // v goes from 1 at the bottom row to 0 at the top in equal steps per row, whatever their
      // heights. The division needs a profile of at least two points.
      b.add(pos, nor, {float(s) / float(segments), 1.0f - float(r) / float(rows - 1)});
    }
  }
  for (int r = 0; r + 1 < rows; ++r) {
    for (int s = 0; s < segments; ++s) {
      // Each row holds segments + 1 vertices. With 24 segments, row 1 and segment 2 give i0 = 25 +
      // 2 = 27, i1 = 28, i2 = 52 and i3 = 53.
      uint32_t i0 = base + uint32_t(r * (segments + 1) + s), i1 = i0 + 1;
      uint32_t i2 = i0 + uint32_t(segments + 1), i3 = i2 + 1;
      Vec3 out = b.n[i0] + b.n[i1] + b.n[i2] + b.n[i3];
      // If the four normals cancel out, the direction from the origin towards the face stands in.
      if (glm::length(out) < 1e-6f) out = b.p[i0] + b.p[i3];
      // Skip degenerate triangles at the poles.
      if (glm::length(glm::cross(b.p[i1] - b.p[i0], b.p[i3] - b.p[i0])) > 1e-9f) b.triOut(i0, i1, i3, out);
      // At the cone's tip i2 and i3 coincide, so this triangle is dropped and the side has 24
      // triangles instead of 48.
      if (glm::length(glm::cross(b.p[i3] - b.p[i0], b.p[i2] - b.p[i0])) > 1e-9f) b.triOut(i0, i3, i2, out);
    }
  }
}

// A flat disc cap at height y facing `up` (+1 or -1).
void cap(Builder& b, float radius, float y, float up, int segments) {
  // The rim repeats the places of the side's vertices, but needs its own because the normals here
  // point straight up or down.
  Vec3 nrm(0, up, 0);
  uint32_t centre = b.add({0, y, 0}, nrm, {0.5f, 0.5f});
  uint32_t first = uint32_t(b.p.size());
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * kPi * float(s) / float(segments);
    b.add({radius * std::sin(a), y, radius * std::cos(a)}, nrm,
          {0.5f + 0.5f * std::sin(a), 0.5f - 0.5f * std::cos(a)});
  }
  // A fan around the centre. The rim has segments + 1 vertices, so the last triangle's third index
  // is still in range.
  for (int s = 0; s < segments; ++s) b.triOut(centre, first + uint32_t(s), first + uint32_t(s) + 1, nrm);
}

std::shared_ptr<Mesh> makeSphere() {
  Builder b;
  std::vector<Vec2> prof, nrm;
  const int rings = 16;
  for (int r = 0; r <= rings; ++r) {
    // Runs from -90 to +90 degrees. Ring 8 is the equator: t = 0, point (0.5, 0), normal (1, 0).
    // The 17 rows of 25 vertices make 425.
    float t = -kPi / 2 + kPi * float(r) / float(rings);
    prof.push_back({0.5f * std::cos(t), 0.5f * std::sin(t)});
    nrm.push_back({std::cos(t), std::sin(t)});
  }
  lathe(b, prof, nrm, 24);
  return b.finish("sphere");
}

std::shared_ptr<Mesh> makeCapsule() {
  Builder b;
  std::vector<Vec2> prof, nrm;
  const int half = 8;
  for (int r = 0; r <= half; ++r) {  // bottom hemisphere, centre y = -0.5
    float t = -kPi / 2 + (kPi / 2) * float(r) / float(half);
    prof.push_back({0.5f * std::cos(t), -0.5f + 0.5f * std::sin(t)});
    nrm.push_back({std::cos(t), std::sin(t)});
  }
  // This half starts at radius 0.5 again, one unit above the last bottom row. The band that lathe
  // puts between those two rows is the straight side, and the whole capsule is 2 high.
  for (int r = 0; r <= half; ++r) {  // top hemisphere, centre y = +0.5
    float t = (kPi / 2) * float(r) / float(half);
    prof.push_back({0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t)});
    nrm.push_back({std::cos(t), std::sin(t)});
  }
  lathe(b, prof, nrm, 24);
  return b.finish("capsule");
}

std::shared_ptr<Mesh> makeCylinder() {
  Builder b;
  // Two rows are enough for a straight side; the caps close it at y = 1 and y = -1, so the
  // cylinder is 2 high and 1 across.
  lathe(b, {{0.5f, -1.0f}, {0.5f, 1.0f}}, {{1, 0}, {1, 0}}, 24);
  cap(b, 0.5f, 1.0f, 1.0f, 24);
  cap(b, 0.5f, -1.0f, -1.0f, 24);
  return b.finish("cylinder");
}

std::shared_ptr<Mesh> makeCone() {
  Builder b;
  // Slant normal of a cone with radius 0.5 and height 1: (1, 0.5) normalised.
  Vec2 sn = glm::normalize(Vec2(1.0f, 0.5f));
  // The tip is a full row of vertices at one place, so each segment keeps its own slanted normal
  // there instead of sharing one.
  lathe(b, {{0.5f, -0.5f}, {0.0f, 0.5f}}, {sn, sn}, 24);
  cap(b, 0.5f, -0.5f, -1.0f, 24);
  return b.finish("cone");
}

// A 10 by 10 square in cells of one unit: 121 vertices and 200 triangles, all facing up. The
// texture spans the whole plane once.
std::shared_ptr<Mesh> makePlane() {
  Builder b;
  const int cells = 10;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x)
      b.add({-5.0f + float(x), 0.0f, -5.0f + float(z)}, kUp, {float(x) / cells, 1.0f - float(z) / cells});
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      // With 11 vertices a row, cell x = 3, z = 2 has corners i0 = 25, i1 = 26, i2 = 36 and i3 =
      // 37.
      uint32_t i0 = uint32_t(z * (cells + 1) + x), i1 = i0 + 1, i2 = i0 + cells + 1, i3 = i2 + 1;
      b.triOut(i0, i2, i3, kUp);
      b.triOut(i0, i3, i1, kUp);
    }
  return b.finish("plane");
}

std::shared_ptr<Mesh> makeQuad() {
  Builder b;
  // The front faces -z, towards a viewer who looks along +z and sees the texture upright.
  Vec3 n(0, 0, -1);
  uint32_t i0 = b.add({-0.5f, -0.5f, 0}, n, {0, 1});
  uint32_t i1 = b.add({0.5f, -0.5f, 0}, n, {1, 1});
  uint32_t i2 = b.add({0.5f, 0.5f, 0}, n, {1, 0});
  uint32_t i3 = b.add({-0.5f, 0.5f, 0}, n, {0, 0});
  b.triOut(i0, i1, i2, n);
  b.triOut(i0, i2, i3, n);
  return b.finish("quad");
}

// Holds meshes loaded from files; the built-in shapes have a map of their own in Mesh::builtin.
std::map<std::string, MeshRef, std::less<>>& cache() {
  static std::map<std::string, MeshRef, std::less<>> c;
  return c;
}

}  // namespace

// Shapes are made on first request and kept for the rest of the run, as clearCache does not reach
// this map. "box" and "cube" are stored under separate names, so asking for both makes two equal
// meshes. An unknown name gives null and is not stored.
std::shared_ptr<Mesh> Mesh::builtin(const std::string& name) {
  static std::map<std::string, MeshRef, std::less<>> made;
  if (auto it = made.find(name); it != made.end()) return it->second;
  MeshRef m;
  if (name == "box" || name == "cube")
    m = makeBox();
  else if (name == "sphere")
    m = makeSphere();
  else if (name == "capsule")
    m = makeCapsule();
  else if (name == "cylinder")
    m = makeCylinder();
  else if (name == "cone")
    m = makeCone();
  else if (name == "plane")
    m = makePlane();
  else if (name == "quad")
    m = makeQuad();
  if (m) made[name] = m;
  return m;
}

// ============================================================================================
// Mesh files
// ============================================================================================

std::shared_ptr<Mesh> Mesh::fromJson(const std::string& text, const std::string& file, std::string* error) {
  Json j;
  std::string parseError;
  if (!parseJsonText(text, j, parseError)) {
    if (error) *error = "mesh '" + file + "': " + parseError;
    return nullptr;
  }
  return fromDocument(std::move(j), file, error);
}

// Checks the form of the document here and leaves to set whatever depends on several lists at
// once, such as index ranges and matching lengths. Takes the document by value so that it can be
// freed early.
std::shared_ptr<Mesh> Mesh::fromDocument(Json j, const std::string& file, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<Mesh> {
    if (error) *error = "mesh '" + file + "': " + why;
    return nullptr;
  };
  if (!j.is_object()) return fail("expected an object with \"positions\" and \"indices\"");
  // Returns an empty string on success and the fault otherwise. An optional key that is missing
  // counts as success and leaves `out` empty, which set later fills with defaults.
  auto floats = [&](const char* key, size_t stride, std::vector<float>& out, bool required) -> std::string {
    if (!j.contains(key)) return required ? std::string("\"") + key + "\" is missing" : std::string();
    const Json& a = j[key];
    if (!a.is_array()) return std::string("\"") + key + "\" must be a list of numbers";
    if (a.size() % stride != 0)
      return std::string("\"") + key + "\" has " + std::to_string(a.size()) + " numbers, not a multiple of " +
             std::to_string(stride);
    out.reserve(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
      if (!a[i].is_number()) return std::string("\"") + key + "\"[" + std::to_string(i) + "] is not a number";
      try {
        out.push_back(readJsonFloat(a[i]));
      } catch (const FieldError& e) {
        return std::string("\"") + key + "\"[" + std::to_string(i) + "]: " + e.what();
      }
    }
    return {};
  };
  std::vector<float> pos, nor, uv, col;
  for (auto [key, stride, vec, req] :
       {std::tuple{"positions", size_t(3), &pos, true}, std::tuple{"normals", size_t(3), &nor, false},
        std::tuple{"uvs", size_t(2), &uv, false}, std::tuple{"colors", size_t(4), &col, false}}) {
    std::string why = floats(key, stride, *vec, req);
    if (!why.empty()) return fail(why);
  }
  if (!j.contains("indices") || !j["indices"].is_array())
    return fail("\"indices\" must be a list of integers");
  std::vector<uint32_t> idx;
  for (size_t i = 0; i < j["indices"].size(); ++i) {
    const Json& v = j["indices"][i];
    // A whole number must also be written as one: 3 passes, while -1 and 3.0 do not. The range is
    // tested in 64 bits, because narrowing first would turn 4294967296 into 0.
    if (!v.is_number_unsigned() || v.get<uint64_t>() > UINT32_MAX)
      return fail("\"indices\"[" + std::to_string(i) + "] is not a whole number 0..4294967295");
    idx.push_back(v.get<uint32_t>());
  }
  std::vector<SubMesh> subs;
  if (j.contains("submeshes")) {
    if (!j["submeshes"].is_array()) return fail("\"submeshes\" must be a list");
    for (size_t i = 0; i < j["submeshes"].size(); ++i) {
      const Json& s = j["submeshes"][i];
      // The tests run left to right, so "first" and "count" are looked up only in an object that
      // has them, and read only once they are known to be unsigned.
      if (!s.is_object() || !s.contains("first") || !s.contains("count") ||
          !s["first"].is_number_unsigned() || !s["count"].is_number_unsigned() ||
          s["first"].get<uint64_t>() > UINT32_MAX || s["count"].get<uint64_t>() > UINT32_MAX)
        return fail("\"submeshes\"[" + std::to_string(i) + "] must be {\"first\": n, \"count\": n}");
      subs.push_back({s["first"].get<uint32_t>(), s["count"].get<uint32_t>()});
    }
  }
  j = Json();  // the parsed document is many times the size of the lists taken from it
  std::vector<Vec3> p, n;
  std::vector<Vec2> t;
  std::vector<Color> c;
  for (size_t i = 0; i + 2 < pos.size(); i += 3) p.emplace_back(pos[i], pos[i + 1], pos[i + 2]);
  for (size_t i = 0; i + 2 < nor.size(); i += 3) n.emplace_back(nor[i], nor[i + 1], nor[i + 2]);
  for (size_t i = 0; i + 1 < uv.size(); i += 2) t.emplace_back(uv[i], uv[i + 1]);
  for (size_t i = 0; i + 3 < col.size(); i += 4) c.emplace_back(col[i], col[i + 1], col[i + 2], col[i + 3]);
  auto m = std::make_shared<Mesh>();
  std::string why;
  if (!m->set(std::move(p), std::move(idx), std::move(n), std::move(t), std::move(c), std::move(subs), &why))
    return fail(why);
  m->setName(file);
  return m;
}

std::shared_ptr<Mesh> Mesh::load(const std::string& assetPath, std::string* error) {
  // A document already parsed by the read-ahead is used up first; otherwise the asset is read and
  // parsed here.
  if (Json doc; readahead::takeJson(assetPath, doc)) {
    auto mesh = fromDocument(std::move(doc), assetPath, error);
    // Set after the mesh is built, since set clears it. The path is what lets glVertexArray free
    // the vertex lists, so a mesh made by fromJson alone keeps them.
    if (mesh) mesh->file_ = assetPath;
    return mesh;
  }
  std::string why;
  auto text = readAsset(assetPath, &why);
  if (!text) {
    if (error) *error = "mesh '" + assetPath + "' cannot be read: " + why;
    return nullptr;
  }
  auto mesh = fromJson(*text, assetPath, error);
  if (mesh) mesh->file_ = assetPath;
  return mesh;
}

std::shared_ptr<Mesh> Mesh::cached(const std::string& name, std::string* error) {
  constexpr std::string_view kBuiltin = "builtin:";
  if (name.starts_with(kBuiltin)) {
    auto m = builtin(name.substr(kBuiltin.size()));
    if (!m && error)
      *error = "unknown built-in mesh '" + name + "' (box, sphere, capsule, cylinder, cone, plane, quad)";
    return m;
  }
  auto& c = cache();
  // Meshes are shared by name, so a change made through one reference shows everywhere. Failures
  // are not stored and are tried again on the next call.
  if (auto it = c.find(name); it != c.end()) return it->second;
  auto m = load(name, error);
  if (m) c[name] = m;
  return m;
}

void Mesh::clearCache() {
  // Meshes still in use stay alive through their references, and may exist beside a newly loaded
  // one of the same name.
  cache().clear();
}

}  // namespace qv
