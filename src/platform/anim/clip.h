#pragma once
/// Animation clips: keyframed local position and rotation curves, each addressed by the path
/// of a bone below the animated object, with a length and a wrap mode.
///
/// A clip is a JSON file under assets/ ("anim/rifle_bolt.json"), read through readAsset and
/// shared per path for the run of the app:
///
///   {
///     "name": "Bolt",              // state name the player gives it; default: the file stem
///     "length": 1.2,               // seconds; default: the time of the last key (>= 0)
///     "wrapMode": "Once",          // "Once" (default), "Loop", "PingPong", "ClampForever"
///     "curves": [
///       { "path": "Bolt",          // bone below the animated object; "" is the object itself
///         "interpolation": "linear",   // or "hermite" (smooth, tangents from the neighbours)
///         "position": [[0, 0, 0, 0], [0.4, 0, 0, -0.12], [1.2, 0, 0, 0]],
///         "rotation": [[0, 0, 0, 0], [0.2, 0, 0, 70], [1.0, 0, 0, 70], [1.2, 0, 0, 0]] },
///       { "path": "Armature/Hips/Spine",
///         "quaternion": [[0, 0, 0, 0, 1], [0.6, 0, 0.2588, 0, 0.9659]] }
///     ]
///   }
///
/// Keys: "position" [t, x, y, z] (local units); "rotation" [t, x, y, z] local Euler degrees
/// (roll z, then pitch x, then yaw y); "quaternion" [t, x, y, z, w] (normalised on load). A
/// curve has at most one of "rotation" and "quaternion". Key times are seconds, increasing.
/// Rotations go the shortest way between neighbouring keys, so a full turn needs keys less
/// than 180 degrees apart. Before the first key a curve holds the first value, after the last
/// key the last value.
///
/// [SECTION] Wrap modes
/// [SECTION] Curves
/// [SECTION] AnimationClip
/// [SECTION] Field codecs
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace qv {

// ============================================================================================
// [SECTION] Wrap modes
// ============================================================================================

/// What a state does when its time passes the end of its clip.
enum class WrapMode {
  /// Plays to the end, reports normalized time 1 for one frame, then stops.
  Once = 0,
  /// Starts over from the beginning.
  Loop = 1,
  /// Runs back to the start, then forward again.
  PingPong = 2,
  /// Holds the last pose and keeps playing (normalized time stays 1).
  ClampForever = 3,
};

/// "Once", "Loop", "PingPong", "ClampForever".
const char* wrapModeName(WrapMode m);
/// Parses a wrap-mode name (exact, as wrapModeName writes it). False when unknown.
bool parseWrapMode(std::string_view text, WrapMode& out);

// ============================================================================================
// [SECTION] Curves
// ============================================================================================

/// How values between two keys are found.
enum class Interpolation {
  Linear = 0,
  /// Cubic Hermite with tangents from the neighbouring keys (flat at the first and last key).
  Hermite = 1,
};

/// Keys of one vector channel (local position).
struct Vec3Curve {
  std::vector<float> times;  ///< seconds, increasing
  std::vector<Vec3> values;
  std::vector<Vec3> tangents;  ///< per key, units per second; filled for Hermite only
  bool empty() const { return times.empty(); }
};

/// Keys of one rotation channel (local rotation). Neighbouring keys are sign-aligned on load so
/// component-wise interpolation goes the short way.
struct QuatCurve {
  std::vector<float> times;
  std::vector<Quat> values;
  std::vector<Quat> tangents;  ///< Hermite only
  bool empty() const { return times.empty(); }
};

/// The curves of one bone.
struct BoneCurve {
  /// Path below the animated object ("Bolt", "Armature/Hips/Spine"); empty for the object.
  std::string path;
  Interpolation interpolation = Interpolation::Linear;
  Vec3Curve position;
  QuatCurve rotation;
};

/// Value of a curve at `t` seconds (held before the first and after the last key). The curve
/// must not be empty.
Vec3 sampleCurve(const Vec3Curve& c, Interpolation mode, float t);
Quat sampleCurve(const QuatCurve& c, Interpolation mode, float t);
/// The same, starting the key search at `cursor` (the segment the last sample of this curve
/// fell in, which a playing clip mostly stays in or just leaves) and leaving it at this one.
/// Any value is safe; the result is the one the search from scratch gives.
Vec3 sampleCurve(const Vec3Curve& c, Interpolation mode, float t, uint32_t& cursor);
Quat sampleCurve(const QuatCurve& c, Interpolation mode, float t, uint32_t& cursor);

// ============================================================================================
// [SECTION] AnimationClip
// ============================================================================================

class AnimationClip;
/// Shared, read-only clip handle used by component fields. Empty means none.
using AnimationClipRef = std::shared_ptr<const AnimationClip>;

/// One clip. Immutable once built; shared by every player that names it.
class AnimationClip {
 public:
  /// Name the player gives the clip's state unless the scene names it otherwise.
  const std::string& name() const { return name_; }
  /// Asset path it was loaded from; empty for a clip made in code.
  const std::string& path() const { return path_; }
  /// Seconds, >= 0.
  float length() const { return length_; }
  WrapMode wrapMode() const { return wrapMode_; }
  const std::vector<BoneCurve>& curves() const { return curves_; }

  /// Builds a clip from the JSON text of a clip file. `source` names the text in messages
  /// (a file path) and gives the default name (its stem). Returns null and fills `error` with
  /// the source, the JSON location and the fault when the text is not a valid clip.
  static AnimationClipRef parse(std::string_view text, const std::string& source,
                                std::string* error = nullptr);
  /// Reads and parses an asset file (not cached). The clip remembers `assetPath`.
  static AnimationClipRef load(const std::string& assetPath, std::string* error = nullptr);
  /// Like load, but one clip per path for the run of the app (the field codecs use it). A
  /// failed load is not remembered, so a fixed file loads on the next request.
  static AnimationClipRef cached(const std::string& assetPath, std::string* error = nullptr);
  /// Drops the cache's references (clips still held by players stay alive).
  static void clearCache();

  /// Builds a clip in code (tools, tests). Curves keep their order; `length` < 0 takes the
  /// last key time. Tangents for Hermite curves and the rotation sign alignment are computed
  /// here, as for a file.
  static AnimationClipRef make(std::string name, std::vector<BoneCurve> curves, float length = -1.0f,
                               WrapMode wrap = WrapMode::Once);

 private:
  AnimationClip() = default;
  void finish();  // tangents, alignment, length

  std::string name_;
  std::string path_;
  float length_ = 0.0f;
  WrapMode wrapMode_ = WrapMode::Once;
  std::vector<BoneCurve> curves_;
};

/// An entry of a player's clip list: the clip and the state name it goes by (empty: the clip's
/// own name).
struct AnimationClipEntry {
  AnimationClipRef clip;
  std::string name;
};

// ============================================================================================
// [SECTION] Field codecs
// ============================================================================================

/// A clip field: its asset path ("anim/rifle_bolt.json") or null. A path that does not load
/// is an error naming the file and the fault. A clip made in code is written as null.
template <>
struct FieldCodec<AnimationClipRef> : AssetCodec<AnimationClipRef> {
  static const char* name() { return "an animation clip path"; }
};

/// A clip-list entry: a path, or {"clip": path, "name": "Bolt"} to give the state its own name.
template <>
struct FieldCodec<AnimationClipEntry> {
  static const char* name() { return "an animation clip path or {\"clip\": path, \"name\": text}"; }
  static void read(const Json& j, AnimationClipEntry& v, ReadContext& ctx);
  static Json write(const AnimationClipEntry& v, WriteContext& ctx);
};

}  // namespace qv
