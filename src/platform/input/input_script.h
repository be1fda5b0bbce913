#pragma once
/// Scripted input: timed events injected before given frames (tests, the headless runner and
/// the app's `--input FILE`).
///
/// File format: text, one event a line. A line is a frame number (0 is the first frame after
/// InputSystem::play) and an event; `#` starts a comment; blank lines are skipped. Positions
/// are GUI pixels (top left, y down); fingers are ids 0..31; mouse buttons 0 left, 1 right,
/// 2 middle.
///
///   12 down 0 960 540        finger 0 touches at (960, 540)
///   14 move 0 980 540        finger 0 moves to (980, 540)
///   15 up 0                  finger 0 lifts
///   15 cancel 1              finger 1 is taken away (not a release)
///   20 key z down            key by name (input.h keyFromName); names may have spaces:
///   21 key left shift up       the last word is down or up
///   30 mouse move 100 200    pointer to (100, 200)
///   31 mouse down 0          button 0 at the pointer ("mouse down 0 100 200" moves first)
///   32 mouse up 0
///   33 wheel -1              wheel notches, positive away from the user
///
/// Lines need not be in frame order; events of one frame keep the order of the file.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/input/input.h"

namespace qv {

/// A bad script: the message is "file:line: what is wrong".
struct InputScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// A list of (frame, event), kept sorted by frame (stable).
class InputScript {
 public:
  struct Entry {
    int64_t frame = 0;
    InputEvent event;
  };

  /// Adds an event before frame `frame` (>= 0; a negative frame is taken as 0).
  InputScript& inject(int64_t frame, const InputEvent& e);
  /// Conveniences for the common events.
  InputScript& fingerDown(int64_t frame, int finger, Vec2 guiPos) {
    return inject(frame, InputEvent::fingerDown(finger, guiPos));
  }
  InputScript& fingerMove(int64_t frame, int finger, Vec2 guiPos) {
    return inject(frame, InputEvent::fingerMove(finger, guiPos));
  }
  InputScript& fingerUp(int64_t frame, int finger) { return inject(frame, InputEvent::fingerUp(finger)); }
  InputScript& key(int64_t frame, Key k, bool down) {
    return inject(frame, down ? InputEvent::keyDown(k) : InputEvent::keyUp(k));
  }

  const std::vector<Entry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  /// Frame of the last event, or -1 when empty.
  int64_t lastFrame() const { return entries_.empty() ? -1 : entries_.back().frame; }

 private:
  friend InputScript parseInputScript(const std::string& text, const std::string& file);
  std::vector<Entry> entries_;
};

/// Parses script text. `file` names the source in messages. Throws InputScriptError.
InputScript parseInputScript(const std::string& text, const std::string& file);
/// Reads and parses a script file through readAsset (a relative path starts at the asset
/// root; pass an absolute path for a file given on the command line). Throws InputScriptError,
/// also when the file cannot be read.
InputScript loadInputScript(const std::string& path);

}  // namespace qv
