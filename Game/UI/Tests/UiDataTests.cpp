// The data utilities: the property-name list a bag's JSON text starts with, and the flattening of
// arrays, choices and enumerables into single elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/GeneratorBase.h"
#include "Game/Common/Json/JsonToken.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Server/Records/ChoiceValue.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/UI/Widgets/PropertyNamesConverter.h"
#include "Game/UI/Widgets/ValueFlattener.h"
#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Collections.h"

namespace GameTests
{
// A record whose bag goes through the converter.
class ListedBag final : public System::Object
{
public:
    // Typed as the base object so that one field can hold an object, a number, a text, an array or
    // null, as the cases below need.
    System::Object* bag = nullptr;
    CV_CLASS(ListedBag, System::Object, CV_SERIALIZED(bag),
             cvb.MemberAttribute(Game::JsonConverterAttribute::StaticClass(), "Game.PropertyNamesConverter"));
};

// An enumerable whose enumerator is null.
class NoEnumerator final : public Game::GeneratorBase<int32_t>
{
public:
    // The null returned here is what the flattening must report; the typed enumerator below just
    // ends without yielding a value.
    System::Collections::IEnumerator* GetEnumerator() override { return nullptr; }
    cv::Coroutine GetTypedEnumerator() override { co_return; }
    CV_CLASS(NoEnumerator, Game::GeneratorBase<int32_t>);
};

// RegisterLayerTestClasses in UiTestLayers.cpp calls this through a declaration of its own, not a
// shared header, so a change of the signature has to be made in both places.
void RegisterUiDataTestClasses(cv::Image* image)
{
    cv::RegisterClass<ListedBag>(image);
    cv::RegisterClass<Game::GeneratorBase<int32_t>>(image);
    cv::RegisterClass<NoEnumerator>(image);
}
}  // namespace GameTests

namespace
{
// The tests create runtime objects with cv::New, so SetUp brings up the runtime first.
class UiDataTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTests::EnsureRuntime(); }
};

// Parses the text into a JSON token, stores it as the bag of a new record and serializes the whole
// record, so the converter runs through the serializer and the result is wrapped in {"bag":...}. A
// null pointer skips the parsing and leaves the bag itself null.
std::string ListedJson(const char* bagText)
{
    auto* record = cv::New<GameTests::ListedBag>();
    record->bag = bagText == nullptr ? nullptr : Game::JsonUtil::FromObject(Game::JsonUtil::DeserializeAs(cv::Str(bagText), Game::JToken::StaticClass()));
    return GameTests::Utf8(Game::JsonUtil::Serialize(record));
}

TEST_F(UiDataTest, ABagIsWrittenWithTheNamesOfItsListedPropertiesFirst)
{
    struct Case
    {
        const char* bag;
        const char* json;
    };
    // $id and $type are left out of the $fields list but are still written in their place, so a
    // bag holding only those gets an empty list, as does an empty bag. Only the top level is
    // listed: for {"n":{"m":...}} the list holds n and not m, and the inner object gets no list of
    // its own.
    const Case cases[] = {
        {R"({"a":1,"$id":7,"b":"x"})", R"({"bag":{"$fields":["a","b"],"a":1,"$id":7,"b":"x"}})"},
        {R"({"$type":"T","$id":2})", R"({"bag":{"$fields":[],"$type":"T","$id":2}})"},
        {R"({})", R"({"bag":{"$fields":[]}})"},
        {R"({"n":{"m":[1,2.5,true,null]}})", R"({"bag":{"$fields":["n"],"n":{"m":[1,2.5,true,null]}}})"},
        // Values that are no JSON object are written unchanged.
        {"12", R"({"bag":12})"},
        {R"("text")", R"({"bag":"text"})"},
        {"[1,2]", R"({"bag":[1,2]})"},
        {nullptr, R"({"bag":null})"},
    };
    // The message picks a word for the null case because streaming a null char pointer is
    // undefined.
    for (const Case& c : cases)
        EXPECT_EQ(ListedJson(c.bag), c.json) << (c.bag != nullptr ? c.bag : "null");
    // Asked directly, without the serializer: the converter claims JObject but not JArray, and it
    // only writes, so reading is both denied by CanRead and refused with an exception.
    auto* converter = cv::New<Game::PropertyNamesConverter>();
    EXPECT_TRUE(converter->CanConvert(Game::JObject::StaticClass()));
    EXPECT_FALSE(converter->CanConvert(Game::JArray::StaticClass()));
    EXPECT_FALSE(converter->CanRead());
    // Runtime exceptions are thrown as pointers, so the expected type is a pointer too.
    EXPECT_THROW(converter->ReadJson(nullptr, Game::JObject::StaticClass(), nullptr), System::NotImplementedException*);
}

