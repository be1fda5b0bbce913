// The crowd the frame is measured by (scenes/crowd_bench.json, made by
// tools/scenes/make_crowd_bench.py): it loads as the game loads it, its hundred people walk their
// lanes at the benchmark's pace with the walk clip playing, and the camera sees all of them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/game.h"
#include "game/actors/gait.h"
#include "game/actors/route.h"
#include "platform/anim/animation.h"
#include "platform/core/loader.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"

using namespace qv;
using namespace qv::game;

namespace {

constexpr int kWalkers = 100;
constexpr float kPace = 1.4f;

struct CrowdBench : ::testing::Test {
  CrowdBench() {
    setLogToStderr(false);
    app::GameConfig gc;
    gc.memoryStore = true;
    gc.recordAudio = true;
    gc.assetRoot = std::string(QV_SOURCE_DIR) + "/assets";
    game = std::make_unique<app::Game>(gc);
    game->engine().loadSceneFileNow("scenes/crowd_bench.json", -1);
  }
  ~CrowdBench() override { setLogToStderr(true); }
  Scene& scene() { return game->engine().scene(); }
  std::vector<BezierMover*> walkers() {
    std::vector<BezierMover*> out;
    for (auto* m : scene().all<BezierMover>())
      if (m->enabledAndActive()) out.push_back(m);
    return out;
  }
  LogCapture log;  // from before the load
  std::unique_ptr<app::Game> game;
};

}  // namespace

TEST_F(CrowdBench, PeopleWalkTheirLanesAtThePace) {
  game->engine().runFrames(10);
  std::vector<BezierMover*> people = walkers();
  ASSERT_EQ(int(people.size()), kWalkers);
  std::vector<Vec3> last;
  std::vector<float> path(people.size(), 0.0f), start;
  for (auto* m : people) {
    last.push_back(m->transform().position());
    start.push_back(m->time);
  }
  const int frames = 180;  // three seconds
  for (int f = 0; f < frames; ++f) {
    game->engine().runFrames(1);
    for (size_t i = 0; i < people.size(); ++i) {
      const Vec3 p = people[i]->transform().position();
      path[i] += distance(p, last[i]);
      last[i] = p;
    }
  }
  const float walked = kPace * frames / 60.0f;
  for (size_t i = 0; i < people.size(); ++i) {
    BezierMover* m = people[i];
    SCOPED_TRACE(m->object()->name());
    ASSERT_EQ(m->waypointCount(), 4) << "a lane's loop";
    const Vec3 now = m->transform().position();
    EXPECT_GT(m->time, start[i]);
    EXPECT_NEAR(path[i], walked, 0.03f * walked);
    // Still in its own lane, on the ground.
    const Vec3 lane = m->waypointscontainer->get<AIWayPoints>()->waypoints[0]->transform().position();
    EXPECT_LT(std::fabs(now.x - (lane.x + 0.4f)), 0.9f);
    EXPECT_GT(now.z, -0.5f);
    EXPECT_LT(now.z, 12.5f);
    EXPECT_NEAR(now.y, 0.0f, 1e-4f);
    // Legs in step: the walk plays and the gait measures the route's pace.
    auto* anim = findAnimationPlayer(m->object());
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->isPlaying("walk"));
    auto* gait = m->object()->get<Gait>();
    ASSERT_NE(gait, nullptr);
    EXPECT_NEAR(gait->measuredSpeed(), kPace, 0.15f);
  }
  EXPECT_EQ(log.warnings(), 0) << log.text();
  EXPECT_EQ(log.errors(), 0) << log.text();
}

TEST_F(CrowdBench, TheCameraSeesEveryoneUnderTheSun) {
  game->engine().runFrames(2);
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  const Vec3 eye = cam->transform().position();
  // The benchmark's camera: at (0, 6, -14) looking at (0, 0, 10).
  EXPECT_LT(distance(eye, Vec3(0, 6, -14)), 1e-4f);
  EXPECT_GT(glm::dot(cam->transform().forward(), glm::normalize(Vec3(0, 0, 10) - eye)), 0.99999f);
  for (auto* m : walkers()) {
    SCOPED_TRACE(m->object()->name());
    // Feet and head inside the picture.
    for (float up : {0.0f, 1.8f}) {
      const Vec3 v = cam->worldToViewportPoint(m->transform().position() + Vec3(0, up, 0));
      EXPECT_GT(v.z, 0.0f);
      EXPECT_GT(v.x, 0.02f);
      EXPECT_LT(v.x, 0.98f);
      EXPECT_GT(v.y, 0.02f);
      EXPECT_LT(v.y, 0.98f);
    }
  }
  int suns = 0;
  for (auto* l : scene().all<Light>())
    if (l->type == LightType::Directional && l->shadows) ++suns;
  EXPECT_EQ(suns, 1);
}
