// The core library's decimal: exact arithmetic with its scales, rounding half to even where 96
// bits run out, overflow, text forms and conversions to and from floating numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Tests/CorvicTestClasses.h"

namespace
{
using System::Decimal;

// Fixture that brings the runtime up before each test, since the helpers below create runtime
// strings for parsing and printing decimals.
class DecimalTest : public ::testing::Test
{
protected:
    void SetUp() override { Tests::EnsureRuntime(); }
};

// Copies the malloc'ed UTF-8 buffer into a std::string before freeing it. Tests compare this text
// where the scale matters, because decimal equality ignores trailing zeros.
std::string Text(const Decimal& d)
{
    char* utf8 = cv::StringToUTF8Malloc(d.ToString().Get());
    std::string text = utf8;
    std::free(utf8);
    return text;
}

// Keeps the scale as written, so D("1.50") has two decimal places. Malformed text raises
// FormatException and a value beyond 96 bits raises OverflowException.
Decimal D(const char* text) { return Decimal::Parse(cv::Str(text)); }

// Sums and differences take the larger scale of the operands, and products add the scales: 1.5 *
// 2.0 has 1 + 1 places, hence 3.00. Quotients start from the difference of the scales, so 4.00 / 2
// is 2.00, and gain places until exact or out of room, as 1 / 4 does with 0.25. At the 28-place
// limit a tie goes to the even digit: half of 3 units in the last place is 1.5 and becomes 2,
// while half of 1 unit becomes 0.
TEST_F(DecimalTest, ArithmeticKeepsScales)
{
    struct Case
    {
        const char* a;
        char op;
        const char* b;
        const char* result;
    };
    const Case cases[] = {
        {"1.50", '+', "2.5", "4.00"},
        {"0.1", '+', "0.2", "0.3"},
        {"1", '-', "1.000", "0.000"},
        {"-2.5", '-', "0.5", "-3.0"},
        {"1.5", '*', "2.0", "3.00"},
        {"-0.001", '*', "1000", "-1.000"},
        {"1", '/', "4", "0.25"},
        {"4.00", '/', "2", "2.00"},
        {"10", '/', "0.5", "20"},
        {"1", '/', "3", "0.3333333333333333333333333333"},
        {"2", '/', "3", "0.6666666666666666666666666667"},
        {"79228162514264337593543950335", '-', "0.5", "79228162514264337593543950334"},  // 34.5 to even
        {"79228162514264337593543950334", '+', "0.5", "79228162514264337593543950334"},
        {"0.0000000000000000000000000001", '*', "0.5", "0.0000000000000000000000000000"},
        {"0.0000000000000000000000000003", '*', "0.5", "0.0000000000000000000000000002"},
    };
    for (const Case& c : cases)
    {
        const Decimal a = D(c.a), b = D(c.b);
        // Any operator other than +, - and * falls through to division.
        const Decimal r = c.op == '+' ? a + b : c.op == '-' ? a - b : c.op == '*' ? a * b : a / b;
        EXPECT_EQ(Text(r), c.result) << c.a << ' ' << c.op << ' ' << c.b;
    }
}

TEST_F(DecimalTest, OverflowAndDivisionByZeroRaise)
{
    const Decimal max = Decimal::get_MaxValue();
    EXPECT_EQ(Text(max), "79228162514264337593543950335");
    EXPECT_THROW(max + Decimal(1), System::OverflowException*);
    EXPECT_THROW(max * Decimal(2), System::OverflowException*);
    EXPECT_THROW(Decimal::get_MinValue() - Decimal(1), System::OverflowException*);
    EXPECT_THROW(Decimal(1) / Decimal(), System::DivideByZeroException*);
    EXPECT_THROW(Decimal(1e30), System::OverflowException*);
    // Braces keep this an expression; with parentheses it could be read as a function declaration.
    EXPECT_THROW(Decimal{std::numeric_limits<double>::quiet_NaN()}, System::OverflowException*);
    EXPECT_THROW(D("79228162514264337593543950336"), System::OverflowException*);
    EXPECT_THROW(Decimal::ToInt32(D("2147483648")), System::OverflowException*);
    // The fraction is dropped before the range check, so -2147483648.9 still fits as INT32_MIN.
    EXPECT_EQ(Decimal::ToInt32(D("-2147483648.9")), INT32_MIN);
}

// Scales have to be aligned before comparing: 1.09 and 1.1 are held as 109 and 11, which would
// order them the wrong way round. For negatives the order flips, and a zero equals any other zero
// whatever its sign or scale.
TEST_F(DecimalTest, ComparesValuesNotRepresentations)
{
    EXPECT_EQ(D("1.0"), D("1.00"));
    EXPECT_EQ(D("0"), -D("0.000"));
    EXPECT_LT(D("-0.0001"), D("0"));
    EXPECT_LT(D("1.09"), D("1.1"));
    EXPECT_GT(D("-1.09"), D("-1.1"));
    EXPECT_LT(Decimal::get_MinValue(), Decimal::get_MaxValue());
}

// Negative values tell the four operations apart: -2.5 truncates to -2, floors to -3, and rounds
// to -2 because 2 is even. Results that reach zero print as 0 without a minus sign, as -0.4 shows.
TEST_F(DecimalTest, RoundingOperations)
{
    struct Case
    {
        const char* value;
        const char* truncated;
        const char* floor;
        const char* ceiling;
        const char* rounded;  // half to even, 0 places
    };
    const Case cases[] = {
        {"2.5", "2", "2", "3", "2"},     {"3.5", "3", "3", "4", "4"},   {"-2.5", "-2", "-3", "-2", "-2"},
        {"-2.1", "-2", "-3", "-2", "-2"}, {"2.51", "2", "2", "3", "3"}, {"7", "7", "7", "7", "7"},
        {"-0.4", "0", "-1", "0", "0"},
    };
    for (const Case& c : cases)
    {
        const Decimal v = D(c.value);
        EXPECT_EQ(Text(Decimal::Truncate(v)), c.truncated) << c.value;
        EXPECT_EQ(Text(Decimal::Floor(v)), c.floor) << c.value;
        EXPECT_EQ(Text(Decimal::Ceiling(v)), c.ceiling) << c.value;
        EXPECT_EQ(Text(Decimal::Round(v)), c.rounded) << c.value;
    }
    // Both values are exact ties in decimal, which a double could not hold: 1.005 goes to the even
    // 1.00 and 1.015 to the even 1.02.
    EXPECT_EQ(Text(Decimal::Round(D("1.005"), 2)), "1.00");
    EXPECT_EQ(Text(Decimal::Round(D("1.015"), 2)), "1.02");
}

// Parsing trims spaces, accepts a sign, group commas and a missing leading zero, and keeps
// trailing zeros. It refuses exponents and a leading comma. Digits past the 28th place are rounded
// half to even, so a 29th digit of 5 after zeros yields zero.
TEST_F(DecimalTest, TextsAndFloatingConversions)
{
    struct Case
    {
        const char* text;
        const char* form;  // null: malformed
    };
    const Case cases[] = {
        {"  -12.340 ", "-12.340"}, {"+7", "7"}, {"1,234.5", "1234.5"}, {".5", "0.5"}, {"0005", "5"},
        {"0.00000000000000000000000000004", "0.0000000000000000000000000000"},
        {"0.00000000000000000000000000005", "0.0000000000000000000000000000"},
        {"0.00000000000000000000000000015", "0.0000000000000000000000000002"},
        {"", nullptr}, {"-", nullptr}, {"1.2.3", nullptr}, {"1e5", nullptr}, {"12a", nullptr}, {",1", nullptr},
    };
    for (const Case& c : cases)
    {
        // Widens char by char to UTF-16 units, which is correct only while the cases stay ASCII.
        const std::u16string units(c.text, c.text + std::strlen(c.text));
        Decimal d;
        bool overflow;
        const bool ok = Decimal::TryParse(units.data(), static_cast<int32_t>(units.size()), d, overflow);
        EXPECT_EQ(ok, c.form != nullptr) << c.text;
        // A null form must not reach the text comparison, so a wrongly accepted input is reported
        // by the check above alone.
        if (ok && c.form != nullptr)
        {
            EXPECT_EQ(Text(d), c.form) << c.text;
        }
    }
    EXPECT_THROW(D("x"), System::FormatException*);

    EXPECT_EQ(Text(Decimal(0.1)), "0.1");
    EXPECT_EQ(Text(Decimal(2.5)), "2.5");
    EXPECT_EQ(Text(Decimal(1.0)), "1");
    // The float needs its own, shorter rounding: 0.8f widened to double is about
    // 0.800000011920929, and the 15 significant digits kept for doubles would expose that tail.
    EXPECT_EQ(Text(Decimal(0.8f)), "0.8");
    EXPECT_EQ(Text(Decimal(1e20)), "100000000000000000000");
    EXPECT_EQ(Text(Decimal(-123.456789012345678)), "-123.456789012346");
    EXPECT_EQ(Decimal::ToDouble(D("0.1")), 0.1);
    EXPECT_EQ(Decimal::ToDouble(D("-79228162514264337593543950335")), -7.922816251426434e28);
    EXPECT_EQ(Decimal::ToSingle(D("0.8")), 0.8f);
}

// The box is passed on as a plain Object, so the conversions have to recognise the decimal from
// its class; the text shows that the scale survives boxing.
TEST_F(DecimalTest, BoxesAndReadsThroughConvert)
{
    System::Object* box = cv::BoxValue(D("12.5"));
    EXPECT_EQ(box->GetClass(), Decimal::StaticClass());
    EXPECT_EQ(System::Convert::ToInt32(box), 12);  // half to even
    EXPECT_EQ(System::Convert::ToDouble(box), 12.5);
    EXPECT_EQ(cv::ToText(box), "12.5");
}
}  // namespace
