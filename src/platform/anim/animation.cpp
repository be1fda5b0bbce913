/*
 * Plays named clips on an object and writes the blended pose to the transforms of its bones. Calls
 * such as play, crossFade and playQueued change the clip states or the queue and move nothing
 * themselves. The pose changes in step(), which ends finished runs, starts queued ones, advances
 * fades and times and then samples. States are built from the clip fields on first use, so lookups
 * go through find(), which triggers the build. Bones and clip bindings are cached at first
 * sampling and shared between states.
 */
#include "platform/anim/animation.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace qv {

// ---- Culling type codec --------------------------------------------------------------------

void FieldCodec<AnimationCullingType>::read(const Json& j, AnimationCullingType& v, ReadContext&) {
  // The numbers 0 and 1 are accepted besides the names. Anything else reaches the throw at the end
  // with v unchanged.
  if (j.is_number_integer() && (j.get<int>() == 0 || j.get<int>() == 1)) {
    v = AnimationCullingType(j.get<int>());
    return;
  }
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if (s == "AlwaysAnimate") {
      v = AnimationCullingType::AlwaysAnimate;
      return;
    }
    if (s == "BasedOnRenderers") {
      v = AnimationCullingType::BasedOnRenderers;
      return;
    }
  }
  throw FieldError("expected \"AlwaysAnimate\" or \"BasedOnRenderers\"");
}

Json FieldCodec<AnimationCullingType>::write(const AnimationCullingType& v, WriteContext&) {
  return v == AnimationCullingType::AlwaysAnimate ? "AlwaysAnimate" : "BasedOnRenderers";
}

// ---- AnimationState ------------------------------------------------------------------------

void AnimationState::setTime(float seconds) {
  // A non-finite time becomes 0 so that it cannot reach the wrapping and clamping in sampleTime().
  // The value is not limited to the clip's length here. Clearing finished_ means a Once run moved
  // back after its end goes on, where step() would otherwise stop it.
  time_ = std::isfinite(seconds) ? seconds : 0.0f;
  finished_ = false;
  cycleDone_ = false;
}

float AnimationState::normalizedTime() const {
  const float len = length();
  // The ratio is not wrapped: a time of 3 in a clip of length 2 gives 1.5.
  if (len > 0.0f) return time_ / len;
  // A clip without length has no ratio, so its end is reported from the flags: Once gives 1 after
  // its first advance, ClampForever gives 1 while enabled.
  if (wrapMode_ == WrapMode::Once) return finished_ ? 1.0f : 0.0f;
  if (wrapMode_ == WrapMode::ClampForever) return enabled_ ? 1.0f : 0.0f;
  return 0.0f;
}

void AnimationState::setNormalizedTime(float t) {
  setTime(t * length());
}

void AnimationState::setWeight(float w) {
  // Negative and non-finite weights become 0, and there is no upper limit. Setting a weight by
  // hand also cancels a running fade, including one that would have stopped the state.
  weight_ = std::isfinite(w) ? std::max(w, 0.0f) : 0.0f;
  fading_ = false;
  stopAfterFade_ = false;
}

float AnimationState::sampleTime() const {
  const float len = length();
  if (len <= 0.0f) return 0.0f;
  switch (wrapMode_) {
    case WrapMode::Loop: {
      float t = std::fmod(time_, len);
      // fmod keeps the sign of the time: -0.5 in a clip of length 2 stays -0.5 and becomes 1.5
      // here.
      return t < 0.0f ? t + len : t;
    }
    case WrapMode::PingPong: {
      // The period is there and back, twice the length. With length 2, a time of 3 lies on the way
      // back and samples at 4 - 3 = 1.
      float t = std::fmod(time_, 2.0f * len);
      if (t < 0.0f) t += 2.0f * len;
      return t <= len ? t : 2.0f * len - t;
    }
    case WrapMode::Once:
    case WrapMode::ClampForever:
      break;
  }
  return std::clamp(time_, 0.0f, len);
}

