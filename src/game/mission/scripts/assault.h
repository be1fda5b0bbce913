#pragma once
/// Assault missions: the enemies come to the player. Level5 counts the kills down on the HUD;
/// Level9 and Level9b send an attacker from a spawn point every 5 s; Level11 and Level13 keep a
/// squad at rest until the first shot and hand it to its attackers 0.5 s later;
/// LevelCharacters only watches a group of characters. At creation each lowers
/// GuiScript.failed and GuiScript.completed (LevelCharacters excepted); none calls the failure
/// handler: the player's health does when it runs out.
#include <vector>

#include "game/mission/scripts/mission_script.h"

namespace qv::game {

/// Kill-count survival: `Level5.counter` shows the enemies left.
class Level5 : public MissionScript {
  QV_COMPONENT(Level5)
 public:
  static constexpr int kStartCount = 10;
  int levelcompletionscore = 100;
  /// The object carrying General (scene data; the script reads the shared record).
  Ref<SceneObject> GeneralScript;

  /// The counter a score gives: 10 at 0, one less each 10, 0 from 100 to 200; -1 for a score
  /// that leaves the counter as it is.
  static int counterFor(int score);

  void describe(Describer& d) override;
  void onCreate() override;
  void onFrame() override;
};

/// Waves: a copy of `killers` at `points[0]` after 5 s, then every 5 s at points 1 to 6 in turn.
class WaveSpawner : public MissionScript {
 public:
  static constexpr float kPeriod = 5.0f;
  static constexpr int kLastPoint = 6;
  /// The attacker template.
  Ref<SceneObject> killers;
  /// Seconds to the next attacker.
  float timer = kPeriod;
  /// The point the next attacker comes from.
  int counter = 0;
  /// Spawn points; seven are read. A missing point skips its spawn.
  std::vector<Ref<SceneObject>> points;

  void describe(Describer& d) override;
  void onCreate() override;
  void onFrame() override;

 protected:
  virtual int& kills() = 0;
  virtual int& remaining() = 0;
  virtual int waveSize() const = 0;
  virtual int goal() const = 0;

 private:
  void spawnAt(int index);
};

class Level9 : public WaveSpawner {
  QV_COMPONENT(Level9)
 protected:
  int& kills() override;
  int& remaining() override;
  int waveSize() const override { return 10; }
  int goal() const override { return 100; }
};

class Level9b : public WaveSpawner {
  QV_COMPONENT(Level9b)
 protected:
  int& kills() override;
  int& remaining() override;
  int waveSize() const override { return 20; }
  int goal() const override { return 30; }
};

/// A squad idling until the first shot; 0.5 s later its members attack, every frame
/// re-enabling their Attackers, navigation agent and Mover (agent speed 1).
class Squad : public MissionScript {
 public:
  static constexpr float kAttackSpeed = 1.0f;
  /// Countdown after the first shot; 0.5 at creation.
  float delay = 0.5f;

  void describe(Describer& d) override;
  void onCreate() override;
  void onFrame() override;

 protected:
  struct Member {
    SceneObject* object;
    const char* field;
    const char* restClip;
  };
  virtual std::vector<Member> members() = 0;
  virtual int goal() const = 0;

 private:
  void attack(const Member& m);
};

class Level11 : public Squad {
  QV_COMPONENT(Level11)
 public:
  Ref<SceneObject> enemy1, enemy2, enemy3, enemy4, enemy5, enemy6;
  void describe(Describer& d) override;

 protected:
  std::vector<Member> members() override;
  int goal() const override { return 60; }
};

class Level13 : public Squad {
  QV_COMPONENT(Level13)
 public:
  Ref<SceneObject> enemy1, enemy2, enemy3, enemy4, enemy5, enemy6, enemy7, enemy8, enemy9, enemy10;
  void describe(Describer& d) override;

 protected:
  std::vector<Member> members() override;
  int goal() const override { return 100; }
};

/// Raises LevelCharacters.success once `characters` is deactivated.
class LevelCharacters : public MissionScript {
  QV_COMPONENT(LevelCharacters)
 public:
  Ref<SceneObject> characters;
  void describe(Describer& d) override;
  void onCreate() override;
  void onFrame() override;
};

}  // namespace qv::game
