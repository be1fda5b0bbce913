// Crowds and bystanders: walking at 0.5 before the first shot, running at 2.5 from the frame
// after it; a bystander standing idle until 1.0 s after the shot, then running at 2.0.
#include "unit/actors/actors_fixture.h"

using namespace qv;
using namespace qv::game;
using qv::test::ActorsFixture;
using qv::test::flatDistance;

namespace {

class CrowdTest : public ActorsFixture {
 protected:
  /// A humanoid on a long route, as the crowd scenes place them.
  SceneObject* walker(const std::string& name, float z = 0.0f) {
    SceneObject* r = route({{0, 0, z}, {30, 0, z}, {30, 0, z + 4}, {0, 0, z + 4}}, false, name + "Route");
    BezierMover* m = follower(r, 1.0f, name);
    humanoid("Body", Vec3(0.0f), &m->transform());
    m->object()->add<Gait>()->choosesClip = false;
    return m->object();
  }
  AnimationPlayer* anim(SceneObject* o) { return findAnimationPlayer(o); }
};

TEST_F(CrowdTest, WalksAtHalfAUnitUntilTheShotThenRunsAtTwoAndAHalf) {
  SceneObject* people = walker("People");
  object("CrowdScript")->add<Crowd>()->crowds = people;
  BezierMover* m = people->get<BezierMover>();
  frames(50);
  EXPECT_FLOAT_EQ(m->speed, 0.5f);
  EXPECT_TRUE(anim(people)->isPlaying("walk"));
  EXPECT_FALSE(anim(people)->isPlaying("run"));
  const float walkTime = anim(people)->state("walk")->time();
  frames(1);
  EXPECT_GT(anim(people)->state("walk")->time(), walkTime) << "the playing clip continues";

  shared().Gun.shot = true;
  frames(1);
  EXPECT_FLOAT_EQ(m->speed, 2.5f);
  EXPECT_TRUE(anim(people)->isPlaying("run"));
  Vec3 before = people->transform().position();
  frames(1);
  EXPECT_NEAR(distance(people->transform().position(), before), 2.5f * 0.02f, 2e-3f);

  shared().Gun.shot = false;  // a new mission lowers the flag: back to walking
  frames(1);
  EXPECT_FLOAT_EQ(m->speed, 0.5f);
  EXPECT_TRUE(anim(people)->isPlaying("walk"));
}

TEST_F(CrowdTest, BystanderStandsIdleUntilOneSecondAfterTheShot) {
  SceneObject* person = walker("Bystander");
  created<AiChanger>("Changer", [&](AiChanger* c) { c->People = person; });
  BezierMover* m = person->get<BezierMover>();
  EXPECT_FALSE(m->enabled());
  EXPECT_TRUE(anim(person)->isPlaying("idle"));
  const Vec3 stand = person->transform().position();
  frames(100);
  EXPECT_LT(distance(person->transform().position(), stand), 1e-5f) << "no shot, no move";

  shared().Gun.shot = true;
  int startedAt = -1;
  for (int f = 1; f <= 80 && startedAt < 0; ++f) {
    frames(1);
    if (m->enabled()) startedAt = f;
  }
  // 1.0 s of frames of 0.02 s: the 50th or, by rounding of the sum, the 51st.
  EXPECT_GE(startedAt, 50);
  EXPECT_LE(startedAt, 51);
  EXPECT_FLOAT_EQ(m->speed, 2.0f);
  EXPECT_TRUE(anim(person)->isPlaying("run"));
  frames(50);
  EXPECT_NEAR(flatDistance(person->transform().position(), stand), 2.0f, 0.1f);
}

TEST_F(CrowdTest, BystanderRemovedWhileWaitingIsLeftAlone) {
  SceneObject* person = walker("Bystander");
  created<AiChanger>("Changer", [&](AiChanger* c) { c->People = person; });
  shared().Gun.shot = true;
  frames(10);
  scene().remove(person);
  LogCapture log;
  frames(80);
  EXPECT_EQ(log.warnings(), 0);
}

}  // namespace
