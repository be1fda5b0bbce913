// Scene files: round trip with templates, references rebound into copies, and each kind of bad
// input with its message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/loader.h"
#include "platform/core/log.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {
// Each test writes small JSON files into a temporary folder, makes that folder the asset root and
// loads them into a headless engine through loadSceneFile or loadTemplate. Target holds plain
// values and Pointer holds references, so between them a file can exercise number, vector, enum,
// object, component, template and list fields. Both types are registered before anything loads,
// because the files name components by type. Good files are checked through the objects they leave
// in the scene, and bad ones through the text of the SceneLoadError they raise. One engine serves
// a whole test, so later loads in it meet whatever earlier ones left.
enum class Armour { None = 0, Light = 1, Heavy = 2 };

class Target : public Component {
  QV_COMPONENT(Target)
 public:
  float health = 100;
  Vec3 offset{0.0f};
  Armour armour = Armour::None;
  // The strings given here are the keys the JSON uses. A key that is not described is refused, as
  // the 'helth' case shows, so renaming one means changing the test files too.
  void describe(Describer& d) override {
    Component::describe(d);
    d.field("health", health);
    d.field("offset", offset);
    d.field("armour", armour);
  }
};

// Covers the forms a reference takes in a file: an object path, a component found on the object at
// a path, a held template, a required object and a list.
class Pointer : public Component {
  QV_COMPONENT(Pointer)
 public:
  Ref<SceneObject> object;
  Ref<Target> target;
  Ref<SceneObject> bullet;
  // The only required field: leaving it out and giving null are both errors, with different
  // messages. That is why each test file with a Pointer that is meant to get past this check sets
  // it.
  Ref<SceneObject> needed;
  std::vector<Ref<SceneObject>> list;
  // Starts false and is set only by onCreate, so true proves both that the hook ran and that
  // target was bound by then.
  bool sawTargetAtCreate = false;
  void describe(Describer& d) override {
    Component::describe(d);
    d.field("object", object);
    d.field("target", target);
    d.field("bullet", bullet);
    d.field("needed", needed, kRequired);
    d.field("list", list);
  }
  void onCreate() override { sawTargetAtCreate = target.valid(); }
};

// Builds the files and the engine afresh for each test. The engine is a member, so it exists
// before SetUp registers the types and sets the asset root; nothing may be loaded earlier than
// that.
struct SceneFileTest : ::testing::Test {
  void SetUp() override {
    TypeRegistry::instance().add<Target>();
    TypeRegistry::instance().add<Pointer>();
    // The process id keeps test processes that run side by side out of each other's files. Tests
    // within one process share the name, one after another, which works because TearDown removes
    // the folder.
    dir = fs::temp_directory_path() / ("qv_scene_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "templates");
    // Paths in a template start from the object that holds the Pointer: "Head" is its child, and
    // "." is the object itself. "target" also says "Head" but binds the Target component there,
    // since the field's type decides what is looked up. The health of 50 is the value that
    // overrides are measured against.
    write("templates/enemy.json", R"({"root": {"name": "Enemy", "tag": "Enemy",
      "components": [{"type": "Pointer", "object": "Head", "target": "Head", "needed": ".",
                      "bullet": "template:templates/bullet.json"}],
      "children": [{"name": "Head", "position": [0, 1.7, 0], "layer": 9,
                    "components": [{"type": "Target", "health": 50}]}]}})");
    write("templates/bullet.json", R"({"root": {"name": "Bullet", "components": [{"type": "Target"}]}})");
    setAssetRoot(dir.string());
  }
  void TearDown() override { fs::remove_all(dir); }
  // The stream is a temporary, so it is closed and flushed by the end of the statement and the
  // file can be loaded on the next line. An existing file is replaced. The folder must exist
  // already: SetUp makes only the root and "templates".
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  // Loads the text as a scene and returns the error's message. Only SceneLoadError is caught, so
  // an exception of another type fails the test instead of passing as a message.
  std::string loadError(const std::string& text) {
    write("bad.json", text);
    try {
      loadSceneFile(engine, "bad.json");
    } catch (const SceneLoadError& e) {
      return e.what();
    }
    // Matches none of the expected fragments, so a bad file that loads shows up as a failed
    // comparison with this text in it.
    return "no error";
  }
  fs::path dir;
  Engine engine{{.headless = true, .assetRoot = ""}};
};

