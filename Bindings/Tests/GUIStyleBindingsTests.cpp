// VexraEngine.GUIStyle and VexraEngine.GUIStyleState through their internal calls: a new style's
// defaults, copies, measurement and cursor places against the style code, the font, the states and offsets reached by index (an index outside them refused before
// anything is touched), own states, and records created and dropped under collector stress freed
// once each by their finalizers.
#include <cstring>
#include <utility>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Bindings/Tests/FinalizerReleaseCounting.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/ITextRendering.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/TextRendering/Font.h"

namespace
{
using ManagedStyle = VexraEngine::GUIStyle;
using ManagedState = VexraEngine::GUIStyleState;

const GUIStyle& RecordOf(ManagedStyle* style) { return *static_cast<const GUIStyle*>(style->m_Ptr); }

const GUIStyleState& StateOf(const GUIStyle& style, int32_t index)
{
    const GUIStyleState* states[] = {&style.m_Normal,   &style.m_Hover,   &style.m_Active,   &style.m_Focused,
                                     &style.m_OnNormal, &style.m_OnHover, &style.m_OnActive, &style.m_OnFocused};
    return *states[index];
}

class GUIStyleBindings : public BindingsTest
{
};

TEST_F(GUIStyleBindings, ANewStyleHasRichTextAndStretchWidthOnlyAndEightOpaqueBlackStates)
{
    ManagedStyle* style = ManagedStyle::Create();
    const struct
    {
        const char* flag;
        bool value;
        bool expected;
    } flags[] = {
        {"richText", style->get_richText(), true},        {"stretchWidth", style->get_stretchWidth(), true},
        {"wordWrap", style->get_wordWrap(), false},       {"stretchHeight", style->get_stretchHeight(), false},
    };
    for (const auto& row : flags)
        EXPECT_EQ(row.value, row.expected) << row.flag;
    EXPECT_EQ(style->get_fontSize(), 0);
    EXPECT_EQ(style->get_alignment(), 0);
    EXPECT_EQ(style->get_contentOffset(), Vector2f(0, 0));
    EXPECT_EQ(style->get_Internal_clipOffset(), Vector2f(0, 0));
    for (int32_t i = 0; i < 8; ++i)
    {
        const auto* state = reinterpret_cast<const GUIStyleState*>(style->GetStyleStatePtr(i));
        EXPECT_EQ(state->m_TextColor, ColorRGBAf(0, 0, 0, 1)) << i;
        EXPECT_EQ(state->m_Background.instanceID, 0) << i;
    }
    for (int32_t i = 0; i < 4; ++i)
    {
        const auto* offset = reinterpret_cast<const GUIStyleOffset*>(style->GetRectOffsetPtr(i));
        EXPECT_EQ(offset->left + offset->right + offset->top + offset->bottom, 0) << i;
    }
    style->Cleanup();
}

// States and offsets set through the objects over the style's record land in the record's field of
// that index; an own state or offset assigned is copied in; the vectors round-trip.
TEST_F(GUIStyleBindings, StatesAndOffsetsByIndexReachTheirFieldsAndACopyTakesEveryField)
{
    ManagedStyle* style = ManagedStyle::Create(CV_LIT(u"fancy"));
    style->GetState(5)->set_textColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    ManagedState* own = cv::New<ManagedState>();
    own->Init();
    own->set_textColor(ColorRGBAf(1, 0, 0, 1));
    style->SetState(2, own);
    style->get_padding()->set_left(7);
    style->SetOffset(0, VexraEngine::RectOffset::Create(1, 2, 3, 4));
    style->set_contentOffset(Vector2f(3, -2));
    style->set_Internal_clipOffset(Vector2f(-1, 9));
    style->set_fontSize(17);
    style->set_wordWrap(true);

    const GUIStyle& record = RecordOf(style);
    EXPECT_EQ(record.m_OnHover.m_TextColor, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(record.m_Active.m_TextColor, ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(record.m_Padding.left, 7);
    EXPECT_EQ(record.m_Border.bottom, 4);
    EXPECT_EQ(style->get_contentOffset(), Vector2f(3, -2));
    EXPECT_EQ(style->get_Internal_clipOffset(), Vector2f(-1, 9));

    ManagedStyle* copy = ManagedStyle::CopyOf(style);
    ASSERT_NE(copy->m_Ptr, style->m_Ptr);
    const GUIStyle& copied = RecordOf(copy);
    EXPECT_EQ(copied.m_Name, record.m_Name);
    EXPECT_EQ(copied.m_OnHover.m_TextColor, record.m_OnHover.m_TextColor);
    EXPECT_EQ(copied.m_Active.m_TextColor, record.m_Active.m_TextColor);
    EXPECT_EQ(copied.m_Border.bottom, 4);
    EXPECT_EQ(copied.m_Padding.left, 7);
    EXPECT_EQ(copied.m_ContentOffset, Vector2f(3, -2));
    EXPECT_EQ(copied.m_ClipOffset, Vector2f(-1, 9));
    EXPECT_EQ(copied.m_FontSize, 17);
    EXPECT_TRUE(copied.m_WordWrap);
    copy->Cleanup();
    own->Cleanup();
    style->Cleanup();
}

// The index is the script's: one outside the eight states or four offsets raises and leaves the
// whole record as it was (nothing written past the fields), and so does a destroyed source.
TEST_F(GUIStyleBindings, IndexesOutsideTheStatesAndOffsetsAndDestroyedStylesAreRefused)
{
    ManagedStyle* style = ManagedStyle::Create(CV_LIT(u"kept"));
    ManagedState* own = cv::New<ManagedState>();
    own->Init();
    own->set_textColor(ColorRGBAf(1, 1, 1, 1));
    VexraEngine::RectOffset* offset = VexraEngine::RectOffset::Create(9, 9, 9, 9);
    GUIStyle before = RecordOf(style);
    const struct
    {
        const char* call;
        int32_t index;
    } stateCases[] = {{"state", -1}, {"state", 8}, {"state", 1000}, {"state", INT32_MIN}};
    for (const auto& row : stateCases)
    {
        EXPECT_MANAGED_THROW(style->GetStyleStatePtr(row.index), System::IndexOutOfRangeException,
                             ("GUIStyle state index " + std::to_string(row.index) + " is outside 0..7").c_str());
        EXPECT_THROW(style->SetState(row.index, own), System::IndexOutOfRangeException*) << row.index;
    }
    for (int32_t index : {-1, 4, 16, INT32_MAX})
    {
        EXPECT_THROW(style->GetRectOffsetPtr(index), System::IndexOutOfRangeException*) << index;
        EXPECT_THROW(style->SetOffset(index, offset), System::IndexOutOfRangeException*) << index;
    }
    const GUIStyle& after = RecordOf(style);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(StateOf(after, i).m_TextColor, StateOf(before, i).m_TextColor) << i;
    for (const auto member : {&GUIStyle::m_Border, &GUIStyle::m_Margin, &GUIStyle::m_Padding, &GUIStyle::m_Overflow})
        EXPECT_EQ(std::memcmp(&(after.*member), &(before.*member), sizeof(GUIStyleOffset)), 0);
    EXPECT_EQ(after.m_Font.instanceID, before.m_Font.instanceID);
    EXPECT_EQ(after.m_FontSize, before.m_FontSize);

    // A copy of a destroyed style raises and allocates nothing: the new style has no record.
    ManagedStyle* gone = ManagedStyle::Create();
    gone->Cleanup();
    ManagedStyle* target = cv::New<ManagedStyle>();
    EXPECT_MANAGED_THROW(target->InitCopy(gone), System::NullReferenceException, "GetRef");
    EXPECT_EQ(target->m_Ptr, nullptr);
    EXPECT_MANAGED_THROW(target->InitCopy(nullptr), System::NullReferenceException, "GetRef");
    EXPECT_MANAGED_THROW(gone->GetStyleStatePtr(0), System::NullReferenceException, "GetRef");
    EXPECT_MANAGED_THROW(style->SetState(0, nullptr), System::NullReferenceException, "GetRef");
    EXPECT_MANAGED_THROW(style->SetOffset(2, nullptr), System::NullReferenceException, "GetRef");
    own->Cleanup();
    EXPECT_MANAGED_THROW(own->set_textColor(ColorRGBAf(0, 0, 0, 0)), System::NullReferenceException, "GetRef");
    offset->Cleanup();
    style->Cleanup();
}

// Styles and own states that nothing keeps, each tracked, with a borrowed state and offset of each
// style (which must free nothing).
__attribute__((noinline)) void DropStyles(int count, ReleaseCounting& counting)
{
    for (int i = 0; i < count; ++i)
    {
        ManagedStyle* style = ManagedStyle::Create();
        style->GetState(i % 8)->set_textColor(ColorRGBAf(1, 1, 1, 1));
        style->get_margin()->set_top(i);
        ManagedState* own = cv::New<ManagedState>();
        own->Init();
        counting.Track(style);
        counting.Track(own);
        if (i % 100 == 99)
            cv::RunPendingFinalizers();
    }
}

TEST_F(GUIStyleBindings, DroppedStylesAndStatesAreFreedOnceByTheirFinalizersUnderCollectorStress)
{
    using ReleaseCountingDetail::CountingRelease;
    ReleaseCounting counting(
        kICallSlot_GUIStyle_Cleanup,
        reinterpret_cast<cv::InternalFunction>(&CountingRelease<ManagedStyle, &GUIStyle_Cleanup, 0>),
        reinterpret_cast<cv::InternalFunction>(&GUIStyle_Cleanup), kICallSlot_GUIStyleState_Cleanup,
        reinterpret_cast<cv::InternalFunction>(&CountingRelease<ManagedState, &GUIStyleState_Cleanup, 1>),
        reinterpret_cast<cv::InternalFunction>(&GUIStyleState_Cleanup));
    DropUnderCollectorStress(counting, &DropStyles, 500);
    counting.ReleaseSurvivors([](System::Object* object) {
        if (auto* style = dynamic_cast<ManagedStyle*>(object))
            style->Cleanup();
        else
            static_cast<ManagedState*>(object)->Cleanup();
    });
    EXPECT_EQ(ReleaseCounting::Released(0), 500);
    EXPECT_EQ(ReleaseCounting::Released(1), 500);
}
}  // namespace

namespace
{
class GUIStyleMeasures : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        IMGUIModuleInitialize();
    }
    void TearDown() override
    {
        BindingsTest::TearDown();
        IMGUIModuleCleanup();
    }
};

// The measuring and cursor entries answer what the style code answers for the same style and
// content (no font in this program: sizes come from the padding); the font is stored by id, read
// back as its wrapper, and a destroyed one stores 0.
TEST_F(GUIStyleMeasures, AStylesMeasuresAndCursorPlacesAreTheStyleCodesAndItsFontIsKeptByID)
{
    using VexraEngine::Font;
    using VexraEngine::GUIContent;
    VexraEngine::GUIStyle* style = VexraEngine::GUIStyle::Create(CV_LIT(u"measured"));
    style->SetPadding(4, 6, 2, 3);
    style->set_fixedWidth(0.0f);
    GUIContent* content = GUIContent::Temp(CV_LIT(u"Some text"));
    ::GUIContent native;
    native.text = u"Some text";
    const ::GUIStyle& record = *static_cast<const ::GUIStyle*>(style->m_Ptr);
    GUIState& state = *GetGUIStateForDisplay(0);
    const Rectf field(10, 20, 200, 30);
    for (const Vector2f maximum : {Vector2f(0, 0), Vector2f(5, 5), Vector2f(300, 300)})
        EXPECT_EQ(style->CalcSizeWithConstraints(content, maximum),
                  GUIStyleOps::CalcSizeWithConstraints(record, state, native, maximum.x, maximum.y))
            << maximum.x;
    float minWidth = 0.0f, maxWidth = 0.0f;
    GUIStyleOps::CalcMinMaxWidth(record, state, native, minWidth, maxWidth);
    EXPECT_EQ(style->CalcMinMaxWidth(content), Vector2f(minWidth, maxWidth));
    for (int32_t index : {0, 4, 9})
        EXPECT_EQ(style->GetCursorPixelPosition(field, content, index),
                  GUIStyleOps::GetCursorPixelPosition(record, state, field, native, index))
            << index;
    EXPECT_EQ(style->GetCursorStringIndex(field, content, Vector2f(60, 30)),
              GUIStyleOps::GetCursorStringIndex(record, state, field, native, Vector2f(60, 30)));

    EXPECT_EQ(style->get_font(), nullptr);
    TextRendering::Font* nativeFont = Object::Produce<TextRendering::Font>(MemLabel::Font);
    nativeFont->Reset();
    auto* font = static_cast<Font*>(Wrap(nativeFont));
    style->set_font(font);
    EXPECT_EQ(record.m_Font.instanceID, nativeFont->GetInstanceID());
    EXPECT_EQ(style->get_font(), font);
    EXPECT_EQ(style->GetFontInternalDuringLoadingThread(), font);
    DestroyObject(nativeFont);
    EXPECT_EQ(style->GetFontInternalDuringLoadingThread(), nullptr);   // gone: nothing is loaded
    style->set_font(font);   // a destroyed font is stored as none
    EXPECT_EQ(record.m_Font.instanceID, 0);
    style->set_font(nullptr);
    EXPECT_EQ(record.m_Font.instanceID, 0);
    style->Cleanup();
}

// A text module that lays every character out 7 points wide and 13 high, keeping the last text.
struct LengthText
{
    Vector2f size;
    std::u16string text;
};
class LengthTextRendering final : public TextRendering::ITextRendering
{
public:
    TextRendering::TextMeshGeneratorCacheEntry& GetGenerator(const uint16_t* text, int32_t length, TextRendering::Font&,
                                                             int32_t, int32_t, bool, bool, ColorRGBA32, int32_t, float,
                                                             float, float, float, int32_t) override
    {
        last.text.assign(reinterpret_cast<const char16_t*>(text), static_cast<size_t>(length));
        last.size = Vector2f(7.0f * static_cast<float>(length), 13.0f);
        return *reinterpret_cast<TextRendering::TextMeshGeneratorCacheEntry*>(&last);
    }
    Vector2f GetCursorPosition(const TextRendering::TextMeshGeneratorCacheEntry&, const Rectf& rect, int32_t) override
    {
        return Vector2f(rect.x, rect.y);
    }
    int32_t GetCursorIndex(const TextRendering::TextMeshGeneratorCacheEntry&, const Rectf&, const Vector2f&) override
    {
        return 0;
    }
    void Flush() override {}
    int32_t GetCharacterIndexAtWidth(TextRendering::Font&, const uint16_t*, int32_t, int32_t, int32_t, float) override
    {
        return 0;
    }
    LengthText last;
};
char g_AnyFont;

// A script's text is measured where its string lies: the module sees the same characters and the
// sizes are the style code's; a null content is reported and measures as empty.
TEST_F(GUIStyleMeasures, AScriptsTextIsMeasuredInPlaceAndANullContentIsReported)
{
    LengthTextRendering rendering;
    SetITextRendering(&rendering);
    const GUIStyleResources before = GetGUIStyleResources();
    GUIStyleResources resources = before;
    resources.getDefaultFont = [] { return reinterpret_cast<TextRendering::Font*>(&g_AnyFont); };
    resources.getTextSize = [](const TextRendering::TextMeshGeneratorCacheEntry& entry) {
        return reinterpret_cast<const LengthText&>(entry).size;
    };
    SetGUIStyleResources(resources);
    VexraEngine::GUIStyle* style = VexraEngine::GUIStyle::Create(CV_LIT(u"measured"));
    style->SetPadding(4, 6, 2, 3);
    EXPECT_EQ(style->CalcSize(VexraEngine::GUIContent::Temp(CV_LIT(u"Measured"))), Vector2f(7 * 8 + 10, 13 + 5));
    EXPECT_EQ(rendering.last.text, u"Measured");
    EXPECT_EQ(style->CalcSizeWithConstraints(VexraEngine::GUIContent::Temp(CV_LIT(u"abc")), Vector2f(300, 300)),
              Vector2f(7 * 3 + 10, 13 + 5));
    EXPECT_EQ(rendering.last.text, u"abc");
    {
        LogCapture log;
        EXPECT_EQ(style->CalcSize(nullptr), Vector2f(10, 5)) << "empty text and no line height without metrics";
        EXPECT_TRUE(log.Contains("GUIContent is null. Use GUIContent.none."));
    }
    style->Cleanup();
    SetGUIStyleResources(before);
    SetITextRendering(nullptr);
}

// Every state and offset accessor answers one kept object over its record field: the same object on
// each read, showing data assigned from another style; loading (InternalOnAfterDeserialize) puts
// new state objects over the loaded record and keeps the loaded font.
TEST_F(GUIStyleMeasures, StatesAndOffsetsAreKeptObjectsAndLoadingReplacesTheStates)
{
    using Style = VexraEngine::GUIStyle;
    Style* style = Style::Create(CV_LIT(u"kept"));
    Style* other = Style::Create(CV_LIT(u"other"));
    const struct
    {
        const char* name;
        ManagedState* (Style::*get)();
        int32_t index;
    } states[] = {
        {"normal", &Style::get_normal, 0},     {"hover", &Style::get_hover, 1},
        {"active", &Style::get_active, 2},     {"focused", &Style::get_focused, 3},
        {"onNormal", &Style::get_onNormal, 4}, {"onHover", &Style::get_onHover, 5},
        {"onActive", &Style::get_onActive, 6}, {"onFocused", &Style::get_onFocused, 7},
    };
    std::vector<ManagedState*> first;
    for (const auto& row : states)
    {
        ManagedState* state = (style->*row.get)();
        EXPECT_EQ((style->*row.get)(), state) << row.name;
        EXPECT_EQ(state->m_SourceStyle, style) << row.name;
        EXPECT_EQ(state->m_Ptr, reinterpret_cast<void*>(style->GetStyleStatePtr(row.index))) << row.name;
        first.push_back(state);
    }
    other->get_hover()->set_textColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    style->set_normal(other->get_hover());
    EXPECT_EQ(style->get_normal(), first[0]);
    EXPECT_EQ(style->get_normal()->get_textColor(), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));

