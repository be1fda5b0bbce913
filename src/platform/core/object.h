#pragma once
/// Scene objects, their transforms, and the component base class.
///
/// [SECTION] Transform   position, rotation and scale with a parent and children
/// [SECTION] Component   the hooks the engine calls, and its place on an object
/// [SECTION] SceneObject  name, tag, layer, activation, components
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace qv {

class Component;
class SceneObject;
class Scene;
class Describer;
class Collider;
struct Collision;

// ============================================================================================
// [SECTION] Transform
// ============================================================================================

/// Place of an object: local position, rotation and scale relative to its parent.
/// World queries compose the parents' poses when first asked after a change and keep the
/// result: every local change (and a new parent) marks the object and everything below it
/// stale, so a frame computes each world matrix once however often it is read.
class Transform {
 public:
  explicit Transform(SceneObject* owner) : owner_(owner) {}

  SceneObject* object() const { return owner_; }

  // Local pose, relative to the parent.
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    changed();
  }
  void setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    changed();
  }
  void setLocalScale(const Vec3& s) {
    localScale_ = s;
    changed();
  }
  /// Local Euler degrees, each in [0, 360).
  Vec3 localEuler() const { return eulerFromQuat(localRotation_); }
  void setLocalEuler(const Vec3& degrees) {
    localRotation_ = quatFromEuler(degrees);
    changed();
  }

  // World pose.
  Vec3 position() const;
  Quat rotation() const;
  /// World scale, ignoring shear.
  Vec3 worldScale() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  Vec3 euler() const { return eulerFromQuat(rotation()); }
  void setEuler(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }
  void setPose(const Vec3& p, const Quat& q) {
    setPosition(p);
    setRotation(q);
  }

  /// Local-to-world matrix.
  Mat4 localToWorld() const { return worldMatrix(); }
  /// The same, by reference to the kept matrix (valid until this or a parent changes).
  const Mat4& worldMatrix() const;
  Mat4 worldToLocal() const;

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }

  Vec3 toWorldPoint(const Vec3& p) const;
  Vec3 toLocalPoint(const Vec3& p) const;
  Vec3 toWorldDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 toLocalDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

  /// Moves by `delta`, in world axes (`world` true) or the object's own axes.
  void translate(const Vec3& delta, bool world = false);
  /// Turns by Euler degrees about the object's own axes (`world` false) or world axes.
  void rotate(const Vec3& eulerDegrees, bool world = false);
  /// Turns by `degrees` about `axis` (own axes unless `world`).
  void rotate(const Vec3& axis, float degrees, bool world = false);
  /// Turns so that forward points at `target` and up is as close to `worldUp` as possible.
  void lookAt(const Vec3& target, const Vec3& worldUp = kUp);

  // Hierarchy.
  Transform* parent() const { return parent_; }
  /// Reparents. With `keepWorldPose` the world position, rotation and (as far as possible)
  /// scale are unchanged. A null parent moves the object to the top level. Refuses cycles.
  void setParent(Transform* newParent, bool keepWorldPose = true);
  int childCount() const { return int(children_.size()); }
  Transform* child(int i) const { return children_.at(size_t(i)); }
  const std::vector<Transform*>& children() const { return children_; }
  /// The topmost ancestor (this when it has no parent).
  Transform* root();
  /// Child by name path "a/b/c" below this transform, or nullptr.
  Transform* find(std::string_view path) const;
  bool isChildOf(const Transform* other) const;
  int siblingIndex() const;
  /// Counts every change of parent anywhere (all scenes): who keeps something worked out from
  /// the tree's shape can tell it is still true.
  static uint64_t parentChanges() { return parentChanges_; }

 private:
  friend class SceneObject;
  friend class Scene;
  /// The local pose or the parent changed: this and everything below recompute their world
  /// pose when next asked. A stale object's subtree is stale already, so a run of changes to
  /// one object costs one walk down its tree.
  void changed();

  enum : uint8_t {
    kStaleMatrix = 1,
    kStaleRotation = 2,
    kStalePosition = 4,
    kStaleScale = 8,
    kStaleAll = 15
  };
  static inline uint64_t parentChanges_ = 0;
  SceneObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1.0f};
  // World pose kept from the last query; a set bit of stale_ means that part must be
  // recomputed. A part is only ever computed from the parent's kept part (the position from
  // the parent's matrix), so a clear bit below implies the parent's one is clear too.
  mutable Mat4 world_{1.0f};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable Vec3 worldPosition_{0.0f};
  mutable Vec3 worldScale_{1.0f};
  mutable uint8_t stale_ = kStaleAll;
};