void AnimationState::advanceTime(float dt) {
  // cycleDone_ describes a single step. It is left standing afterwards because canStartQueued()
  // reads it at the beginning of the next one.
  cycleDone_ = false;
  const float len = length();
  const float before = time_;
  float t = time_ + dt * speed_;
  if (len <= 0.0f) {
    // Nothing to run through: the state is at its end as soon as it advances.
    time_ = 0.0f;
    cycleDone_ = true;
    if (wrapMode_ == WrapMode::Once) finished_ = true;
    return;
  }
  switch (wrapMode_) {
    case WrapMode::Once:
      // The end is the clip's length when running forwards and 0 when running backwards, so a
      // reversed run started at time 0 ends in its first step. The state stays enabled here so
      // that its last pose is still sampled; the next step() stops it.
      if (speed_ >= 0.0f ? t >= len : t <= 0.0f) {
        t = std::clamp(t, 0.0f, len);
        finished_ = true;
        cycleDone_ = true;
      }
      break;
    case WrapMode::ClampForever:
      if (t >= len) {
        // The flag is raised in the step that arrives at the end, not while the state rests there.
        // canStartQueued() therefore tests a resting ClampForever state by its time.
        cycleDone_ = before < len;
        t = len;
      } else if (t < 0.0f) {
        cycleDone_ = before > 0.0f;
        t = 0.0f;
      }
      break;
    case WrapMode::Loop:
    case WrapMode::PingPong: {
      // Time stays within one period so a long mission never loses precision.
      const float period = wrapMode_ == WrapMode::Loop ? len : 2.0f * len;
      // With length 2, a Loop at 1.9 advanced by 0.3 reaches 2.2 and continues at 0.2. For
      // PingPong a cycle is complete after the way back, not at the turning point.
      if (t >= period || t < 0.0f) {
        cycleDone_ = true;
        t = std::fmod(t, period);
        if (t < 0.0f) t += period;
      }
      break;
    }
  }
  time_ = t;
}

// Resets the run but keeps name, clip, layer, speed, wrap mode and binding, so the state can be
// played again as configured.
void AnimationState::stopPlayback() {
  enabled_ = false;
  time_ = 0.0f;
  weight_ = 0.0f;
  fading_ = false;
  stopAfterFade_ = false;
  finished_ = false;
  cycleDone_ = false;
}

// ---- AnimationPlayer: fields and life ------------------------------------------------------------

AnimationPlayer::AnimationPlayer() = default;
AnimationPlayer::~AnimationPlayer() = default;

void AnimationPlayer::describe(Describer& d) {
  Component::describe(d);
  d.field("clip", clip);
  d.field("clips", clips);
  d.field("playAutomatically", playAutomatically);
  d.field("animatePhysics", animatePhysics);
  d.field("cullingType", cullingType);
  // stop is overloaded, and the cast selects the version without arguments.
  d.method("Stop", static_cast<void (AnimationPlayer::*)()>(&AnimationPlayer::stop));
}

void AnimationPlayer::onStart() {
  // A clip that other code started before this point is left running; the default clip does not
  // replace it.
  if (playAutomatically && clip && !isPlaying()) play();
}

void AnimationPlayer::onEnable() {
  Engine* engine = Engine::tryGet();
  AnimationSystem* system = engine ? engine->module<AnimationSystem>() : nullptr;
  if (!system) {
    if (!warnedNoSystem_)
      logWarning("AnimationPlayer on '", object()->name(),
                 "': no AnimationSystem module; the player does not animate");
    warnedNoSystem_ = true;
    // registered_ stays false on this path, so onDisable() does not try to remove a player that
    // was not added.
    return;
  }
  system->add(this);
  registered_ = true;
}

void AnimationPlayer::onDisable() {
  if (!registered_) return;
  registered_ = false;
  // The engine is looked up again and may be absent by now, in which case there is nothing to
  // unregister from.
  if (Engine* engine = Engine::tryGet())
    if (AnimationSystem* system = engine->module<AnimationSystem>()) system->remove(this);
}

// ---- States --------------------------------------------------------------------------------

