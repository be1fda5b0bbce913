// Scripted input: the text format of input_script.h.
#include "platform/input/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/core/assets.h"

namespace qv {

// Turns script text into a list of input events sorted by frame. loadInputScript reads the text;
// parseInputScript splits each line into words, wraps them in a LineParser and lets parseEvent
// build the event from the second word on. LineParser checks the numbers it converts, and the
// first bad word throws InputScriptError, so no half-read script is returned. inject adds single
// events in place, with a binary search that relies on the list being sorted already.
InputScript& InputScript::inject(int64_t frame, const InputEvent& e) {
  frame = std::max<int64_t>(frame, 0);
  // Stable: after every entry of the same frame.
  auto at = std::upper_bound(entries_.begin(), entries_.end(), frame,
                             [](int64_t f, const Entry& x) { return f < x.frame; });
  entries_.insert(at, Entry{frame, e});
  return *this;
}

namespace {

constexpr int kMaxFinger = 31;
// At 60 frames a second this is more than 500 years; a larger number is refused as out of range.
constexpr int64_t kMaxFrame = int64_t(1) << 40;

class LineParser {
 public:
  LineParser(const std::string& file, int line, std::vector<std::string> words)
      : file_(file), line_(line), words_(std::move(words)) {}

  // Never returns, so branches of parseEvent may end in it without returning an event.
  [[noreturn]] void fail(const std::string& what) const {
    throw InputScriptError(file_ + ":" + std::to_string(line_) + ": " + what);
  }
  size_t size() const { return words_.size(); }
  // No bounds check: callers look at size() or expectCount first.
  const std::string& word(size_t i) const { return words_[i]; }

  int64_t integer(size_t i, const char* what, int64_t lo, int64_t hi) const {
    if (i >= words_.size()) fail(std::string("missing ") + what);
    const std::string& w = words_[i];
    int64_t v = 0;
    // from_chars stops at the first character that is no digit, so the end pointer is compared
    // too: 12x and 1.5 are refused, as is a number too large for int64_t.
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || p != w.data() + w.size())
      fail(std::string(what) + " '" + w + "' is not a whole number");
    if (v < lo || v > hi)
      fail(std::string(what) + " " + w + " is out of range (" + std::to_string(lo) + ".." +
           std::to_string(hi) + ")");
    return v;
  }
  float number(size_t i, const char* what) const {
    if (i >= words_.size()) fail(std::string("missing ") + what);
    const std::string& w = words_[i];
    float v = 0;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    // from_chars also reads inf and nan, which would get through without the isfinite test.
    if (ec != std::errc() || p != w.data() + w.size() || !std::isfinite(v))
      fail(std::string(what) + " '" + w + "' is not a number");
    return v;
  }
  Vec2 point(size_t i) const { return {number(i, "x"), number(i + 1, "y")}; }
  // Counts the frame number too: 12 down 0 960 540 is five words.
  void expectCount(size_t lo, size_t hi, const char* form) const {
    if (words_.size() < lo || words_.size() > hi) fail(std::string("expected '") + form + "'");
  }

