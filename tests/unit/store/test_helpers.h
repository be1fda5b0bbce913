#pragma once
// Helpers for tests that touch files or read the log: a temp folder, whole-file read and write,
// and a log capture that keeps stderr quiet.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.h"

namespace qv::test {

/// A fresh folder under the system temp folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qv_test_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Captures log lines while alive and keeps them off stderr.
class QuietLog {
 public:
  QuietLog() { setLogToStderr(false); }
  ~QuietLog() { setLogToStderr(true); }
  LogCapture capture;
};

}  // namespace qv::test
