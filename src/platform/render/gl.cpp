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

unsigned compile(const char* name, GLenum kind, const std::string& src) {
  GLuint s = glCreateShader(kind);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> msg(size_t(len > 1 ? len : 1), '\0');
    glGetShaderInfoLog(s, len, nullptr, msg.data());
    logError("shader '", name, "' (", kind == GL_VERTEX_SHADER ? "vertex" : "fragment",
             ") does not compile: ", msg.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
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
  const std::string vsSrc = withPrelude(GL_VERTEX_SHADER, vertex);
  const std::string fsSrc = withPrelude(GL_FRAGMENT_SHADER, fragment);
  const DriverInfo& driver = driverInfo();
  const bool cache = !gCacheDir.empty() && driver.keepsBinaries;
  uint64_t sourceHash = 0;
  if (cache) {
    sourceHash = fnv1a(vsSrc.data(), vsSrc.size());
    sourceHash = fnv1a("\0", 1, sourceHash);
    sourceHash = fnv1a(fsSrc.data(), fsSrc.size(), sourceHash);
    if (GLuint prog = loadKept(name, sourceHash, driver)) return prog;
  }

  ++gStats.compiled;
  GLuint vs = compile(name, GL_VERTEX_SHADER, vsSrc);
  GLuint fs = compile(name, GL_FRAGMENT_SHADER, fsSrc);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint prog = glCreateProgram();
  if (cache) glProgramParameteri(prog, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glAttachShader(prog, vs);
  glAttachShader(prog, fs);
  glLinkProgram(prog);
  glDeleteShader(vs);
  glDeleteShader(fs);
  if (!linked(prog)) {
    GLint len = 0;
    glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> msg(size_t(len > 1 ? len : 1), '\0');
    glGetProgramInfoLog(prog, len, nullptr, msg.data());
    logError("shader '", name, "' does not link: ", msg.data());
    glDeleteProgram(prog);
    return 0;
  }
  if (cache) keep(name, prog, sourceHash, driver);
  return prog;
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
