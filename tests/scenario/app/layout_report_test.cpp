// The debug report of what is on screen (--layout-file), which scripts/play_in_window.py reads
// to move a real pointer: a button it lists is one a finger on its centre presses, a button
// behind a panel is not listed, and a mission lists its controls and its target.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/game.h"
#include "app/layout_report.h"
#include "game/shared_state.h"
#include "platform/input/input.h"
#include "support/frames_dir.h"

using namespace qv;
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

class LayoutReportScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    game::resetSharedStateForTests();
    file_ = test::framesDir("quorvex_layout") / "layout.json";
    fs::remove(file_);
    app::GameConfig cfg;
    cfg.window = true;  // offscreen under SDL_VIDEODRIVER=offscreen
    cfg.recordAudio = true;
    cfg.memoryStore = true;
    cfg.screenWidth = 960;
    cfg.screenHeight = 540;
    game_ = std::make_unique<app::Game>(cfg);
    engine().addModule<app::LayoutReport>(file_.string());
  }
  Engine& engine() { return game_->engine(); }

  /// The file as it stands (null when it is not there).
  Json report() const {
    std::ifstream f(file_);
    if (!f) return nullptr;
    std::stringstream s;
    s << f.rdbuf();
    return Json::parse(s.str());
  }
  /// The listed button whose path is `path` or ends in "/" + `path`.
  static const Json* button(const Json& r, const std::string& path) {
    if (r.is_null()) return nullptr;
    for (auto& b : r["buttons"]) {
      const std::string p = b["path"];
      if (p == path || (p.size() > path.size() && p.ends_with("/" + path))) return &b;
    }
    return nullptr;
  }
  /// Frames until the report shows `path` (false after `limit` frames).
  bool frameUntilListed(const std::string& path, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      engine().frame();
      if (i % 10 == 9 && button(report(), path)) return true;
    }
    return false;
  }

  fs::path file_;
  std::unique_ptr<app::Game> game_;
};

TEST_F(LayoutReportScenario, AListedButtonIsPressedByAFingerOnItsCentre) {
  engine().loadSceneNow(0);
  const std::string play = "MainUI/Safe/PlayButton";
  ASSERT_TRUE(frameUntilListed(play)) << "the menu's PLAY never listed";
  Json r = report();
  EXPECT_EQ(r["scene"], 0);
  EXPECT_EQ(r["screen"][0], 960);
  EXPECT_FALSE(fs::exists(file_.string() + ".tmp")) << "written beside and renamed";
  auto rect = (*button(r, play))["rect"];
  Vec2 centre{rect[0].get<float>() + rect[2].get<float>() / 2,
              rect[1].get<float>() + rect[3].get<float>() / 2};

  auto* in = engine().module<InputSystem>();
  in->inject(InputEvent::fingerDown(3, centre));
  engine().frame();
  in->inject(InputEvent::fingerUp(3));
  // The modes panel opens over the menu: its buttons are listed, the hidden PLAY is not.
  ASSERT_TRUE(frameUntilListed("LevelsButton", 300)) << "PLAY pressed at the listed centre opened no modes";
  r = report();
  EXPECT_EQ(button(r, play), nullptr) << "a button behind the open panel is listed as pressable";
}

TEST_F(LayoutReportScenario, AMissionListsItsControlsAndItsTarget) {
  engine().loadSceneNow(3);
  for (int i = 0; i < 40; ++i) engine().frame();
  Json r = report();
  ASSERT_FALSE(r.is_null());
  EXPECT_EQ(r["scene"], 3);
  std::vector<std::string> controls;
  for (auto& c : r["controls"]) controls.push_back(c["name"]);
  EXPECT_NE(std::find(controls.begin(), controls.end(), "Fire"), controls.end());
  EXPECT_NE(std::find(controls.begin(), controls.end(), "Zoom"), controls.end());
  ASSERT_TRUE(r.contains("target"));
  EXPECT_EQ(r["target"]["name"], "Terrorist");
  EXPECT_TRUE(r["target"]["alive"]);
  EXPECT_GT(r["target"]["body"][2].get<float>(), 0) << "in front of the view";
  // The hold-over for the drop puts the aim point above the body (GUI y grows downward).
  EXPECT_LT(r["target"]["aim"][1].get<float>(), r["target"]["body"][1].get<float>());
  EXPECT_TRUE(r["rifle"]["ready"]);
  EXPECT_FALSE(r["rifle"]["scope"]);
}

}  // namespace
