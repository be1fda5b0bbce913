// The weapon holder and the touch mapping, driven through injected touches and the HUD's zoom
// slider; the touch zone record.
#include "platform/core/loader.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"
#include "weapon_fixture.h"

using namespace qv;
using namespace qv::test;
using game::Gun;

namespace {

// Shared rig for the touch tests: player, three rifles under the view camera, a holder, a HUD
// slider with its handle, a fire button, and the mapping that ties them together. SetUp builds
// them in that order because the later parts refer to the earlier ones.
struct TouchMappingTest : WeaponFixture {
  game::FPSInputControllerMobile* mapping = nullptr;
  Scrollbar* slider = nullptr;
  Image* sliderImage = nullptr;
  SceneObject* handle = nullptr;

  void SetUp() override {
    buildPlayer();
    // Five zoom levels for each rifle, so the slider tests split the range 0..1 into fifths. The
    // order of this list matters: the tests use the same index for rifles and for the holder's
    // selection.
    for (const char* name : {"Rifle1", "Rifle2", "Rifle3"}) {
      rifles.push_back(addRifle(name));
      rifles.back()->ZoomFOVLists = {30, 20, 14, 10, 7};
    }
    holder = player->add<game::GunHanddle>();
    holder->FPScamera = view;
    // The HUD: a vertical slider with its own image and a handle.
    SceneObject* hud = object("HUD");
    hud->add<Canvas>();
    SceneObject* bar = object("ZoomSlider", &hud->transform());
    auto* rect = bar->add<UIRect>();
    rect->sizeAdjust = Vec2(60, 500);
    sliderImage = bar->add<Image>();
    slider = bar->add<Scrollbar>();
    handle = object("Handle", &bar->transform());
    handle->add<UIRect>();
    // The controls: a fire button at the bottom right.
    SceneObject* fire = object("Fire");
    auto* button = fire->add<TouchButton>();
    button->Anchor = Vec2(1, 1);
    button->Area = Vec4(-20, -20, 200, 200);
    mapping = player->add<game::FPSInputControllerMobile>();
    mapping->RT_GunScript = rifles[0]->object();
    mapping->zoom = slider;
    mapping->ScrollHandle = handle;
    // This frame starts the holder and the mapping, so it must come after their references are
    // set. It leaves the first rifle selected.
    frames(1);
  }
};

TEST_F(TouchMappingTest, FiresWhenTheFingerLeavesTheButton) {
  // Half a second of frames gets past the rifle's FireRate after the start. Without it, a missing
  // shot could just mean that the rifle was not ready yet.
  frames(30);
  // The centre of the button: its left edge is 1920 - 20 - 200 = 1700 and its top 1080 - 20 - 200
  // = 860, and half of 200 is added to each.
  const Vec2 onFire(1800, 960);
  input().inject(InputEvent::fingerDown(0, onFire));
  frames(1);
  ASSERT_TRUE(TouchControls::buttonHeld("Fire"));
  frames(20);
  EXPECT_TRUE(BulletProbe::made.empty()) << "touching and holding fires nothing";
  input().inject(InputEvent::fingerUp(0));
  frames(1);
  EXPECT_EQ(BulletProbe::made.size(), 1u);
  // More frames with the finger up show that one release is one request, not a repeating one.
  frames(10);
  EXPECT_EQ(BulletProbe::made.size(), 1u);
}

// A slider value and the zoom level expected from it. With five levels the expected level is the
// whole part of value * 5: 0.79 gives 3.95, so 3, and 0.8 gives 4. The value 1.0 would give 5 and
// is held at the last index, 4.
struct SliderCase {
  float value;
  int level;
};
void PrintTo(const SliderCase& c, std::ostream* os) {
  *os << "slider " << c.value << " -> level " << c.level;
}

class SliderTest : public TouchMappingTest, public ::testing::WithParamInterface<SliderCase> {};

// The rifle chosen in the shop is the third: RT_GunScript still names the first, and the mapping
// addresses the holder's selected rifle instead.
TEST_P(SliderTest, LevelOfTheSelectedRifleFromTheSlider) {
  holder->SwitchGun(2);
  Gun* third = rifles[2];
  ASSERT_EQ(holder->CurrentGun.get(), third);
  slider->setValue(GetParam().value);
  frames(1);
  EXPECT_EQ(third->IndexZoom, GetParam().level) << "written with the scope down, slider hidden";
  EXPECT_FALSE(sliderImage->enabled());
  EXPECT_FALSE(handle->selfActive());
  // Z raises the scope of the selected rifle, and the slider shows.
  input().inject(InputEvent::keyDown(Key::Z));
  frames(1);
  EXPECT_TRUE(third->Zooming);
  // The slider's visibility is checked a frame after the scope goes up, so the test does not
  // depend on the order of the two updates within one frame.
  frames(1);
  EXPECT_TRUE(sliderImage->enabled());
  EXPECT_TRUE(handle->selfActive());
  // Raising the scope must leave the slider's level in force. ZoomToggle by itself steps from
  // index 0 to 1, yet a slider at 0 still expects level 0 here.
  EXPECT_EQ(third->IndexZoom, GetParam().level);
  EXPECT_EQ(rifles[0]->IndexZoom, 0);
  EXPECT_FALSE(rifles[0]->Zooming);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, SliderTest,
                         ::testing::Values(SliderCase{0.0f, 0}, SliderCase{0.19f, 0}, SliderCase{0.2f, 1},
                                           SliderCase{0.79f, 3}, SliderCase{0.8f, 4}, SliderCase{1.0f, 4}),
                         [](const auto& info) { return "At" + std::to_string(int(info.param.value * 100)); });

// A touch zone read from a file: a size past a float's range or an anchor past the named ones is
// a load error naming the field, never an infinite rectangle or a wrapped anchor.
TEST_F(TouchMappingTest, BadTouchZonesInAFileAreNamed) {
  // 1e39 is above the largest float, about 3.4e38. 4294967297 is 2^32 + 1, which would become the
  // valid anchor 1 if cut to 32 bits. 9 is the first value past the last anchor, 8.
  struct Case {
    const char* zone;
    const char* says;
  } cases[] = {
      {R"({"ButtonArea": [0, 0, 1e39, 10]})", "out of range"},
      {R"({"Position": 4294967297})", "Position: expected 0..8"},
      {R"({"Position": 9})", "Position: expected 0..8"},
  };
  for (const Case& c : cases) {
    const std::string text = std::string(R"({"objects": [{"name": "Mapping", "components": [)") +
                             R"({"type": "FPSInputControllerMobile", "touchAim": )" + c.zone + "}]}]}";
    try {
      loadSceneText(engine(), text, "zones.json");
      ADD_FAILURE() << "accepted " << c.zone;
    } catch (const SceneLoadError& e) {
      EXPECT_NE(std::string(e.what()).find("zones.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST_F(TouchMappingTest, SwitchGunWrapsToTheFirst) {
  holder->SwitchGun(2);
  ASSERT_EQ(holder->GunIndex, 2);
  // Without an argument SwitchGun goes on to the next rifle; after index 2 of three that is index
  // 0.
  holder->SwitchGun();
  EXPECT_EQ(holder->GunIndex, 0);
  EXPECT_EQ(holder->CurrentGun.get(), rifles[0]);
  EXPECT_TRUE(rifles[0]->object()->selfActive());
  EXPECT_FALSE(rifles[2]->object()->selfActive());
}

struct ZoneCase {
  game::TouchPosition position;
  Rect area;
  Rect want;
};
void PrintTo(const ZoneCase& c, std::ostream* os) {
  *os << "anchor " << int(c.position) << ", area " << c.area.x << " " << c.area.y << " " << c.area.w << " "
      << c.area.h;
}

class TouchZoneTest : public WeaponFixture, public ::testing::WithParamInterface<ZoneCase> {};

// Worked for Middle: x = (1920 - 101) / 2 = 909.5 and y = (1080 - 51) / 2 = 514.5. Halves are
// exact in a float, so the comparisons need no tolerance.
TEST_P(TouchZoneTest, PlacedAgainstItsAnchorOnA1920By1080Screen) {
  const ZoneCase& c = GetParam();
  game::TouchScreenVal zone(c.area, c.position);
  EXPECT_EQ(zone.AreaTouch.x, c.want.x);
  EXPECT_EQ(zone.AreaTouch.y, c.want.y);
  EXPECT_EQ(zone.AreaTouch.w, c.want.w);
  EXPECT_EQ(zone.AreaTouch.h, c.want.h);
  EXPECT_EQ(zone.buttonPositionInitial, Vec2(c.want.x + c.want.w / 2, c.want.y + c.want.h / 2));
}

INSTANTIATE_TEST_SUITE_P(Zones, TouchZoneTest,
                         ::testing::Values(ZoneCase{game::TouchPosition::BottomRight,
                                                    Rect(-20, -20, 200, 200), Rect(1700, 860, 200, 200)},
                                           ZoneCase{game::TouchPosition::Middle, Rect(0, 0, 101, 51),
                                                    Rect(909.5f, 514.5f, 101, 51)},
                                           ZoneCase{game::TouchPosition::TopLeft, Rect(5, 7, 10, 10),
                                                    Rect(5, 7, 10, 10)}),
                         [](const auto& info) {
                           // Every branch returns a std::string because a lambda without a
                           // declared return type must deduce the same type from each return.
                           switch (info.param.position) {
                             case game::TouchPosition::BottomRight:
                               return std::string("BottomRight");
                             case game::TouchPosition::Middle:
                               return std::string("Middle");
                             case game::TouchPosition::TopLeft:
                               return std::string("TopLeft");
                             default:
                               return "Anchor" + std::to_string(int(info.param.position));
                           }
                         });

}  // namespace
