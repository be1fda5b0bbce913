#include "game/bot/bot_plans.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>

#include "game/actors/crowd.h"
#include "game/actors/wanderer.h"
#include "game/ballistics/bullet.h"
#include "game/ballistics/hit_receivers.h"
#include "game/frontend/main_menu_script.h"
#include "game/mission/general.h"
#include "game/mission/gui_script.h"
#include "game/mission/level_timer.h"
#include "game/mission/scripts/escape_watchers.h"
#include "game/mission/scripts/mission_script.h"
#include "game/save/pref_keys.h"
#include "game/shared_state.h"
#include "game/targets/attackers.h"
#include "game/targets/damage_manager.h"
#include "game/weapon/gun.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace qv::game {

namespace {

constexpr int kMenu = 0;
constexpr int kLoading = 21;
constexpr int kMission1 = 3;

Scene& scene() {
  return Engine::get().scene();
}

/// The man mission 1's script watches.
SceneObject* mission1Target() {
  Level1* l = scene().first<Level1>();
  return l ? l->target.get() : nullptr;
}

bool shown(const Ref<SceneObject>& o) {
  return o && o->activeInTree();
}

bool panelUp(Ref<SceneObject> GuiScript::*panel) {
  GuiScript* g = scene().first<GuiScript>();
  return g && shown(g->*panel);
}

std::string failPanelReason();

int mission2Flag() {
  return save::get(*save::levelKey(2));
}

/// Menu to the mission: the front end's buttons by name, as a player taps them.
void menuToMission1(std::vector<BotStep>& plan, std::shared_ptr<int> cashBefore) {
  plan.push_back(waitForScene(kMenu, 30));
  plan.push_back(doAction("note the stored cash", [cashBefore] {
    *cashBefore = save::get(save::kCash);
    logInfo("bot: cash before the mission ", *cashBefore);
    return true;
  }));
  plan.push_back(pressButton("MainUI/Safe/PlayButton", 20));  // after the splash
  plan.push_back(pressButton("LevelsButton"));                // Contracts
  plan.push_back(pressButton("ModeUI/Safe/NextButton"));      // NEXT
  plan.push_back(pressButton("Mission1"));
  plan.push_back(pressButton("Briefing/PlayButton"));
  plan.push_back(pressButton("gunsui/Safe/PlayButton"));  // the shop's play
  plan.push_back(waitForScene(kLoading, 10));
  plan.push_back(waitForScene(kMission1, 20));
  plan.push_back(
      waitFor("the target walks", [] { return mission1Target() && mission1Target()->activeInTree(); }));
}

}  // namespace

std::vector<BotStep> mission1Plan(BotOutcome outcome) {
  auto cashBefore = std::make_shared<int>(0);
  std::vector<BotStep> plan;
  menuToMission1(plan, cashBefore);
  if (outcome == BotOutcome::Complete) {
    // Shot after shot until he is down, as a player would: the first rifle takes several body
    // hits, and its spread may miss.
    auto down = [] {
      SceneObject* t = mission1Target();
      return (!t || !t->activeInTree()) && shared().General.score >= 10;
    };
    const size_t from = plan.size();
    plan.push_back(zoom(1));
    for (int shot = 0; shot < 8; ++shot) {
      plan.push_back(unless(waitForRifle(), down));
      plan.push_back(unless(aimAndFire("the target", mission1Target), down));
      plan.push_back(
          unless(orGoOn(waitFor(
                     "the shot is over",
                     [down] { return down() || (!scene().first<AS_Bullet>() && Camera::main()); }, 8)),
                 down));
    }
    plan.push_back(waitFor("the target is down", down, 30));
    plan.push_back(waitFor(
        "the complete panel", [] { return panelUp(&GuiScript::CompleteUI); }, 20));
    for (size_t i = from; i < plan.size(); ++i) plan[i].stopWhen = failPanelReason;
    plan.push_back(pressButton("CompletePanel/Card/NextButton", 60));  // once the count-up is over
    plan.push_back(waitForScene(kMenu, 20, true));
    plan.push_back(waitFor("the mission list", [] {
      auto* m = scene().first<MainMenuScript>();
      return m && shown(m->LevelsUI);
    }));
    plan.push_back(expect("mission 2 unlocked (\"Level2\" is 1)", [] { return mission2Flag() == 1; }));
    plan.push_back(expect("the mission's pay stored in \"cash\"",
                          [cashBefore] { return save::get(save::kCash) > *cashBefore; }));
    plan.push_back(expect("mission 2's lock badge gone", [] {
      auto* m = scene().first<MainMenuScript>();
      return m && !m->locks.empty() && !shown(m->locks[0]);
    }));
    plan.push_back(doAction("report the stored keys", [cashBefore] {
      logInfo("bot: stored cash ", save::get(save::kCash), " (", *cashBefore, " before), Level2 ",
              mission2Flag());
      return true;
    }));
  } else {
    // Hold fire while the target walks to where he escapes.
    plan.push_back(waitFor(
        "the target escapes: the fail panel", [] { return panelUp(&GuiScript::FailUI); }, 600));
    plan.push_back(expect("mission 2 still locked", [] { return mission2Flag() != 1; }));
    plan.push_back(
        expect("no cash for a failure", [cashBefore] { return save::get(save::kCash) == *cashBefore; }));
    plan.push_back(pressButton("FailPanel/Card/RestartButton", 20));
    plan.push_back(waitForScene(kMission1, 20, true));
    plan.push_back(waitFor("mission 1 again, the target walking", [] {
      return mission1Target() && mission1Target()->activeInTree() && !panelUp(&GuiScript::FailUI);
    }));
  }
  return plan;
}

