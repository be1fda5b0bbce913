#include "game/weapon/cosmetics.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/ui/gui.h"

namespace qv::game {

void drawCentredCrosshair(const Texture& texture) {
  const float W = float(gui::screenWidth()), H = float(gui::screenHeight());
  const float w = float(texture.width()), h = float(texture.height());
  gui::setColor(Color(1, 1, 1, 0.8f));
  gui::drawTexture(Rect(W / 2 - w / 2, H / 2 - h / 2, w, h), &texture);
  gui::setColor(Color::white());
}

// ---- WeaponZoom --------------------------------------------------------------------------------

void WeaponZoom::describe(Describer& d) {
  Component::describe(d);
  d.field("CrosshairImg", CrosshairImg);
  d.field("CrosshairZoom", CrosshairZoom);
  d.field("FPSCamera", FPSCamera);
  d.field("ThresholdFOV", ThresholdFOV);
  d.field("IsZoom", IsZoom);
  d.field("objectTemp", objectTemp);
  d.field("saved", saved);
}

void WeaponZoom::SaveScale() {
  objectTemp.clear();
  for (Renderer* r : object()->findAllBelow<Renderer>(false)) objectTemp.emplace_back(r->object());
}

void WeaponZoom::Hiding(bool show) {
  if (!saved) {
    SaveScale();
    saved = true;
  }
  for (auto& o : objectTemp)
    if (SceneObject* g = o.get()) g->setActive(show);
}

void WeaponZoom::onStart() {
  SaveScale();
  if (!FPSCamera && transform().parent())
    if (SceneObject* cam = scene().find("FPSCamera"))
      if (auto* c = cam->get<Camera>()) FPSCamera = c;
  if (!FPSCamera)
    logWarning("WeaponZoom on '", object()->name(),
               "': no view camera (set FPSCamera, or name the view camera's object \"FPSCamera\"); the scope "
               "never rises");
}

void WeaponZoom::onFrame() {
  Camera* cam = FPSCamera.get();
  if (!cam) return;
  if (cam->fieldOfView <= ThresholdFOV && cam->enabledAndActive()) {
    IsZoom = true;
    Hiding(false);
  } else {
    IsZoom = false;
    Hiding(true);
  }
}

void WeaponZoom::onGuiPass() {
  const float W = float(gui::screenWidth()), H = float(gui::screenHeight());
  if (!IsZoom) {
    if (CrosshairImg) drawCentredCrosshair(*CrosshairImg);
  } else if (CrosshairZoom) {
    gui::drawTexture(Rect(W / 2 - 0.9f * H, H / 2 - 0.9f * H, 1.8f * H, 1.8f * H), CrosshairZoom.get());
  }
}

// ---- Crosshair ---------------------------------------------------------------------------------

void Crosshair::describe(Describer& d) {
  Component::describe(d);
  d.field("CrosshairImg", CrosshairImg);
}

void Crosshair::onGuiPass() {
  if (CrosshairImg) drawCentredCrosshair(*CrosshairImg);
}

// ---- ShellDrop ---------------------------------------------------------------------------------

void ShellDrop::describe(Describer& d) {
  Component::describe(d);
  d.field("audiosource", audiosource);
  d.field("ParticleHit", ParticleHit);
  d.field("Sounds", Sounds);
}

void ShellDrop::onStart() {
  if (!Sounds.empty())
    if (auto* src = get<AudioSource>()) audiosource = src;
}

void ShellDrop::onFrame() {
  if (AudioSource* src = audiosource.get(); src && !Sounds.empty())
    src->pitch = Engine::get().clocks().timeScale;
}

void ShellDrop::onCollisionBegan(const Collision&) {
  if (AudioSource* src = audiosource.get(); src && !Sounds.empty()) {
    const AudioClipRef& clip = Sounds[size_t(Engine::get().random().range(0, int(Sounds.size())))];
    if (clip) src->playOneShot(clip);
  }
  if (SceneObject* fx = ParticleHit.get()) {
    SceneObject* copy = scene().spawn(fx, transform().position(), transform().rotation());
    scene().remove(copy, 3.0f);
  }
}

// ---- CameraClone -------------------------------------------------------------------------------

void CameraClone::describe(Describer& d) {
  Component::describe(d);
  d.field("Source", Source);
  d.field("CopyFOV", CopyFOV);
}

void CameraClone::onStart() {
  if (auto* cam = get<Camera>()) {
    std::vector<float> distances(32, 0.0f);
    distances[10] = 15;
    cam->setLayerCullDistances(distances);
  }
}

void CameraClone::onPhysicsStep() {
  Camera* src = Source.get();
  Camera* cam = get<Camera>();
  if (!src || !cam) return;
  if (CopyFOV) cam->fieldOfView = src->fieldOfView;
  cam->cullingMask = src->cullingMask;
  Transform& t = transform();
  const Transform& s = src->transform();
  t.setPosition(s.position());
  t.setRotation(s.rotation());
  t.setLocalRotation(s.localRotation());
  t.setLocalPosition(s.localPosition());
}

// ---- AnimationClone ----------------------------------------------------------------------------

void AnimationClone::describe(Describer& d) {
  Component::describe(d);
  d.field("Source", Source);
}

void AnimationClone::onStart() {
  if (auto* anim = get<AnimationPlayer>(); anim && Source) anim->setDefaultClip(Source->defaultClip());
}

void AnimationClone::onFrame() {
  auto* anim = get<AnimationPlayer>();
  AnimationPlayer* src = Source.get();
  if (!anim || !src) return;
  anim->setDefaultClip(src->defaultClip());
  if (src->isPlaying()) anim->play(PlayMode::StopSameLayer);
}

}  // namespace qv::game
