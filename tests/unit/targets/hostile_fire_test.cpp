// Hostile fire: the player's health under homing enemy bullets (and survival's health gift),
// the camera shake of a hit, attackers firing by range with their scene goals, the rooftop
// sniper's single burst, and the enemy that dies from bullet contact.
#include "game/mission/general.h"
#include "game/mission/register.h"
#include "game/targets/attackers.h"
#include "game/targets/enemy_health.h"
#include "game/targets/player_health.h"
#include "unit/actors/actors_fixture.h"

using namespace qv;
using namespace qv::game;
using qv::test::ActorsFixture;
using qv::test::CountingOutcome;

namespace {

class HostileFireTest : public ActorsFixture {
 protected:
  // The mission types are registered before any test creates one of them.
  HostileFireTest() {
    registerMissionTypes();
    gui = outcome();
  }
  /// The player as the rig has it: tagged "Player", a character controller, PlayerHealth, and
  /// a view camera under a shaking head.
  PlayerHealth* player(const Vec3& at = Vec3(0, 1, 0)) {
    SceneObject* head = nullptr;
    PlayerHealth* ph = created<PlayerHealth>(
        "Player",
        [&](PlayerHealth* h) {
          SceneObject* p = h->object();
          p->setTag("Player");
          p->add<CharacterController>();
          // The camera hangs under the head and the head under the player, so the shake can be
          // read from the camera's local position, whatever the player does.
          head = scene().createObject("Head", &p->transform());
          auto* shake = head->add<CameraSHake>();
          shake->camera1 = scene().createObject("FPSCamera", &head->transform());
          // The amount is the largest offset of the camera in units; the decrease factor is how
          // much shake time is used up per second.
          shake->shakeamount = 0.1f;
          shake->decreasefactor = 1.0f;
          h->shaker = head;
        },
        at);
    return ph;
  }
  SceneObject* bulletTemplate(float speed = 30.0f) {
    return makeTemplate("EnemyBullet", [&](SceneObject* t) {
      // A trigger volume: the bullet reports contact without pushing what it touches.
      auto* c = t->add<SphereCollider>();
      c->radius = 0.1f;
      c->isTrigger = true;
      t->add<EnemyBullet>()->bulletSpeed = speed;
    });
  }
  int bullets() { return int(scene().all<EnemyBullet>().size()); }
  // Health is kept in the shared state, not in the component, so tests can also set it there
  // directly.
  float health() { return shared().PlayerHealth.health; }

