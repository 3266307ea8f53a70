#pragma once
// The game tests' fixture: the managed runtime with the game's classes and the test classes below
// registered into one image, "GameTests.dll". Every game layer's test program builds it
// (Game/Common/Tests/GameTestClasses.cpp) and supplies the layers above the foundations through
// the two registration hooks below.
#include <atomic>
#include <string>
#include <vector>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/Json/JsonConverter.h"
#include "Game/Common/Json/JsonToken.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/MasterTable.h"
#include "Game/Common/ServerClock.h"
#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Guid.h"
#include "ScriptingAPI/VectorClasses.h"

namespace GameTests
{
CV_NAMESPACE("GameTests");

// Starts the runtime once. Into "GameTests.dll" it registers the foundations' classes, then
// RegisterLayerClasses, the test classes below, and last RegisterLayerTestClasses.
void EnsureRuntime();
// Defined once by each test program, for what it has above the foundations: the classes of the
// game layers it links, lowest first (a program of the foundations registers none)...
void RegisterLayerClasses(cv::Image* image);
// ...and the test classes of its own layer, which may build on those and on the classes below.
void RegisterLayerTestClasses(cv::Image* image);
// The protocol-buffer codec's test records (ProtobufHelperTests.cpp).
void RegisterProtobufTestClasses(cv::Image* image);
// What the registration of the classes reported (nothing when every field is declared).
const std::vector<std::string>& RegistrationReports();
// The UTF-8 form of a text ("<null>" for null).
std::string Utf8(cv::Str text);

// A group member as the analytics wrapper reads it: seven 32-bit integers after a text.
class GroupMember final : public System::Object
{
public:
    cv::Str name;
    int32_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0;
    CV_CLASS(GroupMember, System::Object, CV_SERIALIZED(name, a, b, c, d, e, f, g));
};

class UnitRecord final : public System::Object, public Game::IMasterRecord
{
public:
    int32_t id = 0;
    int32_t no = 0;
    cv::Str name = cv::EmptyString();
    float rate = 0;

