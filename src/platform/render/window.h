#pragma once
/// The game's window and its OpenGL ES 3.0 context, over SDL2.
///
/// With SDL_VIDEODRIVER=offscreen the same code renders with no display (Mesa's EGL and
/// software rasteriser); render tests and the benchmarks run that way.
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;

namespace qv {

struct WindowConfig {
  std::string title = "Quorvex";
  /// Size in pixels (the drawable may differ on high-density screens). Default 1280 x 720.
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool resizable = true;
  /// Wait for the display's refresh when presenting. Default true.
  bool vsync = true;
};

/// Parses "WxH" (the `--screen` option), e.g. "1280x720". Both sides 1..16384.
std::optional<std::pair<int, int>> parseScreenSize(const std::string& text);

class Window {
 public:
  /// Opens the window and makes its GL ES 3.0 context current. Null, with the reason in
  /// `error`, when SDL or the driver refuses.
  static std::unique_ptr<Window> open(const WindowConfig& config, std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Drawable size in pixels (what GL draws into).
  int width() const;
  int height() const;
  /// Resizes the window (windowed mode), in pixels.
  void setSize(int width, int height);
  /// True while the window is fullscreen, whoever switched it (the game or the window manager).
  bool fullscreen() const;
  /// Desktop fullscreen on or off. Returns false (and logs) when SDL refuses. The drawable's new
  /// size reaches the renderer, the UI and the input module by the next frame (they read it).
  bool setFullscreen(bool on);
  void toggleFullscreen() { setFullscreen(!fullscreen()); }
  void setVsync(bool on);
  /// Shows the back buffer.
  void swap();
  /// True when the drawable keeps its content after swap() (no real double buffering, as
  /// with the offscreen driver), so the presented frame can still be read back.
  bool keepsFrameAfterSwap() const { return !doubleBuffered_; }

  SDL_Window* sdl() const { return window_; }

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool doubleBuffered_ = true;
};

}  // namespace qv
