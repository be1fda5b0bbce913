// Clip files: the format, curve sampling against closed forms, faults in files, the cache,
// and clips named from scene files.
#include <gtest/gtest.h>

#include <string>

#include "platform/anim/animation.h"
#include "platform/anim/clip.h"
#include "platform/anim/system.h"
#include "platform/core/engine.h"
#include "platform/core/loader.h"
#include "platform/core/log.h"

using namespace qv;

namespace {

// Checks animation clips from text to scene. The first tests load or parse clips and compare
// sampleCurve with values worked out by hand, then with itself when started from a remembered
// segment. A parameterized suite feeds faulty texts to the parser and looks for the source name
// and the fault in the message. The last group loads scene text into a headless engine, where
// AnimationPlayer fields name clip files relative to kDataDir, and checks the states that result
// or the error thrown.
const std::string kDataDir = std::string(QV_SOURCE_DIR) + "/tests/unit/anim/data";

// Turns the forward axis and measures it in the ground plane: 0 along +z, 90 along +x. Half a turn
// can come out as 180 or -180, so a caller near that angle has to compare the absolute value.
float yawOf(const Quat& q) {
  Vec3 f = q * kForward;
  return std::atan2(f.x, f.z) * kRad2Deg;
}

TEST(AnimationClipFile, ReadsEveryPartOfTheFormat) {
  std::string error;
  AnimationClipRef clip = AnimationClip::load(kDataDir + "/walk_cycle.json", &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->name(), "walk_cycle");  // no "name": the file stem
  EXPECT_EQ(clip->path(), kDataDir + "/walk_cycle.json");
  EXPECT_FLOAT_EQ(clip->length(), 2.0f);
  EXPECT_EQ(clip->wrapMode(), WrapMode::Loop);
  ASSERT_EQ(clip->curves().size(), 2u);

  const BoneCurve& hips = clip->curves()[0];
  EXPECT_EQ(hips.path, "Hips");
  EXPECT_EQ(hips.interpolation, Interpolation::Hermite);
  EXPECT_TRUE(hips.rotation.empty());
  // Both neighbours of the middle key are level, so every tangent is flat and the curve is
  // a smoothstep between keys: 1 + 0.1 * (3s^2 - 2s^3).
  for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 1.5f}) {
    // The second half mirrors the first, so t = 1.5 gives s = 0.5 and an expected height of 1 +
    // 0.1 * (0.75 - 0.25) = 1.05.
    float s = t <= 1 ? t : 2 - t;
    float expected = 1.0f + 0.1f * (3 * s * s - 2 * s * s * s);
    EXPECT_NEAR(sampleCurve(hips.position, hips.interpolation, t).y, expected, 1e-5f) << "t=" << t;
  }

  const BoneCurve& leg = clip->curves()[1];
  EXPECT_EQ(leg.path, "Hips/LeftLeg");
  EXPECT_TRUE(leg.position.empty());
  Quat mid = sampleCurve(leg.rotation, leg.interpolation, 1.0f);
  EXPECT_NEAR(angleBetween(mid, angleAxis(30.0f, kRight)), 0.0f, 0.05f);
  EXPECT_NEAR(angleBetween(sampleCurve(leg.rotation, leg.interpolation, 0.5f), angleAxis(15.0f, kRight)),
              0.0f, 0.1f);

  // The named clip keeps its own name; Euler keys are the engine's Euler convention.
  AnimationClipRef bolt = AnimationClip::load(kDataDir + "/rifle_bolt.json", &error);
  ASSERT_TRUE(bolt) << error;
  EXPECT_EQ(bolt->name(), "Bolt");
  EXPECT_FLOAT_EQ(bolt->length(), 1.0f);  // no "length": the last key
  const BoneCurve& c = bolt->curves()[0];
  EXPECT_LT(angleBetween(sampleCurve(c.rotation, c.interpolation, 0.5f), quatFromEuler({0, 0, 70})), 0.01f);
}

