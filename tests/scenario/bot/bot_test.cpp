// The play-test bot driving the game headless through injected touches, with the real SQLite
// store in a scratch data folder: one shot in the one-shot scene, and mission 1 from the menu
// and back, completed and failed. The stored keys are read back by a second Game on the same
// store file, as a restart would. Step frames go to $QV_FRAMES_DIR/bot_*, else the temp folder.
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
    return engine().addModule<PlayBot>(std::move(plan), frames.string());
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
