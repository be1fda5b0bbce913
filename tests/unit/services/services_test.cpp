// Device services: data folder, web addresses, quit, keep-awake, screen size, sharing.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/clock.h"
#include "platform/services/services.h"
#include "unit/store/test_helpers.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using test::QuietLog;

/// SDL's video system on the offscreen driver, for keep-awake and the clipboard.
class Video {
 public:
  // SDL counts the starts of a subsystem, so the destructor may quit only if this start succeeded;
  // otherwise it would take away a count it does not own.
  Video() { ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }
  ~Video() {
    if (ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool ok;
};

TEST(DataFolder, GivenFolderIsCreatedAndJoinedWithoutDoubleSeparators) {
  test::TempDir dir;
  const std::string wanted = (dir.path() / "a" / "b").string();
  // The folder is given with a trailing slash, and neither of its two levels exists yet. The slash
  // is dropped on storing, or dataPath would produce a double one.
  ASSERT_TRUE(services::setDataDir(wanted + "/"));
  EXPECT_TRUE(fs::is_directory(wanted));
  EXPECT_EQ(services::dataDir(), wanted);
  EXPECT_EQ(services::dataPath("prefs.sqlite"), wanted + "/prefs.sqlite");
  services::setDataDir("");
}

TEST(DataFolder, DefaultIsTheUsersPreferenceFolder) {
  test::TempDir dir;
  const char* old = getenv("XDG_DATA_HOME");
  // Copied, because the pointer from getenv may no longer be valid once setenv has changed the
  // variable.
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  // An empty name selects the default folder. It is set after the variable so that the default is
  // worked out from the temporary folder.
  services::setDataDir("");
  EXPECT_EQ(services::dataDir(), (dir.path() / "Quorvex" / "Quorvex").string());
  EXPECT_TRUE(fs::is_directory(services::dataDir()));
  // A variable that was unset is removed again and not set to an empty text. This comes before the
  // last setDataDir, which would otherwise pick up the temporary folder.
  if (old) {
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  services::setDataDir("");
}

TEST(DataFolder, AFolderThatCannotBeMadeIsReported) {
  test::TempDir dir;
  test::writeFile(dir.file("file"), "x");
  QuietLog log;
  // A regular file stands where a parent folder is needed, so creation fails whatever rights the
  // user has.
  EXPECT_FALSE(services::setDataDir(dir.file("file") + "/data"));
  EXPECT_EQ(log.capture.count("cannot be created"), 1);
  services::setDataDir("");
}

TEST(WebAddress, OnlyHttpAndHttpsWithAHostAreOpened) {
  std::vector<std::string> opened;
  // Takes the place of the real opener, so no browser starts. It holds a reference to the local
  // list and must be taken out again before that list goes out of scope.
  services::setUrlOpener([&](const std::string& u) {
    opened.push_back(u);
    return true;
  });
  const char* accepted[] = {"https://quorvex.example/games/quorvex", "http://quorvex.example",
                            "HTTPS://quorvex.example/privacy?lang=en#top"};
  const char* refused[] = {"",
                           "quorvex.example",
                           "ftp://quorvex.example/file",
                           "file:///etc/passwd",
                           "javascript:alert(1)",
                           "market://details?id=quorvex",
                           "https://",
                           "https:///path",
                           "https://quorvex.example/a b",
                           "https://quorvex.example/\n--new-window",
                           " https://quorvex.example",
                           "https://quorvex.example/\x7f"};
  QuietLog log;
  for (const char* u : accepted) EXPECT_TRUE(services::openUrl(u)) << u;
  for (const char* u : refused) EXPECT_FALSE(services::openUrl(u)) << u;
  services::setUrlOpener(nullptr);
  // Compares the order and the exact text, and shows that no refused address got as far as the
  // opener. Each refusal also has to leave one warning.
  EXPECT_EQ(opened, std::vector<std::string>(std::begin(accepted), std::end(accepted)));
  EXPECT_EQ(log.capture.warnings(), static_cast<int>(std::size(refused)));
}

TEST(Quit, ReachesTheRunningEngine) {
  Engine engine(EngineConfig{.headless = true});
  EXPECT_FALSE(engine.quitRequested());
  // Called without an engine argument: the request has to find the engine that exists at this
  // moment.
  services::quit();
  EXPECT_TRUE(engine.quitRequested());
}

TEST(KeepAwake, TurnsTheScreenSaverOffAndOnAndIsKeptUntilVideoStarts) {
  services::setKeepAwake(true);  // before video: remembered
  Video video;
  ASSERT_TRUE(video.ok) << SDL_GetError();
  // SDL turns the screen saver off by itself when video starts. Switching it on first makes the
  // next check depend on applyKeepAwake and not on that default.
  SDL_EnableScreenSaver();
  services::applyKeepAwake();
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  // With video running the change takes effect at once, without another applyKeepAwake.
  services::setKeepAwake(false);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  EXPECT_FALSE(services::keepAwake());
}

// A size with a zero or negative side is dropped as a whole: the valid 1080 and 800 in the bad
// calls must not be taken over. The last call puts back a common size for later tests.
TEST(Screen, ReportedSizeIsKeptAndNonsenseIgnored) {
  services::setScreenSize(2400, 1080);
  QuietLog log;
  services::setScreenSize(0, 1080);
  services::setScreenSize(800, -1);
  EXPECT_EQ(services::screenSize().width, 2400);
  EXPECT_EQ(services::screenSize().height, 1080);
  EXPECT_EQ(log.capture.warnings(), 2);
  services::setScreenSize(1920, 1080);
}

TEST(Share, ScreenshotIsSavedUnderTheLocalTimeAndASecondShotReplacesIt) {
  test::TempDir dir;
  services::setDataDir(dir.path().string());
  // With the clock standing still both shots get the same file name. The second is longer and must
  // replace the first completely, leaving one file in the folder.
  Clock::setNowForTests(LocalDateTime{2026, 12, 23, 7, 15, 0});
  const std::vector<unsigned char> first = {0x89, 'P', 'N', 'G', 1};
  const std::vector<unsigned char> second = {0x89, 'P', 'N', 'G', 2, 3};
  auto path = services::saveScreenshot(first);
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, dir.file("2026-12-23-071500.png"));
  path = services::saveScreenshot(second);
  EXPECT_EQ(test::readFile(*path), std::string(second.begin(), second.end()));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  Clock::setNowForTests(std::nullopt);
  services::setDataDir("");
}

TEST(Share, AnUnwritableScreenshotIsReported) {
  test::TempDir dir;
  test::writeFile(dir.file("file"), "x");
  QuietLog log;
  // The screenshot path then runs through a regular file, so opening it for writing fails.
  services::setDataDir(dir.file("file"));  // a file, not a folder
  EXPECT_FALSE(services::saveScreenshot({1, 2, 3}).has_value());
  EXPECT_EQ(log.capture.count("Screenshot: cannot write"), 1);
  services::setDataDir("");
}

TEST(Share, DesktopPutsTheTextOnTheClipboard) {
  Video video;
  ASSERT_TRUE(video.ok) << SDL_GetError();
  test::TempDir dir;
  test::writeFile(dir.file("shot.png"), "png");
  QuietLog log;
  services::ShareService& share = services::shareService();
  EXPECT_TRUE(share.shareText("Quorvex"));
  // SDL hands over an allocated copy, which the caller releases with SDL_free. It is fetched anew
  // after the second share, because the first copy does not follow the clipboard.
  char* clip = SDL_GetClipboardText();
  EXPECT_STREQ(clip, "Quorvex");
  SDL_free(clip);
  EXPECT_TRUE(share.shareImage(dir.file("shot.png"), "Beat my score"));
  clip = SDL_GetClipboardText();
  EXPECT_STREQ(clip, "Beat my score");
  SDL_free(clip);
  // The image must exist even though the desktop puts just the text on the clipboard.
  EXPECT_FALSE(share.shareImage(dir.file("missing.png"), "x"));
  EXPECT_EQ(log.capture.count("does not exist"), 1);
}

TEST(Share, WithoutVideoTheClipboardIsUnavailableAndSaidSo) {
  // A precondition, not the subject: a video system left running by another test would let the
  // clipboard work and defeat the check. It holds because Video shuts down what it started.
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  QuietLog log;
  EXPECT_FALSE(services::shareService().shareText("Quorvex"));
  EXPECT_EQ(log.capture.count("video system"), 1);
}

}  // namespace
}  // namespace qv
