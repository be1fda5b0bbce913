#pragma once
/// The player's first-person view rig: the look step from the "MouseLook" touch pad, the view
/// kick and its fade, the pitch clamp, camera bob and roll on physics steps, the weapon camera
/// switch, movement input to the character motor, and the view's per-frame turn.
#include "platform/core/object.h"
#include "platform/physics/character.h"
#include "platform/render/camera.h"

namespace qv::game {

class FPSController : public Component {
  QV_COMPONENT(FPSController)
 public:
  Ref<CharacterMotor> motor;
  Vec2 mouseDirection{0.0f};
  Ref<Camera> FPSCamera;
  Ref<SceneObject> FPSmain;
  Ref<Camera> GunView;
  float sensitivityXMult = 1;
  float sensitivityYMult = 1;
  float sensitivityX = 15;
  float sensitivityY = 15;
  float minimumX = -360;
  float maximumX = 360;
  float minimumY = -60;
  float maximumY = 60;
  float delayMouse = 3;
  float noiseX = 0.1f;
  float noiseY = 0.1f;
  bool Noise = false;
  float rotationX = 0;
  float rotationY = 0;
  float rotationXtemp = 0;
  float rotationYtemp = 0;
  Quat originalRotation{1, 0, 0, 0};
  float noisedeltaX = 0;
  float noisedeltaY = 0;
  float stunY = 0;
  float breathHolderValtarget = 1;
  float breathHolderVal = 1;
  Vec3 direction{0.0f};
  Vec3 rotationDif{0.0f};
  Vec3 positionDif{0.0f};
  Vec3 lastRotation{0.0f};
  Vec3 localCameraPositionTemp{0.0f};
  Quat localCameraRotationTemp{1, 0, 0, 0};
  Vec3 localCameraRotationOffset{0.0f};

  void HideGun(bool visible);
  void Stun(float val) { stunY = val; }
  void CameraForceRotation(Vec3 axis) { localCameraRotationOffset = axis; }
  void Move(Vec3 directionVector);
  void Jump(bool jump);
  void Boost(float mult);
  void Aim(Vec2 dir) { mouseDirection = dir; }
  void Holdbreath(float val) { breathHolderValtarget = val; }
  static float ClampAngle(float angle, float min, float max);

  /// The character motor's current velocity (zero without one).
  Vec3 motorVelocity() const;

  void describe(Describer& d) override;
  void onStart() override;
  void onFrame() override;
  void onPhysicsStep() override;

 private:
  bool warned_ = false;
};

}  // namespace qv::game
