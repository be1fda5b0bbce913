// The preference store file (<data>/prefs.sqlite): a damaged or foreign file must open as an
// empty store (moved aside) or as what it holds, and take writes either way.
#include <filesystem>

#include "fuzz/targets/targets.h"
#include "platform/store/sqlite_store.h"

namespace qv::fuzz {

namespace {

void removeStoreFiles() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(scratchDir(), ec))
    if (e.path().filename().string().rfind("prefs.sqlite", 0) == 0) std::filesystem::remove(e.path(), ec);
}

}  // namespace

int prefsStore(const uint8_t* data, size_t size) {
  setUp();
  removeStoreFiles();
  const std::string path = scratchFile(data, size, "prefs.sqlite");
  {
    SqliteStore store(path);
    for (const char* key : {"Coins", "Sound", "LastReward", "", "key"}) {
      (void)store.read(key);
      (void)store.readInt(key);
      (void)store.readFloat(key);
      (void)store.getText(key);
    }
    if (store.writeInt("Coins", 25) && store.readInt("Coins") != 25)
      fail("prefs_store", "a committed int write reads back differently");
    if (store.setText("LastReward", "12/23/2026 7:15:00 AM") &&
        store.getText("LastReward") != "12/23/2026 7:15:00 AM")
      fail("prefs_store", "a committed text write reads back differently");
    (void)store.addInt("Coins", 2147483647);
    store.sync();
  }
  removeStoreFiles();
  return 0;
}

}  // namespace qv::fuzz
