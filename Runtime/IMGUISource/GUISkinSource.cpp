/*
 * Turns the text lines of a GUI skin source into a script object and a raw MonoBehaviour record in
 * a serialized file. MakeGUISkinFromSource first has ReadGUISkinSource parse the whole text into a
 * GUISkinSourceRecord, with small Read helpers checking the values, and only then writes the
 * record field by field through a RawObjectBuilder. The slot table links both halves: its index
 * picks the style while parsing and the field name while writing. Scripts produced on the way stay
 * alive in a shared list until ReleaseSourceSkins deletes them.
 */
#include "Runtime/IMGUISource/GUISkinSource.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

// Each row pairs the key a style line uses with the field the style is stored under. Row order
// matters, since the index also selects the entry in skin.styles and the writing loop follows it:
// button is row 1, so styles[1] is stored second, as m_button.
const GUISkinSlot kGUISkinSlots[kGUISkinStyleCount] = {
    {"box", "m_box"},
    {"button", "m_button"},
    {"toggle", "m_toggle"},
    {"label", "m_label"},
    {"textfield", "m_textField"},
    {"textarea", "m_textArea"},
    {"window", "m_window"},
    {"horizontalslider", "m_horizontalSlider"},
    {"horizontalsliderthumb", "m_horizontalSliderThumb"},
    {"verticalslider", "m_verticalSlider"},
    {"verticalsliderthumb", "m_verticalSliderThumb"},
    {"horizontalscrollbar", "m_horizontalScrollbar"},
    {"horizontalscrollbarthumb", "m_horizontalScrollbarThumb"},
    {"horizontalscrollbarleftbutton", "m_horizontalScrollbarLeftButton"},
    {"horizontalscrollbarrightbutton", "m_horizontalScrollbarRightButton"},
    {"verticalscrollbar", "m_verticalScrollbar"},
    {"verticalscrollbarthumb", "m_verticalScrollbarThumb"},
    {"verticalscrollbarupbutton", "m_verticalScrollbarUpButton"},
    {"verticalscrollbardownbutton", "m_verticalScrollbarDownButton"},
    {"scrollview", "m_ScrollView"},
};

