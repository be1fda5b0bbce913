#include "platform/render/mesh.h"

#include <cmath>
#include <map>

#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/render/gl.h"

namespace qv {

// ============================================================================================
// Geometry
// ============================================================================================

Bounds Bounds::transformed(const Mat4& m) const {
  // The centre moves with the matrix; the half sizes through its absolute values.
  Vec3 c = Vec3(m * Vec4(center(), 1.0f));
  Vec3 e = extents();
  Vec3 we(std::fabs(m[0][0]) * e.x + std::fabs(m[1][0]) * e.y + std::fabs(m[2][0]) * e.z,
          std::fabs(m[0][1]) * e.x + std::fabs(m[1][1]) * e.y + std::fabs(m[2][1]) * e.z,
          std::fabs(m[0][2]) * e.x + std::fabs(m[1][2]) * e.y + std::fabs(m[2][2]) * e.z);
  return {c - we, c + we};
}

Mesh::~Mesh() {
  if (vao_ && glGeneration_ == gl::generation()) {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
  }
}

bool Mesh::set(std::vector<Vec3> positions, std::vector<uint32_t> indices, std::vector<Vec3> normals,
               std::vector<Vec2> uvs, std::vector<Color> colors, std::vector<SubMesh> subMeshes,
               std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const size_t n = positions.size();
  if (indices.size() % 3 != 0) return fail("index count " + std::to_string(indices.size()) + " is not a multiple of 3");
  for (size_t i = 0; i < indices.size(); ++i)
    if (indices[i] >= n)
      return fail("index " + std::to_string(i) + " is " + std::to_string(indices[i]) + ", but there are only " +
                  std::to_string(n) + " positions");
  if (!normals.empty() && normals.size() != n) return fail("normals: " + std::to_string(normals.size()) + " entries for " + std::to_string(n) + " positions");
  if (!uvs.empty() && uvs.size() != n) return fail("uvs: " + std::to_string(uvs.size()) + " entries for " + std::to_string(n) + " positions");
  if (!colors.empty() && colors.size() != n) return fail("colors: " + std::to_string(colors.size()) + " entries for " + std::to_string(n) + " positions");
  for (size_t i = 0; i < subMeshes.size(); ++i) {
    const SubMesh& s = subMeshes[i];
    if (s.indexCount % 3 != 0 || size_t(s.firstIndex) + s.indexCount > indices.size())
      return fail("submesh " + std::to_string(i) + " (first " + std::to_string(s.firstIndex) + ", count " +
                  std::to_string(s.indexCount) + ") is outside the " + std::to_string(indices.size()) + " indices");
  }
  bool computeNormals = normals.empty();
  positions_ = std::move(positions);
  indices_ = std::move(indices);
  normals_ = std::move(normals);
  uvs_ = uvs.empty() ? std::vector<Vec2>(n, Vec2(0.0f)) : std::move(uvs);
  colors_ = colors.empty() ? std::vector<Color>(n, Color::white()) : std::move(colors);
  subMeshes_ = subMeshes.empty() ? std::vector<SubMesh>{{0, uint32_t(indices_.size())}} : std::move(subMeshes);
  if (computeNormals) recalculateNormals();
  bounds_ = {};
  if (!positions_.empty()) {
    bounds_.min = bounds_.max = positions_[0];
    for (auto& p : positions_) {
      bounds_.min = glm::min(bounds_.min, p);
      bounds_.max = glm::max(bounds_.max, p);
    }
  }
  dirty_ = true;
  return true;
}

void Mesh::recalculateNormals() {
  normals_.assign(positions_.size(), Vec3(0.0f));
  for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
    uint32_t a = indices_[i], b = indices_[i + 1], c = indices_[i + 2];
    // Clockwise from outside: this cross product points out (its length weights by area).
    Vec3 n = glm::cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
    normals_[a] += n;
    normals_[b] += n;
    normals_[c] += n;
  }
  for (auto& n : normals_) {
    n = normalizeOrZero(n);
    if (n == Vec3(0.0f)) n = kUp;
  }
  dirty_ = true;
}

// Interleaved layout: position 3, normal 3, uv 2, colour 4 floats.
unsigned Mesh::glVertexArray() const {
  if (!gl::available()) return 0;
  if (glGeneration_ != gl::generation()) vao_ = vbo_ = ibo_ = 0;
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glGeneration_ = gl::generation();
    dirty_ = true;
  }
  if (dirty_) {
    std::vector<float> data;
    data.reserve(positions_.size() * 12);
    for (size_t i = 0; i < positions_.size(); ++i) {
      const Vec3& p = positions_[i];
      const Vec3& n = normals_[i];
      const Vec2& t = uvs_[i];
      const Color& c = colors_[i];
      data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y, c.r, c.g, c.b, c.a});
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint32_t)), indices_.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 12 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    glBindVertexArray(0);
    dirty_ = false;
  }
  return vao_;
}