// What the flattening hands on, as text ("[a]" for an array passed whole, "?" for anything else).
std::vector<std::string> Flattened(System::Object* value)
{
    // The callback only collects, nulls included and in the order received; the items are turned
    // into text after Flatten has returned.
    auto* seen = cv::New<cv::List<System::Object*>>();
    Game::ValueFlattener::Flatten(value, cv::Delegate<void(System::Object*)>::FromLambda(
                                             [seen](System::Object* item) { seen->Add(item); }));
    std::vector<std::string> out;
    for (System::Object* item : *seen)
    {
        // Null has to be tested first, since every later branch asks the item for its class.
        if (item == nullptr)
            out.push_back("null");
        else if (item->GetClass()->elementKind == cv::ElementKind::String)
            out.push_back(GameTests::Utf8(cv::Str(static_cast<System::String*>(item))));
        else if (cv::CanUnboxAs(item->GetClass(), cv::corlib::Char()))
            out.push_back(std::string(1, static_cast<char>(cv::UnboxAs<char16_t>(item))));
        else if (cv::CanUnboxAs(item->GetClass(), cv::corlib::Int32()))
            out.push_back(std::to_string(cv::UnboxAs<int32_t>(item)));
        else if ((item->GetClass()->flags & cv::kClassArray) != 0)
            out.push_back("[a]");
        else
            out.push_back("?");
    }
    return out;
}

TEST_F(UiDataTest, FlatteningHandsOnTheElementsOfArraysChoicesTextsListsAndEnumerables)
{
    // The same inner array sits in outer twice. Flattening outer opens one level only and hands on
    // two whole arrays, while flattening inner itself gives its text and its null element.
    auto* inner = cv::Array<System::Object*>::New(2);
    inner->Elements()[0] = cv::Str("x").Get();
    inner->Elements()[1] = nullptr;
    auto* outer = cv::Array<System::Object*>::New(2);
    outer->Elements()[0] = inner;
    outer->Elements()[1] = inner;
    auto* numbers = cv::New<cv::List<int32_t>>();
    numbers->Add(4);
    numbers->Add(5);
    // A null value is no error: the callback is simply not called.
    EXPECT_EQ(Flattened(nullptr), std::vector<std::string>{});
    EXPECT_EQ(Flattened(outer), (std::vector<std::string>{"[a]", "[a]"})) << "inner arrays are passed whole";
    EXPECT_EQ(Flattened(inner), (std::vector<std::string>{"x", "null"}));
    // With no second value the choice falls back to its first, whose elements are handed on as if
    // the array had been passed directly.
    EXPECT_EQ(Flattened(Game::ChoiceValue::New(inner, nullptr)), (std::vector<std::string>{"x", "null"}));
    EXPECT_EQ(Flattened(Game::ChoiceValue::New(inner, numbers)), (std::vector<std::string>{"4", "5"}))
        << "the second wins";
    // A text is taken apart into its characters, so "ab" gives two items and not one.
    EXPECT_EQ(Flattened(cv::Str("ab").Get()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Flattened(numbers), (std::vector<std::string>{"4", "5"}));
}

TEST_F(UiDataTest, AValueThatCannotBeFlattenedIsAFormatErrorHoldingTheCause)
{
    // Checks both layers of the error: the outer one is the same for each failure, a
    // FormatException with the kFailed text, while the inner one carries the class and message of
    // the actual cause. The class comparison is exact, so a derived exception class would not
    // pass.
    auto expectFailure = [](System::Object* value, const cv::Class* innerClass, const char* innerMessage) {
        try
        {
            Game::ValueFlattener::Flatten(value, cv::Delegate<void(System::Object*)>::FromLambda([](System::Object*) {}));
            // Reached only when nothing was thrown; without it a value that flattens quietly would
            // pass.
            ADD_FAILURE() << "no error";
        }
        catch (System::Exception* error)
        {
            EXPECT_EQ(error->GetClass(), System::FormatException::StaticClass());
            EXPECT_EQ(GameTests::Utf8(error->message), Game::ValueFlattener::kFailed);
            // Stops before the lines below read through a null inner exception. It leaves only
            // this lambda, so the calls after it still run.
            ASSERT_NE(error->innerException, nullptr);
            EXPECT_EQ(error->innerException->GetClass(), innerClass);
            EXPECT_EQ(GameTests::Utf8(error->innerException->message), innerMessage);
        }
    };
    // A boxed number has no elements to hand on, so the cause is an ArgumentException. For the
    // null enumerator the cause is itself a FormatException, and its message names the value's
    // full type.
    expectFailure(cv::BoxValue<int32_t>(3), System::ArgumentException::StaticClass(), Game::ValueFlattener::kNotEnumerable);
    expectFailure(cv::New<GameTests::NoEnumerator>(), System::FormatException::StaticClass(),
                  "The enumerator of the value of type GameTests.NoEnumerator is null.");
    // The callback's own error comes out the same way.
    try
    {
        // The one-character text makes the flattening call the callback, which throws at once;
        // "full" must then be found on the inner exception and not on the one caught.
        Game::ValueFlattener::Flatten(cv::Str("a").Get(), cv::Delegate<void(System::Object*)>::FromLambda([](System::Object*) {
            cv::Throw(cv::NewException(System::InvalidOperationException::StaticClass(), "full"));
        }));
        ADD_FAILURE() << "no error";
    }
    catch (System::Exception* error)
    {
        ASSERT_NE(error->innerException, nullptr);
        EXPECT_EQ(GameTests::Utf8(error->innerException->message), "full");
    }
}
}  // namespace
