/*
 * Turns scene and template JSON into objects and reports bad content as a SceneLoadError naming
 * the file and the place in it. A FileBuilder creates objects without running their hooks, reads
 * their components and puts references off; finish then resolves these and checks required fields.
 * Scene objects are activated after that, so a file that fails can be discarded before its hooks
 * run. Templates pass through the same builder but are held in a cache, and entries that use one
 * get a copy. Templates inside templates recurse through loadTemplateAt, which stops cycles and
 * excessive depth.
 */
#include "platform/core/loader.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/read_ahead.h"

namespace qv {

namespace {

/// A held template and how many levels of objects it has below its root (0: the root alone).
struct HeldTemplate {
  // A Ref rather than a pointer, so the cache can tell when the held root is gone and load the
  // file again.
  Ref<SceneObject> root;
  int height = 0;
};

// Keyed by the file path as written by the caller, so two spellings of one path are two entries.
std::map<std::string, HeldTemplate>& templateCache() {
  static std::map<std::string, HeldTemplate> cache;
  return cache;
}

std::string jsonPathJoin(const std::string& base, const std::string& key) {
  return base + "/" + key;
}

/// The library's words without its "[json.exception.type_error.302] " prefix.
std::string libraryWords(const Json::exception& e) {
  std::string what = e.what();
  if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
  return what;
}

/// Loads (or finds) a template whose root will sit at `rootLevel` of nesting; `outHeight` gets
/// the levels of objects below its root.
SceneObject* loadTemplateAt(Engine& engine, const std::string& file, int rootLevel, int* outHeight);

std::string tooDeep() {
  return "objects nest deeper than " + std::to_string(kMaxObjectNesting) +
         " levels (counting the objects of the templates they copy)";
}

/// Builds the objects of one file. References are resolved after every object exists.
class FileBuilder final : public ReadContext {
 public:
  // Scenes and templates both start with a null templateRoot; a template sets it through
  // setTemplateRoot once its root exists. While it is null, paths are looked up among the
  // top-level objects.
  FileBuilder(Engine& engine, std::string file, SceneObject* templateRoot)
      : engine_(engine), file_(std::move(file)), templateRoot_(templateRoot) {}

  // An empty path is printed as a slash, so the message still names a place: the document itself.
  [[noreturn]] void fail(const std::string& jsonPath, const std::string& what) const {
    throw SceneLoadError(file_ + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + what);
  }

  // Text takes one of three forms: "template:" and a file gives that template's held root, a
  // leading slash searches the whole scene including inactive objects, and anything else is looked
  // up in this file. Failures are FieldErrors, because the JSON path is known to the caller and
  // not here.
  SceneObject* resolveObject(const Json& v) override {
    if (v.is_null()) return nullptr;
    if (!v.is_string()) throw FieldError("expected an object path (text) or null");
    std::string path = v.get<std::string>();
    constexpr std::string_view kTemplatePrefix = "template:";
    if (path.rfind(kTemplatePrefix, 0) == 0) {
      const std::string file = path.substr(kTemplatePrefix.size());
      try {
        // A reference does not nest the template below the object that names it, so its levels are
        // counted from 1 again.
        return loadTemplateAt(engine_, file, 1, nullptr);
      } catch (const SceneLoadError& e) {
        throw FieldError(std::string("template '") + file + "' could not be loaded: " + e.what());
      }
    }
    if (!path.empty() && path[0] == '/') {
      SceneObject* o = engine_.scene().findIncludingInactive(path);
      if (!o) throw FieldError("no object at scene path '" + path + "'");
      return o;
    }
    SceneObject* o = findInFile(path);
    if (!o) throw FieldError("no object at path '" + path + "' in this file");
    return o;
  }

  void defer(std::function<void()> fn) override {
    // The path and location are saved with the step because both will have moved on by the time
    // finish runs it.
    deferred_.push_back({std::move(fn), currentPath_, location});
  }

