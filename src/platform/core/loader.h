#pragma once
/// Scene and template files (JSON under assets/).
///
/// A scene file:
///   { "objects": [ <object>, ... ] }
/// An object:
///   { "name": "Player", "tag": "Player", "layer": 0, "active": true,
///     "position": [x, y, z], "rotation": [pitch, yaw, roll], "scale": [x, y, z],
///     "components": [ { "type": "Gun", "FireRate": 0.1, "Bullets": "template:templates/bullet.json" } ],
///     "children": [ <object>, ... ] }
///   and optionally "persistent": true (kept across scene loads, top level only) and
///   "static": true (never moves: the renderer may merge its meshes and those below it with
///   their neighbours'; an object that moves anyway is drawn on its own from then on).
/// An object made from a template, with changes:
///   { "template": "templates/rig.json", "name": "...", "position": [...],
///     "overrides": { "Camera/Main": { "Camera": { "fieldOfView": 40 } } } }
///   where each override key is a path inside the template ("" for its root), mapping component
///   type names to field values (or "active": false, "tag", "layer", "static").
/// A template file is { "root": <object> }. Its root may itself be a template copy with changes
/// ({ "root": { "template": "templates/bullet.json", "name": "...", "overrides": {...} } }): a variant
/// that follows its base when the base file changes.
///
/// References: an object path "A/B/C" from the top level of the file (inside a template, from
/// the template's root, whose own name is not part of the path; "." is the root itself);
/// "/A/B" looks in the live scene by path; "template:templates/x.json" is a template; null is none.
///
/// Limits: objects nest at most kMaxObjectNesting levels, counting the objects of the templates
/// they copy (a top-level object is level 1); templates load at most kMaxNestedTemplates deep
/// (a template copying or naming another that is not loaded yet); a file's lists and objects
/// nest at most kMaxJsonNesting levels (reflect.h). Past them the file is refused.
#include <stdexcept>
#include <string>

#include "platform/core/reflect.h"

namespace qv {

class Engine;

/// Deepest nesting of objects in a scene or template, far beyond any real scene.
inline constexpr int kMaxObjectNesting = 256;
/// Most templates being loaded inside one another at once.
inline constexpr int kMaxNestedTemplates = 32;

/// A bad scene or template file: the message names the file, the JSON path and what was wrong.
struct SceneLoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Loads the objects of a scene file into the engine's scene (which the caller has cleared).
/// Throws SceneLoadError.
void loadSceneFile(Engine& engine, const std::string& file);
/// The template of a file, loaded once and held (see Scene::holdAsTemplate). Throws
/// SceneLoadError.
SceneObject* loadTemplate(Engine& engine, const std::string& file);
/// Parses objects from JSON text (tests). `file` names the source in messages.
void loadSceneText(Engine& engine, const std::string& text, const std::string& file);
/// Forgets held templates (a new Engine starts without them).
void clearTemplateCache();

}  // namespace qv