void AnimationPlayer::ensureStates() const {
  // The build runs once. Later edits made directly to clips are not picked up; addClip() updates
  // both the field and the states.
  if (built_) return;
  built_ = true;
  for (size_t i = 0; i < clips.size(); ++i) {
    const AnimationClipEntry& e = clips[i];
    if (!e.clip) {
      logWarning("AnimationPlayer on '", object() ? object()->name() : std::string(), "': clips[", i,
                 "] has no clip; skipped");
      continue;
    }
    // Of two entries with the same effective name the later one wins, because addState() reuses
    // the state and swaps its clip.
    addState(e.clip, e.name.empty() ? e.clip->name() : e.name);
  }
  if (clip) {
    bool held = false;
    // The default clip gets a state of its own only if no entry already holds it, possibly under
    // another name.
    for (auto& s : states_) held = held || s->clip_ == clip;
    if (!held) addState(clip, clip->name());
  }
}

// Names are unique among the states. Adding an existing name stops that state and swaps its clip
// but keeps the object with its layer and speed, so pointers handed out by state() remain valid.
// They also survive growth of the vector, since it holds owning pointers. c must not be null.
AnimationState* AnimationPlayer::addState(const AnimationClipRef& c, std::string name) const {
  for (auto& s : states_)
    if (s->name_ == name) {
      s->stopPlayback();
      s->clip_ = c;
      s->wrapMode_ = c->wrapMode();
      // The old binding maps the curves of the previous clip; -1 makes samplePose() bind again.
      s->binding_ = -1;
      return s.get();
    }
  auto s = std::make_unique<AnimationState>();
  s->name_ = std::move(name);
  s->clip_ = c;
  s->wrapMode_ = c->wrapMode();
  states_.push_back(std::move(s));
  return states_.back().get();
}

AnimationState* AnimationPlayer::find(std::string_view name) const {
  ensureStates();
  for (auto& s : states_)
    if (s->name_ == name) return s.get();
  return nullptr;
}

AnimationState* AnimationPlayer::findOrWarn(std::string_view name, const char* operation) {
  if (AnimationState* s = find(name)) return s;
  // A name is reported once per player whatever the operation, so a call repeated every frame does
  // not flood the log.
  if (std::find(warnedNames_.begin(), warnedNames_.end(), name) == warnedNames_.end()) {
    warnedNames_.emplace_back(name);
    logWarning("AnimationPlayer on '", object()->name(), "': ", operation, " '", name,
               "': the player has no clip of that name; skipped");
  }
  return nullptr;
}

bool AnimationPlayer::inScope(const AnimationState& other, const AnimationState& played,
                              PlayMode mode) const {
  return mode == PlayMode::StopAll || other.layer_ == played.layer_;
}

// Ends the states in scope other than keep. With a fade length, those that contribute to the pose
// fade out and stop at zero; the rest stop at once. A fade length of 0.5 gives a rate of 2 per
// second, so a state at weight 0.4 is gone after 0.2 seconds. Queued requests are not touched.
void AnimationPlayer::stopOthers(const AnimationState& keep, PlayMode mode, float fadeLength) {
  for (auto& o : states_) {
    if (o.get() == &keep || !inScope(*o, keep, mode)) continue;
    if (fadeLength > 0.0f && o->enabled_ && o->weight_ > 0.0f) {
      o->fading_ = true;
      o->fadeTarget_ = 0.0f;
      o->fadeRate_ = 1.0f / fadeLength;
      o->stopAfterFade_ = true;
    } else {
      o->stopPlayback();
    }
  }
}

// ---- Playing -------------------------------------------------------------------------------

bool AnimationPlayer::play(PlayMode mode) {
  if (!clip) {
    if (std::find(warnedNames_.begin(), warnedNames_.end(), std::string()) == warnedNames_.end()) {
      warnedNames_.emplace_back();
      logWarning("AnimationPlayer on '", object()->name(), "': play: no default clip; skipped");
    }
    return false;
  }
  return play(defaultClipName(), mode);
}

bool AnimationPlayer::play(std::string_view name, PlayMode mode) {
  AnimationState* s = findOrWarn(name, "play");
  if (!s) return false;
  stopOthers(*s, mode, 0.0f);
  // A state that is already running keeps its time, so repeated calls do not restart the clip;
  // playFromStart() adds the rewind.
  if (!s->enabled_) s->setTime(0.0f);
  s->enabled_ = true;
  s->setWeight(1.0f);
  return true;
}

bool AnimationPlayer::playFromStart(std::string_view name, PlayMode mode) {
  if (!play(name, mode)) return false;
  find(name)->setTime(0.0f);
  return true;
}

