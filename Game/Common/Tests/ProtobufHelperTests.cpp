// The protocol-buffer codec: encodings checked against protoc --decode_raw, round trips, the
// compression boundary and wrapping, and hostile bytes refused with one wrapping error.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Game/Common/GzipStream.h"
#include "Game/Common/ObjectSurrogate.h"
#include "Game/Common/ProtobufHelper.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/Common/Tests/ServerReplyWriter.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Runtime.h"

namespace GameTests
{
// The number given to a member is its field number on the wire. A member declared without one,
// such as unnumbered below, is left out of the encoding.
#define GAME_PROTO(member, number) CV_FIELD(member, {cv::kFieldAttrPublic, nullptr, number})

class ProtoInner final : public System::Object
{
public:
    int32_t a = 0;
    cv::Str s;
    CV_CLASS(ProtoInner, System::Object, GAME_PROTO(a, 1), GAME_PROTO(s, 2));
};

// Holds one member for each kind of field the codec handles here: varints, fixed 32 and 64 bits,
// text, bytes, a nested message, repeated fields as list and as array, and an enumeration. The
// numbers 1 to 12 are the ones that head the lines of protoc's raw decoding, so renumbering a
// member changes that expected text.
class ProtoRecord final : public System::Object
{
public:
    int32_t id = 0;
    int64_t big = 0;
    bool flag = false;
    float ratio = 0;
    double exact = 0;
    cv::Str name;
    cv::Array<uint8_t>* blob = nullptr;
    ProtoInner* inner = nullptr;
    cv::List<int32_t>* numbers = nullptr;
    cv::List<ProtoInner*>* items = nullptr;
    cv::Array<int64_t>* stamps = nullptr;
    Rarity kind = Rarity::Common;
    int32_t unnumbered = 0;
    CV_CLASS(ProtoRecord, System::Object, GAME_PROTO(id, 1), GAME_PROTO(big, 2), GAME_PROTO(flag, 3), GAME_PROTO(ratio, 4),
             GAME_PROTO(exact, 5), GAME_PROTO(name, 6), GAME_PROTO(blob, 7), GAME_PROTO(inner, 8), GAME_PROTO(numbers, 9),
             GAME_PROTO(items, 10), GAME_PROTO(stamps, 11), GAME_PROTO(kind, 12), CV_NONSERIALIZED(unnumbered));
};

// With a single bytes field the encoded length follows directly from the blob's length, which lets
// a test hit the compression threshold to the byte.
class ProtoBlob final : public System::Object
{
public:
    cv::Array<uint8_t>* blob = nullptr;
    CV_CLASS(ProtoBlob, System::Object, GAME_PROTO(blob, 1));
};

// A message carrying loosely typed values: one alone, several in a list.
class ProtoLoose final : public System::Object
{
public:
    int32_t id = 0;
    Game::ObjectSurrogate* value = nullptr;
    cv::List<Game::ObjectSurrogate*>* values = nullptr;
    CV_CLASS(ProtoLoose, System::Object, GAME_PROTO(id, 1), GAME_PROTO(value, 2), GAME_PROTO(values, 3));
};

// A chain: each link holds the next.
class ProtoLink final : public System::Object
{
public:
    ProtoLink* next = nullptr;
    CV_CLASS(ProtoLink, System::Object, GAME_PROTO(next, 1));
};
#undef GAME_PROTO

// An enumeration wider than 32 bits, for the surrogate's overflow.
enum class WideMark : int64_t
{
    Small = 1,
    // 2 to the 40th does not fit in 32 bits, while Small in the same enumeration does.
    Huge = 1LL << 40,
};
CV_ENUM(WideMark);
constexpr const char* kWideMarkNames[] = {"Small", "Huge"};
constexpr int64_t kWideMarkValues[] = {1, 1LL << 40};

void RegisterProtobufTestClasses(cv::Image* image)
{
    // Names and values are matched by position, and the 2 is the length of both arrays, so a new
    // enumerator needs a change in each of them and here.
    cv::RegisterEnum<WideMark>(image, "WideMark", "GameTests", kWideMarkNames, kWideMarkValues, 2);
    cv::RegisterClass<ProtoInner>(image);
    cv::RegisterClass<ProtoRecord>(image);
    cv::RegisterClass<ProtoBlob>(image);
    cv::RegisterClass<ProtoLink>(image);
    cv::RegisterClass<ProtoLoose>(image);
}
}  // namespace GameTests

