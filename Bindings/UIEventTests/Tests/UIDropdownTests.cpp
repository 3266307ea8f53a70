// The drop-down over real input: a 40 x 12 drop-down at the top of the screen's middle (x 44..84,
// y 54..66) whose template hangs 36 below it (a content holding one row: a toggle with an image
// and a text), opened by a tap, its rows chosen by taps through the standalone module and the
// graphic raycasters of the list and of the click shield, the fades and the delayed destruction
// on the fixture's clock.
#include <string>
#include <vector>

#include "Bindings/UIEventTests/Tests/UIControlStepSupport.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "UI/Controls/Dropdown.h"
#include "UI/Controls/Toggle.h"
#include "UI/Graphics/Text.h"

namespace UIEventTests
{
namespace
{
using namespace VexraEngine::UI;
using VexraEngine::GameObject;
using VexraEngine::RectTransform;

// Drives a drop-down through simulated finger taps and direct calls, and checks its selection,
// list, click shield and logged errors. The fixture builds the face, label and template by hand,
// and a listener appends each index the drop-down reports to one static vector, which the tests
// compare with what they expect. Opening creates the list and the shield at run time; closing
// removes the shield at once but the list only after its fade, so a test that needs the list gone
// must step frames first. Positions are in screen units on a 128 x 80 screen whose canvas is
// centred at (64, 40).
std::vector<int32_t>& Chosen()
{
    static std::vector<int32_t> chosen;
    return chosen;
}

class DropdownTest : public SteppedControlTest
{
protected:
    void SetUp() override
    {
        SteppedControlTest::SetUp();
        // The vector is static and outlives a test, so indices from the previous one must go
        // before the listener is attached.
        Chosen().clear();
        Image* face = MakePanel("Dropdown", Canvas(), Vector2f(40, 12), Vector2f(0, 20));
        m_Dropdown = face->get_gameObject()->AddComponent<Dropdown>();
        m_Dropdown->get_selectionChanged()->AddListener(
            DropdownValueEvent::Action::FromLambda([](int32_t index) { Chosen().push_back(index); }));
        m_Label = MakeText("Label", face->get_gameObject(), Vector2f(40, 12));
        m_Template = MakePanel("Template", face->get_gameObject(), Vector2f(0, 36))->GetRectTransform();
        // Anchored along the face's bottom edge with the pivot at its own top: the face ends at y
        // 54, the offset of -2 puts the top at 52, and a height of 36 reaches down to 16. The
        // width of 0 is relative to the stretched anchors, so it equals the face's 40.
        m_Template->set_anchorMin(Vector2f(0, 0));
        m_Template->set_anchorMax(Vector2f(1, 0));
        m_Template->set_pivot(Vector2f(0.5f, 1));
        m_Template->set_anchoredPosition(Vector2f(0, -2));
        RectTransform* content = MakeRect("Content", m_Template->get_gameObject(), Vector2f(0, 12));
        // The content hangs from the template's top edge and is exactly one row high; the row
        // height of 12 is what RowAt counts in.
        content->set_anchorMin(Vector2f(0, 1));
        content->set_anchorMax(Vector2f(1, 1));
        content->set_pivot(Vector2f(0.5f, 1));
        Image* item = MakePanel("Item", content->get_gameObject(), Vector2f(0, 12));
        item->GetRectTransform()->set_anchorMin(Vector2f(0, 0.5f));
        item->GetRectTransform()->set_anchorMax(Vector2f(1, 0.5f));
        item->get_gameObject()->AddComponent<Toggle>();
        m_RowText = MakeText("Item Label", item->get_gameObject(), Vector2f(40, 12));
        // The row text has to sit on or below the object with the row toggle, as it does here;
        // otherwise Open logs an error and shows no list.
        m_Dropdown->set_listTemplate(m_Template);
        m_Dropdown->set_labelText(m_Label);
        m_Dropdown->set_rowText(m_RowText);
        // Switched off once its parts are in place; the tests check that neither a successful nor
        // a failed open leaves it active.
        m_Template->get_gameObject()->SetActive(false);
        cv::List<cv::Str>* captions = Keep(cv::New<cv::List<cv::Str>>());
        for (const char* caption : {"A", "B", "C"})
            captions->Add(cv::Str(caption));
        m_Dropdown->AppendChoices(captions);
        // The module wakes on a first finger off the controls; the taps use finger 2.
        Step({FrameTouches::At(1, 0, Vector2f(4, 4))});
        Step({FrameTouches::At(1, 3, Vector2f(4, 4))});
    }
    void TearDown() override
    {
        // The drop-down creates the list and the shield itself when it opens, and a test may end
        // with both still there, as the one that reopens the list does. They are destroyed
        // immediately because no further frames run to finish a fade.
        if (cv::Ref<GameObject>(m_Dropdown->openList) != nullptr)
            VexraEngine::Object::DestroyImmediate(m_Dropdown->openList);
        if (cv::Ref<GameObject>(m_Dropdown->clickShield) != nullptr)
            VexraEngine::Object::DestroyImmediate(m_Dropdown->clickShield);
        SteppedControlTest::TearDown();
    }
    Text* MakeText(const char* name, GameObject* parent, Vector2f size)
    {
        RectTransform* rect = MakeRect(name, parent, size);
        rect->get_gameObject()->AddComponent<VexraEngine::CanvasRenderer>();
        Text* text = rect->get_gameObject()->AddComponent<Text>();
        // The text covers the same 40 x 12 area as the face or row beneath it, so it is kept out
        // of hit testing and the image below takes the tap.
        text->set_HitTarget(false);
        return text;
    }
    // Press and release go in separate frames, so a tap takes two frames, about 0.03 s. That is
    // well inside the 0.15 s fade, which the tests of a closing list depend on.
    void Tap(Vector2f at)
    {
        Step({FrameTouches::At(2, 0, at)});
        Step({FrameTouches::At(2, 3, at)});
    }
    // Frames until the list's delayed destruction ran (at most 0.5 s).
    void WaitForClose()
    {
        // The loop also ends when its 30 frames run out, so callers still have to check get_isOpen
        // afterwards.
        for (int32_t i = 0; i < 30 && m_Dropdown->get_isOpen(); ++i)
            Step();
    }
    static std::string Utf8(cv::Str s) { return Utf8Of(s); }
    std::vector<std::string> RowNames()
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < m_Dropdown->openRows->get_Count(); ++i)
            names.push_back(Utf8((*m_Dropdown->openRows)[i]->get_gameObject()->get_name()));
        return names;
    }
    // The screen point of row j's middle: rows of 12 from the list's top at 52.
    static Vector2f RowAt(int32_t j) { return Vector2f(64, 46 - 12 * static_cast<float>(j)); }
    // The middle of the face: the canvas centre (64, 40) plus the offset (0, 20) given in SetUp.
    static constexpr Vector2f kFace{64, 60};
    Dropdown* m_Dropdown = nullptr;
    Text* m_Label = nullptr;
    Text* m_RowText = nullptr;
    RectTransform* m_Template = nullptr;
};