std::vector<BotStep> oneShotPlan() {
  std::vector<BotStep> plan;
  plan.push_back(waitForScene(kMission1, 5));
  plan.push_back(waitFor("the target walks", [] { return scene().find("Walker/Target") != nullptr; }));
  plan.push_back(zoom(1));
  plan.push_back(waitForRifle());
  plan.push_back(aimAndFire("Walker/Target", [] { return scene().find("Walker/Target"); }));
  plan.push_back(waitFor(
      "the target is down",
      [] {
        SceneObject* t = scene().findIncludingInactive("Walker/Target");
        return (!t || !t->activeInTree()) && shared().General.score >= 10;
      },
      30));
  plan.push_back(expect("mission 2 unlocked (\"Level2\" is 1)", [] { return mission2Flag() == 1; }));
  return plan;
}

// ---- Any play scene, loaded directly ---------------------------------------------------------------

namespace {

enum class FailRule { None, Escape, Health, Clock };

struct SceneRule {
  FailRule fail = FailRule::None;
  /// The rule only comes into play after a first shot (a miss makes the sniper answer, the
  /// guards idle until they hear one).
  bool missFirst = false;
};

/// How each play scene can fail (build index → rule); absent: not a play scene.
const std::map<int, SceneRule>& sceneRules() {
  static const std::map<int, SceneRule> rules = {
      {1, {FailRule::Health, false}},  {2, {FailRule::Clock, false}},   {3, {FailRule::Escape, false}},
      {4, {FailRule::Escape, true}},   {5, {FailRule::Escape, false}},  {6, {FailRule::Escape, false}},
      {7, {FailRule::None, false}},    {8, {FailRule::Escape, false}},  {9, {FailRule::Health, false}},
      {10, {FailRule::Escape, false}}, {11, {FailRule::None, false}},   {12, {FailRule::Escape, false}},
      {13, {FailRule::Escape, false}}, {14, {FailRule::Health, false}}, {15, {FailRule::Escape, false}},
      {16, {FailRule::Health, true}},  {17, {FailRule::Escape, false}}, {18, {FailRule::Health, true}},
      {19, {FailRule::Escape, false}}, {20, {FailRule::Escape, false}}, {22, {FailRule::Escape, false}},
      {23, {FailRule::None, false}},
  };
  return rules;
}

/// "scene:K" or "scene:K-fail" → K and the outcome; false for any other name.
bool parseScenePlan(std::string_view name, int& outIndex, BotOutcome& outOutcome) {
  constexpr std::string_view kPrefix = "scene:", kFail = "-fail";
  if (name.substr(0, kPrefix.size()) != kPrefix) return false;
  name.remove_prefix(kPrefix.size());
  outOutcome = BotOutcome::Complete;
  if (name.size() > kFail.size() && name.substr(name.size() - kFail.size()) == kFail) {
    outOutcome = BotOutcome::Fail;
    name.remove_suffix(kFail.size());
  }
  auto r = std::from_chars(name.data(), name.data() + name.size(), outIndex);
  return r.ec == std::errc() && r.ptr == name.data() + name.size() && !name.empty();
}

/// Every key of the store, read now; two snapshots compare equal when nothing was written.
struct StoreSnapshot {
  std::map<std::string, int> ints;
  std::map<std::string, float> floats;
  std::map<std::string, std::string> texts;

