// The actors as a player sees them: the street of street.h drawn offscreen, with frames of the
// walkers mid-stride, the crowd running after a shot, a getaway car at its stopper with the
// passenger shown, and an attacker firing at the player's view while the hit shakes it. The
// frames go to $QV_FRAMES_DIR (else the temp folder) as PNG files; the test checks what a
// player would see wrong: soles below the ground, bodies leaning, a car that drove on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/game.h"
#include "game/targets/attackers.h"
#include "game/targets/player_health.h"
#include "platform/anim/animation.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/look_settings.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "scenario/actors/street.h"
#include "support/frames_dir.h"

using namespace qv;
using namespace qv::game;
namespace fs = std::filesystem;

namespace {

fs::path framesDir() {
  return test::framesDir("quorvex_actor_frames");
}

class ActorFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSharedStateForTests();
    clearTemplateCache();
    app::GameConfig cfg;
    cfg.window = true;  // offscreen under SDL_VIDEODRIVER=offscreen
    cfg.memoryStore = true;
    cfg.recordAudio = true;
    cfg.frameTime = 0.02f;
    cfg.screenWidth = 960;
    cfg.screenHeight = 540;
    game_ = std::make_unique<app::Game>(cfg);
    RenderSystem::get()->keepPresentedFrame(true);
    Scene& s = scene();
    s.createObject("Look")->add<LookSettings>()->look.shadowDistance = 80.0f;
    SceneObject* sun = s.createObject("Sun");
    sun->transform().setEuler({50, -30, 0});
    sun->add<Light>()->shadows = true;
    street_ = street::build(engine(), {.routeWalkers = 8, .crowd = 10, .navWalkers = 6, .cars = 2});
    // What the street's solids look like.
    for (SceneObject* o : s.allObjects()) {
      auto* box = o->get<BoxCollider>();
      if (!box || box->isTrigger || o->transform().parent()) continue;
      const bool ground = o->name() == "Ground";
      SceneObject* look = s.createObject("Look", &o->transform());
      look->transform().setLocalScale(box->size);
      auto* r = look->add<MeshRenderer>();
      r->mesh = Mesh::builtin("box");
      r->material = Material::ofColor(ground ? Color{0.45f, 0.46f, 0.43f, 1} : Color{0.62f, 0.56f, 0.5f, 1});
    }
    // Car bodies, and a passenger who shows at the stopper.
    for (SceneObject* car : street_.cars) {
      SceneObject* shell = s.createObject("Shell", &car->transform());
      shell->transform().setLocalPosition({0, 0.7f, 0});
      shell->transform().setLocalScale({1.8f, 1.2f, 4.2f});
      auto* r = shell->add<MeshRenderer>();
      r->mesh = Mesh::builtin("box");
      r->material = Material::ofColor({0.7f, 0.12f, 0.1f, 1});
      SceneObject* passenger = car->transform().find("Passenger")->object();
      passenger->transform().setLocalPosition({1.4f, 0, 0.5f});
      s.spawn(loadTemplate(engine(), "templates/target_humanoid.json"), &passenger->transform())
          ->setName("Body");
    }
    eye_ = s.createObject("Eye");
    eye_->setTag("MainCamera");
    auto* cam = eye_->add<Camera>();
    cam->fieldOfView = 50;
    cam->depth = 10;
  }
  void TearDown() override {
    game_.reset();
    clearTemplateCache();
  }
  Engine& engine() { return game_->engine(); }
  Scene& scene() { return engine().scene(); }
  void frames(int n) { engine().runFrames(n); }
  void look(const Vec3& from, const Vec3& at) {
    eye_->transform().setPosition(from);
    eye_->transform().lookAt(at);
  }
  void writeFrame(const std::string& name) {
    frames(1);
    RgbImage img = RenderSystem::get()->readFrame();
    fs::path p = framesDir() / name;
    ASSERT_TRUE(writePng(p.string(), img)) << p;
    logInfo("frame written: ", p.string());
  }
  /// Lowest sole and most lean of the humanoids below `roots`.
  void expectStanding(const std::vector<SceneObject*>& roots) {
    for (SceneObject* r : roots) {
      Transform* body = r->transform().find("Body");
      ASSERT_NE(body, nullptr) << r->name();
      for (const char* side : {"L", "R"}) {
        Transform* shin = body->find(std::string("Hips/UpperLeg.") + side + "/LowerLeg." + side);
        EXPECT_GT(shin->toWorldPoint(Vec3(0, -0.5f, 0.05f)).y, -0.02f) << r->name() << " sole " << side;
      }
      EXPECT_LT(angleBetween(body->up(), kUp), 1.0f) << r->name() << " leans";
    }
  }

  std::unique_ptr<app::Game> game_;
  street::Street street_;
  SceneObject* eye_ = nullptr;
};

