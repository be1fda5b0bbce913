// Linked GL programs kept in the data folder: a later start loads them, and a damaged, stale or
// foreign file is never used but compiled again and rewritten, with one log line.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/render/gl.h"
#include "render_fixture.h"

using namespace qv;
using namespace qv::test;
namespace fs = std::filesystem;

namespace {
constexpr int kW = 64, kH = 48;

std::string readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
void writeFile(const fs::path& p, const std::string& data) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(data.data(), std::streamsize(data.size()));
}

// Offsets in a kept program file: "QVGLPRG1", u32 identity length, identity, u64 source hash,
// u32 format, u32 length, u64 checksum (FNV-1a of the binary), binary.
struct Layout {
  size_t identity, hash, checksum, binary;
  explicit Layout(const std::string& file) {
    uint32_t idLen = 0;
    std::memcpy(&idLen, file.data() + 8, 4);
    identity = 12;
    hash = identity + idLen;
    checksum = hash + 8 + 4 + 4;
    binary = checksum + 8;
  }
};
uint64_t fnv1a(const char* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 1099511628211ull;
  return h;
}

struct CacheFolder {
  fs::path dir =
      fs::path(::testing::TempDir()) / ("qv_programs_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
  CacheFolder() { fs::remove_all(dir); }
  ~CacheFolder() { fs::remove_all(dir); }
};

// One start of the renderer with the cache folder: a red box in front of the camera; returns
// the centre pixel and what the cache did.
struct Start {
  Color centre;
  gl::ProgramCacheStats stats;
};
Start startWith(const fs::path& dir) {
  RenderScene s(kW, kH);
  EXPECT_FALSE(s.render->headless()) << "no offscreen GL: is SDL_VIDEODRIVER=offscreen set?";
  gl::setProgramCacheDir(dir.string());
  gl::resetProgramCacheStats();
  s.flatSky({0.2f, 0.4f, 0.8f});
  s.camera();
  s.box({0, 0, 5}, Color::red());
  RgbImage img = s.frame();
  Start out{img.width ? img.pixel(kW / 2, kH / 2) : Color{}, gl::programCacheStats()};
  gl::setProgramCacheDir("");
  return out;
}

bool driverKeepsBinaries() {
  RenderScene s(kW, kH);
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  return formats > 0;
}
}  // namespace

TEST(ProgramCache, LaterStartLoadsKeptProgramsAndDrawsTheSame) {
  if (!driverKeepsBinaries()) GTEST_SKIP() << "the GL driver hands out no program binaries";
  CacheFolder folder;
  Start first = startWith(folder.dir);
  EXPECT_TRUE(near(first.centre, Color::red()));
  EXPECT_GT(first.stats.compiled, 0);
  EXPECT_EQ(first.stats.written, first.stats.compiled);
  EXPECT_EQ(first.stats.loaded, 0);
  ASSERT_TRUE(fs::exists(folder.dir / "lit.glprog"));
  for (auto& e : fs::directory_iterator(folder.dir))
    EXPECT_EQ(e.path().extension(), ".glprog") << "a temporary file was left: " << e.path();

  Start second = startWith(folder.dir);
  EXPECT_TRUE(near(second.centre, Color::red()));
  EXPECT_EQ(second.stats.loaded, first.stats.compiled);
  EXPECT_EQ(second.stats.compiled, 0);
  EXPECT_EQ(second.stats.written, 0);
}

