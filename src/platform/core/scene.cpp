/*
 * Owns the scene's objects and carries their components from creation through live play to
 * removal. refreshLive is the one gate through which a component goes live: it fills the by-type
 * live sets, the four hook lists and the queue that runPendingStarts and the dispatch functions
 * then work through. Removal has two phases: erasing runs the hooks and marks things removed, and
 * flushRemovals later frees the memory, once the hook lists have dropped their raw pointers.
 * Copies are built under a building mark that holds hooks back, until activateBuiltTree clears it
 * and wakes the whole tree.
 */
#include "platform/core/scene.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace qv {

Scene::~Scene() {
  // Tear down everything, templates included, running the removal hooks of what is live.
  std::vector<SceneObject*> tops;
  // Gather the top-level objects before erasing any: a removal hook may create objects, and
  // growing objects_ would break this loop. Children need no entry, since eraseNow takes the whole
  // subtree.
  for (auto& o : objects_)
    if (!o->isRemoved() && !o->transform().parent()) tops.push_back(o.get());
  for (SceneObject* o : tops) eraseNow(o);
  objects_.clear();
}

// ---- Creation ---------------------------------------------------------------------------------

void Scene::addObject(std::unique_ptr<SceneObject> obj) {
  objects_.push_back(std::move(obj));
}

SceneObject* Scene::createObject(std::string name, Transform* parent) {
  auto obj = std::make_unique<SceneObject>(this, std::move(name));
  SceneObject* raw = obj.get();
  addObject(std::move(obj));
  if (parent) {
    raw->transform_.parent_ = parent;
    // The link is written directly, so the change counter has to be raised here by hand, as
    // eraseNow does when it cuts a link.
    ++Transform::parentChanges_;
    parent->children_.push_back(&raw->transform_);
    raw->activeInTree_ = parent->object()->activeInTree();
    // Inheriting both marks keeps refreshLive from running hooks on components added below a
    // template or a half-built tree.
    raw->template_ = parent->object()->template_;
    raw->building_ = parent->object()->building_;
  }
  return raw;
}

SceneObject* Scene::createObjectInactive(std::string name, Transform* parent) {
  SceneObject* o = createObject(std::move(name), parent);
  // This mark, not the activation flag, holds the hooks back. Objects created below this one
  // inherit it, and activateBuiltTree clears it for the tree.
  o->building_ = true;
  return o;
}

void Scene::componentAttached(Component* c) {
  refreshLive(c);
}

// Brings a component in line with its current state: runs onCreate once, then switches it live or
// not live if that differs from before. Calling it again without a change does nothing, so it can
// follow any change of activation or enabling.
void Scene::refreshLive(Component* c) {
  SceneObject* go = c->owner_;
  if (!go || c->isRemoved() || go->template_ || go->building_ || go->isRemoved()) return;
  bool active = go->activeInTree_;
  if (active && !c->created_) {
    c->created_ = true;
    c->onCreate();
    // onCreate may have removed the component or its object, or changed activation, so both are
    // checked again before going live.
    if (c->isRemoved() || go->isRemoved()) return;
    active = go->activeInTree_;
  }
  bool shouldLive = active && c->enabled_;
  if (shouldLive && !c->live_) {
    setLive(c, true);
    // The lists hold a component at most once per hook: bit h of inHookLists_ says it is in list h
    // (hook 2 is bit value 4). A component disabled and enabled again before a cleanup still has
    // its entry and must not get a second one, or its hook would run twice per pass.
    for (int h = 0; h < 4; ++h)
      if (!(c->inHookLists_ & (1u << h)) && !(c->unusedHooks_ & (1u << h))) {
        c->inHookLists_ |= uint8_t(1u << h);
        hookLists_[h].push_back(c);
      }
    c->onEnable();
    // Disabling and enabling before the first start queues it twice; runPendingStarts skips the
    // second entry because started_ is set by then.
    if (!c->started_) pendingStart_.emplace_back(c);
  } else if (!shouldLive && c->live_) {
    // Only the by-type sets are updated at once. The hook list entry stays behind and is dropped
    // after a pass or by compactHookLists.
    setLive(c, false);
    c->onDisable();
  }
}

// ---- Live sets ---------------------------------------------------------------------------------

