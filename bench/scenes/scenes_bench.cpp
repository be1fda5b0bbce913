// Every play scene that exists (build indices 1-20, 22, 23), one row each:
//   load   ms from the loading scene's request to the scene's first frame done
//   frame  µs of a frame with drawing skipped (everything else: physics, scripts, animation,
//          navigation, audio, GUI layout) over up to 600 frames of the bot playing the
//          scene to its good outcome, median and worst
//   draws, triangles  of one drawn frame from the firing position (the renderer's counts)
// Run it in Release on one core, offscreen on the software GL:
//   taskset -c 0 build/<dir>-rel/bench/scenes/scenes_bench [build index ...]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "game/bot/bot_plans.h"
#include "game/bot/play_bot.h"
#include "game/shared_state.h"
#include "platform/core/assets.h"
#include "platform/core/loader.h"
#include "platform/core/log.h"
#include "platform/render/render_system.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

constexpr int kLoadingScene = 21;
constexpr int kFrames = 600;

struct Row {
  int index = 0;
  std::string file;
  std::string note;  // why a row has no figures
  double loadMs = 0;
  int frames = 0;
  double medianUs = 0, worstUs = 0;
  int drawCalls = 0;
  long long triangles = 0;
};

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

Row measure(int index, const std::string& file, const fs::path& scratch) {
  Row row;
  row.index = index;
  row.file = file;
  game::resetSharedStateForTests();
  const fs::path data = scratch / std::to_string(index);
  fs::remove_all(data);
  app::GameConfig cfg;
  cfg.window = true;  // offscreen under SDL_VIDEODRIVER=offscreen: the draw counts are real
  cfg.recordAudio = true;
  cfg.screenWidth = 1280;
  cfg.screenHeight = 720;
  cfg.dataDir = data.string();
  app::Game game(cfg);
  Engine& engine = game.engine();
  RenderSystem* render = engine.module<RenderSystem>();

  // The loading scene, then the scene as the loading scene asks for it.
  const std::string plan = "scene:" + std::to_string(index);
  game::prepareBotRun(plan);
  engine.loadSceneNow(kLoadingScene);
  engine.frame();
  render->setDrawing(false);
  auto start = std::chrono::steady_clock::now();
  engine.loadSceneNow(index);
  engine.frame();
  row.loadMs = msSince(start);
  auto* bot = engine.addModule<game::PlayBot>(*game::botPlanNamed(plan), std::string());
  bot->setDrawEvery(-1);  // the bench decides what is drawn
  std::vector<double> us;
  us.reserve(kFrames);
  bool counted = false;
  for (int i = 0; i < kFrames && !bot->finished() && engine.scene().buildIndex() == index; ++i) {
    // One drawn frame from the firing position: once the bot has a target in view (or half
    // way, for a scene whose targets come later).
    const bool draw = !counted && (bot->stepIndex() >= 3 || i == kFrames / 2);
    render->setDrawing(draw);
    auto t = std::chrono::steady_clock::now();
    engine.frame();
    if (draw) {
      counted = true;
      row.drawCalls = render->stats().drawCalls();
      row.triangles = render->stats().triangles;
      continue;  // its time is drawing's
    }
    // A frame that left the scene (the bot pressed Next or Restart) loaded the next one: that is
    // a load, not a frame of play.
    if (engine.scene().buildIndex() != index) break;
    us.push_back(msSince(t) * 1000.0);
  }
  if (bot->failed())
    row.note = bot->failure().substr(0, 70);
  else
    row.note =
        "bot at step " + std::to_string(bot->stepIndex() + 1) + " of " + std::to_string(bot->plan().size());
  row.frames = int(us.size());
  if (!us.empty()) {
    std::sort(us.begin(), us.end());
    row.medianUs = us[us.size() / 2];
    row.worstUs = us.back();
  }
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setLogToStderr(false);
  app::registerAllTypes();
  std::vector<int> indices;
  for (int i = 1; i < argc; ++i) indices.push_back(std::atoi(argv[i]));
  if (indices.empty())
    for (int i = 1; i <= 23; ++i)
      if (i != kLoadingScene) indices.push_back(i);

  // Which files exist: the build table as the game reads it.
  std::map<int, std::string> table;
  {
    app::GameConfig cfg;
    cfg.memoryStore = true;
    app::Game g(cfg);
    table = g.engine().buildScenes();
  }
  const fs::path scratch = fs::temp_directory_path() / "quorvex_scenes_bench";
  std::printf("%5s  %-26s %9s %7s %10s %10s %7s %11s  %s\n", "index", "scene", "load ms", "frames",
              "median us", "worst us", "draws", "triangles", "note");
  for (int index : indices) {
    auto it = table.find(index);
    if (it == table.end() || !fs::exists(fs::path(app::defaultAssetRoot()) / it->second)) {
      std::printf("%5d  %-26s %9s %7s %10s %10s %7s %11s  %s\n", index,
                  it == table.end() ? "-" : it->second.c_str(), "-", "-", "-", "-", "-", "-",
                  "not built yet");
      continue;
    }
    Row r;
    try {
      r = measure(index, it->second, scratch);
    } catch (const std::exception& e) {
      r.index = index;
      r.file = it->second;
      r.note = std::string("does not load: ") + e.what();
    }
    std::printf("%5d  %-26s %9.1f %7d %10.0f %10.0f %7d %11lld  %s\n", r.index, r.file.c_str(), r.loadMs,
                r.frames, r.medianUs, r.worstUs, r.drawCalls, r.triangles, r.note.c_str());
    std::fflush(stdout);
  }
  fs::remove_all(scratch);
  return 0;
}
