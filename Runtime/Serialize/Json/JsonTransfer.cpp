// NaN and the infinities print as bare tokens, also through the indenting printer.
#define RAPIDJSON_WRITE_DEFAULT_FLAGS kWriteNanAndInfFlag
#include "Runtime/Serialize/Json/JsonTransfer.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <limits>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Serialize/FieldNameConversion.h"
#include "Runtime/Serialize/Json/JsonDocument.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace
{
// Nodes are kept as untyped pointers, so this cast holds only for a pointer that was a JsonValue
// pointer when it was stored.
const JsonValue* AsValue(const void* node)
{
    return static_cast<const JsonValue*>(node);
}

// Forwards the parser's events to the document and refuses trees nested deeper than the cap, so
// that a hostile text cannot exhaust memory or the stack of whoever walks the tree.
struct DepthLimitedHandler
{
    JsonDocument& document;
    int depth = 0;

    bool Null() { return document.Null(); }
    bool Bool(bool b) { return document.Bool(b); }
    bool Int(int i) { return document.Int(i); }
    bool Uint(unsigned i) { return document.Uint(i); }
    bool Int64(int64_t i) { return document.Int64(i); }
    bool Uint64(uint64_t i) { return document.Uint64(i); }
    bool Double(double d) { return document.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return document.RawNumber(s, n, copy); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return document.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return document.Key(s, n, copy); }
    // Objects and arrays share one count. The 513th open container makes this return false before
    // the document sees it, and the parser then stops with its termination error.
    bool StartObject() { return ++depth <= kMaxJsonNestingDepth && document.StartObject(); }
    bool EndObject(rapidjson::SizeType n)
    {
        --depth;
        return document.EndObject(n);
    }
    bool StartArray() { return ++depth <= kMaxJsonNestingDepth && document.StartArray(); }
    bool EndArray(rapidjson::SizeType n)
    {
        --depth;
        return document.EndArray(n);
    }
};

// Full precision: a number reads back as the nearest double to its text, so a double written and
// read back is the same double.
constexpr unsigned kParseFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseNanAndInfFlag | rapidjson::kParseFullPrecisionFlag;

// The unsigned conversion of a number: toward zero, saturating, NaN and negatives give 0.
uint32_t UnsignedFromDouble(double value)
{
    // Written as a negated test so that NaN, which fails any comparison, also ends here.
    if (!(value > 0.0))
        return 0;
    // 4294967296 is 2 to the 32nd. The range is checked before the cast because converting an
    // out-of-range double to an integer is undefined. So 3.9 gives 3 and 5e9 gives 0xffffffff.
    if (value >= 4294967296.0)
        return 0xffffffffu;
    return static_cast<uint32_t>(value);
}

// The 32-bit result of the integer rules (signed or unsigned fit first, then the conversions).
uint32_t ReadInteger32(const JsonValue* value, bool isSigned)
{
    if (value == nullptr)
        return 0;
    // An exact integer is taken as it is, without the detour through double. The signed result
    // travels as its 32-bit pattern and the callers cast it back.
    if (isSigned ? value->IsInt() : value->IsUint())
        return isSigned ? static_cast<uint32_t>(value->GetInt()) : value->GetUint();
    // Reached by numbers with a fraction or outside the wanted type's range: for an unsigned
    // field, -1 is not an unsigned integer and becomes 0 here.
    if (value->IsNumber())
        return UnsignedFromDouble(value->GetDouble());
    if (value->IsString())
        return static_cast<uint32_t>(StringToInt(value->GetString()));
    // Null, booleans, objects and arrays count as 0.
    return 0;
}

// A decimal integer text in full (optional sign, digits, nothing else) in the 64-bit range.
bool ParseDecimal64(const char* text, bool isSigned, uint64_t& out)
{
    if (text == nullptr || *text == '\0')
        return false;
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // The C conversions skip leading spaces by themselves, so a text such as " 12" has to be
    // refused here, before they run.
    if (*p < '0' || *p > '9')
        return false;
    // The conversions set errno on overflow but do not clear it on success, so an old error would
    // otherwise look like a new one.
    errno = 0;
    char* end = nullptr;
    if (isSigned)
    {
        const long long v = std::strtoll(text, &end, 10);
        // The end pointer must be at the terminator: "12a" stops at the 'a' and is refused, as is
        // a text outside the signed range.
        if (errno != 0 || *end != '\0')
            return false;
        out = static_cast<uint64_t>(v);
    }
    else
    {
        // strtoull accepts a minus sign and wraps the value, so "-1" would come out as
        // 18446744073709551615.
        if (negative)
            return false;
        const unsigned long long v = std::strtoull(text, &end, 10);
        if (errno != 0 || *end != '\0')
            return false;
        out = static_cast<uint64_t>(v);
    }
    return true;
}
}  // namespace

// --- Reader -------------------------------------------------------------------------------------