// Scene order: objects by creation (their ids rise with it), then components as placed.
bool Scene::beforeInScene(const Component* a, const Component* b) {
  uint64_t oa = a->owner_->instanceId(), ob = b->owner_->instanceId();
  return oa != ob ? oa < ob : a->placed_ < b->placed_;
}

int Scene::newLiveSlot() {
  // Numbers are shared by all scenes, one per type passed to Scene::live, so a scene may have
  // empty slots for types it was never asked about.
  static int next = 0;
  return next++;
}

// Sets the flag and updates the sorted by-type sets, but runs no hook; callers run onEnable or
// onDisable afterwards, so those hooks already see the new state.
void Scene::setLive(Component* c, bool live) {
  c->live_ = live;
  for (int slot : liveSetsOf(c)) {
    auto& items = liveSets_[size_t(slot)]->items;
    if (live) {
      // Mostly the newest object: at the end.
      if (items.empty() || beforeInScene(items.back(), c))
        items.push_back(c);
      else
        items.insert(std::lower_bound(items.begin(), items.end(), c, beforeInScene), c);
    } else {
      // The binary search needs the owner and placed_ to stay unchanged while the component is
      // live; otherwise the entry would be missed and left behind.
      auto it = std::lower_bound(items.begin(), items.end(), c, beforeInScene);
      if (it != items.end() && *it == c) items.erase(it);
    }
  }
}

// Membership depends only on the concrete type, so it is worked out at the first component of that
// type and cached until subscribe adds another set.
const std::vector<int>& Scene::liveSetsOf(const Component* c) {
  static const std::vector<int> none;
  if (liveSets_.empty()) return none;
  const Component& ref = *c;
  auto [it, added] = liveSetsByType_.try_emplace(std::type_index(typeid(ref)));
  if (added)
    for (size_t slot = 0; slot < liveSets_.size(); ++slot)
      if (liveSets_[slot] && liveSets_[slot]->matches(c)) it->second.push_back(int(slot));
  return it->second;
}

void Scene::subscribe(int slot, bool (*matches)(const Component*)) {
  // Asking for slot 5 first in an empty table makes six entries, with 0 to 4 null; liveSetsOf and
  // live() test for that.
  if (size_t(slot) >= liveSets_.size()) liveSets_.resize(size_t(slot) + 1);
  // The list is allocated on its own because a LiveSet keeps a pointer to its items, which must
  // stay put when liveSets_ grows.
  auto list = std::make_unique<LiveList>();
  list->matches = matches;
  // Walking objects and components in stored order yields scene order directly, which the binary
  // searches in setLive rely on.
  for (auto& o : objects_)
    for (auto& c : o->components_)
      if (c->live_ && matches(c.get())) list->items.push_back(c.get());
  liveSets_[size_t(slot)] = std::move(list);
  liveSetsByType_.clear();  // memberships are worked out again with the new set
}

namespace {
// Lists a parent before its children and leaves out removed subtrees. copyTree and
// activateBuiltTree depend on this order, as they read the parent's result while handling the
// child.
void collectTree(const SceneObject* root, std::vector<const SceneObject*>& out) {
  out.push_back(root);
  for (Transform* t : root->transform().children())
    if (!t->object()->isRemoved()) collectTree(t->object(), out);
}

/// Encodes references of copied fields: inside the original tree as an index into it, outside
/// as the object's instance id.
class CopyWriter final : public WriteContext {
 public:
  explicit CopyWriter(const std::map<const SceneObject*, int>& index) : index_(index) {}
  // In a tree of three objects, a reference to the second becomes {"$copy": 1}. A reference to an
  // outside object becomes {"$ext": id}, and its pointer is remembered so that the reader can
  // resolve the id without searching the scene.
  Json encodeObject(const SceneObject* obj) override {
    if (!obj) return nullptr;
    auto it = index_.find(obj);
    if (it != index_.end()) return Json{{"$copy", it->second}};
    externals_[obj->instanceId()] = const_cast<SceneObject*>(obj);
    return Json{{"$ext", obj->instanceId()}};
  }
  const std::map<const SceneObject*, int>& index_;
  std::map<uint64_t, SceneObject*> externals_;
};

// Turns the encoded references back into pointers: "$copy" indexes the copies, "$ext" looks up the
// outside objects noted by CopyWriter, and anything else gives null. It refers to both tables
// without owning them, so they must outlive it.
class CopyReader final : public ReadContext {
 public:
  CopyReader(const std::vector<SceneObject*>& copies, const std::map<uint64_t, SceneObject*>& ext)
      : copies_(copies), ext_(ext) {}
  SceneObject* resolveObject(const Json& v) override {
    if (v.is_null()) return nullptr;
    if (v.contains("$copy")) return copies_.at(v["$copy"].get<size_t>());
    if (v.contains("$ext")) {
      auto it = ext_.find(v["$ext"].get<uint64_t>());
      return it == ext_.end() ? nullptr : it->second;
    }
    return nullptr;
  }
  void defer(std::function<void()> fn) override { deferred_.push_back(std::move(fn)); }
  void runDeferred() {
    for (size_t i = 0; i < deferred_.size(); ++i) deferred_[i]();
    deferred_.clear();
  }
  const std::vector<SceneObject*>& copies_;
  const std::map<uint64_t, SceneObject*>& ext_;
  std::vector<std::function<void()>> deferred_;
};
}  // namespace

