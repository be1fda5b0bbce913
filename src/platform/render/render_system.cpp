// The renderer: gathering what to draw, culling, batching, the shadow map and GL submission.
//
// [SECTION] State            the module's GL objects and frame lists
// [SECTION] Gathering        the live renderers, kept between frames, refreshed where changed
// [SECTION] Culling          camera mask, per-layer distances, frustum
// [SECTION] Static cells     still meshes merged per spatial cell, per look
// [SECTION] Batching         runs of the kept sorted items, instance data
// [SECTION] Shadows          the sun's shadow map over the near part of the main view
// [SECTION] Camera passes    clear, sky, opaque, lines, transparent, particles
// [SECTION] Frame            render, gui, present, capture
#include "platform/render/render_system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/log.h"
#include "platform/core/profiler.h"
#include "platform/render/camera.h"
#include "platform/render/gl.h"
#include "platform/render/light.h"
#include "platform/render/look_settings.h"
#include "platform/render/particle_effect.h"
#include "platform/render/renderer.h"
#include "platform/render/shaders.h"

namespace qv {

// ============================================================================================
// [SECTION] State
// ============================================================================================

namespace {

constexpr int kMatrixFloats = 25;    // model matrix 16, normal matrix 9
constexpr int kInstanceFloats = 29;  // the matrices, then the material colour (4)

struct LitUniforms {
  GLint viewProj, shadowMatrix, tiling, emission, tex, lit, camPos, ambient, hasSun, sunDir, sunColor,
      shadows, receive, shadowStrength, shadowTexel, shadowDistance, shadowMap, spotCount, spotPos, spotDir,
      spotColor, pointCount, pointPos, pointColor, fogMode, fogColor, fogParams;
};

// The material of one sub-mesh of a drawable, as its items were made.
struct Slot {
  const Material* material;
  bool transparent;
};

// What the lit shader draws of a material: two materials with equal looks draw the same pixels,
// so still meshes that share one can be merged into one mesh.
struct MaterialLook {
  Color color;
  const Texture* texture;
  Vec2 tiling;
  Color emission;
  bool lit;
  bool doubleSided;

  static MaterialLook of(const Material& m) {
    return {m.color, m.texture.get(), m.tiling, m.emission, m.lit, m.doubleSided};
  }
  bool operator==(const MaterialLook& o) const { return color == o.color && sameBesidesColor(o); }
  // The shader multiplies the material colour into the vertex colour, so a merged mesh can
  // carry the colour in its vertices: looks that differ only in colour share one group.
  bool sameBesidesColor(const MaterialLook& o) const {
    return texture == o.texture && tiling == o.tiling && emission == o.emission && lit == o.lit &&
           doubleSided == o.doubleSided;
  }
  // An order of the looks besides colour, so that the ones that can share a call sort together
  // (textures by the order they were made in, so the order is the same in every run).
  bool beforeBesidesColor(const MaterialLook& o) const {
    const uint64_t tex = texture ? texture->serial() : 0, otherTex = o.texture ? o.texture->serial() : 0;
    return std::tie(tex, tiling.x, tiling.y, emission.r, emission.g, emission.b, emission.a, lit,
                    doubleSided) < std::tie(otherTex, o.tiling.x, o.tiling.y, o.emission.r, o.emission.g,
                                            o.emission.b, o.emission.a, o.lit, o.doubleSided);
  }
};

// A cell of the static grid, by its x and z index.
using CellKey = std::pair<int32_t, int32_t>;

// One live mesh renderer and what the passes need of it, kept between frames. It is looked
// at every frame and worked out again only where something changed: the world matrix (moved),
// the mesh or its geometry, the materials, the layer or the shadow flags.
struct Drawable {
  MeshRenderer* renderer = nullptr;
  uint64_t serial = 0;  // the renderer's: a new one at a removed one's address is another
  const Mesh* mesh = nullptr;
  const uint32_t* meshIndices = nullptr;  // the mesh's index list when read (Mesh::set replaces it)
  // The instance data as the shader reads it: the model matrix (16), then the normal matrix
  // (9). The model matrix part is also the world matrix the rest was worked out from.
  float instance[kMatrixFloats] = {};
  Bounds bounds;
  std::vector<Slot> slots;  // per sub-mesh
  int layer = 0;
  bool fresh = true;   // nothing worked out yet
  bool flat = false;   // squashed flat: nothing to see
  bool drawn = false;  // has triangles, enabled, not flat: it has items
  bool mirrored = false;
  bool castShadows = true;
  bool receive = true;
  bool anyTransparent = false;
  bool remake = false;  // its opaque items must be made again
  // Static (its object or one above marked so): its opaque sub-meshes are drawn from the
  // merged mesh of its cell instead of items of their own. One that moves stops being so.
  bool isStatic = false;
  bool inCell = false;  // part of `cell`'s merged mesh as that was last built
  CellKey cell{0, 0};
  std::vector<MaterialLook> looks;   // static only: per sub-mesh, as merged
  const Mesh* shadowMesh = nullptr;  // static only: what it casts with, as merged (null: mesh)
  const uint32_t* shadowIndices = nullptr;
  const Mesh* farMesh = nullptr;  // static only: its far version, as merged (null: none)
  const uint32_t* farIndices = nullptr;
  float farDistance = 0.0f;
};

// One merged mesh of a cell: the static sub-meshes there that share look, shadow flags and
// layer, moved into world space.
struct StaticGroup {
  Material material;    // a copy: what the group draws with, whoever owned the original
  uint32_t sub = 0;     // its range in the cell's mesh
  uint32_t farSub = 0;  // the same with the far versions of those that have one
  Bounds bounds;
  int layer = 0;
  bool receive = true;
  bool castShadows = true;
  bool seen = false;  // by the camera being drawn
};

// The static meshes of one cell of the grid, merged (rebuilt when one of them comes, goes or
// changes). The cell's mesh holds one sub-mesh per group and after them one more with every
// caster's triangles (or its shadow mesh's), which the shadow pass draws in one call.
struct StaticCell {
  std::unique_ptr<Mesh> mesh;
  std::vector<StaticGroup> groups;
  uint32_t shadowSub = ~0u;  // the casters' range, or none
  Bounds bounds, casterBounds;
  // Beyond this (at a 60 degree view 720 pixels high) the groups draw their far ranges; 0:
  // no member has a far version.
  float farDistance = 0.0f;
  bool far = false;         // for the camera being drawn
  bool shadowSeen = false;  // by the sun this frame
  bool dirty = false;
};

// Drawables that follow each other in the list and belong to one object tree (a person and
// the parts of their body), with the bounds of those that draw: culled as one box first, and
// one by one only where that box crosses the frustum's edge.
struct Run {
  uint32_t first = 0, count = 0;
  Bounds bounds;
};

// One opaque sub-mesh of a drawable. The list of them is kept between frames, sorted by mesh,
// sub-mesh, winding, material look (besides colour), shadow receiving, material and scene
// order, and changed only for the drawables that came, went or changed what they draw. The
// shadow pass batches runs of one mesh, sub-mesh and winding, the camera passes runs that also
// share the look and receiving (the colour goes with each instance), so both walk the same
// order; `shadowRun` and `run` number those runs.
struct Item {
  const Mesh* mesh;
  const Material* material;
  MaterialLook look;  // of the material when the item was made: its place in the order
  uint32_t sub;
  uint32_t drawable;
  bool mirrored;
  bool receive;
  // Every sub-mesh of its drawable is opaque and they follow each other: the shadow pass
  // casts the whole mesh in one go with the item of sub-mesh 0 and skips the others.
  bool whole;
  uint32_t shadowRun;
  uint32_t run;
};

// The shadow pass's stand-in for a sub-mesh number: all of the mesh's sub-meshes at once.
constexpr uint32_t kWholeMesh = ~0u - 1;

// The index range a batch draws of its mesh.
SubMesh rangeOf(const Mesh& mesh, uint32_t sub) {
  const std::vector<SubMesh>& subs = mesh.subMeshes();
  if (sub != kWholeMesh) return subs[sub];
  return {subs.front().firstIndex, subs.back().firstIndex + subs.back().indexCount - subs.front().firstIndex};
}

// Meshes and textures go by the order they were made in and materials by the drawables that use
// them, never by address: the draw order, and with it which of two surfaces at the same depth
// shows, is the same in every run.
bool itemBefore(const Item& a, const Item& b) {
  const uint64_t am = a.mesh->serial(), bm = b.mesh->serial();
  if (std::tie(am, a.sub, a.mirrored, a.whole) != std::tie(bm, b.sub, b.mirrored, b.whole))
    return std::tie(am, a.sub, a.mirrored, a.whole) < std::tie(bm, b.sub, b.mirrored, b.whole);
  if (a.look.beforeBesidesColor(b.look)) return true;
  if (b.look.beforeBesidesColor(a.look)) return false;
  return std::tie(a.receive, a.drawable, a.sub) < std::tie(b.receive, b.drawable, b.sub);
}

// One transparent sub-mesh seen by the camera being drawn (made each frame, far to near).
struct BlendItem {
  const Mesh* mesh;
  const Material* material;
  uint32_t sub;
  uint32_t drawable;
  float distance;
  uint32_t order;  // place before sorting: equal distances keep it
  bool mirrored;
  bool receive;
};

// Consecutive items drawn with one instanced call.
struct Batch {
  const Mesh* mesh;
  uint32_t sub;
  const Material* material;  // null in the shadow pass
  bool mirrored;
  bool receive;
  uint32_t firstInstance;
  uint32_t count;
};

struct ColorVertex {
  Vec3 pos;
  Vec2 uv;
  Color color;
};

struct Plane {
  Vec3 n;
  float d;
};
using Frustum = std::array<Plane, 6>;

Frustum frustumOf(const Mat4& m) {
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  Vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  Frustum f;
  for (int i = 0; i < 6; ++i) {
    float len = glm::length(Vec3(p[i]));
    f[size_t(i)] = {Vec3(p[i]) / std::max(len, 1e-12f), p[i].w / std::max(len, 1e-12f)};
  }
  return f;
}

bool boxInFrustum(const Frustum& f, const Bounds& b) {
  for (const Plane& p : f) {
    Vec3 v(p.n.x >= 0 ? b.max.x : b.min.x, p.n.y >= 0 ? b.max.y : b.min.y, p.n.z >= 0 ? b.max.z : b.min.z);
    if (glm::dot(p.n, v) + p.d < 0) return false;
  }
  return true;
}

// Where a box lies against a frustum, for a whole object tree's worth of boxes at once.
enum class Side { Outside, Crossing, Inside };

// A frustum's planes with their normals' absolute values, for boxSide.
struct SidePlanes {
  std::array<Vec3, 6> n, absN;
  std::array<float, 6> d;
  explicit SidePlanes(const Frustum& f) {
    for (size_t i = 0; i < 6; ++i) {
      n[i] = f[i].n;
      absN[i] = glm::abs(f[i].n);
      d[i] = f[i].d;
    }
  }
};

// Outside when every box within `b` is refused by boxInFrustum, Inside when every one passes
// it, Crossing otherwise. The centre's distance to a plane and the box's reach across it are
// rounded differently from boxInFrustum's sums, so a box that comes within a small margin of
// a plane counts as Crossing and its members are tested one by one: the answer is exact.
Side boxSide(const SidePlanes& f, const Bounds& b) {
  const Vec3 c = b.center(), e = b.extents();
  bool inside = true;
  for (size_t i = 0; i < 6; ++i) {
    const float dist = glm::dot(f.n[i], c) + f.d[i];
    const float reach = glm::dot(f.absN[i], e);
    const float margin = 1e-4f * (std::fabs(dist) + reach + std::fabs(f.d[i])) + 1e-6f;
    if (dist + reach < -margin) return Side::Outside;
    if (dist - reach <= margin) inside = false;
  }
  return inside ? Side::Inside : Side::Crossing;
}

// Whether a drawable inside a run that lies on `side` is in the frustum.
bool inFrustum(const Frustum& f, const Bounds& b, Side side) {
  return side == Side::Inside || (side == Side::Crossing && boxInFrustum(f, b));
}

constexpr uint32_t kGone = ~0u;

// The normal matrix of a model matrix, the transpose of the inverse of its upper 3 x 3,
// written column by column to `out` (9 floats), and that part's determinant. Each entry is
// the cofactor over the determinant, computed with the very operations the library's
// inverse uses, so the values are the same; the determinant is worked out once. False (and
// nothing written) when the matrix squashes space flat.
bool normalMatrixOf(const Mat4& m, float* out, float& det) {
  det = +m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2]) -
        m[1][0] * (m[0][1] * m[2][2] - m[2][1] * m[0][2]) + m[2][0] * (m[0][1] * m[1][2] - m[1][1] * m[0][2]);
  if (std::fabs(det) < 1e-12f) return false;
  const float k = 1.0f / det;
  out[0] = +(m[1][1] * m[2][2] - m[2][1] * m[1][2]) * k;
  out[1] = -(m[1][0] * m[2][2] - m[2][0] * m[1][2]) * k;
  out[2] = +(m[1][0] * m[2][1] - m[2][0] * m[1][1]) * k;
  out[3] = -(m[0][1] * m[2][2] - m[2][1] * m[0][2]) * k;
  out[4] = +(m[0][0] * m[2][2] - m[2][0] * m[0][2]) * k;
  out[5] = -(m[0][0] * m[2][1] - m[2][0] * m[0][1]) * k;
  out[6] = +(m[0][1] * m[1][2] - m[1][1] * m[0][2]) * k;
  out[7] = -(m[0][0] * m[1][2] - m[1][0] * m[0][2]) * k;
  out[8] = +(m[0][0] * m[1][1] - m[1][0] * m[0][1]) * k;
  return true;
}

}  // namespace

