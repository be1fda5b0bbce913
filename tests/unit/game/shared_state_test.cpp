// The class-wide fields keep their values across scene loads; only the components named for
// each field reset it, at their creation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/shared_state.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"

using namespace qv;
using qv::game::shared;
namespace fs = std::filesystem;

namespace {
/// Stands in for the owners of the fields: resets at creation as they do.
class ResetsLikeGeneral : public Component {
  QV_COMPONENT(ResetsLikeGeneral)
 public:
  void onCreate() override { shared().resetByGeneral(); }
};
class ResetsLikeGuiScript : public Component {
  QV_COMPONENT(ResetsLikeGuiScript)
 public:
  void onCreate() override { shared().resetByGuiScript(); }
};
}  // namespace

TEST(SharedState, ValuesCrossSceneLoadsUntilTheirOwnerResetsThem) {
  TypeRegistry::instance().add<ResetsLikeGeneral>();
  TypeRegistry::instance().add<ResetsLikeGuiScript>();
  game::resetSharedStateForTests();
  auto dir = fs::temp_directory_path() / ("qv_shared_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "mission.json") << R"({"objects": [{"name": "Logic",
      "components": [{"type": "ResetsLikeGeneral"}, {"type": "ResetsLikeGuiScript"}]}]})";
  std::ofstream(dir / "menu.json") << R"({"objects": [{"name": "Menu"}]})";

  Engine engine({.headless = true, .assetRoot = dir.string()});
  engine.setBuildScene(0, "menu.json");
  engine.setBuildScene(3, "mission.json");

  EXPECT_TRUE(shared().MainMenuScript.splashcheck);  // app-start values
  EXPECT_EQ(shared().General.score, 0);

  engine.loadSceneNow(3);
  shared().General.score = 10;
  shared().GuiScript.nextbool = true;  // the Next button
  shared().MainMenuScript.leveltoload = 0;
  engine.loadScene(0);
  engine.frame();  // the load happens at the end of the frame
  EXPECT_EQ(engine.scene().buildIndex(), 0);
  // The menu has no owner of these fields: it sees what the mission left.
  EXPECT_EQ(shared().General.score, 10);
  EXPECT_TRUE(shared().GuiScript.nextbool);

  engine.loadScene(3);
  engine.frame();
  EXPECT_EQ(engine.scene().buildIndex(), 3);
  EXPECT_EQ(shared().General.score, 0);
  EXPECT_FALSE(shared().GuiScript.nextbool);
  fs::remove_all(dir);
}
