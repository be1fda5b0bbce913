// The rifle: its fire, bolt and reload cycle, zoom operations, the shot's direction and the pitch
// of its sounds.
#include <set>

#include "game/ballistics/bullet.h"
#include "platform/core/loader.h"
#include "weapon_fixture.h"

using namespace qv;
using namespace qv::test;
using game::Gun;

namespace {

struct RifleTest : WeaponFixture {
  Gun* gun = nullptr;
  void SetUp() override {
    buildPlayer();
    gun = addRifle("Rifle");
    frames(1);
  }
  /// One fire request a frame for at most `maxFrames` frames; the shots fired until `stop` holds.
  template <class Stop>
  int fireUntil(Stop&& stop, int maxFrames) {
    size_t before = BulletProbe::made.size();
    for (int i = 0; i < maxFrames && !stop(); ++i) {
      gun->Shoot();
      frames(1);
    }
    return int(BulletProbe::made.size() - before);
  }
};

// ---- The cycle ------------------------------------------------------------------------------------

struct MagazineCase {
  bool semiAuto;
  int firstMagazine;
  int laterMagazine;
};
void PrintTo(const MagazineCase& c, std::ostream* os) {
  *os << (c.semiAuto ? "semi-automatic" : "bolt-action");
}

class MagazineTest : public RifleTest, public ::testing::WithParamInterface<MagazineCase> {};

TEST_P(MagazineTest, ShotsPerMagazine) {
  const MagazineCase& c = GetParam();
  gun->SemiAuto = c.semiAuto;
  auto reloading = [&] { return gun->gunState == 4; };
  auto ready = [&] { return gun->gunState != 4; };
  // A magazine ends where its reload starts; the reload itself fires nothing.
  EXPECT_EQ(fireUntil(reloading, 6000), c.firstMagazine);
  EXPECT_EQ(fireUntil(ready, 600), 0);
  EXPECT_EQ(gun->Clip, gun->ClipSize);
  EXPECT_EQ(fireUntil(reloading, 6000), c.laterMagazine);
}

INSTANTIATE_TEST_SUITE_P(Cycles, MagazineTest,
                         ::testing::Values(MagazineCase{false, 31, 30}, MagazineCase{true, 30, 30}),
                         [](const auto& info) { return info.param.semiAuto ? "SemiAuto" : "BoltAction"; });

class OneShotPerFrame : public RifleTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OneShotPerFrame, TwoRequestsInOneFrameFireOnce) {
  gun->SemiAuto = GetParam();
  frames(20);  // past FireRate after the start
  gun->Shoot();
  gun->Shoot();
  EXPECT_EQ(BulletProbe::made.size(), 1u);
  EXPECT_EQ(gun->AmmoIn, 1 - (GetParam() ? 0 : 1));
}

