#pragma once
/// The player's health and the camera shake that marks a hit.
///
/// PlayerHealth.health (class-wide, in the shared record) is 100 at the component's creation.
/// Each ApplyDamage lowers it, starts the shake of `shaker`'s CameraSHake, and at 0 or below
/// raises GuiScript.failed and runs the failure handler (again on every further hit).
#include "platform/core/object.h"

namespace qv::game {

class PlayerHealth : public Component {
  QV_COMPONENT(PlayerHealth)
 public:
  /// Seconds of shake a hit starts.
  static constexpr float kHitShake = 0.02f;
  /// Carries the CameraSHake of the view.
  Ref<SceneObject> shaker;

  /// The only way the player is hurt (enemy bullets call it with 5).
  void ApplyDamage(int i);

  void describe(Describer& d) override;
  void onCreate() override;
};

class CameraSHake : public Component {
  QV_COMPONENT(CameraSHake)
 public:
  /// The camera that shakes (its local position is set).
  Ref<SceneObject> camera1;
  /// Shake radius, units.
  float shakeamount = 0.0f;
  /// Remaining shake time; 0 when still.
  float shake = 0.0f;
  /// How fast `shake` runs out, per second.
  float decreasefactor = 1.0f;

  /// One frame of the shake: while `shake` is above 0 the camera sits at a random point of the
  /// ball of radius `shakeamount` round its parent's origin. It keeps the last offset after.
  void Shake();

  void describe(Describer& d) override;
  void onFrame() override;
};

}  // namespace qv::game
