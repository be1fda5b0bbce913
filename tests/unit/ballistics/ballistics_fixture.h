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
  void Shoot(SceneObject* bullet) override {
    calls.push_back({"Shoot", bullet->name()});
    AS_ActionPreset::Shoot(bullet);
  }
  void FirstDetected(game::AS_Bullet* b, game::AS_BulletHiter* t, const Vec3& p) override {
    calls.push_back({"FirstDetected", t->object()->name(), p});
    AS_ActionPreset::FirstDetected(b, t, p);
  }
  void TargetDetected(game::AS_Bullet* b, game::AS_BulletHiter* t, const Vec3& p) override {
    calls.push_back({"TargetDetected", t->object()->name(), p});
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

  SceneObject* object(const std::string& name, const Vec3& position, Transform* parent = nullptr) {
    SceneObject* go = scene().createObject(name, parent);
    go->transform().setPosition(position);
    return go;
  }
  /// A static box collider.
  SceneObject* wall(const std::string& name, const Vec3& position, const Vec3& size = Vec3(2, 2, 0.2f)) {
    SceneObject* go = object(name, position);
    go->add<BoxCollider>()->size = size;
    return go;
  }
  /// An object held as a template; built inactive so its own hooks never run.
  template <class Build>
  SceneObject* makeTemplate(const std::string& name, Build&& build) {
    SceneObject* t = scene().createObjectInactive(name);
    build(t);
    t->setActiveWhileBuilding(true);
    scene().holdAsTemplate(t);
    return t;
  }
  /// A bullet template: AS_Bullet with a body (gravity as asked), no collider, tag "Bullet".
  SceneObject* bulletTemplate(bool gravity = false) {
    return makeTemplate("Bullet", [&](SceneObject* t) {
      t->setTag("Bullet");
      t->add<game::AS_Bullet>();
      t->get<RigidBody>()->hasGravity = gravity;
    });
  }
  /// Fires a copy of `tmpl` from `at` along `dir`, as the rifle does (turned after creation).
  game::AS_Bullet* fire(SceneObject* tmpl, const Vec3& at, const Vec3& dir) {
    SceneObject* b = scene().spawn(tmpl, at, Quat(1, 0, 0, 0));
    b->transform().setRotation(lookRotation(dir, kUp));
    return b->get<game::AS_Bullet>();
  }
  /// A target: root with a DamageManager (hp), a body capsule at `at`, a head sphere above it.
  game::DamageManager* target(const std::string& name, const Vec3& at, int hp = 100) {
    SceneObject* root = object(name, at);
    auto* dm = root->add<game::DamageManager>();
    dm->hp = hp;
    SceneObject* spine = object("Spine", at, &root->transform());
    spine->add<game::Hit_Body>();
    SceneObject* head = object("Head", at + Vec3(0, 1.2f, 0), &root->transform());
    head->add<SphereCollider>()->radius = 0.25f;
    head->add<game::Hit_Head>();
    return dm;
  }
  /// The bullet-time camera with `presets` of type P (and the player's camera and listener).
  template <class P = RecordingPreset>
  game::AS_ActionCamera* actionCamera(int presets = 1) {
    player = object("PlayerCam", Vec3(0.0f));
    player->add<Camera>();
    player->add<AudioListener>();
    SceneObject* go = object("ActionCamera", Vec3(0, 5, -5));
    auto* cam = go->add<game::AS_ActionCamera>();
    go->add<AudioListener>()->setEnabled(false);
    go->get<Camera>()->setEnabled(false);
    for (int i = 0; i < presets; ++i) cam->ActionPresets.push_back(object("Preset", Vec3(0.0f))->add<P>());
    return cam;
  }
  void frames(int n) { engine.runFrames(n); }
  float timeScale() { return engine.clocks().timeScale; }

  Engine engine{{.headless = true, .fixedFrameTime = 0.02f}};
  PhysicsWorld* world = nullptr;
  RecordingAudioBackend* rec = nullptr;
  SceneObject* player = nullptr;
};

}  // namespace qv::test
