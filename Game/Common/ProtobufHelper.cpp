/*
 * Turns runtime objects into protocol-buffer bytes and back, driven by field attributes rather
 * than generated message classes. SchemaOf reads a class's ProtoMember fields once into a shared
 * cache; EncodeMessage and DecodeMessage walk that table, while WriteValue and ReadValue handle
 * one slot each and call back into them for nested messages. Serialize can wrap a large result in
 * a gzip layer behind four zero bytes, which Deserialize peels off before decoding; the two file
 * methods use the bare encoding. Damaged input is raised inside as a C++ exception and leaves the
 * public readers as a runtime exception naming the class.
 */
#include "Game/Common/ProtobufHelper.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Common/GzipStream.h"
#include "Game/Common/ObjectSurrogate.h"
#include "Game/Common/Utf8Text.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
using google::protobuf::io::CodedInputStream;
using google::protobuf::io::CodedOutputStream;
using google::protobuf::io::StringOutputStream;

// The wire types of the protocol-buffer encoding (groups are not read).
enum ProtobufWireType : uint32_t
{
    kVarint = 0,
    kFixed64 = 1,
    kLengthDelimited = 2,
    kFixed32 = 5,
};
constexpr uint32_t MakeTag(int32_t number, ProtobufWireType type)
{
    // The low three bits hold the wire type and the rest the field number: field 3 holding a
    // string gives 3 << 3 | 2 = 26.
    return (static_cast<uint32_t>(number) << 3) | type;
}

// Moves past the payload of a field whose tag has already been read. False means the payload is
// cut short or the wire type is not one of the four above, so the position of the next tag cannot
// be known.
bool SkipField(CodedInputStream& input, uint32_t tag)
{
    switch (tag & 7)
    {
    case kVarint:
    {
        uint64_t ignored;
        return input.ReadVarint64(&ignored);
    }
    case kFixed64: return input.Skip(8);
    case kFixed32: return input.Skip(4);
    case kLengthDelimited:
    {
        uint32_t length = 0;
        // Skip takes an int, so a length above INT32_MAX is refused before the cast could make it
        // negative.
        return input.ReadVarint32(&length) && length <= static_cast<uint32_t>(INT32_MAX) && input.Skip(static_cast<int>(length));
    }
    default: return false;
    }
}

// Selects both the wire form of a value and the width of its slot in memory; an enumeration takes
// the kind of its underlying integer.
enum class Kind : uint8_t
{
    Bool, I8, U8, I16, U16, Char, I32, U32, I64, U64, Float, Double, String, Bytes, Message, Unsupported
};

// One row of a class's table: where the field lies in the object and how its value is encoded.
struct MessageField
{
    int32_t number = 0;
    // Counted in bytes from the object's own address, so base + offset is the slot that is read or
    // written.
    int32_t offset = 0;
    Kind kind = Kind::Unsupported;
    bool repeated = false;
    bool list = false;            // repeated in a List`1 (else in an array)
    // For a repeated field this is the List or array class itself; AppendSlot needs it to create a
    // List that is still null.
    const cv::Class* type = nullptr;          // the field's class
    const cv::Class* elementClass = nullptr;  // the value's class (the element's when repeated)
    const char* name = nullptr;
};

struct Schema
{
    std::vector<MessageField> members;  // by field number
    const MessageField* Find(int32_t number) const
    {
        // Binary search, so members has to be in ascending number order; SchemaOf sorts it before
        // the schema is cached.
        auto it = std::lower_bound(members.begin(), members.end(), number,
                                   [](const MessageField& m, int32_t n) { return m.number < n; });
        return it != members.end() && it->number == number ? &*it : nullptr;
    }
};

Kind Classify(const cv::Class* t)
{
    if (t->enumBase != nullptr)
        t = t->enumBase;
    switch (t->elementKind)
    {
    case cv::ElementKind::Boolean: return Kind::Bool;
    case cv::ElementKind::Char: return Kind::Char;
    case cv::ElementKind::I1: return Kind::I8;
    case cv::ElementKind::U1: return Kind::U8;
    case cv::ElementKind::I2: return Kind::I16;
    case cv::ElementKind::U2: return Kind::U16;
    case cv::ElementKind::I4: return Kind::I32;
    case cv::ElementKind::U4: return Kind::U32;
    case cv::ElementKind::I8: return Kind::I64;
    case cv::ElementKind::U8: return Kind::U64;
    case cv::ElementKind::R4: return Kind::Float;
    case cv::ElementKind::R8: return Kind::Double;
    case cv::ElementKind::String: return Kind::String;
    case cv::ElementKind::Class:
    case cv::ElementKind::Object:
    case cv::ElementKind::GenericInst:
        // Generic instances and classes with an element class, such as arrays, are no messages of
        // their own. Describe takes Lists and one-dimensional arrays apart first, so what arrives
        // here is a plain class or the element of a container.
        return t->genericDefinition == nullptr && t->elementClass == nullptr ? Kind::Message : Kind::Unsupported;
    default: return Kind::Unsupported;
    }
}

