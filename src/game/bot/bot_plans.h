#pragma once
/// The plays the bot knows: mission 1 from the menu and back (completed or failed), any play
/// scene loaded directly (completed or failed by its rule), and one shot in the one-shot test
/// scene.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/bot/play_bot.h"

namespace qv::game {

enum class BotOutcome { Complete, Fail };

/// Menu (scene 0) → Play → Contracts → NEXT → Mission 1 → play → the shop's play → loading
/// (scene 21) → mission 1 (scene 3). Complete: scope, aim at the target, fire, the kill, the
/// complete panel's count-up, Next → the menu on the mission list with mission 2 unlocked and
/// more cash stored than before. Fail: the bot waits while the target walks away → the fail
/// panel, nothing unlocked and no cash → Restart → mission 1 again.
std::vector<BotStep> mission1Plan(BotOutcome outcome);

/// The one-shot test scene, loaded as build index 3 (no menu): scope up at the second level,
/// aim at "Walker/Target" and fire when the predicted strike is on him, the target is down and
/// mission 2 unlocked.
std::vector<BotStep> oneShotPlan();

/// The play scene at `buildIndex`, loaded directly (no menu) with what the menu would hand a
/// fresh player (prepareBotRun). Complete: kills what the mission needs, nearest attacker first
/// where health can fail it, else the reachable target nearest the crosshair, until the
/// complete panel; the count-up done, "cash" up by the visit and the reward, the next mission
/// unlocked and no other key changed; Next → the menu's mission list. Fail: holds fire (or
/// misses once on purpose where a first shot starts the rule) until the fail panel; no key
/// changed; Restart → the scene again. Survival (1) and free mode (2): two kills (none for
/// Fail), then death or the clock; the best "Timer" or "FreeScore" stored; Restart.
std::vector<BotStep> scenePlan(int buildIndex, BotOutcome outcome);

/// The plan of a `--bot` name: "mission1", "mission1-fail", "scene:K", "scene:K-fail"; nullopt
/// for any other name or a plan that cannot be (see botPlanProblem).
std::optional<std::vector<BotStep>> botPlanNamed(std::string_view name);
/// Empty when `name` is a plan the bot can play; else a one-line reason (an unknown name, an
/// index that is no play scene, a -fail plan for a scene nothing fails).
std::string botPlanProblem(std::string_view name);
/// The scene a plan starts in when the run gives none (K for "scene:K"); nullopt: the menu.
std::optional<int> botPlanStartScene(std::string_view name);
/// Before the first scene loads: what the menu and the shop would have handed over for the
/// plan's scene (the mission to load, the first rifle owned and selected).
void prepareBotRun(std::string_view name);
/// The build indices the plan of a `--bot` name plays through (empty for an unknown name).
std::vector<int> botPlanScenes(std::string_view name);
/// The names botPlanNamed knows, comma separated (for messages).
std::string botPlanNames();

}  // namespace qv::game