    const struct
    {
        const char* name;
        VexraEngine::RectOffset* (Style::*get)();
        void (Style::*set)(VexraEngine::RectOffset*);
        GUIStyleOffset GUIStyle::*field;
    } offsets[] = {
        {"border", &Style::get_border, &Style::set_border, &GUIStyle::m_Border},
        {"margin", &Style::get_margin, &Style::set_margin, &GUIStyle::m_Margin},
        {"padding", &Style::get_padding, &Style::set_padding, &GUIStyle::m_Padding},
        {"overflow", &Style::get_overflow, &Style::set_overflow, &GUIStyle::m_Overflow},
    };
    for (const auto& row : offsets)
    {
        VexraEngine::RectOffset* offset = (style->*row.get)();
        EXPECT_EQ((style->*row.get)(), offset) << row.name;
        (style->*row.set)(VexraEngine::RectOffset::Create(1, 2, 3, 4));
        EXPECT_EQ((RecordOf(style).*row.field).bottom, 4) << row.name;
        EXPECT_EQ(offset->get_right(), 2) << row.name;
    }

    // Loading: the record's states and font change under the style, then the style is told.
    TextRendering::Font* nativeFont = Object::Produce<TextRendering::Font>(MemLabel::Font);
    nativeFont->Reset();
    auto& record = const_cast<GUIStyle&>(RecordOf(style));
    record.m_Font.instanceID = nativeFont->GetInstanceID();
    record.m_OnActive.m_TextColor = ColorRGBAf(0.5f, 0.5f, 0.0f, 1.0f);
    style->InternalOnAfterDeserialize();
    EXPECT_EQ(style->m_FontInternal, Wrap(nativeFont));
    for (const auto& row : states)
    {
        ManagedState* state = (style->*row.get)();
        EXPECT_NE(state, first[static_cast<size_t>(row.index)]) << row.name;
        EXPECT_EQ(state->m_SourceStyle, style) << row.name;
        EXPECT_EQ(state->m_Ptr, reinterpret_cast<void*>(style->GetStyleStatePtr(row.index))) << row.name;
    }
    EXPECT_EQ(style->get_onActive()->get_textColor(), ColorRGBAf(0.5f, 0.5f, 0.0f, 1.0f));
    DestroyObject(nativeFont);
    other->Cleanup();
    style->Cleanup();
}