  static StoreSnapshot take() {
    StoreSnapshot s;
    for (save::IntKey k :
         {save::kCash, save::kFreeScore, save::kGun1, save::kGun2, save::kGun3, save::kGun4,
          save::kSelectedGun, save::kFirstTimer, save::kFirst, save::kActive, save::kD, save::kTc})
      s.ints[std::string(k.name)] = save::get(k);
    for (int m = save::kFirstLockedMission; m <= save::kLastMission; ++m)
      s.ints[std::string(save::levelKey(m)->name)] = save::get(*save::levelKey(m));
    for (save::FloatKey k : {save::kTimer, save::kStaticTimer, save::kRewardedTimer, save::kSpinTimer})
      s.floats[std::string(k.name)] = save::get(k);
    for (save::TextKey k : {save::kTimeHr, save::kPlayDate, save::kTime})
      s.texts[std::string(k.name)] = save::get(k);
    return s;
  }

  /// The keys that differ from `before`, other than those in `allowed`, as "key a -> b, ...".
  std::string changedSince(const StoreSnapshot& before,
                           std::initializer_list<std::string_view> allowed) const {
    std::string out;
    auto skip = [&](const std::string& k) {
      return std::find(allowed.begin(), allowed.end(), std::string_view(k)) != allowed.end();
    };
    auto note = [&](const std::string& k, const std::string& a, const std::string& b) {
      if (skip(k)) return;
      out += (out.empty() ? "" : ", ") + k + " " + a + " -> " + b;
    };
    for (auto& [k, v] : ints)
      if (before.ints.at(k) != v) note(k, std::to_string(before.ints.at(k)), std::to_string(v));
    for (auto& [k, v] : floats)
      if (before.floats.at(k) != v) note(k, std::to_string(before.floats.at(k)), std::to_string(v));
    for (auto& [k, v] : texts)
      if (before.texts.at(k) != v) note(k, "'" + before.texts.at(k) + "'", "'" + v + "'");
    return out;
  }
};

bool failPanelUp() {
  return panelUp(&GuiScript::FailUI);
}

/// "the fail panel came up: <its detail text>" while the fail panel is up, else empty.
std::string failPanelReason() {
  if (!failPanelUp()) return {};
  GuiScript* g = scene().first<GuiScript>();
  const std::string detail = g && g->FailDetail ? g->FailDetail->text : std::string();
  const std::string title = g && g->FailTitle ? g->FailTitle->text : std::string();
  return "the fail panel came up: " + (detail.empty() ? title : detail);
}

/// Steps [from, to) of a plan that plays to win end the plan at once when the fail panel comes up.
void stopOnFailPanel(std::vector<BotStep>& plan, size_t from, size_t to) {
  for (size_t i = from; i < to && i < plan.size(); ++i) plan[i].stopWhen = failPanelReason;
}

bool completePanelUp() {
  return panelUp(&GuiScript::CompleteUI);
}

/// Hits of the rifle in hand's bullet on the receiver `r` needed to bring `manager` down.
int hitsToKill(const DamageManagerBase* manager, const DamageReceiver* r) {
  Gun* g = rifleInHand(Engine::get());
  const SceneObject* t = g ? g->Bullets.get() : nullptr;
  const AS_Bullet* b = t ? t->get<AS_Bullet>() : nullptr;
  const int damage = int(r->DamageMult * float(b ? b->Damage : 10));
  return damage > 0 ? (manager->hp + damage - 1) / damage : 1 << 20;
}

/// The receiver collider on `manager`'s target to aim at: of those a ray from the view camera
/// reaches (through what the player's bullet flies through), the one that brings the target
/// down in the fewest hits, the body before the head among equals (it is the bigger mark);
/// null when walls, cars or other people hide every one (`outBlocker`: the name of what the
/// last ray met instead).
Collider* reachableReceiver(DamageManagerBase* manager, const Camera& view,
                            std::string* outBlocker = nullptr) {
  const Vec3 eye = view.transform().position();
  Collider* best = nullptr;
  int bestHits = 0;
  bool bestIsBody = false;
  if (outBlocker) *outBlocker = "no receiver with a collider";
  for (DamageReceiver* r : manager->object()->findAllBelow<DamageReceiver>()) {
    if (!r->enabledAndActive()) continue;
    Collider* c = r->object()->get<Collider>();
    if (!c || !c->enabledAndActive()) continue;
    const Vec3 to = c->bounds().center - eye;
    const float d = glm::length(to);
    if (d < 1e-3f) continue;
    // The first thing the bullet would stop at: the shooter's own parts and other bullets are
    // flown through, as are the layers the strike rays leave out (fences, glass).
    const RayHit* first = nullptr;
    const std::vector<RayHit> hits = raycastAll(eye, to / d, d + 1.0f, uint32_t(AS_Bullet::ignoreWalkThru));
    for (const RayHit& h : hits) {
      if (!h.collider) continue;
      const std::string& tag = h.collider->object()->tag();
      if (tag == "Player" || tag == "Bullet") continue;
      first = &h;
      break;
    }
    if (!first) {
      if (outBlocker) *outBlocker = "no ray hit";
      continue;
    }
    if (first->collider->object()->findAbove<DamageManagerBase>() != manager) {
      if (outBlocker) *outBlocker = "'" + first->collider->object()->name() + "' in the way";
      continue;
    }
    const int n = hitsToKill(manager, r);
    const bool isBody = r->get<Hit_Body>() != nullptr;
    if (!best || n < bestHits || (n == bestHits && isBody && !bestIsBody)) {
      best = c;
      bestHits = n;
      bestIsBody = isBody;
    }
  }
  return best;
}

/// A passer-by of a crowd: someone to spare, whatever the outfit carries.
bool isBystander(const DamageManagerBase* m) {
  const SceneObject* o = m->object();
  return o->findAbove<Crowd>() || o->findBelow<Crowd>() || o->findAbove<AiChanger>() ||
         o->findBelow<AiChanger>();
}

/// The targets the mission needs: live objects whose damage manager scores a kill, bystanders
/// left out.
std::vector<DamageManagerBase*> liveTargets() {
  std::vector<DamageManagerBase*> out;
  auto add = [&](DamageManagerBase* m) {
    if (m->hp >= 1 && m->object()->activeInTree() && !isBystander(m)) out.push_back(m);
  };
  for (DamageManager* m : scene().live<DamageManager>()) add(m);
  for (DamageManager3* m : scene().live<DamageManager3>()) add(m);
  return out;
}

/// Collects the scene objects a component's fields refer to.
class ReferencedObjects : public Describer {
 public:
  std::vector<const SceneObject*> found;

