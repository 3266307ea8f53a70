/*
 * Feeds marked-up strings to ParseFormatChanges and compares the records it returns with tables of
 * expected positions, lengths, flags and values; the last test checks ParseColor by itself. The
 * Parse helper turns a byte string into 16-bit units, so table cases can be written as plain
 * literals. Invalid markup shows as an empty result, which lets a row without records serve as a
 * failure case. Nothing here needs a font, a device or a fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Math/ColorParsing.h"
#include "Runtime/TextRendering/RichText.h"

using namespace TextRendering;

namespace
{
dynamic_array<FormatChange> Parse(const std::string& text)
{
    // Each byte becomes one unit with no decoding, so the literals have to be ASCII: a UTF-8
    // sequence would fall apart into several units.
    std::vector<uint16_t> chars(text.begin(), text.end());
    dynamic_array<FormatChange> out(MemLabel::Font);
    ParseFormatChanges(chars.data(), int32_t(chars.size()), out);
    return out;
}
}  // namespace

TEST(RichText, TagsBecomeRecordsWithTheirStartLengthAndFlags)
{
    struct Record
    {
        // The range covers the tag itself, not the text inside it: in "a<i>b</i>" the opening tag
        // is at 1 with length 3, the closing one at 5 with length 4.
        int32_t start, length, flags;
    };
    struct Case
    {
        const char* text;
        std::vector<Record> records;   // empty: invalid markup
    };
    // A closing record repeats the opening record's flags plus 32768, so 1 becomes 32769 and 8
    // becomes 32776. A quad with a size carries 32 + 8 = 40, and its closing record 32808.
    const Case cases[] = {
        {"<b>word</b>", {{0, 3, 1}, {7, 4, 32769}}},
        {"<B>word</b>", {{0, 3, 1}, {7, 4, 32769}}},
        {"a<i>b</i>", {{1, 3, 2}, {5, 4, 32770}}},
        {"<size=20>x</size>", {{0, 9, 8}, {10, 7, 32776}}},
        {"<material=2>x</material>", {{0, 12, 16}, {13, 11, 32784}}},
        // Crossed tags, unclosed tags, a closing tag of another kind: invalid.
        {"<size=3><b>x</size></b>", {}},
        {"<b>x", {}},
        {"<b>x</i>", {}},
        {"<color=red>x", {}},
        // "<bx>" is no tag; a lone '<' at the end neither.
        {"<bx>y<", {}},
        // An attribute name used as a tag counts as a closing tag that matches nothing.
        {"<x=1>", {}},
        // A quad closes itself.
        {"<quad>", {{0, 6, 32}, {0, 0, 32800}}},
        // A value running to the end of the text covers the rest: a quad is still valid.
        {"ab<quad size=4", {{2, 12, 40}, {2, 0, 32808}}},
    };
    for (const Case& c : cases)
    {
        const dynamic_array<FormatChange> out = Parse(c.text);
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // same i.
        ASSERT_EQ(out.size(), c.records.size()) << c.text;
        for (size_t i = 0; i < out.size(); ++i)
        {
            EXPECT_EQ(out[i].startPosition, c.records[i].start) << c.text << " #" << i;
            EXPECT_EQ(out[i].skipCharacters, c.records[i].length) << c.text << " #" << i;
            EXPECT_EQ(out[i].flags, c.records[i].flags) << c.text << " #" << i;
        }
    }
}

TEST(RichText, ValuesAreReadAsColoursSizesMaterialsAndQuadAttributes)
{
    struct Case
    {
        const char* text;
        ColorRGBA32 color;
        int32_t size, material;
    };
    // What a tag does not set stays at white, size 0 and material 0. An unreadable value falls
    // back to the same defaults without making the markup invalid, while "14px" still yields its
    // leading 14.
    const Case cases[] = {
        {"<color=#11223344>x</color>", {0x11, 0x22, 0x33, 0x44}, 0, 0},
        {"<color=#f00>x</color>", {255, 0, 0, 255}, 0, 0},
        {"<color='navy'>x</color>", {0, 0, 0x80, 255}, 0, 0},
        {"<color=\"Orange\">x</color>", {0xff, 0xa5, 0, 255}, 0, 0},
        {"<color=nothing>x</color>", {255, 255, 255, 255}, 0, 0},
        {"<size=14px>x</size>", {255, 255, 255, 255}, 14, 0},
        {"<size=big>x</size>", {255, 255, 255, 255}, 0, 0},
        {"<material=9>x</material>", {255, 255, 255, 255}, 0, 9},
    };
    for (const Case& c : cases)
    {
        const dynamic_array<FormatChange> out = Parse(c.text);
        ASSERT_EQ(out.size(), 2u) << c.text;
        EXPECT_EQ(out[0].color, c.color) << c.text;
        EXPECT_EQ(out[0].size, c.size) << c.text;
        EXPECT_EQ(out[0].material, c.material) << c.text;
    }
    const dynamic_array<FormatChange> quad = Parse("<quad material=1 size=20 x=0.5 y=0 width=0.5 height=0.5>");
    ASSERT_EQ(quad.size(), 2u);
    // Material and size add the bits their own tags use, giving 56; the four rectangle attributes
    // add none.
    EXPECT_EQ(quad[0].flags, 32 | 16 | 8);
    EXPECT_EQ(quad[0].material, 1);
    EXPECT_EQ(quad[0].size, 20);
    // The inner parentheses keep the commas of the braced Rectf from splitting the macro's
    // argument.
    EXPECT_TRUE((quad[0].imageRect == Rectf{0.5f, 0.0f, 0.5f, 0.5f}));
    EXPECT_EQ(quad[1].startPosition, 0);
    EXPECT_EQ(quad[1].skipCharacters, 0);
    EXPECT_EQ(quad[1].flags, 32 | 16 | 8 | 32768);
}

TEST(RichText, DeepNestingAndWideCharactersParseWithoutRecursion)
{
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += "<b>";
    text += "x";
    for (int i = 0; i < 10000; ++i)
        text += "</b>";
    // One record for each opening and each closing tag: 2 * 10000.
    EXPECT_EQ(Parse(text).size(), 20000u);
    text.pop_back();   // the last closing tag broken
    // One unfinished tag voids the whole result, not just its own pair.
    EXPECT_TRUE(Parse(text).empty());
    // A character beyond one byte matches a name only by its low byte: U+0162 is 'b'.
    const uint16_t wide[] = {'<', 0x0162, '>', 'x', '<', '/', 'b', '>'};
    // Calls the parser directly, since Parse cannot produce a unit above one byte.
    dynamic_array<FormatChange> out(MemLabel::Font);
    ParseFormatChanges(wide, 8, out);
    EXPECT_EQ(out.size(), 2u);
}

TEST(RichText, ParseColorTakesHexFormsAndTheNamedColours)
{
    struct Case
    {
        const char* text;
        bool ok;
        ColorRGBA32 color;
    };
    // Short hex forms double each digit, so "#abc" gives aa bb cc, and a missing alpha becomes ff.
    // Names ignore case, and a wrong digit count or a non-hex digit fails.
    const Case cases[] = {
        {"#abc", true, {0xaa, 0xbb, 0xcc, 0xff}},  {"#abcd", true, {0xaa, 0xbb, 0xcc, 0xdd}},
        {"#a1b2c3", true, {0xa1, 0xb2, 0xc3, 0xff}}, {"#A1B2C3D4", true, {0xa1, 0xb2, 0xc3, 0xd4}},
        {"#ab", false, {255, 255, 255, 255}},       {"#abg", false, {255, 255, 255, 255}},
        {"LightBlue", true, {0xad, 0xd8, 0xe6, 0xff}}, {"darkblue", true, {0, 0, 0xa0, 0xff}},
        {"grey", true, {0x80, 0x80, 0x80, 0xff}},   {"gray", false, {255, 255, 255, 255}},
        {"", false, {255, 255, 255, 255}},
    };
    for (const Case& c : cases)
    {
        // The start value equals no expected colour, so the failing rows prove that ParseColor
        // writes white even when it returns false.
        ColorRGBA32 color(1, 2, 3, 4);
        EXPECT_EQ(ParseColor(c.text, std::strlen(c.text), color), c.ok) << c.text;
        EXPECT_EQ(color, c.color) << c.text;
    }
}
