// The JSON element tree: the never-failing indexers, placeholders and typed accessors, the compact
// and indented text, the tolerant parser and its faults, the tagged binary form through a file, a
// stream and Base64 with its faults, and the record converters, as tables of cases.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Scene/Json/JsonBinary.h"
#include "Game/Scene/Json/JsonElement.h"

namespace
{
using Game::JsonElement;
using Game::JsonElementList;
using Game::JsonElementMap;
using Game::JsonElementText;

// These one-line helpers let the case tables stay in plain UTF-8 literals; Text makes an element
// that belongs to no container yet.
cv::Str U(const char* utf8) { return cv::Str(utf8); }
JsonElement* Text(const char* utf8) { return cv::New<JsonElementText>(U(utf8)); }
// A null element becomes "(none)", so a parse that yields no tree can sit in the same expected
// column as real texts, and is told apart from an element that writes an empty text.
std::string Compact(JsonElement* element) { return element == nullptr ? "(none)" : Utf8Of(element->ToText()); }
// Going through c_str() ends the text at its first zero byte, which is fine for JSON literals;
// binary input has to go through FromBytes, which keeps the whole string.
JsonElement* ParseUtf8(const std::string& text) { return JsonElement::Parse(cv::Str(text.c_str())); }

// The message of the element library's fault the call raised ("" when it raised none).
std::string FaultOf(const std::function<void()>& call)
{
    // Faults are thrown as pointers, hence the catch by pointer. An exception of another class
    // marks the test as failed but still returns its message, so the caller's comparison is
    // reported as well.
    try
    {
        call();
    }
    catch (System::Exception* fault)
    {
        EXPECT_EQ(fault->GetClass(), Game::JsonElementException::StaticClass());
        return Utf8Of(fault->message);
    }
    return "";
}

JsonElement* FromBytes(const std::string& bytes)
{
    // The stream is local to each call, since ReadFromStream closes the stream it reads and it
    // could not be shared between cases.
    Game::JsonMemoryStream stream(bytes);
    return JsonElement::ReadFromStream(stream);
}

std::string BinaryOf(JsonElement* element)
{
    Game::JsonMemoryStream stream;
    element->WriteToStream(stream);
    return stream.Bytes();
}

// Gives each test its own temporary folder on top of the bindings set-up, so files written by one
// test are never seen by another.
class JsonElementTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        // mkdtemp replaces the X's in place, so the pattern must be a writable array and not a
        // pointer to a literal. The name is copied into m_Folder because the array ends with this
        // method.
        char pattern[] = "/tmp/json-elements-XXXXXX";
        m_Folder = mkdtemp(pattern);
    }
    void TearDown() override
    {
        // With an error code the removal does not throw, so a folder that can't be deleted doesn't
        // keep the base TearDown from running.
        std::error_code error;
        std::filesystem::remove_all(m_Folder, error);
        BindingsTest::TearDown();
    }
    std::string m_Folder;
};

