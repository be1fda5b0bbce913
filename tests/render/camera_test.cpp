// Camera maths and the headless renderer's culling and batching counts (no GL needed).
#include "render_fixture.h"

using namespace qv;
using namespace qv::test;

namespace {
struct Pose {
  Vec3 position;
  Vec3 euler;
  float fov;
};
const Pose kPoses[] = {
    {{0, 0, 0}, {0, 0, 0}, 60},
    {{3, 1.5f, -7}, {10, 35, 0}, 40},
    {{-20, 5, 4}, {-30, 200, 15}, 8},  // rolled and zoomed like a scope
};
}  // namespace

TEST(CameraMaths, ScreenCentreLiesOnTheViewAxis) {
  RenderScene s(1280, 720, /*headless=*/true);
  for (const Pose& p : kPoses) {
    Camera* cam = s.camera(p.position, p.euler);
    cam->fieldOfView = p.fov;
    for (float depth : {0.0f, 1.0f, 250.0f}) {
      // The rifle's spawn point: the centre pixel with integer division, at a depth.
      Vec3 w = cam->screenToWorldPoint({float(1280 / 2), float(720 / 2), depth});
      Vec3 expect = p.position + cam->transform().forward() * depth;
      EXPECT_NEAR(distance(w, expect), 0.0f, 1e-3f * std::max(1.0f, depth)) << "depth " << depth;
    }
    ViewRay ray = cam->screenPointToRay({640, 360});
    EXPECT_NEAR(glm::dot(ray.direction, cam->transform().forward()), 1.0f, 1e-5f);
  }
}

TEST(CameraMaths, WorldToScreenUndoesScreenToWorld) {
  RenderScene s(800, 600, true);
  for (const Pose& p : kPoses) {
    Camera* cam = s.camera(p.position, p.euler);
    cam->fieldOfView = p.fov;
    for (Vec3 sp : {Vec3(0, 0, 5), Vec3(799, 599, 30), Vec3(123, 456, 0.5f)}) {
      Vec3 back = cam->worldToScreenPoint(cam->screenToWorldPoint(sp));
      EXPECT_NEAR(back.x, sp.x, 0.05f);
      EXPECT_NEAR(back.y, sp.y, 0.05f);
      EXPECT_NEAR(back.z, sp.z, 1e-3f);
    }
  }
}

TEST(CameraMaths, ScreenAxesPointRightAndUpFromTheBottomLeft) {
  RenderScene s(800, 600, true);
  Camera* cam = s.camera();
  Vec3 right = cam->worldToScreenPoint({1, 0, 10});
  Vec3 up = cam->worldToScreenPoint({0, 1, 10});
  EXPECT_GT(right.x, 400);
  EXPECT_NEAR(right.y, 300, 1e-3f);
  EXPECT_GT(up.y, 300);
  EXPECT_NEAR(cam->worldToScreenPoint({0, 0, -10}).z, -10, 1e-4f) << "behind the camera is negative depth";
  // The top edge of the screen at depth d is d * tan(fov / 2) above the axis.
  Vec3 top = cam->screenToWorldPoint({400, 600, 10});
  EXPECT_NEAR(top.y, 10 * std::tan(30 * kDeg2Rad), 1e-3f);
  // A viewport rect of the right half maps its own centre onto the axis.
  cam->rect = {0.5f, 0, 0.5f, 1};
  Vec3 c = cam->worldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(c.x, 600, 1e-3f);
  EXPECT_NEAR(cam->aspect(), 400.0f / 600.0f, 1e-6f);
}

TEST(CameraLookup, MainAllAndDrawOrder) {
  RenderScene s(320, 240, true);
  Camera* a = s.camera({}, {}, "A");
  Camera* b = s.camera({}, {}, "B");
  Camera* c = s.camera({}, {}, "C");
  a->depth = 5;
  b->depth = -1;
  c->depth = 5;
  EXPECT_EQ(Camera::main(), nullptr);
  c->object()->setTag("MainCamera");
  b->object()->setTag("MainCamera");
  b->setEnabled(false);
  EXPECT_EQ(Camera::main(), c) << "the first enabled camera tagged MainCamera";
  EXPECT_EQ(Camera::allCameras().size(), 3u) << "disabled cameras on active objects count";
  EXPECT_EQ(Camera::drawOrder(), (std::vector<Camera*>{a, c})) << "equal depths keep scene order";
  a->object()->setActive(false);
  EXPECT_EQ(Camera::allCameras().size(), 2u);
}