// Bytes one value takes in an object or an array. It serves as the stride between elements and as
// the number of bytes ReadValue copies from a varint, so it must match the runtime's real field
// widths.
int32_t ScalarSize(Kind kind)
{
    switch (kind)
    {
    case Kind::Bool: case Kind::I8: case Kind::U8: return 1;
    case Kind::I16: case Kind::U16: case Kind::Char: return 2;
    case Kind::I32: case Kind::U32: case Kind::Float: return 4;
    default: return 8;  // 64-bit numbers and references
    }
}

// Raised while a schema is being built, so a class with such a member fails at its first use, on
// writing as well as on reading, whether or not the member holds a value.
[[noreturn]] void Unsupported(const cv::Class* owner, const char* field)
{
    char name[256];
    cv::GetFullName(owner, name, sizeof name);
    const std::string text = std::string("The field ") + field + " of " + name + " has no protocol-buffer form.";
    cv::Throw(cv::NewException(System::NotSupportedException::StaticClass(), text.c_str()));
}

// Works out how one attributed field is carried. A List or a one-dimensional array becomes a
// repeated field of its element class; anything else is a single value of its own class.
MessageField Describe(const cv::Class* owner, const cv::Field& field, int32_t number)
{
    MessageField m;
    m.number = number;
    m.offset = field.offset;
    m.type = field.type;
    m.name = field.name;
    const cv::Class* t = field.type;
    if (t->genericDefinition == cv::corlib::ListDefinition())
    {
        m.repeated = true;
        m.list = true;
        m.elementClass = t->genericArguments[0];
    }
    else if (t->elementClass != nullptr && t->enumBase == nullptr && t->rank == 1)
    {
        // A byte array is one length-delimited block instead of a repeated number, so it leaves
        // before repeated is set. A List of bytes does not come this way and is written element by
        // element.
        if (t->elementClass->elementKind == cv::ElementKind::U1)
        {
            m.kind = Kind::Bytes;
            m.elementClass = t;
            return m;
        }
        m.repeated = true;
        m.elementClass = t->elementClass;
    }
    else
        m.elementClass = t;
    m.kind = Classify(m.elementClass);
    if (m.kind == Kind::Unsupported || (m.repeated && m.elementClass->elementClass != nullptr))
        Unsupported(owner, field.name);
    return m;
}

// Gives the table for a class, building it on first use under the lock. The returned reference
// outlives the lock: an unordered_map does not move its elements when it grows, and nothing here
// erases or changes an entry once it is stored.
const Schema& SchemaOf(const cv::Class* klass)
{
    static std::mutex lock;
    // Allocated once and not deleted, so the references handed out also hold while static objects
    // are being destroyed.
    static auto* schemas = new std::unordered_map<const cv::Class*, Schema>();
    std::lock_guard<std::mutex> guard(lock);
    auto it = schemas->find(klass);
    if (it != schemas->end())
        return it->second;
    // Built apart from the map and stored only when complete; if Describe raises, nothing is
    // cached and the next call tries again.
    Schema schema;
    std::vector<const cv::Class*> chain;
    for (const cv::Class* c = klass; c != nullptr; c = c->parent)
        chain.push_back(c);
    // The chain was gathered from the class up to its root and is walked backwards, so inherited
    // fields come in before the class's own.
    for (auto c = chain.rbegin(); c != chain.rend(); ++c)
        for (uint32_t i = 0; i < (*c)->fieldCount; ++i)
        {
            const cv::Field& field = (*c)->fields[i];
            // A static field has no slot inside the object, so base + offset would be meaningless
            // for it.
            if (field.staticAddress != nullptr)
                continue;
            // A field takes part only through a ProtoMember attribute, whose number becomes the
            // field number on the wire. Changing that number makes data already written unreadable
            // for the member.
            for (uint32_t a = 0; a < field.attributeCount; ++a)
                if (field.attributes[a].text != nullptr && std::strcmp(field.attributes[a].text, "ProtoMember") == 0)
                    schema.members.push_back(Describe(*c, field, static_cast<int32_t>(field.attributes[a].number)));
        }
    // Find depends on this order, and EncodeMessage writes in it, so the output does not depend on
    // where a field is declared.
    std::sort(schema.members.begin(), schema.members.end(),
              [](const MessageField& a, const MessageField& b) { return a.number < b.number; });
    return schemas->emplace(klass, std::move(schema)).first->second;
}

