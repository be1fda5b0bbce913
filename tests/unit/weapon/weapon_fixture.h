#pragma once
// The game booted headless (every module, recording sound, in-memory store) and a small rig built
// in code: a player with motor and aim controller, a head that the look turns, the view camera,
// the weapon camera, and rifles with short poses made in code. One frame is 1/60 s, one physics
// step 0.02 s.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "game/shared_state.h"
#include "game/weapon/cosmetics.h"
#include "game/weapon/fps_controller.h"
#include "game/weapon/gun.h"
#include "game/weapon/gun_handdle.h"
#include "game/weapon/input_mapping.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/virtual_backend.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/input/touch_controls.h"
#include "platform/physics/physics.h"

namespace qv::test {

/// Counts and keeps the copies of the bullet template the rifle creates.
class BulletProbe : public Component {
  QV_COMPONENT(BulletProbe)
 public:
  static inline std::vector<Ref<SceneObject>> made;
  void onCreate() override { made.emplace_back(object()); }
};

struct WeaponFixture : ::testing::Test {
  explicit WeaponFixture(bool window = false, int width = 1920, int height = 1080) {
    setLogToStderr(std::getenv("QV_VERBOSE") != nullptr);
    game::resetSharedStateForTests();
    app::GameConfig gc;
    gc.headless = true;
    gc.window = window;
    gc.screenWidth = width;
    gc.screenHeight = height;
    gc.memoryStore = true;
    gc.recordAudio = true;
    game_ = std::make_unique<app::Game>(gc);
    TypeRegistry::instance().add<BulletProbe>();
    BulletProbe::made.clear();
  }
  ~WeaponFixture() override {
    game_.reset();
    setLogToStderr(true);
  }

  Engine& engine() { return game_->engine(); }
  Scene& scene() { return engine().scene(); }
  InputSystem& input() { return *engine().module<InputSystem>(); }
  RecordingAudioBackend& sound() {
    return *engine().module<AudioSystem>()->backendAs<RecordingAudioBackend>();
  }
  void frames(int n) { engine().runFrames(n); }

  SceneObject* object(const std::string& name, Transform* parent = nullptr, const Vec3& local = Vec3(0.0f)) {
    SceneObject* o = scene().createObject(name, parent);
    o->transform().setLocalPosition(local);
    return o;
  }

  /// A clip of `seconds` that moves nothing: the rifle's cycle reads only its normalized time.
  static AnimationClipRef pose(const std::string& name, float seconds) {
    return AnimationClip::make(name, {}, seconds);
  }

  /// The bullet template: an empty object whose copies the probe records.
  SceneObject* bulletTemplate() {
    SceneObject* t = scene().createObjectInactive("Bullet");
    t->add<BulletProbe>();
    t->setActiveWhileBuilding(true);
    scene().holdAsTemplate(t);
    return t;
  }

  // ---- The rig -------------------------------------------------------------------------------
  SceneObject* player = nullptr;
  SceneObject* head = nullptr;
  game::FPSController* fps = nullptr;
  CharacterMotor* motor = nullptr;
  Camera* view = nullptr;
  Camera* gunView = nullptr;
  SceneObject* bullet = nullptr;

  /// Player at `at` with motor, aim controller (FPSmain = Head) and both cameras, on a floor.
  void buildPlayer(const Vec3& at = Vec3(0, 1, 0)) {
    SceneObject* floor = object("Floor");
    floor->transform().setPosition(Vec3(0, -0.5f, 0));
    floor->add<BoxCollider>()->size = Vec3(200, 1, 200);
    player = object("Player");
    player->transform().setPosition(at);
    player->add<CharacterController>()->height = 1.8f;
    motor = player->add<CharacterMotor>();
    head = object("Head", &player->transform(), Vec3(0, 0.7f, 0));
    SceneObject* camObj = object("FPSCamera", &head->transform());
    view = camObj->add<Camera>();
    SceneObject* gunCamObj = object("GunCamera", &camObj->transform());
    gunView = gunCamObj->add<Camera>();
    gunView->depth = 1;
    fps = player->add<game::FPSController>();
    fps->FPSCamera = view;
    fps->FPSmain = head;
    fps->GunView = gunView;
    bullet = bulletTemplate();
  }

  /// A rifle below the view camera with poses Idle, Shoot, Bolt (0.5 s) and Reload (0.5 s).
  game::Gun* addRifle(const std::string& name, bool withReloadPose = true) {
    SceneObject* o = object(name, &view->transform(), Vec3(0.15f, -0.2f, 0.4f));
    auto* anim = o->add<AnimationPlayer>();
    anim->addClip(pose("Idle", 1.0f));
    anim->addClip(pose("Shoot", 0.2f));
    anim->addClip(pose("Bolt", 0.5f));
    if (withReloadPose) anim->addClip(pose("Reload", 0.5f));
    o->add<AudioSource>();
    auto* g = o->add<game::Gun>();
    g->NormalCamera = view;
    g->Bullets = bullet;
    return g;
  }

  /// A holder on the player over `n` rifles, started (rifle 0 selected).
  game::GunHanddle* holderWithRifles(int n) {
    for (int i = 0; i < n; ++i) rifles.push_back(addRifle("Rifle" + std::to_string(i + 1)));
    holder = player->add<game::GunHanddle>();
    holder->FPScamera = view;
    frames(1);
    return holder;
  }
  std::vector<game::Gun*> rifles;
  game::GunHanddle* holder = nullptr;

  /// Plays of clips whose path contains `part` on the recording back end.
  int playsOf(const std::string& part) {
    int n = 0;
    for (auto& p : sound().plays()) n += p.clip.find(part) != std::string::npos;
    return n;
  }

  std::unique_ptr<app::Game> game_;
};

}  // namespace qv::test
