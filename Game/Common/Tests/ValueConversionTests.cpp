// CommonUtil's loosely typed conversions and their facade, text tests, week numbers, bytes,
// rounding and guarded arithmetic; the typed payload and the value pair; the number words of the
// scene's text fields.
#include <gtest/gtest.h>

#include <errno.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>

#include "Game/Common/TypedPayload.h"
#include "Game/Common/Utf8Text.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Common/ValuePair.h"
#include "Game/Common/CryptoUtil.h"
#include "Game/Common/NumberWords.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Kits/Unicode/Tests/ReferenceTables.h"

namespace
{
using Game::CommonUtil;
using Game::ValueConvert;

// Pins down the exact answers of the game's loose conversions and small helpers, edge cases first:
// what counts as no value, which way halves round, and whether a result out of range saturates or
// raises. Most tests feed boxed values or texts, made by the small helpers below, to CommonUtil or
// its facade ValueConvert and compare results or exception messages. The Unicode tests take their
// expected answers from a table file in the source tree, so they need that tree at run time. The
// fixture starts the runtime before a test creates managed objects.
class ValueConversionTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTests::EnsureRuntime(); }
};

System::Object* Text(const char* utf8) { return cv::NewStringUTF8(utf8); }
// An object with no value of its own. The conversions treat it like null: ToInt gives 0 and
// IsNullValue is true.
System::Object* Bare() { return cv::NewObject(cv::corlib::Object()); }

std::string ArgumentMessageOf(void (*call)(System::Object*), System::Object* value)
{
    try
    {
        call(value);
    }
    catch (System::ArgumentException* e)
    {
        return GameTests::Utf8(e->get_Message());
    }
    catch (System::Exception* e)
    {
        return "other: " + GameTests::Utf8(e->get_Message());
    }
    return "<none>";
}

// An empty list gives a zero-length array, not null; the tests of empty input rely on the
// difference.
cv::Array<uint8_t>* ByteArray(std::initializer_list<uint8_t> values)
{
    auto* array = cv::Array<uint8_t>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (uint8_t v : values)
        (*array)[i++] = v;
    return array;
}

std::string Hex(cv::Array<uint8_t>* bytes) { return GameTests::Utf8(CommonUtil::ToHex(bytes)); }

TEST_F(ValueConversionTest, ToIntAndItsFacade)
{
    struct Case
    {
        const char* what;
        System::Object* value;
        int32_t expected;
    };
    // Null, empty text and a bare object convert to 0, and text may have spaces around the number.
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4, unlike RoundToInt, which
    // makes 3 of 2.5.
    const Case cases[] = {
        {"null", nullptr, 0},
        {"empty text", Text(""), 0},
        {"bare object", Bare(), 0},
        {"true", cv::BoxValue(true), 1},
        {"2.5", cv::BoxValue(2.5), 2},
        {"3.5", cv::BoxValue(3.5), 4},
        {"text", Text(" 17 "), 17},
        {"int64", cv::BoxValue(int64_t{-5}), -5},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CommonUtil::ToInt(c.value), c.expected) << c.what;
        EXPECT_EQ(ValueConvert::ToInt(c.value), c.expected) << c.what;
    }
    // A fraction is refused as text although the boxed double 3.5 converts: text has to spell a
    // whole number.
    EXPECT_EQ(ArgumentMessageOf([](System::Object* v) { CommonUtil::ToInt(v); }, Text("3.5")), "Cannot convert '3.5' to Int32.");
    // 3000000000 lies above the Int32 maximum of 2147483647. ToInt raises for it and does not wrap
    // or saturate.
    EXPECT_EQ(ArgumentMessageOf([](System::Object* v) { ValueConvert::ToInt(v); }, cv::BoxValue(int64_t{3000000000})),
              "Cannot convert '3000000000' to Int32.");
    EXPECT_EQ(ArgumentMessageOf([](System::Object* v) { CommonUtil::ToInt(v); }, cv::BoxValue(System::DateTime(2024, 1, 2))),
              "Cannot convert '01/02/2024 00:00:00' to Int32.");
    // The float and decimal conversions share their text.
    EXPECT_EQ(ArgumentMessageOf([](System::Object* v) { CommonUtil::ToFloat(v); }, Text("x")),
              ArgumentMessageOf([](System::Object* v) { CommonUtil::ToDecimal(v); }, Text("x")));
    EXPECT_EQ(ArgumentMessageOf([](System::Object* v) { CommonUtil::ToUShort(v); }, cv::BoxValue(-1)),
              "Cannot convert '-1' to UInt16.");
}

