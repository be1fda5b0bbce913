#pragma once
/// The objects of the loaded scene (plus persistent objects and held templates), lookups,
/// instantiation, deferred removal and the hook dispatch the main loop drives.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"

namespace qv {

class Engine;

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
  struct PendingRemoval {
    double due;
    Ref<SceneObject> object;
    Ref<Component> component;
  };
  std::vector<PendingRemoval> removals_;
  bool inBuild_ = false;
};

}  // namespace qv
