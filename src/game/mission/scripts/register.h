#pragma once
/// Registers the mission scripts' component types (called by registerMissionTypes).
namespace qv::game {
void registerMissionScriptTypes();
}