TEST(HeadlessRender, CountsCulledAndBatchedDrawsWithoutGl) {
  RenderScene s(640, 480, true);
  ASSERT_TRUE(s.render->headless());
  s.camera();
  auto red = Material::ofColor(Color::red());
  auto blue = Material::ofColor({0, 0, 1, 1});
  blue->doubleSided = true;  // another look, not only another colour
  for (int i = 0; i < 10; ++i) s.box({float(i) - 5, 0, 20}, Color::red())->material = i % 2 ? red : blue;
  s.box({0, 0, -20}, Color::red());  // behind the camera
  s.box({0, 0, 30}, Color::red(), false, 7)->object()->setActive(false);
  s.engine->frame();
  const RenderStats& st = s.render->stats();
  EXPECT_EQ(st.cameras, 1);
  EXPECT_EQ(st.visibleRenderers, 10);
  EXPECT_EQ(st.culledRenderers, 1);
  EXPECT_EQ(st.sceneDrawCalls, 2) << "one instanced draw per material look";
  EXPECT_EQ(st.instances, 10);
  EXPECT_EQ(st.triangles, 10 * 12);
}

TEST(HeadlessRender, TransparentMaterialsDrawAfterOpaqueOnesBackToFront) {
  RenderScene s(640, 480, true);
  s.camera();
  auto glass = Material::ofColor({1, 1, 1, 0.5f});
  ASSERT_TRUE(glass->transparent);
  s.box({0, 0, 10}, Color::red())->material = glass;
  s.box({0, 0, 20}, Color::red())->material = glass;
  s.box({0, 0, 30}, Color::red());
  s.engine->frame();
  // Transparent boxes at different distances may not merge unless they are neighbours in
  // the far-to-near order; here they are, so they share one draw with the opaque one apart.
  EXPECT_EQ(s.render->stats().sceneDrawCalls, 2);
}

// People's parts: one mesh with a sub-mesh per colour region, coloured per instance. The view
// draws one call per sub-mesh for every instance; the sun casts the whole mesh in one call
// when every sub-mesh is opaque, and only the opaque ones otherwise.
TEST(HeadlessRender, SubMeshesOfOneMeshShareCallsAndCastInOne) {
  std::string error;
  std::shared_ptr<Mesh> part = Mesh::fromJson(R"({
    "positions": [0,0,0, 0,1,0, 1,0,0, 1,1,0, 0,1,0, 0,2,0, 1,1,0, 1,2,0],
    "indices": [0,1,2, 2,1,3, 4,5,6, 6,5,7],
    "submeshes": [{"first": 0, "count": 6}, {"first": 6, "count": 6}]
  })",
                                              "models/part.mesh.json", &error);
  ASSERT_TRUE(part) << error;
  for (bool seeThrough : {false, true}) {
    SCOPED_TRACE(seeThrough ? "second sub-mesh see-through" : "both opaque");
    RenderScene s(640, 480, true);
    s.camera();
    s.scene().createObject("Sun")->add<Light>()->transform().setEuler({50, 0, 0});
    for (int i = 0; i < 3; ++i) {
      MeshRenderer* r = s.box({float(i) * 2 - 2, 0, 10}, Color::red());
      r->mesh = part;
      r->materials = {Material::ofColor({0.2f * float(i), 0.5f, 0.5f}),
                      Material::ofColor({0.5f, 0.2f * float(i), 0.5f, seeThrough ? 0.5f : 1.0f})};
    }
    s.engine->frame();
    const RenderStats& st = s.render->stats();
    EXPECT_EQ(st.sceneDrawCalls, 2)
        << "one call per sub-mesh (see-through ones: neighbours far to near join)";
    EXPECT_EQ(st.shadowDrawCalls, 1);
    EXPECT_EQ(st.triangles, 3 * 4 + 3 * (seeThrough ? 2 : 4)) << "the view's, then the sun's";
  }
}