struct RenderSystem::Impl {
  RenderConfig config;
  std::unique_ptr<Window> window;
  int width = 1280, height = 720;
  Draw2D draw2d;
  RenderStats stats;
  bool submit = true;
  bool drawing = true;  // see setDrawing
  bool keepFrame = false;
  bool presented = false;  // present() ran since the last render()
  std::vector<std::function<void(const RgbImage&)>> captureRequests;

  struct DebugLine {
    Vec3 a, b;
    Color color;
    double until;
  };
  std::vector<DebugLine> lines;
  double now = 0.0;

  // GL objects (made in the context of `glGeneration`).
  uint64_t glGeneration = 0;
  GLuint shadowProg = 0, skyProg = 0, colorProg = 0;
  // The lit programs by the light slots they draw (shaders::litBuildFor), each made when a
  // frame first needs it, and their uniforms.
  std::array<GLuint, shaders::kLitBuildCount> litBuilt{};
  std::array<LitUniforms, shaders::kLitBuildCount> litBuiltUniforms{};
  std::array<bool, shaders::kLitBuildCount> litTried{};  // in this context: a failed build is not tried again
  bool colorTried = false;
  // The lit build of this scene's views: slots for the most local lights of each kind the
  // scene has had since it came (a light that goes out leaves an empty slot, which adds
  // nothing, rather than changing the program and its compiled variants in the middle of play).
  int spotsInUse = 0, pointsInUse = 0;
  size_t litInUse() const { return shaders::litBuildFor(spotsInUse, pointsInUse); }
  GLuint litDrawn = 0;  // the lit program of the camera being drawn, and its uniforms
  LitUniforms lit{};
  GLint shadowViewProj = -1;
  GLint skyInvViewProj = -1, skyZenith = -1, skyHorizon = -1, skyGround = -1, skyFog = -1, skyFogColor = -1;
  GLint colViewProj = -1, colTex = -1, colCamPos = -1, colFogMode = -1, colFogColor = -1, colFogParams = -1;
  GLuint instanceVbo = 0, colorVao = 0, colorVbo = 0, emptyVao = 0;
  GLuint shadowTex = 0, shadowFbo = 0;
  GLuint keepFbo = 0, keepRbo = 0;
  int keepW = 0, keepH = 0;
  bool keptValid = false;

  // The drawables and their opaque items, kept between frames (see Drawable and Item).
  std::vector<Drawable> drawables;
  std::vector<Item> items;
  // Frame lists, kept between frames to reuse their memory.
  std::vector<Drawable> oldDrawables;  // while the list is made again
  std::unordered_map<const MeshRenderer*, uint32_t> oldPlace;
  std::vector<uint32_t> newPlace;  // old drawable index to new, or kGone
  std::vector<Item> newItems, mergedItems;
  std::vector<uint8_t> visible;        // per drawable, for the camera being drawn (or the sun)
  std::vector<Run> runs;               // the drawables by object tree (see makeRuns)
  uint64_t runsParentChanges = ~0ull;  // Transform::parentChanges() when the runs were made
  std::vector<Side> runSides;          // per run, for the camera being drawn (or the sun)
  std::vector<BlendItem> blendItems;
  std::vector<Batch> batches;
  std::vector<float> instanceData;  // the first instanceCount instances are this pass's
  uint32_t instanceCount = 0;
  std::vector<ColorVertex> colorVerts;
  std::vector<Light*> lights;
  std::vector<const Light*> spots, points;
  std::vector<ParticleEffect*> effects;
  std::vector<LineRenderer*> lineRenderers;
  std::vector<Camera*> cams;
  // Static cells (see StaticCell), in grid order, and what a rebuild needs.
  std::map<CellKey, StaticCell> cells;
  bool cellsDirty = false;
  std::vector<uint32_t> cellMembers;  // drawables of the dirty cells, sorted by cell
  std::vector<uint32_t> vertexMap;    // a member mesh's vertex to its merged one

  // Sun shadow of this frame.
  bool shadowOn = false;
  Mat4 shadowMatrix{1.0f};
  float shadowDistance = 60.0f;
  float shadowStrength = 0.8f;

  bool glReady() const { return window && submit && gl::available(); }
  void ensureGl(size_t litBuild);
  size_t ensureLit(size_t build);
  bool ensureColorProgram();
  void gather(Engine& engine);
  void takeLiveSet(const LiveSet<MeshRenderer>& live);
  void refresh(Drawable& d);
  void makeRuns(bool listChanged);
  void sideOfRuns(const Frustum& f);
  void remakeItems();
  void markCell(Drawable& d);
  void rebuildCells();
  void buildCell(StaticCell& cell, const uint32_t* members, size_t count);
  void cull(const Camera& cam, const Mat4& viewProj);
  void batchOpaque(bool shadowPass);
  void batchTransparent(const Camera& cam);
  void startInstances(size_t n);
  void addInstance(const float* matrices, const Color& color, bool newBatch, const Batch& key);
  void countBatches(bool shadowPass);
  void drawShadowMap(Camera* cam, const Light* sun, const SceneLook& look);
  void drawCamera(Camera& cam, const SceneLook& look, const Light* sun);
  void submitBatches(bool shadowPass);
  void setFog(GLint mode, GLint color, GLint params, const SceneLook& look);
  void drawColorVerts(GLenum mode, const Texture* tex, bool additive);
  void keepPresented();
  RgbImage read(bool fromKept);
};

// ============================================================================================
// [SECTION] GL set-up
// ============================================================================================

static LitUniforms litUniformsOf(GLuint p) {
  auto u = [&](const char* name) { return glGetUniformLocation(p, name); };
  return {u("uViewProj"),       u("uShadowMatrix"), u("uTiling"),     u("uEmission"),
          u("uTex"),            u("uLit"),          u("uCamPos"),     u("uAmbient"),
          u("uHasSun"),         u("uSunDir"),       u("uSunColor"),   u("uShadows"),
          u("uReceive"),        u("uShadowStrength"), u("uShadowTexel"), u("uShadowDistance"),
          u("uShadowMap"),      u("uSpotCount"),    u("uSpotPos"),    u("uSpotDir"),
          u("uSpotColor"),      u("uPointCount"),   u("uPointPos"),   u("uPointColor"),
          u("uFogMode"),        u("uFogColor"),     u("uFogParams")};
}

