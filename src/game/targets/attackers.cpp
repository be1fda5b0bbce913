#include "game/targets/attackers.h"

#include "game/actors/gait.h"
#include "game/actors/mover.h"
#include "game/shared_state.h"
#include "game/targets/player_health.h"
#include "platform/anim/animation.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"

namespace qv::game {

// ---- Both attackers ------------------------------------------------------------------------

void AttackerBase::describe(Describer& d) {
  Component::describe(d);
  d.field("enemy", enemy);
  d.field("Target", Target);
  d.field("rayCastEmitter", rayCastEmitter);
  d.field("bullet", bullet);
  d.field("fire", fire);
  d.field("fireRate", fireRate);
  d.field("fireTimer", fireTimer);
  d.field("distance", distance);
  d.field("distanceToShoot", distanceToShoot);
}

void AttackerBase::setUp() {
  Target = scene().firstTagged("Player");
  if (!Target) logWarning(typeName(), " '", object()->name(), "': no object tagged \"Player\" to attack");
  distanceToShoot = float(random().range(kRangeFrom, kRangeTo + 1));
}

void AttackerBase::face(const char* clip) {
  if (!enemy) return;
  if (Target) {
    Transform& body = enemy->transform();
    Vec3 to = Target->transform().position() - body.position();
    to.y = 0.0f;  // the body stays upright whatever the player's height
    if (glm::dot(to, to) > 1e-8f) body.setRotation(lookRotation(glm::normalize(to), kUp));
  }
  if (AnimationPlayer* anim = findAnimationPlayer(enemy.get())) anim->play(clip);
}

bool AttackerBase::shoot() {
  if (!bullet || !rayCastEmitter) {
    if (!warned_)
      logWarning(typeName(), " '", object()->name(), "': no ", !bullet ? "bullet template" : "rayCastEmitter",
                 "; it cannot fire");
    warned_ = true;
    return false;
  }
  const Transform& muzzle = rayCastEmitter->transform();
  return scene().spawn(bullet.get(), muzzle.position(), muzzle.rotation()) != nullptr;
}

// ---- Attackers -----------------------------------------------------------------------------

int Attackers::scoreGoal(int buildIndex) {
  switch (buildIndex) {
    case 9:
    case 14:
    case 18:
      return 100;
    case 11:
      return 30;
    case 12:
      return 200;
    default:
      return 0;
  }
}

void Attackers::onCreate() {
  // The squad of scene 11 holds its ground.
  if (scene().buildIndex() == 11 && enemy)
    if (auto* m = enemy->get<Mover>()) m->setEnabled(false);
  shared().Attackers.attack = false;
  setUp();
}

void Attackers::onFrame() {
  const float dt = clocks().frameTime;
  if (!Target) return;
  distance = glm::distance(Target->transform().position(), transform().position());
  if (fire) {
    if (fireTimer >= 0.0f) fireTimer -= dt;
    if (fireTimer <= 0.0f) {
      fireTimer = fireRate;
      shoot();
    }
  }
  const bool inRange = distance <= distanceToShoot;
  shared().Attackers.attack = inRange;
  if (inRange) {
    face("FireGun");
    fire = true;
  } else {
    fire = false;
    face("RunForward");
  }
  if (int goal = scoreGoal(scene().buildIndex()); goal > 0 && shared().General.score >= goal)
    shared().GuiScript.completed = true;
}

// ---- AttackersSniper -----------------------------------------------------------------------

void AttackersSniper::describe(Describer& d) {
  AttackerBase::describe(d);
  d.field("hitplayer", hitplayer);
  d.method("LevelFailed", &AttackersSniper::LevelFailed);
}

void AttackersSniper::onCreate() {
  shared().AttackersSniper.Instance = this;
  hitplayer = true;
  shared().AttackersSniper.attack = false;
  setUp();
}

void AttackersSniper::onTriggerEntered(Collider* other) {
  if (other && other->object()->hasTag("NotHit")) logInfo("NOT HIT");
  fire = true;
  if (hitplayer) {
    hitplayer = false;
    if (Target) distance = glm::distance(Target->transform().position(), transform().position());
    for (int n = 0; n < kBurst; ++n) shoot();
    shared().AttackersSniper.escape = true;
    callLater("LevelFailed", kFailDelay);
  }
  const bool inRange = distance <= distanceToShoot;
  shared().AttackersSniper.attack = inRange;
  if (inRange) {
    face("FireGun");
    fire = true;
  }
}

void AttackersSniper::LevelFailed() {
  shared().GuiScript.failed = true;
  if (auto* gui = shared().GuiScript.Instance.get())
    gui->FailFuction();
  else
    logWarning("AttackersSniper: no GuiScript in the scene; the failure is not handled");
}

// ---- EnemyBullet ---------------------------------------------------------------------------

void EnemyBullet::describe(Describer& d) {
  Component::describe(d);
  d.field("bulletSpeed", bulletSpeed);
  d.field("player", player);
}

void EnemyBullet::onCreate() {
  shared().EnemyBullet.bulletHit = false;
  player = scene().firstTagged("Player");
}

void EnemyBullet::onFrame() {
  if (!player) return;  // keeps still until removed by other means
  Transform& tr = transform();
  const Vec3 from = tr.position(), to = player->transform().position();
  const Vec3 gap = to - from;
  const float len = length(gap), step = bulletSpeed * clocks().frameTime;
  tr.setPosition(len <= step ? to : from + gap * (step / len));
}

void EnemyBullet::onTriggerEntered(Collider* other) {
  if (spent_ || !other || !other->object()->hasTag("Player")) return;
  SceneObject* hit = other->object();
  PlayerHealth* health = hit->get<PlayerHealth>();
  if (!health) health = hit->findAbove<PlayerHealth>();
  if (health)
    health->ApplyDamage(kDamage);
  else
    logWarning("EnemyBullet: '", hit->name(), "' is tagged \"Player\" but has no PlayerHealth");
  shared().EnemyBullet.bulletHit = true;
  spent_ = true;
  scene().remove(object());
}

}  // namespace qv::game
