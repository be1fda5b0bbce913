#pragma once
namespace qv::game {
/// Registers the bullet, the hit receivers and their companions, the bullet-time camera and
/// its presets.
void registerBallisticsTypes();
}  // namespace qv::game