bool AnimationPlayer::crossFade(std::string_view name, float fadeLength, PlayMode mode) {
  // Written as a negation so that NaN, like zero and negative lengths, also becomes an immediate
  // play.
  if (!(fadeLength > 0.0f)) return play(name, mode);
  AnimationState* s = findOrWarn(name, "crossFade");
  if (!s) return false;
  if (!s->enabled_) {
    s->setTime(0.0f);
    // A stopped state fades in from zero, while a running one continues from its present weight
    // and time.
    s->weight_ = 0.0f;
    s->enabled_ = true;
  }
  // The state may be fading out from an earlier cross-fade; without this it would still be stopped
  // once the new fade ends.
  s->stopAfterFade_ = false;
  s->fadeTarget_ = 1.0f;
  // A fixed rate, not "whatever is left over fadeLength": game code that cross-fades every
  // frame (walkers switching between run and idle) must still finish the fade on time.
  s->fadeRate_ = 1.0f / fadeLength;
  // A state already at full weight needs no fade. One at 0.4 with a fade length of 0.5 rises at 2
  // per second and is full after 0.3 seconds.
  s->fading_ = s->weight_ != 1.0f;
  stopOthers(*s, mode, fadeLength);
  return true;
}

// True when every enabled state in scope has reached an end, which also holds when none is
// enabled. The state itself is not exempt, so a clip queued behind its own run waits for that run.
// Loops count as complete in the step that closes a cycle.
bool AnimationPlayer::canStartQueued(const AnimationState& s, PlayMode mode) const {
  for (auto& o : states_) {
    if (!o->enabled_ || !inScope(*o, s, mode)) continue;
    const bool complete =
        o->finished_ || o->cycleDone_ || (o->wrapMode_ == WrapMode::ClampForever && o->time_ >= o->length());
    if (!complete) return false;
  }
  return true;
}

bool AnimationPlayer::playQueued(std::string_view name, QueueMode queue, PlayMode mode) {
  AnimationState* s = findOrWarn(name, "playQueued");
  if (!s) return false;
  // A request starts at once only if nothing is waiting; otherwise it would overtake earlier ones.
  // True is returned both for started and for queued requests.
  if (queue == QueueMode::PlayNow || (queue_.empty() && canStartQueued(*s, mode)))
    return playFromStart(name, mode);
  queue_.push_back({std::string(name), mode});
  return true;
}

void AnimationPlayer::startQueued() {
  // The index moves on only past entries that stay, because erasing shifts the next one into
  // place.
  for (size_t i = 0; i < queue_.size();) {
    AnimationState* s = find(queue_[i].name);
    if (!s) {
      queue_.erase(queue_.begin() + long(i));
      continue;
    }
    // A request still waiting ahead of this one, over the same states, goes first.
    bool blocked = false;
    for (size_t j = 0; j < i && !blocked; ++j)
      if (AnimationState* earlier = find(queue_[j].name))
        blocked = inScope(*earlier, *s, queue_[i].mode) || inScope(*s, *earlier, queue_[j].mode);
    if (!blocked && canStartQueued(*s, queue_[i].mode)) {
      PlayMode mode = queue_[i].mode;
      queue_.erase(queue_.begin() + long(i));
      // Starting the clip stops the others in scope and clears its own end flags, so a later
      // request over the same states sees a fresh run and waits for it.
      stopOthers(*s, mode, 0.0f);
      s->enabled_ = true;
      s->setTime(0.0f);
      s->setWeight(1.0f);
      continue;
    }
    ++i;
  }
}

void AnimationPlayer::stop() {
  ensureStates();
  for (auto& s : states_) s->stopPlayback();
  // Waiting requests must go as well, or the next step would start them, finding nothing enabled.
  // The bones keep their last pose.
  queue_.clear();
}

void AnimationPlayer::stop(std::string_view name) {
  AnimationState* s = findOrWarn(name, "stop");
  if (!s) return;
  s->stopPlayback();
  // Requests for other names stay queued and may start in the next step.
  std::erase_if(queue_, [&](const Queued& q) { return q.name == name; });
}

void AnimationPlayer::rewind() {
  ensureStates();
  for (auto& s : states_) s->setTime(0.0f);
}