// The reader's whole state in one block per parse: the pool's first chunk (sized from the text, so
// that a typical document needs no further chunk), the parse stacks' base allocator and the node
// stack. Only documents denser than the estimate take more chunks from the pool.
struct JsonReadTransfer::Document
{
    // One frame for the root and one for each level entered below it. A scalar inside the 512th
    // nested container needs frame 513, so one of the 514 is spare.
    static constexpr size_t kMaxFrames = kMaxJsonNestingDepth + 2;

    // The pool uses the buffer as its first chunk without owning it. The buffer is the tail of the
    // block this object sits in, and both are freed together.
    Document(void* buffer, size_t size, size_t chunkSize, size_t stackCapacity)
        : pool(buffer, size, chunkSize, &blocks), document(&pool, stackCapacity, &blocks)
    {
    }

    // The order of these members matters: the pool and the document keep pointers to blocks, and
    // the document one to the pool, so each must be built after, and destroyed before, what it
    // uses.
    JsonBlockAllocator blocks;
    JsonAllocator pool;
    JsonDocument document;
    rapidjson::ParseResult result;
    Frame frames[kMaxFrames];
};

namespace
{
// The tree of a typical text takes about three times its bytes (16 bytes a value, 32 a member).
constexpr size_t kPoolBytesPerTextByte = 3;
// Very short texts still get a first chunk of this size, since three times a few bytes would hold
// hardly any values.
constexpr size_t kMinPoolBytes = 1024;
constexpr size_t kStateAlignment = 16;
// Limits only the first guess for the value stack, which can still grow beyond it.
constexpr size_t kMaxInitialStackBytes = 1024 * 1024;
}  // namespace

// With inPlace the parser writes decoded strings over the text and the nodes point into it, so the
// text must be writable and must outlive this reader.
JsonReadTransfer::JsonReadTransfer(char* text, TransferOptions options, MemoryLabel arrayLabel, bool inPlace)
    : TransferBase(options), m_ArrayLabel(arrayLabel)
{
    Parse(text, inPlace);
}

JsonReadTransfer::JsonReadTransfer(const char* text, TransferOptions options, MemoryLabel arrayLabel)
    : TransferBase(options), m_ArrayLabel(arrayLabel)
{
    // The cast is sound because a parse that is not in place only reads the text and copies its
    // strings into the pool.
    Parse(const_cast<char*>(text), false);
}

// Builds the state block, parses the whole text into the tree and makes the root the current node.
// A failure is not reported here: it stays in the stored result, and the current node is null, so
// later field lookups find nothing.
void JsonReadTransfer::Parse(char* text, bool inPlace)
{
    // The strlen below and the stream need a real pointer.
    if (text == nullptr)
        text = const_cast<char*>("");
    const size_t textLength = std::strlen(text);
    // A text of 200 bytes would need 600 and gets the minimum of 1024; one of 10000 bytes gets
    // 30000.
    const size_t poolBytes = std::max(kMinPoolBytes, textLength * kPoolBytesPerTextByte);
    // Rounds the state's size up to a multiple of 16 so that the pool behind it starts aligned:
    // 100 would become 115 and then, with the low four bits cleared, 112.
    const size_t headerBytes = (sizeof(Document) + kStateAlignment - 1) & ~(kStateAlignment - 1);
    char* block = static_cast<char*>(VEXRA_MALLOC_ALIGNED(MemLabel::TempJobAlloc, headerBytes + poolBytes, kStateAlignment));
    // The document's value stack holds the values of the containers still open: sized from the
    // text (a quarter of it covers one array of short values) so that it does not regrow while a
    // long array is parsed.
    const size_t stackCapacity = std::clamp<size_t>(textLength / 4, 1024, kMaxInitialStackBytes);
    // The state goes at the start of the block and the pool's buffer directly after it. Further
    // chunks, if needed, are at least 64 KiB, or as large as the text when that is longer.
    m_Document = new (block) Document(block + headerBytes, poolBytes, std::max<size_t>(64 * 1024, textLength), stackCapacity);
    // The bottom frame belongs to the root. It has no parent to return to and is not popped, so
    // there is a top frame for flags, version and member position from the start.
    m_Top = m_Document->frames;
    *m_Top = Frame{-1, kNoTransferFlags, nullptr, "", nullptr, 0, 0};
    JsonDocument& document = m_Document->document;
    rapidjson::ParseResult& result = m_Document->result;
    // The iterative parse keeps its open containers on this reader's own stack, which starts at
    // 1024 bytes and grows through the engine's allocator, so nesting does not use up the call
    // stack.
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, JsonBlockAllocator> reader(&m_Document->blocks, 1024);
    auto generator = [&](JsonDocument& target) {
        // A new handler starts its depth at 0 and passes the events on to the same document that
        // Populate hands in.
        DepthLimitedHandler handler{target};
        if (inPlace)
        {
            rapidjson::InsituStringStream stream(text);
            // In this mode unescaped strings are written back into the text, which saves copying
            // them to the pool.
            result = reader.Parse<kParseFlags | rapidjson::kParseInsituFlag>(stream, handler);
        }
        else
        {
            rapidjson::StringStream stream(text);
            result = reader.Parse<kParseFlags>(stream, handler);
        }
        // Populate takes the finished root off the value stack only when this is true. After an
        // error the stack holds an incomplete tree, which must not become the document's value.
        return !result.IsError();
    };
    document.Populate(generator);
    // Converted to the base value type before the type is dropped, because AsValue later casts the
    // untyped pointer straight to that type.
    m_CurrentNode = result.IsError() ? nullptr : static_cast<const JsonValue*>(&document);
}

