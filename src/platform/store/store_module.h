#pragma once
/// Plugs the preference store into the frame: when the app goes to the background the store is
/// synced, since a phone may end a background app without notice.
#include "platform/core/engine.h"

namespace qv {

class StoreModule : public EngineModule {
 public:
  void suspended(Engine&) override;
};

}  // namespace qv
