// The kit's input and content widgets that need no engine: the texture's quad and material, the
// toggle's groups, the progress bar's and slider's values, the text input's value rules, caret and
// lists. The wrap content and scroll view move transforms and run on engine objects
// (GameEngineTests, KitEngineWidgetTest).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Kits/Corvic/Runtime.h"
#include "Kits/NGUI/Tests/KitRuntime.h"
#include "Kits/NGUI/UIInput.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"
#include "Kits/NGUI/UIToggle.h"

namespace
{
// A single log shared by the whole binary: callbacks built with Record append to it while a test
// runs, and the test compares the whole sequence, so order and missing or extra calls both count.
// It lives in a function-local static, made on first use.
std::vector<std::string>& WidgetEvents()
{
    static std::vector<std::string> events;
    return events;
}

// The kit keeps some state in statics that outlive a test: the default material provider, the
// toggle list and the selected input. TearDown resets them, so that a later test's group counts
// and selection checks do not see objects left by an earlier one.
class KitWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartKitTestRuntime();
        WidgetEvents().clear();
    }
    void TearDown() override
    {
        NGUI::UITexture::SetDefaultMaterialProvider(nullptr);
        // The list pointer can still be null when no toggle was used, hence the check.
        if (NGUI::UIToggle::list != nullptr)
            NGUI::UIToggle::list->Clear();
        NGUI::UIInput::selection = nullptr;
    }
    // Wraps a callable that returns a string into a delegate that logs the string. The callable is
    // copied into the delegate and runs only when the event fires, so it can read `current`, which
    // is set just for the duration of the call.
    template <class F>
    static cv::Delegate<void()>* Record(F describe)
    {
        return cv::Delegate<void()>::FromLambda([describe] { WidgetEvents().push_back(describe()); });
    }
};

// The provider function takes no arguments, so the test hands it the material through this static.
VexraEngine::Material* s_TextureMaterial = nullptr;
VexraEngine::Material* TextureMaterial() { return s_TextureMaterial; }

TEST_F(KitWidgetTest, ATextureDrawsItsUvRectangleWithItsOwnOrTheDefaultMaterial)
{
    auto* texture = cv::New<NGUI::UITexture>();
    texture->SetDimensions(40, 20);
    EXPECT_EQ(texture->get_material(), nullptr) << "no texture, no material: nothing drawn";
    std::vector<NGUI::SpriteQuad> quads;
    texture->set_uvRect(Rectf(0.25f, 0.5f, 0.5f, 0.25f));
    texture->OnFill(quads);
    ASSERT_EQ(quads.size(), 1u);
    // The quad is centred on the widget: 40 by 20 gives x from -20 and y up to 10. The UV
    // rectangle is position and size, so the far edges are 0.25 + 0.5 = 0.75 and 0.5 + 0.25 =
    // 0.75.
    EXPECT_FLOAT_EQ(quads[0].x0, -20.0f);
    EXPECT_FLOAT_EQ(quads[0].y1, 10.0f);
    EXPECT_FLOAT_EQ(quads[0].u0, 0.25f);
    EXPECT_FLOAT_EQ(quads[0].v0, 0.5f);
    EXPECT_FLOAT_EQ(quads[0].u1, 0.75f);
    EXPECT_FLOAT_EQ(quads[0].v1, 0.75f);

    const int32_t changes = texture->changeCount;
    texture->set_uvRect(Rectf(0.25f, 0.5f, 0.5f, 0.25f));
    EXPECT_EQ(texture->changeCount, changes) << "an equal rectangle changes nothing";
    // Without an engine a material cannot be made: a managed stand-in is enough for the choice.
    s_TextureMaterial = reinterpret_cast<VexraEngine::Material*>(texture);
    NGUI::UITexture::SetDefaultMaterialProvider(&TextureMaterial);
    EXPECT_EQ(texture->get_material(), nullptr) << "still no texture";
    texture->mTexture = reinterpret_cast<VexraEngine::Texture*>(texture);
    EXPECT_EQ(texture->get_material(), s_TextureMaterial);
    s_TextureMaterial = nullptr;
}

// Makes a toggle ready for a group test. No engine sends the enable message here, so OnEnable is
// called by hand; it enters the toggle in the static list through which a group's members find
// each other. The sprite is there so that the on state can be read from its alpha.
NGUI::UIToggle* GroupToggle(int32_t group, bool canBeNone = false)
{
    auto* toggle = cv::New<NGUI::UIToggle>();
    toggle->group = group;
    toggle->optionCanBeNone = canBeNone;
    toggle->activeSprite = cv::New<NGUI::UISprite>();
    toggle->OnEnable();
    return toggle;
}