JsonReadTransfer::~JsonReadTransfer()
{
    // The state was built with placement new, so its destructor is called by hand. Its address is
    // also the start of the block, so the free below releases the pool's first chunk with it.
    m_Document->~Document();
    VEXRA_FREE(MemLabel::TempJobAlloc, m_Document);
}

int JsonReadTransfer::GetParseErrorCode() const
{
    // 0 means that the text parsed; other codes index the table in JsonParseErrorMessage.
    return static_cast<int>(m_Document->result.Code());
}

size_t JsonReadTransfer::GetParseErrorOffset() const
{
    // Counted in bytes from the start of the text; of use only when there is an error code.
    return m_Document->result.Offset();
}

bool JsonReadTransfer::RootIsObject() const
{
    return !m_Document->result.IsError() && m_Document->document.IsObject();
}

namespace
{
// The mark of a name among the 64 of a frame's namesBefore: equal names have equal marks.
inline uint64_t NameMark(size_t length, char first)
{
    // Different names can share a mark: "name" gives 4 * 7 + 110 = 138 and "group" gives 5 * 7 +
    // 103 = 138, both bit 10. Such a clash only costs a full search and cannot give a wrong
    // member.
    return uint64_t(1) << ((length * 7 + static_cast<unsigned char>(first)) & 63);
}
}  // namespace

// Finds the value of a field in the current object, or null. Fields read in the order they were
// written are each found at once through the frame's position; other cases search all members,
// then the field's older names. Between calls, namesBefore holds the marks of all members before
// nextMember.
const void* JsonReadTransfer::FindChild(const char* name)
{
    const JsonValue* value = AsValue(m_CurrentNode);
    if (value == nullptr || name == nullptr || !value->IsObject())
        return nullptr;
    // A member is the field when its name has the field name's bytes and length (a member name
    // with a NUL in it names no field); the first such member counts.
    const uint32_t count = value->MemberCount();
    // An empty object has no first member to take the address of below.
    if (count == 0)
        return nullptr;
    const JsonValue::Member* members = &*value->MemberBegin();
    Frame& frame = *m_Top;
    // The member after the last one found is tried first. It is the first of its name when no
    // member before it has the name's mark.
    if (frame.nextMember < count)
    {
        const JsonValue& key = members[frame.nextMember].name;
        const char* text = key.GetString();
        const size_t length = key.GetStringLength();
        size_t i = 0;
        while (i < length && name[i] == text[i] && name[i] != '\0')
            ++i;
        // Both must end together: the field "position" does not match the member "pos", and a
        // member name with a NUL inside stops the loop early.
        if (i == length && name[i] == '\0')
        {
            const uint64_t mark = NameMark(length, text[0]);
            // A mark already set may mean an earlier member of this name. In {"a":1,"b":2,"a":3},
            // after reading a and b, asking for a again meets the third member here, but the full
            // search returns the first.
            if ((frame.namesBefore & mark) == 0)
            {
                frame.namesBefore |= mark;
                ++frame.nextMember;
                return &members[frame.nextMember - 1].value;
            }
        }
    }
    // Otherwise every member in order; the stored lengths reject most without reading their
    // names. Field names are short: the loops beat the library calls.
    auto find = [&](const char* wanted, bool remember) -> const JsonValue* {
        size_t length = 0;
        while (wanted[length] != '\0')
            ++length;
        uint64_t before = 0;
        for (uint32_t m = 0; m < count; ++m)
        {
            const JsonValue& key = members[m].name;
            const size_t keyLength = key.GetStringLength();
            const char* text = key.GetString();
            if (keyLength == length)
            {
                size_t i = 0;
                while (i < length && text[i] == wanted[i])
                    ++i;
                if (i == length)
                {
                    if (remember)
                    {
                        // The next lookup continues after this member, even if that is further
                        // back than before.
                        frame.nextMember = m + 1;
                        // The marks are rebuilt from the members passed in this search, so they
                        // match the new position and not the old one.
                        frame.namesBefore = before | NameMark(length, text[0]);
                    }
                    return &members[m].value;
                }
            }
            // Members that did not match still count, since a later lookup has to know that their
            // names occurred.
            before |= NameMark(keyLength, text[0]);
        }
        return nullptr;
    };
    if (const JsonValue* found = find(name, true))
        return found;
    const char* oldNames[8];
    // Asked only once the current name is absent, so a current name wins over an old one. The
    // lookup depends on the type of the object being read, so BeginField must not change the type
    // name before FindChild has run.
    const size_t oldCount = FindFieldNameConversions(m_CurrentTypeName, name, oldNames, 8);
    // The first old name that is present wins. The frame's position stays as it was for these.
    for (size_t i = 0; i < oldCount; ++i)
        if (const JsonValue* found = find(oldNames[i], false))
            return found;
    return nullptr;
}