// An object entry nesting `levels` objects, each the only child of the one before; the deepest
// has the properties `deepest`.
std::string nestedObjects(int levels, const std::string& deepest = R"("name": "Deepest")") {
  // Wraps the deepest object in levels - 1 parents. For 3 levels the result is {"children":
  // [{"children": [{"name": "Deepest"}]}]}; for 1 it is the deepest object alone.
  std::string open, close;
  for (int i = 1; i < levels; ++i) {
    open += R"({"children": [)";
    close += "]}";
  }
  return open + "{" + deepest + "}" + close;
}
// The JSON path of the object at `level` (1: the first) inside `base`.
std::string nestedPath(const std::string& base, int level) {
  // Adds one step less than the level: level 3 inside /objects/0 is
  // /objects/0/children/0/children/0. It must count as nestedObjects does, or the expected paths
  // point at the wrong object.
  std::string p = base;
  for (int i = 1; i < level; ++i) p += "/children/0";
  return p;
}
// Lists inside lists with nothing in the innermost: 2 levels give [[]]. The text is valid JSON, so
// only its depth can be the reason to refuse it.
std::string deepLists(int levels) {
  return std::string(size_t(levels), '[') + std::string(size_t(levels), ']');
}
}  // namespace

TEST_F(SceneFileTest, LoadsObjectsTemplatesAndRebindsReferencesIntoCopies) {
  // Two copies of one template, with only the first overridden, show whether a change or a
  // reference leaks from one copy to the other. Watcher then refers across the top-level objects
  // by full path and has a null in its list.
  write("scene.json", R"({"objects": [
    {"name": "World", "children": [{"name": "Wall", "components": [{"type": "Target", "offset": [1, 2, 3]}]}]},
    {"template": "templates/enemy.json", "name": "Enemy A", "position": [10, 0, 0],
     "overrides": {"Head": {"Target": {"health": 25}}}},
    {"template": "templates/enemy.json", "name": "Enemy B", "position": [20, 0, 0]},
    {"name": "Watcher", "components": [{"type": "Pointer", "object": "World/Wall", "target": "Enemy A/Head",
      "needed": "Enemy B", "list": ["Enemy A", "Enemy B", null]}]}
  ]})");
  loadSceneFile(engine, "scene.json");
  Scene& s = engine.scene();
  SceneObject* a = s.find("Enemy A");
  SceneObject* b = s.find("Enemy B");
  ASSERT_TRUE(a && b);
  auto* pa = a->get<Pointer>();
  auto* pb = b->get<Pointer>();
  // Each copy's references point into that copy.
  EXPECT_EQ(pa->object.get(), s.find("Enemy A/Head"));
  // Enemy B is checked as well as A because a reference left pointing at the template, or at the
  // first copy, could not equal B's own Head.
  EXPECT_EQ(pb->target.get(), s.find("Enemy B/Head")->get<Target>());
  EXPECT_EQ(pa->needed.get(), a);
  EXPECT_TRUE(pa->sawTargetAtCreate);       // references are bound before creation hooks run
  EXPECT_FLOAT_EQ(pa->target->health, 25);  // override
  // B keeps the template's 50 although A was overridden to 25: an override changes the copy and
  // leaves the template as it was.
  EXPECT_FLOAT_EQ(pb->target->health, 50);
  EXPECT_EQ(s.find("Enemy A/Head")->layer(), 9);
  // Head's own x is 0 in the template, so the world x of 10 comes from the position the scene gave
  // Enemy A.
  EXPECT_FLOAT_EQ(s.find("Enemy A/Head")->transform().position().x, 10);
  // A template reference names the held template; copying it at run time works.
  ASSERT_TRUE(pa->bullet.valid());
  EXPECT_TRUE(pa->bullet->isTemplate());
  // The template is held outside the scene's objects, so a search by name must not find it even
  // though a reference to it is valid.
  EXPECT_EQ(s.find("Bullet"), nullptr);
  SceneObject* shot = s.spawn(pa->bullet.get(), {1, 2, 3}, Quat(1, 0, 0, 0));
  EXPECT_EQ(shot->transform().position(), Vec3(1, 2, 3));
  EXPECT_FALSE(shot->isTemplate());
  auto* w = s.find("Watcher")->get<Pointer>();
  EXPECT_EQ(w->object.get(), s.find("World/Wall"));
  // A null entry keeps its place: the list has three elements and the last refers to nothing, so
  // the indices match the file.
  ASSERT_EQ(w->list.size(), 3u);
  EXPECT_EQ(w->list[1].get(), b);
  EXPECT_FALSE(w->list[2].valid());
  EXPECT_EQ(s.find("World/Wall")->get<Target>()->offset, Vec3(1, 2, 3));

  // Copying a live copy rebinds again, into the new copy.
  SceneObject* c = s.spawn(a, {0, 0, 0}, Quat(1, 0, 0, 0));
  // Head is looked up from the new copy's own transform, not by a scene path, so the original's
  // Head cannot satisfy the check.
  EXPECT_EQ(c->get<Pointer>()->object.get(), c->transform().find("Head")->object());
}

