#pragma once
/// Particle effects: short bursts and streams of camera-facing billboards (impacts, dust,
/// blood, muzzle flash). Particles live in world space, so a moving effect leaves its trail;
/// they are simulated in scaled game time (slow motion slows them too).
#include <vector>

#include "platform/render/renderer.h"
#include "platform/render/texture.h"

namespace qv {

class ParticleEffect : public Renderer {
  QV_COMPONENT(ParticleEffect)

 public:
  /// Particles emitted at once when the effect starts playing. Default 20.
  int burstCount = 20;
  /// Particles emitted per second while playing (0: burst only). Default 0.
  float emissionRate = 0.0f;
  /// Seconds the stream lasts (emissionRate > 0); 0 streams while enabled. Default 0.
  float duration = 0.0f;
  /// Seconds a particle lives. Default 1.
  float lifetime = 1.0f;
  /// Start speed in world units per second, along directions inside the cone. Default 2.
  float speed = 2.0f;
  /// Full cone angle around the object's forward axis, degrees (360: all directions). Default 60.
  float spreadAngle = 60.0f;
  /// Billboard size in world units at birth and at death. Defaults 0.1 and 0.1.
  float startSize = 0.1f;
  float endSize = 0.1f;
  /// Colour at birth and at death (blended over life, alpha too).
  Color startColor = Color::white();
  Color endColor{1, 1, 1, 0};
  /// Multiplier of the world's gravity (9.81 down). Default 0.
  float gravity = 0.0f;
  /// Speed lost per second as a fraction (air drag), 0..10. Default 0.
  float drag = 0.0f;
  /// Optional sprite (white square when none).
  TextureRef texture;
  /// Adds light instead of covering (muzzle flash, sparks). Default false.
  bool additive = false;
  /// Starts playing when enabled. Default true.
  bool playOnEnable = true;
  /// Most particles alive at once (older ones are dropped). Default 500.
  int maxParticles = 500;

  /// The most a scene or template file may give burstCount and maxParticles, and emissionRate
  /// (particles a second). Past them the file fails to load, naming the field; values set in
  /// code are held to them while playing.
  static constexpr int kMaxParticleCount = 10000;
  static constexpr float kMaxEmissionRate = 10000.0f;

  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age;
    float life;
  };

  void describe(Describer& d) override;
  void onEnable() override;
  void onFrame() override;
  Bounds worldBounds() const override;

  /// Emits a burst of `count` particles now (burstCount when negative).
  void play(int count = -1);
  /// play() with burstCount (the "Play" method for buttons and delayed calls).
  void playDefault() { play(); }
  /// Stops emitting; living particles fade out.
  void stop() { emitting_ = false; }
  bool isPlaying() const { return emitting_; }
  /// Advances the simulation by `dt` seconds (onFrame calls it with the frame's scaled time).
  void simulate(float dt);
  const std::vector<Particle>& particles() const { return particles_; }

 private:
  void emit(int count);
  int particleCap() const;
  std::vector<Particle> particles_;
  bool emitting_ = false;
  float emitClock_ = 0.0f;
  float emitCarry_ = 0.0f;
  uint32_t rng_ = 0;  // own stream: effects never shift the game's random sequence
};

}  // namespace qv
