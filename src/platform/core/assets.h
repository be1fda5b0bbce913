#pragma once
/// Every asset is read through here (SDL's RWops), so the phone build reads the same relative
/// paths from inside its package.
#include <optional>
#include <string>
#include <vector>

namespace qv {

/// Folder that relative asset paths start from ("assets" by default; the app sets it).
void setAssetRoot(std::string root);
const std::string& assetRoot();
/// Full path of an asset given relative to the asset root. Absolute paths are kept.
std::string assetPath(const std::string& relative);
/// The whole file, or nullopt when it cannot be opened (the reason goes to `error`).
std::optional<std::string> readAsset(const std::string& relative, std::string* error = nullptr);
std::optional<std::vector<unsigned char>> readAssetBytes(const std::string& relative, std::string* error = nullptr);
bool assetExists(const std::string& relative);

}  // namespace qv
