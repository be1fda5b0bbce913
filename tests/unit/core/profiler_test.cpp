// The frame profiler's arithmetic, on a clock the test moves by hand (nothing is timed).
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/profiler.h"
#include "platform/core/reflect.h"

using namespace qv;

namespace {
int64_t gNowNs = 0;
int64_t fakeClock() {
  return gNowNs;
}
void spendMs(double ms) {
  gNowNs += int64_t(ms * 1e6);
}

struct ProfilerTest : ::testing::Test {
  void SetUp() override { gNowNs = 1'000'000'000; }
  FrameProfiler profiler{&fakeClock};
};

// Runs one frame in which each (phase, ms) pair is spent in turn.
void frameOf(FrameProfiler& p, std::initializer_list<std::pair<FramePhase, double>> spans,
             double otherMs = 0) {
  p.beginFrame();
  for (auto [phase, ms] : spans) {
    p.enter(phase);
    spendMs(ms);
    p.leave();
  }
  spendMs(otherMs);
  p.endFrame();
}
}  // namespace

TEST_F(ProfilerTest, MeanAndWorstOverFrames) {
  frameOf(profiler, {{FramePhase::Input, 1}, {FramePhase::Physics, 2}});
  frameOf(profiler, {{FramePhase::Input, 3}}, /*otherMs=*/0.5);
  frameOf(profiler, {});
  ASSERT_EQ(profiler.frames(), 3);
  EXPECT_DOUBLE_EQ(profiler.phaseMs(FramePhase::Input).mean, 4.0 / 3.0);
  EXPECT_DOUBLE_EQ(profiler.phaseMs(FramePhase::Input).worst, 3.0);
  EXPECT_DOUBLE_EQ(profiler.phaseMs(FramePhase::Physics).mean, 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(profiler.phaseMs(FramePhase::Physics).worst, 2.0);
  EXPECT_DOUBLE_EQ(profiler.phaseMs(FramePhase::Present).worst, 0.0);
  EXPECT_DOUBLE_EQ(profiler.otherMs().mean, 0.5 / 3.0);
  EXPECT_DOUBLE_EQ(profiler.frameMs().mean, 6.5 / 3.0);
  EXPECT_DOUBLE_EQ(profiler.frameMs().worst, 3.5);
}

// A phase opened inside another pauses it; a phase entered twice in a frame (two physics
// steps) adds up; the worst is the worst frame, not the worst single span.
TEST_F(ProfilerTest, NestedPhasesChargeTheirOwnTimeAndRepeatsAddUp) {
  profiler.beginFrame();
  for (int step = 0; step < 2; ++step) {
    profiler.enter(FramePhase::Physics);
    spendMs(1);
    profiler.enter(FramePhase::Animation);
    spendMs(2);
    profiler.leave();
    spendMs(1);
    profiler.leave();
  }
  profiler.endFrame();
  EXPECT_DOUBLE_EQ(profiler.phaseMs(FramePhase::Physics).worst, 4.0);
  EXPECT_DOUBLE_EQ(profiler.phaseMs(FramePhase::Animation).worst, 4.0);
  EXPECT_DOUBLE_EQ(profiler.frameMs().worst, 8.0);
  EXPECT_DOUBLE_EQ(profiler.otherMs().worst, 0.0);
}

TEST_F(ProfilerTest, TimeOutsideFramesIsDropped) {
  spendMs(50);  // boot, scene load
  frameOf(profiler, {{FramePhase::Scripts, 1}});
  profiler.enter(FramePhase::Scripts);  // between frames
  spendMs(20);
  profiler.leave();
  frameOf(profiler, {{FramePhase::Scripts, 3}});
  EXPECT_DOUBLE_EQ(profiler.phaseMs(FramePhase::Scripts).mean, 2.0);
  EXPECT_DOUBLE_EQ(profiler.frameMs().worst, 3.0);
}

TEST_F(ProfilerTest, CountsPerFrame) {
  for (int64_t drawCalls : {10, 30, 20}) {
    profiler.beginFrame();
    profiler.add(FrameCount::DrawCalls, drawCalls - 5);
    profiler.add(FrameCount::DrawCalls, 5);  // the 2D layer, added at present
    profiler.add(FrameCount::Triangles, 1'000'000);
    profiler.endFrame();
  }
  EXPECT_DOUBLE_EQ(profiler.count(FrameCount::DrawCalls).mean, 20.0);
  EXPECT_DOUBLE_EQ(profiler.count(FrameCount::DrawCalls).worst, 30.0);
  EXPECT_DOUBLE_EQ(profiler.count(FrameCount::Triangles).mean, 1e6);
  EXPECT_DOUBLE_EQ(profiler.count(FrameCount::Instances).worst, 0.0);
}

TEST_F(ProfilerTest, UnbalancedAndTooDeepScopesDoNotCorruptTheTotals) {
  profiler.leave();  // a stray leave is ignored
  profiler.beginFrame();
  profiler.enter(FramePhase::Gui);
  for (int i = 0; i < 40; ++i) profiler.enter(FramePhase::Audio);
  spendMs(1);
  for (int i = 0; i < 40; ++i) profiler.leave();
  spendMs(1);
  profiler.leave();
  profiler.endFrame();
  const double audio = profiler.phaseMs(FramePhase::Audio).worst;
  const double gui = profiler.phaseMs(FramePhase::Gui).worst;
  EXPECT_DOUBLE_EQ(audio, 1.0);
  EXPECT_DOUBLE_EQ(gui, 1.0);
}

TEST_F(ProfilerTest, ReportHasARowForEveryPhaseAndCount) {
  frameOf(profiler, {{FramePhase::RenderCpu, 1.25}});
  std::istringstream lines(profiler.report());
  std::map<std::string, std::string> rows;
  for (std::string line; std::getline(lines, line);) {
    auto cut = line.find("  ");
    if (cut != std::string::npos) rows[line.substr(0, cut)] = line.substr(cut);
  }
  for (int i = 0; i < kFramePhaseCount; ++i)
    EXPECT_TRUE(rows.count(phaseName(FramePhase(i)))) << "no row for " << phaseName(FramePhase(i));
  for (int i = 0; i < kFrameCountCount; ++i)
    EXPECT_TRUE(rows.count(countName(FrameCount(i)))) << "no row for " << countName(FrameCount(i));
  EXPECT_TRUE(rows.count("other"));
  EXPECT_NE(rows["render cpu"].find("1.250"), std::string::npos) << rows["render cpu"];
}

// The engine's frame opens the phases: a component that spends fake time in its hooks shows up
// in the right rows, and nothing is measured with no profiler installed.
namespace {
class SpendsTime : public Component {
  QV_COMPONENT(SpendsTime)
 public:
  void onFrame() override { spendMs(2); }
  void onPhysicsStep() override { spendMs(1); }
};
}  // namespace

TEST_F(ProfilerTest, EngineFrameChargesHooksToTheirPhases) {
  TypeRegistry::instance().add<SpendsTime>();
  Engine engine;
  engine.scene().createObject("spender")->add<SpendsTime>();
  engine.clocks().physicsStep = 0.02f;
  engine.runFrames(2, 0.04f);  // not measured
  FrameProfiler::install(&profiler);
  engine.runFrames(3, 0.04f);  // two physics steps a frame
  FrameProfiler::install(nullptr);
  engine.runFrames(2, 0.04f);
  ASSERT_EQ(profiler.frames(), 3);
  EXPECT_DOUBLE_EQ(profiler.phaseMs(FramePhase::Scripts).mean, 2.0);
  EXPECT_DOUBLE_EQ(profiler.phaseMs(FramePhase::Physics).mean, 2.0);
  EXPECT_DOUBLE_EQ(profiler.frameMs().worst, 4.0);
}