// --- Writing ----------------------------------------------------------------------------------------

ProtobufWireType WireTypeOf(Kind kind)
{
    switch (kind)
    {
    case Kind::Float: return kFixed32;
    case Kind::Double: return kFixed64;
    case Kind::String: case Kind::Bytes: case Kind::Message: return kLengthDelimited;
    // The remaining integers, bool and char all travel as varints.
    default: return kVarint;
    }
}

// Declared ahead because WriteValue and EncodeMessage call each other for nested messages.
void EncodeMessage(System::Object* object, std::string& out, int32_t depth);

void WriteTag(CodedOutputStream& output, int32_t number, Kind kind)
{
    output.WriteTag(MakeTag(number, WireTypeOf(kind)));
}

// Writes the tag and value found at a slot's address; for strings, byte arrays and messages the
// slot holds a reference. A null reference writes nothing, not even a tag, so a null element of a
// repeated field takes no place in the output. Numbers are written even when zero: an int 0 in
// field 1 gives the bytes 08 00.
void WriteValue(CodedOutputStream& output, int32_t number, Kind kind, const void* at, int32_t depth)
{
    switch (kind)
    {
    case Kind::Bool: WriteTag(output, number, kind); output.WriteVarint32(*static_cast<const uint8_t*>(at) != 0); return;
    // Signed kinds are extended to 64 bits before writing, without zigzag, so -1 takes ten bytes.
    // ReadValue relies on this when it keeps only the low bytes.
    case Kind::I8: WriteTag(output, number, kind); output.WriteVarint32SignExtended(*static_cast<const int8_t*>(at)); return;
    case Kind::U8: WriteTag(output, number, kind); output.WriteVarint32(*static_cast<const uint8_t*>(at)); return;
    case Kind::I16: WriteTag(output, number, kind); output.WriteVarint32SignExtended(*static_cast<const int16_t*>(at)); return;
    case Kind::U16: case Kind::Char: WriteTag(output, number, kind); output.WriteVarint32(*static_cast<const uint16_t*>(at)); return;
    case Kind::I32: WriteTag(output, number, kind); output.WriteVarint32SignExtended(*static_cast<const int32_t*>(at)); return;
    case Kind::U32: WriteTag(output, number, kind); output.WriteVarint32(*static_cast<const uint32_t*>(at)); return;
    case Kind::I64: case Kind::U64: WriteTag(output, number, kind); output.WriteVarint64(*static_cast<const uint64_t*>(at)); return;
    // The bits are copied instead of converted, so every float, NaN included, keeps its exact
    // pattern.
    case Kind::Float: WriteTag(output, number, kind); { uint32_t bits; std::memcpy(&bits, at, 4); output.WriteLittleEndian32(bits); } return;
    case Kind::Double: WriteTag(output, number, kind); { uint64_t bits; std::memcpy(&bits, at, 8); output.WriteLittleEndian64(bits); } return;
    case Kind::String:
    {
        const System::String* text = *static_cast<System::String* const*>(at);
        if (text == nullptr)
            return;
        // The length prefix counts UTF-8 bytes, not characters, so the text is converted before
        // anything is written: a lone é is one character but has the length 2.
        std::string utf8;
        AppendUTF8(utf8, text->Chars(), text->Length());
        WriteTag(output, number, kind);
        output.WriteVarint32(static_cast<uint32_t>(utf8.size()));
        output.WriteRaw(utf8.data(), static_cast<int>(utf8.size()));
        return;
    }
    case Kind::Bytes:
    {
        const auto* bytes = *static_cast<cv::Array<uint8_t>* const*>(at);
        if (bytes == nullptr)
            return;
        WriteTag(output, number, kind);
        output.WriteVarint32(static_cast<uint32_t>(bytes->Length()));
        output.WriteRaw(const_cast<cv::Array<uint8_t>*>(bytes)->Elements(), bytes->Length());
        return;
    }
    case Kind::Message:
    {
        System::Object* child = *static_cast<System::Object* const*>(at);
        if (child == nullptr)
            return;
        // The length stands before the content, so the child is encoded into a string of its own
        // first. A child with nothing to write still gets a tag and length 0, which lets the
        // reader tell it from null.
        std::string nested;
        EncodeMessage(child, nested, depth + 1);
        WriteTag(output, number, kind);
        output.WriteVarint32(static_cast<uint32_t>(nested.size()));
        output.WriteRaw(nested.data(), static_cast<int>(nested.size()));
        return;
    }
    case Kind::Unsupported: return;
    }
}

