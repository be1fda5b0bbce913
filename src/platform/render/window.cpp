#include "platform/render/window.h"

#include <SDL2/SDL.h>

#include <charconv>

#if defined(__SANITIZE_ADDRESS__)
#define QV_PIN_DRIVER_LIBRARIES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_PIN_DRIVER_LIBRARIES 1
#endif
#endif
#ifdef QV_PIN_DRIVER_LIBRARIES
#include <dlfcn.h>
#include <link.h>
#endif

#include "platform/core/log.h"
#include "platform/render/gl.h"

namespace qv {

namespace {

#ifdef QV_PIN_DRIVER_LIBRARIES
// Sanitizer builds only. The GL driver is a library the window system loads for the context and
// unloads again when video shuts down, before the leak check at exit. Its allocations then show
// as frames of an unknown module that no suppression can match, every run "leaks" and the exit
// status is lost. Keeping every library that is loaded once the context exists resident until
// the process ends lets the check name the driver (scripts/lsan.supp) while our own leaks are
// still reported.
void pinLoadedLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0])
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}
#else
void pinLoadedLibraries() {}
#endif

}  // namespace

std::optional<std::pair<int, int>> parseScreenSize(const std::string& text) {
  auto x = text.find_first_of("xX");
  if (x == std::string::npos) return std::nullopt;
  int w = 0, h = 0;
  auto r1 = std::from_chars(text.data(), text.data() + x, w);
  auto r2 = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
  if (r1.ec != std::errc() || r1.ptr != text.data() + x || r2.ec != std::errc() ||
      r2.ptr != text.data() + text.size())
    return std::nullopt;
  if (w < 1 || h < 1 || w > 16384 || h > 16384) return std::nullopt;
  return std::pair{w, h};
}

std::unique_ptr<Window> Window::open(const WindowConfig& config, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
    if (error) *error = why;
    return nullptr;
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return fail(std::string("SDL video does not start: ") + SDL_GetError());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  std::unique_ptr<Window> w(new Window());
  w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(1, config.width), std::max(1, config.height), flags);
  if (!w->window_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(std::string("window does not open: ") + SDL_GetError());
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    std::string why = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(why);
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  pinLoadedLibraries();
  gl::contextCreated();
  int db = 1;
  SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &db);
  w->doubleBuffered_ = db != 0;
  w->setVsync(config.vsync);
  logInfo("GL: ", reinterpret_cast<const char*>(glGetString(GL_VERSION)), " on ",
          reinterpret_cast<const char*>(glGetString(GL_RENDERER)), ", ", w->width(), "x", w->height());
  return w;
}

Window::~Window() {
  if (context_) {
    gl::contextDestroyed();
    SDL_GL_DeleteContext(context_);
  }
  if (window_) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

int Window::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}
int Window::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void Window::setSize(int width, int height) {
  SDL_SetWindowSize(window_, std::max(1, width), std::max(1, height));
}

bool Window::fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool Window::setFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    logWarning("fullscreen ", on ? "on" : "off", " refused: ", SDL_GetError());
    return false;
  }
  // Hand the window system's answer (the new size) to SDL's queue now, so the next frame's
  // event pump sees the size change instead of the frame after.
  SDL_PumpEvents();
  return true;
}

void Window::setVsync(bool on) {
  // Adaptive sync first where the driver has it, then plain.
  if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
  SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::swap() {
  SDL_GL_SwapWindow(window_);
}

}  // namespace qv