// The lit build for a scene's light slots (shaders::litBuildFor), made when first needed; a
// build that failed draws with the one without local lights instead.
size_t RenderSystem::Impl::ensureLit(size_t build) {
  if (!litTried[build]) {
    litTried[build] = true;
    litBuilt[build] = gl::buildProgram(shaders::litBuildName(build).c_str(), shaders::kLitVertex,
                                       shaders::litBuildDefines(build) + shaders::kLitFragment);
    litBuiltUniforms[build] = litUniformsOf(litBuilt[build]);
  }
  if (!litBuilt[build] && build != 0) return ensureLit(0);
  return build;
}

bool RenderSystem::Impl::ensureColorProgram() {
  if (colorTried) return colorProg != 0;
  colorTried = true;
  colorProg = gl::buildProgram("color", shaders::kColorVertex, shaders::kColorFragment);
  auto u = [&](const char* name) { return glGetUniformLocation(colorProg, name); };
  colViewProj = u("uViewProj");
  colTex = u("uTex");
  colCamPos = u("uCamPos");
  colFogMode = u("uFogMode");
  colFogColor = u("uFogColor");
  colFogParams = u("uFogParams");
  return colorProg != 0;
}

// Makes the GL objects of this context, with the lit build `litBuild` (see ensureLit); in a
// context already set up, only a lit build not made yet. A program that fails is logged once
// and not tried again in the same context.
void RenderSystem::Impl::ensureGl(size_t litBuild) {
  if (glGeneration == gl::generation()) {
    ensureLit(litBuild);
    return;
  }
  glGeneration = gl::generation();
  // Merged cells live in GL only: a new context needs them merged again.
  for (auto& [key, cell] : cells) cell.dirty = true;
  cellsDirty = cellsDirty || !cells.empty();
  // The programs this frame draws with, handed to the driver together (see buildPrograms):
  // the lit build of this frame's lights, the shadow and the sky. Other lit builds and the
  // colour program (lines, particles) wait for the first frame that draws with them.
  const std::string litName = shaders::litBuildName(litBuild);
  const gl::ProgramSource sources[] = {
      {litName.c_str(), shaders::kLitVertex, shaders::litBuildDefines(litBuild) + shaders::kLitFragment},
      {"shadow", shaders::kShadowVertex, shaders::kShadowFragment},
      {"sky", shaders::kSkyVertex, shaders::kSkyFragment}};
  const std::vector<unsigned> programs = gl::buildPrograms(sources);
  shadowProg = programs[1];
  skyProg = programs[2];
  colorProg = 0;
  colorTried = false;
  litBuilt = {};
  litTried = {};
  litBuilt[litBuild] = programs[0];
  litBuiltUniforms[litBuild] = litUniformsOf(programs[0]);
  litTried[litBuild] = true;
  auto u = [&](GLuint p, const char* name) { return glGetUniformLocation(p, name); };
  shadowViewProj = u(shadowProg, "uViewProj");
  skyInvViewProj = u(skyProg, "uInvViewProj");
  skyZenith = u(skyProg, "uZenith");
  skyHorizon = u(skyProg, "uHorizon");
  skyGround = u(skyProg, "uGround");
  skyFog = u(skyProg, "uFog");
  skyFogColor = u(skyProg, "uFogColor");

  glGenBuffers(1, &instanceVbo);
  glGenVertexArrays(1, &emptyVao);
  glGenVertexArrays(1, &colorVao);
  glGenBuffers(1, &colorVbo);
  glBindVertexArray(colorVao);
  glBindBuffer(GL_ARRAY_BUFFER, colorVbo);
  const GLsizei stride = sizeof(ColorVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(ColorVertex, pos)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ColorVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(ColorVertex, color)));
  glBindVertexArray(0);

  int size = std::clamp(config.shadowMapSize, 256, 8192);
  glGenTextures(1, &shadowTex);
  glBindTexture(GL_TEXTURE_2D, shadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    logWarning("shadow map framebuffer is incomplete: sun shadows are off");
    glDeleteFramebuffers(1, &shadowFbo);
    shadowFbo = 0;
  }
  // The shadow map and the screen are cleared now and the driver sent off: a software driver's
  // threads then touch their memory for the first time while this thread builds the first
  // frame's shaders, not after.
  if (shadowFbo) glClear(GL_DEPTH_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFlush();
  keepFbo = keepRbo = 0;
  keptValid = false;
  gl::checkErrors("render set-up");
}

// ============================================================================================
// [SECTION] Gathering
// ============================================================================================

void RenderSystem::Impl::gather(Engine& engine) {
  LiveSet<MeshRenderer> live = engine.scene().live<MeshRenderer>();
  bool same = live.size() == drawables.size();
  for (size_t i = 0; same && i < live.size(); ++i)
    same = drawables[i].renderer == live[i] && drawables[i].serial == live[i]->serial();
  if (!same) takeLiveSet(live);
  bool remake = !same;
  for (Drawable& d : drawables) {
    refresh(d);
    remake = remake || d.remake;
  }
  if (remake) remakeItems();
  if (cellsDirty) rebuildCells();
  makeRuns(!same);
}

// Groups the list by object tree. Scene order keeps a tree's renderers together; a tree whose
// renderers are apart only makes more runs. The runs stay while the list and every parent
// stay; their bounds are made again every frame.
void RenderSystem::Impl::makeRuns(bool listChanged) {
  const size_t covered = runs.empty() ? 0 : runs.back().first + runs.back().count;
  if (listChanged || covered != drawables.size() || runsParentChanges != Transform::parentChanges()) {
    runsParentChanges = Transform::parentChanges();
    runs.clear();
    const Transform* runRoot = nullptr;
    for (uint32_t i = 0; i < drawables.size(); ++i) {
      const Transform* root = &drawables[i].renderer->transform();
      while (root->parent()) root = root->parent();
      if (runs.empty() || root != runRoot) runs.push_back({i, 0, {}});
      runRoot = root;
      ++runs.back().count;
    }
  }
  constexpr float kBig = std::numeric_limits<float>::max();
  for (Run& run : runs) {
    float x0 = kBig, y0 = kBig, z0 = kBig, x1 = -kBig, y1 = -kBig, z1 = -kBig;
    for (uint32_t i = run.first, end = i + run.count; i < end; ++i) {
      const Drawable& d = drawables[i];
      if (!d.drawn) continue;
      x0 = std::min(x0, d.bounds.min.x), y0 = std::min(y0, d.bounds.min.y), z0 = std::min(z0, d.bounds.min.z);
      x1 = std::max(x1, d.bounds.max.x), y1 = std::max(y1, d.bounds.max.y), z1 = std::max(z1, d.bounds.max.z);
    }
    run.bounds = {Vec3(x0, y0, z0), Vec3(x1, y1, z1)};
  }
}

// Each run against a frustum; a run of one is left to its drawable's own test.
void RenderSystem::Impl::sideOfRuns(const Frustum& f) {
  const SidePlanes planes(f);
  runSides.resize(runs.size());
  for (size_t k = 0; k < runs.size(); ++k)
    runSides[k] = runs[k].count > 1 ? boxSide(planes, runs[k].bounds) : Side::Crossing;
}

// The live set changed: the list follows it (in its order, the scene's), keeping what was
// worked out for renderers that stay; their items are renumbered, those of the others dropped.
void RenderSystem::Impl::takeLiveSet(const LiveSet<MeshRenderer>& live) {
  oldPlace.clear();
  for (uint32_t i = 0; i < drawables.size(); ++i) oldPlace.emplace(drawables[i].renderer, i);
  oldDrawables.swap(drawables);
  drawables.clear();
  newPlace.assign(oldDrawables.size(), kGone);
  for (MeshRenderer* r : live) {
    auto it = oldPlace.find(r);
    if (it != oldPlace.end() && oldDrawables[it->second].serial == r->serial()) {
      newPlace[it->second] = uint32_t(drawables.size());
      drawables.push_back(std::move(oldDrawables[it->second]));
    } else {
      Drawable& d = drawables.emplace_back();
      d.renderer = r;
      d.serial = r->serial();
      d.isStatic = config.staticCellSize > 0 && r->object()->staticInTree();
    }
  }
  // A static one that left takes its cell's merged mesh with it.
  for (uint32_t i = 0; i < oldDrawables.size(); ++i)
    if (newPlace[i] == kGone && oldDrawables[i].inCell) markCell(oldDrawables[i]);
  oldDrawables.clear();
  for (Item& it : items) it.drawable = newPlace[it.drawable];
  std::erase_if(items, [](const Item& it) { return it.drawable == kGone; });
}

