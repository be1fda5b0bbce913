#pragma once
/// Enemies that shoot back, and their homing bullets.
///
/// Attackers run at the player (the object tagged "Player") and, within `distanceToShoot` (a
/// whole number from 28 to 32 drawn at creation), stand and fire a copy of `bullet` from the
/// muzzle every `fireRate` seconds, the first in the frame after coming into range. Each one
/// writes the class-wide Attackers.attack every frame (the navigation walkers stop while it is
/// up) and raises GuiScript.completed once the scene's score goal is reached.
///
/// AttackersSniper (the rooftop sniper) has no frame step: the first collider to enter its
/// trigger volume (a shot that missed) sets off one burst of 21 bullets, raises the class-wide
/// AttackersSniper.escape and reports the failure 3 s later.
///
/// EnemyBullet homes on the player at `bulletSpeed`, stopping on the player rather than passing
/// it; touching the player's trigger contact deals 5 and removes the bullet.
#include "platform/core/object.h"

namespace qv::game {

/// What both kinds of attacker carry.
class AttackerBase : public Component {
 public:
  static constexpr int kRangeFrom = 28, kRangeTo = 32;
  /// The enemy's animated body ("FireGun", "RunForward").
  Ref<SceneObject> enemy;
  /// The player, found by the tag "Player" at creation.
  Ref<SceneObject> Target;
  /// Muzzle: where bullets are created and which way they face.
  Ref<SceneObject> rayCastEmitter;
  /// The EnemyBullet template.
  Ref<SceneObject> bullet;
  /// Firing now.
  bool fire = false;
  /// Seconds between shots.
  float fireRate = 1.0f;
  /// Seconds to the next shot; 0 at creation.
  float fireTimer = 0.0f;
  /// Distance to Target, units.
  float distance = 0.0f;
  /// Firing range, units.
  float distanceToShoot = 30.0f;

  void describe(Describer& d) override;

 protected:
  /// Target, range and the rest of the creation shared by both.
  void setUp();
  /// Turns `enemy` to face Target (upright: about the vertical only) and plays `clip`.
  void face(const char* clip);
  /// A copy of `bullet` at the muzzle; false (logged once) without one.
  bool shoot();
  bool warned_ = false;
};

class Attackers : public AttackerBase {
  QV_COMPONENT(Attackers)
 public:
  /// The score that completes scene `buildIndex` once an attacker sees it (0: none).
  static int scoreGoal(int buildIndex);
  void onCreate() override;
  void onFrame() override;
};

class AttackersSniper : public AttackerBase {
  QV_COMPONENT(AttackersSniper)
 public:
  static constexpr int kBurst = 21;
  static constexpr float kFailDelay = 3.0f;
  /// The burst is still to come.
  bool hitplayer = true;

  /// Raises GuiScript.failed and runs the failure handler.
  void LevelFailed();

  void describe(Describer& d) override;
  void onCreate() override;
  void onTriggerEntered(Collider* other) override;
};

class EnemyBullet : public Component {
  QV_COMPONENT(EnemyBullet)
 public:
  static constexpr int kDamage = 5;
  /// Units per second.
  float bulletSpeed = 20.0f;
  /// The player, found by the tag "Player" at creation.
  Ref<SceneObject> player;

  void describe(Describer& d) override;
  void onCreate() override;
  void onFrame() override;
  void onTriggerEntered(Collider* other) override;

 private:
  bool spent_ = false;
};

}  // namespace qv::game
