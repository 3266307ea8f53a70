/*
 * Scans 16-bit text for markup tags and turns them into a list of format changes, then checks that
 * list as a whole. ParseFormatChanges tries ReadTag at each position; ReadTag recognises the name,
 * reads the value and, for a quad, lets ReadQuadAttributes collect the attributes. A second walk
 * over the records matches closings with openings and empties the list on any mismatch.
 * ApplyFormatChange is the consumer's side: it replays the records one by one on a stack of
 * formats and relies on that check, since it does not compare kinds itself.
 */
#include "Runtime/TextRendering/RichText.h"

#include <cstdio>
#include <cstdlib>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Math/ColorParsing.h"

namespace TextRendering
{
namespace
{
// Indexes both tables below, so all three must keep the same order. X to Height must also stay
// adjacent, because ReadQuadAttributes uses their distance from kTagX as an index.
enum Tag
{
    kTagBold,
    kTagItalic,
    kTagColor,
    kTagSize,
    kTagMaterial,
    kTagQuad,
    kTagX,
    kTagY,
    kTagWidth,
    kTagHeight,
    kTagCount,
};
constexpr const char* kTagNames[kTagCount] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
// The last four have no format of their own; they mean something only as attributes inside a quad
// tag.
constexpr int32_t kTagFlags[kTagCount] = {kFormatBold, kFormatItalic, kFormatColor, kFormatSize, kFormatMaterial, kFormatImage, 0, 0, 0, 0};

// Lower-cases A to Z only, so "<B>" equals "<b>". The high byte is dropped, so 0x142 also compares
// as 'b'.
char LowByte(uint16_t c)
{
    char b = static_cast<char>(c & 0xff);
    return (b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : b;
}

// Whether the name's letters lie at text[p...]; the position after them in end.
bool MatchName(const uint16_t* text, int32_t count, int32_t p, const char* name, int32_t& end)
{
    int32_t i = p;
    for (const char* n = name; *n != 0; ++n, ++i)
        if (i >= count || LowByte(text[i]) != *n)
            return false;
    end = i;
    return true;
}

// A value after '=' up to '>' (and a space when stopAtSpace), as low bytes, quotes removed.
core::string ReadValue(const uint16_t* text, int32_t count, int32_t& p, bool stopAtSpace)
{
    core::string value;
    if (p >= count || text[p] != '=')
        return value;
    ++p;
    while (p < count && text[p] != '>' && !(stopAtSpace && text[p] == ' '))
        value.push_back(static_cast<char>(text[p++] & 0xff));
    // Quotes go only when they match and enclose something: "red" in quotes becomes red, while a
    // bare pair of quotes stays as it is.
    if (value.size() > 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

ColorRGBA32 ColorOf(const core::string& value)
{
    ColorRGBA32 color;
    ParseColor(value.c_str(), value.size(), color);
    return color;
}

// Tries each name at each position, so separators and unknown words are stepped over one character
// at a time. Every round advances p by at least one, which is what ends the loop.
void ReadQuadAttributes(const uint16_t* text, int32_t count, int32_t& p, FormatChange& change)
{
    while (p < count && text[p] != '>')
    {
        int32_t matched = -1, end = p;
        // A name counts only with '=' right behind it, so the 'x' of another word is not taken for
        // an attribute.
        for (int32_t t = 0; t < kTagCount; ++t)
            if (MatchName(text, count, p, kTagNames[t], end) && end < count && text[end] == '=')
            {
                matched = t;
                break;
            }
        if (matched < 0)
        {
            ++p;
            continue;
        }
        p = end;
        switch (matched)
        {
            case kTagColor:
                change.color = ColorOf(ReadValue(text, count, p, true));
                change.flags |= kFormatColor;
                break;
            case kTagSize:
                change.flags |= kFormatSize;
                // The value ends at a space so that the next attribute can follow; text that is
                // not a number gives 0.
                change.size = std::atoi(ReadValue(text, count, p, true).c_str());
                break;
            case kTagMaterial:
                change.flags |= kFormatMaterial;
                change.material = std::atoi(ReadValue(text, count, p, true).c_str());
                break;
            case kTagX:
            case kTagY:
            case kTagWidth:
            case kTagHeight:
            {
                // Stays 0 when the value does not parse.
                float v = 0.0f;
                std::sscanf(ReadValue(text, count, p, true).c_str(), "%f", &v);
                float* fields[] = {&change.imageRect.x, &change.imageRect.y, &change.imageRect.width, &change.imageRect.height};
                *fields[matched - kTagX] = v;
                break;
            }
            default:
                break;   // "b", "i", "quad": the scan goes on at the '='
        }
    }
}

// Reads a tag at p into change; false when there is none. p ends on the character that ended it.
bool ReadTag(const uint16_t* text, int32_t count, int32_t& p, FormatChange& change, bool& isQuad)
{
    if (text[p] != '<' || p + 1 >= count)
        return false;
    int32_t q = p + 1;
    const bool closing = text[q] == '/';
    if (closing)
        ++q;
    int32_t tag = -1, end = q;
    for (int32_t t = 0; t < kTagCount; ++t)
    {
        // A name that reaches the end of the text is no tag, since the character after it decides.
        if (!MatchName(text, count, q, kTagNames[t], end) || end >= count)
            continue;
        const uint16_t next = text[end];
        // The next character rules out longer words: "<bold>" matches "b" but is followed by 'o'.
        // Only an opening tag may carry '=', and only a quad may go on after a space.
        if ((next == '=' && !closing) || next == '>' || (next == ' ' && t == kTagQuad))
        {
            tag = t;
            break;
        }
    }
    if (tag < 0)
        return false;
    change = FormatChange();
    change.startPosition = p;
    change.flags = kTagFlags[tag];
    isQuad = false;
    q = end;
    // A closing tag keeps its kind's flag beside the pop flag, so the later check can tell what it
    // closes.
    if (closing)
        change.flags |= kFormatPop;
    else
        switch (tag)
        {
            case kTagColor: change.color = ColorOf(ReadValue(text, count, q, false)); break;
            case kTagSize: change.size = std::atoi(ReadValue(text, count, q, false).c_str()); break;
            case kTagMaterial: change.material = std::atoi(ReadValue(text, count, q, false).c_str()); break;
            case kTagQuad:
                ReadQuadAttributes(text, count, q, change);
                isQuad = true;
                break;
            case kTagX:
            case kTagY:
            case kTagWidth:
            // A pop without a kind can never match an open tag, so one of these names used as a
            // tag of its own makes the whole markup invalid.
            case kTagHeight: change.flags = kFormatPop; break;
            default: break;
        }
    // The tag ends on its '>' (or the end of the text).
    while (q < count && text[q] != '>')
        ++q;
    p = q;
    // For "<b>" at 0, q is 2 and the count is 3. In a tag that runs to the end q equals count, and
    // the min keeps the count inside the text.
    change.skipCharacters = std::min(q, count - 1) - change.startPosition + 1;
    return true;
}
}  // namespace

// The stack must already hold its base entry, since an opening change reads the top.
void ApplyFormatChange(dynamic_array<TextFormat>& stack, const FormatChange& change)
{
    if (change.flags & kFormatPop)
    {
        if (stack.size() > 1)
            stack.pop_back();
        return;
    }
    // Copying the top is what lets inner tags inherit: italic inside bold ends with style 3, and
    // one pop brings back plain bold.
    TextFormat top = stack.back();
    if (change.flags & kFormatBold)
        top.style |= 1;
    if (change.flags & kFormatItalic)
        top.style |= 2;
    if (change.flags & kFormatColor)
        top.color = change.color;
    if (change.flags & kFormatSize)
        top.size = change.size;
    if (change.flags & kFormatMaterial)
        top.material = change.material;
    stack.push_back(top);
}

void ParseFormatChanges(const uint16_t* text, int32_t count, dynamic_array<FormatChange>& out)
{
    out.clear();
    if (text == nullptr)
        return;
    for (int32_t p = 0; p < count;)
    {
        FormatChange change;
        bool isQuad = false;
        int32_t q = p;
        if (!ReadTag(text, count, q, change, isQuad))
        {
            ++p;
            continue;
        }
        out.push_back(change);
        if (isQuad)
        {
            // The closing record repeats the quad's flags, attributes included, so it matches its
            // opening. It skips nothing because the opening already covers the characters.
            FormatChange close = change;
            close.flags |= kFormatPop;
            close.skipCharacters = 0;
            out.push_back(close);
        }
        // Resumes after the '>', so text inside a tag is never read as another tag.
        p = q + 1;
    }
    // Valid only when every closing record matches the kind on top of the stack and nothing is
    // left open.
    dynamic_array<int32_t> stack(MemLabel::Font);
    // "<b><i>x</i></b>" pushes bold, then italic, and pops them in reverse. With "</b>" first, the
    // top is still italic and the list is cleared.
    for (const FormatChange& change : out)
    {
        if (!(change.flags & kFormatPop))
        {
            stack.push_back(change.flags);
            continue;
        }
        if (stack.empty() || stack.back() != (change.flags & ~kFormatPop))
        {
            out.clear();
            return;
        }
        stack.pop_back();
    }
    // A single unclosed tag also discards every valid one.
    if (!stack.empty())
        out.clear();
}
}  // namespace TextRendering
