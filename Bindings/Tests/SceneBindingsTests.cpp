#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/RuntimeSceneManager.h"

namespace
{
class SceneBindingsTest : public BindingsTest
{
};
}  // namespace

TEST_F(SceneBindingsTest, DontDestroyOnLoadMovesRootsAndWarnsForChildren)
{
    VexraScene& kept = GetRuntimeSceneManager().GetDontDestroyOnLoadScene();
    GameObject* root = MakeGameObject("Keeper");
    GameObject* child = MakeGameObject("Child", &TransformOf(root));
    GameObject* other = MakeGameObject("Other");

    LogCapture capture;
    ICall_Object_DontDestroyOnLoad(static_cast<ScriptingObject*>(nullptr));
    EXPECT_EQ(capture.Count(), 0u);
    ICall_Object_DontDestroyOnLoad(Wrap(root));
    EXPECT_EQ(TransformOf(root).GetSceneInternal(), &kept);
    // A component stands for its game object.
    ICall_Object_DontDestroyOnLoad(Wrap(&TransformOf(other)));
    EXPECT_EQ(TransformOf(other).GetSceneInternal(), &kept);

    ICall_Object_DontDestroyOnLoad(Wrap(child));
    EXPECT_EQ(TransformOf(child).GetParent(), &TransformOf(root));
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].message,
              "DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.");

    // A destroyed object is left alone.
    ScriptingObject* wrapper = Wrap(other);
    DestroyObject(other);
    ICall_Object_DontDestroyOnLoad(wrapper);
    EXPECT_EQ(capture.Count(), 1u);
}

TEST_F(SceneBindingsTest, LoadOfASceneOutsideTheBuildReturnsNullAndLogs)
{
    LogCapture capture;
    EXPECT_EQ(ICall_SceneManager_LoadSceneAsyncNameIndexInternal(cv::Str("missing").Get(), -1, 0, 0), nullptr);
    EXPECT_EQ(ICall_SceneManager_LoadSceneAsyncNameIndexInternal(cv::Str("").Get(), 7, 1, 0), nullptr);
    ASSERT_EQ(capture.Count(), 2u);
    EXPECT_EQ(capture.Messages()[0].message,
              "Scene 'missing' couldn't be loaded because it has not been added to the build settings or the "
              "AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu File->Build "
              "Settings...");
    EXPECT_EQ(capture.Messages()[1].message,
              "Scene with build index: 7 couldn't be loaded because it has not been added to the build settings.\nTo "
              "add a scene to the build settings use the menu File->Build Settings...");
}
