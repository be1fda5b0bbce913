/*
 * Turns JSON clip text into keyframe curves and evaluates them at a given time. parse reads curves
 * through helpers that throw a ClipParseError with the JSON location, then converts that into a
 * null result and a message. finish normalises and sign-aligns rotations, builds Hermite tangents
 * and settles the length; it has to run before sampling, which relies on that preparation. load
 * adds file reading to parse, and cached adds a process-wide map from path to clip.
 */
#include "platform/anim/clip.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/assets.h"

namespace qv {

// ---- Wrap modes ----------------------------------------------------------------------------

namespace {
constexpr struct {
  WrapMode mode;
  const char* name;
} kWrapNames[] = {{WrapMode::Once, "Once"},
                  {WrapMode::Loop, "Loop"},
                  {WrapMode::PingPong, "PingPong"},
                  {WrapMode::ClampForever, "ClampForever"}};
}  // namespace

const char* wrapModeName(WrapMode m) {
  for (auto& w : kWrapNames)
    if (w.mode == m) return w.name;
  return "Once";
}

// The match is case-sensitive, so "loop" fails. On failure `out` keeps its value.
bool parseWrapMode(std::string_view text, WrapMode& out) {
  for (auto& w : kWrapNames)
    if (text == w.name) {
      out = w.mode;
      return true;
    }
  return false;
}

// ---- Sampling ------------------------------------------------------------------------------

namespace {

// Index i of the segment [times[i], times[i+1]] holding t, for a curve of two or more keys
// with t strictly inside the key range.
size_t segmentOf(const std::vector<float>& times, float t) {
  // upper_bound finds the first key later than t, so of several keys at one time the last is
  // chosen: with times {0, 1, 1, 2} and t = 1 it points at index 3 and the result is 2. With t
  // inside the range there is a key on both sides, so the subtraction cannot wrap and i + 1 is
  // valid.
  auto it = std::upper_bound(times.begin(), times.end(), t);
  return size_t(it - times.begin()) - 1;
}

template <class V>
V hermite(const V& p0, const V& m0, const V& p1, const V& m1, float dt, float s) {
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return p0 * h00 + m0 * (h10 * dt) + p1 * h01 + m1 * (h11 * dt);
}

// segmentOf, trying the segment at `cursor` and the one after it first. A segment holds t
// when times[i] <= t < times[i + 1], which only the searched one does.
size_t segmentFrom(const std::vector<float>& times, float t, uint32_t& cursor) {
  size_t i = cursor;
  const size_t n = times.size();
  // The bounds test comes first because the cursor may be stale or belong to another curve; an
  // index past the end falls through to the search.
  if (i + 1 < n && times[i] <= t && t < times[i + 1]) return i;
  if (i + 2 < n && times[i + 1] <= t && t < times[i + 2]) {
    cursor = uint32_t(i + 1);
    return i + 1;
  }
  i = segmentOf(times, t);
  cursor = uint32_t(i);
  return i;
}

// Shared body of the samplers: clamps outside the keys, finds the segment, blends.
template <class Curve, class Lerp>
auto sampleImpl(const Curve& c, Interpolation mode, float t, uint32_t* cursor, Lerp lerpFn) ->
    typename decltype(c.values)::value_type {
  const size_t n = c.times.size();
  // The two end tests leave t strictly between the first and last key, as the segment search
  // requires, and return without touching the cursor.
  if (n == 1 || t <= c.times.front()) return c.values.front();
  if (t >= c.times.back()) return c.values.back();
  const size_t i = cursor ? segmentFrom(c.times, t, *cursor) : segmentOf(c.times, t);
  const float dt = c.times[i + 1] - c.times[i];
  if (dt <= 0.0f) return c.values[i + 1];  // two keys at one time: a jump
  // For times {0, 0.4, 1.2} and t = 0.6 the segment is 1, dt is 0.8 and s is 0.25.
  const float s = (t - c.times[i]) / dt;
  // Without one tangent per key the curve is blended linearly rather than read past a short
  // tangent list.
  if (mode == Interpolation::Hermite && c.tangents.size() == n)
    return hermite(c.values[i], c.tangents[i], c.values[i + 1], c.tangents[i + 1], dt, s);
  return lerpFn(c.values[i], c.values[i + 1], s);
}

Vec3 sampleVec3(const Vec3Curve& c, Interpolation mode, float t, uint32_t* cursor) {
  return sampleImpl(c, mode, t, cursor,
                    [](const Vec3& a, const Vec3& b, float s) { return a + (b - a) * s; });
}

Quat sampleQuat(const QuatCurve& c, Interpolation mode, float t, uint32_t* cursor) {
  // Keys are sign-aligned, so a normalised component-wise blend takes the short way; it is
  // close to slerp for the key spacings clips use and much cheaper.
  Quat q = sampleImpl(c, mode, t, cursor,
                      [](const Quat& a, const Quat& b, float s) { return a * (1.0f - s) + b * s; });
  float len = glm::length(q);
  // A blend of unit quaternions is usually shorter than 1, about 0.71 halfway between keys 180
  // degrees apart, so it is rescaled. A near-zero result has no usable direction and becomes the
  // identity.
  return len > 1e-8f ? q / len : Quat(1, 0, 0, 0);
}

}  // namespace

Vec3 sampleCurve(const Vec3Curve& c, Interpolation mode, float t) {
  return sampleVec3(c, mode, t, nullptr);
}
Quat sampleCurve(const QuatCurve& c, Interpolation mode, float t) {
  return sampleQuat(c, mode, t, nullptr);
}
Vec3 sampleCurve(const Vec3Curve& c, Interpolation mode, float t, uint32_t& cursor) {
  return sampleVec3(c, mode, t, &cursor);
}
Quat sampleCurve(const QuatCurve& c, Interpolation mode, float t, uint32_t& cursor) {
  return sampleQuat(c, mode, t, &cursor);
}

// ---- Building ------------------------------------------------------------------------------

namespace {

// An inner key's tangent is the slope between its two neighbours: times {0, 1, 3} with values {0,
// 2, 6} give (6 - 0) / 3 = 2 at the middle key. The end keys stay at zero, as does a key whose
// neighbours share one time, which avoids dividing by zero.
template <class V>
void catmullRomTangents(const std::vector<float>& times, const std::vector<V>& values, std::vector<V>& out) {
  const size_t n = times.size();
  // Scaling a value by 0 gives an all-zero element for vectors and quaternions alike; a default
  // Quat need not be zero.
  out.assign(n, values.empty() ? V() : values[0] * 0.0f);
  for (size_t i = 1; i + 1 < n; ++i) {
    float span = times[i + 1] - times[i - 1];
    if (span > 0.0f) out[i] = (values[i + 1] - values[i - 1]) * (1.0f / span);
  }
}

}  // namespace

// Rotations are aligned before tangents are built, because a tangent subtracts neighbouring keys,
// and a sign change between them would look like a large turn.
void AnimationClip::finish() {
  float last = 0.0f;
  for (auto& c : curves_) {
    for (size_t i = 0; i < c.rotation.values.size(); ++i) {
      Quat& q = c.rotation.values[i];
      float len = glm::length(q);
      q = len > 1e-8f ? q / len : Quat(1, 0, 0, 0);
      // q and -q are the same rotation, so the flip changes no pose. The predecessor has already
      // had its own flip, so alignment carries along the whole curve.
      if (i > 0 && glm::dot(c.rotation.values[i - 1], q) < 0.0f) q = -q;
    }
    c.position.tangents.clear();
    c.rotation.tangents.clear();
    if (c.interpolation == Interpolation::Hermite) {
      catmullRomTangents(c.position.times, c.position.values, c.position.tangents);
      catmullRomTangents(c.rotation.times, c.rotation.values, c.rotation.tangents);
    }
    if (!c.position.empty()) last = std::max(last, c.position.times.back());
    if (!c.rotation.empty()) last = std::max(last, c.rotation.times.back());
  }
  // Negative means no length was given. An explicit length stands even if it ends before the last
  // key or runs past it; a clip without keys gets 0.
  if (length_ < 0.0f) length_ = last;
}

// Curves skip the checks parse makes, so callers must supply times in ascending order with one
// value per time.
AnimationClipRef AnimationClip::make(std::string name, std::vector<BoneCurve> curves, float length,
                                     WrapMode wrap) {
  auto clip = std::shared_ptr<AnimationClip>(new AnimationClip());
  clip->name_ = std::move(name);
  clip->curves_ = std::move(curves);
  clip->length_ = length;
  clip->wrapMode_ = wrap;
  clip->finish();
  return clip;
}

namespace {

struct ClipParseError {
  std::string where;
  std::string what;
};

// "anim/rifle_bolt.json" gives "rifle_bolt" and "a.b.json" gives "a.b". A name whose only dot
// comes first, such as ".json", is kept whole rather than becoming empty.
std::string stemOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = file.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

// One key row [t, v0, v1, ...] with `count` values after the time.
void readKeyRow(const Json& row, size_t count, const std::string& where, float previousTime, float& t,
                float* values) {
  if (!row.is_array() || row.size() != count + 1)
    throw ClipParseError{where, "expected a key of " + std::to_string(count + 1) + " numbers [t, ...]"};
  for (size_t k = 0; k <= count; ++k) {
    if (!row[k].is_number())
      throw ClipParseError{where, "expected a number at position " + std::to_string(k)};
    float v = 0.0f;
    try {
      v = readJsonFloat(row[k]);
    } catch (const FieldError& e) {
      // parse catches only ClipParseError, so a FieldError is converted here and gains the row's
      // location.
      throw ClipParseError{where, "position " + std::to_string(k) + ": " + e.what()};
    }
    if (k == 0)
      t = v;
    else
      values[k - 1] = v;
  }
  if (t < 0.0f) throw ClipParseError{where, "key time " + std::to_string(t) + " is negative"};
  // Equal times pass, which lets two keys at one time make the value jump.
  if (t < previousTime) throw ClipParseError{where, "key times must not decrease"};
}

void readPositionKeys(const Json& keys, const std::string& where, Vec3Curve& out) {
  if (!keys.is_array()) throw ClipParseError{where, "expected a list of keys [t, x, y, z]"};
  float prev = 0.0f;
  for (size_t i = 0; i < keys.size(); ++i) {
    float t = 0, v[3];
    readKeyRow(keys[i], 3, where + "[" + std::to_string(i) + "]", prev, t, v);
    out.times.push_back(t);
    out.values.emplace_back(v[0], v[1], v[2]);
    prev = t;
  }
}

void readRotationKeys(const Json& keys, const std::string& where, bool quaternion, QuatCurve& out) {
  if (!keys.is_array())
    throw ClipParseError{where, quaternion ? "expected a list of keys [t, x, y, z, w]"
                                           : "expected a list of keys [t, x, y, z] (Euler degrees)"};
  float prev = 0.0f;
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string at = where + "[" + std::to_string(i) + "]";
    float t = 0, v[4];
    readKeyRow(keys[i], quaternion ? 4 : 3, at, prev, t, v);
    Quat q;
    if (quaternion) {
      // The file order is x, y, z, w, while the constructor takes w first.
      q = Quat(v[3], v[0], v[1], v[2]);
      // Rejected here, where the row is known; finish would turn an all-zero quaternion into the
      // identity without a message.
      if (glm::length(q) < 1e-6f) throw ClipParseError{at, "quaternion of zero length"};
    } else {
      q = quatFromEuler(Vec3(v[0], v[1], v[2]));
    }
    out.times.push_back(t);
    out.values.push_back(q);
    prev = t;
  }
}

BoneCurve readCurve(const Json& j, const std::string& where) {
  if (!j.is_object()) throw ClipParseError{where, "expected a curve object {\"path\": ..., ...}"};
  BoneCurve c;
  for (auto& [key, value] : j.items()) {
    std::string at = where + "." + key;
    if (key == "path") {
      if (!value.is_string()) throw ClipParseError{at, "expected a bone path (text)"};
      c.path = value.get<std::string>();
    } else if (key == "interpolation") {
      std::string mode = value.is_string() ? value.get<std::string>() : std::string();
      if (mode == "linear")
        c.interpolation = Interpolation::Linear;
      else if (mode == "hermite")
        c.interpolation = Interpolation::Hermite;
      else
        throw ClipParseError{at, "expected \"linear\" or \"hermite\""};
    } else if (key == "position") {
      readPositionKeys(value, at, c.position);
    } else if (key == "rotation" || key == "quaternion") {
      if (!c.rotation.empty()) throw ClipParseError{at, "a curve has one of \"rotation\" and \"quaternion\""};
      readRotationKeys(value, at, key == "quaternion", c.rotation);
    } else {
      throw ClipParseError{at, "unknown key (expected path, interpolation, position, rotation, quaternion)"};
    }
  }
  if (!j.contains("path")) throw ClipParseError{where, "missing \"path\""};
  return c;
}

}  // namespace

