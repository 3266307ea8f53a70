// The native side of VexraEngine.CanvasGroup: names resolve, the alpha goes through the group's
// clamping setter, the flags read the group's fields, the raycast filter follows blocks-raycasts,
// and a destroyed group raises.
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/UI/CanvasGroup.h"

namespace
{
// Each test works on a native group and its managed wrapper as a pair, so a value written through
// one can be read through the other. The name test needs no object and compares function addresses
// only. The member test takes one group from its defaults through changes to its destruction, so
// its steps depend on their order.
class CanvasGroupBindingsTest : public BindingsTest
{
protected:
    // A group on a new game object, with its wrapper.
    VexraEngine::CanvasGroup* MakeGroup(UI::CanvasGroup*& native)
    {
        GameObject* gameObject = MakeGameObject("Panel");
        native = static_cast<UI::CanvasGroup*>(AddComponent(*gameObject, UI::CanvasGroup::GetClassTypeStatic()));
        return static_cast<VexraEngine::CanvasGroup*>(Wrap(native));
    }
};
}  // namespace

TEST_F(CanvasGroupBindingsTest, NamesResolveThroughTheTable)
{
    // A name with a parameter list and one without must both lead to the bound function.
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.CanvasGroup::set_alpha(System.Single)"),
              reinterpret_cast<cv::InternalFunction>(&CanvasGroup_set_alpha));
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.CanvasGroup::get_ignoreParentGroups"),
              reinterpret_cast<cv::InternalFunction>(&CanvasGroup_get_ignoreParentGroups));
}

TEST_F(CanvasGroupBindingsTest, TheMembersForwardToTheGroup)
{
    UI::CanvasGroup* native = nullptr;
    VexraEngine::CanvasGroup* group = MakeGroup(native);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Scripting::GetObjectClass(group), VexraEngine::CanvasGroup::StaticClass());
    EXPECT_EQ(group->get_alpha(), 1.0f);
    // 1.5 is stored as 1, also the starting value; the 0.25 below shows that a write arrives.
    group->set_alpha(1.5f);
    EXPECT_EQ(native->GetAlpha(), 1.0f);
    group->set_alpha(0.25f);
    EXPECT_EQ(group->get_alpha(), 0.25f);
    group->set_alpha(-2.0f);
    EXPECT_EQ(group->get_alpha(), 0.0f);

    EXPECT_TRUE(group->get_interactable());
    EXPECT_TRUE(group->get_blocksRaycasts());
    EXPECT_FALSE(group->get_ignoreParentGroups());
    EXPECT_TRUE(group->IsRaycastLocationValid(Vector2f(1, 2), nullptr));
    // Each flag gets the opposite of its default, so a getter returning a constant would fail.
    native->SetInteractable(false);
    native->SetBlocksRaycasts(false);
    native->SetIgnoreParentGroups(true);
    EXPECT_FALSE(group->get_interactable());
    EXPECT_FALSE(group->get_blocksRaycasts());
    EXPECT_TRUE(group->get_ignoreParentGroups());
    EXPECT_FALSE(group->IsRaycastLocationValid(Vector2f(1, 2), nullptr));

    // This stays last: native must not be used afterwards, while the wrapper remains callable and
    // has to raise.
    DestroyObject(native);
    EXPECT_MANAGED_THROW(group->get_alpha(), System::NullReferenceException, "");
    EXPECT_MANAGED_THROW(group->set_alpha(0.5f), System::NullReferenceException, "");
}