// Whatever happened to the kept "lit" program, the frame is drawn right, the file is compiled
// again and rewritten (one log line), and the start after that loads it.
TEST(ProgramCache, DamagedStaleOrForeignFileIsCompiledAgainAndRewritten) {
  if (!driverKeepsBinaries()) GTEST_SKIP() << "the GL driver hands out no program binaries";
  struct Case {
    const char* name;
    std::function<void(std::string&)> spoil;
    const char* logged;
  };
  const Case cases[] = {
      {"empty file", [](std::string& f) { f.clear(); }, "lit.glprog is damaged"},
      {"cut short", [](std::string& f) { f.resize(f.size() / 2); }, "lit.glprog is damaged"},
      {"not a kept program", [](std::string& f) { f.replace(0, 8, "PNGPNGPN"); }, "lit.glprog is damaged"},
      {"bit flipped in the binary", [](std::string& f) { f[Layout(f).binary + 40] ^= 0x10; },
       "lit.glprog is damaged (bad checksum)"},
      {"binary the driver refuses",
       [](std::string& f) {
         Layout l(f);
         for (size_t i = l.binary; i < f.size(); ++i) f[i] = char(i * 7);
         uint64_t sum = fnv1a(f.data() + l.binary, f.size() - l.binary);
         std::memcpy(f.data() + l.checksum, &sum, 8);
       },
       "lit.glprog was refused by the driver"},
      {"another driver",
       [](std::string& f) {
         Layout l(f);
         f[l.identity] = f[l.identity] == 'X' ? 'Y' : 'X';  // another vendor, same length
       },
       "lit.glprog was made by another GL driver"},
      {"other shader sources", [](std::string& f) { f[Layout(f).hash] ^= 0x01; },
       "lit.glprog was made from other shader sources"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CacheFolder folder;
    const int programs = startWith(folder.dir).stats.written;
    const fs::path lit = folder.dir / "lit.glprog";
    const std::string good = readFile(lit);
    ASSERT_GT(good.size(), 64u);
    std::string spoiled = good;
    c.spoil(spoiled);
    writeFile(lit, spoiled);

    LogCapture log;
    Start again = startWith(folder.dir);
    EXPECT_TRUE(near(again.centre, Color::red()));
    EXPECT_EQ(again.stats.rejected, 1);
    EXPECT_EQ(again.stats.compiled, 1);
    EXPECT_EQ(again.stats.loaded, programs - 1);
    EXPECT_EQ(again.stats.written, 1);
    EXPECT_EQ(log.count(c.logged), 1) << log.text();
    EXPECT_EQ(log.count("GL program cache"), 1) << log.text();
    EXPECT_EQ(readFile(lit).substr(0, 64), good.substr(0, 64)) << "rewritten with this driver's header";

    Start third = startWith(folder.dir);
    EXPECT_EQ(third.stats.loaded, programs);
    EXPECT_EQ(third.stats.compiled, 0);
  }
}

TEST(ProgramCache, UnwritableFolderStillDraws) {
  CacheFolder folder;
  fs::create_directories(folder.dir.parent_path());
  writeFile(folder.dir, "a file where the folder should be");
  LogCapture log;
  Start s = startWith(folder.dir);
  EXPECT_TRUE(near(s.centre, Color::red()));
  EXPECT_EQ(s.stats.written, 0);
  EXPECT_EQ(s.stats.loaded, 0);
  fs::remove(folder.dir);
}

// Programs built together: each comes back in its place, one that does not compile is 0 with one
// message naming it and is never kept, and the others are built and kept as on their own.
TEST(ProgramCache, ProgramsBuiltTogetherFailAlone) {
  CacheFolder folder;
  RenderScene s(kW, kH);
  ASSERT_FALSE(s.render->headless()) << "no offscreen GL: is SDL_VIDEODRIVER=offscreen set?";
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  const bool keeps = formats > 0;
  gl::setProgramCacheDir(folder.dir.string());
  gl::resetProgramCacheStats();
  const std::string vs = "void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
  const std::string fs = "out vec4 c;\nvoid main() { c = vec4(1.0); }\n";
  const gl::ProgramSource sources[] = {
      {"first", vs, fs}, {"broken", vs, "void main() { c = 1; }\n"}, {"third", vs, fs}};
  LogCapture log;
  const std::vector<unsigned> got = gl::buildPrograms(sources);
  gl::setProgramCacheDir("");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_NE(got[0], 0u);
  EXPECT_EQ(got[1], 0u);
  EXPECT_NE(got[2], 0u);
  EXPECT_NE(got[0], got[2]);
  EXPECT_EQ(log.count("shader 'broken'"), 1) << log.text();
  EXPECT_FALSE(log.contains("'first'") || log.contains("'third'")) << log.text();
  EXPECT_EQ(gl::programCacheStats().compiled, 3);
  EXPECT_FALSE(fs::exists(folder.dir / "broken.glprog"));
  if (keeps) {
    EXPECT_EQ(gl::programCacheStats().written, 2);
    EXPECT_TRUE(fs::exists(folder.dir / "first.glprog"));
    EXPECT_TRUE(fs::exists(folder.dir / "third.glprog"));
  }
  for (unsigned p : got)
    if (p) glDeleteProgram(p);
}