  /// Builds one object entry (and its children) below `parent`, at `level` of nesting (a
  /// top-level object is level 1). Recursion is bounded by kMaxObjectNesting.
  SceneObject* build(const Json& j, const std::string& jp, Transform* parent, int level) {
    currentPath_ = jp;
    if (level > kMaxObjectNesting) fail(jp, tooDeep());
    noteLevel(level);
    if (!j.is_object()) fail(jp, "expected an object entry");
    SceneObject* obj = nullptr;
    if (j.contains("template")) {
      obj = buildFromTemplate(j, jp, parent, level);
    } else {
      // Read ahead of the other fields because the object needs a name when it is created; an
      // entry without one becomes "Object".
      std::string name = readString(j, "name", jp, "Object");
      obj = engine_.scene().createObjectInactive(name, parent);
      // Listed at once, so discard can remove the object if one of its fields, components or
      // children fails.
      built_.push_back(obj);
      applyObjectFields(obj, j, jp);
      if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_array()) fail(jsonPathJoin(jp, "components"), "expected a list of components");
        for (size_t i = 0; i < it->size(); ++i)
          buildComponent(obj, (*it)[i], jsonPathJoin(jsonPathJoin(jp, "components"), std::to_string(i)));
      }
    }
    // Serves both branches: children listed beside "template" are added below the copy, next to
    // those the template brought.
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) fail(jsonPathJoin(jp, "children"), "expected a list of objects");
      for (size_t i = 0; i < it->size(); ++i)
        build((*it)[i], jsonPathJoin(jsonPathJoin(jp, "children"), std::to_string(i)), &obj->transform(),
              level + 1);
    }
    return obj;
  }

  void addRoot(SceneObject* o) { roots_.push_back(o); }
  /// Counts an object at `level` (or a copied template reaching it) towards deepestLevel().
  void noteLevel(int level) { deepest_ = std::max(deepest_, level); }
  int deepestLevel() const { return deepest_; }
  /// The JSON path read last, for messages about values nothing else caught.
  const std::string& lastPath() const { return currentPath_; }

  /// Fills an object that already exists (a template's root) from an entry without children.
  void buildInto(SceneObject* obj, const Json& j, const std::string& jp) {
    // The root is not entered in built_, so discard does not cover it; loadTemplateAt removes it
    // itself on failure.
    applyObjectFields(obj, j, jp);
    if (auto it = j.find("components"); it != j.end()) {
      if (!it->is_array()) fail(jsonPathJoin(jp, "components"), "expected a list of components");
      for (size_t i = 0; i < it->size(); ++i)
        buildComponent(obj, (*it)[i], jsonPathJoin(jsonPathJoin(jp, "components"), std::to_string(i)));
    }
  }

  /// Resolves references, checks required fields.
  void finish() {
    // Goes by index and reads the size anew each time, because a step that defers another one can
    // move the vector's storage, which would break iterators.
    for (size_t i = 0; i < deferred_.size(); ++i) {
      Deferred d = std::move(deferred_[i]);  // a deferred step may add more
      currentPath_ = d.jsonPath;
      const std::string at = d.location.empty() ? "" : d.location + ": ";
      try {
        d.fn();
      } catch (const FieldError& e) {
        fail(d.jsonPath, at + e.what());
      } catch (const Json::exception& e) {
        fail(d.jsonPath, at + "unexpected value (" + libraryWords(e) + ")");
      }
    }
    deferred_.clear();
    // Waits until every deferred step is done. Each component is checked once, and a failure names
    // the path where it was first read from this file.
    for (auto& [c, jp] : components_) {
      try {
        checkRequiredFields(*c);
      } catch (const FieldError& e) {
        fail(jp, e.what());
      }
    }
  }

  /// On failure: remove every object this file made, without hooks (none ran).
  void discard() {
    // Runs backwards because parents are listed before their children, so children go first.
    // Objects that are already gone give a null Ref and are skipped.
    for (auto it = built_.rbegin(); it != built_.rend(); ++it)
      if (!it->get())
        continue;
      else
        engine_.scene().removeNow(it->get());
    // Game time starts at zero, so a time this far below it keeps removals set for a later moment
    // from coming due here.
    engine_.scene().flushRemovals(-1e300);
  }

  const std::vector<SceneObject*>& roots() const { return roots_; }
  /// Paths of a template file resolve below its root.
  void setTemplateRoot(SceneObject* root) { templateRoot_ = root; }

 private:
  // A step that finish runs later, with the place to name if it fails.
  struct Deferred {
    std::function<void()> fn;
    std::string jsonPath;
    std::string location;
  };

  // In a template, paths start at its root, and an empty path or "." is the root itself. In a
  // scene, the first part names a top-level object and the rest is searched below it:
  // "Level/Door/Handle" looks for "Door/Handle" under each object named "Level".
  SceneObject* findInFile(const std::string& path) {
    if (templateRoot_) {
      if (path == "." || path.empty()) return templateRoot_;
      Transform* t = templateRoot_->transform().find(path);
      return t ? t->object() : nullptr;
    }
    // Top-level objects by name, indexed once every root exists (references resolve after).
    for (; indexedRoots_ < roots_.size(); ++indexedRoots_)
      rootsByName_[roots_[indexedRoots_]->name()].push_back(roots_[indexedRoots_]);
    // Without a slash this is npos, and the substr below then takes the whole path as the name.
    size_t slash = path.find('/');
    auto named = rootsByName_.find(path.substr(0, slash));
    if (named == rootsByName_.end()) return nullptr;
    // Top-level names may repeat. A bare name gives the first match in file order; a longer path
    // gives the first match that has the rest below it.
    for (SceneObject* r : named->second) {
      if (slash == std::string::npos) return r;
      if (Transform* t = r->transform().find(path.substr(slash + 1))) return t->object();
    }
    return nullptr;
  }

  // The fallback is for an absent key alone; a value of another type, null included, is an error.
  std::string readString(const Json& j, const char* key, const std::string& jp, const char* fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_string()) fail(jsonPathJoin(jp, key), "expected a text");
    return it->get<std::string>();
  }

  Vec3 readVec3(const Json& j, const std::string& jp) {
    Vec3 v;
    try {
      FieldCodec<Vec3>::read(j, v, *this);
    } catch (const FieldError& e) {
      fail(jp, e.what());
    }
    return v;
  }

  void applyObjectFields(SceneObject* obj, const Json& j, const std::string& jp) {
    // Checked before any property is set, so a misspelt key stops the load instead of being
    // ignored. Keys handled elsewhere, such as "children" and "overrides", must be listed here
    // too.
    static const std::unordered_set<std::string_view> known = {
        "name",       "tag",      "layer",    "active",    "position",   "rotation", "scale",
        "components", "children", "template", "overrides", "persistent", "static"};
    for (auto& [key, value] : j.items())
      if (!known.count(key)) fail(jsonPathJoin(jp, key), "unknown object property '" + key + "'");
    // Applies the properties in this fixed order, whatever their order in the file.
    for (const char* key :
         {"name", "tag", "layer", "active", "persistent", "static", "position", "rotation", "scale"})
      if (auto it = j.find(key); it != j.end()) applyObjectField(obj, key, *it, jsonPathJoin(jp, key));
  }

  /// One property of an object entry or override: name, tag, layer, active, persistent,
  /// static, position, rotation or scale. `jp` is the value's own path.
  void applyObjectField(SceneObject* obj, std::string_view key, const Json& value, const std::string& jp) {
    try {
      if (key == "name") {
        obj->setName(readJsonText(value));
      } else if (key == "tag") {
        obj->setTag(readJsonText(value));
      } else if (key == "layer") {
        // Also refuses 2.0, which the JSON library stores as a floating-point number.
        if (!value.is_number_integer()) throw FieldError("expected a layer number 0..31");
        obj->setLayer(readJsonInt(value, 0, 31));
      } else if (key == "active" || key == "persistent" || key == "static") {
        if (!value.is_boolean()) throw FieldError("expected true or false");
        if (key == "active")
          obj->setActiveWhileBuilding(value.get<bool>());
        else if (key == "persistent")
          obj->setPersistent(value.get<bool>());
        else
          obj->setStatic(value.get<bool>());
      } else if (key == "position") {
        obj->transform().setLocalPosition(readVec3(value, jp));
      } else if (key == "rotation") {
        obj->transform().setLocalEuler(readVec3(value, jp));
      } else if (key == "scale") {
        obj->transform().setLocalScale(readVec3(value, jp));
      }
    } catch (const FieldError& e) {
      fail(jp, e.what());
    }
  }

  void buildComponent(SceneObject* obj, const Json& j, const std::string& jp) {
    if (!j.is_object()) fail(jp, "expected a component entry {\"type\": ...}");
    auto t = j.find("type");
    if (t == j.end() || !t->is_string()) fail(jp, "a component entry needs \"type\" (text)");
    std::string typeName = t->get<std::string>();
    // Looked up just to report an unknown name at its own path; the component itself is made by
    // name further down.
    const ComponentType* type = TypeRegistry::instance().find(typeName);
    if (!type) fail(jsonPathJoin(jp, "type"), "unknown component type '" + typeName + "'");
    // A companion added automatically for an earlier component is the one this entry configures.
    Component* c = nullptr;
    for (auto& existing : obj->components())
      if (existing->autoAdded() && typeName == existing->typeName()) {
        c = existing.get();
        // With the mark cleared, a second entry of the same type goes on to add instead of
        // configuring this component again.
        existing->clearAutoAdded();
        break;
      }
    if (!c) c = obj->add(typeName);
    readInto(c, j, jp, true);
  }

  // Reads fields for both component entries and overrides, and turns a FieldError into a load
  // error at `jp`.
  void readInto(Component* c, const Json& fields, const std::string& jp, bool checkRequired) {
    // Must come before the read, since defer stores this path with every reference the fields
    // contain.
    currentPath_ = jp;
    try {
      readFields(*c, fields, *this, checkRequired);
    } catch (const FieldError& e) {
      fail(jp, e.what());
    }
    // A component can be read twice, by its entry and then by an override in the same file. It is
    // listed once, with the first path.
    if (componentsRead_.insert(c).second) components_.push_back({c, jp});
  }

  // Gets the held template, copies it, then applies the object's own fields, its component entries
  // and its overrides, in that order. An override can therefore also reach a component that was
  // added by this entry.
  SceneObject* buildFromTemplate(const Json& j, const std::string& jp, Transform* parent, int level) {
    auto p = j.find("template");
    const std::string tp = jsonPathJoin(jp, "template");
    if (!p->is_string()) fail(tp, "expected a template file path");
    SceneObject* tmpl = nullptr;
    int height = 0;
    try {
      // The level goes along so that a template loaded for the first time is refused as soon as
      // its own objects nest too deep. One that comes from the cache is not built again, so the
      // height check below has to catch it.
      tmpl = loadTemplateAt(engine_, p->get<std::string>(), level, &height);
    } catch (const SceneLoadError& e) {
      fail(tp, e.what());
    }
    if (level + height > kMaxObjectNesting)
      fail(tp, "with the " + std::to_string(height) + " levels below the template's root, " + tooDeep());
    // Counts the copied levels, which build never visits: a template of height 3 copied at level 5
    // reaches level 8. If the file being read is itself a template with its root at level 1, its
    // height becomes at least 7.
    noteLevel(level + height);
    // Copy without hooks; they run when the whole file is built.
    SceneObject* obj = engine_.scene().spawnStaged(tmpl, parent);
    // Only the root of the copy is listed; the objects below it came with it.
    built_.push_back(obj);
    applyObjectFields(obj, j, jp);
    // These entries add components. Those the template already has are changed through
    // "overrides", except one still marked as added automatically, which buildComponent takes
    // over.
    if (auto it = j.find("components"); it != j.end()) {
      if (!it->is_array()) fail(jsonPathJoin(jp, "components"), "expected a list of components");
      for (size_t i = 0; i < it->size(); ++i)
        buildComponent(obj, (*it)[i], jsonPathJoin(jsonPathJoin(jp, "components"), std::to_string(i)));
    }
    if (auto it = j.find("overrides"); it != j.end()) {
      std::string op = jsonPathJoin(jp, "overrides");
      if (!it->is_object()) fail(op, "expected {\"path/in/template\": {\"Component\": {fields}}}");
      for (auto& [path, comps] : it->items()) {
        std::string pp = jsonPathJoin(op, path);
        SceneObject* target = obj;
        // An empty path or "." means the root of the copy.
        if (!path.empty() && path != ".") {
          Transform* t = obj->transform().find(path);
          if (!t) fail(pp, "the template has no object at path '" + path + "'");
          target = t->object();
        }
        if (!comps.is_object()) fail(pp, "expected {\"Component\": {fields}}");
        for (auto& [key, fields] : comps.items()) {
          std::string kp = jsonPathJoin(pp, key);
          // Keys that name a property change the object itself; the remaining keys are taken as
          // component type names.
          if (key == "active") {
            if (!fields.is_boolean()) fail(kp, "expected true or false");
            target->setActiveWhileBuilding(fields.get<bool>());
            continue;
          }
          if (key == "tag" || key == "name" || key == "layer" || key == "position" || key == "rotation" ||
              key == "scale" || key == "static") {
            applyObjectField(target, key, fields, kp);
            continue;
          }
          Component* c = target->get(key);
          if (!c) fail(kp, "the template object '" + target->name() + "' has no component " + key);
          // Required fields are not demanded here, because an override lists just what it changes.
          // The component is still checked as a whole in finish.
          readInto(c, fields, kp, false);
        }
      }
    }
    return obj;
  }

  Engine& engine_;
  std::string file_;
  SceneObject* templateRoot_;
  // Top-level objects in file order. Stays empty for a template, whose paths go through
  // templateRoot_ instead.
  std::vector<SceneObject*> roots_;
  // In creation order, which discard relies on.
  std::vector<Ref<SceneObject>> built_;
  std::vector<Deferred> deferred_;
  // Components read from this file in order (required fields are checked in it), and the same
  // as a set, so reading a component is constant time however large the file.
  std::vector<std::pair<Component*, std::string>> components_;
  std::unordered_set<const Component*> componentsRead_;
  std::unordered_map<std::string, std::vector<SceneObject*>> rootsByName_;
  // How many entries of roots_ are already in rootsByName_, so repeated lookups index each root
  // once.
  size_t indexedRoots_ = 0;
  std::string currentPath_;
  int deepest_ = 0;
};

