#pragma once
/// Reading the first scene ahead, on worker threads, while the window and the GL context come
/// up: the scene file, the templates and meshes it names (and they name) parsed, its images
/// decoded. The loader, meshes and textures then take what is ready instead of reading it
/// themselves; anything not read ahead, or that failed, they read as they always do, so a
/// broken file is reported by the same code with the same words.
///
/// Only the reading moves: objects are still made on the main thread in the order they always
/// were, so a load gives the same scene to the bit.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/reflect.h"

namespace qv::readahead {

/// Decodes an image asset into RGBA8 (w*h*4 bytes, top row first); false when it cannot. The
/// render module's decoder, handed over by the app (core does not decode images).
using ImageDecoder = bool (*)(const std::string& assetPath, int& w, int& h, std::vector<uint8_t>& rgba);
void setImageDecoder(ImageDecoder decoder);

/// Starts reading `file` (a scene or template file, a path under the asset root) and every
/// .json and image asset it names, on `workers` threads (at least 1). The asset root must be
/// set. A read already running is stopped first.
void start(const std::string& file, int workers);

/// The parsed document of `file` when it was read ahead (waiting for it while it is being
/// read); false when it was not, failed, or was taken already: the caller reads it itself.
bool takeJson(const std::string& file, Json& out);
/// The same for an image.
bool takeImage(const std::string& file, int& w, int& h, std::vector<uint8_t>& rgba);

/// Waits for the workers and drops whatever nobody took. Safe when nothing was started.
void stop();

/// How many files were read ahead and taken since start (tests).
struct Stats {
  int read = 0;   // parsed or decoded by a worker
  int taken = 0;  // handed to a caller
};
Stats stats();

}  // namespace qv::readahead
