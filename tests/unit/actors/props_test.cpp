// Props and the opening of a scene: a turning prop keeps its tilt, a rotor turns by physics
// steps, the fly-in hands over to the player, the view faces its target, the touch controls
// wait half a second.
#include "unit/actors/actors_fixture.h"

using namespace qv;
using namespace qv::game;
using qv::test::ActorsFixture;
using qv::test::flatDistance;

namespace {

class PropsTest : public ActorsFixture {};

TEST_F(PropsTest, RotateTurnsAHundredDegreesASecondKeepingAThirtyDegreeTilt) {
  SceneObject* prop = object("Sign");
  prop->transform().setEuler(Vec3(30, 0, 0));
  prop->add<Rotate>();
  frames(50);
  // Still tilted 30 degrees from the vertical, turned 100 degrees about it.
  EXPECT_NEAR(angleBetween(prop->transform().up(), kUp), 30.0f, 0.05f);
  Quat expected = quatFromEuler(Vec3(30, 100, 0));
  EXPECT_LT(angleBetween(prop->transform().rotation(), expected), 0.1f);
}

TEST_F(PropsTest, RotorTurnsTwentyDegreesEachPhysicsStep) {
  SceneObject* rotor = object("Rotor");
  rotor->add<Rotate_helicoptor>();
  engine.clocks().physicsStep = 0.01f;  // two steps a frame of 0.02 s
  frames(1);
  Quat q = rotor->transform().rotation();
  frames(1);
  EXPECT_NEAR(angleBetween(q, rotor->transform().rotation()), 40.0f, 0.05f);
  EXPECT_LT(angleBetween(rotor->transform().forward(), kForward), 1e-2f) << "about its own z";
}

TEST_F(PropsTest, FlyInFromSixtyUnitsHandsOverAfterAboutFivePointNineSeconds) {
  SceneObject* player = object("Player", Vec3(0, 1, 0));
  SceneObject* gun = object("Gun", Vec3(0.0f), &player->transform());
  SceneObject* c1 = object("Canvas1");
  SceneObject* c2 = object("Canvas2");
  SceneObject* look = object("Square", Vec3(0, 0, 30));
  CameraMover* fly = created<CameraMover>(
      "FlyIn",
      [&](CameraMover* m) {
        m->player = player;
        m->playergun = gun;
        m->canvas1 = c1;
        m->canvas2 = c2;
        m->target = look;
        m->cameraa = m->object();
      },
      Vec3(0, 1, -60));
  EXPECT_FALSE(player->selfActive());
  EXPECT_FALSE(c1->selfActive());
  int handedAt = -1;
  for (int f = 1; f <= 400 && handedAt < 0; ++f) {
    frames(1);
    if (f == 100) {
      EXPECT_NEAR(fly->distance, 60.0f - 12.0f * 2.0f, 0.05f);
      EXPECT_GT(fly->transform().forward().z, 0.99f) << "looks at the target";
    }
    if (!fly->object()->selfActive()) handedAt = f;
  }
  // 59 units at 12 a second: 4.92 s.
  EXPECT_NEAR(handedAt * frameTime(), 59.0f / 12.0f, 0.03f);
  for (SceneObject* o : {player, gun, c1, c2}) EXPECT_TRUE(o->selfActive()) << o->name();
}

TEST_F(PropsTest, PlayerViewFacesItsTargetAtCreation) {
  SceneObject* t = object("Tower", Vec3(10, 0, 10));
  PlayerView* v = created<PlayerView>("View", [&](PlayerView* p) { p->Target = t; });
  EXPECT_LT(angleBetween(v->transform().forward(), glm::normalize(Vec3(10, 0, 10))), 0.01f);
}

TEST_F(PropsTest, TouchControlsShowHalfASecondAfterTheStart) {
  SceneObject* touch = object("Touch");
  touch->setActive(false);
  engine.clocks().timeScale = 0.3f;
  created<TouchGuiDelay>("Delay", [&](TouchGuiDelay* d) { d->touchSystem = touch; });
  EXPECT_FLOAT_EQ(engine.clocks().timeScale, 1.0f);
  frames(24);
  EXPECT_FALSE(touch->selfActive());
  frames(2);
  EXPECT_TRUE(touch->selfActive());
}

}  // namespace