TEST_F(DropdownTest, ATapOpensThreeRowsWithTheChosenOneOnAndChoosingAnotherFiresItOnceAndCloses)
{
    m_Dropdown->set_selected(1);
    ASSERT_EQ(Chosen(), (std::vector<int32_t>{1}));
    // Setting the index from code fires the event too; dropping that entry leaves just what the
    // later tap reports.
    Chosen().clear();
    EXPECT_EQ(Utf8(m_Label->get_content()), "B");
    Tap(kFace);
    ASSERT_TRUE(m_Dropdown->get_isOpen());
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Row 0: A", "Row 1: B", "Row 2: C"}));
    EXPECT_FALSE(m_Template->get_gameObject()->get_activeSelf()) << "the template stays inactive";
    for (int32_t j = 0; j < 3; ++j)
    {
        DropdownRow* row = (*m_Dropdown->openRows)[j];
        EXPECT_EQ(row->rowToggle->get_switchedOn(), j == 1) << j;
        EXPECT_EQ(Utf8(row->label->get_content()), std::string(1, static_cast<char>('A' + j)));
        // Heights count from the bottom of a content 36 high: rows 0, 1 and 2 sit at 30, 18 and 6.
        // With that bottom at screen y 16, they land at 46, 34 and 22, the points RowAt returns.
        EXPECT_NEAR(row->rowRect->get_anchoredPosition().y, 6 + 12 * (2 - j), 1e-4f) << "A at the top";
    }
    EXPECT_EQ(m_System->get_selectedObject(), (*m_Dropdown->openRows)[1]->get_gameObject());
    // The rows navigate down and up to each other.
    Navigation middle = (*m_Dropdown->openRows)[1]->rowToggle->get_navigation();
    EXPECT_EQ(middle.navigationMode, NavigationMode::FixedTargets);
    EXPECT_EQ(middle.selectOnUp, (*m_Dropdown->openRows)[0]->rowToggle);
    EXPECT_EQ(middle.selectOnDown, (*m_Dropdown->openRows)[2]->rowToggle);
    // The list fades in over 0.15 s.
    VexraEngine::CanvasGroup* group = m_Dropdown->openList->GetComponent<VexraEngine::CanvasGroup>();
    EXPECT_LT(group->get_alpha(), 1.0f);
    // Twelve frames are 0.2 s, enough for the whole 0.15 s fade.
    for (int32_t i = 0; i < 12; ++i)
        Step();
    EXPECT_EQ(group->get_alpha(), 1.0f);

    Tap(RowAt(2));
    EXPECT_EQ(Chosen(), (std::vector<int32_t>{2}));
    EXPECT_EQ(m_Dropdown->get_selected(), 2);
    EXPECT_EQ(Utf8(m_Label->get_content()), "C");
    EXPECT_EQ(cv::Ref<GameObject>(m_Dropdown->clickShield), nullptr) << "the shield goes at once";
    EXPECT_TRUE(m_Dropdown->get_isOpen()) << "the list fades out first";
    EXPECT_EQ(m_System->get_selectedObject(), m_Dropdown->get_gameObject());
    WaitForClose();
    EXPECT_FALSE(m_Dropdown->get_isOpen());
    // Checked again after the list is gone, so an event fired late by the closing would show up as
    // a second entry.
    EXPECT_EQ(Chosen(), (std::vector<int32_t>{2}));
}