TEST_F(ActorFrames, StreetAsAPlayerSeesIt) {
  // Walkers mid-stride on the pavement and on the navigation mesh.
  frames(110);
  look({-1.5f, 2.0f, 3}, {4, 0.8f, 15});
  writeFrame("walkers_mid_stride.png");
  expectStanding(street_.routeWalkers);
  expectStanding(street_.navWalkers);

  // A shot: the crowd in the square runs.
  shared().Gun.shot = true;
  frames(25);
  look({6, 2.5f, 26}, {-1, 0.8f, 36});
  writeFrame("crowd_running_after_shot.png");
  for (SceneObject* c : street_.crowd) EXPECT_FLOAT_EQ(c->get<BezierMover>()->speed, 2.5f);
  expectStanding(street_.crowd);

  // The getaway car drives off at the escape and stops for good at its stopper.
  SceneObject* car = street_.cars[0];
  const float x = car->transform().position().x;
  SceneObject* stopper = scene().createObject("Stopper");
  stopper->setTag("stopper");
  stopper->transform().setPosition({x, 0.5f, car->transform().position().z + 12});
  stopper->add<BoxCollider>()->size = {3, 1, 0.5f};
  shared().Level02Walk.escape = true;
  SceneObject* passenger = car->transform().find("Passenger")->object();
  for (int f = 0; f < 200 && !passenger->selfActive(); ++f) frames(1);
  ASSERT_TRUE(passenger->selfActive());
  frames(60);
  const Vec3 stoppedAt = car->transform().position();
  look(stoppedAt + Vec3(-3.5f, 2.4f, 8), stoppedAt + Vec3(0.5f, 0.8f, 0));
  writeFrame("car_at_stopper.png");
  EXPECT_LT(distance(car->transform().position(), stoppedAt), 1e-4f);

  // An attacker fires at the player's view; each hit shakes it.
  SceneObject* player = scene().createObject("Player");
  player->setTag("Player");
  player->transform().setPosition({0, 1.0f, 56});
  player->add<CharacterController>()->height = 1.8f;
  SceneObject* head = scene().createObject("Head", &player->transform());
  head->transform().setLocalPosition({0, 0.7f, 0});
  SceneObject* view = scene().createObject("View", &head->transform());
  auto* shake = head->add<CameraSHake>();
  shake->camera1 = view;
  shake->shakeamount = 0.06f;
  shake->decreasefactor = 0.1f;
  auto* health = player->add<PlayerHealth>();
  health->shaker = head;
  auto* viewCam = view->add<Camera>();
  viewCam->fieldOfView = 45;
  viewCam->depth = 20;
  head->transform().lookAt({0.5f, 1.3f, 76});

  SceneObject* bullet = scene().createObjectInactive("EnemyBulletTemplate");
  bullet->add<SphereCollider>()->radius = 0.08f;
  bullet->get<SphereCollider>()->isTrigger = true;
  bullet->add<EnemyBullet>()->bulletSpeed = 25.0f;
  SceneObject* tracer = scene().createObject("Tracer", &bullet->transform());
  tracer->transform().setLocalScale({0.06f, 0.06f, 0.5f});
  auto* tr = tracer->add<MeshRenderer>();
  tr->mesh = Mesh::builtin("box");
  tr->material = Material::ofColor({1, 0.9f, 0.4f, 1}, false);
  bullet->setActiveWhileBuilding(true);
  scene().holdAsTemplate(bullet);

  const Vec3 at{1.0f, 0, 76};
  SceneObject* body =
      scene().spawn(loadTemplate(engine(), "templates/target_humanoid.json"), at, Quat(1, 0, 0, 0));
  body->setName("Attacker");
  SceneObject* muzzle = scene().createObject("Muzzle", &body->transform());
  muzzle->transform().setLocalPosition({0.25f, 1.45f, 0.6f});
  auto* attacker = body->add<Attackers>();
  attacker->enemy = body;
  attacker->rayCastEmitter = muzzle;
  attacker->bullet = bullet;
  attacker->fireRate = 0.4f;
  float before = shared().PlayerHealth.health;
  for (int f = 0; f < 200 && shared().PlayerHealth.health == before; ++f) frames(1);
  ASSERT_LT(shared().PlayerHealth.health, before) << "a bullet reached the player";
  frames(1);
  EXPECT_GT(shake->shake, 0.0f);
  EXPECT_GT(length(view->transform().localPosition()), 0.0f);
  EXPECT_LE(length(view->transform().localPosition()), 0.06f + 1e-5f);
  frames(6);  // the next bullet in flight
  writeFrame("attacker_firing_with_shake.png");
  EXPECT_TRUE(findAnimationPlayer(body)->isPlaying("FireGun"));
  EXPECT_LT(angleBetween(body->transform().up(), kUp), 0.5f) << "upright while aiming";
}

}  // namespace
