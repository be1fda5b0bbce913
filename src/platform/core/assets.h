#pragma once
/// Every asset is read through here (SDL's RWops), so the phone build reads the same relative
/// paths from inside its package.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qv {

/// Folder that relative asset paths start from ("assets" by default; the app sets it).
void setAssetRoot(std::string root);
const std::string& assetRoot();
/// Full path of an asset given relative to the asset root. Absolute paths are kept.
std::string assetPath(const std::string& relative);
/// The most bytes one asset may hold: 64 MiB, far beyond any scene, mesh, sound or texture of
/// the game and small enough for a phone to hold twice. A larger file is refused unread.
constexpr size_t kMaxAssetBytes = size_t(64) << 20;
/// The whole file, or nullopt when it cannot be read (the reason goes to `error`, naming the
/// path): it cannot be opened, is a folder ("... is a folder, not a file"), or holds more than
/// kMaxAssetBytes.
std::optional<std::string> readAsset(const std::string& relative, std::string* error = nullptr);
std::optional<std::vector<unsigned char>> readAssetBytes(const std::string& relative,
                                                         std::string* error = nullptr);
/// True when the asset can be opened as a file (a folder is not an asset).
bool assetExists(const std::string& relative);

}  // namespace qv
