#pragma once
namespace qv::game {
/// Registers the weapon subsystem's components.
void registerWeaponTypes();
}  // namespace qv::game
