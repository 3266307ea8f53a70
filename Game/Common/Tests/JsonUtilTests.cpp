// The game's JSON library: members by metadata, integers range-checked in 64 bits, shortest
// floats, defaults kept, unknown members ignored, duplicates last-wins, bounded nesting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "Game/Common/Tests/GameTestClasses.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
using GameTests::Utf8;
using Game::JsonUtil;
using GameTests::Everything;

// Reads the text as the given type and gives back the message of the JsonException, or "no error"
// when the read succeeds. The exception is a managed object, so it is caught by pointer. Any other
// exception type passes through and fails the test.
std::string ErrorOf(const std::string& json, const cv::Class* type)
{
    try
    {
        JsonUtil::DeserializeAs(cv::Str(json.c_str()), type);
    }
    catch (Game::JsonException* e)
    {
        return Utf8(e->message);
    }
    return "no error";
}

class JsonUtilTest : public ::testing::Test
{
protected:
    // Runs before each test, but only the first call in the process starts the runtime.
    void SetUp() override { GameTests::EnsureRuntime(); }
};

TEST_F(JsonUtilTest, WritesMembersInDeclarationOrder)
{
    auto* value = cv::New<Everything>();
    // An odd number above 2^53, which a double cannot hold: it would come out as
    // 17000000000000000. The exact digits in the expected text show that the value stays a 64-bit
    // integer.
    value->big = 17000000000000001;
    value->byte = 200;
    value->flag = true;
    // Widened to a double this is about 0.800000012, so the expected "0.8" needs the shortest
    // digits that identify the float itself.
    value->single = 0.8f;
    value->wide = 0.1;
    value->text = cv::Str("a \"q\" \xC3\xA9");
    value->rarity = GameTests::Rarity::Rare;
    value->point = {3, -4};
    value->inner = cv::New<GameTests::Inner>();
    value->numbers = cv::New<cv::List<int32_t>>();
    value->numbers->Add(1);
    value->numbers->Add(-2);
    // Only the first of the two elements is set; the second stays null and must be written as
    // null, not skipped.
    value->names = cv::Array<cv::Str>::New(2);
    (*value->names)[0] = cv::Str("n");
    // Declared with CV_NONSERIALIZED, so the expected text has no "hidden" member.
    value->hidden = 5;
    EXPECT_EQ(Utf8(JsonUtil::Serialize(value)),
              R"({"small":7,"big":17000000000000001,"byte":200,"flag":true,"single":0.8,"wide":0.1,)"
              R"("text":"a \"q\" )" "\xC3\xA9" R"(","rarity":3,"point":{"x":3,"y":-4},"inner":{"label":null},)"
              R"("numbers":[1,-2],"names":["n",null]})");
    EXPECT_EQ(Utf8(JsonUtil::Serialize(nullptr)), "null");
    auto* derived = cv::New<GameTests::Derived>();
    derived->first = 1;
    derived->second = 2;
    EXPECT_EQ(Utf8(JsonUtil::Serialize(derived)), R"({"first":1,"second":2})") << "base members first";
}

TEST_F(JsonUtilTest, FloatsAreWrittenShortestAndReadBack)
{
    // The values sit at the edges of the format: the largest finite float, a small exponent,
    // negative zero, and 16777217, which is 2^24 + 1 and already rounds to 16777216 as a float.
    // The comparison is exact, with no tolerance, because shortest digits must still lead back to
    // the same float.
    const float singles[] = {0.8f, 1.0f, 1e-7f, 3.4028235e38f, -0.0f, 16777217.0f, 0.1f + 0.2f};
    for (float f : singles)
    {
        auto* value = cv::New<Everything>();
        value->single = f;
        cv::Str text = JsonUtil::Serialize(value);
        Everything* back = JsonUtil::Deserialize<Everything>(text);
        EXPECT_EQ(back->single, f) << Utf8(text);
        // Negative zero equals positive zero, so the check above would not notice a lost sign.
        EXPECT_EQ(std::signbit(back->single), std::signbit(f)) << Utf8(text);
    }
    auto* value = cv::New<Everything>();
    // A whole number keeps its ".0", and a large exponent is written with a plus sign; both forms
    // are fixed by the searches below.
    value->single = 1.0f;
    value->wide = 1e300;
    const std::string text = Utf8(JsonUtil::Serialize(value));
    EXPECT_NE(text.find(R"("single":1.0,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("wide":1e+300,)"), std::string::npos) << text;
}

