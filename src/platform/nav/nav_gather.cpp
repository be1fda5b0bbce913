// The scene's walkable static geometry, read from the physics colliders.
//
// nav reaches into physics here only: the mesh is cut from what agents collide with, and the
// collider components are the one description of that shape.
#include <algorithm>

#include "platform/core/scene.h"
#include "platform/nav/nav_impl.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace qv::nav {

namespace {

/// Colliders that belong in the mesh: enabled, solid, standing still, on a wanted layer, and
/// not below a NavIgnore or a walker's NavAgent (enabled or not: a walker's body must not
/// cut a hole where it stands). Kinematic bodies count as static (props placed with a body).
bool takesPart(const Collider& c, int layerMask) {
  if (!c.enabledAndActive() || c.isTrigger) return false;
  if (((unsigned(layerMask) >> unsigned(c.layer())) & 1u) == 0) return false;
  if (c.object()->findAbove<NavIgnore>()) return false;
  if (c.object()->findAbove<NavAgent>()) return false;
  if (const RigidBody* rb = c.attachedBody(); rb && !rb->kinematic) return false;
  return true;
}

/// Convex outline (x, z pairs, counter-clockwise) of points on the x-z plane.
std::vector<float> convexOutline(std::vector<Vec2> pts) {
  std::sort(pts.begin(), pts.end(),
            [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  if (pts.size() < 3) return {};
  auto cross = [](const Vec2& o, const Vec2& a, const Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<Vec2> hull(pts.size() * 2);
  size_t k = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
    hull[k++] = pts[i - 1];
  }
  hull.resize(k - 1);
  std::vector<float> out;
  for (const Vec2& p : hull) out.insert(out.end(), {p.x, p.y});
  return out;
}

// Two triangles per face; corner index bits: 1 = +x, 2 = +y, 4 = +z.
constexpr int kBoxFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                 {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};

/// The corners of a box of half size `h` around `center`, through `m`.
void boxCorners(const Mat4& m, const Vec3& center, const Vec3& h, Vec3 (&corners)[8]) {
  for (int i = 0; i < 8; ++i) {
    const Vec3 local = center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    corners[i] = Vec3(m * Vec4(local, 1.0f));
  }
}

template <class Push>
void boxTriangles(int base, Push push) {
  for (const auto& f : kBoxFaces) {
    push(base + f[0], base + f[1], base + f[2]);
    push(base + f[0], base + f[2], base + f[3]);
  }
}

void addBox(const BoxCollider& box, NavGeometry& out) {
  const Mat4 m = box.transform().localToWorld();
  Vec3 corners[8];
  boxCorners(m, box.center, box.size * 0.5f, corners);
  const int base = out.vertexCount();
  for (const Vec3& c : corners) out.verts.insert(out.verts.end(), {c.x, c.y, c.z});
  boxTriangles(base, [&](int a, int b, int c) { out.tris.insert(out.tris.end(), {a, b, c}); });
  // Only an upright box is the same as the prism over its outline; a tilted one (a ramp)
  // would lose its walkable top, so it stays a plain surface.
  const Vec3 up = glm::normalize(Vec3(m * Vec4(0, 1, 0, 0)));
  if (up.y < 0.999f) return;
  NavSolid solid;
  std::vector<Vec2> flat;
  solid.minY = corners[0].y;
  solid.maxY = corners[0].y;
  for (const Vec3& c : corners) {
    flat.emplace_back(c.x, c.z);
    solid.minY = std::min(solid.minY, c.y);
    solid.maxY = std::max(solid.maxY, c.y);
  }
  solid.footprint = convexOutline(std::move(flat));
  if (!solid.footprint.empty()) out.solids.push_back(std::move(solid));
}

void addMesh(const MeshCollider& mc, NavGeometry& out) {
  const std::vector<Vec3>& vs = mc.vertices();
  const std::vector<uint32_t>& is = mc.indices();
  if (vs.empty() || is.size() < 3) return;
  const Mat4 m = mc.transform().localToWorld();
  const int base = out.vertexCount();
  for (const Vec3& v : vs) {
    const Vec3 w = Vec3(m * Vec4(v + mc.center, 1.0f));
    out.verts.insert(out.verts.end(), {w.x, w.y, w.z});
  }
  for (size_t i = 0; i + 2 < is.size(); i += 3) {
    if (is[i] >= vs.size() || is[i + 1] >= vs.size() || is[i + 2] >= vs.size()) continue;
    out.tris.insert(out.tris.end(), {base + int(is[i]), base + int(is[i + 1]), base + int(is[i + 2])});
  }
}

}  // namespace

void gatherSceneGeometry(const Scene& scene, int layerMask, NavGeometry& out) {
  for (BoxCollider* b : scene.all<BoxCollider>())
    if (takesPart(*b, layerMask)) addBox(*b, out);
  for (MeshCollider* mc : scene.all<MeshCollider>())
    if (takesPart(*mc, layerMask)) addMesh(*mc, out);
}

}  // namespace qv::nav

namespace qv {

void appendBoxTriangles(std::vector<Vec3>& verts, std::vector<int>& tris, const Vec3& center,
                        const Vec3& size) {
  Vec3 corners[8];
  nav::boxCorners(Mat4(1.0f), center, size * 0.5f, corners);
  const int base = int(verts.size());
  verts.insert(verts.end(), std::begin(corners), std::end(corners));
  nav::boxTriangles(base, [&](int a, int b, int c) { tris.insert(tris.end(), {a, b, c}); });
}

}  // namespace qv