TEST_F(JsonElementTest, IndexersNeverFailAndWriteAsListed)
{
    // Each case parses a fresh tree, applies one change and compares the whole compact text
    // afterwards, so unwanted side effects show up too. Numbers come back quoted, as "1" for 1,
    // because the parser keeps scalars as text.
    const struct
    {
        const char* what;
        const char* start;  // parsed
        // Return values are checked inside the callback; the tree left behind is checked by the
        // loop.
        std::function<void(JsonElement*)> change;
        const char* expected;
    } cases[] = {
        {"list SetAt past the end appends", "[1,2]", [](JsonElement* e) { e->SetAt(7, Text("x")); }, R"(["1","2","x"])"},
        {"list SetAt in range replaces", "[1,2]", [](JsonElement* e) { e->SetAt(1, Text("x")); }, R"(["1","x"])"},
        {"list SetByKey ignores the key", "[1]", [](JsonElement* e) { e->SetByKey(U("k"), Text("x")); }, R"(["1","x"])"},
        {"list RemoveAt out of range", "[1]", [](JsonElement* e) { EXPECT_EQ(e->RemoveAt(3), nullptr); }, R"(["1"])"},
        {"list RemoveAt in range", "[1,2]", [](JsonElement* e) { EXPECT_EQ(Compact(e->RemoveAt(0)), "\"1\""); },
         R"(["2"])"},
        {"map SetAt out of range does nothing", R"({"a":1})", [](JsonElement* e) { e->SetAt(1, Text("x")); },
         R"({"a":"1"})"},
        {"map SetAt in range", R"({"a":1,"b":2})", [](JsonElement* e) { e->SetAt(1, Text("x")); }, R"({"a":"1","b":"x"})"},
        {"map GetAt negative", R"({"a":1})", [](JsonElement* e) { EXPECT_EQ(e->GetAt(-1), nullptr); }, R"({"a":"1"})"},
        {"map RemoveAt", R"({"a":1,"b":2})", [](JsonElement* e) { EXPECT_EQ(Compact(e->RemoveAt(0)), "\"1\""); },
         R"({"b":"2"})"},
        {"map RemoveByKey missing", R"({"a":1})", [](JsonElement* e) { EXPECT_EQ(e->RemoveByKey(U("z")), nullptr); },
         R"({"a":"1"})"},
        {"map RemoveElement of a value held nowhere", R"({"a":1})",
         [](JsonElement* e) { EXPECT_EQ(e->RemoveElement(Text("1")), nullptr); }, R"({"a":"1"})"},
        {"map RemoveElement of its value", R"({"a":1,"b":2})",
         [](JsonElement* e) {
             // Removal goes by the element itself and not by equal text: the case before passes a
             // new element with the text "1" and gets null, while this one passes the very element
             // the map holds and gets it back.
             JsonElement* b = e->GetByKey(U("b"));
             EXPECT_EQ(e->RemoveElement(b), b);
         },
         R"({"a":"1"})"},
        {"text ignores container writes", "[5]",
         [](JsonElement* e) {
             // A text element has no children: both writes are dropped, both reads give null
             // rather than a placeholder, and the count stays 0.
             JsonElement* five = e->GetAt(0);
             five->SetAt(0, Text("x"));
             five->SetByKey(U("k"), Text("x"));
             EXPECT_EQ(five->GetAt(0), nullptr);
             EXPECT_EQ(five->GetByKey(U("k")), nullptr);
             EXPECT_EQ(five->get_Count(), 0);
         },
         R"(["5"])"},
        {"list GetByKey gives a placeholder that appends", "[]",
         [](JsonElement* e) { e->GetByKey(U("k"))->set_IntValue(3); }, R"(["3"])"},
        {"reading IntValue of a missing key adds it with 0", "{}",
         [](JsonElement* e) { EXPECT_EQ(e->GetByKey(U("n"))->get_IntValue(), 0); }, R"({"n":"0"})"},
        {"placeholders chain", "{}", [](JsonElement* e) { e->GetByKey(U("a"))->GetByKey(U("b"))->set_IntValue(1); },
         R"({"a":{"b":"1"}})"},
        {"a placeholder's SetAt attaches a list", "{}", [](JsonElement* e) { e->GetByKey(U("a"))->SetAt(4, Text("x")); },
         R"({"a":["x"]})"},
        {"a placeholder's AsMap attaches an empty map", "[]",
         [](JsonElement* e) { EXPECT_NE(e->GetAt(9)->get_AsMap(), nullptr); }, "[{}]"},
        {"a second write through an attached placeholder does nothing", "{}",
         [](JsonElement* e) {
             // The first write puts a text element into the map under "a". The slot variable still
             // points at the placeholder, whose one attachment is used up, so the 2 goes nowhere
             // and the map keeps "1". To change the value again, fetch it from the map anew.
             JsonElement* slot = e->GetByKey(U("a"));
             slot->set_IntValue(1);
             slot->set_IntValue(2);
         },
         R"({"a":"1"})"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        JsonElement* tree = ParseUtf8(c.start);
        // The callbacks dereference the tree, so a null one ends the test here instead of crashing
        // in the next line.
        ASSERT_NE(tree, nullptr);
        c.change(tree);
        EXPECT_EQ(Compact(tree), c.expected);
    }
    // A placeholder for an index past an empty list's end reads as null.
    JsonElement* missing = cv::New<JsonElementList>()->GetAt(5);
    EXPECT_TRUE(JsonElement::Equal(missing, nullptr));
    EXPECT_TRUE(JsonElement::TextOf(missing).IsNull());
    EXPECT_FALSE(JsonElement::Equal(Text("x"), nullptr));
    EXPECT_TRUE(JsonElement::Equal(nullptr, nullptr));
}

TEST_F(JsonElementTest, TypedAccessorsConvertThroughTheText)
{
    // A text that doesn't convert as a whole gives 0 and no fault. "1.5" is 0 as an integer, not
    // 1; "2147483648" is one above the int32 maximum and also gives 0; "1e300" fits a double but
    // not a float, so only the float is 0. Surrounding spaces are accepted, and so is the
    // thousands comma for float and double. As a flag, the empty text and "False" are false, while
    // a text that is no boolean at all, such as "12abc", is true.
    const struct
    {
        const char* text;
        int32_t integer;
        float single;
        double wide;
        bool flag;
    } cases[] = {
        {"12abc", 0, 0.0f, 0.0, true},
        {"", 0, 0.0f, 0.0, false},
        {"False", 0, 0.0f, 0.0, false},
        {" TRUE ", 0, 0.0f, 0.0, true},
        {"-42", -42, -42.0f, -42.0, true},
        {" 7 ", 7, 7.0f, 7.0, true},
        {"1.5", 0, 1.5f, 1.5, true},
        {"1,000.5", 0, 1000.5f, 1000.5, true},
        {"2147483648", 0, 2147483648.0f, 2147483648.0, true},
        {"1e300", 0, 0.0f, 1e300, true},
        {"-2147483648", INT32_MIN, -2147483648.0f, -2147483648.0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        JsonElement* element = Text(c.text);
        EXPECT_EQ(element->get_IntValue(), c.integer);
        // Exact comparison works because both sides are the nearest float to the same decimal
        // value; 2147483648 is a power of two and needs no rounding.
        EXPECT_EQ(element->get_FloatValue(), c.single);
        EXPECT_EQ(element->get_DoubleValue(), c.wide);
        EXPECT_EQ(element->get_BoolValue(), c.flag);
    }
    // The setters and typed constructors write the invariant default texts.
    EXPECT_EQ(Utf8Of(cv::New<JsonElementText>(5)->text), "5");
    // The float is written with its own short digits, not widened to double first, which would
    // show the rounding error of 0.1f.
    EXPECT_EQ(Utf8Of(cv::New<JsonElementText>(0.1f)->text), "0.1");
    EXPECT_EQ(Utf8Of(cv::New<JsonElementText>(3.14159265358979)->text), "3.14159265358979");
    EXPECT_EQ(Utf8Of(cv::New<JsonElementText>(true)->text), "true");
    EXPECT_EQ(Utf8Of(cv::New<JsonElementText>(false)->text), "false");
    // The base element and a placeholder keep the empty text.
    EXPECT_EQ(Utf8Of(cv::New<JsonElement>()->get_Text()), "");
}

TEST_F(JsonElementTest, TheEmptyKeyAddsAFresh36CharacterKeyEachTime)
{
    // An empty key asks the map to make one up, and so does Append, which has no key to give.
    // Without fresh keys the three entries would collide and the count would be below 3.
    auto* map = cv::New<JsonElementMap>();
    map->AddWithKey(cv::EmptyString(), Text("a"));
    map->AddWithKey(cv::EmptyString(), Text("b"));
    map->Append(Text("c"));
    ASSERT_EQ(map->get_Count(), 3);
    std::vector<std::string> keys;
    map->ForEachEntry([&](const cv::Str& key, JsonElement*) { keys.push_back(Utf8Of(key)); });
    for (const std::string& key : keys)
    {
        // Thirty-six characters with a dash at index 8 is the usual GUID layout: 32 hex digits and
        // four dashes.
        EXPECT_EQ(key.size(), 36u) << key;
        EXPECT_EQ(key[8], '-');
    }
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_NE(keys[1], keys[2]);
}

TEST_F(JsonElementTest, CompactAndIndentedTextsEscapeAndSkipEmptyItems)
{
    JsonElement* tree = ParseUtf8(R"({"a":1,"b":[true,"x y"],"c":{}})");
    EXPECT_EQ(Compact(tree), R"({"a":"1","b":["true","x y"],"c":{}})");
    // The argument is a prefix for every line after the first, not the indent step; each level
    // adds two spaces of its own. With a two-space prefix the members of the root stand at four
    // spaces, the list items at six and the last brace at two. An empty map still breaks its line
    // here, unlike in the compact text.
    EXPECT_EQ(Utf8Of(tree->ToText(U("  "))),
              "{\n    \"a\": \"1\",\n    \"b\": [\n      \"true\",\n      \"x y\"\n    ],\n"
              "    \"c\": {\n    }\n  }");
    // Quotes, backslash, newline and tab are escaped, while the control character 1 passes through
    // as it is.
    EXPECT_EQ(Utf8Of(JsonElement::EscapeText(U("say \"hi\"\nnow\\\t\x01"))), "say \\\"hi\\\"\\nnow\\\\\\t\x01");
    // A leading placeholder writes nothing and takes no separator; later ones keep theirs.
    auto* list = cv::New<JsonElementList>();
    // Traced through: the first item leaves the text at "[", so "x" gets no comma; the last item
    // then adds its comma and nothing after it, which gives ["x",].
    list->Append(cv::New<Game::JsonElementPlaceholder>(list));
    list->Append(Text("x"));
    list->Append(cv::New<Game::JsonElementPlaceholder>(list));
    EXPECT_EQ(Compact(list), R"(["x",])");
    // The base element writes its class name as text, although its get_Text is empty.
    EXPECT_EQ(Utf8Of(cv::New<JsonElement>()->ToText()), "JsonElement");
    // Descendants: each child, then its own.
    std::vector<std::string> all;
    cv::List<JsonElement*>* descendants = tree->get_Descendants();
    for (int32_t i = 0; i < descendants->get_Count(); ++i)
        all.push_back(Compact((*descendants)[i]));
    // The order is depth first, a parent before its children, and the root itself is not in the
    // list.
    EXPECT_EQ(all, (std::vector<std::string>{"\"1\"", R"(["true","x y"])", "\"true\"", "\"x y\"", "{}"}));
}

TEST_F(JsonElementTest, TheParserIsTolerantAsListed)
{
    // Outside quotes, spaces are dropped even inside a word, so "1 2" reads as "12", and a
    // backslash is skipped together with the character after it. Inside quotes, raw line breaks
    // are dropped and an unknown escape such as \q keeps its letter. A member whose value is the
    // empty text is left out of the map.
    const struct
    {
        const char* text;
        // With several roots the last one is returned. With closing brackets missing, the result
        // is the innermost container still open: in "[[[1]" the one bracket closes the third list,
        // so the second list, [["1"]], is returned and not the outermost.
        const char* expected;  // compact text, or the fault's message
    } cases[] = {
        {R"({"a": 1, "b": [true, "x y"]})", R"({"a":"1","b":["true","x y"]})"},
        {R"({"k": ""})", "{}"},
        {"[1,2]", R"(["1","2"])"},
        {"no brackets", "(none)"},
        {"}", JsonElement::kTooManyClosingBrackets},
        {R"({"a":1,"b":"x})", JsonElement::kUnbalancedQuotes},
        {R"(["\u00e9\u0041\n\q"])",
         "[\"\xC3\xA9"
         "A\\nq\"]"},
        {R"(["\u12"])", JsonElement::kBadEscape},
        {R"(["\u12zz"])", JsonElement::kBadEscape},
        {"[\"ab\\", JsonElement::kBadEscape},
        {"[1 2, tr ue]", R"(["12","true"])"},
        {R"({" k ":1, " j ":2})", R"({" k ":"1","j":"2"})"},
        {"[\"a\r\nb\"]", R"(["ab"])"},
        {R"([1,[2,{"x":[3]}],4])", R"(["1",["2",{"x":["3"]}],"4"])"},
        {R"({"a":{"b":1}} {"c":2})", R"({"c":"2"})"},
        {"[1,\\x2]", R"(["1","2"])"},
        {"[[[1]", R"([["1"]])"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string result;
        // The result is assigned only if the parse gets through, so one expected column serves for
        // both trees and fault messages.
        const std::string fault = FaultOf([&] { result = Compact(ParseUtf8(c.text)); });
        EXPECT_EQ(fault.empty() ? result : fault, c.expected);
    }
}

TEST_F(JsonElementTest, HostileTextsFailCleanly)
{
    // The brackets balance, so the only thing wrong with this text is its depth. The bound has to
    // stop it with an ordinary fault before the call stack is at risk.
    EXPECT_EQ(FaultOf([] { ParseUtf8(std::string(1000000, '[') + std::string(1000000, ']')); }), JsonElement::kTooDeep);
    EXPECT_EQ(FaultOf([] { ParseUtf8(std::string(1000000, ']')); }), JsonElement::kTooManyClosingBrackets);
    // The count is odd, so the last quote opens a text that never ends.
    EXPECT_EQ(FaultOf([] { ParseUtf8(std::string(1000001, '"')); }), JsonElement::kUnbalancedQuotes);
    // The deepest text that parses writes and reads back.
    const std::string deepest = std::string(JsonElement::kMaxDepth, '[') + std::string(JsonElement::kMaxDepth, ']');
    // Exactly kMaxDepth levels must pass in the parser and in both writers and the binary reader;
    // if one of them counted differently by one, a tree could be parsed but not saved or loaded.
    JsonElement* tree = ParseUtf8(deepest);
    EXPECT_EQ(Compact(tree), deepest);
    EXPECT_EQ(Compact(FromBytes(BinaryOf(tree))), deepest);
    // A tree built deeper (or with a cycle) is refused by the writers.
    auto* cycle = cv::New<JsonElementList>();
    // A list that holds itself makes a walk go one level deeper without end, so the depth bound is
    // what stops the text writer, the binary writer and the descendant walk.
    cycle->Append(cycle);
    EXPECT_EQ(FaultOf([&] { cycle->ToText(); }), JsonElement::kTooDeep);
    EXPECT_EQ(FaultOf([&] { BinaryOf(cycle); }), JsonElement::kTooDeep);
    EXPECT_EQ(FaultOf([&] { cycle->get_Descendants(); }), JsonElement::kTooDeep);
}

// Texts whose tree survives a compact and an indented write and a binary trip unchanged.
const char* const kJsonCorpus[] = {
    "[]",
    "{}",
    R"({"name":"Mira","level":12,"ratio":0.25,"tags":["a","b c"],"nested":{"deep":[[],[{}],{"x":"y"}]}})",
    R"(["with \"quotes\"","back\\slash","tab\there","line\nbreak","\u00fcber","\u65e5\u672c","-0.5","1e10","007"])",
    R"({"true":true,"false":false,"null":null,"big":3.14159265358979,"int":-2147483648,"text":"12abc"})",
    R"([{"a":[1,2,{"b":[3,[4,[5]]]}]},{"c":{}}])",
};

