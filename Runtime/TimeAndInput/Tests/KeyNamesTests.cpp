/*
 * Checks that key names and integer key codes translate into each other and that joystick buttons
 * follow a regular numbering. The fixture builds the shared name map before a test body runs and
 * destroys it afterwards, so the lookups need no setup of their own.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/TimeAndInput/KeyNames.h"

namespace
{
class KeyNamesTest : public ::testing::Test
{
protected:
    void SetUp() override { BuildKeyNameMap(); }
    void TearDown() override { DestroyKeyNameMap(); }
};

TEST_F(KeyNamesTest, NamesAndCodesOfTheTable)
{
    struct Case
    {
        const char* name;
        int32_t code;
    };
    // Code 0 means "no such key", so those rows test only the name lookup; "Space" gives 0 because
    // names are case-sensitive.
    const Case cases[] = {
        {"space", 32}, {"joystick 3 button 7", 397}, {"Space", 0}, {"", 0}, {"\"", 34}, {"'", 39}, {"@", 64},
        {"\\", 92}, {"`", 96}, {"a", 97}, {"z", 122}, {"delete", 127}, {"world 0", 160}, {"world 95", 255},
        {"[0]", 256}, {"equals", 272}, {"page down", 281}, {"f1", 282}, {"f15", 296}, {"numlock", 300},
        {"undo", 322}, {"mouse 0", 323}, {"mouse 6", 329}, {"joystick button 0", 330},
        {"joystick button 19", 349}, {"joystick 1 button 0", 350}, {"joystick 11 button 19", 569},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyNameToCode(c.name), c.code);
        if (c.code != 0)
        {
            EXPECT_EQ(std::string(KeyCodeToName(c.code).c_str()), c.name);
        }
    }
    EXPECT_EQ(KeyCodeToName(65), "");
    EXPECT_EQ(KeyCodeToName(37), "");
    EXPECT_EQ(KeyCodeToName(600), "");
    EXPECT_EQ(KeyCodeToName(-1), "");
}

TEST_F(KeyNamesTest, EveryNamedCodeRoundTripsThroughItsName)
{
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
    {
        const core::string name = KeyCodeToName(code);
        if (!name.empty())
        {
            // If two codes shared a name, the lookup could return only one of them and the other
            // would fail here.
            EXPECT_EQ(KeyNameToCode(name), code) << name.c_str();
        }
    }
}

TEST_F(KeyNamesTest, JoystickButtonCodes)
{
    struct Case
    {
        int32_t joystick, button, code;
    };
    // The code is 330 + joystick * 20 + button, so {3, 7} gives 397. Out-of-range input gives 0:
    // unchecked, {1, 20} would be 370, which is button 0 of joystick 2.
    const Case cases[] = {{0, 0, 330}, {0, 19, 349}, {11, 19, 569}, {12, 0, 0}, {1, 20, 0}, {3, 7, 397}};
    for (const Case& c : cases)
        EXPECT_EQ(GetJoystickButtonKeyCode(c.joystick, c.button), c.code) << c.joystick << " " << c.button;
    EXPECT_EQ(FormatJoystickButtonName(0, 5), "joystick button 5");
    EXPECT_EQ(FormatJoystickButtonName(4, 5), "joystick 4 button 5");
}
}  // namespace