TEST_F(DropdownTest, ChoosingTheCurrentOptionFiresNothingButClosesAndATapDuringTheCloseOpensNothing)
{
    Tap(kFace);
    ASSERT_TRUE(m_Dropdown->get_isOpen());
    Tap(RowAt(0));
    // Row 0 is already the current option. Nothing has cleared the vector since SetUp, so this
    // also shows that appending the choices fired no event.
    EXPECT_TRUE(Chosen().empty());
    EXPECT_EQ(cv::Ref<GameObject>(m_Dropdown->clickShield), nullptr);
    // Kept to compare identity: a second open would put a different object in openList.
    GameObject* closing = m_Dropdown->openList;
    Tap(kFace);
    EXPECT_EQ(m_Dropdown->openList, closing) << "no second list while the first closes";
    WaitForClose();
    EXPECT_FALSE(m_Dropdown->get_isOpen());
    Tap(kFace);
    EXPECT_TRUE(m_Dropdown->get_isOpen()) << "closed, it opens again";
}

TEST_F(DropdownTest, ATapOutsideTheListHitsTheClickShieldWhichCloses)
{
    Tap(kFace);
    ASSERT_TRUE(m_Dropdown->get_isOpen());
    ASSERT_NE(cv::Ref<GameObject>(m_Dropdown->clickShield), nullptr);
    EXPECT_EQ(m_Dropdown->clickShield->GetComponent<VexraEngine::Canvas>()->get_sortingOrder(), 29999);
    // This point is on the screen but left of the face and the list, which both span x 44..84, so
    // the shield is what it hits.
    Tap(Vector2f(10, 70));
    EXPECT_EQ(cv::Ref<GameObject>(m_Dropdown->clickShield), nullptr);
    EXPECT_TRUE(Chosen().empty());
    WaitForClose();
    EXPECT_FALSE(m_Dropdown->get_isOpen());
}

TEST_F(DropdownTest, AMissingOrBrokenTemplateLogsAtEveryOpenAndOpensNothing)
{
    struct Case
    {
        const char* what;
        const char* message;
    };
    LogCapture log;
    m_Dropdown->set_listTemplate(nullptr);
    m_Dropdown->Open();
    // The second call shows that a failed open is not remembered as done: the template is checked,
    // and the error logged, again.
    m_Dropdown->Open();
    EXPECT_EQ(log.CountOf("The dropdown has no list template: nothing opens."), 2u) << log.Console();
    EXPECT_FALSE(m_Dropdown->get_isOpen());
    // A row text outside the row's toggle.
    m_Dropdown->set_listTemplate(m_Template);
    // The label is a child of the face and not of the item that carries the toggle, which makes it
    // an invalid row text.
    m_Dropdown->set_rowText(m_Label);
    log.Clear();
    m_Dropdown->Open();
    m_Dropdown->Open();
    EXPECT_EQ(log.CountOf("The dropdown's row text is not on the row toggle's object or below it."), 2u)
        << log.Console();
    EXPECT_FALSE(m_Dropdown->get_isOpen());
    EXPECT_FALSE(m_Template->get_gameObject()->get_activeSelf());
}

