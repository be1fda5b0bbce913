/*
 * Sets up a play scene and runs its HUD, with the scene's build index choosing the rules: 1 counts
 * survived time up, 2 counts down to failure, and later scenes show a target distance or an enemy
 * counter. onCreate resets the shared score and cash, puts the chosen rifle in hand and sets the
 * look speed. onFrame then reads the shared state, turns score into cash, health or time, and
 * refreshes the labels. The zoom bar reaches ZoomPanel through a listener held from onStart to
 * onRemove.
 */
#include "game/mission/general.h"

#include "game/mission/hud_text.h"
#include "game/save/pref_keys.h"
#include "game/weapon/gun.h"
#include "game/weapon/gun_handdle.h"
#include "game/weapon/input_mapping.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/touch_controls.h"

namespace qv::game {

namespace {
constexpr const char* kLookPad = "MouseLook";

void show(SceneObject* o, bool on) {
  if (o) o->setActive(on);
}
void showText(Text* t, const std::string& s) {
  if (t) t->text = s;
}
}  // namespace

void General::describe(Describer& d) {
  Component::describe(d);
  d.field("timegiven", timegiven);
  d.field("healthGiven", healthGiven);
  d.field("HealthBar", HealthBar);
  d.field("Scoring", Scoring);
  d.field("timerBox", timerBox);
  d.field("counterbox", counterbox);
  d.field("cashtext", cashtext);
  d.field("timer", timer);
  d.field("Player", Player);
  d.field("initialScore", initialScore);
  d.field("globaltimer", globaltimer);
  d.field("Gun1", Gun1);
  d.field("Gun2", Gun2);
  d.field("Gun3", Gun3);
  d.field("Gun4", Gun4);
  d.field("DistanceToTarget", DistanceToTarget);
  d.field("DtoTarget", DtoTarget);
  d.field("Enemy", Enemy);
  d.field("Ruler", Ruler);
  d.field("Zoomer", Zoomer);
  d.field("Touchpad", Touchpad);
  d.field("Zoomrect", Zoomrect);
  d.field("TouchSensitivityPanel", TouchSensitivityPanel);
  d.field("GunScript", GunScript);
  d.field("SensButton", SensButton);
  d.method("ZoomPanel", &General::ZoomPanel);
  d.method("BackToGp", &General::BackToGp);
  d.method("OpenTouchPanel", &General::OpenTouchPanel);
  d.method("SensbuttonOff", &General::SensbuttonOff);
}

GunHanddle* General::holder() const {
  return scene().first<GunHanddle>(true);
}

Gun* General::rifle() const {
  return rifleInHand(GunScript.get(), holder());
}

// A Zoomer reference settles the matter: if its object carries no Scrollbar the result is null,
// and the input mapping is not tried.
Scrollbar* General::zoomBar() const {
  if (Image* z = Zoomer.get()) return z->object()->get<Scrollbar>();
  if (auto* mapping = scene().first<FPSInputControllerMobile>(true)) return mapping->zoom.get();
  return nullptr;
}

// Looks for the pad in the same order as setLookSensitivity: the component on Touchpad first, then
// the pad known by name. If the two orders differed, onFrame would compare the speed of one pad
// and set another.
float General::lookSensitivity() const {
  if (SceneObject* pad = Touchpad.get())
    if (auto* p = pad->get<TouchPad>()) return p->sensitivity();
  return TouchControls::sensitivity(kLookPad);
}

void General::setLookSensitivity(float v) {
  if (SceneObject* pad = Touchpad.get())
    if (auto* p = pad->get<TouchPad>()) {
      p->setSensitivity(v);
      return;
    }
  TouchControls::setSensitivity(kLookPad, v);
}

void General::fillRiflesFromHolder() {
  // A HUD dropped into a scene without the rifles named takes the holder's four, in order.
  if (Gun1 || Gun2 || Gun3 || Gun4) return;
  GunHanddle* h = holder();
  if (!h) return;
  auto guns = h->object()->findAllBelow<Gun>(true);
  Ref<SceneObject>* slots[] = {&Gun1, &Gun2, &Gun3, &Gun4};
  // With fewer than four rifles the remaining slots stay empty, and rifles after the fourth are
  // ignored.
  for (size_t i = 0; i < guns.size() && i < 4; ++i) *slots[i] = guns[i]->object();
}

void General::onCreate() {
  auto& s = shared();
  Clocks& clocks = Engine::get().clocks();
  // 1.
  s.resetByGeneral();  // score, cash, Active
  clocks.timeScale = 1;
  globaltimer = 2;
  Player = scene().firstTagged("Player");
  // 2.
  const int level = scene().buildIndex();
  if (level == 1) {
    if (Image* bar = HealthBar.get()) bar->setEnabled(true);
    if (Text* t = timerBox.get()) t->setEnabled(true);
    timer = 0;
  } else if (level == 2) {
    if (Image* bar = HealthBar.get()) bar->setEnabled(false);
    if (Text* t = timerBox.get()) t->setEnabled(true);
    timer = kFreeModeSeconds;
  } else if (level == 5) {
    if (Text* t = counterbox.get()) t->setEnabled(true);
  }
  // 3. The rifle chosen in the shop; any other value leaves the scene's rifles as they are.
  fillRiflesFromHolder();
  const int chosen = save::get(save::kSelectedGun);
  if (chosen >= 1 && chosen <= 4) {
    SceneObject* guns[] = {Gun1.get(), Gun2.get(), Gun3.get(), Gun4.get()};
    // Exactly one slot is switched on: a stored 3 shows Gun3 and hides the others. The others are
    // hidden even when the chosen slot is empty, hence the warning below.
    for (int i = 0; i < 4; ++i) show(guns[i], i + 1 == chosen);
    if (!guns[chosen - 1]) logWarning("General: rifle ", chosen, " is not in the scene; no rifle is in hand");
  }
  // 4.
  if (Scrollbar* bar = zoomBar()) bar->setValue(0);
  setLookSensitivity(kLookSensitivity);
}

void General::onStart() {
  // The zoom bar's changes reach ZoomPanel whether or not the scene binds them.
  if (Scrollbar* bar = zoomBar()) {
    // The bar is remembered with its listener id because zoomBar() searches afresh on each call
    // and might later find a different one.
    listenedBar_ = bar;
    listenerId_ = bar->addListener([this](float) { ZoomPanel(); });
  }
  Gun* g = rifle();
  // Takes the current state as the starting point, so a rifle that is already scoped is not seen
  // as a change on the first frame.
  wasZooming_ = g && g->Zooming;
}

void General::onRemove() {
  // The listener captures this, so it must be taken off before the component is gone.
  if (Scrollbar* bar = listenedBar_.get()) bar->removeListener(listenerId_);
  listenedBar_.reset();
}

void General::onFrame() {
  auto& s = shared();
  const float dt = Engine::get().clocks().frameTime;
  const int level = scene().buildIndex();
  // 1. Distance to the target; the last reading stays once the target is gone.
  if (level >= 3 && level != 9 && level != 14) {
    if (SceneObject* enemy = Enemy.get()) {
      if (SceneObject* player = Player.get()) {
        DtoTarget = distance(player->transform().position(), enemy->transform().position());
        // The readout is three times the scene distance, so 40 units read as "120"; DtoTarget
        // itself keeps the unscaled value.
        showText(DistanceToTarget.get(), fixedText(DtoTarget * 3, 0));
      } else if (!warnedNoPlayer_) {
        logWarning("General: no object tagged Player; the distance readout stays as it is");
        warnedNoPlayer_ = true;
      }
    }
  }
  // 2. Enemy counter.
  if (level == 9) showText(counterbox.get(), std::to_string(s.Level5.counter));
  if (level == 14) showText(counterbox.get(), std::to_string(s.Level9.remaining));
  // 3.
  showText(cashtext.get(), std::to_string(s.General.cash));
  // 4. Gift notice.
  SceneObject* notice = level == 1 ? healthGiven.get() : level == 2 ? timegiven.get() : nullptr;
  // The two seconds run only while the notice is up and are refilled when it closes. A further
  // gift during that time does not extend it.
  if (notice && notice->selfActive()) {
    globaltimer -= dt;
    if (globaltimer <= 0) {
      notice->setActive(false);
      globaltimer = 2;
    }
  }
  // 5. The clocks. Survival counts the time survived and stops at the player's death; free
  // mode counts down and fails the mission once when it runs out.
  showText(timerBox.get(), fixedText(timer, 0));
  if (level == 1 && s.PlayerHealth.health > 0) timer += dt;
  if (level == 2 && !timeUp_) {
    timer -= dt;
    if (timer <= 0) {
      timer = 0;
      // Latched before the failure call, so the failure is raised once and later score gifts can
      // no longer add time.
      timeUp_ = true;
      s.GuiScript.failed = true;
      if (auto* gui = s.GuiScript.Instance.get())
        gui->FailFuction();
      else
        logWarning("General: free mode's time is up but the scene has no GuiScript");
    }
  }
  // 6. Score gifts, at most one a frame.
  if (s.General.score > initialScore) {
    // The threshold rises by 100 per gift, so a big jump in score is paid out over several frames:
    // from a threshold of 0, a score of 250 gives three gifts, 300 cash in all. A score equal to
    // the threshold gives nothing.
    s.General.cash += 100;
    // The limit of 75 keeps health under 100 after the gift: 74 becomes 99.
    if (level == 1 && s.PlayerHealth.health < 75) {
      s.PlayerHealth.health += 25;
      show(healthGiven.get(), true);
    }
    if (level == 2 && !timeUp_) {
      timer += 60;
      show(timegiven.get(), true);
    }
    initialScore += 100;
  }
  // 7.-8.
  if (Image* bar = HealthBar.get()) bar->setFillAmount(s.PlayerHealth.health / 100);
  showText(Scoring.get(), std::to_string(s.General.score));
  // The look follows the scope: the slider's rule when it goes up, the unscoped speed when it
  // comes down (otherwise a scoped sensitivity would stay on after the scope closes).
  Gun* g = rifle();
  const bool zooming = g && g->Zooming;
  // Acts only on the frame where the scope opens or closes; in between, slider movements reach
  // ZoomPanel through the listener.
  if (zooming != wasZooming_) {
    wasZooming_ = zooming;
    if (zooming) {
      ZoomPanel();
    } else if (lookSensitivity() != kLookSensitivity) {
      setLookSensitivity(kLookSensitivity);
      logInfo("TouychpadSensitivity", kLookSensitivity);
    }
  }
}

// Does nothing while unscoped, so moving the slider then leaves the look speed alone. A missing
// bar counts as 0.
void General::ZoomPanel() {
  Gun* g = rifle();
  if (!g || !g->Zooming) return;
  Scrollbar* bar = zoomBar();
  const float value = bar ? bar->value() : 0.0f;
  // There are two speeds and no blend between them; a value equal to kFineZoomFrom already takes
  // the scoped one.
  const float v = value >= kFineZoomFrom ? kScopedLookSensitivity : kLookSensitivity;
  setLookSensitivity(v);
  logInfo("TouychpadSensitivity", v);
  if (SceneObject* ruler = Ruler.get()) {
    Image* z = Zoomer.get();
    ruler->setActive(z && z->enabled());
  }
}

void General::BackToGp() {
  show(TouchSensitivityPanel.get(), false);
  show(Zoomrect.get(), true);
}

void General::OpenTouchPanel() {
  show(TouchSensitivityPanel.get(), true);
  show(Zoomrect.get(), false);
}

// Works as a toggle despite its name: the shared Active flag tells which way to switch, and
// onCreate resets it through resetByGeneral.
void General::SensbuttonOff() {
  auto& s = shared();
  if (s.General.Active) {
    s.General.Active = false;
    show(SensButton.get(), false);
    show(Zoomrect.get(), true);
    show(Ruler.get(), true);
  } else {
    s.General.Active = true;
    show(SensButton.get(), true);
    show(Ruler.get(), false);
  }
}

}  // namespace qv::game
