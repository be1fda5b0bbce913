#pragma once
/// A simple enemy that dies from bullet contact: each collider tagged "Bullet" entering its
/// trigger volume takes `damage` off `hitPoints`; at 0 or below it dies once (the class-wide
/// EnemyHealth.counter counts the deaths, EnemyHealth.dead is raised) and its object goes.
#include "platform/core/object.h"

namespace qv::game {

class EnemyHealth : public Component {
  QV_COMPONENT(EnemyHealth)
 public:
  float damage = 10.0f;
  float hitPoints = 10.0f;

  void describe(Describer& d) override;
  void onFrame() override;
  void onTriggerEntered(Collider* other) override;

 private:
  bool died_ = false;
};

}  // namespace qv::game
