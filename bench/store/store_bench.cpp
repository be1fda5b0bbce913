// One committed store write and one read, on a real file in the temp folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"

namespace {

namespace fs = std::filesystem;

/// A store file in a fresh temp folder, removed afterwards.
struct StoreFile {
  StoreFile() {
    std::string pattern = (fs::temp_directory_path() / "qv_bench_XXXXXX").string();
    dir = mkdtemp(pattern.data()) ? pattern : fs::temp_directory_path().string();
  }
  ~StoreFile() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string path() const { return dir + "/prefs.sqlite"; }
  std::string dir;
};

// Writes 22 keys: Level2 to Level20 make 19, and cash, statictimer and timeHr are the rest. The
// benchmarks below read and update cash and statictimer by name, so renaming either here would
// leave them working on a key that was never filled.
void fill(qv::PreferenceStore& s) {
  // About as many keys as a long-played install holds.
  for (int i = 2; i <= 20; ++i) s.writeInt("Level" + std::to_string(i), 1);
  s.writeInt("cash", 12345);
  s.writeFloat("statictimer", 60.0f);
  s.setText("timeHr", "12/23/2026 7:15:00 AM");
}

void BM_SqliteWriteFloat(benchmark::State& state) {
  // Declared before the store, so destroyed after it: the folder goes only once the store object
  // is gone.
  StoreFile f;
  qv::SqliteStore s(f.path());
  fill(s);
  float t = 60.0f;
  for (auto _ : state) {
    // Successive writes carry different values: 59.984, then 59.968, and so on.
    t -= 0.016f;
    benchmark::DoNotOptimize(s.writeFloat("statictimer", t));
  }
}
BENCHMARK(BM_SqliteWriteFloat)->Unit(benchmark::kMicrosecond);

void BM_SqliteReadInt(benchmark::State& state) {
  StoreFile f;
  qv::SqliteStore s(f.path());
  fill(s);
  for (auto _ : state) benchmark::DoNotOptimize(s.readInt("cash"));
}
BENCHMARK(BM_SqliteReadInt)->Unit(benchmark::kMicrosecond);

void BM_SqliteAddInt(benchmark::State& state) {
  StoreFile f;
  qv::SqliteStore s(f.path());
  fill(s);
  // The sum carries over between iterations, starting from 12345.
  for (auto _ : state) benchmark::DoNotOptimize(s.addInt("cash", 1));
}
BENCHMARK(BM_SqliteAddInt)->Unit(benchmark::kMicrosecond);

// Same keys and same lookup as BM_SqliteReadInt but with no file, which gives that row a baseline.
void BM_MemoryReadInt(benchmark::State& state) {
  qv::MemoryStore s;
  fill(s);
  for (auto _ : state) benchmark::DoNotOptimize(s.readInt("cash"));
}
BENCHMARK(BM_MemoryReadInt)->Unit(benchmark::kMicrosecond);

}  // namespace
