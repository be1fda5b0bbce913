/*
 * Runs one countdown from kWaitSeconds to zero; progress() is derived from it, and showProgress()
 * draws both the bar and the label from that.
 */
#include "game/frontend/loading.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/frontend/menu_util.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace qv::game {

void Loading::describe(Describer& d) {
  Component::describe(d);
  d.field("timer", timer);
  d.field("bar", bar);
  d.field("percent", percent);
}

void Loading::onCreate() {
  clocks().timeScale = 1;
  timer = kWaitSeconds;
  showProgress();
}

float Loading::progress() const {
  return std::clamp(1.0f - timer / kWaitSeconds, 0.0f, 1.0f);
}

void Loading::showProgress() {
  if (bar) bar->setFillAmount(progress());
  // Adding 0.5 before the floor rounds to the nearest percent: 3.27 seconds left gives 34.6, shown
  // as "35%".
  menu::setText(percent, std::to_string(int(std::floor(progress() * 100.0f + 0.5f))) + "%");
}

void Loading::onFrame() {
  if (timer > 0) timer -= clocks().frameTime;
  if (timer <= 0) Engine::get().loadScene(shared().MainMenuScript.leveltoload);
  showProgress();
}

}  // namespace qv::game
