/*
 * Runs delayed method calls and waiting coroutines from queues that the caller ticks with its own
 * clock values. Scheduling only appends an entry; tick picks the due ones, calls the methods by
 * name, then erases what is finished or cancelled. Coroutines work in a similar way: a wait
 * records its kind and amount in the promise, resume turns that into a deadline, and the two tick
 * functions compare it with the clocks or the frame number. Both loops tolerate entries being
 * added while they run.
 */
#include "platform/core/scheduler.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace qv {

void Scheduler::callLater(Component* c, std::string method, float delay, double now) {
  if (!c) return;
  // A negative delay counts as 0, and the period of -1 marks a call that runs once.
  calls_.push_back({c, c, std::move(method), now + std::max(0.0f, delay), -1.0f, serial_++});
}

void Scheduler::callEvery(Component* c, std::string method, float delay, float period, double now) {
  if (!c) return;
  if (period <= 0) {
    logWarning("callEvery: period of '", method, "' must be above 0; called once");
    callLater(c, std::move(method), delay, now);
    return;
  }
  calls_.push_back({c, c, std::move(method), now + std::max(0.0f, delay), period, serial_++});
}

void Scheduler::cancel(const Component* c, const std::string& method) {
  // Only marks the calls, because tick may be walking calls_ by index and erasing here would shift
  // them. An empty method matches all calls of the component.
  for (auto& call : calls_)
    if (call.key == c && (method.empty() || call.method == method)) call.cancelled = true;
}

bool Scheduler::isPending(const Component* c, const std::string& method) const {
  for (auto& call : calls_)
    if (call.key == c && !call.cancelled && call.target && (method.empty() || call.method == method))
      return true;
  return false;
}

void Scheduler::tick(double now) {
  // Only calls that existed when the tick began may run in it.
  uint64_t limit = serial_;
  // Earliest first, so two calls due in one frame run in time order.
  std::vector<size_t> due;
  for (size_t i = 0; i < calls_.size(); ++i)
    if (calls_[i].serial < limit && !calls_[i].cancelled && calls_[i].due <= now) due.push_back(i);
  // Calls with equal due times keep the order in which they were scheduled.
  std::stable_sort(due.begin(), due.end(), [&](size_t a, size_t b) { return calls_[a].due < calls_[b].due; });
  std::vector<std::pair<uint64_t, bool>> ran;  // serial, keep
  for (size_t idx : due) {
    // calls_ may grow during a call; copy what is needed first.
    Call call = calls_[idx];
    // A call that ran earlier in this tick may have cancelled this one.
    if (calls_[idx].cancelled) continue;
    Component* c = call.target.get();
    if (!c) {
      calls_[idx].cancelled = true;
      continue;
    }
    // Marked before the call, so inside the method isPending no longer counts this entry, though
    // it does count one the method adds.
    if (call.period < 0) calls_[idx].cancelled = true;
    if (!callMethod(c, call.method)) {
      logWarning("delayed call: ", c->typeName(), " has no method '", call.method, "'");
      calls_[idx].cancelled = true;
      continue;
    }
    if (call.period >= 0 && !calls_[idx].cancelled) {
      // Next time from the due time, not from now, so the period does not drift; a long frame
      // runs it once, not once per missed period.
      double next = calls_[idx].due + call.period;
      // With due 1.0 and period 0.5, a tick at 1.1 gives 1.5; a tick at 3.2 finds 1.5 already past
      // and gives 3.7.
      if (next <= now) next = now + call.period;
      calls_[idx].due = next;
    }
  }
  calls_.erase(
      std::remove_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.cancelled || !c.target; }),
      calls_.end());
}

// ---- Sequences -------------------------------------------------------------------------------

void WaitAwaiter::await_suspend(Sequence::Handle h) noexcept {
  auto& p = h.promise();
  p.wait = kind;
  p.amount = amount;
  p.fresh = true;
}

SequenceRunner::~SequenceRunner() {
  clear();
}

void SequenceRunner::clear() {
  for (auto& r : running_)
    if (r.handle) r.handle.destroy();
  running_.clear();
}

void SequenceRunner::start(Component* owner, Sequence seq, double now, double realNow, int64_t frame) {
  // Takes the handle over, so the destructor of seq does not destroy the coroutine.
  Sequence::Handle h = seq.release();
  if (!h) return;
  // Runs at once up to its first wait, like a plain call.
  Running r{owner, owner, h, frame};
  resume(r, now, realNow, frame);
  if (h.done()) {
    h.destroy();
    return;
  }
  running_.push_back(r);
}

void SequenceRunner::resume(Running& r, double now, double realNow, int64_t frame) {
  auto h = r.handle;
  h.resume();
  // After an exception the coroutine rests at its final suspend point, so done() is true and the
  // caller frees it.
  if (h.promise().error) {
    try {
      std::rethrow_exception(h.promise().error);
    } catch (const std::exception& e) {
      logError("sequence failed: ", e.what());
    } catch (...) {
      logError("sequence failed");
    }
  }
  auto& p = h.promise();
  if (p.fresh) {
    p.fresh = false;
    using W = Sequence::promise_type::Wait;
    // The deadline counts from this resume: a wait of 0.5 begun at 10.0 ends at the first update
    // at or after 10.5.
    p.until = p.wait == W::RealSeconds ? realNow + p.amount : now + p.amount;
    r.frameStarted = frame;
  }
}

void SequenceRunner::tickUpdate(double now, double realNow, int64_t frame) {
  using W = Sequence::promise_type::Wait;
  // Sequences started during the loop lie beyond n and are first checked in the next pass.
  size_t n = running_.size();
  for (size_t i = 0; i < n && i < running_.size(); ++i) {
    Running& r = running_[i];
    if (!r.handle || r.handle.done() || !r.owner) continue;
    auto& p = r.handle.promise();
    bool go = false;
    switch (p.wait) {
      case W::Seconds:
        go = now >= p.until;
        break;
      case W::RealSeconds:
        go = realNow >= p.until;
        break;
      case W::Frame:
        // A wait begun in frame 7 ends in frame 8 at the earliest.
        go = frame > r.frameStarted;
        break;
      default:
        break;
    }
    if (go) {
      // The coroutine may start another sequence, which can reallocate running_ and leave r
      // dangling.
      Running copy = r;
      resume(copy, now, realNow, frame);
      running_[i].frameStarted = copy.frameStarted;
    }
  }
  sweep();
}

void SequenceRunner::sweep() {
  // Finished sequences and those whose owner went are freed.
  running_.erase(std::remove_if(running_.begin(), running_.end(),
                                [](Running& r) {
                                  if (r.handle && !r.handle.done() && r.owner) return false;
                                  // Destroying a suspended coroutine also destroys its live local
                                  // variables.
                                  if (r.handle) r.handle.destroy();
                                  return true;
                                }),
                 running_.end());
}

void SequenceRunner::tickEndOfFrame(double now, double realNow, int64_t frame) {
  using W = Sequence::promise_type::Wait;
  size_t n = running_.size();
  for (size_t i = 0; i < n && i < running_.size(); ++i) {
    Running& r = running_[i];
    if (!r.handle || r.handle.done() || !r.owner) continue;
    if (r.handle.promise().wait != W::EndOfFrame) continue;
    Running copy = r;
    resume(copy, now, realNow, frame);
    running_[i].frameStarted = copy.frameStarted;
  }
  sweep();
}

}  // namespace qv
