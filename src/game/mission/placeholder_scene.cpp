#include "game/mission/placeholder_scene.h"

#include "game/shared_state.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/input/input.h"

namespace qv::game {

namespace {
constexpr int kMenuScene = 0;
}

void PlaceholderScene::describe(Describer& d) {
  Component::describe(d);
  d.method("BackToMenu", &PlaceholderScene::BackToMenu);
}

void PlaceholderScene::onCreate() {
  // Reached from a count-up that froze the game or from a paused scene: the button's click
  // sound and any animation of the card run at normal speed.
  clocks().timeScale = 1;
  logInfo("PlaceholderScene: build index ", scene().buildIndex(), " is not built yet");
}

void PlaceholderScene::onFrame() {
  Engine* e = Engine::tryGet();
  InputSystem* in = e ? e->module<InputSystem>() : nullptr;
  if (in && (in->keyPressed(Key::Back) || in->keyPressed(Key::Escape))) BackToMenu();
}

void PlaceholderScene::BackToMenu() {
  if (leaving_) return;
  leaving_ = true;
  auto& menu = shared().MainMenuScript;
  menu.levelsMenu = true;  // back where the player picked the mission
  menu.splashcheck = false;
  Engine::get().loadScene(kMenuScene);
}

}  // namespace qv::game
