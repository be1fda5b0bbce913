#pragma once
/// GL ES 3.0 access for the render module's own files (not part of the module's public face).
///
/// Every GL object remembers the context generation it was made in; when the context is
/// replaced (a new Window, a phone that dropped its context while suspended) the generation
/// moves on and the owners make fresh objects instead of using dead names.
#include <GLES3/gl3.h>

#include <cstdint>
#include <string>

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
unsigned buildProgram(const char* name, const std::string& vertex, const std::string& fragment);

/// Logs pending GL errors with `where`; returns true when there were none.
bool checkErrors(const char* where);

}  // namespace qv::gl
