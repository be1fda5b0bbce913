// Idle wanderers: decisions every 100 to 499 frames (counted in frames), a goal on the ground
// plane, turning toward it, walking with RunPose or standing with IdlePose. Enemy and Enemy1 are
// twins.
#include "unit/actors/actors_fixture.h"

using namespace qv;
using namespace qv::game;
using qv::test::ActorsFixture;
using qv::test::flatDistance;

namespace {

// Runs Enemy and Enemy1 through the same typed tests. The fixture builds a ground, the wanderer
// and a humanoid body under it, then each test steps frames and reads the decision fields
// (timethink, state, targetPosition) against the pose and the playing clip. One test leaves the
// decision to the wanderer, the other overwrites it and needs a CharacterController to move.
template <class W>
class WandererTest : public ActorsFixture {
 protected:
  W* wanderer(bool controller) {
    SceneObject* g = this->object("Ground", Vec3(0, -0.5f, 0));
    // The box spans 300 units each way from the origin, so it reaches under the whole -200 to 200
    // goal range, and its top face lies at y = 0.
    g->add<BoxCollider>()->size = Vec3(600, 1, 600);
    W* w = this->template created<W>(
        "Wanderer",
        [&](W* c) {
          if (controller) {
            auto* cc = c->object()->template add<CharacterController>();
            cc->radius = 0.3f;
            cc->height = 1.8f;
            cc->center = Vec3(0, 0.9f, 0);
          }
        },
        Vec3(0, 0.02f, 0));
    SceneObject* body = this->humanoid("Body", w->transform().position(), &w->transform());
    // The body's hit volumes on a layer the controller passes through (scene data).
    std::vector<Transform*> open{&body->transform()};
    while (!open.empty()) {
      Transform* t = open.back();
      open.pop_back();
      t->object()->setLayer(9);
      for (Transform* c : t->children()) open.push_back(c);
    }
    w->object()->setLayer(8);
    this->world->setLayerCollision(8, 9, false);
    w->Myself = w->object()->transform().child(0)->object();
    return w;
  }
};
using Twins = ::testing::Types<Enemy, Enemy1>;
TYPED_TEST_SUITE(WandererTest, Twins);

TYPED_TEST(WandererTest, DecisionsCountFramesAndTheBodyTurnsToTheGoal) {
  TypeParam* w = this->wanderer(false);
  this->frames(1);
  const int think = w->timethink;
  EXPECT_GE(think, 100);
  EXPECT_LT(think, 500);
  EXPECT_GE(w->targetPosition.x, -200.0f);
  EXPECT_LT(w->targetPosition.x, 200.0f);
  this->frames(10);
  EXPECT_EQ(w->timethink, think - 10) << "one a frame, whatever the frame time";
  // With the 10 frames above this makes 100, the length of the shortest decision; a longer wait
  // could run into the next goal.
  this->frames(90);
  Vec3 to = w->targetPosition - w->transform().position();
  to.y = 0;
  EXPECT_LT(angleBetween(w->transform().forward(), glm::normalize(to)), 2.0f);
  AnimationPlayer* anim = findAnimationPlayer(w->Myself.get());
  EXPECT_TRUE(anim->isPlaying(w->state == 0 ? "Run" : "Idle"));
  EXPECT_FALSE(anim->isPlaying(w->state == 0 ? "Idle" : "Run"));
}

TYPED_TEST(WandererTest, WithAControllerItWalksTowardTheGoalOnlyWhenWalking) {
  TypeParam* w = this->wanderer(true);
  this->frames(1);
  // Pin a decision: walk to (20, 0, 0) for 200 frames.
  w->state = 0;
  w->targetPosition = Vec3(20, 0, 0);
  // 200 outlasts the 50 + 5 + 50 frames run below, leaving 95, so no new decision replaces the
  // pinned state and goal.
  w->timethink = 200;
  const Vec3 start = w->transform().position();
  this->frames(50);
  Vec3 moved = w->transform().position() - start;
  EXPECT_GT(moved.x, 0.5f * w->Speed) << "walks at about Speed";
  EXPECT_NEAR(w->transform().position().y, 0.0f, 0.1f) << "on the ground";
  EXPECT_TRUE(w->isGrounded);
  w->state = 1;
  this->frames(5);
  const Vec3 stood = w->transform().position();
  this->frames(50);
  EXPECT_LT(flatDistance(w->transform().position(), stood), 1e-3f);
  EXPECT_EQ(w->moveDirection.x, 0.0f);
}

}  // namespace