// ============================================================================================
// [SECTION] Component
// ============================================================================================

/// Declares the registered type name of a component class. Put it first in the class body.
#define QV_COMPONENT(Type)                        \
 public:                                          \
  static constexpr const char* kTypeName = #Type; \
  const char* typeName() const override {         \
    return kTypeName;                             \
  }

/// Base of every component. The engine calls the hooks only while the component is enabled
/// and its object active in the hierarchy (the creation hook: once, when the object is first
/// active).
class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  virtual const char* typeName() const = 0;

  /// Added by the engine as the required companion of another component.
  bool autoAdded() const { return autoAdded_; }
  void clearAutoAdded() { autoAdded_ = false; }

  SceneObject* object() const { return owner_; }
  Transform& transform() const;
  Scene& scene() const;

  bool enabled() const { return enabled_; }
  /// Unique for the life of the process: a component made where a removed one was (the same
  /// address) still tells itself apart by this, so caches keyed by address can check it.
  uint64_t serial() const { return placed_; }
  /// Switches the component on or off; the enable/disable hooks run when the change makes it
  /// live or not live.
  void setEnabled(bool on);
  /// Enabled and its object active in the hierarchy.
  bool enabledAndActive() const;

  /// Lists the fields and callable methods (see reflect.h). Subclasses call their base first.
  virtual void describe(Describer& d);

  // ---- Hooks, in the order of a component's life --------------------------------------
  /// Once, when the object is first active (inside the instantiation for an active object).
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  /// Once, before the first physics step or frame update, whichever comes first.
  virtual void onStart() {}
  // The per-frame hooks below are skipped for components that do not override them: the base
  // versions mark the component the first time they run. An override must not call them.
  /// Every frame.
  virtual void onFrame() { unusedHooks_ |= kHookFrame; }
  /// After every component's onFrame, every frame (cameras follow what moved).
  virtual void onFrameEnd() { unusedHooks_ |= kHookFrameEnd; }
  /// Every physics step, before the physics world steps.
  virtual void onPhysicsStep() { unusedHooks_ |= kHookPhysicsStep; }
  /// During the immediate-mode GUI pass.
  virtual void onGuiPass() { unusedHooks_ |= kHookGuiPass; }
  virtual void onTriggerEntered(Collider* /*other*/) {}
  virtual void onCollisionBegan(const Collision& /*collision*/) {}
  /// When the component is removed (also when its object or scene goes).
  virtual void onRemove() {}

  // ---- Conveniences that forward to the object ----------------------------------------
  template <class T>
  T* get() const;

  // ---- Delayed self-calls (scheduler.h) ------------------------------------------------
  /// Runs the method registered as `method` after `delay` seconds of scaled game time.
  void callLater(const std::string& method, float delay);
  /// Runs it after `delay`, then every `period` seconds.
  void callEvery(const std::string& method, float delay, float period);
  /// Cancels pending calls of `method` (all of this component's when empty).
  void cancelCalls(const std::string& method = {});
  bool hasPendingCall(const std::string& method) const;

 private:
  friend class SceneObject;
  friend class Scene;
  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;    // onCreate ran
  bool live_ = false;       // onEnable ran and onDisable did not since
  bool started_ = false;    // onStart ran
  bool autoAdded_ = false;  // added as a required companion of another component
  enum : uint8_t { kHookFrame = 1, kHookFrameEnd = 2, kHookPhysicsStep = 4, kHookGuiPass = 8 };
  uint8_t unusedHooks_ = 0;  // hooks found not overridden
  uint8_t inHookLists_ = 0;  // which of the scene's per-hook lists hold this component
  // Rises with every component placed on an object: with the object's instance id it gives
  // the scene order (objects by creation, then components as listed on the object).
  uint64_t placed_ = 0;
  static inline uint64_t nextPlaced_ = 1;
};

