#pragma once
/// GL ES 3.0 access for the render module's own files (not part of the module's public face).
///
/// Every GL object remembers the context generation it was made in; when the context is
/// replaced (a new Window, a phone that dropped its context while suspended) the generation
/// moves on and the owners make fresh objects instead of using dead names.
#include <GLES3/gl3.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv::gl {

/// True while a GL context made by Window is current on this thread.
bool available();
/// Generation of the current context (0: none). Increases with each new context.
uint64_t generation();
/// Window calls these when it makes or destroys its context.
void contextCreated();
void contextDestroyed();

/// Compiles and links a GLSL ES 3.00 program from vertex and fragment bodies (the "#version
/// 300 es" line and default precision are prepended). Returns 0 and logs the driver's message
/// naming `name` on failure.
///
/// With a program cache folder set, the linked program is kept there as the driver's program
/// binary (`<name>.glprog`) and the next build of the same sources loads it instead of
/// compiling. A kept program is used only when it was made by the same driver (GL_VENDOR,
/// GL_RENDERER and GL_VERSION) from the same sources and the driver accepts it; otherwise, or
/// when the file is damaged, the program is compiled and the file written again (one log line).
unsigned buildProgram(const char* name, const std::string& vertex, const std::string& fragment);

/// One program of buildPrograms: its cache name and the bodies of its two stages.
struct ProgramSource {
  const char* name;
  std::string vertex;
  std::string fragment;
};
/// Builds several programs as buildProgram does, in one pass: every stage is handed to the
/// driver and every program linked before any result is asked for, so a driver that compiles
/// on threads of its own (GL_KHR_parallel_shader_compile) works on all of them at once instead
/// of waiting on each in turn. Returns the programs in the order given (0 for one that failed).
std::vector<unsigned> buildPrograms(std::span<const ProgramSource> programs);

/// The folder of kept programs (the data folder's "gl_programs"); empty: nothing is kept.
/// The folder is made when the first program is written.
void setProgramCacheDir(const std::string& dir);
const std::string& programCacheDir();

/// What buildProgram did since the last reset (tests and the start-up log).
struct ProgramCacheStats {
  int loaded = 0;    ///< programs taken from the cache
  int compiled = 0;  ///< programs compiled from their sources
  int written = 0;   ///< cache files written
  int rejected = 0;  ///< cache files present but not used (damaged, stale, other driver)
};
ProgramCacheStats programCacheStats();
void resetProgramCacheStats();

/// Logs pending GL errors with `where`; returns true when there were none.
bool checkErrors(const char* where);

}  // namespace qv::gl
