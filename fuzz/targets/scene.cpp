// Scene and template files, loaded into a headless game with every component type and module,
// as the game boots them.
#include "platform/core/scene.h"
#include "app/game.h"
#include "fuzz/targets/targets.h"
#include "platform/core/assets.h"
#include "platform/core/loader.h"

namespace qv::fuzz {

namespace {

app::GameConfig headlessGame() {
  app::GameConfig gc;
  gc.headless = true;
  gc.window = false;
  gc.memoryStore = true;
  gc.recordAudio = true;
  gc.assetRoot = assetRoot();
  return gc;
}

}  // namespace

int sceneText(const uint8_t* data, size_t size) {
  setUp();
  app::Game game(headlessGame());
  try {
    loadSceneText(game.engine(), std::string(asText(data, size)), "scenes/input.json");
  } catch (const SceneLoadError& e) {
    expectMessage("scene", e.what(), "loadSceneText");
  }
  clearTemplateCache();
  return 0;
}

int templateFile(const uint8_t* data, size_t size) {
  setUp();
  const std::string path = scratchFile(data, size, "template.json");
  app::Game game(headlessGame());
  try {
    SceneObject* t = loadTemplate(game.engine(), path);
    if (!t) fail("template", "loadTemplate returned no object and no error");
    // A template is only ever used through its copies.
    game.engine().scene().spawn(t);
  } catch (const SceneLoadError& e) {
    expectMessage("template", e.what(), "loadTemplate");
  }
  clearTemplateCache();
  return 0;
}

}  // namespace qv::fuzz
