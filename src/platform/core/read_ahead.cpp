#include "platform/core/read_ahead.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "platform/core/assets.h"

namespace qv::readahead {

namespace {

enum class Kind { Document, Image };
enum class State { Queued, Reading, Done, Failed };

struct Entry {
  Kind kind = Kind::Document;
  State state = State::Queued;
  Json doc;
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
};

bool endsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && std::equal(tail.rbegin(), tail.rend(), s.rbegin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

struct Reader {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> queue;
  std::map<std::string, Entry> entries;
  std::set<std::string> named;  // every file queued since start
  std::vector<std::thread> workers;
  int busy = 0;
  bool stopping = false;
  ImageDecoder decoder = nullptr;
  Stats stats;

  ~Reader() { finish(); }

  // Stops the workers and forgets everything.
  void finish() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
      queue.clear();
    }
    changed.notify_all();
    for (std::thread& t : workers) t.join();
    std::lock_guard lock(mutex);
    workers.clear();
    entries.clear();
    named.clear();
    busy = 0;
    stopping = false;
  }

  // Under the lock: queues `file` once.
  void name(const std::string& file, Kind kind) {
    if (!named.insert(file).second) return;
    entries[file].kind = kind;
    queue.push_back(file);
  }

  // Under the lock: the files a document names, in its order. Lists of numbers (a mesh's
  // vertices) name nothing and are skipped whole.
  void nameFilesIn(const Json& j) {
    if (j.is_string()) {
      const std::string& s = j.get_ref<const std::string&>();
      if (endsWith(s, ".json"))
        name(s, Kind::Document);
      else if (decoder && (endsWith(s, ".png") || endsWith(s, ".jpg") || endsWith(s, ".jpeg")))
        name(s, Kind::Image);
    } else if (j.is_array()) {
      if (!j.empty() && j.front().is_number()) return;
      for (const Json& e : j) nameFilesIn(e);
    } else if (j.is_object()) {
      for (const auto& [key, value] : j.items()) nameFilesIn(value);
    }
  }

  void work() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stopping || !queue.empty() || busy == 0; });
      if (stopping || queue.empty()) return;  // nothing left, and nobody reading who could add more
      const std::string file = queue.front();
      queue.pop_front();
      Entry& e = entries[file];
      e.state = State::Reading;
      const Kind kind = e.kind;
      ++busy;
      lock.unlock();
      Json doc;
      int w = 0, h = 0;
      std::vector<uint8_t> rgba;
      bool ok = false;
      try {
        if (kind == Kind::Document) {
          std::string error;
          if (auto text = readAsset(file, &error)) ok = parseJsonText(*text, doc, error);
        } else {
          ok = decoder(file, w, h, rgba);
        }
      } catch (const std::exception&) {
        ok = false;  // the caller reads it again and reports what is wrong
      }
      lock.lock();
      --busy;
      auto it = entries.find(file);
      if (it != entries.end()) {
        it->second.state = ok ? State::Done : State::Failed;
        if (ok) {
          ++stats.read;
          if (kind == Kind::Document) nameFilesIn(doc);
          it->second.doc = std::move(doc);
          it->second.w = w;
          it->second.h = h;
          it->second.rgba = std::move(rgba);
        }
      }
      changed.notify_all();
    }
  }

  // Under the lock: the entry of `file` once a worker has read it (waiting for that); null
  // when the caller is to read it itself (never named, failed, taken, or the reading stopped).
  // The loader asks in about the order the files were named, so what it waits for is mostly
  // what it would have read itself meanwhile.
  Entry* ready(std::unique_lock<std::mutex>& lock, const std::string& file, Kind kind) {
    auto it = entries.find(file);
    if (it == entries.end() || it->second.kind != kind) return nullptr;
    changed.wait(lock, [&] {
      return it->second.state == State::Done || it->second.state == State::Failed || workers.empty();
    });
    if (it->second.state != State::Done) {
      entries.erase(it);
      return nullptr;
    }
    ++stats.taken;
    return &it->second;
  }
};

Reader& reader() {
  static Reader r;
  return r;
}

}  // namespace

void setImageDecoder(ImageDecoder decoder) {
  Reader& r = reader();
  std::lock_guard lock(r.mutex);
  r.decoder = decoder;
}

void start(const std::string& file, int workers) {
  stop();
  Reader& r = reader();
  {
    std::lock_guard lock(r.mutex);
    r.stats = {};
    r.name(file, Kind::Document);
  }
  try {
    for (int i = 0; i < std::max(1, workers); ++i) r.workers.emplace_back([&r] { r.work(); });
  } catch (const std::system_error&) {
    // No thread to spare: with none at all, the loader reads everything itself.
    if (r.workers.empty()) r.finish();
  }
}

bool takeJson(const std::string& file, Json& out) {
  Reader& r = reader();
  std::unique_lock lock(r.mutex);
  Entry* e = r.ready(lock, file, Kind::Document);
  if (!e) return false;
  out = std::move(e->doc);
  r.entries.erase(file);
  return true;
}

bool takeImage(const std::string& file, int& w, int& h, std::vector<uint8_t>& rgba) {
  Reader& r = reader();
  std::unique_lock lock(r.mutex);
  Entry* e = r.ready(lock, file, Kind::Image);
  if (!e) return false;
  w = e->w;
  h = e->h;
  rgba = std::move(e->rgba);
  r.entries.erase(file);
  return true;
}

void stop() {
  reader().finish();
}

Stats stats() {
  Reader& r = reader();
  std::lock_guard lock(r.mutex);
  return r.stats;
}

}  // namespace qv::readahead
