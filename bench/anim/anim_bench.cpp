// A crowd of animated humanoids: 300 players of 15 bones, each blending a walk and a run at
// half weight, stepped as one frame of the AnimationSystem. Goal: under 1 ms a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animation.h"
#include "platform/anim/system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

using namespace qv;

namespace {

// Parent path of each bone, then its name: a 15-bone biped.
const char* const kBones[15] = {"Hips",
                                "Hips/Spine",
                                "Hips/Spine/Chest",
                                "Hips/Spine/Chest/Neck",
                                "Hips/Spine/Chest/Neck/Head",
                                "Hips/Spine/Chest/LeftArm",
                                "Hips/Spine/Chest/LeftArm/LeftForearm",
                                "Hips/Spine/Chest/RightArm",
                                "Hips/Spine/Chest/RightArm/RightForearm",
                                "Hips/LeftLeg",
                                "Hips/LeftLeg/LeftShin",
                                "Hips/LeftLeg/LeftShin/LeftFoot",
                                "Hips/RightLeg",
                                "Hips/RightLeg/RightShin",
                                "Hips/RightLeg/RightShin/RightFoot"};

// A looping gait: every bone swings about x with its own phase, the hips also bob.
AnimationClipRef gait(const std::string& name, float length, float swing, Interpolation mode) {
  std::vector<BoneCurve> curves;
  // Both ends are keyed: nine keys make eight equal steps, so with length 1.0 they fall at 0,
  // 0.125 and so on up to 1.0. The last key is one full turn of phase after the first, so the pose
  // at the end matches the start and the loop closes without a jump.
  const int keys = 9;
  for (int b = 0; b < 15; ++b) {
    BoneCurve c;
    c.path = kBones[b];
    c.interpolation = mode;
    for (int k = 0; k < keys; ++k) {
      float t = length * float(k) / float(keys - 1);
      // Adding the bone index as radians keeps the bones out of step with each other.
      float phase = 6.2831853f * float(k) / float(keys - 1) + float(b);
      c.rotation.times.push_back(t);
      c.rotation.values.push_back(angleAxis(swing * std::sin(phase), kRight));
      // Only bone 0, the hips, gets position keys. Doubling the phase gives two bobs per cycle,
      // between heights 0.95 and 1.05.
      if (b == 0) {
        c.position.times.push_back(t);
        c.position.values.push_back(Vec3(0, 1.0f + 0.05f * std::cos(2 * phase), 0));
      }
    }
    curves.push_back(std::move(c));
  }
  return AnimationClip::make(name, std::move(curves), length, WrapMode::Loop);
}

// Builds the whole scene in its constructor, so set-up stays outside the timed loops. All players
// are given the same two clips.
struct Crowd {
  explicit Crowd(int count) {
    setLogToStderr(false);
    registerAnimTypes();
    EngineConfig cfg;
    cfg.headless = true;
    engine = std::make_unique<Engine>(cfg);
    system = engine->addModule<AnimationSystem>();
    AnimationClipRef walk = gait("walk", 1.0f, 30.0f, Interpolation::Linear);
    AnimationClipRef run = gait("run", 0.7f, 50.0f, Interpolation::Hermite);
    Scene& scene = engine->scene();
    for (int i = 0; i < count; ++i) {
      SceneObject* root = scene.createObject("Walker" + std::to_string(i));
      for (const char* path : kBones) {
        // Bones are created under the parent found by path, so kBones must list each parent before
        // its children. "Hips/Spine/Chest" splits into parent "Hips/Spine" and name "Chest";
        // "Hips" has no slash and goes directly under the walker's root.
        std::string p = path;
        size_t slash = p.find_last_of('/');
        Transform* parent =
            slash == std::string::npos ? &root->transform() : root->transform().find(p.substr(0, slash));
        scene.createObject(slash == std::string::npos ? p : p.substr(slash + 1), parent);
      }
      auto* anim = root->add<AnimationPlayer>();
      anim->addClip(walk);
      anim->addClip(run);
      for (const char* s : {"walk", "run"}) {
        anim->state(s)->setEnabled(true);
        anim->state(s)->setWeight(0.5f);
        // Spreads the walkers over the cycle. Times run past the clip ends and rely on looping:
        // walker 100 starts at 1.3 s, which is 0.3 s into the walk and 0.6 s into the run.
        anim->state(s)->setTime(0.013f * float(i));
      }
    }
    engine->clocks().frameTime = 1.0f / 60.0f;
  }
  std::unique_ptr<Engine> engine;
  AnimationSystem* system = nullptr;
};

void BM_Humanoids300_TwoStates(benchmark::State& state) {
  Crowd crowd(300);
  for (auto _ : state) {
    // frameEnd is called directly here, without a whole engine frame, so the time step is set by
    // hand.
    crowd.engine->clocks().frameTime = 1.0f / 60.0f;
    crowd.system->frameEnd(*crowd.engine);
  }
  state.counters["players"] = double(crowd.system->playerCount());
}
BENCHMARK(BM_Humanoids300_TwoStates)->Unit(benchmark::kMicrosecond);

// The same crowd through a whole headless engine frame (hook dispatch included).
void BM_Humanoids300_EngineFrame(benchmark::State& state) {
  // A fresh crowd, so the other benchmark's advanced clip times don't carry over.
  Crowd crowd(300);
  for (auto _ : state) crowd.engine->frame();
}
BENCHMARK(BM_Humanoids300_EngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
