#pragma once
/// Delayed self-calls by method name, and sequences (coroutines) that wait.
///
/// Calls count scaled game time. A call that is due runs even at time scale 0 (a pause panel
/// scheduled with no delay still appears). Each tick runs only the calls that were pending when
/// it began, so a call that schedules itself again with no delay runs once a frame, never in a
/// loop. Calls run whether or not the object is active, and are dropped when the component goes.
#include <coroutine>
#include <exception>
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace qv {

class Scheduler {
 public:
  void callLater(Component* c, std::string method, float delay, double now);
  void callEvery(Component* c, std::string method, float delay, float period, double now);
  void cancel(const Component* c, const std::string& method);
  bool isPending(const Component* c, const std::string& method) const;
  /// Runs every call due at `now` that was pending when the tick began.
  void tick(double now);
  void clear() { calls_.clear(); }
  size_t pendingCount() const { return calls_.size(); }

 private:
  struct Call {
    Ref<Component> target;
    const Component* key;
    std::string method;
    double due;
    float period;  // < 0: once
    uint64_t serial;
    bool cancelled = false;
  };
  std::vector<Call> calls_;
  uint64_t serial_ = 0;
};

// ---- Sequences -------------------------------------------------------------------------------

/// A coroutine that can wait. Start it with Engine::startSequence(owner, task):
///
///   Sequence Fade(...) { co_await waitSeconds(0.5f); ...; co_await waitEndOfFrame(); }
///
/// The sequence ends when its owner component is removed.
class Sequence {
 public:
  struct promise_type {
    enum class Wait { None, Seconds, Frame, EndOfFrame, RealSeconds };
    Wait wait = Wait::None;
    double amount = 0;   // seconds asked for by the last wait
    double until = 0;    // when the wait ends; set by the runner when the wait begins
    bool fresh = false;  // a new wait whose `until` the runner has not set yet
    std::exception_ptr error;
    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  ~Sequence() {
    if (h_) h_.destroy();
  }
  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  Handle h_;
};

struct WaitAwaiter {
  Sequence::promise_type::Wait kind;
  double amount;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) noexcept;
  void await_resume() const noexcept {}
};
/// Waits `seconds` of scaled game time.
inline WaitAwaiter waitSeconds(float seconds) {
  return {Sequence::promise_type::Wait::Seconds, seconds};
}
/// Waits `seconds` of real (unscaled) time.
inline WaitAwaiter waitRealSeconds(float seconds) {
  return {Sequence::promise_type::Wait::RealSeconds, seconds};
}
/// Resumes in the next frame, after the frame updates.
inline WaitAwaiter waitFrame() {
  return {Sequence::promise_type::Wait::Frame, 0};
}
/// Resumes after this frame is drawn and presented (a screenshot reads the finished frame).
inline WaitAwaiter waitEndOfFrame() {
  return {Sequence::promise_type::Wait::EndOfFrame, 0};
}

class SequenceRunner {
 public:
  ~SequenceRunner();
  void start(Component* owner, Sequence seq, double now, double realNow, int64_t frame);
  /// Resumes sequences waiting on time or a frame (after the frame updates).
  void tickUpdate(double now, double realNow, int64_t frame);
  /// Resumes sequences waiting for the end of the frame.
  void tickEndOfFrame(double now, double realNow, int64_t frame);
  void clear();
  size_t count() const { return running_.size(); }

 private:
  struct Running {
    Ref<Component> owner;
    const Component* key;
    Sequence::Handle handle;
    int64_t frameStarted;
  };
  void resume(Running& r, double now, double realNow, int64_t frame);
  void sweep();
  std::vector<Running> running_;
};

}  // namespace qv
