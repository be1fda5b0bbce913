#pragma once
/// The animation module: advances and samples every live animation player once a frame, after
/// the late frame hooks (so poses reflect what game code played this frame), or in physics
/// steps for players with animatePhysics.
///
///   registerAnimTypes();
///   engine.addModule<AnimationSystem>();
#include <cstddef>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/ref.h"

namespace qv {

class AnimationPlayer;

class AnimationSystem : public EngineModule {
 public:
  /// Steps the frame players by the scaled frame time.
  void frameEnd(Engine& engine) override;
  /// Steps the animatePhysics players by the physics step length.
  void physicsStep(Engine& engine, float dt) override;

  /// A live player joins (its onEnable) or leaves (its onDisable). Adding twice is harmless.
  void add(AnimationPlayer* player);
  void remove(AnimationPlayer* player);
  /// Players currently stepped.
  size_t playerCount() const;

 private:
  void stepAll(float dt, bool physics);
  std::vector<Ref<AnimationPlayer>> players_;
};

/// Registers the animation component types (AnimationPlayer). Safe to call more than once.
void registerAnimTypes();

}  // namespace qv