INSTANTIATE_TEST_SUITE_P(Cycles, OneShotPerFrame, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SemiAuto" : "BoltAction"; });

TEST_F(RifleTest, ReloadIsTakenOnlyWhenReady) {
  frames(20);
  // State 1: the cool-down after a shot.
  gun->Shoot();
  ASSERT_EQ(gun->gunState, 1);
  // State 2: the bolt, once the cool-down is over.
  auto inState = [&](int s) {
    for (int i = 0; i < 200 && gun->gunState != s; ++i) frames(1);
    return gun->gunState == s;
  };
  struct Snapshot {
    int ammoIn, clip, state;
  };
  auto snap = [&] { return Snapshot{gun->AmmoIn, gun->Clip, gun->gunState}; };
  auto expectIgnored = [&](const char* where) {
    Snapshot s = snap();
    gun->Reload();
    EXPECT_EQ(gun->AmmoIn, s.ammoIn) << where;
    EXPECT_EQ(gun->Clip, s.clip) << where;
    EXPECT_EQ(gun->gunState, s.state) << where;
  };
  expectIgnored("cool-down");
  ASSERT_TRUE(inState(2));
  expectIgnored("bolt");
  ASSERT_TRUE(inState(0));
  // State 0: the chambered cartridge and the magazine are discarded.
  gun->Reload();
  EXPECT_EQ(gun->AmmoIn, 0);
  EXPECT_EQ(gun->Clip, 0);
  EXPECT_EQ(gun->gunState, 3);
  frames(1);
  ASSERT_EQ(gun->gunState, 4);
  expectIgnored("reloading");
  // After the reload the chamber is empty: the next ready frame works the bolt.
  ASSERT_TRUE(inState(2));
  EXPECT_EQ(gun->Clip, gun->ClipSize - 1);
}

TEST_F(RifleTest, ShortReserveWithoutInfinityAmmo) {
  gun->InfinityAmmo = false;
  gun->AmmoPack = 10;
  gun->ClipSize = 30;
  gun->Reload();
  frames(1);
  ASSERT_EQ(gun->gunState, 4);
  for (int i = 0; i < 120 && gun->gunState == 4; ++i) frames(1);
  EXPECT_EQ(gun->Clip, 10);
  EXPECT_EQ(gun->AmmoPack, 0);
  frames(60);  // the bolt chambers one of the ten
  EXPECT_EQ(gun->AmmoIn, 1);
  // The next reload finds the reserve empty: back to ready, and nothing is left to fire.
  gun->Reload();
  frames(2);
  EXPECT_EQ(gun->Clip, 0);
  EXPECT_EQ(gun->AmmoIn, 0);
  EXPECT_EQ(fireUntil([] { return false; }, 120), 0);
  EXPECT_TRUE(gun->gunState == 0 || gun->gunState == 3) << gun->gunState;
}

// ---- Zoom operations ---------------------------------------------------------------------------

TEST_F(RifleTest, ZoomToggleStepsThroughThreeLevels) {
  gun->ZoomFOVLists = {30, 20, 10};
  ASSERT_FALSE(gun->Zooming);
  ASSERT_EQ(gun->IndexZoom, 0);
  struct Step {
    bool zooming;
    int index;
  };
  for (Step want : {Step{true, 1}, Step{true, 2}, Step{false, 0}, Step{true, 1}}) {
    gun->ZoomToggle();
    EXPECT_EQ(gun->Zooming, want.zooming);
    EXPECT_EQ(gun->IndexZoom, want.index);
  }
}

struct ZoomDeltaCase {
  const char* name;
  int start;
  int plus;
  bool active;
  int want;
};
void PrintTo(const ZoomDeltaCase& c, std::ostream* os) {
  *os << c.name;
}

class ZoomDeltaTest : public RifleTest, public ::testing::WithParamInterface<ZoomDeltaCase> {};

TEST_P(ZoomDeltaTest, StaysWithinTheLevels) {
  const ZoomDeltaCase& c = GetParam();
  gun->ZoomFOVLists = {30, 20, 10};
  gun->IndexZoom = c.start;
  gun->Active = c.active;
  gun->Zooming = false;
  gun->ZoomDelta(c.plus);
  EXPECT_EQ(gun->IndexZoom, c.want);
  EXPECT_FALSE(gun->Zooming);
}

INSTANTIATE_TEST_SUITE_P(Zoom, ZoomDeltaTest,
                         ::testing::Values(ZoomDeltaCase{"UpFromMiddle", 1, 1, true, 2},
                                           ZoomDeltaCase{"UpAtLast", 2, 5, true, 2},
                                           ZoomDeltaCase{"DownFromMiddle", 1, 0, true, 0},
                                           ZoomDeltaCase{"DownAtFirst", 0, -1, true, 0},
                                           ZoomDeltaCase{"InactiveIgnores", 1, 1, false, 1}),
                         [](const auto& info) { return info.param.name; });

// ---- The shot's direction ------------------------------------------------------------------------

/// Thousandths of world x and y that a bullet's forward adds to the camera's forward along z.
Vec2 offsetOf(const SceneObject* b) {
  Vec3 f = b->transform().forward();
  return {f.x / f.z * 1000.0f, f.y / f.z * 1000.0f};
}

TEST_F(RifleTest, SpreadOneGivesMinusOneOrZero) {
  gun->Spread = 1;
  gun->BulletNum = 300;
  frames(20);
  gun->Shoot();
  ASSERT_EQ(BulletProbe::made.size(), 300u);
  std::set<int> seen;
  for (auto& b : BulletProbe::made) {
    Vec2 o = offsetOf(b.get());
    for (float v : {o.x, o.y}) {
      int k = int(std::lround(v));
      EXPECT_NEAR(v, float(k), 0.01f);
      seen.insert(k);
    }
    EXPECT_LT(distance(b->transform().position(), view->transform().position()), 1e-4f);
  }
  EXPECT_EQ(seen, (std::set<int>{-1, 0}));
}

TEST_F(RifleTest, SpreadZeroGivesNoDispersion) {
  // Every bullet on one line. The view looks along +x: the aim correction still goes along world
  // x and y, not the camera's.
  head->transform().setLocalRotation(angleAxis(90, kUp));
  fps->setEnabled(false);  // keep the look step from turning the head back
  gun->Offset = Vec2(0, 4);
  gun->BulletNum = 5;
  frames(20);
  gun->Shoot();
  ASSERT_EQ(BulletProbe::made.size(), 5u);
  for (auto& b : BulletProbe::made) {
    Vec3 want = glm::normalize(view->transform().forward() + 0.001f * Vec3(0, 4, 0));
    EXPECT_LT(angleBetween(b->transform().forward(), want), 1e-3f);
  }
}

// ---- Sound pitch ----------------------------------------------------------------------------------

class PitchTest : public RifleTest, public ::testing::WithParamInterface<std::pair<float, float>> {};

TEST_P(PitchTest, FollowsTheTimeScaleDownToHalf) {
  engine().clocks().timeScale = GetParam().first;
  frames(2);
  EXPECT_FLOAT_EQ(gun->get<AudioSource>()->pitch, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Sound, PitchTest,
                         ::testing::Values(std::make_pair(0.2f, 0.5f), std::make_pair(1.0f, 1.0f)));

}  // namespace

// The four rifles fire the shared bullet with their own damage (variants of templates/bullet.json).
TEST(RifleTemplates, EachRifleFiresTheSharedBulletWithItsOwnDamage) {
  qv::app::GameConfig gc;
  gc.memoryStore = true;
  gc.recordAudio = true;
  qv::app::Game game(gc);
  qv::Engine& e = game.engine();
  struct Case {
    const char* rifle;
    int damage;
  } cases[] = {{"scout", 10}, {"marksman", 25}, {"hunter", 40}, {"magnum", 60}};
  for (auto& c : cases) {
    qv::SceneObject* rifle = qv::loadTemplate(e, std::string("templates/rifle_") + c.rifle + ".json");
    auto* gun = rifle->findBelow<qv::game::Gun>(true);
    ASSERT_NE(gun, nullptr) << c.rifle;
    ASSERT_TRUE(gun->Bullets.valid()) << c.rifle;
    qv::SceneObject* shot = e.scene().spawn(gun->Bullets.get(), qv::Vec3(0.0f), qv::Quat(1, 0, 0, 0));
    auto* bullet = shot->get<qv::game::AS_Bullet>();
    ASSERT_NE(bullet, nullptr) << c.rifle;
    EXPECT_EQ(int(bullet->Damage), c.damage) << c.rifle;
    e.scene().removeNow(shot);
  }
}
