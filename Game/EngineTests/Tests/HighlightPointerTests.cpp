// The highlight pointer on engine objects: the element lifted into the container and put back at
// its parent and sibling index with its world position, the hand's two positions below and above
// the flip height (with and without a collider), a second show, and Close on a hidden pointer.
#include <gtest/gtest.h>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/UI/Guide/HighlightPointer.h"
#include "Kits/NGUI/UITweener.h"

namespace HighlightPointerTests
{
using Game::HighlightPointer;

class HighlightPointerTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Panel = NewObject("Panel", nullptr, Vector3f(10.0f, 20.0f, 0.0f));
        for (const char* name : {"Before", "Button", "After"})
            NewObject(name, m_Panel, Vector3f(0.0f, 0.0f, 0.0f));
        m_Button = m_Panel->GetChild(1);
        m_Pointer = NewObject("Pointer", nullptr, Vector3f(0.0f, 0.0f, 0.0f))->get_gameObject()->AddComponent<HighlightPointer>();
        // The container the prefab would give: four children, the hand (with its tween) last.
        VexraEngine::Transform* container = NewObject("Container", m_Pointer->get_transform(), Vector3f(0.0f, 0.0f, 0.0f));
        for (const char* name : {"Dim", "Frame", "Glow", "Hand"})
            NewObject(name, container, Vector3f(0.0f, 0.0f, 0.0f));
        m_Tween = container->GetChild(3)->get_gameObject()->AddComponent<NGUI::TweenPosition>();
        m_Pointer->container = container;
        m_Pointer->pointer = container->GetChild(3);
    }
    void TearDown() override
    {
        VexraEngine::Object::DestroyImmediate(m_Panel->get_gameObject());
        VexraEngine::Object::DestroyImmediate(m_Pointer->get_gameObject());
        FieldSceneTest::TearDown();
    }
    static VexraEngine::Transform* NewObject(const char* name, VexraEngine::Transform* parent, Vector3f local)
    {
        auto* object = cv::New<VexraEngine::GameObject>();
        object->Construct(cv::Str(name));
        VexraEngine::Transform* transform = object->get_transform();
        if (parent != nullptr)
            transform->SetParent(parent, false);
        transform->set_localPosition(local);
        return transform;
    }

    VexraEngine::Transform* m_Panel = nullptr;
    VexraEngine::Transform* m_Button = nullptr;
    HighlightPointer* m_Pointer = nullptr;
    NGUI::TweenPosition* m_Tween = nullptr;
};

TEST_F(HighlightPointerTest, TheElementIsLiftedPointedAtAndPutBackWhereItWas)
{
    m_Button->get_gameObject()->AddComponent<VexraEngine::BoxCollider>()->set_size(Vector3f(30.0f, 40.0f, 1.0f));
    struct Case
    {
        float y;  // the button's y in the container's space
        float fromY, toY, turn;
    };
    // 300 + 40 = 340: below the flip, from 30 under to 5 under; 400 + 40 = 440: turned, from
    // 40 + 75 under to 40 + 50 under.
    for (const Case& c : {Case{300.0f, 310.0f, 335.0f, 0.0f}, Case{400.0f, 325.0f, 350.0f, 180.0f}})
    {
        SCOPED_TRACE(c.y);
        m_Button->set_localPosition(Vector3f(5.0f, c.y - 20.0f, 2.0f));
        const Vector3f world = m_Button->get_position();
        EXPECT_FALSE(m_Pointer->IsShown()) << "a new pointer starts hidden";
        m_Pointer->Show(m_Button, cv::Str("data").Get());
        EXPECT_EQ(m_Button->get_parent(), m_Pointer->container);
        EXPECT_TRUE(m_Pointer->IsShown());
        EXPECT_TRUE(m_Pointer->container->get_gameObject()->get_activeInHierarchy());
        EXPECT_FLOAT_EQ(m_Tween->from.x, 15.0f);
        EXPECT_FLOAT_EQ(m_Tween->from.y, c.fromY);
        EXPECT_FLOAT_EQ(m_Tween->to.y, c.toY);
        EXPECT_FLOAT_EQ(m_Tween->to.z, 2.0f);
        EXPECT_NEAR(m_Pointer->pointer->get_localEulerAngles().z, c.turn, 0.01f);
        EXPECT_TRUE(m_Pointer->HideIfShown());
        EXPECT_EQ(m_Button->get_parent(), m_Panel);
        EXPECT_EQ(m_Button->GetSiblingIndex(), 1);
        const Vector3f back = m_Button->get_position();
        EXPECT_FLOAT_EQ(back.x, world.x);
        EXPECT_FLOAT_EQ(back.y, world.y);
        EXPECT_FALSE(m_Pointer->IsShown());
        EXPECT_FALSE(m_Pointer->HideIfShown()) << "closing a hidden pointer does nothing";
    }
}

