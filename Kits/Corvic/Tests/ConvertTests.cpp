// The invariant-culture conversions: System.Convert over boxed values, text forms, parsing,
// String.Format with its reported failures, and version-4 identifiers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Guid.h"
#include "Kits/Corvic/Tests/CommaLocale.h"
#include "Kits/Corvic/Tests/CorvicTestClasses.h"

namespace
{
using System::Convert;

class ConvertTest : public ::testing::Test
{
protected:
    void SetUp() override { Tests::EnsureRuntime(); }
};

// The malloc buffer belongs to this function and is freed once copied. A null buffer becomes
// "<null>", so that it cannot pass for empty text in a comparison.
std::string Utf8(cv::Str s)
{
    char* utf8 = cv::StringToUTF8Malloc(s.Get());
    std::string text = utf8 != nullptr ? utf8 : "<null>";
    std::free(utf8);
    return text;
}

System::Object* Text(const char* utf8) { return cv::NewStringUTF8(utf8); }

TEST_F(ConvertTest, ToInt32OfEachKind)
{
    struct Case
    {
        const char* what;
        System::Object* value;
        int32_t expected;
    };
    // Halves go to the even neighbour: 2.5 gives 2 but 3.5 gives 4, and the decimal -1.5 gives -2.
    // A null reference converts to 0, and blanks around a number's text are skipped.
    const Case cases[] = {
        {"null", nullptr, 0},
        {"true", cv::BoxValue(true), 1},
        {"2.5", cv::BoxValue(2.5), 2},
        {"3.5", cv::BoxValue(3.5), 4},
        {"-2.5f", cv::BoxValue(-2.5f), -2},
        {"int64 -7", cv::BoxValue(int64_t{-7}), -7},
        {"byte 200", cv::BoxValue(uint8_t{200}), 200},
        {"char a", cv::BoxValue(u'a'), 97},
        {"text", Text("  -42 "), -42},
        {"decimal", cv::BoxValue(System::Decimal::Parse(cv::Str("-1.5"))), -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convert::ToInt32(c.value), c.expected) << c.what;

    struct Failure
    {
        const char* what;
        System::Object* value;
        const cv::Class* exception;
    };
    // A number out of range raises OverflowException, even as text: 2147483648 is one above
    // INT32_MAX. NaN counts as out of range too. Text that is no integer raises FormatException,
    // so "3.5" is refused although the boxed double 3.5 converts. A kind with no integer form
    // raises InvalidCastException.
    const Failure failures[] = {
        {"3000000000", cv::BoxValue(int64_t{3000000000}), System::OverflowException::StaticClass()},
        {"text beyond", Text("2147483648"), System::OverflowException::StaticClass()},
        {"NaN", cv::BoxValue(std::numeric_limits<double>::quiet_NaN()), System::OverflowException::StaticClass()},
        {"1e10", cv::BoxValue(1e10), System::OverflowException::StaticClass()},
        {"text 3.5", Text("3.5"), System::FormatException::StaticClass()},
        {"empty text", Text(""), System::FormatException::StaticClass()},
        {"date", cv::BoxValue(System::DateTime(2024, 1, 1)), System::InvalidCastException::StaticClass()},
        {"object", cv::NewObject(cv::corlib::Object()), System::InvalidCastException::StaticClass()},
    };
    for (const Failure& f : failures)
    {
        try
        {
            Convert::ToInt32(f.value);
            ADD_FAILURE() << f.what << " converted";
        }
        catch (System::Exception* e)
        {
            // The exact class is compared, so a derived exception fails here, whereas EXPECT_THROW
            // would accept it.
            EXPECT_EQ(e->GetClass(), f.exception) << f.what << ": " << Utf8(e->get_Message());
        }
    }
}

TEST_F(ConvertTest, OtherTargets)
{
    EXPECT_EQ(Convert::ToUInt64(Text("18446744073709551615")), UINT64_MAX);
    EXPECT_THROW(Convert::ToUInt32(cv::BoxValue(-1)), System::OverflowException*);
    EXPECT_THROW(Convert::ToByte(cv::BoxValue(256)), System::OverflowException*);
    // -32768.4 lies below the int16 range but rounds to its lowest value, so it converts.
    EXPECT_EQ(Convert::ToInt16(cv::BoxValue(-32768.4)), -32768);
    // Group commas and an exponent are both read: 1234.5 times 10 is 12345.
    EXPECT_EQ(Convert::ToDouble(Text("1,234.5e1")), 12345.0);
    EXPECT_EQ(Convert::ToDouble(cv::BoxValue(true)), 1.0);
    EXPECT_THROW(Convert::ToDouble(cv::BoxValue(u'a')), System::InvalidCastException*);
    EXPECT_THROW(Convert::ToDouble(Text("1e400")), System::OverflowException*);
    EXPECT_EQ(Convert::ToSingle(cv::BoxValue(0.8)), 0.8f);
    EXPECT_TRUE(Convert::ToBoolean(Text("  tRUE ")));
    EXPECT_FALSE(Convert::ToBoolean(Text("false")));
    EXPECT_TRUE(Convert::ToBoolean(cv::BoxValue(2)));
    EXPECT_THROW(Convert::ToBoolean(Text("yes")), System::FormatException*);
    // The decimal is the short 0.1, not the longer binary value that the double really holds.
    EXPECT_EQ(Convert::ToDecimal(cv::BoxValue(0.1)), System::Decimal::Parse(cv::Str("0.1")));
    EXPECT_EQ(Convert::ToDateTime(Text("2024-03-31 01:30:15")), System::DateTime(2024, 3, 31, 1, 30, 15));
    EXPECT_EQ(Convert::ToDateTime(Text("12/25/2023")), System::DateTime(2023, 12, 25));
    EXPECT_THROW(Convert::ToDateTime(Text("2023-02-30")), System::FormatException*);
    EXPECT_THROW(Convert::ToDateTime(cv::BoxValue(5)), System::InvalidCastException*);
}

TEST_F(ConvertTest, TextForms)
{
    struct Case
    {
        System::Object* value;
        const char* text;
    };
    // The double 0.1 + 0.2 is stored as about 0.30000000000000004 and must still come out as 0.3.
    // Exponents carry a sign and at least two digits, and a TimeSpan puts whole days before a dot.
    const Case cases[] = {
        {nullptr, ""},
        {cv::BoxValue(true), "True"},
        {cv::BoxValue(-12), "-12"},
        {cv::BoxValue(UINT64_MAX), "18446744073709551615"},
        {cv::BoxValue(0.8f), "0.8"},
        {cv::BoxValue(1.0f / 3.0f), "0.3333333"},
        {cv::BoxValue(0.1 + 0.2), "0.3"},
        {cv::BoxValue(1e20), "1E+20"},
        {cv::BoxValue(0.00001), "1E-05"},
        {cv::BoxValue(-std::numeric_limits<double>::infinity()), "-Infinity"},
        {cv::BoxValue(System::DateTime(2024, 3, 5, 7, 8, 9)), "03/05/2024 07:08:09"},
        {cv::BoxValue(System::TimeSpan(System::TimeSpan::TicksPerDay + 5 * System::TimeSpan::TicksPerSecond)),
         "1.00:00:05"},
        {Text("as is"), "as is"},
        {cv::NewObject(cv::corlib::Object()), "System.Object"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(cv::ToText(c.value)), c.text);
}

TEST_F(ConvertTest, StringFormat)
{
    struct Case
    {
        const char* format;
        const char* expected;
    };
    System::Object* args[] = {cv::BoxValue(1234567), Text("ab"), cv::BoxValue(-2.345), cv::BoxValue(255)};
    // Doubled braces stand for one literal brace, so "{{{1}}}" is a brace, the argument and a
    // brace. A width of 4 pads "ab" on the left, -4 on the right. The number after X or D is the
    // least digit count: 255 gives 00ff with x4 and 00255 with D5.
    const Case cases[] = {
        {"{0} and {1}", "1234567 and ab"},
        {"{{{1}}}", "{ab}"},
        {"[{1,4}][{1,-4}]", "[  ab][ab  ]"},
        {"{0:N0}", "1,234,567"},
        {"{2:F2}|{2:N1}", "-2.35|-2.3"},
        {"{3:X}{3:x4}{3:D5}", "FF00ff00255"},
        {"{0:G}", "1234567"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(cv::StringFormatObjects(cv::Str(c.format), args, 4)), c.expected) << c.format;

    // Static so that the reporter lambda can reach it without a capture; the clear lets a repeated
    // run in one process start from nothing.
    static std::vector<std::string> reports;
    reports.clear();
    cv::SetFormatErrorReporter([](const char* message) { reports.push_back(message); });
    // In turn: index 4 with four arguments, an unclosed item, a lone brace, no index, a number
    // format on text, an unknown format letter. The call returns the format string unchanged and
    // reports once instead of throwing.
    const char* bad[] = {"{4}", "{0", "x}", "{}", "{1:D}", "{0:Q}"};
    for (const char* format : bad)
        EXPECT_EQ(Utf8(cv::StringFormatObjects(cv::Str(format), args, 4)), format);
    // Taken off before the ASSERT below, which leaves the test at once when it fails and would
    // otherwise leave the reporter set for later tests.
    cv::SetFormatErrorReporter(nullptr);
    ASSERT_EQ(reports.size(), std::size(bad));
    EXPECT_EQ(reports[0], "String.Format: an index beyond the arguments in \"{4}\"");
    EXPECT_EQ(Utf8(cv::StringFormat(cv::Str("{0}-{1}"), cv::BoxValue(1), Text("x"))), "1-x");
}

// A locale set after start-up with a decimal comma: numbers are still written and read with '.'
// (the conversions switch the thread to the C locale), never with ',' or garbled digits.
TEST_F(ConvertTest, NumbersIgnoreALaterDecimalCommaLocale)
{
    // Made after SetUp, so the locale changes under a runtime that is already up. The destructor
    // restores it on the skip path as well.
    CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma could be made";
    System::Object* args[] = {cv::BoxValue(1.5f), cv::BoxValue(-2.345), cv::BoxValue(1e20)};
    EXPECT_EQ(Utf8(cv::StringFormatObjects(cv::Str("{0:F2} {1:F1} {1:N2} {0:G3} {2}"), args, 3)), "1.50 -2.3 -2.35 1.5 1E+20");
    EXPECT_EQ(Utf8(cv::ToText(cv::BoxValue(0.8f))), "0.8");
    EXPECT_EQ(Utf8(cv::Format(CV_LIT(u"{0}"), 2.5)), "2.5");
    EXPECT_EQ(Utf8(System::Decimal(1.25).ToString()), "1.25");
    EXPECT_EQ(System::Decimal::ToDouble(System::Decimal(1.25)), 1.25);
    double parsed = 0.0;
    bool overflow = false;
    const std::u16string text = u"2.5";
    // A reader that followed the locale would stop at the '.' and give 2 for this text.
    EXPECT_TRUE(cv::ParseDouble(text.data(), static_cast<int32_t>(text.size()), parsed, overflow));
    EXPECT_EQ(parsed, 2.5);
}

TEST_F(ConvertTest, RandomIdentifiers)
{
    const System::Guid a = System::Guid::NewGuid();
    const System::Guid b = System::Guid::NewGuid();
    EXPECT_FALSE(a == b);
    uint8_t bytes[16];
    a.CopyBytes(bytes);
    // The first three fields are stored low byte first, so the version digit, which leads the
    // third field in the text, sits in byte 7 and not in byte 6.
    EXPECT_EQ(bytes[7] >> 4, 4) << "version 4 in the high nibble of byte 7";
    EXPECT_EQ(bytes[8] >> 6, 2) << "variant 10 in byte 8";
    EXPECT_TRUE(System::Guid::FromBytes(bytes) == a);
    const std::string text = Utf8(a.ToString());
    ASSERT_EQ(text.size(), 36u);
    EXPECT_EQ(text[14], '4');
    EXPECT_EQ(text[8], '-');
    cv::Array<uint8_t>* array = a.ToByteArray();
    EXPECT_EQ(std::memcmp(array->Elements(), bytes, 16), 0);

    // Shows the byte order: 33 22 11 00 is written 00112233, 55 44 becomes 4455 and 77 66 becomes
    // 6677, while the last eight bytes keep their order.
    const uint8_t fixed[16] = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    EXPECT_EQ(Utf8(System::Guid::FromBytes(fixed).ToString()), "00112233-4455-6677-8899-aabbccddeeff");
}
}  // namespace
