// The engine's vector values as managed value types, the JSON library's converters, and the
// write-only vector converters.
#include <gtest/gtest.h>

#include "Game/Common/VectorJsonConverters.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
using GameTests::Utf8;

// gtest calls SetUp before each test, so the runtime is asked for before a body allocates managed
// objects; EnsureRuntime therefore has to bear repeated calls.
class VectorJsonConverterTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTests::EnsureRuntime(); }
};

// Runs the whole library, not one converter, and turns the managed text into UTF-8 so that it
// compares with plain literals.
std::string Json(System::Object* value) { return Utf8(Game::JsonUtil::Serialize(value)); }

TEST_F(VectorJsonConverterTest, VectorsAreValueTypesOfTheEngineAssembly)
{
    struct Case
    {
        const cv::Class* klass;
        const char* name;
        // Bytes of the unboxed value, four per float: three components give 12.
        int32_t size;
        uint32_t fields;
    };
    const Case cases[] = {
        {cv::TypeOf<Vector2f>(), "Vector2", 8, 2},
        {cv::TypeOf<Vector3f>(), "Vector3", 12, 3},
        {cv::TypeOf<Vector4f>(), "Vector4", 16, 4},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.klass->name, c.name);
        EXPECT_STREQ(c.klass->nameSpace, "VexraEngine");
        EXPECT_NE(c.klass->flags & cv::kClassValueType, 0u);
        EXPECT_EQ(c.klass->valueSize, c.size);
        // ASSERT leaves the test on a wrong count, since the loop below would otherwise index
        // fields that may not exist.
        ASSERT_EQ(c.klass->fieldCount, c.fields);
        for (uint32_t k = 0; k < c.fields; ++k)
        {
            // k = 3 picks "w", expected at offset 16 + 12 = 28: w lies last in memory although its
            // converter writes it first.
            EXPECT_EQ(std::string(c.klass->fields[k].name), std::string(1, "xyzw"[k]));
            EXPECT_EQ(c.klass->fields[k].offset, static_cast<int32_t>(16 + 4 * k));  // boxed: after the header
        }
    }
    // The lookup by name must yield the same pointer as TypeOf, because CanConvert compares
    // classes by address.
    EXPECT_EQ(cv::ClassFromName(cv::OpenAssembly("VexraEngine.dll"), "VexraEngine", "Vector3"), cv::TypeOf<Vector3f>());
    // Boxes are exact: a Vector3 does not unbox as a Vector4.
    System::Object* boxed = cv::BoxValue(Vector3f(1, 2, 3));
    EXPECT_EQ(boxed->GetClass(), cv::TypeOf<Vector3f>());
    EXPECT_EQ(cv::UnboxAs<Vector3f>(boxed).z, 3.0f);
    // Managed exceptions are thrown as pointers, so the expected type carries a star.
    EXPECT_THROW(cv::UnboxAs<Vector4f>(boxed), System::InvalidCastException*);
}

TEST_F(VectorJsonConverterTest, MembersNamingAConverterAreWrittenThroughIt)
{
    auto* placed = cv::New<GameTests::Placed>();
    placed->size = Vector2f(0.5f, 2);
    // 0.8f has no exact binary form: the expected "0.8" also checks that the digits are the
    // float's own, not those of its widened double (about 0.800000012).
    placed->offset = Vector3f(1, -2.25f, 0.8f);
    placed->tint = Vector4f(0.1f, 0.2f, 0.3f, 1);
    placed->plain = Vector3f(4, 5, 6);
    // The four-component value starts with its fourth; a member without a converter takes the
    // library's form (its public fields).
    EXPECT_EQ(Json(placed), "{\"size\":{\"x\":0.5,\"y\":2.0},\"offset\":{\"x\":1.0,\"y\":-2.25,\"z\":0.8},"
                            "\"tint\":{\"w\":1.0,\"x\":0.1,\"y\":0.2,\"z\":0.3},\"plain\":{\"x\":4.0,\"y\":5.0,\"z\":6.0}}");

    // Write-only: reading takes the library's own form, so the text reads back.
    auto* copy = Game::JsonUtil::Deserialize<GameTests::Placed>(Game::JsonUtil::Serialize(placed));
    // Reading must go by name, not position: the text starts with w, and taken in field order w
    // would receive the last number, 0.3.
    EXPECT_EQ(copy->tint.w, 1.0f);
    EXPECT_EQ(copy->offset.y, -2.25f);
    EXPECT_EQ(copy->size.x, 0.5f);
}

