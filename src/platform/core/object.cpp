/*
 * Keeps the object tree's poses, activity and components in step. Local pose values are the stored
 * truth; world values are computed on demand from the parents and kept until changed() marks them
 * stale down the subtree. World setters convert back to local values, so they read the parent's
 * pose first. Activity flows down the same tree, and the scene is told whenever a component's live
 * state may have changed. Delayed calls are handed to the engine's scheduler.
 */
#include "platform/core/object.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"

namespace qv {

// ---- Transform --------------------------------------------------------------------------------

void Transform::changed() {
  // Computing a world part also refreshes one in the parent, so a fully stale transform has only
  // fully stale descendants and the walk can end here. A getter that skipped the parent's cache
  // would break this.
  if (stale_ == kStaleAll) return;
  stale_ = kStaleAll;
  for (Transform* c : children_) c->changed();
}

// The kept parts are computed as a fresh composition of the parents' poses would be. The
// local matrix translate(p) * rotate(q) * scale(s) is written out: its columns are the
// rotation's scaled by s and then p, the very values the three products give (the products
// only add zeros and multiply by one).
const Mat4& Transform::worldMatrix() const {
  if (stale_ & kStaleMatrix) {
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    Mat4 local(Vec4(r[0] * localScale_.x, 0.0f), Vec4(r[1] * localScale_.y, 0.0f),
               Vec4(r[2] * localScale_.z, 0.0f), Vec4(localPosition_, 1.0f));
    // Recurses upward only as far as the first ancestor whose matrix is still fresh.
    world_ = parent_ ? parent_->worldMatrix() * local : local;
    stale_ &= uint8_t(~kStaleMatrix);
  }
  return world_;
}

Mat4 Transform::worldToLocal() const {
  return glm::inverse(worldMatrix());
}

Vec3 Transform::position() const {
  if (stale_ & kStalePosition) {
    // Needs the parent's matrix but not this one's, so a leaf asked only for its position never
    // builds its own.
    worldPosition_ = parent_ ? Vec3(parent_->worldMatrix() * Vec4(localPosition_, 1.0f)) : localPosition_;
    stale_ &= uint8_t(~kStalePosition);
  }
  return worldPosition_;
}

Quat Transform::rotation() const {
  if (stale_ & kStaleRotation) {
    // Renormalised at each level so rounding does not build up down a deep chain.
    worldRotation_ = parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
    stale_ &= uint8_t(~kStaleRotation);
  }
  return worldRotation_;
}

Vec3 Transform::worldScale() const {
  if (stale_ & kStaleScale) {
    // A per-axis product: under a rotated parent with uneven scale, the matrix also holds shear
    // that this value does not show.
    worldScale_ = parent_ ? parent_->worldScale() * localScale_ : localScale_;
    stale_ &= uint8_t(~kStaleScale);
  }
  return worldScale_;
}

void Transform::setPosition(const Vec3& p) {
  // Needs an invertible parent matrix, so no ancestor may have a zero scale.
  localPosition_ = parent_ ? Vec3(parent_->worldToLocal() * Vec4(p, 1.0f)) : p;
  changed();
}

void Transform::setRotation(const Quat& q) {
  // Solves parent * local = q. With the parent at yaw 30 and q at yaw 90, the local yaw becomes
  // 60.
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
  changed();
}

Vec3 Transform::toWorldPoint(const Vec3& p) const {
  return Vec3(localToWorld() * Vec4(p, 1.0f));
}
Vec3 Transform::toLocalPoint(const Vec3& p) const {
  return Vec3(worldToLocal() * Vec4(p, 1.0f));
}

void Transform::translate(const Vec3& delta, bool world) {
  // A local delta is turned but not scaled: (0, 0, 1) moves one world unit even at scale 2.
  setPosition(position() + (world ? delta : rotation() * delta));
}

void Transform::rotate(const Vec3& eulerDegrees, bool world) {
  Quat q = quatFromEuler(eulerDegrees);
  // A world turn multiplies on the left of the world rotation, a local one on the right of the
  // local rotation, which needs no parent.
  if (world)
    setRotation(q * rotation());
  else
    setLocalRotation(localRotation_ * q);
}

void Transform::rotate(const Vec3& axis, float degrees, bool world) {
  Quat q = angleAxis(degrees, axis);
  if (world)
    setRotation(q * rotation());
  else
    setLocalRotation(localRotation_ * q);
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 d = target - position();
  if (glm::length(d) < 1e-9f) return;
  setRotation(lookRotation(d, worldUp));
}

bool Transform::isChildOf(const Transform* other) const {
  // Starts at this transform, so it counts as its own child; setParent relies on that to refuse an
  // object as its own parent.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// Walks one name at a time from this transform; an empty path gives the transform itself. Among
// siblings with the same name, the first one not removed wins.
Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    if (part == ".")
      next = cur;
    else
      for (Transform* c : cur->children_)
        if (c->owner_->name() == part && !c->owner_->isRemoved()) {
          next = c;
          break;
        }
    if (!next) return nullptr;
    cur = next;
    // Without this stop, npos + 1 would wrap to 0, remove nothing and search for the last name
    // again.
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  for (size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i] == this) return int(i);
  return 0;
}