 protected:
  void onField(const char*, void* ptr, const FieldOps* ops, unsigned) override {
    if (ops == fieldOps<Ref<SceneObject>>()) {
      if (SceneObject* o = static_cast<Ref<SceneObject>*>(ptr)->get()) found.push_back(o);
    } else if (ops == fieldOps<std::vector<Ref<SceneObject>>>()) {
      for (auto& r : *static_cast<std::vector<Ref<SceneObject>>*>(ptr))
        if (r) found.push_back(r.get());
    }
  }
};

/// What the scene's mission scripts refer to: their targets, the cars they ride, routes.
std::vector<const SceneObject*> namedByScripts() {
  ReferencedObjects refs;
  for (MissionScript* m : scene().live<MissionScript>()) m->describe(refs);
  return std::move(refs.found);
}

bool isAtOrAbove(const SceneObject* above, const SceneObject* o) {
  for (; o; o = o->transform().parent() ? o->transform().parent()->object() : nullptr)
    if (o == above) return true;
  return false;
}

bool isAttacker(const DamageManagerBase* m) {
  return m->object()->findBelow<Attackers>() || m->object()->findAbove<Attackers>();
}

/// Whom the mission is about: named by a mission script (itself, the car it rides, or a part
/// of it), an attacker, or a wanderer of the modes.
bool isMissionTarget(const DamageManagerBase* m, const std::vector<const SceneObject*>& named) {
  const SceneObject* o = m->object();
  if (isAttacker(m) || o->findBelow<Wanderer>() || o->findAbove<Wanderer>()) return true;
  return std::any_of(named.begin(), named.end(),
                     [o](const SceneObject* n) { return isAtOrAbove(n, o) || isAtOrAbove(o, n); });
}

/// Picks the next target and keeps it while it lives and can be reached: with health at stake
/// the attacker nearest the player, else the target nearest the crosshair; either way one a ray
/// from the camera reaches. Aims at the receiver it reaches.
struct TargetPicker {
  bool attackersFirst = false;
  Ref<SceneObject> current;  // the target's root (its damage manager's object)
  Ref<SceneObject> aimAt;    // the receiver reached
  std::string why;           // why no target can be reached
  double hiddenSince = -1;   // real time the target in hand went out of reach (-1: in reach)

