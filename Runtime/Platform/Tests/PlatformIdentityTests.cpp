/*
 * Pins the fixed values the player reports about its platform and the table that turns system
 * language numbers into two-letter codes.
 */
#include <gtest/gtest.h>

#include "Runtime/Platform/PlatformIdentity.h"

TEST(PlatformIdentity, ConstantsOfThisPlayer)
{
    // Asked twice, because a repeated call must give the same answer.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(8, GetRuntimePlatform());
        EXPECT_EQ(0, GetOperatingSystemFamily());
    }
    EXPECT_STREQ("iPhonePlayer", GetPlatformName());
    EXPECT_TRUE(GetDeviceCapabilityA());
    EXPECT_TRUE(GetDeviceCapabilityB());
}

TEST(PlatformIdentity, SystemLanguageCodes)
{
    // Numbers 40 to 42 and -1 have no code and give an empty string, not null.
    const struct
    {
        int32_t language;
        const char* code;
    } cases[] = {{0, "af"}, {6, "zh"}, {10, "en"}, {17, "he"}, {26, "no"}, {31, "hr"}, {34, "es"}, {39, "vi"},
                 {40, ""},  {41, ""},  {42, ""},   {-1, ""}};
    for (const auto& c : cases)
        EXPECT_STREQ(c.code, GetSystemLanguageCode(c.language)) << c.language;
}
