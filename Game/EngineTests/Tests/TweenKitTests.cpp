// The tween kit's stand-in on its own: named paths found in lower case among the active ones, and
// the move along a path at even speed by length, turned toward its look target, ending on the
// last node.
#include <gtest/gtest.h>

#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Kits/Tween/TweenPath.h"

namespace
{
class TweenKitTest : public GameClockSceneTest
{
protected:
    // A path of that name whose nodes are children at the points.
    Tween::TweenPath* Path(const char* name, std::initializer_list<Vector3f> points)
    {
        auto* path = AddScript<Tween::TweenPath>(MakeGameObject(name));
        path->pathName = cv::Str(name);
        for (const Vector3f& point : points)
            MakeSceneChild(path->get_transform(), "Node")->get_transform()->set_position(point);
        return path;
    }
};

TEST_F(TweenKitTest, PathsAreFoundByNameInLowerCaseAmongTheActiveOnes)
{
    Path("CameraFlyPath", {Vector3f(0, 0, 0), Vector3f(4, 0, 0)});
    Tween::TweenPath* hidden = Path("HiddenPath", {Vector3f(1, 1, 1)});
    hidden->get_gameObject()->SetActive(false);

    cv::Array<Vector3f>* nodes = Tween::TweenPath::GetPath(cv::Str("cameraFLYpath"));
    ASSERT_NE(nodes, nullptr);
    ASSERT_EQ(nodes->Length(), 2);
    EXPECT_TRUE(Near((*nodes)[1], Vector3f(4, 0, 0)));
    EXPECT_EQ(Tween::TweenPath::GetPath(cv::Str("HiddenPath")), nullptr) << "an inactive path is not found";
    EXPECT_EQ(Tween::TweenPath::GetPath(cv::Str("CameraFlyPat")), nullptr);
    EXPECT_EQ(Tween::TweenPath::GetPath(nullptr), nullptr);
    EXPECT_TRUE(Tween::TweenPath::SameName(cv::Str("\xC3\x84rea"), cv::Str("\xC3\xA4REA"))) << "Latin-1 letters too";
}

TEST_F(TweenKitTest, AnObjectMovesAlongThePathByLengthFacingItsTargetAndEndsOnTheLastNode)
{
    // Runs of 3 and 1: at 0.75 of the time the object stands at the corner.
    Tween::TweenPath* path = Path("Run", {Vector3f(0, 0, 0), Vector3f(3, 0, 0), Vector3f(3, 0, 1)});
    GameObject* target = MakeGameObject("Target");
    TransformOf(target).SetPosition(Vector3f(3, 0, 10));
    GameObject* mover = MakeGameObject("Mover");
    auto* moverObject = static_cast<VexraEngine::GameObject*>(Wrap(mover));
    auto* targetTransform = static_cast<VexraEngine::GameObject*>(Wrap(target))->get_transform();

    EXPECT_EQ(Tween::MoveAlongPath(moverObject, nullptr, 1.0f, Tween::kLinear, nullptr, 0.0f), nullptr);
    Tween::PathTweener* tweener = Keep(Tween::MoveAlongPath(moverObject, path->Nodes(), 2.0f, Tween::kLinear, targetTransform, 0.0f));
    ASSERT_NE(tweener, nullptr);
    EXPECT_TRUE(Near(PositionOf(mover), Vector3f(0, 0, 0))) << "placed on the first node at once";

    const float dt = GetTimeManager().GetDeltaTime();
    ASSERT_GT(dt, 0.0f);
    const int steps = static_cast<int>(1.5f / dt + 0.5f);
    for (int i = 0; i < steps; ++i)
        NativeOf(tweener).Update();
    EXPECT_TRUE(Near(PositionOf(mover), Vector3f(3, 0, 0))) << "three quarters of the length";
    const Vector3f facing = moverObject->get_transform()->get_forward();
    EXPECT_TRUE(Near(facing, Vector3f(0, 0, 1))) << "turned toward the target at once (look time 0)";

    for (int i = 0; i < steps; ++i)
        NativeOf(tweener).Update();
    EXPECT_TRUE(Near(PositionOf(mover), Vector3f(3, 0, 1)));
    EXPECT_TRUE(tweener->finished);
    EXPECT_TRUE(Near(Tween::PathTweener::PointAlong(path->Nodes(), 2.0f), Vector3f(3, 0, 1))) << "clamped";

    // A new tween of the same object replaces the running one.
    Tween::PathTweener* first = Keep(Tween::MoveAlongPath(moverObject, path->Nodes(), 2.0f, Tween::kLinear, nullptr, 0.0f));
    Tween::PathTweener* second = Keep(Tween::MoveAlongPath(moverObject, path->Nodes(), 2.0f, Tween::kLinear, nullptr, 0.0f));
    EXPECT_TRUE(first->finished);
    EXPECT_FALSE(second->finished);
}
}  // namespace
