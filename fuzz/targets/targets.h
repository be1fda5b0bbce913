#pragma once
// Fuzz targets: each feeds one reader of outside input with arbitrary bytes through the reader's
// public entry, the way the game calls it. A reader may refuse the bytes, but only in its normal
// way (its own exception, or null/false with a message); anything else is a fault, reported by
// fail() with an abort so both the fuzzer and the replay test stop on it. Sanitizers catch the
// rest (bad memory use, leaks, undefined behaviour).
//
// The libFuzzer programs (fuzz/CMakeLists.txt) and the corpus replay test (tests/fuzz_replay/)
// call the same functions.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qv::fuzz {

/// One input through one reader. Returns 0 (libFuzzer's "keep going").
using TargetFn = int (*)(const uint8_t* data, size_t size);

struct Target {
  const char* name;  ///< also the folder of its corpus, fuzz/corpus/<name>/
  TargetFn run;
};

int sceneText(const uint8_t* data, size_t size);
int templateFile(const uint8_t* data, size_t size);
int meshJson(const uint8_t* data, size_t size);
int animClip(const uint8_t* data, size_t size);
int wav(const uint8_t* data, size_t size);
int font(const uint8_t* data, size_t size);
int texture(const uint8_t* data, size_t size);
int inputScript(const uint8_t* data, size_t size);
int navCache(const uint8_t* data, size_t size);
int config(const uint8_t* data, size_t size);
int clockText(const uint8_t* data, size_t size);
int prefsStore(const uint8_t* data, size_t size);

/// Every target, by corpus folder name.
std::span<const Target> allTargets();
/// The target of that name, or null.
const Target* findTarget(std::string_view name);

/// Once per process before the first input: silences the log on stderr, points the asset root
/// at the source tree's assets/ (templates and clips named inside inputs resolve there).
void setUp();

/// Names the input being run in fault reports (the replay test sets the corpus file).
void setInputName(std::string name);

/// Reports a fault of `target` and aborts.
[[noreturn]] void fail(const char* target, const std::string& what);

/// Checks that a refusal came with a message.
inline void expectMessage(const char* target, const std::string& message, const char* reader) {
  if (message.empty()) fail(target, std::string(reader) + " refused the input without a message");
}

/// Writes `data` to the file `name` of this process's scratch folder (readers that only take an
/// asset path read it from there, given as an absolute path) and returns its path.
std::string scratchFile(const uint8_t* data, size_t size, const std::string& name);
/// The scratch folder of this process (created on first use, removed at exit).
const std::string& scratchDir();

inline std::string_view asText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace qv::fuzz
