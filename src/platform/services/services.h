#pragma once
/// What the game asks of the device: the data folder, web addresses, quitting, keeping the
/// screen awake, the screen size and sharing.
///
/// [SECTION] Data folder
/// [SECTION] Web addresses
/// [SECTION] Quit, keep-awake, screen
/// [SECTION] Sharing
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::services {

// ============================================================================================
// [SECTION] Data folder
// ============================================================================================

/// Uses `dir` as the data folder (the app's --data-dir), creating it when missing. An empty
/// `dir` returns to the default. Returns false (one log line) when the folder cannot be made;
/// the path is used anyway and the writes into it fail with their own log lines.
bool setDataDir(const std::string& dir);
/// The app's persistent data folder, without a trailing separator. Default:
/// SDL_GetPrefPath("Quorvex", "Quorvex"); when that fails, the working folder "." (one log line).
const std::string& dataDir();
/// `fileName` inside the data folder.
std::string dataPath(std::string_view fileName);

// ============================================================================================
// [SECTION] Web addresses
// ============================================================================================

/// Opens `url` in the system browser through SDL_OpenURL, which starts the browser directly
/// and never through a shell. Only absolute http:// or https:// addresses with a host and
/// without spaces or control characters are opened; anything else is refused with one log
/// line. Returns true when the address was handed to the system.
bool openUrl(std::string_view url);
/// True when openUrl would hand `url` on.
bool isOpenableUrl(std::string_view url);
/// Replaces SDL_OpenURL for the addresses openUrl accepts (headless runs log instead of
/// starting a browser; tests record). nullptr restores SDL_OpenURL.
using UrlOpener = std::function<bool(const std::string& url)>;
void setUrlOpener(UrlOpener opener);

// ============================================================================================
// [SECTION] Quit, keep-awake, screen
// ============================================================================================

/// Asks the app to quit after this frame (the running engine's quit request; without an
/// engine, an SDL quit event).
void quit();

/// Keeps the screen from dimming and locking while `on` (SDL_DisableScreenSaver; on a phone
/// that keeps the display on). Remembered and applied again by applyKeepAwake() when the video
/// system starts after the request.
void setKeepAwake(bool on);
bool keepAwake();
/// Applies the remembered keep-awake wish (the window owner calls it after creating the window).
void applyKeepAwake();

/// Screen size in pixels.
struct ScreenSize {
  int width = 1920;
  int height = 1080;
};
/// The screen (window drawable) size. 1920 x 1080 until the window owner reports one.
ScreenSize screenSize();
/// Reported by the window owner at creation and on every resize. Sizes below 1 are ignored
/// with one log line.
void setScreenSize(int width, int height);

// ============================================================================================
// [SECTION] Sharing
// ============================================================================================

/// The platform's share mechanism. On a phone: the share sheet. On desktop: the text goes to
/// the clipboard and the image stays in the data folder.
class ShareService {
 public:
  virtual ~ShareService() = default;
  /// Offers the image file at `imagePath` (already written, normally by saveScreenshot) with
  /// `message`. Returns false when it could not be handed on.
  virtual bool shareImage(const std::string& imagePath, const std::string& message) = 0;
  /// Offers `text`. Returns false when it could not be handed on.
  virtual bool shareText(const std::string& text) = 0;
};

/// Desktop sharing: checks the image exists, logs where it is and puts the text (the message
/// for an image) on the clipboard through SDL_SetClipboardText. Needs SDL's video system;
/// without it the call returns false with one log line.
class DesktopShare : public ShareService {
 public:
  bool shareImage(const std::string& imagePath, const std::string& message) override;
  bool shareText(const std::string& text) override;
};

/// The installed share service (a DesktopShare until another is installed).
ShareService& shareService();
/// Installs `service` (nullptr: back to DesktopShare) and returns the previous one.
std::unique_ptr<ShareService> installShareService(std::unique_ptr<ShareService> service);

/// "<yyyy-MM-dd-HHmmss>.png" for the local clock now.
std::string screenshotFileName();
/// Writes `png` to the data folder under screenshotFileName(), replacing a file of that name
/// (a second shot in the same second overwrites the first). Returns the full path, or nullopt
/// with one log line when the file cannot be written.
std::optional<std::string> saveScreenshot(const std::vector<unsigned char>& png);

}  // namespace qv::services
