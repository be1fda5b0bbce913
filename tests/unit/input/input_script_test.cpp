// Input scripts: the text format, its error messages, and a played script pressing "Fire" in
// the frames it names.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "input_fixture.h"
#include "platform/core/loader.h"
#include "platform/input/input_script.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

using IE = InputEvent;

// The text mixes comment lines, an indented line, a trailing comment and a line out of frame
// order, so the parser has to cope with all of them while reading each event kind.
TEST(InputScriptParse, EveryEventKindFromText) {
  const char* text = R"(# a tap and a drag
12 down 0 960 540
14 move 0 980.5 540
15 up 0
  15 cancel 1   # trailing comment
20 key z down
21 key left shift up
30 mouse move 100 200
31 mouse down 0
31 mouse down 1 5 6
32 mouse up 0
33 wheel -1
2 up 3 10 20
)";
  InputScript s = parseInputScript(text, "tap.txt");
  const auto& e = s.entries();
  // Twelve event lines give twelve entries and the opening comment line gives none. This is an
  // ASSERT because the indexing below would run past the end of a shorter list.
  ASSERT_EQ(e.size(), 12u);
  // Sorted by frame; the late line for frame 2 comes first.
  EXPECT_EQ(e[0].frame, 2);
  EXPECT_EQ(e[0].event.type, IE::Type::FingerUp);
  EXPECT_EQ(e[0].event.id, 3);
  // Coordinates are optional after "up": "2 up 3 10 20" sets the position, while "15 up 0" below
  // leaves hasPosition false.
  EXPECT_TRUE(e[0].event.hasPosition);
  EXPECT_EQ(e[0].event.position, Vec2(10, 20));
  EXPECT_EQ(e[1].frame, 12);
  EXPECT_EQ(e[1].event.type, IE::Type::FingerDown);
  EXPECT_EQ(e[1].event.position, Vec2(960, 540));
  EXPECT_EQ(e[2].event.type, IE::Type::FingerMove);
  EXPECT_EQ(e[2].event.position, Vec2(980.5f, 540));
  // Same frame: file order.
  EXPECT_EQ(e[3].event.type, IE::Type::FingerUp);
  EXPECT_FALSE(e[3].event.hasPosition);
  EXPECT_EQ(e[4].event.type, IE::Type::FingerCancel);
  EXPECT_EQ(e[4].event.id, 1);
  EXPECT_EQ(e[5].event.type, IE::Type::KeyDown);
  EXPECT_EQ(e[5].event.key, Key::Z);
  EXPECT_EQ(e[6].event.type, IE::Type::KeyUp);
  // A key name may hold a space, so in "21 key left shift up" only the last word is the direction
  // and everything between is the name.
  EXPECT_EQ(e[6].event.key, Key::LeftShift);
  EXPECT_EQ(e[7].event.type, IE::Type::MouseMove);
  EXPECT_EQ(e[8].event.type, IE::Type::MouseDown);
  EXPECT_FALSE(e[8].event.hasPosition);
  EXPECT_EQ(e[9].event.id, 1);
  EXPECT_EQ(e[9].event.position, Vec2(5, 6));
  EXPECT_EQ(e[10].event.type, IE::Type::MouseUp);
  EXPECT_EQ(e[11].event.type, IE::Type::MouseWheel);
  EXPECT_EQ(e[11].event.value, -1.0f);
}

TEST(InputScriptParse, BadLinesNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"1 down 0 1 1\n2 jump 0", "s.txt:2: unknown event 'jump'"},
      {"x down 0 1 1", "s.txt:1: frame number 'x' is not a whole number"},
      {"-3 up 0", "s.txt:1: frame number -3 is out of range"},
      {"\n\n5 down 0 1", "s.txt:3: expected '<frame> down|move <finger> <x> <y>'"},
      {"5 down 40 1 1", "s.txt:1: finger id 40 is out of range (0..31)"},
      {"5 move 0 1 y", "s.txt:1: y 'y' is not a number"},
      {"5 down 0 nan 1", "s.txt:1: x 'nan' is not a number"},
      {"5 up 0 7", "s.txt:1: expected both x and y"},
      {"5 key zed down", "s.txt:1: unknown key name 'zed'"},
      {"5 key z pressed", "s.txt:1: key event must end with down or up, not 'pressed'"},
      {"5 key down", "s.txt:1: expected '<frame> key <name> down|up'"},
      {"5 mouse click 0", "s.txt:1: unknown mouse event 'click'"},
      {"5 mouse down 3", "s.txt:1: mouse button 3 is out of range (0..2)"},
      {"5 wheel", "s.txt:1: expected '<frame> wheel <notches>'"},
      {"5", "s.txt:1: expected '<frame> <event> ...'"},
  };
  for (const auto& c : cases) {
    try {
      parseInputScript(c.text, "s.txt");
      // Reached only when nothing was thrown. ADD_FAILURE does not stop the test, so the remaining
      // rows still run.
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const InputScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << "text: " << c.text << "\nmessage: " << e.what();
    }
  }
}

