#pragma once
/// The diagnostic log. Lines go to stderr and, when set, to a log file; tests can capture them.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace qv {

enum class LogLevel { Info, Warning, Error };

/// Writes one line. Never throws.
void logLine(LogLevel level, std::string_view text);

/// Stream-style helpers: logInfo("Total Score ", score);
template <class... A>
void logInfo(const A&... parts) {
  std::ostringstream s;
  (s << ... << parts);
  logLine(LogLevel::Info, s.str());
}
template <class... A>
void logWarning(const A&... parts) {
  std::ostringstream s;
  (s << ... << parts);
  logLine(LogLevel::Warning, s.str());
}
template <class... A>
void logError(const A&... parts) {
  std::ostringstream s;
  (s << ... << parts);
  logLine(LogLevel::Error, s.str());
}

/// Also write every line to this file (appending). Empty path closes it. Returns false when the
/// file cannot be opened.
bool setLogFile(const std::string& path);
/// Silences stderr output (the file and sinks still get lines). Tests use it to keep output short.
void setLogToStderr(bool on);

/// A sink sees every line; returns an id for removeLogSink.
using LogSink = std::function<void(LogLevel, std::string_view)>;
int addLogSink(LogSink sink);
void removeLogSink(int id);

/// Captures lines while alive (tests).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  /// True when some captured line contains `needle`.
  bool contains(std::string_view needle) const;
  /// Number of captured lines containing `needle`.
  int count(std::string_view needle) const;
  const std::string& text() const { return text_; }
  int warnings() const { return warnings_; }
  int errors() const { return errors_; }
  void clear() { text_.clear(); warnings_ = errors_ = 0; }

 private:
  int id_ = 0;
  std::string text_;
  int warnings_ = 0;
  int errors_ = 0;
};

}  // namespace qv
