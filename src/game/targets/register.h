#pragma once
namespace qv::game {
/// Registers the damage managers.
void registerTargetTypes();
}  // namespace qv::game