TEST_F(KitWidgetTest, ATogglesGroupKeepsOneOnAndTellsEachRealChangeWithItselfAsCurrent)
{
    NGUI::UIToggle* a = GroupToggle(1);
    NGUI::UIToggle* b = GroupToggle(1);
    NGUI::UIToggle* loose = GroupToggle(0);
    for (auto [toggle, name] : {std::pair{a, "a"}, std::pair{b, "b"}, std::pair{loose, "loose"}})
        NGUI::EventDelegate::Add(toggle->onChange, Record([name = name] {
                                     // A structured binding cannot be captured by name in C++17,
                                     // so `name` is copied by an init-capture. The text comes from
                                     // `current`, so a wrong or missing `current` would show up in
                                     // the log.
                                     return std::string(name) + "=" + (NGUI::UIToggle::current->get_value() ? "1" : "0");
                                 }));
    b->startsActive = true;
    b->Start();
    // Both toggles start after their callbacks are attached, so an event sent by Start would be
    // logged.
    a->Start();
    EXPECT_TRUE(WidgetEvents().empty()) << "the start value is no change";
    EXPECT_EQ(b->activeSprite->get_alpha(), 1.0f);
    EXPECT_EQ(a->activeSprite->get_alpha(), 0.0f);

    a->OnClick();
    // The member that goes off reports before the one that goes on, and each sees itself as
    // `current`.
    EXPECT_EQ(WidgetEvents(), (std::vector<std::string>{"b=0", "a=1"}));
    EXPECT_EQ(NGUI::UIToggle::GetActiveToggle(1), a);
    EXPECT_EQ(NGUI::UIToggle::current, nullptr);
    WidgetEvents().clear();
    a->OnClick();
    EXPECT_TRUE(a->get_value()) << "the group's last one on stays on";
    EXPECT_TRUE(WidgetEvents().empty());
    loose->OnClick();
    loose->OnClick();
    EXPECT_EQ(WidgetEvents(), (std::vector<std::string>{"loose=1", "loose=0"})) << "group 0 is no group";

    // A disabled member leaves the group; one that may be none goes off alone.
    a->OnDisable();
    // With `a` out of the list, turning `b` on leaves both on.
    b->set_value(true);
    EXPECT_TRUE(a->get_value()) << "not listed: not turned off";
    NGUI::UIToggle* free1 = GroupToggle(2, true);
    free1->set_value(true);
    free1->set_value(false);
    EXPECT_FALSE(free1->get_value());
}

// The list must by itself keep its toggles alive. They are made inside a lambda so that the test's
// own frame holds no pointer to them, and only the second (i == 1) is turned on. The count of 3
// relies on the list being emptied between tests.
TEST_F(KitWidgetTest, TheListedTogglesSurviveACollection)
{
    [] {
        for (int32_t i = 0; i < 3; ++i)
            GroupToggle(5)->set_value(i == 1);
    }();
    cv::CollectGarbage();
    NGUI::UIToggle* on = NGUI::UIToggle::GetActiveToggle(5);
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->group, 5);
    EXPECT_EQ(NGUI::UIToggle::list->get_Count(), 3);
}

TEST_F(KitWidgetTest, ABarsValueIsClampedSteppedAndSizesItsForeground)
{
    auto* bar = cv::New<NGUI::UIProgressBar>();
    auto* fg = cv::New<NGUI::UISprite>();
    fg->SetDimensions(200, 10);
    bar->set_foregroundWidget(fg);
    NGUI::EventDelegate::Add(bar->onChange, Record([] { return std::to_string(NGUI::UIProgressBar::current->get_value()); }));
    struct Case
    {
        float set;
        int32_t steps;
        float reads;
        int32_t width;
    };
    // The rows run in order on one bar, so each starts from the value the row before left. N steps
    // give N - 1 intervals: 0.3 in 5 steps is 0.3 * 4 = 1.2, rounded to 1, so 1 / 4 = 0.25, and a
    // foreground of 200 becomes 50 wide.
    const Case cases[] = {
        {0.5f, 0, 0.5f, 100},
        {1.5f, 0, 1.0f, 200},
        {-2.0f, 0, 0.0f, 2},  // a widget is never below 2
        {std::numeric_limits<float>::quiet_NaN(), 0, 0.0f, 2},
        {0.3f, 5, 0.25f, 50},
        {0.4f, 5, 0.5f, 100},
        {0.6f, 3, 0.5f, 100},
        // A quotient over a maximum of 0: infinity is stored as 1, minus infinity as 0.
        {std::numeric_limits<float>::infinity(), 0, 1.0f, 200},
        {-std::numeric_limits<float>::infinity(), 0, 0.0f, 2},
    };
    for (const Case& c : cases)
    {
        bar->numberOfSteps = c.steps;
        bar->set_value(c.set);
        EXPECT_FLOAT_EQ(bar->get_value(), c.reads) << c.set << " in " << c.steps;
        EXPECT_EQ(fg->get_width(), c.width) << c.set << " in " << c.steps;
        // The stored field is checked as well as the getter, so a NaN kept inside cannot go
        // unnoticed.
        EXPECT_FALSE(std::isnan(bar->mValue));
    }
    // 1.0, 0.0 (from -2), NaN stays 0: no change; 0.25, 0.5; 0.6 in 3 steps is still 0.5.
    EXPECT_EQ(WidgetEvents(), (std::vector<std::string>{"0.500000", "1.000000", "0.000000", "0.250000", "0.500000",
                                                       "1.000000", "0.000000"}));

    auto* slider = cv::New<NGUI::UISlider>();
    auto* track = cv::New<NGUI::UISprite>();
    track->SetDimensions(10, 80);
    slider->set_fillDirection(NGUI::UIProgressBar::kTopToBottom);
    slider->set_foregroundWidget(track);
    slider->set_value(0.5f);
    // A move is measured against the foreground's length along the fill: 20 of 80 is 0.25, taken
    // from 0.5.
    slider->MoveBy(20.0f);
    EXPECT_FLOAT_EQ(slider->get_value(), 0.25f) << "top to bottom: a move up lowers the value";
    slider->numberOfSteps = 3;
    // Dragging down by 50 adds 50 / 80 = 0.625 to 0.25, giving 0.875; over two intervals that is
    // 1.75, rounded to 2, so 1.0.
    slider->OnDrag(Vector2f(0.0f, -50.0f));
    EXPECT_FLOAT_EQ(slider->get_value(), 1.0f) << "0.875 rounds to the last of three steps";
}

