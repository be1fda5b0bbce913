#pragma once
/// Things the cameras draw: meshes and lines. (Particle effects: particle_effect.h.)
///
/// Every drawable derives from Renderer, so "every renderer below this object" is one lookup
/// (findAllBelow<Renderer>()) and switching one off hides it.
#include <vector>

#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace qv {

/// Base of every drawable component. Drawn while enabled on an active object, by the cameras
/// whose culling mask holds the object's layer.
class Renderer : public Component {
 public:
  /// Casts a shadow from the sun. Default true.
  bool castShadows = true;
  /// Darkened by the sun's shadow. Default true.
  bool receiveShadows = true;

  void describe(Describer& d) override;
  /// World-space bounds (for culling and distances); empty renderers give a zero box at the
  /// object's position.
  virtual Bounds worldBounds() const;
};

/// A mesh drawn with materials: sub-mesh i uses materials[i] when there is one, else
/// `material`, else the default white material.
class MeshRenderer : public Renderer {
  QV_COMPONENT(MeshRenderer)

 public:
  /// "builtin:box", a mesh file path, or null (draws nothing).
  MeshRef mesh;
  MaterialRef material;
  std::vector<MaterialRef> materials;
  /// Optional cheaper stand-in drawn into the sun's shadow map instead of `mesh` (its outline
  /// without the details too small to throw a shadow a texel wide: window frames, sills).
  /// Used where the renderer merges static meshes; others cast with `mesh`. Null: `mesh`.
  MeshRef shadowMesh;
  /// Optional cheaper version with the same sub-meshes (material slots), drawn instead of
  /// `mesh` beyond `farDistance` metres (as seen by a 60 degree view 720 pixels high: narrower
  /// views, such as a scope, and taller screens move the switch out in proportion). Used where
  /// the renderer merges static meshes. Null, or a distance of 0: always `mesh`.
  MeshRef farMesh;
  float farDistance = 0.0f;

  void describe(Describer& d) override;
  Bounds worldBounds() const override;
  /// The material drawn for sub-mesh `slot`.
  const Material& materialFor(size_t slot) const {
    if (slot < materials.size() && materials[slot]) return *materials[slot];
    if (material) return *material;
    return *Material::defaultMaterial();
  }
};

/// A polyline through `positions` (world space, or the object's own space when
/// `useWorldSpace` is false), one pixel wide. Rays for inspection use it.
class LineRenderer : public Renderer {
  QV_COMPONENT(LineRenderer)

 public:
  std::vector<Vec3> positions;
  Color color = Color::white();
  bool useWorldSpace = true;

  void describe(Describer& d) override;
  Bounds worldBounds() const override;
  /// Sets point `index`, growing the list when needed.
  void setPosition(int index, const Vec3& p);
};

}  // namespace qv
