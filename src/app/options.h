#pragma once
/// The game binary's command line. Scenario tests and anyone checking the game rely on these
/// options; keep them stable and in step with the README.
#include <optional>
#include <string>
#include <vector>

namespace qv::app {

struct Capture {
  long frame = 0;     ///< frame number (1 = the first frame drawn)
  std::string file;   ///< PNG path; relative paths are under the data folder
};

struct Options {
  std::optional<int> scene;       ///< --scene N: start at build index N instead of the menu
  std::string sceneFile;          ///< --scene-file FILE: start in this scene file (under assets/)
  bool headless = false;          ///< --headless: offscreen, no window, fixed frame time
  std::optional<long> frames;     ///< --frames N: exit with status 0 after N frames
  float frameTime = 1.0f / 60.0f; ///< --frame-time S: the fixed frame time of headless runs
  unsigned long long seed = 12345;///< --seed N: the random source's seed
  std::string dataDir;            ///< --data-dir DIR: where the store and screenshots live
  std::string inputFile;          ///< --input FILE: timed input events
  std::vector<Capture> captures;  ///< --capture FRAME:FILE.png (repeatable)
  int screenWidth = 1280;         ///< --screen WxH
  int screenHeight = 720;
  bool screenGiven = false;
  std::string logFile;            ///< --log FILE: the diagnostic log lines
  std::string assetRoot;          ///< --assets DIR: the asset folder (default: next to the binary)
  bool fullscreen = false;        ///< --fullscreen
  bool profile = false;           ///< --profile: print the frame phases' times at exit
  std::string bot;                ///< --bot PLAN: the play-test bot plays PLAN ("mission1")
  /// --draw-every N: headless runs draw every N-th frame (0: only the frames written out:
  /// captures and the bot's step frames); unset: every frame, or 0 for a headless bot run.
  std::optional<int> drawEvery;
  std::string layoutFile;         ///< --layout-file FILE: debug, what is on screen for outside scripts
  bool help = false;
  bool version = false;
};

/// Parses argv. On a bad option returns nullopt and sets `error` to a one-line message.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
/// The usage text printed by --help and after a bad option.
std::string usageText();

}  // namespace qv::app
