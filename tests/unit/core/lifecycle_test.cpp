// Hook order and activation rules, handles, messages, components added while running.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

using namespace qv;

namespace {
// Holds one entry per Probe hook or message, in call order, which lets a test compare a whole
// sequence at once. It outlives the single test, so SetUp empties it.
std::vector<std::string> journal;

// Writes "label.hook" to the journal from each hook. The words differ from the method names:
// onPhysicsStep writes "fixed", onFrame "update" and onRemove "destroy". The label is read when
// the hook runs, so changing it after add() affects only later entries.
class Probe : public Component {
  QV_COMPONENT(Probe)
 public:
  std::string label = "p";
  void describe(Describer& d) override {
    Component::describe(d);
    d.field("label", label);
    // Makes Ping reachable by name through notifyUpwards. The arguments sent must fit its int and
    // string parameters, or the call finds no receiver.
    d.message("Ping", &Probe::Ping);
  }
  void onCreate() override { journal.push_back(label + ".create"); }
  void onEnable() override { journal.push_back(label + ".enable"); }
  void onDisable() override { journal.push_back(label + ".disable"); }
  void onStart() override { journal.push_back(label + ".start"); }
  void onPhysicsStep() override { journal.push_back(label + ".fixed"); }
  void onFrame() override { journal.push_back(label + ".update"); }
  void onRemove() override { journal.push_back(label + ".destroy"); }
  void Ping(int n, std::string what) { journal.push_back(label + ".ping " + std::to_string(n) + " " + what); }
};

/// A probe of a derived type: it belongs to the probes' live set too.
class LoudProbe : public Probe {
  QV_COMPONENT(LoudProbe)
};

// Has no behaviour of its own; it exists to carry the require<Probe>() rule set in registerTypes.
class NeedsProbe : public Component {
  QV_COMPONENT(NeedsProbe)
};

/// Creates a probe-carrying child during its update, like a rifle making a bullet.
class Spawner : public Component {
  QV_COMPONENT(Spawner)
 public:
  void onFrame() override {
    // Only the first update spawns. Without this guard a second bullet would add its own create
    // and enable entries to the next frame's journal.
    if (done) return;
    done = true;
    SceneObject* o = scene().createObject("bullet");
    o->add<Probe>()->label = "late";  // hooks so far run with the default label
  }
  bool done = false;
};

// Runs from SetUp, so the shared registry is given the same types again for each test in the
// process.
void registerTypes() {
  TypeRegistry::instance().add<Probe>();
  TypeRegistry::instance().add<LoudProbe>();
  TypeRegistry::instance().add<NeedsProbe>().require<Probe>();
  TypeRegistry::instance().add<Spawner>();
}

struct LifecycleTest : ::testing::Test {
  void SetUp() override {
    registerTypes();
    journal.clear();
  }
  // A frame() without an argument advances 0.02 s, which the frame counts in these tests rely on.
  // The engine is built before SetUp registers the types, and objects are created only after that.
  Engine engine{{.headless = true, .fixedFrameTime = 0.02f}};
};
}  // namespace

TEST_F(LifecycleTest, CreationRunsInsideInstantiationOfActiveObject) {
  SceneObject* o = engine.scene().createObject("o");
  o->add<Probe>();
  // Both hooks run inside add(), with no frame needed. Start is absent because it waits for the
  // first frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"p.create", "p.enable"}));
  SceneObject* copy = engine.scene().spawn(o, {1, 2, 3}, Quat(1, 0, 0, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(journal.size(), 4u);  // the copy's create and enable ran before spawn returned
  EXPECT_EQ(journal[2], "p.create");
}

TEST_F(LifecycleTest, InactiveObjectCreatesAtFirstActivation) {
  SceneObject* o = engine.scene().createObject("o");
  o->setActive(false);
  o->add<Probe>();
  EXPECT_TRUE(journal.empty());
  engine.frame();
  EXPECT_TRUE(journal.empty());
  o->setActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"p.create", "p.enable"}));
  o->setActive(false);
  o->setActive(true);
  // Create runs once in a component's life; switching the object off and on again repeats only
  // disable and enable.
  EXPECT_EQ(journal, (std::vector<std::string>{"p.create", "p.enable", "p.disable", "p.enable"}));
}

