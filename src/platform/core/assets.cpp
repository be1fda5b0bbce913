#include "platform/core/assets.h"

#include <SDL.h>

namespace qv {
namespace {
std::string& rootRef() {
  static std::string root = "assets";
  return root;
}
}  // namespace

void setAssetRoot(std::string root) { rootRef() = std::move(root); }
const std::string& assetRoot() { return rootRef(); }

std::string assetPath(const std::string& relative) {
  if (!relative.empty() && relative[0] == '/') return relative;
  if (rootRef().empty()) return relative;
  return rootRef() + "/" + relative;
}

std::optional<std::vector<unsigned char>> readAssetBytes(const std::string& relative, std::string* error) {
  std::string full = assetPath(relative);
  SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
  if (!rw) {
    if (error) *error = std::string("cannot open ") + full + ": " + SDL_GetError();
    return std::nullopt;
  }
  std::vector<unsigned char> data;
  Sint64 size = SDL_RWsize(rw);
  if (size > 0) data.reserve(size_t(size));
  unsigned char buf[16384];
  for (;;) {
    size_t n = SDL_RWread(rw, buf, 1, sizeof buf);
    if (n == 0) break;
    data.insert(data.end(), buf, buf + n);
  }
  SDL_RWclose(rw);
  return data;
}

std::optional<std::string> readAsset(const std::string& relative, std::string* error) {
  auto bytes = readAssetBytes(relative, error);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool assetExists(const std::string& relative) {
  SDL_RWops* rw = SDL_RWFromFile(assetPath(relative).c_str(), "rb");
  if (!rw) return false;
  SDL_RWclose(rw);
  return true;
}

}  // namespace qv
