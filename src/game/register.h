#pragma once
/// Registers every component type of the game, subsystem by subsystem.
namespace qv::game {
void registerGameTypes();
}