namespace
{
using Game::ProtobufHelper;
using namespace GameTests;

std::string ProtoBytes(cv::Array<uint8_t>* bytes)
{
    // The length is passed explicitly because the bytes may contain zeros, which would end a C
    // string early.
    return std::string(reinterpret_cast<const char*>(bytes->Elements()), static_cast<size_t>(bytes->Length()));
}

// protoc's raw decoding of the bytes.
std::string DecodeRaw(const std::string& bytes)
{
    // mkstemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/protobuf-raw-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    // popen gives a pipe in one direction, used here for the output, so the input reaches protoc
    // through the file.
    const std::string command = std::string("protoc --decode_raw < ") + path;
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    size_t got;
    while (pipe != nullptr && (got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, got);
    // A pipe that did not open counts as -1, and a shell that cannot find protoc exits with a
    // nonzero status, so a missing tool fails the test instead of passing as empty text.
    EXPECT_EQ(pipe != nullptr ? pclose(pipe) : -1, 0) << "protoc --decode_raw (protobuf-compiler) runs";
    unlink(path);
    return text;
}

ProtoInner* Inner(int32_t a, const char* s)
{
    auto* inner = cv::New<ProtoInner>();
    inner->a = a;
    inner->s = cv::Str(s);
    return inner;
}

// The values are picked for their encodings: -2 is a negative 32-bit number, 300 needs a two-byte
// varint, the name has a character outside ASCII, and inner holds a zero. The flag stays false to
// show that a default value is still written.
ProtoRecord* Sample()
{
    auto* r = cv::New<ProtoRecord>();
    r->id = -2;
    r->big = 1LL << 40;
    r->ratio = 1.5f;
    r->exact = -0.25;
    r->name = CV_LIT(u"n\u00e9");
    // The length 2 is needed because the text starts with a zero byte.
    r->blob = ToArray(std::string("\x00\x01", 2));
    r->inner = Inner(0, "in");
    r->numbers = cv::New<cv::List<int32_t>>();
    r->numbers->Add(7);
    r->numbers->Add(300);
    r->items = cv::New<cv::List<ProtoInner*>>();
    r->items->Add(Inner(1, "x"));
    r->items->Add(Inner(2, "y"));
    r->stamps = cv::Array<int64_t>::New(2);
    (*r->stamps)[0] = 5;
    (*r->stamps)[1] = -1;
    r->kind = Rarity::Rare;
    // Set to something other than 0, so that a 0 after the round trip proves the member was not
    // sent.
    r->unnumbered = 99;
    return r;
}

class ProtobufHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureRuntime();
        // The threshold is a static setting of the helper, so it is set again before each test;
        // the boundary test relies on 10240.
        ProtobufHelper::set_CompressThreshold(10240);
    }
};

TEST_F(ProtobufHelperTest, EncodingMatchesProtocsRawDecoding)
{
    const std::string encoded = ProtoBytes(ProtobufHelper::Serialize(Sample(), false));
    // Negative integers are sign-extended to 64 bits: -2 appears as 18446744073709551614, which is
    // 2 to the 64th less 2. The false flag and the inner zero are present, each list element has
    // its own tag, 1.5 and -0.25 appear as their IEEE bits, and nothing stands for unnumbered.
    EXPECT_EQ(DecodeRaw(encoded),
              "1: 18446744073709551614\n"
              "2: 1099511627776\n"
              "3: 0\n"
              "4: 0x3fc00000\n"
              "5: 0xbfd0000000000000\n"
              "6: \"n\\303\\251\"\n"
              "7: \"\\000\\001\"\n"
              "8 {\n  1: 0\n  2: \"in\"\n}\n"
              "9: 7\n"
              "9: 300\n"
              "10 {\n  1: 1\n  2: \"x\"\n}\n"
              "10 {\n  1: 2\n  2: \"y\"\n}\n"
              "11: 5\n"
              "11: 18446744073709551615\n"
              "12: 3\n");
}