// The elements of a repeated field: their first byte and count (none for null).
const char* Elements(const MessageField& m, System::Object* container, int32_t& count)
{
    count = 0;
    if (container == nullptr)
        return nullptr;
    if (m.list)
    {
        // A List keeps its item array at byte 16 and its count at byte 24, the same offsets
        // AppendSlot uses. The count is taken from there because the item array usually has spare
        // room at its end.
        System::Array* items = *reinterpret_cast<System::Array**>(reinterpret_cast<char*>(container) + 16);
        count = *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(container) + 24);
        return items != nullptr ? static_cast<const char*>(items->Data()) : nullptr;
    }
    count = static_cast<System::Array*>(container)->Length();
    return static_cast<const char*>(static_cast<System::Array*>(container)->Data());
}

// Appends the fields of one object to out, without a length of its own; WriteValue adds that for a
// nested message. The depth starts at 0 and grows by one for each nested message.
void EncodeMessage(System::Object* object, std::string& out, int32_t depth)
{
    // This also ends the recursion for objects that refer back to themselves, which would
    // otherwise run until the stack is exhausted.
    if (depth > ProtobufHelper::kMaxDepth)
        cv::Throw(cv::NewException(System::InvalidOperationException::StaticClass(), "The object nests too deeply."));
    // A loosely typed value is its own message: only the field its value fills, with its flag.
    if (auto* surrogate = cv::As<ObjectSurrogate>(object))
    {
        cv::Array<uint8_t>* own = surrogate->Encode();
        out.append(reinterpret_cast<const char*>(own->Elements()), static_cast<size_t>(own->Length()));
        return;
    }
    // The table comes from the object's actual class, so members added by a derived class are
    // written too. A reader that creates the declared class skips the numbers it does not know.
    const Schema& schema = SchemaOf(object->GetClass());
    StringOutputStream stream(&out);
    // Writes through a buffer, and out has its exact size only once this object is destroyed. It
    // is declared after stream so that it goes first.
    CodedOutputStream output(&stream);
    const char* base = reinterpret_cast<const char*>(object);
    for (const MessageField& m : schema.members)
    {
        if (!m.repeated)
        {
            WriteValue(output, m.number, m.kind, base + m.offset, depth);
            continue;
        }
        int32_t count = 0;
        const char* items = Elements(m, *reinterpret_cast<System::Object* const*>(base + m.offset), count);
        const int32_t size = ScalarSize(m.kind);
        // Each element gets a tag of its own, numbers included: the ints 1 and 2 in field 4 give
        // 20 01 20 02. An empty container therefore leaves no trace in the output.
        for (int32_t i = 0; i < count; ++i)
            WriteValue(output, m.number, m.kind, items + static_cast<size_t>(i) * size, depth);
    }
}

// --- Reading ----------------------------------------------------------------------------------------

[[noreturn]] void Malformed(const char* what)
{
    // A C++ exception instead of a runtime one: the public readers catch it by that type and put
    // its text in the message they raise.
    throw std::runtime_error(what);
}

// Creates an object and runs its default constructor, so a member missing from the data keeps the
// value the constructor gave it. An exception from the constructor is passed on.
System::Object* NewInstance(const cv::Class* klass)
{
    System::Object* made = cv::NewObject(klass);
    if (made == nullptr)
        Malformed("the class cannot be created");
    System::Exception* failure = nullptr;
    cv::RunDefaultConstructor(made, &failure);
    if (failure != nullptr)
        cv::Throw(failure);
    return made;
}

// Bytes that may still be read here: up to the innermost limit if one is set, else up to the end
// of the data. With 20 bytes in all, position 5 and no limit that is 15.
int RoomLeft(CodedInputStream& input, int total)
{
    const int limit = input.BytesUntilLimit();
    return limit >= 0 ? limit : total - input.CurrentPosition();
}

