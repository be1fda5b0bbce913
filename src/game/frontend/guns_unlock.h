#pragma once
/// The rifle shop (GunsUnlock) and its turning stand (GunsRotation).
///
/// One of four rifles is on display at a time with five stat bars, the cash balance and one
/// action button whose caption tells the state: a price to buy, "Select" for an owned rifle,
/// "Selected". Rifle 1 is free; 2, 3 and 4 cost 10000, 25000 and 35000 dollars. Ownership and
/// the selection are stored ("gun1" ... "gun4", "selectedgun"); the selection falls back to
/// rifle 1 each time the shop first shows in a menu visit. The displayed rifle
/// (shared().GunsUnlock.counter) is kept for the run of the app.
#include <array>
#include <string>
#include <string_view>

#include "game/shared_state.h"
#include "platform/ui/widgets.h"

namespace qv::game {

struct RifleOffer {
  int price;  ///< dollars; 0 for rifle 1
  std::string_view buyCaption;
  std::string_view priceText;
  float damage, range, shot, scope, ptani;  ///< the five stat bars, 0..1
};
/// Rifle `number` (1..4; others read as rifle 1).
const RifleOffer& rifleOffer(int number);

class GunsUnlock : public Component {
  QV_COMPONENT(GunsUnlock)
 public:
  static constexpr int kRifles = 4;
  static constexpr int kLoadingScene = 21;

  Ref<SceneObject> gun1, gun2, gun3, gun4;
  Ref<Text> Buytext;
  Ref<Text> price;
  Ref<Text> cash;
  Ref<Image> damage, range, shot, scope, ptani;
  Ref<Image> selected, buy;
  Ref<SceneObject> selectbtn, buybtn, play;
  Ref<SceneObject> GetcashPanel;

  void Next();
  void Previous();
  void Buy();
  void back();
  void FinallyPLay();

  /// The action button's caption (Buytext's text; kept here too when the scene has no label).
  const std::string& caption() const;

  void describe(Describer& d) override;
  void onCreate() override;
  void onFrame() override;

 private:
  int displayed() const;
  void setCaption(std::string_view c);
  void ownedCaption(int r);
  std::array<SceneObject*, kRifles> models() const;
  std::string caption_;
};

/// Turns the rifle stand 0.5 degrees a frame about its own vertical axis.
class GunsRotation : public Component {
  QV_COMPONENT(GunsRotation)
 public:
  void onFrame() override;
};

}  // namespace qv::game
