/*
 * Creation claims the shared slot, makes the object persistent, adds the house advert's screen and
 * initialises the video service. A show request then passes a readiness check, and the service's
 * result comes back through a callback that pays the reward only for a finished video.
 */
#include "game/ads/ads_manager.h"

#include "game/ads/house_ad_screen.h"
#include "game/save/pref_keys.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/services/config.h"
#include "platform/services/services.h"

namespace qv::game {

// The cast is unchecked, so nothing but an Ads_Manager may be stored in the slot.
Ads_Manager* Ads_Manager::Instance() {
  return static_cast<Ads_Manager*>(shared().Ads_Manager.Instance.get());
}

void Ads_Manager::describe(Describer& d) {
  Component::describe(d);
  d.field("videoAdID", videoAdID);
  d.method("initAds", &Ads_Manager::initAds);
  d.method("ShowRewardedVideo", &Ads_Manager::ShowRewardedVideo);
  d.method("ShowRewardedPlacement", &Ads_Manager::ShowRewardedPlacement);
  d.method("GrantReward", &Ads_Manager::GrantReward);
}

void Ads_Manager::onCreate() {
  services::setKeepAwake(true);
  // A duplicate leaves here, before it can take over the slot or initialise the service a second
  // time.
  if (Ads_Manager* live = Instance(); live && live != this) {
    scene().remove(object());
    return;
  }
  shared().Ads_Manager.Instance = Ref<Component>(this);
  // Only a root object outlives the scene: a facade placed under another object moves out.
  if (object()->transform().parent()) object()->transform().setParent(nullptr);
  object()->setPersistent(true);
  // Added only when missing, since a second screen would advance the clip twice per frame.
  if (!object()->get<HouseAdScreen>()) object()->add<HouseAdScreen>();
  initAds();
}

void Ads_Manager::initAds() {
  videoAdID = Config::get().text("ads.videoAdID");
  services::videoAds().initialize(videoAdID);
}

void Ads_Manager::ShowRewardedVideo() {
  auto& ads = services::videoAds();
  if (ads.isInitialized() && ads.isReady(kRewardedPlacement)) ShowRewardedPlacement();
}

void Ads_Manager::ShowRewardedPlacement() {
  ShowAd(kRewardedPlacement);
}

void Ads_Manager::ShowAd(std::string_view zone) {
  const std::string_view placement = zone.empty() ? kDefaultPlacement : zone;
  auto& ads = services::videoAds();
  if (!ads.isReady(placement)) return;
  // The callback holds a Ref rather than the bare pointer, so a result arriving after the facade
  // has gone is dropped.
  Ref<Ads_Manager> self(this);
  ads.show(placement, [self](services::AdResult r) {
    if (Ads_Manager* m = self.get()) m->AdCallbackhandler(r);
  });
}

void Ads_Manager::AdCallbackhandler(services::AdResult result) {
  if (result == services::AdResult::Finished) GrantReward();
}

void Ads_Manager::GrantReward() {
  save::addInt(save::kTc, 10);
}

}  // namespace qv::game
