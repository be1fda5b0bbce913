// Field lists and behaviour of the render module's small components, and their registration.
#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/look_settings.h"
#include "platform/render/particle_effect.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"

namespace qv {

// ---- Light ------------------------------------------------------------------------------------

void Light::describe(Describer& d) {
  Component::describe(d);
  d.field("lightType", type);  // "type" names the component in scene files
  d.field("color", color);
  d.field("intensity", intensity);
  d.field("range", range);
  d.field("spotAngle", spotAngle);
  d.field("shadows", shadows);
  d.field("shadowStrength", shadowStrength);
}

// ---- LookSettings ---------------------------------------------------------------------------

void LookSettings::describe(Describer& d) {
  Component::describe(d);
  d.field("ambientColor", look.ambientColor);
  d.field("fog", look.fog);
  d.field("fogMode", look.fogMode);
  d.field("fogColor", look.fogColor);
  d.field("fogDensity", look.fogDensity);
  d.field("fogStart", look.fogStart);
  d.field("fogEnd", look.fogEnd);
  d.field("skyZenithColor", look.skyZenithColor);
  d.field("skyHorizonColor", look.skyHorizonColor);
  d.field("skyGroundColor", look.skyGroundColor);
  d.field("shadowDistance", look.shadowDistance);
}

// Takes the first enabled LookSettings the scene lists; any further enabled ones are ignored.
// Without an engine, or with none enabled, the caller gets a default-built SceneLook, so there is
// no null case to handle.
SceneLook LookSettings::current() {
  if (Engine* e = Engine::tryGet())
    for (auto* s : e->scene().live<LookSettings>())
      if (s->enabled()) return s->look;
  return {};
}

// ---- Renderers --------------------------------------------------------------------------------

void Renderer::describe(Describer& d) {
  Component::describe(d);
  d.field("castShadows", castShadows);
  d.field("receiveShadows", receiveShadows);
}

// A box of zero size at the object's position. The overrides below fall back to it when they have
// no geometry to measure.
Bounds Renderer::worldBounds() const {
  Vec3 p = transform().position();
  return {p, p};
}

void MeshRenderer::describe(Describer& d) {
  Renderer::describe(d);
  d.field("mesh", mesh);
  d.field("material", material);
  d.field("materials", materials);
  d.field("shadowMesh", shadowMesh);
  d.field("farMesh", farMesh);
  d.field("farDistance", farDistance);
}

Bounds MeshRenderer::worldBounds() const {
  if (!mesh) return Renderer::worldBounds();
  return mesh->bounds().transformed(transform().localToWorld());
}

void LineRenderer::describe(Describer& d) {
  Renderer::describe(d);
  d.field("positions", positions);
  d.field("color", color);
  d.field("useWorldSpace", useWorldSpace);
}

Bounds LineRenderer::worldBounds() const {
  if (positions.empty()) return Renderer::worldBounds();
  // World-space points are taken as they are, hence the identity matrix; otherwise they follow the
  // object's transform.
  Mat4 m = useWorldSpace ? Mat4(1.0f) : transform().localToWorld();
  Vec3 first = Vec3(m * Vec4(positions[0], 1.0f));
  // Starting from the first point, not from a zero box, keeps the world origin out of the result.
  Bounds b{first, first};
  for (auto& p : positions) {
    Vec3 w = Vec3(m * Vec4(p, 1.0f));
    b.min = glm::min(b.min, w);
    b.max = glm::max(b.max, w);
  }
  return b;
}

void LineRenderer::setPosition(int index, const Vec3& p) {
  if (index < 0) return;
  // Growing fills the whole gap with p: with 2 points, setting index 4 gives 5 points, and 2, 3
  // and 4 all equal p. No stray segment to the origin appears.
  if (size_t(index) >= positions.size()) positions.resize(size_t(index) + 1, p);
  positions[size_t(index)] = p;
}

// ---- ParticleEffect ---------------------------------------------------------------------------

namespace {
// A count or rate past what an effect may hold: the file's value is refused, not simulated.
void checkAtMost(const char* field, double value, double most) {
  // The limit itself is allowed; only a value strictly above it throws.
  if (!(value > most)) return;
  std::ostringstream text;
  // The default six digits would print 1234567 as 1.23457e+06; ten keep such a value readable in
  // the message.
  text << std::setprecision(10) << "field '" << field << "' of ParticleEffect: " << value
       << " is more than the most an effect may have (" << most << ")";
  throw FieldError(text.str());
}
}  // namespace

void ParticleEffect::describe(Describer& d) {
  Renderer::describe(d);
  d.field("burstCount", burstCount);
  d.field("emissionRate", emissionRate);
  d.field("duration", duration);
  d.field("lifetime", lifetime);
  d.field("speed", speed);
  d.field("spreadAngle", spreadAngle);
  d.field("startSize", startSize);
  d.field("endSize", endSize);
  d.field("startColor", startColor);
  d.field("endColor", endColor);
  d.field("gravity", gravity);
  d.field("drag", drag);
  d.field("texture", texture);
  d.field("additive", additive);
  d.field("playOnEnable", playOnEnable);
  d.field("maxParticles", maxParticles);
  d.method("Play", &ParticleEffect::playDefault);
  d.method("Stop", &ParticleEffect::stop);
  // These checks come after the fields have been visited, so a describer that loads values has the
  // loaded ones tested.
  checkAtMost("burstCount", burstCount, kMaxParticleCount);
  checkAtMost("emissionRate", emissionRate, kMaxEmissionRate);
  checkAtMost("maxParticles", maxParticles, kMaxParticleCount);
}

int ParticleEffect::particleCap() const {
  // Code can set maxParticles after loading, so the limit is applied again here. Zero or a
  // negative number becomes 1, which emit and simulate rely on for a positive cap.
  return std::clamp(maxParticles, 1, kMaxParticleCount);
}

void ParticleEffect::onEnable() {
  if (playOnEnable) play();
}

void ParticleEffect::onFrame() {
  simulate(Engine::get().clocks().frameTime);
}

// Restarts the emission clock but leaves living particles alone. A negative count means
// burstCount; zero skips the burst while the steady emission still starts.
void ParticleEffect::play(int count) {
  emitting_ = true;
  emitClock_ = 0.0f;
  emitCarry_ = 0.0f;
  emit(count < 0 ? burstCount : count);
}

void ParticleEffect::emit(int count) {
  if (count <= 0 || lifetime <= 0) return;
  // The oldest go to make room, all at once: a burst of the cap or more replaces every one.
  const int cap = particleCap();
  if (count >= cap) {
    particles_.clear();
    count = cap;
  } else if (size_t total = particles_.size() + size_t(count); total > size_t(cap)) {
    // New particles are appended, so the front holds the oldest. With a cap of 100, 90 alive and
    // 30 asked for, the total is 120: the first 20 go and 70 + 30 fill the cap.
    particles_.erase(particles_.begin(), particles_.begin() + std::ptrdiff_t(total - size_t(cap)));
  }
  // Xorshift can't leave a zero state, so the seed is forced odd. It is set once, and later bursts
  // continue the sequence.
  if (rng_ == 0) rng_ = uint32_t(instanceId() * 2654435761u) | 1u;
  auto uniform = [&]() -> float {
    rng_ ^= rng_ << 13;  // xorshift32
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result lies in 0..1 and never reaches 1.
    return float(rng_ >> 8) * (1.0f / 16777216.0f);
  };
  Vec3 origin = transform().position();
  Quat rot = transform().rotation();
  // spreadAngle is the full opening: 90 gives a 45 degree half cone, 0 shoots straight along +z
  // and 360 covers the whole sphere.
  float halfCone = std::clamp(spreadAngle, 0.0f, 360.0f) * 0.5f * kDeg2Rad;
  float cosMin = std::cos(std::min(halfCone, 3.14159265f));
  for (int i = 0; i < count; ++i) {
    // Uniform direction inside the cone around +z.
    float cz = 1.0f - uniform() * (1.0f - cosMin);
    // Drawing the cosine evenly, rather than the angle, keeps directions from bunching around the
    // axis. The max stops a rounding error from handing sqrt a negative number.
    float sz = std::sqrt(std::max(0.0f, 1.0f - cz * cz));
    float phi = uniform() * 6.2831853f;
    Vec3 dir = rot * Vec3(sz * std::cos(phi), sz * std::sin(phi), cz);
    // Position and velocity are in world space and the lifetime is copied, so moving the object or
    // editing the effect later leaves this particle's course and life span unchanged.
    particles_.push_back({origin, dir * speed, 0.0f, lifetime});
  }
}

// Emits first, then moves, then removes, so a new particle already gets a full step in the frame
// it appears.
void ParticleEffect::simulate(float dt) {
  if (dt <= 0) return;
  if (emitting_ && emissionRate > 0) {
    emitClock_ += dt;
    // A duration of zero or less never ends the emission. The step that passes the end emits
    // nothing.
    if (duration > 0 && emitClock_ > duration) {
      emitting_ = false;
    } else {
      // The carry keeps the fraction of a particle between frames. At 50 per second and 0.016 s a
      // frame adds 0.8: the first emits none, the second reaches 1.6, emits 1 and keeps 0.6.
      emitCarry_ += std::min(emissionRate, kMaxEmissionRate) * dt;
      const int cap = particleCap();
      // Compared as a float before the conversion to int, so a very long frame can't overflow the
      // count.
      if (emitCarry_ >= float(cap)) {
        emit(cap);  // more in one frame would only replace itself
        emitCarry_ = 0.0f;
      } else {
        int n = int(emitCarry_);
        emitCarry_ -= float(n);
        emit(n);
      }
    }
  } else if (emitting_ && emissionRate <= 0) {
    // Raising the rate afterwards starts nothing until emitting_ is set again.
    emitting_ = false;  // a burst is all there is
  }
  Vec3 g(0.0f, -9.81f * gravity, 0.0f);
  // Share of the velocity that survives the step: drag 2 over 0.1 s keeps 0.8. The floor at zero
  // stops a long frame from reversing the motion.
  float keep = std::max(0.0f, 1.0f - std::clamp(drag, 0.0f, 10.0f) * dt);
  for (auto& p : particles_) {
    p.age += dt;
    // Velocity is updated before position, so the move uses this step's gravity and drag.
    p.velocity = p.velocity * keep + g * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

Bounds ParticleEffect::worldBounds() const {
  if (particles_.empty()) return Renderer::worldBounds();
  Bounds b{particles_[0].position, particles_[0].position};
  for (auto& p : particles_) {
    b.min = glm::min(b.min, p.position);
    b.max = glm::max(b.max, p.position);
  }
  float s = std::max(startSize, endSize);
  // Padding by the larger of the two sizes covers both ends of a particle's life without looking
  // at its age.
  b.min -= Vec3(s);
  b.max += Vec3(s);
  return b;
}

// ---- Registration -------------------------------------------------------------------------------

void registerRenderTypes() {
  auto& r = TypeRegistry::instance();
  // Renderer itself is not added, only the components built on it.
  r.add<Camera>();
  r.add<Light>();
  r.add<LookSettings>();
  r.add<MeshRenderer>();
  r.add<LineRenderer>();
  r.add<ParticleEffect>();
}

}  // namespace qv
