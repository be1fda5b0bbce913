#include "platform/core/loader.h"

#include <algorithm>
#include <map>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace qv {

namespace {

std::map<std::string, Ref<SceneObject>>& templateCache() {
  static std::map<std::string, Ref<SceneObject>> cache;
  return cache;
}

std::string jsonPathJoin(const std::string& base, const std::string& key) {
  return base + "/" + key;
}

/// Builds the objects of one file. References are resolved after every object exists.
class FileBuilder final : public ReadContext {
 public:
  FileBuilder(Engine& engine, std::string file, SceneObject* templateRoot)
      : engine_(engine), file_(std::move(file)), templateRoot_(templateRoot) {}

  [[noreturn]] void fail(const std::string& jsonPath, const std::string& what) const {
    throw SceneLoadError(file_ + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + what);
  }

  SceneObject* resolveObject(const Json& v) override {
    if (v.is_null()) return nullptr;
    if (!v.is_string()) throw FieldError("expected an object path (text) or null");
    std::string path = v.get<std::string>();
    constexpr std::string_view kTemplatePrefix = "template:";
    if (path.rfind(kTemplatePrefix, 0) == 0) {
      const std::string file = path.substr(kTemplatePrefix.size());
      try {
        return loadTemplate(engine_, file);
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
    deferred_.push_back({std::move(fn), currentPath_, location});
  }

  /// Builds one object entry (and its children) below `parent`.
  SceneObject* build(const Json& j, const std::string& jp, Transform* parent) {
    if (!j.is_object()) fail(jp, "expected an object entry");
    SceneObject* obj = nullptr;
    if (j.contains("template")) {
      obj = buildFromTemplate(j, jp, parent);
    } else {
      std::string name = readString(j, "name", jp, "Object");
      obj = engine_.scene().createObjectInactive(name, parent);
      built_.push_back(obj);
      applyObjectFields(obj, j, jp);
      if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_array()) fail(jsonPathJoin(jp, "components"), "expected a list of components");
        for (size_t i = 0; i < it->size(); ++i)
          buildComponent(obj, (*it)[i], jsonPathJoin(jsonPathJoin(jp, "components"), std::to_string(i)));
      }
    }
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) fail(jsonPathJoin(jp, "children"), "expected a list of objects");
      for (size_t i = 0; i < it->size(); ++i)
        build((*it)[i], jsonPathJoin(jsonPathJoin(jp, "children"), std::to_string(i)), &obj->transform());
    }
    return obj;
  }

  void addRoot(SceneObject* o) { roots_.push_back(o); }

  /// Fills an object that already exists (a template's root) from an entry without children.
  void buildInto(SceneObject* obj, const Json& j, const std::string& jp) {
    applyObjectFields(obj, j, jp);
    if (auto it = j.find("components"); it != j.end()) {
      if (!it->is_array()) fail(jsonPathJoin(jp, "components"), "expected a list of components");
      for (size_t i = 0; i < it->size(); ++i)
        buildComponent(obj, (*it)[i], jsonPathJoin(jsonPathJoin(jp, "components"), std::to_string(i)));
    }
  }

  /// Resolves references, checks required fields.
  void finish() {
    for (size_t i = 0; i < deferred_.size(); ++i) {
      auto d = deferred_[i];
      try {
        d.fn();
      } catch (const FieldError& e) {
        fail(d.jsonPath, (d.location.empty() ? "" : d.location + ": ") + e.what());
      }
    }
    deferred_.clear();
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
    for (auto it = built_.rbegin(); it != built_.rend(); ++it)
      if (!it->get())
        continue;
      else
        engine_.scene().removeNow(it->get());
    engine_.scene().flushRemovals(-1e300);
  }

  const std::vector<SceneObject*>& roots() const { return roots_; }
  /// Paths of a template file resolve below its root.
  void setTemplateRoot(SceneObject* root) { templateRoot_ = root; }

 private:
  struct Deferred {
    std::function<void()> fn;
    std::string jsonPath;
    std::string location;
  };

  SceneObject* findInFile(const std::string& path) {
    if (templateRoot_) {
      if (path == "." || path.empty()) return templateRoot_;
      Transform* t = templateRoot_->transform().find(path);
      return t ? t->object() : nullptr;
    }
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (SceneObject* r : roots_) {
      if (r->name() != first) continue;
      if (slash == std::string::npos) return r;
      if (Transform* t = r->transform().find(path.substr(slash + 1))) return t->object();
    }
    return nullptr;
  }

  std::string readString(const Json& j, const char* key, const std::string& jp, const char* fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_string()) fail(jsonPathJoin(jp, key), "expected a text");
    return it->get<std::string>();
  }

  Vec3 readVec3(const Json& j, const std::string& jp) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
      fail(jp, "expected [x, y, z]");
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
  }

  void applyObjectFields(SceneObject* obj, const Json& j, const std::string& jp) {
    static const char* known[] = {"name",  "tag",        "layer",    "active",   "position",  "rotation",
                                  "scale", "components", "children", "template", "overrides", "persistent"};
    for (auto& [key, value] : j.items()) {
      bool ok = false;
      for (const char* k : known) ok = ok || key == k;
      if (!ok) fail(jsonPathJoin(jp, key), "unknown object property '" + key + "'");
    }
    if (j.contains("name")) obj->setName(readString(j, "name", jp, "Object"));
    if (j.contains("tag")) obj->setTag(readString(j, "tag", jp, "Untagged"));
    if (auto it = j.find("layer"); it != j.end()) {
      if (!it->is_number_integer() || it->get<int>() < 0 || it->get<int>() > 31)
        fail(jsonPathJoin(jp, "layer"), "expected a layer number 0..31");
      obj->setLayer(it->get<int>());
    }
    if (auto it = j.find("active"); it != j.end()) {
      if (!it->is_boolean()) fail(jsonPathJoin(jp, "active"), "expected true or false");
      obj->setActiveWhileBuilding(it->get<bool>());
    }
    if (auto it = j.find("persistent"); it != j.end()) {
      if (!it->is_boolean()) fail(jsonPathJoin(jp, "persistent"), "expected true or false");
      obj->setPersistent(it->get<bool>());
    }
    if (auto it = j.find("position"); it != j.end())
      obj->transform().setLocalPosition(readVec3(*it, jsonPathJoin(jp, "position")));
    if (auto it = j.find("rotation"); it != j.end())
      obj->transform().setLocalEuler(readVec3(*it, jsonPathJoin(jp, "rotation")));
    if (auto it = j.find("scale"); it != j.end())
      obj->transform().setLocalScale(readVec3(*it, jsonPathJoin(jp, "scale")));
  }

  void buildComponent(SceneObject* obj, const Json& j, const std::string& jp) {
    if (!j.is_object()) fail(jp, "expected a component entry {\"type\": ...}");
    auto t = j.find("type");
    if (t == j.end() || !t->is_string()) fail(jp, "a component entry needs \"type\" (text)");
    std::string typeName = t->get<std::string>();
    const ComponentType* type = TypeRegistry::instance().find(typeName);
    if (!type) fail(jsonPathJoin(jp, "type"), "unknown component type '" + typeName + "'");
    // A companion added automatically for an earlier component is the one this entry configures.
    Component* c = nullptr;
    for (auto& existing : obj->components())
      if (existing->autoAdded() && typeName == existing->typeName()) {
        c = existing.get();
        existing->clearAutoAdded();
        break;
      }
    if (!c) c = obj->add(typeName);
    readInto(c, j, jp, true);
  }

  void readInto(Component* c, const Json& fields, const std::string& jp, bool checkRequired) {
    currentPath_ = jp;
    try {
      readFields(*c, fields, *this, checkRequired);
    } catch (const FieldError& e) {
      fail(jp, e.what());
    }
    bool known = false;
    for (auto& [cc, p] : components_) known = known || cc == c;
    if (!known) components_.push_back({c, jp});
  }

  SceneObject* buildFromTemplate(const Json& j, const std::string& jp, Transform* parent) {
    auto p = j.find("template");
    if (!p->is_string()) fail(jsonPathJoin(jp, "template"), "expected a template file path");
    SceneObject* tmpl = nullptr;
    try {
      tmpl = loadTemplate(engine_, p->get<std::string>());
    } catch (const SceneLoadError& e) {
      fail(jsonPathJoin(jp, "template"), e.what());
    }
    // Copy without hooks; they run when the whole file is built.
    SceneObject* obj = engine_.scene().spawnStaged(tmpl, parent);
    built_.push_back(obj);
    applyObjectFields(obj, j, jp);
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
        if (!path.empty() && path != ".") {
          Transform* t = obj->transform().find(path);
          if (!t) fail(pp, "the template has no object at path '" + path + "'");
          target = t->object();
        }
        if (!comps.is_object()) fail(pp, "expected {\"Component\": {fields}}");
        for (auto& [key, fields] : comps.items()) {
          std::string kp = jsonPathJoin(pp, key);
          if (key == "active") {
            if (!fields.is_boolean()) fail(kp, "expected true or false");
            target->setActiveWhileBuilding(fields.get<bool>());
            continue;
          }
          if (key == "tag" || key == "name") {
            if (!fields.is_string()) fail(kp, "expected a text");
            key == "tag" ? target->setTag(fields.get<std::string>())
                         : target->setName(fields.get<std::string>());
            continue;
          }
          if (key == "layer" || key == "position" || key == "rotation" || key == "scale") {
            applyObjectFields(target, Json{{key, fields}}, pp);
            continue;
          }
          Component* c = target->get(key);
          if (!c) fail(kp, "the template object '" + target->name() + "' has no component " + key);
          readInto(c, fields, kp, false);
        }
      }
    }
    return obj;
  }

  Engine& engine_;
  std::string file_;
  SceneObject* templateRoot_;
  std::vector<SceneObject*> roots_;
  std::vector<Ref<SceneObject>> built_;
  std::vector<Deferred> deferred_;
  std::vector<std::pair<Component*, std::string>> components_;
  std::string currentPath_;
};

