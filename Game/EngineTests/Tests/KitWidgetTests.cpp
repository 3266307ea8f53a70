// The kit's widgets that move engine objects: the wrap content's rows over a scrolled clip window
// (placement, recycling at both ends, the list's limit) and the text input's on-screen keyboard
// (opened with the value, the typing cut to the limit, Done submitting, Cancel putting back), and
// the panel a widget draws on after its object is copied under another parent or moved; the root
// fitting the content to each screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UICenterOnChild.h"
#include "Kits/NGUI/UIInput.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIRoot.h"
#include "Kits/NGUI/SpringPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/Textures/ScreenManager.h"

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

// The game's root (1280 x 800 content, fitted by width and height) over its camera: on every screen
// the whole content shows, filling the screen's width or its height, and a label below prints at
// the screen's pixels per unit from the frame the screen changed.
TEST_F(KitEngineWidgetTest, TheRootShowsTheWholeContentOnEveryScreenAndLabelsFollowItsPixelSize)
{
    VexraEngine::GameObject* rootObject = MakeSceneChild(nullptr, "UIRoot");
    auto* root = rootObject->AddComponent<NGUI::UIRoot>();
    root->fitWidth = true;
    VexraEngine::GameObject* eye = MakeSceneChild(rootObject->get_transform(), "UICamera");
    eye->get_transform()->set_localPosition(Vector3f(0.0f, 0.0f, -10.0f));
    auto* camera = eye->AddComponent<VexraEngine::Camera>();
    camera->set_orthographic(true);
    camera->set_orthographicSize(40.0f);
    auto* label = MakeSceneChild(rootObject->get_transform(), "Label")->AddComponent<NGUI::UILabel>();
    std::vector<NGUI::SpriteQuad> quads;
    struct Case
    {
        int32_t width, height;
        float halfHeight;
    };
    // 128 x 80 and 1280 x 800 (the content's own aspect), a phone in portrait (375 x 667 at 2), a
    // tablet, a wide phone.
    const Case cases[] = {
        {128, 80, 400.0f}, {1280, 800, 400.0f}, {750, 1334, 1138.5f}, {2048, 1536, 480.0f}, {2436, 1125, 400.0f}};
    for (const Case& c : cases)
    {
        GetFixedSizeScreenManager().SetSize(c.width, c.height);
        label->OnFill(quads);
        ASSERT_FALSE(label->IsFillStale());
        root->UpdateScale();
        EXPECT_FLOAT_EQ(camera->get_orthographicSize(), c.halfHeight) << c.width << "x" << c.height;
        EXPECT_TRUE(label->IsFillStale()) << c.width << "x" << c.height;
        EXPECT_NEAR(label->GetPixelDensity(), c.height / (2.0f * c.halfHeight), 1e-4f);
        // The units the camera shows across and top to bottom, over the content's.
        const float shownHeight = 2.0f * camera->get_orthographicSize();
        const float shownWidth = shownHeight * static_cast<float>(c.width) / static_cast<float>(c.height);
        const float shareX = 1280.0f / shownWidth, shareY = 800.0f / shownHeight;
        EXPECT_NEAR(std::max(shareX, shareY), 1.0f, 0.001f) << c.width << "x" << c.height;
        EXPECT_LE(std::min(shareX, shareY), 1.001f) << c.width << "x" << c.height;
        // The same screen again changes nothing.
        label->OnFill(quads);
        root->UpdateScale();
        EXPECT_FALSE(label->IsFillStale());
    }
    VexraEngine::Object::DestroyImmediate(rootObject);
    GetFixedSizeScreenManager().SetSize(0, 0);
}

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

// A vertical view 300 x 200 with its wrap content of `rows` rows 50 apart.
struct WrapFixture
{
    VexraEngine::GameObject* view = MakeSceneChild(nullptr, "View");
    NGUI::UIPanel* panel = view->AddComponent<NGUI::UIPanel>();
    NGUI::UIScrollView* scroll = view->AddComponent<NGUI::UIScrollView>();
    VexraEngine::GameObject* grid = MakeSceneChild(view->get_transform(), "Grid");
    NGUI::UIWrapContent* wrap = nullptr;
    std::vector<int32_t> shown;

