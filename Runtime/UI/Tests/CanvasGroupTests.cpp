// Canvas groups: the alpha setter (clamping, NaN, notifying only while enabled), who hears
// "OnCanvasGroupChanged" and when (enabling, disabling, inactive objects, hierarchy changes, the
// awake step), the inherited group alpha with ignore-parent-groups, the consistency check and the
// persistent layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/UI/Tests/UIUtilityTestFixture.h"

namespace
{
class CanvasGroupTest : public UIUtilityTest
{
protected:
    static UI::CanvasGroup& Group(GameObject& go) { return *go.QueryComponent<UI::CanvasGroup>(); }
    static int Changes(GameObject& go) { return go.QueryComponent<GroupChangeProbe>()->changes; }
    static void ResetChanges(std::initializer_list<GameObject*> objects)
    {
        for (GameObject* go : objects)
            go->QueryComponent<GroupChangeProbe>()->changes = 0;
    }
};

TEST_F(CanvasGroupTest, ConstructionDefaults)
{
    GameObject& go = Make("Panel", nullptr, {"CanvasGroup"});
    const UI::CanvasGroup& group = Group(go);
    EXPECT_EQ(group.GetAlpha(), 1.0f);
    EXPECT_TRUE(group.GetInteractable());
    EXPECT_TRUE(group.GetBlocksRaycasts());
    EXPECT_FALSE(group.GetIgnoreParentGroups());
}

TEST_F(CanvasGroupTest, TheAlphaSetterClampsAndNotifiesOnAnyDifferentValue)
{
    struct Case
    {
        float before, value, stored;
        bool notifies;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1.0f, 1.5f, 1.0f, true},    // clamped to 1; differs from the value given, so it notifies
        {1.0f, 2.0f, 1.0f, true},
        {0.5f, -1.0f, 0.0f, true},
        {1.0f, 0.25f, 0.25f, true},
        {0.25f, 0.25f, 0.25f, false},  // unchanged
        {0.5f, nan, 0.5f, false},      // a NaN changes nothing
    };
    GameObject& go = Make("Panel", nullptr, {"CanvasGroup", "GroupChangeProbe"});
    for (const Case& c : cases)
    {
        Group(go).SetAlpha(c.before);
        ResetChanges({&go});
        Group(go).SetAlpha(c.value);
        EXPECT_EQ(Group(go).GetAlpha(), c.stored) << c.before << " <- " << c.value;
        EXPECT_EQ(Changes(go), c.notifies ? 1 : 0) << c.before << " <- " << c.value;
    }

    // A disabled group stores the alpha but tells nobody.
    Group(go).SetEnabled(false);
    ResetChanges({&go});
    Group(go).SetAlpha(0.75f);
    EXPECT_EQ(Group(go).GetAlpha(), 0.75f);
    EXPECT_EQ(Changes(go), 0);
}

TEST_F(CanvasGroupTest, TheSubtreeHearsOfChangesButParentsAndSiblingsDoNot)
{
    GameObject& root = Make("Root", nullptr, {"GroupChangeProbe"});
    GameObject& panel = Make("Panel", &root, {"CanvasGroup", "GroupChangeProbe"});
    GameObject& child = Make("Child", &panel, {"GroupChangeProbe"});
    GameObject& grandChild = Make("GrandChild", &child, {"GroupChangeProbe"});
    GameObject& sibling = Make("Sibling", &root, {"GroupChangeProbe"});
    ResetChanges({&root, &panel, &child, &grandChild, &sibling});

    Group(panel).SetAlpha(0.5f);
    EXPECT_EQ(Changes(panel), 1);
    EXPECT_EQ(Changes(child), 1);
    EXPECT_EQ(Changes(grandChild), 1);
    EXPECT_EQ(Changes(root), 0);
    EXPECT_EQ(Changes(sibling), 0);

    // Disabling and enabling (leaving and joining the manager) notify.
    Group(panel).SetEnabled(false);
    EXPECT_EQ(Changes(grandChild), 2);
    Group(panel).SetEnabled(true);
    EXPECT_EQ(Changes(grandChild), 3);

    // An inactive game object's subtree is not told (the group leaves its manager once the object
    // is inactive); activation is heard again.
    ResetChanges({&panel, &child, &grandChild});
    panel.SetActive(false);
    Group(panel).SetAlpha(0.25f);
    Group(panel).SetIgnoreParentGroups(true);
    EXPECT_EQ(Changes(child), 0);
    panel.SetActive(true);
    EXPECT_GE(Changes(child), 1);
}

