/*
 * Checks the free functions around core::string: formatting, comparison, number and hex
 * conversion, splitting, joining and trimming. Many tests run a table of inputs and expected
 * results through one loop and print the input on failure, so a new edge case is usually one more
 * row. Apart from the text itself, the tests pin down labels, capacities and consumed counts,
 * which callers can observe as well. Malformed input yields a defined value, such as 0 or a false
 * return, and the tests fix which one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Containers/StringUtility.h"

TEST(StringFormat, CutsAt10239CharactersAndCarriesItsLabel)
{
    // 12000 characters exceed the limit, so the result is the first 10239 of them and not an empty
    // string or an error.
    std::string big(12000, 'q');
    core::string s = Format("%s", big.c_str());
    EXPECT_EQ(s.size(), 10239u);
    EXPECT_EQ(s, core::string(10239, 'q'));
    EXPECT_EQ(s.get_label(), MemLabel::String);

    EXPECT_EQ(Format("%d-%s-%.2f", 7, "x", 1.5), "7-x-1.50");
    EXPECT_EQ(Format("%s", "").size(), 0u);
    EXPECT_EQ(FormatTemp("%d", 3).get_label(), MemLabel::TempAlloc);

    char small[4];
    // The return value is the full length of 6, although only three characters and the NUL fit. A
    // result equal to or above the buffer size therefore tells the caller that the text was cut.
    EXPECT_EQ(FormatToBuffer(small, sizeof(small), "%s", "abcdef"), 6);
    EXPECT_STREQ(small, "abc");
}

TEST(StringFormat, FormatBytesThresholds)
{
    // The unit changes at half of the next one: 511 stays in bytes, while 512 becomes 512 / 1024 =
    // 0.5 KB. Just below a switch the value rounds up, so 524287 / 1024 = 511.999 prints as 512.0
    // KB. Gigabytes show two decimals, the smaller units one.
    struct Case
    {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {-1, "Unknown"}, {0, "0 B"}, {511, "511 B"}, {512, "0.5 KB"}, {524287, "512.0 KB"},
        {524288, "0.5 MB"}, {536870911, "512.0 MB"}, {536870912, "0.50 GB"}, {3LL << 30, "3.00 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatBytes(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(FormatBytes(-1).get_label(), MemLabel::String);
    // An ordinary size comes back under the TempAlloc label, unlike the "Unknown" text. Copy
    // construction takes over the source's label, so a plain copy of this result is labelled
    // TempAlloc too.
    EXPECT_EQ(FormatBytes(100).get_label(), MemLabel::TempAlloc);
}

TEST(StringCompareUtility, CaseInsensitiveComparisonsFoldAsciiOnly)
{
    EXPECT_EQ(StrICmp("Hello", "hELLO"), 0);
    EXPECT_LT(StrICmp("abc", "abd"), 0);
    EXPECT_GT(StrICmp("abcd", "ABC"), 0);
    EXPECT_LT(StrICmp("abc", "abcd"), 0);
    EXPECT_GT(StrICmp("\xe9", "a"), 0);  // bytes compare unsigned
    EXPECT_NE(StrICmp("\xc9", "\xe9"), 0);  // no folding outside A-Z
    EXPECT_EQ(StrNICmp("PlayerPrefs", "playerXX", 6), 0);
    // The first six letters agree without case; the seventh pair is 'P' against 'X', so raising
    // the limit by one turns equality into a difference.
    EXPECT_NE(StrNICmp("PlayerPrefs", "playerXX", 7), 0);
    EXPECT_EQ(StrNICmp("ab", "AB", 10), 0);  // stops at the common NUL
    EXPECT_EQ(StrNICmp("x", "y", 0), 0);
    EXPECT_EQ(StrCmp("abc", "abc"), 0);
    // The exact value -1 is expected here, not just a negative number.
    EXPECT_EQ(StrCmp("a", "b"), -1);
    EXPECT_GT(StrCmp("\xff", "a"), 0);
    EXPECT_EQ(StrICmp(core::string("MiXeD"), "mixed"), 0);

    core::string s("MiXeD Case 123");
    EXPECT_EQ(ToLower(s), "mixed case 123");
    EXPECT_EQ(ToUpper(s), "MIXED CASE 123");
    const char ext[] = "ABC";
    core::string e = core::string::CreateExternal(ext, 3);
    ToLowerInPlace(e);
    EXPECT_EQ(e, "abc");
    EXPECT_STREQ(ext, "ABC");  // the foreign characters are never written

    // Texts that differ only in case are not less than each other, so an ordered container using
    // this comparison treats them as one key.
    core::StringLessCaseInsensitive less;
    EXPECT_TRUE(less(core::string("ABC"), core::string("abd")));
    EXPECT_FALSE(less(core::string("abc"), core::string("ABC")));
}

TEST(StringCompareUtility, PrefixAndSuffixTests)
{
    EXPECT_TRUE(StrBeginsWith("texture.png", "tex"));
    EXPECT_TRUE(StrBeginsWith("abc", ""));
    EXPECT_FALSE(StrBeginsWith("ab", "abc"));
    EXPECT_TRUE(StrBeginsWithCaseInsensitive("Assets/X", "assets/"));
    EXPECT_FALSE(StrBeginsWithCaseInsensitive("As", "assets"));
    EXPECT_TRUE(StrEndsWith("texture.png", 11, ".png", 4));
    // The suffix is longer than the text. Its start would be 3 - 4, before the first character, so
    // the lengths have to be compared first.
    EXPECT_FALSE(StrEndsWith("png", 3, ".png", 4));
    EXPECT_TRUE(StrEndsWith("abc", 3, "", 0));
    EXPECT_TRUE(StrEndsWithCaseInsensitive("TEXTURE.PNG", 11, ".png", 4));
    EXPECT_FALSE(StrEndsWithCaseInsensitive("PNG", 3, ".png", 4));
    EXPECT_TRUE(StrEndsWith("a.txt", ".txt"));
    EXPECT_TRUE(BeginsWith(core::string("prefix-rest"), "prefix"));
    EXPECT_TRUE(EndsWithCaseInsensitive(core::string("file.BUNDLE"), ".bundle"));
    EXPECT_FALSE(EndsWith(core::string("x"), "xx"));
}

TEST(StringConversion, IntegersAndGarbage)
{
    // Leading blanks and a sign are accepted, and parsing stops at the first non-digit. Values out
    // of range clamp to the int limits. Text without digits gives 0, so a caller cannot tell it
    // from a real zero. The minimum is written as a subtraction because 2147483648 does not fit an
    // int.
    struct Case
    {
        const char* text;
        int value;
    } ints[] = {{"42", 42}, {"  -17xyz", -17}, {"+8", 8}, {"abc", 0}, {"", 0}, {"99999999999999", 2147483647},
                {"-99999999999999", -2147483647 - 1}};
    for (const Case& c : ints)
        EXPECT_EQ(StringToInt(c.text), c.value) << c.text;
    EXPECT_EQ(StringToInt(nullptr), 0);
    EXPECT_EQ(StringToUInt64("18446744073709551615"), 18446744073709551615ull);
    EXPECT_EQ(StringToUInt64("12ab"), 12u);
    EXPECT_EQ(StringToUInt64("zz"), 0u);

    EXPECT_EQ(IntToString(-5), "-5");
    EXPECT_EQ(UnsignedIntToString(4000000000u), "4000000000");
    // The value lies outside the 32-bit range, so narrowing it on the way would show up here.
    EXPECT_EQ(Int64ToString(-9000000000LL), "-9000000000");
    EXPECT_EQ(UInt64ToString(18446744073709551615ull), "18446744073709551615");
    EXPECT_EQ(DoubleToString(1.25), "1.250000");
}

TEST(StringConversion, StringToFloatCountsWhatItConsumes)
{
    // The count covers each character used, including sign and point: "1." uses 2, and a lone "-"
    // uses 1 while the value stays 0. Exponents are not read, so "1e5" stops after the 1. Leading
    // blanks are not skipped, unlike in StringToInt, so " 1" consumes nothing.
    struct Case
    {
        const char* text;
        float value;
        int count;
    } cases[] = {
        {"-12.5x", -12.5f, 5}, {"1.", 1.0f, 2}, {".5", 0.5f, 2}, {"+3", 3.0f, 2}, {"abc", 0.0f, 0},
        {"", 0.0f, 0},         {"1e5", 1.0f, 1}, {" 1", 0.0f, 0}, {"-", 0.0f, 1}, {"007.250", 7.25f, 7},
    };
    for (const Case& c : cases)
    {
        // No row expects -1, so a count that is never written makes the check fail.
        int count = -1;
        EXPECT_FLOAT_EQ(StringToFloat(c.text, &count), c.value) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
    // A bounded text is never read past its length.
    const char unterminated[3] = {'1', '2', '3'};
    int count = 0;
    // A third digit follows in the array, so reading past the given length would give 123 instead
    // of 12.
    EXPECT_FLOAT_EQ(StringToFloat(unterminated, 2, &count), 12.0f);
    EXPECT_EQ(count, 2);
    EXPECT_FLOAT_EQ(StringToFloat(core::string("2.5")), 2.5f);
}

TEST(StringHex, RoundTripsAndAcceptsBothCases)
{
    const unsigned char bytes[] = {0x00, 0x1f, 0xa0, 0xff};
    // There is room for two digits per byte and none for a terminator, so the check below passes
    // the length of 8 explicitly.
    char hex[8];
    BytesToHexString(bytes, 4, hex);
    EXPECT_EQ(std::string(hex, 8), "001fa0ff");
    EXPECT_EQ(BytesToHexString(bytes, 4), "001fa0ff");

    unsigned char lower[4], upper[4];
    // The count is in bytes written, so 4 stands for 8 hex characters.
    EXPECT_TRUE(HexStringToBytes("001fa0ff", 4, lower));
    EXPECT_TRUE(HexStringToBytes("001FA0FF", 4, upper));
    EXPECT_EQ(std::memcmp(lower, bytes, 4), 0);
    EXPECT_EQ(std::memcmp(upper, bytes, 4), 0);

    // A text shorter than 2n characters stops at its end instead of reading past it.
    unsigned char out[4] = {9, 9, 9, 9};
    EXPECT_FALSE(HexStringToBytes("abc", 4, out));
    EXPECT_EQ(out[0], 0xab);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[3], 0);

    unsigned char hash[16];
    // 17 is 0x11, so byte i shows the same hex digit twice: 3 * 17 = 51 = 0x33, up to 15 * 17 =
    // 0xff.
    for (int i = 0; i < 16; ++i)
        hash[i] = static_cast<unsigned char>(i * 17);
    EXPECT_EQ(Hash128ToString(hash), "00112233445566778899aabbccddeeff");
}

TEST(StringSplitJoin, SplitLimitsAndDropsEmptyParts)
{
    // A limit of 0 or below means no limit. Otherwise the last part takes the untouched rest,
    // separators included: "a,,b" with 2 gives "a" and ",b", and with 1 the whole text.
    struct Case
    {
        const char* text;
        int maxParts;
        std::vector<const char*> parts;
    } cases[] = {
        {"a,,b", 0, {"a", "b"}},
        {"a,,b", -1, {"a", "b"}},
        {"a,,b", 2, {"a", ",b"}},
        {"a,,b", 1, {"a,,b"}},
        {",a,b,", 0, {"a", "b"}},
        {"a,b,c,d", 3, {"a", "b", "c,d"}},
        {",,,", 0, {}},
        {"", 0, {}},
        {"one", 0, {"one"}},
    };
    for (const Case& c : cases)
    {
        std::vector<core::string> out;
        Split(core::string(c.text), ',', out, c.maxParts);
        // ASSERT ends the test on a wrong count, since the loop below indexes the expected parts
        // by the size of the result.
        ASSERT_EQ(out.size(), c.parts.size()) << c.text << " n=" << c.maxParts;
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(out[i], c.parts[i]) << c.text << " n=" << c.maxParts;
    }
    // The text is passed with its length of 10. Leading, doubled and trailing separators produce
    // no empty parts.
    std::vector<core::string> runs = SplitByChar("//a/bc//d/", 10, '/');
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0], "a");
    EXPECT_EQ(runs[1], "bc");
    EXPECT_EQ(runs[2], "d");
    EXPECT_EQ(runs[2].get_label(), MemLabel::String);
}

TEST(StringSplitJoin, TrimJoinConcatAndReplace)
{
    EXPECT_EQ(Trim(core::string("  \tvalue \n")), "value");
    EXPECT_EQ(Trim(core::string(" \t ")), "");
    EXPECT_EQ(Trim(core::string("")), "");
    // The second argument replaces the default set of blanks, and only the ends are stripped.
    EXPECT_EQ(Trim(core::string("xxaxx"), "x"), "a");

    // The separator appears only between two non-empty sides, so joining with an empty side adds
    // no stray slash.
    EXPECT_EQ(JoinWithSeparator(core::string(""), "/", core::string("b")), "b");
    EXPECT_EQ(JoinWithSeparator(core::string("a"), "/", core::string("")), "a");
    EXPECT_EQ(JoinWithSeparator(core::string("a"), '/', core::string("b")), "a/b");

    core::string c = ConcatCStrings("Assets/", "a longer file name.png");
    EXPECT_EQ(c, "Assets/a longer file name.png");
    // The 7 + 22 = 29 characters exceed the inline limit, and the buffer is sized to just that
    // sum.
    EXPECT_EQ(c.capacity(), c.size());

    EXPECT_EQ(ReplaceAll(core::string("a.b.c"), ".", "::"), "a::b::c");
    // An empty pattern would match at each position without advancing, so the text comes back
    // unchanged.
    EXPECT_EQ(ReplaceAll(core::string("abc"), "", "x"), "abc");
}