    explicit WrapFixture(int32_t rows)
    {
        panel->set_clipping(NGUI::UIPanel::kSoftClip);
        panel->SetRect(0.0f, 0.0f, 300.0f, 200.0f);
        scroll->Awake();
        for (int32_t i = 0; i < rows; ++i)
            MakeSceneChild(grid->get_transform(), ("Row" + std::to_string(i)).c_str());
        wrap = grid->AddComponent<NGUI::UIWrapContent>();
        wrap->itemSize = 50;
        wrap->onInitializeItem = NGUI::UIWrapContent::InitializeItem::FromLambda(
            [this](VexraEngine::GameObject*, int32_t, int32_t listIndex) { shown.push_back(listIndex); });
        wrap->CollectActiveChildren();
    }
    ~WrapFixture() { VexraEngine::Object::DestroyImmediate(view); }
    int32_t ActiveRows() const
    {
        int32_t active = 0;
        for (int32_t i = 0; i < grid->get_transform()->get_childCount(); ++i)
            active += grid->get_transform()->GetChild(i)->get_gameObject()->get_activeSelf() ? 1 : 0;
        return active;
    }
};

// Ten rows over a thousand entries, scrolled end to end in steps of less than a row and back:
// each pass shows every index exactly once and none outside the data.
TEST_F(KitEngineWidgetTest, WrapContentScrolledEndToEndShowsEachIndexOncePerPass)
{
    WrapFixture f(10);
    f.wrap->ShowFirstItems(1000);
    f.wrap->RepositionChildren();
    for (int pass = 0; pass < 2; ++pass)
    {
        const float step = pass == 0 ? 37.0f : -37.0f;
        for (float moved = 0.0f; moved < 50.0f * 1000.0f; moved += 37.0f)
            f.scroll->MoveRelative(Vector3f(0.0f, step, 0.0f));
        std::vector<int32_t> counts(1000, 0);
        for (int32_t index : f.shown)
        {
            ASSERT_TRUE(index >= 0 && index < 1000) << index;
            ++counts[index];
        }
        // The first pass starts with 0..9 placed; the way back ends with them again.
        for (int32_t i = 0; i < 1000; ++i)
            EXPECT_EQ(counts[i], pass == 0 || i < 990 ? 1 : 0) << "pass " << pass << " index " << i;
        f.shown.clear();
    }
}

// However the rows' object stands under the view (offset, turned, scaled, or under a holder that
// carries its place), it wraps the rows the view's window asks for: the same as the same place
// given to a holder between the view and the rows, whose window centre is found through the world.
// The places are a quarter off the rows' grid: a row exactly at the window's edge wraps or not by
// the world matrices' last bit.
TEST_F(KitEngineWidgetTest, WrapContentFindsTheWindowCentreWhereverItsRowsStand)
{
    struct Placement
    {
        const char* what;
        Vector3f position;
        Quaternionf rotation;
        Vector3f scale;
    };
    const Placement placements[] = {
        {"at the view's place", Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity, Vector3f(1.0f, 1.0f, 1.0f)},
        {"offset", Vector3f(30.0f, -75.25f, 5.0f), Quaternionf::identity, Vector3f(1.0f, 1.0f, 1.0f)},
        {"scaled", Vector3f(0.0f, -40.25f, 0.0f), Quaternionf::identity, Vector3f(2.0f, 2.0f, 1.0f)},
        {"turned about the up axis", Vector3f(0.0f, 60.25f, 0.0f), Quaternionf(0.0f, 1.0f, 0.0f, 0.0f),
         Vector3f(1.0f, 1.0f, 1.0f)},
    };
    // Ten rows over 200 entries moved down the list and back in uneven steps; every told index.
    const auto told = [](const Placement& placement, bool throughHolder) {
        WrapFixture f(0);
        VexraEngine::Transform* grid = f.grid->get_transform();
        VexraEngine::Transform* placed = grid;
        if (throughHolder)
        {
            VexraEngine::GameObject* holder = MakeSceneChild(f.view->get_transform(), "Holder");
            grid->SetParent(holder->get_transform(), false);
            placed = holder->get_transform();
        }
        placed->set_localPosition(placement.position);
        placed->set_localRotation(placement.rotation);
        placed->set_localScale(placement.scale);
        for (int32_t i = 0; i < 10; ++i)
            MakeSceneChild(grid, ("Row" + std::to_string(i)).c_str());
        f.wrap->CollectActiveChildren();
        f.wrap->ShowFirstItems(200);
        f.wrap->RepositionChildren();
        f.shown.clear();
        for (float step : {37.0f, 50.0f, 120.0f, 23.0f, -61.0f, 80.0f, -150.0f, 44.0f})
            for (int32_t i = 0; i < 6; ++i)
                f.scroll->MoveRelative(Vector3f(0.0f, step, 0.0f));
        return f.shown;
    };
    for (const Placement& placement : placements)
    {
        const std::vector<int32_t> direct = told(placement, false);
        EXPECT_FALSE(direct.empty()) << placement.what;
        EXPECT_EQ(direct, told(placement, true)) << placement.what;
    }
}

