#pragma once
// Where scenario tests write the PNG frames a person looks at: $QV_FRAMES_DIR when it is set,
// else `fallback` in the temp folder. The folder exists when this returns.
#include <cstdlib>
#include <filesystem>

namespace qv::test {

inline std::filesystem::path framesDir(const char* fallback) {
  const char* env = std::getenv("QV_FRAMES_DIR");
  std::filesystem::path dir =
      env ? std::filesystem::path(env) : std::filesystem::temp_directory_path() / fallback;
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace qv::test