TEST_F(ProtobufHelperTest, RoundTrip)
{
    // Compression is allowed here, but the sample is far below the threshold, so these bytes
    // travel uncompressed.
    auto* copy = ProtobufHelper::Deserialize<ProtoRecord>(ProtobufHelper::Serialize(Sample(), true));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->id, -2);
    EXPECT_EQ(copy->big, 1LL << 40);
    EXPECT_FALSE(copy->flag);
    EXPECT_EQ(copy->ratio, 1.5f);
    EXPECT_EQ(copy->exact, -0.25);
    EXPECT_EQ(Utf8(copy->name), "n\xC3\xA9");
    EXPECT_EQ(ProtoBytes(copy->blob), std::string("\x00\x01", 2));
    EXPECT_EQ(copy->inner->a, 0);
    EXPECT_EQ(Utf8(copy->inner->s), "in");
    ASSERT_EQ(copy->numbers->get_Count(), 2);
    EXPECT_EQ(copy->numbers->get_Item(1), 300);
    ASSERT_EQ(copy->items->get_Count(), 2);
    EXPECT_EQ(Utf8(copy->items->get_Item(1)->s), "y");
    ASSERT_EQ(copy->stamps->Length(), 2);
    EXPECT_EQ((*copy->stamps)[1], -1);
    EXPECT_EQ(copy->kind, Rarity::Rare);
    EXPECT_EQ(copy->unnumbered, 0) << "a field without a number is not sent";

    // Packed scalars and unknown fields are read too.
    const std::string packed = ReplyWriter().Bytes(std::string("\x4a\x03\x01\x02\x03" "\xf8\x01\x05" "\x08\x04", 10)).Get();
    // 0x4a is field 9 with a length, here three packed varints 1, 2 and 3. The tag f8 01 is 248,
    // which is field 31 as a varint and unknown to the record. Id 4 comes after it, so it is read
    // correctly only if the unknown value was skipped by exactly its own size.
    auto* read = ProtobufHelper::Deserialize<ProtoRecord>(ToArray(packed));
    ASSERT_EQ(read->numbers->get_Count(), 3);
    EXPECT_EQ(read->numbers->get_Item(2), 3);
    EXPECT_EQ(read->id, 4);
}

TEST_F(ProtobufHelperTest, CompressionBoundary)
{
    // The threshold itself stays uncompressed; one byte more is compressed.
    for (int32_t encodedLength : {10240, 10241})
    {
        auto* blob = cv::New<ProtoBlob>();
        blob->blob = ToArray(std::string(static_cast<size_t>(encodedLength - 3), 'b'));  // tag + two-byte length
        // Confirms the arithmetic before the boundary is judged: 10237 blob bytes, one tag byte
        // and two length bytes make 10240.
        ASSERT_EQ(ProtobufHelper::Serialize(blob, false)->Length(), encodedLength);
        cv::Array<uint8_t>* bytes = ProtobufHelper::Serialize(blob, true);
        EXPECT_EQ(ProtobufHelper::IsCompressed(bytes), encodedLength > 10240) << encodedLength;
        if (encodedLength > 10240)
        {
            std::string inflated;
            // The gzip stream starts after a prefix of four bytes, so both the pointer and the
            // length move by 4.
            ASSERT_TRUE(Game::Gzip::Inflate(bytes->Elements() + 4, static_cast<size_t>(bytes->Length() - 4), inflated,
                                            Game::Gzip::kMaxInflatedBytes));
            EXPECT_EQ(inflated, ProtoBytes(ProtobufHelper::Serialize(blob, false)));
        }
        EXPECT_EQ(ProtobufHelper::Deserialize<ProtoBlob>(bytes)->blob->Length(), encodedLength - 3);
    }
    // Both texts have the gzip signature after the four-byte prefix and differ only in length.
    // Prefix and the ten-byte gzip header make 14, so 13 bytes are too few to count as compressed.
    EXPECT_FALSE(ProtobufHelper::IsCompressed(ToArray(std::string("\0\0\0\0\x1f\x8b\x08\0\0\0\0\0\0", 13))));
    EXPECT_TRUE(ProtobufHelper::IsCompressed(ToArray(std::string("\0\0\0\0\x1f\x8b\x08\0\0\0\0\0\0\0", 14))));
    EXPECT_THROW(ProtobufHelper::IsCompressed(nullptr), System::NullReferenceException*);
}