TEST_F(JsonElementTest, ParseWriteParseAndBinaryTripsKeepTheTree)
{
    for (const char* text : kJsonCorpus)
    {
        SCOPED_TRACE(text);
        JsonElement* tree = ParseUtf8(text);
        ASSERT_NE(tree, nullptr);
        // The reference is the compact text of the parsed tree, not the source, because numbers
        // and flags come back quoted.
        const std::string compact = Compact(tree);
        EXPECT_EQ(Compact(JsonElement::Parse(tree->ToText())), compact);
        EXPECT_EQ(Compact(JsonElement::Parse(tree->ToText(cv::EmptyString()))), compact);
        EXPECT_EQ(Compact(JsonElement::Parse(tree->ToText(U("\t")))), compact);
        // Binary: a stream (left open, not rewound), Base64 and a file.
        Game::JsonMemoryStream stream;
        tree->WriteToStream(stream);
        EXPECT_TRUE(stream.IsOpen());
        // Nothing remains because writing leaves the position at the end, so the Rewind below is
        // needed before the same stream can be read.
        EXPECT_EQ(stream.Remaining(), 0u);
        stream.Rewind();
        EXPECT_EQ(Compact(JsonElement::ReadFromStream(stream)), compact);
        // Reading closes the stream, whereas writing left it open.
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_EQ(Compact(JsonElement::ReadFromBase64(tree->WriteToBase64())), compact);
        // Neither "sub" nor "folder" exists on the first pass, so WriteToFile has to create the
        // parent folders. Later passes write over the file of the entry before.
        const std::string file = m_Folder + "/sub/folder/tree.bin";
        tree->WriteToFile(cv::Str(file.c_str()));
        EXPECT_EQ(Compact(JsonElement::ReadFromFile(cv::Str(file.c_str()))), compact);
    }
}

