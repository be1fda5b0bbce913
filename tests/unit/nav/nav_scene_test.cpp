// Navigation from a scene file: which colliders make the mesh, the inside of buildings, the
// scene's NavSettings, and the cache file beside the scene.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

/// A street corner: ground, a building turned 30 degrees, and things that must not shape the
/// mesh (a trigger, a falling crate, a car marked NavIgnore, an awning on an ignored layer, the
/// box body of a walker not yet enabled), plus a kiosk on a kinematic body, which does.
std::string cornerScene(float buildingX = 0.0f) {
  return R"({ "objects": [
    { "name": "Settings", "components": [ { "type": "NavSettings", "layerMask": -33 } ] },
    { "name": "Ground", "position": [0, -0.5, 0],
      "components": [ { "type": "BoxCollider", "size": [60, 1, 60] } ] },
    { "name": "Building", "position": [)" +
         std::to_string(buildingX) + R"(, 3, 0], "rotation": [0, 30, 0],
      "components": [ { "type": "BoxCollider", "size": [10, 6, 10] } ] },
    { "name": "Backstop", "position": [-15, 2, 0],
      "components": [ { "type": "BoxCollider", "size": [4, 4, 4], "isTrigger": true } ] },
    { "name": "Crate", "position": [15, 0.5, 15],
      "components": [ { "type": "BoxCollider", "size": [3, 1, 3] }, { "type": "RigidBody" } ] },
    { "name": "Car", "position": [-15, 1, 15],
      "components": [ { "type": "NavIgnore" } ],
      "children": [ { "name": "Body", "components": [ { "type": "BoxCollider", "size": [4, 2, 4] } ] } ] },
    { "name": "Awning", "layer": 5, "position": [0, 0.5, -20],
      "components": [ { "type": "BoxCollider", "size": [4, 1, 4] } ] },
    { "name": "Walker", "position": [-9, 0.5, 0], "components": [ { "type": "NavAgent", "speed": 5 } ] },
    { "name": "Kiosk", "position": [15, 1, -15],
      "components": [ { "type": "BoxCollider", "size": [3, 2, 3] },
                      { "type": "RigidBody", "kinematic": true } ] },
    { "name": "Guard", "position": [15, 0, 0],
      "components": [ { "type": "NavAgent", "enabled": false } ],
      "children": [ { "name": "Torso", "position": [0, 1, 0],
                      "components": [ { "type": "BoxCollider", "size": [2, 2, 2] } ] } ] }
  ] })";
}

