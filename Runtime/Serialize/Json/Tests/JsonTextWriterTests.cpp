// The compact text writer and the well-formedness check.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Runtime/Serialize/Json/JsonTextWriter.h"

TEST(JsonTextWriter, WritesCompactMembersWithDecimal64AndEscapes)
{
    JsonTextWriter writer;
    writer.StartObject();
    writer.Key("u64");
    writer.Uint64(18446744073709551615ull);
    writer.Key("i");
    writer.Int(-3);
    writer.Key("s");
    writer.String("a\"b\n");
    writer.Key("raw");
    writer.RawValue("{\"x\":1}", 7);
    writer.Key("nan");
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
}
