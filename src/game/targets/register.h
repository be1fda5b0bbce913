#pragma once
namespace qv::game {
/// Registers the damage managers.
void registerTargetTypes();
}
