#pragma once
// A headless engine with the physics world and helpers that build small scenes in code.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"

namespace qv::testing {

class PhysicsFixture {
 public:
  PhysicsFixture() : engine_(config()) {
    registerPhysicsTypes();
    world_ = engine_.addModule<PhysicsWorld>();
  }
  static EngineConfig config() {
    EngineConfig c;
    c.headless = true;
    c.fixedFrameTime = 0.02f;  // one physics step per frame
    return c;
  }

  Engine& engine() { return engine_; }
  PhysicsWorld& world() { return *world_; }
  Scene& scene() { return engine_.scene(); }

  SceneObject* object(const std::string& name, const Vec3& position, int layer = 0) {
    SceneObject* go = scene().createObject(name);
    go->transform().setPosition(position);
    go->setLayer(layer);
    return go;
  }
  BoxCollider* box(const std::string& name, const Vec3& position, const Vec3& size, int layer = 0,
                   bool trigger = false) {
    auto* c = object(name, position, layer)->add<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return c;
  }
  /// A dynamic body: a sphere with a rigid body, gravity off unless asked.
  RigidBody* ball(const std::string& name, const Vec3& position, float radius, bool gravity = false) {
    SceneObject* go = object(name, position);
    go->add<SphereCollider>()->radius = radius;
    auto* rb = go->add<RigidBody>();
    rb->hasGravity = gravity;
    return rb;
  }

 private:
  Engine engine_;
  PhysicsWorld* world_;
};

}  // namespace qv::testing
