// The lit program is built for the local lights a scene has (none, spots, points, both): every
// build lights a pixel as the lighting rule says.
#include "platform/render/gl.h"
#include "render_fixture.h"

using namespace qv;
using namespace qv::test;

namespace {
constexpr int kW = 160, kH = 120;
constexpr float kAlbedo = 0.8f, kAmbient = 0.1f;

// Ground of kAlbedo grey seen straight down; a spot light over (-3, 0, 0) and a point light over
// (3, 0, 0), each 2 units up with a range of 4: straight below either, the ground gets
// ambient + (1 - 2/4)^2 = 0.1 + 0.25, and the other light (6 units away) adds nothing.
struct Lamps {
  RenderScene s{kW, kH};
  Camera* cam = nullptr;
  Light* spot = nullptr;
  Light* point = nullptr;
  Lamps() {
    s.flatSky({0.2f, 0.4f, 0.8f})->look.ambientColor = {kAmbient, kAmbient, kAmbient, 1};
    cam = s.camera({0, 10, 0}, {90, 0, 0});
    s.box({0, -0.5f, 0}, Color{kAlbedo, kAlbedo, kAlbedo}, true, 0, Vec3(40, 1, 40));
    spot = lamp("Spot", {-3, 2, 0}, LightType::Spot);
    point = lamp("Point", {3, 2, 0}, LightType::Point);
  }
  Light* lamp(const char* name, Vec3 at, LightType type) {
    SceneObject* o = s.scene().createObject(name);
    o->transform().setPosition(at);
    o->transform().setEuler({90, 0, 0});  // pointing down
    auto* l = o->add<Light>();
    l->type = type;
    l->range = 4;
    l->spotAngle = 60;
    return l;
  }
};

Color grey(float v) {
  return {v, v, v, 1};
}
}  // namespace

TEST(LitBuilds, EveryMixOfLocalLightsLightsTheGroundByTheRule) {
  struct Case {
    const char* name;
    bool spot, point;
    int farPoints;  // more point lights, out of reach of the ground seen
  };
  const Case cases[] = {{"no local light", false, false, 0},
                        {"a spot light", true, false, 0},
                        {"a point light", false, true, 0},
                        {"a spot and a point light", true, true, 0},
                        {"two point lights", false, true, 1},
                        {"three point lights: four slots, one empty", false, true, 2},
                        {"six point lights: the four nearest", false, true, 5}};
  const float lit = kAlbedo * (kAmbient + 0.25f), unlit = kAlbedo * kAmbient;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lamps l;
    l.spot->setEnabled(c.spot);
    l.point->setEnabled(c.point);
    for (int i = 0; i < c.farPoints; ++i) l.lamp("Far", {0, 2, -30.0f - 10 * i}, LightType::Point);
    RgbImage img = l.s.frame();
    ASSERT_GT(img.width, 0);
    EXPECT_TRUE(near(pixelAt(img, *l.cam, {-3, 0, 0}), grey(c.spot ? lit : unlit))) << "below the spot";
    EXPECT_TRUE(near(pixelAt(img, *l.cam, {3, 0, 0}), grey(c.point ? lit : unlit))) << "below the point";
    EXPECT_TRUE(near(pixelAt(img, *l.cam, {0, 0, 3}), grey(unlit))) << "out of both lights' reach";
  }
}

// Lights switched off and on again between frames: every frame draws the lights it has, and a
// light going out keeps the build that has its loop (no program is built in the middle of play).
TEST(LitBuilds, LightsGoingOutAndComingBackNeedNoNewProgram) {
  Lamps l;
  const float lit = kAlbedo * (kAmbient + 0.25f), unlit = kAlbedo * kAmbient;
  l.s.frame();  // both lights on: the build with both loops
  const int compiled = gl::programCacheStats().compiled;
  const bool steps[][2] = {{false, false}, {false, true}, {true, false}, {true, true}, {false, false}};
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << "spot " << step[0] << ", point " << step[1]);
    l.spot->setEnabled(step[0]);
    l.point->setEnabled(step[1]);
    RgbImage img = l.s.frame();
    EXPECT_TRUE(near(pixelAt(img, *l.cam, {-3, 0, 0}), grey(step[0] ? lit : unlit)));
    EXPECT_TRUE(near(pixelAt(img, *l.cam, {3, 0, 0}), grey(step[1] ? lit : unlit)));
    EXPECT_EQ(gl::programCacheStats().compiled, compiled);
  }
}
