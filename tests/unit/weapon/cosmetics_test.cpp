// The ejected case (the shipped template): every bounce sounds and sparks.
#include "platform/core/loader.h"
#include "weapon_fixture.h"

using namespace qv;
using namespace qv::test;

namespace {

struct ShellTest : WeaponFixture {};

TEST_F(ShellTest, ThreeBouncesGiveThreeSoundsAndThreeSparks) {
  SceneObject* floor = object("Floor");
  floor->transform().setPosition(Vec3(0, -0.5f, 0));
  floor->add<BoxCollider>()->size = Vec3(20, 1, 20);
  SceneObject* listener = object("Ears");
  listener->add<AudioListener>();
  SceneObject* tmpl = loadTemplate(engine(), "templates/shell.json");
  ASSERT_NE(tmpl, nullptr);
  SceneObject* shell = scene().spawn(tmpl, Vec3(0, 0.3f, 0), Quat(1, 0, 0, 0));
  auto* body = shell->get<RigidBody>();
  ASSERT_NE(body, nullptr);

  auto sparks = [&] {
    int n = 0;
    for (SceneObject* o : scene().allObjects()) n += o->name() == "ShellSpark";
    return n;
  };
  std::vector<double> spawnTimes;
  int landings = 0;
  for (int frame = 0; frame < 600 && landings < 3; ++frame) {
    int before = sparks();
    frames(1);
    if (sparks() > before) {
      ++landings;
      spawnTimes.push_back(engine().clocks().gameTime);
      // Throw it up again: it leaves the floor, and the next landing is a new contact.
      if (landings < 3) body->setVelocity(Vec3(0, 2.5f, 0));
    }
  }
  ASSERT_EQ(landings, 3);
  EXPECT_EQ(playsOf("sounds/case_"), 3);
  for (auto& p : sound().plays()) {
    if (p.clip.find("sounds/case_") != std::string::npos) {
      EXPECT_EQ(p.objectName, shell->name());
    }
  }
  EXPECT_EQ(sparks(), 3);
  // Each spark goes 3 s after its spawn.
  while (engine().clocks().gameTime < spawnTimes[0] + 3.05) frames(1);
  EXPECT_EQ(sparks(), 2);
  while (engine().clocks().gameTime < spawnTimes[2] + 3.05) frames(1);
  EXPECT_EQ(sparks(), 0);
}

}  // namespace
