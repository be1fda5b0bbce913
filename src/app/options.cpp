/*
 * Turns the command line into an Options value, or into one error message at the first word it
 * can't accept. The loop in parseOptions goes left to right; an option that takes a value pulls
 * the next word through `need`, checks it and then stores it. Giving an option twice keeps the
 * later value, except --capture, which adds to a list. Ranges and defaults are written out by hand
 * in the usage text, in the checks and messages here and in the Options defaults, so a change to
 * one needs the others changed too.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "game/bot/bot_plans.h"

namespace qv::app {

namespace {
// Succeeds when the whole string is one number, so "12x" and "" fail. A failed whole-number parse
// may still have written `out` ("12x" leaves 12 there), so callers must not use it after false.
template <class T>
bool parseNumber(const std::string& s, T& out) {
  if (s.empty()) return false;
  if constexpr (std::is_floating_point_v<T>) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // strtod also reads "nan" and "inf". They are refused here because a NaN would pass a range
    // test such as `s <= 0 || s > 1`, both comparisons being false.
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    out = T(v);
    return true;
  } else {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // The error code catches a missing number and one too big for T; the pointer test catches
    // trailing characters. from_chars skips no leading space and takes no plus sign, nor a minus
    // for an unsigned T, so "--seed -1" fails.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
  }
}
}  // namespace

std::string usageText() {
  return "usage: quorvex [options]\n"
         "  --scene N              start at build index N (0..23) instead of the menu\n"
         "  --scene-file FILE      start in a scene file (path under assets/), e.g. scenes/test_range.json\n"
         "  --headless             run offscreen with no window and a fixed frame time\n"
         "  --frames N             exit with status 0 after N frames\n"
         "  --frame-time S         fixed frame time in seconds for headless runs (default 0.016667)\n"
         "  --seed N               seed of the random source (default 12345)\n"
         "  --data-dir DIR         folder of the saved progress, screenshots and frames\n"
         "  --input FILE           timed input events to play (see README)\n"
         "  --capture FRAME:FILE   write frame FRAME to FILE.png after it is drawn (repeatable)\n"
         "  --screen WxH           screen size in pixels (default 1280x720)\n"
         "  --fullscreen           start in fullscreen\n"
         "  --assets DIR           asset folder (default: the build's assets)\n"
         "  --log FILE             also write the diagnostic log to FILE\n"
         "  --profile              print each frame phase's mean and worst milliseconds at exit\n"
         "  --bot PLAN             the play-test bot plays PLAN, writes a frame of each step to the\n"
         "                         data folder's bot/, exits 0 when it succeeds and 1 naming the\n"
         "                         step that failed. Plans: mission1, mission1-fail (mission 1 from\n"
         "                         the menu and back); scene:K, scene:K-fail (the play scene at build\n"
         "                         index K loaded directly, completed or failed by its rule)\n"
         "  --draw-every N         headless: draw every N-th frame only (0: only the frames written\n"
         "                         out); everything else runs every frame. Bot runs default to 0\n"
         "  --layout-file FILE     debug: rewrite FILE (JSON) several times a second with the\n"
         "                         buttons' screen rectangles and the target's screen point, for\n"
         "                         scripts that drive a real window (scripts/play_in_window.py)\n"
         "  --help                 this text\n"
         "  --version              the version\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  // Hands out the word after the option and moves the loop's own index onto it, so the loop's
  // `++i` then steps past the value. The word is taken as it is, even when it begins with dashes:
  // "--log --headless" names a log file "--headless".
  auto need = [&](size_t& i, const std::string& opt) -> const std::string* {
    if (i + 1 >= args.size()) {
      error = opt + " needs a value";
      return nullptr;
    }
    return &args[++i];
  };
  // Starts at 0, so `args` must not hold the program name, which would be reported as an unknown
  // option.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const std::string* v = nullptr;
    if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a bad word later in the line still gives an error instead
      // of the help flag.
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--profile") {
      o.profile = true;
    } else if (a == "--scene") {
      if (!(v = need(i, a))) return std::nullopt;
      int n = 0;
      // The range is tested after the parse has succeeded: 23 passes, while 24, -1 and "2.5" are
      // refused.
      if (!parseNumber(*v, n) || n < 0 || n > 23) {
        error = "--scene: '" + *v + "' is not a build index 0..23";
        return std::nullopt;
      }
      o.scene = n;
    } else if (a == "--scene-file") {
      if (!(v = need(i, a))) return std::nullopt;
      o.sceneFile = *v;
    } else if (a == "--frames") {
      if (!(v = need(i, a))) return std::nullopt;
      long n = 0;
      if (!parseNumber(*v, n) || n < 1) {
        error = "--frames: '" + *v + "' is not a positive whole number";
        return std::nullopt;
      }
      o.frames = n;
    } else if (a == "--frame-time") {
      if (!(v = need(i, a))) return std::nullopt;
      float s = 0;
      // The range is tested on the float, so a tiny value such as 1e-60, which narrows to 0, is
      // refused as well.
      if (!parseNumber(*v, s) || s <= 0 || s > 1) {
        error = "--frame-time: '" + *v + "' is not a number of seconds in (0, 1]";
        return std::nullopt;
      }
      o.frameTime = s;
    } else if (a == "--seed") {
      if (!(v = need(i, a))) return std::nullopt;
      // Parsed straight into the result. That is harmless on failure, since `o` is then dropped.
      // The type gives the range: 18446744073709551616 is one too many and fails.
      if (!parseNumber(*v, o.seed)) {
        error = "--seed: '" + *v + "' is not a whole number from 0 to 18446744073709551615";
        return std::nullopt;
      }
    } else if (a == "--data-dir") {
      if (!(v = need(i, a))) return std::nullopt;
      // Empty would quietly mean the per-user folder, which is what leaving the option out says.
      if (v->empty()) {
        error = "--data-dir: the folder name is empty";
        return std::nullopt;
      }
      o.dataDir = *v;
    } else if (a == "--bot") {
      if (!(v = need(i, a))) return std::nullopt;
      // An empty answer means the plan is accepted; otherwise the text is the reason and goes into
      // the message.
      if (std::string why = game::botPlanProblem(*v); !why.empty()) {
        error = "--bot: " + why;
        return std::nullopt;
      }
      o.bot = *v;
    } else if (a == "--draw-every") {
      if (!(v = need(i, a))) return std::nullopt;
      int n = 0;
      // 0 is a real setting, different from leaving the option out, which is why the field is an
      // optional and not a plain int.
      if (!parseNumber(*v, n) || n < 0) {
        error = "--draw-every: '" + *v + "' is not a whole number of frames (0 or more)";
        return std::nullopt;
      }
      o.drawEvery = n;
    } else if (a == "--layout-file") {
      if (!(v = need(i, a))) return std::nullopt;
      // An empty name would look the same as the option not being given.
      if (v->empty()) {
        error = "--layout-file: the file name is empty";
        return std::nullopt;
      }
      o.layoutFile = *v;
    } else if (a == "--assets") {
      if (!(v = need(i, a))) return std::nullopt;
      o.assetRoot = *v;
    } else if (a == "--input") {
      if (!(v = need(i, a))) return std::nullopt;
      o.inputFile = *v;
    } else if (a == "--log") {
      if (!(v = need(i, a))) return std::nullopt;
      o.logFile = *v;
    } else if (a == "--capture") {
      if (!(v = need(i, a))) return std::nullopt;
      // Splits at the first colon, so the file part may hold more of them: "30:a:b.png" is frame
      // 30 and file "a:b.png".
      auto colon = v->find(':');
      Capture c;
      // The test for no colon must come first, because npos + 1 wraps to 0 and the later tests
      // would then read the wrong part. "30:" is refused by the last test: the colon is at 2, and
      // 3 >= 3 leaves no file name.
      if (colon == std::string::npos || !parseNumber(v->substr(0, colon), c.frame) || c.frame < 1 ||
          colon + 1 >= v->size()) {
        error = "--capture: '" + *v + "' is not FRAME:FILE.png";
        return std::nullopt;
      }
      c.file = v->substr(colon + 1);
      o.captures.push_back(c);
    } else if (a == "--screen") {
      if (!(v = need(i, a))) return std::nullopt;
      auto x = v->find('x');
      int w = 0, h = 0;
      // "1280x720" splits at index 4 into 1280 and 720. "1280x" gives an empty height, which
      // parseNumber refuses, and a second x stays in the height and fails there.
      if (x == std::string::npos || !parseNumber(v->substr(0, x), w) || !parseNumber(v->substr(x + 1), h) ||
          w < 16 || h < 16 || w > 16384 || h > 16384) {
        error = "--screen: '" + *v + "' is not WIDTHxHEIGHT (16..16384)";
        return std::nullopt;
      }
      o.screenWidth = w;
      o.screenHeight = h;
      // Tells an explicit 1280x720 from the same size left at its default.
      o.screenGiven = true;
    } else {
      // Words are compared whole, so "--scene=3" and a bare file name both end up here.
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  // Options are not checked against one another; for example, `scene` and `sceneFile` can both be
  // set.
  return o;
}

}  // namespace qv::app
