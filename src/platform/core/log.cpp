/*
 * Sends each log line to stderr, then to an optional file, then to the registered sinks. One
 * shared state object holds these destinations, and the setters here change what the next line
 * reaches. LogCapture is itself a sink, registered for as long as it lives.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <map>

namespace qv {
namespace {
struct LogState {
  FILE* file = nullptr;
  bool toStderr = true;
  int nextId = 1;
  std::map<int, LogSink> sinks;
};
LogState& state() {
  // Built on first use, so logging from another static object's constructor already finds it
  // ready.
  static LogState s;
  return s;
}
const char* prefix(LogLevel l) {
  switch (l) {
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    default: return "";
  }
}
}  // namespace

void logLine(LogLevel level, std::string_view text) {
  auto& s = state();
  // A string_view need not end in a null, so the length is passed through %.*s.
  if (s.toStderr) std::fprintf(stderr, "%s%.*s\n", prefix(level), int(text.size()), text.data());
  if (s.file) {
    std::fprintf(s.file, "%s%.*s\n", prefix(level), int(text.size()), text.data());
    std::fflush(s.file);
  }
  // Copy: a sink may remove itself.
  auto sinks = s.sinks;
  for (auto& [id, sink] : sinks) sink(level, text);
}

bool setLogFile(const std::string& path) {
  auto& s = state();
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  if (path.empty()) return true;
  s.file = std::fopen(path.c_str(), "a");
  return s.file != nullptr;
}

void setLogToStderr(bool on) { state().toStderr = on; }

int addLogSink(LogSink sink) {
  auto& s = state();
  int id = s.nextId++;
  // Ids count up and are not handed out again, so removing an old id cannot hit a newer sink.
  s.sinks[id] = std::move(sink);
  return id;
}
void removeLogSink(int id) { state().sinks.erase(id); }

LogCapture::LogCapture() {
  // The sink holds this object's address, so the destructor must unregister it.
  id_ = addLogSink([this](LogLevel l, std::string_view t) {
    text_.append(t);
    text_.push_back('\n');
    if (l == LogLevel::Warning) ++warnings_;
    if (l == LogLevel::Error) ++errors_;
  });
}
LogCapture::~LogCapture() { removeLogSink(id_); }
bool LogCapture::contains(std::string_view needle) const { return text_.find(needle) != std::string::npos; }
int LogCapture::count(std::string_view needle) const {
  int n = 0;
  for (size_t p = text_.find(needle); p != std::string::npos; p = text_.find(needle, p + needle.size())) ++n;
  return n;
}

}  // namespace qv