TEST_F(KitEngineWidgetTest, WrapContentShowsTheFirstItemsRepositionsFromAnIndexAndUpdatesOneRow)
{
    WrapFixture f(10);
    f.wrap->ShowFirstItems(3);
    EXPECT_EQ(f.ActiveRows(), 3);
    EXPECT_EQ(f.wrap->maxIndex, 2);
    f.wrap->RepositionChildren();
    EXPECT_EQ(f.shown, (std::vector<int32_t>{0, 1, 2})) << "rows past the data are not told";
    EXPECT_EQ(f.ActiveRows(), 3);

    f.wrap->ShowFirstItems(100);
    EXPECT_EQ(f.ActiveRows(), 10);
    f.shown.clear();
    f.wrap->RepositionChildren(true, 40);
    EXPECT_EQ(f.shown, (std::vector<int32_t>{40, 41, 42, 43, 44, 45, 46, 47, 48, 49}));
    EXPECT_EQ(f.view->get_transform()->get_localPosition(), Vector3f(0.0f, 2000.0f, 0.0f)) << "40 rows of 50";
    EXPECT_EQ(f.panel->get_clipOffset(), Vector2f(0.0f, -2000.0f));
    f.shown.clear();
    f.wrap->RepositionChildren(false, 95);
    EXPECT_EQ(f.shown.front(), 90) << "kept inside the data: the rows end at its last index";
    EXPECT_EQ(f.shown.back(), 99);

    f.shown.clear();
    EXPECT_TRUE(f.wrap->UpdateItemAt(93));
    EXPECT_FALSE(f.wrap->UpdateItemAt(10));
    EXPECT_EQ(f.shown, (std::vector<int32_t>{93}));
    EXPECT_EQ(f.wrap->RowAt(93), f.grid->get_transform()->GetChild(3));

    VexraEngine::GameObject* marker = MakeSceneChild(nullptr, "Marker");
    EXPECT_TRUE(f.wrap->PlaceMarker(marker->get_transform(), 7));
    const Vector3f local = f.grid->get_transform()->InverseTransformPoint(marker->get_transform()->get_position());
    EXPECT_NEAR(local.y, -350.0f, 0.001f);
    EXPECT_FALSE(f.wrap->PlaceMarker(marker->get_transform(), 100)) << "outside the data";
    VexraEngine::Object::DestroyImmediate(marker);
}

