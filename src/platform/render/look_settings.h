#pragma once
/// Scene-wide look: ambient light, fog and the gradient sky. One LookSettings component on
/// any object of the scene; without one the defaults below apply (no fog).
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace qv {

enum class FogMode {
  Linear = 0,              ///< from fogStart (clear) to fogEnd (all fog), world units
  Exponential = 1,         ///< 1 - exp(-density * distance)
  ExponentialSquared = 2,  ///< 1 - exp(-(density * distance)^2)
};

/// The values the renderer reads; LookSettings holds one.
struct SceneLook {
  Color ambientColor{0.38f, 0.40f, 0.45f, 1.0f};
  bool fog = false;
  FogMode fogMode = FogMode::ExponentialSquared;
  Color fogColor{0.62f, 0.68f, 0.75f, 1.0f};
  /// For the exponential modes, per world unit. Default 0.01.
  float fogDensity = 0.01f;
  float fogStart = 20.0f;
  float fogEnd = 300.0f;
  /// Sky gradient: zenith overhead, horizon at eye level, ground below the horizon.
  Color skyZenithColor{0.30f, 0.48f, 0.78f, 1.0f};
  Color skyHorizonColor{0.72f, 0.80f, 0.88f, 1.0f};
  Color skyGroundColor{0.42f, 0.42f, 0.44f, 1.0f};
  /// How far from the main camera the sun's shadow map reaches, world units. Default 60.
  float shadowDistance = 60.0f;
};

class LookSettings : public Component {
  QV_COMPONENT(LookSettings)

 public:
  SceneLook look;

  void describe(Describer& d) override;
  /// The enabled LookSettings of the scene, or the defaults.
  static SceneLook current();
};

}  // namespace qv