TEST_F(JsonElementTest, TextsPickTheirBinaryTagByWhatReadsBack)
{
    // A typed tag is used only when the value would print as the same text again. "007" would come
    // back as "7" and "True" as "true", so both stay text; 3.14159265358979 has more digits than a
    // float keeps and takes a double.
    const struct
    {
        const char* text;
        Game::JsonElementTag tag;
    } cases[] = {
        {"12", Game::JsonElementTag::Int},
        {"1.5", Game::JsonElementTag::Float},
        {"3.14159265358979", Game::JsonElementTag::Double},
        {"true", Game::JsonElementTag::Bool},
        {"false", Game::JsonElementTag::Bool},
        {"007", Game::JsonElementTag::Text},
        {"abc", Game::JsonElementTag::Text},
        {"True", Game::JsonElementTag::Text},
        {"", Game::JsonElementTag::Text},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::string bytes = BinaryOf(Text(c.text));
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(static_cast<Game::JsonElementTag>(bytes[0]), c.tag);
        EXPECT_EQ(Utf8Of(FromBytes(bytes)->get_Text()), c.text);
    }
    // One tag byte, then the 32-bit value with its low byte first: 12 is 0c 00 00 00. The length 5
    // is given because the string would otherwise end at the first zero byte.
    EXPECT_EQ(BinaryOf(Text("12")), std::string("\x04\x0c\x00\x00\x00", 5));
    // Map tag, a four-byte entry count, then the key with its length in front, the text tag, and
    // the value with its length in front: 1 + 4 + 2 + 1 + 3 = 11 bytes. "ab" is a separate literal
    // because a and b are hex digits and would be taken into the \x02 escape.
    EXPECT_EQ(BinaryOf(ParseUtf8(R"({"k":"ab"})")), std::string("\x02\x01\x00\x00\x00\x01k\x03\x02"
                                                                "ab",
                                                                11));
    // The base element and a placeholder write nothing.
    EXPECT_EQ(BinaryOf(cv::New<JsonElement>()), "");
    // An entry under the empty key comes back under a random key; the others keep theirs.
    std::string entry("\x02\x02\x00\x00\x00\x01k\x04\x01\x00\x00\x00\x00\x04\x02\x00\x00\x00", 18);
    JsonElement* back = FromBytes(entry);
    EXPECT_EQ(back->GetByKey(U("k"))->get_IntValue(), 1);
    // The made-up key can't be known here, so the second entry is fetched by its position.
    EXPECT_EQ(Utf8Of(back->GetAt(1)->get_Text()), "2");
}