// Makes the named member the current node. On false nothing was pushed, so the caller must leave
// its data alone and must not call EndField; on true, exactly one EndField has to follow.
bool JsonReadTransfer::BeginField(const char* name, const char* typeName, TransferMetaFlags metaFlags)
{
    // Stays false when the field is skipped or absent; EndField sets it once a field was read.
    m_DidRead = false;
    if (HasOption(kTransferMetaDataOnly) && (metaFlags & kIgnoreInMetaFiles))
        return false;
    const JsonValue* current = AsValue(m_CurrentNode);
    if (current == nullptr || !current->IsObject())
        return false;
    const void* member = FindChild(name);
    if (member == nullptr)
        return false;
    VEXRA_ASSERT(m_Top + 1 < m_Document->frames + Document::kMaxFrames);
    // The new frame saves the parent's node and type name for EndField. Flags add up on the way
    // down, so a flag on a field also holds for all that is nested in it. The -1 marks a data
    // version not read yet.
    m_Top[1] = Frame{-1, metaFlags | m_Top->metaFlags, m_CurrentNode, m_CurrentTypeName, nullptr, 0, 0};
    ++m_Top;
    m_CurrentNode = member;
    m_CurrentTypeName = typeName != nullptr ? typeName : "";
    return true;
}

// Reads a string member without pushing a frame, so no EndField follows. Returns 0 when it is
// skipped or absent, 1 when read and 2 when the member is not a string. Text and length are set
// only for 1, and the text belongs to the tree.
int32_t JsonReadTransfer::ReadStringMember(const char* name, TransferMetaFlags metaFlags, const char*& text,
                                           size_t& length)
{
    m_DidRead = false;
    if (HasOption(kTransferMetaDataOnly) && (metaFlags & kIgnoreInMetaFiles))
        return 0;
    const JsonValue* current = AsValue(m_CurrentNode);
    if (current == nullptr || !current->IsObject())
        return 0;
    const JsonValue* member = AsValue(FindChild(name));
    if (member == nullptr)
        return 0;
    if (!member->IsString())
        return 2;
    text = member->GetString();
    length = strnlen(text, member->GetStringLength());
    m_DidRead = true;
    return 1;
}

void JsonReadTransfer::EndField()
{
    // The reference stays good after the pop because frames live in a fixed array; the slot is
    // only overwritten by the next push.
    const Frame& frame = *m_Top--;
    m_CurrentNode = frame.node;
    m_CurrentTypeName = frame.typeName;
    m_DidRead = true;
}

// Returns the number of elements. An absent or null value counts as an empty array, while -1 sets
// a value of the wrong kind apart from that.
int32_t JsonReadTransfer::BeginArrayElements()
{
    const JsonValue* value = AsValue(m_CurrentNode);
    if (value == nullptr || value->IsNull())
        return 0;
    if (!value->IsArray())
    {
        ErrorString("Unexpected node type.");
        return -1;
    }
    return static_cast<int32_t>(value->Size());
}

// The index must be below the count from BeginArrayElements. Each element gets a fresh frame, so
// the version and member position found in one object are not carried over to the next.
void JsonReadTransfer::EnterElement(int32_t index)
{
    const JsonValue* array = AsValue(m_CurrentNode);
    VEXRA_ASSERT(m_Top + 1 < m_Document->frames + Document::kMaxFrames);
    m_Top[1] = Frame{-1, m_Top->metaFlags, m_CurrentNode, m_CurrentTypeName, array, 0, 0};
    ++m_Top;
    m_CurrentNode = &(*array)[static_cast<rapidjson::SizeType>(index)];
}

void JsonReadTransfer::LeaveElement()
{
    // Only the node goes back: EnterElement did not change the type name, and fields read inside
    // the element have restored it themselves.
    m_CurrentNode = m_Top->node;
    --m_Top;
}

// Nothing to undo, because BeginArrayElements pushes no frame.
void JsonReadTransfer::EndArrayElements() {}

// Reads the first count elements of the current array into out. The array must have at least one
// element, since the address of the first is taken before the loop, and count must not exceed its
// size.
template <class T>
void JsonReadTransfer::ReadScalarElements(T* out, int32_t count)
{
    // Entering a scalar element only makes it the current node (its frame would carry the array's
    // flags, which the conversions read from the top frame as they are): the elements are read
    // one after the other without a frame each.
    const void* array = m_CurrentNode;
    const JsonValue* elements = &(*AsValue(array))[0];
    for (int32_t i = 0; i < count; ++i)
    {
        m_CurrentNode = elements + i;
        // Reads from the current node, which is why the loop moves it for each element.
        TransferBasicData(out[i]);
    }
    // The caller is still inside the array and expects it as the current node.
    m_CurrentNode = array;
}

bool JsonReadTransfer::CurrentIsObject() const
{
    return m_CurrentNode != nullptr && AsValue(m_CurrentNode)->IsObject();
}

bool JsonReadTransfer::CurrentIsNull() const
{
    // After a failed parse there is no node at all, which counts as null.
    return m_CurrentNode == nullptr || AsValue(m_CurrentNode)->IsNull();
}