TEST_F(SceneFileTest, EachKindOfBadInputNamesFilePathAndProblem) {
  // Templates of 100 levels below their root (one loaded already, one not), and variants of
  // variants past the loading limit.
  for (const char* name : {"templates/tall.json", "templates/tall_fresh.json"})
    write(name, R"({"root": {"name": "Tall", "children": [)" + nestedObjects(100) + "]}}");
  // With the template already loaded, its height is known and the error can say it reaches 100
  // levels below its root. The fresh one is refused while it is being read, so its error names the
  // object inside it that goes too deep. In both cases the root sits at level 256 - 99 = 157, and
  // 157 + 100 = 257 is one past the limit.
  ASSERT_TRUE(loadTemplate(engine, "templates/tall.json"));
  // Every file in the chain is a variant of the next. The loop includes the limit itself, so with
  // 32 it writes chain0 to chain32, which is 33 variants in a row.
  for (int i = 0; i <= kMaxNestedTemplates; ++i)
    write("templates/chain" + std::to_string(i) + ".json",
          R"({"root": {"template": "templates/chain)" + std::to_string(i + 1) + R"(.json"}})");
  // The chain ends in an ordinary template, so depth is the only thing wrong with it; without this
  // file the load could fail as a missing template instead.
  write("templates/chain" + std::to_string(kMaxNestedTemplates + 1) + ".json",
        R"({"root": {"name": "End"}})");
  const std::string objects = R"({"objects": [)";
  // Every fragment must occur somewhere in the message, in no set order. The large numbers are
  // picked to look valid if they were cut to 32 bits: layer 4294967298 would become 2, armour
  // 4294967297 would become 1 (Light) and index 4294967296 would become 0. Likewise 1e39 and 1e308
  // fit a double but not a float, so the field reports them, while 1e400 does not fit a double
  // either and is refused as JSON.
  struct Case {
    std::string text;
    std::vector<std::string> expect;
  } cases[] = {
      {R"({"objects": [ {"name": "x",] })", {"bad.json", "not valid JSON"}},
      {R"({"objects": [{"name": "x", "position": [1e400, 0, 0]}]})", {"bad.json", "not valid JSON", "1e400"}},
      {R"({"objects": [{"name": "x", "components": [{"type": "Nope"}]}]})",
       {"bad.json", "/objects/0/components/0/type", "unknown component type 'Nope'"}},
      {R"({"objects": [{"name": "x", "components": [{"type": "Target", "helth": 1}]}]})",
       {"/objects/0/components/0", "unknown field 'helth'"}},
      {R"({"objects": [{"name": "x", "components": [{"type": "Target", "health": "full"}]}]})",
       {"/objects/0/components/0", "field 'health' of Target", "expected a number"}},
      {R"({"objects": [{"name": "x", "components": [{"type": "Pointer", "needed": "x", "object": "Nowhere"}]}]})",
       {"/objects/0/components/0", "Pointer.object", "no object at path 'Nowhere'"}},
      {R"({"objects": [{"name": "x", "components": [{"type": "Pointer"}]}]})",
       {"required field 'needed' of Pointer is missing"}},
      {R"({"objects": [{"name": "x", "components": [{"type": "Pointer", "needed": null}]}]})",
       {"required field 'needed' of Pointer refers to nothing"}},
      {R"({"objects": [{"template": "templates/missing.json"}]})",
       {"/objects/0/template", "templates/missing.json", "cannot read"}},
      {R"({"objects": [{"template": "templates"}]})",
       {"/objects/0/template", "templates is a folder, not a file"}},
      {R"({"objects": [{"name": "x", "layer": 40}]})", {"/objects/0/layer", "0..31"}},
      {R"({"things": []})", {"/objects", "expected a list of objects"}},
      // Nesting: objects past the limit (once a stack overflow at 10,000), lists past the
      // parser's limit anywhere (once a stack overflow when a reference field copied them),
      // templates too tall for where they are copied, templates inside templates.
      {objects + nestedObjects(kMaxObjectNesting + 1) + "]}",
       {"bad.json", nestedPath("/objects/0", kMaxObjectNesting + 1), "nest deeper than 256 levels"}},
      {objects + nestedObjects(10000) + "]}", {"bad.json", "nest deeper than 1024 levels", "line 1"}},
      {deepLists(100000), {"bad.json", "nest deeper than 1024 levels"}},
      {objects + R"({"name": "x", "components": [{"type": "Pointer", "needed": "x", "object": )" +
           deepLists(100000) + "}]}]}",
       {"bad.json", "nest deeper than 1024 levels"}},
      {objects + nestedObjects(kMaxObjectNesting - 99, R"("template": "templates/tall.json")") + "]}",
       {nestedPath("/objects/0", kMaxObjectNesting - 99) + "/template",
        "100 levels below the template's root", "nest deeper than 256 levels"}},
      {objects + nestedObjects(kMaxObjectNesting - 99, R"("template": "templates/tall_fresh.json")") + "]}",
       {nestedPath("/objects/0", kMaxObjectNesting - 99) +
            "/template: templates/tall_fresh.json: " + nestedPath("/root/children/0", 100),
        "nest deeper than 256 levels"}},
      {R"({"objects": [{"template": "templates/chain0.json"}]})", {"templates/chain", "more than 32 deep"}},
      // Wrongly typed component references (once the JSON library's own text, no file or path).
      {R"({"objects": [{"name": "x", "components": [{"type": "Pointer", "needed": "x",
          "target": {"object": "x", "index": "x"}}]}]})",
       {"bad.json", "/objects/0/components/0", "field 'target' of Pointer", "index", "whole number"}},
      {R"({"objects": [{"name": "x", "components": [{"type": "Pointer", "needed": "x",
          "target": {"object": "x", "index": null}}]}]})",
       {"/objects/0/components/0", "field 'target' of Pointer", "index"}},
      {R"({"objects": [{"name": "x", "components": [{"type": "Target"}, {"type": "Pointer", "needed": "x",
          "target": {"object": "x", "index": 4294967296}}]}]})",
       {"/objects/0/components/1", "field 'target' of Pointer", "index", "4294967296"}},
      // Values out of range (once wrapped around or taken as infinity).
      {R"({"objects": [{"name": "x", "layer": 4294967298}]})", {"/objects/0/layer", "0..31", "4294967298"}},
      {R"({"objects": [{"name": "x", "scale": [1, 1e39, 1]}]})", {"/objects/0/scale", "[1]", "out of range"}},
      {R"({"objects": [{"name": "x", "components": [{"type": "Target", "health": 1e308}]}]})",
       {"/objects/0/components/0", "field 'health' of Target", "out of range"}},
      {R"({"objects": [{"name": "x", "components": [{"type": "Target", "offset": [0, -1e39, 0]}]}]})",
       {"field 'offset' of Target", "[1]", "out of range"}},
      {R"({"objects": [{"name": "x", "components": [{"type": "Target", "armour": 99}]}]})",
       {"/objects/0/components/0", "field 'armour' of Target", "expected 0, 1 or 2, not 99"}},
      {R"({"objects": [{"name": "x", "components": [{"type": "Target", "armour": 4294967297}]}]})",
       {"field 'armour' of Target", "expected 0, 1 or 2"}},
  };
  // The cases share one engine, so objects left over from a failed load would show in the count
  // after it. The tall template loaded above does not disturb the zero, since held templates are
  // not counted.
  for (auto& c : cases) {
    std::string msg = loadError(c.text);
    for (auto& e : c.expect)
      EXPECT_NE(msg.find(e), std::string::npos) << "message: " << msg << "\nwanted: " << e;
    // Nothing of a failed file is left behind.
    EXPECT_EQ(engine.scene().objectCount(), 0u) << msg;
  }
}