TEST(AnimationClipFile, LinearCurvesHoldOutsideTheirKeysAndTurnTheShortWay) {
  AnimationClipRef clip = AnimationClip::parse(R"({"curves": [{"path": "",
      "position": [[0.5, 0, 0, 0], [1.5, 4, -2, 0]],
      "rotation": [[0, 0, 170, 0], [1, 0, -170, 0]]}]})",
                                               "spin.json");
  ASSERT_TRUE(clip);
  const BoneCurve& c = clip->curves()[0];
  EXPECT_EQ(sampleCurve(c.position, c.interpolation, 0.0f), Vec3(0, 0, 0));
  EXPECT_EQ(sampleCurve(c.position, c.interpolation, 1.0f), Vec3(2, -1, 0));
  // Times outside the keys take the nearest end key: 0.0 lies before the first key at 0.5, and 9.0
  // after the last at 1.5. In between, 1.0 is halfway and gives half of (4, -2, 0).
  EXPECT_EQ(sampleCurve(c.position, c.interpolation, 9.0f), Vec3(4, -2, 0));
  // 170 to 190 degrees passes 180, not 0.
  EXPECT_NEAR(std::fabs(yawOf(sampleCurve(c.rotation, c.interpolation, 0.5f))), 180.0f, 0.01f);
  // A quarter of the 20 degree arc from 170 adds 5; the long way round would have turned back
  // toward 0.
  EXPECT_NEAR(yawOf(sampleCurve(c.rotation, c.interpolation, 0.25f)), 175.0f, 0.3f);
}

// A sampler that starts its key search where the last sample fell gives what the search from
// scratch gives, whatever the order of the times: forward by small and large steps, back to
// the start as a looping clip does, onto keys, onto two keys at one time, outside the keys,
// and from a cursor that points anywhere.
TEST(CurveSampling, StartingFromTheLastSegmentGivesTheSameValues) {
  Vec3Curve pos;
  QuatCurve rot;
  // Two keys share the time 0.5, which makes a segment of no length. A search that divides by it
  // or picks the other key of the pair would show here.
  pos.times = rot.times = {0.0f, 0.25f, 0.5f, 0.5f, 1.0f, 1.75f, 2.0f};
  for (size_t i = 0; i < pos.times.size(); ++i) {
    // Each key gets a different position, so sampling from the wrong segment changes the result
    // instead of passing unnoticed.
    pos.values.push_back(Vec3(float(i), float(i * i) * 0.5f, -float(i)));
    rot.values.push_back(glm::normalize(Quat(1.0f, 0.1f * float(i), 0.05f * float(i % 3), 0.0f)));
  }
  const float times[] = {0.01f, 0.02f, 0.3f, 0.5f,  0.51f, 1.9f,    0.1f, 0.25f, 0.24f, -1.0f,
                         0.6f,  2.0f,  5.0f, 0.49f, 1.0f,  1.0001f, 0.0f, 1.75f, 0.7f};
  for (Interpolation mode : {Interpolation::Linear, Interpolation::Hermite}) {
    // There are seven keys: 0 and 6 are the first and last index, 3 is the second key at 0.5, and
    // 1000 lies far past the end, so a cursor has to be checked before it is used as an index.
    for (uint32_t start : {0u, 3u, 6u, 1000u}) {
      // The cursors live across the whole list of times, so each sample starts where the one
      // before it ended. Position and rotation keep one each.
      uint32_t posCursor = start, rotCursor = start;
      for (float t : times) {
        SCOPED_TRACE(::testing::Message() << "t=" << t << " from " << start);
        EXPECT_EQ(sampleCurve(pos, mode, t, posCursor), sampleCurve(pos, mode, t));
        EXPECT_EQ(sampleCurve(rot, mode, t, rotCursor), sampleCurve(rot, mode, t));
      }
    }
  }
}

// Holds bare pointers. The deeply nested cases point into the strings kept at namespace scope
// below, which outlive the tests; a temporary string would leave them dangling.
struct BadClip {
  const char* text;
  const char* expected;  // part of the message
};
// GoogleTest calls this to describe a parameter. Text beyond 80 characters is cut, or the nested
// lists would put 200,000 brackets into the output.
void PrintTo(const BadClip& c, std::ostream* os) {
  const std::string text = c.text;
  *os << "clip " << (text.size() > 80 ? text.substr(0, 80) + "..." : text) << " -> \"" << c.expected << "\"";
}
// 100,000 nested lists (a stack overflow for any reader that recursed over them).
const std::string kDeepLists = std::string(100000, '[') + std::string(100000, ']');
// Puts the same lists where a curve expects its keys, so the depth limit is tested inside a clip
// as well as at the top of the document.
const std::string kDeepInCurve = R"({"curves": [{"path": "A", "position": )" + kDeepLists + "}]}";