bool JsonReadTransfer::CurrentString(const char*& text, size_t& length) const
{
    const JsonValue* value = AsValue(m_CurrentNode);
    if (value == nullptr || !value->IsString())
        return false;
    text = value->GetString();
    // Ends at the first NUL, as in ReadStringMember.
    length = strnlen(text, value->GetStringLength());
    return true;
}

// Reads the current object's version once and keeps it in the frame; an object without one has
// version 1. The lookup moves the member position, so with {"serializedVersion":"3","x":1} this
// gives 3 and x is then found at the first try.
int JsonReadTransfer::GetDataVersion()
{
    Frame& top = *m_Top;
    if (top.dataVersion != -1)
        return top.dataVersion;
    int version = 1;
    if (const JsonValue* member = AsValue(FindChild("serializedVersion")))
        version = static_cast<int32_t>(ReadInteger32(member, true));
    top.dataVersion = version;
    return version;
}

// An absent field leaves data as it is. A present one always sets it: any number but 0 is true, a
// text is true only if it spells "true" in any case (so "1" is false), and null or a container is
// false.
void JsonReadTransfer::Transfer(bool& data, const char* name, TransferMetaFlags metaFlags)
{
    if (!BeginField(name, "bool", metaFlags))
        return;
    const JsonValue* value = AsValue(m_CurrentNode);
    if (value->IsBool())
        data = value->GetBool();
    else if (value->IsNumber())
        data = value->GetDouble() != 0.0;
    else if (value->IsString())
        data = strcasecmp(value->GetString(), "true") == 0;
    else
        data = false;
    EndField();
}

void JsonReadTransfer::TransferBasicData(int8_t& data)
{
    // Out-of-range values keep their low 8 bits: 300 becomes 44.
    data = static_cast<int8_t>(ReadInteger32(AsValue(m_CurrentNode), true));
}

void JsonReadTransfer::TransferBasicData(uint8_t& data)
{
    const JsonValue* value = AsValue(m_CurrentNode);
    // A JSON true gives 1 only when the field, or one it is nested in, carries the boolean flag.
    // Without it both booleans read as 0.
    if (value != nullptr && value->IsBool())
        data = (GetCurrentMetaFlags() & kTreatIntegerValueAsBoolean) && value->GetBool() ? 1 : 0;
    else
        data = static_cast<uint8_t>(ReadInteger32(value, false));
}

void JsonReadTransfer::TransferBasicData(char& data)
{
    data = static_cast<char>(ReadInteger32(AsValue(m_CurrentNode), true));
}

void JsonReadTransfer::TransferBasicData(int16_t& data)
{
    data = static_cast<int16_t>(ReadInteger32(AsValue(m_CurrentNode), true));
}

void JsonReadTransfer::TransferBasicData(uint16_t& data)
{
    // Read as unsigned, so a negative number gives 0, while 70000 keeps its low 16 bits and gives
    // 4464.
    data = static_cast<uint16_t>(ReadInteger32(AsValue(m_CurrentNode), false));
}

void JsonReadTransfer::TransferBasicData(int32_t& data)
{
    data = static_cast<int32_t>(ReadInteger32(AsValue(m_CurrentNode), true));
}

void JsonReadTransfer::TransferBasicData(uint32_t& data)
{
    data = ReadInteger32(AsValue(m_CurrentNode), false);
}