TEST_F(LifecycleTest, StartRunsBeforeFirstPhysicsStepAndHooksOnlyWhenLive) {
  SceneObject* o = engine.scene().createObject("o");
  o->add<Probe>();
  journal.clear();
  engine.frame();  // 0.02 s: exactly one physics step
  EXPECT_EQ(journal, (std::vector<std::string>{"p.start", "p.fixed", "p.update"}));
  journal.clear();
  o->get<Probe>()->setEnabled(false);
  engine.frame();
  // The single entry comes from setEnabled itself; the frame after it adds neither a physics step
  // nor an update.
  EXPECT_EQ(journal, (std::vector<std::string>{"p.disable"}));
}

TEST_F(LifecycleTest, ComponentCreatedDuringUpdateStartsBeforeItsFirstStep) {
  engine.scene().createObject("gun")->add<Spawner>();
  engine.frame();
  // The bullet was made in this frame's update: created, enabled, not yet started.
  EXPECT_EQ(journal, (std::vector<std::string>{"p.create", "p.enable"}));
  journal.clear();
  engine.frame();
  // The label was changed after add() returned, so these entries read "late" while the earlier
  // ones read "p". Start still comes ahead of the physics step, although the object was made in
  // the previous frame's update.
  EXPECT_EQ(journal, (std::vector<std::string>{"late.start", "late.fixed", "late.update"}));
}

TEST_F(LifecycleTest, RequiredCompanionIsAddedFirst) {
  SceneObject* o = engine.scene().createObject("o");
  o->add<NeedsProbe>();
  ASSERT_NE(o->get<Probe>(), nullptr);
  EXPECT_EQ(o->components().front()->typeName(), std::string("Probe"));
  o->add<NeedsProbe>();
  EXPECT_EQ(o->getAll<Probe>().size(), 1u);  // already present: no second one
}

TEST_F(LifecycleTest, HandleReadsEmptyAfterRemovalAtEndOfFrame) {
  SceneObject* o = engine.scene().createObject("o");
  SceneObject* child = engine.scene().createObject("child", &o->transform());
  Ref<SceneObject> ref = o;
  Ref<Probe> probe = child->add<Probe>();
  // Only the parent is named here; the child and its probe have to go with it.
  engine.scene().remove(o);
  EXPECT_TRUE(ref.valid());  // deferred to the end of the frame
  engine.frame();
  EXPECT_FALSE(ref.valid());
  EXPECT_FALSE(probe.valid());
  EXPECT_EQ(journal.back(), "p.destroy");
  EXPECT_EQ(engine.scene().objectCount(), 0u);
}

TEST_F(LifecycleTest, DelayedRemovalCountsScaledTime) {
  SceneObject* o = engine.scene().createObject("o");
  Ref<SceneObject> ref = o;
  engine.scene().remove(o, 0.1f);
  // Set after the removal was requested, so the delay must follow the scale of each passing frame.
  // A frame now counts 0.02 * 0.5 = 0.01 s: 0.09 s after nine frames, 0.11 s after eleven. The
  // checks stay clear of exactly 0.1 s, where float rounding would decide.
  engine.clocks().timeScale = 0.5f;
  engine.runFrames(9);  // 0.09 s scaled
  EXPECT_TRUE(ref.valid());
  engine.runFrames(2);
  EXPECT_FALSE(ref.valid());
}

TEST_F(LifecycleTest, MessageReachesAncestorAndNothingFailsWithoutHandler) {
  SceneObject* top = engine.scene().createObject("top");
  top->add<Probe>()->label = "top";
  SceneObject* mid = engine.scene().createObject("mid", &top->transform());
  SceneObject* leaf = engine.scene().createObject("leaf", &mid->transform());
  journal.clear();
  // Neither leaf nor mid has a handler, so the message climbs two levels to top. The result is the
  // number of receivers reached.
  EXPECT_EQ(leaf->notifyUpwards("Ping", 7, std::string("hit")), 1);
  EXPECT_EQ(journal, (std::vector<std::string>{"top.ping 7 hit"}));
  // Another name or signature: no receiver, no failure.
  EXPECT_EQ(leaf->notifyUpwards("ApplyDamage", 10.0f), 0);
  // The name matches, but one float does not fit Ping's int and string.
  EXPECT_EQ(leaf->notifyUpwards("Ping", 7.0f), 0);
}

