/*
 * Calls the script-facing functions for game objects, components and layers directly, on wrappers
 * of real engine objects, and compares what they return, raise or log with the state of the native
 * side. The fixture registers a tag manager of its own, through which tag names and ids are
 * matched, and takes it away after each test. Wrapping the same native object twice gives the same
 * managed object, so results are compared by pointer. Errors reach scripts in two ways: most of
 * the wrong calls tried here raise a managed exception, while the tag setter logs and leaves the
 * object as it was.
 */
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
class GameObjectBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        m_Tags = Object::Produce<TagManager>();
        m_Tags->Reset();
        SetGameManager(kTagManager, m_Tags);
    }
    void TearDown() override
    {
        // The base goes first, while the tag manager is still registered. The registration is then
        // cleared before the delete, so that it does not point to a destroyed manager.
        BindingsTest::TearDown();
        SetGameManager(kTagManager, nullptr);
        Object::Delete(m_Tags);
    }
    TagManager* m_Tags = nullptr;
};
}  // namespace

TEST_F(GameObjectBindingsTest, TagsStrictLookupsRaiseAndTheSetterOnlyLogs)
{
    GameObject* player = MakeGameObject("Hero");
    ScriptingObject* w = Wrap(player);
    ScriptingObject* t = Wrap(&TransformOf(player));
    EXPECT_TRUE(cv::Str(ICall_GameObject_get_tag(w)) == "Untagged");
    ICall_GameObject_set_tag(w, cv::Str("Player").Get());
    EXPECT_TRUE(cv::Str(ICall_GameObject_get_tag(w)) == "Player");
    EXPECT_EQ(ICall_Component_CompareTag(t, cv::Str("Player").Get()), 1);
    // "Finish" is a defined tag that this object does not have, so the answer is a plain 0. The
    // undefined "Boss" below raises instead. In the same way, finding by "Respawn" gives null,
    // because no object carries it.
    EXPECT_EQ(ICall_Component_CompareTag(t, cv::Str("Finish").Get()), 0);
    EXPECT_EQ(ICall_GameObject_FindGameObjectWithTag(cv::Str("Player").Get()), w);
    EXPECT_EQ(ICall_GameObject_FindGameObjectWithTag(cv::Str("Respawn").Get()), nullptr);

    EXPECT_MANAGED_THROW(ICall_Component_CompareTag(t, cv::Str("Boss").Get()), VexraEngine::VexraException,
                         "Tag: Boss is not defined.");
    EXPECT_MANAGED_THROW(ICall_GameObject_FindGameObjectWithTag(static_cast<ScriptingStringPtr>(nullptr)),
                         System::NullReferenceException, "Tag: tag name is null.");
    LogCapture capture;
    ICall_GameObject_set_tag(w, cv::Str("Boss").Get());
    ICall_GameObject_set_tag(w, static_cast<ScriptingStringPtr>(nullptr));
    // Both bad names were refused with a log entry, the first tied to the object's instance id,
    // and the tag read back below is still "Player".
    ASSERT_EQ(capture.Count(), 2u);
    EXPECT_EQ(capture.Messages()[0].message, "Tag: Boss is not defined.");
    EXPECT_EQ(capture.Messages()[0].instanceID, player->GetInstanceID());
    EXPECT_EQ(capture.Messages()[1].message, "Tag: tag name is null.");
    EXPECT_TRUE(cv::Str(ICall_GameObject_get_tag(w)) == "Player");

    player->SetTag(9);   // an id without a name
    EXPECT_MANAGED_THROW(ICall_GameObject_get_tag(w), VexraEngine::VexraException, "GameObject has undefined tag!");
}

// A game object without a transform (a damaged file's, before its repair) has no script-facing
// transform: the first component is not taken for one.
TEST_F(GameObjectBindingsTest, TransformOfAGameObjectWithoutOneIsNull)
{
    GameObject* bare = Object::Produce<GameObject>();
    bare->Reset();
    m_Made.push_back(bare->GetInstanceID());
    // Gives the object a component that is not a transform, so returning simply the first
    // component would be caught. The lookup must give null both from the object and from the
    // component.
    Object* animation = Object::Produce(FindTypeByName("Animation"), 0, MemLabel::BaseObject, kCreateObjectDefault);
    ASSERT_NE(animation, nullptr);
    bare->AttachComponentWithoutAwake(static_cast<Component*>(animation));
    EXPECT_EQ(ICall_GameObject_get_transform(Wrap(bare)), nullptr);
    EXPECT_EQ(ICall_Component_get_transform(Wrap(animation)), nullptr);
}

TEST_F(GameObjectBindingsTest, CreationFindingTransformsLayersAndActivation)
{
    VexraEngine::GameObject* managed = cv::New<VexraEngine::GameObject>();
    // The managed object exists first and the call creates its native partner and links the two. A
    // null name falls back to the default one checked below.
    ICall_GameObject_Internal_CreateGameObject(managed, static_cast<ScriptingStringPtr>(nullptr));
    GameObject* created = static_cast<GameObject*>(Native(managed));
    ASSERT_NE(created, nullptr);
    m_Made.push_back(created->GetInstanceID());
    EXPECT_STREQ(created->GetName(), "New Game Object");
    EXPECT_EQ(Wrap(created), managed);

    GameObject* root = MakeGameObject("Root");
    GameObject* child = MakeGameObject("Kid", &TransformOf(root));
    EXPECT_EQ(ICall_GameObject_Find(cv::Str("Root/Kid").Get()), Wrap(child));
    EXPECT_EQ(ICall_GameObject_Find(cv::Str("").Get()), nullptr);
    EXPECT_EQ(ICall_GameObject_get_transform(Wrap(child)), Wrap(&TransformOf(child)));
    EXPECT_EQ(ICall_Component_get_transform(Wrap(&TransformOf(child))), Wrap(&TransformOf(child)));
    EXPECT_EQ(ICall_Component_get_gameObject(Wrap(&TransformOf(child))), Wrap(child));

    ICall_GameObject_set_layer(Wrap(child), 5);
    EXPECT_EQ(ICall_GameObject_get_layer(Wrap(child)), 5);
    EXPECT_EQ(ICall_LayerMask_NameToLayer(cv::Str("UI").Get()), 5);
    EXPECT_EQ(ICall_LayerMask_NameToLayer(cv::Str("Nope").Get()), -1);

    ICall_GameObject_SetActive(Wrap(root), 0);
    // Switching off the parent leaves the child's own flag at 1 and changes only its state in the
    // hierarchy, so the child becomes active again with the parent, without a call of its own.
    EXPECT_EQ(ICall_GameObject_get_activeSelf(Wrap(child)), 1);
    EXPECT_EQ(ICall_GameObject_get_activeInHierarchy(Wrap(child)), 0);
    EXPECT_EQ(ICall_GameObject_Find(cv::Str("Root/Kid").Get()), nullptr);   // only active objects are found
    ICall_GameObject_SetActive(Wrap(root), 1);
    EXPECT_EQ(ICall_GameObject_get_activeInHierarchy(Wrap(child)), 1);

    // Every game object made by this test already has a transform, so adding another gives null
    // back to the script and raises nothing.
    ScriptingObject* added =
        ICall_GameObject_Internal_AddComponentWithType(Wrap(root), Scripting::TypeObjectForClass(VexraEngine::Transform::StaticClass()));
    EXPECT_EQ(added, nullptr);   // a second transform is refused by the component rules
    EXPECT_MANAGED_THROW(ICall_GameObject_get_layer(static_cast<ScriptingObject*>(nullptr)),
                         System::NullReferenceException, "");
}