  /// Seconds a target in hand may stay hidden (behind a passer-by, a car, a pillar) before the
  /// bot turns to another: a player finishes what he started.
  static constexpr double kHiddenGrace = 2.0;

  SceneObject* pick() {
    Camera* view = Camera::main();
    if (!view) return nullptr;
    const Vec3 eye = view->transform().position(), forward = view->transform().forward();
    const std::vector<DamageManagerBase*> targets = liveTargets();
    // The target in hand while it lives: its receiver in reach, or the one last aimed at for a
    // short while when it is hidden.
    const double now = Engine::get().clocks().realTime;
    for (DamageManagerBase* m : targets) {
      if (m->object() != current.get()) continue;
      if (Collider* c = reachableReceiver(m, *view)) {
        hiddenSince = -1;
        aimAt = c->object();
        return aimAt.get();
      }
      if (hiddenSince < 0) hiddenSince = now;
      if (now - hiddenSince < kHiddenGrace && aimAt && aimAt->activeInTree()) return aimAt.get();
      logInfo("bot: '", m->object()->name(), "' out of reach for ", kHiddenGrace, " s; choosing another");
    }
    hiddenSince = -1;
    const std::vector<const SceneObject*> named = namedByScripts();
    // Rank 0: attackers where health is at stake; 1: whom the mission is about (named by its
    // scripts, attackers, wanderers of the modes); 2: anyone else who scores.
    auto rank = [&](DamageManagerBase* m) {
      if (attackersFirst && isAttacker(m)) return 0;
      return isMissionTarget(m, named) ? 1 : 2;
    };
    DamageManagerBase* best = nullptr;
    Collider* bestCollider = nullptr;
    float bestScore = 0;
    int bestRank = 3;
    why.clear();
    for (DamageManagerBase* m : targets) {
      std::string blocker;
      Collider* c = reachableReceiver(m, *view, &blocker);
      if (!c) {
        if (why.size() < 300) why += (why.empty() ? "" : "; ") + m->object()->name() + ": " + blocker;
        continue;
      }
      const int r = rank(m);
      const Vec3 to = c->bounds().center - eye;
      // Attackers by their distance; others by their angle off the crosshair. The target in
      // hand wins among equals while it can be reached: a player finishes what he started.
      // A wounded target before a fresh one: hits on one add up to a kill.
      float score = r == 0 ? glm::length(to)
                           : std::acos(std::clamp(glm::dot(glm::normalize(to), forward), -1.0f, 1.0f));
      if (r != 0) score += 10.0f * float(m->hp);
      if (m->object() == current.get()) score = -1;
      if (r < bestRank || (r == bestRank && score < bestScore)) {
        best = m;
        bestCollider = c;
        bestScore = score;
        bestRank = r;
      }
    }
    if (!best) {
      current = {};
      aimAt = {};
      return nullptr;
    }
    if (best->object() != current.get()) logInfo("bot: next target '", best->object()->name(), "'");
    current = best->object();
    aimAt = bestCollider->object();
    return aimAt.get();
  }

