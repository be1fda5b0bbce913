#pragma once
// A street of the game's world actors, built in code, shared by the actor benchmarks and the
// frames of the actor scenario: route walkers on the pavements, a crowd in the square that runs
// once a shot is fired, walkers on the navigation mesh shuttling between the ends of the street,
// and getaway cars on the road, all on the shipped humanoid with its clips.
//
// Layout (units): the road runs along +z from 0 to 80 between pavements at x = +-7; buildings
// stand beyond x = +-10. The square is the open ground at z 30..50.
#include <string>
#include <vector>

#include "game/actors/crowd.h"
#include "game/actors/gait.h"
#include "game/actors/mover.h"
#include "game/actors/route.h"
#include "game/actors/vehicles.h"
#include "game/shared_state.h"
#include "platform/core/engine.h"
#include "platform/core/loader.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"

namespace qv::street {

/// Moves the object tagged "destination" between the two ends of the street every `period`
/// seconds, so the navigation walkers keep walking.
class DestinationShuttle : public Component {
  QV_COMPONENT(DestinationShuttle)
 public:
  float period = 12.0f;
  Vec3 a{4.5f, 0, 8}, b{4.5f, 0, 72};
  void onFrame() override {
    left_ -= clocks().frameTime;
    if (left_ > 0.0f) return;
    left_ = period;
    atA_ = !atA_;
    transform().setPosition(atA_ ? a : b);
  }

