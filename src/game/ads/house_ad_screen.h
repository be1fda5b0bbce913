#pragma once
/// The desktop's video advert on screen: while the house-ad player (services::houseAds()) is
/// playing, draws the game's own full-screen advert over everything, with a skip button from
/// the fifth second, and keeps the clip's time in real seconds. A full-screen shield keeps
/// touches off the panels behind it. Ads_Manager adds it to its own, long-lived object.
#include "platform/render/texture.h"
#include "platform/ui/widgets.h"

namespace qv::game {

class HouseAdScreen : public Component {
  QV_COMPONENT(HouseAdScreen)
 public:
  /// The skip button's rectangle in GUI pixels for a `w` x `h` screen.
  static Rect skipRect(int w, int h);

  void describe(Describer& d) override;
  void onCreate() override;
  void onFrame() override;
  void onGuiPass() override;
  void onRemove() override;

 private:
  void drawClip(float t, int w, int h);
  Ref<SceneObject> shield_;
  TextureRef ground_, target_, scope_;
};

}  // namespace qv::game
