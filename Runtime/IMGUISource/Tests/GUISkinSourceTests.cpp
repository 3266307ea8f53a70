// The skin source of the built-in default skin: slots, states, offsets and settings read into the
// stored style records, and every malformed line refused with its line number.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/IMGUISource/GUISkinSource.h"

namespace
{
// Pairs each text with a line number, the form in which ReadGUISkinSource takes a block.
std::vector<std::pair<int, std::string>> Lines(std::initializer_list<const char*> texts)
{
    std::vector<std::pair<int, std::string>> lines;
    int number = 10;
    for (const char* text : texts)
        lines.emplace_back(number++, text);
    return lines;
}

TEST(GUISkinSource, SlotsStatesOffsetsAndSettingsAreRead)
{
    GUISkinSourceRecord skin;
    core::string error;
    // The button slot gets two style lines on purpose: values of both are checked below, so a
    // later line must add to the slot and not reset it.
    ASSERT_TRUE(ReadGUISkinSource(Lines({"script 12001", "name GameSkin", "font 10102",
                                         "style button normal.background=11006 onHover.text=0.5,0.25,1,1",
                                         "style button border=6,6,6,4 padding=6,6,3,3 alignment=4 wordWrap=1",
                                         "style scrollview contentOffset=2,-3 fixedHeight=12.5 stretchWidth=0",
                                         "settings cursorColor=1,0,0,1 doubleClickSelectsWord=0"}),
                                  skin, error))
        << error.c_str();
    EXPECT_EQ(skin.scriptPathID, 12001);
    EXPECT_EQ(skin.fontPathID, 10102);
    EXPECT_STREQ(skin.name.c_str(), "GameSkin");
    // Slots are found by index here, so these checks also pin the field order: button is 1, window
    // is 6 and scrollview is the last.
    const GUIStyle& button = skin.styles[1];
    EXPECT_STREQ(button.m_Name.c_str(), "button");
    // The path id from the text is kept as the reference's instance id; it is not resolved to a
    // texture.
    EXPECT_EQ(button.m_Normal.m_Background.instanceID, 11006);
    EXPECT_EQ(button.m_OnHover.m_TextColor.g, 0.25f);
    EXPECT_EQ(button.m_Border.bottom, 4);
    EXPECT_EQ(button.m_Padding.left, 6);
    EXPECT_EQ(button.m_Alignment, 4);
    EXPECT_TRUE(button.m_WordWrap);
    const GUIStyle& scrollView = skin.styles[kGUISkinStyleCount - 1];
    EXPECT_STREQ(scrollView.m_Name.c_str(), "scrollview");
    EXPECT_EQ(scrollView.m_ContentOffset.y, -3.0f);
    EXPECT_EQ(scrollView.m_FixedHeight, 12.5f);
    EXPECT_FALSE(scrollView.m_StretchWidth);
    EXPECT_STREQ(skin.styles[6].m_Name.c_str(), "window") << "a slot without lines is a default style of its key";
    EXPECT_EQ(skin.settings.cursorColor.g, 0.0f);
    EXPECT_FALSE(skin.settings.doubleClickSelectsWord);
    // This key is absent from the settings line, so it must keep the record's default of true.
    EXPECT_TRUE(skin.settings.tripleClickSelectsLine);
}

TEST(GUISkinSource, MalformedLinesAreRefusedWithTheirNumber)
{
    struct Case
    {
        const char* line;
        const char* error;
    };
    // Each case breaks one rule: an unknown slot, three numbers where four are needed, a fraction
    // in an integer field, a nan colour, an unknown state, a flag other than 0 or 1, an integer
    // beyond 32 bits, a missing "=", and unknown keys or statements.
    const Case cases[] = {
        {"style knob padding=1,1,1,1", "line 11: unknown style slot \"knob\""},
        {"style box padding=1,1,1", "line 11: bad style value \"padding=1,1,1\""},
        {"style box padding=1.5,1,1,1", "line 11: bad style value \"padding=1.5,1,1,1\""},
        {"style box normal.text=1,1,nan,1", "line 11: bad style value \"normal.text=1,1,nan,1\""},
        {"style box sideways.background=3", "line 11: bad style value \"sideways.background=3\""},
        {"style box wordWrap=2", "line 11: bad style value \"wordWrap=2\""},
        {"style box fontSize=99999999999", "line 11: bad style value \"fontSize=99999999999\""},
        {"style box padding", "line 11: \"padding\" is not key=value"},
        {"settings blink=1", "line 11: bad settings value \"blink=1\""},
        {"font ten", "line 11: font takes a path id"},
        {"colour red", "line 11: unknown statement \"colour\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        GUISkinSourceRecord skin;
        core::string error;
        EXPECT_FALSE(ReadGUISkinSource(Lines({"script 12001", c.line}), skin, error));
        EXPECT_STREQ(error.c_str(), c.error);
    }
    GUISkinSourceRecord skin;
    core::string error;
    // The missing script is a fault of the block as a whole, so this message carries no line
    // number.
    EXPECT_FALSE(ReadGUISkinSource(Lines({"name NoScript"}), skin, error));
    EXPECT_STREQ(error.c_str(), "a skin needs its script's path id (script <path id>)");
}
}  // namespace
