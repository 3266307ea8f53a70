// The kit's classes that need no engine, on the managed runtime alone: the callback entries, the
// button's state and click list with and without a press hook, the label's text, printed size and
// ticker rule with and without an offset provider; the widget's alpha, size, pivot and rectangle,
// the root's reference size, the button's colour states, the atlas's variant materials and the
// sprite's geometry; the camera's touch dispatch over a recording hit test.
#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Scanned.h"
#include "Kits/NGUI/Tests/FixedGlyphs.h"
#include "Kits/NGUI/Tests/KitRuntime.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UICamera.h"
#include "Kits/NGUI/UIDrawCall.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIRoot.h"
#include "Kits/NGUI/UISprite.h"

namespace
{
// Drives the kit's widgets, labels, panels and camera as plain managed objects and compares their
// state, geometry and event order with literal values. A typical test builds objects with cv::New,
// sets properties, makes the call a frame or a touch would make, and reads the result. The kit
// reaches the outside through static hooks; fixtures, a guard struct or the tests themselves
// install them and take them away, since a hook left behind would act in later tests. Several
// hooks write to function-static logs, which keep their entries between tests and are therefore
// cleared before use.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}
// Ignores the message and logs only that an error was reported, so "error" stands in the call log
// at the moment the run handled it.
void ReportError(cv::Str) { Calls().push_back("error"); }

// Common ground for the tests: a started runtime, an empty call log and an error sink that writes
// to that log.
class KitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartKitTestRuntime();
        Calls().clear();
        NGUI::EventDelegate::SetErrorSink(&ReportError);
    }
    // Runs even when an ASSERT leaves a test early, so the error sink, press hook and offset
    // provider cannot reach the next test. Tests that install other hooks have to take those away
    // themselves.
    void TearDown() override
    {
        NGUI::EventDelegate::SetErrorSink(nullptr);
        NGUI::UIButton::SetPressHook(nullptr);
        NGUI::UILabel::SetFontSizeOffsetProvider(nullptr);
    }
    // Makes a callback that logs the given word. It keeps the pointer and not a copy, so pass a
    // string literal or something that lives as long as the callback.
    static cv::Delegate<void()>* Note(const char* what)
    {
        return cv::Delegate<void()>::FromLambda([what] { Calls().push_back(what); });
    }
};

TEST_F(KitTest, CallbackEntriesAddUnlessEqualRunInOrderDropOneShotsAndSurviveARaisingOne)
{
    auto* list = cv::New<cv::List<NGUI::EventDelegate*>>();
    cv::Delegate<void()>* a = Note("a");
    NGUI::EventDelegate* first = NGUI::EventDelegate::Add(list, a);
    // The second Add asks for a one-shot entry, yet it returns the entry already there and leaves
    // that entry's flag alone, as the next check shows.
    EXPECT_EQ(NGUI::EventDelegate::Add(list, a, true), first) << "an equal callback is not added again";
    EXPECT_FALSE(first->oneShot);
    NGUI::EventDelegate::Add(list, cv::Delegate<void()>::FromLambda([] {
                                 Calls().push_back("raises");
                                 cv::ThrowByName("System", "InvalidOperationException", "broken");
                             }));
    NGUI::EventDelegate::Add(list, Note("once"), true);
    NGUI::EventDelegate::Add(list, Note("b"));
    EXPECT_EQ(NGUI::EventDelegate::Add(list, nullptr), nullptr);
    // Six calls to Add leave four entries: the repeated callback and the null one add nothing.
    ASSERT_EQ(list->get_Count(), 4);

    NGUI::EventDelegate::Execute(list);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a", "raises", "error", "once", "b"}));
    EXPECT_EQ(list->get_Count(), 3) << "the one-shot entry left";
    Calls().clear();
    NGUI::EventDelegate::Execute(list);
    // The one-shot entry is gone, while the raising entry was added without the flag; it stays,
    // raises again and is reported again.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a", "raises", "error", "b"}));
    EXPECT_TRUE(NGUI::EventDelegate::Remove(list, a));
    EXPECT_FALSE(NGUI::EventDelegate::Remove(list, a));
}

// Log of the press hook, kept apart from Calls. The fixture does not clear it, so a test that
// reads it must clear it first.
std::vector<std::string>& Presses()
{
    static std::vector<std::string> presses;
    return presses;
}
// Stands in for the game's press hook. It logs the direction but does not touch the button, so a
// colour or state change seen while it is installed comes from the kit.
void RecordPress(NGUI::UIButton*, bool pressed) { Presses().push_back(pressed ? "down" : "up"); }

TEST_F(KitTest, AButtonClicksWhenEnabledWithItselfAsCurrentAndPressesReachTheHook)
{
    auto* button = cv::New<NGUI::UIButton>();
    NGUI::UIButton* seen = nullptr;
    // The callback writes to a local by reference, which is fine because the clicks happen while
    // this test is running. It records what UIButton::current holds during the click; afterwards
    // it must be null again.
    NGUI::EventDelegate::Add(button->onClick, cv::Delegate<void()>::FromLambda([&seen] { seen = NGUI::UIButton::current; }));
    // No hook: a press changes the state only.
    button->OnPress(true);
    EXPECT_EQ(button->state, NGUI::UIButton::kPressed);
    button->OnPress(false);
    button->OnClick();
    EXPECT_EQ(seen, button);
    EXPECT_EQ(NGUI::UIButton::current, nullptr);
    // With -2 or -3 as the current touch, a click must not reach the list. The variable seen is
    // reset before each click so that an earlier success cannot hide a failure.
    for (const int32_t secondary : {-2, -3})
    {
        seen = nullptr;
        NGUI::UICamera::currentTouchID = secondary;
        button->OnClick();
        EXPECT_EQ(seen, nullptr) << "touch " << secondary;
    }
    // The current touch is a static. If it stayed at -3, the click on the disabled button below
    // would be dropped for the wrong reason, and later tests would inherit the value.
    NGUI::UICamera::currentTouchID = NGUI::UICamera::kNoTouch;

    Presses().clear();
    NGUI::UIButton::SetPressHook(&RecordPress);
    button->OnPress(true);
    button->OnPress(false);
    seen = nullptr;
    // The hook has logged one down and one up by now. The press and click that follow must add
    // nothing to either record.
    button->set_isEnabled(false);
    button->OnPress(true);
    button->OnClick();
    EXPECT_EQ(Presses(), (std::vector<std::string>{"down", "up"})) << "a disabled button ignores the touch";
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(button->state, NGUI::UIButton::kDisabled);
}

int32_t PlusTwo() { return 2; }

TEST_F(KitTest, ALabelRebuildsOnlyForANewTextAndPrintsWithTheProvidersOffset)
{
    auto* label = cv::New<NGUI::UILabel>();
    label->mFontSize = 20;
    EXPECT_EQ(label->GetPrintedFontSize(), 20) << "no provider";
    NGUI::UILabel::SetFontSizeOffsetProvider(&PlusTwo);
    // The provider's 2 is added on reading, 20 + 2 = 22, and is not stored in mFontSize.
    EXPECT_EQ(label->GetPrintedFontSize(), 22);
    EXPECT_EQ(label->mFontSize, 20) << "the label's own size leaves the offset out";

    label->set_text(cv::Str("Hello"));
    label->set_text(cv::Str("Hello"));
    EXPECT_EQ(label->changeCount, 1) << "the same text twice rebuilds nothing";
    // The empty text replaces "Hello" and makes the second change. The null after it equals the
    // text already held, so the count stays at 2.
    label->set_text(cv::Str(""));
    label->set_text(nullptr);
    EXPECT_EQ(label->changeCount, 2) << "null and empty are the same empty text";
}

TEST_F(KitTest, TheTickerScrollsOnlyATooWideTextOfALeftOrCentrePivot)
{
    auto* label = cv::New<NGUI::UILabel>();
    label->overflowMethod = NGUI::UILabel::kTicker;
    label->mWidth = 100;
    // Pivots count 0 to 8 in rows of three from the top left, so 3 is middle left, 4 the centre
    // and 5 middle right. The printed width must exceed the label's 100: at exactly 100 the ticker
    // does not apply.
    const struct
    {
        int32_t pivot, printed;
        bool ticker;
    } cases[] = {{3, 150, true}, {4, 150, true}, {5, 150, false}, {0, 150, false}, {1, 150, false},
                 {7, 150, false}, {3, 100, false}, {4, 60, false}};
    for (const auto& c : cases)
    {
        label->mPivot = c.pivot;
        EXPECT_EQ(label->TickerApplies(c.printed), c.ticker) << c.pivot << " " << c.printed;
    }
    label->overflowMethod = NGUI::UILabel::kClampContent;
    label->mPivot = 3;
    EXPECT_FALSE(label->TickerApplies(500)) << "only the ticker overflow";
}
// A ticker label hands each new text (before it is marked changed) and its start to the game's
// hooks; the same text again, another overflow or no hooks reach nothing.
std::vector<std::string> s_TickerCalls;
// The hooks below are lambdas without captures, so the label under test has to reach them through
// a static.
NGUI::UILabel* s_TickerLabel = nullptr;
TEST_F(KitTest, ATickerLabelHandsNewTextsAndItsStartToTheGamesHooks)
{
    // The table is handed over by address and used by later calls, so it needs static storage.
    static constexpr NGUI::UILabel::TickerHooks kHooks = {
        [](VexraEngine::Transform* transform, cv::Str text) {
            // The change count is written down inside the hook. If the label were marked changed
            // first, the logged number would be one above the value taken before the call, and the
            // comparison would fail.
            s_TickerCalls.push_back(std::string("apply ") + (text == "a long text" ? "a long text" : "another text") + (transform == nullptr ? " (no object)" : "") + " change " +
                                    std::to_string(s_TickerLabel->changeCount));
        },
        [](NGUI::UILabel* label) { s_TickerCalls.push_back(label == s_TickerLabel ? "setup" : "setup of another"); },
    };
    auto* label = cv::New<NGUI::UILabel>();
    s_TickerLabel = label;
    s_TickerCalls.clear();
    label->overflowMethod = NGUI::UILabel::kTicker;
    label->set_text(cv::Str("unhooked"));
    label->Start();
    EXPECT_TRUE(s_TickerCalls.empty()) << "no hooks: a plain label";

    NGUI::UILabel::SetTickerHooks(&kHooks);
    const int32_t before = label->changeCount;
    // Of the three texts set with the hooks installed, the first is handed over, the second is a
    // repeat, and the third comes after the overflow mode has changed. Two of them are new, hence
    // a change count of before + 2 but a single "apply".
    label->set_text(cv::Str("a long text"));
    label->set_text(cv::Str("a long text"));
    label->Start();
    label->overflowMethod = NGUI::UILabel::kClampContent;
    label->set_text(cv::Str("clamped"));
    label->Start();
    NGUI::UILabel::SetTickerHooks(nullptr);
    EXPECT_EQ(s_TickerCalls, (std::vector<std::string>{"apply a long text (no object) change " + std::to_string(before),
                                                       "setup"}));
    EXPECT_EQ(label->changeCount, before + 2) << "marked changed after the hook, for both new texts";
}