void AnimationPlayer::rewind(std::string_view name) {
  if (AnimationState* s = findOrWarn(name, "rewind")) s->setTime(0.0f);
}

// ---- Queries and clips ---------------------------------------------------------------------

bool AnimationPlayer::isPlaying() const {
  // Enabled is all that counts: a state at weight zero, or a ClampForever state resting at its
  // end, is still playing. A finished Once run counts until the next step stops it.
  ensureStates();
  for (auto& s : states_)
    if (s->enabled_) return true;
  return false;
}

bool AnimationPlayer::isPlaying(std::string_view name) const {
  const AnimationState* s = find(name);
  return s && s->enabled_;
}

bool AnimationPlayer::hasClip(std::string_view name) const {
  return find(name) != nullptr;
}

AnimationState* AnimationPlayer::state(std::string_view name) {
  return find(name);
}
const AnimationState* AnimationPlayer::state(std::string_view name) const {
  return find(name);
}

const std::vector<std::unique_ptr<AnimationState>>& AnimationPlayer::states() const {
  ensureStates();
  return states_;
}

void AnimationPlayer::addClip(const AnimationClipRef& c, std::string name) {
  if (!c) {
    logWarning("AnimationPlayer on '", object()->name(), "': addClip '", name, "' without a clip; skipped");
    return;
  }
  // The build has to come before the addition. If it ran later, it would add the field's entries
  // again and stop states already playing.
  ensureStates();
  if (name.empty()) name = c->name();
  addState(c, name);
  // Keep the field in step, so copies of this object carry the clip too.
  AnimationClipEntry entry{c, name == c->name() ? std::string() : name};
  // Entries are compared by effective name, with the same fallback as in ensureStates(), so the
  // field and the states replace the same entry.
  for (auto& e : clips)
    if ((e.name.empty() && e.clip ? e.clip->name() : e.name) == name) {
      e = entry;
      return;
    }
  clips.push_back(entry);
}

void AnimationPlayer::setDefaultClip(const AnimationClipRef& c) {
  // Set before the states are built, so a first build already provides one for c and the search
  // below finds it. Null just clears the default.
  clip = c;
  if (!c) return;
  ensureStates();
  for (auto& s : states_)
    if (s->clip_ == c) return;
  addClip(c);
}

std::string AnimationPlayer::defaultClipName() const {
  if (!clip) return {};
  ensureStates();
  for (auto& s : states_)
    if (s->clip_ == clip) return s->name_;
  return clip->name();
}

void AnimationPlayer::setAlwaysAnimate(bool on) {
  cullingType = on ? AnimationCullingType::AlwaysAnimate : AnimationCullingType::BasedOnRenderers;
}

// ---- Stepping and sampling -----------------------------------------------------------------

void AnimationPlayer::step(float dt) {
  ensureStates();
  // While hidden, a player that is not set to always animate pauses entirely: times, fades and the
  // queue stand still.
  if (!alwaysAnimate() && !visible_) return;
  // A bad step counts as zero time, and the pose is still sampled.
  if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;

  // A Once run that reached its end in the last step has been seen at normalized time 1 by
  // this frame's hooks; it ends now.
  for (auto& s : states_)
    if (s->enabled_ && s->finished_) s->stopPlayback();
  // The queue is handled before times advance, because advancing clears the cycle flags of the
  // last step. A clip started here also moves on within this same step.
  if (!queue_.empty()) startQueued();

  for (auto& s : states_) {
    if (!s->enabled_) continue;
    if (s->fading_) {
      s->weight_ = moveTowards(s->weight_, s->fadeTarget_, s->fadeRate_ * dt);
      // The equality test relies on moveTowards ending exactly on the target. A completed fade-out
      // stops the state before it is advanced or sampled.
      if (s->weight_ == s->fadeTarget_) {
        s->fading_ = false;
        if (s->stopAfterFade_) {
          s->stopPlayback();
          continue;
        }
      }
    }
    s->advanceTime(dt);
  }
  samplePose();
}