TEST_F(DropdownTest, WithoutACanvasAboveNothingOpens)
{
    // Detached from its parent, the drop-down becomes a root object with no canvas among its
    // ancestors.
    m_Dropdown->get_transform()->SetParent(nullptr, false);
    m_Dropdown->Open();
    EXPECT_FALSE(m_Dropdown->get_isOpen());
    EXPECT_TRUE(m_Dropdown->templateReady) << "the template is prepared all the same";
}

TEST_F(DropdownTest, TheChosenIndexIsClampedAndClearingTheOptionsKeepsIt)
{
    struct Case
    {
        int32_t set;
        int32_t stored;
        std::vector<int32_t> fired;
    };
    // The cases run in order on one drop-down, each starting from the index the last one stored.
    // From 0, setting 7 clamps to 2 and fires; setting 2 again changes nothing and stays silent;
    // -4 clamps to 0 and fires.
    for (const Case& c : {Case{7, 2, {2}}, Case{2, 2, {}}, Case{-4, 0, {0}}})
    {
        Chosen().clear();
        m_Dropdown->set_selected(c.set);
        EXPECT_EQ(m_Dropdown->get_selected(), c.stored) << c.set;
        EXPECT_EQ(Chosen(), c.fired) << c.set;
    }
    m_Dropdown->set_selected(1);
    m_Dropdown->ClearChoices();
    EXPECT_EQ(Utf8(m_Label->get_content()), "");
    EXPECT_EQ(m_Dropdown->get_selected(), 1);
    Chosen().clear();
    m_Dropdown->set_selected(0);
    EXPECT_EQ(m_Dropdown->get_selected(), 1) << "no options: nothing changes";
    EXPECT_TRUE(Chosen().empty());
}
TEST_F(DropdownTest, AListThatWouldLeaveTheCanvasBelowOpensFlippedAbove)
{
    struct Case
    {
        const char* what;
        float faceY;
        float pivotY, anchorY;
    };
    // With the face at offset 20, the list spans 16..52 and fits. At -30 the face spans 4..16, so
    // a list below it would run from 2 down to -34 and leave the canvas; pivot and anchor swap to
    // hang it from the face's top edge.
    for (const Case& c : {Case{"room below", 20, 1, 0}, Case{"near the bottom", -30, 0, 1}})
    {
        static_cast<RectTransform*>(m_Dropdown->get_transform())->set_anchoredPosition(Vector2f(0, c.faceY));
        Tap(Vector2f(64, 40 + c.faceY));
        ASSERT_TRUE(m_Dropdown->get_isOpen()) << c.what;
        auto* list = static_cast<RectTransform*>(m_Dropdown->openList->get_transform());
        EXPECT_EQ(list->get_pivot().y, c.pivotY) << c.what;
        EXPECT_EQ(list->get_pivot().x, 0.5f) << c.what << ": inside on the other axis";
        EXPECT_EQ(list->get_anchorMin().y, c.anchorY) << c.what;
        m_Dropdown->Close();
        // The list must be gone before the next case taps, since a tap during the close opens
        // nothing.
        WaitForClose();
    }
}

TEST_F(DropdownTest, IconOnlyOptionsShowTheirSpriteOnTheLabelImageAndAnEmptyText)
{
    Image* icon = MakePanel("Icon", m_Dropdown->get_gameObject(), Vector2f(10, 10));
    m_Dropdown->set_labelImage(icon);
    EXPECT_FALSE(icon->get_enabled()) << "caption options have no icon";
    // Without this the sprites would be appended after A, B and C, and index 1 would still mean B.
    m_Dropdown->ClearChoices();
    EXPECT_FALSE(icon->get_enabled());
    cv::List<VexraEngine::Sprite*>* sprites = Keep(cv::New<cv::List<VexraEngine::Sprite*>>());
    sprites->Add(MakeSprite("First"));
    sprites->Add(MakeSprite("Second"));
    m_Dropdown->AppendChoices(sprites);
    m_Dropdown->set_selected(1);
    EXPECT_EQ(icon->get_sourceSprite(), (*sprites)[1]);
    EXPECT_TRUE(icon->get_enabled());
    EXPECT_EQ(Utf8(m_Label->get_content()), "");
    // The option's caption stays null, while the label shows it as an empty string.
    EXPECT_TRUE((*m_Dropdown->get_choices())[0]->get_caption().IsNull()) << "no caption";
}
}  // namespace
}  // namespace UIEventTests
