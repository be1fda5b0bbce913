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

// The renderers of one object tree are first culled as one box: wholly in view, wholly out,
// or across the view's edge, where each part decides on its own box as before.
struct TreePlacement {
  const char* name;
  Vec3 parts[3];  // world positions of the tree's three boxes (the camera looks down +z)
  int visible;
};

class ObjectTreeCulling : public ::testing::TestWithParam<TreePlacement> {};

TEST_P(ObjectTreeCulling, EachPartIsSeenExactlyWhenItsOwnBoxIsInView) {
  RenderScene s{160, 120, /*headless=*/true};
  s.camera();
  SceneObject* tree = s.scene().createObject("Tree");
  const TreePlacement& c = GetParam();
  for (const Vec3& at : c.parts) s.box(at, Color::red())->object()->transform().setParent(&tree->transform());
  Seen seen = frameCounts(s);
  EXPECT_EQ(seen.visible, c.visible);
  EXPECT_EQ(seen.culled, 3 - c.visible);
  // The whole tree carried behind the camera and back: every part follows.
  tree->transform().setPosition({0, 0, -40});
  EXPECT_EQ(frameCounts(s).visible, 0);
  tree->transform().setPosition({0, 0, 0});
  EXPECT_EQ(frameCounts(s).visible, c.visible);
}

INSTANTIATE_TEST_SUITE_P(
    Placements, ObjectTreeCulling,
    ::testing::Values(TreePlacement{"AllInView", {{-1, 0, 6}, {1, 0, 6}, {0, 1, 8}}, 3},
                      TreePlacement{"AcrossTheSideEdge", {{0, 0, 6}, {30, 0, 6}, {-30, 0, 6}}, 1},
                      TreePlacement{"AcrossTheNearPlane", {{0, 0, 6}, {0, 0, -6}, {2, 0, 9}}, 2},
                      TreePlacement{"AllBehind", {{-1, 0, -6}, {1, 0, -6}, {0, 0, -9}}, 0}),
    [](const ::testing::TestParamInfo<TreePlacement>& i) { return std::string(i.param.name); });

// A part moved to another tree is culled with its new tree from the next frame on.
TEST_F(TwoBoxes, APartMovedToAnotherTreeIsCulledWithIt) {
  SceneObject* near = s.scene().createObject("Near");
  SceneObject* far = s.scene().createObject("Far");
  a->object()->transform().setParent(&near->transform());
  b->object()->transform().setParent(&near->transform());
  EXPECT_EQ(frameCounts(s).visible, 2);
  far->transform().setPosition({0, 0, -40});
  b->object()->transform().setParent(&far->transform(), /*keepWorldPose=*/false);
  Seen moved = frameCounts(s);
  EXPECT_EQ(moved.visible, 1);
  EXPECT_EQ(moved.culled, 1);
}

}  // namespace
}  // namespace qv::test