Json parseFile(const std::string& file, const std::string& text) {
  Json doc;
  std::string error;
  if (!parseJsonText(text, doc, error)) throw SceneLoadError(file + ": " + error);
  return doc;
}

/// A library exception that got past the checked reads, as a load error naming the place.
[[noreturn]] void failUnexpected(const std::string& file, const FileBuilder& b, const Json::exception& e) {
  const std::string& at = b.lastPath();
  throw SceneLoadError(file + ": " + (at.empty() ? "/" : at) + ": unexpected value (" + libraryWords(e) +
                       ")");
}

void loadObjects(Engine& engine, const Json& doc, const std::string& file) {
  if (!doc.is_object()) throw SceneLoadError(file + ": /: expected {\"objects\": [...]}");
  auto it = doc.find("objects");
  if (it == doc.end() || !it->is_array())
    throw SceneLoadError(file + ": /objects: expected a list of objects");
  FileBuilder b(engine, file, nullptr);
  try {
    // The inner try gives exceptions of the JSON library a file and a place; the outer one then
    // cleans up after any failure and passes it on.
    try {
      for (size_t i = 0; i < it->size(); ++i)
        b.addRoot(b.build((*it)[i], "/objects/" + std::to_string(i), nullptr, 1));
      b.finish();
    } catch (const Json::exception& e) {
      failUnexpected(file, b, e);
    }
  } catch (...) {
    b.discard();
    throw;
  }
  // Reached only when the whole file was built and checked. Activating one root can remove
  // another, so each is tested just before its turn.
  for (SceneObject* r : b.roots())
    if (!r->isRemoved()) engine.scene().activateBuiltTree(r);
}

}  // namespace

