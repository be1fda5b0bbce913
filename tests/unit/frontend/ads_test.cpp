// The ad facade: one instance across scene loads and one initialisation, the rewarded video's
// result in "tc", the placements, and the desktop house-ad player with its skip button.
#include "frontend_fixture.h"
#include "game/ads/house_ad_screen.h"
#include "platform/services/config.h"

using namespace qv;
using namespace qv::test;

namespace {

/// A video-ad service that records what it is asked and answers when told to.
class FakeAds : public services::VideoAdService {
 public:
  // Logs every call, even one with an empty id, so initializeCount() counts attempts rather than
  // successes. An empty id also sets initialised back to false.
  bool initialize(const std::string& id) override {
    ids.push_back(id);
    return initialised = !id.empty();
  }
  bool isInitialized() const override { return initialised; }
  bool isReady(std::string_view placement) const override {
    asked.emplace_back(placement);
    return initialised && ready;
  }
  bool show(std::string_view placement, Callback done) override {
    shown.emplace_back(placement);
    // A second show() before answer() replaces the stored callback, so just the latest request can
    // be answered.
    pending = std::move(done);
    return true;
  }
  int initializeCount() const override { return int(ids.size()); }
  void answer(services::AdResult r) {
    // The callback moves to a local before it runs, so a show() made from inside it can store a
    // new one without overwriting the one being executed.
    auto done = std::move(pending);
    if (done) done(r);
  }

  std::vector<std::string> ids;
  // Mutable because isReady() is const and still has to log the placement.
  mutable std::vector<std::string> asked;
  std::vector<std::string> shown;
  bool initialised = false;
  bool ready = true;
  Callback pending;
};

struct AdsTest : FrontendFixture {
  FakeAds& installFake() {
    auto f = std::make_unique<FakeAds>();
    // The reference is taken before ownership moves to the services. Install the fake before
    // startMenu(), so that the facade's initialisation reaches it.
    FakeAds& ref = *f;
    services::installVideoAdService(std::move(f));
    return ref;
  }
  int liveFacades() { return int(scene().all<game::Ads_Manager>(true).size()); }
};

TEST_F(AdsTest, OneFacadeAcrossScenesAndOneInitialisation) {
  FakeAds& ads = installFake();
  startMenu();
  game::Ads_Manager* first = game::Ads_Manager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->object()->persistent());
  // This scene file holds an Ads_Manager of its own, so the load sets a second facade against the
  // persistent one, and the count must still come out as 1.
  engine().loadSceneFileNow("scenes/ads_again.json", 5);
  frames(2);
  EXPECT_EQ(game::Ads_Manager::Instance(), first) << "the first facade wins";
  EXPECT_EQ(liveFacades(), 1);
  startMenu();
  frames(1);
  EXPECT_EQ(game::Ads_Manager::Instance(), first);
  EXPECT_EQ(liveFacades(), 1);
  ASSERT_EQ(ads.ids.size(), 1u) << "initialised once";
  EXPECT_EQ(ads.ids[0], Config::get().text("ads.videoAdID"));
  EXPECT_EQ(first->videoAdID, ads.ids[0]);
}

TEST_F(AdsTest, FinishedVideoCountsTenSkippedOrFailedNothing) {
  FakeAds& ads = installFake();
  startMenu();
  auto* m = game::Ads_Manager::Instance();
  ASSERT_NE(m, nullptr);
  struct Case {
    services::AdResult result;
    int tc;
  };
  // The expected "tc" is a running total, not the gain of one case: the first finished video gives
  // 10, the skipped and failed ones leave it there, and the last one makes it 20.
  for (Case c : {Case{services::AdResult::Finished, 10}, Case{services::AdResult::Skipped, 10},
                 Case{services::AdResult::Failed, 10}, Case{services::AdResult::Finished, 20}}) {
    m->ShowRewardedVideo();
    ads.answer(c.result);
    EXPECT_EQ(storedInt("tc"), c.tc) << services::adResultName(c.result);
  }
  EXPECT_EQ(ads.shown, std::vector<std::string>(4, "rewardedVideo"));
}

