// GuiScript: completion by scene, the unlocks, the fail rules and their delay budget, the cash
// of a visit stored once, and the best results kept, checked in the SQLite store.
#include "mission_fixture.h"
#include "platform/ui/widgets.h"

using namespace qv;
using namespace qv::test;
using game::GuiScript;

namespace {

using OutcomeTest = MissionFixture;

// ---- Completion -------------------------------------------------------------------------------

struct KillCase {
  // One scene and the running score after each kill. The scores are totals and not points per
  // kill.
  const char* name;
  int scene;
  std::vector<int> scores;  // the score at each kill
  int completesAtKill;      // 1-based; 0: never
};
void PrintTo(const KillCase& c, std::ostream* os) {
  *os << c.name;
}
class Completion : public OutcomeTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(Completion, ByTheScenesThreshold) {
  const KillCase& c = GetParam();
  start(c.scene);
  frames(1);
  int completedAt = 0;
  for (size_t i = 0; i < c.scores.size() && !completedAt; ++i) {
    // The score is set and the check called directly, with no frame between kills, so nothing but
    // the score changes from one pass to the next. For scene 16 the totals 10 and 50 schedule
    // nothing and 60 does, at index 2, which is kill 3.
    game::shared().General.score = c.scores[i];
    gui()->ComlpleteFuction();
    // The pending call is the sign of completion, because the panel itself appears only later. The
    // loop stops at the first one, so `completedAt` holds the earliest kill that completes.
    if (gui()->hasPendingCall("CompleteActive")) completedAt = int(i) + 1;
  }
  EXPECT_EQ(completedAt, c.completesAtKill);
  EXPECT_FALSE(game::shared().GuiScript.completed) << "the check lowers the flag it handled";
}

INSTANTIATE_TEST_SUITE_P(Scenes, Completion,
                         ::testing::Values(KillCase{"mission_5_at_the_second_kill", 7, {10, 20}, 2},
                                           KillCase{"mission_1_at_the_first", 3, {10}, 1},
                                           KillCase{"survival_never", 1, {10, 100, 1000, 100000}, 0},
                                           KillCase{
                                               "free_mode_not_below_twenty_million", 2, {10, 19999990}, 0},
                                           KillCase{"free_mode_at_twenty_million", 2, {20000000}, 1},
                                           KillCase{"mission_16_at_60", 16, {10, 50, 60}, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The order in time after the call: the scope closes within it, the action camera is on at 1.9 s
// and off again by 2.1 s, and the panel is up by 2.6 s. The checks leave a margin around each
// step, so a changed delay may need them moved.
TEST_F(OutcomeTest, CompletionStepsCloseTheScopeThenTheCameraThenShowThePanel) {
  start(3);
  frames(2);
  game::Gun* g = holder()->CurrentGun.get();
  g->Zooming = true;
  SceneObject* cam = gui()->ActionCameraa.get();
  ASSERT_NE(cam, nullptr) << "found in the scene";
  game::shared().General.score = 10;
  gui()->ComlpleteFuction();
  EXPECT_FALSE(g->Zooming);
  seconds(1.9f);
  EXPECT_TRUE(cam->selfActive());
  // The panel must not cover the action camera's view while that is still running.
  EXPECT_FALSE(find("MissionHUD/CompletePanel")->selfActive());
  seconds(0.2f);
  EXPECT_FALSE(cam->selfActive());
  seconds(0.5f);
  EXPECT_TRUE(find("MissionHUD/CompletePanel")->selfActive());
  EXPECT_FALSE(find("Player/Controls")->selfActive()) << "the touch controls hide behind the panel";
}

// ---- Unlocks ----------------------------------------------------------------------------------

struct UnlockCase {
  int scene;
  const char* key;  // "" : none
};
void PrintTo(const UnlockCase& c, std::ostream* os) {
  *os << "scene " << c.scene;
}
class Unlock : public OutcomeTest, public ::testing::WithParamInterface<UnlockCase> {};

// Every key from "Level2" to "Level20" is looked up and not just the expected one, so an unlock
// written for the wrong mission fails as well.
TEST_P(Unlock, CompletingStoresTheNextMissionsKey) {
  const UnlockCase& c = GetParam();
  start(c.scene);
  frames(1);
  // Completes the scene without touching the score, which lets one test serve scenes whatever
  // their score threshold.
  game::shared().GuiScript.completed = true;  // a mission script met its goal
  gui()->ComlpleteFuction();
  for (int m = 2; m <= 20; ++m) {
    std::string key = "Level" + std::to_string(m);
    EXPECT_EQ(stored(key), key == c.key) << key;
  }
  if (*c.key) {
    EXPECT_EQ(storedInt(c.key), 1);
  }
}

// The key does not follow from the build index by a formula: 3 unlocks "Level2", but 22 unlocks
// "Level7" and 23 unlocks "Level12". Scenes 20 and 2 have no next mission, so they must store none
// of the keys.
INSTANTIATE_TEST_SUITE_P(Scenes, Unlock,
                         ::testing::Values(UnlockCase{22, "Level7"}, UnlockCase{23, "Level12"},
                                           UnlockCase{20, ""}, UnlockCase{3, "Level2"},
                                           UnlockCase{19, "Level20"}, UnlockCase{2, ""}),
                         [](const auto& info) { return "scene_" + std::to_string(info.param.scene); });

// ---- Cash of a visit, once --------------------------------------------------------------------

TEST_F(OutcomeTest, CashOfAVisitReachesTheBalanceOnceWhateverPathsFollow) {
  Prefs::writeInt("cash", 1000);
  start(3);
  frames(1);
  auto& s = game::shared();
  // Cash of this visit, kept apart from the stored balance until an outcome adds it: 1000 + 300 =
  // 1300.
  s.General.cash = 300;
  s.General.score = 10;
  gui()->ComlpleteFuction();
  EXPECT_EQ(storedInt("cash"), 1300);
  // A mission script raises completion again and another target dies: no second payment.
  s.GuiScript.completed = true;
  s.General.score = 20;
  gui()->ComlpleteFuction();
  EXPECT_EQ(storedInt("cash"), 1300);
  // GuiScript remembers how much of the visit's cash is already in the balance. Later paths add
  // the difference only.
  EXPECT_EQ(gui()->cashStored(), 300);
  // The failure path's budget runs out after the completion: nothing again.
  for (int i = 0; i < 400; ++i) {
    s.GuiScript.failed = true;
    gui()->FailFuction();
  }
  EXPECT_TRUE(gui()->cashonce);
  EXPECT_EQ(storedInt("cash"), 1300);
  // A gift earned after it is stored by the next path: Restart.
  s.General.cash = 400;
  // 400 earned less 300 already stored leaves 100, so the balance goes from 1300 to 1400. Storing
  // the whole amount again would give 1700.
  gui()->RestartButton();
  EXPECT_EQ(storedInt("cash"), 1400);
}

// The kill that completes a hundred-point mission also earns the score gift, which General pays
// the frame after: the complete panel stores it as it shows, so leaving the game from the panel
// (the phone's home key) loses nothing; Next then adds nothing twice.
TEST_F(OutcomeTest, TheGiftOfTheCompletingKillIsStoredWhenThePanelShows) {
  start(9);
  frames(1);
  auto& s = game::shared();
  s.General.score = 100;
  // No frame has run since the score reached 100, so General has had no chance to pay the gift and
  // there is no cash to store yet.
  gui()->ComlpleteFuction();
  EXPECT_EQ(gui()->cashStored(), 0) << "the gift is not paid yet";
  frames(1);
  EXPECT_EQ(s.General.cash, 100);
  // Long enough for the delayed panel, which stores the 100 paid in the meantime.
  seconds(2.6f);
  ASSERT_TRUE(find("MissionHUD/CompletePanel")->selfActive());
  EXPECT_EQ(gui()->cashStored(), 100);
  // The balance before Next is the reference: the button runs the same storing step and must find
  // nothing left to add.
  const int stored = storedInt("cash");
  EXPECT_GE(stored, 100);
  gui()->NextButton();
  EXPECT_EQ(storedInt("cash"), stored);
}

TEST_F(OutcomeTest, MainMenuAfterACompletionAddsNothingTwice) {
  start(3);
  frames(1);
  game::shared().General.cash = 200;
  game::shared().General.score = 10;
  gui()->ComlpleteFuction();
  // Main Menu stores cash as well, right after the completion did. A balance of 400 would mean
  // that the visit was paid twice.
  gui()->MainMenuButton();
  EXPECT_EQ(storedInt("cash"), 200);
  EXPECT_EQ(game::shared().MainMenuScript.leveltoload, 0);
  EXPECT_FALSE(game::shared().MainMenuScript.splashcheck);
  EXPECT_EQ(engine().pendingSceneLoad(), 21) << "through the loading scene";
}

// ---- Best survival time -----------------------------------------------------------------------

struct BestTimeCase {
  // The time already in the store and the time expected there after a run of 95.4 s: 80 is
  // replaced, 120 is kept.
  float storedBefore;
  float storedAfter;
};
void PrintTo(const BestTimeCase& c, std::ostream* os) {
  *os << "stored " << c.storedBefore;
}
class SurvivalBest : public OutcomeTest, public ::testing::WithParamInterface<BestTimeCase> {};

TEST_P(SurvivalBest, MainMenuKeepsTheLongerTime) {
  Prefs::writeFloat("Timer", GetParam().storedBefore);
  start(1);
  frames(1);
  // Set by hand with no frame before the button, so the survival clock cannot add to it.
  general()->timer = 95.4f;
  gui()->MainMenuButton();
  EXPECT_FLOAT_EQ(storedFloat("Timer"), GetParam().storedAfter);
}

INSTANTIATE_TEST_SUITE_P(Stored, SurvivalBest,
                         ::testing::Values(BestTimeCase{80, 95.4f}, BestTimeCase{120, 120}),
                         [](const auto& info) {
                           // The whole part is enough to tell the cases apart, and it avoids a
                           // decimal point in the test name.
                           return "stored_" + std::to_string(int(info.param.storedBefore));
                         });

TEST_F(OutcomeTest, SurvivalDeathStoresTheTimeWhenTheFailPanelIsScheduled) {
  Prefs::writeFloat("Timer", 10);
  start(1);
  game::shared().PlayerHealth.health = 100;
  seconds(20);
  // No frame runs before `FailFuction`, so the health bar still shows life. The check has to read
  // the shared health, otherwise the death would be missed on this call.
  game::shared().PlayerHealth.health = 0;  // the fatal hit, before the bar is redrawn
  game::shared().GuiScript.failed = true;
  gui()->FailFuction();
  EXPECT_TRUE(gui()->hasPendingCall("FailActive")) << "the health itself is tested, not the bar";
  // Stored by the call itself and not when the panel opens. The 20 s replace the 10 in the store
  // because they are longer.
  EXPECT_NEAR(storedFloat("Timer"), 20, 0.05f);
  seconds(0.3f);
  EXPECT_TRUE(find("MissionHUD/FailPanel")->selfActive());
  EXPECT_EQ(find("MissionHUD/FailPanel/Card/Title")->get<Text>()->text, "YOU WERE KILLED");
  // Restart does not lose it.
  gui()->RestartButton();
  frames(1);
  EXPECT_NEAR(storedFloat("Timer"), 20, 0.05f);
}

// ---- Fail rules -------------------------------------------------------------------------------

enum class Rule { Health, EscapeA, EscapeB, Nothing };
// Under `Health` a scene fails at zero health. Under `EscapeA` and `EscapeB` it fails when its
// escape flag is up, and the two differ in that only `EscapeA` closes the scope. `Nothing` marks
// scenes without a rule, which fail through the delay budget alone.
struct FailCase {
  int scene;
  Rule rule;
  // Points into the shared state, so setting it here is what the scene's rule reads.
  bool* flag;  // the escape flag the scene reads (null for health and nothing)
};
void PrintTo(const FailCase& c, std::ostream* os) {
  *os << "scene " << c.scene;
}
class FailRule : public OutcomeTest, public ::testing::WithParamInterface<std::tuple<FailCase, bool>> {};

TEST_P(FailRule, SchedulesThePanelOnlyWhenItsConditionHolds) {
  auto [c, set] = GetParam();
  auto& s = game::shared();
  start(c.scene);
  frames(2);
  game::Gun* g = holder()->CurrentGun.get();
  g->Zooming = true;
  // Escape cases keep 50 health, so a failure there can only come from the flag. A health case
  // with `set` false uses the same 50 and must not fail.
  s.PlayerHealth.health = (c.rule == Rule::Health && set) ? 0.0f : 50.0f;
  // Written after the scene has started and run, right before the call that reads it.
  if (c.flag) *c.flag = set;
  s.GuiScript.failed = true;
  gui()->FailFuction();
  const bool fails = set && c.rule != Rule::Nothing;
  EXPECT_EQ(gui()->hasPendingCall("FailActive"), fails);
  EXPECT_EQ(gui()->hasPendingCall("ZoomDeactive"), fails);
  // The call lowers `failed` first. A health failure leaves it down, while an escape failure
  // raises it again, so the next call is handled too.
  EXPECT_EQ(s.GuiScript.failed, fails && c.rule != Rule::Health) << "escape rules raise it again";
  EXPECT_EQ(g->Zooming, !(fails && c.rule != Rule::EscapeB)) << "rule B leaves the scope alone";
  EXPECT_LT(gui()->delaytimer, 3.0f) << "every handled call spends the budget";
  // The flag belongs to the shared state and not to the scene, so it is put back by hand.
  if (c.flag) *c.flag = false;
}

// The cases below hold addresses of flags inside this object. They are taken when the tests are
// registered, before any test runs, so the shared state must stay in place and be reset there,
// never replaced by a new object.
auto& S = game::shared();
// 21 scenes, each with its condition off and on, make 42 tests. Some scenes share a flag: 12 and
// 15 both read `Level7.escape`, while 8 and 22 read `Level9a.escape` under different rules. For
// the `Nothing` scenes the second value changes nothing, and neither run may fail.
INSTANTIATE_TEST_SUITE_P(
    Scenes, FailRule,
    ::testing::Combine(
        ::testing::Values(
            FailCase{1, Rule::Health, nullptr}, FailCase{9, Rule::Health, nullptr},
            FailCase{14, Rule::Health, nullptr}, FailCase{16, Rule::Health, nullptr},
            FailCase{18, Rule::Health, nullptr}, FailCase{3, Rule::EscapeA, &S.Level1.escape},
            FailCase{4, Rule::EscapeA, &S.AttackersSniper.escape},
            FailCase{5, Rule::EscapeA, &S.Level02Walk.escape}, FailCase{6, Rule::EscapeA, &S.Level3.escape},
            FailCase{8, Rule::EscapeA, &S.Level9a.escape}, FailCase{10, Rule::EscapeA, &S.Level6.escape},
            FailCase{12, Rule::EscapeA, &S.Level7.escape}, FailCase{15, Rule::EscapeA, &S.Level7.escape},
            FailCase{13, Rule::EscapeA, &S.Level8.escape}, FailCase{17, Rule::EscapeA, &S.Level12.escape},
            FailCase{19, Rule::EscapeB, &S.Level14First.escape},
            FailCase{20, Rule::EscapeB, &S.Level15.escape}, FailCase{22, Rule::EscapeB, &S.Level9a.escape},
            FailCase{7, Rule::Nothing, nullptr}, FailCase{11, Rule::Nothing, nullptr},
            FailCase{23, Rule::Nothing, nullptr}),
        ::testing::Bool()),
    [](const auto& info) {
      // Each scene appears twice, so the name needs the flag's state to stay unique, as in
      // "scene_3_flag_set".
      return "scene_" + std::to_string(std::get<0>(info.param).scene) +
             (std::get<1>(info.param) ? "_flag_set" : "_flag_unset");
    });

TEST_F(OutcomeTest, LoweredFlagDoesNothingNotEvenTheBudget) {
  start(3);
  frames(1);
  // The scene's fail condition holds, but `failed` is not raised. The call must return before it
  // looks at the rule or takes time off the budget.
  game::shared().Level1.escape = true;
  gui()->FailFuction();
  EXPECT_FLOAT_EQ(gui()->delaytimer, 3.0f);
  EXPECT_FALSE(gui()->hasPendingCall("FailActive"));
  game::shared().Level1.escape = false;
}

TEST_F(OutcomeTest, DelayBudgetShowsThePanelAndStoresTheCashOnceSpent) {
  start(7);  // nothing fails mission 5 by rule: only the budget
  frames(1);
  game::shared().General.cash = 500;
  int calls = 0;
  // No frames run in this loop: each handled call takes one frame time off the 3 s, so 3 / (1/60)
  // = 180 calls use it up. The limit of 1000 turns a budget that never ends into a failed check
  // instead of a hang.
  while (!gui()->hasPendingCall("FailActive") && calls < 1000) {
    game::shared().GuiScript.failed = true;
    gui()->FailFuction();
    ++calls;
  }
  EXPECT_NEAR(calls, 180, 1) << "3 s of 1/60 s frame times";
  EXPECT_TRUE(gui()->hasPendingCall("ActionCameraActive"));
  EXPECT_EQ(storedInt("cash"), 500);
  // One more call after the budget is spent: it must not add the 500 again.
  game::shared().GuiScript.failed = true;
  gui()->FailFuction();
  EXPECT_EQ(storedInt("cash"), 500);
  seconds(0.3f);
  EXPECT_EQ(find("MissionHUD/FailPanel/Card/Detail")->get<Text>()->text, "The target got away.");
}

TEST_F(OutcomeTest, TheSnipersAnswerReadsAsTheKillItIs) {
  start(4);
  frames(1);
  // Scene 4 fails by its escape flag, but the text depends on health as well. At zero the detail
  // reads as a death and not as an escaped target.
  game::shared().PlayerHealth.health = 0;
  game::shared().AttackersSniper.escape = true;
  game::shared().GuiScript.failed = true;
  gui()->FailFuction();
  seconds(0.3f);
  EXPECT_EQ(find("MissionHUD/FailPanel/Card/Detail")->get<Text>()->text, "You were killed.");
  // Both values are shared state, so they are set back once the text has been checked.
  game::shared().AttackersSniper.escape = false;
  game::shared().PlayerHealth.health = 100;
}

}  // namespace