void DecodeMessage(CodedInputStream& input, int total, System::Object* object, int32_t depth);

// Reads one value of the kind into at (a slot of the value's size).
void ReadValue(CodedInputStream& input, int total, const MessageField& m, void* at, int32_t depth)
{
    uint64_t v = 0;
    switch (m.kind)
    {
    case Kind::Float:
    {
        uint32_t bits;
        if (!input.ReadLittleEndian32(&bits))
            Malformed("a float is cut short");
        std::memcpy(at, &bits, 4);
        return;
    }
    case Kind::Double:
    {
        uint64_t bits;
        if (!input.ReadLittleEndian64(&bits))
            Malformed("a double is cut short");
        std::memcpy(at, &bits, 8);
        return;
    }
    case Kind::String:
    case Kind::Bytes:
    {
        uint32_t length = 0;
        // Checked before anything is allocated, so a damaged prefix claiming gigabytes costs
        // nothing. The comparison is made in 64 bits, since a length above INT32_MAX would turn
        // negative as an int.
        if (!input.ReadVarint32(&length) || static_cast<int64_t>(length) > RoomLeft(input, total))
            Malformed("a length runs past the end");
        const void* data = nullptr;
        int size = 0;
        std::string copy;
        if (!input.ReadString(&copy, static_cast<int>(length)))
            Malformed("a length runs past the end");
        data = copy.data();
        size = static_cast<int>(copy.size());
        if (m.kind == Kind::String)
            *static_cast<System::String**>(at) = cv::NewStringUTF8(static_cast<const char*>(data), static_cast<size_t>(size));
        else
        {
            // Length 0 gives an empty array and not null; null is expressed by the field being
            // absent.
            auto* bytes = cv::Array<uint8_t>::New(size);
            if (size > 0)
                std::memcpy(bytes->Elements(), data, static_cast<size_t>(size));
            *static_cast<cv::Array<uint8_t>**>(at) = bytes;
        }
        return;
    }
    case Kind::Message:
    {
        uint32_t length = 0;
        if (!input.ReadVarint32(&length) || static_cast<int64_t>(length) > RoomLeft(input, total))
            Malformed("a length runs past the end");
        // Matches the writer's bound: EncodeMessage accepts depths up to and including kMaxDepth,
        // and the child read here would be at depth + 1.
        if (depth >= ProtobufHelper::kMaxDepth)
            Malformed("messages nest too deeply");
        // A child already in the slot, from the constructor or an earlier occurrence of the field,
        // is filled further instead of being replaced.
        System::Object* child = *static_cast<System::Object**>(at);
        if (child == nullptr)
        {
            child = NewInstance(m.elementClass);
            *static_cast<System::Object**>(at) = child;
        }
        // Within the limit the child's loop sees the end of its own bytes as the end of the
        // message, and nothing in it can read into the parent's next field. PopLimit has to get
        // back the value returned here.
        const auto limit = input.PushLimit(static_cast<int>(length));
        DecodeMessage(input, total, child, depth + 1);
        if (input.BytesUntilLimit() != 0)
            Malformed("a nested message is cut short");
        input.PopLimit(limit);
        return;
    }
    default:
        if (!input.ReadVarint64(&v))
            Malformed("a varint is cut short or longer than ten bytes");
        // For an int -1 the varint holds 64 one bits and the low four bytes are again -1. A number
        // too wide for its slot loses its upper part: 300 read into a byte leaves 44.
        std::memcpy(at, &v, static_cast<size_t>(ScalarSize(m.kind)));  // little-endian: the low bytes
        return;
    }
}

