/*
 * Splits each frame's time among nested phases and keeps a mean and a worst value for each. Inside
 * a frame, a change of phase charges the time since the last mark to the innermost open phase, or
 * to the "other" bucket when none is open, and moves the mark. endFrame folds the frame's
 * nanoseconds and counts into the statistics that report prints. Without a beginFrame before it,
 * endFrame does nothing.
 */
#include "platform/core/profiler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace qv {

namespace {
int64_t steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

const char* phaseName(FramePhase phase) {
  switch (phase) {
    case FramePhase::Input:
      return "input";
    case FramePhase::Scripts:
      return "scripts";
    case FramePhase::Physics:
      return "physics";
    case FramePhase::Animation:
      return "animation";
    case FramePhase::Navigation:
      return "navigation";
    case FramePhase::Audio:
      return "audio";
    case FramePhase::Gui:
      return "gui";
    case FramePhase::RenderCpu:
      return "render cpu";
    case FramePhase::GlSubmit:
      return "gl submit";
    case FramePhase::Present:
      return "present";
  }
  return "?";
}

const char* countName(FrameCount count) {
  switch (count) {
    case FrameCount::DrawCalls:
      return "draw calls";
    case FrameCount::Instances:
      return "instances";
    case FrameCount::Triangles:
      return "triangles";
  }
  return "?";
}

FrameProfiler::FrameProfiler(Clock clock) : clock_(clock ? clock : &steadyNs) {}

FrameProfiler::~FrameProfiler() {
  // Another profiler may have been installed since, and that one must stay active.
  if (active_ == this) active_ = nullptr;
}

void FrameProfiler::Stat::add(double v) {
  sum += v;
  worst = std::max(worst, v);
}

FrameProfiler::Figure FrameProfiler::Stat::figure(int frames) const {
  // Before the first finished frame the mean is 0, not a division by zero.
  return {frames > 0 ? sum / frames : 0.0, worst};
}

// Must run before the stack changes, since its top receives the time. With Physics entered at 10,
// Animation entered at 30 and left at 50, and Physics left at 60, Physics gets 20 + 10 = 30 and
// Animation 20.
void FrameProfiler::charge(int64_t now) {
  int64_t spent = now - mark_;
  mark_ = now;
  if (depth_ > 0)
    frameNs_[size_t(stack_[size_t(depth_ - 1)])] += spent;
  else
    frameOtherNs_ += spent;
}

void FrameProfiler::beginFrame() {
  const int64_t now = clock_();
  // Also drops counts added since the last endFrame, but the stack is kept: a phase still open is
  // charged from this frame's start.
  frameNs_.fill(0);
  frameCounts_.fill(0);
  frameOtherNs_ = 0;
  frameStart_ = mark_ = now;
  inFrame_ = true;
}

void FrameProfiler::endFrame() {
  if (!inFrame_) return;
  const int64_t now = clock_();
  // Shares its clock reading with the frame total, so the phases and "other" add up to exactly the
  // frame's nanoseconds.
  charge(now);
  inFrame_ = false;
  constexpr double kMs = 1e-6;
  for (int i = 0; i < kFramePhaseCount; ++i) phases_[size_t(i)].add(double(frameNs_[size_t(i)]) * kMs);
  other_.add(double(frameOtherNs_) * kMs);
  frame_.add(double(now - frameStart_) * kMs);
  for (int i = 0; i < kFrameCountCount; ++i) counts_[size_t(i)].add(double(frameCounts_[size_t(i)]));
  ++frames_;
}

void FrameProfiler::enter(FramePhase phase) {
  if (depth_ >= kMaxDepth) {
    ++overflow_;
    return;
  }
  if (inFrame_) charge(clock_());
  stack_[size_t(depth_++)] = phase;
}

void FrameProfiler::leave() {
  // Phases beyond the stack's depth are the innermost, so they end first; popping here would close
  // an outer phase still running.
  if (overflow_ > 0) {
    --overflow_;
    return;
  }
  if (depth_ == 0) return;
  if (inFrame_) charge(clock_());
  --depth_;
}

void FrameProfiler::add(FrameCount count, int64_t value) {
  frameCounts_[size_t(count)] += value;
}

FrameProfiler::Figure FrameProfiler::phaseMs(FramePhase phase) const {
  return phases_[size_t(phase)].figure(frames_);
}
FrameProfiler::Figure FrameProfiler::otherMs() const {
  return other_.figure(frames_);
}
FrameProfiler::Figure FrameProfiler::frameMs() const {
  return frame_.figure(frames_);
}
FrameProfiler::Figure FrameProfiler::count(FrameCount count) const {
  return counts_[size_t(count)].figure(frames_);
}

std::string FrameProfiler::report() const {
  std::string out;
  char line[128];
  std::snprintf(line, sizeof line, "frame profile: %d frames\n%-14s %10s %10s\n", frames_, "phase", "mean ms",
                "worst ms");
  out += line;
  auto row = [&](const char* name, Figure f) {
    std::snprintf(line, sizeof line, "%-14s %10.3f %10.3f\n", name, f.mean, f.worst);
    out += line;
  };
  for (int i = 0; i < kFramePhaseCount; ++i) row(phaseName(FramePhase(i)), phaseMs(FramePhase(i)));
  row("other", otherMs());
  row("frame", frameMs());
  std::snprintf(line, sizeof line, "%-14s %10s %10s\n", "per frame", "mean", "worst");
  out += line;
  for (int i = 0; i < kFrameCountCount; ++i) {
    Figure f = count(FrameCount(i));
    // Counts are whole numbers, so only the mean needs a decimal.
    std::snprintf(line, sizeof line, "%-14s %10.1f %10.0f\n", countName(FrameCount(i)), f.mean, f.worst);
    out += line;
  }
  return out;
}

}  // namespace qv
