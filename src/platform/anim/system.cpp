/*
 * Keeps one list of references to animation players and advances it in two groups: frameEnd steps
 * those with animatePhysics off by the frame time, physicsStep those with it on by the step
 * length. Both go through stepAll, which reads the flag afresh on each pass.
 */
#include "platform/anim/system.h"

#include <algorithm>

#include "platform/anim/animation.h"
#include "platform/core/profiler.h"
#include "platform/core/reflect.h"

namespace qv {

void AnimationSystem::add(AnimationPlayer* player) {
  if (!player) return;
  // A second entry would step the player twice per pass, advancing it by 2 * dt.
  for (auto& p : players_)
    if (p.get() == player) return;
  players_.emplace_back(player);
}

void AnimationSystem::remove(AnimationPlayer* player) {
  std::erase_if(players_, [player](const Ref<AnimationPlayer>& p) { return !p || p.get() == player; });
}

size_t AnimationSystem::playerCount() const {
  return size_t(std::count_if(players_.begin(), players_.end(),
                              [](const Ref<AnimationPlayer>& p) { return p.valid(); }));
}

void AnimationSystem::stepAll(float dt, bool physics) {
  // Stepping runs no game code, so the list cannot change underneath; players removed since
  // they joined read as empty and are dropped here.
  bool stale = false;
  for (auto& ref : players_) {
    AnimationPlayer* p = ref.get();
    if (!p) {
      stale = true;
      continue;
    }
    if (p->animatePhysics == physics) p->step(dt);
  }
  // Erasing waits for the loop to end, because it would invalidate the loop's iterators.
  if (stale) std::erase_if(players_, [](const Ref<AnimationPlayer>& p) { return !p; });
}

void AnimationSystem::frameEnd(Engine& engine) {
  PhaseTimer timer(FramePhase::Animation);
  stepAll(engine.clocks().frameTime, false);
}

void AnimationSystem::physicsStep(Engine&, float dt) {
  PhaseTimer timer(FramePhase::Animation);
  stepAll(dt, true);
}

void registerAnimTypes() {
  TypeRegistry::instance().add<AnimationPlayer>();
}

}  // namespace qv
