// The managed logic of the text classes: the font-texture rebuild event, kept in the assembly's
// statics, the layout settings' comparison, and the text generator's cached layout, validation,
// preferred sizes, lists and finalizer (the members that forward to internal calls come from the
// rows: EngineMembers.cpp).
#include "Runtime/Core/Startup/Log.h"
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
namespace
{
// Adding, removing and invoking handlers all reach this one event through GetFontStatics.
struct FontStatics
{
    cv::Event<void(Font*)> textureRebuilt;
};
FontStatics& GetFontStatics() { return cv::Statics<FontStatics>(); }

// Compares with a tolerance, so a channel that differs only by float rounding does not count as a
// new colour; all four channels, alpha included, must match.
bool CompareColors(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return Mathf::Approximately(a.r, b.r) && Mathf::Approximately(a.g, b.g) && Mathf::Approximately(a.b, b.b) &&
           Mathf::Approximately(a.a, b.a);
}

bool CompareVector2(const Vector2f& a, const Vector2f& b)
{
    return Mathf::Approximately(a.x, b.x) && Mathf::Approximately(a.y, b.y);
}

// The font's name in a text, as the validation and error messages name it.
cv::Str Say(const cv::Str& before, Font* font, const cv::Str& after)
{
    // Reads the name through the pointer, so callers must pass a font that is not null.
    return cv::Concat({before, font->get_name(), after});
}
}  // namespace

void Font::add_textureRebuilt(TextureRebuiltHandler* handler) { GetFontStatics().textureRebuilt.Add(handler); }
void Font::remove_textureRebuilt(TextureRebuiltHandler* handler) { GetFontStatics().textureRebuilt.Remove(handler); }

void Font::InvokeTextureRebuilt_Internal(Font* font)
{
    // Reads the delegate once into a local, so the null test and the call use the same value.
    if (TextureRebuiltHandler* handler = GetFontStatics().textureRebuilt.Get())
        handler->Invoke(font);
    // Read after the event's handlers have run, so a callback that one of them sets on this font
    // still runs for this rebuild. A null font skips only this step, not the handlers.
    if (font != nullptr && font->m_FontTextureRebuildCallback != nullptr)
        font->m_FontTextureRebuildCallback->Invoke();
}

bool TextGenerationSettings::Equals(const TextGenerationSettings& other) const
{
    // Floats are compared with a tolerance, whole numbers and flags exactly, and the font by
    // pointer, so two font objects of the same name differ. PopulateWithError relies on this
    // result to decide whether the last layout can be reused.
    return CompareColors(color, other.color) && fontSize == other.fontSize &&
           Mathf::Approximately(scaleFactor, other.scaleFactor) && bestFitMinSize == other.bestFitMinSize &&
           bestFitMaxSize == other.bestFitMaxSize && Mathf::Approximately(lineSpacing, other.lineSpacing) &&
           fontStyle == other.fontStyle && richText == other.richText && textAnchor == other.textAnchor &&
           generationFlagB == other.generationFlagB && bestFit == other.bestFit &&
           updateBounds == other.updateBounds && horizontalOverflow == other.horizontalOverflow &&
           verticalOverflow == other.verticalOverflow && CompareVector2(extents, other.extents) &&
           CompareVector2(pivot, other.pivot) && font == other.font;
}

TextGenerator* TextGenerator::Create(int32_t capacity)
{
    TextGenerator* generator = cv::New<TextGenerator>();
    generator->ConstructWithCapacity(capacity);
    return generator;
}

void TextGenerator::ConstructWithCapacity(int32_t capacity)
{
    // One place more than asked for, and at least one: capacity 50 gives 51 characters and 204
    // vertices, four for each character, while a negative capacity gives 1 and 4.
    const int32_t characters = capacity < 0 ? 1 : capacity + 1;
    m_VertexList = cv::New<cv::List<UIVertex>>();
    // Setting the backing array only reserves room; the list's count is not changed.
    m_VertexList->_items = cv::Array<UIVertex>::New(characters * 4);
    m_CharacterList = cv::New<cv::List<UICharInfo>>();
    m_CharacterList->_items = cv::Array<UICharInfo>::New(characters);
    m_LineList = cv::New<cv::List<UILineInfo>>();
    // Lines get 20 places whatever the capacity is.
    m_LineList->_items = cv::Array<UILineInfo>::New(20);
    Init();
}

void TextGenerator::Finalize()
{
    // Finalizers run inside the collector's own call: no exception may leave them.
    try
    {
        Dispose_cpp();
    }
    catch (System::Exception*)
    {
        // The failure ends as a log line, so the collector can carry on with its work.
        ErrorString("TextGenerator: its native generator could not be released (Dispose_cpp is not registered).");
    }
}

