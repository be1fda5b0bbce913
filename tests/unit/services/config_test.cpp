// The configuration file: the shipped file, and the errors a bad one gives.
#include <gtest/gtest.h>

#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/services/config.h"
#include "platform/services/services.h"
#include "unit/store/test_helpers.h"

namespace qv {
namespace {

using test::QuietLog;

TEST(Config, ShippedFileHoldsEveryAddressTheGameOpensAndTheAdIdentifier) {
  // The root has to be set before the load, which gives a name relative to it.
  setAssetRoot(QV_SOURCE_DIR "/assets");
  Config::load("config.json");
  // Created after the load, so the final count covers the lookups: a missing or mistyped key would
  // add a warning or error there, even where the value is merely empty.
  QuietLog log;
  for (const char* key : {"urls.rate", "urls.privacy", "urls.moreGames", "urls.ad1", "urls.ad2"}) {
    const std::string url = Config::get().text(key);
    EXPECT_TRUE(services::isOpenableUrl(url)) << key << " = " << url;
  }
  EXPECT_FALSE(Config::get().text("ads.videoAdID").empty());
  EXPECT_EQ(log.capture.warnings() + log.capture.errors(), 0) << log.capture.text();
}

// Repeated lookups of the same bad key must log once in total, so code that asks in each frame
// does not flood the log. The path urls.rate.deeper goes on below a text value and counts as
// missing, not as mistyped.
TEST(Config, MissingOrMistypedValuesReadEmptyWithOneLineEach) {
  Config::loadFromText(R"({"urls": {"rate": "https://quorvex.example", "count": 3}})", "test.json");
  QuietLog log;
  const Config& c = Config::get();
  EXPECT_EQ(c.text("urls.rate"), "https://quorvex.example");
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(c.text("urls.nothing"), "");
    EXPECT_EQ(c.text("urls.count"), "");
    EXPECT_EQ(c.text("urls.rate.deeper"), "");
  }
  EXPECT_EQ(c.number("urls.count"), 3.0);
  // A value of the wrong type gives the caller's fallback, just as a text lookup gives an empty
  // string.
  EXPECT_EQ(c.number("urls.rate", -1.0), -1.0);
  EXPECT_EQ(log.capture.count("test.json: urls.nothing: missing"), 1);
  EXPECT_EQ(log.capture.count("test.json: urls.count: expected a text, found number"), 1);
  EXPECT_EQ(log.capture.count("test.json: urls.rate.deeper: missing"), 1);
  EXPECT_EQ(log.capture.count("test.json: urls.rate: expected a number, found string"), 1);
}

struct BadConfig {
  const char* json;
  const char* message;  // part of the error, after the file name
};

TEST(Config, ABadFileIsRefusedWithTheFileAndThePathNamed) {
  // Loaded first so that the last check can show a refused file leaves the current configuration
  // untouched.
  Config::loadFromText(R"({"keep": "me"})", "good.json");
  const BadConfig cases[] = {
      {R"({"urls": {"rate": "https://x.example",}})", "bad.json: not valid JSON: "},
      {"", "bad.json: not valid JSON: "},
      // A number past the range of a double is the JSON library's other kind of error.
      {R"({"ads": {"bid": 1e400}})", "bad.json: not valid JSON: "},
      {R"(["https://x.example"])", "bad.json: the top level must be an object {...}, found array"},
      {R"({"urls": {"ad1": null}})",
       "bad.json: urls.ad1: expected a text, a number, true/false or an object, found null"},
      {R"({"ads": {"placements": ["video"]}})",
       "bad.json: ads.placements: expected a text, a number, true/false or an object, found array"},
  };
  for (const BadConfig& c : cases) {
    try {
      Config::loadFromText(c.json, "bad.json");
      // Not fatal, so the remaining cases still run after one is wrongly accepted.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const ConfigError& e) {
      // rfind with start position 0 can match only at the beginning, which makes this a prefix
      // test. The parser's own wording after the prefix is left open.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
  // The previous configuration stays in use.
  EXPECT_EQ(Config::get().text("keep"), "me");
}

TEST(Config, ParseErrorsSayWhere) {
  try {
    Config::loadFromText("{\n  \"urls\": {\n    \"rate\" \"https://x.example\"\n  }\n}", "bad.json");
    FAIL();
  } catch (const ConfigError& e) {
    EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
  }
}

TEST(Config, AFileIsReadThroughTheAssetLayer) {
  test::TempDir dir;
  test::writeFile(dir.file("config.json"), R"({"ads": {"videoAdID": "id-1"}})");
  Config::load(dir.file("config.json"));
  EXPECT_EQ(Config::get().text("ads.videoAdID"), "id-1");
  // The name is kept just as it was passed to load, folder included, and so it stands at the front
  // of the error messages as well.
  EXPECT_EQ(Config::get().fileName(), dir.file("config.json"));
  try {
    Config::load(dir.file("absent.json"));
    FAIL();
  } catch (const ConfigError& e) {
    EXPECT_EQ(std::string(e.what()).rfind(dir.file("absent.json") + ": cannot be read", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace qv
