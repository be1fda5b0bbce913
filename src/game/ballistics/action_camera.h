#pragma once
/// The bullet-time camera. On a preset's request it takes the view from every other camera and
/// audio listener, follows the bullet or frames the target, keeps out of walls and off the
/// ground, blends its field of view and drives the global time scale and the physics step for
/// slow motion; afterwards it gives the view and the audio back as it found them. It also picks
/// the preset that directs each new bullet.
///
/// While its object is active and the component enabled it rewrites the global time scale every
/// frame (toward timeScaleTarget, 1 when idle). Components that need another time scale
/// deactivate its object first. Its timers count real time (Clocks::realTime).
///
/// Idle: InAction and cameraTemp false; the action timer keeps clearing (nothing to restore).
/// In action: entered by ActionBullet; other cameras and listeners off; left by ClearTarget
/// (action timer, or a preset when the bullet is spent).
#include <vector>

#include "platform/audio/audio_listener.h"
#include "platform/core/object.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"

namespace qv::game {

class AS_ActionPreset;

class AS_ActionCamera : public Component {
  QV_COMPONENT(AS_ActionCamera)
 public:
  // ---- Fields, in declared order ----------------------------------------------------------------
  /// Presets that can direct a bullet (scene data).
  std::vector<Ref<AS_ActionPreset>> ActionPresets;
  /// Field of view the camera blends toward, degrees. Default 0.
  float FOVTarget = 0;
  /// Its position becomes the look-at point every physics step (the bullet or the target).
  Ref<SceneObject> ObjectLookAt;
  /// Only ever cleared.
  Ref<SceneObject> ObjectFollowing;
  /// Root of the last reported target; read by no component.
  Ref<SceneObject> ObjectLookAtRoot;
  /// Point of the last strike reported through TargetHited.
  Vec3 PositionHit{0.0f};
  Vec3 PositionLookAt{0.0f};  ///< read by no component
  float Raduis = 5;           ///< read by no component
  /// Real seconds after timeTemp at which the action is cleared. Default 2.
  float TimeDuration = 2;
  /// Real seconds after slowtimeTemp at which a slow-motion request expires. Default 2.
  float SlowTimeDuration = 2;
  /// Preset used when RandomIndex is false (and in range). Default 0.
  int PresetIndex = 0;
  /// Pick a random preset for every bullet. Default true.
  bool RandomIndex = true;
  bool InAction = false;       ///< showing a bullet action
  bool Detected = false;       ///< a target was reported for the current action
  bool HitTarget = false;      ///< a target strike was reported through TargetHited
  float TimeChangeSpeed = 10;  ///< read by no component
  /// The unscaled physics step: 1 at program start, then the step in force at a camera's start.
  static inline float initialFixedTimeStep = 1;
  float timeTemp = 0;                          ///< real time the current action began
  float slowtimeTemp = 0;                      ///< real time the current slow-motion request began
  std::vector<bool> cameraEnabledTemp;         ///< per camera of the take-over: enabled before
  std::vector<bool> audiolistenerEnabledTemp;  ///< per camera: its listener enabled before
  float timeScaleTarget = 1;                   ///< time scale the camera drives toward
  bool cameraTemp = false;                     ///< the other cameras are taken over
  bool Follow = false;                         ///< sit behind the look-at point every physics step
  /// Base distance to the look-at point, units. Default 15.
  float Length = 15;
  /// Multiplier of Length (presets set 0.2; clearing sets 1). Default 0.
  float LengthMult = 0;
  float lengthCast = 0;  ///< current distance (Length x LengthMult, or the wall's distance)
  /// Blend toward cameraPosition per physics step (clamped to 1). Default 10: a jump.
  float Damping = 10;
  /// Collision layer that never blocks the camera. Default 11.
  int IgnoreCameraLayer = 11;
  /// Extra length of the wall ray, units. Default 1.
  float ColliderOffset = 1;
  /// Switched on and off with MainCamera. Scene data; none skips the step.
  Ref<Light> SpotLight;
  /// This object's camera (set at start).
  Ref<Camera> MainCamera;
  bool timeSetByASK = false;      ///< a time-scale request of this camera is pending
  float fovTemp = 0;              ///< field of view to return to (the camera's at start)
  std::vector<Ref<Camera>> cams;  ///< cameras found at the take-over (or the last give-back)
  /// World offset of the camera from its follow position.
  Vec3 CameraOffset{0.0f};
  /// Where the camera moves to.
  Vec3 cameraPosition{0.0f};
  /// Added to the look-at point.
  Vec3 LookAtOffset{0.0f};
  /// The point the camera looks at.
  Vec3 lookAtPosition{0.0f};
  /// Allow the wall pull-in. Default true.
  bool CollisionEnabled = true;
  bool onWallCollision = false;  ///< a wall is between the look-at point and the camera
  /// Touch the time scale only while one of this camera's requests is pending. Default false.
  bool HaveAnotherTimeSytem = false;

  // ---- Operations -------------------------------------------------------------------------------
  /// The preset for a new bullet: none when the list is empty, else a random one, or
  /// PresetIndex when RandomIndex is false and it is in range (a number is drawn either way).
  AS_ActionPreset* GetPresets();
  /// Starts an action of `actionduration` real seconds and takes the view.
  void ActionBullet(float actionduration);
  void SetLookAtPosition(const Vec3& pos);
  /// Drive the time scale toward `timescale` for `slowduration` real seconds.
  void Slowmotion(float timescale, float slowduration);
  /// As Slowmotion, only when the target differs.
  void SlowmotionOnce(float timescale, float slowduration);
  /// As Slowmotion, and the time scale is set at once.
  void SlowmotionNow(float timescale, float slowduration);
  void TimeSet(float scale);
  void TimeSetNow(float scale);
  /// The take-over: records and switches off every camera and its listener.
  void CameraActive();
  /// The give-back: each recorded camera and listener that still exists gets its state back.
  void CameraRestore();
  /// Ends the action: flags, references and offsets cleared, field of view reset, give-back.
  void ClearTarget();
  void ResetFOV();
  /// Unit vector of point1 - point2 (zero when they coincide).
  Vec3 Direction(const Vec3& point1, const Vec3& point2) const;
  void SetFOV(float target, bool blend);
  void SetPosition(const Vec3& position, bool blend);
  /// cameraPosition = position + (-forward + CameraOffset) x Length x LengthMult.
  void SetPositionDistance(const Vec3& position, bool blend);

  void describe(Describer& d) override;
  void onStart() override;
  void onFrame() override;
  void onPhysicsStep() override;

 private:
  void setTarget();
  void cameraUpdate();
  void cameraCollision();
  static float now();
  Camera* ownCamera() const;
  /// The cameras and listeners of the take-over, matched by identity at the give-back.
  struct Taken {
    Ref<Camera> camera;
    Ref<AudioListener> listener;
  };
  std::vector<Taken> taken_;
  Ref<SceneObject> lookingAt_;  ///< ObjectLookAt at the last placement
};

}  // namespace qv::game