// A slot for one more element of a repeated field: grows the List's or the array's storage (the
// array is trimmed to its count once the message ends).
void* AppendSlot(System::Object* object, const MessageField& m,
                 std::vector<std::pair<const MessageField*, int32_t>>& arrayCounts)
{
    // The two containers start differently: a List is appended to as the constructor left it,
    // while an array is begun anew at the field's first element. The returned address holds only
    // until the next call for the same field, which may move the storage.
    char* base = reinterpret_cast<char*>(object);
    System::Object*& container = *reinterpret_cast<System::Object**>(base + m.offset);
    const int32_t size = ScalarSize(m.kind);
    cv::Class* elementClass = const_cast<cv::Class*>(m.elementClass);
    if (m.list)
    {
        if (container == nullptr)
            container = NewInstance(m.type);
        char* list = reinterpret_cast<char*>(container);
        System::Array*& items = *reinterpret_cast<System::Array**>(list + 16);
        int32_t& count = *reinterpret_cast<int32_t*>(list + 24);
        // The storage starts at 4 and doubles, so the fifth element moves the first four into an
        // array of 8.
        if (items == nullptr || count == items->Length())
        {
            System::Array* grown = cv::NewArray(elementClass, items == nullptr || items->Length() == 0 ? 4 : items->Length() * 2);
            if (items != nullptr && count > 0)
                std::memcpy(grown->Data(), items->Data(), static_cast<size_t>(count) * size);
            items = grown;
        }
        *reinterpret_cast<int32_t*>(list + 28) += 1;
        return static_cast<char*>(items->Data()) + static_cast<size_t>(count++) * size;
    }
    // Fields are told apart by the address of their MessageField, which stays fixed because the
    // cached schema is not changed.
    auto it = std::find_if(arrayCounts.begin(), arrayCounts.end(), [&](const auto& p) { return p.first == &m; });
    if (it == arrayCounts.end())
    {
        // Replaces whatever array the field held. The count is kept in arrayCounts, since an array
        // has no place for a count below its length.
        container = cv::NewArray(elementClass, 4);
        arrayCounts.emplace_back(&m, 0);
        it = arrayCounts.end() - 1;
    }
    auto* items = static_cast<System::Array*>(container);
    if (it->second == items->Length())
    {
        // The length is at least 4 here, so doubling always makes room.
        System::Array* grown = cv::NewArray(elementClass, items->Length() * 2);
        std::memcpy(grown->Data(), items->Data(), static_cast<size_t>(it->second) * size);
        container = grown;
        items = grown;
    }
    return static_cast<char*>(items->Data()) + static_cast<size_t>(it->second++) * size;
}

// Reads fields into an existing object until its limit or the end of the data. Members that do not
// occur are left as they are; a single value that occurs twice keeps the later one.
void DecodeMessage(CodedInputStream& input, int total, System::Object* object, int32_t depth)
{
    if (auto* surrogate = cv::As<ObjectSurrogate>(object))
    {
        // The rest of this message (to its limit, or to the end of the data) is the value's own.
        const int length = RoomLeft(input, total);
        // The surrogate parses its own encoding, so the remaining bytes are copied out whole. No
        // bytes at all is valid and merges an empty array.
        auto* own = cv::Array<uint8_t>::New(length);
        if (length > 0 && !input.ReadRaw(own->Elements(), length))
            Malformed("a loosely typed value is cut short");
        surrogate->Merge(own);
        return;
    }
    const Schema& schema = SchemaOf(object->GetClass());
    std::vector<std::pair<const MessageField*, int32_t>> arrayCounts;
    char* base = reinterpret_cast<char*>(object);
    while (true)
    {
        const uint32_t tag = input.ReadTag();
        if (tag == 0)
        {
            // ReadTag answers 0 at the proper end of a message but also for a damaged tag. It
            // counts as damage only if the stream did not see an end and bytes remain, as with a
            // zero byte between two fields.
            if (!input.ConsumedEntireMessage() && RoomLeft(input, total) != 0)
                Malformed("a field tag is damaged");
            break;
        }
        const int32_t number = static_cast<int32_t>(tag >> 3);
        const uint32_t wireType = tag & 7;
        const MessageField* m = schema.Find(number);
        if (m == nullptr)
        {
            // Unknown numbers are passed over and dropped, so data from a class with more members
            // can still be read.
            if (!SkipField(input, tag))
                Malformed("an unknown field is damaged");
            continue;
        }
        const auto expected = WireTypeOf(m->kind);
        // EncodeMessage writes numbers one tag at a time, but the packed form is accepted as well:
        // 22 03 01 02 03 is field 4 with the elements 1, 2 and 3. Both forms append, so they may
        // be mixed within one message.
        if (m->repeated && wireType == kLengthDelimited &&
            expected != kLengthDelimited)
        {
            // Packed scalars.
            uint32_t length = 0;
            if (!input.ReadVarint32(&length) || static_cast<int64_t>(length) > RoomLeft(input, total))
                Malformed("a length runs past the end");
            const auto limit = input.PushLimit(static_cast<int>(length));
            // A last value that crosses the block's limit fails in ReadValue, so the loop ends
            // exactly on the limit or raises.
            while (input.BytesUntilLimit() > 0)
                ReadValue(input, total, *m, AppendSlot(object, *m, arrayCounts), depth);
            input.PopLimit(limit);
            continue;
        }
        // For a known number a wrong wire type raises instead of being skipped like an unknown
        // field, as the bytes would otherwise be read in the wrong form.
        if (wireType != expected)
            Malformed("a field has the wrong wire type");
        if (m->repeated)
            ReadValue(input, total, *m, AppendSlot(object, *m, arrayCounts), depth);
        else
            ReadValue(input, total, *m, base + m->offset, depth);
    }
    // Cuts each array that was grown here to its real length: five elements in a storage of 8
    // become an array of 5. A field without elements in the data is not listed and keeps the
    // constructor's array.
    for (const auto& [m, count] : arrayCounts)
    {
        System::Object*& container = *reinterpret_cast<System::Object**>(base + m->offset);
        auto* items = static_cast<System::Array*>(container);
        if (items->Length() == count)
            continue;
        System::Array* exact = cv::NewArray(const_cast<cv::Class*>(m->elementClass), count);
        std::memcpy(exact->Data(), items->Data(), static_cast<size_t>(count) * ScalarSize(m->kind));
        container = exact;
    }
}