float g_LineSpacing = 0.0f;

// The sizes the style works out itself: the screen size from the padding or the fixed sizes, the
// height's dependence on the width, the line height rounded halves to even, and the text form.
TEST_F(GUIStyleMeasures, ScreenSizesLineHeightsAndTheWidthDependenceFollowTheStylesOptions)
{
    using Style = VexraEngine::GUIStyle;
    const struct
    {
        Vector2f content;
        float fixedWidth, fixedHeight;
        Vector2f expected;
    } sizes[] = {
        {Vector2f(10.2f, 5.0f), 0.0f, 0.0f, Vector2f(15.0f, 9.0f)},
        {Vector2f(10.2f, 5.0f), 40.0f, 0.0f, Vector2f(40.0f, 9.0f)},
        {Vector2f(0.0f, 0.0f), 0.0f, 7.5f, Vector2f(4.0f, 7.5f)},
    };
    Style* style = Style::Create(CV_LIT(u"sized"));
    style->SetPadding(2, 2, 2, 2);
    for (const auto& row : sizes)
    {
        style->set_fixedWidth(row.fixedWidth);
        style->set_fixedHeight(row.fixedHeight);
        EXPECT_EQ(style->CalcScreenSize(row.content), row.expected) << row.fixedWidth << " " << row.fixedHeight;
    }
    const struct
    {
        float fixedHeight;
        bool wordWrap;
        int32_t imagePosition;
        bool expected;
    } dependence[] = {{0.0f, true, 0, true}, {0.0f, true, 2, false}, {0.0f, false, 0, false}, {12.0f, true, 0, false}};
    for (const auto& row : dependence)
    {
        style->set_fixedHeight(row.fixedHeight);
        style->set_wordWrap(row.wordWrap);
        style->set_imagePosition(row.imagePosition);
        EXPECT_EQ(style->get_isHeightDependantOnWidth(), row.expected)
            << row.fixedHeight << " " << row.wordWrap << " " << row.imagePosition;
    }

    const GUIStyleResources before = GetGUIStyleResources();
    GUIStyleResources resources = before;
    resources.getDefaultFont = [] { return reinterpret_cast<TextRendering::Font*>(&g_AnyFont); };
    resources.getFontMetrics = [](TextRendering::Font&, int32_t& size, float& lineSpacing) {
        size = 0;
        lineSpacing = g_LineSpacing;
        return true;
    };
    SetGUIStyleResources(resources);
    for (const auto& [spacing, rounded] : {std::pair{12.5f, 12.0f}, {13.5f, 14.0f}, {13.4f, 13.0f}})
    {
        g_LineSpacing = spacing;
        EXPECT_EQ(style->get_lineHeight(), rounded) << spacing;
    }
    SetGUIStyleResources(before);
    EXPECT_EQ(Utf8Of(style->ToString()), "GUIStyle 'sized'");
    style->Cleanup();
}

