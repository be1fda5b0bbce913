/*
 * Carries out the game's requests to the device through SDL and the file system, with one shared
 * State behind them. The data folder and the share service are filled in on first use, so either
 * can be chosen beforehand or replaced later. The keep-awake wish is stored at once but reaches
 * SDL only while its video system runs, so applyKeepAwake has to be called again after video
 * starts. A screenshot is shared in two steps: saveScreenshot writes the file and returns the path
 * that shareImage then checks.
 */
#include "platform/services/services.h"

#include <SDL.h>

#include <filesystem>
#include <fstream>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/android_share.h"
#include "platform/services/clock.h"

namespace qv::services {
namespace {

namespace fs = std::filesystem;

struct State {
  std::string dataDir;  // empty until resolved
  // Empty means openUrl goes to SDL_OpenURL.
  UrlOpener urlOpener;
  bool keepAwake = false;
  ScreenSize screen;
  // Null until shareService() is first called, and again after installShareService(nullptr).
  std::unique_ptr<ShareService> share;
};

// Built on the first call, so it also works during static initialisation. Later access takes no
// lock.
State& state() {
  static State s;
  return s;
}

// Strips every trailing separator but keeps a lone one, so "/data//" becomes "/data" while the
// root "/" does not turn into an empty path.
std::string withoutTrailingSeparator(std::string dir) {
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  return dir;
}

// `prefix` must be lower case: only `s` is folded, by setting bit 0x20. That turns 'H' (0x48) into
// 'h' (0x68) and leaves ':' and '/' as they are, since both already have the bit.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if ((s[i] | 0x20) != prefix[i]) return false;
  return true;
}

}  // namespace

// ---- Data folder ------------------------------------------------------------------------------

bool setDataDir(const std::string& dir) {
  State& s = state();
  // An empty path makes the next dataDir() call look up the default again.
  s.dataDir.clear();
  if (dir.empty()) return true;
  s.dataDir = withoutTrailingSeparator(dir);
  std::error_code ec;
  fs::create_directories(s.dataDir, ec);
  if (ec || !fs::is_directory(s.dataDir, ec)) {
    logError("Data folder ", s.dataDir, " cannot be created: ", ec ? ec.message() : "not a folder");
    return false;
  }
  return true;
}

// The result refers to the shared state, so a later setDataDir changes the text behind it; copy it
// to keep the old path.
const std::string& dataDir() {
  State& s = state();
  if (s.dataDir.empty()) {
    if (char* pref = SDL_GetPrefPath("Quorvex", "Quorvex")) {
      s.dataDir = withoutTrailingSeparator(pref);
      // SDL allocated this string, so SDL must free it, after the copy is made.
      SDL_free(pref);
    } else {
      logWarning("Data folder: SDL_GetPrefPath failed (", SDL_GetError(), "); using the working folder");
      s.dataDir = ".";
    }
  }
  return s.dataDir;
}

std::string dataPath(std::string_view fileName) {
  return dataDir() + "/" + std::string(fileName);
}

// ---- Web addresses ----------------------------------------------------------------------------

bool isOpenableUrl(std::string_view url) {
  size_t rest;
  if (startsWithNoCase(url, "https://")) {
    rest = 8;
  } else if (startsWithNoCase(url, "http://")) {
    rest = 7;
  } else {
    return false;
  }
  // Scans from the very start, not from `rest`: the case folding above also accepts control bytes
  // such as 0x1A for ':', and this loop turns them down.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  const size_t hostEnd = url.find_first_of("/?#", rest);
  return (hostEnd == std::string_view::npos ? url.size() : hostEnd) > rest;
}