std::string Wrap(const std::string& bytes)
{
    // Deflate appends its stream after these four bytes, which gives the layout that IsCompressed
    // looks for. Wrapping the result again nests one wrapper in another.
    std::string wrapped(4, '\0');
    Game::Gzip::Deflate(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), wrapped);
    return wrapped;
}

TEST_F(ProtobufHelperTest, WrappingsAreUndoneWithinBounds)
{
    const std::string plain = ProtoBytes(ProtobufHelper::Serialize(Sample(), false));
    std::string twice = Wrap(Wrap(plain));
    EXPECT_EQ(ProtobufHelper::Deserialize<ProtoRecord>(ToArray(twice))->id, -2) << "inflated twice";

    // Each layer is well formed and the message inside is good, so the refusal expected below
    // comes from the depth of the wrapping alone.
    std::string fifty = plain;
    for (int i = 0; i < 50; ++i)
        fifty = Wrap(fifty);
    std::string deep;
    // Builds the chain from the innermost link outwards, since each link must state the size of
    // what it holds. The first pass gives 0a 00, the second 0a 02 0a 00, where 0a is field 1 with
    // a length.
    for (int i = 0; i < 200; ++i)
    {
        std::string length;
        uint32_t n = static_cast<uint32_t>(deep.size());
        // Writes the length as a varint, low seven bits first, with the high bit set while more
        // follow: 128 becomes 80 01. The body runs at least once, so an empty link still gets its
        // length byte 0.
        do
        {
            length.push_back(static_cast<char>((n & 0x7F) | (n > 0x7F ? 0x80 : 0)));
            n >>= 7;
        } while (n != 0);
        deep = "\x0a" + length + deep;
    }
    // 0x32 is the tag of field 6, the name, with a length. A length of 0x10 claims 16 bytes where
    // three follow, and f0 ff ff ff 0f is 4294967280, which would wrap a 32-bit position
    // backwards. The literals are split before "abc" because those letters are hex digits and
    // would join the escape. A 64-bit varint has at most ten bytes, so eleven are refused.
    const struct
    {
        const char* what;
        std::string bytes;
        const cv::Class* type;
    } cases[] = {
        {"50 nested wrappers", fifty, ProtoRecord::StaticClass()},
        {"a wrapped gzip bomb", "\0\0\0\0" + std::string(), ProtoRecord::StaticClass()},
        {"a varint of eleven bytes", std::string("\x08") + std::string(10, '\xff') + "\x01", ProtoRecord::StaticClass()},
        {"a length past the end", "\x32\x10" "abc", ProtoRecord::StaticClass()},
        {"a length that overflows the cursor", "\x32\xf0\xff\xff\xff\x0f" "abc", ProtoRecord::StaticClass()},
        {"a wrong wire type", "\x0d\0\0\0\0", ProtoRecord::StaticClass()},
        {"a cut fixed64", "\x29\0\0", ProtoRecord::StaticClass()},
        {"messages nested 200 deep", deep, GameTests::ProtoLink::StaticClass()},
        {"a damaged wrapper", std::string("\0\0\0\0\x1f\x8b\x08\0\0\0\0\0\0\0\0\0", 16), ProtoRecord::StaticClass()},
    };
    for (const auto& c : cases)
    {
        std::string bytes = c.bytes;
        // The bytes for this case are made here: zeros one byte past the inflation limit, which
        // deflate to a small input, so the limit must be applied to the output and not to the
        // input.
        if (std::string(c.what) == "a wrapped gzip bomb")
        {
            std::string zeros((Game::Gzip::kMaxInflatedBytes) + 1, '\0');
            bytes = Wrap(zeros);
        }
        try
        {
            ProtobufHelper::Deserialize(ToArray(bytes), c.type);
            ADD_FAILURE() << c.what << " was read";
        }
        catch (System::Exception* e)
        {
            // The catch also takes derived classes, so the exact class is compared: an inner error
            // that escaped without being wrapped would fail here.
            EXPECT_EQ(e->GetClass(), System::Exception::StaticClass()) << c.what;
            // The message must name the type being read; this prefix fits both ProtoRecord and
            // ProtoLink.
            EXPECT_NE(Utf8(e->message).find("GameTests.Proto"), std::string::npos) << c.what << ": " << Utf8(e->message);
        }
    }
    // Null bytes raise an exception here too, rather than giving a null object.
    EXPECT_THROW(ProtobufHelper::Deserialize(nullptr, ProtoRecord::StaticClass()), System::Exception*);
}