namespace
{
// Owns the scripts MakeGUISkinFromSource produced, since each one outlives the call that made it.
std::vector<MonoScript*> s_Scripts;

// Comma-separated finite numbers, exactly count of them.
bool ReadNumbers(const std::string& text, float* values, int count)
{
    const char* at = text.c_str();
    for (int i = 0; i < count; ++i)
    {
        char* end = nullptr;
        // strtof sets errno on a range error but does not clear it, so an old error would
        // otherwise reject a good number.
        errno = 0;
        values[i] = std::strtof(at, &end);
        // A number must be followed by a comma, or by the end of the text if it is the last. With
        // count 2, "3,4" passes, while "3" fails at the missing comma and "3,4," at the trailing
        // one.
        if (end == at || errno != 0 || !std::isfinite(values[i]) || *end != (i + 1 < count ? ',' : '\0'))
            return false;
        // After the last number this points past the terminator, but the loop ends before it is
        // read.
        at = end + 1;
    }
    return true;
}

// Accepts a whole decimal text within the 32-bit range, although the result is 64 bits wide, and
// leaves value untouched on failure. Script and font path ids also come through here, so
// 2147483648 is refused for them.
bool ReadInteger(const std::string& text, int64_t& value)
{
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    // strtoll leaves end on the terminator for an empty text, just as after a good number, so
    // emptiness needs its own test.
    if (text.empty() || *end != '\0' || errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = parsed;
    return true;
}

bool ReadInt32(const std::string& text, int32_t& value)
{
    int64_t wide = 0;
    if (!ReadInteger(text, wide))
        return false;
    value = static_cast<int32_t>(wide);
    return true;
}

bool ReadFlag(const std::string& text, bool& value)
{
    if (text != "0" && text != "1")
        return false;
    value = text == "1";
    return true;
}

bool ReadColor(const std::string& text, ColorRGBAf& color)
{
    float v[4];
    if (!ReadNumbers(text, v, 4))
        return false;
    color = ColorRGBAf(v[0], v[1], v[2], v[3]);
    return true;
}

bool ReadOffset(const std::string& text, GUIStyleOffset& offset)
{
    float v[4];
    if (!ReadNumbers(text, v, 4))
        return false;
    // Offsets are kept as integers, so 2.5 is refused rather than truncated. The limit of one
    // million keeps the casts below within int32_t, and a float holds whole numbers of that size
    // exactly.
    for (float f : v)
        if (f != std::floor(f) || std::fabs(f) > 1.0e6f)
            return false;
    offset = GUIStyleOffset{static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
                            static_cast<int32_t>(v[3])};
    return true;
}

// The two arrays are matched by index and must stay in the same order. The result points into the
// caller's style, so writing through it changes that style; an unknown name gives null.
GUIStyleState* StateNamed(GUIStyle& style, const std::string& name)
{
    static constexpr const char* kNames[] = {"normal",   "hover",   "active",   "focused",
                                             "onNormal", "onHover", "onActive", "onFocused"};
    GUIStyleState* states[] = {&style.m_Normal,   &style.m_Hover,   &style.m_Active,   &style.m_Focused,
                               &style.m_OnNormal, &style.m_OnHover, &style.m_OnActive, &style.m_OnFocused};
    for (int i = 0; i < 8; ++i)
        if (name == kNames[i])
            return states[i];
    return nullptr;
}

// One key=value of a style line; false for an unknown key or a bad value.
bool ReadStyleValue(GUIStyle& style, const std::string& key, const std::string& value)
{
    // A dotted key addresses one state: hover.text=1,0,0,1 splits into state hover and part text,
    // and sets that state's text color.
    const size_t dot = key.find('.');
    if (dot != std::string::npos)
    {
        GUIStyleState* state = StateNamed(style, key.substr(0, dot));
        const std::string part = key.substr(dot + 1);
        if (state == nullptr)
            return false;
        if (part == "text")
            return ReadColor(value, state->m_TextColor);
        int64_t id = 0;
        if (part != "background" || !ReadInteger(value, id))
            return false;
        // The path id is kept in instanceID as a plain number, which WriteStyle later writes out
        // as the reference's path id.
        state->m_Background.instanceID = static_cast<int32_t>(id);
        return true;
    }
    if (key == "border")
        return ReadOffset(value, style.m_Border);
    if (key == "margin")
        return ReadOffset(value, style.m_Margin);
    if (key == "padding")
        return ReadOffset(value, style.m_Padding);
    if (key == "overflow")
        return ReadOffset(value, style.m_Overflow);
    if (key == "font")
        return ReadInt32(value, style.m_Font.instanceID);
    if (key == "fontSize")
        return ReadInt32(value, style.m_FontSize);
    if (key == "fontStyle")
        return ReadInt32(value, style.m_FontStyle);
    if (key == "alignment")
        return ReadInt32(value, style.m_Alignment);
    if (key == "clipping")
        return ReadInt32(value, style.m_TextClipping);
    if (key == "imagePosition")
        return ReadInt32(value, style.m_ImagePosition);
    if (key == "wordWrap")
        return ReadFlag(value, style.m_WordWrap);
    if (key == "richText")
        return ReadFlag(value, style.m_RichText);
    if (key == "stretchWidth")
        return ReadFlag(value, style.m_StretchWidth);
    if (key == "stretchHeight")
        return ReadFlag(value, style.m_StretchHeight);
    if (key == "contentOffset")
    {
        float v[2];
        if (!ReadNumbers(value, v, 2))
            return false;
        style.m_ContentOffset = Vector2f(v[0], v[1]);
        return true;
    }
    if (key == "fixedWidth")
        return ReadNumbers(value, &style.m_FixedWidth, 1);
    if (key == "fixedHeight")
        return ReadNumbers(value, &style.m_FixedHeight, 1);
    return false;
}

bool ReadSettingsValue(GUISkinSettingsRecord& settings, const std::string& key, const std::string& value)
{
    if (key == "doubleClickSelectsWord")
        return ReadFlag(value, settings.doubleClickSelectsWord);
    if (key == "tripleClickSelectsLine")
        return ReadFlag(value, settings.tripleClickSelectsLine);
    if (key == "cursorColor")
        return ReadColor(value, settings.cursorColor);
    if (key == "selectionColor")
        return ReadColor(value, settings.selectionColor);
    if (key == "cursorFlashSpeed")
        return ReadNumbers(value, &settings.cursorFlashSpeed, 1);
    return false;
}

// The match is exact, case included: textfield gives 4, while textField gives -1.
int SlotIndex(const std::string& key)
{
    for (int i = 0; i < kGUISkinStyleCount; ++i)
        if (key == kGUISkinSlots[i].key)
            return i;
    return -1;
}

void WriteColor(RawObjectBuilder& raw, const char* name, const ColorRGBAf& color)
{
    raw.BeginStruct("ColorRGBA", name).Float("r", color.r).Float("g", color.g).Float("b", color.b).Float("a", color.a);
    raw.EndStruct();
}

// Left and right are written before top and bottom, so the two horizontal sides stay together.
void WriteOffset(RawObjectBuilder& raw, const char* name, const GUIStyleOffset& offset)
{
    raw.BeginStruct("RectOffset", name)
        .Int("m_Left", offset.left)
        .Int("m_Right", offset.right)
        .Int("m_Top", offset.top)
        .Int("m_Bottom", offset.bottom);
    raw.EndStruct();
}

// A style in its stored layout (GUIStyle::Transfer); texture and font ids are path ids here.
void WriteStyle(RawObjectBuilder& raw, const char* field, const GUIStyle& style)
{
    raw.BeginStruct("GUIStyle", field);
    raw.String("m_Name", style.m_Name.c_str()).Align();
    const char* stateNames[] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
    // Paired by index with stateNames; a change in one order without the other would store a state
    // under the wrong name.
    const GUIStyleState* states[] = {&style.m_Normal,   &style.m_Hover,   &style.m_Active,   &style.m_Focused,
                                     &style.m_OnNormal, &style.m_OnHover, &style.m_OnActive, &style.m_OnFocused};
    for (int i = 0; i < 8; ++i)
    {
        raw.BeginStruct("GUIStyleState", stateNames[i]);
        raw.PPtr("m_Background", "PPtr<Texture2D>", 0, states[i]->m_Background.instanceID);
        WriteColor(raw, "m_TextColor", states[i]->m_TextColor);
        raw.EndStruct();
    }
    WriteOffset(raw, "m_Border", style.m_Border);
    WriteOffset(raw, "m_Margin", style.m_Margin);
    WriteOffset(raw, "m_Padding", style.m_Padding);
    WriteOffset(raw, "m_Overflow", style.m_Overflow);
    raw.PPtr("m_Font", "PPtr<Font>", 0, style.m_Font.instanceID);
    raw.Int("m_FontSize", style.m_FontSize).Int("m_FontStyle", style.m_FontStyle).Int("m_Alignment", style.m_Alignment);
    raw.Bool("m_WordWrap", style.m_WordWrap).Bool("m_RichText", style.m_RichText).Align();
    raw.Int("m_TextClipping", style.m_TextClipping).Int("m_ImagePosition", style.m_ImagePosition);
    raw.BeginStruct("Vector2f", "m_ContentOffset").Float("x", style.m_ContentOffset.x).Float("y", style.m_ContentOffset.y);
    raw.EndStruct();
    raw.Float("m_FixedWidth", style.m_FixedWidth).Float("m_FixedHeight", style.m_FixedHeight);
    raw.Bool("m_StretchWidth", style.m_StretchWidth).Bool("m_StretchHeight", style.m_StretchHeight).Align();
    raw.EndStruct();
}
}  // namespace

// Stops at the first bad line with its number in error, leaving skin partly filled, so callers
// should use the record only after true. Repeated lines add up, and a later value for the same key
// replaces the earlier one. An empty line is refused as an unknown statement.
bool ReadGUISkinSource(const std::vector<std::pair<int, std::string>>& lines, GUISkinSourceRecord& skin,
                       core::string& error)
{
    // Each style is named after its slot key, and no style key can change that name later.
    for (int i = 0; i < kGUISkinStyleCount; ++i)
        skin.styles[i].m_Name = kGUISkinSlots[i].key;
    for (const auto& [number, line] : lines)
    {
        std::istringstream words(line);
        std::string op;
        words >> op;
        // Returns false so that a caller can report and leave in one statement. The line number is
        // copied by an explicit capture because it is a structured binding, which lambdas could
        // not capture directly before C++20.
        auto fail = [&, number = number](const std::string& what) {
            error = Format("line %d: %s", number, what.c_str());
            return false;
        };
        if (op == "name")
        {
            std::string rest;
            // Takes the rest of the line after the leading blanks, so a skin name may contain
            // spaces.
            std::getline(words >> std::ws, rest);
            skin.name = rest.c_str();
            continue;
        }
        if (op == "script" || op == "font")
        {
            std::string value, extra;
            int64_t id = 0;
            // Exactly one word may follow, so "font 12 7" fails because reading extra succeeds.
            if (!(words >> value) || (words >> extra) || !ReadInteger(value, id))
                return fail(op + " takes a path id");
            (op == "script" ? skin.scriptPathID : skin.fontPathID) = id;
            continue;
        }
        if (op != "style" && op != "settings")
            return fail("unknown statement \"" + op + "\"");
        // Stays null for a settings line, which is how the loop below picks the reader for its
        // pairs.
        GUIStyle* style = nullptr;
        if (op == "style")
        {
            std::string slot;
            words >> slot;
            const int index = SlotIndex(slot);
            if (index < 0)
                return fail("unknown style slot \"" + slot + "\"");
            style = &skin.styles[index];
        }
        std::string pair;
        // Pairs are split at white space, so a value cannot contain any: "border=1, 2,3,4" breaks
        // into two words, and the line is refused.
        while (words >> pair)
        {
            const size_t equals = pair.find('=');
            if (equals == std::string::npos)
                return fail("\"" + pair + "\" is not key=value");
            // Splits at the first equals sign: padding=6,6,3,3 gives key padding and value
            // 6,6,3,3.
            const std::string key = pair.substr(0, equals), value = pair.substr(equals + 1);
            const bool read = style != nullptr ? ReadStyleValue(*style, key, value)
                                               : ReadSettingsValue(skin.settings, key, value);
            if (!read)
                return fail("bad " + op + " value \"" + pair + "\"");
        }
    }
    // A path id of 0 counts as not given. The check waits until all lines are read, because the
    // script line may stand anywhere.
    if (skin.scriptPathID == 0)
    {
        error = "a skin needs its script's path id (script <path id>)";
        return false;
    }
    return true;
}

// Parsing comes first, so a bad source leaves the writer untouched and produces no script. The
// source's script line decides the path id of the script, while pathID is that of the skin itself.
bool MakeGUISkinFromSource(const char*, int64_t pathID, const std::vector<std::pair<int, std::string>>& lines,
                           SerializedFileWriter& writer, core::string& error)
{
    GUISkinSourceRecord skin;
    if (!ReadGUISkinSource(lines, skin, error))
        return false;
    MonoScript* script = Object::Produce<MonoScript>();
    if (script == nullptr)
    {
        error = "cannot produce MonoScript";
        return false;
    }
    // Recorded right after creation, so the script is released by ReleaseSourceSkins whatever
    // happens later.
    s_Scripts.push_back(script);
    script->Init(core::string(), core::string("GUISkin"), core::string("VexraEngine"), core::string("VexraEngine.dll"),
                 false);
    script->SetName("GUISkin");
    writer.AddObject(skin.scriptPathID, *script);
    // The returned index is handed to AddRawObject below to link the skin's record to this script.
    const int16_t scriptType = writer.AddScriptType(0, skin.scriptPathID);

    RawObjectBuilder raw("MonoBehaviour");
    raw.PPtr("m_GameObject", "PPtr<GameObject>", 0, 0);
    raw.UInt8("m_Enabled", 1).Align();
    raw.PPtr("m_Script", "PPtr<MonoScript>", 0, skin.scriptPathID);
    raw.String("m_Name", skin.name.c_str());
    raw.PPtr("m_Font", "PPtr<Font>", 0, skin.fontPathID);
    // Follows the table's row order, so reordering rows would also reorder the stored fields.
    for (int i = 0; i < kGUISkinStyleCount; ++i)
        WriteStyle(raw, kGUISkinSlots[i].field, skin.styles[i]);
    // Source lines can only fill the fixed slots, so the custom list is written empty.
    raw.EmptyArray("m_CustomStyles", "GUIStyle");
    raw.BeginStruct("GUISettings", "m_Settings");
    raw.Bool("m_DoubleClickSelectsWord", skin.settings.doubleClickSelectsWord)
        .Bool("m_TripleClickSelectsLine", skin.settings.tripleClickSelectsLine)
        .Align();
    WriteColor(raw, "m_CursorColor", skin.settings.cursorColor);
    raw.Float("m_CursorFlashSpeed", skin.settings.cursorFlashSpeed);
    WriteColor(raw, "m_SelectionColor", skin.settings.selectionColor);
    raw.EndStruct();
    writer.AddRawObject(pathID, 114, raw, scriptType);
    return true;
}

// Call this once the produced scripts are no longer needed, because it deletes every one recorded
// so far, across all skins made.
void ReleaseSourceSkins()
{
    for (MonoScript* script : s_Scripts)
        Object::Delete(script);
    // Drops the dead pointers, so a second call deletes nothing twice and new skins start from an
    // empty list.
    s_Scripts.clear();
}