TEST_F(KitTest, AlphaIsClampedAsStoredAndAWidgetKeepsItInItsColour)
{
    auto* rect = cv::New<NGUI::UIRect>();
    auto* widget = cv::New<NGUI::UIWidget>();
    // The NaN row matters because NaN fails both range comparisons, so a clamp has to handle it on
    // purpose. EXPECT_EQ would fail if a NaN were stored, as NaN is not equal to itself.
    const struct
    {
        float given, stored;
    } cases[] = {{0.25f, 0.25f}, {-1.0f, 0.0f}, {2.0f, 1.0f}, {std::nanf(""), 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        // The same widget is set and read through its base type, which shows that the widget's own
        // alpha, the one in its colour, is used there as well.
        NGUI::UIRect* asRect = widget;
        rect->set_alpha(c.given);
        asRect->set_alpha(c.given);
        EXPECT_EQ(rect->get_alpha(), c.stored) << c.given;
        EXPECT_EQ(asRect->get_alpha(), c.stored) << "through the base: " << c.given;
        EXPECT_EQ(widget->get_color().a, c.stored);
    }
}

TEST_F(KitTest, AWidgetCountsOnlyRealChangesKeepsItsLeastSizeAndRefusesAnUnknownPivot)
{
    auto* widget = cv::New<NGUI::UIWidget>();
    // These four calls repeat the values a new widget starts with, so they also pin the defaults:
    // 100 x 100, depth 0, centre pivot, white.
    widget->SetDimensions(100, 100);
    widget->set_depth(0);
    widget->set_pivot(NGUI::UIWidget::kCenter);
    widget->set_color(ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(widget->changeCount, 0) << "nothing changed";
    // Both sides are below the least size and are raised to it. This counts as one change and the
    // new depth as the second; pivots 9 and -1 lie outside 0 to 8 and add none.
    widget->SetDimensions(-5, 1);
    EXPECT_EQ(widget->get_width(), NGUI::UIWidget::kMinSize);
    EXPECT_EQ(widget->get_height(), NGUI::UIWidget::kMinSize);
    widget->set_depth(3);
    widget->set_pivot(9);
    widget->set_pivot(-1);
    EXPECT_EQ(widget->get_pivot(), NGUI::UIWidget::kCenter);
    EXPECT_EQ(widget->changeCount, 2);
    widget->MakePixelPerfect();  // no engine object: nothing to place, and no fault
}

TEST_F(KitTest, APivotAnchorsTheWidgetsRectangle)
{
    auto* widget = cv::New<NGUI::UIWidget>();
    widget->SetDimensions(40, 20);
    // Splitting the pivot into row and column gives the numbers for a 40 x 20 widget: left is -20
    // times the column, bottom is -20 plus 10 times the row. Pivot 5 is row 1, column 2: left -40,
    // bottom -10, right 0, top 10.
    const struct
    {
        int32_t pivot;
        float left, bottom, right, top;
    } cases[] = {{0, 0, -20, 40, 0},   {1, -20, -20, 20, 0}, {2, -40, -20, 0, 0},
                 {3, 0, -10, 40, 10},  {4, -20, -10, 20, 10}, {5, -40, -10, 0, 10},
                 {6, 0, 0, 40, 20},    {7, -20, 0, 20, 20},   {8, -40, 0, 0, 20}};
    for (const auto& c : cases)
    {
        widget->set_pivot(c.pivot);
        // The four parts are left, bottom, right and top, not a corner with a width and height.
        const Vector4f r = widget->get_drawingDimensions();
        EXPECT_EQ((std::vector<float>{r.x, r.y, r.z, r.w}), (std::vector<float>{c.left, c.bottom, c.right, c.top}))
            << "pivot " << c.pivot;
    }
}

TEST_F(KitTest, TheRootFitsItsReferenceSizeToTheScreen)
{
    auto* root = cv::New<NGUI::UIRoot>();
    // The heights follow from a reference of 1280 x 800. Fitting the width on 1136 x 640 gives
    // 1280 x 640 / 1136 = 721. With both flags the larger result wins: 1024 x 768 needs 1280 x 768
    // / 1024 = 960, while 2048 x 1024 would need only 640 and so keeps 800. A screen of size 0
    // falls back to 800.
    const struct
    {
        bool fitWidth, fitHeight;
        int32_t screenWidth, screenHeight, activeHeight;
    } cases[] = {{false, true, 1136, 640, 800},  {false, true, 1024, 768, 800}, {true, false, 1136, 640, 721},
                 {true, true, 1024, 768, 960},   {true, true, 2048, 1024, 800}, {true, true, 1280, 800, 800},
                 {true, true, 0, 0, 800}};
    for (const auto& c : cases)
    {
        root->fitWidth = c.fitWidth;
        root->fitHeight = c.fitHeight;
        EXPECT_EQ(root->GetActiveHeight(c.screenWidth, c.screenHeight), c.activeHeight)
            << c.fitWidth << c.fitHeight << " " << c.screenWidth << "x" << c.screenHeight;
    }
    root->fitWidth = false;
    // 800 units over 400 pixels make 2 units a pixel. A height of 0 gives 1 instead of a division
    // by zero.
    EXPECT_FLOAT_EQ(root->GetPixelSizeAdjustment(800, 400), 2.0f);
    EXPECT_FLOAT_EQ(root->GetPixelSizeAdjustment(800, 0), 1.0f);
    // Flexible: a unit is a screen pixel, whatever the content size.
    root->scalingStyle = NGUI::UIRoot::kFlexible;
    EXPECT_EQ(root->GetActiveHeight(1136, 640), 640);
    EXPECT_FLOAT_EQ(root->GetPixelSizeAdjustment(750, 1334), 1.0f);
}

TEST_F(KitTest, AButtonShowsItsStateColoursOnItsTargetUnlessTheGamesHookTakesThePress)
{
    auto* widget = cv::New<NGUI::UIWidget>();
    widget->set_color(ColorRGBAf(1, 0, 0, 1));
    auto* button = cv::New<NGUI::UIButton>();
    button->tweenTarget = widget;
    // Reads the widget's colour anew at each call, so the same lambda serves before and after a
    // change.
    auto colour = [&] {
        const ColorRGBAf c = widget->get_color();
        return std::vector<float>{c.r, c.g, c.b, c.a};
    };
    button->OnPress(true);
    EXPECT_EQ(colour(), (std::vector<float>{183.0f / 255.0f, 163.0f / 255.0f, 123.0f / 255.0f, 1.0f}));
    button->OnPress(false);
    // The button was not told a normal colour. It takes the red from its target, so the target
    // must have its colour before the button is first used.
    EXPECT_EQ(colour(), (std::vector<float>{1, 0, 0, 1})) << "the normal colour is the target's first one";

    Presses().clear();
    NGUI::UIButton::SetPressHook(&RecordPress);
    button->OnPress(true);
    EXPECT_EQ(colour(), (std::vector<float>{1, 0, 0, 1})) << "the hook replaces the kit's pressed tint";
    // With a hook installed, the press changes neither the colour nor the state: the game's hook
    // takes over the feedback.
    EXPECT_EQ(button->state, NGUI::UIButton::kNormal);
    // Feedback goes off between the press and its release, so the release is not logged and "down"
    // stands alone.
    button->pressFeedback = false;
    button->OnPress(false);
    EXPECT_EQ(Presses(), (std::vector<std::string>{"down"})) << "no press behaviour at all without feedback";
    button->set_isEnabled(false);
    EXPECT_EQ(colour(), (std::vector<float>{0.5f, 0.5f, 0.5f, 1.0f}));
    // Enabling the button brings back the colour that was taken from the target, not a default
    // white.
    button->set_isEnabled(true);
    EXPECT_EQ(colour(), (std::vector<float>{1, 0, 0, 1}));
}

// Log of the variants the maker was asked for, in order. Its length tells whether a variant was
// made again or taken from the atlas.
std::vector<int32_t>& MadeVariants()
{
    static std::vector<int32_t> made;
    return made;
}
int s_LiveMaterial;  // the address a live material's wrapper points at
// Gives a new wrapper whose native pointer is set, which is what makes it count as alive. The
// wrappers share one address, so the tests tell materials apart by the wrapper; setting
// m_CachedPtr to null stands for the material's destruction.
VexraEngine::Material* LiveMaterial()
{
    auto* material = cv::New<VexraEngine::Material>();
    material->m_CachedPtr = &s_LiveMaterial;
    return material;
}
// Stands in for the game's material maker: it logs the requested variant and returns a fresh live
// material, so two calls for the same variant can be told apart.
VexraEngine::Material* MakeVariant(VexraEngine::Material*, int32_t variant)
{
    MadeVariants().push_back(variant);
    return LiveMaterial();
}

// Describes a sprite in texels, with one border width for the four sides. The y runs down from the
// top of the texture: on a 32 high texture, y 0 and height 16 cover v from 0.5 to 1.
NGUI::UISpriteData* SpriteData(const char* name, int32_t x, int32_t y, int32_t w, int32_t h, int32_t border)
{
    auto* data = cv::New<NGUI::UISpriteData>();
    data->name = cv::Str(name);
    data->x = x;
    data->y = y;
    data->width = w;
    data->height = h;
    data->borderLeft = data->borderRight = data->borderTop = data->borderBottom = border;
    return data;
}

// Guards the static maker: the constructor empties the log, and the destructor removes the maker
// even if the test returns early.
struct AtlasMaker
{
    AtlasMaker() { MadeVariants().clear(); }
    ~AtlasMaker() { NGUI::UIAtlas::SetVariantMaterialMaker(nullptr); }
};

TEST_F(KitTest, SpritesDrawWithTheAtlasVariantsMadeOnceAndSharedAndAFlagAlwaysRebuilds)
{
    AtlasMaker restore;
    auto* atlas = cv::New<NGUI::UIAtlas>();
    atlas->material = LiveMaterial();
    auto* a = cv::New<NGUI::UISprite>();
    auto* b = cv::New<NGUI::UISprite>();
    EXPECT_EQ(a->get_material(), nullptr) << "no atlas";
    a->set_atlas(atlas);
    b->set_atlas(atlas);
    // The flag is set before a maker exists and stays set, so the same sprite gets its variant as
    // soon as the maker is installed and the material is read again.
    a->SetVariantB(true);
    EXPECT_EQ(a->get_material(), atlas->material) << "no maker installed: the plain material";

    NGUI::UIAtlas::SetVariantMaterialMaker(&MakeVariant);
    b->SetVariantB(true);
    VexraEngine::Material* variantB = a->get_material();
    EXPECT_NE(variantB, atlas->material);
    EXPECT_EQ(b->get_material(), variantB) << "one variant for every sprite of the atlas";
    // With both flags on, A wins over B. The log now holds B, then A: sprite b's request in
    // between reused the first B and added nothing.
    a->SetVariantA(true);
    VexraEngine::Material* variantA = a->get_material();
    EXPECT_NE(variantA, variantB) << "both flags: variant A";
    EXPECT_EQ(MadeVariants(), (std::vector<int32_t>{NGUI::UIAtlas::kVariantB, NGUI::UIAtlas::kVariantA}));

    const int32_t before = b->changeCount;
    // Three settings follow, false, true and true, and each adds one to the count, although the
    // last repeats the value. This differs from depth or text, where an equal value changes
    // nothing.
    b->SetVariantB(false);
    EXPECT_EQ(b->get_material(), atlas->material);
    b->SetVariantB(true);
    b->SetVariantB(true);
    EXPECT_EQ(b->changeCount, before + 3) << "every flag setting marks a rebuild";
    EXPECT_EQ(b->get_material(), variantB);

    // The atlas still holds the wrapper, but its native side is gone, so the cached variant must
    // not be handed out again. The log grows from two entries to three.
    variantB->m_CachedPtr = nullptr;  // destroyed
    EXPECT_NE(b->get_material(), variantB) << "a destroyed variant is made again";
    EXPECT_EQ(MadeVariants().size(), 3u);
}

TEST_F(KitTest, AnAtlasDefersToTheLastOfItsReplacementsAndALoopGivesNothing)
{
    auto* first = cv::New<NGUI::UIAtlas>();
    auto* last = cv::New<NGUI::UIAtlas>();
    first->material = LiveMaterial();
    last->material = LiveMaterial();
    last->spriteList->Add(SpriteData("icon", 0, 0, 8, 8, 0));
    first->replacement = last;
    // The first atlas has a material of its own, yet its replacement's is returned, and the sprite
    // is found there too.
    EXPECT_EQ(first->get_spriteMaterial(), last->material);
    EXPECT_NE(first->GetSprite(cv::Str("icon")), nullptr);
    EXPECT_EQ(first->GetSprite(cv::Str("other")), nullptr);
    EXPECT_EQ(first->GetSprite(nullptr), nullptr);
    // The first atlas now leads to the last and back again. Following the chain has to stop and
    // give null, or these calls would not return.
    last->replacement = first;
    EXPECT_EQ(first->get_spriteMaterial(), nullptr) << "a loop of replacements ends";
    EXPECT_EQ(first->GetSprite(cv::Str("icon")), nullptr);
}

TEST_F(KitTest, ASimpleSpriteIsOneQuadAndASlicedOneKeepsItsBordersOrShrinksThem)
{
    auto* atlas = cv::New<NGUI::UIAtlas>();
    atlas->textureWidth = 64;
    atlas->textureHeight = 32;
    atlas->spriteList->Add(SpriteData("frame", 16, 0, 16, 16, 4));
    auto* sprite = cv::New<NGUI::UISprite>();
    std::vector<NGUI::SpriteQuad> quads;
    sprite->FillGeometry(quads);
    EXPECT_TRUE(quads.empty()) << "no sprite";
    sprite->set_atlas(atlas);
    sprite->set_spriteName(cv::Str("frame"));
    // With this pivot the rectangle starts at (0, 0), so the quad positions below can be read as
    // distances from the lower left corner.
    sprite->set_pivot(NGUI::UIWidget::kBottomLeft);
    sprite->MakePixelPerfect();
    EXPECT_EQ(sprite->get_width(), 16) << "a simple sprite takes its sprite's size";
    sprite->FillGeometry(quads);
    ASSERT_EQ(quads.size(), 1u);
    const auto q = quads[0];
    // The sprite starts at texel 16 of 64 and is 16 wide, so u runs from 0.25 to 0.5. It sits at
    // the top of a 32 high texture, so v runs from 0.5 to 1.
    EXPECT_EQ((std::vector<float>{q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1}),
              (std::vector<float>{0, 0, 16, 16, 0.25f, 0.5f, 0.5f, 1.0f}));

    // The fill amount cuts the simple quad and its texture rectangle from the left, stored clamped.
    struct Fill
    {
        float set, stored;
        size_t quads;
        float x1, u1;
    };
    // Half a fill cuts the 16 wide quad at 8 and its u range at 0.25 + 0.25 x 0.5 = 0.375. A fill
    // of 0, or one that is stored as 0, gives no quad at all rather than one without width.
    const Fill fills[] = {
        {0.5f, 0.5f, 1, 8, 0.375f}, {0.0f, 0.0f, 0, 0, 0}, {-1.0f, 0.0f, 0, 0, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0, 0, 0}, {3.0f, 1.0f, 1, 16, 0.5f},
    };
    for (const Fill& f : fills)
    {
        sprite->set_fillAmount(f.set);
        EXPECT_EQ(sprite->get_fillAmount(), f.stored) << f.set;
        // The vector is reused from case to case. The cases that expect no quads hold only because
        // FillGeometry drops what an earlier fill left in it.
        sprite->FillGeometry(quads);
        ASSERT_EQ(quads.size(), f.quads) << f.set;
        if (f.quads == 1)
        {
            EXPECT_EQ((std::vector<float>{quads[0].x1, quads[0].u1}), (std::vector<float>{f.x1, f.u1})) << f.set;
        }
    }
    const int32_t changes = sprite->changeCount;
    // The last case stored 1, and 7 is clamped to 1 as well. The comparison is made on the stored
    // value, so this is no change.
    sprite->set_fillAmount(7.0f);
    EXPECT_EQ(sprite->changeCount, changes) << "the same stored value is no change";

    sprite->set_type(NGUI::UISprite::kSliced);
    sprite->SetDimensions(40, 24);
    sprite->MakePixelPerfect();
    EXPECT_EQ(sprite->get_width(), 40) << "a sliced sprite keeps its size";
    sprite->FillGeometry(quads);
    ASSERT_EQ(quads.size(), 9u);
    // The nine quads go in rows from the bottom left: 0 is the lower left corner, 4 the middle and
    // 8 the upper right corner. With 4 wide borders on 40 x 24, the middle ends at 36 and the top
    // row starts at 20.
    EXPECT_EQ((std::vector<float>{quads[0].x1, quads[0].y1, quads[4].x0, quads[4].x1, quads[8].x0, quads[8].y0}),
              (std::vector<float>{4, 4, 4, 36, 36, 20}))
        << "borders at their pixel size, the middle stretched";
    EXPECT_EQ((std::vector<float>{quads[4].u0, quads[4].u1, quads[4].v0, quads[4].v1}),
              (std::vector<float>{20.0f / 64, 28.0f / 64, 0.5f + 4.0f / 32, 1.0f - 4.0f / 32}));

    // The two borders need 8 units but the width is 4, so each shrinks to 2 and nothing is left
    // for a middle column. The height of 40 still has its middle row: two columns by three rows
    // make 6 quads.
    sprite->SetDimensions(4, 40);
    sprite->FillGeometry(quads);
    ASSERT_EQ(quads.size(), 6u) << "no middle column once the borders fill the width";
    EXPECT_EQ((std::vector<float>{quads[0].x0, quads[0].x1, quads[1].x0, quads[1].x1}),
              (std::vector<float>{0, 2, 2, 4}))
        << "borders wider than the widget shrink in proportion";
}

// An atlas's pixel size is the units one of its pixels covers: the sprite's pixel-perfect size, its
// borders and its tiles grow by it (through a replacement, the last atlas's counts), while its texture
// coordinates stay in texels.
TEST_F(KitTest, AnAtlasPixelSizeScalesItsSpritesSizeBordersAndTilesButNotItsTexels)
{
    struct Case
    {
        float pixelSize;
        bool throughReplacement;
        float units;  // the units a pixel is drawn at
    };
    // A pixel size of 0, a negative one or NaN counts as 1. The last case puts the size on the
    // replacement atlas and expects it to reach the sprite of the first one.
    for (const Case& c : {Case{1.0f, false, 1.0f}, Case{10.0f, false, 10.0f}, Case{0.5f, false, 0.5f},
                          Case{0.0f, false, 1.0f}, Case{-3.0f, false, 1.0f},
                          Case{std::numeric_limits<float>::quiet_NaN(), false, 1.0f}, Case{10.0f, true, 10.0f}})
    {
        SCOPED_TRACE(testing::Message() << c.pixelSize << (c.throughReplacement ? " through a replacement" : ""));
        auto* atlas = cv::New<NGUI::UIAtlas>();
        atlas->textureWidth = 64;
        atlas->textureHeight = 32;
        atlas->pixelSize = c.pixelSize;
        atlas->spriteList->Add(SpriteData("frame", 16, 0, 16, 16, 4));
        auto* sprite = cv::New<NGUI::UISprite>();
        if (c.throughReplacement)
        {
            // This atlas gets neither a pixel size nor sprites, so what the sprite shows must come
            // from the replacement.
            auto* first = cv::New<NGUI::UIAtlas>();
            first->replacement = atlas;
            sprite->set_atlas(first);
        }
        else
            sprite->set_atlas(atlas);
        sprite->set_spriteName(cv::Str("frame"));
        sprite->set_pivot(NGUI::UIWidget::kBottomLeft);
        sprite->MakePixelPerfect();
        EXPECT_EQ(sprite->get_width(), static_cast<int32_t>(16 * c.units));
        EXPECT_EQ(sprite->get_height(), static_cast<int32_t>(16 * c.units));

        const float u = c.units;
        std::vector<NGUI::SpriteQuad> quads;
        sprite->set_type(NGUI::UISprite::kSliced);
        // The size grows with the units so that the nine quads keep their proportions. At 10 units
        // a pixel the sprite is 400 x 240, its borders are 40, the right column starts at 360 and
        // the top row at 200.
        sprite->SetDimensions(static_cast<int32_t>(40 * u), static_cast<int32_t>(24 * u));
        sprite->FillGeometry(quads);
        ASSERT_EQ(quads.size(), 9u);
        EXPECT_EQ((std::vector<float>{quads[0].x1, quads[0].y1, quads[8].x0, quads[8].y0}),
                  (std::vector<float>{4 * u, 4 * u, 36 * u, 20 * u}));
        EXPECT_EQ((std::vector<float>{quads[4].u0, quads[4].u1, quads[4].v0, quads[4].v1}),
                  (std::vector<float>{20.0f / 64, 28.0f / 64, 0.5f + 4.0f / 32, 1.0f - 4.0f / 32}));

        sprite->set_type(NGUI::UISprite::kTiled);
        sprite->SetDimensions(static_cast<int32_t>(40 * u), static_cast<int32_t>(16 * u));
        sprite->FillGeometry(quads);
        ASSERT_EQ(quads.size(), 3u) << "tiles of the sprite's size in units";
        // 40 units a scale step hold two and a half tiles of 16, so the third quad runs from 32 to
        // 40. It is half a tile wide and shows half the texture: u ends at 0.25 + 0.25 x 0.5 =
        // 0.375.
        EXPECT_EQ((std::vector<float>{quads[1].x0, quads[2].x0, quads[2].x1, quads[2].u1}),
                  (std::vector<float>{16 * u, 32 * u, 40 * u, 0.25f + 0.25f * 0.5f}));
    }
}

// Each display mode mirrors the texture coordinates along its axes; a sliced sprite's uneven
// borders (3 left, 5 right) trade sides, so the mirrored picture keeps each border's pixel size.
TEST_F(KitTest, ASpritesDisplayModeMirrorsItsTextureAndItsBordersTradeSides)
{
    auto* atlas = cv::New<NGUI::UIAtlas>();
    atlas->textureWidth = 64;
    atlas->textureHeight = 32;
    NGUI::UISpriteData* data = SpriteData("arrow", 16, 0, 16, 16, 0);
    atlas->spriteList->Add(data);
    auto* sprite = cv::New<NGUI::UISprite>();
    sprite->set_atlas(atlas);
    sprite->set_spriteName(cv::Str("arrow"));
    sprite->set_pivot(NGUI::UIWidget::kBottomLeft);
    sprite->SetDimensions(16, 16);
    struct Case
    {
        int32_t mode;
        std::vector<float> uv;  // u0, v0, u1, v1 of the one quad
    };
    // Mode 1 swaps u, mode 2 swaps v and mode 3 swaps both. The order of the cases matters: mode 7
    // follows mode 3 and therefore expects the coordinates of 3.
    for (const Case& c : {Case{0, {0.25f, 0.5f, 0.5f, 1.0f}}, Case{1, {0.5f, 0.5f, 0.25f, 1.0f}},
                          Case{2, {0.25f, 1.0f, 0.5f, 0.5f}}, Case{3, {0.5f, 1.0f, 0.25f, 0.5f}},
                          Case{7, {0.5f, 1.0f, 0.25f, 0.5f}}})
    {
        SCOPED_TRACE(c.mode);
        sprite->set_flip(c.mode);
        std::vector<NGUI::SpriteQuad> quads;
        sprite->FillGeometry(quads);
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ((std::vector<float>{quads[0].u0, quads[0].v0, quads[0].u1, quads[0].v1}), c.uv)
            << "mode 7 is ignored: the last mode stays";
    }
    EXPECT_EQ(sprite->get_flip(), 3);

    // The data object is shared with the atlas, so the sprite sees the new borders without being
    // given the sprite again. Top and bottom stay at 0, which leaves one row of three quads.
    data->borderLeft = 3;
    data->borderRight = 5;
    sprite->set_type(NGUI::UISprite::kSliced);
    sprite->SetDimensions(40, 16);
    sprite->set_flip(1);
    std::vector<NGUI::SpriteQuad> quads;
    sprite->FillGeometry(quads);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ((std::vector<float>{quads[0].x1, quads[2].x0}), (std::vector<float>{5, 37}))
        << "the right border, mirrored, is drawn on the left";
    // Read from left to right, u now falls: from the sprite's right edge at texel 32 to 27 for the
    // 5 wide border, and from 19 to 16 for the 3 wide one.
    EXPECT_EQ((std::vector<float>{quads[0].u0, quads[0].u1, quads[2].u0, quads[2].u1}),
              (std::vector<float>{32.0f / 64, 27.0f / 64, 19.0f / 64, 16.0f / 64}));
}

// A panel's draw calls as "<first depth>-<last depth>:<atlas letter>x<widgets>", in draw order.
std::string DrawCallsOf(NGUI::UIPanel* panel, const cv::ScannedVector<VexraEngine::Material*>& materials)
{
    std::string text;
    for (NGUI::UIDrawCall* call : *panel->drawCalls)
    {
        // The letter is the material's place in the list, so A is the first. A material missing
        // from the list would show as the letter after the last one, not as an error.
        const auto at = std::find(materials.begin(), materials.end(), call->material);
        text += (text.empty() ? "" : " ") + std::to_string(call->depthStart) + "-" + std::to_string(call->depthEnd) +
                ":" + static_cast<char>('A' + (at - materials.begin())) + "x" + std::to_string(call->widgetCount);
    }
    return text;
}

// A panel with two atlases, A and B, whose materials are distinct wrappers and so force separate
// draw calls. Each atlas offers one 16 x 16 sprite, "dot", that fills its texture.
struct PanelFixture
{
    NGUI::UIPanel* panel = cv::New<NGUI::UIPanel>();
    NGUI::UIAtlas* atlases[2] = {cv::New<NGUI::UIAtlas>(), cv::New<NGUI::UIAtlas>()};
    cv::ScannedVector<VexraEngine::Material*> materials;

    PanelFixture()
    {
        for (NGUI::UIAtlas* atlas : atlases)
        {
            atlas->material = LiveMaterial();
            atlas->textureWidth = atlas->textureHeight = 16;
            atlas->spriteList->Add(SpriteData("dot", 0, 0, 16, 16, 0));
            // Pushed in atlas order, because DrawCallsOf turns the position in this list into the
            // letter.
            materials.push_back(atlas->material);
        }
    }
    // Makes a "dot" sprite of the given atlas and adds it to the panel; a negative atlas index
    // leaves it without one. Depth and name are set first, so joining the panel is the last
    // change.
    NGUI::UISprite* Add(int atlas, int32_t depth)
    {
        auto* sprite = cv::New<NGUI::UISprite>();
        if (atlas >= 0)
            sprite->set_atlas(atlases[atlas]);
        sprite->set_spriteName(cv::Str("dot"));
        sprite->set_depth(depth);
        panel->AddWidget(sprite);
        return sprite;
    }
};

TEST_F(KitTest, APanelDrawsItsWidgetsByDepthWithOneCallPerRunOfAMaterial)
{
    PanelFixture f;
    NGUI::UISprite* first = f.Add(0, 2);
    f.Add(0, 0);
    NGUI::UISprite* other = f.Add(1, 1);
    f.Add(0, 3);
    f.Add(0, 3);
    f.Add(-1, 1);  // no atlas: draws nothing and splits no run
    f.panel->LateUpdate();
    // By depth the drawn widgets are A at 0, B at 1, then A at 2, 3 and 3. B parts the A sprites
    // into two runs, hence three draw calls, although the widgets were added in another order.
    EXPECT_EQ(DrawCallsOf(f.panel, f.materials), "0-0:Ax1 1-1:Bx1 2-3:Ax3");
    ASSERT_EQ(f.panel->drawCalls->get_Count(), 3);
    NGUI::UIDrawCall* last = f.panel->drawCalls->get_Item(2);
    EXPECT_EQ(last->get_quadCount(), 3);
    EXPECT_EQ(last->indices->get_Count(), 18) << "two triangles a quad";

    other->set_depth(5);
    f.panel->LateUpdate();
    EXPECT_EQ(DrawCallsOf(f.panel, f.materials), "0-3:Ax4 5-5:Bx1") << "the runs join once B moves on top";
    // The former B sprite now uses A's material at depth 5, and the first sprite moves to 9. The
    // depths 0, 3, 3, 5 and 9 share one material and end in one call.
    other->set_atlas(f.atlases[0]);
    first->set_depth(9);
    f.panel->LateUpdate();
    EXPECT_EQ(DrawCallsOf(f.panel, f.materials), "0-9:Ax5") << "one material, one draw call";
    f.panel->RemoveWidget(other);
    f.panel->RemoveWidget(first);
    f.panel->LateUpdate();
    EXPECT_EQ(DrawCallsOf(f.panel, f.materials), "0-3:Ax3");
    EXPECT_EQ(first->get_panel(), nullptr);
}

// A greyed sprite (set_isGrey or SetGreyed) draws in its colour's luminance with its alpha, and
// only a real change of the flag rebuilds; the atlas gives none for a name it lacks.
TEST_F(KitTest, AGreySpriteDrawsItsColoursLuminanceAndAnAtlasLacksUnknownNames)
{
    PanelFixture f;
    NGUI::UISprite* sprite = f.Add(0, 0);
    sprite->set_color(ColorRGBAf(1.0f, 0.5f, 0.0f, 0.5f));
    EXPECT_EQ(f.atlases[0]->GetSprite(cv::Str("none")), nullptr);
    EXPECT_NE(f.atlases[0]->GetSprite(cv::Str("dot")), nullptr);
    // Runs a frame and reads the first vertex's colour. The update inside matters: each call
    // applies the settings made since the last one, so it can also raise the rebuild count.
    const auto drawn = [&f] {
        f.panel->LateUpdate();
        const ColorRGBA32 c = f.panel->drawCalls->get_Item(0)->cols->get_Item(0);
        return std::vector<int>{c.r, c.g, c.b, c.a};
    };
    // Half of 255 is 127.5, which is rounded up to 128 for both the green and the alpha.
    EXPECT_EQ(drawn(), (std::vector<int>{255, 128, 0, 128}));
    const int32_t rebuilds = f.panel->rebuildCount;
    sprite->set_isGrey(true);
    sprite->set_isGrey(true);
    EXPECT_EQ(drawn(), (std::vector<int>{151, 151, 151, 128})) << "(0.299 + 0.587 x 0.5) x 255 = 151.1";
    // The flag was set twice before one frame and counts as one rebuild. Another call of drawn
    // before this check would not add to it, as nothing would have changed.
    EXPECT_EQ(f.panel->rebuildCount, rebuilds + 1);
    EXPECT_EQ(sprite->get_color().r, 1.0f) << "the colour itself is kept";
    sprite->set_isGrey(false);
    EXPECT_EQ(drawn(), (std::vector<int>{255, 128, 0, 128}));
    // SetGreyed is the screens' switch of the same flag.
    sprite->SetGreyed(true);
    EXPECT_TRUE(sprite->get_isGrey());
    EXPECT_EQ(drawn(), (std::vector<int>{151, 151, 151, 128}));
    sprite->SetGreyed(false);
    EXPECT_EQ(drawn(), (std::vector<int>{255, 128, 0, 128}));
}

TEST_F(KitTest, APanelRebuildsOnlyForAChangeAndTintsItsWidgetsWithItsAlpha)
{
    PanelFixture f;
    NGUI::UISprite* sprite = f.Add(0, 0);
    sprite->set_color(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    f.panel->LateUpdate();
    f.panel->LateUpdate();
    EXPECT_EQ(f.panel->rebuildCount, 1) << "nothing changed since the first build";
    sprite->set_spriteName(cv::Str("dot"));
    sprite->set_depth(0);
    f.panel->set_alpha(1.0f);
    f.panel->LateUpdate();
    EXPECT_EQ(f.panel->rebuildCount, 1) << "equal settings change nothing";

    struct Case
    {
        const char* change;
        void (*apply)(PanelFixture&, NGUI::UISprite*);
    };
    // The cases run one after another on the same panel and add up: the checks after the loop rely
    // on the 40 x 20 size from the first case and the alpha of 0.5 from the fourth.
    const Case cases[] = {
        {"a widget's size", [](PanelFixture&, NGUI::UISprite* s) { s->SetDimensions(40, 20); }},
        {"a widget's variant", [](PanelFixture&, NGUI::UISprite* s) { s->SetVariantB(false); }},
        {"a widget joining", [](PanelFixture& p, NGUI::UISprite*) { p.Add(1, 4); }},
        {"the panel's alpha", [](PanelFixture& p, NGUI::UISprite*) { p.panel->set_alpha(0.5f); }},
        {"the panel's clip", [](PanelFixture& p, NGUI::UISprite*) { p.panel->set_clipping(NGUI::UIPanel::kSoftClip); }},
    };
    for (const Case& c : cases)
    {
        const int32_t before = f.panel->rebuildCount;
        c.apply(f, sprite);
        f.panel->LateUpdate();
        // A second frame without a change must not rebuild; it fails if the first one leaves the
        // change mark standing.
        f.panel->LateUpdate();
        EXPECT_EQ(f.panel->rebuildCount, before + 1) << c.change;
    }
    NGUI::UIDrawCall* call = f.panel->drawCalls->get_Item(0);
    const ColorRGBA32 tint = call->cols->get_Item(0);
    // The widget's alpha of 1 times the panel's 0.5 gives 127.5, rounded to 128; red, green and
    // blue are left as they were.
    EXPECT_EQ((std::vector<int>{tint.r, tint.g, tint.b, tint.a}), (std::vector<int>{255, 128, 0, 128}))
        << "the widget's colour with the panel's alpha";
    // Vertex 2 is the upper right corner of the quad, half the width and half the height away from
    // the centre pivot.
    const Vector3f corner = call->verts->get_Item(2);
    EXPECT_EQ((std::vector<float>{corner.x, corner.y}), (std::vector<float>{20, 10})) << "the centred 40 x 20 sprite";

    f.panel->set_alpha(std::nanf(""));
    EXPECT_EQ(f.panel->get_alpha(), 0.0f);
    f.panel->LateUpdate();
    EXPECT_EQ(f.panel->drawCalls->get_Item(0)->cols->get_Item(0).a, 0);
}

// A tiled sprite fills its rectangle with tiles of its sprite's size, rows from the bottom, each
// left to right, the last column cut; the post-fill hook runs after the panel wrote the widget's
// quads, with the offset of its first vertex, so that it recolours its own entries only.
TEST_F(KitTest, ATiledSpritesQuadsGoInRowOrderAndItsPostFillHookRecoloursItsOwnEntries)
{
    PanelFixture f;
    f.Add(0, 0);  // one quad drawn before the grid in the same draw call
    NGUI::UISprite* grid = f.Add(0, 1);
    grid->set_type(NGUI::UISprite::kTiled);
    grid->set_pivot(NGUI::UIWidget::kBottomLeft);
    // Nine columns by ten rows of 16 unit tiles make the 90 quads.
    grid->SetDimensions(9 * 16, 10 * 16);
    std::vector<NGUI::SpriteQuad> quads;
    grid->OnFill(quads);
    ASSERT_EQ(quads.size(), 90u);
    // Quad 1 lies to the right of quad 0, quad 9 opens the second row, and quad 89 ends at the
    // upper right corner, 144 x 160.
    EXPECT_EQ((std::vector<float>{quads[1].x0, quads[1].y0, quads[9].x0, quads[9].y0, quads[89].x1, quads[89].y1}),
              (std::vector<float>{16, 0, 0, 16, 144, 160}));

    // A centre-only pattern: cell (5, 5) is quad 90 - 9 * 5 - 5 = 40.
    int32_t runs = 0, offset = -1;
    grid->onPostFill = cv::Delegate<void(NGUI::UIWidget*, int32_t, cv::List<Vector3f>*, cv::List<Vector2f>*,
                                         cv::List<ColorRGBA32>*)>::FromLambda(
        [&runs, &offset](NGUI::UIWidget*, int32_t at, cv::List<Vector3f>* verts, cv::List<Vector2f>*,
                         cv::List<ColorRGBA32>* cols) {
            ++runs;
            offset = at;
            // 90 quads have 360 vertices. The sprite drawn earlier in the same call holds the four
            // before them, so the hook must count from the offset it is given and not from 0.
            EXPECT_EQ(verts->get_Count(), at + 360) << "the widget's vertices are written when the hook runs";
            for (int32_t k = 0; k < 4; ++k)
                cols->set_Item(at + 160 + k, ColorRGBA32(255, 0, 0, 255));
        });
    f.panel->LateUpdate();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(offset, 4) << "after the first sprite's four vertices";
    NGUI::UIDrawCall* call = f.panel->drawCalls->get_Item(0);
    ASSERT_EQ(call->get_quadCount(), 91);
    const auto red = [call](int32_t entry) {
        const ColorRGBA32 c = call->cols->get_Item(entry);
        return c.r == 255 && c.g == 0 && c.b == 0;
    };
    // Goes through all colours of the draw call, not just the red ones. Cell quad 40 starts at
    // vertex 160 of the grid, which is 4 + 160 = 164 in the call; a hook that left out the offset
    // would colour 160 to 163.
    for (int32_t entry = 0; entry < call->cols->get_Count(); ++entry)
        EXPECT_EQ(red(entry), entry >= 164 && entry <= 167) << entry;
    f.panel->LateUpdate();
    EXPECT_EQ(runs, 1) << "no refill, no hook";

    // A width of 9.5 tiles: ten columns, the last half a tile wide with half its texture.
    grid->onPostFill = nullptr;
    grid->SetDimensions(9 * 16 + 8, 16);
    grid->OnFill(quads);
    // 152 units divided by 16 are 9.5, so a single row has ten quads.
    ASSERT_EQ(quads.size(), 10u);
    EXPECT_FLOAT_EQ(quads[9].x1 - quads[9].x0, 8.0f);
    EXPECT_FLOAT_EQ(quads[9].u1 - quads[9].u0, 0.5f * (quads[0].u1 - quads[0].u0));
}

TEST_F(KitTest, ARebuildFillsAgainOnlyTheDrawCallsOfChangedWidgets)
{
    PanelFixture f;
    NGUI::UISprite* a = f.Add(0, 0);
    f.Add(0, 1);
    NGUI::UISprite* b = f.Add(1, 2);
    f.panel->LateUpdate();
    ASSERT_EQ(f.panel->drawCalls->get_Count(), 2);
    // Gives the fill counts of the first two draw calls. The calls must exist when it runs, which
    // is why the count is asserted before.
    auto fills = [&f] {
        return std::vector<int32_t>{f.panel->drawCalls->get_Item(0)->fillCount, f.panel->drawCalls->get_Item(1)->fillCount};
    };
    EXPECT_EQ(fills(), (std::vector<int32_t>{1, 1}));
    // The first two sprites share a draw call, so changing one refills that call as a whole, while
    // the B call keeps its geometry. The new right edge is half of 30 from the centre.
    a->SetDimensions(30, 30);
    f.panel->LateUpdate();
    EXPECT_EQ(fills(), (std::vector<int32_t>{2, 1})) << "only the changed sprite's draw call";
    EXPECT_EQ(f.panel->drawCalls->get_Item(0)->verts->get_Item(2).x, 15.0f);
    // The newcomer has the same atlas, name and depth as the sprite it replaces, so a comparison
    // by material and depth range alone would miss it.
    f.panel->RemoveWidget(b);
    f.Add(1, 2);
    f.panel->LateUpdate();
    EXPECT_EQ(fills(), (std::vector<int32_t>{2, 2})) << "another widget in the run";
    f.panel->set_alpha(0.5f);
    f.panel->LateUpdate();
    EXPECT_EQ(fills(), (std::vector<int32_t>{3, 3})) << "the panel's alpha reaches every draw call";
    // The sprite has left the panel, so its change must not mark the panel any more.
    b->set_depth(0);  // no longer on the panel: nothing to do
    f.panel->LateUpdate();
    EXPECT_EQ(fills(), (std::vector<int32_t>{3, 3}));
}

TEST_F(KitTest, ASoftClippedPanelCutsEveryDrawCallToItsRegionMovedByTheOffset)
{
    PanelFixture f;
    f.Add(0, 0);
    f.Add(1, 1);
    NGUI::UIPanel* panel = f.panel;
    // The rectangle is given as centre and size. With the offset of 50 the region becomes (50, 0,
    // 100, 24).
    panel->SetRect(0, 0, 100, 24);
    panel->set_clipOffset(Vector2f(50, 0));
    // The negative part is stored as 0, and the 2 is kept.
    panel->set_clipSoftness(Vector2f(-3, 2));
    panel->LateUpdate();
    for (NGUI::UIDrawCall* call : *panel->drawCalls)
        EXPECT_FALSE(call->clipped) << "no clipping yet";

    panel->set_clipping(2);
    EXPECT_EQ(panel->get_clipping(), NGUI::UIPanel::kNoClipping) << "an unknown mode is refused";
    panel->set_clipping(NGUI::UIPanel::kSoftClip);
    panel->LateUpdate();
    const Vector4f region = panel->get_finalClipRegion();
    EXPECT_EQ((std::vector<float>{region.x, region.y, region.z, region.w}), (std::vector<float>{50, 0, 100, 24}));
    EXPECT_EQ((std::vector<float>{panel->get_clipSoftness().x, panel->get_clipSoftness().y}),
              (std::vector<float>{0, 2}));
    const Vector2f window = panel->GetWindowSize();
    EXPECT_EQ((std::vector<float>{window.x, window.y}), (std::vector<float>{100, 24}));
    ASSERT_EQ(panel->drawCalls->get_Count(), 2);
    for (NGUI::UIDrawCall* call : *panel->drawCalls)
    {
        EXPECT_TRUE(call->clipped);
        // The draw call takes the lower left corner instead of the centre: 50 - 100 / 2 = 0 and 0
        // - 24 / 2 = -12.
        EXPECT_EQ((std::vector<float>{call->clipRect.x, call->clipRect.y, call->clipRect.width, call->clipRect.height}),
                  (std::vector<float>{0, -12, 100, 24}));
    }
    panel->set_clipping(NGUI::UIPanel::kConstrainButDontClip);
    panel->LateUpdate();
    EXPECT_FALSE(panel->drawCalls->get_Item(0)->clipped) << "constrained, not cut";
}

TEST_F(KitTest, AClipMoveHandsEveryDrawCallTheNewClipWithoutFillingAny)
{
    PanelFixture f;
    NGUI::UISprite* a = f.Add(0, 0);
    f.Add(1, 1);
    NGUI::UIPanel* panel = f.panel;
    panel->set_clipping(NGUI::UIPanel::kSoftClip);
    panel->SetRect(0, 0, 100, 24);
    panel->LateUpdate();
    ASSERT_EQ(panel->drawCalls->get_Count(), 2);
    const int32_t rebuilds = panel->rebuildCount;
    auto fills = [panel] {
        return std::vector<int32_t>{panel->drawCalls->get_Item(0)->fillCount, panel->drawCalls->get_Item(1)->fillCount};
    };
    // Each call's clip: x, y, width, height, then the softness.
    auto clips = [panel] {
        std::vector<std::vector<float>> all;
        for (NGUI::UIDrawCall* call : *panel->drawCalls)
            all.push_back({call->clipRect.x, call->clipRect.y, call->clipRect.width, call->clipRect.height,
                           call->clipSoftness.x, call->clipSoftness.y});
        return all;
    };
    // Taken before any clip move; the fill counts must be the same after the cases below.
    const std::vector<int32_t> filled = fills();

    struct Case
    {
        const char* change;
        void (*apply)(NGUI::UIPanel*);
        std::vector<float> clip;
    };
    // Each case starts from what the one before left. The offset (10, 5) puts the corner at 10 -
    // 50 = -40 and 5 - 12 = -7; the 60 x 20 rectangle keeps that offset and gives 10 - 30 = -20
    // and 5 - 10 = -5.
    const Case cases[] = {
        {"the offset", [](NGUI::UIPanel* p) { p->set_clipOffset(Vector2f(10, 5)); }, {-40, -7, 100, 24, 4, 4}},
        {"the softness", [](NGUI::UIPanel* p) { p->set_clipSoftness(Vector2f(3, 1)); }, {-40, -7, 100, 24, 3, 1}},
        {"the rectangle", [](NGUI::UIPanel* p) { p->SetRect(0, 0, 60, 20); }, {-20, -5, 60, 20, 3, 1}},
    };
    for (const Case& c : cases)
    {
        const int32_t updates = panel->clipUpdateCount;
        c.apply(panel);
        panel->LateUpdate();
        // The second frame must not hand out the clip again, so the count rises by one and not by
        // two.
        panel->LateUpdate();
        EXPECT_EQ(panel->clipUpdateCount, updates + 1) << c.change;
        EXPECT_EQ(clips(), (std::vector<std::vector<float>>{c.clip, c.clip})) << c.change;
    }
    panel->set_clipOffset(Vector2f(10, 5));
    panel->SetRect(0, 0, 60, 20);
    panel->LateUpdate();
    EXPECT_EQ(panel->clipUpdateCount, 3) << "equal settings move nothing";
    EXPECT_EQ(panel->rebuildCount, rebuilds) << "no clip move rebuilds";
    EXPECT_EQ(fills(), filled);

    // A clip move with a refill due: the rebuild hands the clip to the call it keeps too.
    a->SetDimensions(30, 30);
    panel->set_clipOffset(Vector2f(0, 0));
    panel->LateUpdate();
    EXPECT_EQ(panel->rebuildCount, rebuilds + 1);
    EXPECT_EQ(fills(), (std::vector<int32_t>{filled[0] + 1, filled[1]}));
    const std::vector<float> moved{-30, -10, 60, 20, 3, 1};
    EXPECT_EQ(clips(), (std::vector<std::vector<float>>{moved, moved}));
    EXPECT_EQ(panel->clipUpdateCount, 3);
}

// The fixed-metric glyphs (FixedGlyphs.h); the sizes asked for are recorded.
std::vector<int32_t>& RequestedSizes()
{
    static std::vector<int32_t> sizes;
    return sizes;
}
// The request half of the glyph source. It logs the size once per request, whatever the length of
// the text.
void RecordRequest(VexraEngine::Font*, cv::Str, int32_t size, int32_t) { RequestedSizes().push_back(size); }
using kittest::FixedGlyph;

// Adds a glyph source of fixed metrics to the base fixture, so widths can be worked out by hand: a
// glyph advances half the printed size.
class KitLabelTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        RequestedSizes().clear();
        NGUI::NGUIText::SetGlyphSource(&RecordRequest, &FixedGlyph);
    }
    void TearDown() override
    {
        NGUI::NGUIText::SetGlyphSource(nullptr, nullptr);
        KitTest::TearDown();
    }
    // Makes a label that wraps and cuts by the kit's default overflow mode unless the test sets
    // another. The pivot is left alone too, so tests that compare positions set it themselves.
    static NGUI::UILabel* Label(const char* text, int32_t size, int32_t width, int32_t height)
    {
        auto* label = cv::New<NGUI::UILabel>();
        label->set_fontSize(size);
        label->SetDimensions(width, height);
        label->set_text(cv::Str(text));
        return label;
    }
    // Each quad as "<left>,<line top>" with its tint as "#rrggbbaa" when not white.
    static std::string Printed(NGUI::UILabel* label)
    {
        std::vector<NGUI::SpriteQuad> quads;
        label->OnFill(quads);
        std::string text;
        for (const NGUI::SpriteQuad& q : quads)
        {
            // Writes the left edge, cut to a whole number. A new line shows in the result only by
            // the left edge going back, as in "0 5 0 5".
            text += (text.empty() ? "" : " ") + std::to_string(static_cast<int>(q.x0));
            const ColorRGBA32 c(q.tint);
            if (c != ColorRGBA32(255, 255, 255, 255))
            {
                // A tint takes nine characters, # and eight hex digits, plus the closing zero, so
                // 12 is enough.
                char hex[12];
                std::snprintf(hex, sizeof(hex), "#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
                text += hex;
            }
        }
        return text;
    }
};

TEST_F(KitLabelTest, MarkupColoursAndLinksAreReadUnlessTheLabelSwitchesThemOff)
{
    struct Case
    {
        const char* text;
        bool encoding;
        const char* printed;
    };
    // Left pivot (the rectangle starts at the transform), size 10: glyph n starts at 5n.
    const Case cases[] = {
        {"[ff0000]R[-]W", true, "0#ff0000ff 5"},
        {"[ff000080]R[00ff00]G[-]R[-]W[-]W", true, "0#ff000080 5#00ff0080 10#ff000080 15 20"},
        {"[url=home]A[/url][b]B[/b]", true, "0 5"},
        {"[zz]", true, "0 5 10 15"},
        {"[ff0000]R", false, "0 5 10 15 20 25 30 35 40"},
    };
    for (const Case& c : cases)
    {
        NGUI::UILabel* label = Label(c.text, 10, 100, 20);
        label->set_pivot(NGUI::UIWidget::kLeft);
        label->set_supportEncoding(c.encoding);
        EXPECT_EQ(Printed(label), c.printed) << c.text;
    }
    EXPECT_TRUE(NGUI::NGUIText::StripSymbols(cv::Str("[ff0000]Red[-] [url=x]link[/url]")) == cv::Str("Red link"));
}

// The wrapper gives the lines a label prints, all of them, with the markup where it stood: size 10
// glyphs advance 5, so a 50-wide line holds ten characters.
TEST_F(KitLabelTest, GlyphsAreAskedForAtTheScreensPixelSizeAndLaidOutInTheLabelsUnits)
{
    struct Case
    {
        float density;
        int32_t rasterSize;
    };
    // Size 70 in units: 7 pixels on a 128 x 80 screen of an 800-unit root, 140 at two pixels a
    // unit; a density that is no number or not above zero prints at the size itself.
    const Case cases[] = {{1.0f, 70}, {0.1f, 7}, {2.0f, 140}, {0.3f, 21}, {std::nanf(""), 70}, {-1.0f, 70}};
    // The printer is called with bare settings here, without a label; the rectangle is left,
    // bottom, right, top and is wide enough to keep the text on one line.
    NGUI::NGUIText::Settings settings;
    settings.fontSize = 70;
    settings.pivot = NGUI::UIWidget::kLeft;
    settings.rect = Vector4f(0, -100, 1000, 0);
    for (const Case& c : cases)
    {
        RequestedSizes().clear();
        settings.pixelDensity = c.density;
        std::vector<NGUI::SpriteQuad> quads;
        NGUI::NGUIText::Print(settings, cv::Str("ab"), quads);
        // The size asked for is 70 times the density, rounded to a whole number, for instance 70 x
        // 0.3 = 21. The log is read before CalculatePrintedSize below, which may ask again.
        EXPECT_EQ(RequestedSizes(), std::vector<int32_t>{c.rasterSize}) << c.density;
        // The fixed glyphs advance half their size: 35 units a glyph whatever the raster size.
        ASSERT_EQ(quads.size(), 2u) << c.density;
        // At density 0.1 the glyph comes back with an advance of 3.5 pixels, and 3.5 / 0.1 is 35
        // units. The tolerance is needed because 0.1 has no exact float.
        EXPECT_NEAR(quads[1].x0 - quads[0].x0, 35.0f, 1e-3f) << c.density;
        EXPECT_NEAR(NGUI::NGUIText::CalculatePrintedSize(settings, cv::Str("ab")).x, 70.0f, 1e-3f) << c.density;
    }
}

TEST_F(KitLabelTest, WrappingGivesEveryPrintedLineWithItsMarkupAndDropsTheBreaks)
{
    struct Case
    {
        const char* text;
        const char* wrapped;
    };
    // Markup takes no width: "red words" counts nine characters despite its codes. "three four" is
    // exactly ten and stays together, while a word of fourteen is broken after ten. An escaped
    // bracket counts as one, so "[x] esc" is seven wide and " [y]" would make it eleven.
    const Case cases[] = {
        {"short", "short"},
        {"one two three four", "one two\nthree four"},
        {"[ff0000]red words[-] and more", "[ff0000]red words[-]\nand more"},
        {"abcdefghijklmn", "abcdefghij\nklmn"},
        {"a\nb\n\nc", "a\nb\n\nc"},
        {"[[]x] esc [[]y]", "[[]x] esc\n[[]y]"},
        {"", ""},
    };
    NGUI::UILabel* label = Label("", 10, 50, 10);
    label->set_pivot(NGUI::UIWidget::kLeft);
    label->set_overflowMethod(NGUI::UILabel::kClampContent);
    for (const Case& c : cases)
    {
        const cv::Str wrapped = NGUI::NGUIText::WrapText(label->GetPrintSettings(), cv::Str(c.text));
        char* utf8 = cv::StringToUTF8Malloc(wrapped.Get());
        EXPECT_STREQ(utf8, c.wrapped) << c.text;
        // StringToUTF8Malloc hands over a malloc'ed copy, so it has to be released here, after the
        // comparison that reads it.
        std::free(utf8);
    }
}

// A text from outside, escaped, prints every character of its codes literally in the label's own
// colour, and strips back to itself; a label that reads no markup prints the escape as it is.
TEST_F(KitLabelTest, AnEscapedTextPrintsItsColourSizeAndLinkCodesLiterally)
{
    const char* const raw[] = {"[ff0000]R[-]", "[url=x]A[/url][b]", "[[]", "a[", "[sup]2[/sup]"};
    for (const char* text : raw)
    {
        const cv::Str escaped = NGUI::NGUIText::EscapeSymbols(cv::Str(text));
        NGUI::UILabel* label = Label("", 10, 400, 20);
        label->set_pivot(NGUI::UIWidget::kLeft);
        label->set_text(escaped);
        std::string expected;
        // Size 10 glyphs are 5 apart and the label is 400 wide, so the raw text must print on one
        // line with a glyph per character of the unescaped text.
        for (size_t i = 0; i < std::strlen(text); ++i)
            expected += (i == 0 ? "" : " ") + std::to_string(5 * i);
        EXPECT_EQ(Printed(label), expected) << text << ": one untinted glyph per character";
        EXPECT_TRUE(NGUI::NGUIText::StripSymbols(escaped) == cv::Str(text)) << text;
    }
    const cv::Str plain("no codes");
    // Compares the addresses of the characters, not their contents: a text without codes must come
    // back as the same string, without a copy.
    EXPECT_EQ(NGUI::NGUIText::EscapeSymbols(plain).Chars(), plain.Chars()) << "nothing to escape: the same text";
    EXPECT_TRUE(cv::Str::IsNullOrEmpty(NGUI::NGUIText::EscapeSymbols(cv::Str())));
    NGUI::UILabel* unread = Label("", 10, 400, 20);
    unread->set_pivot(NGUI::UIWidget::kLeft);
    unread->set_supportEncoding(false);
    unread->set_text(NGUI::NGUIText::EscapeSymbols(cv::Str("[b]")));
    // The escape turns "[b]" into the five characters "[[]b]", and this label prints all five.
    EXPECT_EQ(Printed(unread), "0 5 10 15 20");
}

TEST_F(KitLabelTest, TheTextWrapsAtTheWidthKeepsTheHeightsLinesAndAlignsByThePivot)
{
    struct Case
    {
        int32_t overflow;
        int32_t pivot;
        const char* printed;
    };
    // Size 10, 40 x 20 (two lines): "aaaa bbbb cccc" wraps after each word.
    const Case cases[] = {
        {NGUI::UILabel::kClampContent, NGUI::UIWidget::kTopLeft, "0 5 10 15 0 5 10 15"},
        {NGUI::UILabel::kResizeHeight, NGUI::UIWidget::kTopRight, "-20 -15 -10 -5 -20 -15 -10 -5 -20 -15 -10 -5"},
        {NGUI::UILabel::kTicker, NGUI::UIWidget::kCenter, "-10 -5 0 5 -10 -5 0 5"},
    };
    for (const Case& c : cases)
    {
        NGUI::UILabel* label = Label("aaaa bbbb cccc", 10, 40, 20);
        label->set_overflowMethod(c.overflow);
        label->set_pivot(c.pivot);
        EXPECT_EQ(Printed(label), c.printed) << c.overflow;
    }
    // Fourteen characters including the two spaces, at 5 each, are 70 wide; the label's own width
    // of 40 plays no part in this mode.
    NGUI::UILabel* free = Label("aaaa bbbb cccc", 10, 40, 20);
    free->set_overflowMethod(NGUI::UILabel::kResizeFreely);
    const Vector2f size = free->get_printedSize();
    EXPECT_EQ((std::vector<float>{size.x, size.y}), (std::vector<float>{70, 10})) << "one line, unwrapped";

    NGUI::UILabel* ticker = Label("a much longer text", 10, 40, 20);
    ticker->set_overflowMethod(NGUI::UILabel::kTicker);
    ticker->MakePixelPerfect();
    // The text has eighteen characters at 5 units. The height stays at the 20 that was set.
    EXPECT_EQ(ticker->get_width(), 90) << "a ticker measures its whole text on one line";
    EXPECT_EQ(ticker->get_height(), 20);
    NGUI::UILabel* odd = Label("abc", 10, 4, 4);
    odd->set_overflowMethod(NGUI::UILabel::kResizeFreely);
    odd->MakePixelPerfect();
    // Three glyphs are 15 wide and one line is 10 high; the odd width is raised to 16, and the
    // even height stays.
    EXPECT_EQ((std::vector<int>{odd->get_width(), odd->get_height()}), (std::vector<int>{16, 10})) << "made even";
}

// Shrink content steps the printed size down by one until the wrapped text breaks no word and its
// lines fit the height (glyphs advance half the size); a text that fits keeps its size, the label's
// own size stays, and the offset size is where the steps start. Clamp content cuts instead.
TEST_F(KitLabelTest, ShrinkContentStepsTheSizeDownUntilTheTextFits)
{
    struct Case
    {
        const char* text;
        int32_t size, width, height;
        int32_t printed;
    };
    // Each step checks both rules again. For the three words, size 9 makes "aaaa bbbb" 40.5 wide,
    // just over 40, so there are still three lines, 27 high. For the three short lines, size 7
    // needs 21 of the 20 units, so 6 is the first that fits.
    const Case cases[] = {
        {"abcd", 10, 40, 20, 10},           // 20 wide: fits
        {"abcdefghij", 10, 40, 20, 8},      // one word 50 wide: 8 gives 40
        {"aaaa bbbb cccc", 10, 40, 20, 8},  // three lines of 20 at 10; at 8 "aaaa bbbb" is 36: two lines
        {"a\nb\nc", 10, 40, 20, 6},         // three lines: 3 x 6 = 18 <= 20
        {"abc", 10, 40, 4, 4},              // one line 4 high
        {"abc", 10, 2, 20, 1},              // never fits: the smallest size
    };
    for (const Case& c : cases)
    {
        NGUI::UILabel* label = Label(c.text, c.size, c.width, c.height);
        RequestedSizes().clear();
        label->set_pivot(NGUI::UIWidget::kTopLeft);
        EXPECT_EQ(label->GetPrintSettings().fontSize, c.printed) << c.text;
        EXPECT_EQ(label->get_fontSize(), c.size) << c.text;
        // The same label is switched over, so the shrunken size must not have been kept anywhere:
        // the settings are back at the full size.
        label->set_overflowMethod(NGUI::UILabel::kClampContent);
        EXPECT_EQ(label->GetPrintSettings().fontSize, c.size) << c.text << ": clamp keeps the size";
    }
    NGUI::UILabel* wide = Label("abcdefghij", 10, 40, 20);
    wide->set_pivot(NGUI::UIWidget::kLeft);
    EXPECT_EQ(Printed(wide), "0 4 8 12 16 20 24 28 32 36") << "the whole word on one line at 8";
    NGUI::UILabel::SetFontSizeOffsetProvider([] { return 2; });
    NGUI::UILabel* offset = Label("abcd", 10, 40, 20);
    // The steps start at 10 + 2 = 12, where four glyphs take 24 of the 40 units, so the first size
    // tried is already the answer.
    EXPECT_EQ(offset->GetPrintSettings().fontSize, 12) << "fits at the offset size";
    NGUI::UILabel* offsetWide = Label("abcdefghij", 10, 40, 20);
    // A larger start does not change where the steps end: ten glyphs fit into 40 units at size 8,
    // with or without the offset.
    EXPECT_EQ(offsetWide->GetPrintSettings().fontSize, 8);
    NGUI::UILabel::SetFontSizeOffsetProvider(nullptr);
}

TEST_F(KitLabelTest, ThePrinterUsesTheOffsetSizeAndTheSameTextRebuildsNothing)
{
    NGUI::UILabel::SetFontSizeOffsetProvider([] { return 2; });
    NGUI::UILabel* label = Label("Hi", 20, 100, 40);
    label->set_pivot(NGUI::UIWidget::kLeft);
    EXPECT_EQ(Printed(label), "0 11") << "glyphs 11 wide: printed at 22";
    // Two equal requests: the fit measures at 22, finds that the text has room, and the print then
    // asks for the same size.
    EXPECT_EQ(RequestedSizes(), (std::vector<int32_t>{22, 22})) << "shrink content's fit, then the print";
    EXPECT_EQ(label->get_fontSize(), 20) << "the label's own size has no offset";

    auto* panel = cv::New<NGUI::UIPanel>();
    label->trueTypeFont = nullptr;
    panel->AddWidget(label);
    // The first frame after joining builds the panel; the count is taken after it, so the checks
    // below see only what the texts cause.
    panel->LateUpdate();
    const int32_t rebuilds = panel->rebuildCount;
    label->set_text(cv::Str("Hi"));
    panel->LateUpdate();
    EXPECT_EQ(panel->rebuildCount, rebuilds) << "the same text again changes nothing";
    label->set_text(cv::Str("Ho"));
    panel->LateUpdate();
    EXPECT_EQ(panel->rebuildCount, rebuilds + 1);
}

// The touch dispatch over a recording hit test (screen x below 100: button A, 100 to 199: button
// B, else nothing) and a recording delivery: "<object> <event> <finger>".
std::vector<std::string>& Dispatched()
{
    static std::vector<std::string> log;
    return log;
}
VexraEngine::GameObject* s_ButtonA;
VexraEngine::GameObject* s_ButtonB;
// Stands in for the engine's hit test. The limits belong to the right side: 100 hits B and 200
// hits nothing. It is passed as a plain function, hence the buttons in statics.
VexraEngine::GameObject* HitByX(NGUI::UICamera*, Vector2f p)
{
    return p.x < 100 ? s_ButtonA : (p.x < 200 ? s_ButtonB : nullptr);
}
// Takes the delivery's place and logs what would be sent. The event number indexes the name table,
// so the table must keep the order of the camera's event numbers. The finger comes from the static
// current touch, which shows that the camera has set it by the time of delivery.
void RecordEvent(VexraEngine::GameObject* target, int32_t event, Vector2f delta)
{
    static const char* const kNames[] = {"press", "release", "click", "dragstart", "drag", "dragend"};
    std::string line = std::string(target == s_ButtonA ? "A " : "B ") + kNames[event] + " " +
                       std::to_string(NGUI::UICamera::currentTouchID);
    if (event == NGUI::UICamera::kDrag)
        line += " " + std::to_string(static_cast<int>(delta.x));
    Dispatched().push_back(line);
}

TEST_F(KitTest, TouchesPressDragReleaseAndClickInTheKitsOrderFingerByFinger)
{
    s_ButtonA = cv::New<VexraEngine::GameObject>();
    s_ButtonB = cv::New<VexraEngine::GameObject>();
    NGUI::UICamera::SetHitTest(&HitByX);
    NGUI::UICamera::SetDelivery(&RecordEvent);
    constexpr int32_t kBegan = 0, kMoved = 1, kEnded = 3, kCanceled = 4;
    struct Step
    {
        int32_t finger, phase;
        float x;
    };
    const struct
    {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> events;
    } cases[] = {
        {"tap", {{0, kBegan, 10}, {0, kEnded, 12}}, {"A press 0", "A release 0", "A click 0"}},
        {"a small move is no drag", {{0, kBegan, 10}, {0, kMoved, 40}, {0, kEnded, 40}},
         {"A press 0", "A release 0", "A click 0"}},
        {"press and drag off",
         {{0, kBegan, 10}, {0, kMoved, 60}, {0, kMoved, 150}, {0, kEnded, 150}},
         {"A press 0", "A dragstart 0", "A drag 0 50", "A drag 0 90", "A dragend 0", "A release 0"}},
        {"dragged away and back still clicks",
         {{0, kBegan, 10}, {0, kMoved, 150}, {0, kMoved, 20}, {0, kEnded, 20}},
         {"A press 0", "A dragstart 0", "A drag 0 140", "A drag 0 -130", "A dragend 0", "A release 0", "A click 0"}},
        {"two fingers",
         {{0, kBegan, 10}, {1, kBegan, 150}, {0, kEnded, 10}, {1, kEnded, 150}},
         {"A press 0", "B press 1", "A release 0", "A click 0", "B release 1", "B click 1"}},
        {"a cancelled touch releases without a click", {{2, kBegan, 150}, {2, kCanceled, 150}},
         {"B press 2", "B release 2"}},
        {"down on nothing", {{0, kBegan, 300}, {0, kMoved, 10}, {0, kEnded, 10}}, {}},
        {"a release of a finger never seen", {{5, kEnded, 10}}, {}},
    };
    for (const auto& c : cases)
    {
        Dispatched().clear();
        // A new camera for each case, so a finger left down in one cannot affect the next.
        auto* camera = cv::New<NGUI::UICamera>();
        for (const Step& step : c.steps)
            camera->ProcessTouch(step.finger, step.phase, Vector2f(step.x, 0.0f));
        EXPECT_EQ(Dispatched(), c.events) << c.name;
        EXPECT_EQ(NGUI::UICamera::currentTouchID, NGUI::UICamera::kNoTouch) << c.name;
    }
    // Fingers beyond the followed ones are ignored until one is released.
    Dispatched().clear();
    auto* camera = cv::New<NGUI::UICamera>();
    // The loop starts one finger more than the camera follows, all of them over button A, and the
    // surplus one must not be logged.
    for (int32_t finger = 0; finger <= NGUI::UICamera::kMaxFingers; ++finger)
        camera->ProcessTouch(finger, kBegan, Vector2f(10.0f, 0.0f));
    EXPECT_EQ(Dispatched().size(), static_cast<size_t>(NGUI::UICamera::kMaxFingers));
    // The surplus finger was not taken up, so its end must free no slot. Finger 0's release does,
    // and the next press fits. The 16 in the log is the finger's own number, kMaxFingers, not that
    // of the slot.
    camera->ProcessTouch(NGUI::UICamera::kMaxFingers, kEnded, Vector2f(10.0f, 0.0f));
    camera->ProcessTouch(0, kEnded, Vector2f(10.0f, 0.0f));
    camera->ProcessTouch(NGUI::UICamera::kMaxFingers, kBegan, Vector2f(150.0f, 0.0f));
    EXPECT_EQ(Dispatched().back(), "B press 16") << "a freed slot takes the next finger";
    // Any touch makes touches the control scheme.
    NGUI::UICamera::currentScheme = NGUI::UICamera::ControlScheme::Controller;
    // This touch is over neither button, which shows that the scheme changes even when there is
    // nothing to deliver to.
    camera->ProcessTouch(3, kBegan, Vector2f(300.0f, 0.0f));
    EXPECT_EQ(NGUI::UICamera::currentScheme, NGUI::UICamera::ControlScheme::Touch);
    // Both hooks are static, and the fixture's TearDown does not reset them.
    NGUI::UICamera::SetHitTest(nullptr);
    NGUI::UICamera::SetDelivery(nullptr);
}
}  // namespace
