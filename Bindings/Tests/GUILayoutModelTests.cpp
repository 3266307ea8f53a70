// Automatic GUI layout: the width and height passes of entries, groups and scroll groups over
// tables of sizes, margins, spacing and stretch weights; the options; and the record and replay of
// a script's requests, with the failures of a replay that asks for more or other than was recorded
// and of group ends without their begins.
#include <functional>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Bindings/Tests/GUIScenarioScript.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Kits/Corvic/Scanned.h"

namespace GUILayoutScripts
{
CV_NAMESPACE("GUILayoutScripts");

// Runs the test's GUI code in every event of its passes; the rectangles of the repaint are kept.
class Laid final : public VexraEngine::MonoBehaviour
{
public:
    void OnGUI()
    {
        const int32_t type = VexraEngine::Event::get_current()->get_rawType();
        s_Types.push_back(type);
        if (s_Code)
            s_Code(type);
    }
    static inline std::function<void(int32_t)> s_Code;
    static inline std::vector<int32_t> s_Types;
    CV_CLASS(Laid, VexraEngine::MonoBehaviour);
};
// A window function that runs the test's code for the window.
class LaidWindow final : public VexraEngine::MonoBehaviour
{
public:
    void DoWindow(int32_t id)
    {
        if (s_Code)
            s_Code(id);
    }
    static inline std::function<void(int32_t)> s_Code;
    CV_CLASS(LaidWindow, VexraEngine::MonoBehaviour, CV_METHODS(DoWindow));
};
}  // namespace GUILayoutScripts

void RegisterGUILayoutScenarioScripts(cv::Image* image);   // GUILayoutScenarioTests.cpp

void RegisterGUILayoutTestScripts(cv::Image* image)
{
    cv::RegisterClass<GUILayoutScripts::Laid>(image);
    cv::RegisterClass<GUILayoutScripts::LaidWindow>(image);
    RegisterGUILayoutScenarioScripts(image);
}