// Works out again what changed of one drawable since the last frame; marks it for new items
// when what its items hold (mesh, materials, winding, receiving) or whether it draws changed.
void RenderSystem::Impl::refresh(Drawable& d) {
  const MeshRenderer& r = *d.renderer;
  const Mesh* mesh = r.mesh.get();
  const uint32_t* indices = mesh ? mesh->indices().data() : nullptr;
  bool geometry = d.fresh || mesh != d.mesh || indices != d.meshIndices;
  bool remake = geometry;
  d.mesh = mesh;
  d.meshIndices = indices;
  const int prevLayer = d.layer;
  const bool prevCast = d.castShadows;
  d.layer = r.object()->layer();
  d.castShadows = r.castShadows;
  bool hasTriangles = mesh && !mesh->indices().empty() && r.enabled();
  if (hasTriangles) {
    const Mat4& world = r.transform().worldMatrix();
    if (geometry || std::memcmp(glm::value_ptr(world), d.instance, 16 * sizeof(float)) != 0) {
      if (d.isStatic && !d.fresh && !geometry) {
        // Marked static but moving: it leaves its cell and is drawn on its own from now on.
        // Name the object that carries the mark too: that is where the fix belongs.
        const SceneObject* marked = r.object();
        while (!marked->selfStatic() && marked->transform().parent())
          marked = marked->transform().parent()->object();
        logInfo("render: '", r.object()->name(), "' is marked static",
                marked == r.object() ? std::string() : " (below '" + marked->name() + "')",
                " but moves; drawn unmerged from now on");
        if (d.inCell) markCell(d);
        d.inCell = false;
        d.isStatic = false;
        remake = true;
      }
      std::memcpy(d.instance, glm::value_ptr(world), 16 * sizeof(float));
      float det = 0.0f;
      d.flat = !normalMatrixOf(world, d.instance + 16, det);
      if (!d.flat) {
        remake = remake || d.mirrored != (det < 0);
        d.mirrored = det < 0;
        d.bounds = mesh->bounds().transformed(world);
      }
    }
  }
  bool drawn = hasTriangles && !d.flat;
  remake = remake || drawn != d.drawn || d.receive != r.receiveShadows;
  d.drawn = drawn;
  d.receive = r.receiveShadows;
  bool looksChanged = false;
  if (drawn) {
    size_t subs = mesh->subMeshes().size();
    if (d.slots.size() != subs) {
      d.slots.assign(subs, {nullptr, false});
      remake = true;
    }
    for (size_t s = 0; s < subs; ++s) {
      const Material& m = r.materialFor(s);
      Slot& slot = d.slots[s];
      if (slot.material != &m || slot.transparent != m.transparent) {
        slot = {&m, m.transparent};
        remake = true;
      }
    }
    if (d.isStatic) {
      const Mesh* shadow = r.shadowMesh.get();
      const uint32_t* shadowIndices = shadow ? shadow->indices().data() : nullptr;
      if (shadow != d.shadowMesh || shadowIndices != d.shadowIndices) {
        d.shadowMesh = shadow;
        d.shadowIndices = shadowIndices;
        looksChanged = true;
      }
      // A far version counts only with the same material slots.
      const Mesh* far =
          r.farMesh && r.farDistance > 0 && r.farMesh->subMeshes().size() == subs ? r.farMesh.get() : nullptr;
      const uint32_t* farIndices = far ? far->indices().data() : nullptr;
      float farDistance = far ? r.farDistance : 0.0f;
      if (far != d.farMesh || farIndices != d.farIndices || farDistance != d.farDistance) {
        d.farMesh = far;
        d.farIndices = farIndices;
        d.farDistance = farDistance;
        looksChanged = true;
      }
      // The merged mesh draws with copies of the materials: a change inside one shows too.
      if (d.looks.size() != subs) {
        d.looks.resize(subs);
        looksChanged = true;
      }
      for (size_t s = 0; s < subs; ++s) {
        MaterialLook look = MaterialLook::of(*d.slots[s].material);
        if (!(look == d.looks[s])) {
          d.looks[s] = look;
          looksChanged = true;
        }
      }
    }
  }
  if (d.isStatic) {
    const Vec3 c = d.bounds.center();
    CellKey cell{int32_t(std::floor(c.x / config.staticCellSize)),
                 int32_t(std::floor(c.z / config.staticCellSize))};
    bool wanted = drawn;
    if (remake || looksChanged || d.inCell != wanted || (wanted && cell != d.cell) ||
        (d.inCell && (d.layer != prevLayer || d.castShadows != prevCast))) {
      if (d.inCell) markCell(d);  // the cell it was merged into
      d.cell = cell;
      d.inCell = wanted;
      if (wanted) markCell(d);
    }
  }
  d.fresh = false;
  d.remake = d.remake || remake;
}

// ============================================================================================
// [SECTION] Static cells
// ============================================================================================

void RenderSystem::Impl::markCell(Drawable& d) {
  cells[d.cell].dirty = true;
  cellsDirty = true;
}

// Merges again every cell marked dirty, from the static drawables now in it.
void RenderSystem::Impl::rebuildCells() {
  cellsDirty = false;
  cellMembers.clear();
  for (uint32_t i = 0; i < drawables.size(); ++i) {
    const Drawable& d = drawables[i];
    if (d.isStatic && d.inCell && cells[d.cell].dirty) cellMembers.push_back(i);
  }
  // By cell, in scene order within one (a stable order: the same scene merges the same way).
  std::stable_sort(cellMembers.begin(), cellMembers.end(),
                   [&](uint32_t a, uint32_t b) { return drawables[a].cell < drawables[b].cell; });
  size_t at = 0;
  for (auto it = cells.begin(); it != cells.end();) {
    StaticCell& cell = it->second;
    size_t end = at;
    while (end < cellMembers.size() && drawables[cellMembers[end]].cell == it->first) ++end;
    if (cell.dirty) {
      buildCell(cell, cellMembers.data() + at, end - at);
      cell.dirty = false;
    }
    at = end;
    if (cell.groups.empty())
      it = cells.erase(it);
    else
      ++it;
  }
}

// One cell's merged mesh from its members: each opaque sub-mesh goes, moved into world space,
// into the group of its look, shadow flags and layer. Normals are turned by the member's normal
// matrix but not normalised, exactly as the shader would turn them, so the pixels are the same.
void RenderSystem::Impl::buildCell(StaticCell& cell, const uint32_t* members, size_t count) {
  struct Part {
    uint32_t drawable, slot;
    uint32_t first = 0, count = 0;  // its triangles' indices in the merged mesh
  };
  struct PendingGroup {
    StaticGroup group;
    MaterialLook look;
    std::vector<Part> parts;
  };
  std::vector<PendingGroup> built;
  for (size_t k = 0; k < count; ++k) {
    const Drawable& d = drawables[members[k]];
    for (uint32_t s = 0; s < d.slots.size(); ++s) {
      if (d.slots[s].transparent) continue;
      const SubMesh& sm = d.mesh->subMeshes()[s];
      if (sm.indexCount == 0) continue;
      const MaterialLook& look = d.looks[s];
      auto g = std::find_if(built.begin(), built.end(), [&](const PendingGroup& b) {
        return b.look.sameBesidesColor(look) && b.group.receive == d.receive &&
               b.group.castShadows == d.castShadows && b.group.layer == d.layer;
      });
      if (g == built.end()) {
        PendingGroup b;
        b.group.material = *d.slots[s].material;
        b.group.material.name.clear();
        b.group.material.color = Color::white();  // in the vertex colours instead
        b.group.layer = d.layer;
        b.group.receive = d.receive;
        b.group.castShadows = d.castShadows;
        b.look = look;
        built.push_back(std::move(b));
        g = built.end() - 1;
      }
      g->parts.push_back({members[k], s, 0, 0});
    }
  }

  std::vector<Vec3> positions, normals;
  std::vector<Vec2> uvs;
  std::vector<Color> colors;
  std::vector<uint32_t> indices;
  std::vector<SubMesh> subs;
  const Bounds none{Vec3(std::numeric_limits<float>::max()), Vec3(-std::numeric_limits<float>::max())};
  auto grow = [](Bounds& b, const Bounds& by) { b = {glm::min(b.min, by.min), glm::max(b.max, by.max)}; };
  // Appends a sub-mesh of a drawable's mesh (or shadow mesh) moved into world space.
  // `tint` is the material colour folded into the vertex colours (white for shadow triangles).
  auto append = [&](const Drawable& d, const Mesh& mesh, const SubMesh& sm, Bounds& bounds,
                    const Color& tint) {
    const Mat4 world = glm::make_mat4(d.instance);
    const glm::mat3 normal = glm::make_mat3(d.instance + 16);
    vertexMap.assign(mesh.positions().size(), kGone);
    const uint32_t* src = mesh.indices().data() + sm.firstIndex;
    for (uint32_t t = 0; t < sm.indexCount; t += 3) {
      uint32_t tri[3];
      for (int c = 0; c < 3; ++c) {
        uint32_t v = src[t + uint32_t(c)];
        if (vertexMap[v] == kGone) {
          vertexMap[v] = uint32_t(positions.size());
          Vec3 wp = Vec3(world * Vec4(mesh.positions()[v], 1.0f));
          positions.push_back(wp);
          normals.push_back(normal * mesh.normals()[v]);
          uvs.push_back(mesh.uvs()[v]);
          const Color& c = mesh.colors()[v];
          colors.push_back({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});
          bounds.min = glm::min(bounds.min, wp);
          bounds.max = glm::max(bounds.max, wp);
        }
        tri[c] = vertexMap[v];
      }
      // A mirrored matrix turns the winding round; the merged mesh is drawn unmirrored.
      if (d.mirrored) std::swap(tri[1], tri[2]);
      indices.insert(indices.end(), {tri[0], tri[1], tri[2]});
    }
  };
  // Room for all of it at once (a part adds at most one vertex per index).
  size_t indexRoom = 0;
  for (const PendingGroup& b : built)
    for (const Part& p : b.parts) indexRoom += drawables[p.drawable].mesh->subMeshes()[p.slot].indexCount;
  for (size_t k = 0; k < count; ++k)
    if (const Mesh* sm = drawables[members[k]].shadowMesh) indexRoom += sm->indices().size();
  for (size_t k = 0; k < count; ++k)
    if (const Mesh* fm = drawables[members[k]].farMesh) indexRoom += fm->indices().size();
  indices.reserve(indexRoom * 2);
  positions.reserve(indexRoom);
  normals.reserve(indexRoom);
  uvs.reserve(indexRoom);
  colors.reserve(indexRoom);
  cell.groups.clear();
  cell.shadowSub = kGone;
  cell.bounds = cell.casterBounds = none;
  for (PendingGroup& b : built) {
    uint32_t first = uint32_t(indices.size());
    Bounds gb = none;
    for (Part& p : b.parts) {
      const Drawable& d = drawables[p.drawable];
      p.first = uint32_t(indices.size());
      append(d, *d.mesh, d.mesh->subMeshes()[p.slot], gb, d.looks[p.slot].color);
      p.count = uint32_t(indices.size()) - p.first;
    }
    b.group.sub = uint32_t(subs.size());
    b.group.bounds = gb;
    subs.push_back({first, uint32_t(indices.size()) - first});
    grow(cell.bounds, gb);
    cell.groups.push_back(std::move(b.group));
  }
  if (cell.groups.empty()) {
    cell.mesh.reset();
    return;
  }
  // Far ranges, where a member has a far version: its far sub-mesh instead of its own.
  cell.farDistance = 0.0f;
  for (size_t k = 0; k < count; ++k)
    if (const Drawable& d = drawables[members[k]]; d.farMesh)
      cell.farDistance = cell.farDistance > 0 ? std::min(cell.farDistance, d.farDistance) : d.farDistance;
  for (size_t g = 0; g < built.size(); ++g) {
    StaticGroup& group = cell.groups[g];
    group.farSub = group.sub;
    if (cell.farDistance <= 0) continue;
    bool anyFar = false;
    for (const Part& p : built[g].parts) anyFar = anyFar || drawables[p.drawable].farMesh;
    if (!anyFar) continue;
    uint32_t first = uint32_t(indices.size());
    Bounds unused = none;
    for (const Part& p : built[g].parts) {
      const Drawable& d = drawables[p.drawable];
      if (d.farMesh)
        append(d, *d.farMesh, d.farMesh->subMeshes()[p.slot], unused, d.looks[p.slot].color);
      else
        for (uint32_t i = 0; i < p.count; ++i) indices.push_back(indices[p.first + i]);
    }
    group.farSub = uint32_t(subs.size());
    subs.push_back({first, uint32_t(indices.size()) - first});
  }
  // The casters' range: their shadow meshes where they have one, else the triangles they
  // draw (the same vertices, indexed again).
  uint32_t shadowFirst = uint32_t(indices.size());
  for (const PendingGroup& b : built) {
    if (!b.group.castShadows) continue;
    for (const Part& p : b.parts) {
      const Drawable& d = drawables[p.drawable];
      if (d.shadowMesh) continue;
      for (uint32_t i = 0; i < p.count; ++i) indices.push_back(indices[p.first + i]);
      for (uint32_t i = 0; i < p.count; ++i) {
        const Vec3& v = positions[indices[p.first + i]];
        cell.casterBounds.min = glm::min(cell.casterBounds.min, v);
        cell.casterBounds.max = glm::max(cell.casterBounds.max, v);
      }
    }
  }
  for (size_t k = 0; k < count; ++k) {
    const Drawable& d = drawables[members[k]];
    if (!d.shadowMesh || !d.castShadows) continue;
    for (const SubMesh& sm : d.shadowMesh->subMeshes())
      append(d, *d.shadowMesh, sm, cell.casterBounds, Color::white());
  }
  if (indices.size() > shadowFirst) {
    cell.shadowSub = uint32_t(subs.size());
    subs.push_back({shadowFirst, uint32_t(indices.size()) - shadowFirst});
  }
  if (!cell.mesh) cell.mesh = std::make_unique<Mesh>();
  std::string error;
  if (!cell.mesh->set(std::move(positions), std::move(indices), std::move(normals), std::move(uvs),
                      std::move(colors), std::move(subs), &error)) {
    logError("render: a static cell could not be merged (", error, "); its static meshes are not drawn");
    cell.groups.clear();
    cell.mesh.reset();
    return;
  }
  // Drawn by GL from here on: the CPU copy would only double the memory.
  if (glReady()) {
    PhaseTimer glTimer(FramePhase::GlSubmit);
    cell.mesh->keepOnlyInGl();
  }
}

