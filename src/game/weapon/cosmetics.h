#pragma once
/// Weapon cosmetics: the scope overlay by field of view, a plain crosshair, the ejected case's
/// landing sounds and sparks, a camera following another, an animation player mirroring another.
#include <vector>

#include "platform/anim/animation.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/render/camera.h"
#include "platform/render/texture.h"

namespace qv::game {

class WeaponZoom : public Component {
  QV_COMPONENT(WeaponZoom)
 public:
  TextureRef CrosshairImg;
  TextureRef CrosshairZoom;
  Ref<Camera> FPSCamera;
  float ThresholdFOV = 45;
  bool IsZoom = false;
  std::vector<Ref<SceneObject>> objectTemp;
  bool saved = false;

  void SaveScale();
  void Hiding(bool show);

  void describe(Describer& d) override;
  void onStart() override;
  void onFrame() override;
  void onGuiPass() override;
};

class Crosshair : public Component {
  QV_COMPONENT(Crosshair)
 public:
  TextureRef CrosshairImg;
  void describe(Describer& d) override;
  void onGuiPass() override;
};

class ShellDrop : public Component {
  QV_COMPONENT(ShellDrop)
 public:
  Ref<AudioSource> audiosource;
  Ref<SceneObject> ParticleHit;
  std::vector<AudioClipRef> Sounds;

  void describe(Describer& d) override;
  void onStart() override;
  void onFrame() override;
  void onCollisionBegan(const Collision& collision) override;
};

class CameraClone : public Component {
  QV_COMPONENT(CameraClone)
 public:
  Ref<Camera> Source;
  bool CopyFOV = false;
  void describe(Describer& d) override;
  void onStart() override;
  void onPhysicsStep() override;
};

class AnimationClone : public Component {
  QV_COMPONENT(AnimationClone)
 public:
  Ref<AnimationPlayer> Source;
  void describe(Describer& d) override;
  void onStart() override;
  void onFrame() override;
};

/// Draws a crosshair at its own pixel size, centred, at 0.8 alpha (shared by the crosshairs).
void drawCentredCrosshair(const Texture& texture);

}  // namespace qv::game
