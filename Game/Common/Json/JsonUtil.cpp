/*
 * Turns managed objects into JSON text and back, guided by the runtime's class metadata instead of
 * per-type code. Writing walks the object graph from the root and streams straight into one
 * buffer; reading first parses the whole text into a RapidJSON document, then builds objects from
 * it by the requested type. Both directions take their member lists from a per-call ClassCache, so
 * names, converters and constructors are resolved once per class and call. They reach fields
 * through raw offsets that count from the start of a boxed object, so a bare struct is passed on
 * as its address minus 16. Bad input, unsupported types and misbehaving converters end in Fail,
 * which throws.
 */
#include "Game/Common/Json/JsonUtil.h"

#include <charconv>
#include <deque>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Game/Common/Json/JsonConverter.h"
#include "Game/Common/Json/JsonToken.h"
#include "Game/Common/Utf8Text.h"
#include "Kits/Corvic/AsciiText.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Decimal.h"
#include "Kits/Corvic/Guid.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{

// List`1's layout: the items array at 16, the size at 24.
constexpr int32_t kListItemsOffset = 16;
// WriteReference reads a list through these two offsets and ReadReference fills one through them,
// bypassing the list's own methods. A change to the list's field layout must be matched here, or
// both directions touch the wrong memory.
constexpr int32_t kListSizeOffset = 24;

// Raises JsonException and does not return, so callers need no code after it, even in functions
// with a result. The format may use at most two %s; arguments it does not use are ignored.
// snprintf cuts the message at 511 characters, so a long member name or text shortens the message
// instead of overrunning the buffer.
[[noreturn]] void Fail(const char* format, const char* a = "", const char* b = "")
{
    char message[512];
    std::snprintf(message, sizeof message, format, a, b);
    cv::Throw(cv::NewException(JsonException::StaticClass(), message));
}

// Returned by value so that FullName(x).c_str() can stand directly in a Fail argument: the
// temporary lives until the end of that full expression, which covers the formatting.
std::string FullName(const cv::Class* klass)
{
    char name[256];
    cv::GetFullName(klass, name, sizeof name);
    return name;
}

// Looks at the class's own generic definition and not at its parents, so a class that merely
// derives from a list is not matched here and is handled through its fields.
bool IsList(const cv::Class* klass)
{
    return klass->genericDefinition == cv::corlib::ListDefinition() && klass->genericArgumentCount == 1;
}

bool IsEnum(const cv::Class* klass) { return (klass->flags & cv::kClassEnum) != 0; }

bool IsDictionary(const cv::Class* klass)
{
    return klass->genericDefinition == cv::corlib::DictionaryDefinition() && klass->genericArgumentCount == 2;
}

// Decides how a slot is read throughout the code: a reference type's slot holds a pointer to the
// object, a value type's slot holds the value itself.
bool IsReference(const cv::Class* klass) { return (klass->flags & cv::kClassValueType) == 0; }

// Dictionary`2's layout from its metadata: the entries array and count fields, and the key and
// value of an entry (offsets into the unboxed entry).
struct DictionaryLayout
{
    int32_t entriesOffset = -1;
    int32_t countOffset = -1;
    int32_t entrySize = 0;
    const cv::Field* key = nullptr;
    const cv::Field* value = nullptr;
};

// Finds the fields by name, so a reordered dictionary layout still works but a renamed field does
// not. The element class of the entries array describes one entry. The -1 and null defaults of the
// result mark what was not found, and any gap raises an error here, so callers can use the offsets
// and field pointers unchecked.
DictionaryLayout LayoutOf(const cv::Class* klass)
{
    DictionaryLayout layout;
    const cv::Class* entryClass = nullptr;
    for (uint32_t i = 0; i < klass->fieldCount; ++i)
    {
        const cv::Field& field = klass->fields[i];
        if (std::strcmp(field.name, "entries") == 0)
        {
            layout.entriesOffset = field.offset;
            entryClass = field.type->elementClass;
        }
        else if (std::strcmp(field.name, "count") == 0)
            layout.countOffset = field.offset;
    }
    if (entryClass != nullptr)
    {
        // Entries lie inline in the array, so the value size of the entry struct is also the
        // distance from one entry to the next.
        layout.entrySize = entryClass->valueSize;
        for (uint32_t i = 0; i < entryClass->fieldCount; ++i)
        {
            if (std::strcmp(entryClass->fields[i].name, "key") == 0)
                layout.key = &entryClass->fields[i];
            else if (std::strcmp(entryClass->fields[i].name, "value") == 0)
                layout.value = &entryClass->fields[i];
        }
    }
    if (layout.entriesOffset < 0 || layout.countOffset < 0 || layout.key == nullptr || layout.value == nullptr)
        Fail("The dictionary type %s does not describe its entries.", FullName(klass).c_str());
    return layout;
}

// The member name of a field: its JSON name when it has one, else its own.
const char* MemberName(const cv::Field& field)
{
    // The first matching attribute wins. The returned pointer refers to the metadata's own text
    // and is not a copy, which is why Member can keep it without owning it.
    for (uint32_t i = 0; i < field.attributeCount; ++i)
        if (field.attributes[i].attributeClass == nullptr && field.attributes[i].number == 2)
            return field.attributes[i].text;
    return field.name;
}

// Public instance fields that are not marked as unserialized. The same test serves both
// directions, so a field skipped in writing is also ignored when its name turns up in a text.
bool IsMember(const cv::Field& field)
{
    return (field.flags & cv::kFieldAttrStatic) == 0 &&
           (field.flags & cv::kFieldAttrAccessMask) == cv::kFieldAttrPublic &&
           (field.flags & cv::kFieldAttrNotSerialized) == 0;
}

// The members of a class, base class first, each class's in declaration order.
void CollectMembers(const cv::Class* klass, std::vector<const cv::Field*>& out)
{
    // The parent links lead from the derived class upward, so the chain is collected first and
    // then walked backward to put base members first. With more than 32 levels, the 32 most
    // derived classes are kept. The resulting order is the order of names in the written text and
    // the order ReadFields expects when it guesses the next member.
    const cv::Class* chain[32];
    int depth = 0;
    for (const cv::Class* c = klass; c != nullptr && depth < 32; c = c->parent)
        chain[depth++] = c;
    while (depth-- > 0)
        for (uint32_t i = 0; i < chain[depth]->fieldCount; ++i)
            if (IsMember(chain[depth]->fields[i]))
                out.push_back(&chain[depth]->fields[i]);
}

// The converter class a member's or a class's JsonConverterAttribute names (null when none): looked
// up in the owner's assembly, then in the JSON library's.
const cv::Class* ConverterOf(const cv::Attribute* attributes, uint32_t count, const cv::Class* owner)
{
    // The first JsonConverterAttribute decides; later ones are not looked at. A name that resolves
    // to no usable class is an error, not a silent fall back to the library's form, and it
    // surfaces as soon as the owning class enters the ClassCache, even if the member is missing
    // from the text.
    for (uint32_t i = 0; i < count; ++i)
    {
        if (attributes[i].attributeClass != JsonConverterAttribute::StaticClass())
            continue;
        const char* fullName = attributes[i].text != nullptr ? attributes[i].text : "";
        // Splits at the last dot: "Game.Vector3JsonConverter" gives namespace "Game" and name
        // "Vector3JsonConverter". A name without a dot is looked up in the empty namespace.
        const char* dot = std::strrchr(fullName, '.');
        const std::string nameSpace = dot != nullptr ? std::string(fullName, dot) : std::string();
        const char* name = dot != nullptr ? dot + 1 : fullName;
        const cv::Image* images[] = {owner->image, JsonConverter::StaticClass()->image};
        for (const cv::Image* image : images)
        {
            const cv::Class* klass = image != nullptr ? cv::ClassFromName(image, nameSpace.c_str(), name) : nullptr;
            // A candidate needs a factory, because NewConverter calls it, and must derive from
            // JsonConverter, because NewConverter casts to that type without a check. One that
            // fails either test is passed over and the next image is tried.
            if (klass != nullptr && klass->factory != nullptr && cv::IsSubclassOf(klass, JsonConverter::StaticClass(), false))
                return klass;
        }
        Fail("The JSON converter %s named by %s is not a registered converter class.", fullName, FullName(owner).c_str());
    }
    return nullptr;
}

