/*
 * Loads one JSON file, checks it as a whole and answers lookups by dotted path. The load functions
 * and get() share a single current configuration, which is replaced only after parse() has
 * accepted the new text. Structural errors throw ConfigError at load time, while a missing or
 * mistyped value at lookup gives a fallback and a warning.
 */
#include "platform/services/config.h"

#include "platform/core/reflect.h"

#include <optional>

#include "platform/core/assets.h"
#include "platform/core/log.h"

namespace qv {
namespace {

using Json = nlohmann::json;

/// The configuration in use; empty until the first load.
std::optional<Config>& current() {
  static std::optional<Config> c;
  return c;
}

/// Checks that every leaf under `j` is a text, number or boolean; `path` is j's dotted path.
void checkValues(const Json& j, const std::string& path, const std::string& file) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string p = path.empty() ? it.key() : path + "." + it.key();
    const Json& v = it.value();
    // Objects are descended into; arrays and null are refused. {"urls": {"rate": []}} is reported
    // under "urls.rate".
    if (v.is_object()) {
      checkValues(v, p, file);
    } else if (!v.is_string() && !v.is_number() && !v.is_boolean()) {
      throw ConfigError(file + ": " + p + ": expected a text, a number, true/false or an object, found " +
                        (v.is_null() ? "null" : v.type_name()));
    }
  }
}

}  // namespace

Config Config::parse(std::string_view json, const std::string& fileName) {
  Config c;
  c.file_ = fileName;
  std::string error;
  if (!parseJsonText(json, c.root_, error)) throw ConfigError(fileName + ": " + error);
  if (!c.root_.is_object())
    throw ConfigError(fileName + ": the top level must be an object {...}, found " +
                      std::string(c.root_.type_name()));
  checkValues(c.root_, "", fileName);
  return c;
}

void Config::load(const std::string& relativePath) {
  std::string error;
  auto text = readAsset(relativePath, &error);
  if (!text) throw ConfigError(relativePath + ": cannot be read: " + error);
  // parse() throws before the assignment happens, so a bad file leaves the previous configuration
  // in place. A successful load also starts with an empty set of reported paths.
  current() = parse(*text, relativePath);
}

void Config::loadFromText(std::string_view json, const std::string& fileName) {
  current() = parse(json, fileName);
}

Config& Config::get() {
  if (!current()) {
    try {
      load();
    } catch (const ConfigError& e) {
      logError("Configuration: ", e.what(), "; every value reads as missing");
      // Storing an empty configuration stops later calls from trying the file and logging the
      // error again; an explicit load() can still replace it.
      current() = Config();
      current()->file_ = "config.json";
    }
  }
  return *current();
}

const Json* Config::find(std::string_view path) const {
  const Json* node = &root_;
  // For "urls.rate" the first pass finds "urls" and cuts the path to "rate"; the second finds
  // "rate", sees no further dot and returns it. If a text or number is reached with path left
  // over, the loop ends and the result is null.
  while (node->is_object()) {
    const size_t dot = path.find('.');
    auto it = node->find(path.substr(0, dot));
    if (it == node->end()) return nullptr;
    node = &*it;
    if (dot == std::string_view::npos) return node;
    path.remove_prefix(dot + 1);
  }
  return nullptr;
}

void Config::complain(std::string_view path, std::string_view what) const {
  // The set is shared by text() and number(), so a path reported by one is not reported again by
  // the other.
  if (!complained_.emplace(path).second) return;
  logWarning("Configuration ", file_.empty() ? "(none loaded)" : file_, ": ", path, ": ", what);
}

std::string Config::text(std::string_view path) const {
  const Json* v = find(path);
  if (!v) {
    complain(path, "missing; using the empty text");
    return {};
  }
  // A path may also name an object, for which has() is true but this still returns the empty text.
  if (!v->is_string()) {
    complain(path, std::string("expected a text, found ") + v->type_name() + "; using the empty text");
    return {};
  }
  return v->get<std::string>();
}

double Config::number(std::string_view path, double fallback) const {
  const Json* v = find(path);
  if (!v) {
    complain(path, "missing; using " + std::to_string(fallback));
    return fallback;
  }
  if (!v->is_number()) {
    complain(path, std::string("expected a number, found ") + v->type_name());
    return fallback;
  }
  // Integers are accepted too and converted to double.
  return v->get<double>();
}

}  // namespace qv