// Largest encoding, in bytes, that Serialize leaves uncompressed; below 1 compression is off.
// Atomic because it is shared by all callers and can be set while others serialize.
std::atomic<int32_t> gThreshold{10240};

bool HasMarker(const uint8_t* data, size_t length)
{
    // Four zero bytes, then the gzip signature 1F 8B; 14 is those four plus gzip's fixed ten-byte
    // header. Field numbers start at 1 in the protocol-buffer format, so a plain encoding does not
    // begin with a zero byte. The length test comes first, as it guards the reads after it.
    return length >= 14 && data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 0 && data[4] == 0x1F && data[5] == 0x8B;
}

cv::Array<uint8_t>* ToArray(const std::string& bytes)
{
    auto* array = cv::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(array->Elements(), bytes.data(), bytes.size());
    return array;
}

// Decodes bytes that carry no compressed layer. Empty data is valid and gives a freshly
// constructed object.
System::Object* DecodeBytes(const uint8_t* data, size_t length, const cv::Class* type)
{
    // CodedInputStream takes its size as an int.
    if (length > static_cast<size_t>(INT32_MAX))
        Malformed("the data is too large");
    System::Object* made = NewInstance(type);
    CodedInputStream input(data, static_cast<int>(length));
    input.SetRecursionLimit(ProtobufHelper::kMaxDepth);
    DecodeMessage(input, static_cast<int>(length), made, 0);
    return made;
}

// Callers pass either the runtime exception, kept as the inner one, or the text of a C++
// exception, which goes into the message.
[[noreturn]] void ThrowReadFailure(const cv::Class* type, System::Exception* inner, const char* cause)
{
    char name[256] = "<null>";
    if (type != nullptr)
        cv::GetFullName(type, name, sizeof name);
    const std::string text = std::string("Protocol-buffer data could not be read as ") + name + ": " +
                             (cause != nullptr ? cause : "see the inner exception") + ".";
    System::Exception* failure = cv::NewException(System::Exception::StaticClass(), text.c_str());
    failure->innerException = inner;
    cv::Throw(failure);
}

// fopen takes a byte string, so the path is handed over as UTF-8.
std::string PathOf(cv::Str path)
{
    std::string out;
    AppendUTF8(out, path.Chars(), path.Length());
    return out;
}
}  // namespace

cv::Array<uint8_t>* ProtobufHelper::Serialize(System::Object* value, bool compress)
{
    // Null becomes an empty array, which Deserialize turns into a default-constructed object, not
    // back into null.
    if (value == nullptr)
        return cv::Array<uint8_t>::New(0);
    std::string encoded;
    EncodeMessage(value, encoded, 0);
    // Loaded once, so both tests below see the same number even if another thread sets it
    // meanwhile.
    const int32_t threshold = gThreshold.load();
    // At the initial threshold an encoding of 10240 bytes stays plain and one of 10241 is
    // compressed.
    if (!compress || threshold < 1 || encoded.size() <= static_cast<size_t>(threshold))
        return ToArray(encoded);
    // The gzip stream has to follow these four zero bytes directly, since HasMarker looks for its
    // signature at index 4.
    std::string wrapped(4, '\0');
    Gzip::Deflate(reinterpret_cast<const uint8_t*>(encoded.data()), encoded.size(), wrapped);
    return ToArray(wrapped);
}

