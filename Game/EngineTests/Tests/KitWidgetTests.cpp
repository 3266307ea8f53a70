// The kit's widgets that move engine objects: the wrap content's rows over a scrolled clip window
// (placement, recycling at both ends, the list's limit) and the text input's on-screen keyboard
// (opened with the value, the typing cut to the limit, Done submitting, Cancel putting back), and
// the panel a widget draws on after its object is copied under another parent or moved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIInput.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "Runtime/Platform/Keyboard.h"

namespace KitWidgetTests
{
std::vector<std::string>& Shown()
{
    static std::vector<std::string> shown;
    return shown;
}

class KitEngineWidgetTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        Shown().clear();
        ResetKeyboard();
    }
    void TearDown() override
    {
        ResetKeyboard();
        NGUI::UIInput::selection = nullptr;
        FieldSceneTest::TearDown();
    }
};

// A vertical view 300 x 200 whose six rows, 50 apart, stand for a list of ten.
TEST_F(KitEngineWidgetTest, WrapContentRowsMoveToTheOtherEndOfTheWindowWithinTheListsLimit)
{
    VexraEngine::GameObject* view = MakeSceneChild(nullptr, "View");
    auto* panel = view->AddComponent<NGUI::UIPanel>();
    panel->set_clipping(NGUI::UIPanel::kSoftClip);
    panel->SetRect(0.0f, 0.0f, 300.0f, 200.0f);
    auto* scroll = view->AddComponent<NGUI::UIScrollView>();
    scroll->Awake();
    VexraEngine::GameObject* grid = MakeSceneChild(view->get_transform(), "Grid");
    for (int32_t i = 0; i < 7; ++i)
        MakeSceneChild(grid->get_transform(), ("Row" + std::to_string(i)).c_str());
    grid->get_transform()->GetChild(6)->get_gameObject()->SetActive(false);
    auto* wrap = grid->AddComponent<NGUI::UIWrapContent>();
    wrap->itemSize = 50;
    wrap->onInitializeItem = NGUI::UIWrapContent::InitializeItem::FromLambda(
        [](VexraEngine::GameObject* row, int32_t wrapIndex, int32_t listIndex) {
            Shown().push_back(Utf8Of(row->get_name()) + ":" + std::to_string(wrapIndex) + ":" + std::to_string(listIndex));
        });
    wrap->CollectActiveChildren();
    ASSERT_EQ(wrap->Rows()->get_Count(), 6) << "the inactive row is no row";
    wrap->ShowFirstItems(10);
    wrap->RepositionChildren();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Row0:0:0", "Row1:1:1", "Row2:2:2", "Row3:3:3", "Row4:4:4", "Row5:5:5"}));
    EXPECT_EQ(grid->get_transform()->GetChild(5)->get_localPosition(), Vector3f(0.0f, -250.0f, 0.0f));

    // Scrolling down the list: the content goes up, the window's centre down.
    Shown().clear();
    scroll->MoveRelative(Vector3f(7.0f, 120.0f, 0.0f));
    EXPECT_TRUE(Shown().empty()) << "every row is still within half the rows' span";
    EXPECT_EQ(view->get_transform()->get_localPosition(), Vector3f(0.0f, 120.0f, 0.0f)) << "only the view's axis";
    scroll->MoveRelative(Vector3f(0.0f, 80.0f, 0.0f));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Row0:0:6"}));
    Shown().clear();
    scroll->MoveRelative(Vector3f(0.0f, 400.0f, 0.0f));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Row1:1:7", "Row2:2:8", "Row3:3:9"}))
        << "rows past index 9 stay where they are";
    // Back up: the rows come back to the top, index 0 at most.
    Shown().clear();
    scroll->MoveRelative(Vector3f(0.0f, -700.0f, 0.0f));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Row0:0:0", "Row1:1:1", "Row2:2:2", "Row3:3:3"}));

    // A shorter list: the view starts again at the top.
    scroll->MoveRelative(Vector3f(0.0f, 60.0f, 0.0f));
    wrap->ShowFirstItems(2);
    EXPECT_EQ(view->get_transform()->get_localPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(panel->get_clipOffset(), Vector2f(0.0f, 0.0f));
    VexraEngine::Object::DestroyImmediate(view);
}

TEST_F(KitEngineWidgetTest, AnInputTakesTheKeyboardsTypingCutToItsLimitAndSubmitsOnDone)
{
    VexraEngine::GameObject* object = MakeSceneChild(nullptr, "Input");
    auto* input = object->AddComponent<NGUI::UIInput>();
    input->characterLimit = 6;
    input->set_value(cv::Str("Kit"));
    NGUI::EventDelegate::Add(input->onSubmit, cv::Delegate<void()>::FromLambda([] {
                                 Shown().push_back("submit " + Utf8Of(NGUI::UIInput::current->get_value()));
                             }));
    input->OnClick();
    ASSERT_TRUE(input->get_isSelected());
    EXPECT_EQ(IOSKeyboardGetText(), "Kit") << "the keyboard opens with the value";
    input->Update();
    EXPECT_TRUE(input->get_isSelected()) << "not shown yet: still selected";
    IOSKeyboardShow();
    IOSKeyboardUserText("Wanderer of the hills");
    input->Update();
    EXPECT_EQ(Utf8Of(input->get_value()), "Wander");
    EXPECT_TRUE(Shown().empty());
    IOSKeyboardUserFinished(false);
    input->Update();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"submit Wander"}));
    EXPECT_FALSE(input->get_isSelected());

    input->OnClick();
    IOSKeyboardShow();
    IOSKeyboardUserText("Other");
    input->Update();
    EXPECT_EQ(Utf8Of(input->get_value()), "Other");
    IOSKeyboardUserFinished(true);
    input->Update();
    EXPECT_EQ(Utf8Of(input->get_value()), "Wander") << "cancel puts the value back";
    EXPECT_EQ(Shown().size(), 1u);
    VexraEngine::Object::DestroyImmediate(object);
}
// The kit's add-child enables a copy before it parents it: the copy's widgets (its root's and its
// child's) still join the panel above the new parent. A widget moved under another panel draws on
// that one; moved out from under every panel, on none; an inactive one joins at its enabling.
TEST_F(KitEngineWidgetTest, ACopyAddedUnderAPanelAndAMovedWidgetDrawOnThePanelAboveTheirNewParent)
{
    VexraEngine::GameObject* first = MakeSceneChild(nullptr, "First");
    auto* panel = first->AddComponent<NGUI::UIPanel>();
    VexraEngine::GameObject* grid = MakeSceneChild(first->get_transform(), "Grid");
    VexraEngine::GameObject* item = MakeSceneChild(grid->get_transform(), "Item");
    auto* frame = item->AddComponent<NGUI::UISprite>();
    MakeSceneChild(item->get_transform(), "Icon")->AddComponent<NGUI::UISprite>();
    ASSERT_EQ(frame->get_panel(), panel);

    VexraEngine::GameObject* copy = NGUI::NGUITools::AddChild(grid, item);
    auto* copyFrame = copy->GetComponent<NGUI::UISprite>();
    auto* copyIcon = copy->get_transform()->GetChild(0)->GetComponent<NGUI::UISprite>();
    EXPECT_EQ(copyFrame->get_panel(), panel);
    EXPECT_EQ(copyIcon->get_panel(), panel);
    EXPECT_EQ(panel->widgets->get_Count(), 4);

    VexraEngine::GameObject* second = MakeSceneChild(nullptr, "Second");
    auto* other = second->AddComponent<NGUI::UIPanel>();
    copy->get_transform()->SetParent(second->get_transform(), false);
    EXPECT_EQ(copyFrame->get_panel(), other);
    EXPECT_EQ(copyIcon->get_panel(), other);
    EXPECT_EQ(panel->widgets->get_Count(), 2);
    copy->get_transform()->SetParent(nullptr, false);
    EXPECT_EQ(copyFrame->get_panel(), nullptr);
    EXPECT_EQ(other->widgets->get_Count(), 0);

    copy->SetActive(false);
    copy->get_transform()->SetParent(grid->get_transform(), false);
    EXPECT_EQ(panel->widgets->get_Count(), 2) << "an inactive widget joins nothing";
    copy->SetActive(true);
    EXPECT_EQ(copyIcon->get_panel(), panel);
    EXPECT_EQ(panel->widgets->get_Count(), 4);
    VexraEngine::Object::DestroyImmediate(first);
    VexraEngine::Object::DestroyImmediate(second);
}
}  // namespace KitWidgetTests