TEST_F(JsonElementTest, BadBinaryFailsWithItsMessage)
{
    const struct
    {
        // A std::string with an explicit length where needed, because some inputs hold zero bytes
        // that would cut a plain literal short.
        std::string bytes;
        // Unknown-tag faults end with the tag as an unsigned number, so the byte ff is reported as
        // 255 and not as -1. A huge item count with nothing behind it is refused as a bad count,
        // while a list that claims two items and holds one passes that check and fails at the end
        // of the data.
        std::string message;
    } cases[] = {
        {std::string("\x00", 1), std::string(JsonElement::kUnknownTag) + "0"},
        {"\x08", std::string(JsonElement::kUnknownTag) + "8"},
        {std::string("\x01\x01\x00\x00\x00\xff", 6), std::string(JsonElement::kUnknownTag) + "255"},
        {"", JsonElement::kEndOfData},
        {"\x04\x01\x02", JsonElement::kEndOfData},
        {"\x05\x01\x02\x03\x04\x05\x06\x07", JsonElement::kEndOfData},
        {std::string("\x01\x02\x00\x00\x00\x04\x01\x00\x00\x00", 10), JsonElement::kEndOfData},
        {std::string("\x01\x00\x00\x00\x80", 5), JsonElement::kBadCount},
        {std::string("\x02\xff\xff\xff\x7f", 5), JsonElement::kBadCount},
        {"\x03\xff\xff\xff\xff\x0f", JsonElement::kBadCount},
        {"\x03\x80\x80\x80\x80\x80\x01", JsonElement::kBadCount},
        {"\x03\x05"
         "ab",
         JsonElement::kBadCount},
    };
    for (const auto& c : cases)
    {
        // The message labels the case, since the bytes aren't printable.
        SCOPED_TRACE(c.message);
        EXPECT_EQ(FaultOf([&] { FromBytes(c.bytes); }), c.message);
    }
    // A million nested lists: refused at the depth bound, never recursing.
    std::string nested;
    // Each five bytes are a list of one item, and that item is the next list. The data also stops
    // short after the last one, but the depth fault has to come first.
    for (int i = 0; i < 1000000; ++i)
        nested.append("\x01\x01\x00\x00\x00", 5);
    EXPECT_EQ(FaultOf([&] { FromBytes(nested); }), JsonElement::kTooDeep);
    EXPECT_EQ(FaultOf([] { JsonElement::ReadFromBase64(U("not base64!")); }), JsonElement::kNotBase64);
    EXPECT_EQ(FaultOf([&] { JsonElement::ReadFromFile(cv::Str((m_Folder + "/missing.bin").c_str())); }),
              std::string(JsonElement::kCannotOpen) + m_Folder + "/missing.bin");
}