SceneObject* Scene::spawn(const SceneObject* original, Transform* parent) {
  if (!original) {
    logWarning("spawn: no original to copy");
    return nullptr;
  }
  return spawn(original, original->transform().localPosition(), original->transform().localRotation(),
               parent);
}

SceneObject* Scene::spawn(const SceneObject* original, const Vec3& position, const Quat& rotation,
                          Transform* parent) {
  if (!original || original->isRemoved()) {
    logWarning("spawn: no original to copy");
    return nullptr;
  }
  // The copy is built and posed before it is activated, so its creation hooks already see the
  // final position and rotation.
  SceneObject* root = copyTree(original, parent);
  if (parent) {
    root->transform_.setPosition(position);
    root->transform_.setRotation(rotation);
  } else {
    // Without a parent, local and world pose are the same, so the fields are written directly;
    // that calls for normalizing the rotation and calling changed() by hand.
    root->transform_.localPosition_ = position;
    root->transform_.localRotation_ = glm::normalize(rotation);
    root->transform_.changed();
  }
  activateBuiltTree(root);
  return root;
}

SceneObject* Scene::spawnStaged(const SceneObject* original, Transform* parent) {
  if (!original || original->isRemoved()) return nullptr;
  return copyTree(original, parent);
}

// Works in three passes: create all objects, create all components while encoding the source
// fields, then decode those fields. A reference may point to any object or component in the tree,
// so every target must exist before the first field is read.
SceneObject* Scene::copyTree(const SceneObject* original, Transform* parent) {
  std::vector<const SceneObject*> src;
  collectTree(original, src);
  std::map<const SceneObject*, int> index;
  for (size_t i = 0; i < src.size(); ++i) index[src[i]] = int(i);

  std::vector<SceneObject*> copies(src.size(), nullptr);
  for (size_t i = 0; i < src.size(); ++i) {
    const SceneObject* s = src[i];
    // Index 0 is the root and goes under the given parent. For the others the parent's copy
    // already exists, because src lists parents first.
    Transform* p = i == 0 ? parent : &copies[size_t(index.at(s->transform().parent()->object()))]->transform_;
    SceneObject* c = createObject(s->name(), p);
    c->building_ = true;
    // Taken from the new parent, not from the original: a copy of a template can enter play, while
    // a copy placed below a template is itself a template.
    c->template_ = p ? p->object()->template_ : false;
    c->tag_ = s->tag_;
    c->layer_ = s->layer_;
    c->static_ = s->static_;
    c->selfActive_ = s->selfActive_;
    c->transform_.localPosition_ = s->transform_.localPosition_;
    c->transform_.localRotation_ = s->transform_.localRotation_;
    c->transform_.localScale_ = s->transform_.localScale_;
    c->transform_.changed();
    copies[i] = c;
  }

  CopyWriter writer(index);
  struct Pending {
    Component* target;
    Json fields;
  };
  std::vector<Pending> pending;
  for (size_t i = 0; i < src.size(); ++i) {
    for (auto& sc : src[i]->components_) {
      if (sc->isRemoved()) continue;
      const Component& source = *sc;
      const ComponentType* type = TypeRegistry::instance().find(std::type_index(typeid(source)));
      // An unregistered type cannot be created, so that component is left out with a warning and
      // the rest of the tree is still copied.
      if (!type) {
        logWarning("spawn: component ", sc->typeName(), " of '", src[i]->name(),
                   "' is not registered; not copied");
        continue;
      }
      auto nc = type->create();
      nc->owner_ = copies[i];
      nc->autoAdded_ = sc->autoAdded_;
      // Fresh rising numbers, given in source order, keep the components of the copy in the same
      // order as on the original.
      nc->placed_ = Component::nextPlaced_++;
      Component* raw = nc.get();
      copies[i]->components_.push_back(std::move(nc));
      pending.push_back({raw, writeFields(*sc, writer)});
    }
  }
  CopyReader reader(copies, writer.externals_);
  for (auto& p : pending) readFields(*p.target, p.fields, reader, false);
  // Deferred work waits until the fields of all copied components have been read.
  reader.runDeferred();
  return copies[0];
}

