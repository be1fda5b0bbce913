// Delayed self-calls and sequences, in scaled game time.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

using namespace qv;

namespace {
class Counter : public Component {
  QV_COMPONENT(Counter)
 public:
  int calls = 0;
  std::vector<double> at;
  bool rescheduleEachFrame = false;
  void describe(Describer& d) override {
    Component::describe(d);
    d.method("Tick", &Counter::Tick);
  }
  void Tick() {
    ++calls;
    at.push_back(Engine::get().clocks().gameTime);
  }
  void onFrame() override {
    if (rescheduleEachFrame) callLater("Tick", 0);
  }
};

struct SchedulerTest : ::testing::Test {
  void SetUp() override {
    TypeRegistry::instance().add<Counter>();
    c = engine.scene().createObject("o")->add<Counter>();
  }
  Engine engine{{.headless = true, .fixedFrameTime = 0.1f}};
  Counter* c = nullptr;
};
}  // namespace

TEST_F(SchedulerTest, CallWithNoDelayRunsOnceAtTimeScaleZero) {
  engine.clocks().timeScale = 0;
  c->callLater("Tick", 0);
  engine.runFrames(5);
  EXPECT_EQ(c->calls, 1);
}

TEST_F(SchedulerTest, DelayCountsScaledTime) {
  // 0.5 s of game time at time scale 0.5 takes 1 s of frames.
  engine.clocks().timeScale = 0.5f;
  c->callLater("Tick", 0.5f);
  engine.runFrames(9);
  EXPECT_EQ(c->calls, 0);
  engine.runFrames(1);
  EXPECT_EQ(c->calls, 1);
}

TEST_F(SchedulerTest, RepeatingFirstAfterDelayThenEveryPeriod) {
  c->callEvery("Tick", 1.0f, 0.5f);
  engine.runFrames(30);  // 3 s
  ASSERT_EQ(c->calls, 5);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(c->at[size_t(i)], 1.0 + 0.5 * i, 1e-6);
  c->cancelCalls("Tick");
  engine.runFrames(10);
  EXPECT_EQ(c->calls, 5);
}

TEST_F(SchedulerTest, RescheduledEveryFrameDoesNotPileUp) {
  c->rescheduleEachFrame = true;
  engine.runFrames(10);
  // Scheduled in frames 1..10, each runs in the tick of its own frame: one call a frame.
  EXPECT_EQ(c->calls, 10);
  EXPECT_LE(engine.scheduler().pendingCount(), 1u);
}

TEST_F(SchedulerTest, RunsWhileInactiveAndIsDroppedWithTheComponent) {
  c->object()->setActive(false);
  c->callLater("Tick", 0.2f);
  engine.runFrames(3);
  EXPECT_EQ(c->calls, 1);
  c->callEvery("Tick", 0.1f, 0.1f);
  engine.scene().remove(c->object());
  engine.runFrames(5);  // must not touch the removed component
  EXPECT_EQ(engine.scheduler().pendingCount(), 0u);
}

namespace {
Sequence waits(std::vector<std::string>& log) {
  log.push_back("begin");
  co_await waitSeconds(0.25f);
  log.push_back("after 0.25 s");
  co_await waitFrame();
  log.push_back("next frame");
  co_await waitEndOfFrame();
  log.push_back("end of frame");
}
}  // namespace

TEST_F(SchedulerTest, SequenceWaitsSecondsFramesAndEndOfFrame) {
  std::vector<std::string> log;
  engine.startSequence(c, waits(log));
  EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
  engine.runFrames(2);  // 0.2 s
  EXPECT_EQ(log.size(), 1u);
  engine.runFrames(1);  // 0.3 s
  EXPECT_EQ(log.back(), "after 0.25 s");
  engine.runFrames(1);
  // The next frame resumes it after the updates; its end-of-frame wait ends in that same frame.
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "after 0.25 s", "next frame", "end of frame"}));
  EXPECT_EQ(engine.sequences().count(), 0u);
}