TEST_F(JsonElementTest, AShortTreeOverALongerFileKeepsItsTailAndStillReads)
{
    const std::string file = m_Folder + "/tree.bin";
    // WriteToFile doesn't cut an existing file. This tree takes 57 bytes and the second only 10:
    // list tag, count, integer tag and value. The size therefore stays at 57 with old bytes behind
    // the new tree, and reading works because the counts tell the reader where the tree ends.
    ParseUtf8(R"(["a long first tree","with more bytes than the second"])")->WriteToFile(cv::Str(file.c_str()));
    const auto longer = std::filesystem::file_size(file);
    ParseUtf8("[1]")->WriteToFile(cv::Str(file.c_str()));
    EXPECT_EQ(std::filesystem::file_size(file), longer);
    EXPECT_EQ(Compact(JsonElement::ReadFromFile(cv::Str(file.c_str()))), R"(["1"])");
}

TEST_F(JsonElementTest, TheCompressedFormsAlwaysFailTouchingNothing)
{
    JsonElement* tree = ParseUtf8("[1]");
    const std::string file = m_Folder + "/compressed.bin";
    const cv::Str path(file.c_str());
    Game::JsonMemoryStream stream;
    // All six calls must be refused before they touch their target. The file reader shows it too:
    // the path doesn't exist, yet the fault is the one about compression and not the one about
    // opening.
    const std::function<void()> calls[] = {
        [&] { tree->WriteCompressedToStream(stream); },     [&] { tree->WriteCompressedToFile(path); },
        [&] { tree->WriteCompressedToBase64(); },           [&] { JsonElement::ReadCompressedFromStream(stream); },
        [&] { JsonElement::ReadCompressedFromFile(path); }, [&] { JsonElement::ReadCompressedFromBase64(U("AQAAAAA=")); },
    };
    for (const auto& call : calls)
        EXPECT_EQ(FaultOf(call), JsonElement::kNoCompression);
    EXPECT_TRUE(stream.Bytes().empty());
    // Still open even after the compressed read, although the plain ReadFromStream closes its
    // stream.
    EXPECT_TRUE(stream.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(JsonElementTest, RecordsAndMapsConvertToElements)
{
    // A null list and an empty one both give null rather than an empty JSON list, so a caller has
    // to be ready for no element at all.
    EXPECT_EQ(Game::JsonRecordConverter::RecordsToJson(nullptr), nullptr);
    auto* records = cv::New<cv::List<Game::NamedParameterRecord*>>();
    EXPECT_EQ(Game::JsonRecordConverter::RecordsToJson(records), nullptr);
    auto* parameters = cv::New<cv::Dictionary<cv::Str, cv::Str>>();
    // The expected text below relies on the entries coming out in the order they were added, speed
    // before mode.
    parameters->set_Item(U("speed"), U("2"));
    parameters->set_Item(U("mode"), U("fast"));
    records->Add(cv::New<Game::NamedParameterRecord>(U("run"), parameters));
    // Empty parameters and null parameters give the same result: the "parameters" member is left
    // out.
    records->Add(cv::New<Game::NamedParameterRecord>(U("stop"), cv::New<cv::Dictionary<cv::Str, cv::Str>>()));
    records->Add(cv::New<Game::NamedParameterRecord>(U("idle"), nullptr));
    EXPECT_EQ(Compact(Game::JsonRecordConverter::RecordsToJson(records)),
              R"([{"name":"run","parameters":{"speed":"2","mode":"fast"}},{"name":"stop"},{"name":"idle"}])");
    EXPECT_EQ(Game::JsonRecordConverter::MapToJson(nullptr), nullptr);
    EXPECT_EQ(Compact(Game::JsonText::Parse(U("[x]"))), R"(["x"])");
}
}  // namespace