// Accepts exactly 16 hexadecimal digits of either case and writes 8 bytes. On false out is
// untouched, because all digits are checked before the conversion starts.
bool JsonReadTransfer::ReadHex64(const char* text, void* out)
{
    if (text == nullptr || std::strlen(text) != 16)
        return false;
    for (int i = 0; i < 16; ++i)
    {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return HexStringToBytes(text, 8, out);
}

namespace
{
// 64-bit fields: integers at full precision; integral doubles in range and whole decimal texts
// are accepted too; anything else gives 0. With the hex flag the value is 16 hexadecimal digits.
template <class T>
void ReadInteger64(const JsonValue* value, TransferMetaFlags metaFlags, T& data)
{
    constexpr bool kSigned = std::is_signed_v<T>;
    if (value == nullptr)
    {
        data = 0;
        return;
    }
    // The flag makes the format strict: a plain JSON number in such a field gives 0.
    if (metaFlags & kTransferHex64)
    {
        T parsed = 0;
        data = value->IsString() && JsonReadTransfer::ReadHex64(value->GetString(), &parsed) ? parsed : 0;
        return;
    }
    // An integer that fits 64 bits but not this type, such as -5 for an unsigned field, matches
    // neither this test nor the double test and ends as 0.
    if (kSigned ? value->IsInt64() : value->IsUint64())
    {
        data = kSigned ? static_cast<T>(value->GetInt64()) : static_cast<T>(value->GetUint64());
        return;
    }
    if (value->IsDouble())
    {
        const double d = value->GetDouble();
        const double low = kSigned ? -9223372036854775808.0 : 0.0;
        // The upper limits, 2 to the 63rd and 2 to the 64th, are themselves out of range and so
        // excluded below. The largest valid integers cannot be used instead, as a double cannot
        // hold them exactly.
        const double high = kSigned ? 9223372036854775808.0 : 18446744073709551616.0;
        // The checks come before the cast, which would be undefined out of range. 1e3 gives 1000;
        // 1.5, NaN and 1e30 give 0.
        data = std::isfinite(d) && std::trunc(d) == d && d >= low && d < high ? static_cast<T>(d) : 0;
        return;
    }
    uint64_t parsed = 0;
    // A text must be a whole number from start to end: "42" gives 42 and "42x" gives 0.
    data = value->IsString() && ParseDecimal64(value->GetString(), kSigned, parsed) ? static_cast<T>(parsed) : 0;
}

float ReadFloatText(const char* text)
{
    return StringToFloat(text);
}
}  // namespace

void JsonReadTransfer::TransferBasicData(int64_t& data)
{
    ReadInteger64(AsValue(m_CurrentNode), GetCurrentMetaFlags(), data);
}

void JsonReadTransfer::TransferBasicData(uint64_t& data)
{
    ReadInteger64(AsValue(m_CurrentNode), GetCurrentMetaFlags(), data);
}

void JsonReadTransfer::TransferBasicData(float& data)
{
    const JsonValue* value = AsValue(m_CurrentNode);
    // NaN and infinity tokens were parsed as numbers, so they pass through here unchanged.
    if (value != nullptr && value->IsNumber())
        data = static_cast<float>(value->GetDouble());
    else if (value != nullptr && value->IsString())
        data = ReadFloatText(value->GetString());
    else
        data = 0.0f;
}

void JsonReadTransfer::TransferBasicData(double& data)
{
    const JsonValue* value = AsValue(m_CurrentNode);
    if (value != nullptr && value->IsNumber())
        data = value->GetDouble();
    else if (value != nullptr && value->IsString())
        data = static_cast<double>(ReadFloatText(value->GetString()));
    else
        data = 0.0;
}

// Sets the string from whatever scalar is there, so a field that was once a number or boolean can
// still be read as text. A double is printed with six decimals: 1.5 becomes "1.500000".
void JsonReadTransfer::TransferStringData(core::string& data)
{
    const JsonValue* value = AsValue(m_CurrentNode);
    // The null check comes first because the branches below use the node. Containers have no text
    // form and empty the string.
    if (value == nullptr || value->IsNull() || value->IsObject() || value->IsArray())
        data.clear();
    else if (value->IsString())
        data.assign(value->GetString(), std::strlen(value->GetString()));
    else if (value->IsBool())
        data = value->GetBool() ? "true" : "false";
    else if (value->IsInt())
        data = Format("%i", value->GetInt());
    else if (value->IsUint())
        data = Format("%u", value->GetUint());
    else if (value->IsInt64())
        data = Format("%lli", static_cast<long long>(value->GetInt64()));
    else if (value->IsUint64())
        data = Format("%llu", static_cast<unsigned long long>(value->GetUint64()));
    else
        data = Format("%f", value->GetDouble());
}

// The table is indexed by RapidJSON's parse error codes, so its order must stay that of the
// library's enumeration. A text nested too deeply arrives as code 16, the handler error.
const char* JsonParseErrorMessage(int code)
{
    static constexpr const char* kMessages[] = {
        "No error.",
        "The document is empty.",
        "The document root must not follow by other values.",
        "Invalid value.",
        "Missing a name for object member.",
        "Missing a colon after a name of object member.",
        "Missing a comma or '}' after an object member.",
        "Missing a comma or ']' after an array element.",
        "Incorrect hex digit after \\u escape in string.",
        "The surrogate pair in string is invalid.",
        "Invalid escape character in string.",
        "Missing a closing quotation mark in string.",
        "Invalid encoding in string.",
        "Number too big to be stored in double.",
        "Miss fraction part in number.",
        "Miss exponent in number.",
        "Terminate parsing due to Handler error.",
        "Unspecific syntax error.",
    };
    if (code < 0 || code >= static_cast<int>(sizeof(kMessages) / sizeof(kMessages[0])))
        return "Unknown error.";
    return kMessages[code];
}

// Parses text in place, so the buffer is changed and must live as long as the returned reader. The
// caller owns the reader and gives it back to DestroyJsonReader. On failure the result is null and
// error is set; on success error is not touched.
JsonReadTransfer* ParseJsonForRead(char* text, core::string& error, TransferOptions options)
{
    JsonReadTransfer* reader = VEXRA_NEW(JsonReadTransfer, MemLabel::TempJobAlloc)(text, options, MemLabel::Default, true);
    if (reader->GetParseErrorCode() != 0)
    {
        // Built before the reader is destroyed, since the code is read from it.
        error = Format("JSON parse error: %s", JsonParseErrorMessage(reader->GetParseErrorCode()));
        DestroyJsonReader(reader);
        return nullptr;
    }
    // A text such as [1,2] is valid JSON, but its root has no members to look fields up in.
    if (!reader->RootIsObject())
    {
        error = "JSON must represent an object type.";
        DestroyJsonReader(reader);
        return nullptr;
    }
    return reader;
}

void DestroyJsonReader(JsonReadTransfer* reader)
{
    // The label has to be the one that ParseJsonForRead allocates with.
    VEXRA_DELETE(reader, MemLabel::TempJobAlloc);
}

// --- Writer -------------------------------------------------------------------------------------

struct JsonWriteTransfer::Document
{
    // Created without a pool of its caller's, so it makes and owns one; the values of the tree go
    // away with it.
    JsonDocument document;
};

namespace
{
JsonValue* AsMutable(void* node)
{
    return static_cast<JsonValue*>(node);
}
}  // namespace

// The root starts as an empty object and is the current node. Fields are built one at a time below
// it: BeginField makes a detached value, the transfer fills it and EndField hangs it into its
// parent.
JsonWriteTransfer::JsonWriteTransfer(TransferOptions options)
    : TransferBase(options), m_MetaFlags(MemLabel::TempJobAlloc), m_Parents(MemLabel::TempJobAlloc)
{
    m_Document = VEXRA_NEW(Document, MemLabel::TempJobAlloc)();
    m_Document->document.SetObject();
    // Converted to the value type before being stored untyped, as AsMutable casts it straight back
    // to that.
    m_Current = static_cast<JsonValue*>(&m_Document->document);
    m_MetaFlags.reserve(64);
    // The bottom entry is for the root and stays, so back() is valid even outside any field.
    m_MetaFlags.push_back(kNoTransferFlags);
}

JsonWriteTransfer::~JsonWriteTransfer()
{
    VEXRA_DELETE(m_Document, MemLabel::TempJobAlloc);
}

// On false nothing was pushed and EndField must not be called. On true the new value is current
// until the matching EndField.
bool JsonWriteTransfer::BeginField(TransferMetaFlags metaFlags)
{
    if (HasOption(kTransferMetaDataOnly) && (metaFlags & kIgnoreInMetaFiles))
        return false;
    m_MetaFlags.push_back(metaFlags | m_MetaFlags.back());
    m_Parents.push_back(m_Current);
    // The value is not placed in its parent yet. Parents on the stack are detached too, so a
    // member array that grows and moves cannot invalidate the pointers to them.
    JsonValue* value = static_cast<JsonValue*>(
        m_Document->document.GetAllocator().Malloc(sizeof(JsonValue)));
    // Starts as an object so that nested fields can be added at once. Scalars and arrays replace
    // it, and a field into which nothing is written comes out as {}.
    new (value) JsonValue(rapidjson::kObjectType);
    m_Current = value;
    return true;
}

void JsonWriteTransfer::EndField(const char* name)
{
    JsonValue* value = AsMutable(m_Current);
    JsonValue* parent = AsMutable(m_Parents.back());
    m_Parents.pop_back();
    m_MetaFlags.pop_back();
    JsonAllocator& allocator = m_Document->document.GetAllocator();
    if (parent->IsObject())
    {
        // The name is copied into the pool, so it need not outlive this call. It is not used when
        // the parent is an array.
        JsonValue key(name != nullptr ? name : "", allocator);
        // Adding moves the content into the parent and leaves the detached value null. Existing
        // names are not checked, so writing a name twice gives two members.
        parent->AddMember(key, *value, allocator);
    }
    else if (parent->IsArray())
        parent->PushBack(*value, allocator);
    else
        ErrorString("Unexpected node type.");
    m_Current = parent;
}

void JsonWriteTransfer::BeginArrayValue()
{
    // Replaces the object made by BeginField, so it must come before the first element: EndField
    // looks at the parent's kind to choose between a member and an element.
    AsMutable(m_Current)->SetArray();
}

void JsonWriteTransfer::SetStringValue(const char* text, size_t length)
{
    // The text is cut at its first NUL, as the reader does: "ab\0c" with length 4 is stored as
    // "ab". The copy goes into the pool, so the source may change afterwards.
    const size_t cut = strnlen(text, length);
    AsMutable(m_Current)->SetString(text, static_cast<rapidjson::SizeType>(cut), m_Document->document.GetAllocator());
}

void JsonWriteTransfer::SetNullValue()
{
    AsMutable(m_Current)->SetNull();
}

// Adds the version as a text, "3" and not 3; the reader's GetDataVersion converts either form.
// Written before the other fields it becomes the first member, where the reader's lookup finds it
// without a search.
void JsonWriteTransfer::SetVersion(int version)
{
    JsonAllocator& allocator = m_Document->document.GetAllocator();
    JsonValue* current = AsMutable(m_Current);
    // Only an object can hold the version member; for other values the call has no effect.
    if (!current->IsObject())
        return;
    // The longest int, -2147483648, takes 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", version);
    JsonValue key("serializedVersion", allocator);
    JsonValue value(text, allocator);
    current->AddMember(key, value, allocator);
}

void JsonWriteTransfer::Transfer(bool& data, const char* name, TransferMetaFlags metaFlags)
{
    if (!BeginField(metaFlags))
        return;
    AsMutable(m_Current)->SetBool(data);
    EndField(name);
}

void JsonWriteTransfer::TransferBasicData(int8_t& data)
{
    AsMutable(m_Current)->SetInt(data);
}

void JsonWriteTransfer::TransferBasicData(uint8_t& data)
{
    // The counterpart of the reader's rule: under the flag any value but 0 is written as true and
    // comes back as 1, not as the original number.
    if (GetCurrentMetaFlags() & kTreatIntegerValueAsBoolean)
        AsMutable(m_Current)->SetBool(data != 0);
    else
        AsMutable(m_Current)->SetInt(data);
}

void JsonWriteTransfer::TransferBasicData(char& data)
{
    AsMutable(m_Current)->SetInt(data);
}

void JsonWriteTransfer::TransferBasicData(int16_t& data)
{
    AsMutable(m_Current)->SetInt(data);
}

void JsonWriteTransfer::TransferBasicData(uint16_t& data)
{
    AsMutable(m_Current)->SetInt(data);
}

void JsonWriteTransfer::TransferBasicData(int32_t& data)
{
    AsMutable(m_Current)->SetInt(data);
}

void JsonWriteTransfer::TransferBasicData(uint32_t& data)
{
    // Not SetInt, as a value above 2147483647, such as 3000000000, would come out negative.
    AsMutable(m_Current)->SetUint(data);
}

// 64-bit values: integers, or with the hex flag 16 lowercase digits in memory order.
bool JsonWriteTransfer::WriteHex64(const void* data)
{
    // False tells the caller that nothing was written and that it has to store the value as a
    // number.
    if (!(GetCurrentMetaFlags() & kTransferHex64))
        return false;
    char text[17];
    BytesToHexString(data, 8, text);
    SetStringValue(text, 16);
    return true;
}

void JsonWriteTransfer::TransferBasicData(int64_t& data)
{
    if (!WriteHex64(&data))
        AsMutable(m_Current)->SetInt64(data);
}

void JsonWriteTransfer::TransferBasicData(uint64_t& data)
{
    if (!WriteHex64(&data))
        AsMutable(m_Current)->SetUint64(data);
}

void JsonWriteTransfer::TransferBasicData(float& data)
{
    // Widening is exact, so the text shows the float's true value: 0.1f prints as
    // 0.10000000149011612, and narrowing it on reading gives the same float again.
    double value = static_cast<double>(data);
    // The comparison also holds for -0.0, which is thereby replaced by a positive zero.
    AsMutable(m_Current)->SetDouble(value == 0.0 ? 0.0 : value);
}

void JsonWriteTransfer::TransferBasicData(double& data)
{
    // Zero of either sign prints as 0.0 (the printer would keep the sign of -0.0).
    AsMutable(m_Current)->SetDouble(data == 0.0 ? 0.0 : data);
}

void JsonWriteTransfer::TransferStringData(core::string& data)
{
    // Passes through SetStringValue, so a string with a NUL inside is stored only up to it.
    SetStringValue(data.c_str(), data.size());
}

// Prints the tree as it stands and replaces out. The tree is not changed, so this can be repeated.
// Fields still open are missing from the text, because only EndField attaches them to their
// parent.
void JsonWriteTransfer::OutputToString(core::string& out, bool pretty) const
{
    using Buffer = rapidjson::GenericStringBuffer<rapidjson::UTF8<>, JsonBlockAllocator>;
    Buffer buffer;
    if (pretty)
    {
        rapidjson::PrettyWriter<Buffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JsonBlockAllocator> writer(buffer);
        writer.SetIndent(' ', 4);
        // Accept walks the tree by recursion, so the call stack used grows with the nesting of the
        // fields.
        m_Document->document.Accept(writer);
    }
    else
    {
        rapidjson::Writer<Buffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JsonBlockAllocator> writer(buffer);
        m_Document->document.Accept(writer);
    }
    out.assign(buffer.GetString(), buffer.GetSize());
}

// The template's body is in this source file, so each element type used elsewhere needs a line
// here or the program will not link. The list matches the reader's numeric TransferBasicData
// overloads.
template void JsonReadTransfer::ReadScalarElements<int8_t>(int8_t*, int32_t);
template void JsonReadTransfer::ReadScalarElements<uint8_t>(uint8_t*, int32_t);
template void JsonReadTransfer::ReadScalarElements<char>(char*, int32_t);
template void JsonReadTransfer::ReadScalarElements<int16_t>(int16_t*, int32_t);
template void JsonReadTransfer::ReadScalarElements<uint16_t>(uint16_t*, int32_t);
template void JsonReadTransfer::ReadScalarElements<int32_t>(int32_t*, int32_t);
template void JsonReadTransfer::ReadScalarElements<uint32_t>(uint32_t*, int32_t);
template void JsonReadTransfer::ReadScalarElements<int64_t>(int64_t*, int32_t);
template void JsonReadTransfer::ReadScalarElements<uint64_t>(uint64_t*, int32_t);
template void JsonReadTransfer::ReadScalarElements<float>(float*, int32_t);
template void JsonReadTransfer::ReadScalarElements<double>(double*, int32_t);