TEST_F(JsonUtilTest, ReadsMembers)
{
    struct Case
    {
        const char* what;
        const char* json;
        const char* expect;  // the object written back
    };
    const Case cases[] = {
        {"absent members keep their defaults", R"({"big":5})",
         R"({"small":7,"big":5,"byte":0,"flag":false,"single":0.0,"wide":0.0,"text":null,"rarity":0,)"
         R"("point":{"x":0,"y":0},"inner":null,"numbers":null,"names":null})"},
        {"unknown and non-serialized members are ignored", R"({"nope":[1,{"a":2}],"hidden":4,"small":1})",
         R"({"small":1,"big":0,"byte":0,"flag":false,"single":0.0,"wide":0.0,"text":null,"rarity":0,)"
         R"("point":{"x":0,"y":0},"inner":null,"numbers":null,"names":null})"},
        {"a duplicate's last value wins", R"({"small":1,"small":2,"text":"a","text":"b"})",
         R"({"small":2,"big":0,"byte":0,"flag":false,"single":0.0,"wide":0.0,"text":"b","rarity":0,)"
         R"("point":{"x":0,"y":0},"inner":null,"numbers":null,"names":null})"},
        {"every kind",
         R"({"small":-2147483648,"big":17000000000000001,"byte":255,"flag":true,"single":0.8,"wide":2.5,)"
         R"("text":"\u00e9\ud83d\ude00","rarity":"Rare","point":{"y":9},"inner":{"label":"in"},)"
         R"("numbers":[4,5],"names":[null,"x"]})",
         R"({"small":-2147483648,"big":17000000000000001,"byte":255,"flag":true,"single":0.8,"wide":2.5,)"
         "\"text\":\"\xC3\xA9\xF0\x9F\x98\x80\"," R"("rarity":3,"point":{"x":0,"y":9},"inner":{"label":"in"},)"
         R"("numbers":[4,5],"names":[null,"x"]})"},
    };
    for (const Case& c : cases)
    {
        Everything* value = JsonUtil::Deserialize<Everything>(cv::Str(c.json));
        // Stops here on null, since serializing null would give the text "null" and hide the real
        // failure behind a text mismatch.
        ASSERT_NE(value, nullptr) << c.what;
        EXPECT_EQ(Utf8(JsonUtil::Serialize(value)), c.expect) << c.what;
    }
    // The literal null and a blank text both give a null object without an exception, so callers
    // of Deserialize have to expect null.
    EXPECT_EQ(JsonUtil::Deserialize<Everything>(cv::Str("null")), nullptr);
    EXPECT_EQ(JsonUtil::Deserialize<Everything>(cv::Str("  ")), nullptr) << "a text without a value";
    EXPECT_EQ(JsonUtil::Deserialize<Everything>(cv::Str(R"({"big":17000000000000001})"))->big, 17000000000000001)
        << "large keys never pass through a double";
}

