// VexraEngine.GUIStyle and VexraEngine.GUIStyleState through their internal calls: a new style's
// defaults, copies, measurement and cursor places against the style code, the font, the states and offsets reached by index (an index outside them refused before
// anything is touched), own states, and records created and dropped under collector stress freed
// once each by their finalizers.
#include <cstring>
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
}  // namespace
