// The scene manager's child operations on real transforms: which children count as active, the
// pool's free entry, switching them, and the layouts that move only the children active themselves.
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Flow/Scene/GameSceneManager.h"

namespace
{
using Game::GameSceneManager;

// Exercises the scene manager's static child operations on a managed parent transform whose
// children are real game objects. The fixture builds the row and switches off chosen children, so
// each test starts from a known mix of active and inactive ones. One test follows a single pool
// through counting, activating, hiding and deactivating, and each step relies on the state left by
// the one before. The other runs four layouts in turn over the same row and reads back local
// positions.
class SceneChildrenTest : public BindingsTest
{
protected:
    // A parent with `count` children; the ones flagged in `inactive` are switched off.
    VexraEngine::Transform* Parent(int count, std::initializer_list<int> inactive = {})
    {
        GameObject* parent = MakeGameObject("Row");
        for (int i = 0; i < count; ++i)
            MakeGameObject(("Item" + std::to_string(i)).c_str(), &TransformOf(parent));
        auto* managed = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(parent)));
        // Children are addressed by creation order, so index 1 is the object named Item1.
        for (int i : inactive)
            managed->GetChild(i)->get_gameObject()->SetActive(false);
        return managed;
    }
    static Vector3f LocalAt(VexraEngine::Transform* parent, int i) { return parent->GetChild(i)->get_localPosition(); }
};

TEST_F(SceneChildrenTest, ActiveChildrenCountAndTheFirstFreeOne)
{
    VexraEngine::Transform* none = Parent(0);
    EXPECT_TRUE(GameSceneManager::AreAllChildrenInactive(none));
    EXPECT_EQ(GameSceneManager::FindFirstInactiveChild(none), nullptr);

    VexraEngine::Transform* pool = Parent(3, {1});
    EXPECT_EQ(GameSceneManager::CountActiveChildren(pool), 2);
    EXPECT_EQ(GameSceneManager::FindFirstInactiveChild(pool), pool->GetChild(1));
    GameSceneManager::ActivateChildren(pool);
    EXPECT_EQ(GameSceneManager::FindFirstInactiveChild(pool), nullptr) << "all active";
    EXPECT_EQ(GameSceneManager::CountActiveChildren(pool), 3);

    // A hidden parent: its children are inactive in the hierarchy but still active themselves.
    pool->get_gameObject()->SetActive(false);
    // The hidden parent separates two flags: this query follows the state in the hierarchy, while
    // the search for a free entry reads each child's own flag and so finds none.
    EXPECT_TRUE(GameSceneManager::AreAllChildrenInactive(pool));
    EXPECT_EQ(GameSceneManager::FindFirstInactiveChild(pool), nullptr);
    pool->get_gameObject()->SetActive(true);
    GameSceneManager::DeactivateChildren(pool);
    EXPECT_TRUE(GameSceneManager::AreAllChildrenInactive(pool));
    EXPECT_EQ(GameSceneManager::FindFirstInactiveChild(pool), pool->GetChild(0));

    EXPECT_THROW(GameSceneManager::CountActiveChildren(nullptr), System::NullReferenceException*);
    EXPECT_THROW(GameSceneManager::SetChildrenActive(nullptr, true), System::NullReferenceException*);
}

TEST_F(SceneChildrenTest, LayoutsMoveOnlyTheActiveChildren)
{
    VexraEngine::Transform* row = Parent(4, {1});
    row->GetChild(1)->set_localPosition(Vector3f(7, 7, 7));
    // Three active children at spacing 100 span 200, so they start at -100. The inactive child
    // takes no slot: child 2 lands at 0, not one step further.
    GameSceneManager::LayoutActiveChildrenCentered(row, true, 100, 5);
    EXPECT_EQ(LocalAt(row, 0), Vector3f(-100, 5, 0));
    EXPECT_EQ(LocalAt(row, 1), Vector3f(7, 7, 7)) << "an inactive child keeps its place";
    EXPECT_EQ(LocalAt(row, 2), Vector3f(0, 5, 0));
    EXPECT_EQ(LocalAt(row, 3), Vector3f(100, 5, 0));

    // With the flag false the row runs down the y axis from +5 to -5, and the last argument
    // becomes the fixed x.
    GameSceneManager::LayoutActiveChildrenCentered(row, false, 5, 2);
    EXPECT_EQ(LocalAt(row, 0), Vector3f(2, 5, 0));
    EXPECT_EQ(LocalAt(row, 3), Vector3f(2, -5, 0));

    GameSceneManager::LayoutActiveChildren(row, true, 10, 3);
    EXPECT_EQ(LocalAt(row, 2), Vector3f(10, 3, 0));
    // Without centring the first active child sits at 0. Child 3 is the third active one, so it
    // lies two steps down, at -20.
    GameSceneManager::LayoutActiveChildren(row, false, 10, 3);
    EXPECT_EQ(LocalAt(row, 3), Vector3f(3, -20, 0));
    EXPECT_EQ(LocalAt(row, 1), Vector3f(7, 7, 7));
}
}  // namespace