AnimationClipRef AnimationClip::parse(std::string_view text, const std::string& source, std::string* error) {
  auto fail = [&](const std::string& what) -> AnimationClipRef {
    if (error) *error = source + ": " + what;
    return nullptr;
  };
  Json root;
  std::string parseError;
  if (!parseJsonText(text, root, parseError)) return fail(parseError);
  if (!root.is_object()) return fail("expected a clip object {\"curves\": [...]}");

  auto clip = std::shared_ptr<AnimationClip>(new AnimationClip());
  clip->name_ = stemOf(source);
  clip->path_.clear();
  // Negative marks the length as not given, so finish uses the last key time unless a "length" key
  // replaces it.
  clip->length_ = -1.0f;
  try {
    for (auto& [key, value] : root.items()) {
      if (key == "name") {
        if (!value.is_string() || value.get<std::string>().empty())
          throw ClipParseError{key, "expected a non-empty name"};
        clip->name_ = value.get<std::string>();
      } else if (key == "length") {
        float length = -1.0f;
        try {
          length = readJsonFloat(value);
        } catch (const FieldError&) {
        }
        // A failed read leaves length at -1, so this one test covers unreadable and negative
        // values.
        if (length < 0.0f) throw ClipParseError{key, "expected a length in seconds >= 0"};
        clip->length_ = length;
      } else if (key == "wrapMode") {
        if (!value.is_string() || !parseWrapMode(value.get<std::string>(), clip->wrapMode_))
          throw ClipParseError{key, "expected \"Once\", \"Loop\", \"PingPong\" or \"ClampForever\""};
      } else if (key == "curves") {
        if (!value.is_array()) throw ClipParseError{key, "expected a list of curves"};
        for (size_t i = 0; i < value.size(); ++i)
          clip->curves_.push_back(readCurve(value[i], "curves[" + std::to_string(i) + "]"));
      } else {
        throw ClipParseError{key, "unknown key (expected name, length, wrapMode, curves)"};
      }
    }
  } catch (const ClipParseError& e) {
    return fail(e.where + ": " + e.what);
  }
  clip->finish();
  return clip;
}

