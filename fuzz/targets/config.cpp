// The configuration file (config.json).
#include "platform/services/config.h"
#include "fuzz/targets/targets.h"

namespace qv::fuzz {

int config(const uint8_t* data, size_t size) {
  setUp();
  try {
    Config::loadFromText(asText(data, size), "config.json");
  } catch (const ConfigError& e) {
    expectMessage("config", e.what(), "Config");
    return 0;
  }
  // Lookups of the paths the game asks for, and of odd ones.
  const Config& c = Config::get();
  for (const char* path : {"urls.rate", "urls.more", "ads.gameId", "", ".", "a..b", "urls.", ".urls"}) {
    (void)c.has(path);
    (void)c.text(path);
    (void)c.number(path);
  }
  return 0;
}

}  // namespace qv::fuzz
