// Built-in primitives and the mesh file format.
#include <gtest/gtest.h>

#include "platform/render/mesh.h"

using namespace qv;

// Tests meshes through three entry points: lookup by built-in name, parsing JSON text, and the
// cached lookup that takes either kind of name. The built-in tests walk vertex data for winding,
// normals and size. The file tests cover one good mesh, then failures, which must come back as a
// null mesh plus an error text that names the source.
TEST(BuiltinMesh, TrianglesFaceOutwardAndNormalsAgree) {
  for (const char* name : {"box", "sphere", "capsule", "cylinder", "cone", "plane", "quad"}) {
    auto m = Mesh::builtin(name);
    ASSERT_TRUE(m) << name;
    ASSERT_GT(m->triangleCount(), 0u) << name;
    EXPECT_EQ(m->name(), std::string("builtin:") + name);
    Vec3 centre = m->bounds().center();
    const auto& p = m->positions();
    const auto& idx = m->indices();
    for (size_t i = 0; i < idx.size(); i += 3) {
      Vec3 a = p[idx[i]], b = p[idx[i + 1]], c = p[idx[i + 2]];
      // The cross product follows the winding order, so its dot with the summed normals is
      // positive only when both point the same way. Only the sign matters, so the sum is not
      // divided. A triangle without area gives 0 and fails too.
      Vec3 face = glm::cross(b - a, c - a);
      Vec3 avgNormal = m->normals()[idx[i]] + m->normals()[idx[i + 1]] + m->normals()[idx[i + 2]];
      ASSERT_GT(glm::dot(face, avgNormal), 0.0f) << name << " triangle " << i / 3 << " winds against its normals";
      // Flat shapes are left out: their centre lies in the plane of their triangles, so the dot
      // below would be 0 and fail the strict check.
      if (std::string(name) != "plane" && std::string(name) != "quad") {
        ASSERT_GT(glm::dot(face, (a + b + c) / 3.0f - centre), 0.0f) << name << " triangle " << i / 3 << " faces in";
      }
    }
  }
  EXPECT_EQ(Mesh::builtin("teapot"), nullptr);
}

TEST(BuiltinMesh, DocumentedSizes) {
  struct Case {
    const char* name;
    Vec3 min, max;
  };
  for (Case c : {Case{"box", {-.5f, -.5f, -.5f}, {.5f, .5f, .5f}}, Case{"capsule", {-.5f, -1, -.5f}, {.5f, 1, .5f}},
                 Case{"cylinder", {-.5f, -1, -.5f}, {.5f, 1, .5f}}, Case{"cone", {-.5f, -.5f, -.5f}, {.5f, .5f, .5f}},
                 Case{"plane", {-5, 0, -5}, {5, 0, 5}}, Case{"quad", {-.5f, -.5f, 0}, {.5f, .5f, 0}}}) {
    const Bounds& b = Mesh::builtin(c.name)->bounds();
    EXPECT_NEAR(distance(b.min, c.min), 0.0f, 1e-4f) << c.name;
    EXPECT_NEAR(distance(b.max, c.max), 0.0f, 1e-4f) << c.name;
  }
  EXPECT_NEAR(glm::dot(Mesh::builtin("quad")->normals()[0], kForward), -1.0f, 1e-6f) << "the quad faces -z";
}

TEST(MeshFile, ReadsListsAndSubMeshes) {
  // A unit square at z = 0 with normals and colours left out, so the loader has to fill them in.
  // Triangle 0,1,2 has edges (0,1,0) and (1,0,0), whose cross product is (0,0,-1).
  const char* text = R"({
    "positions": [0,0,0, 0,1,0, 1,0,0, 1,1,0],
    "uvs": [0,1, 0,0, 1,1, 1,0],
    "indices": [0,1,2, 2,1,3],
    "submeshes": [{"first": 0, "count": 3}, {"first": 3, "count": 3}]
  })";
  std::string error;
  auto m = Mesh::fromJson(text, "meshes/sign.mesh.json", &error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->positions().size(), 4u);
  EXPECT_EQ(m->subMeshes().size(), 2u);
  EXPECT_EQ(m->colors()[3], Color::white()) << "missing colours are white";
  // Clockwise seen from -z: the computed normals point at a viewer there.
  EXPECT_NEAR(m->normals()[0].z, -1.0f, 1e-5f);
}

TEST(MeshFile, ErrorsNameTheFileAndTheFault) {
  // Must outlive the cases below, which keep only a pointer to its text.
  const std::string deepLists = std::string(100000, '[') + std::string(100000, ']');
  struct Case {
    const char* text;
    const char* says;
  };
  // 4294967296 is 2^32, which cut to 32 bits would be 0, a valid index; those cases pass only if
  // the range is checked on the full number.
  const Case cases[] = {
      {"not json", "not valid JSON"},
      {R"({"indices": [0,1,2]})", "\"positions\" is missing"},
      {R"({"positions": [0,0,0, 1,0,0, 0,1], "indices": [0,1,2]})", "not a multiple of 3"},
      {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "indices": [0,1,7]})", "only 3 positions"},
      {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "indices": [0,1,-2]})", "\"indices\"[2]"},
      {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "normals": [0,0,1], "indices": [0,1,2]})", "normals: 1 entries"},
      {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "indices": [0,1,2], "submeshes": [{"first": 3, "count": 3}]})",
       "submesh 0"},
      {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "indices": [0,1,4294967296]})", "\"indices\"[2]"},
      {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "indices": [0,1,2],
          "submeshes": [{"first": 4294967296, "count": 3}]})",
       "\"submeshes\"[0]"},
      {deepLists.c_str(), "nest deeper than 1024 levels"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so an earlier message cannot satisfy the checks.
    std::string error;
    EXPECT_EQ(Mesh::fromJson(c.text, "meshes/bad.mesh.json", &error), nullptr)
        << std::string(c.text).substr(0, 80);
    EXPECT_NE(error.find("meshes/bad.mesh.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(MeshFile, CachedNamesBuiltinsAndReportsMissingFiles) {
  // Compares the pointers, not the contents: both lookups must return the same mesh.
  EXPECT_EQ(Mesh::cached("builtin:box"), Mesh::builtin("box"));
  std::string error;
  EXPECT_EQ(Mesh::cached("builtin:pyramid", &error), nullptr);
  EXPECT_NE(error.find("builtin:pyramid"), std::string::npos);
  EXPECT_EQ(Mesh::cached("meshes/none-such.mesh.json", &error), nullptr);
  EXPECT_NE(error.find("meshes/none-such.mesh.json"), std::string::npos);
}
