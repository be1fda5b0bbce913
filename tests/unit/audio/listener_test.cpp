// Which listener hears: the most recently enabled one on an active object.
#include "audio_fixture.h"

#include "platform/core/log.h"

using namespace qv;
using namespace qv::test;

namespace {
// Turns off the fixture's own Ears listener so that only the two cameras compete: view starts
// enabled, action disabled.
struct ListenerTest : AudioFixture {
  ListenerTest() {
    ears->get<AudioListener>()->setEnabled(false);
    view = addListener("ViewCamera", {0, 1, 0}, true);
    action = addListener("ActionCamera", {30, 2, 40}, false);
  }
  AudioListener* addListener(const char* name, Vec3 at, bool enabled) {
    SceneObject* o = engine.scene().createObject(name);
    o->transform().setPosition(at);
    // The object is inactive while the listener is added and its flag set, so a listener meant to
    // start disabled does not go live for a moment and take over the hearing.
    o->setActive(false);
    auto* l = o->add<AudioListener>();
    l->setEnabled(enabled);
    o->setActive(true);
    return l;
  }
  // The id the back end was given, not the audio system's own view of it; 0 means that nobody
  // hears.
  uint64_t hearing() const { return rec->listener().listenerId; }
  AudioListener* view = nullptr;
  AudioListener* action = nullptr;
};
}  // namespace

TEST_F(ListenerTest, SwitchingListenersMovesWhatIsHeardAndBack) {
  engine.frame();
  EXPECT_EQ(hearing(), view->instanceId());
  EXPECT_EQ(rec->listener().position, Vec3(0, 1, 0));
  EXPECT_TRUE(view->isHearing());

  // The bullet-time camera takes over: every listener off, its own on.
  view->setEnabled(false);
  action->setEnabled(true);
  engine.frame();
  EXPECT_EQ(hearing(), action->instanceId());
  EXPECT_EQ(rec->listener().position, Vec3(30, 2, 40));
  EXPECT_FALSE(view->isHearing());

  // ... and gives it back.
  action->setEnabled(false);
  view->setEnabled(true);
  engine.frame();
  EXPECT_EQ(hearing(), view->instanceId());
  EXPECT_EQ(rec->listener().position, Vec3(0, 1, 0));

  // Looks at the whole history of changes: the action camera must have been reported at some
  // point, and view must be the last one.
  std::vector<uint64_t> who;
  for (auto& c : rec->listenerChanges()) who.push_back(c.listenerId);
  EXPECT_EQ(who.back(), view->instanceId());
  EXPECT_NE(std::find(who.begin(), who.end(), action->instanceId()), who.end());
}

// No frame runs here: enabling or disabling a listener reaches the back end at once.
TEST_F(ListenerTest, MostRecentlyEnabledWinsAndOneLineSaysSo) {
  LogCapture log;
  action->setEnabled(true);
  EXPECT_EQ(hearing(), action->instanceId());
  // Disabling the newest hands hearing back to the one still enabled.
  action->setEnabled(false);
  EXPECT_EQ(hearing(), view->instanceId());
  action->setEnabled(true);
  EXPECT_EQ(hearing(), action->instanceId());
  // Two listeners overlapped twice, yet the line is logged only once.
  EXPECT_EQ(log.count("audio listeners are enabled"), 1);
}

TEST_F(ListenerTest, InactiveObjectDoesNotHearAndNoneMeansSilence) {
  view->object()->setActive(false);
  EXPECT_EQ(hearing(), 0u);
  EXPECT_FLOAT_EQ(rec->listener().gain, 0.0f);

  AudioSource* s = makeSource("Shot");
  s->clip = toneClip(0.5f);
  LogCapture log;
  s->play();
  s->play();
  EXPECT_EQ(log.count("no AudioListener is enabled"), 1);

  view->object()->setActive(true);
  EXPECT_EQ(hearing(), view->instanceId());
  EXPECT_FLOAT_EQ(rec->listener().gain, 1.0f);
}

// A moved transform is checked after the next frame has passed it on. A yaw of 90 degrees changes
// the forward direction and leaves up at +y.
TEST_F(ListenerTest, PoseFollowsTheObject) {
  view->transform().setEuler({0, 90, 0});  // turned right: forward is +x
  view->transform().setPosition({5, 0, -3});
  engine.frame();
  EXPECT_NEAR(rec->listener().forward.x, 1.0f, 1e-5f);
  EXPECT_NEAR(rec->listener().forward.z, 0.0f, 1e-5f);
  EXPECT_NEAR(rec->listener().up.y, 1.0f, 1e-5f);
  EXPECT_EQ(rec->listener().position, Vec3(5, 0, -3));
}

TEST(ListenerBeforeModule, ListenerLiveBeforeTheModuleIsAddedHears) {
  registerAudioTypes();
  Engine engine{{.headless = true}};
  // This listener goes live with no module to report to, so addModule has to find it; no frame
  // runs before the checks.
  auto* l = engine.scene().createObject("ViewCamera")->add<AudioListener>();
  auto* audio = engine.addModule<AudioSystem>(std::make_unique<RecordingAudioBackend>());
  EXPECT_EQ(audio->hearingListener(), l);
  EXPECT_EQ(audio->backendAs<RecordingAudioBackend>()->listener().listenerId, l->instanceId());
}