TEST_F(VectorJsonConverterTest, ConvertersTestTheirExactTypeAndOnlyWrite)
{
    auto* v2 = cv::New<Game::Vector2JsonConverter>();
    auto* v3 = cv::New<Game::Vector3JsonConverter>();
    auto* v4 = cv::New<Game::Vector4JsonConverter>();
    Game::JsonConverter* converters[] = {v2, v3, v4};
    const cv::Class* types[] = {cv::TypeOf<Vector2f>(), cv::TypeOf<Vector3f>(), cv::TypeOf<Vector4f>()};
    for (int i = 0; i < 3; ++i)
    {
        // All nine pairings are tried, and only the diagonal may be true; the message names the
        // failing pair.
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(converters[i]->CanConvert(types[j]), i == j) << i << " " << j;
        EXPECT_FALSE(converters[i]->CanConvert(cv::corlib::Single()));
        EXPECT_FALSE(converters[i]->CanRead());
        // Even the converter's own type is refused, and the null arguments do no harm because the
        // throw comes before any use of them.
        EXPECT_THROW(converters[i]->ReadJson(nullptr, types[i], nullptr), System::NotImplementedException*);
    }
}

// Drives a converter outside the library: what it writes, as text.
class Recorder final : public Game::JsonWriter
{
public:
    void WriteStartObject() override { text += "{"; }
    void WriteEndObject() override { text += "}"; }
    void WritePropertyName(cv::Str name) override { text += Utf8(name) + ":"; }
    void WriteStartArray() override { text += "["; }
    void WriteEndArray() override { text += "]"; }
    // Numbers are recorded as a bare "n", so the recorder checks the order of calls and leaves
    // number formatting to the library's tests above.
    void WriteValue(float) override { text += "n,"; }
    void WriteValue(cv::Str value) override { text += "\"" + Utf8(value) + "\","; }
    void WriteToken(System::Object*) override { text += "t,"; }
    std::string text;
};

TEST_F(VectorJsonConverterTest, AValueOfAnotherTypeIsAnInvalidCast)
{
    Recorder recorder;
    auto* v3 = cv::New<Game::Vector3JsonConverter>();
    EXPECT_THROW(v3->WriteJson(recorder, cv::BoxValue(Vector2f(1, 2))), System::InvalidCastException*);
    EXPECT_THROW(v3->WriteJson(recorder, cv::BoxValue(1.0f)), System::InvalidCastException*);
    EXPECT_THROW(v3->WriteJson(recorder, nullptr), System::NullReferenceException*);
    // The recorder is shared by the three failing calls; its empty text shows that the unboxing
    // fails before the object is opened, so no half-written object is left.
    EXPECT_EQ(recorder.text, "");
    v3->WriteJson(recorder, cv::BoxValue(Vector3f(1, 2, 3)));
    // The comma after z is the recorder's own: it puts one after each value, the last included.
    EXPECT_EQ(recorder.text, "{x:n,y:n,z:n,}");
}

TEST_F(VectorJsonConverterTest, TheLibraryReadsAndWritesThroughAReadingConverter)
{
    auto* converted = cv::New<GameTests::Converted>();
    converted->speed = 1.5f;
    // The numbers tell the converter's path from the library's own form: 1.5 is written as 3.0 and
    // 5.0 is read as 2.5, where the plain form would keep both.
    EXPECT_EQ(Json(converted), "{\"speed\":3.0}");
    auto* copy = Game::JsonUtil::Deserialize<GameTests::Converted>(cv::Str("{\"speed\":5.0}"));
    EXPECT_EQ(copy->speed, 2.5f);
}

TEST_F(VectorJsonConverterTest, ConverterFaultsAreJsonErrors)
{
    // A member name outside any object, and a converter class that is not registered.
    EXPECT_THROW(Json(cv::New<GameTests::Stray>()), Game::JsonException*);
    EXPECT_THROW(Json(cv::New<GameTests::Unresolved>()), Game::JsonException*);
    EXPECT_THROW(Game::JsonUtil::Deserialize<GameTests::Unresolved>(cv::Str("{\"value\":1}")), Game::JsonException*);
    // Arrays and texts: a name or an object's end inside an array is refused.
    auto* listing = cv::New<GameTests::Listing>();
    // The int member comes out as an array holding a text with an escaped quote, a null and an
    // empty nested array.
    EXPECT_EQ(Json(listing), R"({"mode":["a\"b",null,[]]})");
    for (int32_t mode : {1, 2})
    {
        listing->mode = mode;
        // The streamed mode tells which of the two misplaced calls was let through.
        EXPECT_THROW(Json(listing), Game::JsonException*) << mode;
    }
}
}  // namespace
