#pragma once
/// The game's configuration: one JSON file of the asset folder (config.json), read through
/// readAsset, holding what must not live in code: the web addresses the game opens and the
/// video-ad service's game identifier. docs/config.md describes the format.
///
///   services::openUrl(Config::get().text("urls.rate"));
///
/// Values are addressed by dotted paths into nested objects ("urls.rate" is {"urls": {"rate":
/// ...}}); a key with a dot in its name cannot be addressed. Leaves are texts, numbers or
/// true/false.
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qv {

/// A configuration file that cannot be used; what() names the file, the JSON path and what is
/// wrong.
struct ConfigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Config {
 public:
  /// The loaded configuration. On first use without load(), loads "config.json"; when that
  /// fails the error is logged once and every value reads as missing.
  static Config& get();
  /// Reads `relativePath` (relative to the asset root) and makes it the configuration.
  /// Throws ConfigError (the previous configuration stays) when the file cannot be read, is not
  /// JSON, its top level is not an object, or a value is not a text, number, true/false or
  /// object.
  static void load(const std::string& relativePath = "config.json");
  /// The same from text already in memory; `fileName` names it in messages (tests).
  static void loadFromText(std::string_view json, const std::string& fileName);

  /// The text at `path`; empty with one log line per path when it is missing or not a text.
  std::string text(std::string_view path) const;
  /// The number at `path`; `fallback` with one log line per path when missing or not a number.
  double number(std::string_view path, double fallback = 0.0) const;
  /// True when `path` names a value.
  bool has(std::string_view path) const { return find(path) != nullptr; }
  /// The file the values came from ("" before any load).
  const std::string& fileName() const { return file_; }

 private:
  const nlohmann::json* find(std::string_view path) const;
  void complain(std::string_view path, std::string_view what) const;

  static Config parse(std::string_view json, const std::string& fileName);

  nlohmann::json root_ = nlohmann::json::object();
  std::string file_;
  mutable std::set<std::string, std::less<>> complained_;
};

}  // namespace qv
