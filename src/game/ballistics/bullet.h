#pragma once
/// The projectile a rifle fires. It finds what it strikes by casting rays back over the stretch
/// it has just flown (never by contact events), accepts each collider once, orders the strikes
/// of one cast by distance, and processes at most HitCountMax strikes in its life. Apart from
/// strikes it looks ahead for objects carrying a hit receiver and reports them to the preset of
/// the bullet-time camera chosen for it; with gravity it predicts its arc at launch, locks the
/// first receiver on it and steers onto it.
///
/// Life: created (preset chosen and told of the shot) -> launched (first strike ray and one
/// look-ahead from the creation point, velocity set, removal after LifeTime) -> flying (one
/// strike ray every physics step, one look-ahead ray until the first strike, homing while a
/// target is locked) -> spent (no more rays, removal after DestroyDuration) -> removed.
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/physics/physics.h"

namespace qv::game {

class AS_ActionPreset;
class AS_BulletHiter;

class AS_Bullet : public Component {
  QV_COMPONENT(AS_Bullet)
 public:
  // ---- Settings (scene fields), in declared order -------------------------------------------
  /// Impact effect where the bullet strikes an object without a hit receiver. None: no effect.
  Ref<SceneObject> ParticleHit;
  /// Impact effects become children of the struck collider's object. Default false.
  bool ParticleSticky = false;
  /// Steer onto a locked target every physics step. Default true.
  bool Homing = true;
  /// Damage of one strike (receivers scale it). Default 10.
  int Damage = 10;
  /// Named message sent from the struck collider with Damage as a float. Default "ApplyDamage".
  std::string DamageMethodName = "ApplyDamage";
  /// Named message (no argument) sent from the bullet at each strike. Default "DoHit".
  std::string DoHitMethodName = "DoHit";
  /// Launch speed and homing speed, units per second. Default 790; must be positive.
  float MuzzleVelocity = 790;
  /// Seconds after launch at which the bullet is removed. Default 3.
  float LifeTime = 3;
  /// Seconds from becoming spent to removal. Default 2.
  float DestroyDuration = 2;
  /// Size of the continuous force given to a struck rigid body for one step. Default 3000.
  int HitForce = 3000;
  /// Most strikes one bullet processes. Default 10.
  int HitCountMax = 10;
  /// Every processed strike makes the bullet spent. Default true.
  bool DestroyWhenHit = true;
  /// Length of the look-ahead ray in flight, units. Default 40.
  float RunningRaylength = 40;
  /// Length of the first strike ray from the creation point, units. Default 20.
  float FirstRaylength = 20;
  /// Length of the straight look-ahead at launch, units; also the number of one-unit segments
  /// of the gravity prediction. Default 2000.
  float DetectorLength = 2000;
  /// Tags whose colliders are never struck or reported. Default {"Player"}.
  std::vector<std::string> IgnoreTag{"Player"};
  /// Tags whose colliders make the bullet spent when struck. Default {"scene"}.
  std::vector<std::string> DestroyerTag{"scene"};
  /// Template with a LineRenderer: when set, every strike ray is drawn for 10 s.
  Ref<SceneObject> lineRenderer;

  // ---- Run-time state, in declared order -----------------------------------------------------
  float HitDistance = 0;                    ///< read by no component
  bool hited = false;                       ///< a strike ray in flight processed a strike
  bool firsthited = false;                  ///< the first strike ray processed a strike
  bool destroyed = false;                   ///< spent: no more rays, removal scheduled
  Ref<AS_ActionPreset> actionPreset;        ///< chosen at creation, or none
  Vec3 pointShoot{0.0f};                    ///< position at launch (receivers measure shot distance from it)
  Vec3 initialPosition{0.0f};               ///< position at creation: origin of the first ray and prediction
  Vec3 initialVelocity{0.0f};               ///< forward at launch x MuzzleVelocity
  Vec3 initialDirection{0.0f, 0.0f, 1.0f};  ///< forward at launch, unit length
  std::vector<Ref<Collider>> hittedList;    ///< colliders accepted so far
  Ref<SceneObject> targetLocked;            ///< target of the gravity prediction, or none
  Vec3 targetLockedOffset{0.0f};            ///< predicted impact point minus the target's position
  float runningmMagnitude = 0;              ///< distance flown in the last physics step (0.2 when none)
  Vec3 latestPosition{0.0f};                ///< position at the end of the last physics step
  int hitcount = 0;                         ///< strikes processed so far
  bool targetdetected = false;              ///< the in-flight look-ahead has reported its target

  /// Layer mask of the strike rays: every layer but 2, 4, 26, 27 and 29 (0xD3FFFFEB).
  static constexpr int ignoreWalkThru = -738197525;
  /// Shot counter of the process: 1 at start, +5 per bullet created. Read by the follow preset.
  static inline int golicounter = 1;

  /// One accepted strike candidate of a cast.
  struct casthit {
    int index = 0;       ///< position in the cast's hit list
    float distance = 0;  ///< from initialPosition to the hit point
    std::string name;    ///< name of the struck collider's object
  };

  // ---- Operations -----------------------------------------------------------------------------
  /// True when `tag` is not in IgnoreTag.
  bool tagCheck(const std::string& tag) const;
  /// True when `tag` is in DestroyerTag.
  bool tagDestroyerCheck(const std::string& tag) const;
  /// False when `collider` was accepted before; otherwise records it and returns true.
  bool hitedCheck(Collider* collider);
  /// The strike ray (first: from the creation point along the launch direction; else back over
  /// the last step's stretch). True when it processed at least one strike.
  bool RayShoot(bool first);
  /// Look-ahead in flight: reports the first receiver ahead within RunningRaylength, once.
  void RunningDetectTarget();
  /// Straight look-ahead at launch: every receiver within DetectorLength is reported.
  void FirstDetectTarget();
  /// Gravity look-ahead at launch: walks the arc in one-unit segments and locks the first
  /// receiver met.
  void PredictionTrajectory();
  /// One segment of the prediction. The last two arguments are not read.
  bool RayPrediction(const Vec3& lastpos, const Vec3& currentpos, const Vec3& initialPos, float delta);

  void describe(Describer& d) override;
  void onCreate() override;
  void onStart() override;
  void onPhysicsStep() override;
  void onFrame() override;
  void onRemove() override;

 private:
  /// Spawns the effects of one strike and hands it to the receiver.
  void processStrike(const RayHit& hit, const Vec3& direction, bool first);
  RigidBody* body() const;
  /// The receiver of a look-ahead hit that passes the tag filters, or nullptr.
  AS_BulletHiter* lookAheadReceiver(const RayHit& hit) const;
  /// Direction of the last strike ray in flight (kept when the velocity is zero).
  Vec3 lastDirection_{0.0f, 0.0f, 1.0f};
  /// This bullet reported a target to its preset (it may have started an action).
  bool reported_ = false;
};

}  // namespace qv::game