TEST(InputScriptLoad, ReadsAFileAndNamesAMissingOneOrAFolder) {
  // The process id in the folder name keeps test processes running at the same time out of each
  // other's files.
  fs::path dir = fs::temp_directory_path() / ("qv_input_script_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path file = dir / "drag.txt";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is loaded.
  std::ofstream(file) << "0 down 0 1 2\n1 up 0\n";
  InputScript s = loadInputScript(file.string());
  EXPECT_EQ(s.entries().size(), 2u);
  EXPECT_EQ(s.lastFrame(), 1);
  // The path is the first half of each pair, and the second half is a part of the message that
  // must name it.
  const std::pair<std::string, std::string> unreadable[] = {
      {(dir / "missing.txt").string(), "missing.txt: cannot read the input script"},
      {dir.string(), dir.string() + " is a folder, not a file"},
  };
  for (const auto& [path, message] : unreadable) {
    try {
      loadInputScript(path);
      ADD_FAILURE() << "no error for " << path;
    } catch (const InputScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
  fs::remove_all(dir);
}

struct PlayedScriptTest : qv::testing::InputFixture {};

TEST_F(PlayedScriptTest, EventsArriveBeforeTheFramesTheScriptNames) {
  loadSceneText(*engine, R"({"objects": [{"name": "Fire", "components": [{"type": "TouchButton",
      "Area": [860, 440, 200, 200]}]}]})",
                "script_scene.json");
  engine->frame();  // frames already run do not shift the script: it counts from play()
  // The script's finger lands inside the button's area, x 860 to 1060 and y 440 to 640. The "up"
  // line carries no position, yet must still release the button.
  input->play(parseInputScript("2 down 0 960 540\n4 up 0\n5 key r down\n", "fire.txt"));
  std::vector<int> downs, ups, keys;
  // The first frame after play() is script frame 0, so f equals the script's own frame number.
  // Collecting the frames in lists catches an edge that repeats as well as one that comes at the
  // wrong time. Seven frames run past the last event at 5, after which the script must report that
  // it has finished.
  for (int f = 0; f < 7; ++f) {
    engine->frame();
    if (TouchControls::buttonDown("Fire")) downs.push_back(f);
    if (TouchControls::buttonUp("Fire")) ups.push_back(f);
    if (input->keyPressed(Key::R)) keys.push_back(f);
  }
  EXPECT_EQ(downs, std::vector<int>{2});
  EXPECT_EQ(ups, std::vector<int>{4});
  EXPECT_EQ(keys, std::vector<int>{5});
  EXPECT_FALSE(input->scriptPlaying());
}

TEST_F(PlayedScriptTest, ScriptsBuiltInCodeMatchTheFileForm) {
  InputScript fromCode;
  // Each builder call takes the frame number first and returns the script for chaining. Frame 2
  // holds two events of different kinds, and both must arrive together.
  fromCode.fingerDown(0, 0, {10, 10}).fingerMove(1, 0, {20, 10}).fingerUp(2, 0).key(2, Key::Q, true);
  input->play(fromCode);
  engine->frame();
  ASSERT_EQ(input->touchCount(), 1);
  engine->frame();
  // The finger went from x 10 to x 20, and the delta covers this one frame's motion.
  EXPECT_EQ(input->touch(0).deltaPosition, Vec2(10, 0));
  engine->frame();
  // A lifted finger is still listed in the frame that ends it, so its phase can be read here.
  EXPECT_EQ(input->touch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(input->keyPressed("q"));
}

}  // namespace
