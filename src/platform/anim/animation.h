#pragma once
/// The animation player: the `AnimationPlayer` component, its named states, and how they blend.
///
/// A player holds one state per clip (named after the clip, or as the scene names it), one of
/// them the default clip. Playing, cross-fading, queueing and stopping switch states on and
/// off and steer their weights; each frame the AnimationSystem advances every playing state by
/// the scaled frame time and writes the blended local pose into the bones the clips name.
///
///   auto* anim = rifle->get<AnimationPlayer>();
///   anim->crossFade("Bolt", 0.5f, PlayMode::StopAll);
///   if (anim->state("Bolt")->normalizedTime() > 0.9f) anim->crossFade("Idle", 0.3f);
///
/// Timing, as game code sees it from its frame hooks:
///   - `play` rewinds a state that is not playing and keeps the time of one that is;
///     `playFromStart` always rewinds.
///   - A state advances in the frame it was played (after the frame hooks).
///   - A Once state that passes its end holds its last pose and reports normalized time 1
///     through the next frame's hooks, then stops (time 0, not playing). A per-frame check
///     `normalizedTime() > 0.9f` therefore always sees the end.
///   - ClampForever holds the last pose, keeps playing, normalized time 1.
///   - Loop keeps time within [0, length); PingPong within [0, 2 * length), sampled mirrored.
///
/// Blending: states are taken by layer, highest first. Within a layer the weights of the states
/// that animate a bone add up, scaled down to 1 when they exceed it; the layer takes that share
/// of what higher layers left, and the bone's bind pose (its local pose when the player first
/// bound it) fills what no layer took. Position and rotation blend separately, so a clip may
/// animate only one of them. Bones no playing state animates are left alone.
///
/// [SECTION] Modes
/// [SECTION] AnimationState
/// [SECTION] AnimationPlayer
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/clip.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace qv {

// ============================================================================================
// [SECTION] Modes
// ============================================================================================

/// Which other states a play or cross-fade stops (or fades out).
enum class PlayMode {
  /// Only the states of the played state's layer.
  StopSameLayer = 0,
  /// Every other state.
  StopAll = 1,
};

/// When a queued state starts.
enum class QueueMode {
  /// When every state it would stop has finished: a Once state stopped, a Loop or PingPong
  /// state completed its current cycle, a ClampForever state reached its end.
  CompleteOthers = 0,
  /// At once, from its start.
  PlayNow = 1,
};

/// Whether the player animates while no renderer shows it.
enum class AnimationCullingType {
  /// Keeps advancing and sampling while hidden.
  AlwaysAnimate = 0,
  /// Freezes (no time, fades or pose) while the render module reports it hidden.
  BasedOnRenderers = 1,
};

/// Culling types in scene files: "AlwaysAnimate", "BasedOnRenderers", or the integer value.
template <>
struct FieldCodec<AnimationCullingType> {
  static const char* name() { return "a culling type (\"AlwaysAnimate\" or \"BasedOnRenderers\")"; }
  static void read(const Json& j, AnimationCullingType& v, ReadContext& ctx);
  static Json write(const AnimationCullingType& v, WriteContext& ctx);
};

// ============================================================================================
// [SECTION] AnimationState
// ============================================================================================

/// One named clip of a player with its playback: time, speed, weight, layer, wrap mode.
/// Owned by its player; look it up by name each time rather than keeping the pointer.
class AnimationState {
 public:
  const std::string& name() const { return name_; }
  const AnimationClipRef& clip() const { return clip_; }
  /// The clip's length in seconds (0 without a clip).
  float length() const { return clip_ ? clip_->length() : 0.0f; }

  /// Seconds into the clip (see the timing notes at the top of this file).
  float time() const { return time_; }
  /// Moves the playhead; the pose follows at the next sampling.
  void setTime(float seconds);
  /// time / length: 0 at the start, 1 at the end. A zero-length clip reports 1 once it has
  /// run (Once) or while playing (ClampForever), else 0.
  float normalizedTime() const;
  void setNormalizedTime(float t);

  /// Playback rate; 1 is the clip's own pace, negative plays backwards. Default 1.
  float speed() const { return speed_; }
  void setSpeed(float s) { speed_ = s; }
  /// Blend weight, 0..1 in use (see the blending notes). Setting it ends a fade in progress.
  float weight() const { return weight_; }
  void setWeight(float w);
  /// True while the state plays. Switching it off pauses the state where it is (time and
  /// weight kept); switching it on resumes it without stopping any other state (it shows only
  /// with a weight above 0).
  bool enabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }
  /// Starts as the clip's wrap mode.
  WrapMode wrapMode() const { return wrapMode_; }
  void setWrapMode(WrapMode m) { wrapMode_ = m; }
  /// Higher layers blend first (see the blending notes). Default 0.
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

 private:
  friend class AnimationPlayer;
  /// Time at which the clip is sampled (wrapped or mirrored per the wrap mode).
  float sampleTime() const;
  /// Advances the playhead by `dt` seconds per the wrap mode.
  void advanceTime(float dt);
  void stopPlayback();

  std::string name_;
  AnimationClipRef clip_;
  float time_ = 0.0f;
  float speed_ = 1.0f;
  float weight_ = 0.0f;
  bool enabled_ = false;
  WrapMode wrapMode_ = WrapMode::Once;
  int layer_ = 0;
  // Fade in progress: the weight moves to fadeTarget_ at fadeRate_ per second.
  bool fading_ = false;
  float fadeTarget_ = 0.0f;
  float fadeRate_ = 0.0f;
  bool stopAfterFade_ = false;
  // A Once run passed its end in the last advance; the state stops at the next one.
  bool finished_ = false;
  // The last advance crossed the end of a cycle (queued states wait for this).
  bool cycleDone_ = false;
  int binding_ = -1;  // index into the player's clip bindings
};

