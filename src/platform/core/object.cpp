#include "platform/core/object.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"

namespace qv {

// ---- Transform --------------------------------------------------------------------------------

Mat4 Transform::localToWorld() const {
  Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
               glm::scale(Mat4(1.0f), localScale_);
  return parent_ ? parent_->localToWorld() * local : local;
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  return Vec3(parent_->localToWorld() * Vec4(localPosition_, 1.0f));
}

Quat Transform::rotation() const {
  return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Transform::setPosition(const Vec3& p) {
  localPosition_ = parent_ ? Vec3(parent_->worldToLocal() * Vec4(p, 1.0f)) : p;
}

void Transform::setRotation(const Quat& q) {
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
}

Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1.0f)); }
Vec3 Transform::inverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1.0f)); }

void Transform::translate(const Vec3& delta, bool world) {
  setPosition(position() + (world ? delta : rotation() * delta));
}

void Transform::rotate(const Vec3& eulerDegrees, bool world) {
  Quat q = quatFromEuler(eulerDegrees);
  if (world)
    setRotation(q * rotation());
  else
    localRotation_ = glm::normalize(localRotation_ * q);
}

void Transform::rotate(const Vec3& axis, float degrees, bool world) {
  Quat q = angleAxis(degrees, axis);
  if (world)
    setRotation(q * rotation());
  else
    localRotation_ = glm::normalize(localRotation_ * q);
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 d = target - position();
  if (glm::length(d) < 1e-9f) return;
  setRotation(lookRotation(d, worldUp));
}

bool Transform::isChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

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
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorldPose) {
    setPosition(wp);
    setRotation(wr);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
    localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z);
  }
  owner_->updateActiveInHierarchy(parent_ ? parent_->owner_->activeInHierarchy() : true);
}

// ---- Component ---------------------------------------------------------------------------------

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (owner_) owner_->scene().refreshLive(this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_ && owner_->activeInHierarchy() && !isRemoved();
}

void Component::describe(Describer& d) { d.field("enabled", enabled_); }

void Component::invoke(const std::string& method, float delay) {
  Engine& e = owner_->scene().engine();
  e.scheduler().invoke(this, method, delay, e.time().time);
}
void Component::invokeRepeating(const std::string& method, float delay, float period) {
  Engine& e = owner_->scene().engine();
  e.scheduler().invokeRepeating(this, method, delay, period, e.time().time);
}
void Component::cancelInvoke(const std::string& method) { owner_->scene().engine().scheduler().cancel(this, method); }
bool Component::isInvoking(const std::string& method) const {
  return owner_->scene().engine().scheduler().isPending(this, method);
}

// ---- GameObject --------------------------------------------------------------------------------

GameObject::GameObject(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) {}

GameObject::~GameObject() {
  markRemoved();
  components_.clear();
}

void GameObject::setActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  updateActiveInHierarchy(transform_.parent() ? transform_.parent()->gameObject()->activeInHierarchy() : true);
}

void GameObject::updateActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Own components first, then children: a parent is set up before what hangs below it.
  for (size_t i = 0; i < components_.size(); ++i) scene_->refreshLive(components_[i].get());
  auto kids = transform_.children();
  for (Transform* t : kids) t->gameObject()->updateActiveInHierarchy(now);
}

void GameObject::attach(std::unique_ptr<Component> c) {
  // Required companions come first, so they exist when this component is set up.
  const Component& added = *c;
  if (const ComponentType* type = TypeRegistry::instance().find(std::type_index(typeid(added)))) {
    for (auto& [present, addName] : type->needs)
      if (!present(*this))
        if (Component* added = addComponent(addName)) added->autoAdded_ = true;
  }
  c->owner_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  scene_->componentAttached(raw);
}

Component* GameObject::addComponent(std::string_view typeName) {
  const ComponentType* type = TypeRegistry::instance().find(typeName);
  if (!type) {
    logWarning("addComponent: no component type named '", typeName, "' on '", name_, "'");
    return nullptr;
  }
  auto c = type->create();
  Component* raw = c.get();
  attach(std::move(c));
  return raw;
}

Component* GameObject::getComponent(std::string_view typeName) const {
  for (auto& c : components_)
    if (!c->isRemoved() && typeName == c->typeName()) return c.get();
  return nullptr;
}

}  // namespace qv
