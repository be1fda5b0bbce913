#pragma once
/// The frame profiler: how long each phase of the frame takes, and how much the renderer drew.
///
/// The engine's frame and the modules open a PhaseTimer around their work. Timers nest, and
/// each phase is charged its own time only: a phase opened inside another pauses the outer one
/// (animation sampled inside a physics step counts as animation, GL calls made while the
/// renderer sorts count as GL submission). At the end of each frame the phases' times of that
/// frame go into a running mean and a worst frame.
///
/// Off unless a profiler is installed (FrameProfiler::install): then a timer costs one load of
/// a pointer and a branch.
#include <array>
#include <cstdint>
#include <string>

namespace qv {

/// The parts of a frame the profiler tells apart.
enum class FramePhase : uint8_t {
  Input,       ///< the modules reading input
  Scripts,     ///< frame and late frame hooks, delayed calls, sequences
  Physics,     ///< physics steps with their hooks
  Animation,   ///< the animation players
  Navigation,  ///< crowd agents
  Audio,       ///< the listener and the sound back end
  Gui,         ///< the canvas and the GUI pass
  RenderCpu,   ///< the renderer's own work: gathering, culling, sorting, instance data
  GlSubmit,    ///< GL calls: state, uniforms, uploads, draws (and the first frame's shaders)
  Present,     ///< presenting the frame (captures and the buffer swap)
};
inline constexpr int kFramePhaseCount = int(FramePhase::Present) + 1;

/// Per-frame figures counted by the modules.
enum class FrameCount : uint8_t {
  DrawCalls,  ///< every GL draw call of the frame
  Instances,  ///< mesh instances drawn, shadow pass included
  Triangles,  ///< triangles submitted, shadow pass included
};
inline constexpr int kFrameCountCount = int(FrameCount::Triangles) + 1;

/// The name a phase or count has in the report ("input", "draw calls", ...).
const char* phaseName(FramePhase phase);
const char* countName(FrameCount count);

class FrameProfiler {
 public:
  /// A monotonic clock in nanoseconds. Null: std::chrono::steady_clock.
  using Clock = int64_t (*)();
  explicit FrameProfiler(Clock clock = nullptr);
  ~FrameProfiler();
  FrameProfiler(const FrameProfiler&) = delete;
  FrameProfiler& operator=(const FrameProfiler&) = delete;

  /// The installed profiler, or null (profiling off).
  static FrameProfiler* active() { return active_; }
  /// Makes `profiler` the one timers report to (null: off). A profiler removes itself when it
  /// is destroyed.
  static void install(FrameProfiler* profiler) { active_ = profiler; }

  /// The engine's frame starts and ends. Time measured outside a frame is dropped.
  void beginFrame();
  void endFrame();
  /// A phase starts (pausing the phase open now) or the innermost open phase ends.
  void enter(FramePhase phase);
  void leave();
  /// Adds `value` to this frame's count.
  void add(FrameCount count, int64_t value);

  struct Figure {
    double mean = 0;   ///< over every frame measured
    double worst = 0;  ///< the largest frame
  };
  int frames() const { return frames_; }
  /// Milliseconds a frame of `phase`.
  Figure phaseMs(FramePhase phase) const;
  /// Milliseconds a frame in no phase (removals, scene loads, the loop's own work).
  Figure otherMs() const;
  /// Milliseconds of the whole frame.
  Figure frameMs() const;
  Figure count(FrameCount count) const;

  /// The table printed by --profile: one row a phase, "other", "frame", then the counts.
  std::string report() const;

 private:
  struct Stat {
    double sum = 0;
    double worst = 0;
    void add(double v);
    Figure figure(int frames) const;
  };
  void charge(int64_t now);

  Clock clock_;
  bool inFrame_ = false;
  int64_t frameStart_ = 0;
  int64_t mark_ = 0;  // when the innermost open phase (or the frame) was last charged
  static constexpr int kMaxDepth = 16;
  std::array<FramePhase, kMaxDepth> stack_{};
  int depth_ = 0;
  int overflow_ = 0;  // phases entered beyond kMaxDepth (charged to the one below)
  std::array<int64_t, kFramePhaseCount> frameNs_{};
  int64_t frameOtherNs_ = 0;
  std::array<int64_t, kFrameCountCount> frameCounts_{};
  int frames_ = 0;
  std::array<Stat, kFramePhaseCount> phases_{};
  Stat other_, frame_;
  std::array<Stat, kFrameCountCount> counts_{};
  static inline FrameProfiler* active_ = nullptr;
};

/// Times `phase` from here to the end of the scope, when a profiler is installed.
class PhaseTimer {
 public:
  explicit PhaseTimer(FramePhase phase) : profiler_(FrameProfiler::active()) {
    if (profiler_) profiler_->enter(phase);
  }
  ~PhaseTimer() {
    if (profiler_) profiler_->leave();
  }
  PhaseTimer(const PhaseTimer&) = delete;
  PhaseTimer& operator=(const PhaseTimer&) = delete;

 private:
  FrameProfiler* profiler_;
};

/// Adds to this frame's count, when a profiler is installed.
inline void countForProfile(FrameCount count, int64_t value) {
  if (FrameProfiler* p = FrameProfiler::active()) p->add(count, value);
}

}  // namespace qv