 private:
  float left_ = 0.0f;
  bool atA_ = false;
};

struct Counts {
  int routeWalkers = 40;
  int crowd = 30;
  int navWalkers = 20;
  int cars = 5;
};

struct Street {
  std::vector<SceneObject*> routeWalkers, crowd, navWalkers, cars;
  SceneObject* destination = nullptr;
};

inline SceneObject* box(Scene& s, const std::string& name, const Vec3& at, const Vec3& size) {
  SceneObject* o = s.createObject(name);
  o->transform().setPosition(at);
  o->add<BoxCollider>()->size = size;
  return o;
}

/// A route container through `points`.
inline SceneObject* route(Scene& s, const std::string& name, const std::vector<Vec3>& points) {
  SceneObject* c = s.createObjectInactive(name);
  auto* wp = c->add<game::AIWayPoints>();
  for (size_t i = 0; i < points.size(); ++i) {
    SceneObject* w = s.createObject(name + "_" + std::to_string(i), &c->transform());
    w->transform().setPosition(points[i]);
    wp->waypoints.push_back(w);
  }
  s.activateBuiltTree(c);
  return c;
}

/// A humanoid following `r` from parameter `t0` at `speed`, its legs paced by a Gait.
inline game::BezierMover* routeWalker(Engine& e, const std::string& name, SceneObject* r, float t0,
                                      float speed, bool choosesClip) {
  Scene& s = e.scene();
  SceneObject* go = s.createObject(name);
  auto* m = go->add<game::BezierMover>();
  m->waypointscontainer = r;
  m->speed = speed;
  m->time = t0;
  go->transform().setPosition(m->Plot(t0));
  s.spawn(loadTemplate(e, "templates/target_humanoid.json"), go->transform().position(), Quat(1, 0, 0, 0),
          &go->transform())
      ->setName("Body");
  go->add<game::Gait>()->choosesClip = choosesClip;
  return m;
}

/// Builds the street into the engine's scene and cuts its navigation mesh.
inline Street build(Engine& e, const Counts& n) {
  TypeRegistry::instance().add<DestinationShuttle>();
  Scene& s = e.scene();
  Street st;
  std::vector<Vec3> verts;
  std::vector<int> tris;
  auto solid = [&](const std::string& name, const Vec3& at, const Vec3& size) {
    box(s, name, at, size);
    appendBoxTriangles(verts, tris, at, size);
  };
  solid("Ground", {0, -0.5f, 40}, {60, 1, 100});
  for (int i = 0; i < 4; ++i) {
    if (i == 1 || i == 2) continue;  // the square
    const float z = 10.0f + 20.0f * float(i);
    solid("BuildingL" + std::to_string(i), {-16, 6, z}, {12, 12, 16});
    solid("BuildingR" + std::to_string(i), {16, 6, z}, {12, 12, 16});
  }
  if (NavWorld* nav = e.module<NavWorld>()) nav->build(verts, tris);

  // Route walkers: loops along both pavements, spaced along their routes.
  for (int i = 0; i < n.routeWalkers; ++i) {
    const float side = i % 2 ? 1.0f : -1.0f;
    const float x = side * 7.0f;
    SceneObject* r = route(s, "PavementRoute" + std::to_string(i),
                           {{x - 0.6f, 0, 4}, {x - 0.6f, 0, 76}, {x + 0.6f, 0, 76}, {x + 0.6f, 0, 4}});
    const float t0 = float(i / 2) * 4.0f / float(std::max(1, n.routeWalkers / 2));
    st.routeWalkers.push_back(
        routeWalker(e, "Walker" + std::to_string(i), r, t0, 1.0f + 0.05f * float(i % 7), true)->object());
  }
  // The crowd in the square, each member with its Crowd switch.
  for (int i = 0; i < n.crowd; ++i) {
    const float cx = -4.0f + float(i % 5) * 2.0f, cz = 33.0f + float(i / 5) * 2.5f;
    SceneObject* r = route(s, "SquareRoute" + std::to_string(i),
                           {{cx, 0, cz}, {cx + 1.5f, 0, cz + 1}, {cx, 0, cz + 2}, {cx - 1.5f, 0, cz + 1}});
    SceneObject* w = routeWalker(e, "Crowd" + std::to_string(i), r, float(i % 4), 0.5f, false)->object();
    w->add<game::Crowd>()->crowds = w;
    st.crowd.push_back(w);
  }
  // Navigation walkers, going wherever the destination is.
  st.destination = s.createObject("Destination");
  st.destination->setTag("destination");
  st.destination->transform().setPosition({4.5f, 0, 72});
  st.destination->add<DestinationShuttle>();
  for (int i = 0; i < n.navWalkers; ++i) {
    const Vec3 at{2.0f + float(i % 3) * 1.5f, 0, 6.0f + float(i / 3) * 2.0f};
    SceneObject* go = s.createObjectInactive("NavWalker" + std::to_string(i));
    go->transform().setPosition(at);
    auto* agent = go->add<NavAgent>();
    agent->speed = 1.3f;
    agent->radius = 0.35f;
    go->add<game::Mover>();
    go->add<game::Gait>();
    s.activateBuiltTree(go);
    s.spawn(loadTemplate(e, "templates/target_humanoid.json"), at, Quat(1, 0, 0, 0), &go->transform())
        ->setName("Body");
    st.navWalkers.push_back(go);
  }
  // Getaway cars on the road, waiting for the escape flag.
  for (int i = 0; i < n.cars; ++i) {
    const float x = i % 2 ? 2.5f : -2.5f;
    SceneObject* r =
        route(s, "RoadRoute" + std::to_string(i), {{x, 0, 2}, {x, 0, 78}, {-x, 0, 78}, {-x, 0, 2}});
    SceneObject* car = s.createObject("Car" + std::to_string(i));
    auto* m = car->add<game::BezierMover>();
    m->waypointscontainer = r;
    m->time = float(i) * 0.7f;
    m->speed = 0.0f;
    m->setEnabled(false);
    car->transform().setPosition(m->Plot(m->time));
    auto* vol = car->add<BoxCollider>();
    vol->isTrigger = true;
    vol->size = {1.8f, 1.4f, 4.2f};
    vol->center = {0, 0.7f, 0};
    SceneObject* passenger = s.createObject("Passenger", &car->transform());
    passenger->setActive(false);
    auto* c = car->add<game::cars>();
    c->vehicel = car;
    c->passenger = passenger;
    st.cars.push_back(car);
  }
  return st;
}

}  // namespace qv::street