// The scroll view's placements over a content of 300 x 1000 in its 300 x 200 window, and the
// pulled-past-end list at a clip offset y of -50 or less.
TEST_F(KitEngineWidgetTest, AScrollViewResetsToItsContentsTopPlacesByDragAmountAndTellsAPullPastTheEnd)
{
    WrapFixture f(0);
    VexraEngine::GameObject* content = MakeSceneChild(f.view->get_transform(), "Content");
    auto* widget = content->AddComponent<NGUI::UIWidget>();
    widget->SetDimensions(300, 1000);
    widget->set_pivot(NGUI::UIWidget::kTop);
    content->get_transform()->set_localPosition(Vector3f(0.0f, 60.0f, 0.0f));

    f.scroll->ResetToContentPivot();
    EXPECT_EQ(f.view->get_transform()->get_localPosition(), Vector3f(0.0f, 40.0f, 0.0f))
        << "the content's top (60) at the window's top (100)";
    f.scroll->SetDragAmount(0.0f, 1.0f);
    EXPECT_NEAR(f.view->get_transform()->get_localPosition().y, 840.0f, 0.001f) << "its bottom at the window's";
    f.scroll->SetDragAmount(0.5f, 0.5f);
    EXPECT_NEAR(f.view->get_transform()->get_localPosition().y, 440.0f, 0.001f) << "x fits: kept";
    f.scroll->SetDragAmount(std::nanf(""), std::nanf(""));
    EXPECT_NEAR(f.view->get_transform()->get_localPosition().y, 40.0f, 0.001f);

    int pulls = 0;
    NGUI::EventDelegate::Add(f.scroll->onPulledPastEnd, cv::Delegate<void()>::FromLambda([&pulls] { ++pulls; }));
    f.scroll->ResetPosition();
    f.scroll->MoveRelative(Vector3f(0.0f, 49.0f, 0.0f));
    EXPECT_EQ(pulls, 0) << "clip offset -49";
    f.scroll->MoveRelative(Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(pulls, 1) << "clip offset -50";
    f.scroll->MoveRelative(Vector3f(0.0f, -60.0f, 0.0f));
    f.scroll->MoveBy(Vector3f(0.0f, 80.0f, 0.0f));
    EXPECT_EQ(pulls, 1) << "a move that is no relative move tells nothing";
    f.scroll->movement = NGUI::UIScrollView::kUnrestricted;
    f.scroll->MoveRelative(Vector3f(0.0f, 10.0f, 0.0f));
    EXPECT_EQ(pulls, 1) << "only a vertical view";
}

// Centring a horizontal view on a row, at once or with the spring, and on the row nearest the
// window's centre; the callback names the row.
TEST_F(KitEngineWidgetTest, CentreOnChildMovesTheRowToTheWindowsCentreAndTellsIt)
{
    WrapFixture f(0);
    f.scroll->movement = NGUI::UIScrollView::kHorizontal;
    for (int32_t i = 0; i < 4; ++i)
        MakeSceneChild(f.grid->get_transform(), ("Cell" + std::to_string(i)).c_str())
            ->get_transform()
            ->set_localPosition(Vector3f(120.0f * static_cast<float>(i), 30.0f, 0.0f));
    auto* centre = f.grid->AddComponent<NGUI::UICenterOnChild>();
    std::vector<std::string> centred;
    centre->onCenter = NGUI::UICenterOnChild::Centered::FromLambda(
        [&centred](VexraEngine::GameObject* row) { centred.push_back(Utf8Of(row->get_name())); });
    centre->springStrength = 0.0f;
    ASSERT_TRUE(centre->CenterOn(f.grid->get_transform()->GetChild(2)));
    EXPECT_EQ(f.view->get_transform()->get_localPosition(), Vector3f(-240.0f, 0.0f, 0.0f)) << "x only";
    f.scroll->MoveRelative(Vector3f(-70.0f, 0.0f, 0.0f));  // the window's centre at 310: cell 3 is nearest
    ASSERT_TRUE(centre->Recenter());
    EXPECT_EQ(f.view->get_transform()->get_localPosition(), Vector3f(-360.0f, 0.0f, 0.0f));
    EXPECT_EQ(centred, (std::vector<std::string>{"Cell2", "Cell3"}));
    EXPECT_EQ(centre->centeredObject, f.grid->get_transform()->GetChild(3)->get_gameObject());

    centre->springStrength = 14.0f;
    ASSERT_TRUE(centre->CenterOn(f.grid->get_transform()->GetChild(0)));
    auto* spring = f.view->GetComponent<NGUI::SpringPanel>();
    ASSERT_NE(spring, nullptr);
    EXPECT_NEAR(spring->target.x, 0.0f, 0.001f);
    EXPECT_EQ(spring->target.y, 0.0f);
    EXPECT_EQ(spring->strength, 14.0f);
    EXPECT_FALSE(centre->CenterOn(nullptr));
    EXPECT_EQ(centred.size(), 3u);
}

// Destroying a parent's children takes them off at once; the parent stays.
TEST_F(KitEngineWidgetTest, DestroyChildrenDetachesEveryChildAtOnce)
{
    VexraEngine::GameObject* parent = MakeSceneChild(nullptr, "Parent");
    for (const char* name : {"A", "B", "C"})
        MakeSceneChild(parent->get_transform(), name);
    VexraEngine::GameObject* child = parent->get_transform()->GetChild(1)->get_gameObject();
    NGUI::NGUITools::DestroyChildren(parent->get_transform());
    EXPECT_EQ(parent->get_transform()->get_childCount(), 0);
    EXPECT_EQ(child->get_transform()->get_parent(), nullptr);
    NGUI::NGUITools::DestroyChildren(nullptr);
    VexraEngine::Object::DestroyImmediate(parent);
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