TEST_F(JsonUtilTest, RefusesValuesThatDoNotFit)
{
    const cv::Class* type = Everything::StaticClass();
    struct Case
    {
        const char* json;
        const char* error;
    };
    // The range cases lie just outside their types where that matters: -2147483649 is one below
    // the Int32 minimum, 256 one above the Byte maximum, and 9223372036854775808 is 2^63, one
    // above the Int64 maximum. Null, fractions and quoted digits are refused rather than
    // converted. The root value has no member, so its name is ''. Byte positions count from 0:
    // {"small":1 is 10 bytes long, so the missing brace is noticed at 10, and the stray x after
    // the closed object and a space is at 12.
    const Case cases[] = {
        {R"({"small":3000000000})", "Value of member 'small' is out of range for System.Int32."},
        {R"({"small":-2147483649})", "Value of member 'small' is out of range for System.Int32."},
        {R"({"byte":256})", "Value of member 'byte' is out of range for System.Byte."},
        {R"({"byte":-1})", "Value of member 'byte' is out of range for System.Byte."},
        {R"({"big":9223372036854775808})", "Value of member 'big' is out of range for System.Int64."},
        {R"({"small":null})", "Expected an integer for member 'small' of type System.Int32."},
        {R"({"small":1.5})", "Expected an integer for member 'small' of type System.Int32."},
        {R"({"small":"1"})", "Expected an integer for member 'small' of type System.Int32."},
        {R"({"single":null})", "Expected a number for member 'single'."},
        {R"({"flag":1})", "Expected true or false for member 'flag'."},
        {R"({"text":5})", "Expected a text for member 'text' but found another JSON value."},
        {R"({"rarity":"Epic"})", "Requested value 'Epic' was not found in enum GameTests.Rarity."},
        {R"({"numbers":{}})", "Expected a JSON array for member 'numbers' of type System.Collections.Generic.List`1."},
        {R"([1])", "Expected a JSON object for member '' of type GameTests.Everything."},
        {R"({"small":1)", "Invalid JSON text at byte 10: Missing a comma or '}' after an object member."},
        {R"({"small":1} x)", "Additional text found in JSON string after finishing deserializing object (at byte 12)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.json, type), c.error) << c.json;
}

TEST_F(JsonUtilTest, DatesRoundTripWithTheirKind)
{
    using System::DateTime;
    using System::DateTimeKind;
    const char* zone = std::getenv("TZ");
    // Copied before setenv runs, because the pointer from getenv may not survive a change to the
    // variable.
    const std::string savedZone = zone != nullptr ? zone : "";
    // Kept apart from the text so that an unset variable is unset again afterwards, not left as an
    // empty one.
    const bool hadZone = zone != nullptr;
    // A zone with summer time makes the local offsets differ by date. Clocks there went from 02:00
    // to 03:00 on 2024-03-31, so 03:30 that day is written with +02:00 and a January time with
    // +01:00.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    struct Case
    {
        DateTime when;
        const char* text;
    };
    // The kind decides the suffix: none when no kind is given, Z for Utc, an offset for Local. A
    // tick is 100 nanoseconds, so 1234500 ticks are 0.12345 seconds, written without trailing
    // zeros, and one tick needs all seven digits.
    const Case cases[] = {
        {DateTime(2024, 3, 31, 1, 30, 0), R"({"when":"2024-03-31T01:30:00"})"},
        {DateTime(DateTime(2024, 3, 31, 1, 30, 0).AddTicks(1234500).get_Ticks(), DateTimeKind::Utc),
         R"({"when":"2024-03-31T01:30:00.12345Z"})"},
        {DateTime(DateTime(2024, 3, 31, 3, 30, 0).get_Ticks(), DateTimeKind::Local), R"({"when":"2024-03-31T03:30:00+02:00"})"},
        {DateTime(DateTime(2024, 1, 5, 8, 0, 0).get_Ticks(), DateTimeKind::Local), R"({"when":"2024-01-05T08:00:00+01:00"})"},
        // Padded years and fields, a fraction of one tick and of seven digits.
        {DateTime(987, 6, 5, 4, 3, 2), R"({"when":"0987-06-05T04:03:02"})"},
        {DateTime(DateTime(2024, 12, 31, 23, 59, 59).AddTicks(1).get_Ticks(), DateTimeKind::Utc),
         R"({"when":"2024-12-31T23:59:59.0000001Z"})"},
        {DateTime(DateTime::MaxTicks, DateTimeKind::Utc), R"({"when":"9999-12-31T23:59:59.9999999Z"})"},
        {DateTime(1, 1, 1), R"({"when":"0001-01-01T00:00:00"})"},
    };
    for (const Case& c : cases)
    {
        auto* value = cv::New<GameTests::Dated>();
        value->when = c.when;
        EXPECT_EQ(Utf8(JsonUtil::Serialize(value)), c.text);
        GameTests::Dated* back = JsonUtil::Deserialize<GameTests::Dated>(cv::Str(c.text));
        EXPECT_EQ(back->when.ticks, c.when.ticks) << c.text << ": ticks and kind";
    }
    // The text is well formed, but February 2024 has 29 days, so the calendar is checked and not
    // only the layout.
    EXPECT_EQ(ErrorOf(R"({"when":"2024-02-30T00:00:00"})", GameTests::Dated::StaticClass()),
              "Could not read '2024-02-30T00:00:00' of member 'when' as an ISO 8601 date.");
    // A bare number is not taken as ticks or as Unix time.
    EXPECT_EQ(ErrorOf(R"({"when":17})", GameTests::Dated::StaticClass()),
              "Expected an ISO 8601 date text for member 'when'.");
    // Puts the zone back for the tests that follow in this process. The checks above are all
    // EXPECT, so a failed one still reaches this point; an ASSERT would return early and leave the
    // Berlin zone set.
    if (hadZone)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(JsonUtilTest, NestingIsBounded)
{
    // A megabyte of "[" fails with the JSON error, without exhausting the stack.
    EXPECT_EQ(ErrorOf(std::string(1 << 20, '['), Everything::StaticClass()),
              "The JSON text nests deeper than 64 levels (at byte 64).");
    // Each {"next": is 8 bytes long, so the 65th opening brace stands at byte 64 x 8 = 512, the
    // position in the error. In the bracket text above, the 65th bracket stands at byte 64.
    std::string deep;
    for (int i = 0; i < 65; ++i)
        deep += R"({"next":)";
    EXPECT_EQ(ErrorOf(deep + "null" + std::string(65, '}'), GameTests::Node::StaticClass()),
              "The JSON text nests deeper than 64 levels (at byte 512).");
    // Exactly 64 objects around a null, the deepest text that is still read; together with the 65
    // above this pins the limit from both sides.
    std::string fits;
    for (int i = 0; i < 64; ++i)
        fits += R"({"next":)";
    EXPECT_NE(JsonUtil::Deserialize<GameTests::Node>(cv::Str((fits + "null" + std::string(64, '}')).c_str())), nullptr)
        << "64 levels are read";

    // Writing a cycle fails instead of recursing without end.
    auto* node = cv::New<GameTests::Node>();
    node->next = node;
    // The exception is thrown as a pointer to a managed object, so the expected type is a pointer
    // as well.
    EXPECT_THROW(JsonUtil::Serialize(node), Game::JsonException*);
}
}  // namespace

namespace
{
TEST_F(JsonUtilTest, DecimalsAreNumbersAndIdentifiersTexts)
{
    auto* priced = cv::New<GameTests::Priced>();
    // The digits without the point are 2^96 - 1, the largest number a decimal can hold, here with
    // three places after the point. A double keeps about 17 digits, so any detour through one
    // would change the text.
    priced->price = System::Decimal::Parse(cv::Str("79228162514264337593543950.335"));
    // The first three groups of an identifier are stored with their low byte first: 33 22 11 00
    // reads as 00112233, 55 44 as 4455 and 77 66 as 6677. The last eight bytes are written in the
    // order they stand.
    const uint8_t bytes[16] = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    priced->key = System::Guid::FromBytes(bytes);
    const std::string text = GameTests::Utf8(JsonUtil::Serialize(priced));
    EXPECT_EQ(text, R"({"price":79228162514264337593543950.335,"key":"00112233-4455-6677-8899-aabbccddeeff"})");

    // Reading is wider than writing: the price may also be a quoted text, and the identifier may
    // use capital letters. The decimal keeps its number of places, so "1.50" does not turn into
    // "1.5".
    auto* back = JsonUtil::Deserialize<GameTests::Priced>(cv::Str(R"({"price":"1.50","key":"00112233-4455-6677-8899-AABBCCDDEEFF"})"));
    EXPECT_EQ(back->price.ToString(), "1.50");
    EXPECT_TRUE(back->key == priced->key);
    // As a double this odd number above 2^53 would become 12345678901234568; the digits must reach
    // the decimal directly.
    EXPECT_EQ(JsonUtil::Deserialize<GameTests::Priced>(cv::Str(R"({"price":12345678901234567})"))->price.ToString(),
              "12345678901234567");
    EXPECT_EQ(JsonUtil::Deserialize<GameTests::Priced>(cv::Str(R"({"price":0.1})"))->price.ToString(), "0.1");
    EXPECT_EQ(ErrorOf(R"({"key":"0011-2233"})", GameTests::Priced::StaticClass()),
              "Could not read member 'key' as an identifier.");
    EXPECT_EQ(ErrorOf(R"({"price":true})", GameTests::Priced::StaticClass()),
              "Could not read member 'price' as a decimal number.");
}
}  // namespace

namespace
{
TEST_F(JsonUtilTest, DictionariesUseTheirKeysAsMemberNames)
{
    // The input covers what the keys allow: a repeated text key, a negative integer key, and enum
    // keys given once by name and once by number.
    const char* text =
        R"({"counts":{"b":2,"a":1,"b":3},"byId":{"7":{"label":"x"},"-2":null},"rates":{"Rare":0.8,"0":1.5},"extra":null})";
    auto* keyed = JsonUtil::Deserialize<GameTests::Keyed>(cv::Str(text));
    ASSERT_NE(keyed->counts, nullptr);
    // The text has three entries under `counts`, but the second "b" replaces the first.
    EXPECT_EQ(keyed->counts->get_Count(), 2);
    EXPECT_EQ(keyed->counts->get_Item(cv::Str("b")), 3) << "a repeated key keeps its last value";
    EXPECT_EQ(Utf8(keyed->byId->get_Item(7)->label), "x");
    EXPECT_EQ(keyed->byId->get_Item(-2), nullptr);
    EXPECT_EQ(keyed->rates->get_Item(GameTests::Rarity::Rare), 0.8);
    EXPECT_EQ(keyed->rates->get_Item(GameTests::Rarity::Common), 1.5);
    // Written back in the dictionaries' order, enum keys by name.
    EXPECT_EQ(Utf8(JsonUtil::Serialize(keyed)),
              R"({"counts":{"b":3,"a":1},"byId":{"7":{"label":"x"},"-2":null},"rates":{"Rare":0.8,"Common":1.5},"extra":null})");
    // A removed entry leaves a free slot that is not written.
    keyed->counts->Remove(cv::Str("b"));
    // The dictionary is also serialized here as the root value, without an object around it.
    EXPECT_EQ(Utf8(JsonUtil::Serialize(keyed->counts)), R"({"a":1})");

    // A key goes through the same checks as a value: it must parse as the key type and fit its
    // range. Errors about an entry name its key as the member, as with '3000000000' and 'a' below.
    EXPECT_EQ(ErrorOf(R"({"byId":{"x":null}})", GameTests::Keyed::StaticClass()),
              "Could not read the key 'x' as System.Int32.");
    EXPECT_EQ(ErrorOf(R"({"byId":{"3000000000":null}})", GameTests::Keyed::StaticClass()),
              "Value of member '3000000000' is out of range for System.Int32.");
    EXPECT_EQ(ErrorOf(R"({"counts":{"a":null}})", GameTests::Keyed::StaticClass()),
              "Expected an integer for member 'a' of type System.Int32.");
    EXPECT_EQ(ErrorOf(R"({"counts":[]})", GameTests::Keyed::StaticClass()),
              "Expected a JSON object for member 'counts' of type System.Collections.Generic.Dictionary`2.");
}

TEST_F(JsonUtilTest, UntypedMembersReadTheTokenModel)
{
    // The name "n" appears twice, which is why the count below is 5. The first value,
    // 12345678901234567, is dropped for 2, and the member keeps its earlier place when written
    // back.
    const char* text =
        R"({"extra":{"when":"2024-03-31T01:30:00Z","n":12345678901234567,"f":0.5,"ok":true,"list":[1,"a",null],"n":2}})";
    auto* keyed = JsonUtil::Deserialize<GameTests::Keyed>(cv::Str(text));
    auto* object = cv::As<Game::JObject>(keyed->extra);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->get_Count(), 5);
    System::Object* when = object->Get(cv::Str("when"));
    ASSERT_EQ(when->GetClass(), cv::corlib::String()) << "a date-like text stays a text";
    EXPECT_EQ(Utf8(cv::Str(static_cast<System::String*>(when))), "2024-03-31T01:30:00Z");
    // Integers are boxed as Int64 however small they are, and numbers with a fraction as Double,
    // so code that unboxes an untyped member has to ask for these types.
    EXPECT_EQ(cv::UnboxAs<int64_t>(object->Get(cv::Str("n"))), 2);
    EXPECT_EQ(cv::UnboxAs<double>(object->Get(cv::Str("f"))), 0.5);
    EXPECT_TRUE(cv::UnboxAs<bool>(object->Get(cv::Str("ok"))));
    auto* list = cv::As<Game::JArray>(object->Get(cv::Str("list")));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->get_Count(), 3);
    EXPECT_EQ(cv::UnboxAs<int64_t>(list->Get(0)), 1);
    // A null inside the list is a plain null pointer, not a token object, and it still counts as
    // one of the three elements.
    EXPECT_EQ(list->Get(2), nullptr);
    EXPECT_EQ(Utf8(JsonUtil::Serialize(object)),
              R"({"when":"2024-03-31T01:30:00Z","n":2,"f":0.5,"ok":true,"list":[1,"a",null]})");

    // A double would round this number up to 17000000000000000, so the low digits would change
    // without any error.
    auto* big = JsonUtil::Deserialize<Game::JObject>(cv::Str(R"({"id":16999999999999999})"));
    EXPECT_EQ(cv::UnboxAs<int64_t>(big->Get(cv::Str("id"))), 16999999999999999) << "never through a double";
    // The token types check the kind of the root too: an array is refused where a JObject is asked
    // for. An empty array, in the next check, gives an empty JArray and not null.
    EXPECT_EQ(ErrorOf("[1]", Game::JObject::StaticClass()), "Expected a JSON object for member ''.");
    EXPECT_NE(JsonUtil::Deserialize<Game::JArray>(cv::Str("[]")), nullptr);
}
}  // namespace