bool Mesh::keepOnlyInGl() {
  if (!glVertexArray()) return false;
  positions_ = {};
  normals_ = {};
  uvs_ = {};
  colors_ = {};
  indices_ = {};
  return true;
}

// ============================================================================================
// Primitives
// ============================================================================================

namespace {

constexpr float kPi = 3.14159265358979f;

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
    Vec3 f = glm::cross(p[b] - p[a], p[c] - p[a]);
    if (glm::dot(f, outward) >= 0) idx.insert(idx.end(), {a, b, c});
    else idx.insert(idx.end(), {a, c, b});
  }
  std::shared_ptr<Mesh> finish(const char* name) {
    auto m = std::make_shared<Mesh>();
    m->set(std::move(p), std::move(idx), std::move(n), std::move(uv));
    m->setName(std::string("builtin:") + name);
    return m;
  }
};

// Adds a face of a box with outward normal `nrm`, spanned by unit axes u (uv right) and v (uv down).
void boxFace(Builder& b, Vec3 nrm, Vec3 u, Vec3 v) {
  Vec3 c = nrm * 0.5f;
  uint32_t i0 = b.add(c - u * 0.5f - v * 0.5f, nrm, {0, 0});
  uint32_t i1 = b.add(c + u * 0.5f - v * 0.5f, nrm, {1, 0});
  uint32_t i2 = b.add(c + u * 0.5f + v * 0.5f, nrm, {1, 1});
  uint32_t i3 = b.add(c - u * 0.5f + v * 0.5f, nrm, {0, 1});
  b.triOut(i0, i1, i2, nrm);
  b.triOut(i0, i2, i3, nrm);
}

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
  uint32_t base = uint32_t(b.p.size());
  int rows = int(profile.size());
  for (int r = 0; r < rows; ++r) {
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * float(s) / float(segments);
      float ca = std::cos(a), sa = std::sin(a);
      Vec3 pos(profile[size_t(r)].x * sa, profile[size_t(r)].y, profile[size_t(r)].x * ca);
      Vec3 nor = normalizeOrZero(Vec3(normals[size_t(r)].x * sa, normals[size_t(r)].y, normals[size_t(r)].x * ca));
      b.add(pos, nor, {float(s) / float(segments), 1.0f - float(r) / float(rows - 1)});
    }
  }
  for (int r = 0; r + 1 < rows; ++r) {
    for (int s = 0; s < segments; ++s) {
      uint32_t i0 = base + uint32_t(r * (segments + 1) + s), i1 = i0 + 1;
      uint32_t i2 = i0 + uint32_t(segments + 1), i3 = i2 + 1;
      Vec3 out = b.n[i0] + b.n[i1] + b.n[i2] + b.n[i3];
      if (glm::length(out) < 1e-6f) out = b.p[i0] + b.p[i3];
      // Skip degenerate triangles at the poles.
      if (glm::length(glm::cross(b.p[i1] - b.p[i0], b.p[i3] - b.p[i0])) > 1e-9f) b.triOut(i0, i1, i3, out);
      if (glm::length(glm::cross(b.p[i3] - b.p[i0], b.p[i2] - b.p[i0])) > 1e-9f) b.triOut(i0, i3, i2, out);
    }
  }
}

// A flat disc cap at height y facing `up` (+1 or -1).
void cap(Builder& b, float radius, float y, float up, int segments) {
  Vec3 nrm(0, up, 0);
  uint32_t centre = b.add({0, y, 0}, nrm, {0.5f, 0.5f});
  uint32_t first = uint32_t(b.p.size());
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * kPi * float(s) / float(segments);
    b.add({radius * std::sin(a), y, radius * std::cos(a)}, nrm, {0.5f + 0.5f * std::sin(a), 0.5f - 0.5f * std::cos(a)});
  }
  for (int s = 0; s < segments; ++s) b.triOut(centre, first + uint32_t(s), first + uint32_t(s) + 1, nrm);
}

std::shared_ptr<Mesh> makeSphere() {
  Builder b;
  std::vector<Vec2> prof, nrm;
  const int rings = 16;
  for (int r = 0; r <= rings; ++r) {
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
  lathe(b, {{0.5f, -1.0f}, {0.5f, 1.0f}}, {{1, 0}, {1, 0}}, 24);
  cap(b, 0.5f, 1.0f, 1.0f, 24);
  cap(b, 0.5f, -1.0f, -1.0f, 24);
  return b.finish("cylinder");
}

std::shared_ptr<Mesh> makeCone() {
  Builder b;
  // Slant normal of a cone with radius 0.5 and height 1: (1, 0.5) normalised.
  Vec2 sn = glm::normalize(Vec2(1.0f, 0.5f));
  lathe(b, {{0.5f, -0.5f}, {0.0f, 0.5f}}, {sn, sn}, 24);
  cap(b, 0.5f, -0.5f, -1.0f, 24);
  return b.finish("cone");
}

std::shared_ptr<Mesh> makePlane() {
  Builder b;
  const int cells = 10;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x)
      b.add({-5.0f + float(x), 0.0f, -5.0f + float(z)}, kUp, {float(x) / cells, 1.0f - float(z) / cells});
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      uint32_t i0 = uint32_t(z * (cells + 1) + x), i1 = i0 + 1, i2 = i0 + cells + 1, i3 = i2 + 1;
      b.triOut(i0, i2, i3, kUp);
      b.triOut(i0, i3, i1, kUp);
    }
  return b.finish("plane");
}

