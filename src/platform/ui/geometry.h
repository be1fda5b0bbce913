#pragma once
/// 2D affine maps for UI drawing: a rectangle laid out flat, then turned and scaled about its
/// pivot by its object's rotation and scale (and its parents').
#include <cmath>

#include "platform/render/draw2d.h"

namespace qv {

/// p' = (a*x + c*y + tx, b*x + d*y + ty), pixels with y down.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  /// This map after `first` (apply `first`, then this).
  Affine2 operator*(const Affine2& first) const {
    return {a * first.a + c * first.b, b * first.a + d * first.b,        a * first.c + c * first.d,
            b * first.c + d * first.d, a * first.tx + c * first.ty + tx, b * first.tx + d * first.ty + ty};
  }
  /// The inverse map; a degenerate map (zero scale) gives a map that sends everything far away.
  Affine2 inverse() const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 1e30f, 1e30f};
    float inv = 1.0f / det;
    Affine2 r{d * inv, -b * inv, -c * inv, a * inv, 0, 0};
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
  }
  /// Turn by `degrees` counter-clockwise on screen and scale by (sx, sy), about `pivot`.
  static Affine2 rotateScaleAbout(Vec2 pivot, float degrees, float sx, float sy) {
    float rad = degrees * 0.017453292519943295f;
    float cs = std::cos(rad), sn = std::sin(rad);
    // Counter-clockwise on a y-down screen: x axis goes to (cos, -sin).
    Affine2 m{cs * sx, -sn * sx, sn * sy, cs * sy, 0, 0};
    m.tx = pivot.x - (m.a * pivot.x + m.c * pivot.y);
    m.ty = pivot.y - (m.b * pivot.x + m.d * pivot.y);
    return m;
  }
};

/// Draws `rect` (with texture part `uv`) through `m`: a plain quad when `m` is identity, two
/// triangles otherwise.
inline void drawQuadMapped(Draw2D& draw, const Rect& rect, const Color& color, const Texture* texture,
                           const Rect& uv, const Affine2& m) {
  if (rect.w <= 0 || rect.h <= 0) return;
  if (m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0) {
    // No turn: stays an axis-aligned quad.
    Vec2 p = m.apply({rect.x, rect.y});
    draw.drawQuad(Rect(p.x, p.y, rect.w * m.a, rect.h * m.d), color, texture, uv);
    return;
  }
  Vertex2D v[4] = {
      {m.apply({rect.x, rect.y}), {uv.x, uv.y}, color},
      {m.apply({rect.right(), rect.y}), {uv.right(), uv.y}, color},
      {m.apply({rect.right(), rect.bottom()}), {uv.right(), uv.bottom()}, color},
      {m.apply({rect.x, rect.bottom()}), {uv.x, uv.bottom()}, color},
  };
  Vertex2D tris[6] = {v[0], v[1], v[2], v[0], v[2], v[3]};
  draw.drawTriangles(tris, texture);
}

}  // namespace qv
