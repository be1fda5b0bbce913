// Reading an input script of 200,000 lines, written in frame order and in reverse order (a file
// joined from several recordings, or written by a tool that does not sort). Both orders should
// cost about the same: the reader sorts once.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/input/input_script.h"

using namespace qv;

namespace {
std::string scriptText(int lines, bool reversed) {
  std::string text;
  text.reserve(size_t(lines) * 24);
  for (int i = 0; i < lines; ++i) {
    int frame = reversed ? lines - 1 - i : i;
    text += std::to_string(frame) + (i % 2 ? " move 0 " : " down 1 ") + std::to_string(i % 1280) + " 540\n";
  }
  return text;
}

void BM_ParseInputScript(benchmark::State& state) {
  const bool reversed = state.range(1) != 0;
  const std::string text = scriptText(int(state.range(0)), reversed);
  for (auto _ : state) {
    InputScript s = parseInputScript(text, "bench.txt");
    benchmark::DoNotOptimize(s.entries().data());
  }
  state.SetLabel(reversed ? "reversed" : "in order");
}
BENCHMARK(BM_ParseInputScript)
    ->ArgNames({"lines", "reversed"})
    ->Args({200000, 0})
    ->Args({200000, 1})
    ->Unit(benchmark::kMillisecond);
}  // namespace
