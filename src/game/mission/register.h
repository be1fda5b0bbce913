#pragma once
namespace qv::game {
/// Registers the mission-flow components built so far (the outcome component).
void registerMissionTypes();
}  // namespace qv::game
