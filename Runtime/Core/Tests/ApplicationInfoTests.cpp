// The application information record's lifetime on the start-up list, and integer text output.
#include <gtest/gtest.h>

#include <climits>

#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Utilities/ApplicationInfo.h"
#include "Runtime/Core/Utilities/TextStream.h"

namespace
{
TEST(ApplicationInfo, TheRecordLivesFromTheListsStartToItsCleanup)
{
    InitCleanupList list;
    // The getter is process-wide, so a record made by another list would break the null check that
    // follows registration. GTEST_SKIP returns from the test at once.
    const bool running = GetApplicationInfoStrings() != nullptr;  // the process's own list may have run
    if (running)
        GTEST_SKIP() << "the process's start-up list already created the record";
    RegisterApplicationInfoStatic(list);
    EXPECT_EQ(GetApplicationInfoStrings(), nullptr);  // created by the list's run, not the registration
    list.RunInit();
    ApplicationInfoStrings* record = GetApplicationInfoStrings();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->first.empty() && record->second.empty() && record->third.empty());
    EXPECT_EQ(record->firstValue + record->secondValue, 0);
    // Writing through one pointer and reading through a fresh call shows that the getter hands out
    // the live record, not a copy.
    record->second = "com.example.game";
    EXPECT_EQ(GetApplicationInfoStrings()->second, "com.example.game");
    list.RunCleanup();
    EXPECT_EQ(GetApplicationInfoStrings(), nullptr);
}

TEST(TextStream, IntegersAppendAsTheirDecimalText)
{
    struct Case
    {
        // Picks the append call. The 64-bit value holds both INT32_MIN and UINT32_MAX, so each
        // cast back to 32 bits loses nothing.
        bool isSigned;
        int64_t value;
        const char* text;
    };
    // INT32_MIN is the hard case: its magnitude, 2147483648, does not fit in int32_t. UINT32_MAX
    // would read "-1" if it went out as signed.
    const Case cases[] = {
        {true, -5, "-5"}, {true, 0, "0"}, {true, INT32_MIN, "-2147483648"}, {true, INT32_MAX, "2147483647"},
        {false, UINT32_MAX, "4294967295"}, {false, 7, "7"},
    };
    for (const Case& c : cases)
    {
        TextStream stream;
        // Text already in the stream shows that a number is added after it and does not replace
        // it.
        stream.Append("x=");
        if (c.isSigned)
            stream.AppendInt(static_cast<int32_t>(c.value));
        else
            stream.AppendUInt(static_cast<uint32_t>(c.value));
        EXPECT_EQ(stream.GetText(), core::string("x=") + c.text);
    }
    TextStream chained;
    chained.AppendInt(1).Append(",").AppendUInt(2);
    EXPECT_EQ(chained.GetText(), "1,2");
}
}  // namespace
