/*
 * Drives the rifle shop from a shared counter that says which rifle is on display. Next and
 * Previous only move the counter; onFrame then redraws prices, bars, models and buttons from it
 * and the save. The caption is more than a label: Buy reads it to decide between purchase and
 * selection, so the text onFrame sets also steers the next press.
 */
#include "game/frontend/guns_unlock.h"

#include "game/frontend/menu_util.h"
#include "game/save/pref_keys.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace qv::game {

using menu::setShown;
using menu::setText;

namespace {
// Row order is rifle number. The price is held three times, as number, price text and caption, and
// a change must reach all of them; only the number is charged.
constexpr std::array<RifleOffer, GunsUnlock::kRifles> kOffers{{
    {0, "", "0", 0.5f, 0.4f, 0.5f, 0.6f, 0.3f},
    {10000, "BUY10000$", "10000", 0.6f, 0.5f, 0.3f, 0.4f, 0.6f},
    {25000, "BUY25000$", "25000", 0.7f, 0.4f, 0.6f, 0.8f, 0.4f},
    {35000, "BUY35000$", "35000", 0.4f, 0.7f, 0.5f, 0.9f, 0.5f},
}};

bool owned(int r) {
  if (r == 1) return true;  // rifle 1 is free (its flag is set whenever the shop opens)
  auto key = save::gunKey(r);
  return key && save::isSet(*key);
}

void enableImage(const Ref<Image>& i, bool on) {
  if (i) i->setEnabled(on);
}
void setFill(const Ref<Image>& i, float v) {
  if (i) i->setFillAmount(v);
}
}  // namespace

// A number outside 1 to 4 gets rifle 1's row, so the reference is always valid.
const RifleOffer& rifleOffer(int number) {
  return kOffers[size_t(number >= 1 && number <= GunsUnlock::kRifles ? number - 1 : 0)];
}

void GunsUnlock::describe(Describer& d) {
  Component::describe(d);
  d.field("gun1", gun1);
  d.field("gun2", gun2);
  d.field("gun3", gun3);
  d.field("gun4", gun4);
  d.field("Buytext", Buytext);
  d.field("price", price);
  d.field("cash", cash);
  d.field("damage", damage);
  d.field("range", range);
  d.field("shot", shot);
  d.field("scope", scope);
  d.field("ptani", ptani);
  d.field("selected", selected);
  d.field("buy", buy);
  d.field("selectbtn", selectbtn);
  d.field("buybtn", buybtn);
  d.field("play", play);
  d.field("GetcashPanel", GetcashPanel);
  d.method("Next", &GunsUnlock::Next);
  d.method("Previous", &GunsUnlock::Previous);
  d.method("Buy", &GunsUnlock::Buy);
  d.method("back", &GunsUnlock::back);
  d.method("FinallyPLay", &GunsUnlock::FinallyPLay);
}

void GunsUnlock::onCreate() {
  save::set(save::kSelectedGun, 1);
  save::setFlag(save::kGun1);
}

// The shared counter is clamped on reading, not corrected: 0 shows rifle 1 and 9 shows rifle 4.
int GunsUnlock::displayed() const {
  const int r = shared().GunsUnlock.counter;
  return r < 1 ? 1 : (r > kRifles ? kRifles : r);
}

// The bound label wins over the stored copy, which serves when no label is bound.
const std::string& GunsUnlock::caption() const {
  return Buytext ? Buytext->text : caption_;
}

void GunsUnlock::setCaption(std::string_view c) {
  caption_ = std::string(c);
  setText(Buytext, c);
}

void GunsUnlock::ownedCaption(int r) {
  setText(price, "0");
  setCaption(save::get(save::kSelectedGun) == r ? "Selected" : "Select");
}

std::array<SceneObject*, GunsUnlock::kRifles> GunsUnlock::models() const {
  return {gun1.get(), gun2.get(), gun3.get(), gun4.get()};
}

void GunsUnlock::onFrame() {
  const int r = displayed();
  const int chosen = save::get(save::kSelectedGun);
  // Runs before the ownership branches, which may override it. For a rifle not owned nothing later
  // touches play, so this line is what hides it.
  setShown(play, r == 1 && chosen == 1);
  setText(cash, std::to_string(save::get(save::kCash)));

  const RifleOffer& o = rifleOffer(r);
  setFill(damage, o.damage);
  setFill(range, o.range);
  setFill(shot, o.shot);
  setFill(scope, o.scope);
  setFill(ptani, o.ptani);
  const auto all = models();
  const bool panelUp = GetcashPanel && GetcashPanel->selfActive();
  for (int i = 0; i < kRifles; ++i) setShown(all[size_t(i)], !panelUp && i + 1 == r);

  const bool isChosen = chosen == r;
  if (owned(r) && r <= 2) {
    ownedCaption(r);
    enableImage(selected, true);
    enableImage(buy, false);
    setShown(selectbtn, isChosen);
    setShown(play, isChosen);
    setShown(buybtn, !isChosen);
  } else if (owned(r)) {
    setText(price, "0");
    if (isChosen) {
      setCaption("Selected");
      setShown(selectbtn, true);
      enableImage(selected, true);
      enableImage(buy, false);
      setShown(play, true);
      setShown(buybtn, false);
    } else {
      setCaption("Select");
      setShown(selectbtn, false);
      setShown(play, false);
      setShown(buybtn, true);
    }
  } else {
    setCaption(o.buyCaption);
    enableImage(buy, true);
    enableImage(selected, false);
    setText(price, o.priceText);
  }
}

void GunsUnlock::Next() {
  auto& c = shared().GunsUnlock.counter;
  if (c < kRifles) ++c;
}

void GunsUnlock::Previous() {
  auto& c = shared().GunsUnlock.counter;
  if (c > 1) --c;
}

// With 30000 cash and "BUY25000$" showing, rifle 3's flag is set, 5000 remains and the caption
// becomes "Select". With 20000 the cash panel opens and the early return leaves the save
// untouched.
void GunsUnlock::Buy() {
  const int r = displayed();
  if (r == 1) {
    ownedCaption(1);
  } else if (caption() == rifleOffer(r).buyCaption) {
    const RifleOffer& o = rifleOffer(r);
    setText(price, o.priceText);
    if (save::get(save::kCash) < o.price) {
      setShown(GetcashPanel, true);
      return;
    }
    save::setFlag(*save::gunKey(r));
    save::addInt(save::kCash, -o.price);
    if (owned(r)) ownedCaption(r);
  }
  // The caption is read afresh, so a purchase that has just turned it to "Select" also selects the
  // rifle in the same press.
  if (caption() == "Select") {
    save::set(save::kSelectedGun, r);
    setCaption("Selected");
  }
}

// Shows all four models for the moment; the next onFrame narrows them to the displayed one.
void GunsUnlock::back() {
  setShown(GetcashPanel, false);
  for (SceneObject* m : models()) setShown(m, true);
}

void GunsUnlock::FinallyPLay() {
  if (save::get(save::kSelectedGun) >= 1) Engine::get().loadScene(kLoadingScene);
}

// The turn is per frame, not per second: 720 frames make a full circle, 12 s at 60 frames a
// second.
void GunsRotation::onFrame() {
  object()->transform().rotate(Vec3(0, 0.5f, 0));
}

}  // namespace qv::game
