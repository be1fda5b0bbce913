#pragma once
namespace qv::game {
/// Registers the mission-flow components (state and HUD, outcome and panels, reward count-up).
void registerMissionTypes();
}  // namespace qv::game