System::Object* ProtobufHelper::Deserialize(cv::Array<uint8_t>* data, const cv::Class* type)
{
    try
    {
        // Tested inside the try, so this failure too reaches the caller as the inner exception of
        // the read failure.
        if (data == nullptr)
            cv::ThrowNullReference();
        // Plain data is decoded straight from the array; only compressed data is copied into
        // strings.
        if (!HasMarker(data->Elements(), static_cast<size_t>(data->Length())))
            return DecodeBytes(data->Elements(), static_cast<size_t>(data->Length()), type);
        std::string current(reinterpret_cast<const char*>(data->Elements()), static_cast<size_t>(data->Length()));
        std::string inflated;
        // Data may have been wrapped more than once, so layers are removed until the marker is
        // gone. The bound on layers and the size cap passed for each keep a small input from
        // expanding without end.
        for (int32_t wrapping = 0;; ++wrapping)
        {
            if (wrapping == kMaxWrappings)
                Malformed("the data is wrapped in too many compressed layers");
            // HasMarker has made sure of at least 14 bytes, so taking off the four-byte prefix
            // cannot underflow.
            if (!Gzip::Inflate(reinterpret_cast<const uint8_t*>(current.data()) + 4, current.size() - 4, inflated,
                               Gzip::kMaxInflatedBytes))
                Malformed("a compressed layer is damaged or inflates too far");
            current.swap(inflated);
            if (!HasMarker(reinterpret_cast<const uint8_t*>(current.data()), current.size()))
                break;
        }
        return DecodeBytes(reinterpret_cast<const uint8_t*>(current.data()), current.size(), type);
    }
    catch (System::Exception* inner)
    {
        ThrowReadFailure(type, inner, nullptr);
    }
    catch (const std::exception& cause)
    {
        ThrowReadFailure(type, nullptr, cause.what());
    }
}

void ProtobufHelper::SerializeToFile(System::Object* value, cv::Str path)
{
    std::string encoded;
    // Encoded before the file is opened, because "wb" empties an existing file: an object that
    // cannot be encoded leaves the old content in place. Null gives an empty file, and no
    // compressed layer is added at any size.
    if (value != nullptr)
        EncodeMessage(value, encoded, 0);
    FILE* file = std::fopen(PathOf(path).c_str(), "wb");
    if (file == nullptr)
        cv::ThrowByName("System.IO", "IOException", "The file could not be created.");
    const bool written = std::fwrite(encoded.data(), 1, encoded.size(), file) == encoded.size();
    // fclose writes out what is still buffered and can fail on its own, so its result counts too.
    // It runs before either result is judged, so the file is closed even after a failed write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        cv::ThrowByName("System.IO", "IOException", "The file could not be written.");
}

// The counterpart of SerializeToFile: the bytes are taken as a bare encoding and no compressed
// layer is looked for.
System::Object* ProtobufHelper::DeserializeFromFile(cv::Str path, const cv::Class* type)
{
    FILE* file = std::fopen(PathOf(path).c_str(), "rb");
    if (file == nullptr)
        cv::ThrowByName("System.IO", "FileNotFoundException", "The file does not exist.");
    std::string bytes;
    char buffer[8192];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    {
        bytes.append(buffer, got);
        if (bytes.size() > Gzip::kMaxInflatedBytes)
            break;
    }
    std::fclose(file);
    // Only C++ exceptions are wrapped here; a runtime exception, such as one from a constructor,
    // passes through unchanged, unlike in Deserialize.
    try
    {
        return DecodeBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), type);
    }
    catch (const std::exception& cause)
    {
        ThrowReadFailure(type, nullptr, cause.what());
    }
}

// Makes the same test Deserialize uses to choose its path. It looks at the first six bytes and the
// length only, so true does not mean that the data will inflate.
bool ProtobufHelper::IsCompressed(cv::Array<uint8_t>* data)
{
    if (data == nullptr)
        cv::ThrowNullReference();
    return HasMarker(data->Elements(), static_cast<size_t>(data->Length()));
}

int32_t ProtobufHelper::get_CompressThreshold() { return gThreshold.load(); }
// Applies to later Serialize calls in the whole process; 0 or a negative number turns compression
// off.
void ProtobufHelper::set_CompressThreshold(int32_t value) { gThreshold.store(value); }
}  // namespace Game
