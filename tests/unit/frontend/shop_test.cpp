// The rifle shop through its drawn buttons: buying with and without enough cash, selecting,
// the fall-back to rifle 1 on each menu visit, the display bounds, stat bars and captions.
#include "frontend_fixture.h"

using namespace qv;
using namespace qv::test;

namespace {

// The common start of the paths to the shop's widgets. The GetcashPanel lies outside Safe and is
// therefore addressed by its full path.
constexpr const char* kShop = "Menu/gunsui/Safe/";

struct ShopTest : FrontendFixture {
  /// Main panel -> mode panel -> Free mode -> NEXT: the shop.
  void openShop() {
    tap("Menu/MainUI/Safe/PlayButton");
    tap("Menu/ModeUI/Safe/FreeButton");
    frames(1);
    tap("Menu/ModeUI/Safe/NextButton");
    // A failed ASSERT leaves only this helper, not the test that called it; the test would go on
    // and report further failures.
    ASSERT_TRUE(shown("Menu/gunsui"));
    frames(1);
  }
  // Sets the displayed rifle directly and skips the arrows with their limits, so r has to be
  // between 1 and 4. The frame brings caption, price and model up to date.
  void showRifle(int r) {
    game::shared().GunsUnlock.counter = r;
    frames(1);
  }
  std::string caption() { return textOf(std::string(kShop) + "ActionButton/Caption"); }
  std::string price() { return textOf(std::string(kShop) + "PricePlate/Price"); }
  bool playShown() { return shown(std::string(kShop) + "PlayButton"); }
  // Adds up the visible models, each counting 0 or 1. The result is 1 in the normal shop and 0
  // while the cash panel covers it.
  int modelsShown() {
    int n = 0;
    for (int r = 1; r <= 4; ++r) n += shown(std::string(kShop) + "Rifle" + std::to_string(r));
    return n;
  }
};

// 9999 is one short of the price of 10000, the closest case that must fail. Cash, ownership and
// selection are all read back to show that a refused purchase writes nothing.
TEST_F(ShopTest, NotEnoughCashOpensThePanelAndChangesNothing) {
  Prefs::writeInt("cash", 9999);
  startMenu();
  openShop();
  showRifle(2);
  EXPECT_EQ(caption(), "BUY10000$");
  EXPECT_EQ(price(), "10000");
  EXPECT_FALSE(playShown());
  tap(std::string(kShop) + "ActionButton");
  EXPECT_TRUE(shown("Menu/gunsui/GetcashPanel"));
  EXPECT_EQ(storedInt("gun2"), 0);
  EXPECT_EQ(storedInt("cash"), 9999);
  EXPECT_EQ(storedInt("selectedgun"), 1);
  EXPECT_EQ(caption(), "BUY10000$");
  EXPECT_EQ(modelsShown(), 0) << "the rifles hide behind the panel";
  tap("Menu/gunsui/GetcashPanel/Card/OkButton");
  EXPECT_FALSE(shown("Menu/gunsui/GetcashPanel"));
  EXPECT_EQ(modelsShown(), 1);
  EXPECT_TRUE(shown(std::string(kShop) + "Rifle2"));
}

// Cash equal to the price is enough: 10000 less 10000 leaves 0. The same press also selects the
// rifle, so no second tap on the button is needed.
TEST_F(ShopTest, ExactPriceBuysAndSelectsInOnePress) {
  Prefs::writeInt("cash", 10000);
  startMenu();
  openShop();
  showRifle(2);
  tap(std::string(kShop) + "ActionButton");
  EXPECT_EQ(storedInt("gun2"), 1);
  EXPECT_EQ(storedInt("cash"), 0);
  EXPECT_EQ(storedInt("selectedgun"), 2);
  frames(1);
  EXPECT_EQ(caption(), "Selected");
  EXPECT_EQ(price(), "0");
  EXPECT_TRUE(playShown());
  EXPECT_TRUE(shown(std::string(kShop) + "PlayButton/Equipped"));
  EXPECT_FALSE(shown(std::string(kShop) + "ActionButton/Glow")) << "the selected rifle has no action left";
  EXPECT_EQ(textOf(std::string(kShop) + "CashPlate/Value"), "0");
}

// Opening the shop puts the selection back to 1 but leaves ownership alone. Rifle 3 therefore
// offers "Select" at price 0 instead of a purchase, and Play returns only once the displayed rifle
// is the selected one.
TEST_F(ShopTest, SelectionFallsBackToRifle1OnEachMenuVisit) {
  Prefs::writeInt("gun3", 1);
  Prefs::writeInt("selectedgun", 3);
  startMenu();
  EXPECT_EQ(storedInt("selectedgun"), 3) << "the shop has not been shown yet";
  openShop();
  EXPECT_EQ(storedInt("selectedgun"), 1);
  showRifle(3);
  EXPECT_EQ(caption(), "Select");
  EXPECT_EQ(price(), "0");
  EXPECT_FALSE(playShown());
  tap(std::string(kShop) + "ActionButton");
  EXPECT_EQ(storedInt("selectedgun"), 3);
  frames(1);
  EXPECT_EQ(caption(), "Selected");
  EXPECT_TRUE(playShown());
  showRifle(1);
  EXPECT_EQ(caption(), "Select");
  EXPECT_FALSE(playShown());
  tap(std::string(kShop) + "ActionButton");
  EXPECT_EQ(storedInt("selectedgun"), 1);
  EXPECT_EQ(storedInt("gun3"), 1) << "ownership never reverts";
  frames(1);
  EXPECT_TRUE(playShown());
}

TEST_F(ShopTest, DisplayedRifleStaysInRangeAndSurvivesMenuVisits) {
  startMenu();
  openShop();
  EXPECT_EQ(game::shared().GunsUnlock.counter, 1);
  tap(std::string(kShop) + "PreviousButton");
  EXPECT_EQ(game::shared().GunsUnlock.counter, 1);
  // Three presses lead from 1 to 4, and the other two must leave it there.
  for (int i = 0; i < 5; ++i) tap(std::string(kShop) + "NextButton");
  EXPECT_EQ(game::shared().GunsUnlock.counter, 4);
  EXPECT_TRUE(shown(std::string(kShop) + "Rifle4"));
  EXPECT_EQ(modelsShown(), 1);
  startMenu();
  EXPECT_EQ(game::shared().GunsUnlock.counter, 4) << "kept for the run of the app";
}

TEST_F(ShopTest, StatBarsCaptionsAndPrices) {
  struct Row {
    int rifle;
    float bars[5];
    const char* caption;
    const char* price;
  };
  // On a fresh store only rifle 1 is owned, so the others show their prices. The five values in a
  // row follow the order of the names in bars below, and the two must be changed together.
  const Row rows[] = {{1, {0.5f, 0.4f, 0.5f, 0.6f, 0.3f}, "Selected", "0"},
                      {2, {0.6f, 0.5f, 0.3f, 0.4f, 0.6f}, "BUY10000$", "10000"},
                      {3, {0.7f, 0.4f, 0.6f, 0.8f, 0.4f}, "BUY25000$", "25000"},
                      {4, {0.4f, 0.7f, 0.5f, 0.9f, 0.5f}, "BUY35000$", "35000"}};
  const char* bars[] = {"Damage", "Range", "Shot", "Scope", "Ptani"};
  startMenu();
  openShop();
  for (const Row& r : rows) {
    showRifle(r.rifle);
    for (int b = 0; b < 5; ++b)
      EXPECT_FLOAT_EQ(
          find(std::string(kShop) + "Stats/" + bars[b] + "Track/Fill")->get<Image>()->fillAmount(), r.bars[b])
          << "rifle " << r.rifle << " " << bars[b];
    EXPECT_EQ(caption(), r.caption) << r.rifle;
    EXPECT_EQ(price(), r.price) << r.rifle;
    EXPECT_EQ(playShown(), r.rifle == 1);
    EXPECT_EQ(find(std::string(kShop) + "ActionButton/BuyStyle")->get<Image>()->enabled(), r.rifle != 1);
  }
}

TEST_F(ShopTest, PlayStartsTheRecordedSceneThroughLoading) {
  startMenu();
  openShop();
  ASSERT_EQ(game::shared().MainMenuScript.leveltoload, 2);
  tap(std::string(kShop) + "PlayButton");
  EXPECT_EQ(scene().buildIndex(), 21);
  seconds(5.1f);
  EXPECT_EQ(scene().buildIndex(), 2);
}

// The 0 is written after openShop, because opening the shop sets the selection to 1. The method is
// called directly, and the frame afterwards gives a requested scene load time to happen, so
// staying in scene 0 means none was requested.
TEST_F(ShopTest, PlayWithNoRifleChosenDoesNothing) {
  startMenu();
  openShop();
  Prefs::writeInt("selectedgun", 0);
  shop()->FinallyPLay();
  frames(1);
  EXPECT_EQ(scene().buildIndex(), 0);
}

TEST_F(ShopTest, StandTurnsHalfADegreeAFrame) {
  startMenu();
  openShop();
  SceneObject* model = find(std::string(kShop) + "Rifle1/Model");
  const Quat before = model->transform().localRotation();
  frames(20);
  // Multiplying by the inverse of the old rotation on the left leaves the turn in the model's own
  // axes. Twenty frames of half a degree make 10 degrees, and fabs accepts either direction.
  const Quat turn = glm::inverse(before) * model->transform().localRotation();
  EXPECT_NEAR(glm::degrees(glm::angle(turn)), 10.0f, 0.05f);
  EXPECT_NEAR(std::fabs(glm::axis(turn).y), 1.0f, 1e-3f) << "about its own vertical axis";
}

}  // namespace
