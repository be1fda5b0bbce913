// The play-test bot driving the game headless through injected touches, with the real SQLite
// store in a scratch data folder: one shot in the one-shot scene, and mission 1 from the menu
// and back, completed and failed. The stored keys are read back by a second Game on the same
// store file, as a restart would. The renderer draws only the frames the bot writes out, as in
// the binary's bot runs. Step frames go to $QV_FRAMES_DIR/bot_*, else the temp folder. The
// generic scene plans run through the binary, one test per scene (bot_scene_test.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/game.h"
#include "game/bot/bot_plans.h"
#include "game/bot/play_bot.h"
#include "game/save/pref_keys.h"
#include "game/shared_state.h"
#include "platform/core/log.h"
#include "platform/render/render_system.h"
#include "platform/store/prefs.h"
#include "support/frames_dir.h"

using namespace qv;
using namespace qv::game;
namespace fs = std::filesystem;

namespace {

fs::path scratch(const std::string& name) {
  fs::path dir = test::framesDir("quorvex_bot") / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

bool inBuildTable(std::initializer_list<int> indices) {
  app::GameConfig cfg;
  cfg.memoryStore = true;
  app::Game g(cfg);
  for (int i : indices)
    if (!g.engine().buildScenes().count(i)) return false;
  return true;
}

class BotScenario : public ::testing::Test {
 protected:
  void SetUp() override { resetSharedStateForTests(); }
  void TearDown() override { game_.reset(); }

  /// A game on the real store in `dir` (what the binary does with --data-dir).
  void startGame(const fs::path& dir) {
    game_.reset();
    app::GameConfig cfg;
    cfg.window = true;  // offscreen under SDL_VIDEODRIVER=offscreen
    cfg.recordAudio = true;
    cfg.screenWidth = 960;
    cfg.screenHeight = 540;
    cfg.frameTime = frameTime_;
    cfg.dataDir = dir.string();
    game_ = std::make_unique<app::Game>(cfg);
  }
  Engine& engine() { return game_->engine(); }
  PlayBot* addBot(std::vector<BotStep> plan, const fs::path& frames) {
    PlayBot* bot = engine().addModule<PlayBot>(std::move(plan), frames.string());
    bot->setDrawEvery(0);
    return bot;
  }
  /// Frames until the bot is done (its steps' timeouts bound the run).
  void play(PlayBot* bot, long limit = 200000) {
    for (long i = 0; i < limit && !bot->finished(); ++i) engine().frame();
    ASSERT_TRUE(bot->finished()) << "the bot is still at step " << bot->stepIndex() + 1;
    ASSERT_FALSE(bot->failed()) << bot->failure();
    EXPECT_GE(bot->framesWritten().size(), 5u) << "a frame for every step played";
    for (auto& f : bot->framesWritten()) EXPECT_GT(fs::file_size(f), 1000u) << f;
  }

  float frameTime_ = 1.0f / 60.0f;
  std::unique_ptr<app::Game> game_;
};

TEST_F(BotScenario, OneShotSceneZoomAimFireKillStoredAcrossARestart) {
  fs::path dir = scratch("one_shot");
  startGame(dir);
  PlayBot* bot = addBot(oneShotPlan(), dir / "bot");
  engine().loadSceneFileNow("scenes/one_shot.json", 3);
  play(bot);
  EXPECT_EQ(shared().General.score, 10);

  // The same store file, opened again by a new game: the unlock is there.
  startGame(dir);
  EXPECT_EQ(save::get(*save::levelKey(2)), 1);
  EXPECT_EQ(save::get(*save::levelKey(3)), 0) << "only the next mission";
}

/// Counts the frames the renderer drew.
class DrawnFrames : public EngineModule {
 public:
  void present(Engine&) override {
    ++frames;
    if (RenderSystem::get()->drawing()) ++drawn;
  }
  long frames = 0, drawn = 0;
};

TEST_F(BotScenario, DrawsOnlyTheFramesItWritesOutAndPlaysTheSame) {
  fs::path dir = scratch("draw_every");
  startGame(dir);
  auto* count = engine().addModule<DrawnFrames>();
  PlayBot* bot = addBot(oneShotPlan(), dir / "bot");
  engine().loadSceneFileNow("scenes/one_shot.json", 3);
  play(bot);
  EXPECT_EQ(shared().General.score, 10) << "aiming, the shot and the kill run on undrawn frames";
  // Two steps that end in a row share the drawn frame.
  EXPECT_GT(count->drawn, 0);
  EXPECT_LE(size_t(count->drawn), bot->framesWritten().size()) << "no frame drawn that is not written";
  EXPECT_GT(count->frames, 4 * count->drawn);
}

TEST_F(BotScenario, AStepThatTimesOutFailsNamingTheStep) {
  fs::path dir = scratch("timeout");
  startGame(dir);
  PlayBot* bot = addBot({waitForScene(3, 1), pressButton("NoSuchButton", 0.5f), fire()}, dir / "bot");
  engine().loadSceneFileNow("scenes/one_shot.json", 3);
  for (int i = 0; i < 200 && !bot->finished(); ++i) engine().frame();
  ASSERT_TRUE(bot->failed());
  EXPECT_NE(bot->failure().find("step 2 of 3, PressButton(\"NoSuchButton\"): timed out after 0.5 s"),
            std::string::npos)
      << bot->failure();
  EXPECT_NE(bot->failure().find("no button or touch control named \"NoSuchButton\""), std::string::npos)
      << bot->failure();
  EXPECT_TRUE(fs::exists(dir / "bot/02_FAILED_PressButton_NoSuchButton.png"));
}

TEST_F(BotScenario, ATimeoutInAPlaySceneNamesTheRifleAndTheTimeScale) {
  fs::path dir = scratch("timeout_rifle");
  startGame(dir);
  PlayBot* bot = addBot({waitForScene(3, 1), waitFor(
                                                 "never", [] { return false; }, 0.3f)},
                        dir / "bot");
  engine().loadSceneFileNow("scenes/one_shot.json", 3);
  for (int i = 0; i < 200 && !bot->finished(); ++i) engine().frame();
  ASSERT_TRUE(bot->failed());
  EXPECT_NE(bot->failure().find("timed out after 0.3 s: it never held (rifle raised, ready"),
            std::string::npos)
      << bot->failure();
  EXPECT_NE(bot->failure().find("time scale 1"), std::string::npos) << bot->failure();
}

TEST_F(BotScenario, AStopReasonFailsTheStepAtOnceWithItsText) {
  fs::path dir = scratch("stop_reason");
  startGame(dir);
  bool panel = false;
  PlayBot* bot =
      addBot({waitForScene(3, 1), stopWhen(waitFor(
                                               "the complete panel", [] { return false; }, 60),
                                           [&panel] {
                                             return panel ? std::string("the fail panel came up: He got away")
                                                          : std::string();
                                           })},
             dir / "bot");
  engine().loadSceneFileNow("scenes/one_shot.json", 3);
  for (int i = 0; i < 10; ++i) engine().frame();
  EXPECT_FALSE(bot->finished()) << "nothing to stop for yet";
  panel = true;
  for (int i = 0; i < 3 && !bot->finished(); ++i) engine().frame();
  ASSERT_TRUE(bot->failed()) << "failed within a frame, not after the step's 60 s";
  EXPECT_NE(bot->failure().find(
                "step 2 of 2, WaitFor(\"the complete panel\"): the fail panel came up: He got away"),
            std::string::npos)
      << bot->failure();
}

// ---- Plan names ------------------------------------------------------------------------------------

struct PlanName {
  const char* name;
  const char* problem;  // a part of the message; empty: a plan the bot plays
  std::vector<int> scenes;
};

void PrintTo(const PlanName& p, std::ostream* os) {
  *os << p.name;
}

class BotPlanNames : public ::testing::TestWithParam<PlanName> {};

TEST_P(BotPlanNames, KnownOrRefusedWithAReason) {
  const PlanName& p = GetParam();
  const std::string problem = botPlanProblem(p.name);
  if (*p.problem == 0) {
    EXPECT_EQ(problem, "");
    EXPECT_TRUE(botPlanNamed(p.name).has_value());
  } else {
    EXPECT_NE(problem.find(p.problem), std::string::npos) << problem;
    EXPECT_FALSE(botPlanNamed(p.name).has_value());
  }
  EXPECT_EQ(botPlanScenes(p.name), p.scenes);
}

INSTANTIATE_TEST_SUITE_P(
    Names, BotPlanNames,
    ::testing::Values(PlanName{"mission1", "", {0, 21, 3}}, PlanName{"scene:3", "", {3, 0}},
                      PlanName{"scene:22-fail", "", {22}}, PlanName{"scene:1", "", {1}},
                      PlanName{"scene:7-fail", "nothing fails scene 7, so it has no -fail plan", {}},
                      PlanName{"scene:21", "build index 21 is not a play scene", {}},
                      PlanName{"scene:0", "build index 0 is not a play scene", {}},
                      PlanName{"scene:", "is not a plan the bot knows", {}},
                      PlanName{"scene:3-fail-fail", "is not a plan the bot knows", {}},
                      PlanName{"scene:+3", "is not a plan the bot knows", {}},
                      PlanName{"Mission1", "is not a plan the bot knows", {}}),
    [](const ::testing::TestParamInfo<PlanName>& info) {
      std::string n;
      for (const char* c = info.param.name; *c; ++c)
        n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return n + "_" + std::to_string(info.index);
    });

// ---- Mission 1 from the menu and back --------------------------------------------------------------

class BotMission1 : public BotScenario {
 protected:
  void SetUp() override {
    BotScenario::SetUp();
    if (!inBuildTable({0, 3, 21}))
      GTEST_SKIP() << "the build table has no menu, loading scene or mission 1 yet (scenes/build.json)";
  }
  /// Runs until the bot has noted the cash the menu starts with; returns it.
  int cashAtMenu(PlayBot* bot) {
    for (int i = 0; i < 5000 && bot->stepIndex() < 2 && !bot->finished(); ++i) engine().frame();
    return save::get(save::kCash);
  }
};

TEST_F(BotMission1, CompletedFromTheMenuAndBackStoresCashAndUnlock) {
  fs::path dir = scratch("mission1_complete");
  startGame(dir);
  PlayBot* bot = addBot(mission1Plan(BotOutcome::Complete), dir / "bot");
  engine().loadSceneNow(0);
  const int before = cashAtMenu(bot);
  play(bot);
  const int paid = shared().General.cash + shared().LevelTimer.totalcash;
  EXPECT_GT(paid, 0);
  EXPECT_EQ(save::get(save::kCash), before + paid) << "the visit's cash and the reward, stored once";
  EXPECT_EQ(save::get(*save::levelKey(2)), 1);
  EXPECT_FALSE(save::has(save::kTimer)) << "a mission stores no survival time";

  // A restart: a new game on the same store file reads what the first one stored.
  startGame(dir);
  EXPECT_EQ(save::get(save::kCash), before + paid);
  EXPECT_EQ(save::get(*save::levelKey(2)), 1);
}

TEST_F(BotMission1, FailedWhenTheTargetEscapesThenRestart) {
  frameTime_ = 1.0f / 15.0f;  // the walk is long (game time); fewer frames keep the test short
  fs::path dir = scratch("mission1_fail");
  startGame(dir);
  PlayBot* bot = addBot(mission1Plan(BotOutcome::Fail), dir / "bot");
  engine().loadSceneNow(0);
  const int before = cashAtMenu(bot);
  play(bot);
  EXPECT_EQ(save::get(save::kCash), before);
  EXPECT_NE(save::get(*save::levelKey(2)), 1);
  EXPECT_EQ(engine().scene().buildIndex(), 3) << "Restart brought mission 1 back";
}

}  // namespace