// Finds or creates the bone for a path; an empty path means the player's own object. A path that
// does not resolve is not cached and gives -1, as does a known bone whose object is gone.
int AnimationPlayer::boneIndex(const std::string& path) {
  for (size_t i = 0; i < bonePaths_.size(); ++i)
    if (bonePaths_[i] == path) return bones_[i].object ? int(i) : -1;
  Transform* t = path.empty() ? &transform() : transform().find(path);
  if (!t) return -1;
  Bone b;
  b.object = t->object();
  // The bind pose is the local pose at first binding, so this must run before the clip moves the
  // bone; samplePose() binds before it writes.
  b.bindPosition = t->localPosition();
  b.bindRotation = t->localRotation();
  bones_.push_back(b);
  bonePaths_.push_back(path);
  return int(bones_.size()) - 1;
}

// Bindings are shared by clip, so two states with the same clip use the same bone list and
// cursors.
int AnimationPlayer::bind(const AnimationClipRef& c) {
  for (size_t i = 0; i < bindings_.size(); ++i)
    if (bindings_[i].clip == c) return int(i);
  ClipBinding cb;
  cb.clip = c;
  for (const BoneCurve& curve : c->curves()) {
    int bone = boneIndex(curve.path);
    if (bone < 0)
      logWarning("AnimationPlayer on '", object()->name(), "': clip '", c->name(), "' animates '", curve.path,
                 "', which is not below the object; that curve is skipped");
    // Unresolved curves are stored as -1, not left out, so that a curve's index also addresses its
    // bone and its cursors.
    cb.bones.push_back(bone);
  }
  cb.positionCursor.assign(cb.bones.size(), 0);
  cb.rotationCursor.assign(cb.bones.size(), 0);
  std::vector<int> sorted = cb.bones;
  std::sort(sorted.begin(), sorted.end());
  // Sorting puts repeated bones side by side: {2, 0, 2} becomes {0, 2, 2}. A repeated bone needs
  // summing and rules out the single-state shortcut.
  for (size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i] >= 0 && sorted[i] == sorted[i - 1]) cb.distinctBones = false;
  bindings_.push_back(std::move(cb));
  return int(bindings_.size()) - 1;
}

// One state at full weight, each bone moved by one curve at most: the blend below comes down to
// each sampled value as it is (plus zero, which is how the sums start: a -0 comes out +0, as
// there), with nothing left for the bind pose.
void AnimationPlayer::poseFromOneState(const AnimationState& s) {
  const float t = s.sampleTime();
  ClipBinding& binding = bindings_[size_t(s.binding_)];
  const std::vector<BoneCurve>& curves = s.clip_->curves();
  for (size_t c = 0; c < curves.size(); ++c) {
    if (binding.bones[c] < 0) continue;
    SceneObject* go = bones_[size_t(binding.bones[c])].object.get();
    if (!go) continue;  // the bone was removed since binding
    const BoneCurve& curve = curves[c];
    Transform& tr = go->transform();
    // A curve without position keys leaves the bone's position alone; rotation is handled the same
    // way.
    if (!curve.position.empty())
      tr.setLocalPosition(Vec3(0.0f) +
                          sampleCurve(curve.position, curve.interpolation, t, binding.positionCursor[c]));
    if (!curve.rotation.empty())
      tr.setLocalRotation(Quat(0, 0, 0, 0) +
                          sampleCurve(curve.rotation, curve.interpolation, t, binding.rotationCursor[c]));
  }
}