void Scene::activateBuiltTree(SceneObject* root) {
  std::vector<const SceneObject*> tree;
  collectTree(root, tree);
  // A root without a parent counts as having an active one.
  bool parentActive = root->transform_.parent() ? root->transform_.parent()->object()->activeInTree_ : true;
  // Clear the building marks and settle activation top-down before any hook runs, so creation
  // hooks see the whole copy.
  for (const SceneObject* g : tree) {
    auto* o = const_cast<SceneObject*>(g);
    o->building_ = false;
    if (o->template_) continue;
    bool pa = o == root ? parentActive : o->transform_.parent()->object()->activeInTree_;
    // An inactive object switches off everything below it: with the root's selfActive_ false, a
    // child whose own flag is true still ends up inactive.
    o->activeInTree_ = pa && o->selfActive_;
  }
  for (const SceneObject* g : tree) {
    auto* o = const_cast<SceneObject*>(g);
    // Creation hooks may add components to this object, so the loop uses an index and reads the
    // size each time. Refreshing one that is already live has no effect.
    for (size_t i = 0; i < o->components_.size(); ++i) refreshLive(o->components_[i].get());
  }
}

// ---- Removal -----------------------------------------------------------------------------------

void Scene::remove(SceneObject* obj, float delay) {
  if (!obj || obj->isRemoved()) return;
  // With no delay the due time is minus infinity, so the next flush takes it whatever the clock
  // says. A delay of 2 at game time 10 is due at 12, and goes at the first flush whose time has
  // reached that.
  double due = delay > 0 ? engine_->clocks().gameTime + delay : -std::numeric_limits<double>::infinity();
  removals_.push_back({due, obj, nullptr});
}

void Scene::remove(Component* c, float delay) {
  if (!c || c->isRemoved()) return;
  double due = delay > 0 ? engine_->clocks().gameTime + delay : -std::numeric_limits<double>::infinity();
  removals_.push_back({due, nullptr, c});
}

void Scene::removeNow(SceneObject* obj) {
  if (obj && !obj->isRemoved()) eraseNow(obj);
}

void Scene::eraseNow(SceneObject* obj) {
  std::vector<const SceneObject*> tree;
  collectTree(obj, tree);
  // Hooks first, while the whole tree still exists; then clear every handle.
  for (const SceneObject* g : tree)
    for (auto& c : g->components_)
      if (c->live_ && !c->isRemoved()) {
        setLive(c.get(), false);
        c->onDisable();
      }
  // onRemove pairs with onCreate, so a disabled component gets it too, while one that was never
  // created does not. It starts only after the whole tree has been through onDisable.
  for (const SceneObject* g : tree)
    for (auto& c : g->components_)
      if (c->created_ && !c->isRemoved()) c->onRemove();
  for (const SceneObject* g : tree) {
    auto* o = const_cast<SceneObject*>(g);
    // Marking does not free anything: the hook lists may still point to these components until
    // flushRemovals clears them out.
    for (auto& c : o->components_) c->markRemoved();
    o->markRemoved();
  }
  erased_ = true;
  // Only the top of the tree is unlinked from its parent; links inside the subtree can stay, as
  // all of it goes together.
  if (Transform* p = obj->transform_.parent_) {
    auto& sib = p->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &obj->transform_), sib.end());
    obj->transform_.parent_ = nullptr;
    ++Transform::parentChanges_;
    obj->transform_.changed();
  }
}

