/*
 * Checks how JSON text becomes values through JsonReadTransfer and how values become text through
 * JsonWriteTransfer. Both take a variable and a member name in Transfer, and most cases go through
 * small helpers that move a single member called "v". The expected values pin down the lenient
 * conversions, the refusal of broken or too deeply nested text, the lookup of members by name and
 * the printed number forms. The nesting and lookup tests keep one reader across many calls,
 * because there the reader's position between calls is what matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Serialize/Json/JsonDocument.h"
#include "Runtime/Serialize/Json/JsonTransfer.h"

namespace
{
// Returns the message of a failed parse, or an empty string when it succeeds. The parser takes a
// mutable buffer, so it gets a copy and not the literal; a reader that comes back is destroyed
// here.
std::string ParseError(const char* text)
{
    std::string copy(text);
    core::string error;
    JsonReadTransfer* reader = ParseJsonForRead(copy.data(), error, kNoTransferOptions);
    if (reader != nullptr)
        DestroyJsonReader(reader);
    return std::string(error.c_str());
}

// The initial value tells an absent member from one that cannot be converted: with 7, {"w":1}
// leaves 7 while {"v":null} gives 0.
template <class T>
T ReadMember(const char* json, T initial, TransferMetaFlags flags = kNoTransferFlags)
{
    JsonReadTransfer reader(json, kNoTransferOptions);
    T value = initial;
    reader.Transfer(value, "v", flags);
    return value;
}

// Gives the whole document, braces included, so the expected texts also cover the member name and
// the punctuation.
template <class T>
std::string WriteMember(T value, TransferMetaFlags flags = kNoTransferFlags, bool pretty = false)
{
    JsonWriteTransfer writer;
    writer.Transfer(value, "v", flags);
    core::string out;
    writer.OutputToString(out, pretty);
    return std::string(out.c_str());
}
}  // namespace

TEST(JsonTransfer, ParseErrorsGiveTheCodesMessage)
{
    EXPECT_EQ(ParseError("{\"a\":1"), "JSON parse error: Missing a comma or '}' after an object member.");
    EXPECT_EQ(ParseError("{\"a\":\"x"), "JSON parse error: Missing a closing quotation mark in string.");
    // This is valid JSON; it is refused only because the root is an array.
    EXPECT_EQ(ParseError("[1,2]"), "JSON must represent an object type.");
    EXPECT_EQ(ParseError("{} x"), "JSON parse error: The document root must not follow by other values.");
    EXPECT_EQ(ParseError("  "), "JSON parse error: The document is empty.");
    EXPECT_EQ(ParseError("\xEF\xBB\xBF{}"), "JSON parse error: Invalid value.");
    EXPECT_EQ(ParseError("{}"), "");
    // No message belongs to code 18, so the fallback text is expected.
    EXPECT_EQ(JsonParseErrorMessage(18), std::string("Unknown error."));
    JsonReadTransfer bom("\xEF\xBB\xBF{}", kNoTransferOptions);
    // The constructor reports failure through its code, and 3 is the one behind "Invalid value."
    // above.
    EXPECT_EQ(bom.GetParseErrorCode(), 3);
}

TEST(JsonTransfer, DeepNestingIsRefusedWithoutRecursion)
{
    // A parser that recursed once per bracket would need a million frames here and run out of
    // stack.
    std::string deep(1000000, '[');
    EXPECT_EQ(ParseError(deep.c_str()), "JSON parse error: Terminate parsing due to Handler error.");
    // Every bracket is closed this time, so depth is the only reason left to refuse the text.
    std::string closed = std::string(1000, '[') + std::string(1000, ']');
    JsonReadTransfer reader(closed.c_str(), kNoTransferOptions);
    EXPECT_EQ(reader.GetParseErrorCode(), 16);
    std::string allowed = "{\"v\":" + std::string(100, '[') + std::string(100, ']') + "}";
    JsonReadTransfer fine(allowed.c_str(), kNoTransferOptions);
    EXPECT_EQ(fine.GetParseErrorCode(), 0);
}

// The deepest tree the parser accepts can be walked to its bottom and back, through members and
// through array elements, and the walk comes back to the root's other members.
TEST(JsonTransfer, TheDeepestAcceptedTreeIsWalkedToTheBottomAndBack)
{
    // The loops add kLevels - 1 wrappers and the innermost object is one more. With a limit of 5,
    // kLevels is 4: three wrappers, the inner object and the root make exactly 5 levels.
    constexpr int kLevels = kMaxJsonNestingDepth - 1;  // below the root object
    for (const bool viaArrays : {false, true})
    {
        std::string text = "{\"d\":";
        for (int i = 1; i < kLevels; ++i)
            text += viaArrays ? "[" : "{\"d\":";
        text += "{\"v\":7}";
        for (int i = 1; i < kLevels; ++i)
            text += viaArrays ? "]" : "}";
        text += ",\"b\":3}";
        JsonReadTransfer reader(text.c_str(), kNoTransferOptions);
        ASSERT_EQ(reader.GetParseErrorCode(), 0) << viaArrays;
        // This enters the value of the root's "d"; the loop then descends the remaining kLevels -
        // 1 steps to the object that holds "v".
        ASSERT_TRUE(reader.BeginField("d", "", kNoTransferFlags));
        for (int i = 1; i < kLevels; ++i)
        {
            if (viaArrays)
            {
                ASSERT_EQ(reader.BeginArrayElements(), 1);
                reader.EnterElement(0);
            }
            else
                ASSERT_TRUE(reader.BeginField("d", "", kNoTransferFlags));
        }
        int32_t value = 0;
        reader.Transfer(value, "v");
        EXPECT_EQ(value, 7) << viaArrays;
        // Each step down is undone by its counterpart, LeaveElement for EnterElement and EndField
        // for BeginField, with one last EndField for the root's "d".
        for (int i = 1; i < kLevels; ++i)
        {
            if (viaArrays)
                reader.LeaveElement();
            else
                reader.EndField();
        }
        reader.EndField();
        // "b" exists only in the root object, so reading 3 shows that the walk ended there and not
        // some level below.
        int32_t sibling = 0;
        reader.Transfer(sibling, "b");
        EXPECT_EQ(sibling, 3) << viaArrays;
    }
}

TEST(JsonTransfer, ScalarConversionsAreLenient)
{
    // A positive fraction is cut to 2, yet the negative one below gives 0 and not -2.
    EXPECT_EQ(ReadMember<int32_t>("{\"v\":2.9}", 7), 2);
    EXPECT_EQ(ReadMember<int32_t>("{\"v\":-2.5}", 7), 0);
    // The value wraps modulo 2^32: 3000000000 - 4294967296 = -1294967296.
    EXPECT_EQ(ReadMember<int32_t>("{\"v\":3000000000}", 7), static_cast<int32_t>(3000000000u));
    // Digits are taken up to the first other character; the 64-bit reads further down refuse such
    // a string as a whole.
    EXPECT_EQ(ReadMember<int32_t>("{\"v\":\"12abc\"}", 7), 12);
    EXPECT_EQ(ReadMember<int32_t>("{\"v\":true}", 7), 0);
    EXPECT_EQ(ReadMember<int32_t>("{\"v\":null}", 7), 0);
    EXPECT_EQ(ReadMember<int32_t>("{\"w\":1}", 7), 7);
    EXPECT_EQ(ReadMember<uint8_t>("{\"v\":true}", 5, kTreatIntegerValueAsBoolean), 1);
    // Without the flag a boolean does not count as a number, so the same input gives 0.
    EXPECT_EQ(ReadMember<uint8_t>("{\"v\":true}", 5), 0);
    // Only the low byte is kept: 300 - 256 = 44.
    EXPECT_EQ(ReadMember<uint8_t>("{\"v\":300}", 5), 44);
    EXPECT_EQ(ReadMember<bool>("{\"v\":\"TRUE\"}", false), true);
    EXPECT_EQ(ReadMember<bool>("{\"v\":2}", false), true);
    // A string read into a double has float precision only, hence the widened 0.1f and not 0.1.
    EXPECT_EQ(ReadMember<double>("{\"v\":\"0.1\"}", 0.0), static_cast<double>(0.1f));
    // In a string the exponent is not understood: reading stops at the e and leaves 1.
    EXPECT_EQ(ReadMember<float>("{\"v\":\"1e3\"}", 0.0f), 1.0f);
    EXPECT_TRUE(std::isnan(ReadMember<float>("{\"v\":NaN}", 0.0f)));
    EXPECT_EQ(ReadMember<float>("{\"v\":-Infinity}", 0.0f), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(ReadMember<int32_t>("{\"v\":1,\"v\":2}", 0), 1);
}

TEST(JsonTransfer, SixtyFourBitValuesKeepFullPrecision)
{
    // This is 2^53 + 1, the first integer a double cannot represent; going through one would give
    // 9007199254740992.
    EXPECT_EQ(ReadMember<int64_t>("{\"v\":9007199254740993}", 0), 9007199254740993LL);
    EXPECT_EQ(ReadMember<uint64_t>("{\"v\":18446744073709551615}", 0), 18446744073709551615ULL);
    EXPECT_EQ(ReadMember<int64_t>("{\"v\":\"-9223372036854775807\"}", 0), -9223372036854775807LL);
    // A number with an exponent is accepted when its value is whole; 1.5 on the next line is not
    // and gives 0, replacing the initial 9.
    EXPECT_EQ(ReadMember<int64_t>("{\"v\":1e3}", 0), 1000);
    EXPECT_EQ(ReadMember<int64_t>("{\"v\":1.5}", 9), 0);
    EXPECT_EQ(ReadMember<int64_t>("{\"v\":\"12x\"}", 9), 0);
    EXPECT_EQ(ReadMember<uint64_t>("{\"v\":-1}", 9), 0u);
    // The hex form: exactly 16 hexadecimal digits, memory order.
    const uint64_t value = 0x0123456789abcdefULL;
    // The lowest byte comes first: 0x0123456789abcdef ends in ef, so the text begins with "ef".
    EXPECT_EQ(WriteMember(value, kTransferHex64), "{\"v\":\"efcdab8967452301\"}");
    EXPECT_EQ(ReadMember<uint64_t>("{\"v\":\"efcdab8967452301\"}", 0, kTransferHex64), value);
    EXPECT_EQ(ReadMember<uint64_t>("{\"v\":\"EFCDAB8967452301\"}", 0, kTransferHex64), value);
    // Fourteen digits are too few. The result is 0 and not the initial 5, so a malformed hex
    // string still overwrites the field.
    EXPECT_EQ(ReadMember<uint64_t>("{\"v\":\"efcdab89674523\"}", 5, kTransferHex64), 0u);
    EXPECT_EQ(ReadMember<uint64_t>("{\"v\":\"efcdab896745230g\"}", 5, kTransferHex64), 0u);
    // The minimum is written as a subtraction because 9223372036854775808 does not fit a signed
    // 64-bit literal.
    EXPECT_EQ(WriteMember(int64_t(-9223372036854775807LL - 1)), "{\"v\":-9223372036854775808}");
}

TEST(JsonTransfer, StringsFromEveryKind)
{
    // A fractional number is turned into text with six decimals, while the integer below keeps its
    // plain digits.
    EXPECT_EQ(ReadMember<core::string>("{\"v\":1.5}", core::string("x")), core::string("1.500000"));
    EXPECT_EQ(ReadMember<core::string>("{\"v\":7}", core::string("x")), core::string("7"));
    EXPECT_EQ(ReadMember<core::string>("{\"v\":null}", core::string("x")), core::string(""));
    EXPECT_EQ(ReadMember<core::string>("{\"v\":false}", core::string("x")), core::string("false"));
    // The string ends at the escaped NUL, so the "b" after it is lost.
    EXPECT_EQ(ReadMember<core::string>("{\"v\":\"a\\u0000b\"}", core::string("x")), core::string("a"));
}

TEST(JsonTransfer, StructsAndArrays)
{
    Vector3f v(1, 2, 3);
    {
        JsonReadTransfer reader("{\"v\":{\"x\":9}, \"n\":5, \"o\":{\"x\":4}}", kNoTransferOptions);
        // Only x is present in the object, so y and z keep the 2 and 3 they had.
        reader.Transfer(v, "v");
        EXPECT_TRUE(reader.DidReadLastProperty());
        EXPECT_EQ(v, Vector3f(9, 2, 3));
        // A number where a struct is expected changes nothing in it.
        reader.Transfer(v, "n");
        EXPECT_EQ(v, Vector3f(9, 2, 3));
    }
    LogCapture log;
    dynamic_array<int32_t> values(MemLabel::Serialization);
    values.push_back(1);
    {
        JsonReadTransfer reader("{\"a\":[5,6,7],\"b\":{},\"c\":null}", kNoTransferOptions);
        reader.Transfer(values, "a");
        ASSERT_EQ(values.size(), 3u);
        EXPECT_EQ(values[2], 7);
        // An object in place of an array logs a message and keeps the three elements, whereas the
        // null read afterwards empties the array.
        reader.Transfer(values, "b");
        EXPECT_EQ(values.size(), 3u);
        EXPECT_EQ(log.CountOf("Unexpected node type."), 1u);
        reader.Transfer(values, "c");
        EXPECT_EQ(values.size(), 0u);
    }
    JsonWriteTransfer writer;
    // The null read left the array empty, so the output holds just these two values; v is still
    // (9, 2, 3) from the first block.
    values.push_back(4);
    values.push_back(-5);
    writer.Transfer(values, "a");
    writer.Transfer(v, "v");
    core::string out;
    writer.OutputToString(out, false);
    EXPECT_EQ(std::string(out.c_str()), "{\"a\":[4,-5],\"v\":{\"x\":9.0,\"y\":2.0,\"z\":3.0}}");
}

TEST(JsonTransfer, WriterNumberAndStringForms)
{
    JsonWriteTransfer empty;
    core::string out;
    empty.OutputToString(out, false);
    EXPECT_EQ(std::string(out.c_str()), "{}");
    EXPECT_EQ(WriteMember(int32_t(-5)), "{\"v\":-5}");
    EXPECT_EQ(WriteMember(uint32_t(4294967295u)), "{\"v\":4294967295}");
    EXPECT_EQ(WriteMember(1.5f), "{\"v\":1.5}");
    // The float is widened to a double before printing, so the digits are those of the double
    // nearest to 0.1f.
    EXPECT_EQ(WriteMember(0.1f), "{\"v\":0.10000000149011612}");
    EXPECT_EQ(WriteMember(1e30), "{\"v\":1e30}");
    EXPECT_EQ(WriteMember(100.0), "{\"v\":100.0}");
    // The sign of a negative zero is not written, for doubles or floats.
    EXPECT_EQ(WriteMember(-0.0), "{\"v\":0.0}");
    EXPECT_EQ(WriteMember(-0.0f), "{\"v\":0.0}");
    // NaN and the infinities are written as bare words, which standard JSON does not have but the
    // reader here accepts.
    EXPECT_EQ(WriteMember(std::numeric_limits<float>::quiet_NaN()), "{\"v\":NaN}");
    EXPECT_EQ(WriteMember(-std::numeric_limits<double>::infinity()), "{\"v\":-Infinity}");
    EXPECT_EQ(WriteMember(uint8_t(1), kTreatIntegerValueAsBoolean), "{\"v\":true}");
    EXPECT_EQ(WriteMember(uint8_t(1)), "{\"v\":1}");
    EXPECT_EQ(WriteMember(true), "{\"v\":true}");
    // Control characters and quotes are escaped; the slash and the UTF-8 bytes pass through
    // unchanged.
    EXPECT_EQ(WriteMember(core::string("a\tb\"c\x01/\xC3\xA9")), "{\"v\":\"a\\tb\\\"c\\u0001/\xC3\xA9\"}");
    dynamic_array<int32_t> none(MemLabel::Serialization);
    EXPECT_EQ(WriteMember(none, kNoTransferFlags, true), "{\n    \"v\": []\n}");
    // Floats read back exactly from what the writer printed.
    JsonReadTransfer reader("{\"v\":0.10000000149011612}", kNoTransferOptions);
    float back = 0;
    reader.Transfer(back, "v");
    EXPECT_EQ(back, 0.1f);
}

// A field reads the first member whose name is exactly its own: names that are a prefix or an
// extension of it, differ in case, or hold a NUL (escaped) where the field's name ends are other
// members.
TEST(JsonTransfer, MembersMatchTheFieldNameExactly)
{
    struct Case
    {
        const char* json;
        int32_t expected;
    };
    // An expected 0 means no member matched, as that is the initial value. In the case expecting
    // 7, a comparison that stopped at the NUL would wrongly take the 6.
    const Case cases[] = {
        {"{\"v\":1}", 1},
        {"{\"vv\":2}", 0},
        {"{\"\":3}", 0},
        {"{\"V\":4}", 0},
        {"{\"v\\u0000\":5}", 0},
        {"{\"v\\u0000x\":6,\"v\":7}", 7},
        {"{\"vx\":8,\"v\":9,\"v\":10}", 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ReadMember<int32_t>(c.json, 0)) << c.json;
}

// Fields read one after another find the same members whatever order the members come in: the
// first of each name, also where a name comes twice, a field is read twice or is absent.
TEST(JsonTransfer, FieldsReadInTurnFindTheFirstMemberOfTheirName)
{
    struct Case
    {
        const char* json;
        const char* names;  // the fields read, one letter each
        const char* expected;
    };
    // In the nested case "a" is an object, which reads as 0, and "b" must come from the root (2),
    // not from inside that object (6).
    const Case cases[] = {
        {"{\"a\":1,\"b\":2,\"c\":3,\"d\":4}", "abcd", "1234"},
        {"{\"d\":4,\"c\":3,\"b\":2,\"a\":1}", "abcd", "1234"},
        {"{\"a\":1,\"b\":2,\"b\":5,\"c\":3}", "abbc", "1223"},
        {"{\"a\":1,\"a\":5,\"b\":2}", "aab", "112"},
        {"{\"b\":2,\"a\":1,\"b\":5,\"c\":3}", "abc", "123"},
        {"{\"a\":1,\"c\":3,\"d\":4}", "abcd", "1-34"},
        {"{\"a\":1,\"b\\u0000\":5,\"b\":2,\"bb\":6}", "ab", "12"},
        {"{\"a\":{\"a\":5,\"b\":6},\"b\":2}", "ab", "02"},
        {"{}", "ab", "--"},
    };
    for (const Case& c : cases)
    {
        // One reader serves all the names of a case, so anything it remembers from one lookup is
        // put to the test by the next.
        JsonReadTransfer reader(c.json, kNoTransferOptions);
        std::string got;
        for (const char* n = c.names; *n != '\0'; ++n)
        {
            const char name[2] = {*n, '\0'};
            // No case holds a negative number, so -1 surviving the read marks an absent member and
            // is shown as '-'.
            int32_t value = -1;
            reader.Transfer(value, name);
            got += value >= 0 && value < 10 ? static_cast<char>('0' + value) : '-';
        }
        EXPECT_EQ(got, c.expected) << c.json;
    }
}

// Random doubles of every exponent (a fixed seed), printed by the writer and, as other writers
// print them, with 17 significant digits, read back bit for bit.
TEST(JsonTransfer, DoublesReadBackAsTheDoubleThatWasWritten)
{
    constexpr size_t kCount = 100000;
    dynamic_array<double> values(MemLabel::Serialization);
    uint64_t state = 0x2152026u;
    while (values.size() < kCount)
    {
        // These are the SplitMix64 steps: a constant is added to the state, then shifts and
        // multiplications mix a copy of it. The 64 bits are taken as a double, which spreads the
        // values over all exponents.
        state += 0x9e3779b97f4a7c15ULL;
        uint64_t bits = state;
        bits = (bits ^ (bits >> 30)) * 0xbf58476d1ce4e5b9ULL;
        bits = (bits ^ (bits >> 27)) * 0x94d049bb133111ebULL;
        bits ^= bits >> 31;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // Infinities and NaNs are dropped and drawn again, since a NaN would have no single text
        // to return from.
        if (std::isfinite(value))
            values.push_back(value);
    }
    const std::string written = WriteMember(values);
    std::string seventeen = "{\"v\":[";
    // The longest "%.17g" text is 24 characters, as in a negative number with a three-digit
    // exponent; the comma and terminator bring it to 26.
    char digits[40];
    for (size_t i = 0; i < kCount; ++i)
    {
        std::snprintf(digits, sizeof digits, i == 0 ? "%.17g" : ",%.17g", values[i]);
        seventeen += digits;
    }
    seventeen += "]}";
    for (const std::string* text : {&written, static_cast<const std::string*>(&seventeen)})
    {
        dynamic_array<double> back(MemLabel::Serialization);
        JsonReadTransfer reader(text->c_str(), kNoTransferOptions);
        reader.Transfer(back, "v");
        ASSERT_EQ(back.size(), kCount);
        size_t mismatches = 0;
        // The bytes are compared, so even a lost sign of zero would count. All mismatches are
        // counted, but only the first five are printed.
        for (size_t i = 0; i < kCount; ++i)
            if (std::memcmp(&back[i], &values[i], sizeof(double)) != 0 && mismatches++ < 5)
                ADD_FAILURE() << "read " << back[i] << " for " << values[i];
        EXPECT_EQ(mismatches, 0u);
    }
}
