#pragma once
/// Materials: how a mesh's surface looks.
///
/// A material is a small JSON asset ("materials/brick.mat.json") or written inline in the
/// scene field. Both forms take the same keys, all optional:
///   { "color": [r, g, b, a] or "#rrggbb",   tint, white
///     "texture": "textures/brick.png",      multiplied by the colour; none
///     "tiling": [u, v],                     texture repeats across the mesh's uvs; [1, 1]
///     "lit": true,                          false: colour as is, no sun, lights or shadows
///     "transparent": false,                 alpha-blended, drawn after opaque, back to front
///     "emission": [r, g, b],                added light (glows in fog and shadow); black
///     "doubleSided": false }                draw back faces too (leaves, quads)
#include <memory>
#include <string>

#include "platform/render/texture.h"

namespace qv {

struct Material {
  std::string name;  ///< asset path it came from, or empty for inline and code-made materials
  Color color = Color::white();
  TextureRef texture;
  Vec2 tiling{1.0f, 1.0f};
  bool lit = true;
  bool transparent = false;
  Color emission = Color::black();
  bool doubleSided = false;

  /// Reads the keys above from a JSON object onto this material; throws FieldError naming the
  /// key on a wrong value.
  void readJson(const Json& j);
  Json toJson() const;

  /// Loads a material file, shared per path. Null with `error` naming the file and the fault.
  static std::shared_ptr<Material> cached(const std::string& assetPath, std::string* error = nullptr);
  static void clearCache();
  /// White, lit, opaque: what a renderer without a material draws with. Shared.
  static const std::shared_ptr<Material>& defaultMaterial();
  /// A new material of one colour (code and tests).
  static std::shared_ptr<Material> ofColor(const Color& c, bool lit = true);
};

using MaterialRef = std::shared_ptr<Material>;

/// A scene field names a material file by path, or gives the material inline as an object, or
/// null for the default.
template <>
struct FieldCodec<MaterialRef> {
  static const char* name() { return "a material (file path or {\"color\": ...})"; }
  static void read(const Json& j, MaterialRef& v, ReadContext&);
  static Json write(const MaterialRef& v, WriteContext&);
};

}  // namespace qv
