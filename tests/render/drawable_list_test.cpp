// The renderer keeps its list of drawables between frames and works out again only what
// changed: a move, a switch off, a new material or mesh must show in the very next frame.
#include <gtest/gtest.h>

#include "render_fixture.h"

namespace qv::test {
namespace {

struct Seen {
  int visible, culled, drawCalls, instances;
  int64_t triangles;
};

Seen frameCounts(RenderScene& s) {
  s.engine->frame();
  const RenderStats& st = s.render->stats();
  return {st.visibleRenderers, st.culledRenderers, st.sceneDrawCalls, st.instances, st.triangles};
}

// Two boxes in front of a camera looking down +z, sharing one material.
struct TwoBoxes : ::testing::Test {
  RenderScene s{160, 120, /*headless=*/true};
  MeshRenderer* a = nullptr;
  MeshRenderer* b = nullptr;
  void SetUp() override {
    s.camera();
    a = s.box({-1, 0, 6}, Color::red());
    b = s.box({1, 0, 6}, Color::red());
    b->material = a->material;
  }
};

TEST_F(TwoBoxes, MovedRendererIsCulledAndSeenAgainNextFrame) {
  Seen before = frameCounts(s);
  EXPECT_EQ(before.visible, 2);
  EXPECT_EQ(before.culled, 0);
  b->transform().setPosition({1, 0, -6});  // behind the camera
  Seen behind = frameCounts(s);
  EXPECT_EQ(behind.visible, 1);
  EXPECT_EQ(behind.culled, 1);
  EXPECT_EQ(behind.instances, 1);
  b->transform().setPosition({1, 0, 6});
  EXPECT_EQ(frameCounts(s).visible, 2);
  // A parent that moves carries its child's renderer along.
  SceneObject* holder = s.scene().createObject("Holder");
  a->object()->transform().setParent(&holder->transform());
  EXPECT_EQ(frameCounts(s).visible, 2);
  holder->transform().setPosition({0, 0, -20});
  Seen moved = frameCounts(s);
  EXPECT_EQ(moved.visible, 1);
  EXPECT_EQ(moved.culled, 1);
}

TEST_F(TwoBoxes, DisabledOrRemovedRendererLeavesTheNextFrame) {
  EXPECT_EQ(frameCounts(s).instances, 2);
  b->setEnabled(false);
  Seen off = frameCounts(s);
  EXPECT_EQ(off.visible, 1);
  EXPECT_EQ(off.instances, 1);
  b->setEnabled(true);
  EXPECT_EQ(frameCounts(s).instances, 2);
  a->object()->setActive(false);
  EXPECT_EQ(frameCounts(s).instances, 1);
  a->object()->setActive(true);
  s.scene().removeNow(b->object());
  Seen removed = frameCounts(s);
  EXPECT_EQ(removed.visible, 1);
  EXPECT_EQ(removed.instances, 1);
  // One that comes later joins the list.
  s.box({0, 1, 6}, Color::green());
  EXPECT_EQ(frameCounts(s).visible, 2);
}

TEST_F(TwoBoxes, MaterialAndMeshChangesRebatchTheNextFrame) {
  Seen shared = frameCounts(s);
  EXPECT_EQ(shared.drawCalls, 1) << "one material, one mesh: one instanced draw";
  EXPECT_EQ(shared.instances, 2);
  b->material = Material::ofColor({0, 0, 1, 1});
  EXPECT_EQ(frameCounts(s).drawCalls, 2);
  b->material = a->material;
  EXPECT_EQ(frameCounts(s).drawCalls, 1);
  // The same material object turned transparent moves both to the far-to-near pass.
  a->material->transparent = true;
  Seen clear = frameCounts(s);
  EXPECT_EQ(clear.instances, 2);
  EXPECT_EQ(clear.drawCalls, 1);
  a->material->transparent = false;
  // A per-slot material wins over the renderer's own.
  b->materials = {Material::ofColor(Color::green())};
  EXPECT_EQ(frameCounts(s).drawCalls, 2);
  b->materials.clear();
  // Another mesh: other triangles, another batch.
  int64_t boxTriangles = frameCounts(s).triangles;
  b->mesh = Mesh::builtin("sphere");
  Seen sphere = frameCounts(s);
  EXPECT_EQ(sphere.drawCalls, 2);
  EXPECT_EQ(sphere.triangles, boxTriangles / 2 + int64_t(b->mesh->triangleCount()));
  b->mesh = nullptr;
  Seen none = frameCounts(s);
  EXPECT_EQ(none.visible, 1);
  EXPECT_EQ(none.triangles, boxTriangles / 2);
}

TEST_F(TwoBoxes, ShadowCastersFollowTheirFlag) {
  s.scene().createObject("Sun")->add<Light>()->transform().setEuler({50, 0, 0});
  Seen lit = frameCounts(s);
  EXPECT_EQ(lit.instances, 4) << "two in the shadow map, two in the view";
  b->castShadows = false;
  EXPECT_EQ(frameCounts(s).instances, 3);
  b->castShadows = true;
  EXPECT_EQ(frameCounts(s).instances, 4);
}

}  // namespace
}  // namespace qv::test