TEST_F(HighlightPointerTest, WithoutAColliderTheHeightIs75AndASecondShowForgetsTheFirstPlace)
{
    m_Button->set_localPosition(Vector3f(0.0f, 80.0f, 0.0f));
    m_Pointer->Show(m_Button, nullptr);
    // (10, 20) + (0, 80) + 75 = y 175.
    EXPECT_FLOAT_EQ(m_Tween->from.y, 145.0f);
    EXPECT_FLOAT_EQ(m_Tween->to.y, 170.0f);
    VexraEngine::Transform* other = m_Panel->GetChild(0);
    // The anchor inside the lifted element places the hand; the element's collider (none) is used.
    VexraEngine::Transform* anchor = NewObject("Anchor", other, Vector3f(1.0f, 2.0f, 0.0f));
    m_Pointer->ShowAt(other, anchor, nullptr);
    EXPECT_FLOAT_EQ(m_Tween->from.x, 11.0f);
    EXPECT_FLOAT_EQ(m_Tween->from.y, 20.0f + 2.0f + 75.0f - 30.0f);
    m_Pointer->HideIfShown();
    EXPECT_EQ(other->get_parent(), m_Panel);
    EXPECT_EQ(m_Button->get_parent(), m_Pointer->container) << "the first element's place was forgotten";
    // Without a main camera the world point's tracking ends at its first step, setting nothing.
    m_Tween->from = Vector3f(-1.0f, -1.0f, -1.0f);
    EXPECT_FALSE(m_Pointer->TrackWorldPoint(m_Tween, Vector3f(1.0f, 2.0f, 3.0f)).AsEnumerator()->MoveNext());
    EXPECT_FLOAT_EQ(m_Tween->from.x, -1.0f);
}
// The lifted element's objects are on the front interface layer while shown (the one layer that
// takes touches under the interface lock) and each back on its own layer when hidden; a second
// show gives the first element its layers back.
TEST_F(HighlightPointerTest, TheLiftedElementIsOnTheFrontLayerWhileShownAndOnItsOwnAfter)
{
    constexpr int32_t kFront = 8, kUi = 5;
    m_Tags->RegisterLayer(kFront, "UIFront");
    ASSERT_EQ(HighlightPointer::FrontLayer(), kFront);
    VexraEngine::Transform* caption = NewObject("Caption", m_Button, Vector3f(0.0f, 0.0f, 0.0f));
    m_Button->get_gameObject()->set_layer(kUi);
    caption->get_gameObject()->set_layer(0);
    m_Pointer->Show(m_Button, nullptr);
    EXPECT_EQ(m_Button->get_gameObject()->get_layer(), kFront);
    EXPECT_EQ(caption->get_gameObject()->get_layer(), kFront);
    m_Pointer->HideIfShown();
    EXPECT_EQ(m_Button->get_gameObject()->get_layer(), kUi);
    EXPECT_EQ(caption->get_gameObject()->get_layer(), 0);

    VexraEngine::Transform* other = m_Panel->GetChild(0);
    m_Pointer->Show(m_Button, nullptr);
    m_Pointer->Show(other, nullptr);
    EXPECT_EQ(m_Button->get_gameObject()->get_layer(), kUi) << "the first element has its layers back";
    EXPECT_EQ(other->get_gameObject()->get_layer(), kFront);
    m_Pointer->HideIfShown();
    EXPECT_EQ(other->get_gameObject()->get_layer(), 0);
}
}  // namespace HighlightPointerTests
