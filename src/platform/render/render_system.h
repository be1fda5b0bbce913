#pragma once
/// The render module: the window, the cameras' passes, the 2D layer and presenting.
///
/// Per frame (Engine::frame):
///   render()    every enabled camera on an active object, lowest depth first: clear as the
///               camera says, sky, opaque meshes (instanced by mesh and material), transparent
///               meshes back to front, particles, lines. The sun's shadow map is drawn once,
///               fitted to the near part of the main camera's view.
///
/// Static objects (SceneObject::staticInTree): their opaque meshes are merged, per square cell
/// of the ground grid (RenderConfig::staticCellSize) and per look (material colour, texture,
/// tiling, lit, emission, double-sided; with shadow casting and receiving and the layer), into
/// one world-space mesh a group, culled by the group's bounds behind the cell's, and drawn in
/// one call a group (the shadow pass: one a cell). A cell is merged again when one of its static
/// renderers comes, goes, is switched on or off or changes mesh or material; a static object
/// that moves leaves its cell for good and is drawn on its own (one log line). Transparent
/// sub-meshes are never merged (they are sorted far to near). A merged renderer casts with its
/// shadowMesh and, in a cell whose nearest point is beyond its farDistance (scaled to the
/// view), draws its farMesh. Colliders, hit receivers and decals are not the renderer's: they
/// stay on the objects.
///   beginGui()  starts the 2D layer (Draw2D, top-left pixels) for the UI and onGuiPass hooks
///   present()   flushes the 2D layer and swaps
///
/// Headless (RenderConfig::headless, or a window that would not open): no window and no GL.
/// Cameras' maths, culling, batching and statistics still run, so other modules' unit tests
/// see the same cameras and the same counts.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/render/capture.h"
#include "platform/render/draw2d.h"
#include "platform/render/window.h"

namespace qv {

struct RenderConfig {
  /// No window, no GL.
  bool headless = false;
  /// Window size, title and mode; in headless runs width and height are the screen size.
  WindowConfig window;
  /// Sun shadow map size in texels (square), 256..8192. Default 2048.
  int shadowMapSize = 2048;
  /// Folder where linked GL programs are kept between runs, so later starts skip compiling
  /// them (the app uses the data folder's "gl_programs"). Empty: compiled at every start.
  std::string programCacheDir;
  /// Side in metres of the square cells (in x and z) by which static meshes are merged. A
  /// smaller cell culls tighter, a larger one draws fewer calls. Default 128 (a city of blocks
  /// 10 to 25 m wide: about five blocks a side; measured on mission 1, 64 m drew 282 calls a
  /// frame, 128 m 202, 256 m 169 for the same triangles). <= 0 turns the
  /// merging off (static objects draw as any other).
  float staticCellSize = 128.0f;
};

/// Counts of the last render() and present().
struct RenderStats {
  int cameras = 0;           ///< cameras drawn
  int visibleRenderers = 0;  ///< renderer-camera pairs drawn
  int culledRenderers = 0;   ///< renderer-camera pairs skipped (mask, distance, frustum)
  int staticCells = 0;       ///< cells of merged static meshes in the scene
  int visibleCells = 0;      ///< cell-camera pairs drawn (some of the cell's groups seen)
  int culledCells = 0;       ///< cell-camera pairs skipped whole
  int sceneDrawCalls = 0;    ///< mesh draws in the cameras' passes (one per instanced batch)
  int shadowDrawCalls = 0;   ///< draws into the shadow map
  int otherDrawCalls = 0;    ///< sky, particles, lines
  int draw2dCalls = 0;       ///< the 2D layer's draws (counted at present)
  int instances = 0;         ///< mesh instances drawn, shadow pass included
  int64_t triangles = 0;     ///< triangles submitted, shadow pass included
  /// Every GL draw call of the frame.
  int drawCalls() const { return sceneDrawCalls + shadowDrawCalls + otherDrawCalls + draw2dCalls; }
};

class RenderSystem : public EngineModule {
 public:
  explicit RenderSystem(RenderConfig config = {});
  ~RenderSystem() override;

  /// The engine's render module, or null.
  static RenderSystem* get();

  bool headless() const;
  /// The window (null when headless).
  Window* window() const;
  /// Screen size in pixels: the window's drawable, or the configured size when headless.
  int screenWidth() const;
  int screenHeight() const;
  /// Resizes the window, or sets the headless screen size.
  void setScreenSize(int width, int height);

  /// The 2D layer of this frame.
  Draw2D& draw2d();
  const RenderStats& stats() const;

  /// Draws a line from a to b in world space for `seconds` of real time (0: this frame only).
  void debugLine(const Vec3& a, const Vec3& b, const Color& color, float seconds);
  size_t debugLineCount() const;

  /// When on, present() keeps a copy of the finished frame, so captureScreen() after present
  /// reads that frame even on a double-buffered window (the copy costs one full-screen blit a
  /// frame; the offscreen driver never needs it). Default off.
  void keepPresentedFrame(bool on);
  /// Runs `fn` with the finished frame (3D and 2D) at the next present, before the swap.
  void captureAtPresent(std::function<void(const RgbImage&)> fn);
  /// Reads the frame: before present the back buffer, after present the kept copy when there
  /// is one (see keepPresentedFrame). Empty when headless.
  RgbImage readFrame();

  /// With false, render() does all the CPU work (culling, sorting, batching, instance data)
  /// but sends nothing to GL: the renderer's own CPU cost, for benchmarks. Default true.
  void setSubmit(bool on);
  /// With false, render() and present() skip the frame: nothing is culled, drawn or swapped,
  /// the GUI pass's 2D draws are dropped and what was presented last stays on screen; the GUI
  /// layout, world-to-screen and every other module still run. Headless play-test runs draw
  /// only the frames they write out. Default true.
  void setDrawing(bool on);
  bool drawing() const;

  // EngineModule
  void render(Engine& engine) override;
  void beginGui(Engine& engine) override;
  void present(Engine& engine) override;
  void sceneUnloading(Engine& engine) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

/// Draws an inspection line through the engine's render module (nothing without one).
void debugLine(const Vec3& a, const Vec3& b, const Color& color = Color::white(), float seconds = 0.0f);

/// Registers Camera, Light, LookSettings, MeshRenderer, LineRenderer and ParticleEffect.
void registerRenderTypes();

}  // namespace qv
