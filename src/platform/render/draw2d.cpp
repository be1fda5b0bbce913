/*
 * Records 2D triangles in memory and later sends them to GL in as few draws as their order allows.
 * Quads become two triangles, and all drawing passes through drawTriangles, which appends to one
 * shared vertex array and extends or opens a batch. flush submits only the batches added since the
 * previous flush. begin has to come before a frame's draws, as it sets the screen size used for
 * the default clip and the pixel conversion. Batches hold plain texture pointers that submit
 * follows, so a texture must outlive the flush that draws it.
 */
#include "platform/render/draw2d.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/render/gl.h"
#include "platform/render/texture.h"

namespace qv {

Rect Rect::intersect(const Rect& o) const {
  float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  float x1 = std::min(right(), o.right()), y1 = std::min(bottom(), o.bottom());
  // Clamping gives rectangles that don't meet a zero size: x spans 0..10 and 20..30 give x0 = 20,
  // x1 = 10 and width 0.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Draw2D::Draw2D() = default;

Draw2D::~Draw2D() {
  // After a context change these numbers may name objects of the new context, so they are deleted
  // only in the generation that made them.
  if (program_ && glGeneration_ == gl::generation()) {
    glDeleteProgram(program_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
  }
}

void Draw2D::begin(int width, int height) {
  width_ = width;
  height_ = height;
  vertices_.clear();
  batches_.clear();
  if (!scissors_.empty()) logWarning("Draw2D: ", scissors_.size(), " pushScissor without popScissor last frame");
  // A clip left over from the last frame would otherwise cut everything drawn in this one.
  scissors_.clear();
  flushedBatches_ = 0;
  drawCalls_ = 0;
}

Rect Draw2D::currentScissor() const {
  return scissors_.empty() ? Rect(0, 0, float(width_), float(height_)) : scissors_.back();
}

Draw2DBatch& Draw2D::batchFor(const Texture* texture) {
  bool scissored = !scissors_.empty();
  Rect clip = currentScissor();
  // A flushed batch is not extended, because submit starts after it and the added triangles would
  // never be drawn.
  if (batches_.size() > flushedBatches_) {
    Draw2DBatch& last = batches_.back();
    // Only the last batch is considered, since blending depends on draw order: textures A, B, A
    // make three batches.
    if (last.texture == texture && last.scissored == scissored && (!scissored || last.scissor == clip)) return last;
  }
  Draw2DBatch b;
  b.texture = texture;
  b.scissored = scissored;
  b.scissor = clip;
  b.firstVertex = uint32_t(vertices_.size());
  batches_.push_back(b);
  return batches_.back();
}

void Draw2D::drawQuad(const Rect& r, const Color& c, const Texture* texture, const Rect& uv) {
  if (r.w <= 0 || r.h <= 0) return;
  // Two triangles sharing the diagonal from top left to bottom right.
  Vertex2D q[6] = {
      {{r.x, r.y}, {uv.x, uv.y}, c},
      {{r.right(), r.y}, {uv.right(), uv.y}, c},
      {{r.right(), r.bottom()}, {uv.right(), uv.bottom()}, c},
      {{r.x, r.y}, {uv.x, uv.y}, c},
      {{r.right(), r.bottom()}, {uv.right(), uv.bottom()}, c},
      {{r.x, r.bottom()}, {uv.x, uv.bottom()}, c},
  };
  drawTriangles(q, texture);
}

void Draw2D::drawQuadRotated(const Rect& r, float degrees, Vec2 pivot, const Color& c, const Texture* texture,
                             const Rect& uv) {
  if (r.w <= 0 || r.h <= 0) return;
  // y points down on screen, so a positive angle in these axes turns clockwise as seen.
  float a = degrees * kDeg2Rad, ca = std::cos(a), sa = std::sin(a);
  auto turn = [&](Vec2 p) {
    Vec2 d = p - pivot;
    // At 90 degrees an offset of (1, 0) from the pivot becomes (0, 1): right turns to down.
    return pivot + Vec2(d.x * ca - d.y * sa, d.x * sa + d.y * ca);
  };
  Vec2 p0 = turn({r.x, r.y}), p1 = turn({r.right(), r.y}), p2 = turn({r.right(), r.bottom()}),
       p3 = turn({r.x, r.bottom()});
  Vertex2D q[6] = {
      {p0, {uv.x, uv.y}, c}, {p1, {uv.right(), uv.y}, c}, {p2, {uv.right(), uv.bottom()}, c},
      {p0, {uv.x, uv.y}, c}, {p2, {uv.right(), uv.bottom()}, c}, {p3, {uv.x, uv.bottom()}, c},
  };
  drawTriangles(q, texture);
}

void Draw2D::drawTriangles(std::span<const Vertex2D> v, const Texture* texture) {
  // Eight vertices are cut to six.
  size_t n = v.size() - v.size() % 3;
  if (n == 0) return;
  if (!scissors_.empty() && (scissors_.back().w <= 0 || scissors_.back().h <= 0)) return;  // clipped away
  // Must run before the insert, as a new batch takes the current vertex count as its first vertex.
  Draw2DBatch& b = batchFor(texture);
  vertices_.insert(vertices_.end(), v.begin(), v.begin() + std::ptrdiff_t(n));
  b.vertexCount += uint32_t(n);
}

// A nested clip can only shrink the current one. An empty overlap is pushed too, so that pops stay
// paired.
void Draw2D::pushScissor(const Rect& r) { scissors_.push_back(currentScissor().intersect(r)); }

void Draw2D::popScissor() {
  if (scissors_.empty()) {
    logWarning("Draw2D: popScissor without a matching pushScissor (ignored)");
    return;
  }
  scissors_.pop_back();
}

void Draw2D::flush() {
  if (flushedBatches_ == batches_.size()) return;
  if (glEnabled_ && gl::available()) submit(flushedBatches_);
  // Advances without GL as well, so batches split at the same places whether or not anything is
  // drawn.
  flushedBatches_ = batches_.size();
}

void Draw2D::ensureGl() {
  // After a context change the old names died with their context, so they are overwritten without
  // being deleted.
  if (program_ && glGeneration_ == gl::generation()) return;
  static const char* kVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  // Pixels from the top left to clip space (y up).
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";
  static const char* kFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";
  program_ = gl::buildProgram("draw2d", kVs, kFs);
  uScreen_ = glGetUniformLocation(program_, "uScreen");
  uTex_ = glGetUniformLocation(program_, "uTex");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  // glVertexAttribPointer records the buffer bound at the time of the call, so vbo_ has to be
  // bound before the attributes are described.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = sizeof(Vertex2D);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex2D, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex2D, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex2D, color)));
  glBindVertexArray(0);
  glGeneration_ = gl::generation();
}

void Draw2D::submit(size_t fromBatch) {
  ensureGl();
  if (!program_) return;
  // Batches lie end to end in the array, so one upload from here to the end holds all the pending
  // ones.
  uint32_t first = batches_[fromBatch].firstVertex;
  uint32_t count = uint32_t(vertices_.size()) - first;
  glViewport(0, 0, width_, height_);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own source factor so the target's coverage isn't lowered: 0.5 drawn over 1 stays
  // 1, where using source alpha twice would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  // The shader divides by the screen size, so a zero width or height is raised to 1.
  glUniform2f(uScreen_, float(std::max(1, width_)), float(std::max(1, height_)));
  glUniform1i(uTex_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // A texture GL holds inside a larger one is sampled at its share of the coordinates; the
  // frame's own vertices keep the image's.
  const Vertex2D* upload = &vertices_[first];
  for (size_t i = fromBatch; i < batches_.size(); ++i) {
    const Draw2DBatch& b = batches_[i];
    const Vec2 uvScale = b.texture ? b.texture->uvScale() : Vec2(1.0f);
    if (uvScale == Vec2(1.0f) || b.vertexCount == 0) continue;
    // The copy is made at the first batch that needs scaling, and later batches edit that same
    // copy. Its indices count from first: with first at 600, vertex 606 is entry 6.
    if (upload != scaled_.data()) {
      scaled_.assign(vertices_.begin() + first, vertices_.end());
      upload = scaled_.data();
    }
    for (uint32_t v = b.firstVertex - first; v < b.firstVertex - first + b.vertexCount; ++v) scaled_[v].uv *= uvScale;
  }
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * sizeof(Vertex2D)), upload, GL_STREAM_DRAW);
  for (size_t i = fromBatch; i < batches_.size(); ++i) {
    const Draw2DBatch& b = batches_[i];
    if (b.vertexCount == 0) continue;
    // White multiplied by the vertex colour is that colour, so one shader serves textured and
    // plain batches.
    const Texture* t = b.texture ? b.texture : Texture::white();
    glBindTexture(GL_TEXTURE_2D, t->glName());
    if (b.scissored) {
      glEnable(GL_SCISSOR_TEST);
      // GL's scissor box counts rows from the bottom.
      int x0 = int(std::floor(b.scissor.x)), y0 = int(std::floor(b.scissor.y));
      int x1 = int(std::ceil(b.scissor.right())), y1 = int(std::ceil(b.scissor.bottom()));
      // The clip is rounded outwards, so 10.4 to 20.2 becomes 10 to 21. On a screen 720 high, rows
      // 100 to 200 from the top start at 520 from the bottom.
      glScissor(x0, height_ - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    // The uploaded buffer begins at first, so the start is relative to it.
    glDrawArrays(GL_TRIANGLES, GLint(b.firstVertex - first), GLsizei(b.vertexCount));
    ++drawCalls_;
  }
  // glClear obeys the scissor and the depth mask, so both are put back for later clears. Depth
  // testing and face culling stay off; a later pass that needs them must enable them.
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

}  // namespace qv
