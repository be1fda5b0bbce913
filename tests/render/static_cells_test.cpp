// Static objects' meshes are merged per cell and per look: the merged frame must look like the
// unmerged one, a static object switched off or removed must leave its cell's mesh, cells are
// culled by their bounds, and sub-meshes that differ in anything drawn never share a mesh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/render/gl.h"
#include "platform/render/texture.h"
#include "render_fixture.h"

namespace qv::test {
namespace {

struct Counts {
  int drawCalls, shadowDrawCalls, cells, visibleCells, culledCells;
  int64_t triangles;
};

Counts frameCounts(RenderScene& s) {
  s.engine->frame();
  const RenderStats& st = s.render->stats();
  return {st.sceneDrawCalls, st.shadowDrawCalls, st.staticCells,
          st.visibleCells,   st.culledCells,     st.triangles};
}

// ---- Same pixels --------------------------------------------------------------------------

std::shared_ptr<Texture> checker() {
  uint8_t px[4 * 4 * 4];
  for (int i = 0; i < 16; ++i) {
    uint8_t v = ((i % 4) + (i / 4)) % 2 ? 230 : 60;
    px[i * 4 + 0] = v;
    px[i * 4 + 1] = uint8_t(v / 2);
    px[i * 4 + 2] = uint8_t(255 - v);
    px[i * 4 + 3] = 255;
  }
  return std::make_shared<Texture>(4, 4, px, TextureFilter::Nearest, TextureWrap::Repeat);
}

// A small street under a low sun with fog: a ground slab, turned, stretched and mirrored
// boxes, a textured and tiled one, a double-sided quad, a lit-less glowing one, a static parent
// whose child is merged with it, a see-through pane (never merged) and a moving box that is
// not static, casting its shadow on the merged ground. All of it in one cell of the grid.
const Vec3 kAt{20, 0, 20};

RgbImage drawStreet(bool markStatic, Counts* out, bool newContext = false) {
  RenderScene s(240, 160, /*headless=*/false);
  EXPECT_FALSE(s.render->headless()) << "no offscreen GL: is SDL_VIDEODRIVER=offscreen set?";
  auto* look = s.flatSky({0.55f, 0.65f, 0.8f});
  look->look.fog = true;
  look->look.fogMode = FogMode::Linear;
  look->look.fogStart = 5;
  look->look.fogEnd = 60;
  look->look.fogColor = {0.6f, 0.65f, 0.7f, 1};
  look->look.ambientColor = {0.35f, 0.35f, 0.4f, 1};
  look->look.shadowDistance = 40;
  SceneObject* sun = s.scene().createObject("Sun");
  sun->transform().setEuler({35, -40, 0});
  sun->add<Light>()->shadowStrength = 0.8f;
  Camera* cam = s.camera(kAt + Vec3{0, 4, -6}, {20, 0, 0});
  cam->object()->setTag("MainCamera");

  // Each its own material of one look, as copies of one template have.
  auto stone = [] { return Material::ofColor({0.7f, 0.68f, 0.62f}); };
  auto still = [&](MeshRenderer* r) {
    r->object()->setStatic(markStatic);
    return r;
  };
  still(s.box(kAt + Vec3{0, -0.5f, 10}, {}, true, 0, {30, 1, 30}))->material = stone();
  still(s.box(kAt + Vec3{-3, 1, 6}, {}, true, 0, {1, 2, 1}))->material = stone();
  MeshRenderer* turned = still(s.box(kAt + Vec3{3, 1, 8}, {}, true, 0, {2, 2, 1}));
  turned->material = stone();
  turned->transform().setEuler({0, 35, 10});
  MeshRenderer* mirrored = still(s.box(kAt + Vec3{0, 0.75f, 12}, {}, true, 0, {-1.5f, 1.5f, 1}));
  mirrored->material = Material::ofColor({0.3f, 0.5f, 0.8f});
  mirrored->transform().setEuler({0, -20, 0});
  MeshRenderer* textured = still(s.box(kAt + Vec3{-1.5f, 0.5f, 4}, {}, true, 0, {1, 1, 1}));
  textured->material = Material::ofColor(Color::white());
  textured->material->texture = checker();
  textured->material->tiling = {2, 3};
  MeshRenderer* pane = still(s.box(kAt + Vec3{1.5f, 1.5f, 5}, {}, true, 0, {1.2f, 1.2f, 1}));
  pane->mesh = Mesh::builtin("quad");
  pane->material = Material::ofColor({0.9f, 0.8f, 0.2f});
  pane->material->doubleSided = true;
  pane->transform().setEuler({0, 160, 0});
  MeshRenderer* glow =
      still(s.box(kAt + Vec3{5, 2.5f, 14}, {1.0f, 0.6f, 0.2f}, false, 0, {0.6f, 0.6f, 0.6f}));
  glow->material->emission = {0.2f, 0.1f, 0};
  MeshRenderer* parent = s.box(kAt + Vec3{-5, 0.5f, 12}, {}, true, 0, {1, 1, 1});
  parent->material = stone();
  parent->object()->setStatic(markStatic);
  MeshRenderer* child = s.box(kAt + Vec3{-5, 1.6f, 12}, {}, true, 0, {0.5f, 1.2f, 0.5f});
  child->mesh = Mesh::builtin("cylinder");
  child->material = Material::ofColor({0.4f, 0.6f, 0.3f});
  child->object()->transform().setParent(&parent->object()->transform());
  MeshRenderer* glass = still(s.box(kAt + Vec3{0, 1, 7}, {}, true, 0, {2, 1.5f, 0.1f}));
  glass->material = Material::ofColor({0.6f, 0.8f, 1.0f, 0.4f});
  s.box(kAt + Vec3{2, 0.5f, 3}, {}, true, 0, {0.8f, 0.8f, 0.8f})->material =
      Material::ofColor({0.8f, 0.2f, 0.2f});

  RgbImage img = s.frame();
  if (newContext) {
    // As after a phone's context was lost in the background: the merged meshes, kept in GL
    // alone, are merged again.
    gl::contextDestroyed();
    gl::contextCreated();
    img = s.frame();
  }
  if (out) {
    const RenderStats& st = s.render->stats();
    *out = {st.sceneDrawCalls, st.shadowDrawCalls, st.staticCells,
            st.visibleCells,   st.culledCells,     st.triangles};
  }
  return img;
}

TEST(StaticCellsLook, MergedCellsDrawTheSamePixelsAsSeparateMeshes) {
  Counts separate{}, merged{};
  RgbImage want = drawStreet(false, &separate);
  for (bool newContext : {false, true}) {
    RgbImage got = drawStreet(true, &merged, newContext);
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    ASSERT_FALSE(want.rgb.empty());
    int worst = 0, differing = 0;
    for (size_t i = 0; i < want.rgb.size(); ++i) {
      int d = std::abs(int(got.rgb[i]) - int(want.rgb[i]));
      worst = std::max(worst, d);
      differing += d > 0 ? 1 : 0;
    }
    EXPECT_LE(worst, 1) << differing << " channel values differ; the worst by " << worst << "/255"
                        << (newContext ? " (after a new GL context)" : "");
  }
  EXPECT_EQ(separate.cells, 0);
  EXPECT_EQ(merged.cells, 1);
  EXPECT_EQ(merged.triangles, separate.triangles) << "the same triangles, fewer calls";
  EXPECT_LT(merged.drawCalls, separate.drawCalls);
  EXPECT_LT(merged.shadowDrawCalls, separate.shadowDrawCalls);
}

// ---- Switching off and removing -------------------------------------------------------------

struct ThreeStaticBoxes : ::testing::Test {
  RenderScene s{160, 120, /*headless=*/true};
  MeshRenderer* box[3] = {};
  int64_t boxTriangles = 12;
  void SetUp() override {
    s.camera();
    MaterialRef red = Material::ofColor(Color::red());
    for (int i = 0; i < 3; ++i) {
      box[i] = s.box({float(i) * 2 + 2, 0, 10}, Color::red());
      box[i]->material = i == 0 ? red : Material::ofColor(Color::red());  // equal looks, other objects
      box[i]->object()->setStatic(true);
    }
  }
};

TEST_F(ThreeStaticBoxes, SwitchedOffOrRemovedObjectLeavesItsCell) {
  Counts all = frameCounts(s);
  EXPECT_EQ(all.drawCalls, 1) << "three boxes of one look in one cell: one merged mesh";
  EXPECT_EQ(all.triangles, 3 * boxTriangles);
  box[1]->setEnabled(false);
  EXPECT_EQ(frameCounts(s).triangles, 2 * boxTriangles);
  box[2]->object()->setActive(false);
  EXPECT_EQ(frameCounts(s).triangles, boxTriangles);
  box[1]->setEnabled(true);
  box[2]->object()->setActive(true);
  EXPECT_EQ(frameCounts(s).triangles, 3 * boxTriangles);
  s.scene().removeNow(box[0]->object());
  Counts removed = frameCounts(s);
  EXPECT_EQ(removed.triangles, 2 * boxTriangles);
  EXPECT_EQ(removed.drawCalls, 1);
  // One that comes later joins the cell; with every one gone the cell goes too.
  MeshRenderer* late = s.box({3, 1, 10}, Color::red());
  late->material = Material::ofColor(Color::red());
  late->object()->setStatic(true);
  EXPECT_EQ(frameCounts(s).triangles, 3 * boxTriangles);
  EXPECT_EQ(frameCounts(s).drawCalls, 1);
  for (MeshRenderer* r : {box[1], box[2], late}) r->object()->setActive(false);
  Counts none = frameCounts(s);
  EXPECT_EQ(none.triangles, 0);
  EXPECT_EQ(none.cells, 0);
}

TEST_F(ThreeStaticBoxes, ChangedMaterialOrMeshIsMergedAgain) {
  frameCounts(s);
  box[1]->material->color = Color::green();  // changed in place: merged again, in one group
  Counts recoloured = frameCounts(s);
  EXPECT_EQ(recoloured.drawCalls, 1);
  EXPECT_EQ(recoloured.triangles, 3 * boxTriangles);
  box[1]->material->lit = false;  // another look: a group of its own
  EXPECT_EQ(frameCounts(s).drawCalls, 2);
  box[1]->material->lit = true;
  box[1]->material->color = Color::red();
  EXPECT_EQ(frameCounts(s).drawCalls, 1);
  box[2]->mesh = Mesh::builtin("sphere");
  EXPECT_EQ(frameCounts(s).triangles, 2 * boxTriangles + int64_t(box[2]->mesh->triangleCount()));
  // Turned see-through, it leaves the merged mesh for the far-to-near pass.
  box[2]->material->transparent = true;
  box[2]->material->color.a = 0.5f;
  Counts clear = frameCounts(s);
  EXPECT_EQ(clear.drawCalls, 2);
  EXPECT_EQ(clear.triangles, 2 * boxTriangles + int64_t(box[2]->mesh->triangleCount()));
}

TEST_F(ThreeStaticBoxes, StaticObjectThatMovesIsDrawnOnItsOwnWhereItWent) {
  frameCounts(s);
  box[2]->transform().setPosition({6, 0, -6});  // behind the camera
  Counts moved = frameCounts(s);
  EXPECT_EQ(moved.triangles, 2 * boxTriangles) << "gone from the cell, culled where it is now";
  box[2]->transform().setPosition({6, 0, 10});
  Counts back = frameCounts(s);
  EXPECT_EQ(back.triangles, 3 * boxTriangles);
  EXPECT_EQ(back.drawCalls, 2) << "the cell, and the mover on its own";
}

TEST_F(ThreeStaticBoxes, ShadowMeshStandsInForTheMeshInTheShadowPass) {
  s.scene().createObject("Sun")->add<Light>()->transform().setEuler({50, 0, 0});
  Counts plain = frameCounts(s);
  EXPECT_EQ(plain.shadowDrawCalls, 1);
  EXPECT_EQ(plain.triangles, 2 * 3 * boxTriangles) << "the view's and the sun's";
  box[0]->shadowMesh = Mesh::builtin("quad");
  EXPECT_EQ(frameCounts(s).triangles, 3 * boxTriangles + 2 * boxTriangles + 2);
  box[0]->castShadows = false;
  Counts none = frameCounts(s);
  EXPECT_EQ(none.triangles, 3 * boxTriangles + 2 * boxTriangles);
  EXPECT_EQ(none.drawCalls, 2) << "a caster and a non-caster do not share a mesh";
}

TEST(StaticCellsFarVersion, FarCellsDrawTheFarMeshUnlessTheViewIsNarrow) {
  RenderScene s(1280, 720, /*headless=*/true);  // 720 pixels high: distances as given
  Camera* cam = s.camera();
  MeshRenderer* r = s.box({2, 0, 30}, Color::red());
  r->object()->setStatic(true);
  r->farMesh = Mesh::builtin("quad");
  r->farDistance = 40;
  EXPECT_EQ(frameCounts(s).triangles, 12) << "29.5 m away: nearer than 40 m";
  r->farDistance = 20;
  EXPECT_EQ(frameCounts(s).triangles, 2) << "beyond 20 m: the far version";
  cam->fieldOfView = 10;  // a scope: six and a half times the pixels per metre
  EXPECT_EQ(frameCounts(s).triangles, 12);
  cam->fieldOfView = 60;
  r->farMesh = Mesh::builtin("sphere");  // another far version is merged again
  EXPECT_EQ(frameCounts(s).triangles, int64_t(r->farMesh->triangleCount()));
}

// ---- Culling by cell bounds -----------------------------------------------------------------

TEST(StaticCellsCulling, CellsOutsideTheViewOrTheSunsSliceAreSkipped) {
  RenderScene s(160, 120, /*headless=*/true, /*staticCellSize=*/20.0f);
  s.camera({0, 0, 0});
  // Three cells: ahead, behind the camera, and far to the side.
  for (Vec3 at : {Vec3(2, 0, 10), Vec3(4, 0, 12), Vec3(2, 0, -30), Vec3(300, 0, 10)})
    s.box(at, Color::red())->object()->setStatic(true);
  Counts c = frameCounts(s);
  EXPECT_EQ(c.cells, 3);
  EXPECT_EQ(c.visibleCells, 1);
  EXPECT_EQ(c.culledCells, 2);
  EXPECT_EQ(c.triangles, 24);
  // The shadow pass draws each cell's casters in one call when the sun's box holds them.
  s.scene().createObject("Sun")->add<Light>()->transform().setEuler({50, 0, 0});
  Counts lit = frameCounts(s);
  EXPECT_EQ(lit.shadowDrawCalls, 2) << "the two cells near the view, not the one 300 m away";
  // A camera that does not draw the boxes' layer culls the cell's groups.
  s.scene().first<Camera>()->cullingMask = ~1;
  Counts masked = frameCounts(s);
  EXPECT_EQ(masked.visibleCells, 0);
  EXPECT_EQ(masked.drawCalls, 0);
}

// ---- What never merges ----------------------------------------------------------------------

struct LookChange {
  const char* name;
  std::function<void(MeshRenderer&)> change;
  int drawCalls;
};

void PrintTo(const LookChange& c, std::ostream* os) {
  *os << c.name;
}

class StaticCellsMerging : public ::testing::TestWithParam<LookChange> {};

TEST_P(StaticCellsMerging, OnlyEqualLooksShareAMesh) {
  RenderScene s(160, 120, /*headless=*/true);
  s.camera();
  MeshRenderer* a = s.box({2, 0, 30}, Color::red(), true);
  MeshRenderer* b = s.box({4, 0, 30}, Color::red(), true);
  a->object()->setStatic(true);
  b->object()->setStatic(true);
  GetParam().change(*b);
  Counts c = frameCounts(s);
  EXPECT_EQ(c.drawCalls, GetParam().drawCalls);
  EXPECT_EQ(c.triangles, 24);
}

std::shared_ptr<Texture> plainTexture() {
  static auto t = std::make_shared<Texture>(1, 1);
  return t;
}

INSTANTIATE_TEST_SUITE_P(
    Looks, StaticCellsMerging,
    ::testing::Values(LookChange{"SameLook", [](MeshRenderer&) {}, 1},
                      // Colour alone rides in the merged vertex colours: both boxes share one group.
                      LookChange{"ColourOnly", [](MeshRenderer& r) { r.material->color.g = 0.5f; }, 1},
                      LookChange{"ColourAndTexture",
                                 [](MeshRenderer& r) {
                                   r.material->color.g = 0.5f;
                                   r.material->texture = plainTexture();
                                 },
                                 2},
                      LookChange{"Texture", [](MeshRenderer& r) { r.material->texture = plainTexture(); }, 2},
                      LookChange{"Tiling",
                                 [](MeshRenderer& r) {
                                   r.material->tiling = {2, 1};
                                 },
                                 2},
                      LookChange{"Unlit", [](MeshRenderer& r) { r.material->lit = false; }, 2},
                      LookChange{"Emission",
                                 [](MeshRenderer& r) {
                                   r.material->emission = {0, 0, 0.1f};
                                 },
                                 2},
                      LookChange{"DoubleSided", [](MeshRenderer& r) { r.material->doubleSided = true; }, 2},
                      LookChange{"NoShadowCasting", [](MeshRenderer& r) { r.castShadows = false; }, 2},
                      LookChange{"NoShadowReceiving", [](MeshRenderer& r) { r.receiveShadows = false; }, 2},
                      LookChange{"OtherLayer", [](MeshRenderer& r) { r.object()->setLayer(5); }, 2},
                      LookChange{"NotStatic", [](MeshRenderer& r) { r.object()->setStatic(false); }, 2},
                      LookChange{"OtherCell",
                                 [](MeshRenderer& r) {
                                   r.transform().setPosition({-2, 0, 30});
                                 },
                                 2}),
    [](const ::testing::TestParamInfo<LookChange>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::test
