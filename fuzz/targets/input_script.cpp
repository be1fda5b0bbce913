// Scripted input files (--input FILE, the headless runner).
#include "platform/input/input_script.h"
#include "fuzz/targets/targets.h"

namespace qv::fuzz {

int inputScript(const uint8_t* data, size_t size) {
  setUp();
  try {
    const InputScript s = parseInputScript(std::string(asText(data, size)), "input.txt");
    // Starts below any valid frame, so a first entry at 0 passes. Equal frames are allowed: 3, 3,
    // 5 is in order, 5, 3 is not.
    int64_t last = -1;
    for (const InputScript::Entry& e : s.entries()) {
      if (e.frame < 0 || e.frame < last) fail("input_script", "entries out of frame order or negative");
      last = e.frame;
    }
  } catch (const InputScriptError& e) {
    // Only InputScriptError counts as a refusal; another exception type would escape the target.
    expectMessage("input_script", e.what(), "parseInputScript");
  }
  return 0;
}

}  // namespace qv::fuzz