TEST_F(LifecycleTest, LookupsSkipInactiveAndTemplates) {
  SceneObject* a = engine.scene().createObject("a");
  a->setTag("Enemy");
  SceneObject* b = engine.scene().createObject("b", &a->transform());
  b->add<Probe>();
  EXPECT_EQ(engine.scene().find("a/b"), b);
  EXPECT_EQ(engine.scene().firstTagged("Enemy"), a);
  EXPECT_EQ(engine.scene().first<Probe>(), b->get<Probe>());
  EXPECT_EQ(a->findBelow<Probe>(), b->get<Probe>());
  // b's own switch is untouched; it drops out of the lookups because its parent is inactive.
  a->setActive(false);
  EXPECT_EQ(engine.scene().find("b"), nullptr);
  EXPECT_EQ(engine.scene().findIncludingInactive("b"), b);
  EXPECT_EQ(engine.scene().first<Probe>(), nullptr);
  EXPECT_EQ(a->findBelow<Probe>(true), b->get<Probe>());
}

TEST_F(LifecycleTest, PersistentObjectsSurviveSceneClear) {
  SceneObject* keep = engine.scene().createObject("keep");
  keep->setPersistent(true);
  // A handle rather than a raw pointer, since the object is destroyed by the clear and can then
  // only be asked whether it is still valid.
  Ref<SceneObject> gone = engine.scene().createObject("gone");
  engine.scene().clearForLoad();
  EXPECT_EQ(engine.scene().find("keep"), keep);
  EXPECT_FALSE(gone.valid());
}

TEST_F(LifecycleTest, HoldingALiveObjectAsTemplateDisablesIt) {
  SceneObject* o = engine.scene().createObject("o");
  o->add<Probe>();
  engine.scene().holdAsTemplate(o);
  EXPECT_EQ(journal.back(), "p.disable");
  journal.clear();
  engine.frame();
  EXPECT_TRUE(journal.empty());  // a template is never updated
  SceneObject* copy = engine.scene().spawn(o, Vec3(0.0f), Quat(1, 0, 0, 0));
  EXPECT_FALSE(copy->isTemplate());
  // The journal was emptied after the template was disabled, so both entries belong to the copy,
  // which starts its own life as an ordinary live object.
  EXPECT_EQ(journal, (std::vector<std::string>{"p.create", "p.enable"}));
}

TEST_F(LifecycleTest, AStallRunsAtMostEightStepsAndResumeRunsNoCatchUp) {
  engine.scene().createObject("o")->add<Probe>();
  engine.frame();  // start
  // Counts the physics steps since the journal was last cleared, so two checks without a clear
  // between them add up.
  auto steps = [&] { return std::count(journal.begin(), journal.end(), std::string("p.fixed")); };
  journal.clear();
  // A third of a second holds 16 whole steps of 0.02 s, and the limit of eight cuts that in half.
  engine.frame(2.0f);  // a two-second stall: capped at 1/3 s, then at eight steps
  EXPECT_EQ(steps(), 8);
  journal.clear();
  engine.frame(0.01f);  // the dropped backlog is not replayed
  EXPECT_EQ(steps(), 0);
  engine.frame(0.01f);
  // The two frames of 0.01 s together make up one step of 0.02 s.
  EXPECT_EQ(steps(), 1);

  engine.frame(0.015f);  // 0.015 s waits in the accumulator...
  engine.suspend();
  engine.resume();  // ...and is dropped by the return from the background
  journal.clear();
  engine.frame(0.01f);
  // Had the 0.015 s been kept, this frame would bring the total to 0.025 s and run a step.
  EXPECT_EQ(steps(), 0);
}

