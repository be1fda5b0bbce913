// The mission HUD and panels drawn over mission 1's street, on a phone held in landscape at
// three sizes: the HUD during play, the complete panel mid-count, the fail panel and the pause
// panel (reached by a touch on the HUD's pause button). Frames are written as PNG files to
// $QV_FRAMES_DIR, else the temp folder.
#include <nlohmann/json.hpp>

#include "platform/render/capture.h"
#include "platform/render/render_system.h"
#include "platform/ui/widgets.h"
#include "support/frames_dir.h"
#include "unit/mission/mission_fixture.h"

using namespace qv;
using namespace qv::test;

namespace {

fs::path framesDir() {
  return test::framesDir("quorvex_mission_frames");
}

/// Mission 1's street with the mission HUD in place of the bare outcome component.
std::string streetWithHud() {
  nlohmann::json scene =
      nlohmann::json::parse(readFile(std::string(QV_SOURCE_DIR) + "/assets/scenes/one_shot.json"));
  auto& objects = scene["objects"];
  for (auto it = objects.begin(); it != objects.end();)
    it = (*it)["name"] == "Gui" ? objects.erase(it) : it + 1;
  objects.push_back({{"template", "templates/mission_hud.json"},
                     {"name", "MissionHUD"},
                     {"overrides", {{"", {{"General", {{"Enemy", "Walker"}}}}}}}});
  return scene.dump();
}

struct ScreenCase {
  int w, h;
};
void PrintTo(const ScreenCase& c, std::ostream* os) {
  *os << c.w << "x" << c.h;
}

struct MissionFrames : MissionFixture, ::testing::WithParamInterface<ScreenCase> {
  MissionFrames() : MissionFixture(GetParam().w, GetParam().h, true) {}
  void SetUp() override {
    if (!RenderSystem::get() || RenderSystem::get()->screenWidth() <= 0) GTEST_SKIP() << "no GL";
    RenderSystem::get()->keepPresentedFrame(true);
  }
  void begin() {
    startWith(3, streetWithHud());
    frames(20);
    auto& s = game::shared();
    s.General.score = 0;
    s.General.cash = 0;
  }
  void write(const std::string& what) {
    RgbImage img = RenderSystem::get()->readFrame();
    const auto [w, h] = GetParam();
    fs::path p = framesDir() / (what + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png");
    EXPECT_TRUE(writePng(p.string(), img)) << p;
    EXPECT_EQ(img.width, w);
  }
};

TEST_P(MissionFrames, HudCompleteFailAndPause) {
  // The HUD during play, two gifts in.
  begin();
  game::shared().General.score = 200;
  frames(3);
  write("hud_play");

  // The complete panel part-way through the count.
  game::shared().General.score = 210;
  gui()->ComlpleteFuction();
  for (int i = 0; i < 60 * 4; ++i) {
    game::shared().GuiScript.completed = true;
    frames(1);
  }
  ASSERT_TRUE(find("MissionHUD/CompletePanel")->selfActive());
  ASSERT_GT(engine().clocks().timeScale, 0) << "still counting";
  write("complete_mid_count");

  // The fail panel after the target got away.
  begin();
  game::shared().Level1.escape = true;
  game::shared().GuiScript.failed = true;
  gui()->FailFuction();
  game::shared().Level1.escape = false;
  frames(20);
  ASSERT_TRUE(find("MissionHUD/FailPanel")->selfActive());
  write("fail");

  // The pause panel, from a touch on the pause button.
  begin();
  tap("MissionHUD/Safe/PauseButton");
  frames(2);
  ASSERT_TRUE(find("MissionHUD/PausePanel")->selfActive());
  write("pause");
}

INSTANTIATE_TEST_SUITE_P(Phones, MissionFrames,
                         ::testing::Values(ScreenCase{1920, 1080}, ScreenCase{1280, 720},
                                           ScreenCase{2400, 1080}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