// The shared contents: a text form and an image form, each the same object every time, emptied at
// the end of a pass.
TEST_F(GUIStyleMeasures, TheSharedImageContentIsReusedAndClearedWithTheSharedText)
{
    using VexraEngine::GUIContent;
    GUIContent* shared = GUIContent::SharedImage(nullptr);
    shared->set_tooltip(CV_LIT(u"left over"));
    shared->set_text(CV_LIT(u"kept"));
    EXPECT_EQ(GUIContent::SharedImage(nullptr), shared);
    EXPECT_EQ(Utf8Of(shared->get_tooltip()), "") << "each use starts without a tooltip";
    EXPECT_NE(GUIContent::SharedText(CV_LIT(u"text")), shared);
    shared->set_tooltip(CV_LIT(u"left over"));
    GUIContent::ClearShared();
    EXPECT_EQ(shared->m_Image, nullptr);
    EXPECT_EQ(Utf8Of(shared->get_tooltip()), "");
}
// The lookup is built in its fixed order (the slots, window after label, then the custom styles in
// array order) and walked in that order; a custom style named like a slot in other letters replaces
// it; the custom-style list starts with one empty place and a null list is reported; the font of
// the current skin becomes the styles' default; making a skin current calls the skin-changed
// callback; a style name converts through the current skin, or to the error style without one.
TEST_F(GUIStyleMeasures, ASkinsLookupOrderCustomStylesFontAndCurrentSkinFollowItsSetters)
{
    using VexraEngine::GUISkin;
    using VexraEngine::GUIStyle;
    auto* skin = static_cast<GUISkin*>(
        VexraEngine::ScriptableObject::CreateInstanceFromType(cv::TypeObjectForClass(GUISkin::StaticClass())));
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(skin->get_customStyles(), nullptr);
    EXPECT_EQ(skin->get_customStyles()->Length(), 1);
    EXPECT_EQ((*skin->get_customStyles())[0], nullptr);
    {
        LogCapture quiet;
        skin->Apply();
        EXPECT_EQ(quiet.Count(), 0u) << quiet.Console();
    }
    auto* custom = cv::Array<GUIStyle*>::New(3);
    (*custom)[0] = GUIStyle::Create(CV_LIT(u"LABEL"));
    (*custom)[2] = GUIStyle::Create(CV_LIT(u"extra"));
    skin->set_customStyles(custom);
    EXPECT_EQ(skin->FindStyle(CV_LIT(u"label")), (*custom)[0]);
    EXPECT_EQ(skin->FindStyle(CV_LIT(u"Label")), (*custom)[0]);
    EXPECT_NE(skin->get_label(), (*custom)[0]) << "the slot keeps its own style";
    std::vector<std::string> walked;
    System::Collections::IEnumerator* styles = skin->GetEnumerator();
    while (styles->MoveNext())
        walked.push_back(Utf8Of(static_cast<GUIStyle*>(styles->get_Current())->get_name()));
    const std::vector<std::string> expected = {
        "box", "button", "toggle", "LABEL", "window", "textfield", "textarea", "horizontalslider",
        "horizontalsliderthumb", "verticalslider", "verticalsliderthumb", "horizontalscrollbar",
        "horizontalscrollbarthumb", "horizontalscrollbarleftbutton", "horizontalscrollbarrightbutton",
        "verticalscrollbar", "verticalscrollbarthumb", "verticalscrollbarupbutton", "verticalscrollbardownbutton",
        "scrollview", "extra"};
    EXPECT_EQ(walked, expected);
    const struct
    {
        const char* key;
        GUIStyle* (GUISkin::*get)();
    } parts[] = {{"horizontalscrollbarthumb", &GUISkin::get_horizontalScrollbarThumb},
                 {"horizontalscrollbarleftbutton", &GUISkin::get_horizontalScrollbarLeftButton},
                 {"horizontalscrollbarrightbutton", &GUISkin::get_horizontalScrollbarRightButton},
                 {"verticalscrollbarthumb", &GUISkin::get_verticalScrollbarThumb},
                 {"verticalscrollbarupbutton", &GUISkin::get_verticalScrollbarUpButton},
                 {"verticalscrollbardownbutton", &GUISkin::get_verticalScrollbarDownButton}};
    for (const auto& part : parts)
        EXPECT_EQ(skin->FindStyle(cv::Str(part.key)), (skin->*part.get)()) << part.key;
    {
        LogCapture log;
        skin->set_customStyles(nullptr);
        EXPECT_EQ(log.Count(), 1u) << log.Console();
        EXPECT_EQ(skin->FindStyle(CV_LIT(u"extra")), nullptr);
        EXPECT_EQ(skin->FindStyle(CV_LIT(u"label")), skin->get_label());
    }

    // Converting a name needs a current skin.
    GUISkin::s_Current = nullptr;
    {
        LogCapture log;
        EXPECT_EQ(GUIStyle::op_Implicit(CV_LIT(u"box")), GUISkin::get_error());
        EXPECT_EQ(log.Count(), 1u) << log.Console();
    }
    int32_t changed = 0;
    GUISkin::s_SkinChanged = GUISkin::SkinChangedDelegate::FromLambda([&changed] { ++changed; });
    skin->MakeCurrent();
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(GUIStyle::op_Implicit(CV_LIT(u"BOX")), skin->get_box());

    // The font: the default only while the skin is current.
    TextRendering::Font* first = Object::Produce<TextRendering::Font>(MemLabel::Font);
    first->Reset();
    skin->set_font(static_cast<VexraEngine::Font*>(Scripting::WrapperForObject(first)));
    EXPECT_EQ(GetGUIStyleDefaultFont(), first->GetInstanceID());
    GUISkin::s_Current = nullptr;
    skin->set_font(nullptr);
    EXPECT_EQ(GetGUIStyleDefaultFont(), first->GetInstanceID()) << "a skin that is not current leaves it";
    SetGUIStyleDefaultFont(0);
    GUISkin::s_SkinChanged = nullptr;
    DestroyObject(first);
}
}  // namespace