  /// Any live target, reachable or not.
  SceneObject* nearestLive() const {
    Camera* view = Camera::main();
    SceneObject* best = nullptr;
    float bestDistance = 0;
    for (DamageManagerBase* m : liveTargets()) {
      const float d =
          view ? glm::length(m->object()->transform().position() - view->transform().position()) : 0;
      if (!best || d < bestDistance) {
        best = m->object();
        bestDistance = d;
      }
    }
    return best;
  }
};

/// The shot is over: every bullet spent or past the target, the view back from the bullet
/// camera.
bool shotOver(const TargetPicker& picker) {
  if (!Camera::main() || shared().AS_ActionCamera.holdingView) return false;
  const Vec3 eye = Camera::main()->transform().position();
  const SceneObject* t = picker.current.get();
  const float beyond = t ? glm::length(t->transform().position() - eye) + 20.0f : 1e9f;
  for (AS_Bullet* b : scene().live<AS_Bullet>())
    if (!b->destroyed && glm::length(b->transform().position() - eye) < beyond) return false;
  return true;
}

/// Rounds of pick, aim, fire and wait for the shot until `done`; fails when the fail panel
/// comes up.
void shootUntil(std::vector<BotStep>& plan, std::shared_ptr<TargetPicker> picker, std::function<bool()> done,
                const std::string& goal, int maxRounds) {
  // The round stops when the goal is met or the fail panel is up (which the last step reports).
  auto stop = [done] { return done() || failPanelUp(); };
  auto said = std::make_shared<std::string>();
  auto inReach = [picker, said] {
    if (picker->pick()) return true;
    if (picker->why != *said) logInfo("bot: no target in reach: ", picker->why);
    *said = picker->why;
    return false;
  };
  plan.push_back(unless(waitFor("a target in reach", inReach, 120), stop));
  const size_t roundStart = plan.size();
  plan.push_back(quiet(unless(waitFor("a target in reach", inReach, 120), stop)));
  plan.push_back(quiet(unless(waitForRifle(), stop)));
  // One target at a time: its hit points before the shot tell a hit from a miss in the log.
  auto shots = std::make_shared<int>(0);
  auto hpBefore = std::make_shared<int>(0);
  auto aimed = std::make_shared<Ref<SceneObject>>();
  plan.push_back(unless(aimAndFire(
                            "the next target",
                            [picker, hpBefore, aimed] {
                              SceneObject* o = picker->pick();
                              auto* m = picker->current ? picker->current->get<DamageManagerBase>() : nullptr;
                              *hpBefore = m ? m->hp : 0;
                              *aimed = picker->current;
                              return o;
                            },
                            30),
                        stop));
  plan.push_back(quiet(unless(orGoOn(waitFor(
                                  "the shot is over", [picker] { return shotOver(*picker); }, 10)),
                              stop)));
  plan.push_back(quiet(unless(
      doAction("note the shot",
               [shots, hpBefore, aimed] {
                 ++*shots;
                 SceneObject* t = aimed->get();
                 auto* m = t ? t->get<DamageManagerBase>() : nullptr;
                 const int hp = m && t->activeInTree() ? m->hp : 0;
                 const Camera* view = Camera::main();
                 const float range =
                     t && view ? glm::length(t->transform().position() - view->transform().position()) : 0;
                 logInfo("bot: shot ", *shots, " at '", t ? t->name() : std::string("(gone)"), "' ",
                         int(range), " units: ", hp < *hpBefore ? "hit" : "miss", ", hp ", *hpBefore, " -> ",
                         hp);
                 return true;
               }),
      stop)));
  plan.push_back(quiet(unless(expect("the mission has not failed",
                                     [] {
                                       if (!failPanelUp()) return true;
                                       GuiScript* g = scene().first<GuiScript>();
                                       logError("bot: the fail panel is up: '",
                                                g && g->FailTitle ? g->FailTitle->text : std::string(), "' '",
                                                g && g->FailDetail ? g->FailDetail->text : std::string(),
                                                "'");
                                       return false;
                                     }),
                              done)));
  plan.push_back(loopBack(goal, int(plan.size() - roundStart), done, maxRounds));
}

/// A shot beside the nearest target on purpose, when `needed` holds as it comes up.
void missOnPurpose(std::vector<BotStep>& plan, std::shared_ptr<TargetPicker> picker,
                   std::function<bool()> notNeeded) {
  plan.push_back(unless(zoom(1), notNeeded));
  BotStep aim = aimAt(
      "beside the nearest target", [picker] { return picker->nearestLive(); }, 30);
  aim.sideways = 1.5f;
  plan.push_back(unless(aim, notNeeded));
  plan.push_back(unless(fire(), notNeeded));
}

}  // namespace

