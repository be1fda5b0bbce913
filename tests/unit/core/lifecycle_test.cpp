// Hook order and activation rules, handles, messages, components added while running.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

using namespace qv;

namespace {
std::vector<std::string> journal;

class Probe : public Component {
  QV_COMPONENT(Probe)
 public:
  std::string label = "p";
  void describe(Describer& d) override {
    Component::describe(d);
    d.field("label", label);
    d.message("Ping", &Probe::Ping);
  }
  void onCreate() override { journal.push_back(label + ".create"); }
  void onEnable() override { journal.push_back(label + ".enable"); }
  void onDisable() override { journal.push_back(label + ".disable"); }
  void onStart() override { journal.push_back(label + ".start"); }
  void onFixedUpdate() override { journal.push_back(label + ".fixed"); }
  void onUpdate() override { journal.push_back(label + ".update"); }
  void onDestroy() override { journal.push_back(label + ".destroy"); }
  void Ping(int n, std::string what) { journal.push_back(label + ".ping " + std::to_string(n) + " " + what); }
};

class NeedsProbe : public Component {
  QV_COMPONENT(NeedsProbe)
};

/// Creates a probe-carrying child during its update, like a rifle making a bullet.
class Spawner : public Component {
  QV_COMPONENT(Spawner)
 public:
  void onUpdate() override {
    if (done) return;
    done = true;
    GameObject* o = scene().createObject("bullet");
    o->addComponent<Probe>()->label = "late";  // hooks so far run with the default label
  }
  bool done = false;
};

void registerTypes() {
  TypeRegistry::instance().add<Probe>();
  TypeRegistry::instance().add<NeedsProbe>().require<Probe>();
  TypeRegistry::instance().add<Spawner>();
}

struct LifecycleTest : ::testing::Test {
  void SetUp() override {
    registerTypes();
    journal.clear();
  }
  Engine engine{{.headless = true, .fixedFrameTime = 0.02f}};
};
}  // namespace

TEST_F(LifecycleTest, CreationRunsInsideInstantiationOfActiveObject) {
  GameObject* o = engine.scene().createObject("o");
  o->addComponent<Probe>();
  EXPECT_EQ(journal, (std::vector<std::string>{"p.create", "p.enable"}));
  GameObject* copy = engine.scene().instantiate(o, {1, 2, 3}, Quat(1, 0, 0, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(journal.size(), 4u);  // the copy's create and enable ran before instantiate returned
  EXPECT_EQ(journal[2], "p.create");
}

TEST_F(LifecycleTest, InactiveObjectCreatesAtFirstActivation) {
  GameObject* o = engine.scene().createObject("o");
  o->setActive(false);
  o->addComponent<Probe>();
  EXPECT_TRUE(journal.empty());
  engine.frame();
  EXPECT_TRUE(journal.empty());
  o->setActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"p.create", "p.enable"}));
  o->setActive(false);
  o->setActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"p.create", "p.enable", "p.disable", "p.enable"}));
}

TEST_F(LifecycleTest, StartRunsBeforeFirstPhysicsStepAndHooksOnlyWhenLive) {
  GameObject* o = engine.scene().createObject("o");
  o->addComponent<Probe>();
  journal.clear();
  engine.frame();  // 0.02 s: exactly one physics step
  EXPECT_EQ(journal, (std::vector<std::string>{"p.start", "p.fixed", "p.update"}));
  journal.clear();
  o->getComponent<Probe>()->setEnabled(false);
  engine.frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"p.disable"}));
}

TEST_F(LifecycleTest, ComponentCreatedDuringUpdateStartsBeforeItsFirstStep) {
  engine.scene().createObject("gun")->addComponent<Spawner>();
  engine.frame();
  // The bullet was made in this frame's update: created, enabled, not yet started.
  EXPECT_EQ(journal, (std::vector<std::string>{"p.create", "p.enable"}));
  journal.clear();
  engine.frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"late.start", "late.fixed", "late.update"}));
}

TEST_F(LifecycleTest, RequiredCompanionIsAddedFirst) {
  GameObject* o = engine.scene().createObject("o");
  o->addComponent<NeedsProbe>();
  ASSERT_NE(o->getComponent<Probe>(), nullptr);
  EXPECT_EQ(o->components().front()->typeName(), std::string("Probe"));
  o->addComponent<NeedsProbe>();
  EXPECT_EQ(o->getComponents<Probe>().size(), 1u);  // already present: no second one
}

