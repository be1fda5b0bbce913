// The scenes where the enemies come to the player, as the build table ships them: mission 8
// "Survive" (index 9), mission 14 "Survival" (index 14) and survival (index 1). Attackers appear
// at their spawn points well out in the open, run in over the navigation mesh and, once in
// range, shoot the player down, which fails the mission (survival keeps its best time); kills
// score and complete the missions, whose count-up pays into the stored cash. Free mode (index 2):
// wanderers come from its spawner, and when the clock runs out the best score is kept.
#include <cmath>

#include "game/actors/wanderer.h"
#include "game/mission/scripts/assault.h"
#include "game/save/pref_keys.h"
#include "game/targets/attackers.h"
#include "game/targets/damage_manager.h"
#include "game/targets/player_health.h"
#include "game/weapon/fps_controller.h"
#include "game/weapon/input_mapping.h"
#include "platform/input/touch_controls.h"
#include "platform/render/camera.h"
#include "platform/render/capture.h"
#include "platform/render/render_system.h"
#include "platform/ui/widgets.h"
#include "support/frames_dir.h"
#include "unit/mission/mission_fixture.h"

using namespace qv;
using namespace qv::test;

namespace {

struct SceneCase {
  const char* name;
  int buildIndex;
  bool completes;  ///< ten kills complete it (survival never completes)
};
void PrintTo(const SceneCase& c, std::ostream* os) {
  *os << c.name;
}

struct ShippedScene : MissionFixture {
  explicit ShippedScene(int w = 640, int h = 360, bool gl = false) : MissionFixture(w, h, gl) {}
  void load(int index) {
    app::loadBuildTable(engine());
    engine().loadSceneNow(index);
    frames(2);
  }
  SceneObject* player() { return scene().firstTagged("Player"); }
  float health() { return game::shared().PlayerHealth.health; }
  std::vector<game::Attackers*> attackers() {
    std::vector<game::Attackers*> out;
    for (auto* a : scene().all<game::Attackers>())
      if (a->enabledAndActive()) out.push_back(a);
    return out;
  }
  float range(const SceneObject* o) {
    return distance(player()->transform().position(), o->transform().position());
  }
  /// Runs frames until `done` holds or `most` seconds passed; true when it held.
  template <class F>
  bool until(F done, float most) {
    for (int i = 0; i < int(most * 60); ++i) {
      if (done()) return true;
      frames(1);
    }
    return done();
  }
  bool panel(const char* name) { return find(std::string("MissionHUD/") + name)->activeInTree(); }
  Camera* view() { return Camera::main(); }
  /// The first enemy of the scene once it is out there: an attacker, or in free mode a wanderer.
  SceneObject* firstEnemy(int buildIndex) {
    SceneObject* enemy = nullptr;
    until(
        [&] {
          if (buildIndex == 2) {
            for (auto* w : scene().all<game::Wanderer>())
              if (w->enabledAndActive() && !enemy) enemy = w->object();
          } else if (!attackers().empty()) {
            enemy = attackers().front()->object();
          }
          return enemy != nullptr;
        },
        8.0f);
    return enemy;
  }
};

struct AssaultScene : ShippedScene, ::testing::WithParamInterface<SceneCase> {};

TEST_P(AssaultScene, AttackersComeFromOutThereRunInAndShootThePlayerDown) {
  load(GetParam().buildIndex);
  ASSERT_NE(player(), nullptr);
  ASSERT_NE(player()->get<game::PlayerHealth>(), nullptr) << "the rig carries the player's health";
  EXPECT_FLOAT_EQ(health(), 100.0f);
  ASSERT_TRUE(until([&] { return !attackers().empty(); }, 6.0f)) << "the first attacker comes after 5 s";
  game::Attackers* first = attackers().front();
  const float r0 = range(first->object());
  EXPECT_GE(r0, 60.0f) << "it starts out in the open, readable through the scope";
  EXPECT_LE(r0, 220.0f);
  seconds(4);
  EXPECT_LT(range(first->object()), r0 - 6.0f) << "it runs toward the player";

  ASSERT_TRUE(until([&] { return health() < 100.0f; }, 70.0f)) << "an attacker got in range and hit";
  float nearest = 1e9f;
  for (game::Attackers* a : attackers()) nearest = std::min(nearest, range(a->object()));
  EXPECT_LE(nearest, float(game::AttackerBase::kRangeTo) + 1.0f) << "hit from within firing range";
  EXPECT_FALSE(panel("FailPanel"));

  // Near the end of the player's health the next hits are fatal.
  game::shared().PlayerHealth.health = 10;
  ASSERT_TRUE(until([&] { return panel("FailPanel"); }, 30.0f)) << "health 0 fails";
  EXPECT_LE(health(), 0.0f);
  EXPECT_FALSE(panel("CompletePanel"));
  if (GetParam().buildIndex == 1) {
    EXPECT_GT(storedFloat(save::kTimer.name), 5.0f) << "the best time is kept";
  }
}

TEST_P(AssaultScene, KillsScoreAndTenOfThemCompleteTheMission) {
  const SceneCase& c = GetParam();
  load(c.buildIndex);
  int kills = 0;
  // Each attacker is shot as it comes (the player kept alive): ten kills in about 55 s.
  auto killNext = [&] {
    // Kept alive; hurt before the tenth kill, whose score gift heals in survival.
    game::shared().PlayerHealth.health = kills < 9 ? 100.0f : 50.0f;
    for (game::Attackers* a : attackers()) {
      auto* dm = a->object()->get<game::DamageManager>();
      if (!dm || dm->hp < 1) continue;
      dm->ApplyDamage(1000, Vec3(0.0f), range(a->object()), 0);
      ++kills;
      return true;
    }
    return false;
  };
  ASSERT_TRUE(until(
      [&] {
        killNext();
        return kills >= 10;
      },
      80.0f));
  frames(2);
  EXPECT_EQ(game::shared().General.score, 100);
  if (c.buildIndex == 9) {
    EXPECT_EQ(game::shared().Level5.counter, 0);
  }
  if (c.buildIndex == 14) {
    EXPECT_EQ(game::shared().Level9.remaining, 0);
  }
  if (!c.completes) {
    EXPECT_FLOAT_EQ(health(), 75.0f) << "the gift of the hundredth point: 50 hurt becomes 75";
    seconds(3);
    EXPECT_FALSE(panel("CompletePanel")) << "survival never completes";
    EXPECT_FALSE(panel("FailPanel"));
    return;
  }
  ASSERT_TRUE(until([&] { return panel("CompletePanel"); }, 20.0f));
  ASSERT_TRUE(until([&] { return engine().clocks().timeScale == 0; }, 40.0f)) << "the count-up ended";
  EXPECT_GT(game::shared().LevelTimer.totalcash, 0);
  // The reward and the visit's own cash (the score gift of the hundredth point), once each.
  EXPECT_EQ(game::shared().General.cash, 100);
  EXPECT_EQ(storedInt("cash"), game::shared().LevelTimer.totalcash + game::shared().General.cash);
  EXPECT_FALSE(panel("FailPanel"));
}

// A real shot through the scope: it kills, and with the bullet camera off in these scenes the
// game runs on at full speed (no preset is left holding time slowed).
struct ShotScene : ShippedScene, ::testing::WithParamInterface<SceneCase> {};

TEST_P(ShotScene, ShotsThroughTheScopeKillAndTimeRunsOnAtFullSpeed) {
  const int index = GetParam().buildIndex;
  load(index);
  holder()->Zoom();
  for (int kill = 1; kill <= 3; ++kill) {
    SCOPED_TRACE(kill);
    SceneObject* enemy = firstEnemy(index);
    ASSERT_NE(enemy, nullptr);
    Ref<SceneObject> target = enemy;
    auto dead = [&] { return !target || !target->activeInTree(); };
    for (int shots = 0; shots < 6 && !dead(); ++shots) {
      game::shared().PlayerHealth.health = 100;
      frames(30);  // the bolt cycles
      aimAt(target.get());
      fire();
      until(dead, 4.0f);
    }
    ASSERT_TRUE(dead()) << "the shots struck and killed";
    EXPECT_EQ(game::shared().General.score, 10 * kill);
    seconds(1.5f);
    EXPECT_FLOAT_EQ(engine().clocks().timeScale, 1.0f) << "nothing holds time slowed";
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShotScene,
                         ::testing::Values(SceneCase{"Mission8Survive", 9, true},
                                           SceneCase{"Mission14Survival", 14, true},
                                           SceneCase{"SurvivalMode", 1, false},
                                           SceneCase{"FreeMode", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Shipped, AssaultScene,
                         ::testing::Values(SceneCase{"Mission8Survive", 9, true},
                                           SceneCase{"Mission14Survival", 14, true},
                                           SceneCase{"SurvivalMode", 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Free mode ---------------------------------------------------------------------------------

struct FreeMode : ShippedScene {};

TEST_F(FreeMode, TheGangLoitersMoreDriftInKillsScoreAndTheBestScoreIsKeptAtTimeUp) {
  load(2);
  auto gang = [&] {
    std::vector<game::Wanderer*> out;
    for (auto* w : scene().all<game::Wanderer>())
      if (w->enabledAndActive()) out.push_back(w);
    return out;
  };
  const size_t first = gang().size();
  EXPECT_GE(first, 6u);
  EXPECT_EQ(scene().all<game::PlayerHealth>().size(), 0u) << "nothing hurts the player here";
  std::vector<Vec3> from;
  for (auto* w : gang()) from.push_back(w->transform().position());
  seconds(8);
  EXPECT_GT(gang().size(), first) << "the spawner brought more";
  int moved = 0;
  auto now = gang();
  for (size_t i = 0; i < from.size(); ++i) {
    const Vec3 p = now[i]->transform().position();
    if (distance(p, from[i]) > 1.5f) ++moved;
    EXPECT_NEAR(p.y, 0.16f, 0.1f) << now[i]->object()->name() << " stays on the square's paving";
    EXPECT_LT(std::abs(p.x), 48.0f) << "inside the square's wall";
  }
  EXPECT_GE(moved, 1) << "some of them walk";
  for (int k = 0; k < 3; ++k) {
    auto* dm = gang()[0]->object()->get<game::DamageManager>();
    ASSERT_NE(dm, nullptr);
    dm->ApplyDamage(1000, Vec3(0.0f), range(dm->object()), 0);
    frames(2);
  }
  EXPECT_EQ(game::shared().General.score, 30);
  general()->timer = 0.05f;
  ASSERT_TRUE(until([&] { return panel("FailPanel"); }, 5.0f)) << "time up";
  EXPECT_EQ(storedInt(save::kFreeScore.name), 30) << "the best score is kept";
}

// ---- Frames ----------------------------------------------------------------------------------

// With GL, the frames a person looks at: the opening view, the view through the scope at the
// first attacker, and the result panel, written to $QV_FRAMES_DIR/<scene>/ (else the temp folder).
struct FramesCase {
  const char* name;
  int buildIndex;
  const char* folder;
};
void PrintTo(const FramesCase& c, std::ostream* os) {
  *os << c.name;
}

struct SceneFrames : ShippedScene, ::testing::WithParamInterface<FramesCase> {
  SceneFrames() : ShippedScene(1920, 1080, true) {}
  void SetUp() override {
    if (!RenderSystem::get() || RenderSystem::get()->screenWidth() <= 0) GTEST_SKIP() << "no GL";
    RenderSystem::get()->keepPresentedFrame(true);
  }
  /// Draws one frame and writes it; the frames between are run without drawing (they only
  /// pass time), which keeps the case quick on a software renderer.
  void write(const std::string& name) {
    fs::path dir = test::framesDir("quorvex_scenes3") / GetParam().folder;
    fs::create_directories(dir);
    RenderSystem::get()->setDrawing(true);
    frames(1);
    RgbImage img = RenderSystem::get()->readFrame();
    RenderSystem::get()->setDrawing(false);
    EXPECT_TRUE(writePng((dir / name).string(), img)) << dir / name;
    logInfo("frame written: ", (dir / name).string());
  }
};

TEST_P(SceneFrames, TheOpeningTheScopeOnTheFirstEnemyAndTheResult) {
  const FramesCase& c = GetParam();
  load(c.buildIndex);
  RenderSystem::get()->setDrawing(false);
  frames(20);
  write("intro.png");
  SceneObject* enemy = firstEnemy(c.buildIndex);
  ASSERT_NE(enemy, nullptr);
  seconds(c.buildIndex == 2 ? 0.5f : 3.0f);
  holder()->Zoom();
  aimAt(enemy);
  frames(40);
  auto* fpsInput = scene().first<game::FPSInputControllerMobile>(true);
  ASSERT_NE(fpsInput, nullptr);
  ASSERT_NE(fpsInput->zoom.get(), nullptr);
  fpsInput->zoom->setValue(1.0f);  // the closest level, as a sniper reads a face
  frames(50);
  aimAt(enemy);
  frames(2);
  write("scope.png");
  holder()->Zoom();
  if (c.buildIndex == 1) {
    game::shared().PlayerHealth.health = 0;
    player()->get<game::PlayerHealth>()->ApplyDamage(5);
  } else if (c.buildIndex == 2) {
    general()->timer = 0.05f;
  } else {
    // The last of the ten: the score of nine kills, then the tenth.
    game::shared().General.score = 90;
    auto* dm = enemy->get<game::DamageManager>();
    ASSERT_NE(dm, nullptr);
    dm->ApplyDamage(1000, Vec3(0.0f), range(enemy), 0);
  }
  const char* panelName = c.buildIndex <= 2 ? "FailPanel" : "CompletePanel";
  ASSERT_TRUE(until([&] { return panel(panelName); }, 20.0f));
  if (c.buildIndex > 2) until([&] { return engine().clocks().timeScale == 0; }, 30.0f);
  frames(30);
  write("result.png");
}

INSTANTIATE_TEST_SUITE_P(Shipped, SceneFrames,
                         ::testing::Values(FramesCase{"Mission8Survive", 9, "mission_08"},
                                           FramesCase{"Mission14Survival", 14, "mission_14"},
                                           FramesCase{"SurvivalMode", 1, "survival"},
                                           FramesCase{"FreeMode", 2, "free_mode"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