struct NavSceneTest : ::testing::Test {
  void SetUp() override {
    registerPhysicsTypes();
    registerNavTypes();
    engine.addModule<PhysicsWorld>();
    nav = engine.addModule<NavWorld>(NavWorldConfig{.useCache = true});
    dir = fs::temp_directory_path() / ("qv_nav_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  void writeScene(const std::string& text) { std::ofstream(dir / "corner.json") << text; }
  void load() { engine.loadSceneFileNow((dir / "corner.json").string(), 3); }
  fs::path cacheFile() const { return dir / "corner.navcache"; }
  bool walkable(Vec3 p, float within = 0.3f) {
    NavHit hit;
    return nav->samplePosition(p, within, hit);
  }

  Engine engine{{.headless = true, .fixedFrameTime = 1.0f / 60.0f}};
  NavWorld* nav = nullptr;
  fs::path dir;
};

}  // namespace

TEST_F(NavSceneTest, MeshComesFromStaticSolidCollidersOnly) {
  writeScene(cornerScene());
  load();
  ASSERT_TRUE(nav->hasMesh());
  struct Case {
    const char* what;
    Vec3 at;
    bool walkable;
  };
  const Case cases[] = {
      {"open ground", {10, 0, 5}, true},
      {"inside the building", {0, 0, 0}, false},
      {"inside the building, by a wall", {3.5f, 0, 0}, false},
      {"the building's roof", {0, 6, 0}, true},
      {"under the trigger", {-15, 0, 0}, true},
      {"under the falling crate", {15, 0, 15}, true},
      {"under the ignored car", {-15, 0, 15}, true},
      {"under the awning on an ignored layer", {0, 0, -20}, true},
      {"inside the kinematic kiosk", {15, 0, -15}, false},
      {"under a walker's own body", {15, 0, 0}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(walkable(c.at), c.walkable) << c.what;

  // The scene's walker, enabled before the mesh existed, stands on it now (snapped down from
  // 0.5 above), and walks around the building, never through.
  SceneObject* o = engine.scene().find("Walker");
  ASSERT_NE(o, nullptr);
  auto* agent = o->get<NavAgent>();
  ASSERT_TRUE(agent->isOnNavMesh());
  EXPECT_NEAR(o->transform().position().y, 0.0f, 0.15f);
  EXPECT_EQ(agent->speed, 5.0f);
  ASSERT_TRUE(agent->setDestination({9, 0, 0}));
  bool inside = false;
  for (int i = 0; i < 60 * 20 && (agent->hasPath() || agent->pathPending()); ++i) {
    engine.frame();
    // The building's footprint, in its own turned axes.
    const Vec3 local = glm::inverse(quatFromEuler({0, 30, 0})) * o->transform().position();
    inside |= std::fabs(local.x) < 5.0f && std::fabs(local.z) < 5.0f;
  }
  EXPECT_FALSE(inside);
  EXPECT_LT(distance(o->transform().position(), {9, 0, 0}), 0.2f);
}

TEST_F(NavSceneTest, CacheBesideTheSceneIsUsedOnlyWhenItMatchesAndIsSound) {
  writeScene(cornerScene());
  load();
  ASSERT_TRUE(nav->hasMesh());
  EXPECT_FALSE(nav->lastBuildFromCache());
  ASSERT_TRUE(fs::exists(cacheFile()));
  const int polygons = nav->polygonCount();

  load();  // the same scene again: read back
  EXPECT_TRUE(nav->lastBuildFromCache());
  EXPECT_EQ(nav->polygonCount(), polygons);
  EXPECT_FALSE(walkable({0, 0, 0}));

  // A damaged cache is noticed, set aside and made again.
  {
    std::fstream f(cacheFile(), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(long(fs::file_size(cacheFile()) / 2));
    f.put('\x5a').put('\x5a').put('\x5a');
  }
  {
    LogCapture log;
    load();
    EXPECT_FALSE(nav->lastBuildFromCache());
    EXPECT_TRUE(log.contains("checksum")) << log.text();
  }
  EXPECT_EQ(nav->polygonCount(), polygons);
  load();
  EXPECT_TRUE(nav->lastBuildFromCache());

  // A cache cut short is refused the same way.
  fs::resize_file(cacheFile(), fs::file_size(cacheFile()) - 100);
  load();
  EXPECT_FALSE(nav->lastBuildFromCache());
  EXPECT_TRUE(nav->hasMesh());

  // The scene changed: the old cache does not fit and the mesh follows the new geometry.
  writeScene(cornerScene(12.0f));
  load();
  EXPECT_FALSE(nav->lastBuildFromCache());
  EXPECT_TRUE(walkable({0, 0, 0}));
  EXPECT_FALSE(walkable({12, 0, 0}));
}

TEST_F(NavSceneTest, SceneWithoutFloorHasNoMeshAndAgentsStayPut) {
  writeScene(R"({ "objects": [ { "name": "Camera" } ] })");
  LogCapture log;
  load();
  EXPECT_FALSE(nav->hasMesh());
  EXPECT_FALSE(fs::exists(cacheFile()));
  SceneObject* o = engine.scene().createObject("walker");
  o->transform().setPosition({1, 2, 3});
  auto* agent = o->add<NavAgent>();
  EXPECT_FALSE(agent->setDestination({5, 0, 0}));
  engine.runFrames(10);
  EXPECT_EQ(o->transform().position(), Vec3(1, 2, 3));
  EXPECT_EQ(log.warnings(), 0) << log.text();
}
