#pragma once
// A headless engine with physics, the recording sound back end and the game's ballistics and
// target types, plus helpers that build small scenes in code. One physics step (0.02 s) a frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/ballistics/action_camera.h"
#include "game/ballistics/action_presets.h"
#include "game/ballistics/bullet.h"
#include "game/ballistics/hit_receivers.h"
#include "game/ballistics/register.h"
#include "game/mission/register.h"
#include "game/shared_state.h"
#include "game/targets/damage_manager.h"
#include "game/targets/register.h"
#include "platform/audio/audio.h"
#include "platform/audio/virtual_backend.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"

namespace qv::test {

/// A preset that writes down which hooks the bullet called, then reacts as the base does.
class RecordingPreset : public game::AS_ActionPreset {
  QV_COMPONENT(RecordingPreset)
 public:
  struct Call {
    std::string hook;
    std::string target;  // name of the receiver's object
    Vec3 point{0.0f};
  };
  std::vector<Call> calls;
  int count(const std::string& hook) const {
    int n = 0;
    for (auto& c : calls) n += c.hook == hook;
    return n;
  }
  void Shoot(GameObject* bullet) override {
    calls.push_back({"Shoot", bullet->name()});
    AS_ActionPreset::Shoot(bullet);
  }
  void FirstDetected(game::AS_Bullet* b, game::AS_BulletHiter* t, const Vec3& p) override {
    calls.push_back({"FirstDetected", t->gameObject()->name(), p});
    AS_ActionPreset::FirstDetected(b, t, p);
  }
  void TargetDetected(game::AS_Bullet* b, game::AS_BulletHiter* t, const Vec3& p) override {
    calls.push_back({"TargetDetected", t->gameObject()->name(), p});
    AS_ActionPreset::TargetDetected(b, t, p);
  }
  void OnBulletDestroy() override {
    calls.push_back({"OnBulletDestroy", ""});
    AS_ActionPreset::OnBulletDestroy();
  }
};

struct BallisticsFixture : ::testing::Test {
  BallisticsFixture() {
    setLogToStderr(verbose());
    registerPhysicsTypes();
    registerAudioTypes();
    registerRenderTypes();
    game::registerBallisticsTypes();
    game::registerTargetTypes();
    game::registerMissionTypes();
    TypeRegistry::instance().add<RecordingPreset>();
    game::resetSharedStateForTests();
    world = engine.addModule<PhysicsWorld>();
    auto backend = std::make_unique<RecordingAudioBackend>();
    rec = backend.get();
    engine.addModule<AudioSystem>(std::move(backend));
  }
  ~BallisticsFixture() override { setLogToStderr(true); }
  static bool verbose() { return std::getenv("QV_VERBOSE") != nullptr; }

  Scene& scene() { return engine.scene(); }

  GameObject* object(const std::string& name, const Vec3& position, Transform* parent = nullptr) {
    GameObject* go = scene().createObject(name, parent);
    go->transform().setPosition(position);
    return go;
  }
  /// A static box collider.
  GameObject* wall(const std::string& name, const Vec3& position, const Vec3& size = Vec3(2, 2, 0.2f)) {
    GameObject* go = object(name, position);
    go->addComponent<BoxCollider>()->size = size;
    return go;
  }
  /// An object held as a template; built inactive so its own hooks never run.
  template <class Build>
  GameObject* makeTemplate(const std::string& name, Build&& build) {
    GameObject* t = scene().createObjectInactive(name);
    build(t);
    t->setActiveWhileBuilding(true);
    scene().holdAsTemplate(t);
    return t;
  }
  /// A bullet template: AS_Bullet with a body (gravity as asked), no collider, tag "Bullet".
  GameObject* bulletTemplate(bool gravity = false) {
    return makeTemplate("Bullet", [&](GameObject* t) {
      t->setTag("Bullet");
      t->addComponent<game::AS_Bullet>();
      t->getComponent<Rigidbody>()->useGravity = gravity;
    });
  }
  /// Fires a copy of `tmpl` from `at` along `dir`, as the rifle does (turned after creation).
  game::AS_Bullet* fire(GameObject* tmpl, const Vec3& at, const Vec3& dir) {
    GameObject* b = scene().instantiate(tmpl, at, Quat(1, 0, 0, 0));
    b->transform().setRotation(lookRotation(dir, kUp));
    return b->getComponent<game::AS_Bullet>();
  }
  /// A target: root with a DamageManager (hp), a body capsule at `at`, a head sphere above it.
  game::DamageManager* target(const std::string& name, const Vec3& at, int hp = 100) {
    GameObject* root = object(name, at);
    auto* dm = root->addComponent<game::DamageManager>();
    dm->hp = hp;
    GameObject* spine = object("Spine", at, &root->transform());
    spine->addComponent<game::Hit_Body>();
    GameObject* head = object("Head", at + Vec3(0, 1.2f, 0), &root->transform());
    head->addComponent<SphereCollider>()->radius = 0.25f;
    head->addComponent<game::Hit_Head>();
    return dm;
  }
  /// The bullet-time camera with `presets` of type P (and the player's camera and listener).
  template <class P = RecordingPreset>
  game::AS_ActionCamera* actionCamera(int presets = 1) {
    player = object("PlayerCam", Vec3(0.0f));
    player->addComponent<Camera>();
    player->addComponent<AudioListener>();
    GameObject* go = object("ActionCamera", Vec3(0, 5, -5));
    auto* cam = go->addComponent<game::AS_ActionCamera>();
    go->addComponent<AudioListener>()->setEnabled(false);
    go->getComponent<Camera>()->setEnabled(false);
    for (int i = 0; i < presets; ++i)
      cam->ActionPresets.push_back(object("Preset", Vec3(0.0f))->addComponent<P>());
    return cam;
  }
  void frames(int n) { engine.runFrames(n); }
  float timeScale() { return engine.time().timeScale; }

  Engine engine{{.headless = true, .fixedFrameTime = 0.02f}};
  PhysicsWorld* world = nullptr;
  RecordingAudioBackend* rec = nullptr;
  GameObject* player = nullptr;
};

}  // namespace qv::test