TEST_F(ProtobufHelperTest, Files)
{
    char path[] = "/tmp/protobuf-file-XXXXXX";
    // mkstemp creates the file and returns an open descriptor. Only the reserved name is wanted,
    // so the descriptor is closed and the helper writes to the existing empty file.
    close(mkstemp(path));
    ProtobufHelper::SerializeToFile(Sample(), cv::Str(path));
    auto* read = cv::Cast<ProtoRecord>(ProtobufHelper::DeserializeFromFile(cv::Str(path), ProtoRecord::StaticClass()));
    EXPECT_EQ(read->big, 1LL << 40);
    unlink(path);
}
// The class name and message of the managed exception f raises ("" when it raises none).
template <class F>
std::string RaisedBy(F f)
{
    try
    {
        f();
    }
    catch (System::Exception* e)
    {
        // Gives "Class: message", so callers can compare the whole text or, with rfind(text, 0)
        // equal to 0, just its beginning.
        return std::string(e->GetClass()->name) + ": " + Utf8(e->message);
    }
    return "";
}

// The surrogate carries each accepted type through its store and back as the same value: a value
// type as the same class and bytes, an enumeration as its 32-bit number, a text, the arrays, null.
TEST_F(ProtobufHelperTest, TheSurrogateCarriesEachAcceptedTypeThroughItsStore)
{
    // Zero and bytes above 0x7F would be altered or cut short if the array were carried as text.
    auto* bytes = cv::Array<uint8_t>::New(3);
    (*bytes)[0] = 0, (*bytes)[1] = 0x80, (*bytes)[2] = 0xFF;
    auto* chars = cv::Array<char16_t>::New(2);
    (*chars)[0] = u'\u00e9', (*chars)[1] = u'\uffff';
    const struct
    {
        const char* name;
        System::Object* value;
        // The class expected to come back. It differs from the class of the value only for the
        // enumeration, which returns as a plain 32-bit integer.
        const cv::Class* backAs;
        // What ToString must give; where this is empty, the text is not checked.
        std::string text;
    } cases[] = {
        {"byte", cv::BoxValue<uint8_t>(200), cv::TypeOf<uint8_t>(), "200"},
        {"bool", cv::BoxValue(true), cv::TypeOf<bool>(), "True"},
        {"short", cv::BoxValue<int16_t>(-300), cv::TypeOf<int16_t>(), "-300"},
        {"enum", cv::BoxValue(Rarity::Rare), cv::TypeOf<int32_t>(), "3"},
        {"int zero", cv::BoxValue<int32_t>(0), cv::TypeOf<int32_t>(), "0"},
        {"int", cv::BoxValue<int32_t>(INT32_MIN), cv::TypeOf<int32_t>(), "-2147483648"},
        {"long", cv::BoxValue<int64_t>(-(1LL << 50)), cv::TypeOf<int64_t>(), "-1125899906842624"},
        {"float", cv::BoxValue(-2.5f), cv::TypeOf<float>(), "-2.5"},
        {"decimal", cv::BoxValue(System::Decimal::Parse(CV_LIT(u"-19.990"))), cv::TypeOf<System::Decimal>(),
         "-19.990"},
        {"double", cv::BoxValue(1.0 / 3.0), cv::TypeOf<double>(), ""},
        {"char", cv::BoxValue(u'\u20ac'), cv::TypeOf<char16_t>(), "\xe2\x82\xac"},
        {"string", CV_LIT(u"caf\u00e9"), System::String::StaticClass(), "caf\xc3\xa9"},
        {"empty string", CV_LIT(u""), System::String::StaticClass(), ""},
        {"string with a NUL", CV_LIT(u"a\u0000b"), System::String::StaticClass(), ""},
        {"date-time", cv::BoxValue(System::DateTime(2026, 12, 31, 23, 59, 58, System::DateTimeKind::Utc)),
         cv::TypeOf<System::DateTime>(), ""},
        {"bytes", bytes, cv::TypeOf<cv::Array<uint8_t>*>(), ""},
        {"chars", chars, cv::TypeOf<cv::Array<char16_t>*>(), ""},
    };
    for (const auto& row : cases)
    {
        Game::NamedValueStore* store = Game::NamedValueStore::New();
        Game::ObjectSurrogate* back = nullptr;
        // Goes through the store in both directions. Comparing with "" makes a failure show the
        // class and message of the exception instead of ending the test with an uncaught one.
        ASSERT_EQ(RaisedBy([&] {
                      Game::ObjectSurrogate::From(row.value)->GetObjectData(store);
                      back = Game::ObjectSurrogate::FromStore(store);
                  }),
                  "")
            << row.name;
        System::Object* value = back->get_Value();
        ASSERT_NE(value, nullptr) << row.name;
        ASSERT_EQ(value->GetClass(), row.backAs) << row.name;
        if (row.backAs == System::String::StaticClass())
        {
            EXPECT_EQ(cv::Str(static_cast<System::String*>(value)), cv::Str(static_cast<System::String*>(row.value)))
                << row.name;
        }
        else if (row.value == bytes)
        {
            EXPECT_EQ(ProtoBytes(static_cast<cv::Array<uint8_t>*>(value)), ProtoBytes(bytes));
        }
        else if (row.value == chars)
        {
            auto* units = static_cast<cv::Array<char16_t>*>(value);
            ASSERT_EQ(units->Length(), 2);
            EXPECT_EQ((*units)[0], u'\u00e9');
            EXPECT_EQ((*units)[1], u'\uffff');
        }
        else if (row.backAs != row.value->GetClass())
        {
            // Reached only by the enumeration row: Rarity::Rare comes back as the number 3.
            EXPECT_EQ(cv::UnboxAs<int32_t>(value), 3) << row.name;
        }
        else
        {
            // Comparing raw bytes over the size of the value is stricter than comparing numbers:
            // 1.0 / 3.0 has to return bit for bit.
            EXPECT_EQ(std::memcmp(cv::Unbox(value), cv::Unbox(row.value), row.backAs->valueSize), 0) << row.name;
        }
        if (!row.text.empty())
        {
            EXPECT_EQ(Utf8(back->ToString()), row.text) << row.name;
        }
    }

    Game::NamedValueStore* store = Game::NamedValueStore::New();
    // Null gives a surrogate object marked isNull, not a null pointer, so it can be stored like
    // the others. Its value is null again afterwards, and ToString then raises as a call on null
    // would.
    Game::ObjectSurrogate* none = Game::ObjectSurrogate::From(nullptr);
    EXPECT_TRUE(none->isNull);
    none->GetObjectData(store);
    Game::ObjectSurrogate* back = Game::ObjectSurrogate::FromStore(store);
    EXPECT_TRUE(back->hasIsNull && back->isNull);
    EXPECT_EQ(back->get_Value(), nullptr);
    EXPECT_THROW(back->ToString(), System::NullReferenceException*);
}