TEST_F(CanvasGroupTest, HierarchyChangesNotifyWhileEnabled)
{
    GameObject& a = Make("A", nullptr);
    GameObject& b = Make("B", nullptr);
    GameObject& panel = Make("Panel", &a, {"CanvasGroup", "GroupChangeProbe"});
    GameObject& child = Make("Child", &panel, {"GroupChangeProbe"});

    // Moved under another parent: "OnTransformParentChanged".
    ResetChanges({&panel, &child});
    TransformOf(panel).SetParent(&TransformOf(b));
    EXPECT_GE(Changes(child), 1);

    // A child added below the group: "OnTransformChildrenChanged".
    GameObject& late = Make("Late", nullptr, {"GroupChangeProbe"});
    ResetChanges({&panel, &child, &late});
    TransformOf(late).SetParent(&TransformOf(panel));
    m_Roots.erase(std::find(m_Roots.begin(), m_Roots.end(), &late));
    EXPECT_GE(Changes(late), 1);
    EXPECT_GE(Changes(child), 1);

    // Disabled, it stays quiet.
    Group(panel).SetEnabled(false);
    ResetChanges({&panel, &child, &late});
    TransformOf(panel).SetParent(&TransformOf(a));
    EXPECT_EQ(Changes(child), 0);
    EXPECT_EQ(Changes(late), 0);
}

TEST_F(CanvasGroupTest, ARemovedGroupTellsTheSubtreeItIsGone)
{
    GameObject& panel = Make("Panel", nullptr, {"CanvasGroup", "GroupChangeProbe"});
    GameObject& child = Make("Child", &panel, {"GroupChangeProbe"});
    Group(panel).SetAlpha(0.5f);
    ResetChanges({&panel, &child});
    DestroyObject(&Group(panel));
    EXPECT_EQ(panel.QueryComponent<UI::CanvasGroup>(), nullptr);
    EXPECT_EQ(Changes(child), 1);
    EXPECT_FLOAT_EQ(UI::CanvasGroup::GetGroupAlpha(&TransformOf(child), nullptr, 1.0f), 1.0f);
}

TEST_F(CanvasGroupTest, TheAwakeStepNotifiesUnlessItsModeHasBits1And4)
{
    GameObject& go = Make("Panel", nullptr, {"CanvasGroup", "GroupChangeProbe"});
    const struct
    {
        int32_t mode;
        int notifications;
    } cases[] = {{kDidLoadFromDisk, 1}, {kInstantiateOrCreateFromCodeAwakeFromLoad, 1}, {kDefaultAwakeFromLoad, 1}, {5, 0}};
    for (const auto& c : cases)
    {
        ResetChanges({&go});
        Group(go).AwakeFromLoad(static_cast<AwakeFromLoadMode>(c.mode));
        EXPECT_EQ(Changes(go), c.notifications) << "mode " << c.mode;
    }
}

