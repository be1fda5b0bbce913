#pragma once
/// Lights: the sun (directional, with shadows), spot lights and point lights.
///
/// A light shines along its object's forward axis (+z). The renderer uses the first enabled
/// directional light on an active object as the sun, and up to kMaxSpotLights spot and
/// kMaxPointLights point lights nearest to each camera.
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace qv {

enum class LightType {
  Directional = 0,  ///< the sun: parallel rays along forward, everywhere
  Spot = 1,         ///< a cone along forward of `spotAngle`, out to `range`
  Point = 2,        ///< all around, out to `range`
};

class Light : public Component {
  QV_COMPONENT(Light)

 public:
  static constexpr int kMaxSpotLights = 4;
  static constexpr int kMaxPointLights = 4;

  LightType type = LightType::Directional;
  Color color = Color::white();
  /// Brightness multiplier, 0..8. Default 1.
  float intensity = 1.0f;
  /// Reach of spot and point lights in world units (light fades to 0 there). Default 10.
  float range = 10.0f;
  /// Full cone angle of a spot light in degrees, 1..179. Default 30.
  float spotAngle = 30.0f;
  /// Sun only: cast shadows (one shadow map over the near part of the main camera's view).
  bool shadows = true;
  /// How dark shadows are, 0 (none) .. 1 (only ambient light). Default 0.8.
  float shadowStrength = 0.8f;

  void describe(Describer& d) override;
};

}  // namespace qv