// ============================================================================================
// [SECTION] AnimationPlayer
// ============================================================================================

/// The animation player of an object (scene type name "AnimationPlayer").
///
/// Scene fields:
///   "clip": "anim/rifle_idle.json"          default clip (also gets a state), or null
///   "clips": ["anim/rifle_bolt.json", {"clip": "anim/walk_cycle.json", "name": "walk"}]
///   "playAutomatically": true               play the default clip before the first frame
///   "animatePhysics": false                 advance in physics steps instead of frames
///   "cullingType": "BasedOnRenderers"       or "AlwaysAnimate"
/// The states are built from `clip` and `clips` when the player is first used; later changes
/// go through addClip and setDefaultClip. Names that match no state are skipped with one log
/// line per name; every operation is safe on an empty player.
class AnimationPlayer : public Component {
  QV_COMPONENT(AnimationPlayer)
 public:
  AnimationPlayer();
  ~AnimationPlayer() override;

  // ---- Fields ---------------------------------------------------------------------------
  /// The default clip: what play() without a name and playAutomatically play. Default none.
  AnimationClipRef clip;
  /// Clips of the player, each becoming a state. Default empty.
  std::vector<AnimationClipEntry> clips;
  /// Play the default clip before the first frame unless something already plays. Default true.
  bool playAutomatically = true;
  /// Advance and sample in physics steps (by the step length) rather than frames. Default false.
  bool animatePhysics = false;
  /// Default BasedOnRenderers; a player counts as visible until the render module says otherwise.
  AnimationCullingType cullingType = AnimationCullingType::BasedOnRenderers;

  void describe(Describer& d) override;