// Follows the hook order of eraseNow for a single component; its object stays, and the memory is
// freed at the next flush.
void Scene::eraseComponentNow(Component* c) {
  if (c->isRemoved()) return;
  if (c->live_) {
    setLive(c, false);
    c->onDisable();
  }
  if (c->created_) c->onRemove();
  c->markRemoved();
  erased_ = true;
}

void Scene::flushRemovals(double gameTime) {
  // A removal hook may queue more removals; take rounds until nothing due is left.
  for (int round = 0; round < 16; ++round) {
    std::vector<PendingRemoval> due;
    std::vector<PendingRemoval> later;
    for (auto& r : removals_) (r.due <= gameTime ? due : later).push_back(r);
    // The queue is replaced before any hook runs, so removals queued by hooks land in removals_
    // and are seen in the next round.
    removals_ = std::move(later);
    if (due.empty()) break;
    for (auto& r : due) {
      // The handle gives null if the object has gone in the meantime, for example along with its
      // parent earlier in this round.
      if (SceneObject* o = r.object.get()) eraseNow(o);
      if (Component* c = r.component.get()) eraseComponentNow(c);
    }
  }
  // Free what was removed; the hook lists let go of it first.
  compactHookLists();
  // erased_ is also set by removals made outside this function, such as removeNow, so their memory
  // is freed here too.
  if (!erased_) return;
  erased_ = false;
  for (auto& o : objects_) {
    if (o->isRemoved()) continue;
    auto& comps = o->components_;
    comps.erase(std::remove_if(comps.begin(), comps.end(), [](auto& c) { return c->isRemoved(); }),
                comps.end());
  }
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return o->isRemoved(); }),
                 objects_.end());
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), [](auto& r) { return !r; }),
                      pendingStart_.end());
}

void Scene::clearForLoad() {
  std::vector<SceneObject*> tops;
  // Only the flags of the top-level object count: a persistent child below an ordinary root is
  // removed with it.
  for (auto& o : objects_)
    if (!o->isRemoved() && !o->transform_.parent_ && !o->persistent_ && !o->template_)
      tops.push_back(o.get());
  for (SceneObject* o : tops) eraseNow(o);
  removals_.clear();
  // The queue was just emptied, so this call is there to compact the hook lists and free the
  // erased objects.
  flushRemovals(-std::numeric_limits<double>::infinity());
}

void Scene::holdAsTemplate(SceneObject* root) {
  std::vector<const SceneObject*> tree;
  collectTree(root, tree);
  // A live object taken out of play stops first: its components are disabled (and leave the
  // physics world, the audio mix, ...) before they are marked as template.
  for (const SceneObject* g : tree)
    for (auto& c : g->components_)
      if (c->live_ && !c->isRemoved()) {
        setLive(c.get(), false);
        c->onDisable();
      }
  // From here on refreshLive returns early for these objects, which is why their live components
  // had to be stopped by hand above.
  for (const SceneObject* g : tree) const_cast<SceneObject*>(g)->template_ = true;
  // Detached, the template no longer goes when its former parent is erased, and clearForLoad skips
  // it as a top-level template.
  if (root->transform_.parent_) root->transform_.setParent(nullptr, false);
}

// ---- Lookups -----------------------------------------------------------------------------------

