#pragma once
/// Enemy spawners of the wave scenes: a copy of `enemyspawn` every 5 seconds at one of the first
/// five spawn points, drawn at random with repetition. A draw past the end of a shorter list (or
/// at an empty entry) skips that spawn with one log line. spawnerstatic is the same component
/// under a second name.
#include <vector>

#include "platform/core/object.h"

namespace qv::game {

class SpawnerBase : public Component {
 public:
  static constexpr float kPeriod = 5.0f;
  static constexpr int kPoints = 5;
  /// The enemy template.
  Ref<SceneObject> enemyspawn;
  /// Spawn points; the first five are drawn from.
  std::vector<Ref<SceneObject>> points;
  /// Seconds to the next spawn; 5 at creation.
  float timer = kPeriod;
  /// The last point drawn.
  int i = 0;

  void describe(Describer& d) override;
  void onCreate() override;
  void onFrame() override;
};

class spawner : public SpawnerBase {
  QV_COMPONENT(spawner)
};

class spawnerstatic : public SpawnerBase {
  QV_COMPONENT(spawnerstatic)
};

}  // namespace qv::game