TEST_F(ValueConversionTest, OtherConversions)
{
    // The call sits inside decltype and is never run; just its return type is checked, at compile
    // time.
    static_assert(std::is_same_v<decltype(ValueConvert::ToFloat(nullptr)), float>);
    EXPECT_EQ(CommonUtil::ToFloat(Text("0.8")), 0.8f);
    // This is 2^53 + 1, the first whole number a double cannot hold. A conversion by way of double
    // would return ...992.
    EXPECT_EQ(CommonUtil::ToLong(Text("9007199254740993")), 9007199254740993);
    EXPECT_EQ(CommonUtil::ToULong(Text("18446744073709551615")), UINT64_MAX);
    // The decimal keeps the scale of its text, so the trailing zero survives.
    EXPECT_EQ(CommonUtil::ToDecimal(Text("1.50")).ToString(), "1.50");
    EXPECT_EQ(CommonUtil::ToDouble(nullptr), 0.0);

    EXPECT_FALSE(CommonUtil::ToBool(nullptr));
    EXPECT_TRUE(CommonUtil::ToBool(Text(" True ")));
    EXPECT_FALSE(CommonUtil::ToBool(Text("fALSE")));
    EXPECT_TRUE(CommonUtil::ToBool(Text("1")));
    EXPECT_FALSE(CommonUtil::ToBool(Text("0")));
    EXPECT_TRUE(CommonUtil::ToBool(cv::BoxValue(2)));
    EXPECT_EQ(ArgumentMessageOf([](System::Object* v) { CommonUtil::ToBool(v); }, Text("yes")), "Cannot convert 'yes' to Boolean.");

    // Null has its own default date here, 1 January 1753, and not the smallest DateTime. The
    // facade's overload below takes the fallback from the caller instead.
    EXPECT_EQ(CommonUtil::ToDateTime(nullptr), System::DateTime(1753, 1, 1));
    const System::DateTime fallback(2000, 1, 1);
    EXPECT_EQ(ValueConvert::ToDateTime(Text(""), fallback), fallback);
    EXPECT_EQ(CommonUtil::ToDateTime(Text("2024-02-29 10:00:00")), System::DateTime(2024, 2, 29, 10, 0, 0));

    EXPECT_EQ(CommonUtil::ToIntCeiling(cv::BoxValue(2.1)), 3);
    EXPECT_EQ(CommonUtil::ToIntFloor(cv::BoxValue(-2.1)), -3);
    // Out-of-range results depend on the source type: a double of 1e12 saturates at INT32_MAX,
    // while the decimal 3000000000 below raises OverflowException.
    EXPECT_EQ(CommonUtil::ToIntCeiling(cv::BoxValue(1e12)), INT32_MAX);
    // Floor goes towards negative infinity, not towards zero, so -7.5 becomes -8. Fractional text
    // is accepted here, though ToInt refuses it.
    EXPECT_EQ(CommonUtil::ToIntFloor(Text("-7.5")), -8);
    EXPECT_THROW(CommonUtil::ToIntCeiling(cv::BoxValue(System::Decimal::Parse(cv::Str("3000000000")))),
                 System::OverflowException*);
}

