#pragma once
/// The facade over the video-advertising service: one instance for the run of the app, kept
/// across scene loads; it initialises the service once with the game's identifier from the
/// configuration (ads.videoAdID) and shows rewarded videos. A video watched to the end adds
/// 10 to the stored "tc".
///
/// The first facade created wins; a facade in a scene loaded later removes its own object at
/// creation. Reach the live one through Ads_Manager::Instance().
#include <string>
#include <string_view>

#include "game/shared_state.h"
#include "platform/services/video_ads.h"

namespace qv::game {

class Ads_Manager : public Component {
  QV_COMPONENT(Ads_Manager)
 public:
  static constexpr std::string_view kRewardedPlacement = "rewardedVideo";
  static constexpr std::string_view kDefaultPlacement = "video";

  std::string videoAdID;  ///< read from the configuration by initAds

  /// The live facade, or nullptr before the first one is created.
  static Ads_Manager* Instance();

  void initAds();
  void ShowRewardedVideo();
  void ShowRewardedPlacement();
  /// Shows `zone` ("video" when empty) when the service has it ready.
  void ShowAd(std::string_view zone);
  void AdCallbackhandler(services::AdResult result);
  void GrantReward();

  void describe(Describer& d) override;
  void onCreate() override;
};

}  // namespace qv::game