// New items for the marked drawables, merged into the sorted list (the rest stays in order).
void RenderSystem::Impl::remakeItems() {
  std::erase_if(items, [&](const Item& it) { return drawables[it.drawable].remake; });
  newItems.clear();
  for (uint32_t i = 0; i < drawables.size(); ++i) {
    Drawable& d = drawables[i];
    if (!d.remake) continue;
    d.remake = false;
    d.anyTransparent = false;
    if (!d.drawn) continue;
    bool whole = d.slots.size() > 1;
    const std::vector<SubMesh>& subs = d.mesh->subMeshes();
    for (uint32_t s = 0; whole && s < d.slots.size(); ++s)
      whole = !d.slots[s].transparent &&
              (s == 0 || subs[s].firstIndex == subs[s - 1].firstIndex + subs[s - 1].indexCount);
    for (uint32_t s = 0; s < d.slots.size(); ++s) {
      if (d.slots[s].transparent) {
        d.anyTransparent = true;
        continue;
      }
      if (d.isStatic) continue;  // drawn from its cell's merged mesh
      const Material* m = d.slots[s].material;
      newItems.push_back({d.mesh, m, MaterialLook::of(*m), s, i, d.mirrored, d.receive, whole, 0, 0});
    }
  }
  std::sort(newItems.begin(), newItems.end(), itemBefore);
  mergedItems.resize(items.size() + newItems.size());
  std::merge(items.begin(), items.end(), newItems.begin(), newItems.end(), mergedItems.begin(), itemBefore);
  items.swap(mergedItems);
  uint32_t shadowRun = 0, run = 0;
  for (size_t i = 1; i < items.size(); ++i) {
    const Item& a = items[i - 1];
    Item& b = items[i];
    bool sameShadow = a.mesh == b.mesh && a.sub == b.sub && a.mirrored == b.mirrored && a.whole == b.whole;
    shadowRun += sameShadow ? 0 : 1;
    run += sameShadow && a.look.sameBesidesColor(b.look) && a.receive == b.receive ? 0 : 1;
    b.shadowRun = shadowRun;
    b.run = run;
  }
  if (!items.empty()) items[0].shadowRun = items[0].run = 0;
}

// ============================================================================================
// [SECTION] Culling
// ============================================================================================

// What this camera sees, decided once before its opaque pass, and counted there.
void RenderSystem::Impl::cull(const Camera& cam, const Mat4& viewProj) {
  Vec3 eye = cam.transform().position();
  Frustum f = frustumOf(viewProj);
  float limits[32];  // per layer: < 0 not drawn, 0 no distance limit
  for (int l = 0; l < 32; ++l) limits[l] = cam.drawsLayer(l) ? cam.layerCullDistance(l) : -1.0f;
  visible.assign(drawables.size(), 0);
  sideOfRuns(f);
  for (size_t k = 0; k < runs.size(); ++k) {
    const Side side = runSides[k];
    for (uint32_t i = runs[k].first, end = i + runs[k].count; i < end; ++i) {
      const Drawable& d = drawables[i];
      if (!d.drawn) continue;
      if (d.isStatic && !d.anyTransparent) continue;  // seen through its cell
      float limit = limits[d.layer & 31];
      bool seen = limit >= 0;
      if (seen && limit > 0 && distance(eye, d.bounds.center()) > limit) seen = false;
      if (seen && !inFrustum(f, d.bounds, side)) seen = false;
      visible[i] = seen;
      ++(seen ? stats.visibleRenderers : stats.culledRenderers);
    }
  }
  // Static cells: the cell's bounds first, then each group's own (mask, distance, frustum).
  // A cell whose nearest point is beyond its far distance, scaled to this view's pixels per
  // metre, draws its far ranges.
  const float farScale =
      float(std::tan(30.0 * kDeg2Rad) / std::tan(double(cam.fieldOfView) * 0.5 * kDeg2Rad)) *
      std::max(1.0f, cam.pixelHeight()) / 720.0f;
  for (auto& [key, cell] : cells) {
    bool any = false;
    bool cellSeen = boxInFrustum(f, cell.bounds);
    if (cell.farDistance > 0) {
      Vec3 nearest = glm::clamp(eye, cell.bounds.min, cell.bounds.max);
      cell.far = distance(eye, nearest) > cell.farDistance * farScale;
    }
    for (StaticGroup& g : cell.groups) {
      float limit = limits[g.layer & 31];
      bool seen = cellSeen && limit >= 0;
      if (seen && limit > 0 && distance(eye, g.bounds.center()) > limit) seen = false;
      if (seen && cell.groups.size() > 1 && !boxInFrustum(f, g.bounds)) seen = false;
      g.seen = seen;
      any = any || seen;
    }
    ++(any ? stats.visibleCells : stats.culledCells);
  }
}

// ============================================================================================
// [SECTION] Batching
// ============================================================================================

// The instance of a merged mesh: already in world space.
constexpr float kIdentityInstance[kMatrixFloats] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0,
                                                    0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1};

void RenderSystem::Impl::addInstance(const float* matrices, const Color& color, bool newBatch,
                                     const Batch& key) {
  if (newBatch) {
    batches.push_back(key);
    batches.back().firstInstance = instanceCount;
    batches.back().count = 0;
  }
  float* to = &instanceData[size_t(instanceCount) * kInstanceFloats];
  std::memcpy(to, matrices, kMatrixFloats * sizeof(float));
  to[kMatrixFloats] = color.r;
  to[kMatrixFloats + 1] = color.g;
  to[kMatrixFloats + 2] = color.b;
  to[kMatrixFloats + 3] = color.a;
  ++instanceCount;
  ++batches.back().count;
}

// Room for `n` instances (the list only grows, so no frame clears or fills it).
void RenderSystem::Impl::startInstances(size_t n) {
  batches.clear();
  instanceCount = 0;
  if (instanceData.size() < n * kInstanceFloats) instanceData.resize(n * kInstanceFloats);
}

// The opaque items of the drawables marked in `visible`, one batch per run; then the static
// cells' groups marked seen (the shadow pass: each cell's casters seen by the sun, in one).
void RenderSystem::Impl::batchOpaque(bool shadowPass) {
  size_t groups = 0;
  for (const auto& [key, cell] : cells) groups += cell.groups.size();
  startInstances(items.size() + groups);
  uint32_t lastRun = kGone;
  for (const Item& it : items) {
    if (!visible[it.drawable]) continue;
    if (shadowPass && it.whole && it.sub != 0) continue;  // cast with sub-mesh 0's item
    uint32_t run = shadowPass ? it.shadowRun : it.run;
    // The order was made from the looks as they were; a material changed in place since
    // starts a call of its own rather than drawing with another's texture.
    bool newBatch = run != lastRun;
    if (!newBatch && !shadowPass && it.material != batches.back().material)
      newBatch = !MaterialLook::of(*it.material).sameBesidesColor(MaterialLook::of(*batches.back().material));
    const float* instance = drawables[it.drawable].instance;
    if (newBatch)
      addInstance(instance, it.material->color, true,
                  {it.mesh, shadowPass && it.whole ? kWholeMesh : it.sub, shadowPass ? nullptr : it.material,
                   it.mirrored, !shadowPass && it.receive, 0, 0});
    else
      addInstance(instance, it.material->color, false, batches.back());
    lastRun = run;
  }
  for (const auto& [key, cell] : cells) {
    if (shadowPass) {
      if (cell.shadowSub != kGone && cell.shadowSeen)
        addInstance(kIdentityInstance, Color::white(), true,
                    {cell.mesh.get(), cell.shadowSub, nullptr, false, false, 0, 0});
      continue;
    }
    for (const StaticGroup& g : cell.groups)
      if (g.seen)
        addInstance(kIdentityInstance, g.material.color, true,
                    {cell.mesh.get(), cell.far ? g.farSub : g.sub, &g.material, false, g.receive, 0, 0});
  }
  countBatches(shadowPass);
}

