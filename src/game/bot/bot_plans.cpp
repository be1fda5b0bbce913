#include "game/bot/bot_plans.h"

#include <memory>

#include "game/ballistics/bullet.h"
#include "game/frontend/main_menu_script.h"
#include "game/mission/gui_script.h"
#include "game/mission/scripts/escape_watchers.h"
#include "game/save/pref_keys.h"
#include "game/shared_state.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"

namespace qv::game {

namespace {

constexpr int kMenu = 0;
constexpr int kLoading = 21;
constexpr int kMission1 = 3;

Scene& scene() {
  return Engine::get().scene();
}

/// The man mission 1's script watches.
SceneObject* mission1Target() {
  Level1* l = scene().first<Level1>();
  return l ? l->target.get() : nullptr;
}

bool shown(const Ref<SceneObject>& o) {
  return o && o->activeInTree();
}

bool panelUp(Ref<SceneObject> GuiScript::*panel) {
  GuiScript* g = scene().first<GuiScript>();
  return g && shown(g->*panel);
}

int mission2Flag() {
  return save::get(*save::levelKey(2));
}

/// Menu to the mission: the front end's buttons by name, as a player taps them.
void menuToMission1(std::vector<BotStep>& plan, std::shared_ptr<int> cashBefore) {
  plan.push_back(waitForScene(kMenu, 30));
  plan.push_back(doAction("note the stored cash", [cashBefore] {
    *cashBefore = save::get(save::kCash);
    logInfo("bot: cash before the mission ", *cashBefore);
    return true;
  }));
  plan.push_back(pressButton("MainUI/Safe/PlayButton", 20));  // after the splash
  plan.push_back(pressButton("LevelsButton"));                // Contracts
  plan.push_back(pressButton("ModeUI/Safe/NextButton"));      // NEXT
  plan.push_back(pressButton("Mission1"));
  plan.push_back(pressButton("Briefing/PlayButton"));
  plan.push_back(pressButton("gunsui/Safe/PlayButton"));  // the shop's play
  plan.push_back(waitForScene(kLoading, 10));
  plan.push_back(waitForScene(kMission1, 20));
  plan.push_back(
      waitFor("the target walks", [] { return mission1Target() && mission1Target()->activeInTree(); }));
}

}  // namespace

std::vector<BotStep> mission1Plan(BotOutcome outcome) {
  auto cashBefore = std::make_shared<int>(0);
  std::vector<BotStep> plan;
  menuToMission1(plan, cashBefore);
  if (outcome == BotOutcome::Complete) {
    // Shot after shot until he is down, as a player would: the first rifle takes several body
    // hits, and its spread may miss.
    auto down = [] {
      SceneObject* t = mission1Target();
      return (!t || !t->activeInTree()) && shared().General.score >= 10;
    };
    plan.push_back(zoom(1));
    for (int shot = 0; shot < 8; ++shot) {
      plan.push_back(unless(aimAt("the target", mission1Target), down));
      plan.push_back(unless(fire(), down));
      plan.push_back(
          unless(orGoOn(waitFor(
                     "the shot is over",
                     [down] { return down() || (!scene().first<AS_Bullet>() && Camera::main()); }, 8)),
                 down));
    }
    plan.push_back(waitFor("the target is down", down, 30));
    plan.push_back(waitFor(
        "the complete panel", [] { return panelUp(&GuiScript::CompleteUI); }, 20));
    plan.push_back(pressButton("CompletePanel/Card/NextButton", 60));  // once the count-up is over
    plan.push_back(waitForScene(kMenu, 20, true));
    plan.push_back(waitFor("the mission list", [] {
      auto* m = scene().first<MainMenuScript>();
      return m && shown(m->LevelsUI);
    }));
    plan.push_back(expect("mission 2 unlocked (\"Level2\" is 1)", [] { return mission2Flag() == 1; }));
    plan.push_back(expect("the mission's pay stored in \"cash\"",
                          [cashBefore] { return save::get(save::kCash) > *cashBefore; }));
    plan.push_back(expect("mission 2's lock badge gone", [] {
      auto* m = scene().first<MainMenuScript>();
      return m && !m->locks.empty() && !shown(m->locks[0]);
    }));
    plan.push_back(doAction("report the stored keys", [cashBefore] {
      logInfo("bot: stored cash ", save::get(save::kCash), " (", *cashBefore, " before), Level2 ",
              mission2Flag());
      return true;
    }));
  } else {
    // Hold fire while the target walks to where he escapes.
    plan.push_back(waitFor(
        "the target escapes: the fail panel", [] { return panelUp(&GuiScript::FailUI); }, 600));
    plan.push_back(expect("mission 2 still locked", [] { return mission2Flag() != 1; }));
    plan.push_back(
        expect("no cash for a failure", [cashBefore] { return save::get(save::kCash) == *cashBefore; }));
    plan.push_back(pressButton("FailPanel/Card/RestartButton", 20));
    plan.push_back(waitForScene(kMission1, 20, true));
    plan.push_back(waitFor("mission 1 again, the target walking", [] {
      return mission1Target() && mission1Target()->activeInTree() && !panelUp(&GuiScript::FailUI);
    }));
  }
  return plan;
}

std::vector<BotStep> oneShotPlan() {
  std::vector<BotStep> plan;
  plan.push_back(waitForScene(kMission1, 5));
  plan.push_back(waitFor("the target walks", [] { return scene().find("Walker/Target") != nullptr; }));
  plan.push_back(zoom(1));
  plan.push_back(aimAt("Walker/Target"));
  plan.push_back(fire());
  plan.push_back(waitFor(
      "the target is down",
      [] {
        SceneObject* t = scene().findIncludingInactive("Walker/Target");
        return (!t || !t->activeInTree()) && shared().General.score >= 10;
      },
      30));
  plan.push_back(expect("mission 2 unlocked (\"Level2\" is 1)", [] { return mission2Flag() == 1; }));
  return plan;
}

std::optional<std::vector<BotStep>> botPlanNamed(std::string_view name) {
  if (name == "mission1") return mission1Plan(BotOutcome::Complete);
  if (name == "mission1-fail") return mission1Plan(BotOutcome::Fail);
  return std::nullopt;
}

std::vector<int> botPlanScenes(std::string_view name) {
  if (name == "mission1" || name == "mission1-fail") return {kMenu, kLoading, kMission1};
  return {};
}

std::string botPlanNames() {
  return "mission1, mission1-fail";
}

}  // namespace qv::game