AnimationClipRef AnimationClip::load(const std::string& assetPath, std::string* error) {
  std::string readError;
  auto text = readAsset(assetPath, &readError);
  if (!text) {
    if (error) *error = "animation clip " + assetPath + ": " + readError;
    return nullptr;
  }
  auto clip = parse(*text, assetPath, error);
  // The cast is valid because parse created the object non-const, and no other code holds it yet.
  if (clip) const_cast<AnimationClip&>(*clip).path_ = assetPath;
  return clip;
}

namespace {
std::map<std::string, AnimationClipRef, std::less<>>& clipCache() {
  static std::map<std::string, AnimationClipRef, std::less<>> cache;
  return cache;
}
}  // namespace

AnimationClipRef AnimationClip::cached(const std::string& assetPath, std::string* error) {
  auto& cache = clipCache();
  if (auto it = cache.find(assetPath); it != cache.end()) return it->second;
  auto clip = load(assetPath, error);
  // The key is the path text as given, so two spellings of one path are cached as separate clips.
  if (clip) cache.emplace(assetPath, clip);
  return clip;
}

void AnimationClip::clearCache() {
  // A later cached call for the same path builds a new clip, distinct from one a player still
  // holds.
  clipCache().clear();
}

// ---- Field codecs --------------------------------------------------------------------------

