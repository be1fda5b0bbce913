#pragma once
/// The objects of the loaded scene (plus persistent objects and held templates), lookups,
/// instantiation, deferred removal and the hook dispatch the main loop drives.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"

namespace qv {

class Engine;

/// A read-only view of the scene's live components of type T (see Scene::live), in scene
/// order: objects in creation order, then components in the order they sit on the object.
template <class T>
class LiveSet {
 public:
  explicit LiveSet(const std::vector<Component*>& items) : items_(&items) {}
  size_t size() const { return items_->size(); }
  bool empty() const { return items_->empty(); }
  T* operator[](size_t i) const { return static_cast<T*>((*items_)[i]); }
  class iterator {
   public:
    explicit iterator(std::vector<Component*>::const_iterator it) : it_(it) {}
    T* operator*() const { return static_cast<T*>(*it_); }
    iterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator==(const iterator& o) const { return it_ == o.it_; }

   private:
    std::vector<Component*>::const_iterator it_;
  };
  iterator begin() const { return iterator(items_->begin()); }
  iterator end() const { return iterator(items_->end()); }

 private:
  const std::vector<Component*>* items_;
};

class Scene {
 public:
  explicit Scene(Engine* engine) : engine_(engine) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return *engine_; }
  /// Build index of the loaded scene file (-1 for a scene made in code).
  int buildIndex() const { return buildIndex_; }
  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  void setIdentity(int buildIndex, std::string name, std::string path) {
    buildIndex_ = buildIndex;
    name_ = std::move(name);
    path_ = std::move(path);
  }

  // ---- Creation ---------------------------------------------------------------------------
  /// A new empty, active, top-level object. Hooks of components added later run as they are
  /// added.
  SceneObject* createObject(std::string name, Transform* parent = nullptr);
  /// Creates an object that starts inactive (used by loaders while building a tree).
  SceneObject* createObjectInactive(std::string name, Transform* parent = nullptr);
  /// Copies `original` and its subtree at `position`/`rotation` (world). References from the
  /// copied components to objects and components inside the original tree point into the copy;
  /// others are kept. The copy is active when the original is active itself; creation hooks of
  /// an active copy run before this returns. Returns nullptr for a null original.
  SceneObject* spawn(const SceneObject* original, const Vec3& position, const Quat& rotation,
                     Transform* parent = nullptr);
  /// Copy keeping the original's local pose.
  SceneObject* spawn(const SceneObject* original, Transform* parent = nullptr);
  /// Loaders only: a copy whose hooks wait for activateBuiltTree.
  SceneObject* spawnStaged(const SceneObject* original, Transform* parent);

  /// Moves a freshly built tree into the live set, running creation hooks where active.
  /// Loaders build with `createObjectInactive`-style staging, then call this once.
  void activateBuiltTree(SceneObject* root);

  // ---- Removal ----------------------------------------------------------------------------
  /// Removes an object (and its subtree) at the end of this frame, or after `delay` seconds of
  /// scaled game time.
  void remove(SceneObject* obj, float delay = 0.0f);
  void remove(Component* c, float delay = 0.0f);
  /// Removes immediately (tests, scene unload). Prefer remove().
  void removeNow(SceneObject* obj);

