#pragma once
/// Cameras: what is seen, from where, and the conversions between the world and the screen.
///
/// A camera looks along its object's forward axis (+z), with +x to the right and +y up.
/// Several cameras draw one frame, lowest `depth` first (the view, the weapon camera over it,
/// the bullet-time camera); each clears as its clearMode say.
///
/// Screen pixels in this file have their origin at the BOTTOM-LEFT of the screen, x right, y
/// up, and the z of a screen point is the distance in world units in front of the camera
/// (along its forward axis). GUI pixels (Draw2D, the UI) start at the top-left instead:
/// guiY = screenHeight - screenY. Viewport coordinates are 0..1 across the camera's rect,
/// from its bottom-left.
#include <cstdint>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace qv {

/// What a camera does to its part of the screen before drawing.
enum class CameraClear {
  Sky = 0,        ///< the gradient sky (LookSettings), and clears depth
  Color = 1,      ///< backgroundColor, and clears depth
  DepthOnly = 2,  ///< keeps the colour of cameras drawn before, clears depth (overlays)
  Nothing = 3,    ///< keeps colour and depth
};

/// A ray in world space; `direction` has unit length.
struct ViewRay {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};
  Vec3 at(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
  QV_COMPONENT(Camera)

 public:
  static constexpr int kLayerCount = 32;

  /// Vertical field of view in degrees; kept in [0.01, 179] when used. Default 60.
  float fieldOfView = 60.0f;
  /// Near and far clipping distances in world units (defaults 0.3 and 1000). A far plane not
  /// beyond the near plane is pushed just beyond it when used.
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  /// Drawing order: lower first. Cameras of equal depth draw in scene order.
  float depth = 0.0f;
  /// Layers drawn: bit n for layer n. -1 (every bit) draws everything, the default.
  int cullingMask = -1;
  /// Per layer: objects of that layer farther than this (world units) are not drawn. 0 means
  /// the far plane. Missing entries count as 0. See setLayerCullDistances.
  std::vector<float> layerCullDistances;
  CameraClear clearMode = CameraClear::Sky;
  /// Colour for Color clears.
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  /// Part of the screen drawn, normalised, from the bottom-left: (x, y, width, height).
  Vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};

  void describe(Describer& d) override;
  void onCreate() override;

  // ---- Layers ---------------------------------------------------------------------------------
  /// Sets all 32 distances (index = layer).
  void setLayerCullDistances(const std::vector<float>& perLayer);
  /// Culling distance of `layer` (0 = the far plane).
  float layerCullDistance(int layer) const;
  bool drawsLayer(int layer) const { return (uint32_t(cullingMask) >> (layer & 31)) & 1u; }

  // ---- Screen -----------------------------------------------------------------------------------
  /// Screen size in pixels (the RenderSystem's; 1920 x 1080 when there is none).
  static Vec2 screenSize();
  /// The camera's rect in screen pixels (bottom-left origin): (x, y, width, height).
  Vec4 pixelRect() const;
  float pixelWidth() const { return pixelRect().z; }
  float pixelHeight() const { return pixelRect().w; }
  /// Width over height of the pixel rect (1 when it has no height).
  float aspect() const;

  // ---- Matrices -------------------------------------------------------------------------------
  /// World to camera space (x right, y up, z forward; scale of the object ignored).
  Mat4 worldToCameraMatrix() const;
  /// Camera space to GL clip space (the renderer's; depth -1 at near, +1 at far).
  Mat4 projectionMatrix() const;

  // ---- Conversions ----------------------------------------------------------------------------
  /// World point of screen pixel (x, y) at distance z in front of the camera. At z = 0 this is
  /// the camera's own position.
  Vec3 screenToWorldPoint(const Vec3& screenPixelsAndDepth) const;
  /// Screen pixel (x, y) of a world point, and its distance in front of the camera as z
  /// (negative behind it). A point in the camera's own plane maps to the rect's centre.
  Vec3 worldToScreenPoint(const Vec3& world) const;
  /// Viewport (0..1 across the rect, from its bottom-left) at distance z, to world.
  Vec3 viewportToWorldPoint(const Vec3& viewportAndDepth) const;
  Vec3 worldToViewportPoint(const Vec3& world) const;
  /// Ray from the camera through screen pixel (x, y).
  ViewRay screenPointToRay(const Vec2& screenPixels) const;
  ViewRay viewportPointToRay(const Vec2& viewport) const;

  // ---- Finding cameras ------------------------------------------------------------------------
  /// First enabled camera tagged "MainCamera" on an active object, or null.
  static Camera* main();
  /// Every camera on an active object, enabled or not, in scene order.
  static std::vector<Camera*> allCameras();
  /// Enabled cameras on active objects, in drawing order (depth, then scene order).
  static std::vector<Camera*> drawOrder();

 private:
  float tanHalfFov() const;
};

}  // namespace qv