void FieldCodec<AnimationClipEntry>::read(const Json& j, AnimationClipEntry& v, ReadContext& ctx) {
  // Resetting first keeps an earlier name from lingering when the new entry is a plain path.
  v = {};
  if (j.is_object()) {
    for (auto& [key, value] : j.items())
      if (key != "clip" && key != "name")
        throw FieldError("unknown key '" + key + "' in a clip entry (expected clip, name)");
    if (!j.contains("clip")) throw FieldError("a clip entry needs \"clip\": path");
    FieldCodec<AnimationClipRef>::read(j["clip"], v.clip, ctx);
    if (j.contains("name")) {
      if (!j["name"].is_string()) throw FieldError("expected the state name as text");
      v.name = j["name"].get<std::string>();
    }
    return;
  }
  FieldCodec<AnimationClipRef>::read(j, v.clip, ctx);
}

Json FieldCodec<AnimationClipEntry>::write(const AnimationClipEntry& v, WriteContext& ctx) {
  Json clip = FieldCodec<AnimationClipRef>::write(v.clip, ctx);
  // The plain form suffices when the name is empty or equals the clip's own, so an entry naming
  // clip "Bolt" as "Bolt" reads back with an empty name and means the same. A null clip with a
  // name keeps the object form, so the name is not lost.
  if (v.name.empty() || (v.clip && v.name == v.clip->name())) return clip;
  return Json{{"clip", clip}, {"name", v.name}};
}

}  // namespace qv