// A surrogate travels inside a message as its own encoding: alone, in a list and as the message
// itself, each value coming back with the one field it filled (a zero int and a null included).
TEST_F(ProtobufHelperTest, TheSurrogateTravelsInsideMessagesWithTheFieldItFilled)
{
    auto* loose = cv::New<ProtoLoose>();
    loose->id = 7;
    loose->value = Game::ObjectSurrogate::From(CV_LIT(u"caf\u00e9"));
    loose->values = cv::New<cv::List<Game::ObjectSurrogate*>>();
    // Zero and null are the values most easily lost, since they look like fields that were never
    // filled.
    loose->values->Add(Game::ObjectSurrogate::From(cv::BoxValue<int32_t>(0)));
    loose->values->Add(Game::ObjectSurrogate::From(nullptr));
    loose->values->Add(Game::ObjectSurrogate::From(cv::BoxValue(-2.5)));
    auto* back = ProtobufHelper::Deserialize<ProtoLoose>(ProtobufHelper::Serialize(loose, false));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->id, 7);
    ASSERT_NE(back->value, nullptr);
    EXPECT_EQ(Utf8(back->value->ToString()), "caf\xc3\xa9");
    EXPECT_FALSE(back->value->hasIntValue || back->value->hasIsNull);
    ASSERT_NE(back->values, nullptr);
    ASSERT_EQ(back->values->get_Count(), 3);
    Game::ObjectSurrogate* zero = back->values->get_Item(0);
    // The presence flag is checked before the value, because a field that was absent could read as
    // 0 as well.
    ASSERT_TRUE(zero->hasIntValue);
    EXPECT_EQ(cv::UnboxAs<int32_t>(zero->get_Value()), 0);
    EXPECT_TRUE(back->values->get_Item(1)->hasIsNull && back->values->get_Item(1)->isNull);
    EXPECT_EQ(back->values->get_Item(1)->get_Value(), nullptr);
    EXPECT_EQ(cv::UnboxAs<double>(back->values->get_Item(2)->get_Value()), -2.5);

    Game::ObjectSurrogate* alone = Game::ObjectSurrogate::From(cv::BoxValue<int64_t>(-(1LL << 50)));
    cv::Array<uint8_t>* bytes = ProtobufHelper::Serialize(alone, false);
    // As the message itself the surrogate gets no envelope: the helper's output is exactly what
    // Encode gives.
    EXPECT_EQ(ProtoBytes(bytes), ProtoBytes(alone->Encode()));
    auto* copy = ProtobufHelper::Deserialize<Game::ObjectSurrogate>(bytes);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(cv::UnboxAs<int64_t>(copy->get_Value()), -(1LL << 50));
}

