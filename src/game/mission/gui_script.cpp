#include "game/mission/gui_script.h"

#include <climits>

#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace qv::game {

int GuiScript::completionScore(int buildIndex) {
  switch (buildIndex) {
    case 2:
      return 20000000;
    case 7:
    case 12:
      return 20;
    case 10:
    case 11:
    case 13:
      return 30;
    case 16:
      return 60;
    case 9:
    case 14:
    case 18:
      return 100;
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
    case 15:
    case 17:
    case 19:
    case 20:
    case 22:
    case 23:
      return 10;
    default:
      return INT_MAX;
  }
}

void GuiScript::onCreate() {
  shared().resetByGuiScript();
  shared().GuiScript.Instance = this;
}

void GuiScript::onRemove() {
  if (shared().GuiScript.Instance.get() == this) shared().GuiScript.Instance.reset();
}

void GuiScript::ComlpleteFuction() {
  auto& s = shared();
  bool complete = s.GuiScript.completed || s.General.score >= completionScore(scene().buildIndex());
  logInfo("complete ", complete ? "True" : "False");
  if (!complete) return;
  s.GuiScript.completed = true;
  logInfo("Completed");
}

void GuiScript::FailFuction() {
  auto& s = shared();
  if (!s.GuiScript.failed) return;
  logInfo("over");
  s.GuiScript.failed = false;
}

}  // namespace qv::game
