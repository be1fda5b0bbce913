/*
 * Keeps the table that maps target names to fuzz functions, and the helpers the targets share. A
 * target calls setUp() first, goes through scratchFile() when the code it tests wants a path
 * rather than bytes, and reports a broken rule through fail(), which ends the process. A name
 * given to setInputName() beforehand appears in that report.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fuzz/targets/targets.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"

#ifndef QV_SOURCE_DIR
#define QV_SOURCE_DIR "."
#endif

namespace qv::fuzz {

namespace {

constexpr Target kTargets[] = {
    {"scene", sceneText},
    {"template", templateFile},
    {"mesh", meshJson},
    {"anim_clip", animClip},
    {"wav", wav},
    {"font", font},
    {"texture", texture},
    {"input_script", inputScript},
    {"nav_cache", navCache},
    {"config", config},
    {"clock", clockText},
    {"prefs_store", prefsStore},
};

// The process id in the folder name keeps fuzzers running side by side from overwriting each
// other's inputs.
struct Scratch {
  std::string dir;
  Scratch() {
    dir = (std::filesystem::temp_directory_path() / ("qv-fuzz-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

}  // namespace

std::span<const Target> allTargets() {
  return kTargets;
}

// Matches the exact name and returns null for an unknown one.
const Target* findTarget(std::string_view name) {
  for (const Target& t : kTargets)
    if (name == t.name) return &t;
  return nullptr;
}

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  setLogToStderr(false);
  setAssetRoot(std::string(QV_SOURCE_DIR) + "/assets");
}

namespace {
// A function-local static, so it is constructed on first use.
std::string& inputName() {
  static std::string name;
  return name;
}
}  // namespace

void setInputName(std::string name) {
  inputName() = std::move(name);
}

void fail(const char* target, const std::string& what) {
  if (inputName().empty())
    std::fprintf(stderr, "fuzz target %s: %s\n", target, what.c_str());
  else
    std::fprintf(stderr, "fuzz target %s, input %s: %s\n", target, inputName().c_str(), what.c_str());
  std::fflush(stderr);
  // libFuzzer treats the abort as a crash and keeps the input. Static destructors do not run, so
  // the scratch folder stays behind.
  std::abort();
}

const std::string& scratchDir() {
  static Scratch s;
  return s.dir;
}

std::string scratchFile(const uint8_t* data, size_t size, const std::string& name) {
  const std::string path = scratchDir() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  // Closing flushes the buffer, so the check below also catches a write that fails only then.
  out.close();
  if (!out) fail("scratch", "cannot write " + path);
  return path;
}

}  // namespace qv::fuzz