bool openUrl(std::string_view url) {
  if (url.empty()) {
    logWarning("Open web address: no address given (is it missing from the configuration?)");
    return false;
  }
  if (!isOpenableUrl(url)) {
    logWarning("Open web address: refused \"", url, "\": only http:// and https:// addresses are opened");
    return false;
  }
  // A string_view need not end in a NUL, which SDL_OpenURL requires.
  const std::string u(url);
  // An installed opener decides the result alone; SDL is not tried when it returns false.
  if (state().urlOpener) return state().urlOpener(u);
  if (SDL_OpenURL(u.c_str()) != 0) {
    logWarning("Open web address ", u, " failed: ", SDL_GetError());
    return false;
  }
  return true;
}

void setUrlOpener(UrlOpener opener) {
  state().urlOpener = std::move(opener);
}

// ---- Quit, keep-awake, screen -------------------------------------------------------------------

void quit() {
  if (Engine* e = Engine::tryGet()) {
    e->requestQuit();
    return;
  }
  SDL_Event ev{};
  ev.type = SDL_QUIT;
  // The event queue is tested first, so the push is attempted only when SDL's event system is up.
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0 || SDL_PushEvent(&ev) < 0)
    logWarning("Quit requested with no engine and no event queue running; nothing to stop");
}

void setKeepAwake(bool on) {
  state().keepAwake = on;
  applyKeepAwake();
}

bool keepAwake() {
  return state().keepAwake;
}

// Safe to repeat: it sets SDL to match the stored wish and changes nothing else.
void applyKeepAwake() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;  // applied when the window owner starts video
  if (state().keepAwake) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

ScreenSize screenSize() {
  return state().screen;
}

void setScreenSize(int width, int height) {
  // Together with the 1920 x 1080 default this keeps both stored sides at 1 or more. One bad side
  // rejects the pair, so width and height always come from the same report.
  if (width < 1 || height < 1) {
    logWarning("Screen size ", width, " x ", height, " ignored; keeping ", state().screen.width, " x ",
               state().screen.height);
    return;
  }
  state().screen = {width, height};
}

// ---- Sharing ----------------------------------------------------------------------------------

namespace {
bool toClipboard(const std::string& text, const char* what) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    logWarning("Share ", what, ": the clipboard needs the video system, which is not running");
    return false;
  }
  if (SDL_SetClipboardText(text.c_str()) != 0) {
    logWarning("Share ", what, ": cannot set the clipboard: ", SDL_GetError());
    return false;
  }
  return true;
}
}  // namespace

bool DesktopShare::shareImage(const std::string& imagePath, const std::string& message) {
  std::error_code ec;
  // Checked before the clipboard is touched, so a missing image leaves the player's clipboard as
  // it was.
  if (!fs::is_regular_file(imagePath, ec)) {
    logWarning("Share image: ", imagePath, " does not exist; nothing shared");
    return false;
  }
  if (!toClipboard(message, "image")) return false;
  logInfo("Shared image saved at ", imagePath, "; its message is on the clipboard");
  return true;
}

bool DesktopShare::shareText(const std::string& text) {
  if (!toClipboard(text, "text")) return false;
  logInfo("Shared text put on the clipboard");
  return true;
}

// The reference lasts only until the installed service is replaced and destroyed, so fetch it anew
// for each use.
ShareService& shareService() {
  auto& share = state().share;
#ifdef __ANDROID__
  if (!share) share = std::make_unique<AndroidShare>();
#else
  if (!share) share = std::make_unique<DesktopShare>();
#endif
  return *share;
}

// After the swap `service` holds the former one, or null if none existed yet. Ignoring the result
// destroys it.
std::unique_ptr<ShareService> installShareService(std::unique_ptr<ShareService> service) {
  std::swap(service, state().share);
  return service;
}

std::string screenshotFileName() {
  return Clock::fileStamp(Clock::now()) + ".png";
}

std::optional<std::string> saveScreenshot(const std::vector<unsigned char>& png) {
  const std::string path = dataPath(screenshotFileName());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  out.close();
  // Stream errors stick, so this one test covers a failed open, a short write and a failed flush.
  // It has to follow close(), which writes out the last buffered bytes.
  if (!out) {
    logError("Screenshot: cannot write ", path);
    return std::nullopt;
  }
  return path;
}

}  // namespace qv::services