/// `c` as a T, or nullptr. For component types the answer is worked out once per concrete type
/// (one dynamic_cast) and remembered, since per-frame code asks the same question of the same
/// types over and over. Main thread only, like everything that touches components.
template <class T>
T* componentAs(Component* c) {
  if constexpr (std::is_base_of_v<Component, T>) {
    static std::unordered_map<const std::type_info*, bool> known;  // by concrete type
    const Component& ref = *c;
    const std::type_info* type = &typeid(ref);
    auto it = known.find(type);
    if (it == known.end()) it = known.emplace(type, dynamic_cast<T*>(c) != nullptr).first;
    return it->second ? static_cast<T*>(c) : nullptr;
  } else {
    return dynamic_cast<T*>(c);
  }
}

// ============================================================================================
// [SECTION] SceneObject
// ============================================================================================

/// An object of the scene: name, tag, layer (0..31), activation, a transform, components.
class SceneObject : public Object {
 public:
  SceneObject(Scene* scene, std::string name);
  ~SceneObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool hasTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer & 31; }

  /// The object's own active flag.
  bool selfActive() const { return selfActive_; }
  /// Active itself and every ancestor active.
  bool activeInTree() const { return activeInTree_; }
  /// Sets the own flag; components below become live or not live with the change.
  void setActive(bool on);
  /// Loaders only: sets the own flag of an object still being built, with no hooks.
  void setActiveWhileBuilding(bool on) { selfActive_ = on; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }

  /// Kept when another scene loads (top-level objects only; children go with their root).
  bool persistent() const { return persistent_; }
  void setPersistent(bool on) { persistent_ = on; }
  /// Marked as never moving (scene key "static"): the renderer may merge the meshes of this
  /// object and everything below it with their neighbours. Set while loading; an object so
  /// marked that moves anyway is drawn correctly, only without the merging.
  bool selfStatic() const { return static_; }
  void setStatic(bool on) { static_ = on; }
  /// Marked static itself or below an object that is.
  bool staticInTree() const;
  /// A template held for copying: never updated, never found by scene lookups.
  bool isTemplate() const { return template_; }

  // ---- Components -----------------------------------------------------------------------
  /// Adds a component of type T (with the companions its registration requires).
  template <class T>
  T* add() {
    auto c = std::make_unique<T>();
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  /// Adds a component by registered type name; nullptr when the name is unknown.
  Component* add(std::string_view typeName);

  template <class T>
  T* get() const {
    for (auto& c : components_)
      if (!c->isRemoved())
        if (auto p = componentAs<T>(c.get())) return p;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getAll() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->isRemoved())
        if (auto p = componentAs<T>(c.get())) out.push_back(p);
    return out;
  }
  /// Component by registered type name (exact), or nullptr.
  Component* get(std::string_view typeName) const;
  /// First T on this object or below (depth first). Inactive objects are searched only when
  /// `includeInactive`.
  template <class T>
  T* findBelow(bool includeInactive = false) const {
    if (!includeInactive && !activeInTree_) return nullptr;
    if (auto p = get<T>()) return p;
    for (auto* t : transform_.children())
      if (auto p = t->object()->findBelow<T>(includeInactive)) return p;
    return nullptr;
  }
  template <class T>
  std::vector<T*> findAllBelow(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  /// First T on this object or above.
  template <class T>
  T* findAbove() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (auto p = t->object()->get<T>()) return p;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Named message to every component here and above with a handler of that name and
  /// argument types (see reflect.h). No handler is required. Returns how many ran.
  template <class... A>
  int notifyUpwards(const std::string& name, A... args);
  template <class... A>
  int notify(const std::string& name, A... args);

 private:
  friend class Scene;
  friend class Component;
  friend class Transform;
  void attach(std::unique_ptr<Component> c);
  void updateActiveInTree(bool parentActive);
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInTree_) return;
    for (auto& c : components_)
      if (!c->isRemoved())
        if (auto p = componentAs<T>(c.get())) out.push_back(p);
    for (auto* t : transform_.children()) t->object()->collectInChildren<T>(out, includeInactive);
  }

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool selfActive_ = true;
  bool activeInTree_ = true;
  bool persistent_ = false;
  bool static_ = false;
  bool template_ = false;
  bool building_ = false;  // being copied or loaded: no hooks until the tree is complete
  Transform transform_{this};
  std::vector<std::unique_ptr<Component>> components_;
};

inline Transform& Component::transform() const {
  return owner_->transform();
}
inline Scene& Component::scene() const {
  return owner_->scene();
}
template <class T>
T* Component::get() const {
  return owner_->get<T>();
}

}  // namespace qv