Json parseFile(const std::string& file, const std::string& text) {
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {  // bad syntax, or a number too large for a double
    std::string what = e.what();
    // nlohmann prefixes "[json.exception.parse_error.101] "; keep the human part.
    if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
    throw SceneLoadError(file + ": not valid JSON: " + what);
  }
}

void loadObjects(Engine& engine, const Json& doc, const std::string& file) {
  if (!doc.is_object()) throw SceneLoadError(file + ": /: expected {\"objects\": [...]}");
  auto it = doc.find("objects");
  if (it == doc.end() || !it->is_array())
    throw SceneLoadError(file + ": /objects: expected a list of objects");
  FileBuilder b(engine, file, nullptr);
  try {
    for (size_t i = 0; i < it->size(); ++i)
      b.addRoot(b.build((*it)[i], "/objects/" + std::to_string(i), nullptr));
    b.finish();
  } catch (...) {
    b.discard();
    throw;
  }
  for (SceneObject* r : b.roots())
    if (!r->isRemoved()) engine.scene().activateBuiltTree(r);
}

}  // namespace

void loadSceneText(Engine& engine, const std::string& text, const std::string& file) {
  loadObjects(engine, parseFile(file, text), file);
}

void loadSceneFile(Engine& engine, const std::string& file) {
  std::string err;
  auto text = readAsset(file, &err);
  if (!text) throw SceneLoadError(file + ": cannot read the file (" + err + ")");
  loadSceneText(engine, *text, file);
}