void AnimationPlayer::samplePose() {
  active_.clear();
  for (auto& s : states_) {
    if (!s->enabled_ || !(s->weight_ > 0.0f) || !s->clip_) continue;
    // Also catches a state whose clip was exchanged after it was bound.
    if (s->binding_ < 0 || bindings_[size_t(s->binding_)].clip != s->clip_) s->binding_ = bind(s->clip_);
    active_.push_back(s.get());
  }
  // With nothing contributing, the bones keep the pose they have; they do not return to the bind
  // pose.
  if (active_.empty()) return;
  // The exact comparison works because play() and a completed fade-in set the weight to exactly 1.
  if (active_.size() == 1 && active_[0]->weight_ == 1.0f &&
      bindings_[size_t(active_[0]->binding_)].distinctBones) {
    poseFromOneState(*active_[0]);
    return;
  }
  // Higher layers come first because they take their share first. The stable sort keeps the order
  // of the states within a layer.
  if (active_.size() > 1)
    std::stable_sort(active_.begin(), active_.end(),
                     [](const AnimationState* a, const AnimationState* b) { return a->layer_ > b->layer_; });

  // The per-layer sums are not reset here; they are zeroed after each layer is folded in and must
  // be zero between calls.
  for (Bone& b : bones_) {
    b.pos = Vec3(0.0f);
    b.rot = Quat(0, 0, 0, 0);
    b.posLeft = b.rotLeft = 1.0f;
    b.rotRefSet = false;
  }

  // Each turn of the outer loop consumes one whole layer; the inner loop advances the same index.
  for (size_t i = 0; i < active_.size();) {
    const int layer = active_[i]->layer_;
    for (; i < active_.size() && active_[i]->layer_ == layer; ++i) {
      const AnimationState& s = *active_[i];
      const float w = s.weight_;
      const float t = s.sampleTime();
      ClipBinding& binding = bindings_[size_t(s.binding_)];
      const std::vector<int>& boneOf = binding.bones;
      const std::vector<BoneCurve>& curves = s.clip_->curves();
      for (size_t c = 0; c < curves.size(); ++c) {
        if (boneOf[c] < 0) continue;
        Bone& b = bones_[size_t(boneOf[c])];
        const BoneCurve& curve = curves[c];
        if (!curve.position.empty()) {
          b.layerPos += sampleCurve(curve.position, curve.interpolation, t, binding.positionCursor[c]) * w;
          b.layerPosW += w;
        }
        if (!curve.rotation.empty()) {
          Quat q = sampleCurve(curve.rotation, curve.interpolation, t, binding.rotationCursor[c]);
          // Every rotation of this bone joins the sum on one side of the hypersphere, or
          // opposite signs would cancel out.
          if (!b.rotRefSet) {
            // The first rotation sampled in this pass becomes the reference for the lower layers
            // and for the bind pose as well.
            b.rotRef = q;
            b.rotRefSet = true;
          } else if (glm::dot(q, b.rotRef) < 0.0f) {
            q = -q;
          }
          b.layerRot += q * w;
          b.layerRotW += w;
        }
      }
    }
    // The layer takes its share of what the layers above left (all of it when its weights
    // add up to 1 or more).
    for (Bone& b : bones_) {
      if (b.layerPosW > 0.0f) {
        // A top layer of weight 0.25 has k = 1, so it takes 0.25 and leaves 0.75. If the weights
        // of the next layer add up to 1.5, k = 0.75 / 1.5 = 0.5 and it takes the remaining 0.75.
        // Dividing by at least 1 keeps a light layer from being scaled up.
        const float k = b.posLeft / std::max(b.layerPosW, 1.0f);
        b.pos += b.layerPos * k;
        b.posLeft -= b.layerPosW * k;
        b.layerPos = Vec3(0.0f);
        b.layerPosW = 0.0f;
      }
      if (b.layerRotW > 0.0f) {
        const float k = b.rotLeft / std::max(b.layerRotW, 1.0f);
        b.rot += b.layerRot * k;
        b.rotLeft -= b.layerRotW * k;
        b.layerRot = Quat(0, 0, 0, 0);
        b.layerRotW = 0.0f;
      }
    }
  }

  // What no layer took comes from the bind pose.
  for (Bone& b : bones_) {
    const bool movedPos = b.posLeft < 1.0f, movedRot = b.rotLeft < 1.0f;
    // A bone that no active curve touched is not written, so a pose set by other code survives.
    if (!movedPos && !movedRot) continue;
    SceneObject* go = b.object.get();
    if (!go) continue;  // the bone was removed since binding
    Transform& tr = go->transform();
    // A single state at weight 0.4 leaves 0.6 for the bind position. The lower limit absorbs
    // rounding that ends slightly below zero.
    if (movedPos) tr.setLocalPosition(b.pos + b.bindPosition * std::max(b.posLeft, 0.0f));
    if (movedRot) {
      Quat bind = b.bindRotation;
      // q and -q are the same rotation, so the bind rotation is flipped to the side of the sum
      // before it is added.
      if (glm::dot(bind, b.rotRef) < 0.0f) bind = -bind;
      tr.setLocalRotation(b.rot + bind * std::max(b.rotLeft, 0.0f));
    }
  }
}

}  // namespace qv