    UnitRecord() = default;
    UnitRecord(int32_t id_, int32_t no_, cv::Str name_, float rate_) : id(id_), no(no_), name(name_), rate(rate_) {}
    int32_t GetId() override { return id; }
    int32_t GetSubKey() override { return 0; }
    int32_t GetNumber() override { return no; }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(UnitRecord, System::Object, CV_INTERFACES(Game::IMasterRecord), CV_SERIALIZED(id, no, name, rate));
};

class UnitTable final : public Game::MasterTable<UnitRecord>, public Game::IMasterTableJson
{
public:
    void Init() override;
    bool AddRow(int32_t id, int32_t no, cv::Str name, float rate)
    {
        return Add(id, 0, no, cv::New<UnitRecord>(id, no, name, rate));
    }
    GAME_MASTER_TABLE_JSON()
    CV_CLASS(UnitTable, Game::MasterTable<UnitRecord>, CV_INTERFACES(Game::IMasterTableJson));
};

// A record without IMasterRecord, and its table without JSON entry points.
class PlainRecord final : public System::Object
{
public:
    int32_t id = 0;
    CV_CLASS(PlainRecord, System::Object, CV_SERIALIZED(id));
};
class PlainTable final : public Game::MasterTable<PlainRecord>
{
public:
    CV_CLASS(PlainTable, Game::MasterTable<PlainRecord>);
};

enum class Rarity : int32_t
{
    Common = 0,
    Rare = 3,
};
CV_ENUM(Rarity);

struct Point
{
    int32_t x = 0;
    int32_t y = 0;
    CV_STRUCT(Point, CV_SERIALIZED(x, y));
};

class Inner final : public System::Object
{
public:
    cv::Str label;
    CV_CLASS(Inner, System::Object, CV_SERIALIZED(label));
};

// Objects with a text form of their own: one that gives it, one whose ToString fails.
class Named final : public System::Object
{
public:
    cv::Str ToString() { return cv::Str("named"); }
    CV_CLASS(Named, System::Object, CV_METHODS(ToString));
};
class Grumpy final : public System::Object
{
public:
    cv::Str ToString();
    CV_CLASS(Grumpy, System::Object, CV_METHODS(ToString));
};

// One member of every kind the library reads and writes.
class Everything final : public System::Object
{
public:
    int32_t small = 7;
    int64_t big = 0;
    uint8_t byte = 0;
    bool flag = false;
    float single = 0;
    double wide = 0;
    cv::Str text;
    Rarity rarity = Rarity::Common;
    Point point;
    Inner* inner = nullptr;
    cv::List<int32_t>* numbers = nullptr;
    cv::Array<cv::Str>* names = nullptr;
    int32_t hidden = 0;
    CV_CLASS(Everything, System::Object, CV_SERIALIZED(small, big, byte, flag, single, wide, text, rarity, point, inner,
                                                        numbers, names),
             CV_NONSERIALIZED(hidden));
};

// A derived class: base members first.
class Base : public System::Object
{
public:
    int32_t first = 0;
    CV_CLASS(Base, System::Object, CV_SERIALIZED(first));
};
class Derived final : public Base
{
public:
    int32_t second = 0;
    CV_CLASS(Derived, Base, CV_SERIALIZED(second));
};

class Dated final : public System::Object
{
public:
    System::DateTime when;
    CV_CLASS(Dated, System::Object, CV_SERIALIZED(when));
};

// Decimal and identifier members.
class Priced final : public System::Object
{
public:
    System::Decimal price;
    System::Guid key;
    CV_CLASS(Priced, System::Object, CV_SERIALIZED(price, key));
};

// Dictionaries of several key kinds and an untyped member.
class Keyed final : public System::Object
{
public:
    cv::Dictionary<cv::Str, int32_t>* counts = nullptr;
    cv::Dictionary<int32_t, Inner*>* byId = nullptr;
    cv::Dictionary<Rarity, double>* rates = nullptr;
    System::Object* extra = nullptr;
    CV_CLASS(Keyed, System::Object, CV_SERIALIZED(counts, byId, rates, extra));
};

// A chain of objects (nesting limits).
class Node final : public System::Object
{
public:
    Node* next = nullptr;
    CV_CLASS(Node, System::Object, CV_SERIALIZED(next));
};

// Singletons: one counting its constructions, one whose constructor fails while `failing` is set,
// one that asks for itself, and one that asks for another.
class Counted final : public Game::Singleton<Counted>
{
public:
    static std::atomic<int> constructed;
    int32_t serial = 0;
    Counted() : serial(++constructed) {}
    CV_CLASS(Counted, Game::Singleton<Counted>, CV_SERIALIZED(serial));
};
class Flaky final : public Game::Singleton<Flaky>
{
public:
    static std::atomic<bool> failing;
    static void Fail();
    Flaky()
    {
        if (failing)
            Fail();
    }
    CV_CLASS(Flaky, Game::Singleton<Flaky>);
};
class SelfAsking final : public Game::Singleton<SelfAsking>
{
public:
    SelfAsking() { SelfAsking::get_Instance(); }
    CV_CLASS(SelfAsking, Game::Singleton<SelfAsking>);
};
class Dependent final : public Game::Singleton<Dependent>
{
public:
    Counted* other = nullptr;
    Dependent() : other(Counted::get_Instance()) {}
    CV_CLASS(Dependent, Game::Singleton<Dependent>, CV_SERIALIZED(other));
};
class Lazy final : public Game::LazySingleton<Lazy>
{
public:
    CV_CLASS(Lazy, Game::LazySingleton<Lazy>);
};
// Vector members, through the vector converters and (plain) in the library's own form.
class Placed final : public System::Object
{
public:
    Vector2f size{0, 0};
    Vector3f offset{0, 0, 0};
    Vector4f tint{0, 0, 0, 0};
    Vector3f plain{0, 0, 0};
    CV_CLASS(Placed, System::Object, CV_SERIALIZED(size),
             cvb.MemberAttribute(Game::JsonConverterAttribute::StaticClass(), "Game.Vector2JsonConverter"),
             CV_SERIALIZED(offset),
             cvb.MemberAttribute(Game::JsonConverterAttribute::StaticClass(), "Game.Vector3JsonConverter"),
             CV_SERIALIZED(tint),
             cvb.MemberAttribute(Game::JsonConverterAttribute::StaticClass(), "Game.Vector4JsonConverter"),
             CV_SERIALIZED(plain));
};

// A converter that reads and writes a float as twice its value.
class DoublingConverter final : public Game::JsonConverter
{
public:
    void WriteJson(Game::JsonWriter& writer, System::Object* value) override
    {
        writer.WriteValue(cv::UnboxAs<float>(value) * 2);
    }
    System::Object* ReadJson(System::Object* token, const cv::Class*, System::Object*) override
    {
        return cv::BoxValue(static_cast<float>(cv::UnboxAs<double>(token) / 2));
    }
    bool CanConvert(const cv::Class* type) override { return type == cv::corlib::Single(); }
    CV_CLASS(DoublingConverter, Game::JsonConverter);
};

// A converter that writes a member name with no object around it.
class StrayNameConverter final : public Game::JsonConverter
{
public:
    void WriteJson(Game::JsonWriter& writer, System::Object*) override { writer.WritePropertyName(cv::Str("x")); }
    System::Object* ReadJson(System::Object*, const cv::Class*, System::Object*) override { return nullptr; }
    bool CanConvert(const cv::Class*) override { return true; }
    bool CanRead() override { return false; }
    CV_CLASS(StrayNameConverter, Game::JsonConverter);
};

// Writes its member's value as an array of texts; mode 1 writes a property name inside the array,
// mode 2 ends an object there (both misuse the writer).
class ListingConverter final : public Game::JsonConverter
{
public:
    void WriteJson(Game::JsonWriter& writer, System::Object* value) override
    {
        const int32_t mode = cv::UnboxAs<int32_t>(value);
        writer.WriteStartArray();
        writer.WriteValue(cv::Str("a\"b"));
        writer.WriteValue(cv::Str());
        writer.WriteStartArray();
        writer.WriteEndArray();
        if (mode == 1)
            writer.WritePropertyName(cv::Str("x"));
        if (mode == 2)
            writer.WriteEndObject();
        writer.WriteEndArray();
    }
    System::Object* ReadJson(System::Object*, const cv::Class*, System::Object*) override { return nullptr; }
    bool CanConvert(const cv::Class*) override { return true; }
    bool CanRead() override { return false; }
    CV_CLASS(ListingConverter, Game::JsonConverter);
};

class Listing final : public System::Object
{
public:
    int32_t mode = 0;
    CV_CLASS(Listing, System::Object, CV_SERIALIZED(mode),
             cvb.MemberAttribute(Game::JsonConverterAttribute::StaticClass(), "GameTests.ListingConverter"));
};

class Converted final : public System::Object
{
public:
    float speed = 0;
    CV_CLASS(Converted, System::Object, CV_SERIALIZED(speed),
             cvb.MemberAttribute(Game::JsonConverterAttribute::StaticClass(), "GameTests.DoublingConverter"));
};
class Stray final : public System::Object
{
public:
    float value = 0;
    CV_CLASS(Stray, System::Object, CV_SERIALIZED(value),
             cvb.MemberAttribute(Game::JsonConverterAttribute::StaticClass(), "GameTests.StrayNameConverter"));
};
class Unresolved final : public System::Object
{
public:
    float value = 0;
    CV_CLASS(Unresolved, System::Object, CV_SERIALIZED(value),
             cvb.MemberAttribute(Game::JsonConverterAttribute::StaticClass(), "GameTests.NoSuchConverter"));
};
}  // namespace GameTests