// A new converter of the class, its parameterless constructor run.
JsonConverter* NewConverter(const cv::Class* klass)
{
    // The factory makes the object and the constructor is run separately, with its exception
    // handed back through a pointer. That exception is rethrown unchanged, so the caller sees the
    // converter's own error and not a JsonException.
    System::Object* object = klass->factory(klass);
    System::Exception* exception = nullptr;
    cv::RunDefaultConstructor(object, &exception);
    if (exception != nullptr)
        cv::Throw(exception);
    return static_cast<JsonConverter*>(object);
}

// One member of a class: its JSON name, field and converter class (null for the library's form),
// and the name as the writer prints it (quoted and escaped), made once.
struct Member
{
    const char* name;
    // Kept beside the name so that ReadFields can compare lengths before bytes and does not
    // measure the name again for every entry of a text.
    size_t length;
    const cv::Field* field;
    const cv::Class* converter;
    std::string quotedName;
};

// The text the writer prints for a name: the same writer on a string at the root.
std::string QuotedName(const char* name, size_t length)
{
    // Printing through a real writer keeps the escaping identical to what Key would give. The name
    // offset becomes the eight bytes of "offset" with its quotes; separators are not part of it,
    // since QuotedKey adds them.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(name, static_cast<rapidjson::SizeType>(length));
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The members and the parameterless constructor of each class met in one call, looked up once.
class ClassCache
{
public:
    struct Entry
    {
        const cv::Class* klass;
        std::vector<Member> members;
        const cv::Method* constructor;
    };

    const Entry& Get(const cv::Class* klass)
    {
        // A linear scan over the classes met so far in this call. Entries are handed out by
        // reference and callers keep them while nested values add more classes, so the container
        // must not move its elements: a deque keeps references valid on push_back, a vector would
        // not.
        for (const Entry& entry : m_Entries)
            if (entry.klass == klass)
                return entry;
        Entry entry{klass, {}, nullptr};
        std::vector<const cv::Field*> fields;
        CollectMembers(klass, fields);
        for (const cv::Field* field : fields)
        {
            const char* name = MemberName(*field);
            // A converter named on the member itself takes precedence; the one named on the
            // member's type is looked at when the member has none. The owner passed along decides
            // which assembly is searched first: the declaring class for the member's attribute,
            // the type itself for the type's.
            const cv::Class* converter = ConverterOf(field->attributes, field->attributeCount, field->parent);
            if (converter == nullptr)
                converter = ConverterOf(field->type->attributes, field->type->attributeCount, field->type);
            const size_t length = std::strlen(name);
            entry.members.push_back(Member{name, length, field, converter, QuotedName(name, length)});
        }
        // Walks from the class upward and stops at the first constructor without parameters, so a
        // class that declares none gets its nearest ancestor's. When the whole chain has none the
        // entry keeps null, and NewInstance then runs no constructor.
        for (const cv::Class* c = klass; c != nullptr && entry.constructor == nullptr; c = c->parent)
            entry.constructor = cv::ClassOwnMethod(c, ".ctor", 0);
        // Added after all lookups have succeeded: if ConverterOf throws, no half-filled entry
        // stays behind.
        m_Entries.push_back(std::move(entry));
        return m_Entries.back();
    }

private:
    std::deque<Entry> m_Entries;  // stable: callers hold entries while others are added
};

// Loads exactly the stored width and sign-extends it, so the byte FF gives -1. Reading eight bytes
// regardless of the size would pull in neighbouring fields. Sizes other than 1, 2 and 4 are read
// as eight bytes.
int64_t ReadSigned(const void* slot, int32_t size)
{
    switch (size)
    {
    case 1: return *static_cast<const int8_t*>(slot);
    case 2: return *static_cast<const int16_t*>(slot);
    case 4: return *static_cast<const int32_t*>(slot);
    default: return *static_cast<const int64_t*>(slot);
    }
}

// The zero-extending counterpart of ReadSigned: the byte FF gives 255 here.
uint64_t ReadUnsigned(const void* slot, int32_t size)
{
    switch (size)
    {
    case 1: return *static_cast<const uint8_t*>(slot);
    case 2: return *static_cast<const uint16_t*>(slot);
    case 4: return *static_cast<const uint32_t*>(slot);
    default: return *static_cast<const uint64_t*>(slot);
    }
}

// --- Writing --------------------------------------------------------------------------------------

// RapidJSON's writer with one more value: a string written straight from UTF-16 units into the
// buffer.
class Writer final : public rapidjson::Writer<rapidjson::StringBuffer>
{
public:
    explicit Writer(rapidjson::StringBuffer& buffer) : rapidjson::Writer<rapidjson::StringBuffer>(buffer) {}

    // A member name given as the text Key would print for it (QuotedName), copied in one piece.
    void QuotedKey(const std::string& quoted)
    {
        // Prefix writes the comma or colon that belongs before this item and counts it, and
        // EndValue closes it. Both are needed because the raw copy bypasses the base class;
        // without them the separators would be missing and the writer would lose track of whether
        // a name or a value comes next.
        Prefix(rapidjson::kStringType);
        std::memcpy(os_->Push(quoted.size()), quoted.data(), quoted.size());
        EndValue(true);
    }

    // Escaped and encoded in one pass, with the writer's own escapes: the quote, the backslash
    // and control characters; other characters as UTF-8 (an unpaired surrogate as U+FFFD).
    void StringFromUnits(const char16_t* units, int32_t length)
    {
        const size_t room = static_cast<size_t>(length) * 6 + 2;
        Prefix(rapidjson::kStringType);
        char* const begin = os_->Push(room);
        static constexpr char kHex[] = "0123456789ABCDEF";
        char* p = begin;
        *p++ = '"';
        for (int32_t i = 0; i < length; ++i)
        {
            uint32_t c = units[i];
            if (c < 0x80)
            {
                if (c >= 0x20 && c != '"' && c != '\\')
                {
                    // This unit and the run of printable ASCII after it (other than the quote and
                    // the backslash) are copied as they are, each one byte of the room.
                    const size_t run = cv::NarrowUnescapedAscii(units + i, static_cast<size_t>(length - i), p);
                    p += run;
                    // The loop's own increment adds the last step. A run of 5 starting at i = 2
                    // sets i to 6, and the increment moves it on to 7, the first unit not yet
                    // copied.
                    i += static_cast<int32_t>(run) - 1;
                    continue;
                }
                *p++ = '\\';
                switch (c)
                {
                case '"': *p++ = '"'; break;
                case '\\': *p++ = '\\'; break;
                case '\b': *p++ = 'b'; break;
                case '\f': *p++ = 'f'; break;
                case '\n': *p++ = 'n'; break;
                case '\r': *p++ = 'r'; break;
                case '\t': *p++ = 't'; break;
                default:
                    *p++ = 'u';
                    *p++ = '0';
                    *p++ = '0';
                    *p++ = kHex[c >> 4];
                    *p++ = kHex[c & 15];
                }
                continue;
            }
            p = PutNonAscii(units, i, length, p);
        }
        *p++ = '"';
        // Returns the unused tail of the reservation. Nothing else may push to the buffer between
        // the reservation and this line: growing it could move the memory that p and begin point
        // into, and the count given back would be wrong.
        os_->Pop(room - static_cast<size_t>(p - begin));
        EndValue(true);
    }
};

class ObjectWriter
{
public:
    explicit ObjectWriter(Writer& writer) : m_Writer(writer) {}

    // Picks the JSON form from the object's actual class, not from the declared type of the member
    // that holds it. The order of the tests matters: texts, boxed values, arrays, tokens,
    // dictionaries and lists are all classes too, and whatever is left over is written field by
    // field at the end.
    void WriteReference(System::Object* object, int depth)
    {
        if (object == nullptr)
        {
            m_Writer.Null();
            return;
        }
        // There is no record of visited objects. A cycle is noticed because each reference
        // followed from a value adds one to the depth, so a loop soon exceeds the limit and fails
        // here instead of exhausting the stack. An object that is merely referenced twice is
        // written twice.
        if (depth > JsonUtil::kMaxDepth)
            Fail("Self referencing loop, or objects nested deeper than %s levels, while writing %s.", "64",
                 FullName(object->GetClass()).c_str());
        const cv::Class* klass = object->GetClass();
        if (klass->elementKind == cv::ElementKind::String)
        {
            WriteString(static_cast<System::String*>(object));
            return;
        }
        if ((klass->flags & cv::kClassValueType) != 0)
        {
            // Unbox yields the address of the value inside the box, the same kind of slot that a
            // field or an array element gives, so boxed and inline values share one path.
            WriteValue(klass, cv::Unbox(object), depth);
            return;
        }
        if ((klass->flags & cv::kClassArray) != 0)
        {
            auto* array = static_cast<System::Array*>(object);
            WriteElements(klass->elementClass, array->Data(), array->Length(), depth);
            return;
        }
        // A token writes its container; an empty token has none yet.
        const bool isObjectToken = klass == JObject::StaticClass();
        if (isObjectToken || klass == JArray::StaticClass())
        {
            // The containers behind tokens are an ordinary dictionary and an ordinary list, so the
            // recursion ends in the branches below. The depth is passed on unchanged because the
            // token and its container form one JSON level.
            System::Object* container = isObjectToken ? static_cast<System::Object*>(static_cast<JObject*>(object)->properties)
                                                      : static_cast<JArray*>(object)->items;
            if (container != nullptr)
                WriteReference(container, depth);
            else if (isObjectToken)
                m_Writer.StartObject(), m_Writer.EndObject(0);
            else
                m_Writer.StartArray(), m_Writer.EndArray(0);
            return;
        }
        if (IsDictionary(klass))
        {
            WriteDictionary(klass, reinterpret_cast<const char*>(object), depth);
            return;
        }
        if (IsList(klass))
        {
            const char* base = reinterpret_cast<const char*>(object);
            // The element count comes from the list's size field, not from the array's length: the
            // array may have spare capacity whose slots must not appear in the text.
            auto* items = *reinterpret_cast<System::Array* const*>(base + kListItemsOffset);
            const int32_t size = *reinterpret_cast<const int32_t*>(base + kListSizeOffset);
            WriteElements(klass->genericArguments[0], items != nullptr ? items->Data() : nullptr, size, depth);
            return;
        }
        WriteFields(klass, reinterpret_cast<const char*>(object), depth);
    }

    // Writes the value stored at the slot according to its declared type. The slot is the address
    // of the value itself, or of the pointer for reference types.
    void WriteValue(const cv::Class* type, const void* slot, int depth)
    {
        // As values, enums are written as their underlying number, while WriteKey writes an enum
        // key by name. ReadValue accepts both forms.
        if (IsEnum(type))
            type = type->enumBase;
        switch (type->elementKind)
        {
        case cv::ElementKind::Boolean: m_Writer.Bool(*static_cast<const bool*>(slot)); return;
        // Values that fit 32 bits take the writer's shorter conversion (the same digits).
        case cv::ElementKind::I1:
        case cv::ElementKind::I2:
        case cv::ElementKind::I4:
        case cv::ElementKind::I8:
            // Widths of one, two and four bytes all fit the 32-bit call. The size of the type
            // drives both the load and this choice, so the element kinds need no cases of their
            // own.
            if (type->valueSize <= 4)
                m_Writer.Int(static_cast<int32_t>(ReadSigned(slot, type->valueSize)));
            else
                m_Writer.Int64(ReadSigned(slot, type->valueSize));
            return;
        case cv::ElementKind::U1:
        case cv::ElementKind::U2:
        case cv::ElementKind::U4:
        case cv::ElementKind::U8:
            if (type->valueSize <= 4)
                m_Writer.Uint(static_cast<uint32_t>(ReadUnsigned(slot, type->valueSize)));
            else
                m_Writer.Uint64(ReadUnsigned(slot, type->valueSize));
            return;
        case cv::ElementKind::Char:
        {
            std::string text;
            AppendUTF8(text, static_cast<const char16_t*>(slot), 1);
            m_Writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
            return;
        }
        case cv::ElementKind::R4: WriteFloating(*static_cast<const float*>(slot)); return;
        case cv::ElementKind::R8: WriteFloating(*static_cast<const double*>(slot)); return;
        case cv::ElementKind::ValueType:
            if (type == System::DateTime::StaticClass())
            {
                WriteDate(*static_cast<const System::DateTime*>(slot));
                return;
            }
            if (type == System::Decimal::StaticClass())
            {
                // A number with every stored place ("1.50").
                char* text = cv::StringToUTF8Malloc(static_cast<const System::Decimal*>(slot)->ToString().Get());
                // Written raw, without quotes: going through a double would lose trailing zeros
                // and digits beyond its precision. The text is a malloc copy owned here, so it
                // must be released with std::free once the writer has copied it.
                m_Writer.RawValue(text, std::strlen(text), rapidjson::kNumberType);
                std::free(text);
                return;
            }
            if (type == System::Guid::StaticClass())
            {
                WriteString(static_cast<const System::Guid*>(slot)->ToString().Get());
                return;
            }
            // A struct: its fields count offsets from the boxed object's start.
            WriteFields(type, static_cast<const char*>(slot) - 16, depth);
            return;
        // Every remaining kind is a reference, and the slot holds the pointer. This is where the
        // depth grows; nested structs keep the depth of the object that contains them, since a
        // struct cannot contain itself.
        default: WriteReference(*static_cast<System::Object* const*>(slot), depth + 1); return;
        }
    }

private:
    // A template so that float and double each get their own shortest form: 0.1f is written as
    // 0.1, where converting it to double first would give 0.10000000149011612. JSON has no numbers
    // for NaN and the infinities, so they become texts, the same three that ReadFloating accepts.
    template <class F>
    void WriteFloating(F value)
    {
        if (std::isnan(value))
            m_Writer.String("NaN");
        else if (std::isinf(value))
            m_Writer.String(value > 0 ? "Infinity" : "-Infinity");
        else
        {
            // The shortest text that reads back to the same value; integral values keep ".0".
            char text[64];
            // The limit leaves two bytes free for the ".0" that may follow. The result is not
            // terminated, so everything below works with its end pointer. For example 3 becomes
            // 3.0, while 2.5 and 1e+20 already show that they are not integers and stay as they
            // are.
            auto [end, error] = std::to_chars(text, text + sizeof text - 2, value);
            (void)error;
            if (std::memchr(text, '.', static_cast<size_t>(end - text)) == nullptr &&
                std::memchr(text, 'e', static_cast<size_t>(end - text)) == nullptr)
            {
                *end++ = '.';
                *end++ = '0';
            }
            m_Writer.RawValue(text, static_cast<size_t>(end - text), rapidjson::kNumberType);
        }
    }

    // ISO 8601 with the kind: no suffix (unspecified), "Z" (UTC) or the zone's offset (local);
    // the fraction of a second without trailing zeros.
    void WriteDate(const System::DateTime& date)
    {
        char text[48];
        const int n = DateText(date, text);
        m_Writer.String(text, static_cast<rapidjson::SizeType>(n));
    }

    // An entry's key as a member name: texts as they are, dates in ISO 8601, floating numbers in
    // their shortest form, anything else its text form (enums by name, integers in decimal).
    void WriteKey(const cv::Class* type, const void* slot)
    {
        if (type->elementKind == cv::ElementKind::String)
        {
            WriteString(*static_cast<System::String* const*>(slot), true);
            return;
        }
        char text[48];
        if (type == System::DateTime::StaticClass())
        {
            const int n = DateText(*static_cast<const System::DateTime*>(slot), text);
            m_Writer.Key(text, static_cast<rapidjson::SizeType>(n));
            return;
        }
        // Unlike WriteFloating, this adds no ".0" to integral values: the key 3.0 is written as
        // "3".
        if (type->elementKind == cv::ElementKind::R4 || type->elementKind == cv::ElementKind::R8)
        {
            auto [end, error] = type->elementKind == cv::ElementKind::R4
                                    ? std::to_chars(text, text + sizeof text, *static_cast<const float*>(slot))
                                    : std::to_chars(text, text + sizeof text, *static_cast<const double*>(slot));
            (void)error;
            m_Writer.Key(text, static_cast<rapidjson::SizeType>(end - text));
            return;
        }
        // BoxRaw turns the bare value into an object so that the general text conversion can be
        // asked for its form; the result is then escaped as a name like any text key.
        WriteString(cv::ToText(cv::BoxRaw(type, slot)).Get(), true);
    }

    void WriteDictionary(const cv::Class* klass, const char* base, int depth)
    {
        // Reads the entries array directly, so the names appear in entry order. The count field
        // covers freed entries as well as live ones, which is why the loop runs over all of it and
        // skips the free ones, rather than treating it as the number of items.
        const DictionaryLayout layout = LayoutOf(klass);
        auto* entries = *reinterpret_cast<System::Array* const*>(base + layout.entriesOffset);
        const int32_t count = *reinterpret_cast<const int32_t*>(base + layout.countOffset);
        m_Writer.StartObject();
        for (int32_t i = 0; entries != nullptr && i < count; ++i)
        {
            const char* entry = static_cast<const char*>(entries->Data()) + static_cast<size_t>(i) * layout.entrySize;
            if (*reinterpret_cast<const int32_t*>(entry) < 0)
                continue;  // a free entry (its hash code is -1)
            // Field offsets include the 16 bytes in front of a boxed value, but an entry in the
            // array has no such header, so 16 is taken off again. The same holds for the value on
            // the next line.
            WriteKey(layout.key->type, entry + layout.key->offset - 16);
            WriteValue(layout.value->type, entry + layout.value->offset - 16, depth);
        }
        m_Writer.EndObject();
    }

    // The decimal digits of a value of 0 or more, zero-padded to at least the width.
    static char* PutDigits(char* p, int64_t value, int width)
    {
        // Twenty places are enough, since the largest int64_t has 19 digits. They are collected
        // lowest first and copied out in reverse.
        char digits[20];
        int n = 0;
        // Runs at least once, so 0 yields one digit. With width 2, the value 7 collects "7", gets
        // one zero in front and comes out as "07"; a value wider than the width is written in
        // full.
        do
        {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        for (; width > n; --width)
            *p++ = '0';
        while (n > 0)
            *p++ = digits[--n];
        return p;
    }

    // Written digit by digit: dates are a large share of the stored records' text.
    static int DateText(const System::DateTime& date, char (&text)[48])
    {
        // The text is not terminated; the returned length is what callers use. The longest form
        // has 19 characters for date and time, 8 for the fraction and 6 for the offset, 33 in all,
        // well inside the 48 of the buffer.
        char* p = PutDigits(text, date.get_Year(), 4);
        *p++ = '-';
        p = PutDigits(p, date.get_Month(), 2);
        *p++ = '-';
        p = PutDigits(p, date.get_Day(), 2);
        *p++ = 'T';
        p = PutDigits(p, date.get_Hour(), 2);
        *p++ = ':';
        p = PutDigits(p, date.get_Minute(), 2);
        *p++ = ':';
        p = PutDigits(p, date.get_Second(), 2);
        int64_t fraction = date.get_Ticks() % System::TimeSpan::TicksPerSecond;
        if (fraction != 0)
        {
            // A tick is a ten-millionth of a second, so the full fraction has seven places. Each
            // trailing zero removed shortens the width too, which keeps leading zeros right:
            // 500000 ticks reduce to 5 with two places and print as ".05".
            int digits = 7;
            while (fraction % 10 == 0)
            {
                fraction /= 10;
                --digits;
            }
            *p++ = '.';
            p = PutDigits(p, fraction, digits);
        }
        if (date.get_Kind() == System::DateTimeKind::Utc)
            *p++ = 'Z';
        else if (date.get_Kind() == System::DateTimeKind::Local)
        {
            // The offset is the difference between the local time and the same instant in UTC. The
            // sign is split off first, so that hours and minutes are computed from a positive
            // number: -330 minutes gives "-05:30".
            const int64_t minutes = (date - date.ToUniversalTime()).get_Ticks() / System::TimeSpan::TicksPerMinute;
            const int64_t magnitude = minutes < 0 ? -minutes : minutes;
            *p++ = minutes < 0 ? '-' : '+';
            p = PutDigits(p, magnitude / 60, 2);
            *p++ = ':';
            p = PutDigits(p, magnitude % 60, 2);
        }
        return static_cast<int>(p - text);
    }

    void WriteString(const System::String* string, bool asKey = false)
    {
        if (asKey)
        {
            // The scratch string is cleared but keeps its memory, so a dictionary with many text
            // keys does not allocate for each one. Its content is valid only until the next key is
            // written.
            m_Text.clear();
            AppendUTF8(m_Text, string->Chars(), string->Length());
            m_Writer.Key(m_Text.data(), static_cast<rapidjson::SizeType>(m_Text.size()));
            return;
        }
        // The string must not be null on either path: callers write a JSON null or refuse the name
        // before they get here.
        m_Writer.StringFromUnits(string->Chars(), string->Length());
    }

    void WriteElements(const cv::Class* elementClass, const void* data, int32_t count, int depth)
    {
        m_Writer.StartArray();
        // The distance between elements: value types lie inline with their own size, references
        // take one pointer each. ReadElements uses the same rule. The data pointer may be null
        // when the count is 0, because the loop then does not touch it.
        const int32_t size = (elementClass->flags & cv::kClassValueType) != 0 ? elementClass->valueSize
                                                                               : static_cast<int32_t>(sizeof(void*));
        for (int32_t i = 0; i < count; ++i)
            WriteValue(elementClass, static_cast<const char*>(data) + static_cast<size_t>(i) * size, depth);
        m_Writer.EndArray();
    }

    void WriteFields(const cv::Class* klass, const char* base, int depth)
    {
        // The reference stays in use across the whole loop although nested values may add classes
        // to the cache; ClassCache guarantees that it remains valid.
        const ClassCache::Entry& entry = m_Classes.Get(klass);
        m_Writer.StartObject();
        for (size_t i = 0; i < entry.members.size(); ++i)
        {
            const Member& member = entry.members[i];
            m_Writer.QuotedKey(member.quotedName);
            // The name is already written at this point, so a converter supplies just the value.
            // If it declines to write, it has produced nothing yet and the library's form can
            // still follow the name.
            if (member.converter == nullptr || !WriteConverted(member, base + member.field->offset))
                WriteValue(member.field->type, base + member.field->offset, depth);
        }
        m_Writer.EndObject();
    }

    // What a converter writes, checked to form exactly one JSON value.
    class ConverterOutput final : public JsonWriter
    {
    public:
        ConverterOutput(ObjectWriter& owner, const cv::Class* converter) : m_Owner(owner), m_Converter(converter) {}

        void WriteStartObject() override
        {
            ExpectValue("a start of object");
            m_Open.push_back(true);
            m_Owner.m_Writer.StartObject();
        }
        void WriteEndObject() override
        {
            if (m_Open.empty() || !m_Open.back() || m_AfterName)
                Misuse("an end of object");
            m_Open.pop_back();
            m_Owner.m_Writer.EndObject();
            Wrote();
        }
        void WriteStartArray() override
        {
            ExpectValue("a start of array");
            m_Open.push_back(false);
            m_Owner.m_Writer.StartArray();
        }
        void WriteEndArray() override
        {
            // The innermost open container must be an array. RapidJSON's own checks are
            // assertions, so this test is what turns a wrong call from a converter into an
            // exception that names it.
            if (m_Open.empty() || m_Open.back())
                Misuse("an end of array");
            m_Open.pop_back();
            m_Owner.m_Writer.EndArray();
            Wrote();
        }
        void WritePropertyName(cv::Str name) override
        {
            if (m_Open.empty() || !m_Open.back() || m_AfterName || name.IsNull())
                Misuse("a property name");
            m_Owner.WriteString(name.Get(), true);
            m_AfterName = true;
        }
        void WriteValue(float value) override
        {
            ExpectValue("a number");
            m_Owner.WriteFloating(value);
            Wrote();
        }
        void WriteValue(cv::Str value) override
        {
            ExpectValue("a text");
            if (value.IsNull())
                m_Owner.m_Writer.Null();
            else
                m_Owner.WriteString(value.Get());
            Wrote();
        }
        void WriteToken(System::Object* token) override
        {
            ExpectValue("a token");
            m_Owner.WriteReference(token, static_cast<int>(m_Open.size()));
            Wrote();
        }
        void Finish() const
        {
            // Catches a converter that returned without writing, or left an object or array open.
            // Either would leave a name without a complete value in the text.
            if (!m_Complete)
                Fail("The JSON converter %s did not write one complete value%s.", FullName(m_Converter).c_str(), "");
        }

    private:
        void ExpectValue(const char* what) const
        {
            // Refuses a second value after the outermost one has ended, and a value placed
            // directly in an object without a name before it. An array takes any number of values.
            if (m_Complete || (!m_Open.empty() && m_Open.back() && !m_AfterName))
                Misuse(what);
        }
        // A value ended (a scalar, or a closed object or array).
        void Wrote()
        {
            m_AfterName = false;
            // With no container left open, the value that just ended was the outermost one and the
            // output is complete. Inside a container it was an element or a member, and more may
            // follow.
            m_Complete = m_Open.empty();
        }
        [[noreturn]] void Misuse(const char* what) const
        {
            Fail("The JSON converter %s wrote %s where JSON allows none.", FullName(m_Converter).c_str(), what);
        }

        ObjectWriter& m_Owner;
        const cv::Class* m_Converter;
        // The open objects (true) and arrays (false), innermost last.
        std::vector<bool> m_Open;
        bool m_AfterName = false;
        // Set when the outermost value ends. From then on ExpectValue refuses further values, and
        // Finish demands that it is set.
        bool m_Complete = false;
    };

    // The member's value through its converter; false when the converter does not write.
    bool WriteConverted(const Member& member, const void* slot)
    {
        JsonConverter* converter = NewConverter(member.converter);
        if (!converter->CanWrite())
            return false;
        const cv::Class* type = member.field->type;
        // A converter works with objects, so a value type is boxed first; it receives a copy, and
        // changes to that copy do not reach the field. References are handed over as they are and
        // may be null.
        System::Object* value = IsReference(type) ? *static_cast<System::Object* const*>(slot) : cv::BoxRaw(type, slot);
        ConverterOutput output(*this, member.converter);
        converter->WriteJson(output, value);
        output.Finish();
        return true;
    }

    Writer& m_Writer;
    std::string m_Text;
    ClassCache m_Classes;
};

// --- Reading --------------------------------------------------------------------------------------

// Forwards the parser's events to the document, refusing nesting deeper than the limit (the
// parser runs iteratively, so no text can exhaust the stack).
struct DepthLimitedHandler
{
    // Must be the document being populated: the events build its value stack, and Populate takes
    // the root from there.
    rapidjson::Document& document;
    int depth = 0;

    bool Null() { return document.Null(); }
    bool Bool(bool b) { return document.Bool(b); }
    bool Int(int i) { return document.Int(i); }
    bool Uint(unsigned u) { return document.Uint(u); }
    bool Int64(int64_t i) { return document.Int64(i); }
    bool Uint64(uint64_t u) { return document.Uint64(u); }
    bool Double(double d) { return document.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return document.RawNumber(s, n, copy); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return document.String(s, n, copy); }
    // A refused start returns false, which stops the parser, and leaves the depth above the limit.
    // DeserializeAs relies on that to tell excessive nesting from other syntax errors, so the
    // count must not be taken back here.
    bool StartObject() { return ++depth <= JsonUtil::kMaxDepth && document.StartObject(); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return document.Key(s, n, copy); }
    bool EndObject(rapidjson::SizeType n) { --depth; return document.EndObject(n); }
    bool StartArray() { return ++depth <= JsonUtil::kMaxDepth && document.StartArray(); }
    bool EndArray(rapidjson::SizeType n) { --depth; return document.EndArray(n); }
};

class JsonReader
{
public:
    // Builds a new object of the type from the parsed value. The member name serves error messages
    // alone. Text, arrays, lists, tokens and dictionaries are recognised before the general case,
    // which creates an instance and fills its fields.
    System::Object* ReadReference(const cv::Class* type, const rapidjson::Value& value, const char* member)
    {
        // Comes before the type tests, so a JSON null is accepted for every reference type.
        if (value.IsNull())
            return nullptr;
        if (type->elementKind == cv::ElementKind::String)
        {
            if (!value.IsString())
                Fail("Expected a text for member '%s' but found another JSON value.", member);
            // The length is passed explicitly because a JSON text may contain an escaped NUL,
            // which would otherwise end the string early.
            return cv::NewStringUTF8(value.GetString(), value.GetStringLength());
        }
        if ((type->flags & cv::kClassArray) != 0)
        {
            if (!value.IsArray())
                Fail("Expected a JSON array for member '%s' of type %s.", member, FullName(type).c_str());
            System::Array* array = cv::NewArray(type->elementClass, static_cast<int32_t>(value.Size()));
            ReadElements(type->elementClass, static_cast<char*>(array->Data()), value, member);
            return array;
        }
        if (IsList(type))
        {
            if (!value.IsArray())
                Fail("Expected a JSON array for member '%s' of type %s.", member, FullName(type).c_str());
            // The list's constructor runs first; then its items array and size are replaced
            // directly. The new array has exactly as many places as the text has elements, so
            // nothing is resized while they are read, and the size must be set together with the
            // array for the list to be consistent.
            System::Object* list = NewInstance(type);
            const int32_t count = static_cast<int32_t>(value.Size());
            System::Array* items = cv::NewArray(type->genericArguments[0], count);
            ReadElements(type->genericArguments[0], static_cast<char*>(items->Data()), value, member);
            char* base = reinterpret_cast<char*>(list);
            *reinterpret_cast<System::Array**>(base + kListItemsOffset) = items;
            *reinterpret_cast<int32_t*>(base + kListSizeOffset) = count;
            return list;
        }
        if (type == cv::corlib::Object() || type == JToken::StaticClass())
            return ReadToken(value);
        if (type == JObject::StaticClass() || type == JArray::StaticClass())
        {
            // The first half rejects an object where an array is wanted and anything but an object
            // where an object is wanted. The second half is for JArray, which would otherwise let
            // numbers and texts through, as they are not objects either.
            if (value.IsObject() != (type == JObject::StaticClass()) || (!value.IsObject() && !value.IsArray()))
                Fail("Expected a JSON %s for member '%s'.", type == JObject::StaticClass() ? "object" : "array", member);
            return ReadToken(value);
        }
        if (IsDictionary(type))
        {
            if (!value.IsObject())
                Fail("Expected a JSON object for member '%s' of type %s.", member, FullName(type).c_str());
            return ReadDictionary(type, value, member);
        }
        // An interface has nothing to instantiate, and a value type needs a slot to be read into,
        // which this path does not have. Both fail here, before any attempt to create an object.
        if ((type->typeAttributes & cv::kTypeAttrInterface) != 0 || (type->flags & cv::kClassValueType) != 0)
            Fail("Cannot read member '%s' into type %s.", member, FullName(type).c_str());
        if (!value.IsObject())
            Fail("Expected a JSON object for member '%s' of type %s.", member, FullName(type).c_str());
        System::Object* object = NewInstance(type);
        // Members that the text does not mention keep what the constructor gave them.
        ReadFields(type, reinterpret_cast<char*>(object), value);
        return object;
    }

    // Stores into a slot that must have room for the type. JSON null is accepted for reference
    // types; for value types none of the cases takes it, so it raises an error instead of leaving
    // a default value.
    void ReadValue(const cv::Class* type, void* slot, const rapidjson::Value& value, const char* member)
    {
        const cv::Class* stored = IsEnum(type) ? type->enumBase : type;
        // A text must match one of the names exactly, including letter case. A number falls
        // through to the integer cases below, where its range is checked but not whether the enum
        // defines that value.
        if (IsEnum(type) && value.IsString())
        {
            for (uint32_t i = 0; i < type->enumCount; ++i)
                if (std::strcmp(type->enumNames[i], value.GetString()) == 0)
                {
                    StoreInteger(stored, slot, type->enumValues[i], member);
                    return;
                }
            Fail("Requested value '%s' was not found in enum %s.", value.GetString(), FullName(type).c_str());
        }
        switch (stored->elementKind)
        {
        case cv::ElementKind::Boolean:
            if (!value.IsBool())
                Fail("Expected true or false for member '%s'.", member);
            *static_cast<bool*>(slot) = value.GetBool();
            return;
        case cv::ElementKind::I1:
        case cv::ElementKind::I2:
        case cv::ElementKind::I4:
        case cv::ElementKind::I8:
        case cv::ElementKind::U1:
        case cv::ElementKind::U2:
        case cv::ElementKind::U4:
        case cv::ElementKind::U8:
            // The signed test comes first and covers everything up to the largest int64_t. What
            // passes only the unsigned test is larger than that, so U8 is the one kind that can
            // hold it. A number written with a fraction or exponent, such as 1.0, passes neither
            // and is refused.
            if (value.IsInt64())
                StoreInteger(stored, slot, value.GetInt64(), member);
            else if (value.IsUint64())
            {
                if (stored->elementKind != cv::ElementKind::U8)
                    Fail("Value of member '%s' is out of range for %s.", member, FullName(stored).c_str());
                *static_cast<uint64_t*>(slot) = value.GetUint64();
            }
            else
                Fail("Expected an integer for member '%s' of type %s.", member, FullName(stored).c_str());
            return;
        case cv::ElementKind::Char:
            if (!value.IsString() || value.GetStringLength() != 1)
                Fail("Expected a one-character text for member '%s'.", member);
            *static_cast<char16_t*>(slot) = static_cast<char16_t>(value.GetString()[0]);
            return;
        case cv::ElementKind::R4:
            *static_cast<float*>(slot) = static_cast<float>(ReadFloating(value, member));
            return;
        case cv::ElementKind::R8: *static_cast<double*>(slot) = ReadFloating(value, member); return;
        case cv::ElementKind::ValueType:
            if (type == System::DateTime::StaticClass())
            {
                *static_cast<System::DateTime*>(slot) = ReadDate(value, member);
                return;
            }
            if (type == System::Decimal::StaticClass())
            {
                *static_cast<System::Decimal*>(slot) = ReadDecimal(value, member);
                return;
            }
            if (type == System::Guid::StaticClass())
            {
                *static_cast<System::Guid*>(slot) = ReadGuid(value, member);
                return;
            }
            if (!value.IsObject())
                Fail("Expected a JSON object for member '%s' of type %s.", member, FullName(type).c_str());
            // ReadFields adds offsets that count from the start of a boxed object, so the address
            // is moved back by the header's 16 bytes; adding a field's offset lands inside the
            // slot again.
            ReadFields(type, static_cast<char*>(slot) - 16, value);
            return;
        default: *static_cast<System::Object**>(slot) = ReadReference(type, value, member); return;
        }
    }

private:
    // The token model (the nesting is bounded by the parse).
    System::Object* ReadToken(const rapidjson::Value& value)
    {
        // Chooses the form by the value alone, as there is no declared type to follow. Arrays and
        // objects recurse, and DepthLimitedHandler has already bounded how deep that can go.
        switch (value.GetType())
        {
        case rapidjson::kNullType: return nullptr;
        case rapidjson::kFalseType: return cv::BoxValue(false);
        case rapidjson::kTrueType: return cv::BoxValue(true);
        case rapidjson::kStringType: return cv::NewStringUTF8(value.GetString(), value.GetStringLength());
        case rapidjson::kNumberType:
            // Int64 is preferred whenever the number fits, so 5 becomes an Int64 and only integers
            // above the largest int64_t become UInt64. The unsigned test must therefore stay
            // second.
            if (value.IsInt64())
                return cv::BoxValue(value.GetInt64());
            if (value.IsUint64())
                return cv::BoxValue(value.GetUint64());
            return cv::BoxValue(value.GetDouble());
        case rapidjson::kArrayType:
        {
            JArray* array = cv::New<JArray>();
            array->items = cv::New<cv::List<System::Object*>>();
            for (const rapidjson::Value& element : value.GetArray())
                array->items->Add(ReadToken(element));
            return array;
        }
        case rapidjson::kObjectType:
        {
            JObject* object = cv::New<JObject>();
            // Created even when the JSON object has no members, so a token read from "{}" has an
            // empty dictionary rather than a null one.
            object->properties = cv::New<cv::Dictionary<cv::Str, System::Object*>>();
            for (const auto& entry : value.GetObject())
            {
                cv::Str name(cv::NewStringUTF8(entry.name.GetString(), entry.name.GetStringLength()));
                object->properties->set_Item(name, ReadToken(entry.value));
            }
            return object;
        }
        }
        return nullptr;
    }

    // A member name as a key of the type: texts as they are; integers and enums (by name or
    // number) range-checked; dates, identifiers and decimals as their texts read.
    void ReadKey(const cv::Class* type, void* slot, const rapidjson::Value& name)
    {
        const cv::Class* stored = IsEnum(type) ? type->enumBase : type;
        const char* text = name.GetString();
        if (stored->elementKind == cv::ElementKind::String)
        {
            *static_cast<System::Object**>(slot) = cv::NewStringUTF8(text, name.GetStringLength());
            return;
        }
        // The range test relies on the integer kinds standing together in the enumeration, from I1
        // to U8.
        if (stored->elementKind >= cv::ElementKind::I1 && stored->elementKind <= cv::ElementKind::U8)
        {
            // Names are tried before numbers, matching what WriteKey produces for enums. A key
            // that is none of the names may still be the number in decimal.
            if (IsEnum(type))
                for (uint32_t i = 0; i < type->enumCount; ++i)
                    if (std::strcmp(type->enumNames[i], text) == 0)
                    {
                        StoreInteger(stored, slot, type->enumValues[i], text);
                        return;
                    }
            int64_t number = 0;
            const char* end = text + name.GetStringLength();
            auto [at, error] = std::from_chars(text, end, number);
            // The whole key must be consumed: "12" is accepted, while "12x", " 12" and an empty
            // key are refused. Numbers that do not fit an int64_t set the error code.
            if (error != std::errc() || at != end || at == text)
                Fail("Could not read the key '%s' as %s.", text, FullName(type).c_str());
            StoreInteger(stored, slot, number, text);
            return;
        }
        if (type == System::DateTime::StaticClass() || type == System::Guid::StaticClass() ||
            type == System::Decimal::StaticClass())
        {
            // The key is itself a JSON string value, so the readers for member values can parse
            // it. The key's text doubles as the member name in their messages.
            ReadValue(type, slot, name, text);
            return;
        }
        Fail("Cannot read dictionary keys of type %s%s.", FullName(type).c_str(), "");
    }

    System::Object* ReadDictionary(const cv::Class* type, const rapidjson::Value& value, const char* member)
    {
        // Only the key and value types are taken from the layout here. The entries themselves are
        // filled by the dictionary's own setter, which keeps its hashing consistent and lets a
        // repeated name replace the earlier value.
        const DictionaryLayout layout = LayoutOf(type);
        const cv::Method* setItem = cv::FindMethod(type, "set_Item", 2);
        const cv::Class* keyType = layout.key->type;
        const cv::Class* valueType = layout.value->type;
        // Key and value live on the stack, which the collector scans, until the entry holds them.
        alignas(16) unsigned char keySlot[64];
        alignas(16) unsigned char valueSlot[256];
        const auto size = [](const cv::Class* c) { return IsReference(c) ? int32_t{sizeof(void*)} : c->valueSize; };
        // Checked once before anything is created: a struct key above 64 bytes or a struct value
        // above 256 would overrun the stack slots.
        if (setItem == nullptr || size(keyType) > static_cast<int32_t>(sizeof keySlot) ||
            size(valueType) > static_cast<int32_t>(sizeof valueSlot))
            Fail("Cannot read member '%s' into type %s.", member, FullName(type).c_str());
        System::Object* dictionary = NewInstance(type);
        for (const auto& entry : value.GetObject())
        {
            // Both slots are reused for every entry. ReadFields writes just the members a text
            // mentions, so without the clearing a struct value could inherit fields from the entry
            // before it.
            std::memset(keySlot, 0, sizeof keySlot);
            std::memset(valueSlot, 0, sizeof valueSlot);
            ReadKey(keyType, keySlot, entry.name);
            ReadValue(valueType, valueSlot, entry.value, entry.name.GetString());
            // Invoke takes a reference argument as the object pointer itself and a value argument
            // as the address of its storage, hence the two forms.
            void* arguments[2] = {IsReference(keyType) ? *reinterpret_cast<void**>(keySlot) : keySlot,
                                  IsReference(valueType) ? *reinterpret_cast<void**>(valueSlot) : valueSlot};
            if (IsReference(keyType) && arguments[0] == nullptr)
                Fail("A dictionary key of member '%s' is null%s.", member, "");
            System::Exception* exception = nullptr;
            cv::Invoke(setItem, dictionary, arguments, &exception);
            if (exception != nullptr)
                cv::Throw(exception);
        }
        return dictionary;
    }

    System::Object* NewInstance(const cv::Class* type)
    {
        System::Object* object = cv::NewObject(type);
        if (object == nullptr)
            Fail("Cannot create an instance of %s: it is abstract or has no factory.", FullName(type).c_str());
        // A class without a parameterless constructor in its chain is used as it was created. An
        // exception from the constructor is passed on unchanged.
        if (const cv::Method* constructor = m_Classes.Get(type).constructor)
        {
            System::Exception* exception = nullptr;
            cv::Invoke(constructor, object, nullptr, &exception);
            if (exception != nullptr)
                cv::Throw(exception);
        }
        return object;
    }

    // Checks the range of the target kind before narrowing, so 300 for a U1 or -1 for a U4 raises
    // an error instead of wrapping around. For U8 only negative numbers can fail, since v cannot
    // exceed the upper bound. The default case is the full 64-bit signed kind, which needs no
    // check.
    static void StoreInteger(const cv::Class* type, void* slot, int64_t v, const char* member)
    {
        auto fits = [&](int64_t low, int64_t high) {
            if (v < low || v > high)
                Fail("Value of member '%s' is out of range for %s.", member, FullName(type).c_str());
        };
        switch (type->elementKind)
        {
        case cv::ElementKind::I1: fits(INT8_MIN, INT8_MAX); *static_cast<int8_t*>(slot) = static_cast<int8_t>(v); return;
        case cv::ElementKind::U1: fits(0, UINT8_MAX); *static_cast<uint8_t*>(slot) = static_cast<uint8_t>(v); return;
        case cv::ElementKind::I2: fits(INT16_MIN, INT16_MAX); *static_cast<int16_t*>(slot) = static_cast<int16_t>(v); return;
        case cv::ElementKind::U2: fits(0, UINT16_MAX); *static_cast<uint16_t*>(slot) = static_cast<uint16_t>(v); return;
        case cv::ElementKind::I4: fits(INT32_MIN, INT32_MAX); *static_cast<int32_t*>(slot) = static_cast<int32_t>(v); return;
        case cv::ElementKind::U4: fits(0, UINT32_MAX); *static_cast<uint32_t*>(slot) = static_cast<uint32_t>(v); return;
        case cv::ElementKind::U8: fits(0, INT64_MAX); *static_cast<uint64_t*>(slot) = static_cast<uint64_t>(v); return;
        default: *static_cast<int64_t*>(slot) = v; return;
        }
    }

    static double ReadFloating(const rapidjson::Value& value, const char* member)
    {
        // Integers count as numbers too, so 3 is accepted for a floating member. Of the texts,
        // just the three written for non-finite values are recognised; a quoted number is refused.
        if (value.IsNumber())
            return value.GetDouble();
        if (value.IsString())
        {
            if (std::strcmp(value.GetString(), "NaN") == 0)
                return std::numeric_limits<double>::quiet_NaN();
            if (std::strcmp(value.GetString(), "Infinity") == 0)
                return std::numeric_limits<double>::infinity();
            if (std::strcmp(value.GetString(), "-Infinity") == 0)
                return -std::numeric_limits<double>::infinity();
        }
        Fail("Expected a number for member '%s'.", member);
    }

    // Integers exactly, other numbers through their double (15 significant digits), or a text.
    static System::Decimal ReadDecimal(const rapidjson::Value& value, const char* member)
    {
        if (value.IsInt64())
            return System::Decimal(value.GetInt64());
        if (value.IsUint64())
            return System::Decimal(value.GetUint64());
        if (value.IsNumber() || value.IsString())
        {
            // Both conversions can throw for a value out of range or a malformed text. The
            // exception is swallowed here and control reaches the Fail below, so the caller gets a
            // JsonException naming the member.
            try
            {
                if (value.IsNumber())
                    return System::Decimal(value.GetDouble());
                return System::Decimal::Parse(cv::Str(cv::NewStringUTF8(value.GetString(), value.GetStringLength())));
            }
            catch (System::Exception*)
            {
            }
        }
        Fail("Could not read member '%s' as a decimal number.", member);
    }

    // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in either letter case.
    static System::Guid ReadGuid(const rapidjson::Value& value, const char* member)
    {
        if (value.IsString() && value.GetStringLength() == 36)
        {
            const char* t = value.GetString();
            uint8_t bytes[16];
            int n = 0;
            bool ok = true;
            // The index advances twice per byte, once in the body and once in the loop. The groups
            // have 8, 4, 4, 4 and 12 digits, all even, so a pair does not straddle a dash in a
            // well-formed text; a dash in the wrong place is no hex digit and ends the loop.
            for (int i = 0; i < 36 && ok; ++i)
            {
                if (i == 8 || i == 13 || i == 18 || i == 23)
                {
                    ok = t[i] == '-';
                    continue;
                }
                auto nibble = [&](char c) {
                    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                };
                const int high = nibble(t[i]), low = i + 1 < 36 ? nibble(t[i + 1]) : -1;
                ok = high >= 0 && low >= 0;
                bytes[n++] = static_cast<uint8_t>(high * 16 + low);
                ++i;
            }
            // For a text starting "00112233-4455-6677" the bytes arrive in that order, and the
            // stored form begins 33 22 11 00, 55 44, 77 66. The last eight bytes keep their order.
            if (ok && n == 16)
            {
                // The text shows the groups most significant byte first; the 16-byte form keeps the
                // first three little-endian.
                const uint8_t form[16] = {bytes[3], bytes[2], bytes[1], bytes[0], bytes[5], bytes[4], bytes[7], bytes[6],
                                          bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]};
                return System::Guid::FromBytes(form);
            }
        }
        Fail("Could not read member '%s' as an identifier.", member);
    }

    // "yyyy-MM-ddTHH:mm:ss", an optional fraction of up to 7 digits, then nothing (unspecified),
    // "Z" (UTC) or an offset (the instant in local time).
    static System::DateTime ReadDate(const rapidjson::Value& value, const char* member)
    {
        if (!value.IsString())
            Fail("Expected an ISO 8601 date text for member '%s'.", member);
        const char* t = value.GetString();
        const size_t length = value.GetStringLength();
        // Reads a fixed number of decimal digits and fails on any other character. It checks the
        // length itself, so it can be called before the total length is known to suffice.
        auto digits = [&](size_t at, size_t count, int32_t& out) {
            if (at + count > length)
                return false;
            out = 0;
            for (size_t i = at; i < at + count; ++i)
            {
                if (t[i] < '0' || t[i] > '9')
                    return false;
                out = out * 10 + (t[i] - '0');
            }
            return true;
        };
        int32_t y, mo, d, h, mi, sec;
        // The length test stands before the first direct index into the text, and evaluation stops
        // at the first failure, so the separators at 4, 7, 10, 13 and 16 are within bounds when
        // they are read.
        if (!digits(0, 4, y) || length < 19 || t[4] != '-' || !digits(5, 2, mo) || t[7] != '-' || !digits(8, 2, d) ||
            t[10] != 'T' || !digits(11, 2, h) || t[13] != ':' || !digits(14, 2, mi) || t[16] != ':' ||
            !digits(17, 2, sec))
            Fail("Could not read '%s' of member '%s' as an ISO 8601 date.", t, member);
        size_t at = 19;
        int64_t fraction = 0;
        if (at < length && t[at] == '.')
        {
            int places = 0;
            // Digits after the seventh are consumed but dropped, since a tick is the smallest step
            // a date can hold. Shorter fractions are scaled up afterwards: ".5" gives 5 with one
            // place, then six multiplications make it 5000000 ticks, half a second.
            for (++at; at < length && t[at] >= '0' && t[at] <= '9'; ++at)
                if (places < 7)
                {
                    fraction = fraction * 10 + (t[at] - '0');
                    ++places;
                }
            if (places == 0)
                Fail("Could not read '%s' of member '%s' as an ISO 8601 date.", t, member);
            for (; places < 7; ++places)
                fraction *= 10;
        }
        System::DateTime date;
        try
        {
            // The digits were checked for form but not for range. A month of 13 or the 30th of
            // February is found by the constructor, and its exception is turned into the same
            // error as a malformed text.
            date = System::DateTime(y, mo, d, h, mi, sec).AddTicks(fraction);
        }
        catch (System::ArgumentOutOfRangeException*)
        {
            Fail("Could not read '%s' of member '%s' as an ISO 8601 date.", t, member);
        }
        if (at == length)
            return date;
        if (t[at] == 'Z' && at + 1 == length)
            return System::DateTime(date.get_Ticks(), System::DateTimeKind::Utc);
        int32_t oh, om;
        if ((t[at] == '+' || t[at] == '-') && at + 6 == length && digits(at + 1, 2, oh) && t[at + 3] == ':' &&
            digits(at + 4, 2, om))
        {
            const int64_t offset = (int64_t{oh} * 60 + om) * System::TimeSpan::TicksPerMinute;
            // A positive offset means the local clock is ahead, so it is subtracted: 12:00 at
            // +02:00 is 10:00 UTC, and 12:00 at -05:30 is 17:30 UTC.
            const int64_t utc = date.get_Ticks() - (t[at] == '-' ? -offset : offset);
            // The shift can leave the range of dates, as with the first hour of year 1 at +01:00.
            // Such a text is refused here with the member's name.
            if (utc >= 0 && utc <= System::DateTime::MaxTicks)
                return System::DateTime(utc, System::DateTimeKind::Utc).ToLocalTime();
        }
        Fail("Could not read '%s' of member '%s' as an ISO 8601 date.", t, member);
    }

    void ReadElements(const cv::Class* elementClass, char* data, const rapidjson::Value& value, const char* member)
    {
        // The same element spacing that WriteElements uses. The array behind data must have a
        // place for each JSON element; both callers size it from the same value.
        const size_t size = (elementClass->flags & cv::kClassValueType) != 0 ? static_cast<size_t>(elementClass->valueSize)
                                                                           : sizeof(void*);
        size_t i = 0;
        for (const rapidjson::Value& element : value.GetArray())
            ReadValue(elementClass, data + size * i++, element, member);
    }

    void ReadFields(const cv::Class* klass, char* base, const rapidjson::Value& value)
    {
        // Stays valid while nested objects add classes to the cache, as in the writer.
        const std::vector<Member>& members = m_Classes.Get(klass).members;
        const size_t count = members.size();
        // Members in text order: a member given twice keeps its last value. The search starts
        // after the previous match, since texts usually list members in declaration order.
        size_t next = 0;
        for (const auto& entry : value.GetObject())
        {
            const char* name = entry.name.GetString();
            const size_t length = entry.name.GetStringLength();
            // Goes once around the member list from the guessed position. With members a, b, c and
            // a text giving b then c, b is found on the second try and sets next to 2, so c
            // matches at once. A name that matches nothing is ignored and leaves next alone; a
            // class without members does not enter the loop, so the modulo by zero cannot happen.
            for (size_t tried = 0; tried < count; ++tried)
            {
                const size_t i = (next + tried) % count;
                const Member& member = members[i];
                if (member.length == length && std::memcmp(member.name, name, length) == 0)
                {
                    // A converter that does not read declines before touching the slot, and the
                    // value is then read in the library's form.
                    if (member.converter == nullptr || !ReadConverted(member, base + member.field->offset, entry.value))
                        ReadValue(member.field->type, base + member.field->offset, entry.value, name);
                    next = i + 1;
                    break;
                }
            }
        }
    }

    // The member's value through its converter, from the value's token; false when the converter
    // does not read. A result of another type than the member's is an error.
    bool ReadConverted(const Member& member, void* slot, const rapidjson::Value& value)
    {
        JsonConverter* converter = NewConverter(member.converter);
        if (!converter->CanRead())
            return false;
        const cv::Class* type = member.field->type;
        // The converter is shown what the member holds now, normally the constructor's default, so
        // it can update that object or replace it. A value type arrives boxed, so changes to the
        // box take effect only if the converter returns it.
        System::Object* existing = IsReference(type) ? *static_cast<System::Object**>(slot) : cv::BoxRaw(type, slot);
        System::Object* result = converter->ReadJson(ReadToken(value), type, existing);
        if (IsReference(type))
        {
            // Null is a valid result for a reference member, and so is an instance of a derived
            // class. A value type must come back as exactly the member's class, because its bytes
            // are copied over the slot.
            if (result != nullptr && !cv::IsSubclassOf(result->GetClass(), type))
                Fail("The JSON converter %s read a value that is not a %s.", FullName(member.converter).c_str(),
                     FullName(type).c_str());
            *static_cast<System::Object**>(slot) = result;
        }
        else
        {
            if (result == nullptr || result->GetClass() != type)
                Fail("The JSON converter %s read a value that is not a %s.", FullName(member.converter).c_str(),
                     FullName(type).c_str());
            std::memcpy(slot, cv::Unbox(result), static_cast<size_t>(type->valueSize));
        }
        return true;
    }

    ClassCache m_Classes;
};
}  // namespace

