#pragma once
/// Walkers on the navigation mesh.
///
/// A Mover sends the navigation agent of its object to the object tagged "destination" every
/// frame while no attacker is in firing range (Attackers.attack), and takes the agent off the
/// mesh (it stops where it is) while one is. Characters_AI holds the pedestrian settings and
/// draws a random navigable point near itself.
#include "platform/core/object.h"

namespace qv {
class NavAgent;
}

namespace qv::game {

class Mover : public Component {
  QV_COMPONENT(Mover)
 public:
  /// Where the walker goes: the object tagged "destination", found at creation.
  Ref<SceneObject> Destination;

  void describe(Describer& d) override;
  void onCreate() override;
  void onFrame() override;

 private:
  bool warned_ = false;
};

class Characters_AI : public Component {
  QV_COMPONENT(Characters_AI)
 public:
  float wanderRadius = 0.0f;  ///< units
  float wanderTimer = 0.0f;   ///< seconds
  Ref<SceneObject> target;
  Ref<NavAgent> agent;
  float timer = 0.0f;  ///< seconds
  float smoothing = 7.0f;

  /// A random navigable point near `origin`: a uniform point of the ball of radius `dist`
  /// around it, moved to the nearest point of the navigation mesh within `dist`. `layermask`
  /// names navigation areas (-1 all; the mesh has one area). `origin` itself when no point of
  /// the mesh is that near (or there is no mesh).
  static Vec3 RandomNavSphere(const Vec3& origin, float dist, int layermask);

  void describe(Describer& d) override;
  void onCreate() override;
};

}  // namespace qv::game