TEST_F(LifecycleTest, HandleReadsEmptyAfterRemovalAtEndOfFrame) {
  GameObject* o = engine.scene().createObject("o");
  GameObject* child = engine.scene().createObject("child", &o->transform());
  Ref<GameObject> ref = o;
  Ref<Probe> probe = child->addComponent<Probe>();
  engine.scene().destroy(o);
  EXPECT_TRUE(ref.valid());  // deferred to the end of the frame
  engine.frame();
  EXPECT_FALSE(ref.valid());
  EXPECT_FALSE(probe.valid());
  EXPECT_EQ(journal.back(), "p.destroy");
  EXPECT_EQ(engine.scene().objectCount(), 0u);
}

TEST_F(LifecycleTest, DelayedRemovalCountsScaledTime) {
  GameObject* o = engine.scene().createObject("o");
  Ref<GameObject> ref = o;
  engine.scene().destroy(o, 0.1f);
  engine.time().timeScale = 0.5f;
  engine.runFrames(9);  // 0.09 s scaled
  EXPECT_TRUE(ref.valid());
  engine.runFrames(2);
  EXPECT_FALSE(ref.valid());
}

TEST_F(LifecycleTest, MessageReachesAncestorAndNothingFailsWithoutHandler) {
  GameObject* top = engine.scene().createObject("top");
  top->addComponent<Probe>()->label = "top";
  GameObject* mid = engine.scene().createObject("mid", &top->transform());
  GameObject* leaf = engine.scene().createObject("leaf", &mid->transform());
  journal.clear();
  EXPECT_EQ(leaf->sendMessageUpwards("Ping", 7, std::string("hit")), 1);
  EXPECT_EQ(journal, (std::vector<std::string>{"top.ping 7 hit"}));
  // Another name or signature: no receiver, no failure.
  EXPECT_EQ(leaf->sendMessageUpwards("ApplyDamage", 10.0f), 0);
  EXPECT_EQ(leaf->sendMessageUpwards("Ping", 7.0f), 0);
}

TEST_F(LifecycleTest, LookupsSkipInactiveAndTemplates) {
  GameObject* a = engine.scene().createObject("a");
  a->setTag("Enemy");
  GameObject* b = engine.scene().createObject("b", &a->transform());
  b->addComponent<Probe>();
  EXPECT_EQ(engine.scene().find("a/b"), b);
  EXPECT_EQ(engine.scene().findWithTag("Enemy"), a);
  EXPECT_EQ(engine.scene().findObjectOfType<Probe>(), b->getComponent<Probe>());
  EXPECT_EQ(a->getComponentInChildren<Probe>(), b->getComponent<Probe>());
  a->setActive(false);
  EXPECT_EQ(engine.scene().find("b"), nullptr);
  EXPECT_EQ(engine.scene().findIncludingInactive("b"), b);
  EXPECT_EQ(engine.scene().findObjectOfType<Probe>(), nullptr);
  EXPECT_EQ(a->getComponentInChildren<Probe>(true), b->getComponent<Probe>());
}

TEST_F(LifecycleTest, PersistentObjectsSurviveSceneClear) {
  GameObject* keep = engine.scene().createObject("keep");
  keep->setPersistent(true);
  Ref<GameObject> gone = engine.scene().createObject("gone");
  engine.scene().clearForLoad();
  EXPECT_EQ(engine.scene().find("keep"), keep);
  EXPECT_FALSE(gone.valid());
}

TEST_F(LifecycleTest, HoldingALiveObjectAsTemplateDisablesIt) {
  GameObject* o = engine.scene().createObject("o");
  o->addComponent<Probe>();
  engine.scene().holdAsTemplate(o);
  EXPECT_EQ(journal.back(), "p.disable");
  journal.clear();
  engine.frame();
  EXPECT_TRUE(journal.empty());  // a template is never updated
  GameObject* copy = engine.scene().instantiate(o, Vec3(0.0f), Quat(1, 0, 0, 0));
  EXPECT_FALSE(copy->isTemplate());
  EXPECT_EQ(journal, (std::vector<std::string>{"p.create", "p.enable"}));
}

TEST_F(LifecycleTest, AStallRunsAtMostEightStepsAndResumeRunsNoCatchUp) {
  engine.scene().createObject("o")->addComponent<Probe>();
  engine.frame();  // start
  auto steps = [&] {
    return std::count(journal.begin(), journal.end(), std::string("p.fixed"));
  };
  journal.clear();
  engine.frame(2.0f);  // a two-second stall: capped at 1/3 s, then at eight steps
  EXPECT_EQ(steps(), 8);
  journal.clear();
  engine.frame(0.01f);  // the dropped backlog is not replayed
  EXPECT_EQ(steps(), 0);
  engine.frame(0.01f);
  EXPECT_EQ(steps(), 1);

  engine.frame(0.015f);  // 0.015 s waits in the accumulator...
  engine.suspend();
  engine.resume();  // ...and is dropped by the return from the background
  journal.clear();
  engine.frame(0.01f);
  EXPECT_EQ(steps(), 0);
}