  // ---- Lookups (live objects only; templates are never found) --------------------------------
  /// First active object with this name, or a "/"-separated path from a top-level object.
  SceneObject* find(std::string_view nameOrPath) const;
  /// Like find, also among inactive objects.
  SceneObject* findIncludingInactive(std::string_view nameOrPath) const;
  SceneObject* firstTagged(std::string_view tag) const;
  std::vector<SceneObject*> allTagged(std::string_view tag) const;
  /// First component of type T on an active object.
  template <class T>
  T* first(bool includeInactive = false) const {
    for (auto& o : objects_) {
      if (o->isRemoved() || o->template_ || (!includeInactive && !o->activeInTree())) continue;
      if (auto c = o->get<T>()) return c;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> all(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& o : objects_) {
      if (o->isRemoved() || o->template_ || (!includeInactive && !o->activeInTree())) continue;
      for (auto c : o->getAll<T>()) out.push_back(c);
    }
    return out;
  }
  /// The live components of type T (and its subclasses): enabled, on an active object, past
  /// their creation hook, not templates. The scene keeps the set as components are enabled,
  /// disabled, added and removed and objects change activation, so per-frame systems read it
  /// instead of searching the scene; the first call for a type builds it, later ones cost a
  /// lookup. The order is that of all<T>(). Run no game code while walking it: a hook that
  /// enables or removes something changes it.
  template <class T>
  LiveSet<T> live() {
    static const int slot = newLiveSlot();
    if (size_t(slot) >= liveSets_.size() || !liveSets_[size_t(slot)]) subscribe(slot, &matches<T>);
    return LiveSet<T>(liveSets_[size_t(slot)]->items);
  }
  /// Top-level live objects, in creation order.
  std::vector<SceneObject*> roots() const;
  /// Every object (including inactive, excluding templates and removed ones).
  std::vector<SceneObject*> allObjects() const;
  size_t objectCount() const;

  // ---- Templates ----------------------------------------------------------------------------
  /// Holds `root` as a template: it and its subtree are taken out of play (never updated or
  /// found) and kept for copying across scene loads.
  void holdAsTemplate(SceneObject* root);

  // ---- Dispatch (the main loop calls these) ---------------------------------------------------
  void runPendingStarts();
  void dispatchPhysicsStep();
  void dispatchFrame();
  void dispatchFrameEnd();
  void dispatchGuiPass();
  /// Removes what is due: queued removals of this frame and delayed ones whose time came.
  void flushRemovals(double gameTime);
  /// Removes every object not marked persistent (and not a template).
  void clearForLoad();

 private:
  friend class SceneObject;
  friend class Component;
  void addObject(std::unique_ptr<SceneObject> obj);
  void componentAttached(Component* c);
  void activationChanged(SceneObject* obj);
  void refreshLive(Component* c);
  void eraseNow(SceneObject* obj);
  void eraseComponentNow(Component* c);
  template <int Hook, class Call>
  void dispatchHook(Call&& call);
  void setLive(Component* c, bool live);
  static bool beforeInScene(const Component* a, const Component* b);
  template <class T>
  static bool matches(const Component* c) {
    return dynamic_cast<const T*>(c) != nullptr;
  }
  static int newLiveSlot();
  void subscribe(int slot, bool (*matches)(const Component*));
  const std::vector<int>& liveSetsOf(const Component* c);
  void compactHookLists();
  SceneObject* copyTree(const SceneObject* original, Transform* parent);
  SceneObject* findImpl(std::string_view nameOrPath, bool includeInactive) const;

  Engine* engine_;
  int buildIndex_ = -1;
  std::string name_;
  std::string path_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<Ref<Component>> pendingStart_;
  // Live components per frame hook (update, late update, fixed update, GUI), in the order they
  // became live. Entries that stop being live, or turn out not to use the hook, are dropped
  // after a pass or at the end of the frame, before anything is freed.
  std::vector<Component*> hookLists_[4];
  // Live components by type, for the types some system asked for (indexed by a slot per C++
  // type), and which of those sets each concrete component type belongs to.
  struct LiveList {
    bool (*matches)(const Component*);
    std::vector<Component*> items;  // scene order
  };
  std::vector<std::unique_ptr<LiveList>> liveSets_;
  std::unordered_map<std::type_index, std::vector<int>> liveSetsByType_;
  struct PendingRemoval {
    double due;
    Ref<SceneObject> object;
    Ref<Component> component;
  };
  std::vector<PendingRemoval> removals_;
  bool erased_ = false;  // something was removed since the last flush freed what was
  bool inBuild_ = false;
};

}  // namespace qv