TEST_F(SceneFileTest, AVariantTemplateCopiesItsBaseWithChanges) {
  write("templates/tough_enemy.json", R"({"root": {"template": "templates/enemy.json", "name": "Tough",
      "overrides": {"Head": {"Target": {"health": 500}}}}})");
  // The two files name each other, one as its root and the other in a child, so the loop is found
  // only if templates used below the root are followed too.
  write("templates/loop_a.json", R"({"root": {"template": "templates/loop_b.json"}})");
  write("templates/loop_b.json",
        R"({"root": {"name": "B", "children": [{"template": "templates/loop_a.json"}]}})");
  // loadTemplate returns the held template, not a scene object, so the values are checked on a
  // copy spawned from it.
  SceneObject* tough = loadTemplate(engine, "templates/tough_enemy.json");
  ASSERT_TRUE(tough->isTemplate());
  EXPECT_EQ(tough->name(), "Tough");
  SceneObject* copy = engine.scene().spawn(tough, Vec3(0.0f), Quat(1, 0, 0, 0));
  EXPECT_FLOAT_EQ(copy->transform().find("Head")->object()->get<Target>()->health, 500);
  // References inside the variant point into each copy, as in its base.
  EXPECT_EQ(copy->get<Pointer>()->object.get(), copy->transform().find("Head")->object());
  // Loading the base after the variant checks that the variant's 500 was written to its own copy:
  // Head in the base still has 50.
  SceneObject* base =
      engine.scene().spawn(loadTemplate(engine, "templates/enemy.json"), Vec3(0.0f), Quat(1, 0, 0, 0));
  EXPECT_FLOAT_EQ(base->transform().find("Head")->object()->get<Target>()->health, 50);
  // A template that copies itself through another is refused, not loaded forever.
  try {
    loadTemplate(engine, "templates/loop_a.json");
    FAIL();
  } catch (const SceneLoadError& e) {
    // Endless nesting could also end at the depth limit, so the wording is checked to show that
    // the loop itself was recognised.
    EXPECT_NE(std::string(e.what()).find("copies itself"), std::string::npos) << e.what();
  }
}

