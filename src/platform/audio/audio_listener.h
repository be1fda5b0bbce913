#pragma once
/// The ears of the scene: a component on a camera's object.
///
/// Of the listeners that are enabled on active objects, the one enabled most recently hears,
/// from its object's position and facing. Disabling it hands hearing back to the listener
/// enabled before it (if that one is still enabled); the bullet-time camera switches the others
/// off and its own on, and back. With none enabled nothing is heard.
///
/// The global volume and the global pause are class-wide here as well as on AudioSystem.
#include "platform/core/object.h"

namespace qv {

class AudioListener : public Component {
  QV_COMPONENT(AudioListener)
 public:
  /// Global volume 0..1 (clamped), default 1; the menu's slider sets it. Without an audio
  /// module: reads 1, and setting it logs one line and does nothing.
  static float volume();
  static void setVolume(float v);
  /// Pauses every source (the game's pause); false goes on from where they were.
  static bool pause();
  static void setPause(bool paused);

  /// This is the listener that hears now.
  bool isHearing() const;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace qv