  // ---- Playing --------------------------------------------------------------------------
  /// Plays the default clip's state (see play(name, mode)). False without a default clip.
  bool play(PlayMode mode = PlayMode::StopSameLayer);
  /// Plays `name` at full weight and stops the others of its layer (or all others). A state
  /// that is not playing starts from its beginning; one already playing keeps its time.
  /// False (and nothing changes) when there is no state of that name.
  bool play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
  /// Like play, but always from the beginning.
  bool playFromStart(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
  /// Fades `name` in to weight 1 and the others of its layer (or all others) out to 0, each
  /// weight moving 1 / `fadeLength` per second of the player's time, so a full fade takes
  /// `fadeLength` seconds however often it is requested; faded-out states stop. A state that
  /// is not playing starts from its beginning at weight 0. `fadeLength` <= 0 is play(name, mode).
  bool crossFade(std::string_view name, float fadeLength = 0.3f, PlayMode mode = PlayMode::StopSameLayer);
  /// Plays `name` from its beginning once what it would stop has finished (CompleteOthers) or
  /// at once (PlayNow). With nothing to wait for it starts at once. Queued requests start in
  /// the order given; stop() drops them.
  bool playQueued(std::string_view name, QueueMode queue = QueueMode::CompleteOthers,
                  PlayMode mode = PlayMode::StopSameLayer);
  /// Stops every state (rewound, weight 0) and drops queued requests.
  void stop();
  /// Stops one state and drops its queued requests.
  void stop(std::string_view name);
  /// Moves every state (or one) back to its start without stopping it.
  void rewind();
  void rewind(std::string_view name);

  // ---- Queries --------------------------------------------------------------------------
  /// True while any state plays.
  bool isPlaying() const;
  /// True while the state of that name plays (false for an unknown name).
  bool isPlaying(std::string_view name) const;
  /// True when the player has a state of that name.
  bool hasClip(std::string_view name) const;
  /// The state of that name, or nullptr.
  AnimationState* state(std::string_view name);
  const AnimationState* state(std::string_view name) const;
  /// Every state, in the order they were added.
  const std::vector<std::unique_ptr<AnimationState>>& states() const;

  // ---- Clips ----------------------------------------------------------------------------
  /// Adds a state for `clip` named `name` (the clip's own name when empty). An existing state
  /// of that name is stopped and takes the new clip. A null clip is skipped with a log line.
  void addClip(const AnimationClipRef& clip, std::string name = {});
  /// Makes `c` the default clip, adding a state for it when no state holds it.
  void setDefaultClip(const AnimationClipRef& c);
  const AnimationClipRef& defaultClip() const { return clip; }
  /// Name of the state holding the default clip (the clip's own name unless the scene named
  /// it); empty without a default clip.
  std::string defaultClipName() const;

  // ---- Culling --------------------------------------------------------------------------
  /// Keep animating while hidden (cullingType AlwaysAnimate).
  bool alwaysAnimate() const { return cullingType == AnimationCullingType::AlwaysAnimate; }
  void setAlwaysAnimate(bool on);
  /// The render module reports whether any renderer of the object is seen. Default true.
  void setVisible(bool seen) { visible_ = seen; }
  bool visible() const { return visible_; }

  // ---- Driven by the AnimationSystem -----------------------------------------------------
  /// Advances every playing state by `dt` seconds (scaled game time) and writes the pose.
  /// Does nothing while culled.
  void step(float dt);

  void onStart() override;
  void onEnable() override;
  void onDisable() override;

 private:
  struct Bone {
    Ref<SceneObject> object;
    Vec3 bindPosition{0.0f};
    Quat bindRotation{1, 0, 0, 0};
    // Per-step accumulators.
    Vec3 layerPos{0.0f}, pos{0.0f};
    Quat layerRot{0, 0, 0, 0}, rot{0, 0, 0, 0};
    Quat rotRef{1, 0, 0, 0};  // hemisphere the rotations of this step are aligned to
    float layerPosW = 0, layerRotW = 0, posLeft = 1, rotLeft = 1;
    bool rotRefSet = false;
  };
  struct ClipBinding {
    AnimationClipRef clip;   // held, so a replaced clip's address is never mistaken for it
    std::vector<int> bones;  // per curve: index into bones_, or -1 when the bone is missing
    // Per curve: the key segments its position and rotation were last sampled in.
    std::vector<uint32_t> positionCursor, rotationCursor;
    bool distinctBones = true;  // no two curves move the same bone
  };
  struct Queued {
    std::string name;
    PlayMode mode;
  };

  void ensureStates() const;
  AnimationState* addState(const AnimationClipRef& clip, std::string name) const;
  AnimationState* find(std::string_view name) const;
  AnimationState* findOrWarn(std::string_view name, const char* operation);
  void stopOthers(const AnimationState& keep, PlayMode mode, float fadeLength);
  bool inScope(const AnimationState& other, const AnimationState& played, PlayMode mode) const;
  bool canStartQueued(const AnimationState& s, PlayMode mode) const;
  void startQueued();
  int bind(const AnimationClipRef& c);
  int boneIndex(const std::string& path);
  void samplePose();
  void poseFromOneState(const AnimationState& s);

  // The states are built on first use, also from const queries.
  mutable std::vector<std::unique_ptr<AnimationState>> states_;
  mutable bool built_ = false;
  std::vector<Queued> queue_;
  std::vector<Bone> bones_;
  std::vector<std::string> bonePaths_;
  std::vector<ClipBinding> bindings_;
  std::vector<AnimationState*> active_;  // scratch of samplePose
  std::vector<std::string> warnedNames_;
  bool visible_ = true;
  bool registered_ = false;
  bool warnedNoSystem_ = false;
};

}  // namespace qv