void Transform::setParent(Transform* newParent, bool keepWorldPose) {
  if (newParent == parent_) return;
  if (newParent && newParent->isChildOf(this)) {
    logWarning("setParent: '", owner_->name(), "' cannot become a child of its own descendant '",
               newParent->owner_->name(), "'");
    return;
  }
  // Read before relinking, since afterwards these would be computed from the new parent.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = worldScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = newParent;
  ++parentChanges_;
  if (parent_) parent_->children_.push_back(this);
  changed();
  if (keepWorldPose) {
    setPosition(wp);
    setRotation(wr);
    // World scale 2 under a parent of scale 4 gives local 0.5. An axis where the parent's scale is
    // 0 takes the world value undivided.
    Vec3 ps = parent_ ? parent_->worldScale() : Vec3(1.0f);
    setLocalScale(
        Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z));
  }
  // Done last, so components refreshed by the move see the final parent and pose.
  owner_->updateActiveInTree(parent_ ? parent_->owner_->activeInTree() : true);
}

// ---- Component ---------------------------------------------------------------------------------

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Before it is attached, a component just records the flag.
  if (owner_) owner_->scene().refreshLive(this);
}

bool Component::enabledAndActive() const {
  return enabled_ && owner_ && owner_->activeInTree() && !isRemoved();
}

void Component::describe(Describer& d) {
  d.field("enabled", enabled_);
}

void Component::callLater(const std::string& method, float delay) {
  // The engine is reached through the owner, so the component must already be attached.
  Engine& e = owner_->scene().engine();
  e.scheduler().callLater(this, method, delay, e.clocks().gameTime);
}
void Component::callEvery(const std::string& method, float delay, float period) {
  Engine& e = owner_->scene().engine();
  e.scheduler().callEvery(this, method, delay, period, e.clocks().gameTime);
}
void Component::cancelCalls(const std::string& method) {
  owner_->scene().engine().scheduler().cancel(this, method);
}
bool Component::hasPendingCall(const std::string& method) const {
  return owner_->scene().engine().scheduler().isPending(this, method);
}

// ---- SceneObject --------------------------------------------------------------------------------

SceneObject::SceneObject(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) {}

SceneObject::~SceneObject() {
  // Marked first, so component destructors that ask see the owner as removed. Clearing the list
  // here destroys them while the object's other members still exist.
  markRemoved();
  components_.clear();
}

bool SceneObject::staticInTree() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (t->object()->static_) return true;
  return false;
}

void SceneObject::setActive(bool on) {
  if (selfActive_ == on) return;
  selfActive_ = on;
  updateActiveInTree(transform_.parent() ? transform_.parent()->object()->activeInTree() : true);
}

void SceneObject::updateActiveInTree(bool parentActive) {
  bool now = parentActive && selfActive_;
  // Children depend only on this combined flag, so if it stays the same the whole subtree does
  // too.
  if (now == activeInTree_) return;
  // Set before the refreshes, so enabledAndActive() already answers with the new state.
  activeInTree_ = now;
  // Own components first, then children: a parent is set up before what hangs below it.
  for (size_t i = 0; i < components_.size(); ++i) scene_->refreshLive(components_[i].get());
  // A copy, so reparenting during a refresh cannot upset the loop. Components are walked by index
  // because that list may grow meanwhile.
  auto kids = transform_.children();
  for (Transform* t : kids) t->object()->updateActiveInTree(now);
}

void SceneObject::attach(std::unique_ptr<Component> c) {
  // Required companions come first, so they exist when this component is set up.
  const Component& added = *c;
  // Looks up the dynamic type; an unregistered type simply gets no companions.
  if (const ComponentType* type = TypeRegistry::instance().find(std::type_index(typeid(added)))) {
    // add() comes back through attach(), so companions bring in their own companions first. One
    // already present is not added twice.
    for (auto& [present, addName] : type->needs)
      if (!present(*this))
        if (Component* added = add(addName)) added->autoAdded_ = true;
  }
  c->owner_ = this;
  // Taken after the companions have theirs: if they got 7, this one gets 8.
  c->placed_ = Component::nextPlaced_++;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  // The scene hears last, once the component has its owner and is in the list.
  scene_->componentAttached(raw);
}

Component* SceneObject::add(std::string_view typeName) {
  const ComponentType* type = TypeRegistry::instance().find(typeName);
  if (!type) {
    logWarning("add: no component type named '", typeName, "' on '", name_, "'");
    return nullptr;
  }
  auto c = type->create();
  Component* raw = c.get();
  attach(std::move(c));
  return raw;
}

Component* SceneObject::get(std::string_view typeName) const {
  // Removed components count as absent, so a replacement of the same type is found instead. The
  // name must match exactly.
  for (auto& c : components_)
    if (!c->isRemoved() && typeName == c->typeName()) return c.get();
  return nullptr;
}

}  // namespace qv