// The live set of a type stands in for the search a per-frame system used to make (enabled
// components on active objects, in scene order): after every kind of change both agree.
namespace {
// Works out the expected answer afresh on each call, so an outdated live set shows up as a
// difference. The results are vectors, so order is compared as well as membership.
template <class T>
std::vector<T*> searched(const Scene& s) {
  std::vector<T*> out;
  for (T* p : s.all<T>())
    if (p->enabled()) out.push_back(p);
  return out;
}
template <class T>
std::vector<T*> liveSet(Scene& s) {
  std::vector<T*> out;
  for (T* p : s.live<T>()) out.push_back(p);
  return out;
}
}  // namespace

// The steps form one continuous story: each starts from the scene the previous one left, so moving
// or inserting one changes what later ones test. The raw pointers to a and b must not be used by
// any step after the one that removes them.
TEST_F(LifecycleTest, LiveSetsAgreeWithTheSceneSearchAfterEveryChange) {
  Scene& s = engine.scene();
  SceneObject* a = s.createObject("a");
  a->add<Probe>();
  (void)s.live<Probe>();  // built from what is there; what follows joins as it happens
  SceneObject* b = s.createObject("b", &a->transform());
  Probe* pb = b->add<Probe>();
  SceneObject* c = s.createObject("c");
  c->add<LoudProbe>();
  SceneObject* late = s.createObject("late");
  late->setActive(false);
  late->add<Probe>();
  // Filled in by the step that copies the template and read by later ones. The lambdas capture it
  // by reference, so it may still be null while the table is built.
  SceneObject* copyOfC = nullptr;
  // Holds back the first request for the LoudProbe set until its step, so that set gets built in
  // the middle of the changes, while the Probe set existed from early on.
  bool loudSubscribed = false;

  struct Step {
    const char* what;
    std::function<void()> run;
  };
  const Step steps[] = {
      {"b's probe disabled", [&] { pb->setEnabled(false); }},
      {"a deactivated, b below it", [&] { a->setActive(false); }},
      {"b's probe enabled under an inactive parent", [&] { pb->setEnabled(true); }},
      {"the derived type's set first asked for", [&] { loudSubscribed = true; }},
      {"a newer object activated first", [&] { late->setActive(true); }},
      {"a activated again: it and b go back before c", [&] { a->setActive(true); }},
      {"a second probe on a, after its first", [&] { a->add<LoudProbe>(); }},
      {"a copy of a",
       [&] {
         s.spawn(a, {1, 0, 0}, Quat(1, 0, 0, 0));
       }},
      {"c held as a template", [&] { s.holdAsTemplate(c); }},
      {"a copy of the template",
       [&] {
         copyOfC = s.spawn(c, {2, 0, 0}, Quat(1, 0, 0, 0));
       }},
      {"b moved below the copy", [&] { b->transform().setParent(&copyOfC->transform()); }},
      {"the copy deactivated with b below it", [&] { copyOfC->setActive(false); }},
      {"b removed at the end of a frame",
       [&] {
         s.remove(b);
         engine.frame();
       }},
      {"a's first probe removed at the end of a frame",
       [&] {
         // By now a carries a Probe and a LoudProbe. Only the first goes, and the second must stay
         // in both sets.
         s.remove(a->get<Probe>());
         engine.frame();
       }},
      {"a removed now", [&] { s.removeNow(a); }},
      {"the scene cleared for a load", [&] { s.clearForLoad(); }},
  };
  // The set was built when only a had a probe. By now b and c must have joined it, while late
  // stays out because its object is inactive.
  EXPECT_EQ(liveSet<Probe>(s), searched<Probe>(s));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.run();
    EXPECT_EQ(liveSet<Probe>(s), searched<Probe>(s));
    if (loudSubscribed) {
      EXPECT_EQ(liveSet<LoudProbe>(s), searched<LoudProbe>(s));
    }
  }
  // Agreement alone could hide leftovers found by both sides; nothing here is persistent, so the
  // clear must leave the set empty.
  EXPECT_TRUE(s.live<Probe>().empty());
}
