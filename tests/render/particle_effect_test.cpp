// Particle effects from files: counts and rates past their limits are refused with the file and
// path, and an effect never holds more particles than its cap, however it is asked to emit.
#include <gtest/gtest.h>

#include <climits>

#include "platform/core/engine.h"
#include "platform/core/loader.h"
#include "platform/core/log.h"
#include "platform/render/particle_effect.h"
#include "platform/render/render_system.h"

using namespace qv;

namespace {
struct ParticleLimits : ::testing::Test {
  void SetUp() override { registerRenderTypes(); }
  std::string loadError(const std::string& fields) {
    try {
      loadSceneText(
          engine,
          R"({"objects": [{"name": "fx", "components": [{"type": "ParticleEffect", )" + fields + "}]}]}",
          "fx.json");
    } catch (const SceneLoadError& e) {
      return e.what();
    }
    return "no error";
  }
  Engine engine{{.headless = true, .assetRoot = ""}};
};
}  // namespace

TEST_F(ParticleLimits, CountsAndRatesPastTheirMostAreRefusedNamingFileAndField) {
  struct Case {
    const char* fields;
    const char* field;
  } cases[] = {
      {R"("burstCount": 2147483647)",
       "field 'burstCount' of ParticleEffect: 2147483647 is more than the most"},
      {R"("burstCount": 10001)", "field 'burstCount'"},
      {R"("emissionRate": 1e7, "maxParticles": 500)",
       "field 'emissionRate' of ParticleEffect: 10000000 is more than the most"},
      {R"("emissionRate": 100, "maxParticles": 2147483647)", "field 'maxParticles'"},
  };
  for (auto& c : cases) {
    std::string msg = loadError(c.fields);
    EXPECT_NE(msg.find("fx.json: /objects/0/components/0: "), std::string::npos) << msg;
    EXPECT_NE(msg.find(c.field), std::string::npos) << "message: " << msg << "\nwanted: " << c.field;
    EXPECT_EQ(engine.scene().objectCount(), 0u) << msg;
  }
  // The limits themselves load.
  EXPECT_EQ(loadError(R"("burstCount": 10000, "emissionRate": 10000, "maxParticles": 10000)"), "no error");
}

TEST_F(ParticleLimits, AnEffectNeverHoldsMoreThanItsCap) {
  SceneObject* go = engine.scene().createObject("fx");
  auto* p = go->add<ParticleEffect>();
  p->maxParticles = 30;
  p->play(25);
  p->play(25);
  EXPECT_EQ(p->particles().size(), 30u) << "the oldest make room";
  p->play(1000);
  EXPECT_EQ(p->particles().size(), 30u);
  // Set in code past the limits: held to them, at once.
  p->maxParticles = INT_MAX;
  p->play(INT_MAX);
  EXPECT_EQ(p->particles().size(), size_t(ParticleEffect::kMaxParticleCount));
  p->emissionRate = 1e30f;
  p->simulate(0.5f);
  EXPECT_LE(p->particles().size(), size_t(ParticleEffect::kMaxParticleCount));
}