// The transparent sub-meshes this camera sees, far to near.
void RenderSystem::Impl::batchTransparent(const Camera& cam) {
  Vec3 eye = cam.transform().position();
  blendItems.clear();
  for (uint32_t i = 0; i < drawables.size(); ++i) {
    const Drawable& d = drawables[i];
    if (!visible[i] || !d.anyTransparent) continue;
    float dist = distance(eye, d.bounds.center());
    for (uint32_t s = 0; s < d.slots.size(); ++s)
      if (d.slots[s].transparent)
        blendItems.push_back(
            {d.mesh, d.slots[s].material, s, i, dist, uint32_t(blendItems.size()), d.mirrored, d.receive});
  }
  std::sort(blendItems.begin(), blendItems.end(), [](const BlendItem& a, const BlendItem& b) {
    return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
  });
  startInstances(blendItems.size());
  for (const BlendItem& it : blendItems) {
    const Batch* last = batches.empty() ? nullptr : &batches.back();
    bool same = last && last->mesh == it.mesh && last->sub == it.sub && last->mirrored == it.mirrored &&
                last->receive == it.receive &&
                (last->material == it.material ||
                 MaterialLook::of(*last->material).sameBesidesColor(MaterialLook::of(*it.material)));
    addInstance(drawables[it.drawable].instance, it.material->color, !same,
                {it.mesh, it.sub, it.material, it.mirrored, it.receive, 0, 0});
  }
  countBatches(false);
}

void RenderSystem::Impl::countBatches(bool shadowPass) {
  for (const Batch& b : batches) {
    stats.instances += int(b.count);
    stats.triangles += int64_t(rangeOf(*b.mesh, b.sub).indexCount / 3) * b.count;
    if (shadowPass)
      ++stats.shadowDrawCalls;
    else
      ++stats.sceneDrawCalls;
  }
}

// Points the bound vertex array's instance attributes (model matrix, normal matrix, colour) at
// instance `first` of `buffer`.
static void bindInstances(GLuint buffer, uint32_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const GLsizei stride = kInstanceFloats * sizeof(float);
  const size_t base = size_t(first) * kInstanceFloats * sizeof(float);
  for (int c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(GLuint(4 + c));
    glVertexAttribPointer(GLuint(4 + c), 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + size_t(c) * 4 * sizeof(float)));
    glVertexAttribDivisor(GLuint(4 + c), 1);
  }
  for (int c = 0; c < 3; ++c) {
    glEnableVertexAttribArray(GLuint(8 + c));
    glVertexAttribPointer(GLuint(8 + c), 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + (16 + size_t(c) * 3) * sizeof(float)));
    glVertexAttribDivisor(GLuint(8 + c), 1);
  }
  glEnableVertexAttribArray(11);
  glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(base + size_t(kMatrixFloats) * sizeof(float)));
  glVertexAttribDivisor(11, 1);
}

void RenderSystem::Impl::submitBatches(bool shadowPass) {
  if (batches.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(instanceCount) * kInstanceFloats * sizeof(float)),
               instanceData.data(), GL_STREAM_DRAW);
  const Material* boundMaterial = nullptr;
  int frontCw = -1;
  bool cullOn = true;
  glEnable(GL_CULL_FACE);
  for (const Batch& b : batches) {
    GLuint vao = b.mesh->glVertexArray();
    if (!vao) continue;
    glBindVertexArray(vao);
    bindInstances(instanceVbo, b.firstInstance);
    // Triangles are clockwise from outside; a mirrored matrix turns them round.
    int wantCw = b.mirrored ? 0 : 1;
    if (wantCw != frontCw) {
      glFrontFace(wantCw ? GL_CW : GL_CCW);
      frontCw = wantCw;
    }
    if (!shadowPass && b.material != boundMaterial) {
      const Material& m = *b.material;
      glUniform3f(lit.emission, m.emission.r, m.emission.g, m.emission.b);
      glUniform1i(lit.lit, m.lit ? 1 : 0);
      const Texture* tex = m.texture ? m.texture.get() : Texture::white();
      const Vec2 uvScale = tex->uvScale();
      glUniform2f(lit.tiling, m.tiling.x * uvScale.x, m.tiling.y * uvScale.y);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, tex->glName());
      bool wantCull = !m.doubleSided;
      if (wantCull != cullOn) {
        if (wantCull)
          glEnable(GL_CULL_FACE);
        else
          glDisable(GL_CULL_FACE);
        cullOn = wantCull;
      }
      boundMaterial = b.material;
    }
    if (!shadowPass) glUniform1i(lit.receive, b.receive ? 1 : 0);
    const SubMesh s = rangeOf(*b.mesh, b.sub);
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(s.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(size_t(s.firstIndex) * sizeof(uint32_t)),
                            GLsizei(b.count));
  }
  glBindVertexArray(0);
  glFrontFace(GL_CCW);
}

// ============================================================================================
// [SECTION] Shadows
// ============================================================================================