  CountingOutcome* gui = nullptr;
};

// Bullets of 5 flying home: health falls by 5 each; at 0 the failure is reported, and again on
// every further hit.
struct Volley {
  const char* name;
  int count;
  float health;
  // Counts reports, not deaths: with 22 bullets, numbers 20, 21 and 22 each find health at 0 or
  // below, which makes 3.
  int failures;
};
void PrintTo(const Volley& c, std::ostream* os) {
  *os << c.name;
}
class HostileVolley : public HostileFireTest, public ::testing::WithParamInterface<Volley> {};

TEST_P(HostileVolley, EachBulletTakesFiveAndZeroFails) {
  const Volley& c = GetParam();
  player();
  EXPECT_FLOAT_EQ(health(), 100.0f);
  SceneObject* t = bulletTemplate();
  // The starts are spread over five columns from -2 to 2 and one unit further back each time, so
  // the bullets arrive one after another instead of in one step.
  for (int i = 0; i < c.count; ++i)
    scene().spawn(t, Vec3(float(i % 5) - 2, 1, 20.0f + float(i)), Quat(1, 0, 0, 0));
  EXPECT_FALSE(shared().EnemyBullet.bulletHit);
  // 3 s at 30 units a second covers 90 units; the last of 22 bullets starts about 41 away.
  frames(150);
  EXPECT_EQ(bullets(), 0) << "every bullet stopped on the player and went";
  EXPECT_TRUE(shared().EnemyBullet.bulletHit);
  // Health is not held at zero: 22 bullets give 100 - 110 = -10.
  EXPECT_FLOAT_EQ(health(), c.health);
  EXPECT_EQ(shared().GuiScript.failed, c.failures > 0);
  EXPECT_EQ(gui->fails, c.failures);
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileVolley,
                         ::testing::Values(Volley{"NineteenLeaveFive", 19, 5.0f, 0},
                                           Volley{"TwentyBringExactlyZero", 20, 0.0f, 1},
                                           Volley{"TwentyTwoReportAgain", 22, -10.0f, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostileFireTest, SurvivalGiftRaisesSeventyToNinetyFiveAndAHitTakesItToNinety) {
  scene().setIdentity(1, "survival", "");
  player();
  object("General")->add<General>();
  // Set after the player is created, since creation fills health to 100.
  shared().PlayerHealth.health = 70;
  // One frame with the score still at 0, so that General sees the score change to 100 in the next
  // one and gives its 25.
  frames(1);
  shared().General.score = 100;
  frames(1);
  EXPECT_FLOAT_EQ(health(), 95.0f);
  scene().spawn(bulletTemplate(), Vec3(0, 1, 10), Quat(1, 0, 0, 0));
  frames(60);
  EXPECT_FLOAT_EQ(health(), 90.0f);
}

TEST_F(HostileFireTest, AHitShakesTheViewWithinItsRadiusThenItStops) {
  PlayerHealth* ph = player();
  auto* shake = ph->shaker->get<CameraSHake>();
  Transform& cam = shake->camera1->transform();
  ph->ApplyDamage(5);
  // 0.02 is exactly one frame's time, which is why the shake is over within two frames.
  EXPECT_FLOAT_EQ(shake->shake, 0.02f);
  frames(1);
  EXPECT_GT(length(cam.localPosition()), 0.0f);
  EXPECT_LE(length(cam.localPosition()), 0.1f + 1e-6f);
  frames(1);  // 0.02 s of shake at a decrease of 1 a second: done
  // The camera is not put back to zero when the shake ends, so the test compares with this last
  // offset and not with the origin.
  const Vec3 last = cam.localPosition();
  frames(10);
  EXPECT_EQ(shake->shake, 0.0f);
  EXPECT_EQ(cam.localPosition(), last) << "keeps the last offset";
}

TEST_F(HostileFireTest, AnEnemyBulletStopsOnThePlayerRatherThanPassingIt) {
  SceneObject* p = object("Player", Vec3(3, 1, 0));
  p->setTag("Player");  // no volume: nothing removes the bullet
  SceneObject* b = scene().spawn(bulletTemplate(100.0f), Vec3(3, 1, 30), Quat(1, 0, 0, 0));
  // 100 units a second is 2 a frame, so 30 units take 15 frames; the sixteenth would carry the
  // bullet past the player if the step were not cut to the remaining distance.
  frames(16);  // 2 units a frame: 15 frames to arrive
  EXPECT_LT(distance(b->transform().position(), Vec3(3, 1, 0)), 1e-4f);
  // The move of 1 is less than the bullet's step of 2, so a single frame is enough to catch up.
  p->transform().setPosition(Vec3(3, 1, -1));
  frames(1);
  EXPECT_LT(distance(b->transform().position(), Vec3(3, 1, -1)), 1e-4f) << "homes on where the player is now";
}

class AttackersTest : public HostileFireTest {
 protected:
  Attackers* attacker(const Vec3& at, float range, SceneObject* bulletT) {
    SceneObject* body = humanoid("Body", at);
    Attackers* a = created<Attackers>(
        "Attacker",
        [&](Attackers* c) {
          c->enemy = body;
          c->bullet = bulletT;
          // The muzzle sits 1.4 above the attacker's position; it is a separate object, so it does
          // not follow if the body moves.
          c->rayCastEmitter = object("Muzzle", at + Vec3(0, 1.4f, 0));
          c->fireRate = 0.5f;
        },
        at);
    // Creation picks a range between 28 and 32. It is checked here and then overwritten, because
    // the tests need an exact distance on either side of the limit.
    EXPECT_GE(a->distanceToShoot, 28.0f);
    EXPECT_LE(a->distanceToShoot, 32.0f);
    a->distanceToShoot = range;
    return a;
  }
};

// Firing range: at exactly the range it stands and fires (the first bullet the frame after it
// comes in range, then one every fireRate); a hundredth further it runs.
struct RangeCase {
  const char* name;
  float distance;
  bool fires;
};
void PrintTo(const RangeCase& c, std::ostream* os) {
  *os << c.name;
}
class AttackersRange : public AttackersTest, public ::testing::WithParamInterface<RangeCase> {};

// The player has no volume and the bullets fly at only 1 unit a second, so none is removed during
// the test and the number in the scene equals the number fired.
TEST_P(AttackersRange, FiresWithinRangeAndRunsOutsideIt) {
  const RangeCase& c = GetParam();
  SceneObject* p = object("Player", Vec3(0, 0, 0));  // no volume: bullets pile up on it
  p->setTag("Player");
  Attackers* a = attacker(Vec3(0, 0, c.distance), 30.0f, bulletTemplate(1.0f));
  frames(1);
  EXPECT_FLOAT_EQ(a->distance, c.distance);
  EXPECT_EQ(shared().Attackers.attack, c.fires);
  EXPECT_EQ(a->fire, c.fires);
  AnimationPlayer* anim = findAnimationPlayer(a->enemy.get());
  EXPECT_TRUE(anim->isPlaying(c.fires ? "FireGun" : "RunForward"));
  // The player is at the origin and the attacker on the positive z axis, so facing the player
  // means looking along -z.
  EXPECT_LT(a->enemy->transform().forward().z, -0.99f) << "faces the player, upright";
  EXPECT_EQ(bullets(), 0);
  frames(1);
  EXPECT_EQ(bullets(), c.fires ? 1 : 0) << "the first bullet in the following frame";
  // The first bullet came in frame 2; 50 more frames are 1 s, room for two further shots at 0.5 s,
  // which makes 3.
  frames(50);  // 1 s more at a rate of 0.5 s
  EXPECT_EQ(bullets(), c.fires ? 3 : 0);
}

INSTANTIATE_TEST_SUITE_P(Attackers, AttackersRange,
                         ::testing::Values(RangeCase{"AtThirty", 30.0f, true},
                                           RangeCase{"AtThirtyPointZeroOne", 30.01f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The scene goals an attacker raises GuiScript.completed for.
struct GoalCase {
  int buildIndex;
  int score;
  bool completes;
};
void PrintTo(const GoalCase& c, std::ostream* os) {
  *os << "scene " << c.buildIndex << " score " << c.score;
}
class AttackersGoal : public AttackersTest, public ::testing::WithParamInterface<GoalCase> {};

TEST_P(AttackersGoal, RaisesCompletedAtTheScenesScore) {
  const GoalCase& c = GetParam();
  scene().setIdentity(c.buildIndex, "test", "");
  object("Player", Vec3(0.0f))->setTag("Player");
  // At 50 units with a range of 30 the attacker never fires, so only the score can raise the goal.
  attacker(Vec3(0, 0, 50), 30.0f, bulletTemplate());
  // Set after creation and before the one frame, so the goal is raised by the attacker's update.
  shared().General.score = c.score;
  frames(1);
  EXPECT_EQ(shared().GuiScript.completed, c.completes);
}

INSTANTIATE_TEST_SUITE_P(
    Attackers, AttackersGoal,
    ::testing::Values(GoalCase{9, 100, true}, GoalCase{9, 90, false}, GoalCase{14, 100, true},
                      GoalCase{18, 100, true}, GoalCase{11, 30, true}, GoalCase{11, 20, false},
                      GoalCase{12, 190, false}, GoalCase{12, 200, true}, GoalCase{3, 1000, false}),
    [](const ::testing::TestParamInfo<GoalCase>& info) {
      // Scene and score together, since scenes 9, 11 and 12 occur more than once and test names
      // must be unique.
      return "Scene" + std::to_string(info.param.buildIndex) + "Score" + std::to_string(info.param.score);
    });

TEST_F(AttackersTest, TheSquadOfSceneElevenHoldsItsGround) {
  scene().setIdentity(11, "test", "");
  object("Player", Vec3(0.0f))->setTag("Player");
  SceneObject* body = humanoid("Body", Vec3(0, 0, 50));
  auto* mover = body->add<Mover>();
  created<Attackers>("Attacker", [&](Attackers* c) { c->enemy = body; });
  // No frame has run, so the mover was switched off while the attacker was being created.
  EXPECT_FALSE(mover->enabled());
}

class SniperTest : public HostileFireTest {
 protected:
  AttackersSniper* sniper(const Vec3& at) {
    return created<AttackersSniper>(
        "Sniper",
        [&](AttackersSniper* s) {
          // A trigger box reaching 3 units each way from the sniper; contact with it is what sets
          // off the burst.
          auto* v = s->object()->add<BoxCollider>();
          v->size = Vec3(6, 6, 6);
          v->isTrigger = true;
          s->enemy = humanoid("SniperBody", at);
          // At 1 unit a second the bullets stay far from the player for the whole test, so they
          // can be counted and cause no failure of their own.
          s->bullet = bulletTemplate(1.0f);
          s->rayCastEmitter = object("Muzzle", at + Vec3(0, 1.4f, 0));
        },
        at);
  }
  /// A solid collider flown into the sniper's volume.
  SceneObject* shotInto(const Vec3& at, const std::string& tag) {
    // Starts 20 units out and spends a frame there, so the later jump is a new contact. The
    // contact itself is found in the next frame, which the caller has to run.
    SceneObject* o = object("Shot", at + Vec3(0, 0, -20));
    o->setTag(tag);
    o->add<SphereCollider>()->radius = 0.1f;
    frames(1);
    o->transform().setPosition(at);
    return o;
  }
};

TEST_F(SniperTest, TheFirstContactFiresOneBurstAndFailsThreeSecondsLater) {
  object("Player", Vec3(0, 1, 0))->setTag("Player");
  AttackersSniper* s = sniper(Vec3(0, 10, 25));
  EXPECT_EQ(shared().AttackersSniper.Instance.get(), s);
  shotInto(Vec3(0, 10, 25), "Bullet");
  frames(1);
  // The whole burst leaves in the frame of the contact.
  EXPECT_EQ(bullets(), 21);
  EXPECT_TRUE(shared().AttackersSniper.escape);
  EXPECT_FALSE(s->hitplayer);
  EXPECT_TRUE(shared().AttackersSniper.attack) << "27 units: within 28 to 32";
  EXPECT_TRUE(findAnimationPlayer(s->enemy.get())->isPlaying("FireGun"));

  LogCapture log;
  // The second shot lands half a unit beside the first, well inside the box, with another tag: the
  // contact is noticed and logged but starts nothing.
  shotInto(Vec3(0.5f, 10, 25), "NotHit");
  frames(1);
  EXPECT_TRUE(log.contains("NOT HIT"));
  EXPECT_EQ(bullets(), 21) << "no second burst";

  // With the two frames of the second shot this makes 142 frames, 2.84 s; the ten that follow
  // bring it to 3.04 s, so the failure falls between.
  frames(140);  // just under 3 s since the burst
  EXPECT_EQ(gui->fails, 0);
  frames(10);
  EXPECT_EQ(gui->fails, 1);
  EXPECT_TRUE(shared().GuiScript.failed);
}

TEST_F(HostileFireTest, EnemyHealthDiesOnTheFirstBulletContactOnce) {
  EnemyHealth* e = created<EnemyHealth>("Enemy", [](EnemyHealth* h) {
    auto* v = h->object()->add<BoxCollider>();
    v->isTrigger = true;
    v->size = Vec3(1, 2, 1);
  });
  SceneObject* enemy = e->object();
  std::vector<SceneObject*> shots;
  // Both start outside the box, 0.2 apart, and are moved in together, so the second contact
  // reaches an enemy that is already dying. A counter of 2 would mean the death was handled twice.
  for (int i = 0; i < 2; ++i) {  // two bullets arrive in the same step
    SceneObject* b = object("Bullet" + std::to_string(i), Vec3(float(i) * 0.2f, 0, -10));
    b->setTag("Bullet");
    b->add<SphereCollider>()->radius = 0.05f;
    shots.push_back(b);
  }
  // A frame spent outside makes the move below count as entering.
  frames(1);
  for (SceneObject* b : shots) b->transform().setPosition(b->transform().position() + Vec3(0, 0, 10));
  frames(2);
  EXPECT_EQ(shared().EnemyHealth.counter, 1);
  EXPECT_TRUE(shared().EnemyHealth.dead);
  EXPECT_EQ(scene().find("Enemy"), nullptr);
  (void)enemy;
}

}  // namespace