TEST_F(SceneFileTest, StaticMarksTheObjectAndEverythingBelowAndTravelsWithCopies) {
  write("templates/kerb.json", R"({"root": {"name": "Kerb", "static": true,
      "children": [{"name": "Stone", "components": [{"type": "Target"}]}]}})");
  // Parked takes the template's mark as it is, Driven clears it from the scene entry, and Loose
  // ends with the mark on Stone alone. Plain shows that nothing is static unless a file says so.
  write("scene.json", R"({"objects": [
      {"template": "templates/kerb.json", "name": "Parked"},
      {"template": "templates/kerb.json", "name": "Driven", "static": false},
      {"template": "templates/kerb.json", "name": "Loose", "overrides": {"Stone": {"static": true}, "": {"static": false}}},
      {"name": "Plain", "children": [{"name": "Child"}]}]})");
  loadSceneFile(engine, "scene.json");
  Scene& scene = engine.scene();
  EXPECT_TRUE(scene.find("Parked")->selfStatic());
  EXPECT_TRUE(scene.find("Parked/Stone")->staticInTree()) << "below a static object";
  // selfStatic is the object's own mark, while staticInTree also counts the objects above it.
  // Stone has no mark of its own here and is static only through Parked.
  EXPECT_FALSE(scene.find("Parked/Stone")->selfStatic());
  EXPECT_FALSE(scene.find("Driven/Stone")->staticInTree()) << "the scene's false wins over the template's";
  EXPECT_FALSE(scene.find("Loose")->staticInTree());
  // A mark on a child works downward only: Stone is static while Loose above it is not.
  EXPECT_TRUE(scene.find("Loose/Stone")->staticInTree());
  EXPECT_FALSE(scene.find("Plain/Child")->staticInTree());
  SceneObject* copy = scene.spawn(scene.find("Parked"), Vec3(0.0f), Quat(1, 0, 0, 0));
  EXPECT_TRUE(copy->selfStatic()) << "a copy of a live object keeps the mark";
  // The number 1 is refused, not read as true. This load comes last because it uses the same
  // engine as the checks above.
  std::string error = loadError(R"({"objects": [{"name": "x", "static": 1}]})");
  EXPECT_NE(error.find("/objects/0/static"), std::string::npos) << error;
  EXPECT_NE(error.find("expected true or false"), std::string::npos) << error;
}

TEST_F(SceneFileTest, MissingFileIsAnError) {
  // FAIL is reached only if the load returns, so a missing file that quietly gives an empty scene
  // fails the test.
  try {
    loadSceneFile(engine, "nope.json");
    FAIL();
  } catch (const SceneLoadError& e) {
    EXPECT_NE(std::string(e.what()).find("nope.json"), std::string::npos);
  }
}
