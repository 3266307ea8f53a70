/*
 * Reads data by walking the type tree it was stored with, so fields are found by name even when
 * their order or type differs from what is requested. BeginTransfer locates a field among the
 * children of the top frame and pushes a frame for it, which EndTransfer pops; a found field needs
 * that pairing. Arrays add a second stack that counts elements. Frames hold absolute positions, so
 * reads through m_Cache can jump freely. When types differ, the caller can get a function from the
 * converter table, which reads the stored value at the top frame.
 */
#include "Runtime/Serialize/CheckedBinaryReader.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Runtime/Core/Startup/Log.h"

namespace
{
// Either flag means padding may depend on the position, so a node's byte size alone cannot tell
// where the next one starts.
constexpr uint32_t kAlignMask = kAlignBytesFlag | kAnyChildUsesAlignBytesFlag;

bool IsFixedBlock(const TypeTreeNode& node)
{
    return node.m_ByteSize != -1 && (node.m_MetaFlag & kAlignMask) == 0;
}

uint64_t AlignUp4(uint64_t position)
{
    return (position + 3) & ~uint64_t(3);
}

// Holds the name pointers without copying the text, so names passed to RegisterConverter must
// outlive the table.
struct ConverterEntry
{
    const char* stored;
    const char* requested;
    ConversionFunction function;
};
constinit dynamic_array<ConverterEntry>* gConverters = nullptr;

// Integer kinds of the converters: width in bytes and signedness.
struct IntegerKind
{
    const char* name;
    uint32_t width;
    bool isSigned;
    bool isBool;
};
constexpr IntegerKind kIntegerKinds[] = {
    {"UInt64", 8, false, false}, {"SInt64", 8, true, false}, {"int", 4, true, false},
    {"unsigned int", 4, false, false}, {"UInt16", 2, false, false}, {"SInt16", 2, true, false},
    {"UInt8", 1, false, false}, {"SInt8", 1, true, false}, {"bool", 1, false, true},
};

const IntegerKind* FindIntegerKind(const char* name)
{
    for (const IntegerKind& kind : kIntegerKinds)
        if (std::strcmp(kind.name, name) == 0)
            return &kind;
    return nullptr;
}

// Reads the stored value at the current field in the stored width, as a 64-bit integer (sign- or
// zero-extended).
bool ReadStoredInteger(CheckedBinaryReader& reader, const IntegerKind& kind, uint64_t& value)
{
    uint8_t bytes[8] = {};
    reader.ReadCurrentValue(bytes, kind.width);
    if (reader.ConvertEndianess())
        std::reverse(bytes, bytes + kind.width);
    uint64_t raw = 0;
    std::memcpy(&raw, bytes, kind.width);
    if (kind.isSigned && kind.width < 8)
    {
        // Moves the stored sign bit to bit 63 and shifts back arithmetically: a SInt16 of 0xFFFE
        // uses shift 48 and becomes -2.
        const uint32_t shift = 64 - kind.width * 8;
        raw = static_cast<uint64_t>(static_cast<int64_t>(raw << shift) >> shift);
    }
    value = raw;
    return true;
}

// Goes through a 64-bit value, so one function serves the integer pairs. Narrowing keeps the low
// bits without clamping: a stored int of 300 becomes 44 as UInt8. Returns false with data
// untouched when either type name is not in kIntegerKinds.
bool ConvertInteger(void* data, CheckedBinaryReader& reader)
{
    const IntegerKind* stored = FindIntegerKind(reader.GetCurrentStoredNode().Type());
    const IntegerKind* requested = FindIntegerKind(reader.GetCurrentRequestedType());
    if (stored == nullptr || requested == nullptr)
        return false;
    uint64_t value = 0;
    ReadStoredInteger(reader, *stored, value);
    if (requested->isBool)
    {
        // Tests the full value, since copying the low byte would turn 256 into false.
        const uint8_t b = value != 0 ? 1 : 0;
        std::memcpy(data, &b, 1);
    }
    else
        std::memcpy(data, &value, requested->width);  // little-endian: the low bits
    return true;
}

template <class From, class To>
bool ConvertFloating(void* data, CheckedBinaryReader& reader)
{
    From value;
    reader.ReadCurrentValue(&value, sizeof(From));
    // The swap has to happen in the stored type, before the cast interprets the bytes as a number.
    if (reader.ConvertEndianess())
        SwapEndianBytes(value);
    const To result = static_cast<To>(value);
    std::memcpy(data, &result, sizeof(To));
    return true;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Tables

bool ReadCurrentStoredInteger(CheckedBinaryReader& reader, uint64_t& value, uint64_t& storedBits)
{
    const IntegerKind* stored = FindIntegerKind(reader.GetCurrentStoredNode().Type());
    if (stored == nullptr)
        return false;
    ReadStoredInteger(reader, *stored, value);
    // Masks the width as stored: UInt16 gives 0xFFFF. Eight bytes are handled apart because
    // shifting a 64-bit value by 64 is undefined. A negative value comes back sign-extended, so
    // its bits can lie outside this mask.
    storedBits = stored->width >= 8 ? ~uint64_t(0) : ((uint64_t(1) << (stored->width * 8)) - 1);
    return true;
}

void RegisterConverter(const char* storedType, const char* requestedType, ConversionFunction converter)
{
    if (gConverters == nullptr)
        gConverters = VEXRA_NEW(dynamic_array<ConverterEntry>, MemLabel::Serialization)(MemLabel::Serialization);
    // A pair registered again replaces its function, so the table holds one entry per pair.
    for (ConverterEntry& entry : *gConverters)
        if (std::strcmp(entry.stored, storedType) == 0 && std::strcmp(entry.requested, requestedType) == 0)
        {
            entry.function = converter;
            return;
        }
    gConverters->push_back(ConverterEntry{storedType, requestedType, converter});
}

ConversionFunction FindConverter(const char* storedType, const char* requestedType)
{
    if (gConverters == nullptr)
        return nullptr;
    for (const ConverterEntry& entry : *gConverters)
        if (std::strcmp(entry.stored, storedType) == 0 && std::strcmp(entry.requested, requestedType) == 0)
            return entry.function;
    return nullptr;
}

void RegisterDefaultConverters()
{
    RegisterConverter("float", "double", &ConvertFloating<float, double>);
    RegisterConverter("double", "float", &ConvertFloating<double, float>);
    RegisterConverter("int", "float", &ConvertFloating<int32_t, float>);
    // Every integer kind but SInt64 to every integer kind.
    for (const IntegerKind& stored : kIntegerKinds)
    {
        // Eight stored kinds times nine requested ones give 72 pairs, same-type pairs included.
        // For a stored SInt64, FindConverter gives null unless a pair is registered elsewhere.
        if (std::strcmp(stored.name, "SInt64") == 0)
            continue;
        for (const IntegerKind& requested : kIntegerKinds)
            RegisterConverter(stored.name, requested.name, &ConvertInteger);
    }
}

void ClearConverters()
{
    if (gConverters != nullptr)
    {
        VEXRA_DELETE(gConverters, MemLabel::Serialization);
        gConverters = nullptr;
    }
}


// ---------------------------------------------------------------------------------------------
// Reader

CheckedBinaryReader::CheckedBinaryReader() : m_Positions(MemLabel::Serialization), m_Arrays(MemLabel::Serialization)
{
    m_Positions.reserve(64);
    m_Arrays.reserve(64);
}

CheckedBinaryReader::~CheckedBinaryReader() = default;

// Prepares the walk but does not attach the cache: the returned reader still needs InitRead before
// the first read. Clearing both stacks makes the next BeginTransfer the root.
CachedReader& CheckedBinaryReader::Init(TypeTreeIterator storedRoot, uint64_t start, uint64_t byteCount,
                                        TransferOptions options, MemoryLabel label)
{
    m_OldBaseType = storedRoot;
    m_Start = start;
    m_ByteCount = byteCount;
    m_Flags = options;
    m_MemoryLabel = label;
    m_Swap = (options & kSwapEndianess) != 0;
    m_Positions.clear();
    m_Arrays.clear();
    return m_Cache;
}

TypeTreeIterator CheckedBinaryReader::GetCurrentStoredNode() const
{
    return m_Positions.empty() ? TypeTreeIterator() : m_Positions.back().node;
}

uint64_t CheckedBinaryReader::GetCurrentPosition() const
{
    return m_Positions.empty() ? m_Start : m_Positions.back().position;
}

const char* CheckedBinaryReader::GetCurrentRequestedType() const
{
    return m_Positions.empty() ? "" : m_Positions.back().requestedType;
}

void CheckedBinaryReader::ReadCurrentValue(void* data, size_t size)
{
    m_Cache.ReadAt(GetCurrentPosition(), data, size);
}

int32_t CheckedBinaryReader::ReadInt32At(uint64_t position)
{
    int32_t value = 0;
    m_Cache.ReadAt(position, &value, sizeof(value));
    if (m_Swap)
        SwapEndianBytes(value);
    return value;
}

bool CheckedBinaryReader::CheckStoredCount(int32_t count, TypeTreeIterator element, uint64_t position)
{
    if (count < 0)
        return false;
    const uint64_t end = m_Cache.GetRangeEnd();
    const uint64_t remaining = position < end ? end - position : 0;
    const int32_t size = element.GetNode().m_ByteSize;
    const uint64_t minimum = size > 0 ? static_cast<uint64_t>(size) : 1;
    // Both factors are below 2^31, so the 64-bit product cannot wrap. With 4-byte elements and 300
    // bytes left, a count of 100 needs 400 and is refused. Elements without a positive size are
    // counted as one byte.
    return static_cast<uint64_t>(count) * minimum <= remaining;
}

// Returns the position just after a stored field without delivering its value: fixed sizes are
// added, arrays and structures walked. An array of 1-byte elements with count 5 at position 8 ends
// at 12 + 5 = 17, or at 20 with kAlignBytesFlag.
uint64_t CheckedBinaryReader::SkipStoredField(TypeTreeIterator node, uint64_t position)
{
    const TypeTreeNode& n = node.GetNode();
    const uint64_t end = m_Cache.GetRangeEnd();
    if (position > end)
        return position;
    // The node's own kAlignBytesFlag does not matter here, because that padding is added at the
    // end.
    if (n.m_ByteSize != -1 && (n.m_MetaFlag & kAnyChildUsesAlignBytesFlag) == 0)
        position += static_cast<uint32_t>(n.m_ByteSize);
    else if (n.m_IsArray & 1)
    {
        const int32_t count = ReadInt32At(position);
        position += 4;
        const TypeTreeIterator sizeNode = node.FirstChild();
        const TypeTreeIterator element = sizeNode.IsNull() ? TypeTreeIterator() : sizeNode.NextSibling();
        if (!element.IsNull() && count != 0)
        {
            if (!CheckStoredCount(count, element, position))
                return UINT64_MAX / 2;  // past every range: the caller's read reports it
            if (IsFixedBlock(element.GetNode()))
                position += static_cast<uint64_t>(count) * static_cast<uint32_t>(element.GetNode().m_ByteSize);
            else
                for (int32_t i = 0; i < count && position <= end; ++i)
                    position = SkipStoredField(element, position);
        }
    }
    else
    {
        // Stopping once past the range end keeps damaged data from driving a long walk.
        for (TypeTreeIterator child = node.FirstChild(); !child.IsNull() && position <= end; child = child.NextSibling())
            position = SkipStoredField(child, position);
    }
    if (n.m_MetaFlag & kAlignBytesFlag)
        position = AlignUp4(position);
    return position;
}

bool CheckedBinaryReader::MatchesName(TypeTreeIterator child, const char* name, const char* const* oldNames,
                                      size_t oldNameCount) const
{
    const char* stored = child.Name();
    if (std::strcmp(stored, name) == 0)
        return true;
    for (size_t i = 0; i < oldNameCount; ++i)
        if (std::strcmp(stored, oldNames[i]) == 0)
            return true;
    return false;
}

// On kFieldAbsent no frame is pushed; after another result the caller must pop one, also when the
// type differs and no converter was found.
int CheckedBinaryReader::BeginTransfer(const char* name, const char* typeName, ConversionFunction* converter,
                                       bool acceptAnyType)
{
    if (converter != nullptr)
        *converter = nullptr;
    m_DidRead = false;
    if (m_Positions.empty())
    {
        if (m_OldBaseType.IsNull())
            return kFieldAbsent;
        // A differing root name is reported, but the read goes on with the stored root.
        if (std::strcmp(name, m_OldBaseType.Name()) != 0)
            ErrorString("name != m_OldBaseType.Name()");
        PositionFrame root{m_OldBaseType, typeName, m_Start, 1, m_OldBaseType.FirstChild(), m_Start};
        m_Positions.push_back(root);
        return kFieldMatches;
    }

    PositionFrame& frame = m_Positions.back();
    TypeTreeIterator match;
    uint64_t position = 0;
    // Fast search: from where the last match was.
    {
        // Starts at the last match itself, not behind it, so asking for the same name again, as
        // array elements do, succeeds at once. Fields requested in stored order need just the
        // skips between them.
        uint64_t at = frame.searchPosition;
        for (TypeTreeIterator child = frame.searchNode; !child.IsNull(); child = child.NextSibling())
        {
            if (std::strcmp(child.Name(), name) == 0)
            {
                match = child;
                position = at;
                break;
            }
            at = SkipStoredField(child, at);
        }
    }
    if (match.IsNull())
    {
        // Slow search from the first child, also under the field's old names.
        const char* oldNames[8];
        // Reached when a field is requested earlier than its stored order, was stored under an old
        // name, or is missing.
        const size_t oldCount = FindFieldNameConversions(frame.requestedType, name, oldNames, 8);
        uint64_t at = frame.position;
        for (TypeTreeIterator child = frame.node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        {
            if (MatchesName(child, name, oldNames, oldCount))
            {
                match = child;
                position = at;
                break;
            }
            at = SkipStoredField(child, at);
        }
        if (match.IsNull())
            return kFieldAbsent;
    }
    // Saved before the element offset is added: inside an array the search position stays at
    // element 0, and the offset is worked out anew from the counter.
    frame.searchNode = match;
    frame.searchPosition = position;

    // An element of an array: its position from the element counter.
    if ((frame.node.GetNode().m_IsArray & 1) && !(match == frame.node.FirstChild()) && !m_Arrays.empty())
    {
        ArrayFrame& array = m_Arrays.back();
        const int32_t k = array.counter;
        const TypeTreeNode& element = match.GetNode();
        // Element 5 of 12-byte elements that start at 104 lies at 104 + 5 * 12 = 164.
        if (IsFixedBlock(element))
            position += static_cast<uint64_t>(k) * static_cast<uint32_t>(element.m_ByteSize);
        else
        {
            int32_t index = 0;
            uint64_t at = position;
            // The cached index starts at INT32_MAX, so the first element is counted from 0. After
            // that, reading in order skips one element per call; without the cache the cost would
            // grow with the square of the count.
            if (k >= array.cachedIndex)
            {
                index = array.cachedIndex;
                at = array.cachedPosition;
            }
            while (index < k && at <= m_Cache.GetRangeEnd())
            {
                at = SkipStoredField(match, at);
                ++index;
            }
            array.cachedIndex = k;
            array.cachedPosition = at;
            position = at;
        }
        ++array.counter;
    }

    // From here on frame must not be used, as growing the stack may move its frames.
    PositionFrame pushed{match, typeName, position, 1, match.FirstChild(), position};
    m_Positions.push_back(pushed);
    if (acceptAnyType || std::strcmp(match.Type(), typeName) == 0)
        return IsFixedBlock(match.GetNode()) ? kFieldMatchesFastPath : kFieldMatches;
    if (converter != nullptr)
        *converter = FindConverter(match.Type(), typeName);
    return kFieldOtherType;
}

void CheckedBinaryReader::EndTransfer()
{
    if (!m_Positions.empty())
        m_Positions.pop_back();
    m_DidRead = true;
}

// Pushes a frame for the array, reads the size through a temporary one, then starts a fresh
// element counter. After true the caller must call EndArrayTransfer, which undoes both stacks.
// count keeps the caller's value when the size field is absent or has no converter.
bool CheckedBinaryReader::BeginArrayTransfer(const char* name, const char* typeName, int32_t& count)
{
    if (BeginTransfer(name, typeName, nullptr, false) == kFieldAbsent)
        return false;
    ConversionFunction converter = nullptr;
    const int result = BeginTransfer("size", "int", &converter, false);
    if (result == kFieldOtherType)
    {
        if (converter != nullptr)
            converter(&count, *this);
        EndTransfer();
    }
    else if (result > 0)
    {
        count = ReadInt32At(GetCurrentPosition());
        EndTransfer();
    }
    m_Arrays.push_back(ArrayFrame{0, INT32_MAX, UINT64_MAX});
    return true;
}

void CheckedBinaryReader::EndArrayTransfer()
{
    if (!m_Arrays.empty())
        m_Arrays.pop_back();
    if (!m_Positions.empty())
        m_Positions.pop_back();
    m_DidRead = true;
}

void CheckedBinaryReader::SetVersion(int version)
{
    if (!m_Positions.empty())
        m_Positions.back().expectedVersion = version;
}

bool CheckedBinaryReader::IsCurrentVersion() const
{
    // Without a frame the version counts as current, whereas the stored-version tests below answer
    // false.
    return m_Positions.empty() || m_Positions.back().node.GetNode().m_Version == m_Positions.back().expectedVersion;
}

bool CheckedBinaryReader::IsStoredVersion(int version) const
{
    return !m_Positions.empty() && m_Positions.back().node.GetNode().m_Version == version;
}

bool CheckedBinaryReader::IsStoredVersionAtMost(int version) const
{
    return !m_Positions.empty() && m_Positions.back().node.GetNode().m_Version <= version;
}

void CheckedBinaryReader::SetCurrentTypeName(const char* typeName)
{
    // The name matters for the children too: BeginTransfer looks up old field names under the
    // requested type of the parent frame.
    if (!m_Positions.empty())
        m_Positions.back().requestedType = typeName;
}

void CheckedBinaryReader::TransferStringData(core::string& data)
{
    int32_t count = static_cast<int32_t>(data.size());
    if (!BeginArrayTransfer("Array", "Array", count))
        return;
    const TypeTreeIterator sizeNode = m_Positions.back().node.FirstChild();
    const TypeTreeIterator element = sizeNode.IsNull() ? TypeTreeIterator() : sizeNode.NextSibling();
    const uint64_t start = m_Positions.back().position + 4;
    // Checked before the resize, so a damaged count cannot cause a huge allocation. A zero count
    // without an element node is a plain empty string, not corruption.
    if (element.IsNull() || !CheckStoredCount(count, element, start))
    {
        if (count != 0)
            m_Cache.ReportCorrupted();
        data.clear();
        EndArrayTransfer();
        return;
    }
    data.resize(static_cast<size_t>(count));
    if (data.size() != static_cast<size_t>(count))
    {
        // The storage was refused (reported by the memory manager): nothing more is read.
        data.clear();
        m_Cache.ReportCorrupted();
        EndArrayTransfer();
        return;
    }
    if (count > 0)
    {
        // The last argument lets the element carry a type name other than char. The characters are
        // then read in one piece from start instead of one transfer per element.
        const int result = BeginTransfer("data", "char", nullptr, true);
        if (result != kFieldAbsent)
        {
            m_Cache.ReadAt(start, data.data(), static_cast<size_t>(count));
            EndTransfer();
        }
    }
    EndArrayTransfer();
}

// First half of a two-step read: gives the size and remembers where the bytes start, so the caller
// can provide memory before TransferTypelessData. A negative count or one beyond the range is
// reported and becomes 0.
void CheckedBinaryReader::TransferTypeless(uint32_t* byteCount, const char* name, TransferMetaFlags)
{
    int32_t count = 0;
    if (!BeginArrayTransfer(name, "TypelessData", count))
    {
        *byteCount = 0;
        return;
    }
    const uint64_t start = m_Positions.back().position + 4;
    const uint64_t end = m_Cache.GetRangeEnd();
    if (count < 0 || static_cast<uint64_t>(count) > (start < end ? end - start : 0))
    {
        if (count != 0)
            m_Cache.ReportCorrupted();
        count = 0;
    }
    *byteCount = static_cast<uint32_t>(count);
    // One position is kept, so the data must be fetched before the next TransferTypeless
    // overwrites it.
    m_TypelessDataPosition = start;
    EndArrayTransfer();
}

void CheckedBinaryReader::TransferTypelessData(uint32_t byteCount, void* data, TransferMetaFlags)
{
    if (byteCount == 0 || data == nullptr)
        return;
    m_Cache.ReadAt(m_TypelessDataPosition, data, byteCount);
}
