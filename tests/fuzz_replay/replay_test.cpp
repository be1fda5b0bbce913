// Every file of every fuzz corpus through every fuzz target, so inputs that once broke a reader
// (fuzz/corpus/<target>/crash-*) and the seeds keep being read soundly by the normal test run.
// A fault aborts inside the target with the target and file named; sanitizers report the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/targets/targets.h"

namespace fs = std::filesystem;

namespace qv::fuzz {
// Case names in test listings instead of the bytes of the record.
void PrintTo(const Target& t, std::ostream* os) {
  *os << t.name;
}
}  // namespace qv::fuzz

namespace {

std::vector<fs::path> corpusFiles() {
  std::vector<fs::path> out;
  const fs::path root = fs::path(QV_SOURCE_DIR) / "fuzz" / "corpus";
  if (!fs::is_directory(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<unsigned char> readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Replay : public ::testing::TestWithParam<qv::fuzz::Target> {};

TEST_P(Replay, EveryCorpusFileIsReadSoundly) {
  qv::fuzz::setUp();
  const std::vector<fs::path> files = corpusFiles();
  ASSERT_FALSE(files.empty()) << "no corpus under fuzz/corpus";
  for (const fs::path& f : files) {
    const std::vector<unsigned char> bytes = readBytes(f);
    qv::fuzz::setInputName(fs::relative(f, QV_SOURCE_DIR).string());
    EXPECT_EQ(GetParam().run(bytes.data(), bytes.size()), 0);
  }
  qv::fuzz::setInputName("");
}

TEST(ReplayCorpus, EveryTargetHasSeeds) {
  for (const qv::fuzz::Target& t : qv::fuzz::allTargets()) {
    const fs::path dir = fs::path(QV_SOURCE_DIR) / "fuzz" / "corpus" / t.name;
    EXPECT_TRUE(fs::is_directory(dir) && !fs::is_empty(dir)) << "no seeds in " << dir;
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, Replay,
                         ::testing::ValuesIn(qv::fuzz::allTargets().begin(), qv::fuzz::allTargets().end()),
                         [](const ::testing::TestParamInfo<qv::fuzz::Target>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