// Reads nothing from disk: `file` is the name that error messages use.
void loadSceneText(Engine& engine, const std::string& text, const std::string& file) {
  loadObjects(engine, parseFile(file, text), file);
}

void loadSceneFile(Engine& engine, const std::string& file) {
  // A document that was parsed ahead saves both the read and the parse; otherwise the file is read
  // here.
  if (Json doc; readahead::takeJson(file, doc)) {
    loadObjects(engine, doc, file);
    return;
  }
  std::string err;
  auto text = readAsset(file, &err);
  if (!text) throw SceneLoadError(file + ": cannot read the file (" + err + ")");
  loadSceneText(engine, *text, file);
}

SceneObject* loadTemplate(Engine& engine, const std::string& file) {
  return loadTemplateAt(engine, file, 1, nullptr);
}

namespace {

// Returns the shared held root, not a copy, so a change made to it would show in later copies.
SceneObject* loadTemplateAt(Engine& engine, const std::string& file, int rootLevel, int* outHeight) {
  auto& cache = templateCache();
  // A template enters the cache when it is finished, so a hit here is never one that is still
  // loading, and the cycle check below can be skipped.
  if (auto it = cache.find(file); it != cache.end())
    if (SceneObject* g = it->second.root.get()) {
      if (outHeight) *outHeight = it->second.height;
      return g;
    }
  Json doc;
  if (!readahead::takeJson(file, doc)) {
    std::string err;
    auto text = readAsset(file, &err);
    if (!text) throw SceneLoadError(file + ": cannot read the template (" + err + ")");
    doc = parseFile(file, *text);
  }
  if (!doc.is_object() || !doc.contains("root"))
    throw SceneLoadError(file + ": /: expected {\"root\": {object}}");
  const Json& r = doc["root"];
  if (!r.is_object()) throw SceneLoadError(file + ": /root: expected an object entry");
  // A template that (through others) copies itself would never finish loading.
  static std::vector<std::string> loading;
  // If a.json copies b.json and b.json copies a.json, the list holds both when a.json comes up
  // again. The name stays listed while finish runs, so a "template:" reference back to the file is
  // refused as well.
  if (std::find(loading.begin(), loading.end(), file) != loading.end())
    throw SceneLoadError(file + ": the template copies itself (through template references)");
  if (loading.size() >= size_t(kMaxNestedTemplates))
    throw SceneLoadError(file + ": templates load inside one another more than " +
                         std::to_string(kMaxNestedTemplates) + " deep");
  loading.push_back(file);
  // Takes the name off the list on return and on exceptions alike. Loads nest strictly, so the
  // last name is this call's own. A local struct can reach `loading` because that is static.
  struct Pop {
    ~Pop() { loading.pop_back(); }
  } pop;

  SceneObject* root = nullptr;
  FileBuilder b(engine, file, nullptr);
  try {
    try {
      if (r.contains("template")) {
        // A variant: a copy of another template with changes ({"template": ..., "overrides": ...}).
        root = b.build(r, "/root", nullptr, rootLevel);
        engine.scene().holdAsTemplate(root);
        // Early enough although the objects are already built, because deferred references are
        // resolved in finish.
        b.setTemplateRoot(root);
      } else {
        // The root exists first so paths inside the template resolve against it.
        root = engine.scene().createObjectInactive("template", nullptr);
        engine.scene().holdAsTemplate(root);
        b.setTemplateRoot(root);
        b.noteLevel(rootLevel);
        // Fill the pre-made root from the entry (which leaves "children" alone), then its children.
        b.buildInto(root, r, "/root");
        if (auto it = r.find("children"); it != r.end()) {
          if (!it->is_array()) throw SceneLoadError(file + ": /root/children: expected a list of objects");
          for (size_t i = 0; i < it->size(); ++i)
            b.build((*it)[i], "/root/children/" + std::to_string(i), &root->transform(), rootLevel + 1);
        }
      }
      b.finish();
    } catch (const Json::exception& e) {
      failUnexpected(file, b, e);
    }
  } catch (...) {
    // A root made above is not known to the builder, so it is removed here. If building a variant
    // failed, `root` is still null and discard removes what was made.
    if (root) engine.scene().removeNow(root);
    b.discard();
    throw;
  }
  engine.scene().holdAsTemplate(root);  // marks what was built below the root too
  // Stored relative to the root, so one cache entry serves copies at every level: a root at level
  // 4 with its deepest object at level 6 has height 2, as it would when loaded at level 1.
  const int height = std::max(0, b.deepestLevel() - rootLevel);
  // Written last, so a template that failed is not remembered and the next request tries again.
  // This also replaces an entry whose root is gone.
  cache[file] = {root, height};
  if (outHeight) *outHeight = height;
  return root;
}

}  // namespace

// The engine's destructor calls this once its scene is gone, so a later engine in the same process
// loads its own templates instead of finding old entries.
void clearTemplateCache() {
  templateCache().clear();
}

}  // namespace qv