void RenderSystem::Impl::drawShadowMap(Camera* cam, const Light* sun, const SceneLook& look) {
  shadowOn = false;
  if (!cam || !sun || !sun->shadows || sun->shadowStrength <= 0) return;
  float n = std::max(1e-3f, cam->nearClipPlane);
  float far = std::min(std::max(n * 2, look.shadowDistance), cam->farClipPlane);
  if (far <= n) return;
  shadowDistance = far;
  shadowStrength = std::clamp(sun->shadowStrength, 0.0f, 1.0f);
  // Bounding sphere of the near slice of the view: its size does not change as the camera
  // turns, so the shadow's texels stay the same size and do not swim.
  Vec3 corners[8];
  int k = 0;
  for (float d : {n, far})
    for (float vx : {0.0f, 1.0f})
      for (float vy : {0.0f, 1.0f}) corners[k++] = cam->viewportToWorldPoint({vx, vy, d});
  Vec3 centre(0.0f);
  for (auto& c : corners) centre += c / 8.0f;
  float radius = 0;
  for (auto& c : corners) radius = std::max(radius, distance(c, centre));
  radius = std::ceil(radius);
  Quat lightRot = lookRotation(sun->transform().forward(),
                               std::fabs(sun->transform().forward().y) > 0.99f ? kForward : kUp);
  Mat4 lightView = glm::mat4_cast(glm::inverse(lightRot));
  Vec3 lc = Vec3(lightView * Vec4(centre, 1.0f));
  int size = std::clamp(config.shadowMapSize, 256, 8192);
  float texel = 2.0f * radius / float(size);
  lc.x = std::floor(lc.x / texel) * texel;
  lc.y = std::floor(lc.y / texel) * texel;
  // Casters up to a few hundred metres toward the sun still throw shadows into the slice.
  float back = std::max(200.0f, radius * 2);
  Mat4 proj = glm::orthoLH_NO(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius,
                              lc.z - radius - back, lc.z + radius);
  Mat4 lightVP = proj * lightView;
  Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
  shadowMatrix = bias * lightVP;

  Frustum f = frustumOf(lightVP);
  visible.assign(drawables.size(), 0);
  sideOfRuns(f);
  for (size_t k = 0; k < runs.size(); ++k) {
    if (runSides[k] == Side::Outside) continue;
    for (uint32_t i = runs[k].first, end = i + runs[k].count; i < end; ++i) {
      const Drawable& d = drawables[i];
      visible[i] = d.drawn && d.castShadows && !d.isStatic && inFrustum(f, d.bounds, runSides[k]);
    }
  }
  // A cell's casters are one range, seen by the sun or not as one.
  for (auto& [key, cell] : cells)
    cell.shadowSeen = cell.shadowSub != kGone && boxInFrustum(f, cell.casterBounds);
  batchOpaque(true);
  shadowOn = true;
  if (!glReady() || !shadowFbo) {
    shadowOn = glReady() ? false : shadowOn;
    return;
  }
  PhaseTimer glTimer(FramePhase::GlSubmit);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glViewport(0, 0, size, size);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(shadowProg);
  glUniformMatrix4fv(shadowViewProj, 1, GL_FALSE, glm::value_ptr(lightVP));
  submitBatches(true);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// ============================================================================================
// [SECTION] Camera passes
// ============================================================================================

void RenderSystem::Impl::setFog(GLint mode, GLint color, GLint params, const SceneLook& look) {
  glUniform1i(mode, look.fog ? int(look.fogMode) : -1);
  glUniform3f(color, look.fogColor.r, look.fogColor.g, look.fogColor.b);
  glUniform3f(params, look.fogDensity, look.fogStart, look.fogEnd);
}

void RenderSystem::Impl::drawColorVerts(GLenum mode, const Texture* tex, bool additive) {
  if (colorVerts.empty()) return;
  ++stats.otherDrawCalls;
  if (!glReady()) return;
  PhaseTimer glTimer(FramePhase::GlSubmit);
  if (!tex) tex = Texture::white();
  if (const Vec2 uvScale = tex->uvScale(); uvScale != Vec2(1.0f))
    for (ColorVertex& v : colorVerts) v.uv *= uvScale;
  glBindTexture(GL_TEXTURE_2D, tex->glName());
  if (additive)
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  else
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(colorVao);
  glBindBuffer(GL_ARRAY_BUFFER, colorVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(colorVerts.size() * sizeof(ColorVertex)), colorVerts.data(),
               GL_STREAM_DRAW);
  glDrawArrays(mode, 0, GLsizei(colorVerts.size()));
  glBindVertexArray(0);
}

void RenderSystem::Impl::drawCamera(Camera& cam, const SceneLook& look, const Light* sun) {
  Vec4 pr = cam.pixelRect();
  int vx = int(std::lround(pr.x)), vy = int(std::lround(pr.y));
  int vw = int(std::lround(pr.x + pr.z)) - vx, vh = int(std::lround(pr.y + pr.w)) - vy;
  if (vw <= 0 || vh <= 0) return;
  ++stats.cameras;
  Mat4 view = cam.worldToCameraMatrix();
  Mat4 proj = cam.projectionMatrix();
  Mat4 viewProj = proj * view;
  Vec3 eye = cam.transform().position();
  bool gl = glReady();

  if (gl) {
    PhaseTimer glTimer(FramePhase::GlSubmit);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    switch (cam.clearMode) {
      case CameraClear::Color:
        glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClear::Sky:
      case CameraClear::DepthOnly:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClear::Nothing:
        break;
    }
  }
  if (cam.clearMode == CameraClear::Sky) {
    ++stats.otherDrawCalls;
    if (gl) {
      PhaseTimer glTimer(FramePhase::GlSubmit);
      glDisable(GL_DEPTH_TEST);
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
      glUseProgram(skyProg);
      Mat4 rotOnly = Mat4(glm::mat3(view));
      Mat4 inv = glm::inverse(proj * rotOnly);
      glUniformMatrix4fv(skyInvViewProj, 1, GL_FALSE, glm::value_ptr(inv));
      glUniform3f(skyZenith, look.skyZenithColor.r, look.skyZenithColor.g, look.skyZenithColor.b);
      glUniform3f(skyHorizon, look.skyHorizonColor.r, look.skyHorizonColor.g, look.skyHorizonColor.b);
      glUniform3f(skyGround, look.skyGroundColor.r, look.skyGroundColor.g, look.skyGroundColor.b);
      glUniform1i(skyFog, look.fog ? 1 : 0);
      glUniform3f(skyFogColor, look.fogColor.r, look.fogColor.g, look.fogColor.b);
      glBindVertexArray(emptyVao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glBindVertexArray(0);
      glDepthMask(GL_TRUE);
    }
  }

  // Opaque meshes: grouped by material, then mesh, so each group is one instanced draw.
  cull(cam, viewProj);
  batchOpaque(false);
  if (gl) {
    PhaseTimer glTimer(FramePhase::GlSubmit);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // The spot and point lights nearest to this camera.
    spots.clear();
    points.clear();
    for (const Light* l : lights) {
      if (l->type == LightType::Spot)
        spots.push_back(l);
      else if (l->type == LightType::Point)
        points.push_back(l);
    }
    auto nearest = [&](std::vector<const Light*>& v, size_t n) {
      std::sort(v.begin(), v.end(), [&](const Light* a, const Light* b) {
        return distance(eye, a->transform().position()) - a->range <
               distance(eye, b->transform().position()) - b->range;
      });
      if (v.size() > n) v.resize(n);
    };
    nearest(spots, Light::kMaxSpotLights);
    nearest(points, Light::kMaxPointLights);
    // Most views have no spot or point light: their lit program leaves the light loops out.
    const size_t build = ensureLit(litInUse());
    litDrawn = litBuilt[build];
    lit = litBuiltUniforms[build];
    glUseProgram(litDrawn);
    glUniformMatrix4fv(lit.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(lit.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
    glUniform3f(lit.camPos, eye.x, eye.y, eye.z);
    glUniform3f(lit.ambient, look.ambientColor.r, look.ambientColor.g, look.ambientColor.b);
    glUniform1i(lit.tex, 0);
    glUniform1i(lit.shadowMap, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(lit.hasSun, sun ? 1 : 0);
    if (sun) {
      Vec3 d = sun->transform().forward();
      float k = std::clamp(sun->intensity, 0.0f, 8.0f);
      glUniform3f(lit.sunDir, d.x, d.y, d.z);
      glUniform3f(lit.sunColor, sun->color.r * k, sun->color.g * k, sun->color.b * k);
    }
    glUniform1i(lit.shadows, shadowOn ? 1 : 0);
    glUniform1f(lit.shadowStrength, shadowStrength);
    glUniform1f(lit.shadowTexel, 1.0f / float(std::clamp(config.shadowMapSize, 256, 8192)));
    glUniform1f(lit.shadowDistance, shadowDistance);
    setFog(lit.fogMode, lit.fogColor, lit.fogParams, look);
    // Every slot of the build is set; those past this view's lights get no colour.
    float pos[16] = {}, dir[16] = {}, col[12] = {};
    for (size_t i = 0; i < spots.size(); ++i) {
      Vec3 p = spots[i]->transform().position(), f = spots[i]->transform().forward();
      float k = std::clamp(spots[i]->intensity, 0.0f, 8.0f);
      float half = std::clamp(spots[i]->spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad;
      float* pp = &pos[i * 4];
      pp[0] = p.x, pp[1] = p.y, pp[2] = p.z, pp[3] = std::max(0.01f, spots[i]->range);
      float* dd = &dir[i * 4];
      dd[0] = f.x, dd[1] = f.y, dd[2] = f.z, dd[3] = std::cos(half);
      float* cc = &col[i * 3];
      cc[0] = spots[i]->color.r * k, cc[1] = spots[i]->color.g * k, cc[2] = spots[i]->color.b * k;
    }
    for (size_t i = spots.size(); i < 4; ++i) pos[i * 4 + 3] = 1.0f;  // a range, not a division by 0
    glUniform1i(lit.spotCount, int(spots.size()));  // the four-slot build's loop
    if (const int slots = shaders::litSpotSlots(build); slots > 0) {
      glUniform4fv(lit.spotPos, slots, pos);
      glUniform4fv(lit.spotDir, slots, dir);
      glUniform3fv(lit.spotColor, slots, col);
    }
    std::fill(std::begin(pos), std::end(pos), 0.0f);
    std::fill(std::begin(col), std::end(col), 0.0f);
    for (size_t i = 0; i < points.size(); ++i) {
      Vec3 p = points[i]->transform().position();
      float k = std::clamp(points[i]->intensity, 0.0f, 8.0f);
      float* pp = &pos[i * 4];
      pp[0] = p.x, pp[1] = p.y, pp[2] = p.z, pp[3] = std::max(0.01f, points[i]->range);
      float* cc = &col[i * 3];
      cc[0] = points[i]->color.r * k, cc[1] = points[i]->color.g * k, cc[2] = points[i]->color.b * k;
    }
    for (size_t i = points.size(); i < 4; ++i) pos[i * 4 + 3] = 1.0f;
    glUniform1i(lit.pointCount, int(points.size()));
    if (const int slots = shaders::litPointSlots(build); slots > 0) {
      glUniform4fv(lit.pointPos, slots, pos);
      glUniform3fv(lit.pointColor, slots, col);
    }
    submitBatches(false);
  }

  // Lines: LineRenderers of this camera's layers and the debug lines.
  colorVerts.clear();
  for (LineRenderer* lr : lineRenderers) {
    if (!cam.drawsLayer(lr->object()->layer()) || lr->positions.size() < 2) continue;
    Mat4 m = lr->useWorldSpace ? Mat4(1.0f) : lr->transform().localToWorld();
    for (size_t i = 0; i + 1 < lr->positions.size(); ++i) {
      colorVerts.push_back({Vec3(m * Vec4(lr->positions[i], 1.0f)), {0, 0}, lr->color});
      colorVerts.push_back({Vec3(m * Vec4(lr->positions[i + 1], 1.0f)), {0, 0}, lr->color});
    }
  }
  for (const DebugLine& l : lines) {
    colorVerts.push_back({l.a, {0, 0}, l.color});
    colorVerts.push_back({l.b, {0, 0}, l.color});
  }
  if (gl && (!colorVerts.empty() || !effects.empty())) {
    PhaseTimer glTimer(FramePhase::GlSubmit);
    ensureColorProgram();
    glUseProgram(colorProg);
    glUniformMatrix4fv(colViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3f(colCamPos, eye.x, eye.y, eye.z);
    glUniform1i(colTex, 0);
    setFog(colFogMode, colFogColor, colFogParams, look);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
  }
  drawColorVerts(GL_LINES, nullptr, false);

  // Transparent meshes, far to near.
  batchTransparent(cam);
  if (gl && !batches.empty()) {
    PhaseTimer glTimer(FramePhase::GlSubmit);
    glUseProgram(litDrawn);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    submitBatches(false);
    glDepthMask(GL_TRUE);
  }

  // Particles: camera-facing quads, one draw per texture and blend mode.
  if (!effects.empty()) {
    Vec3 right = cam.transform().right(), up = cam.transform().up();
    if (gl) {
      PhaseTimer glTimer(FramePhase::GlSubmit);
      glUseProgram(colorProg);
      glEnable(GL_BLEND);
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
    }
    for (size_t i = 0; i < effects.size();) {
      const Texture* tex = effects[i]->texture.get();
      bool additive = effects[i]->additive;
      colorVerts.clear();
      for (; i < effects.size() && effects[i]->texture.get() == tex && effects[i]->additive == additive;
           ++i) {
        const ParticleEffect& e = *effects[i];
        if (!cam.drawsLayer(e.object()->layer())) continue;
        for (const auto& p : e.particles()) {
          float t = p.life > 0 ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
          float s = lerpUnclamped(e.startSize, e.endSize, t) * 0.5f;
          Color c{
              lerpUnclamped(e.startColor.r, e.endColor.r, t), lerpUnclamped(e.startColor.g, e.endColor.g, t),
              lerpUnclamped(e.startColor.b, e.endColor.b, t), lerpUnclamped(e.startColor.a, e.endColor.a, t)};
          Vec3 a = p.position - right * s - up * s, b = p.position + right * s - up * s;
          Vec3 cc = p.position + right * s + up * s, d = p.position - right * s + up * s;
          colorVerts.insert(colorVerts.end(), {{a, {0, 1}, c},
                                               {b, {1, 1}, c},
                                               {cc, {1, 0}, c},
                                               {a, {0, 1}, c},
                                               {cc, {1, 0}, c},
                                               {d, {0, 0}, c}});
        }
      }
      drawColorVerts(GL_TRIANGLES, tex, additive);
    }
  }
  if (gl) {
    PhaseTimer glTimer(FramePhase::GlSubmit);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
  }
}

// ============================================================================================
// [SECTION] Frame
// ============================================================================================

RenderSystem::RenderSystem(RenderConfig config) : impl_(std::make_unique<Impl>()) {
  impl_->config = config;
  gl::setProgramCacheDir(config.programCacheDir);
  impl_->width = std::max(1, config.window.width);
  impl_->height = std::max(1, config.window.height);
  if (!config.headless) {
    std::string error;
    impl_->window = Window::open(config.window, &error);
    if (!impl_->window) logError("render: ", error, "; running without a screen (nothing is drawn)");
  }
  impl_->draw2d.setGlEnabled(impl_->window != nullptr);
}

RenderSystem::~RenderSystem() = default;

RenderSystem* RenderSystem::get() {
  Engine* e = Engine::tryGet();
  return e ? e->module<RenderSystem>() : nullptr;
}

bool RenderSystem::headless() const {
  return !impl_->window;
}
Window* RenderSystem::window() const {
  return impl_->window.get();
}
int RenderSystem::screenWidth() const {
  return impl_->window ? impl_->window->width() : impl_->width;
}
int RenderSystem::screenHeight() const {
  return impl_->window ? impl_->window->height() : impl_->height;
}

void RenderSystem::setScreenSize(int width, int height) {
  if (impl_->window) impl_->window->setSize(width, height);
  impl_->width = std::max(1, width);
  impl_->height = std::max(1, height);
}

Draw2D& RenderSystem::draw2d() {
  return impl_->draw2d;
}
const RenderStats& RenderSystem::stats() const {
  return impl_->stats;
}
void RenderSystem::setSubmit(bool on) {
  impl_->submit = on;
}
void RenderSystem::setDrawing(bool on) {
  impl_->drawing = on;
}
bool RenderSystem::drawing() const {
  return impl_->drawing;
}
void RenderSystem::keepPresentedFrame(bool on) {
  impl_->keepFrame = on;
}
void RenderSystem::captureAtPresent(std::function<void(const RgbImage&)> fn) {
  if (fn) impl_->captureRequests.push_back(std::move(fn));
}

void RenderSystem::debugLine(const Vec3& a, const Vec3& b, const Color& color, float seconds) {
  impl_->lines.push_back({a, b, color, impl_->now + double(std::max(0.0f, seconds))});
}
size_t RenderSystem::debugLineCount() const {
  return impl_->lines.size();
}

void debugLine(const Vec3& a, const Vec3& b, const Color& color, float seconds) {
  if (auto* rs = RenderSystem::get()) rs->debugLine(a, b, color, seconds);
}

void RenderSystem::render(Engine& engine) {
  Impl& m = *impl_;
  if (!m.drawing) {
    // A frame not drawn counts nothing; lines of this frame only are still spent.
    m.stats = {};
    m.now = engine.clocks().realTime;
    std::erase_if(m.lines, [&](const Impl::DebugLine& l) { return l.until <= m.now; });
    return;
  }
  PhaseTimer cpuTimer(FramePhase::RenderCpu);
  m.stats = {};
  m.presented = false;
  m.keptValid = false;
  m.now = engine.clocks().realTime;
  SceneLook look = LookSettings::current();
  m.lights.clear();
  const Light* sun = nullptr;
  int spots = 0, points = 0;
  for (Light* l : engine.scene().live<Light>()) {
    if (!l->enabled() || l->intensity <= 0) continue;
    if (l->type == LightType::Directional) {
      if (!sun) sun = l;
    } else {
      m.lights.push_back(l);
      ++(l->type == LightType::Spot ? spots : points);
    }
  }
  // Every view draws the nearest of the same lights: one lit build serves them all.
  m.spotsInUse = std::max(m.spotsInUse, std::min(spots, Light::kMaxSpotLights));
  m.pointsInUse = std::max(m.pointsInUse, std::min(points, Light::kMaxPointLights));
  if (m.window && gl::available()) {
    PhaseTimer glTimer(FramePhase::GlSubmit);
    m.ensureGl(m.litInUse());
  }
  // Effects grouped by blend mode and texture, in scene order within a group (an insertion
  // sort: few effects, and no buffer to allocate as a stable sort would).
  m.effects.clear();
  for (ParticleEffect* e : engine.scene().live<ParticleEffect>())
    if (e->enabled() && !e->particles().empty()) m.effects.push_back(e);
  auto effectBefore = [](const ParticleEffect* a, const ParticleEffect* b) {
    return std::tie(a->additive, a->texture) < std::tie(b->additive, b->texture);
  };
  for (size_t i = 1; i < m.effects.size(); ++i)
    for (size_t j = i; j > 0 && effectBefore(m.effects[j], m.effects[j - 1]); --j)
      std::swap(m.effects[j], m.effects[j - 1]);
  m.lineRenderers.clear();
  for (LineRenderer* l : engine.scene().live<LineRenderer>())
    if (l->enabled()) m.lineRenderers.push_back(l);

  m.gather(engine);
  m.stats.staticCells = int(m.cells.size());
  // Cameras by depth, in scene order at equal depth (as Camera::drawOrder gives them).
  std::vector<Camera*>& cams = m.cams;
  cams.clear();
  for (Camera* c : engine.scene().live<Camera>())
    if (c->enabled()) cams.push_back(c);
  for (size_t i = 1; i < cams.size(); ++i)
    for (size_t j = i; j > 0 && cams[j]->depth < cams[j - 1]->depth; --j) std::swap(cams[j], cams[j - 1]);
  // The shadow follows the main view; without one, the first camera that draws a background.
  Camera* shadowCam = Camera::main();
  if (!shadowCam || std::find(cams.begin(), cams.end(), shadowCam) == cams.end()) {
    shadowCam = nullptr;
    for (Camera* c : cams)
      if (c->clearMode == CameraClear::Sky || c->clearMode == CameraClear::Color) {
        shadowCam = c;
        break;
      }
  }
  m.drawShadowMap(shadowCam, sun, look);
  for (Camera* c : cams) m.drawCamera(*c, look, sun);
  if (m.glReady()) {
    PhaseTimer glTimer(FramePhase::GlSubmit);
    gl::checkErrors("render");
  }

  // Lines of this frame only (duration 0) have now been drawn once.
  std::erase_if(m.lines, [&](const Impl::DebugLine& l) { return l.until <= m.now; });
}

void RenderSystem::beginGui(Engine&) {
  impl_->draw2d.begin(screenWidth(), screenHeight());
}

RgbImage RenderSystem::Impl::read(bool fromKept) {
  RgbImage img;
  if (!window || !gl::available()) return img;
  int w = window->width(), h = window->height();
  if (fromKept && (!keptValid || keepW != w || keepH != h)) return img;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fromKept ? keepFbo : 0);
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  img.width = w;
  img.height = h;
  img.rgb.resize(size_t(w) * size_t(h) * 3);
  // GL rows start at the bottom; the image's at the top.
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = &rgba[size_t(h - 1 - y) * size_t(w) * 4];
    uint8_t* dst = &img.rgb[size_t(y) * size_t(w) * 3];
    for (int x = 0; x < w; ++x) {
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  return img;
}

void RenderSystem::Impl::keepPresented() {
  int w = window->width(), h = window->height();
  if (!keepFbo || keepW != w || keepH != h) {
    if (keepFbo) {
      glDeleteFramebuffers(1, &keepFbo);
      glDeleteRenderbuffers(1, &keepRbo);
    }
    glGenFramebuffers(1, &keepFbo);
    glGenRenderbuffers(1, &keepRbo);
    glBindRenderbuffer(GL_RENDERBUFFER, keepRbo);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, keepFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, keepRbo);
    keepW = w;
    keepH = h;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, keepFbo);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  keptValid = true;
}

RgbImage RenderSystem::readFrame() {
  Impl& m = *impl_;
  // After the swap a double-buffered window's back buffer holds nothing useful.
  bool afterSwap = m.presented && m.window && !m.window->keepsFrameAfterSwap();
  if (afterSwap) {
    if (m.keptValid) return m.read(true);
    logWarning(
        "captureScreen after present: the window does not keep the presented frame; turn on "
        "RenderSystem::keepPresentedFrame or use captureAtPresent");
  }
  return m.read(false);
}

void RenderSystem::present(Engine&) {
  Impl& m = *impl_;
  if (!m.drawing) return;  // captures asked for wait for a drawn frame
  {
    PhaseTimer glTimer(FramePhase::GlSubmit);
    if (m.window && gl::available()) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m.draw2d.flush();
  }
  m.stats.draw2dCalls = m.draw2d.drawCalls();
  countForProfile(FrameCount::DrawCalls, m.stats.drawCalls());
  countForProfile(FrameCount::Instances, m.stats.instances);
  countForProfile(FrameCount::Triangles, m.stats.triangles);
  if (!m.window) {
    m.captureRequests.clear();
    m.presented = true;
    return;
  }
  if (!m.captureRequests.empty()) {
    RgbImage img = m.read(false);
    auto requests = std::move(m.captureRequests);
    m.captureRequests.clear();
    for (auto& fn : requests) fn(img);
  }
  if (m.keepFrame && !m.window->keepsFrameAfterSwap()) m.keepPresented();
  m.window->swap();
  m.presented = true;
}

void RenderSystem::sceneUnloading(Engine&) {
  impl_->lines.clear();
  // The next scene starts with the lights it has.
  impl_->spotsInUse = impl_->pointsInUse = 0;
}

}  // namespace qv