// Types outside the set, an enumeration past 32 bits, a store without the encoding and a damaged
// encoding are refused with their errors.
TEST_F(ProtobufHelperTest, TheSurrogateRefusesOtherTypesWideEnumerationsAndDamagedStores)
{
    // Signed bytes and the unsigned 16, 32 and 64-bit integers are refused even for small values
    // such as 1, so the type decides and not the range. The store stands for an ordinary object;
    // its cast gives the list a single element type.
    for (System::Object* value : {cv::BoxValue<int8_t>(-1), cv::BoxValue<uint16_t>(1), cv::BoxValue<uint32_t>(1),
                                  cv::BoxValue<uint64_t>(1), static_cast<System::Object*>(Game::NamedValueStore::New())})
        EXPECT_EQ(RaisedBy([&] { Game::ObjectSurrogate::From(value); })
                      .rfind("NotImplementedException: ObjectSurrogate cannot carry a value of type ", 0),
                  0u);
    // For enumerations the value decides and not the underlying type: Small fits in 32 bits and is
    // carried as 1, while Huge from the same 64-bit enumeration overflows.
    EXPECT_EQ(cv::UnboxAs<int32_t>(Game::ObjectSurrogate::From(cv::BoxValue(WideMark::Small))->get_Value()), 1);
    EXPECT_EQ(RaisedBy([] { Game::ObjectSurrogate::From(cv::BoxValue(WideMark::Huge)); }).rfind("OverflowException", 0),
              0u);

    Game::NamedValueStore* empty = Game::NamedValueStore::New();
    // The message shows the name under which the encoding is stored, the same one used below to
    // plant damaged bytes.
    EXPECT_EQ(RaisedBy([&] { Game::ObjectSurrogate::FromStore(empty); }),
              "KeyNotFoundException: Member 'surrogate' was not found.");
    // The first three are cut short: 52 05 announces five bytes and one follows, 5a 02 announces
    // two and one follows, and 08 is a tag without its value. The last has the four bytes it
    // announces, so its refusal depends on what they hold and not on a missing byte.
    const std::string damaged[] = {std::string("\x52\x05\x61", 3), std::string("\x5a\x02\x08", 3),
                                   std::string("\x08", 1), std::string("\x5a\x04\x08\x02\x10\x01", 6)};
    for (const std::string& bytes : damaged)
    {
        auto* data = cv::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
        std::memcpy(data->Elements(), bytes.data(), bytes.size());
        Game::NamedValueStore* store = Game::NamedValueStore::New();
        store->AddValue(CV_LIT(u"surrogate"), data);
        // Only the beginning is compared, so the error may add details after it. The size of the
        // bytes in the failure message tells which entry was being read.
        EXPECT_EQ(RaisedBy([&] { Game::ObjectSurrogate::FromStore(store); })
                      .rfind("FormatException: ObjectSurrogate: the encoding is damaged", 0),
                  0u)
            << bytes.size();
    }
}
}  // namespace
