// The shipped templates load and hold what the game relies on: the bullet and its effects, the
// target humanoid with its receivers and dead bodies sharing its bone names, the surface, the
// bullet-time camera with its five presets.
#include <functional>
#include <set>

#include "ballistics_fixture.h"
#include "platform/anim/animation.h"
#include "platform/anim/system.h"
#include "platform/core/assets.h"
#include "platform/core/loader.h"

using namespace qv;
using namespace qv::game;
using qv::test::BallisticsFixture;

namespace {

// The animation types are registered and the asset root is set in the constructor, before a test
// body can load anything. The humanoid test reads an AnimationPlayer from its template, and
// template paths are given relative to the assets folder of the source tree.
class TemplateTest : public BallisticsFixture {
 protected:
  TemplateTest() {
    registerAnimTypes();
    setAssetRoot(std::string(QV_SOURCE_DIR) + "/assets");
  }
  // A load that throws is recorded as a failure naming the file, and null comes back, so a caller
  // has to assert the result before using it.
  SceneObject* load(const std::string& file) {
    SceneObject* t = nullptr;
    EXPECT_NO_THROW(t = loadTemplate(engine, file)) << file;
    return t;
  }
  // Walks depth first and collects the path of each descendant relative to t. The name of t itself
  // is left out, so hierarchies with differently named roots can compare equal. Hips with a child
  // Spine gives "Hips" and "Hips/Spine".
  static std::set<std::string> bonePaths(const Transform& t, const std::string& prefix = "") {
    std::set<std::string> out;
    for (Transform* c : t.children()) {
      std::string p = prefix + c->object()->name();
      out.insert(p);
      for (auto& s : bonePaths(*c, p + "/")) out.insert(s);
    }
    return out;
  }
};

TEST_F(TemplateTest, BulletCarriesItsBodyEffectsAndTag) {
  SceneObject* b = load("templates/bullet.json");
  ASSERT_NE(b, nullptr);
  auto* bullet = b->get<AS_Bullet>();
  ASSERT_NE(bullet, nullptr);
  EXPECT_NE(b->get<RigidBody>(), nullptr);
  EXPECT_EQ(b->tag(), "Bullet");
  EXPECT_TRUE(bullet->ParticleHit);
  EXPECT_FLOAT_EQ(bullet->MuzzleVelocity, 790);
}

TEST_F(TemplateTest, TargetHumanoidHasReceiversAManagerAndDeadBodiesWithItsBones) {
  SceneObject* t = load("templates/target_humanoid.json");
  ASSERT_NE(t, nullptr);
  auto* dm = t->get<DamageManager>();
  ASSERT_NE(dm, nullptr);
  ASSERT_GE(dm->deadbody.size(), 3u) << "body receivers pick 2, head receivers 0";
  Transform* spine = t->transform().find("Hips/Spine");
  Transform* head = t->transform().find("Hips/Spine/Head");
  ASSERT_TRUE(spine && head);
  EXPECT_NE(spine->object()->get<Hit_Body>(), nullptr);
  EXPECT_NE(spine->object()->get<CapsuleCollider>(), nullptr);
  EXPECT_NE(head->object()->get<Hit_Head>(), nullptr);
  // The receiver sits two levels down but has to point at the top object, which is the one holding
  // the DamageManager.
  EXPECT_EQ(spine->object()->get<Hit_Body>()->RootObject.get(), t);
  auto* anim = t->get<AnimationPlayer>();
  ASSERT_NE(anim, nullptr);
  EXPECT_NE(anim->state("walk"), nullptr);
  EXPECT_NE(anim->state("idle"), nullptr);
  auto bones = bonePaths(t->transform());
  // The fixed count keeps the comparison below from passing on two empty sets.
  EXPECT_EQ(bones.size(), 11u);
  for (auto& body : dm->deadbody) {
    ASSERT_TRUE(body);
    EXPECT_EQ(bonePaths(body->transform()), bones) << body->name() << " matches every bone by name";
  }
}

TEST_F(TemplateTest, SurfaceAndBulletTimeCamera) {
  SceneObject* s = load("templates/surface.json");
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s->get<Hit_Normal>(), nullptr);
  EXPECT_EQ(s->tag(), "scene");
  SceneObject* c = load("templates/action_camera.json");
  ASSERT_NE(c, nullptr);
  auto* cam = c->get<AS_ActionCamera>();
  ASSERT_NE(cam, nullptr);
  ASSERT_EQ(cam->ActionPresets.size(), 5u);
  // The set drops repeated names, so five entries from five presets mean that no kind occurs
  // twice.
  std::set<std::string> kinds;
  for (auto& p : cam->ActionPresets) kinds.insert(p->typeName());
  EXPECT_EQ(kinds.size(), 5u);
  EXPECT_EQ(std::string(cam->ActionPresets[0]->typeName()), "AP_BulletFollowPreset");
  EXPECT_TRUE(cam->SpotLight);
  EXPECT_FALSE(c->get<Camera>()->enabled());
}

}  // namespace
