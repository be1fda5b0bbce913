#include "platform/core/assets.h"

#include <SDL.h>

#include <filesystem>

namespace qv {
namespace {
std::string& rootRef() {
  static std::string root = "assets";
  return root;
}

// A folder opens like a file on the desktop, and its reported size is no size at all. Paths
// inside the phone's package are not on the file system and are never folders here.
bool isFolder(const std::string& full) {
  std::error_code ec;
  return std::filesystem::is_directory(full, ec);
}

std::string tooLarge(const std::string& full, Sint64 size) {
  std::string most = std::to_string(kMaxAssetBytes) + " bytes an asset may hold";
  if (size <= 0) return full + " is larger than the " + most;
  return full + " holds " + std::to_string(size) + " bytes, more than the " + most;
}
}  // namespace

void setAssetRoot(std::string root) {
  rootRef() = std::move(root);
}
const std::string& assetRoot() {
  return rootRef();
}

std::string assetPath(const std::string& relative) {
  if (!relative.empty() && relative[0] == '/') return relative;
  if (rootRef().empty()) return relative;
  return rootRef() + "/" + relative;
}

namespace {
// The whole file into `Bytes` (a string or a byte vector), read straight into it: text files
// are not read as bytes first and copied.
template <class Bytes>
std::optional<Bytes> readWhole(const std::string& relative, std::string* error) {
  std::string full = assetPath(relative);
  auto fail = [&](std::string why) -> std::optional<Bytes> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (isFolder(full)) return fail(full + " is a folder, not a file");
  SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
  if (!rw) return fail(std::string("cannot open ") + full + ": " + SDL_GetError());
  Bytes data;
  Sint64 size = SDL_RWsize(rw);  // -1 or 0 when unknown (a pipe, a device): read to the end
  if (size > Sint64(kMaxAssetBytes)) {
    SDL_RWclose(rw);
    return fail(tooLarge(full, size));
  }
  if (size > 0) data.reserve(size_t(size));
  unsigned char buf[16384];
  for (;;) {
    size_t n = SDL_RWread(rw, buf, 1, sizeof buf);
    if (n == 0) break;
    if (data.size() + n > kMaxAssetBytes) {  // grew while read, or had no size to tell
      SDL_RWclose(rw);
      return fail(tooLarge(full, 0));
    }
    data.insert(data.end(), buf, buf + n);
  }
  SDL_RWclose(rw);
  return data;
}
}  // namespace

std::optional<std::vector<unsigned char>> readAssetBytes(const std::string& relative, std::string* error) {
  return readWhole<std::vector<unsigned char>>(relative, error);
}

std::optional<std::string> readAsset(const std::string& relative, std::string* error) {
  return readWhole<std::string>(relative, error);
}

bool assetExists(const std::string& relative) {
  std::string full = assetPath(relative);
  if (isFolder(full)) return false;
  SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
  if (!rw) return false;
  SDL_RWclose(rw);
  return true;
}

}  // namespace qv
