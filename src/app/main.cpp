// Quorvex: boot, the command line and the main loop.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

#include "app/game.h"
#include "app/layout_report.h"
#include "app/options.h"
#include "game/bot/bot_plans.h"
#include "platform/core/loader.h"
#include "platform/core/log.h"
#include "platform/core/read_ahead.h"
#include "platform/core/profiler.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/render/capture.h"
#include "platform/render/render_system.h"
#include "platform/services/services.h"

#ifndef QV_VERSION
#define QV_VERSION "0.0.0"
#endif

using namespace qv;

namespace {

// Process start, near enough: static initialisation runs before main().
const auto gStarted = std::chrono::steady_clock::now();

// How long a launch takes to show something (shaders, first uploads); scripts/cold_start.sh
// reads this line.
void logFirstFrame() {
  logInfo("first frame presented ",
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - gStarted).count(),
          " ms after start");
}

int runGame(const app::Options& opt) {
  if (!opt.logFile.empty() && !setLogFile(opt.logFile)) {
    std::fprintf(stderr, "quorvex: cannot write the log file '%s'\n", opt.logFile.c_str());
    return 2;
  }
  if (opt.headless && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);

  app::GameConfig gc;
  gc.headless = opt.headless;
  gc.window = true;  // headless runs draw offscreen, so captures show the real frame
  gc.frameTime = opt.frameTime;
  gc.seed = opt.seed;
  gc.screenWidth = opt.screenWidth;
  gc.screenHeight = opt.screenHeight;
  gc.fullscreen = opt.fullscreen;
  gc.assetRoot = opt.assetRoot;
  gc.dataDir = opt.dataDir;
  // The scene the run starts in: the game reads it ahead while it starts, and it is loaded
  // below once the game is made.
  if (opt.scene)
    gc.firstSceneIndex = *opt.scene;
  else if (!opt.sceneFile.empty())
    gc.firstSceneFile = opt.sceneFile;
  else if (auto start = game::botPlanStartScene(opt.bot))
    gc.firstSceneIndex = *start;
  else
    gc.firstSceneIndex = 0;
  // Installed before the game starts, so the first frame (shaders, first uploads) is measured.
  std::optional<FrameProfiler> profiler;
  if (opt.profile) FrameProfiler::install(&profiler.emplace());
  app::Game game(gc);
  Engine& engine = game.engine();
  auto* input = engine.module<InputSystem>();
  auto* render = engine.module<RenderSystem>();

  if (!opt.inputFile.empty()) {
    std::filesystem::path in(opt.inputFile);
    input->play(loadInputScript(std::filesystem::absolute(in).string()));
  }

  // The play-test bot, before the first scene so it sees every load.
  game::PlayBot* bot = nullptr;
  if (!opt.bot.empty()) {
    for (int index : game::botPlanScenes(opt.bot))
      if (!engine.buildScenes().count(index)) {
        std::fprintf(stderr, "quorvex: --bot %s needs build index %d, which scenes/build.json lacks\n",
                     opt.bot.c_str(), index);
        return 1;
      }
    std::string dir = services::dataPath("bot");
    game::prepareBotRun(opt.bot);
    bot = engine.addModule<game::PlayBot>(*game::botPlanNamed(opt.bot), dir);
    // Offscreen drawing on a software GL is most of a headless run: draw what is written out.
    if (opt.headless) bot->setDrawEvery(opt.drawEvery.value_or(0));
    std::printf("bot: playing %s; a frame of each step goes to %s/\n", opt.bot.c_str(), dir.c_str());
    std::fflush(stdout);
  }

  if (!opt.layoutFile.empty()) engine.addModule<app::LayoutReport>(opt.layoutFile);

  // Captures are taken from the finished frame at present.
  std::map<long, std::string> captures;
  if (!opt.captures.empty() && render) render->keepPresentedFrame(true);
  for (auto& c : opt.captures) {
    std::filesystem::path p(c.file);
    const std::string path = p.is_absolute() ? p.string() : services::dataPath(c.file);
    // The folder of a capture is made up front, so a typo fails now and not at frame N.
    std::error_code ec;
    const auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (ec) {
      std::fprintf(stderr, "quorvex: --capture %ld:%s: cannot make the folder '%s' (%s)\n", c.frame,
                   c.file.c_str(), folder.string().c_str(), ec.message().c_str());
      return 2;
    }
    captures[c.frame] = path;
  }

  if (!gc.firstSceneFile.empty()) {
    engine.loadSceneFileNow(gc.firstSceneFile, -1);
  } else if (engine.buildScenes().count(gc.firstSceneIndex)) {
    engine.loadSceneNow(gc.firstSceneIndex);
  } else if (opt.scene) {
    std::fprintf(stderr, "quorvex: no scene has build index %d\n", *opt.scene);
    return 1;
  } else {
    engine.loadSceneFileNow(app::startSceneFile(), -1);
  }

  readahead::stop();  // what the first scene did not take

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  long frame = 0;
  while (!engine.quitRequested()) {
    if (engine.suspendedNow()) {
      // In the background: keep reading events so the return is seen; no frames, no clock.
      input->pumpEvents(engine);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      last = Clock::now();
      continue;
    }
    ++frame;
    if (opt.headless && render) {
      // --draw-every: a captured frame is always drawn (the bot decides for its own runs).
      const bool captured = captures.count(frame) > 0;
      if (bot && captured)
        bot->drawNextFrame();
      else if (!bot && opt.drawEvery)
        render->setDrawing(captured || (*opt.drawEvery > 0 && frame % *opt.drawEvery == 0));
    }
    if (auto it = captures.find(frame); it != captures.end() && render) {
      std::string path = it->second;
      render->captureAtPresent([path](const RgbImage& img) {
        if (img.width == 0)
          logWarning("capture: nothing drawn to write to ", path);
        else if (!writePng(path, img))
          logWarning("capture: cannot write ", path);
        else
          logInfo("capture: wrote ", path);
      });
    }
    if (opt.headless) {
      engine.frame(opt.frameTime);
      if (frame == 1) logFirstFrame();
    } else {
      auto now = Clock::now();
      float dt = std::chrono::duration<float>(now - last).count();
      last = now;
      engine.frame(dt);
      if (frame == 1) logFirstFrame();
      int fps = engine.clocks().targetFrameRate;
      if (fps > 0) {
        auto next =
            now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        std::this_thread::sleep_until(next);
      }
    }
    // F11, or Alt+Enter, toggles fullscreen on desktop.
    if (render && render->window() &&
        (input->keyPressed(Key::F11) ||
         (input->keyPressed(Key::Return) && (input->keyHeld(Key::LeftAlt) || input->keyHeld(Key::RightAlt)))))
      render->window()->toggleFullscreen();
    if (bot && bot->finished()) break;
    if (opt.frames && frame >= *opt.frames) break;
  }
  if (profiler) {
    std::fputs(profiler->report().c_str(), stdout);
    std::fflush(stdout);
  }
  if (bot) {
    if (!bot->finished())
      bot->abort(engine.quitRequested() ? "the game quit before the plan was done"
                                        : "the run ended (--frames) before the plan was done");
    if (bot->failed()) {
      std::fprintf(stderr, "quorvex: %s\n", bot->failure().c_str());
      return 1;
    }
    std::printf("bot: %s played, %zu steps; frames in %s/\n", opt.bot.c_str(), bot->plan().size(),
                bot->framesDir().c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto opt = app::parseOptions(args, error);
  if (!opt) {
    std::fprintf(stderr, "quorvex: %s\n%s", error.c_str(), app::usageText().c_str());
    return 2;
  }
  if (opt->help) {
    std::fputs(app::usageText().c_str(), stdout);
    return 0;
  }
  if (opt->version) {
    std::printf("quorvex %s\n", QV_VERSION);
    return 0;
  }
  try {
    return runGame(*opt);
  } catch (const SceneLoadError& e) {
    std::fprintf(stderr, "quorvex: %s\n", e.what());
    return 1;
  } catch (const InputScriptError& e) {
    std::fprintf(stderr, "quorvex: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvex: %s\n", e.what());
    return 1;
  }
}
