/*
 * Turns touch-pad input into the player's view rotation each frame and eases the view camera
 * around its rest pose on physics steps. Start-up must capture the rest pose and starting rotation
 * first, because both steps build on them. The rifle code writes the kick, roll offset,
 * sensitivity and noise switch here and reads back the view's turn and the raw move input for its
 * sway. Movement and boost requests pass straight to the character motor.
 */
#include "game/weapon/fps_controller.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/input/touch_controls.h"
#include "platform/physics/rigid_body.h"

namespace qv::game {

void FPSController::describe(Describer& d) {
  Component::describe(d);
  d.field("motor", motor);
  d.field("mouseDirection", mouseDirection);
  d.field("FPSCamera", FPSCamera);
  d.field("FPSmain", FPSmain);
  d.field("GunView", GunView);
  d.field("sensitivityXMult", sensitivityXMult);
  d.field("sensitivityYMult", sensitivityYMult);
  d.field("sensitivityX", sensitivityX);
  d.field("sensitivityY", sensitivityY);
  d.field("minimumX", minimumX);
  d.field("maximumX", maximumX);
  d.field("minimumY", minimumY);
  d.field("maximumY", maximumY);
  d.field("delayMouse", delayMouse);
  d.field("noiseX", noiseX);
  d.field("noiseY", noiseY);
  d.field("Noise", Noise);
  d.field("rotationX", rotationX);
  d.field("rotationY", rotationY);
  d.field("rotationXtemp", rotationXtemp);
  d.field("rotationYtemp", rotationYtemp);
  d.field("originalRotation", originalRotation);
  d.field("noisedeltaX", noisedeltaX);
  d.field("noisedeltaY", noisedeltaY);
  d.field("stunY", stunY);
  d.field("breathHolderValtarget", breathHolderValtarget);
  d.field("breathHolderVal", breathHolderVal);
  d.field("direction", direction);
  d.field("rotationDif", rotationDif);
  d.field("positionDif", positionDif);
  d.field("lastRotation", lastRotation);
  d.field("localCameraPositionTemp", localCameraPositionTemp);
  d.field("localCameraRotationTemp", localCameraRotationTemp);
  d.field("localCameraRotationOffset", localCameraRotationOffset);
}

// Adds or removes one full turn at most, then limits the result; min must not exceed max. With
// limits of -360 and 360, 363 becomes 3, while exactly 360 stays 360. An angle of 800 becomes 440
// and is then cut to max.
float FPSController::ClampAngle(float angle, float min, float max) {
  if (angle < -360) angle += 360;
  if (angle > 360) angle -= 360;
  return std::clamp(angle, min, max);
}

Vec3 FPSController::motorVelocity() const {
  const CharacterMotor* m = motor.get();
  return m ? m->velocity() : Vec3(0.0f);
}

// The argument is the visibility: true switches the weapon camera on. The rifle passes the
// opposite of its scope state.
void FPSController::HideGun(bool visible) {
  if (Camera* c = GunView.get()) c->setEnabled(visible);
}

void FPSController::Jump(bool jump) {
  if (CharacterMotor* m = motor.get()) m->inputJump = jump;
}

// Sets the multiplier once; onFrame then pulls it back towards 1, so a lasting boost needs
// repeated calls.
void FPSController::Boost(float mult) {
  if (CharacterMotor* m = motor.get()) m->speedMultiplier = mult;
}

void FPSController::onStart() {
  // A camera assigned in the scene wins over the search. Its local pose is stored as the rest that
  // bob and roll return to, so it must be read before the first physics step moves it.
  if (!FPSCamera) FPSCamera = object()->findBelow<Camera>();
  if (Camera* cam = FPSCamera.get()) {
    localCameraPositionTemp = cam->transform().localPosition();
    localCameraRotationTemp = cam->transform().localRotation();
  }
  motor = get<CharacterMotor>();
  if (auto* body = get<RigidBody>()) body->freezeRotation = true;
  // Yaw and pitch start at zero relative to this rotation, so the player keeps the facing set in
  // the scene.
  originalRotation = transform().localRotation();
}

void FPSController::onFrame() {
  CharacterMotor* m = motor.get();
  Camera* cam = FPSCamera.get();
  // Without a motor or camera the whole step is skipped, including the fading of boost and kick.
  // The flag limits the warning to one per component.
  if (!m || !cam) {
    if (!warned_)
      logWarning("FPSController on '", object()->name(), "' needs a character motor and a view camera");
    warned_ = true;
    return;
  }
  const Clocks& clock = Engine::get().clocks();
  const float scale = clock.timeScale;
  // 1. A boost fades back to normal speed.
  m->speedMultiplier += (1 - m->speedMultiplier) * clock.frameTime;
  // 2. The kick fades by a fixed fraction a frame.
  stunY -= stunY / 20;
  // 3. The second aim accumulators (kept, applied to nothing).
  if (Noise) {
    Random& rnd = Engine::get().random();
    float t = float(clock.gameTime);
    float r1 = float(rnd.range(-10, 10)), r2 = float(rnd.range(-10, 10));
    // Each delta moves a hundredth of the way to a random target, scaled by the time scale, so the
    // noise holds still while time is stopped.
    noisedeltaX += scale * (noiseX * std::cos(t) * r1 / 5 - noisedeltaX) / 100;
    noisedeltaY += scale * (noiseY * std::sin(t) * r2 / 5 - noisedeltaY) / 100;
  } else {
    noisedeltaX = noisedeltaY = 0;
  }
  rotationXtemp += mouseDirection.x * sensitivityX * sensitivityXMult + noisedeltaX * breathHolderVal;
  rotationYtemp += mouseDirection.y * sensitivityY * sensitivityYMult + noisedeltaY * breathHolderVal;
  // 4.-6. The look from the touch pad, scaled by the time scale, wrapped and clamped.
  if (rotationX >= 360 || rotationX <= -360) {
    rotationX = 0;
    rotationXtemp = 0;
  }
  rotationX += TouchControls::axis("MouseLook", "Horizontal") * scale;
  rotationY += TouchControls::axis("MouseLook", "Vertical") * scale;
  rotationX = ClampAngle(rotationX, minimumX, maximumX);
  rotationY = ClampAngle(rotationY, minimumY, maximumY);
  rotationYtemp = ClampAngle(rotationYtemp, minimumY, maximumY);
  // 7. Yaw about up, then pitch (with the kick) about the left axis: positive raises the view.
  SceneObject* target = FPSmain ? FPSmain.get() : object();
  // The rotation is rebuilt from the starting one instead of being added to the last, so no error
  // piles up. The kick is added after the pitch clamp and can lift the view past maximumY for a
  // moment. A kick of 10 shows as 9.5 in its first frame, then 9.025.
  target->transform().setLocalRotation(originalRotation * angleAxis(rotationX, kUp) *
                                       angleAxis(rotationY + stunY, -kRight));
  breathHolderVal += (breathHolderValtarget - breathHolderVal) / 10;
  // 8. The view's turn since the previous frame.
  Vec3 now = cam->transform().euler();
  // Taken after the new rotation is set, so a camera below the turned object includes this frame's
  // look. The rifle's sway reads the result on physics steps.
  rotationDif = now - lastRotation;
  lastRotation = now;
}

void FPSController::onPhysicsStep() {
  Camera* cam = FPSCamera.get();
  if (!cam || !motor) return;
  const Clocks& clock = Engine::get().clocks();
  const float dt = clock.physicsStep;
  // Half the speed picks the bob: above 6 units a second it is fast and wide, above 2 slower and
  // narrower. Below that f is 0, which leaves a steady offset of 0.3 upwards instead of a swing.
  float s = 0.5f * glm::length(motor->velocity());
  float f = 0, a = 1;
  if (s > 3) {
    f = 1.8f;
    a = 2;
  } else if (s > 1) {
    f = 1;
    a = 1;
  }
  // A roll set by the bolt action dies away here. With a step of 0.02 s, 6% of it goes each time,
  // so 20 degrees becomes 18.8.
  localCameraRotationOffset = lerp(localCameraRotationOffset, Vec3(0.0f), 3 * dt);
  const float t = float(clock.physicsTime);
  // The vertical swing runs at twice the sideways rate, giving two dips for each left-right sway.
  Vec3 bob(a * 0.2f * std::sin(5 * f * t), a * 0.3f * std::cos(10 * f * t), 0);
  Transform& ct = cam->transform();
  ct.setLocalPosition(lerp(ct.localPosition(), localCameraPositionTemp + bob, 3 * dt));
  Quat target = quatFromEuler(eulerFromQuat(localCameraRotationTemp) + localCameraRotationOffset);
  ct.setLocalRotation(nlerp(ct.localRotation(), target, 3 * dt));
}

void FPSController::Move(Vec3 v) {
  // The unshaped input is kept because the rifle's sway rolls the model by its x part.
  direction = v;
  float len = glm::length(v);
  if (len > 0) {
    float k = std::min(1.0f, len);
    // Squaring the length gives finer control at low input: 0.5 becomes 0.25, and lengths above 1
    // count as 1. The length test above avoids dividing by zero.
    v = v / len * (k * k);
  }
  SceneObject* target = FPSmain ? FPSmain.get() : object();
  // Yaw alone turns the input, so looking up or down does not tilt or shorten the walking
  // direction.
  float yaw = eulerFromQuat(target->transform().rotation()).y;
  if (CharacterMotor* m = motor.get()) m->inputMoveDirection = angleAxis(yaw, kUp) * v;
}

}  // namespace qv::game