namespace GUILayoutTesting
{
using namespace VexraEngine;
using GUIStyle = VexraEngine::GUIStyle;
using GUILayoutScripts::Laid;

class GUILayoutModelTest : public GUIScenarioScripts::ManagedGUITest
{
protected:
    void TearDown() override
    {
        Laid::s_Code = nullptr;
        Laid::s_Types.clear();
        GUILayoutScripts::LaidWindow::s_Code = nullptr;
        GUIScenarioScripts::ManagedGUITest::TearDown();
    }
    // A style with the margin and no stretching (the passes read only its margin and padding).
    static GUIStyle* Margined(int32_t left, int32_t right, int32_t top = 0, int32_t bottom = 0)
    {
        GUIStyle* style = GUIStyle::Create();
        style->set_stretchWidth(false);
        style->SetMargin(left, right, top, bottom);
        return style;
    }
    // A fixed entry: width and height as given, stretch weights as given.
    static GUILayoutEntry* Fixed(float width, float height, GUIStyle* style, int32_t stretchX = 0, int32_t stretchY = 0)
    {
        GUILayoutEntry* entry = GUILayoutEntry::Create(width, width, height, height, style);
        entry->stretchWidth = stretchX;
        entry->stretchHeight = stretchY;
        return entry;
    }
    static GUILayoutGroup* Run(bool vertical, std::initializer_list<GUILayoutEntry*> entries)
    {
        GUILayoutGroup* group = GUILayoutGroup::Create();
        group->isVertical = vertical;
        for (GUILayoutEntry* entry : entries)
            group->Add(entry);
        return group;
    }
    static void LayOut(GUILayoutGroup* group, float width, float height)
    {
        group->CalcWidth();
        group->SetHorizontal(0.0f, width);
        group->CalcHeight();
        group->SetVertical(0.0f, height);
    }
};

// The run's sums: two fixed entries with facing margins 4 and 6 and spacing 2; extra room over
// weights 1 and 2; a flexible space of weight 10000 beside a stretching button; placements of
// 10.5 and 11.5 rounded to the even neighbour.
TEST_F(GUILayoutModelTest, AHorizontalRunSumsItsChildrenSharesExtraRoomByWeightAndRoundsHalfToEven)
{
    GUIStyle* plain = Margined(0, 0);
    {
        GUILayoutEntry* a = Fixed(50, 10, Margined(0, 4));
        GUILayoutEntry* b = Fixed(30, 10, Margined(6, 0));
        GUILayoutGroup* row = Run(false, {a, b});
        row->ApplyOptions(GUILayout::Options({GUILayoutOption::Create(GUILayoutOption::spacing, cv::BoxValue<int32_t>(2))}));
        row->CalcWidth();
        EXPECT_EQ(row->childMinWidth, 88.0f);   // 50 + 30 + one spacing + the larger facing margin
        EXPECT_EQ(row->childMaxWidth, 88.0f);
        row->SetHorizontal(0, 88);
        EXPECT_EQ(a->rect.x, 0.0f);
        EXPECT_EQ(b->rect.x, 58.0f);   // 50 + the gap 6 + spacing 2
    }
    struct Case
    {
        const char* what;
        float width0, width1;
        int32_t weight0, weight1;
        float room;
        float want0, want1;
    };
    const Case cases[] = {
        {"weights 1 and 2 over 30 extra", 20, 40, 1, 2, 90, 30, 60},
        {"a flexible space beside a button", 0, 20, 10000, 1, 20 + 10001, 10000, 21},
        {"nothing stretches", 20, 40, 0, 0, 90, 20, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GUILayoutEntry* first = Fixed(c.width0, 10, plain, c.weight0);
        GUILayoutEntry* second = Fixed(c.width1, 10, plain, c.weight1);
        GUILayoutGroup* row = Run(false, {first, second});
        LayOut(row, c.room, 10);
        EXPECT_EQ(first->rect.width, c.want0);
        EXPECT_EQ(second->rect.width, c.want1);
        EXPECT_EQ(second->rect.x, c.want0);
    }
    for (const auto& [lead, at] : {std::pair{10.5f, 10.0f}, {11.5f, 12.0f}, {12.5f, 12.0f}})
    {
        GUILayoutEntry* space = GUILayoutEntry::Create(lead, lead, 0, 0, GUILayoutUtility::get_spaceStyle());
        GUILayoutEntry* placed = Fixed(5, 5, plain);
        LayOut(Run(false, {space, placed}), 100, 10);
        EXPECT_EQ(placed->rect.x, at) << lead;
        EXPECT_EQ(space->rect.width, at) << "widths are rounded as well";
    }
}

// A vertical run stacks its children with the larger facing margin between them and gives each
// the run's width less its own margins, within its limits unless it stretches.
TEST_F(GUILayoutModelTest, AVerticalRunStacksWithCollapsedMarginsAndFitsEachChildToItsWidth)
{
    GUILayoutEntry* top = Fixed(40, 10, Margined(2, 2, 0, 3));
    GUILayoutEntry* wide = Fixed(20, 10, Margined(5, 1, 8, 0), 1);
    GUILayoutEntry* last = Fixed(30, 12, Margined(0, 0, 0, 0));
    GUILayoutGroup* column = Run(true, {top, wide, last});
    LayOut(column, 100, 200);
    EXPECT_EQ(column->childMinHeight, 10.0f + 8 + 10 + 0 + 12);
    EXPECT_EQ(top->rect, Rectf(2, 0, 40, 10));          // the run's own margin is the smallest outer one (0)
    EXPECT_EQ(wide->rect, Rectf(5, 18, 94, 10));        // stretches: 100 less its margins 5 and 1
    EXPECT_EQ(last->rect, Rectf(0, 28, 30, 12));        // clamped to its fixed width
    EXPECT_EQ(column->marginLeft, 0);
}

// A group without a style takes its children's outer margins as its own margin unless an option of
// the other axis was given, which keeps them inside as padding.
TEST_F(GUILayoutModelTest, AStylelessGroupTakesOverOuterMarginsUnlessTheOtherAxisWasGivenAnOption)
{
    struct Case
    {
        const char* what;
        GUILayoutOption* option;
        int32_t marginLeft;
        float minWidth;
    };
    const Case cases[] = {
        {"no option", nullptr, 7, 20},
        {"a width option", GUILayout::MinWidth(1), 7, 20},
        {"a height option", GUILayout::Height(30), 0, 20 + 7 + 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GUILayoutGroup* group = Run(true, {Fixed(20, 10, Margined(7, 3))});
        if (c.option != nullptr)
            group->ApplyOptions(GUILayout::Options({c.option}));
        group->CalcWidth();
        EXPECT_EQ(group->marginLeft, c.marginLeft);
        EXPECT_EQ(group->minWidth, c.minWidth);
    }
}

// Options set sizes and weights in order and keep the maximum at least the minimum; a group reads
// its spacing from kind 13 and marks the crosswise flags; a wrong boxed type names both types.
TEST_F(GUILayoutModelTest, OptionsSetLimitsAndWeightsAndAWrongBoxedTypeIsACastError)
{
    struct Case
    {
        const char* what;
        cv::ScannedVector<GUILayoutOption*> options;
        float minWidth, maxWidth, minHeight, maxHeight;
        int32_t stretchWidth, stretchHeight;
    };
    const std::vector<Case> cases = {
        {"fixed width", {GUILayout::Width(40)}, 40, 40, 5, 6, 0, 1},
        {"fixed height", {GUILayout::Height(9)}, 1, 2, 9, 9, 1, 0},
        {"min width above the max", {GUILayout::MinWidth(30)}, 30, 30, 5, 6, 1, 1},
        {"max width below the min", {GUILayout::MaxWidth(0.5f)}, 0.5f, 0.5f, 5, 6, 0, 1},
        {"min height", {GUILayout::MinHeight(20)}, 1, 2, 20, 20, 1, 1},
        {"max height", {GUILayoutOption::Create(5, cv::BoxValue<float>(3))}, 1, 2, 3, 3, 1, 0},
        {"stretch weights", {GUILayout::ExpandWidth(false), GUILayoutOption::Create(7, cv::BoxValue<int32_t>(4))}, 1, 2, 5, 6, 0, 4},
        {"ignored kinds", {GUILayoutOption::Create(9, nullptr), GUILayoutOption::Create(40, nullptr)}, 1, 2, 5, 6, 1, 1},
    };
    GUIStyle* stretching = GUIStyle::Create();
    stretching->set_stretchHeight(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GUILayoutOptions* options = GUILayoutOptions::New(static_cast<int32_t>(c.options.size()));
        for (size_t i = 0; i < c.options.size(); ++i)
            options->Elements()[i] = c.options[i];
        GUILayoutEntry* entry = GUILayoutEntry::Create(1, 2, 5, 6, stretching, options);
        EXPECT_EQ(entry->minWidth, c.minWidth);
        EXPECT_EQ(entry->maxWidth, c.maxWidth);
        EXPECT_EQ(entry->minHeight, c.minHeight);
        EXPECT_EQ(entry->maxHeight, c.maxHeight);
        EXPECT_EQ(entry->stretchWidth, c.stretchWidth);
        EXPECT_EQ(entry->stretchHeight, c.stretchHeight);
    }

    GUILayoutGroup* group = GUILayoutGroup::Create();
    group->ApplyOptions(GUILayout::Options({GUILayout::Width(10), GUILayoutOption::Create(13, cv::BoxValue<int32_t>(3))}));
    EXPECT_TRUE(group->userSpecifiedHeightFlag);
    EXPECT_FALSE(group->userSpecifiedWidthFlag);
    EXPECT_EQ(group->spacing, 3.0f);

    EXPECT_MANAGED_THROW(GUILayoutEntry::Create(0, 0, 0, 0, stretching,
                                                GUILayout::Options({GUILayoutOption::Create(0, cv::BoxValue<int32_t>(3))})),
                         System::InvalidCastException, "Specified cast is not valid. (System.Int32 to System.Single)");
    EXPECT_MANAGED_THROW(group->ApplyOptions(GUILayout::Options({GUILayoutOption::Create(13, cv::BoxValue<float>(3))})),
                         System::InvalidCastException, "Specified cast is not valid. (System.Single to System.Int32)");
    EXPECT_MANAGED_THROW(GUILayoutEntry::Create(0, 0, 0, 0, nullptr, nullptr), System::NullReferenceException,
                         "Object reference not set to an instance of an object");
}

// A scroll group reports at most 32 to its parent (or its own option) and lays its content out at
// the content's size, with a horizontal scrollbar when the slot is narrower.
TEST_F(GUILayoutModelTest, AScrollGroupReportsASmallMinimumAndLaysItsContentOutAtItsOwnSize)
{
    struct Case
    {
        const char* what;
        float slot;
        GUILayoutOption* option;
        float reportedMin;
        bool scrollbar;
        float client;
    };
    const Case cases[] = {
        {"content wider than the slot", 300, nullptr, 32, true, 500},
        {"a width option is reported", 300, GUILayout::MinWidth(120), 120, true, 500},
        {"room enough", 600, nullptr, 32, false, 600},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GUIScrollGroup* scroll = GUIScrollGroup::Create();
        scroll->Add(Fixed(500, 20, Margined(0, 0)));
        if (c.option != nullptr)
            scroll->ApplyOptions(GUILayout::Options({c.option}));
        scroll->CalcWidth();
        EXPECT_EQ(scroll->minWidth, c.reportedMin);
        EXPECT_EQ(scroll->calcMinWidth, 500.0f);
        scroll->SetHorizontal(0, c.slot);
        EXPECT_EQ(scroll->needsHorizontalScrollbar, c.scrollbar);
        EXPECT_EQ(scroll->clientWidth, c.client);
        EXPECT_EQ(scroll->rect.width, c.slot);
    }
}

// A word-wrapped entry is measured in the width pass and again, at the width it was placed at, in
// the height pass, unless its options fixed the height; a content request in a word-wrapping style
// records one.
TEST_F(GUILayoutModelTest, AWordWrappedEntryTakesItsHeightAtThePlacedWidthUnlessAnOptionFixedIt)
{
    GUIStyle* wrapping = GUIStyle::Create();
    wrapping->set_wordWrap(true);
    wrapping->SetPadding(3, 3, 5, 7);
    GUIContent* content = GUIContent::Temp(CV_LIT(u"some words to wrap"));
    for (const auto& [option, height] :
         {std::pair<GUILayoutOption*, float>{nullptr, -1}, {GUILayout::Height(30), 30}, {GUILayout::MinHeight(25), 25}})
    {
        GUIWordWrapSizer* sizer =
            GUIWordWrapSizer::Create(wrapping, content, option != nullptr ? GUILayout::Options({option}) : nullptr);
        EXPECT_NE(sizer->content, content) << "a copy";
        EXPECT_TRUE(sizer->content->m_Text == content->m_Text);
        sizer->CalcWidth();
        const Vector2f widths = wrapping->CalcMinMaxWidth(content);
        EXPECT_EQ(sizer->minWidth, widths.x);
        EXPECT_EQ(sizer->maxWidth, widths.y);
        sizer->SetHorizontal(0, 40);
        sizer->CalcHeight();
        const float expected = height >= 0 ? height : wrapping->CalcHeight(content, 40);
        EXPECT_EQ(sizer->minHeight, expected);
        EXPECT_GT(sizer->minHeight, 0.0f);
    }

    AddScript<Laid>(*MakeGameObject("Laid"));
    bool recorded = false;
    Laid::s_Code = [&](int32_t type) {
        GUILayoutUtility::GetRect(content, wrapping);
        if (type == 7)
            recorded = (*GUILayoutUtility::s_Selected->topLevel->entries)[0]->GetClass() == GUIWordWrapSizer::StaticClass();
    };
    GetGUIManagerIfExists()->Repaint(0);
    EXPECT_TRUE(recorded);
}

// A group laid out on its own keeps to the limits it had before the pass: none gives it no width.
TEST_F(GUILayoutModelTest, ASingleGroupIsPlacedWithinTheLimitsItHadBeforeThePass)
{
    for (const auto& [option, width] : {std::pair<GUILayoutOption*, float>{nullptr, 0}, {GUILayout::Width(200), 200}})
    {
        GUILayoutGroup* group = Run(true, {Fixed(80, 10, Margined(0, 0))});
        if (option != nullptr)
            group->ApplyOptions(GUILayout::Options({option}));
        GUILayoutUtility::LayoutSingleGroup(group);
        EXPECT_EQ(group->rect.width, width);
    }
}

// A script's requests are recorded in the layout event and answered in the repaint; the replay's
// failures are raised where the script asks, and logged with their texts.
TEST_F(GUILayoutModelTest, AReplayThatAsksForMoreOrOtherThanWasRecordedRaisesWithItsMessage)
{
    AddScript<Laid>(*MakeGameObject("Laid"));
    GUIManager& manager = *GetGUIManagerIfExists();
    struct Case
    {
        const char* what;
        std::function<void(int32_t)> code;
        const char* logged;
    };
    const Case cases[] = {
        {"a fourth request after three recorded",
         [](int32_t type) {
             for (int32_t i = 0; i < (type == 8 ? 3 : 4); ++i)
                 GUILayoutUtility::GetRect(10, 10);
         },
         "ArgumentException: Getting control 3's position in a group with only 3 controls when doing 7\nAborting"},
        {"a group where an entry was recorded",
         [](int32_t type) {
             if (type == 8)
                 GUILayoutUtility::GetRect(10, 10);
             else
                 GUILayout::BeginHorizontal();
         },
         "ArgumentException: GUILayout: Mismatched LayoutGroup.Repaint"},
        {"a scroll view where a plain group was recorded",
         [](int32_t type) {
             if (type == 8)
             {
                 GUILayout::BeginVertical();
                 GUILayout::EndVertical();
             }
             else
                 GUILayout::BeginScrollView(Vector2f(0, 0));
         },
         "InvalidCastException: Specified cast is not valid. (VexraEngine.GUILayoutGroup to VexraEngine.GUIScrollGroup)"},
        {"an end without its begin",
         [](int32_t) {
             GUILayout::EndHorizontal();
             GUILayoutUtility::GetRect(10, 10);
         },
         "NullReferenceException: Object reference not set to an instance of an object"},
        {"two ends without begins", [](int32_t) { GUILayout::EndHorizontal(); GUILayout::EndVertical(); },
         "InvalidOperationException: Stack empty."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Laid::s_Code = c.code;
        LogCapture log;
        manager.Repaint(0);
        EXPECT_TRUE(log.Contains(c.logged)) << log.Console();

        // The next pass starts from a clean record.
        Rectf placed;
        Laid::s_Code = [&](int32_t type) {
            GUILayout::Space(10);
            const Rectf rect = GUILayoutUtility::GetRect(30, 12, GUILayoutUtility::get_spaceStyle());
            if (type == 7)
                placed = rect;
        };
        LogCapture clean;
        manager.Repaint(0);
        EXPECT_EQ(clean.Count(), 0u) << clean.Console();
        EXPECT_EQ(placed, Rectf(0, 10, 30, 12));
    }
}

// Space(10) in a vertical run is 10 high, 0 wide and does not stretch; a flexible space takes the
// room a stretching button leaves, 10000 parts to its 1; content requests outside a pass refuse.
TEST_F(GUILayoutModelTest, SpacesAreEntriesOfTheSpaceStyleAlongTheRunsAxis)
{
    AddScript<Laid>(*MakeGameObject("Laid"));
    GUIManager& manager = *GetGUIManagerIfExists();
    GUILayoutEntry* space = nullptr;
    Rectf button, after;
    GUIStyle* stretching = GUIStyle::Create();
    Laid::s_Code = [&](int32_t type) {
        GUILayout::Space(10);
        GUILayout::BeginHorizontal(GUILayout::Options({GUILayout::Width(20 + 10001)}));
        GUILayout::FlexibleSpace();
        const Rectf b = GUILayoutUtility::GetRect(20, 8, stretching);
        GUILayout::EndHorizontal();
        const Rectf a = GUILayoutUtility::GetRect(5, 5, GUILayoutUtility::get_spaceStyle());
        if (type == 7)
        {
            button = b;
            after = a;
            space = (*GUILayoutUtility::s_Selected->topLevel->entries)[0];
        }
    };
    LogCapture log;
    manager.Repaint(0);
    EXPECT_EQ(log.Count(), 0u) << log.Console();
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->rect.width, 0.0f);
    EXPECT_EQ(space->rect.height, 10.0f);
    EXPECT_EQ(space->stretchHeight, 0);
    EXPECT_EQ(button, Rectf(10000, 10, 21, 8));
    EXPECT_EQ(after, Rectf(0, 18, 5, 5));
    EXPECT_MANAGED_THROW(GUILayout::Space(1), System::ArgumentException, "You can only call GUI functions from inside OnGUI.");
}
// A password field is measured by its mask characters in the field's style and gives the password
// back unchanged when nothing was typed.
TEST_F(GUILayoutModelTest, APasswordFieldIsMeasuredByItsMaskCharacters)
{
    AddScript<Laid>(*MakeGameObject("Laid"));
    GUIStyle* field = GUIStyle::Create();
    field->SetPadding(2, 3, 4, 5);
    field->set_stretchWidth(false);
    cv::Str shown;
    GUILayoutEntry* entry = nullptr;
    Laid::s_Code = [&](int32_t type) {
        const cv::Str password = GUILayout::PasswordField(CV_LIT(u"secret"), u'*', -1, field);
        if (type == 7)
        {
            shown = password;
            entry = (*GUILayoutUtility::s_Selected->topLevel->entries)[0];
        }
    };
    LogCapture log;
    GetGUIManagerIfExists()->Repaint(0);
    EXPECT_EQ(log.Count(), 0u) << log.Console();
    EXPECT_TRUE(shown == cv::Str("secret"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_Style, field);
    const Vector2f masked = field->CalcSize(GUIContent::Temp(CV_LIT(u"******")));
    EXPECT_EQ(entry->rect.width, masked.x);
    EXPECT_EQ(entry->rect.height, masked.y);
}

// A layout window takes the size of its record: its options' limits, its style's padding around
// its entries (the first entry offset by the padding), with or without options.
TEST_F(GUILayoutModelTest, ALayoutWindowIsSizedByItsRecordAndPadsItsEntriesByItsStyle)
{
    using GUILayoutScripts::LaidWindow;
    AddScript<Laid>(*MakeGameObject("Laid"));
    LaidWindow* window = AddScript<LaidWindow>(*MakeGameObject("Window"));
    GUIStyle* frame = GUIStyle::Create();
    frame->SetPadding(5, 7, 9, 11);
    GUIStyle* plain = Margined(0, 0);
    struct Case
    {
        const char* what;
        bool withOptions;
        Rectf wantWindow;
    };
    const Case cases[] = {
        {"a minimum width wider than its entry", true, Rectf(10, 20, 100, 30)},
        {"no options: the entry and the padding", false, Rectf(10, 20, 52, 30)},
    };
    for (const Case& c : cases)
    {
        Rectf shown(10, 20, 0, 0), entry;   // the script keeps the rectangle the window gives back
        const int32_t id = c.withOptions ? 3 : 4;
        Laid::s_Code = [&](int32_t) {
            shown = GUILayout::Window(id, shown, cv::Bind<&LaidWindow::DoWindow>(window),
                                      CV_LIT(u"W"), frame,
                                      c.withOptions ? GUILayout::Options({GUILayout::MinWidth(100)}) : nullptr);
        };
        LaidWindow::s_Code = [&](int32_t) { entry = GUILayoutUtility::GetRect(40, 10, plain); };
        LogCapture log;
        GetGUIManagerIfExists()->Repaint(0);
        GetGUIManagerIfExists()->Repaint(0);
        EXPECT_EQ(log.Count(), 0u) << c.what << log.Console();
        EXPECT_EQ(shown, c.wantWindow) << c.what;
        EXPECT_EQ(entry, Rectf(5, 9, 40, 10)) << c.what;
    }
}

// A window's record is laid out from the window's rectangle: its width within what the record
// allows, its height within what it needs, its entries placed in the window's own space inside the
// style's padding; the window takes the record's size where it stands.
TEST_F(GUILayoutModelTest, AWindowsRecordIsLaidOutFromTheWindowsRectangle)
{
    using GUILayoutScripts::LaidWindow;
    Laid* owner = AddScript<Laid>(*MakeGameObject("Laid"));
    LaidWindow* window = AddScript<LaidWindow>(*MakeGameObject("Window"));
    GUIStyle* frame = GUIStyle::Create();
    frame->SetPadding(5, 7, 9, 11);
    GUIStyle* wide = GUIStyle::Create();
    wide->set_stretchWidth(true);
    constexpr int32_t kWindow = 21;
    bool laid = false, isWindow = false;
    int32_t entries = 0;
    Rectf before, recordRect, entryRect, after;
    Laid::s_Code = [&](int32_t type) {
        GUI::Window(kWindow, Rectf(10, 20, 120, 60), cv::Bind<&LaidWindow::DoWindow>(window), CV_LIT(u"W"));
        if (type != 8 || laid)
            return;
        laid = true;
        before = GUILayoutUtility::GetWindowRect(kWindow);
        // The window's own record, begun and laid out as the window's function is.
        GUILayoutUtility::SelectIDList(kWindow, true);
        GUILayoutUtility::BeginWindow(kWindow, frame, nullptr);
        GUILayoutUtility::DoGetRect(40, 1000, 10, 10, wide, nullptr);
        GUILayoutUtility::Layout();
        const GUILayoutGroup* record = GUILayoutUtility::s_Selected->topLevel;
        isWindow = record->isWindow;
        recordRect = record->rect;
        entries = record->entries->get_Count();
        if (entries > 0)
            entryRect = (*record->entries)[0]->rect;
        after = GUILayoutUtility::GetWindowRect(kWindow);
        GUILayoutUtility::SelectIDList(owner->GetInstanceID(), false);
    };
    LogCapture log;
    GetGUIManagerIfExists()->Repaint(0);
    EXPECT_EQ(log.Count(), 0u) << log.Console();
    ASSERT_TRUE(laid);
    EXPECT_TRUE(isWindow);
    EXPECT_EQ(before, Rectf(10, 20, 120, 60));
    EXPECT_EQ(recordRect, Rectf(0, 0, 120, 30));
    ASSERT_EQ(entries, 1);
    EXPECT_EQ(entryRect, Rectf(5, 9, 108, 10));
    EXPECT_EQ(after, Rectf(10, 20, 120, 30));
}

// A layout grid asks for its columns of its largest content and the rows its contents fill, with
// the style's margins between cells.
TEST_F(GUILayoutModelTest, ALayoutSelectionGridAsksForItsRowsAndColumnsOfItsLargestContent)
{
    AddScript<Laid>(*MakeGameObject("Laid"));
    GUIStyle* cell = Margined(2, 3, 4, 1);
    cell->SetPadding(10, 10, 5, 5);
    auto* contents = cv::Array<GUIContent*>::New(5);
    for (int32_t i = 0; i < 5; ++i)
    {
        (*contents)[i] = cv::New<GUIContent>();
        (*contents)[i]->set_text(cv::Str(i == 3 ? "wide one" : "a"));
    }
    struct Case
    {
        int32_t xCount, columns, rows;
    };
    const Case cases[] = {{2, 2, 3}, {3, 3, 2}, {8, 5, 1}, {1, 1, 5}};
    for (const Case& c : cases)
    {
        Rectf grid;
        Laid::s_Code = [&](int32_t type) {
            const int32_t chosen = GUILayout::SelectionGrid(1, contents, c.xCount, cell);
            EXPECT_EQ(chosen, 1);
            if (type == 7)
                grid = (*GUILayoutUtility::s_Selected->topLevel->entries)[0]->rect;
        };
        LogCapture log;
        GetGUIManagerIfExists()->Repaint(0);
        EXPECT_EQ(log.Count(), 0u) << log.Console();
        float cellWidth = 0, cellHeight = 0;
        for (int32_t i = 0; i < 5; ++i)
        {
            const Vector2f size = cell->CalcSize((*contents)[i]);
            cellWidth = std::max(cellWidth, size.x);
            cellHeight = std::max(cellHeight, size.y);
        }
        // Facing margins 3 and 2 collapse to 3 between columns, 4 and 1 to 4 between rows.
        EXPECT_EQ(grid.width, c.columns * cellWidth + (c.columns - 1) * 3.0f) << c.xCount;
        EXPECT_EQ(grid.height, c.rows * cellHeight + (c.rows - 1) * 4.0f) << c.xCount;
    }
}
}  // namespace GUILayoutTesting
