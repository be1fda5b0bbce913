// The menu through injected touches on its drawn buttons: the first start on a fresh store,
// the mode and mission panels with their labels and scenes, the hand-over fields from the
// mission panels, the loading scene, settings, quit and the web buttons.
#include "frontend_fixture.h"
#include "platform/services/config.h"

using namespace qv;
using namespace qv::test;

namespace {

using MenuTest = FrontendFixture;

// An empty store must come out of the start with zero cash, the Active and firsttimer marks, the
// same start time in three keys and both countdowns running. The walk through mission 1 at the end
// then shows that rifle 1 becomes owned and selected on the way into the shop, not at the menu
// start.
TEST_F(MenuTest, FreshStoreFirstStart) {
  startMenu(true);
  const std::string now = Clock::format(testNow());
  EXPECT_EQ(textOf("Menu/MainUI/Safe/CashPlate/Value"), "0");
  EXPECT_EQ(textOf("Menu/settingsui/Card/Balance"), "0");
  EXPECT_EQ(storedInt("Active"), 1);
  EXPECT_EQ(storedInt("firsttimer"), 1);
  for (const char* key : {"PlayDate", "time", "timeHr"}) EXPECT_EQ(storedText(key), now) << key;
  // One menu frame has run since the initialisation wrote 60 and 150.
  EXPECT_NEAR(storedFloat("statictimer"), 60.0f - 1 / 60.0f, 1e-4);
  // One frame is 1/60 s, about 0.0167, so roughly 149.9833 is expected. The tolerance of 1e-4 is
  // far smaller than one step, so a skipped or doubled countdown fails.
  EXPECT_NEAR(storedFloat("rewardedtimer"), 150.0f - 1 / 60.0f, 1e-4);
  EXPECT_TRUE(shown("Menu/SplashScreen")) << "the first menu of a run shows the splash";
  EXPECT_TRUE(shown("Menu/MainUI"));
  // This gives only an upper limit: the splash must be gone after 4.1 s, whatever the exact moment
  // it went.
  seconds(4.1f);
  EXPECT_FALSE(shown("Menu/SplashScreen"));
  // Only mission 1 is playable: every other mission wears its lock.
  for (int n = 2; n <= 20; ++n) EXPECT_TRUE(find(missionButton(n) + "/Lock")->selfActive()) << n;
  // gun1 must still be absent here, or the checks after the shop has opened would not show when it
  // was written.
  EXPECT_FALSE(stored("gun1"));
  openMissionList();
  tap(missionButton(1));
  tap(std::string(kBriefing) + "PlayButton");
  EXPECT_TRUE(shown("Menu/gunsui"));
  EXPECT_EQ(storedInt("gun1"), 1);
  EXPECT_EQ(storedInt("selectedgun"), 1);
}

// With firsttimer already at 1, the start must not run the first-start writes again. The seeded
// values therefore go in before startMenu, and the absent PlayDate shows that the block was
// skipped as a whole, not just for timeHr.
TEST_F(MenuTest, SecondStartKeepsTheClocks) {
  Prefs::writeInt("firsttimer", 1);
  Prefs::setText("timeHr", "1/2/2026 3:04:05 AM");
  Prefs::writeFloat("statictimer", -5.0f);
  startMenu();
  EXPECT_EQ(storedText("timeHr"), "1/2/2026 3:04:05 AM");
  EXPECT_LT(storedFloat("statictimer"), -5.0f) << "counting on below zero";
  EXPECT_FALSE(stored("PlayDate"));
}

// A locked mission can still be highlighted and read about. What it must not do is offer Play or
// record a scene, so leveltoload stays at 0 after the tap.
TEST_F(MenuTest, LockedMissionShowsItsTextsButNoPlayButton) {
  startMenu();
  openMissionList();
  ASSERT_TRUE(shown("Menu/FG/LevelsUI"));
  EXPECT_EQ(textOf(std::string(kBriefing) + "LevelName"), "Select level");
  EXPECT_FALSE(shown(std::string(kBriefing) + "PlayButton"));
  tap(missionButton(2));
  // The panel is compared only after a further frame, because the texts and the tint follow the
  // highlight as frames run.
  frames(1);
  const auto* m2 = game::missionInfo(2);
  EXPECT_EQ(textOf(std::string(kBriefing) + "LevelName"), "Mission 2");
  EXPECT_EQ(textOf(std::string(kBriefing) + "LevelTitle"), m2->title);
  EXPECT_EQ(textOf(std::string(kBriefing) + "ObjectiveStrip/SubLevelText"), m2->objective);
  EXPECT_EQ(textOf(std::string(kBriefing) + "LevelDetails"), m2->briefing);
  EXPECT_FALSE(shown(std::string(kBriefing) + "PlayButton"));
  EXPECT_FALSE(shown(std::string(kBriefing) + "Ready"));
  EXPECT_TRUE(shown(missionButton(2) + "/Selected"));
  const Color red = game::MainMenuScript::selectedMissionTint();
  EXPECT_EQ(find(missionButton(2) + "/Face")->get<Image>()->color, red);
  // The tint belongs to the highlighted button alone, so mission 1 has to be plain white although
  // it is the playable one.
  EXPECT_EQ(find(missionButton(1) + "/Face")->get<Image>()->color, Color::white());
  EXPECT_EQ(game::shared().MainMenuScript.leveltoload, 0) << "a locked mission records no scene";
}

// One row pairs a mission number with the build index of its scene. The two are listed separately
// because no fixed offset links them: mission 1 has scene 3, but mission 6 has 22 and mission 7
// has 8.
struct MissionCase {
  int mission;
  int scene;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the same namespace as the struct.
void PrintTo(const MissionCase& c, std::ostream* os) {
  *os << "mission " << c.mission;
}
struct MissionSceneTest : FrontendFixture, ::testing::WithParamInterface<MissionCase> {};

// Follows one unlocked mission from its button through the briefing, the shop and the loading
// scene to its own scene. The index recorded at the tap must be the one that is finally loaded.
TEST_P(MissionSceneTest, UnlockedMissionRecordsItsScene) {
  const auto [mission, sceneIndex] = GetParam();
  // A stored 1 under "Level" plus the number unlocks that mission, for example Level6. Mission 1
  // needs no key because it is playable on a fresh store.
  if (mission > 1) Prefs::writeInt("Level" + std::to_string(mission), 1);
  startMenu();
  EXPECT_FALSE(find(missionButton(mission))->findBelow<Image>(true) == nullptr);
  if (mission > 1) {
    EXPECT_FALSE(find(missionButton(mission) + "/Lock")->selfActive()) << "its lock is off";
  }
  openMissionList();
  // Far missions lie below the list's fold: scroll them into view first.
  find("Menu/FG/LevelsUI/Safe/List")
      ->get<ScrollView>()
      ->setNormalizedPosition(Vec2(0, mission > 12 ? 0.0f : 1.0f));
  // Position 0 is the bottom of the list and 1 the top, so mission 20 scrolls down while mission
  // 11 stays at the top. The frame lets the list move before the tap aims at the button.
  frames(1);
  tap(missionButton(mission));
  frames(1);
  // The scene is recorded by the tap on the mission, before Play is pressed; the shop and the
  // loading scene later rely on this value.
  EXPECT_EQ(game::shared().MainMenuScript.leveltoload, sceneIndex);
  EXPECT_TRUE(shown(std::string(kBriefing) + "PlayButton"));
  EXPECT_TRUE(shown(std::string(kBriefing) + "Ready"));
  EXPECT_EQ(textOf(std::string(kBriefing) + "LevelName"), "Mission " + std::to_string(mission));
  tap(std::string(kBriefing) + "PlayButton");
  ASSERT_TRUE(shown("Menu/gunsui"));
  EXPECT_FALSE(shown("Menu/FG"));
  tap("Menu/gunsui/Safe/PlayButton");
  EXPECT_EQ(scene().buildIndex(), 21) << "through the loading scene";
  // The loading bar is half full after 2.5 s, so the wait takes about 5 s; the extra 0.1 s carries
  // the test past the switch.
  seconds(5.1f);
  EXPECT_EQ(scene().buildIndex(), sceneIndex);
}

// The rows cover the first and last mission, the two whose scenes fall outside the run of numbers
// (6 and 11), and mission 7, where the run resumes with scene 8. The lambda turns each row into a
// test name, which may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, MissionSceneTest,
                         ::testing::Values(MissionCase{1, 3}, MissionCase{6, 22}, MissionCase{11, 23},
                                           MissionCase{7, 8}, MissionCase{20, 20}),
                         [](const auto& info) { return "Mission" + std::to_string(info.param.mission); });

// Reads the mission table directly, without starting a menu, so a wrong entry shows up here and
// not as a failed walk through the panels.
TEST_F(MenuTest, EveryMissionOfTheTable) {
  // The table itself: handler names, scenes and names of the twenty.
  const int scenes[] = {3, 4, 5, 6, 7, 22, 8, 9, 10, 11, 23, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  // The expected scenes are indexed by number minus one: mission 11 reads scenes[10], which is 23.
  // This needs the numbers to stay within 1 to 20.
  for (const auto& m : game::missions()) {
    EXPECT_EQ(m.scene, scenes[m.number - 1]) << m.number;
    EXPECT_EQ(m.name, "Mission " + std::to_string(m.number));
  }
  // Handler names are compared letter by letter, so these two spellings are part of the table and
  // changing one there breaks this test.
  EXPECT_EQ(game::missionInfo(18)->handler, "eighten");
  EXPECT_EQ(game::missionInfo(19)->handler, "ninteen");
  // Numbers just outside 1 to 20 give a null pointer, so a caller with an unchecked number has to
  // test the result.
  EXPECT_EQ(game::missionInfo(0), nullptr);
  EXPECT_EQ(game::missionInfo(21), nullptr);
  EXPECT_EQ(game::missionInfo(9)->briefing.back(), ' ') << "texts are kept to the last space";
}

// The second move writes levelcounter directly, with no button or arrow involved. It shows that
// the panel follows the counter itself, and that one frame is enough for all the texts and for the
// old highlight to go. Neither mission is unlocked, as texts do not depend on the lock.
TEST_F(MenuTest, MovingTheHighlightReplacesAllFourTextsInOneFrame) {
  startMenu();
  openMissionList();
  menu()->selectMission(12);
  frames(1);
  menu()->levelcounter = 13;
  frames(1);
  const auto* m = game::missionInfo(13);
  EXPECT_EQ(textOf(std::string(kBriefing) + "LevelName"), "Mission 13");
  EXPECT_EQ(textOf(std::string(kBriefing) + "LevelTitle"), m->title);
  EXPECT_EQ(textOf(std::string(kBriefing) + "ObjectiveStrip/SubLevelText"), m->objective);
  EXPECT_EQ(textOf(std::string(kBriefing) + "LevelDetails"), m->briefing);
  EXPECT_FALSE(shown(missionButton(12) + "/Selected"));
}

// One arrow press: the counter is set to start, one arrow is tapped, and the counter must then
// equal expected. The same row type serves both the mode and the mission panel.
struct BoundCase {
  const char* name;
  bool mode;  // mode counter, else mission counter
  int start;
  bool next;  // the next arrow, else the previous one
  int expected;
};
void PrintTo(const BoundCase& c, std::ostream* os) {
  *os << c.name;
}
struct CounterBoundsTest : FrontendFixture, ::testing::WithParamInterface<BoundCase> {};

TEST_P(CounterBoundsTest, ArrowsStayInRange) {
  const BoundCase& c = GetParam();
  startMenu();
  if (c.mode) {
    tap("Menu/MainUI/Safe/PlayButton");
    // Writing the counter puts the panel at any start value without a row of taps. The frame after
    // it lets the panel take up the value before the arrow is pressed.
    menu()->counter = c.start;
    frames(1);
    tap(c.next ? "Menu/ModeUI/Safe/ModeNextArrow" : "Menu/ModeUI/Safe/ModeBack");
    EXPECT_EQ(menu()->counter, c.expected);
  } else {
    openMissionList();
    menu()->levelcounter = c.start;
    frames(1);
    tap(std::string(kBriefing) + (c.next ? "NextButton" : "PreviousButton"));
    EXPECT_EQ(menu()->levelcounter, c.expected);
  }
}

// Missions run from 1 to 20 and modes from 1 to 3, while 0 means that nothing is chosen yet. From
// 0 the next arrow goes to 1 and the previous one stays at 0, but from 1 the previous arrow must
// not return to 0. The rows in the middle, such as 7 to 6, show that the arrow works at all.
INSTANTIATE_TEST_SUITE_P(Table, CounterBoundsTest,
                         ::testing::Values(BoundCase{"MissionNextAt20", false, 20, true, 20},
                                           BoundCase{"MissionNextAt0", false, 0, true, 1},
                                           BoundCase{"MissionPreviousAt1", false, 1, false, 1},
                                           BoundCase{"MissionPreviousAt0StaysAt0", false, 0, false, 0},
                                           BoundCase{"MissionPreviousAt7", false, 7, false, 6},
                                           BoundCase{"ModeNextAt3", true, 3, true, 3},
                                           BoundCase{"ModeNextAt0", true, 0, true, 1},
                                           BoundCase{"ModeBackAt1", true, 1, false, 1},
                                           BoundCase{"ModeBackAt0StaysAt0", true, 0, false, 0},
                                           BoundCase{"ModeBackAt3", true, 3, false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both panels write the same leveltoload. Highlighting mission 5 records scene 7 first, and
// choosing Free mode afterwards must replace it with 2, or the shop would start the mission
// instead.
TEST_F(MenuTest, FreeModeAfterHighlightingMission5OpensTheShopForScene2) {
  Prefs::writeInt("Level5", 1);
  startMenu();
  openMissionList();
  tap(missionButton(5));
  frames(1);
  EXPECT_EQ(game::shared().MainMenuScript.leveltoload, 7);
  tap("Menu/FG/LevelsUI/Safe/Back");
  ASSERT_TRUE(shown("Menu/ModeUI"));
  tap("Menu/ModeUI/Safe/FreeButton");
  frames(1);
  EXPECT_EQ(find("Menu/ModeUI/Safe/FreeButton")->get<Image>()->color, game::MainMenuScript::chosenModeTint());
  EXPECT_EQ(find("Menu/ModeUI/Safe/LevelsButton")->get<Image>()->color, Color::white());
  tap("Menu/ModeUI/Safe/NextButton");
  EXPECT_TRUE(shown("Menu/gunsui"));
  EXPECT_FALSE(shown("Menu/ModeUI"));
  EXPECT_EQ(game::shared().MainMenuScript.leveltoload, 2) << "the mode's scene wins over the highlight";
  tap("Menu/gunsui/Safe/Back");
  EXPECT_TRUE(shown("Menu/ModeUI")) << "back from the shop to the mode panel in Free mode";
}

struct ModeCase {
  const char* name;
  const char* button;
  int counter;
  int scene;  // -1: unchanged
  const char* title;
  const char* details;
  const char* best;  // "" when no best result is shown
  const char* bestPath;
};
void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << c.name;
}
struct ModeLabelTest : FrontendFixture, ::testing::WithParamInterface<ModeCase> {};

// Each mode is chosen by its own button after checking the neutral panel, which has no NEXT button
// and no best result. The two stored results are seeded for every row, so Contracts must hide them
// although they exist.
TEST_P(ModeLabelTest, LabelsOfTheChosenMode) {
  const ModeCase& c = GetParam();
  Prefs::writeInt("FreeScore", 480);
  Prefs::writeFloat("Timer", 125.4f);
  startMenu();
  tap("Menu/MainUI/Safe/PlayButton");
  EXPECT_EQ(textOf("Menu/ModeUI/Safe/Info/ModeDetails"), "Select <color=green>Mode</color>");
  EXPECT_FALSE(shown("Menu/ModeUI/Safe/NextButton"));
  EXPECT_FALSE(shown("Menu/ModeUI/Safe/Info/HighScoreTitle"));
  // 9 is a scene that no mode in the table records, so it shows whether the tap wrote the field.
  // Free must turn it into 2 and Survival into 1, while Contracts, with -1, must leave 9.
  game::shared().MainMenuScript.leveltoload = 9;
  tap(std::string("Menu/ModeUI/Safe/") + c.button);
  frames(1);
  EXPECT_EQ(menu()->counter, c.counter);
  EXPECT_EQ(game::shared().MainMenuScript.leveltoload, c.scene < 0 ? 9 : c.scene);
  EXPECT_EQ(textOf("Menu/ModeUI/Safe/Info/ModeTitle"), c.title);
  EXPECT_EQ(textOf("Menu/ModeUI/Safe/Info/ModeDetails"), c.details);
  EXPECT_EQ(textOf("Menu/ModeUI/Safe/NextButton/Caption"), "NEXT");
  EXPECT_TRUE(shown("Menu/ModeUI/Safe/NextButton"));
  // For Contracts this is false: the title must then be hidden, and bestPath is not looked up.
  const bool best = *c.best != 0;
  EXPECT_EQ(shown("Menu/ModeUI/Safe/Info/HighScoreTitle"), best);
  if (best) {
    EXPECT_EQ(textOf(c.bestPath), c.best);
    EXPECT_TRUE(find(c.bestPath)->get<Text>()->enabled());
  }
}

// The texts are compared exactly, including the colour tags, the double spaces and the spelling,
// so an edit to a label in the menu has to be repeated here.
INSTANTIATE_TEST_SUITE_P(
    Table, ModeLabelTest,
    ::testing::Values(
        ModeCase{
            "Free", "FreeButton", 1, 2, "Free Mode",
            "<color=red>No  health ,  Limited  time </color>,   earn  as  much  cash  as  you  can  in  the  "
            "given  time  !!!",
            "480", "Menu/ModeUI/Safe/Info/FreeScore"},
        ModeCase{"Contracts", "LevelsButton", 2, -1, "Contracts",
                 "Start  your  career  as  a  professional  <color=red> Sniper  Hitman</color> !!!", "", ""},
        ModeCase{"Survival", "SurvivalButton", 3, 1, "Survival",
                 "<color=red>No  time  limit</color>,  Survie  the  incoming  enemies  for  as  long  as  "
                 "you  can !!!",
                 "125  sec", "Menu/ModeUI/Safe/Info/SurvivalTimer"}),
    [](const auto& info) { return std::string(info.param.name); });

// 125.6 tells rounding from cutting off: it must show 126, where dropping the fraction would give
// 125. The zero row checks that a missing achievement still reads as a time. Each round starts the
// menu again with the new stored value.
TEST_F(MenuTest, SurvivalTimeRoundsToWholeSeconds) {
  struct Case {
    float stored;
    const char* shown;
  };
  for (Case c : {Case{125.4f, "125  sec"}, Case{125.6f, "126  sec"}, Case{0.0f, "0  sec"}}) {
    Prefs::writeFloat("Timer", c.stored);
    startMenu();
    tap("Menu/MainUI/Safe/PlayButton");
    tap("Menu/ModeUI/Safe/SurvivalButton");
    frames(1);
    EXPECT_EQ(textOf("Menu/ModeUI/Safe/Info/SurvivalTimer"), c.shown) << c.stored;
    EXPECT_EQ(textOf("Menu/ModeUI/Safe/Info/HighScoreTitle"), "max  survived  time");
  }
}

TEST_F(MenuTest, NextFromAMissionOpensTheListWithoutTheSplash) {
  // What the complete panel's Next button leaves behind.
  auto& s = game::shared();
  s.MainMenuScript.levelsMenu = true;
  s.MainMenuScript.splashcheck = false;
  s.GuiScript.nextbool = true;
  // The scene is loaded only after the fields are set, since the menu decides at its creation
  // which panel to open.
  engine().loadSceneNow(0);
  frames(1);
  EXPECT_TRUE(shown("Menu/FG/LevelsUI"));
  EXPECT_FALSE(shown("Menu/MainUI"));
  EXPECT_FALSE(shown("Menu/SplashScreen"));
  EXPECT_TRUE(s.MainMenuScript.once);
  // Once per menu creation: going home afterwards stays home.
  tap("Menu/FG/LevelsUI/Safe/HomeButton");
  // Two frames give a repeated opening the chance to show itself; the list must stay closed
  // although levelsMenu was set at the start.
  frames(2);
  EXPECT_TRUE(shown("Menu/MainUI"));
  EXPECT_FALSE(shown("Menu/FG/LevelsUI"));
}

TEST_F(MenuTest, MainMenuFromAMissionPassesThroughTheLoadingScene) {
  auto& s = game::shared();
  s.MainMenuScript.splashcheck = false;
  s.MainMenuScript.leveltoload = 0;  // what the Main Menu button writes before loading 21
  engine().loadSceneNow(21);
  auto* loading = scene().first<game::Loading>(true);
  ASSERT_NE(loading, nullptr);
  auto* bar = find("Loading/Safe/Bar/Fill")->get<Image>();
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.0f);
  // Half of the 5 s gives a fill of 0.5. The tolerance of 0.01 stands for 0.05 s, or three frames
  // of 1/60 s, and the next wait brings the total to 5.1 s.
  seconds(2.5f);
  EXPECT_NEAR(bar->fillAmount(), 0.5f, 0.01f);
  EXPECT_EQ(textOf("Loading/Safe/Percent"), "50%");
  EXPECT_EQ(scene().buildIndex(), 21);
  seconds(2.6f);
  ASSERT_EQ(scene().buildIndex(), 0);
  frames(1);
  EXPECT_TRUE(shown("Menu/MainUI"));
  EXPECT_FALSE(shown("Menu/SplashScreen"));
  EXPECT_FALSE(shown("Menu/FG"));
}

TEST_F(MenuTest, VolumeSliderDrivesTheGlobalVolume) {
  startMenu();
  auto* audio = engine().module<AudioSystem>();
  EXPECT_FLOAT_EQ(audio->volume(), 1.0f);
  tap("Menu/MainUI/Safe/SettingsButton");
  ASSERT_TRUE(shown("Menu/settingsui"));
  // Drag the handle to the left end of the bar.
  engine().module<UISystem>()->layout();
  Rect bar = UIRect::of(find("Menu/settingsui/Card/Volume"))->screenRect();
  Rect handle = UIRect::of(find("Menu/settingsui/Card/Volume/Area/Handle"))->screenRect();
  // Finger down, move and up each get a frame of their own, so the slider sees a real drag. The
  // same finger number, 3, ties the three events together.
  input().inject(InputEvent::fingerDown(3, Vec2(handle.x + handle.w / 2, handle.y + handle.h / 2)));
  frames(1);
  // The target lies 50 units beyond the left end, so the exact 0 expected below also shows that
  // the value is held at the end of the bar.
  input().inject(InputEvent::fingerMove(3, Vec2(bar.x - 50, bar.y + bar.h / 2)));
  frames(1);
  input().inject(InputEvent::fingerUp(3));
  frames(1);
  EXPECT_FLOAT_EQ(audio->volume(), 0.0f);
  tap("Menu/settingsui/Card/DoneButton");
  EXPECT_FALSE(shown("Menu/settingsui"));
  // Each menu visit starts at full volume.
  startMenu();
  EXPECT_FLOAT_EQ(audio->volume(), 1.0f);
}

// Ten frames turn Flare by 25 degrees and Set2 by -20, which is 2.5 and -2 a frame. The angles are
// subtracted as they are, so neither may pass the point where its reading wraps during these
// frames.
TEST_F(MenuTest, DecorationsTurnEveryFrame) {
  startMenu();
  const float flare = find("Menu/MainUI/Safe/Emblem/Flare")->transform().localEuler().z;
  const float set2 = find("Menu/MainUI/Safe/Emblem/Set2")->transform().localEuler().z;
  frames(10);
  EXPECT_NEAR(find("Menu/MainUI/Safe/Emblem/Flare")->transform().localEuler().z - flare, 25.0f, 0.01f);
  EXPECT_NEAR(find("Menu/MainUI/Safe/Emblem/Set2")->transform().localEuler().z - set2, -20.0f, 0.01f);
}

TEST_F(MenuTest, QuitDialog) {
  startMenu();
  tap("Menu/MainUI/Safe/QuitButton");
  ASSERT_TRUE(shown("Menu/QuitUI"));
  // Time is stopped by hand so that the later check proves the No button sets the scale back to 1.
  engine().clocks().timeScale = 0;
  tap("Menu/QuitUI/Card/NoButton");
  EXPECT_FALSE(shown("Menu/QuitUI"));
  EXPECT_FLOAT_EQ(engine().clocks().timeScale, 1);
  EXPECT_FALSE(engine().quitRequested());
  tap("Menu/MainUI/Safe/QuitButton");
  tap("Menu/QuitUI/Card/YesButton");
  EXPECT_TRUE(engine().quitRequested());
}

TEST_F(MenuTest, WebButtonsOpenTheConfiguredAddresses) {
  startMenu();
  const std::pair<const char*, const char*> buttons[] = {{"RateButton", "urls.rate"},
                                                         {"PrivacyButton", "urls.privacy"},
                                                         {"MoreGamesButton", "urls.moreGames"},
                                                         {"Ad1Button", "urls.ad1"},
                                                         {"Ad2Button", "urls.ad2"}};
  for (auto [button, key] : buttons) {
    // Emptied for each button, so a size of 1 means that this press opened exactly one address.
    opened.clear();
    tap(std::string("Menu/MainUI/Safe/") + button);
    ASSERT_EQ(opened.size(), 1u) << button;
    EXPECT_EQ(opened[0], Config::get().text(key)) << button;
    // Two empty texts would pass the comparison above, so the configured address must also hold
    // something.
    EXPECT_FALSE(opened[0].empty());
  }
}

// A scene may override the script's lists with shorter ones. The menu then has to report each list
// once and go on working, with the briefing texts still following the counter.
TEST_F(MenuTest, ShortListsInASceneAreSkippedWithOneLine) {
  writeFile(assets_.file("scenes/short_menu.json"),
            R"({"objects": [{"template": "templates/frontend/menu.json",
    "name": "Menu", "overrides": {".": {"MainMenuScript": {"buttons": [], "levelbuttons": [], "locks": []}}}}]})");
  // Build scene 0 is replaced before startMenu, and the log capture also begins before it, because
  // the three lines are written during the start.
  engine().setBuildScene(0, "scenes/short_menu.json");
  QuietLog log;
  startMenu();
  EXPECT_EQ(log.capture.count("MainMenuScript on Menu: buttons lists 0 of 20"), 1);
  EXPECT_EQ(log.capture.count("levelbuttons lists 0 of 20"), 1);
  // The locks number 19 and not 20 because mission 1 has none.
  EXPECT_EQ(log.capture.count("locks lists 0 of 19"), 1);
  menu()->levelcounter = 15;
  frames(2);
  EXPECT_EQ(textOf(std::string(kBriefing) + "LevelName"), "Mission 15") << "the texts still follow";
  EXPECT_EQ(log.capture.count("MainMenuScript"), 3) << "no line a frame";
}

}  // namespace