namespace
{
TEST_F(JsonUtilTest, TextsAreEscapedAsTheWriterEscapes)
{
    // Each text written as a string value, against RapidJSON's own writer's text of the same value.
    const std::u16string texts[] = {
        u"plain", u"", u"quote \" and backslash \\ and slash /", u"\b\f\n\r\t\x01\x1f", u"\u00e9\u4e2d",
        u"\U0001F600", std::u16string(u"lone \xD800 high"), std::u16string(u"lone \xDC00 low"),
        // Longer texts, with the escapes and wide characters before, on and after runs of eight.
        u"abcdefgh\"ijklmnopqrstuvw\\xyz0123456789ABCDEFGHIJ/", u"abcdefg\U0001F600hijklmnopq\x1f",
        u"1234567\u00e9\u4e2dabcdefghijklmno\tpqrstuvwxyz\x01" u"ABCDEFGHIJKLMNOP",
        std::u16string(u"abcdefg\xD800hijklmnopqrstuv\xDC00"),
    };
    for (const std::u16string& text : texts)
    {
        auto* list = cv::New<cv::List<cv::Str>>();
        // Built from UTF-16 units with an explicit length, so that the lone surrogates reach the
        // writer as they are; valid UTF-8 has no form for them.
        list->Add(cv::Str(cv::NewString(text.data(), static_cast<int32_t>(text.size()))));
        // The text is the single element of a list, so the expected result starts and ends with
        // the brackets of an array.
        std::string expected = "[\"";
        // Walks UTF-16 units, not characters. The default case casts the unit to one byte, which
        // holds only for ASCII, so a new wide character in the texts needs a case of its own here.
        for (char16_t c : text)
        {
            switch (c)
            {
            case u'"': expected += "\\\""; break;
            case u'\\': expected += "\\\\"; break;
            case u'\b': expected += "\\b"; break;
            case u'\f': expected += "\\f"; break;
            case u'\n': expected += "\\n"; break;
            case u'\r': expected += "\\r"; break;
            case u'\t': expected += "\\t"; break;
            case 0x01: expected += "\\u0001"; break;
            // The hexadecimal digits of an escape are capitals.
            case 0x1f: expected += "\\u001F"; break;
            case 0xe9: expected += "\xC3\xA9"; break;
            case 0x4e2d: expected += "\xE4\xB8\xAD"; break;
            // The high half of U+1F600, the only whole pair in the texts. All four UTF-8 bytes are
            // added here, and the low half 0xDE00 then adds nothing.
            case 0xD83D: expected += "\xF0\x9F\x98\x80"; break;
            case 0xDE00: break;
            case 0xD800:
            // A surrogate without its partner is written as U+FFFD, the replacement character, so
            // the output stays valid UTF-8.
            case 0xDC00: expected += "\xEF\xBF\xBD"; break;
            default: expected += static_cast<char>(c);
            }
        }
        expected += "\"]";
        // The caller owns the malloc'd bytes and frees them below; the check between is an EXPECT,
        // so a mismatch does not skip the free.
        char* utf8 = cv::StringToUTF8Malloc(JsonUtil::Serialize(list).Get());
        EXPECT_EQ(std::string(utf8), expected);
        std::free(utf8);
    }
}
}  // namespace