std::vector<BotStep> scenePlan(int index, BotOutcome outcome) {
  auto found = sceneRules().find(index);
  if (found == sceneRules().end())
    return {doAction("build index " + std::to_string(index) + " is not a play scene", [] { return false; })};
  const SceneRule rule = found->second;
  auto before = std::make_shared<StoreSnapshot>();
  auto picker = std::make_shared<TargetPicker>();
  picker->attackersFirst = rule.fail == FailRule::Health;
  std::vector<BotStep> plan;
  plan.push_back(waitForScene(index, 30));
  plan.push_back(doAction("note the stored keys", [before] {
    *before = StoreSnapshot::take();
    logInfo("bot: cash before the mission ", before->ints.at("cash"));
    return true;
  }));
  const int unlocks = GuiScript::missionUnlockedBy(index);
  const std::string unlockName = unlocks ? std::string(save::levelKey(unlocks)->name) : std::string();

  if (index == 1 || index == 2) {
    // The modes: some kills (none for -fail), then survival waits for death and free mode for
    // its clock; the best time or score is stored.
    const bool survival = index == 1;
    if (outcome == BotOutcome::Complete) {
      plan.push_back(waitFor(
          "a live target", [picker] { return picker->nearestLive() != nullptr; }, 60));
      plan.push_back(zoom(1));
      auto enough = [] { return shared().General.score >= 20 || failPanelUp(); };
      const size_t from = plan.size();
      shootUntil(plan, picker, enough, "two kills", 12);
      plan.push_back(expect("two kills scored", [] { return shared().General.score >= 20; }));
      stopOnFailPanel(plan, from, plan.size());
    }
    plan.push_back(waitFor(survival ? "health 0: the fail panel" : "the clock at 0: the result panel",
                           failPanelUp, survival ? 900 : 240));
    auto best = std::make_shared<float>(0);
    plan.push_back(waitFor(
        survival ? "the best \"Timer\" stored" : "the best \"FreeScore\" stored",
        [before, survival, best] {
          General* g = scene().first<General>();
          if (survival) {
            const float time = g ? g->timer : 0;
            *best = std::max(before->floats.at("Timer"), time);
            return time > 0 && save::get(save::kTimer) == *best;
          }
          *best = float(std::max(before->ints.at("FreeScore"), shared().General.score));
          return save::get(save::kFreeScore) == int(*best);
        },
        3));
    plan.push_back(expect("nothing unlocked, nothing else stored", [before] {
      std::string changed = StoreSnapshot::take().changedSince(*before, {"Timer", "FreeScore", "cash"});
      if (!changed.empty()) logError("bot: stored keys changed: ", changed);
      return changed.empty();
    }));
    plan.push_back(doAction("report the stored keys", [survival] {
      if (survival)
        logInfo("bot: stored Timer ", save::get(save::kTimer), ", score ", shared().General.score);
      else
        logInfo("bot: stored FreeScore ", save::get(save::kFreeScore), ", score ", shared().General.score);
      return true;
    }));
    plan.push_back(pressButton("FailPanel/Card/RestartButton", 20));
    plan.push_back(waitForScene(index, 30, true));
    plan.push_back(
        expect("the scene again, no panel up", [] { return !failPanelUp() && !completePanelUp(); }));
    return plan;
  }

  if (outcome == BotOutcome::Complete) {
    const int goal = GuiScript::completionScore(index);
    auto done = [goal] { return shared().General.score >= goal || completePanelUp(); };
    plan.push_back(waitFor(
        "a live target", [picker] { return picker->nearestLive() != nullptr; }, 60));
    const size_t from = plan.size();
    plan.push_back(unless(zoom(1), done));
    shootUntil(plan, picker, done, "shoot until the mission is complete", 80);
    plan.push_back(waitFor("the complete panel", completePanelUp, 30));
    stopOnFailPanel(plan, from, plan.size());
    plan.push_back(waitFor(
        "the count-up finished",
        [] {
          auto* t = scene().first<LevelTimer>();
          return t && shared().LevelTimer.totalcash > 0 && t->temp >= float(shared().LevelTimer.totalcash) &&
                 Engine::get().clocks().timeScale == 0;
        },
        90));
    plan.push_back(
        expect(unlocks ? "mission " + std::to_string(unlocks) + " unlocked (\"" + unlockName + "\" is 1)"
                       : std::string("no mission after the last to unlock"),
               [unlocks] { return !unlocks || save::isSet(*save::levelKey(unlocks)); }));
    plan.push_back(expect("nothing else stored", [before, unlockName] {
      std::string changed = StoreSnapshot::take().changedSince(*before, {"cash", unlockName});
      if (!changed.empty()) logError("bot: stored keys changed: ", changed);
      return changed.empty();
    }));
    plan.push_back(pressButton("CompletePanel/Card/NextButton", 60));
    plan.push_back(waitForScene(kMenu, 30, true));
    plan.push_back(waitFor("the mission list", [] {
      auto* m = scene().first<MainMenuScript>();
      return m && shown(m->LevelsUI);
    }));
    // Cash a gift brings after the kill is stored by Next: the sum is checked at the menu.
    plan.push_back(expect("the reward stored in \"cash\"", [before] {
      const int want = before->ints.at("cash") + shared().General.cash + shared().LevelTimer.totalcash;
      if (save::get(save::kCash) != want)
        logError("bot: \"cash\" is ", save::get(save::kCash), ", wanted ", want, " (",
                 before->ints.at("cash"), " + the visit's ", shared().General.cash, " + the reward ",
                 shared().LevelTimer.totalcash, ")");
      return save::get(save::kCash) == want;
    }));
    plan.push_back(doAction("report the stored keys", [before, unlockName] {
      logInfo("bot: stored cash ", save::get(save::kCash), " (", before->ints.at("cash"), " before)",
              unlockName.empty() ? std::string()
                                 : ", " + unlockName + " " + std::to_string(Prefs::readInt(unlockName)));
      return true;
    }));
    return plan;
  }

  // Fail: hold fire (or miss once on purpose where that is what starts it) until the panel.
  auto failed = [] { return failPanelUp(); };
  auto shot = [] { return failPanelUp() || shared().Gun.shot; };
  if (rule.missFirst) {
    plan.push_back(waitFor(
        "a live target", [picker] { return picker->nearestLive() != nullptr; }, 60));
    missOnPurpose(plan, picker, shot);
  } else {
    // Most rules run on their own; should nothing happen for a while, a miss starts the chase.
    plan.push_back(orGoOn(waitFor("the fail panel, holding fire", failed, 45)));
    missOnPurpose(plan, picker, shot);
  }
  plan.push_back(
      waitFor(rule.fail == FailRule::Health ? "health 0: the fail panel" : "the escape: the fail panel",
              failed, 900));
  plan.push_back(expect("nothing unlocked and no cash", [before] {
    std::string changed = StoreSnapshot::take().changedSince(*before, {});
    if (!changed.empty()) logError("bot: stored keys changed: ", changed);
    return changed.empty();
  }));
  plan.push_back(pressButton("FailPanel/Card/RestartButton", 20));
  plan.push_back(waitForScene(index, 30, true));
  plan.push_back(expect("the scene again, no panel up", [] { return !failPanelUp() && !completePanelUp(); }));
  return plan;
}