class AnimationClipFaults : public ::testing::TestWithParam<BadClip> {};

// The second argument to parse is just a label here, since the text comes from memory; the message
// still has to carry it so that a user can find the file.
TEST_P(AnimationClipFaults, NameTheSourceAndTheFault) {
  std::string error;
  EXPECT_FALSE(AnimationClip::parse(GetParam().text, "anim/bad.json", &error));
  EXPECT_NE(error.find("anim/bad.json"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

// The two oversized numbers fail at different stages. 1e400 does not fit a double and is refused
// as JSON, while 1e39 does but exceeds the float maximum of about 3.4e38, so it is reported with
// its key and component.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationClipFaults,
    ::testing::Values(
        BadClip{R"({"curves": [)", "not valid JSON"}, BadClip{R"({"length": 1e400})", "not valid JSON"},
        BadClip{R"([1, 2])", "expected a clip object"}, BadClip{R"({"wrapMode": "Forever"})", "wrapMode"},
        BadClip{R"({"length": -1})", "length"}, BadClip{R"({"lenght": 1})", "lenght: unknown key"},
        BadClip{R"({"curves": [{"position": [[0, 1, 2, 3]]}]})", "curves[0]: missing \"path\""},
        BadClip{R"({"curves": [{"path": "A", "postion": []}]})", "curves[0].postion: unknown key"},
        BadClip{R"({"curves": [{"path": "A", "position": [[0, 1, 2]]}]})", "curves[0].position[0]"},
        BadClip{R"({"curves": [{"path": "A", "position": [[1, 0, 0, 0], [0.5, 0, 0, 0]]}]})",
                "position[1]: key times must not decrease"},
        BadClip{R"({"curves": [{"path": "A", "position": [[-1, 0, 0, 0]]}]})", "negative"},
        BadClip{R"({"curves": [{"path": "A", "quaternion": [[0, 0, 0, 0, 0]]}]})", "zero length"},
        BadClip{R"({"curves": [{"path": "A", "rotation": [[0, 0, 0, 0]], "quaternion": [[0, 0, 0, 0, 1]]}]})",
                "one of \"rotation\" and \"quaternion\""},
        BadClip{R"({"curves": [{"path": "A", "interpolation": "cubic"}]})", "interpolation"},
        BadClip{R"({"curves": [{"path": "A", "position": [[0, 1e39, 0, 0]]}]})",
                "position[0]: position 1: number 1e+39 is out of range"},
        BadClip{kDeepLists.c_str(), "nest deeper than 1024 levels"},
        BadClip{kDeepInCurve.c_str(), "nest deeper than 1024 levels"}),
    [](const auto& info) {
      // The index keeps names unique where two cases expect the same message, and other characters
      // become underscores because GoogleTest names may not hold them: the first case is
      // 0_not_valid_JSON.
      std::string n = std::to_string(info.index) + "_" + info.param.expected;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(AnimationClipFile, CacheSharesOneClipPerPathAndForgetsFailures) {
  // The cache is static and outlives a test, so it is emptied first to keep entries from earlier
  // tests out of the comparison.
  AnimationClip::clearCache();
  const std::string path = kDataDir + "/rifle_bolt.json";
  AnimationClipRef a = AnimationClip::cached(path);
  ASSERT_TRUE(a);
  EXPECT_EQ(AnimationClip::cached(path), a);
  EXPECT_NE(AnimationClip::load(path), a);  // load is never shared

  std::string error;
  EXPECT_FALSE(AnimationClip::cached(kDataDir + "/no_such_clip.json", &error));
  EXPECT_NE(error.find("no_such_clip.json"), std::string::npos) << error;
  AnimationClip::clearCache();
  // The reference a still holds the old clip, so its address cannot be reused and a different
  // pointer proves a fresh load.
  EXPECT_NE(AnimationClip::cached(path), a);
}

// ---- Scene files -----------------------------------------------------------------------------

struct ClipSceneTest : ::testing::Test {
  // The component types are registered before any scene text is loaded, because the loader has to
  // find AnimationPlayer by name.
  void SetUp() override {
    setLogToStderr(false);
    registerAnimTypes();
    EngineConfig cfg;
    cfg.headless = true;
    cfg.assetRoot = kDataDir;  // scene files name clips relative to it, as under assets/
    engine = std::make_unique<Engine>(cfg);
    engine->addModule<AnimationSystem>();
  }
  void TearDown() override {
    // The engine goes first, so whatever it logs while shutting down still stays off stderr.
    engine.reset();
    setLogToStderr(true);
  }
  std::unique_ptr<Engine> engine;
};

// The default clip is listed again under clips, and the second entry renames its clip; the test
// below depends on both.
constexpr const char* kRifleScene = R"({"objects": [
  {"name": "Rifle", "components": [
     {"type": "AnimationPlayer", "clip": "rifle_bolt.json",
      "clips": ["rifle_bolt.json", {"clip": "walk_cycle.json", "name": "walk"}],
      "cullingType": "AlwaysAnimate"}],
   "children": [{"name": "Bolt"}]}]})";

TEST_F(ClipSceneTest, SceneFieldsNameClipsAndStates) {
  loadSceneText(*engine, kRifleScene, "scenes/rifle.json");
  SceneObject* rifle = engine->scene().find("Rifle");
  ASSERT_TRUE(rifle);
  auto* anim = rifle->get<AnimationPlayer>();
  ASSERT_TRUE(anim);
  EXPECT_TRUE(anim->alwaysAnimate());
  EXPECT_TRUE(anim->hasClip("Bolt"));
  EXPECT_TRUE(anim->hasClip("walk"));
  // The name in the scene entry replaces the clip's own name as the state's key; it is not added
  // beside it.
  EXPECT_FALSE(anim->hasClip("walk_cycle"));
  EXPECT_EQ(anim->states().size(), 2u);  // the default clip is the listed one, not a third
  EXPECT_EQ(anim->defaultClipName(), "Bolt");
  EXPECT_EQ(anim->state("walk")->wrapMode(), WrapMode::Loop);

  // playAutomatically plays the default clip before the first frame.
  EXPECT_FALSE(anim->isPlaying());
  engine->frame();
  EXPECT_TRUE(anim->isPlaying("Bolt"));

  // A copy carries the same clips and names (fields written back as paths).
  SceneObject* copy = engine->scene().spawn(rifle, Vec3(0), Quat(1, 0, 0, 0));
  auto* copyAnim = copy->get<AnimationPlayer>();
  EXPECT_TRUE(copyAnim->hasClip("walk"));
  // Equal pointers mean the copy shares the loaded clip and did not read a second one.
  EXPECT_EQ(copyAnim->state("walk")->clip(), anim->state("walk")->clip());
  EXPECT_EQ(copyAnim->defaultClipName(), "Bolt");
}

TEST_F(ClipSceneTest, ABadClipFailsTheLoadNamingTheFile) {
  // Each field is pasted into an otherwise valid component, so it alone can cause the error.
  struct Case {
    const char* field;
    const char* expected;
  } cases[] = {{R"("clip": "missing.json")", "missing.json"},
               {R"("clips": ["rifle_bolt.json", "broken_wrap.json"])", "broken_wrap.json: wrapMode"},
               {R"("clips": [{"clip": "rifle_bolt.json", "nam": "x"}])", "unknown key 'nam'"},
               {R"("cullingType": "Sometimes")", "AlwaysAnimate"}};
  for (const Case& c : cases) {
    std::string text =
        std::string(R"({"objects": [{"name": "A", "components": [{"type": "AnimationPlayer", )") + c.field +
        "}]}]}";
    try {
      loadSceneText(*engine, text, "scenes/bad.json");
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "loaded: " << c.field;
    } catch (const SceneLoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("scenes/bad.json"), std::string::npos) << e.what();
    }
    // The cases share one engine; clearing removes any object a load left behind before it failed.
    engine->scene().clearForLoad();
  }
}

}  // namespace
