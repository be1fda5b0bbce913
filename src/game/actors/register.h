#pragma once
namespace qv::game {
/// Registers the world actors: route followers, walkers, crowds, vehicles, props, spawners.
void registerActorTypes();
}  // namespace qv::game
