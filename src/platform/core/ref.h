#pragma once
/// Handles to scene objects and components that read as empty once their target is removed.
///
/// Every object and component owns a small shared slot holding a pointer to itself; removal
/// clears the pointer. A Ref keeps the slot alive, never the target, so a stale Ref is
/// simply empty. Keep Refs (not raw pointers) across frames.
#include <cstdint>
#include <memory>
#include <type_traits>

namespace qv {

class Object;

/// The shared slot behind every Ref. `ptr` is cleared when the object is removed.
struct ObjectSlot {
  Object* ptr = nullptr;
};

/// Base of SceneObject and Component: identity and the removal slot.
class Object {
 public:
  Object() : slot_(std::make_shared<ObjectSlot>(ObjectSlot{this})) {}
  virtual ~Object() { slot_->ptr = nullptr; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// True once removal has run (the object may still exist until the end of the frame).
  bool isRemoved() const { return removed_; }
  const std::shared_ptr<ObjectSlot>& slot() const { return slot_; }
  /// Unique id for the process run (stable, never reused).
  uint64_t instanceId() const { return id_; }

 protected:
  /// Clears the slot: every Ref to this object reads empty from now on.
  void markRemoved() {
    slot_->ptr = nullptr;
    removed_ = true;
  }

 private:
  std::shared_ptr<ObjectSlot> slot_;
  bool removed_ = false;  // same as !slot_->ptr, kept here so hot loops need not follow the slot
  static inline uint64_t nextId_ = 1;
  uint64_t id_ = nextId_++;
};

/// A handle to an Object subclass T. Empty by default; empty after its target is removed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) {
    if (p) slot_ = static_cast<const Object*>(p)->slot();
  }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  /// The target, or nullptr when empty or removed.
  T* get() const {
    if (!slot_ || !slot_->ptr) return nullptr;
    return static_cast<T*>(slot_->ptr);
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool valid() const { return get() != nullptr; }
  void reset() { slot_.reset(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

 private:
  std::shared_ptr<ObjectSlot> slot_;
};

}  // namespace qv
