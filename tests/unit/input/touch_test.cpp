// Touches: phases and deltas frame by frame, finger ids, the mouse as a finger, cancellation.
#include "input_fixture.h"

using namespace qv;
using qv::testing::InputFixture;

namespace {

using TouchTest = InputFixture;

// What a test expects of one touch after a frame. `delta` is the movement since the frame before,
// so it is zero when a touch begins, rests or ends.
struct Seen {
  int fingerId;
  TouchPhase phase;
  Vec2 position, delta;
};

// Compares by index, so the order of the touches counts as well as their content. The count is
// asserted first: a mismatch leaves this helper before `touch(i)` can be asked for an index that
// does not exist, though the caller's loop goes on to its next row.
void expectTouches(const InputSystem& in, const std::vector<Seen>& want, int frameNo) {
  ASSERT_EQ(in.touchCount(), int(want.size())) << "frame " << frameNo;
  for (size_t i = 0; i < want.size(); ++i) {
    const Touch& t = in.touch(int(i));
    EXPECT_EQ(t.fingerId, want[i].fingerId) << "frame " << frameNo << " touch " << i;
    EXPECT_EQ(t.phase, want[i].phase) << "frame " << frameNo << " touch " << i;
    EXPECT_EQ(t.position, want[i].position) << "frame " << frameNo << " touch " << i;
    EXPECT_EQ(t.deltaPosition, want[i].delta) << "frame " << frameNo << " touch " << i;
  }
}

TEST_F(TouchTest, OneFingerThroughEveryPhase) {
  using P = TouchPhase;
  struct Row {
    std::vector<InputEvent> events;
    std::vector<Seen> touches;
  };
  // The rows are one continuous gesture, one frame each, so each row builds on the state left by
  // the row above it. Two moves in one frame merge into one touch: from {110, 95} through {120,
  // 95} to {125, 90} gives the delta {15, -5}. The ended touch is still listed for its own frame
  // and is gone in the next.
  const std::vector<Row> rows = {
      {{InputEvent::fingerDown(3, {100, 100})}, {{3, P::Began, {100, 100}, {0, 0}}}},
      {{InputEvent::fingerMove(3, {110, 95})}, {{3, P::Moved, {110, 95}, {10, -5}}}},
      {{}, {{3, P::Stationary, {110, 95}, {0, 0}}}},
      {{InputEvent::fingerMove(3, {120, 95}), InputEvent::fingerMove(3, {125, 90})},
       {{3, P::Moved, {125, 90}, {15, -5}}}},
      {{InputEvent::fingerUp(3)}, {{3, P::Ended, {125, 90}, {0, 0}}}},
      {{}, {}},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    for (auto& e : rows[i].events) input->inject(e);
    engine->frame();
    expectTouches(*input, rows[i].touches, int(i));
  }
}

TEST_F(TouchTest, MouseLeftButtonActsAsFingerZero) {
  using P = TouchPhase;
  struct Row {
    std::vector<InputEvent> events;
    std::vector<Seen> touches;
  };
  // The press in the second row carries no position, so the touch has to begin at {50, 60}, where
  // the untouched move of the first row left the mouse.
  const std::vector<Row> rows = {
      {{InputEvent::mouseMoveTo({50, 60})}, {}},  // moving without a press is no touch
      {{InputEvent::mouseDown(0)}, {{0, P::Began, {50, 60}, {0, 0}}}},
      {{InputEvent::mouseMoveTo({80, 60})}, {{0, P::Moved, {80, 60}, {30, 0}}}},
      {{}, {{0, P::Stationary, {80, 60}, {0, 0}}}},
      {{InputEvent::mouseUp(0)}, {{0, P::Ended, {80, 60}, {0, 0}}}},
      {{}, {}},
      {{InputEvent::mouseDown(1)}, {}},  // only the left button is a finger
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    for (auto& e : rows[i].events) input->inject(e);
    engine->frame();
    expectTouches(*input, rows[i].touches, int(i));
  }
}

TEST_F(TouchTest, FingersKeepTheirIdsAndSharedIdsAreReassigned) {
  frame({InputEvent::fingerDown(0, {10, 10}), InputEvent::fingerDown(1, {500, 500})});
  ASSERT_EQ(input->touchCount(), 2);
  EXPECT_EQ(input->touch(0).fingerId, 0);
  EXPECT_EQ(input->touch(1).fingerId, 1);
  // The mouse finger prefers 0, which finger 0 holds: it gets the lowest free id.
  frame({InputEvent::mouseDown(0, {900, 900})});
  ASSERT_EQ(input->touchCount(), 3);
  EXPECT_EQ(input->touch(2).fingerId, 2);
  EXPECT_EQ(input->touch(2).phase, TouchPhase::Began);
  frame({InputEvent::fingerUp(0)});
  // A lifted finger keeps its place for the frame that reports it. One frame later the others
  // close up, so finger 1 moves to index 0 with its id unchanged: an index is good for one frame,
  // an id for the whole touch.
  EXPECT_EQ(input->touch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input->touch(1).phase, TouchPhase::Stationary);
  frame();
  ASSERT_EQ(input->touchCount(), 2);
  EXPECT_EQ(input->touch(0).fingerId, 1);
}

TEST_F(TouchTest, TapInsideOneFrameIsReportedAsEnded) {
  // Both events fall before the same frame, so `Began` is never visible and code waiting for it
  // alone would miss the tap.
  frame({InputEvent::fingerDown(0, {10, 10}), InputEvent::fingerUp(0)});
  ASSERT_EQ(input->touchCount(), 1);
  EXPECT_EQ(input->touch(0).phase, TouchPhase::Ended);
  frame();
  EXPECT_EQ(input->touchCount(), 0);
}

TEST_F(TouchTest, SuspendCancelsFingers) {
  frame({InputEvent::fingerDown(0, {10, 10}), InputEvent::mouseDown(0, {20, 20})});
  ASSERT_EQ(input->touchCount(), 2);
  // No frame runs between the two calls, so the cancellation must wait for the first frame after
  // the resume. The mouse button is released too, without any `mouseUp`.
  engine->suspend();
  engine->resume();
  frame();
  ASSERT_EQ(input->touchCount(), 2);
  EXPECT_EQ(input->touch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(input->touch(1).phase, TouchPhase::Canceled);
  EXPECT_FALSE(input->mouseHeld(0));
  frame();
  EXPECT_EQ(input->touchCount(), 0);
}

TEST_F(TouchTest, EventsForFingersThatAreNotDownAreIgnoredWithAWarning) {
  LogCapture log;
  // The third event is a press, yet its id is refused, so it must add no touch either.
  frame({InputEvent::fingerMove(4, {1, 1}), InputEvent::fingerUp(5), InputEvent::fingerDown(99, {1, 1})});
  EXPECT_EQ(input->touchCount(), 0);
  EXPECT_TRUE(log.contains("finger 4 moved while not down"));
  EXPECT_TRUE(log.contains("finger 5 lifted while not down"));
  EXPECT_TRUE(log.contains("finger id 99 ignored"));
}

}  // namespace