// Copies the UTF-16 units by length, so a comparison covers every unit, with each half of a
// surrogate pair counted separately.
std::u16string Units(cv::Str text) { return std::u16string(text.Chars(), static_cast<size_t>(text.Length())); }

TEST_F(KitWidgetTest, AnInputCutsToItsLimitWithoutSplittingAPairAndTypesAtTheCaret)
{
    auto* input = cv::New<NGUI::UIInput>();
    input->label = cv::New<NGUI::UILabel>();
    input->defaultText = cv::Str("Name");
    input->UpdateLabel();
    EXPECT_EQ(Units(input->label->get_text()), u"Name");
    NGUI::EventDelegate::Add(input->onChange, Record([] { return "change " + std::to_string(NGUI::UIInput::current->get_value().Length()); }));
    NGUI::EventDelegate::Add(input->onSubmit, Record([] { return std::string("submit"); }));

    // The limit counts UTF-16 units, not characters: "ab" and a pair make exactly 4, while "abc"
    // and a pair would make 5, so the pair is dropped whole.
    input->characterLimit = 4;
    struct Case
    {
        const char16_t* typed;
        const char16_t* kept;
    };
    const Case cases[] = {
        {u"abcdef", u"abcd"},
        {u"ab\n\rcd", u"abcd"},
        {u"abc\U0001F600", u"abc"},  // the pair does not fit whole
        {u"ab\U0001F600x", u"ab\U0001F600"},
    };
    for (const Case& c : cases)
    {
        input->set_value(cv::NewString(c.typed, static_cast<int32_t>(std::u16string(c.typed).size())));
        EXPECT_EQ(Units(input->get_value()), c.kept);
        EXPECT_EQ(input->get_caret(), input->get_value().Length());
    }
    EXPECT_EQ(Units(input->label->get_text()), u"ab\U0001F600");
    // The caret stands at the end, so this takes the character before it, both units of the pair.
    input->RemoveSelection();
    EXPECT_EQ(Units(input->get_value()), u"ab") << "the pair goes as one";
    input->set_caret(1);
    // Two units are held and the limit is 4, so only "XY" goes in after the "a", and the caret
    // moves from 1 to 3.
    input->Insert(cv::Str("XYZ"));
    EXPECT_EQ(Units(input->get_value()), u"aXYb") << "the typing takes the room the limit leaves";
    EXPECT_EQ(input->get_caret(), 3);
    input->set_caret(-5);
    EXPECT_EQ(input->get_caret(), 0);

    input->set_isSelected(true);
    EXPECT_EQ(NGUI::UIInput::selection, input);
    input->Submit();
    EXPECT_FALSE(input->get_isSelected());
    // The numbers are lengths: three from the table, 2 after the removal and 4 after the
    // insertion. Submitting adds its own event and no change.
    EXPECT_EQ(WidgetEvents(), (std::vector<std::string>{"change 4", "change 3", "change 4", "change 2",
                                                        "change 4", "submit"}));

    input->multiLine = true;
    // A limit of 0 means no limit, and a multi-line input keeps its line break.
    input->characterLimit = 0;
    input->set_value(cv::Str("a\nb"));
    EXPECT_EQ(Units(input->get_value()), u"a\nb");
    // A null value is stored as an empty text, which brings the default text back to the label.
    input->set_value(nullptr);
    EXPECT_EQ(input->get_value().Length(), 0);
    EXPECT_EQ(Units(input->label->get_text()), u"Name");
}
}  // namespace