 private:
  // A reference, so the parser must not outlive the file name passed to parseInputScript.
  const std::string& file_;
  int line_;
  std::vector<std::string> words_;
};

// Needs at least two words, which parseInputScript has checked; it also reads the frame number in
// word 0.
InputEvent parseEvent(const LineParser& p) {
  const std::string& kind = p.word(1);
  if (kind == "down" || kind == "move") {
    p.expectCount(5, 5, "<frame> down|move <finger> <x> <y>");
    int finger = int(p.integer(2, "finger id", 0, kMaxFinger));
    return kind == "down" ? InputEvent::fingerDown(finger, p.point(3))
                          : InputEvent::fingerMove(finger, p.point(3));
  }
  if (kind == "up" || kind == "cancel") {
    if (kind == "up")
      p.expectCount(3, 5, "<frame> up <finger> [<x> <y>]");
    else
      p.expectCount(3, 3, "<frame> cancel <finger>");
    // The 3 to 5 range above lets an x without a y through.
    if (p.size() == 4) p.fail("expected both x and y after the finger id");
    int finger = int(p.integer(2, "finger id", 0, kMaxFinger));
    if (kind == "cancel") return InputEvent::fingerCancel(finger);
    // The position is filled in by hand because fingerUp takes none; InputSystem::apply moves the
    // finger there before it lifts.
    InputEvent e = InputEvent::fingerUp(finger);
    if (p.size() == 5) {
      e.position = p.point(3);
      e.hasPosition = true;
    }
    return e;
  }
  if (kind == "key") {
    if (p.size() < 4) p.fail("expected '<frame> key <name> down|up'");
    const std::string& dir = p.word(p.size() - 1);
    if (dir != "down" && dir != "up") p.fail("key event must end with down or up, not '" + dir + "'");
    std::string name;
    // Stops before the last word: in 21 key left shift up, words 2 and 3 give left shift.
    for (size_t i = 2; i + 1 < p.size(); ++i) name += (name.empty() ? "" : " ") + p.word(i);
    Key k = keyFromName(name);
    if (k == Key::None) p.fail("unknown key name '" + name + "'");
    return dir == "down" ? InputEvent::keyDown(k) : InputEvent::keyUp(k);
  }
  if (kind == "mouse") {
    if (p.size() < 3) p.fail("expected '<frame> mouse move|down|up ...'");
    const std::string& what = p.word(2);
    if (what == "move") {
      p.expectCount(5, 5, "<frame> mouse move <x> <y>");
      return InputEvent::mouseMoveTo(p.point(3));
    }
    if (what == "down" || what == "up") {
      p.expectCount(4, what == "down" ? 6 : 4,
                    what == "down" ? "<frame> mouse down <button> [<x> <y>]" : "<frame> mouse up <button>");
      if (p.size() == 5) p.fail("expected both x and y after the button");
      int button = int(p.integer(3, "mouse button", 0, 2));
      if (what == "up") return InputEvent::mouseUp(button);
      return p.size() == 6 ? InputEvent::mouseDown(button, p.point(4)) : InputEvent::mouseDown(button);
    }
    p.fail("unknown mouse event '" + what + "' (expected move, down or up)");
  }
  if (kind == "wheel") {
    p.expectCount(3, 3, "<frame> wheel <notches>");
    return InputEvent::mouseWheel(p.number(2, "wheel notches"));
  }
  p.fail("unknown event '" + kind + "' (expected down, move, up, cancel, key, mouse or wheel)");
}

}  // namespace

InputScript parseInputScript(const std::string& text, const std::string& file) {
  InputScript script;
  // Lines go in file order and are sorted once at the end (inserting each in its place costs
  // a shift of the whole list per line when the file is out of frame order).
  auto& entries = script.entries_;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    // Counted before blank lines are skipped, so messages give the line's true place in the file.
    ++lineNo;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    LineParser p(file, lineNo, std::move(w));
    if (p.size() < 2) p.fail("expected '<frame> <event> ...'");
    int64_t frame = p.integer(0, "frame number", 0, kMaxFrame);
    entries.push_back({frame, parseEvent(p)});
  }
  // Stable, so frames 15, 12, 15 become 12, 15, 15 with both 15s in file order.
  // InputSystem::beginFrame stops at the first event not yet due and needs this order.
  std::stable_sort(
      entries.begin(), entries.end(),
      [](const InputScript::Entry& a, const InputScript::Entry& b) { return a.frame < b.frame; });
  return script;
}

InputScript loadInputScript(const std::string& path) {
  std::string error;
  auto text = readAsset(path, &error);
  if (!text) throw InputScriptError(path + ": cannot read the input script: " + error);
  return parseInputScript(*text, path);
}

}  // namespace qv
