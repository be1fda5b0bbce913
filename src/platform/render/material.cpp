/*
 * Turns materials into JSON and back, and shares those loaded from asset files through one map
 * keyed by path. A scene field enters through the FieldCodec at the end: a path goes to
 * Material::cached, which reads and parses the asset and hands it to readJson, while an inline
 * object goes to readJson directly. Writing mirrors this: a material with a name is saved as that
 * name, and one without as its whole object.
 */
#include "platform/render/material.h"

#include <map>

#include "platform/core/assets.h"

namespace qv {

namespace {
std::map<std::string, MaterialRef, std::less<>>& cache() {
  static std::map<std::string, MaterialRef, std::less<>> c;
  return c;
}
// A ReadContext for values that never hold object references.
struct NoRefs : ReadContext {
  SceneObject* resolveObject(const Json&) override { throw FieldError("a material cannot refer to objects"); }
  // Runs at once, since a material holds no objects that would have to exist first.
  void defer(std::function<void()> fn) override { fn(); }
};
struct NoRefsOut : WriteContext {
  Json encodeObject(const SceneObject*) override { return nullptr; }
};
}  // namespace

// Keys are laid over the present values, so a key left out keeps what the material had. A throw
// part-way leaves the earlier keys applied, which is why the callers here read into a new material
// and drop it on failure.
void Material::readJson(const Json& j) {
  if (!j.is_object()) throw FieldError("expected a material object {\"color\": ...}");
  NoRefs ctx;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    try {
      if (key == "color")
        FieldCodec<Color>::read(*it, color, ctx);
      else if (key == "texture")
        FieldCodec<TextureRef>::read(*it, texture, ctx);
      else if (key == "tiling")
        FieldCodec<Vec2>::read(*it, tiling, ctx);
      else if (key == "lit")
        FieldCodec<bool>::read(*it, lit, ctx);
      else if (key == "transparent")
        FieldCodec<bool>::read(*it, transparent, ctx);
      else if (key == "emission")
        FieldCodec<Color>::read(*it, emission, ctx);
      else if (key == "doubleSided")
        FieldCodec<bool>::read(*it, doubleSided, ctx);
      else
        throw FieldError("unknown key (color, texture, tiling, lit, transparent, emission, doubleSided)");
    } catch (const FieldError& e) {
      throw FieldError("material \"" + key + "\": " + e.what());
    }
  }
}

Json Material::toJson() const {
  NoRefsOut ctx;
  Json j = Json::object();
  j["color"] = FieldCodec<Color>::write(color, ctx);
  // A texture without a path has nothing a file could name, so it is left out.
  if (texture && !texture->path().empty()) j["texture"] = texture->path();
  if (tiling != Vec2(1.0f)) j["tiling"] = FieldCodec<Vec2>::write(tiling, ctx);
  j["lit"] = lit;
  if (transparent) j["transparent"] = true;
  if (emission != Color::black()) j["emission"] = FieldCodec<Color>::write(emission, ctx);
  if (doubleSided) j["doubleSided"] = true;
  return j;
}

// Only successes are stored, so a path that failed is read again on the next call.
MaterialRef Material::cached(const std::string& assetPath, std::string* error) {
  auto& c = cache();
  if (auto it = c.find(assetPath); it != c.end()) return it->second;
  std::string why;
  auto text = readAsset(assetPath, &why);
  if (!text) {
    if (error) *error = "material '" + assetPath + "' cannot be read: " + why;
    return nullptr;
  }
  // With exceptions off, bad text comes back as a discarded value instead of a throw.
  Json j = Json::parse(*text, nullptr, false);
  if (j.is_discarded()) {
    if (error) *error = "material '" + assetPath + "' is not valid JSON";
    return nullptr;
  }
  auto m = std::make_shared<Material>();
  try {
    m->readJson(j);
  } catch (const FieldError& e) {
    if (error) *error = "material '" + assetPath + "': " + e.what();
    return nullptr;
  }
  // The name makes the codec save this material as its path, so changes made to it in code do not
  // reach the scene's JSON.
  m->name = assetPath;
  c[assetPath] = m;
  return m;
}

void Material::clearCache() {
  // Materials still referenced elsewhere live on; the next request for their path loads a separate
  // new one.
  cache().clear();
}

const MaterialRef& Material::defaultMaterial() {
  static const MaterialRef m = std::make_shared<Material>();
  return m;
}

MaterialRef Material::ofColor(const Color& c, bool lit) {
  auto m = std::make_shared<Material>();
  m->color = c;
  m->lit = lit;
  // Any alpha below 1 turns blending on: 0.5 gives a transparent material, 1 an opaque one.
  m->transparent = c.a < 1.0f;
  return m;
}

void FieldCodec<MaterialRef>::read(const Json& j, MaterialRef& v, ReadContext&) {
  if (j.is_null()) {
    v.reset();
    return;
  }
  if (j.is_string()) {
    std::string error;
    // A failed path leaves `v` null, whereas a failed inline object below leaves it unchanged.
    v = Material::cached(j.get<std::string>(), &error);
    if (!v) throw FieldError(error);
    return;
  }
  auto m = std::make_shared<Material>();
  m->readJson(j);
  v = m;
}

Json FieldCodec<MaterialRef>::write(const MaterialRef& v, WriteContext&) {
  if (!v) return nullptr;
  if (!v->name.empty()) return v->name;
  return v->toJson();
}

}  // namespace qv