TEST_F(AdsTest, PlacementsAndRequestsThatAreDropped) {
  FakeAds& ads = installFake();
  startMenu();
  auto* m = game::Ads_Manager::Instance();
  // An empty placement falls back to "video", while a named one is passed on as it is.
  m->ShowAd("");
  m->ShowAd("interstitial");
  EXPECT_EQ(ads.shown, (std::vector<std::string>{"video", "interstitial"}));
  // Each condition is switched off alone, with the other still true. The fake's isReady() answers
  // false in both cases.
  ads.ready = false;
  m->ShowRewardedVideo();
  EXPECT_EQ(ads.shown.size(), 2u) << "not ready: nothing shown, nothing queued";
  ads.ready = true;
  ads.initialised = false;
  m->ShowRewardedVideo();
  EXPECT_EQ(ads.shown.size(), 2u) << "not initialised: dropped";
  EXPECT_EQ(storedInt("tc"), 0);
}

TEST_F(AdsTest, ResultAfterTheFacadeIsGoneIsDropped) {
  FakeAds& ads = installFake();
  startMenu();
  game::Ads_Manager::Instance()->ShowRewardedVideo();
  // The facade goes while its callback is still pending. A finished video would normally add 10,
  // so a "tc" of 0 shows that the late result paid nothing.
  scene().removeNow(game::Ads_Manager::Instance()->object());
  ads.answer(services::AdResult::Finished);
  EXPECT_EQ(storedInt("tc"), 0);
}

TEST_F(AdsTest, HouseAdSkipsFromTheFifthSecondThroughItsButton) {
  startMenu();
  auto* house = services::houseAds();
  ASSERT_NE(house, nullptr);
  EXPECT_TRUE(house->isInitialized());
  game::Ads_Manager::Instance()->ShowRewardedVideo();
  ASSERT_TRUE(house->playing());
  // The size must match the fixture's default screen, or the taps would miss the skip button.
  const Rect skip = game::HouseAdScreen::skipRect(1920, 1080);
  const Vec2 centre(skip.x + skip.w / 2, skip.y + skip.h / 2);
  EXPECT_FALSE(house->isReady("rewardedVideo")) << "one video at a time";
  seconds(2.0f);
  tapAt(centre);
  EXPECT_TRUE(house->playing()) << "no skip before five seconds";
  // The panels behind the advert take no touches.
  const int clicks = find("Menu/MainUI/Safe/PlayButton")->get<Button>()->clickCount();
  // tap() just needs the button to be active in the tree, which it still is under the advert, so a
  // real touch is sent and the unchanged click count shows it was held back.
  tap("Menu/MainUI/Safe/PlayButton");
  EXPECT_EQ(find("Menu/MainUI/Safe/PlayButton")->get<Button>()->clickCount(), clicks);
  // Each tap runs three frames (0.05 s), so the clip is at 2.0 + 0.05 + 0.05 + 3.2 = 5.3 s here,
  // past the fifth second.
  seconds(3.2f);
  tapAt(centre);
  EXPECT_FALSE(house->playing());
  EXPECT_EQ(storedInt("tc"), 0) << "skipped: nothing granted";
  frames(1);
  tap("Menu/MainUI/Safe/PlayButton");
  EXPECT_TRUE(shown("Menu/ModeUI")) << "touches reach the menu again";
}

TEST_F(AdsTest, HouseAdWatchedToTheEndGrantsTen) {
  startMenu();
  game::Ads_Manager::Instance()->ShowRewardedVideo();
  seconds(services::HouseAdService::kClipSeconds + 0.2f);
  EXPECT_FALSE(services::houseAds()->playing());
  EXPECT_EQ(storedInt("tc"), 10);
}

TEST(HouseAdServiceTest, NoGameIdentifierKeepsAdsOff) {
  test::QuietLog log;
  services::HouseAdService s;
  EXPECT_FALSE(s.initialize(""));
  EXPECT_FALSE(s.isReady("video"));
  EXPECT_FALSE(s.show("video", [](services::AdResult) { FAIL() << "never called"; }));
  EXPECT_TRUE(log.capture.contains("ads.videoAdID"));
  ASSERT_TRUE(s.initialize("game-1"));
  int results = 0;
  ASSERT_TRUE(s.show("video", [&](services::AdResult r) {
    ++results;
    EXPECT_EQ(r, services::AdResult::Failed);
  }));
  EXPECT_EQ(results, 0) << "never from inside show";
  // Nothing advances the clip in this test, so it is still before the fifth second and skip()
  // refuses.
  EXPECT_FALSE(s.skip());
  // abort() reports Failed at once, without a further frame or update.
  s.abort();
  EXPECT_EQ(results, 1);
}

}  // namespace