TEST_F(ValueConversionTest, TextFormsAndEnums)
{
    EXPECT_EQ(CommonUtil::ToText(nullptr, nullptr), "");
    EXPECT_EQ(CommonUtil::ToText(Text(""), cv::Str("fallback")), "fallback");
    EXPECT_EQ(CommonUtil::ToText(cv::BoxValue(12)), "12");
    EXPECT_TRUE(CommonUtil::IsNullValue(Bare()));
    EXPECT_EQ(CommonUtil::ToText(cv::New<GameTests::Named>()), "named");
    EXPECT_TRUE(CommonUtil::IsNullValue(cv::New<GameTests::Grumpy>())) << "a failing text form is none";
    EXPECT_EQ(CommonUtil::ToText(cv::New<GameTests::Grumpy>(), cv::Str("d")), "d");
    EXPECT_EQ(CommonUtil::ToInt(cv::New<GameTests::Grumpy>()), 0);
    // A boxed zero is a value: null-ness is about having no text form, not about being the
    // default.
    EXPECT_FALSE(CommonUtil::IsNullValue(cv::BoxValue(0)));

    const cv::Class* rarity = cv::TypeOf<GameTests::Rarity>();
    // Empty text and null part ways here. Empty text comes back as a plain boxed Int32, not as the
    // enumeration, so a caller that looks at the class sees a different type; null unboxes as
    // Rarity::Common.
    System::Object* empty = CommonUtil::ToEnum(Text(""), rarity);
    EXPECT_EQ(empty->GetClass(), cv::corlib::Int32());
    // Names match without regard to case, and the result is boxed as the enumeration itself. A
    // name the enumeration lacks, such as "Epic" below, raises an ArgumentException.
    System::Object* rare = CommonUtil::ToEnum(Text("rARE"), rarity);
    EXPECT_EQ(rare->GetClass(), rarity);
    EXPECT_EQ(cv::UnboxAs<GameTests::Rarity>(rare), GameTests::Rarity::Rare);
    System::Object* zero = CommonUtil::ToEnum(nullptr, rarity);
    EXPECT_EQ(cv::UnboxAs<GameTests::Rarity>(zero), GameTests::Rarity::Common);
    EXPECT_EQ(cv::UnboxAs<int32_t>(CommonUtil::ToEnum(cv::BoxValue(int64_t{7}), rarity)), 7);
    EXPECT_EQ(ArgumentMessageOf([](System::Object* v) { CommonUtil::ToEnum(v, cv::TypeOf<GameTests::Rarity>()); }, Text("Epic")),
              "Cannot convert 'Epic' to the enumeration GameTests.Rarity.");

    EXPECT_TRUE(CommonUtil::TextEquals(cv::Str("Key"), cv::Str("kEY"), true));
    EXPECT_FALSE(CommonUtil::TextEquals(cv::Str("Key"), cv::Str("kEY"), false));
    // Two nulls are equal when case counts, but a null first text raises NullReferenceException
    // when case is ignored. TextStartsWith reports its null first text as ArgumentNullException,
    // so the two are not interchangeable for a caller that catches by type.
    EXPECT_TRUE(ValueConvert::TextEquals(nullptr, nullptr, false));
    EXPECT_THROW(CommonUtil::TextEquals(nullptr, cv::Str("a"), true), System::NullReferenceException*);
    EXPECT_TRUE(CommonUtil::TextStartsWith(cv::Str("UnitName"), cv::Str("unit"), true));
    EXPECT_FALSE(CommonUtil::TextStartsWith(cv::Str("UnitName"), cv::Str("unit"), false));
    EXPECT_THROW(CommonUtil::TextStartsWith(nullptr, cv::Str("a"), false), System::ArgumentNullException*);

    EXPECT_EQ(cv::UnboxAs<int32_t>(CommonUtil::DefaultOf(cv::corlib::Int32())), 0);
    EXPECT_EQ(cv::Str(static_cast<System::String*>(CommonUtil::DefaultOf(cv::corlib::String()))), "");
    EXPECT_EQ(cv::Str(static_cast<System::String*>(CommonUtil::DefaultOf(GameTests::UnitRecord::StaticClass()))), "");
}