cv::Str JsonUtil::Serialize(System::Object* value)
{
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    // The writer object, and with it the class cache, lives for this one statement, so nothing is
    // shared between calls. Depth counting starts at 0 for the root.
    ObjectWriter(writer).WriteReference(value, 0);
    const char* bytes = buffer.GetString();
    const size_t size = buffer.GetSize();
    // A managed string's length is a 32-bit signed number. The value cannot be null at this point,
    // since null produces four bytes.
    if (size > static_cast<size_t>(INT32_MAX))
        Fail("The JSON text of %s is longer than a text can hold%s.", FullName(value->GetClass()).c_str(), "");
    // Mostly ASCII: widened straight into the new string; anything else goes through the decoder.
    if (cv::AsciiLength(bytes, size) != size)
        return cv::NewStringUTF8(bytes, size);
    // For pure ASCII every byte becomes one UTF-16 unit, so the byte count is the exact length of
    // the string and it can be filled without a second buffer.
    System::String* text = cv::NewStringToFill(static_cast<int32_t>(size));
    cv::WidenAscii(bytes, size, text->Chars());
    return cv::Str(text);
}

// Converts the text to UTF-8, parses all of it into a document and then reads the document as the
// type. Nothing is constructed until the complete text has proved to be valid JSON.
System::Object* JsonUtil::DeserializeAs(cv::Str text, const cv::Class* type)
{
    if (text.IsNull())
        cv::Throw(cv::NewException(System::ArgumentNullException::StaticClass(), "Value cannot be null.\nParameter name: value"));
    // The limit counts UTF-16 units, before the conversion to UTF-8, which may need up to three
    // bytes for each of them.
    if (text.Length() > kMaxTextLength)
        Fail("The JSON text is longer than %s units.", "67108864");
    std::string utf8;
    // One byte per unit fits an ASCII text without regrowth; a text with other characters may
    // still enlarge the string. It must be complete before the parse, because afterwards the
    // document points into it.
    utf8.reserve(static_cast<size_t>(text.Length()) + 16);
    AppendUTF8(utf8, text.Chars(), text.Length());

    rapidjson::Document document;
    // Handed to Populate by name, as Populate takes its generator by non-const reference. Every
    // failure leaves it by exception, so when it returns, the document's root is complete.
    auto generate = [&](rapidjson::Document& target) {
        DepthLimitedHandler handler{target};
        rapidjson::Reader reader;
        // In place: the document's texts point into the UTF-8 copy, which outlives the read.
        rapidjson::InsituStringStream stream(utf8.data());
        rapidjson::ParseResult result =
            reader.Parse<rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag |
                         rapidjson::kParseFullPrecisionFlag | rapidjson::kParseStopWhenDoneFlag>(stream, handler);
        if (result.IsError())
        {
            char offset[32];
            std::snprintf(offset, sizeof offset, "%zu", result.Offset());
            // A refused start of an object or array reaches the parser merely as a termination
            // request; the depth left in the handler shows that nesting was the cause and selects
            // the clearer message.
            if (handler.depth > kMaxDepth)
                Fail("The JSON text nests deeper than 64 levels (at byte %s)%s.", offset, "");
            Fail("Invalid JSON text at byte %s: %s", offset, rapidjson::GetParseError_En(result.Code()));
        }
        // Only white space may follow the value.
        rapidjson::SkipWhitespace(stream);
        // The parser was told to stop after the first value, so leftovers are checked here. In "{}
        // x" the stream stands at byte 3 of 4 once the space is skipped, and the call fails. A NUL
        // character in the tail stops it short of the end as well.
        if (stream.Tell() != utf8.size())
        {
            char offset[32];
            std::snprintf(offset, sizeof offset, "%zu", stream.Tell());
            Fail("Additional text found in JSON string after finishing deserializing object (at byte %s)%s.",
                 offset, "");
        }
        return true;
    };
    // Runs before the parse, which would report an empty text as an error. An empty or blank text
    // therefore reads as null, for any requested type.
    if (utf8.find_first_not_of(" \t\r\n") == std::string::npos)
        return nullptr;  // a text that holds no value
    document.Populate(generate);
    return JsonReader().ReadReference(type, document, "");
}

System::Object* JsonUtil::FromObject(System::Object* value)
{
    // A round trip through text, so the token shares no objects with the value and follows the
    // same rules as any parsed JSON: enums come back as integers, dates as texts. Null gives null.
    // The text limits of DeserializeAs apply to the intermediate text too.
    return DeserializeAs(Serialize(value), JToken::StaticClass());
}

// Makes the library's classes known to the given image. The base classes come before those derived
// from them, JToken ahead of JObject and JArray.
void RegisterJsonClasses(cv::Image* image)
{
    cv::RegisterClass<JsonException>(image);
    cv::RegisterClass<JToken>(image);
    cv::RegisterClass<JObject>(image);
    cv::RegisterClass<JArray>(image);
    cv::RegisterClass<JsonConverter>(image);
    cv::RegisterClass<JsonConverterAttribute>(image);
}
}  // namespace Game
