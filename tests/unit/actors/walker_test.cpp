// Walkers walk: the shipped humanoid on a route or on the navigation mesh plays its walk or run
// clip in step with its ground speed, so a planted sole stays where it was put down; it stays
// upright, faces where it goes and idles when it stops. Navigation walkers go to the object
// tagged "destination" and stand while an attacker is in range.
#include "unit/actors/actors_fixture.h"

using namespace qv;
using namespace qv::game;
using qv::test::ActorsFixture;
using qv::test::flatDistance;

namespace {

class WalkerTest : public ActorsFixture {
 protected:
  explicit WalkerTest(float navStepRate = 0.0f) : ActorsFixture(navStepRate) {}
  /// The sole of a lower leg: the bottom centre of its foot box, in world units.
  static Vec3 sole(SceneObject* body, const char* side) {
    Transform* shin = body->transform().find(std::string("Hips/UpperLeg.") + side + "/LowerLeg." + side);
    return shin ? shin->toWorldPoint(Vec3(0, -0.5f, 0.05f)) : Vec3(0.0f);
  }
  /// Watches both soles over `count` frames: how far planted soles (within 5 mm of the ground)
  /// moved over the ground against how far the body went, the lowest sole and the most the body
  /// leaned from upright.
  struct Watch {
    float slid = 0, travelled = 0, lowest = 1e9f, lean = 0;
    int planted = 0;
    float slipRatio() const { return travelled > 0 ? slid / travelled : slid; }
  };
  Watch watch(SceneObject* body, int count) {
    Watch w;
    Vec3 prev[2] = {sole(body, "L"), sole(body, "R")};
    Vec3 at = body->transform().position();
    for (int f = 0; f < count; ++f) {
      frames(1);
      int k = 0;
      for (const char* side : {"L", "R"}) {
        Vec3 now = sole(body, side);
        w.lowest = std::min(w.lowest, now.y);
        if (now.y < 0.005f && prev[k].y < 0.005f) {
          w.slid += flatDistance(now, prev[k]);
          ++w.planted;
        }
        prev[k++] = now;
      }
      w.travelled += flatDistance(body->transform().position(), at);
      at = body->transform().position();
      w.lean = std::max(w.lean, angleBetween(body->transform().up(), kUp));
    }
    return w;
  }
};

// The speeds the game gives its walkers, each with the clip it shows.
struct Pace {
  const char* name;
  float speed;
  const char* clip;
};
void PrintTo(const Pace& c, std::ostream* os) {
  *os << c.name;
}
class WalkerPace : public WalkerTest, public ::testing::WithParamInterface<Pace> {};

TEST_P(WalkerPace, RouteWalkerKeepsItsPlantedSoleStillAndStaysUpright) {
  const Pace& c = GetParam();
  SceneObject* r = route({{0, 0, 0}, {0, 0, 60}, {4, 0, 60}, {4, 0, 0}});
  BezierMover* m = follower(r, c.speed, "Walker");
  SceneObject* body = humanoid("Body", Vec3(0.0f), &m->transform());
  m->object()->add<Gait>();
  frames(60);  // up to pace, clip chosen
  AnimationPlayer* anim = findAnimationPlayer(body);
  EXPECT_TRUE(anim->isPlaying(c.clip));
  Watch w = watch(body, 150);
  EXPECT_GT(w.planted, 80) << "feet touch the ground";
  // Planted soles stay put: they slide a few per cent of the distance walked at most (the
  // frames in which a foot lands or lifts).
  EXPECT_LT(w.slipRatio(), 0.05f) << "sliding feet";
  EXPECT_GT(w.lowest, -0.01f) << "a sole sank into the ground";
  EXPECT_LT(w.lean, 1.0f) << "the body leaned";
  // It looks where it goes: along +z on the first side.
  EXPECT_GT(m->transform().forward().z, 0.99f);
}

INSTANTIATE_TEST_SUITE_P(Walker, WalkerPace,
                         ::testing::Values(Pace{"CrowdWalk", 0.5f, "walk"}, Pace{"OwnPaceWalk", 1.2f, "walk"},
                                           Pace{"BystanderRun", 2.0f, "run"}, Pace{"CrowdRun", 2.5f, "run"},
                                           Pace{"NavigationPace", 3.5f, "run"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WalkerTest, RouteWalkerIdlesWhenItsSpeedGoesToZero) {
  BezierMover* m = follower(route({{0, 0, 0}, {0, 0, 60}, {4, 0, 60}, {4, 0, 0}}), 1.2f, "Walker");
  SceneObject* body = humanoid("Body", Vec3(0.0f), &m->transform());
  m->object()->add<Gait>();
  frames(50);
  m->speed = 0.0f;
  frames(40);
  AnimationPlayer* anim = findAnimationPlayer(body);
  EXPECT_TRUE(anim->isPlaying("idle"));
  EXPECT_FALSE(anim->isPlaying("walk"));
  Watch w = watch(body, 50);
  EXPECT_LT(w.slid, 1e-3f);
  EXPECT_GT(w.planted, 90) << "both feet down";
  EXPECT_GT(w.lowest, -0.01f);
}

class NavWalkerTest : public WalkerTest {
 protected:
  explicit NavWalkerTest(float navStepRate = 0.0f) : WalkerTest(navStepRate) {}
  SceneObject* navWalker(const Vec3& at) {
    SceneObject* go = scene().createObjectInactive("NavWalker");
    go->transform().setPosition(at);
    go->add<NavAgent>()->speed = 3.5f;
    go->add<Mover>();
    go->add<Gait>();
    scene().activateBuiltTree(go);
    humanoid("Body", at, &go->transform());
    return go;
  }
  SceneObject* destination(const Vec3& at) {
    SceneObject* d = object("Goal", at);
    d->setTag("destination");
    return d;
  }
};

TEST_F(NavWalkerTest, WalksToTheDestinationFacingItAndIdlesThere) {
  ground();
  destination(Vec3(0, 0, 20));
  SceneObject* w = navWalker(Vec3(0, 0, -10));
  SceneObject* body = w->transform().child(0)->object();
  frames(100);
  AnimationPlayer* anim = findAnimationPlayer(body);
  EXPECT_TRUE(anim->isPlaying("run")) << "3.5 units a second is a run";
  EXPECT_GT(w->transform().forward().z, 0.9f) << "faces where it goes";
  Watch mid = watch(body, 50);
  EXPECT_LT(mid.slipRatio(), 0.08f) << "sliding feet";
  EXPECT_LT(mid.lean, 1.0f);
  frames(600);
  EXPECT_LT(flatDistance(w->transform().position(), Vec3(0, 0, 20)), 0.5f);
  EXPECT_TRUE(anim->isPlaying("idle"));
}

TEST_F(NavWalkerTest, NeverMovesWhileAnAttackerIsInRange) {
  ground();
  destination(Vec3(0, 0, 20));
  shared().Attackers.attack = true;
  SceneObject* w = navWalker(Vec3(0, 0, -10));
  frames(200);
  EXPECT_LT(flatDistance(w->transform().position(), Vec3(0, 0, -10)), 1e-3f);
  EXPECT_FALSE(w->get<NavAgent>()->enabled());
  shared().Attackers.attack = false;  // out of range again: it sets off
  frames(100);
  EXPECT_GT(w->transform().position().z, -8.0f);
}

TEST_F(NavWalkerTest, WithoutADestinationItStaysWithOneLogLine) {
  ground();
  LogCapture log;
  SceneObject* w = navWalker(Vec3(2, 0, 2));
  frames(100);
  EXPECT_LT(flatDistance(w->transform().position(), Vec3(2, 0, 2)), 0.05f);
  EXPECT_EQ(log.warnings(), 1);
}

TEST_F(NavWalkerTest, RandomNavSphereLandsOnTheMeshWithinTheRadius) {
  ground(40.0f);
  for (int i = 0; i < 20; ++i) {
    Vec3 p = Characters_AI::RandomNavSphere(Vec3(5, 0, 5), 6.0f, -1);
    EXPECT_LT(distance(p, Vec3(5, 0, 5)), 2.0f * 6.0f);
    EXPECT_NEAR(p.y, 0.0f, 0.3f);
  }
  // Far from any mesh: the origin itself.
  EXPECT_EQ(Characters_AI::RandomNavSphere(Vec3(500, 0, 500), 3.0f, -1), Vec3(500, 0, 500));
}

// The crowd stepped 30 times a second under 50 frames a second: the walkers still move every
// frame at an even pace (placed between their last two steps), keep their feet planted and
// arrive.
class FixedRateNavTest : public NavWalkerTest {
 protected:
  FixedRateNavTest() : NavWalkerTest(30.0f) {}
};

TEST_F(FixedRateNavTest, WalkersMoveEveryFrameBetweenCrowdSteps) {
  ground();
  destination(Vec3(0, 0, 20));
  SceneObject* w = navWalker(Vec3(0, 0, -10));
  SceneObject* body = w->transform().child(0)->object();
  frames(60);  // up to speed
  float least = 1e9f, most = 0.0f;
  Vec3 last = w->transform().position();
  for (int f = 0; f < 60; ++f) {
    frames(1);
    const float d = flatDistance(w->transform().position(), last);
    least = std::min(least, d);
    most = std::max(most, d);
    last = w->transform().position();
  }
  EXPECT_GT(least, 0.6f * 3.5f * frameTime()) << "a frame without a step still moves";
  EXPECT_LT(most, 1.4f * 3.5f * frameTime()) << "a frame with two steps does not jump";
  Watch mid = watch(body, 30);
  EXPECT_LT(mid.slipRatio(), 0.08f);
  frames(600);
  EXPECT_LT(flatDistance(w->transform().position(), Vec3(0, 0, 20)), 0.5f);
}

}  // namespace
