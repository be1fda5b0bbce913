#pragma once
/// The 2D layer: batched quads and triangles in screen pixels, drawn over the cameras'
/// image during the GUI pass.
///
/// Coordinates: pixels, origin at the TOP-LEFT of the screen, x right, y down (the GUI's
/// convention). The 3D side (Camera::worldToScreenPoint and friends) uses bottom-left
/// pixels; convert with y2d = screenHeight - y3d.
///
/// Use: the RenderSystem calls begin() in its beginGui and flush() in present(), so
/// anything drawn between (UI module's beginGui/endGui, components' onGuiPass) reaches the
/// frame in call order. Draws are merged into one GL draw call while the texture and the
/// scissor stay the same. Alpha blending is always on (straight alpha); depth is off.
///
/// Without GL (headless RenderSystem) the drawer still records batches, so tests can read
/// what would have been drawn through batches()/vertices() until the next begin().
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/math.h"

namespace qv {

class Texture;

/// A rectangle in pixels: top-left corner (x, y), width w, height h. Also used for uv
/// rectangles in 0..1 (u, v from the top-left of the texture).
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), w(w_), h(h_) {}
  float right() const { return x + w; }
  float bottom() const { return y + h; }
  bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  /// Overlap of two rectangles (zero size when they do not meet).
  Rect intersect(const Rect& o) const;
  bool operator==(const Rect&) const = default;
};

/// One corner of a 2D triangle: pixel position (top-left origin), uv (0..1, top-left), tint.
struct Vertex2D {
  Vec2 position;
  Vec2 uv;
  Color color;
};

/// A run of triangles sharing a texture and a scissor: one GL draw call.
struct Draw2DBatch {
  const Texture* texture = nullptr;  ///< null: untextured (white)
  bool scissored = false;
  Rect scissor;  ///< pixels, top-left origin; meaningful when scissored
  uint32_t firstVertex = 0;
  uint32_t vertexCount = 0;  ///< a multiple of 3
};

/// Batched 2D drawer. One instance lives in the RenderSystem (RenderSystem::draw2d()).
class Draw2D {
 public:
  Draw2D();
  ~Draw2D();
  Draw2D(const Draw2D&) = delete;
  Draw2D& operator=(const Draw2D&) = delete;

  /// Starts a frame of 2D drawing on a screen of `width` x `height` pixels; drops what the
  /// previous frame recorded. Called by the RenderSystem.
  void begin(int width, int height);
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }

  /// A rectangle in `color`; with a texture, the `uv` part of it tinted by `color`.
  /// Rectangles with zero or negative size draw nothing.
  void drawQuad(const Rect& rect, const Color& color, const Texture* texture = nullptr,
                const Rect& uv = {0, 0, 1, 1});
  /// Like drawQuad, turned by `degrees` (clockwise on screen) about `pivot` (pixels).
  void drawQuadRotated(const Rect& rect, float degrees, Vec2 pivot, const Color& color,
                       const Texture* texture = nullptr, const Rect& uv = {0, 0, 1, 1});
  /// Triangles (three vertices each; a trailing partial triangle is ignored).
  void drawTriangles(std::span<const Vertex2D> vertices, const Texture* texture = nullptr);

  /// Clips later draws to `rect` intersected with the current clip. Pair with popScissor.
  void pushScissor(const Rect& rect);
  /// Restores the clip of before the matching pushScissor (a pop with none pushed is ignored
  /// with a log line).
  void popScissor();
  /// The current clip (the whole screen when none is pushed).
  Rect currentScissor() const;

  /// Sends the recorded batches to GL (when a GL back end is attached) and keeps them
  /// readable until the next begin(). Later draws start new batches.
  void flush();

  /// What was recorded since begin() (flushed or not).
  const std::vector<Draw2DBatch>& batches() const { return batches_; }
  const std::vector<Vertex2D>& vertices() const { return vertices_; }
  /// GL draw calls issued since begin().
  int drawCalls() const { return drawCalls_; }

  /// Render module only: attaches the GL back end (false: record only).
  void setGlEnabled(bool on) { glEnabled_ = on; }

 private:
  Draw2DBatch& batchFor(const Texture* texture);
  void submit(size_t fromBatch);
  void ensureGl();

  int width_ = 0;
  int height_ = 0;
  std::vector<Vertex2D> vertices_;
  std::vector<Vertex2D> scaled_;  // what goes up when a batch's texture coordinates are scaled
  std::vector<Draw2DBatch> batches_;
  std::vector<Rect> scissors_;
  size_t flushedBatches_ = 0;
  int drawCalls_ = 0;
  bool glEnabled_ = false;
  // GL objects, created on first flush with GL.
  unsigned program_ = 0, vao_ = 0, vbo_ = 0;
  int uScreen_ = -1, uTex_ = -1;
  uint64_t glGeneration_ = 0;
};

}  // namespace qv
