#pragma once
namespace qv::game {
/// The menu, loading scene, shop, free rewards, ads and sharing components.
void registerFrontendTypes();
}  // namespace qv::game
