#pragma once
/// The plays the bot knows: mission 1 from the menu and back (completed or failed), and one shot
/// in the one-shot test scene.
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
/// aim at "Walker/Target", fire, the target is down and mission 2 unlocked.
std::vector<BotStep> oneShotPlan();

/// The plan of a `--bot` name: "mission1", "mission1-fail"; nullopt for any other name.
std::optional<std::vector<BotStep>> botPlanNamed(std::string_view name);
/// The build indices the plan of a `--bot` name plays through (empty for an unknown name).
std::vector<int> botPlanScenes(std::string_view name);
/// The names botPlanNamed knows, comma separated (for messages).
std::string botPlanNames();

}  // namespace qv::game