std::shared_ptr<Mesh> makeQuad() {
  Builder b;
  Vec3 n(0, 0, -1);
  uint32_t i0 = b.add({-0.5f, -0.5f, 0}, n, {0, 1});
  uint32_t i1 = b.add({0.5f, -0.5f, 0}, n, {1, 1});
  uint32_t i2 = b.add({0.5f, 0.5f, 0}, n, {1, 0});
  uint32_t i3 = b.add({-0.5f, 0.5f, 0}, n, {0, 0});
  b.triOut(i0, i1, i2, n);
  b.triOut(i0, i2, i3, n);
  return b.finish("quad");
}

std::map<std::string, MeshRef, std::less<>>& cache() {
  static std::map<std::string, MeshRef, std::less<>> c;
  return c;
}

}  // namespace

std::shared_ptr<Mesh> Mesh::builtin(const std::string& name) {
  static std::map<std::string, MeshRef, std::less<>> made;
  if (auto it = made.find(name); it != made.end()) return it->second;
  MeshRef m;
  if (name == "box" || name == "cube") m = makeBox();
  else if (name == "sphere") m = makeSphere();
  else if (name == "capsule") m = makeCapsule();
  else if (name == "cylinder") m = makeCylinder();
  else if (name == "cone") m = makeCone();
  else if (name == "plane") m = makePlane();
  else if (name == "quad") m = makeQuad();
  if (m) made[name] = m;
  return m;
}

// ============================================================================================
// Mesh files
// ============================================================================================

std::shared_ptr<Mesh> Mesh::fromJson(const std::string& text, const std::string& file, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<Mesh> {
    if (error) *error = "mesh '" + file + "': " + why;
    return nullptr;
  };
  Json j;
  std::string parseError;
  if (!parseJsonText(text, j, parseError)) return fail(parseError);
  if (!j.is_object()) return fail("expected an object with \"positions\" and \"indices\"");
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
  for (auto [key, stride, vec, req] : {std::tuple{"positions", size_t(3), &pos, true},
                                       std::tuple{"normals", size_t(3), &nor, false},
                                       std::tuple{"uvs", size_t(2), &uv, false},
                                       std::tuple{"colors", size_t(4), &col, false}}) {
    std::string why = floats(key, stride, *vec, req);
    if (!why.empty()) return fail(why);
  }
  if (!j.contains("indices") || !j["indices"].is_array()) return fail("\"indices\" must be a list of integers");
  std::vector<uint32_t> idx;
  for (size_t i = 0; i < j["indices"].size(); ++i) {
    const Json& v = j["indices"][i];
    if (!v.is_number_unsigned() || v.get<uint64_t>() > UINT32_MAX)
      return fail("\"indices\"[" + std::to_string(i) + "] is not a whole number 0..4294967295");
    idx.push_back(v.get<uint32_t>());
  }
  std::vector<SubMesh> subs;
  if (j.contains("submeshes")) {
    if (!j["submeshes"].is_array()) return fail("\"submeshes\" must be a list");
    for (size_t i = 0; i < j["submeshes"].size(); ++i) {
      const Json& s = j["submeshes"][i];
      if (!s.is_object() || !s.contains("first") || !s.contains("count") ||
          !s["first"].is_number_unsigned() || !s["count"].is_number_unsigned() ||
          s["first"].get<uint64_t>() > UINT32_MAX || s["count"].get<uint64_t>() > UINT32_MAX)
        return fail("\"submeshes\"[" + std::to_string(i) + "] must be {\"first\": n, \"count\": n}");
      subs.push_back({s["first"].get<uint32_t>(), s["count"].get<uint32_t>()});
    }
  }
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
  std::string why;
  auto text = readAsset(assetPath, &why);
  if (!text) {
    if (error) *error = "mesh '" + assetPath + "' cannot be read: " + why;
    return nullptr;
  }
  return fromJson(*text, assetPath, error);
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
  if (auto it = c.find(name); it != c.end()) return it->second;
  auto m = load(name, error);
  if (m) c[name] = m;
  return m;
}

void Mesh::clearCache() { cache().clear(); }

}  // namespace qv
