// Ray casts: all hits once per collider, nearest hit, layer masks, triggers, bounds.
#include <gtest/gtest.h>

#include "physics_fixture.h"

using namespace qv;
using qv::testing::PhysicsFixture;

namespace {

// Three unit boxes on the z axis at 5, 10 and 15: a ray from the origin along +z meets their
// near faces at 4.5, 9.5 and 14.5.
enum class Arrangement { Separate, OnOneBody, Meshes };

struct StackCase {
  const char* name;
  Arrangement arrangement;
};
void PrintTo(const StackCase& c, std::ostream* os) {
  *os << c.name;
}

class StackedBoxes : public ::testing::TestWithParam<StackCase>, public PhysicsFixture {
 protected:
  // Returns void because gtest's ASSERT_TRUE leaves the enclosing function with a plain return. In
  // every arrangement the boxes end up with the same names and world positions, so one set of
  // expected distances serves all three.
  void build() {
    const float zs[3] = {5, 10, 15};
    SceneObject* root = nullptr;
    if (GetParam().arrangement == Arrangement::OnOneBody) {
      root = object("body", Vec3(0.0f));
      // Kinematic, so the physics step in engine().frame() does not carry the boxes away from z =
      // 5, 10 and 15.
      root->add<RigidBody>()->kinematic = true;
    }
    for (int i = 0; i < 3; ++i) {
      std::string name = "box" + std::to_string(i);
      if (GetParam().arrangement == Arrangement::Meshes) {
        // A closed unit cube: the ray crosses its front and back faces.
        auto* mc = object(name, Vec3(0, 0, zs[i]))->add<MeshCollider>();
        std::vector<Vec3> v;
        // The bits of k pick the corner: bit 0 is x, bit 1 is y, bit 2 is z. For example k = 5
        // gives (0.5, -0.5, 0.5), and corners 0 to 3 form the near face at z = -0.5.
        for (int k = 0; k < 8; ++k)
          v.emplace_back(k & 1 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f, k & 4 ? 0.5f : -0.5f);
        // Twelve triangles, two per face, all wound the same way round as seen from outside. The
        // near face is split along the diagonal 0-3 and the far one along 4-7, so a ray through
        // the middle runs exactly through an edge shared by two triangles on both faces, yet the
        // mesh must still count as one hit.
        std::vector<uint32_t> idx{0, 1, 3, 0, 3, 2, 4, 7, 5, 4, 6, 7, 0, 4, 5, 0, 5, 1,
                                  2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
        ASSERT_TRUE(mc->setTriangles(v, idx));
      } else if (root) {
        // The child gets a collider but no body of its own, so it belongs to the root's rigid
        // body. The root stands at the origin, which makes the local position equal to the world
        // position.
        SceneObject* go = scene().createObject(name, &root->transform());
        go->transform().setLocalPosition(Vec3(0, 0, zs[i]));
        go->add<BoxCollider>();
      } else {
        box(name, Vec3(0, 0, zs[i]), Vec3(1.0f));
      }
    }
  }
};

TEST_P(StackedBoxes, AllHitsReportEachColliderOnceAndNearestIsTheFirst) {
  build();
  engine().frame();
  auto hits = world().raycastAll(Vec3(0.0f), Vec3(0, 0, 1), 100.0f, kDefaultRayMask);
  // Fatal on a wrong count, because the loop below indexes three hits. Comparing hits[i] with box
  // i also fixes the order of the list: nearest first.
  ASSERT_EQ(hits.size(), 3u);
  const float expected[3] = {4.5f, 9.5f, 14.5f};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(hits[size_t(i)].collider);
    EXPECT_EQ(hits[size_t(i)].collider->object()->name(), "box" + std::to_string(i));
    EXPECT_NEAR(hits[size_t(i)].distance, expected[i], 1e-3f);
    EXPECT_NEAR(hits[size_t(i)].point.z, expected[i], 1e-3f);
  }
  RayHit nearest;
  ASSERT_TRUE(world().raycast(Vec3(0.0f), Vec3(0, 0, 1), 100.0f, kDefaultRayMask, &nearest));
  EXPECT_EQ(nearest.collider, hits[0].collider);
  EXPECT_NEAR(nearest.distance, 4.5f, 1e-3f);
  // The normal points back against the ray, out of the near face. For the mesh this also shows
  // that the front face was reported and not the back one.
  EXPECT_NEAR(nearest.normal.z, -1.0f, 1e-3f);
  // The struck body is the rigid body's object when there is one.
  bool onBody = GetParam().arrangement == Arrangement::OnOneBody;
  EXPECT_EQ(nearest.body->name(), onBody ? "body" : "box0");
  // A collider without a rigid body leaves this reference empty, and the struck body is then the
  // collider's own object.
  EXPECT_EQ(bool(nearest.rigidbody), onBody);
  // Shorter than the second box: only the first.
  EXPECT_EQ(world().raycastAll(Vec3(0.0f), Vec3(0, 0, 1), 9.0f, kDefaultRayMask).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Physics, StackedBoxes,
                         ::testing::Values(StackCase{"Separate", Arrangement::Separate},
                                           StackCase{"OnOneBody", Arrangement::OnOneBody},
                                           StackCase{"Meshes", Arrangement::Meshes}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MaskCase {
  const char* name;
  // layers[i] is the layer of box i, used as a bit position in the mask: layer n is hit when bit n
  // of the mask is set.
  int layers[3];
  uint32_t mask;
  std::vector<std::string> expected;  // names hit, nearest first
};
void PrintTo(const MaskCase& c, std::ostream* os) {
  *os << c.name;
}

class LayerMasks : public ::testing::TestWithParam<MaskCase>, public PhysicsFixture {};

TEST_P(LayerMasks, RaysSkipCollidersOnLayersOutsideTheMask) {
  const auto& p = GetParam();
  for (int i = 0; i < 3; ++i)
    box("box" + std::to_string(i), Vec3(0, 0, 5.0f * float(i + 1)), Vec3(1.0f), p.layers[i]);
  engine().frame();
  auto hits = world().raycastAll(Vec3(0.0f), Vec3(0, 0, 1), 100.0f, p.mask);
  std::vector<std::string> names;
  for (auto& h : hits) names.push_back(h.collider->object()->name());
  EXPECT_EQ(names, p.expected);
  RayHit nearest;
  bool any = world().raycast(Vec3(0.0f), Vec3(0, 0, 1), 100.0f, p.mask, &nearest);
  // Both casts must agree on whether anything is hit. It is fatal so that p.expected[0] below is
  // not read from an empty list.
  ASSERT_EQ(any, !p.expected.empty());
  if (any) {
    EXPECT_EQ(nearest.collider->object()->name(), p.expected[0]);
  }
}

// In the mask 0xD3FFFFEB the bits 2, 4, 26, 27 and 29 are clear, so the boxes on layers 26 and 29
// are skipped and the one on layer 31 is hit. With NearestOnLayer4Skipped the nearest hit has to
// move on to box1 instead of the cast giving up at box0.
INSTANTIATE_TEST_SUITE_P(
    Physics, LayerMasks,
    ::testing::Values(MaskCase{"WithoutLayer4", {0, 4, 0}, ~(1u << 4), {"box0", "box2"}},
                      MaskCase{"NearestOnLayer4Skipped", {4, 0, 0}, ~(1u << 4), {"box1", "box2"}},
                      MaskCase{"DefaultSkipsLayer2", {2, 0, 2}, kDefaultRayMask, {"box1"}},
                      MaskCase{"StrikeMaskOfTheBullet", {26, 29, 31}, 0xD3FFFFEBu, {"box2"}},
                      MaskCase{"EmptyMask", {0, 0, 0}, 0u, {}}),
    [](const auto& info) { return std::string(info.param.name); });

class Queries : public ::testing::Test, public PhysicsFixture {};

// Both casts use kAllLayers, so the trigger flag alone decides the result. The volume is 4 deep
// around z = 5, which puts its near face at z = 3, in front of the wall.
TEST_F(Queries, RaysPassThroughTriggersUnlessAsked) {
  box("volume", Vec3(0, 0, 5), Vec3(4.0f), 0, true);
  box("wall", Vec3(0, 0, 10), Vec3(1.0f));
  engine().frame();
  RayHit hit;
  ASSERT_TRUE(world().raycast(Vec3(0.0f), Vec3(0, 0, 1), 100.0f, kAllLayers, &hit));
  EXPECT_EQ(hit.collider->object()->name(), "wall");
  ASSERT_TRUE(world().raycast(Vec3(0.0f), Vec3(0, 0, 1), 100.0f, kAllLayers, &hit, QueryTriggers::Collide));
  EXPECT_EQ(hit.collider->object()->name(), "volume");
  EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
}

// The ray starts within the box, the sphere and the capsule, and leaves through their far sides.
// Those exits must not be reported either, so the list holds just the box ahead.
TEST_F(Queries, RayStartingInsideAColliderDoesNotHitIt) {
  box("aroundBox", Vec3(0.0f), Vec3(2.0f));
  object("aroundSphere", Vec3(0.0f))->add<SphereCollider>()->radius = 1.5f;
  object("aroundCapsule", Vec3(0.0f))->add<CapsuleCollider>()->direction = 2;
  box("ahead", Vec3(0, 0, 5), Vec3(1.0f));
  engine().frame();
  auto hits = world().raycastAll(Vec3(0.0f), Vec3(0, 0, 1), 100.0f, kAllLayers);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].collider->object()->name(), "ahead");
}

TEST_F(Queries, CollidersMovedOrAddedThisFrameAreSeenAndRemovedOnesAreNot) {
  BoxCollider* b = box("mover", Vec3(0, 0, 5), Vec3(1.0f));
  // Added this frame: seen at once.
  EXPECT_TRUE(world().raycast(Vec3(0.0f), Vec3(0, 0, 1), 100.0f, kAllLayers, nullptr));
  engine().frame();
  b->transform().setPosition(Vec3(10, 0, 5));
  // No frame runs after the move, so this call is what brings the new position into the physics
  // world. The two casts then check that the old place is empty and the new one filled.
  world().syncTransforms();
  EXPECT_FALSE(world().raycast(Vec3(0.0f), Vec3(0, 0, 1), 100.0f, kAllLayers, nullptr));
  EXPECT_TRUE(world().raycast(Vec3(10, 0, 0), Vec3(0, 0, 1), 100.0f, kAllLayers, nullptr));
  // Removal needs no sync: the next cast must already miss.
  scene().removeNow(b->object());
  EXPECT_FALSE(world().raycast(Vec3(10, 0, 0), Vec3(0, 0, 1), 100.0f, kAllLayers, nullptr));
}

// Colliders added, taken out and put back before the world syncs (a scene built and partly
// removed in one frame): the ones still there are all seen, the ones gone are not.
TEST_F(Queries, CollidersTakenOutBeforeTheFirstSyncAreNotSeenAndTheRestAre) {
  BoxCollider* boxes[5];
  for (int i = 0; i < 5; ++i) boxes[i] = box("box" + std::to_string(i), Vec3(float(i) * 3, 0, 5), Vec3(1.0f));
  scene().removeNow(boxes[1]->object());
  // Off and on again before any sync, so the collider leaves and re-enters the world while its
  // first entry is still pending. It must end up there once.
  boxes[3]->setEnabled(false);
  boxes[3]->setEnabled(true);  // back in the world, synced like a new one
  boxes[4]->setEnabled(false);
  SceneObject* body = object("body", Vec3(0, 0, 0));
  body->add<RigidBody>()->kinematic = true;
  // Moves the collider from standing alone to belonging to the body. The body is at the origin, so
  // the box stays at x = 6 whether its position is kept as local or as world.
  boxes[2]->transform().setParent(&body->transform());
  world().syncTransforms();
  // Done after the sync, so the collider has already been attached to the body when the body goes
  // away. The casts below follow without another explicit sync and must still find box2.
  body->get<RigidBody>()->setEnabled(false);  // its collider stands alone again at the next sync
  // Untouched, removed, moved to the body and back, switched off and on, switched off. The three
  // that remain also make up the collider count below.
  const bool expected[5] = {true, false, true, true, false};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(world().raycast(Vec3(float(i) * 3, 0, 0), Vec3(0, 0, 1), 100.0f, kAllLayers, nullptr),
              expected[i])
        << "box" << i;
  EXPECT_EQ(world().colliderCount(), 3u);
}

// The scale of 2 applies to the offset as well as the size: the centre goes from y = 1 to 2, the
// size from (1, 2, 3) to (2, 4, 6), and the near face lies at z = 10 - 3 = 7. The bounds are read
// before any frame or sync has run.
TEST_F(Queries, ScaleScalesShapesAndBoundsHaveTheirCentre) {
  BoxCollider* b = box("scaled", Vec3(0, 0, 10), Vec3(1, 2, 3));
  b->center = Vec3(0, 1, 0);
  b->transform().setLocalScale(Vec3(2.0f));
  Aabb bounds = b->bounds();
  EXPECT_NEAR(bounds.center.y, 2.0f, 1e-4f);
  EXPECT_NEAR(bounds.size.x, 2.0f, 1e-4f);
  EXPECT_NEAR(bounds.size.y, 4.0f, 1e-4f);
  EXPECT_NEAR(bounds.size.z, 6.0f, 1e-4f);
  EXPECT_NEAR(bounds.min().z, 7.0f, 1e-4f);
  RayHit hit;
  ASSERT_TRUE(world().raycast(Vec3(0.0f, 2.0f, 0.0f), Vec3(0, 0, 1), 100.0f, kAllLayers, &hit));
  EXPECT_NEAR(hit.distance, 7.0f, 1e-3f);
  // Above the scaled and offset box (its top is at y = 4).
  EXPECT_FALSE(world().raycast(Vec3(0.0f, 4.2f, 0.0f), Vec3(0, 0, 1), 100.0f, kAllLayers, nullptr));
}

TEST_F(Queries, OverlapSphereAndSphereCast) {
  box("near", Vec3(0, 0, 2), Vec3(1.0f));
  box("far", Vec3(0, 0, 20), Vec3(1.0f));
  engine().frame();
  // The near box begins at z = 1.5, inside the radius of 2, although its centre lies right on the
  // sphere's surface. Overlap is judged by the shape and not by its centre.
  auto found = world().overlapSphere(Vec3(0.0f), 2.0f, kAllLayers);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->object()->name(), "near");
  RayHit hit;
  // The reported distance is how far the sphere's centre travels until contact, here from z = -5
  // to 1.2, which is 6.2. It is not the distance to the touched edge, which would give 6.5 along
  // z.
  ASSERT_TRUE(world().sphereCast(Vec3(0, 0.9f, -5), 0.5f, Vec3(0, 0, 1), 100.0f, kAllLayers, &hit));
  EXPECT_EQ(hit.collider->object()->name(), "near");
  // The sphere (centre 0.4 above the top face) meets the top front edge (y 0.5, z 1.5) when its
  // centre is at z = 1.5 - sqrt(0.5^2 - 0.4^2) = 1.2; a ray from its centre would miss the box.
  EXPECT_NEAR(hit.distance, 6.2f, 0.05f);
}

TEST_F(Queries, ZeroDirectionFindsNothingAndSaysSo) {
  box("b", Vec3(0.0f), Vec3(1.0f));
  // A zero vector has no direction to normalise. The box lies within reach of the start point, so
  // an empty result comes from the direction and not from an empty scene.
  EXPECT_FALSE(world().raycast(Vec3(0, 0, -5), Vec3(0.0f), 100.0f, kAllLayers, nullptr));
  EXPECT_TRUE(world().raycastAll(Vec3(0, 0, -5), Vec3(0.0f), 100.0f, kAllLayers).empty());
}

TEST_F(Queries, MeshFileIsReadAndBadFilesAreNamed) {
  auto* mc = object("ground", Vec3(0.0f))->add<MeshCollider>();
  mc->mesh = std::string(QV_SOURCE_DIR) + "/tests/unit/physics/data/quad.mesh.json";
  // The path is only assigned above; the mesh is available to rays after this frame.
  engine().frame();
  RayHit hit;
  ASSERT_TRUE(world().raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 100.0f, kAllLayers, &hit));
  EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);

  struct Bad {
    const char* file;
    const char* says;
  } bads[] = {
      {"bad_index.mesh.json", "\"indices\"[5]"},
      {"huge_position.mesh.json", "\"positions\"[3]"},  // 1e39 is no float: refused, not infinity
      {"deep.mesh.json", "nest deeper"},
  };
  for (const Bad& b : bads) {
    // A fresh capture for each file, so a message about an earlier file cannot satisfy the checks
    // for this one. It has to exist before the frame that reads the mesh.
    LogCapture log;
    auto* bad = object("bad", Vec3(0.0f))->add<MeshCollider>();
    bad->mesh = std::string(QV_SOURCE_DIR) + "/tests/unit/physics/data/" + b.file;
    engine().frame();
    EXPECT_TRUE(log.contains(b.file)) << log.text();
    EXPECT_TRUE(log.contains(b.says)) << b.file << ": " << log.text();
  }
}

}  // namespace
