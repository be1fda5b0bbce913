/*
 * Enters the physics components in the shared TypeRegistry and makes CharacterMotor require
 * CharacterController, so its object needs both.
 */
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"

namespace qv {

void registerPhysicsTypes() {
  auto& r = TypeRegistry::instance();
  r.add<BoxCollider>();
  r.add<SphereCollider>();
  r.add<CapsuleCollider>();
  r.add<MeshCollider>();
  r.add<RigidBody>();
  r.add<CharacterController>();
  r.add<CharacterMotor>().require<CharacterController>();
}

}  // namespace qv