SceneObject* loadTemplate(Engine& engine, const std::string& file) {
  auto& cache = templateCache();
  if (auto it = cache.find(file); it != cache.end())
    if (SceneObject* g = it->second.get()) return g;
  std::string err;
  auto text = readAsset(file, &err);
  if (!text) throw SceneLoadError(file + ": cannot read the template (" + err + ")");
  Json doc = parseFile(file, *text);
  if (!doc.is_object() || !doc.contains("root"))
    throw SceneLoadError(file + ": /: expected {\"root\": {object}}");
  const Json& r = doc["root"];
  if (!r.is_object()) throw SceneLoadError(file + ": /root: expected an object entry");
  // A template that (through others) copies itself would never finish loading.
  static std::vector<std::string> loading;
  if (std::find(loading.begin(), loading.end(), file) != loading.end())
    throw SceneLoadError(file + ": the template copies itself (through template references)");
  loading.push_back(file);
  struct Pop {
    ~Pop() { loading.pop_back(); }
  } pop;

  SceneObject* root = nullptr;
  FileBuilder b(engine, file, nullptr);
  try {
    if (r.contains("template")) {
      // A variant: a copy of another template with changes ({"template": ..., "overrides": ...}).
      root = b.build(r, "/root", nullptr);
      engine.scene().holdAsTemplate(root);
      b.setTemplateRoot(root);
    } else {
      // The root exists first so paths inside the template resolve against it.
      root = engine.scene().createObjectInactive("template", nullptr);
      engine.scene().holdAsTemplate(root);
      b.setTemplateRoot(root);
      // Fill the pre-made root from the entry, then its children.
      Json rootOnly = r;
      rootOnly.erase("children");
      b.buildInto(root, rootOnly, "/root");
      if (auto it = r.find("children"); it != r.end()) {
        if (!it->is_array()) throw SceneLoadError(file + ": /root/children: expected a list of objects");
        for (size_t i = 0; i < it->size(); ++i)
          b.build((*it)[i], "/root/children/" + std::to_string(i), &root->transform());
      }
    }
    b.finish();
  } catch (...) {
    if (root) engine.scene().removeNow(root);
    b.discard();
    throw;
  }
  engine.scene().holdAsTemplate(root);  // marks what was built below the root too
  cache[file] = root;
  return root;
}

void clearTemplateCache() {
  templateCache().clear();
}

}  // namespace qv
