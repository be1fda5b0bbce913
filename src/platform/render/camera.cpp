/*
 * Turns a camera's fields and its object's pose into view and projection matrices, point
 * conversions and the list of cameras to draw. Results are worked out afresh on each call, so a
 * changed field or transform takes effect at once. Screen conversions go through pixelRect to
 * viewport coordinates, and those use the pose and tanHalfFov directly instead of the matrices.
 * Both routes share tanHalfFov and aspect, so a change to either formula moves the drawn picture
 * and the picking rays together.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/render_system.h"

namespace qv {

void Camera::describe(Describer& d) {
  Component::describe(d);
  d.field("fieldOfView", fieldOfView);
  d.field("nearClipPlane", nearClipPlane);
  d.field("farClipPlane", farClipPlane);
  d.field("depth", depth);
  d.field("cullingMask", cullingMask);
  d.field("layerCullDistances", layerCullDistances);
  d.field("clearMode", clearMode);
  d.field("backgroundColor", backgroundColor);
  d.field("rect", rect);
}

void Camera::onCreate() {
  if (!RenderSystem::get())
    logWarning("Camera on '", object()->name(), "': no render module, nothing is drawn");
}

// The list ends up with exactly 32 entries: layers beyond a short input get 0, and input past
// index 31 is ignored.
void Camera::setLayerCullDistances(const std::vector<float>& perLayer) {
  layerCullDistances.assign(kLayerCount, 0.0f);
  for (size_t i = 0; i < perLayer.size() && i < size_t(kLayerCount); ++i) layerCullDistances[i] = perLayer[i];
}

float Camera::layerCullDistance(int layer) const {
  // The mask wraps the index as drawsLayer does, so 33 reads layer 1 and -1 reads layer 31.
  size_t i = size_t(layer & 31);
  return i < layerCullDistances.size() ? std::max(0.0f, layerCullDistances[i]) : 0.0f;
}

Vec2 Camera::screenSize() {
  if (auto* rs = RenderSystem::get()) return {float(rs->screenWidth()), float(rs->screenHeight())};
  return {1920.0f, 1080.0f};
}

Vec4 Camera::pixelRect() const {
  Vec2 s = screenSize();
  float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
  // The far edges are clamped, not the size, so a rect hanging off the screen is cut: x 0.5 with
  // width 1 on a 1920 pixel screen gives 960 pixels.
  float x1 = std::clamp(rect.x + rect.z, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.w, 0.0f, 1.0f);
  return {x0 * s.x, y0 * s.y, std::max(0.0f, x1 - x0) * s.x, std::max(0.0f, y1 - y0) * s.y};
}

float Camera::aspect() const {
  Vec4 r = pixelRect();
  return r.w > 0 ? r.z / r.w : 1.0f;
}

float Camera::tanHalfFov() const {
  float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
  return std::tan(fov * 0.5f * kDeg2Rad);
}

Mat4 Camera::worldToCameraMatrix() const {
  // The camera's rigid pose only: a scaled parent must not stretch the view.
  Mat4 world = glm::translate(Mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
  return glm::inverse(world);
}

Mat4 Camera::projectionMatrix() const {
  float n = std::max(1e-4f, nearClipPlane);
  // Keeps the depth range from collapsing to zero: near 0.3 with far 0.1 uses a far plane of
  // 0.3003.
  float f = std::max(farClipPlane, n * 1.001f);
  // Camera space is left-handed with z forward; GL clip space wants depth -1..1 along it.
  return glm::perspectiveLH_NO(2.0f * std::atan(tanHalfFov()), aspect(), n, f);
}

Vec3 Camera::viewportToWorldPoint(const Vec3& v) const {
  float t = tanHalfFov();
  // With a 90 degree field of view (t = 1) and aspect 2, viewport x 1 at distance 10 lands 20
  // units to the right.
  float x = (v.x * 2.0f - 1.0f) * t * aspect() * v.z;
  float y = (v.y * 2.0f - 1.0f) * t * v.z;
  return transform().position() + transform().rotation() * Vec3(x, y, v.z);
}

Vec3 Camera::worldToViewportPoint(const Vec3& world) const {
  Vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
  float t = tanHalfFov();
  float z = local.z;
  if (std::fabs(z) < 1e-6f) return {0.5f, 0.5f, z};
  // Behind the camera z is negative and the division mirrors x and y, so callers must check z
  // before using the position. viewportToWorldPoint multiplies by the same z, which undoes the
  // mirroring.
  return {0.5f + local.x / (z * t * aspect()) * 0.5f, 0.5f + local.y / (z * t) * 0.5f, z};
}

Vec3 Camera::screenToWorldPoint(const Vec3& s) const {
  Vec4 r = pixelRect();
  Vec3 v((s.x - r.x) / std::max(1.0f, r.z), (s.y - r.y) / std::max(1.0f, r.w), s.z);
  return viewportToWorldPoint(v);
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
  Vec4 r = pixelRect();
  Vec3 v = worldToViewportPoint(world);
  return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

ViewRay Camera::viewportPointToRay(const Vec2& vp) const {
  ViewRay ray;
  ray.origin = transform().position();
  ray.direction = normalizeOrZero(viewportToWorldPoint({vp.x, vp.y, 1.0f}) - ray.origin);
  // Far from the world origin, float rounding can swallow the one-unit offset and leave a zero
  // direction; the forward axis keeps it unit length.
  if (ray.direction == Vec3(0.0f)) ray.direction = transform().forward();
  return ray;
}

ViewRay Camera::screenPointToRay(const Vec2& s) const {
  Vec4 r = pixelRect();
  return viewportPointToRay({(s.x - r.x) / std::max(1.0f, r.z), (s.y - r.y) / std::max(1.0f, r.w)});
}

Camera* Camera::main() {
  Engine* e = Engine::tryGet();
  if (!e) return nullptr;
  for (Camera* c : e->scene().live<Camera>())
    if (c->enabled() && c->object()->hasTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  Engine* e = Engine::tryGet();
  if (!e) return {};
  return e->scene().all<Camera>();
}

std::vector<Camera*> Camera::drawOrder() {
  std::vector<Camera*> out;
  Engine* e = Engine::tryGet();
  if (!e) return out;
  for (Camera* c : e->scene().live<Camera>())
    if (c->enabled()) out.push_back(c);
  // The sort must be stable, since that is what keeps cameras of equal depth in scene order.
  std::stable_sort(out.begin(), out.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

}  // namespace qv