SceneObject* Scene::findImpl(std::string_view nameOrPath, bool includeInactive) const {
  auto usable = [&](const SceneObject* o) {
    return !o->isRemoved() && !o->template_ && (includeInactive || o->activeInTree_);
  };
  std::string_view path = nameOrPath;
  if (!path.empty() && path[0] == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  if (slash == std::string_view::npos) {
    for (auto& o : objects_)
      if (usable(o.get()) && o->name_ == path) return o.get();
    return nullptr;
  }
  std::string_view rootName = path.substr(0, slash);
  std::string_view rest = path.substr(slash + 1);
  for (auto& o : objects_) {
    // An inactive root is not ruled out here; the activation test falls on the object found at the
    // end of the path.
    if (o->transform_.parent_ || o->isRemoved() || o->template_ || o->name_ != rootName) continue;
    if (Transform* t = o->transform_.find(rest))
      if (usable(t->object())) return t->object();
  }
  return nullptr;
}

SceneObject* Scene::find(std::string_view nameOrPath) const {
  return findImpl(nameOrPath, false);
}
SceneObject* Scene::findIncludingInactive(std::string_view nameOrPath) const {
  return findImpl(nameOrPath, true);
}

SceneObject* Scene::firstTagged(std::string_view tag) const {
  for (auto& o : objects_)
    if (!o->isRemoved() && !o->template_ && o->activeInTree_ && o->tag_ == tag) return o.get();
  return nullptr;
}

// The result is a snapshot: later changes do not show in it, and its pointers must not be kept
// past a flush that frees the objects.
std::vector<SceneObject*> Scene::allTagged(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (!o->isRemoved() && !o->template_ && o->activeInTree_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

std::vector<SceneObject*> Scene::roots() const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (!o->isRemoved() && !o->template_ && !o->transform_.parent_) out.push_back(o.get());
  return out;
}

std::vector<SceneObject*> Scene::allObjects() const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (!o->isRemoved() && !o->template_) out.push_back(o.get());
  return out;
}

size_t Scene::objectCount() const {
  size_t n = 0;
  for (auto& o : objects_)
    if (!o->isRemoved() && !o->template_) ++n;
  return n;
}

// ---- Dispatch ----------------------------------------------------------------------------------

void Scene::runPendingStarts() {
  // Starts may add components (and so more starts): take rounds.
  while (!pendingStart_.empty()) {
    // Taking the batch out lets onStart queue more starts without disturbing this loop; the
    // clear() puts the moved-from vector into a known empty state.
    auto batch = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& r : batch) {
      Component* c = r.get();
      // A component disabled before its start is dropped here, and refreshLive queues it again
      // when it next goes live.
      if (!c || c->started_ || !c->live_) continue;
      // Set before the call, so a component that disables and enables itself in onStart is not
      // queued again.
      c->started_ = true;
      c->onStart();
    }
  }
}

// Hook list slots follow the bits of Component::kHook*.
template <int Hook, class Call>
void Scene::dispatchHook(Call&& call) {
  auto& list = hookLists_[Hook];
  static constexpr uint8_t bit = uint8_t(1u << Hook);
  bool stale = false;
  // Index loop over the entries present when the pass began: hooks may make more live.
  size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c->live_ || (c->unusedHooks_ & bit)) {
      stale = true;
      continue;
    }
    // Live but not yet started: the entry stays, and its hook is called once runPendingStarts has
    // run onStart.
    if (!c->started_) continue;
    call(c);
    // The call itself may set this bit, which shows that the component does not use the hook; it
    // is then dropped after this pass and not listed again.
    if (c->unusedHooks_ & bit) stale = true;
  }
  if (stale) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](Component* c) {
                                if (c->live_ && !(c->unusedHooks_ & bit)) return false;
                                // Clearing the bit together with the entry lets refreshLive list
                                // the component again when it next goes live.
                                c->inHookLists_ &= uint8_t(~bit);
                                return true;
                              }),
               list.end());
  }
}

// Must run before components are freed, since the lists hold raw pointers. Unlike the cleanup in
// dispatchHook it covers all four lists, including those whose pass did not run this frame.
void Scene::compactHookLists() {
  for (int h = 0; h < 4; ++h) {
    const uint8_t bit = uint8_t(1u << h);
    auto& list = hookLists_[h];
    list.erase(std::remove_if(list.begin(), list.end(),
                              [bit](Component* c) {
                                if (c->live_ && !c->isRemoved() && !(c->unusedHooks_ & bit)) return false;
                                c->inHookLists_ &= uint8_t(~bit);
                                return true;
                              }),
               list.end());
  }
}

void Scene::dispatchFrame() {
  dispatchHook<0>([](Component* c) { c->onFrame(); });
}
void Scene::dispatchFrameEnd() {
  dispatchHook<1>([](Component* c) { c->onFrameEnd(); });
}
void Scene::dispatchPhysicsStep() {
  dispatchHook<2>([](Component* c) { c->onPhysicsStep(); });
}
void Scene::dispatchGuiPass() {
  // Slot 3 is the last one: a fifth hook needs a larger hookLists_ and higher loop limits in
  // refreshLive and compactHookLists.
  dispatchHook<3>([](Component* c) { c->onGuiPass(); });
}

}  // namespace qv
