// The compact text writer and the well-formedness check.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Runtime/Serialize/Json/JsonTextWriter.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

// One writer produces two documents in turn, so both the text of each value kind and the restart
// through Reset are covered.
TEST(JsonTextWriter, WritesCompactMembersWithDecimal64AndEscapes)
{
    JsonTextWriter writer;
    writer.StartObject();
    writer.Key("u64");
    // This is 2^64 - 1, which neither a signed 64-bit integer nor a double can hold, so a detour
    // through either would change the digits.
    writer.Uint64(18446744073709551615ull);
    writer.Key("i");
    writer.Int(-3);
    writer.Key("s");
    writer.String("a\"b\n");
    writer.Key("raw");
    // The 7 is the byte count of {"x":1}; the raw text lands in the output unquoted and unescaped,
    // as the value of its key.
    writer.RawValue("{\"x\":1}", 7);
    writer.Key("nan");
    // JSON has no NaN literal, so null is expected in its place.
    writer.Double(std::nan(""));
    writer.Key("list");
    writer.StartArray();
    writer.Bool(true);
    writer.Uint(7);
    writer.EndArray();
    writer.EndObject();
    core::string text;
    writer.OutputToString(text);
    EXPECT_STREQ(text.c_str(), "{\"u64\":18446744073709551615,\"i\":-3,\"s\":\"a\\\"b\\n\",\"raw\":{\"x\":1},\"nan\":null,\"list\":[true,7]}");

    writer.Reset();
    writer.StartArray();
    writer.EndArray();
    EXPECT_EQ(std::string(writer.GetText(), writer.GetLength()), "[]");
}

TEST(JsonTextWriter, WellFormedCheckRefusesBrokenTextsAndDeepNesting)
{
    // The text is a std::string because one case holds a NUL: its explicit length 11 keeps the
    // bytes after it. The 600 and 500 bracket cases place the nesting limit between those two
    // depths.
    const struct
    {
        std::string text;
        bool wellFormed;
    } cases[] = {
        {"{\"a\":[1,2,{\"b\":null}]}", true},
        {"{\"a\":1}  \n", true},
        {"{\"a\":1", false},
        {"{\"a\":1}}", false},
        {"{\"a\":1} x", false},
        {"", false},
        {"{\"a\":\"\xc3\x28\"}", false},  // invalid UTF-8
        {"{\"a\":\"caf\xc3\xa9\"}", true},
        {std::string("{\"a\":\"x\0y\"}", 11), false},
        {std::string(600, '[') + std::string(600, ']'), false},
        {std::string(500, '[') + std::string(500, ']'), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsWellFormedJsonText(c.text.data(), c.text.size()), c.wellFormed) << c.text.substr(0, 40);
    EXPECT_FALSE(IsWellFormedJsonText(nullptr, 0));

    // Strings are read eight bytes at a time: a special byte at every place of a word, with a
    // good or a bad byte after it, and plain bytes after a special one that look special.
    const struct
    {
        const char* special;
        bool wellFormed;
    } inner[] = {
        {"\\\"", true}, {"\\n", true}, {"\\u00e9", true}, {"\\x", false},  {"\x01", false},
        {"\xc3\xa9", true}, {"\xc3", false}, {"\"", false},   {"\x1f\x7f", false},
    };
    for (const auto& c : inner)
        for (size_t before = 0; before < 9; ++before)
            for (const char* after : {"", "abcdefghij", "\x20!\x7e"})
            {
                const std::string text = "{\"k\":\"" + std::string(before, 'a') + c.special + after + "\"}";
                EXPECT_EQ(IsWellFormedJsonText(text.data(), text.size()), c.wellFormed) << text;
            }
}

// The checker against RapidJSON's own reader on many broken forms of a few records: both must
// agree on every text (the one known difference, a number too large for a double, is left out).
TEST(JsonTextWriter, WellFormedCheckAgreesWithTheReaderOnMutatedTexts)
{
    const std::string bases[] = {
        "{\"type\":\"analytics.custom.v1\",\"msg\":{\"ts\":1700000000123,\"n\":-12.5e+3,\"ok\":true,\"none\":null}}",
        "[{\"a\":[1,2,[3,{}]],\"s\":\"caf\xc3\xa9 \\u00e9 \\ud83d\\ude00 \\\"q\\\"\"},false,\"\\n\"]",
        " {\"k\" : [ 0 , 0.5 , \"\xe2\x82\xac\xf0\x9f\x98\x80\" ] } ",
    };
    // Besides structure and number characters there are bytes for bad UTF-8: ED A0 starts an
    // encoded surrogate and F4 90 lies above U+10FFFF. The array has no terminator, so sizeof
    // counts exactly its entries, the NUL included.
    const char alphabet[] = {'{', '}', '[', ']', '"', ',', ':', '\\', 'u', '0', '1', '-', '+', 'e', '.', 't', 'n', ' ', 'd',
                             'a', '\n', '\x01', '\xc3', '\xa9', '\x80', '\xff', '\xed', '\xa0', '\xf4', '\x90', '\0'};
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat with short periods, so they are dropped before
        // the modulo.
        return seed >> 8;
    };
    // The checker is shared by all rounds, so state left over from a refused text would show up as
    // a later disagreement.
    JsonTextChecker checker;
    size_t compared = 0, accepted = 0;
    for (int round = 0; round < 20000; ++round)
    {
        std::string text = bases[next() % 3];
        const int edits = 1 + static_cast<int>(next() % 3);
        for (int e = 0; e < edits; ++e)
        {
            const size_t at = next() % text.size();
            switch (next() % 3)
            {
                case 0: text[at] = alphabet[next() % sizeof(alphabet)]; break;
                case 1: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), alphabet[next() % sizeof(alphabet)]); break;
                default: text.erase(at, 1 + next() % 3); break;
            }
            // An empty text would make the next edit's modulo divide by zero.
            if (text.empty())
                text = "x";
        }
        rapidjson::Reader reader;
        rapidjson::BaseReaderHandler<> handler;
        rapidjson::MemoryStream bytes(text.data(), text.size());
        // RapidJSON's memory stream reports its end as NUL, so the reader can take an embedded NUL
        // for the end of the text. Such texts are therefore expected to be refused whatever the
        // reader says.
        const bool hasNul = text.find('\0') != std::string::npos;
        const rapidjson::ParseResult result =
            reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(bytes, handler);
        if (result.Code() == rapidjson::kParseErrorNumberTooBig)
            continue;
        const bool expected = !hasNul && !result.IsError();
        ++compared;
        accepted += expected ? 1 : 0;
        ASSERT_EQ(checker.IsWellFormed(text.data(), text.size()), expected) << text;
    }
    // These bounds keep the test from passing on nothing: at most 999 of the 20000 texts may be
    // skipped.
    EXPECT_GT(compared, 19000u);
    EXPECT_GT(accepted, 100u);  // the mutations leave some texts whole
}
