#pragma once
/// Props and the opening of a scene: turning props, helicopter rotors, the intro fly-in, a view
/// that faces its target, and the short wait before the touch controls show.
#include "platform/core/object.h"

namespace qv::game {

/// A steady turn about the world vertical at 100 degrees a second, keeping the tilt it had.
class Rotate : public Component {
  QV_COMPONENT(Rotate)
 public:
  static constexpr float kDegreesPerSecond = 100.0f;
  /// World Euler angles, degrees; taken from the object at creation.
  Vec3 angle{0.0f};

  void describe(Describer& d) override;
  void onCreate() override;
  void onFrame() override;
};

/// A rotor: 20 degrees about its own z axis every physics step.
class Rotate_helicoptor : public Component {
  QV_COMPONENT(Rotate_helicoptor)
 public:
  static constexpr float kDegreesPerStep = 20.0f;
  void onPhysicsStep() override;
};

/// The intro fly-in. Sits on the fly-in camera (`cameraa`): flies it straight to the player at
/// `speed` while looking at `target`, then, within 1 unit, hands over: the player, the rifle
/// and both canvases show and the fly-in camera hides (ending this component's work).
class CameraMover : public Component {
  QV_COMPONENT(CameraMover)
 public:
  Ref<SceneObject> cameraa;
  Ref<SceneObject> player;
  Ref<SceneObject> playergun;
  Ref<SceneObject> target;
  Ref<SceneObject> canvas1;
  Ref<SceneObject> canvas2;
  /// Units per second; 12 at creation.
  float speed = 12.0f;
  /// Camera-to-player distance of the last frame, units.
  float distance = 0.0f;

  void describe(Describer& d) override;
  void onCreate() override;
  void onFrame() override;

 private:
  bool warned_ = false;
};

/// Turns its object to look at `Target` once, at creation.
class PlayerView : public Component {
  QV_COMPONENT(PlayerView)
 public:
  Ref<SceneObject> Target;
  void describe(Describer& d) override;
  void onCreate() override;
};

/// Shows the touch controls half a second after the scene starts (and sets time scale 1).
class TouchGuiDelay : public Component {
  QV_COMPONENT(TouchGuiDelay)
 public:
  Ref<SceneObject> touchSystem;
  /// Seconds left; 0.5 at creation.
  float timer = 0.5f;
  void describe(Describer& d) override;
  void onCreate() override;
  void onFrame() override;
};

}  // namespace qv::game
