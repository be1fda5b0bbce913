/*
 * Runs one rifle as a small state machine: a shot is accepted in the ready state, and the frame
 * step then carries the rifle through cool-down, bolt and reload by watching the clock and the
 * pose times. AmmoIn is the round in the chamber and Clip the magazine behind it. The frame step
 * also eases the zoom and passes sensitivity and noise to the view rig, while the physics step
 * sways the model using that rig's motion. The rest pose must be captured at creation, before
 * anything lowers or sways the model.
 */
#include "game/weapon/gun.h"

#include "game/shared_state.h"
#include "game/weapon/fps_controller.h"
#include "platform/anim/animation.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/gui.h"

namespace qv::game {

void Gun::describe(Describer& d) {
  Component::describe(d);
  d.field("Active", Active);
  d.field("Bullets", Bullets);
  d.field("LifeTimeBullet", LifeTimeBullet);
  d.field("Shell", Shell);
  d.field("ShellSpawn", ShellSpawn);
  d.field("NormalCamera", NormalCamera);
  d.field("FireRate", FireRate);
  d.field("KickPower", KickPower);
  d.field("ZoomFOVLists", ZoomFOVLists);
  d.field("IndexZoom", IndexZoom);
  d.field("Offset", Offset);
  d.field("CooldownTime", CooldownTime);
  d.field("BoltTime", BoltTime);
  d.field("CrosshairImg", CrosshairImg);
  d.field("CrosshairZoom", CrosshairZoom);
  d.field("HideGunWhileZooming", HideGunWhileZooming);
  d.field("SoundGunFire", SoundGunFire);
  d.field("SoundBoltEnd", SoundBoltEnd);
  d.field("SoundBoltStart", SoundBoltStart);
  d.field("SoundReloadStart", SoundReloadStart);
  d.field("SoundReloadEnd", SoundReloadEnd);
  d.field("MouseSensitive", MouseSensitive);
  d.field("Zooming", Zooming);
  d.field("SemiAuto", SemiAuto);
  d.field("InfinityAmmo", InfinityAmmo);
  d.field("BulletNum", BulletNum);
  d.field("Spread", Spread);
  d.field("Clip", Clip);
  d.field("ClipSize", ClipSize);
  d.field("AmmoIn", AmmoIn);
  d.field("AmmoPack", AmmoPack);
  d.field("AmmoPackMax", AmmoPackMax);
  d.field("MouseSensitiveZoom", MouseSensitiveZoom);
  d.field("boltout", boltout);
  d.field("timefire", timefire);
  d.field("gunState", gunState);
  d.field("audiosource", audiosource);
  d.field("fovTemp", fovTemp);
  d.field("cooldowntime", cooldowntime);
  d.field("rotationTemp", rotationTemp);
  d.field("positionTemp", positionTemp);
  d.field("IdlePose", IdlePose);
  d.field("ShootPose", ShootPose);
  d.field("ReloadPose", ReloadPose);
  d.field("BoltPose", BoltPose);
  d.field("FPSmotor", FPSmotor);
  d.method("Shoot", &Gun::Shoot);
  d.method("Reload", &Gun::Reload);
  d.method("Zoom", &Gun::Zoom);
  d.method("ZoomToggle", &Gun::ZoomToggle);
}

AnimationPlayer* Gun::animation() const {
  return get<AnimationPlayer>();
}

// Needs positionTemp to be captured already. Used at creation and on selection, so a newly chosen
// rifle rises into view as onPhysicsStep eases it back.
void Gun::modelBelowRest() {
  transform().setLocalPosition(positionTemp - Vec3(0, 1, 0));
}

void Gun::playOnce(const AudioClipRef& clip) {
  if (clip && audiosource) audiosource->playOneShot(clip);
}

void Gun::onCreate() {
  // The rest pose is read before the model is lowered; the other way round, the lowered position
  // would become the rest.
  rotationTemp = transform().localRotation();
  positionTemp = transform().localPosition();
  // The sway raises the model back from one unit below its rest.
  modelBelowRest();
}

void Gun::onStart() {
  // The bolt and reload states end on pose times, so the poses have to keep advancing even when
  // the model is not drawn.
  if (AnimationPlayer* anim = animation()) anim->setAlwaysAnimate(true);
  FPSmotor = transform().root()->object()->findBelow<FPSController>();
  Zooming = false;
  audiosource = get<AudioSource>();
  if (NormalCamera) fovTemp = NormalCamera->fieldOfView;
  // The chamber holds one round at most, whatever the scene field says.
  if (AmmoIn > 1) AmmoIn = 1;
}

// gunState is left alone, so a rifle put away during a reload carries on with it when selected
// again. The field of view jumps back at once here, unlike the eased return in onFrame.
void Gun::SetActive(bool active) {
  Active = active;
  object()->setActive(active);
  Zooming = false;
  IndexZoom = 0;
  modelBelowRest();
  if (NormalCamera) NormalCamera->fieldOfView = fovTemp;
}

void Gun::Shoot() {
  const float now = float(Engine::get().clocks().gameTime);
  // With FireRate 0.2, a shot at 10.0 s blocks others until the clock is past 10.2 s. The state
  // test also blocks firing during cool-down, bolt and reload.
  if (!Active || !(now > timefire + FireRate) || gunState != 0) return;
  if (AmmoIn >= 1) {
    // The kick replaces what is left of the previous one, so quick shots do not add up.
    if (FPSController* c = FPSmotor.get()) c->stunY = KickPower;
    if (SoundGunFire && audiosource) {
      audiosource->playOneShot(SoundGunFire);
      shared().Gun.shot = true;
    }
    // One pass per projectile. A missing template or camera skips the bullet only; the shot still
    // kicks, plays its pose and uses its round.
    for (int i = 0; i < BulletNum; ++i) {
      if (!Bullets) continue;
      if (!NormalCamera) {
        if (!warnedNoCamera_)
          logWarning("Gun '", object()->name(), "': no view camera; the shot creates no bullet");
        warnedNoCamera_ = true;
        continue;
      }
      Camera& cam = *NormalCamera;
      Vec2 screen = Camera::screenSize();
      // The bullet starts at the screen centre at zero depth, halved in whole pixels: a width of
      // 1281 gives 640.
      Vec3 spawn = cam.screenToWorldPoint(Vec3(float(int(screen.x) / 2), float(int(screen.y) / 2), 0.0f));
      SceneObject* bullet = scene().spawn(Bullets.get(), spawn, cam.transform().rotation());
      if (!bullet) continue;
      Random& rnd = Engine::get().random();
      float rx = float(rnd.range(-Spread, Spread));
      float ry = float(rnd.range(-Spread, Spread));
      float rz = float(rnd.range(-Spread, Spread));
      // Offset and spread count in thousandths of the unit forward vector: Offset.x of 5 with a
      // draw of 2 adds 0.007 to its x part.
      Vec3 dir = cam.transform().forward() + 0.001f * Vec3(Offset.x + rx, Offset.y + ry, rz);
      bullet->transform().setRotation(lookRotation(dir, kUp));
      scene().remove(bullet, LifeTimeBullet);
    }
    // Lets the next bolt cycle throw out one case.
    boltout = false;
    if (AnimationPlayer* anim = animation()) {
      // Stopping first cuts off a fade still in progress, so the firing pose starts clean.
      anim->stop();
      anim->playFromStart(ShootPose, PlayMode::StopAll);
    }
    timefire = cooldowntime = now;
    // A bolt-action rifle empties its chamber and cools down; the bolt later feeds the next round
    // from Clip. A semi-automatic one ejects the case and, while Clip has rounds, feeds the
    // chamber within this call.
    if (!SemiAuto) {
      gunState = 1;
      AmmoIn -= 1;
    } else {
      if (Shell && ShellSpawn) {
        ejectShell();
        shared().Gun.shot = false;
      }
      if (Clip < 1) {
        gunState = 3;
      } else {
        AmmoIn = 1;
        Clip -= 1;
      }
    }
  }
  // Reached by a trigger pull on an empty chamber too. With the magazine empty this replaces the
  // cool-down state set above, so the reload begins without waiting for CooldownTime.
  if (Clip <= 0) gunState = 3;
}

// Callers must check that Shell and ShellSpawn are set. A case without a rigid body still appears
// but gets no push.
void Gun::ejectShell() {
  SceneObject* spawn = ShellSpawn.get();
  SceneObject* shell =
      scene().spawn(Shell.get(), spawn->transform().position(), spawn->transform().rotation());
  if (!shell) return;
  if (auto* body = shell->get<RigidBody>()) {
    Random& rnd = Engine::get().random();
    // A random rotation, turned into angles, serves as the torque, so cases tumble differently.
    Quat q = uniformRotation(rnd.value() * 0.999999f, rnd.value(), rnd.value());
    body->addForce(spawn->transform().right() * 2.0f, ForceKind::Force);
    body->addTorque(eulerFromQuat(q) * 10.0f, ForceKind::Force);
  }
  scene().remove(shell, 5.0f);
}

// Accepted in the ready state only. Rounds left in the rifle are dropped, not returned to the
// reserve: with Clip 12, ClipSize 30 and AmmoPack 90, a finished reload gives Clip 30 and AmmoPack
// 60.
void Gun::Reload() {
  if (gunState != 0) return;
  AmmoIn = 0;
  Clip = 0;
  gunState = 3;
}

void Gun::Zoom() {
  Zooming = !Zooming;
}

void Gun::ZoomToggle() {
  Zooming = true;
  // The cast to int matters: with no levels the unsigned size minus one would wrap to a huge
  // number. With three levels and index 0, successive calls give index 1, index 2, then index 0
  // with the scope down.
  if (IndexZoom < int(ZoomFOVLists.size()) - 1) {
    IndexZoom += 1;
  } else {
    IndexZoom = 0;
    Zooming = false;
  }
}

void Gun::ZoomDelta(int plus) {
  if (!Active) return;
  // Moves one level whatever the size of plus, and stops at both ends instead of wrapping. Values
  // below 1, zero included, step back.
  if (plus >= 1) {
    if (IndexZoom < int(ZoomFOVLists.size()) - 1) IndexZoom += 1;
  } else if (IndexZoom >= 1) {
    IndexZoom -= 1;
  }
}

void Gun::OffsetAdjust(Vec2 adj) {
  Offset += adj;
}

void Gun::crossFadeToDefault(AnimationPlayer& anim, const std::string& pose, float fade) {
  // Making the clip the default lets the plain play() of the bolt state continue it and lets the
  // reload state recognise its own pose. An unknown pose leaves the default unchanged.
  if (AnimationState* st = anim.state(pose)) anim.setDefaultClip(st->clip());
  anim.crossFade(pose, fade, PlayMode::StopAll);
}

void Gun::startBolt(AnimationPlayer& anim) {
  crossFadeToDefault(anim, BoltPose, 0.5f);
  gunState = 2;
  if (FPSController* c = FPSmotor.get(); c && Zooming) {
    c->localCameraRotationOffset = Vec3(0, 0, 20);
    c->stunY = 0.2f;
  }
  playOnce(SoundBoltStart);
  // The round leaves the magazine now but reaches the chamber when the bolt closes. The caller has
  // checked that Clip is at least 1, so it cannot go negative.
  Clip -= 1;
}

// Makes at most one state change per call. A bolt-action shot goes 1, 0, 2, 0: cool-down, a ready
// frame that finds the chamber empty, the bolt, then ready with AmmoIn 1.
void Gun::advanceCycle(AnimationPlayer& anim) {
  const float now = float(Engine::get().clocks().gameTime);
  switch (gunState) {
    case 0:
      if (AmmoIn <= 0) {
        if (Clip < 1)
          gunState = 3;
        else
          startBolt(anim);
      }
      break;
    case 1:
      // A shot at 5.0 s with CooldownTime 0.8 returns to ready at 5.8 s, and the bolt starts on
      // the following frame.
      if (now >= cooldowntime + CooldownTime) gunState = 0;
      break;
    case 2: {
      anim.play();
      const AnimationState* bolt = anim.state(BoltPose);
      // Without the pose there is no time to watch, so the rifle stays in this state and warns
      // once.
      if (!bolt) {
        if (!warnedNoBolt_)
          logWarning("Gun '", object()->name(), "': no pose named '", BoltPose, "'; the bolt cannot cycle");
        warnedNoBolt_ = true;
        break;
      }
      float t = bolt->normalizedTime();
      // The flag limits ejection to one case, since the time stays past BoltTime for many frames.
      // This test and the next are separate, so a long frame that jumps from 0.3 to 0.95 still
      // ejects before the bolt closes.
      if (t > BoltTime && Shell && ShellSpawn && !boltout) {
        ejectShell();
        boltout = true;
        if (FPSController* c = FPSmotor.get(); c && Zooming) {
          c->localCameraRotationOffset = Vec3(0, 0, -5);
          c->stunY = 0.1f;
        }
      }
      if (t > 0.9f) {
        gunState = 0;
        AmmoIn = 1;
        anim.crossFade(IdlePose, 0.3f, PlayMode::StopSameLayer);
        playOnce(SoundBoltEnd);
      }
      break;
    }
    case 3:
      // Unlimited ammunition ignores the reserve, but the reload pose is needed in both cases
      // because its time decides when the magazine fills.
      if (!anim.hasClip(ReloadPose) || (AmmoPack < 1 && !InfinityAmmo)) {
        gunState = 0;
      } else {
        crossFadeToDefault(anim, ReloadPose, 0.5f);
        gunState = 4;
        Zooming = false;
        playOnce(SoundReloadStart);
      }
      break;
    case 4: {
      if (!anim.hasClip(ReloadPose)) {
        gunState = 0;
        break;
      }
      if (anim.defaultClipName() != ReloadPose) crossFadeToDefault(anim, ReloadPose, 0.5f);
      const AnimationState* reload = anim.state(ReloadPose);
      if (reload && reload->normalizedTime() > 0.8f) {
        gunState = 0;
        // Clip is already empty on entry, so it is assigned, not added to. With ClipSize 30, a
        // reserve of 20 gives Clip 20 and reserve 0; a reserve of 90 gives 30 and 60. An empty
        // chamber is then filled by the bolt, taking Clip from 30 to 29.
        if (InfinityAmmo) {
          Clip = ClipSize;
        } else if (AmmoPack < ClipSize) {
          Clip = AmmoPack;
          AmmoPack = 0;
        } else {
          Clip = ClipSize;
          AmmoPack -= ClipSize;
        }
        if (Clip >= 1) {
          anim.crossFade(IdlePose, 0.3f, PlayMode::StopSameLayer);
          playOnce(SoundReloadEnd);
        }
      }
      break;
    }
    default:
      break;
  }
}

void Gun::onFrame() {
  FPSController* motor = FPSmotor.get();
  Camera* cam = NormalCamera.get();
  // While the view camera is off, the weapon camera is left as it is.
  if (HideGunWhileZooming && motor && cam && cam->enabledAndActive()) motor->HideGun(!Zooming);
  AnimationPlayer* anim = animation();
  if (!anim || !Active) return;
  // Runs before the settings below because starting a reload lowers the scope, which then takes
  // effect in the same frame.
  advanceCycle(*anim);
  if (motor) {
    motor->sensitivityXMult = Zooming ? MouseSensitiveZoom : MouseSensitive;
    motor->sensitivityYMult = Zooming ? MouseSensitiveZoom : MouseSensitive;
    motor->Noise = Zooming;
  }
  if (cam) {
    if (Zooming && !ZoomFOVLists.empty()) {
      // A slider index beyond the rifle's levels uses its last level; the field keeps the value.
      float level = ZoomFOVLists[size_t(std::clamp(IndexZoom, 0, int(ZoomFOVLists.size()) - 1))];
      // A narrower view gets a proportionally lower sensitivity: with MouseSensitive 1, level 10
      // gives 0.16 and level 20 gives 0.32. The value is used from the next frame on.
      MouseSensitiveZoom = MouseSensitive * 0.16f / 10.0f * level;
      // Closes a tenth of the gap per frame: from 60 towards 20 it goes to 56, then 52.4.
      cam->fieldOfView += (level - cam->fieldOfView) / 10.0f;
    } else if (!Zooming) {
      cam->fieldOfView += (fovTemp - cam->fieldOfView) / 10.0f;
    }
  } else if (!warnedNoCamera_) {
    logWarning("Gun '", object()->name(), "': no view camera (NormalCamera)");
    warnedNoCamera_ = true;
  }
  // Sounds deepen in slow motion, but the pitch does not fall below half.
  if (AudioSource* src = audiosource.get()) src->pitch = std::max(Engine::get().clocks().timeScale, 0.5f);
}

void Gun::onPhysicsStep() {
  FPSController* c = FPSmotor.get();
  if (!Active || !c) return;
  const float dt = Engine::get().clocks().physicsStep;
  float s = std::clamp(0.5f * glm::length(c->motorVelocity()), 0.0f, 10.0f);
  float a = 0.05f, f = 0.0f;
  if (s > 2) {
    a = 0.2f;
    f = 1.4f;
  } else if (s >= 1) {
    a = 0.1f;
    f = 1.0f;
  }
  const float t = float(Engine::get().clocks().physicsTime);
  Vec3 bob(a * 0.2f * std::sin(5 * f * t), a * 0.3f * std::cos(10 * f * t), 0);
  // The same easing gives the bob and the rise after selection: at a step of 0.02 s, 8% of the
  // distance is covered each time.
  transform().setLocalPosition(lerp(transform().localPosition(), positionTemp + bob, 4 * dt));
  Vec3 e = eulerFromQuat(rotationTemp);
  // The view's last turn tilts the model, and sideways input rolls it: a direction.x of 1 adds 7
  // degrees.
  Quat target = quatFromEuler(Vec3(e.x + c->rotationDif.x, e.y + c->rotationDif.y, e.z + 7 * c->direction.x));
  transform().setLocalRotation(nlerp(transform().localRotation(), target, 3 * dt));
}

void Gun::onGuiPass() {
  Camera* cam = NormalCamera.get();
  if (!Active || !cam || !cam->enabledAndActive()) return;
  if (shared().AS_ActionCamera.holdingView) return;  // the bullet camera's view stays clear
  const float W = float(gui::screenWidth()), H = float(gui::screenHeight());
  if (Zooming) {
    // The overlay is a square as high as the screen: at 1920 by 1080 it starts at x 420 and is
    // 1080 wide.
    if (CrosshairZoom) gui::drawTexture(Rect(W / 2 - H / 2, 0, H, H), CrosshairZoom.get());
    gui::skin().label.fontSize = 24;
    gui::skin().label.textColor = Color(0, 0, 0, 1);
  } else if (CrosshairImg) {
    float w = float(CrosshairImg->width()), h = float(CrosshairImg->height());
    gui::setColor(Color(1, 1, 1, 0.8f));
    gui::drawTexture(Rect(W / 2 - w / 2, H / 2 - h / 2, w, h), CrosshairImg.get());
    // The drawing colour is shared state, so it is set back before later GUI drawing picks up the
    // 0.8 alpha.
    gui::setColor(Color::white());
  }
}

}  // namespace qv::game
