#include "platform/render/gl.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/core/log.h"

namespace qv::gl {
namespace {
uint64_t gGeneration = 0;
uint64_t gNextGeneration = 1;
}  // namespace

bool available() {
  return gGeneration != 0;
}
uint64_t generation() {
  return gGeneration;
}
void contextCreated() {
  gGeneration = gNextGeneration++;
}
void contextDestroyed() {
  gGeneration = 0;
}

namespace {

std::string withPrelude(GLenum kind, const std::string& body) {
  std::string src = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
  if (kind == GL_FRAGMENT_SHADER) src += "precision mediump sampler2DShadow;\n";
  src += body;
  return src;
}

// Hands a stage to the driver without asking how it went (see buildPrograms).
GLuint submitShader(GLenum kind, const std::string& src) {
  GLuint s = glCreateShader(kind);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  return s;
}

// Whether a submitted stage compiled; logs the driver's message naming `name` when it did not.
bool compiled(const char* name, GLenum kind, GLuint s) {
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return true;
  GLint len = 0;
  glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
  std::vector<char> msg(size_t(len > 1 ? len : 1), '\0');
  glGetShaderInfoLog(s, len, nullptr, msg.data());
  logError("shader '", name, "' (", kind == GL_VERTEX_SHADER ? "vertex" : "fragment",
           ") does not compile: ", msg.data());
  return false;
}

bool linked(GLuint prog) {
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  return ok != 0;
}

// ---- The program cache ------------------------------------------------------------------------
//
// One file a program: a header naming the driver and the sources it was made from, then the
// driver's program binary. The file is only ever read by the driver that wrote it on this
// device; the header and a checksum keep a damaged or stale file from reaching the driver.
//
//   "QVGLPRG1"           8 bytes
//   identity length      u32, then the identity: GL_VENDOR \n GL_RENDERER \n GL_VERSION
//   source hash          u64 (FNV-1a of both stages' full sources)
//   binary format        u32 (the driver's enum)
//   binary length        u32
//   binary checksum      u64 (FNV-1a of the binary)
//   binary               the bytes glGetProgramBinary gave

constexpr char kMagic[8] = {'Q', 'V', 'G', 'L', 'P', 'R', 'G', '1'};
constexpr uint32_t kMaxIdentity = 4096;
constexpr uint32_t kMaxBinary = 64u << 20;

std::string gCacheDir;
ProgramCacheStats gStats;

uint64_t fnv1a(const void* data, size_t size, uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

struct DriverInfo {
  uint64_t generation = 0;
  bool keepsBinaries = false;
  std::string identity;
};

// The current context's identity and whether it hands out program binaries (asked once).
const DriverInfo& driverInfo() {
  static DriverInfo info;
  if (info.generation == gGeneration) return info;
  info.generation = gGeneration;
  auto text = [](GLenum e) {
    const GLubyte* s = glGetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
  };
  info.identity = text(GL_VENDOR) + "\n" + text(GL_RENDERER) + "\n" + text(GL_VERSION);
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  info.keepsBinaries = formats > 0;
  if (!info.keepsBinaries && !gCacheDir.empty())
    logInfo(
        "GL program cache: the driver hands out no program binaries; shaders are compiled at every start");
  return info;
}

std::filesystem::path cacheFile(const char* name) {
  return std::filesystem::path(gCacheDir) / (std::string(name) + ".glprog");
}

template <class T>
void put(std::string& out, T v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <class T>
bool take(const std::string& in, size_t& at, T& v) {
  if (in.size() - at < sizeof v) return false;
  std::memcpy(&v, in.data() + at, sizeof v);
  at += sizeof v;
  return true;
}

// A program from its cache file, or 0 (one log line when a file was there but not used).
GLuint loadKept(const char* name, uint64_t sourceHash, const DriverInfo& driver) {
  const auto path = cacheFile(name);
  std::ifstream f(path, std::ios::binary);
  if (!f) return 0;  // not made yet
  std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto reject = [&](LogLevel level, const std::string& why) -> GLuint {
    ++gStats.rejected;
    logLine(level, "GL program cache: " + path.string() + " " + why + "; compiling '" + name +
                       "' and writing it again");
    return 0;
  };
  size_t at = 0;
  uint32_t idLen = 0, format = 0, binLen = 0;
  uint64_t hash = 0, checksum = 0;
  if (data.size() < sizeof kMagic || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0)
    return reject(LogLevel::Warning, "is damaged (not a kept GL program)");
  at = sizeof kMagic;
  if (!take(data, at, idLen) || idLen > kMaxIdentity || data.size() - at < idLen)
    return reject(LogLevel::Warning, "is damaged (cut short in its header)");
  const std::string identity = data.substr(at, idLen);
  at += idLen;
  if (!take(data, at, hash) || !take(data, at, format) || !take(data, at, binLen) ||
      !take(data, at, checksum) || binLen > kMaxBinary || data.size() - at != binLen)
    return reject(LogLevel::Warning, "is damaged (cut short or too long)");
  if (fnv1a(data.data() + at, binLen) != checksum)
    return reject(LogLevel::Warning, "is damaged (bad checksum)");
  if (identity != driver.identity) return reject(LogLevel::Info, "was made by another GL driver");
  if (hash != sourceHash) return reject(LogLevel::Info, "was made from other shader sources");
  GLuint prog = glCreateProgram();
  glProgramBinary(prog, GLenum(format), data.data() + at, GLsizei(binLen));
  if (!linked(prog)) {
    glDeleteProgram(prog);
    while (glGetError() != GL_NO_ERROR) {  // the refusal is reported here, not as a GL error
    }
    return reject(LogLevel::Warning, "was refused by the driver");
  }
  ++gStats.loaded;
  return prog;
}

// Writes the linked program's binary to its cache file: a temporary file renamed over the old
// one, so a crash or a full disk never leaves half a file under the real name.
void keep(const char* name, GLuint prog, uint64_t sourceHash, const DriverInfo& driver) {
  GLint len = 0;
  glGetProgramiv(prog, GL_PROGRAM_BINARY_LENGTH, &len);
  if (len <= 0 || uint32_t(len) > kMaxBinary) return;
  std::vector<char> binary(static_cast<size_t>(len));
  GLsizei got = 0;
  GLenum format = 0;
  glGetProgramBinary(prog, len, &got, &format, binary.data());
  if (got <= 0) return;
  binary.resize(size_t(got));

  std::string out(kMagic, sizeof kMagic);
  put(out, uint32_t(driver.identity.size()));
  out += driver.identity;
  put(out, sourceHash);
  put(out, uint32_t(format));
  put(out, uint32_t(binary.size()));
  put(out, fnv1a(binary.data(), binary.size()));
  out.append(binary.data(), binary.size());

  const auto path = cacheFile(name);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  auto tmp = path;
  tmp += ".tmp" + std::to_string(::getpid());
  bool ok = false;
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    ok = f && f.write(out.data(), std::streamsize(out.size())) && f.flush();
  }
  if (ok) std::filesystem::rename(tmp, path, ec);
  if (!ok || ec) {
    std::filesystem::remove(tmp, ec);
    logWarning("GL program cache: cannot write ", path.string(), "; '", name,
               "' is compiled again next start");
    return;
  }
  ++gStats.written;
}

}  // namespace

void setProgramCacheDir(const std::string& dir) {
  gCacheDir = dir;
}
const std::string& programCacheDir() {
  return gCacheDir;
}
ProgramCacheStats programCacheStats() {
  return gStats;
}
void resetProgramCacheStats() {
  gStats = {};
}

unsigned buildProgram(const char* name, const std::string& vertex, const std::string& fragment) {
  const ProgramSource one{name, vertex, fragment};
  return buildPrograms({&one, 1}).front();
}

std::vector<unsigned> buildPrograms(std::span<const ProgramSource> programs) {
  struct Build {
    std::string vsSrc, fsSrc;
    uint64_t sourceHash = 0;
    GLuint vs = 0, fs = 0, prog = 0;
  };
  std::vector<unsigned> out(programs.size(), 0);
  std::vector<Build> builds(programs.size());
  const DriverInfo& driver = driverInfo();
  const bool cache = !gCacheDir.empty() && driver.keepsBinaries;
  // Kept programs first; only the others are compiled.
  for (size_t i = 0; i < programs.size(); ++i) {
    Build& b = builds[i];
    b.vsSrc = withPrelude(GL_VERTEX_SHADER, programs[i].vertex);
    b.fsSrc = withPrelude(GL_FRAGMENT_SHADER, programs[i].fragment);
    if (!cache) continue;
    b.sourceHash = fnv1a(b.vsSrc.data(), b.vsSrc.size());
    b.sourceHash = fnv1a("\0", 1, b.sourceHash);
    b.sourceHash = fnv1a(b.fsSrc.data(), b.fsSrc.size(), b.sourceHash);
    out[i] = loadKept(programs[i].name, b.sourceHash, driver);
  }
  // Every stage, then every link, and only then the first question: asking for a status makes
  // the driver finish that one program before it may start on the next.
  for (size_t i = 0; i < programs.size(); ++i) {
    if (out[i]) continue;
    ++gStats.compiled;
    builds[i].vs = submitShader(GL_VERTEX_SHADER, builds[i].vsSrc);
    builds[i].fs = submitShader(GL_FRAGMENT_SHADER, builds[i].fsSrc);
  }
  for (size_t i = 0; i < programs.size(); ++i) {
    if (out[i]) continue;
    Build& b = builds[i];
    b.prog = glCreateProgram();
    if (cache) glProgramParameteri(b.prog, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glAttachShader(b.prog, b.vs);
    glAttachShader(b.prog, b.fs);
    glLinkProgram(b.prog);
  }
  for (size_t i = 0; i < programs.size(); ++i) {
    if (out[i]) continue;
    Build& b = builds[i];
    const char* name = programs[i].name;
    const bool vsOk = compiled(name, GL_VERTEX_SHADER, b.vs);
    const bool fsOk = compiled(name, GL_FRAGMENT_SHADER, b.fs);
    glDeleteShader(b.vs);  // freed with the program
    glDeleteShader(b.fs);
    if (!vsOk || !fsOk) {
      glDeleteProgram(b.prog);
      continue;
    }
    if (!linked(b.prog)) {
      GLint len = 0;
      glGetProgramiv(b.prog, GL_INFO_LOG_LENGTH, &len);
      std::vector<char> msg(size_t(len > 1 ? len : 1), '\0');
      glGetProgramInfoLog(b.prog, len, nullptr, msg.data());
      logError("shader '", name, "' does not link: ", msg.data());
      glDeleteProgram(b.prog);
      continue;
    }
    if (cache) keep(name, b.prog, b.sourceHash, driver);
    out[i] = b.prog;
  }
  return out;
}

bool checkErrors(const char* where) {
  bool clean = true;
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    logError("GL error 0x", std::hex, unsigned(e), std::dec, " at ", where);
    clean = false;
  }
  return clean;
}

}  // namespace qv::gl
