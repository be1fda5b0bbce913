// Spawners: an enemy every 5 s at one of the first five points; a list shorter than five
// skips the draws past its end with one log line each. spawner and spawnerstatic are twins.
#include "unit/actors/actors_fixture.h"

using namespace qv;
using namespace qv::game;
using qv::test::ActorsFixture;
using qv::test::flatDistance;

namespace {

template <class S>
class SpawnerTest : public ActorsFixture {
 protected:
  S* spawnerWith(int points) {
    SceneObject* enemy = makeTemplate("Enemy", [](SceneObject* t) { t->setTag("Enemy"); });
    return created<S>("Spawner", [&](S* s) {
      s->enemyspawn = enemy;
      for (int i = 0; i < points; ++i)
        s->points.push_back(object("Point" + std::to_string(i), Vec3(float(i) * 10, 0, 50)));
    });
  }
  int enemies() { return int(scene().allTagged("Enemy").size()); }
};
using Twins = ::testing::Types<spawner, spawnerstatic>;
TYPED_TEST_SUITE(SpawnerTest, Twins);

TYPED_TEST(SpawnerTest, TwelveSecondsGiveTwoEnemiesAtFiveAndTen) {
  this->spawnerWith(5);
  std::vector<int> at;
  for (int f = 1; f <= 600; ++f) {
    int before = this->enemies();
    this->frames(1);
    if (this->enemies() > before) at.push_back(f);
  }
  ASSERT_EQ(at.size(), 2u);
  EXPECT_NEAR(at[0] * 0.02f, 5.0f, 0.05f);
  EXPECT_NEAR(at[1] * 0.02f, 10.0f, 0.05f);
  for (SceneObject* e : this->scene().allTagged("Enemy")) {
    Vec3 p = e->transform().position();
    EXPECT_NEAR(p.z, 50.0f, 1e-4f) << "on a spawn point";
    EXPECT_LT(p.x, 41.0f) << "one of the first five";
  }
}

TYPED_TEST(SpawnerTest, AShortListSkipsDrawsPastItsEndWithOneLogLineEach) {
  TypeParam* s = this->spawnerWith(2);
  LogCapture log;
  int spawned = 0, skipped = 0;
  for (int f = 0; f < 3000; ++f) {
    const int before = this->enemies(), warned = log.warnings();
    const float timer = s->timer;
    this->frames(1);
    if (s->timer <= timer) {
      EXPECT_EQ(this->enemies(), before);
      EXPECT_EQ(log.warnings(), warned);
      continue;
    }
    // The timer ran out: either a spawn at a listed point or one line, never both.
    const bool made = this->enemies() == before + 1;
    EXPECT_EQ(made, s->i < 2) << "draw " << s->i;
    EXPECT_EQ(log.warnings() - warned, made ? 0 : 1);
    spawned += made;
    skipped += !made;
  }
  EXPECT_GT(spawned, 0);
  EXPECT_GT(skipped, 0);
}

}  // namespace