std::string botPlanProblem(std::string_view name) {
  if (name == "mission1" || name == "mission1-fail") return {};
  int index = 0;
  BotOutcome outcome{};
  if (!parseScenePlan(name, index, outcome))
    return "'" + std::string(name) + "' is not a plan the bot knows (" + botPlanNames() + ")";
  auto rule = sceneRules().find(index);
  if (rule == sceneRules().end())
    return "'" + std::string(name) + "': build index " + std::to_string(index) +
           " is not a play scene (1..20, 22, 23)";
  if (outcome == BotOutcome::Fail && rule->second.fail == FailRule::None)
    return "'" + std::string(name) + "': nothing fails scene " + std::to_string(index) +
           ", so it has no -fail plan (play scene:" + std::to_string(index) + ")";
  return {};
}

std::optional<int> botPlanStartScene(std::string_view name) {
  int index = 0;
  BotOutcome outcome{};
  if (botPlanProblem(name).empty() && parseScenePlan(name, index, outcome)) return index;
  return std::nullopt;
}

void prepareBotRun(std::string_view name) {
  auto index = botPlanStartScene(name);
  if (!index) return;
  // What the menu and the shop hand a fresh player on the way in: the mission to load and the
  // first rifle, owned and selected.
  shared().MainMenuScript.leveltoload = *index;
  save::set(save::kSelectedGun, 1);
  save::setFlag(save::kGun1);
}

std::optional<std::vector<BotStep>> botPlanNamed(std::string_view name) {
  if (name == "mission1") return mission1Plan(BotOutcome::Complete);
  if (name == "mission1-fail") return mission1Plan(BotOutcome::Fail);
  int index = 0;
  BotOutcome outcome{};
  if (botPlanProblem(name).empty() && parseScenePlan(name, index, outcome)) return scenePlan(index, outcome);
  return std::nullopt;
}

std::vector<int> botPlanScenes(std::string_view name) {
  if (name == "mission1" || name == "mission1-fail") return {kMenu, kLoading, kMission1};
  if (auto index = botPlanStartScene(name)) {
    // Next goes to the menu after a completed mission.
    if (!name.ends_with("-fail") && *index != 1 && *index != 2) return {*index, kMenu};
    return {*index};
  }
  return {};
}

std::string botPlanNames() {
  return "mission1, mission1-fail, scene:K, scene:K-fail";
}

}  // namespace qv::game