// Works on a by-value copy, so the caller's settings keep their overrides. A dynamic font passes
// through unchanged; otherwise size, style and best fit are cleared.
TextGenerationSettings TextGenerator::ValidatedSettings(TextGenerationSettings settings) const
{
    if (settings.font != nullptr && settings.font->get_dynamic())
        return settings;
    // Warns only when there is an override to drop, so a non-dynamic font with size 0 and style 0
    // stays silent. With no font the values are cleared too, but without a warning, as there is no
    // name to give.
    if (settings.fontSize != 0 || settings.fontStyle != 0)
    {
        if (settings.font != nullptr)
            Debug::LogWarning(Say(CV_LIT(u"Font size and style overrides are only supported for dynamic fonts. Font '"),
                                  settings.font, CV_LIT(u"' is not dynamic.")),
                              settings.font);
        settings.fontSize = 0;
        settings.fontStyle = 0;
    }
    // Checked separately from size and style: a non-dynamic font with size 20 and best fit on logs
    // two warnings.
    if (settings.bestFit)
    {
        if (settings.font != nullptr)
            Debug::LogWarning(Say(CV_LIT(u"Best fit is only supported for dynamic fonts. Font '"), settings.font,
                                  CV_LIT(u"' is not dynamic.")),
                              settings.font);
        settings.bestFit = false;
    }
    return settings;
}

uint32_t TextGenerator::PopulateAlways(cv::Str text, const TextGenerationSettings& settings)
{
    m_LastString = text;
    m_HasGenerated = true;
    // The lists still hold the previous layout; clearing the flags makes each getter fetch anew on
    // its next use.
    m_VertexListFilled = m_CharacterListFilled = m_LineListFilled = false;
    // Keeps the settings as the caller gave them, not the validated ones. Otherwise size 20 on a
    // non-dynamic font would be stored as 0, never match the next request, and repeat the layout
    // and its warning each time.
    m_LastSettings = settings;
    const TextGenerationSettings s = ValidatedSettings(settings);
    // Stays 4 when there is no font, in which case the native call is skipped.
    uint32_t error = 4;
    if (s.font != nullptr)
    {
        error = 0;
        // The vertical overflow goes before the horizontal one, and the vectors are passed as
        // separate x and y values; keep this order when changing the list. The error comes back
        // through the last argument.
        Populate_Internal_cpp(this, text, s.font, s.color, s.fontSize, s.scaleFactor, s.lineSpacing, s.fontStyle,
                              s.richText, s.bestFit, s.bestFitMinSize, s.bestFitMaxSize, s.verticalOverflow,
                              s.horizontalOverflow, s.updateBounds, s.textAnchor, s.extents.x, s.extents.y, s.pivot.x,
                              s.pivot.y, s.generationFlagA, s.generationFlagB, &error);
    }
    m_LastError = error;
    return error;
}

uint32_t TextGenerator::PopulateWithError(cv::Str text, const TextGenerationSettings& settings)
{
    // The same text with equal settings answers from the last run, failures included: a missing
    // font gives 4 again without another attempt. m_HasGenerated keeps the first call from
    // matching the fields' initial values.
    if (m_HasGenerated && text == m_LastString && m_LastSettings.Equals(settings))
        return m_LastError;
    m_LastError = PopulateAlways(text, settings);
    return m_LastError;
}

bool TextGenerator::PopulateWithErrors(cv::Str text, TextGenerationSettings settings, GameObject* context)
{
    const uint32_t error = PopulateWithError(text, settings);
    if (error == 0)
        return true;
    // The two bits are tested independently, so error 3 logs both messages, while error 4 logs
    // nothing here and only returns false. A missing font gives 4, which sets neither bit, so Say
    // is not reached with null.
    if ((error & 1) != 0)
        Debug::LogError(Say(CV_LIT(u"Font '"), settings.font,
                            CV_LIT(u"' is not dynamic, which is required to override its size.")),
                        context);
    if ((error & 2) != 0)
        Debug::LogError(Say(CV_LIT(u"Font '"), settings.font,
                            CV_LIT(u"' is not dynamic, which is required to override its style.")),
                        context);
    return false;
}

float TextGenerator::GetPreferredWidth(cv::Str text, TextGenerationSettings settings)
{
    // The settings are a by-value copy, so these changes do not reach the caller's own. Populate
    // must come before the extents are read, because the width is taken from the generator's
    // state.
    settings.horizontalOverflow = 1;
    settings.verticalOverflow = 1;
    settings.updateBounds = true;
    Populate(text, settings);
    return get_rectExtents().width;
}

float TextGenerator::GetPreferredHeight(cv::Str text, TextGenerationSettings settings)
{
    // Unlike GetPreferredWidth, this leaves the horizontal overflow as the caller set it, so the
    // height is measured under that choice.
    settings.verticalOverflow = 1;
    settings.updateBounds = true;
    Populate(text, settings);
    return get_rectExtents().height;
}

cv::List<UIVertex>* TextGenerator::get_verts()
{
    // Fetches once for each layout. The same list object is returned and refilled after a later
    // PopulateAlways, so a caller that wants to keep the old vertices must copy them.
    if (!m_VertexListFilled)
    {
        GetVertices(m_VertexList);
        // Set only after the fetch has returned, so a fetch that throws is tried again on the next
        // call.
        m_VertexListFilled = true;
    }
    return m_VertexList;
}

cv::List<UICharInfo>* TextGenerator::get_characters()
{
    // Has its own flag, so asking for characters does not fetch the vertices or lines.
    if (!m_CharacterListFilled)
    {
        GetCharacters(m_CharacterList);
        m_CharacterListFilled = true;
    }
    return m_CharacterList;
}

cv::List<UILineInfo>* TextGenerator::get_lines()
{
    // PopulateAlways clears this flag with the other two, so lines read after a new layout belong
    // to that layout.
    if (!m_LineListFilled)
    {
        GetLines(m_LineList);
        m_LineListFilled = true;
    }
    return m_LineList;
}
}  // namespace VexraEngine