TEST_F(ValueConversionTest, RegularExpressionsMatchAnywhere)
{
    struct Case
    {
        const char* pattern;
        const char* input;
        bool matches;
    };
    static constexpr Case kCases[] = {
        {"b+", "abbbc", true},            // anywhere, not the whole input
        {"^b", "abc", false},
        {"^\\d{3}-\\d{4}$", "555-1234", true},
        {"(\\w)\\1", "hello", true},        // back-references
        {"colou?r", "COLOR", false},      // default options: case counts
        {"[^\\x00-\\x7F]", "caf\xC3\xA9", true},  // one UTF-16 unit per character
        {"^.$", "\xF0\x9F\x98\x80", false},       // a pair is two units
        {"", "", true},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(CommonUtil::IsMatch(cv::Str(c.pattern), cv::Str(c.input)), c.matches) << c.pattern << " / " << c.input;
    // A null pattern or input simply does not match, whereas a malformed pattern raises.
    EXPECT_FALSE(CommonUtil::IsMatch(nullptr, cv::Str("a")));
    EXPECT_FALSE(CommonUtil::IsMatch(cv::Str("a"), nullptr));
    EXPECT_THROW(CommonUtil::IsMatch(cv::Str("(a"), cv::Str("a")), System::ArgumentException*);
    // Look-behind is outside the supported syntax and is reported like the unbalanced bracket
    // above, so a pattern using it fails loudly instead of matching something else.
    EXPECT_THROW(CommonUtil::IsMatch(cv::Str("(?<=a)b"), cv::Str("ab")), System::ArgumentException*);

    EXPECT_TRUE(CommonUtil::MatchesFixedPattern(cv::Str("Unit42")));
    EXPECT_FALSE(CommonUtil::MatchesFixedPattern(cv::Str("unit 42")));
    EXPECT_FALSE(CommonUtil::MatchesFixedPattern(cv::Str("")));
    EXPECT_FALSE(CommonUtil::MatchesFixedPattern(nullptr));
}

TEST_F(ValueConversionTest, Md5HexOfTheUtf8Bytes)
{
    EXPECT_EQ(CommonUtil::Md5Hex(cv::Str("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(CommonUtil::Md5Hex(cv::Str("abc")), "900150983cd24fb0d6963f7d28e17f72");
    // Non-ASCII texts are digested as UTF-8 (the two bytes C3 A9 here), an unpaired surrogate as
    // U+FFFD's three bytes.
    EXPECT_EQ(CommonUtil::Md5Hex(cv::Str("caf\xC3\xA9")), Game::CryptoUtil::Md5HexOfBytes(ByteArray({'c', 'a', 'f', 0xC3, 0xA9})));
    // Built from UTF-16 units with an explicit length, because well-formed UTF-8 has no way to
    // write an unpaired surrogate.
    const char16_t lone[] = {u'a', 0xD800};
    EXPECT_EQ(CommonUtil::Md5Hex(cv::Str(cv::NewString(lone, 2))),
              Game::CryptoUtil::Md5HexOfBytes(ByteArray({'a', 0xEF, 0xBF, 0xBD})));
    EXPECT_EQ(Game::CryptoUtil::Md5HexUtf8(cv::Str("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_THROW(CommonUtil::Md5Hex(nullptr), System::ArgumentNullException*);
    EXPECT_THROW(Game::CryptoUtil::Md5HexOfBytes(nullptr), System::ArgumentNullException*);
}

// ToLowerInvariant lowers every unit of the Basic Multilingual Plane as the Unicode data says (the
// case lines of Kits/Unicode/Tests/UnicodeCases.txt, from Python's Unicode data), Greek and
// Coptic letters past the common ones among them.
TEST_F(ValueConversionTest, ToLowerInvariantFollowsTheUnicodeData)
{
    std::u16string all, lowered;
    // The counter is wider than char16_t on purpose: a 16-bit one would wrap to 0 before reaching
    // 0x10000 and the loop would not end. Zero and the surrogates D800 to DFFF are left out.
    for (uint32_t code = 1; code < 0x10000; ++code)
        if (code < 0xD800 || code > 0xDFFF)
            all.push_back(static_cast<char16_t>(code));
    // Starts from the identity, so a unit without a line in the table is expected to come back
    // unchanged.
    lowered = all;
    size_t mapped = 0;
    unicode::tests::ReadTable(VEXRA_SOURCE_DIR "/Kits/Unicode/Tests/UnicodeCases.txt", [&](const std::string& word, std::istream& fields) {
        // The table file holds other kinds of line as well, such as the "utf16" ones read further
        // down; they are skipped.
        if (word != "case")
            return;
        std::string code, lower;
        fields >> code >> lower;
        const auto unit = static_cast<char16_t>(std::stoul(code, nullptr, 16));
        // Finds the unit's place in the string. U+0001 sits at index 0, hence the minus 1; past
        // the surrogate gap another 0x800 places are missing. U+D7FF is at 0xD7FE and U+E000 at
        // 0xE000 - 1 - 0x800 = 0xD7FF, right behind it. The sum must follow the loop above if that
        // loop's range changes.
        lowered[unit < 0xD800 ? unit - 1 : unit - 1 - 0x800] = static_cast<char16_t>(std::stoul(lower, nullptr, 16));
        ++mapped;
    });
    // Stops the test if the table was not found or hardly read, before the comparison reports a
    // flood of mismatches.
    ASSERT_GT(mapped, 2000u);
    const cv::Str result = CommonUtil::ToLowerInvariant(cv::Str(cv::NewString(all.data(), static_cast<int32_t>(all.size()))));
    // Has to be an ASSERT: the loop below indexes the result by the expected length.
    ASSERT_EQ(result.Length(), static_cast<int32_t>(lowered.size()));
    for (size_t i = 0; i < lowered.size(); ++i)
        if (result.Chars()[i] != lowered[i])
            ADD_FAILURE() << std::hex << "U+" << unsigned{all[i]} << " lowers to U+" << unsigned{result.Chars()[i]} << ", not U+"
                          << unsigned{lowered[i]};
    const cv::Str ascii(CV_LIT(u"already lower"));
    // Compares the string objects, not their characters: unchanged text must not cost a new
    // string.
    EXPECT_EQ(CommonUtil::ToLowerInvariant(ascii).Get(), ascii.Get()) << "a text without capitals is returned as it is";
}

// The game's UTF-8 bytes of texts give the conversion table's answers: a lone surrogate as U+FFFD,
// a pair as one four-byte character, behind an ASCII head or not.
TEST_F(ValueConversionTest, Utf8BytesOfTextsFollowTheConversionTable)
{
    const std::vector<unicode::tests::CodecCase> cases =
        unicode::tests::ReadCodecCases(VEXRA_SOURCE_DIR "/Kits/Unicode/Tests/UnicodeCases.txt", "utf16");
    ASSERT_GT(cases.size(), 10u);
    for (const unicode::tests::CodecCase& c : cases)
        for (const std::u16string& head : {std::u16string(), std::u16string(20, u'a')})
        {
            const std::u16string text = head + c.units;
            // The bytes already in the buffer must still be there afterwards, which shows that the
            // function appends and does not overwrite.
            std::string bytes = "kept";
            Game::AppendUTF8(bytes, text.data(), static_cast<int32_t>(text.size()));
            EXPECT_EQ(bytes, "kept" + std::string(head.begin(), head.end()) + c.bytes) << c.units.size();
        }
}

// Number words: groups of `count` comma-joined integers between spaces, read up to the first word
// that is not one, which is handed back.
TEST_F(ValueConversionTest, NumberWordsReadUpToTheFirstWordThatIsNoGroup)
{
    // A word must hold exactly `count` integers: "1,2,3" is refused both for 2 and for 4. Reading
    // stops at the first such word, so in "1,2 1,2,3 5,6" the valid last pair is not read. A
    // trailing comma spoils a word too, as in "7,8,". In the handed-back word a letter beyond
    // ASCII appears as a single question mark.
    const struct
    {
        const char* text;
        int32_t count;
        std::vector<std::vector<int32_t>> groups;
        const char* bad;
    } cases[] = {
        {"", 2, {}, ""},
        {"   ", 2, {}, ""},
        {"14,10", 2, {{14, 10}}, ""},
        {" 14,10  3,-4 ", 2, {{14, 10}, {3, -4}}, ""},
        {"20,30,21,31 40,40,41,41", 4, {{20, 30, 21, 31}, {40, 40, 41, 41}}, ""},
        {"1,2 1,2,3 5,6", 2, {{1, 2}}, "1,2,3"},
        {"1,2,3", 4, {}, "1,2,3"},
        {"1,x", 2, {}, "1,x"},
        {"7,8, 9,9", 2, {}, "7,8,"},
        {"1,2 \xc3\xa9,3", 2, {{1, 2}}, "?,3"},  // a letter beyond ASCII is no digit
    };
    for (const auto& c : cases)
    {
        // Starts with leftover text to show that the function clears it when every word was read.
        std::string bad = "left over";
        EXPECT_EQ(Game::ReadNumberWords(cv::Str(cv::NewStringUTF8(c.text)), c.count, bad), c.groups) << c.text;
        EXPECT_EQ(bad, c.bad) << c.text;
    }
    std::string bad = "left over";
    EXPECT_TRUE(Game::ReadNumberWords(cv::Str(), 2, bad).empty());
    EXPECT_EQ(bad, "");
}

TEST_F(ValueConversionTest, RangeTests)
{
    // Both ends belong to the range, so a range of one value contains that value.
    EXPECT_TRUE(ValueConvert::IsInRange(5, 5, 5));
    // These numbers exceed the Int32 maximum; compared as signed 32-bit values they would turn
    // negative and the answer would change.
    EXPECT_TRUE(ValueConvert::IsInRange(3000000000u, 0u, 4000000000u));
    // Positive infinity and NaN both fail the test, so a true answer also means the double is
    // finite.
    EXPECT_FALSE(ValueConvert::IsNonNegative(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(ValueConvert::IsNonNegative(std::nan("")));
    EXPECT_TRUE(ValueConvert::IsNonNegative(0.0));
    EXPECT_FALSE(ValueConvert::IsNonNegative(System::Decimal::Parse(cv::Str("-0.0001"))));
    EXPECT_TRUE(ValueConvert::IsNonNegative(System::Decimal::get_MaxValue()));
    EXPECT_FALSE(ValueConvert::IsInRange(int64_t{-1}, int64_t{0}, int64_t{10}));
}

TEST_F(ValueConversionTest, WeeksBytesAndRounding)
{
    // The number changes between Sunday the 1st and Monday the 2nd of January 2017. The last day
    // of a year may fall in week 1, as in 2014, or in week 53, as in 2016. This is not ISO
    // numbering, which puts 1 January 2017 in week 52 of 2016.
    EXPECT_EQ(CommonUtil::WeekOfYear(System::DateTime(2017, 1, 2)), 2);    // 1 January 2017 was a Sunday
    EXPECT_EQ(CommonUtil::WeekOfYear(System::DateTime(2014, 12, 31)), 1);  // a Wednesday
    EXPECT_EQ(CommonUtil::WeekOfYear(System::DateTime(2016, 12, 31)), 53); // the Saturday before that Sunday
    EXPECT_EQ(CommonUtil::WeekOfYear(System::DateTime(2017, 1, 1)), 1);
    EXPECT_EQ(CommonUtil::SinceUnixEpoch(System::DateTime(1970, 1, 2)).get_Ticks(), System::TimeSpan::TicksPerDay);
    EXPECT_EQ(CommonUtil::FromUnixSpan(System::TimeSpan(0)), CommonUtil::UnixEpoch());
    // One tick further back than the epoch's own tick count, so the sum would be tick -1, just
    // below the smallest DateTime.
    EXPECT_THROW(CommonUtil::FromUnixSpan(System::TimeSpan(-CommonUtil::UnixEpoch().get_Ticks() - 1)),
                 System::ArgumentOutOfRangeException*);

    // High byte first, with a zero high byte dropped: 0x0034 gives one byte. Bits above the low
    // sixteen are ignored, so 0x12345 gives 2345.
    EXPECT_EQ(Hex(CommonUtil::ToMinimalBytes(0x1234)), "1234");
    EXPECT_EQ(Hex(CommonUtil::ToMinimalBytes(0x0034)), "34");
    EXPECT_EQ(Hex(CommonUtil::ToMinimalBytes(0x12345)), "2345");
    EXPECT_EQ(Hex(ByteArray({0x0A, 0xFF})), "0aff");
    EXPECT_THROW(CommonUtil::ToHex(ByteArray({1, 2}), 1, 2), System::ArgumentOutOfRangeException*);
    // Reads the high byte first: 1 * 256 + 2 = 258. An array of a single byte is read as that
    // byte's value.
    EXPECT_EQ(CommonUtil::ReadUInt16(ByteArray({1, 2}), 0), 258);
    EXPECT_EQ(CommonUtil::ReadUInt16(ByteArray({7}), 0), 7);
    // Two different failures: index 1 exists but has no byte after it, giving
    // IndexOutOfRangeException; index 2, or any index into an empty array, is itself refused with
    // ArgumentOutOfRangeException.
    EXPECT_THROW(CommonUtil::ReadUInt16(ByteArray({1, 2}), 1), System::IndexOutOfRangeException*);
    EXPECT_THROW(CommonUtil::ReadUInt16(ByteArray({1, 2}), 2), System::ArgumentOutOfRangeException*);
    EXPECT_THROW(CommonUtil::ReadUInt16(ByteArray({}), 0), System::ArgumentOutOfRangeException*);

    cv::Array<uint8_t>* data = ByteArray({1, 2, 3, 2, 3});
    cv::Array<uint8_t>* pattern = ByteArray({2, 3});
    EXPECT_EQ(CommonUtil::IndexOfBytes(data, pattern), 1);
    // The two numbers are a start and an exclusive end, not a count. The match at 3 covers bytes 3
    // and 4, so an end of 5 finds it and an end of 4 does not. An end beyond the array, even
    // INT32_MAX, is accepted.
    EXPECT_EQ(ValueConvert::IndexOfBytes(data, 2, 5, pattern), 3);
    EXPECT_EQ(CommonUtil::IndexOfBytes(data, 0, 3, pattern), 1);
    EXPECT_EQ(CommonUtil::IndexOfBytes(data, 2, 4, pattern), -1);  // would run past the end
    EXPECT_EQ(CommonUtil::IndexOfBytes(data, 0, INT32_MAX, ByteArray({3})), 2);
    EXPECT_THROW(CommonUtil::IndexOfBytes(data, 0, 5, ByteArray({})), System::IndexOutOfRangeException*);

    auto* parts = cv::Array<cv::Array<uint8_t>*>::New(3);
    (*parts)[0] = ByteArray({1});
    (*parts)[1] = ByteArray({});
    (*parts)[2] = ByteArray({2, 3});
    // An empty part adds nothing, while a null part raises; callers cannot use null for "no
    // bytes".
    EXPECT_EQ(Hex(CommonUtil::ConcatBytes(parts)), "010203");
    (*parts)[1] = nullptr;
    EXPECT_THROW(CommonUtil::ConcatBytes(parts), System::NullReferenceException*);

    struct Round
    {
        double value, expected;
    };
    // Positive halves go up: 2.25 gives 2.3. Negative values do not mirror this: -1.25 and even
    // -1.26 give -1.2, while -1.31 gives -1.3.
    for (const Round r : {Round{2.25, 2.3}, Round{-1.25, -1.2}, Round{-1.26, -1.2}, Round{-1.31, -1.3}, Round{0.05, 0.1}})
        EXPECT_DOUBLE_EQ(CommonUtil::RoundHalf(1, r.value), r.expected) << r.value;
    EXPECT_EQ(CommonUtil::RoundToInt(2.5), 3);
    EXPECT_EQ(CommonUtil::RoundToInt(-2.5), -2);
    // As with the ceiling and floor conversions, a double out of range saturates and a decimal
    // raises.
    EXPECT_EQ(CommonUtil::RoundToInt(1e12), INT32_MAX);
    EXPECT_EQ(CommonUtil::RoundToInt(System::Decimal::Parse(cv::Str("7.5"))), 8);
    EXPECT_THROW(CommonUtil::RoundToInt(System::Decimal::Parse(cv::Str("3000000000"))), System::OverflowException*);
    EXPECT_EQ(CommonUtil::RoundDecimal(System::Decimal::Parse(cv::Str("2.25")), 1).ToString(), "2.3");
}

TEST_F(ValueConversionTest, GuardedAndClampedArithmetic)
{
    // Static, so the captureless lambdas can reach it. It is set apart from the declaration
    // because a static's initializer would run just once. The wider signed type leaves -1 free to
    // mean "setter not called", a value neither unsigned setter can store.
    static int64_t lastSet;
    lastSet = -1;
    auto* set16 = CommonUtil::Setter16::FromLambda([](uint16_t v) { lastSet = v; });
    auto* set32 = CommonUtil::Setter32::FromLambda([](uint32_t v) { lastSet = v; });
    uint16_t applied16 = 9;
    // 65535 + 1 does not fit 16 bits: the call returns false, the setter is not run, and the
    // applied amount is overwritten with 0 instead of keeping its old 9.
    EXPECT_FALSE(CommonUtil::TryAdd(uint16_t{65535}, uint16_t{1}, set16, applied16));
    EXPECT_EQ(applied16, 0);
    EXPECT_EQ(lastSet, -1);
    // On success the setter receives the sum, 65535, while the last argument reports the amount
    // added, 1.
    EXPECT_TRUE(CommonUtil::TryAdd(uint16_t{65534}, uint16_t{1}, set16, applied16));
    EXPECT_EQ(applied16, 1);
    EXPECT_EQ(lastSet, 65535);
    uint32_t applied32 = 9;
    EXPECT_FALSE(CommonUtil::TryAdd(4294967295u, 1u, set32, applied32));
    EXPECT_EQ(applied32, 0u);
    // 3 - 5 would fall below zero, so it is refused. The applied amount may be left out, as here;
    // when given, it is the amount taken away, 3 in the next call, and not the remainder 2.
    EXPECT_FALSE(CommonUtil::TrySubtract(3u, 5u, set32));
    EXPECT_TRUE(CommonUtil::TrySubtract(5u, 3u, set32, applied32));
    EXPECT_EQ(lastSet, 2);
    EXPECT_EQ(applied32, 3u);

    using System::Decimal;
    EXPECT_EQ(CommonUtil::AddClamped(Decimal(-5), Decimal(1)), Decimal::get_MaxValue());
    // The third argument is an upper limit: 7 + 5 = 12 is cut to 10.
    EXPECT_EQ(CommonUtil::AddClamped(Decimal(7), Decimal(5), Decimal(10)), Decimal(10));
    EXPECT_EQ(CommonUtil::AddClamped(Decimal(-1), Decimal(0)), Decimal(-1));
    // The clamp does not cover an overflow of the decimal addition itself, which still raises.
    EXPECT_THROW(CommonUtil::AddClamped(Decimal::get_MaxValue(), Decimal(1)), System::OverflowException*);
    // The lower limit is 0 unless given: 3 - 5 = -2 becomes 0, and with a limit of 2 the
    // difference 5 - 4 = 1 becomes 2.
    EXPECT_EQ(CommonUtil::SubtractClamped(Decimal(3), Decimal(5)), Decimal(0));
    EXPECT_EQ(CommonUtil::SubtractClamped(Decimal(5), Decimal(4), Decimal(2)), Decimal(2));
}

TEST_F(ValueConversionTest, TypedPayload)
{
    using Game::TypedPayload;
    // Even without JSON a "pair" row gets its pair object, with zero in it, so code that checks
    // the kind first can use the pointer. The field of the other kind stays null.
    TypedPayload* pair = TypedPayload::FromRow(cv::Str("pair"), nullptr);
    EXPECT_EQ(pair->kind, 2);
    ASSERT_NE(pair->pairValueA, nullptr);
    EXPECT_EQ(pair->listValue, nullptr);
    EXPECT_FALSE(pair->HasValue());  // first is 0
    // HasValue looks at the current contents on each call, so changing the pair after parsing
    // changes the answer.
    pair->pairValueA->first = 4;
    EXPECT_TRUE(pair->HasValue());

    TypedPayload* list = TypedPayload::FromRow(cv::Str("list"), cv::Str(R"([{"value":3},{"value":5}])"));
    ASSERT_EQ(list->listValue->get_Count(), 2);
    EXPECT_EQ(list->listValue->get_Item(1)->value, 5);
    EXPECT_TRUE(list->HasValue());
    // Clearing empties the list but keeps the list object, so the pointer remains usable.
    list->ClearValue();
    EXPECT_EQ(list->listValue->get_Count(), 0);
    EXPECT_FALSE(list->HasValue());

    // "pair2" fills a field of its own, pairValueB, and leaves pairValueA null: a reader has to
    // pick the field by kind.
    TypedPayload* second = TypedPayload::FromRow(cv::Str("pair2"), cv::Str(R"({"first":9,"second":1})"));
    EXPECT_EQ(second->pairValueB->second, 1);
    EXPECT_EQ(second->pairValueA, nullptr);
    EXPECT_TRUE(second->HasValue());

    // Type names are matched with case, so "List" is as unknown as "other". Unknown names give
    // kind 0 and no value, without an exception.
    for (const char* text : {"", "List", "other"})
    {
        TypedPayload* none = TypedPayload::FromRow(cv::Str(text), cv::Str("{}"));
        EXPECT_EQ(none->kind, 0) << text;
        EXPECT_FALSE(none->HasValue()) << text;
    }
    EXPECT_EQ(TypedPayload::KindOf(nullptr), 0);
    // Malformed JSON for a known type raises; it is not treated like the missing JSON above.
    EXPECT_THROW(TypedPayload::FromRow(cv::Str("pair"), cv::Str("{")), Game::JsonException*);
}

TEST_F(ValueConversionTest, ValuePairsAreDistinctObjects)
{
    using Pair = Game::ValuePair<int32_t, cv::Str>;
    auto* list = cv::New<cv::List<Pair*>>();
    Pair* a = cv::New<Pair>(1, cv::Str("x"));
    Pair* b = cv::New<Pair>(1, cv::Str("x"));
    Pair* placeholder = cv::New<Pair>(4, nullptr);
    list->Add(a);
    list->Add(b);
    list->Add(placeholder);
    EXPECT_TRUE(placeholder->second.IsNull());
    // Pairs compare by identity, unlike the two-field record, so a new pair with the same contents
    // is not found.
    EXPECT_EQ(list->IndexOf(cv::New<Pair>(1, cv::Str("x"))), -1);
    // The earlier entry a holds the same values as b. Comparison by value would remove a instead,
    // which the check of item 0 below would catch.
    EXPECT_TRUE(list->Remove(b));
    ASSERT_EQ(list->get_Count(), 2);
    EXPECT_EQ(list->get_Item(0), a);
    EXPECT_EQ(list->get_Item(1), placeholder);
}
}  // namespace

namespace
{
TEST_F(ValueConversionTest, DirectoriesAreTheProgramsFolderUnlessSet)
{
    const std::string base = GameTests::Utf8(CommonUtil::GetBaseDirectory());
    ASSERT_FALSE(base.empty());
    // Callers may append a file name directly, as the next check does with the running program's
    // own name.
    EXPECT_EQ(base.back(), '/');
    EXPECT_EQ(access((base + program_invocation_short_name).c_str(), X_OK), 0) << base;
    EXPECT_EQ(CommonUtil::GetBinDirectory(), CommonUtil::GetBaseDirectory());
    CommonUtil::SetBinDirectory(cv::Str("/plugins/"));
    EXPECT_EQ(CommonUtil::GetBinDirectory(), "/plugins/");
    // Null brings back the default. The setting is static and outlives the test, so leaving
    // "/plugins/" in place would affect whatever runs next in this process.
    CommonUtil::SetBinDirectory(nullptr);
    EXPECT_EQ(GameTests::Utf8(CommonUtil::GetBinDirectory()), base);
}
}  // namespace