TEST_F(CanvasGroupTest, GroupAlphaMultipliesEnabledGroupsUpToTheStop)
{
    // top (0.5) > middle (0.8) > leaf (no group); a plain transform above them all.
    GameObject& world = Make("World", nullptr, {}, false);
    GameObject& top = Make("Top", &world, {"CanvasGroup"});
    GameObject& middle = Make("Middle", &top, {"CanvasGroup"});
    GameObject& leaf = Make("Leaf", &middle);
    Group(top).SetAlpha(0.5f);
    Group(middle).SetAlpha(0.8f);
    const Transform* leafT = &TransformOf(leaf);

    EXPECT_FLOAT_EQ(UI::CanvasGroup::GetGroupAlpha(leafT, nullptr, 1.0f), 0.4f);
    // The stop transform is not included.
    EXPECT_FLOAT_EQ(UI::CanvasGroup::GetGroupAlpha(leafT, &TransformOf(top), 1.0f), 0.8f);
    EXPECT_FLOAT_EQ(UI::CanvasGroup::GetGroupAlpha(leafT, &TransformOf(middle), 1.0f), 1.0f);
    // The factor (a parent canvas's alpha) multiplies in at the end.
    EXPECT_FLOAT_EQ(UI::CanvasGroup::GetGroupAlpha(leafT, &TransformOf(top), 0.5f), 0.4f);
    // A start without a group on the way gives the factor.
    EXPECT_FLOAT_EQ(UI::CanvasGroup::GetGroupAlpha(&TransformOf(world), nullptr, 0.3f), 0.3f);

    // A disabled group does not count.
    Group(middle).SetEnabled(false);
    EXPECT_FLOAT_EQ(UI::CanvasGroup::GetGroupAlpha(leafT, nullptr, 1.0f), 0.5f);
    Group(middle).SetEnabled(true);

    // Ignore-parent-groups ends the product at the group, dropping the factor too.
    Group(middle).SetIgnoreParentGroups(true);
    EXPECT_FLOAT_EQ(UI::CanvasGroup::GetGroupAlpha(leafT, nullptr, 1.0f), 0.8f);
    EXPECT_FLOAT_EQ(UI::CanvasGroup::GetGroupAlpha(leafT, nullptr, 0.5f), 0.8f);
    // ... but only when it is reached before the stop.
    EXPECT_FLOAT_EQ(UI::CanvasGroup::GetGroupAlpha(leafT, &TransformOf(middle), 0.5f), 0.5f);
}

TEST_F(CanvasGroupTest, TheConsistencyCheckClampsALoadedAlphaAndTheLayoutRoundTrips)
{
    // Detached groups: the layout's Component part then refers to no game object.
    UI::CanvasGroup& source = *Object::Produce<UI::CanvasGroup>();
    UI::CanvasGroup& copy = *Object::Produce<UI::CanvasGroup>();
    source.SetAlpha(0.375f);
    source.SetInteractable(false);
    source.SetIgnoreParentGroups(true);
    const TransferBytes bytes = WriteObjectBytes(source);

    ASSERT_TRUE(ReadObjectBytes(copy, bytes));
    EXPECT_EQ(copy.GetAlpha(), 0.375f);
    EXPECT_FALSE(copy.GetInteractable());
    EXPECT_TRUE(copy.GetBlocksRaycasts());
    EXPECT_TRUE(copy.GetIgnoreParentGroups());
    // The four fields close the layout: the alpha, three bytes, and one byte of alignment.
    ASSERT_EQ(bytes.size() % 4, 0u);
    const size_t alphaAt = bytes.size() - 8;
    float stored;
    std::memcpy(&stored, &bytes[alphaAt], 4);
    EXPECT_EQ(stored, 0.375f);
    EXPECT_EQ(bytes[alphaAt + 4], 0);   // m_Interactable
    EXPECT_EQ(bytes[alphaAt + 5], 1);   // m_BlocksRaycasts
    EXPECT_EQ(bytes[alphaAt + 6], 1);   // m_IgnoreParentGroups

    // A stored alpha out of range is mended by the consistency check.
    const struct
    {
        float loaded, mended;
    } loads[] = {{3.0f, 1.0f}, {-0.5f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}, {0.5f, 0.5f}};
    for (const auto& c : loads)
    {
        TransferBytes edited = bytes;
        std::memcpy(&edited[alphaAt], &c.loaded, 4);
        ASSERT_TRUE(ReadObjectBytes(copy, edited));
        copy.CheckConsistency();
        EXPECT_EQ(copy.GetAlpha(), c.mended) << c.loaded;
    }
    Object::Delete(&source);
    Object::Delete(&copy);
}
}  // namespace
