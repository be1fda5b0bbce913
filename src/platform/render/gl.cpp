#include "platform/render/gl.h"

#include <vector>

#include "platform/core/log.h"

namespace qv::gl {
namespace {
uint64_t gGeneration = 0;
uint64_t gNextGeneration = 1;
}  // namespace

bool available() { return gGeneration != 0; }
uint64_t generation() { return gGeneration; }
void contextCreated() { gGeneration = gNextGeneration++; }
void contextDestroyed() { gGeneration = 0; }

static unsigned compile(const char* name, GLenum kind, const std::string& body) {
  std::string src = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
  if (kind == GL_FRAGMENT_SHADER) src += "precision mediump sampler2DShadow;\n";
  src += body;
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

unsigned buildProgram(const char* name, const std::string& vertex, const std::string& fragment) {
  GLuint vs = compile(name, GL_VERTEX_SHADER, vertex);
  GLuint fs = compile(name, GL_FRAGMENT_SHADER, fragment);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, vs);
  glAttachShader(prog, fs);
  glLinkProgram(prog);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> msg(size_t(len > 1 ? len : 1), '\0');
    glGetProgramInfoLog(prog, len, nullptr, msg.data());
    logError("shader '", name, "' does not link: ", msg.data());
    glDeleteProgram(prog);
    return 0;
  }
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
