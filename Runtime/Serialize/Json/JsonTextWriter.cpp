// The compact JSON text writer over RapidJSON's writer, and the well-formedness check.
// The same writer flags as the transfer writer's (this file may share a unit with it); Double
// writes null for a value JSON cannot hold, so the text stays valid JSON.
#define RAPIDJSON_WRITE_DEFAULT_FLAGS kWriteNanAndInfFlag
#include "Runtime/Serialize/Json/JsonTextWriter.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "Kits/Unicode/Utf.h"
#include "Runtime/Serialize/Json/JsonDocument.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace
{
using JsonTextBuffer = rapidjson::GenericStringBuffer<rapidjson::UTF8<>, JsonBlockAllocator>;
using JsonCompactWriter = rapidjson::Writer<JsonTextBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JsonBlockAllocator>;
constexpr size_t kInitialBufferBytes = 256;
}  // namespace

struct JsonTextWriter::State
{
    State() : buffer(&allocator, kInitialBufferBytes), writer(buffer, &allocator) {}

    JsonBlockAllocator allocator;
    JsonTextBuffer buffer;
    JsonCompactWriter writer;
};

JsonTextWriter::JsonTextWriter() : m_State(VEXRA_NEW(State, MemLabel::TempJobAlloc)) {}
JsonTextWriter::~JsonTextWriter() { VEXRA_DELETE(m_State, MemLabel::TempJobAlloc); }

void JsonTextWriter::StartObject() { m_State->writer.StartObject(); }
void JsonTextWriter::EndObject() { m_State->writer.EndObject(); }
void JsonTextWriter::StartArray() { m_State->writer.StartArray(); }
void JsonTextWriter::EndArray() { m_State->writer.EndArray(); }
void JsonTextWriter::Key(const char* name) { m_State->writer.Key(name, static_cast<rapidjson::SizeType>(std::strlen(name))); }
void JsonTextWriter::Key(const char* name, size_t length) { m_State->writer.Key(name, static_cast<rapidjson::SizeType>(length)); }
void JsonTextWriter::String(const char* text) { m_State->writer.String(text, static_cast<rapidjson::SizeType>(std::strlen(text))); }
void JsonTextWriter::String(const char* text, size_t length) { m_State->writer.String(text, static_cast<rapidjson::SizeType>(length)); }
void JsonTextWriter::Bool(bool value) { m_State->writer.Bool(value); }
void JsonTextWriter::Int(int32_t value) { m_State->writer.Int(value); }
void JsonTextWriter::Uint(uint32_t value) { m_State->writer.Uint(value); }
void JsonTextWriter::Int64(int64_t value) { m_State->writer.Int64(value); }
void JsonTextWriter::Uint64(uint64_t value) { m_State->writer.Uint64(value); }
void JsonTextWriter::Double(double value)
{
    if (std::isfinite(value))
        m_State->writer.Double(value);
    else
        m_State->writer.Null();
}
void JsonTextWriter::RawValue(const char* json, size_t length)
{
    m_State->writer.RawValue(json, length, rapidjson::kObjectType);
}

const char* JsonTextWriter::GetText() const { return m_State->buffer.GetString(); }
size_t JsonTextWriter::GetLength() const { return m_State->buffer.GetSize(); }
void JsonTextWriter::OutputToString(core::string& out) const { out.assign(m_State->buffer.GetString(), m_State->buffer.GetSize()); }

void JsonTextWriter::Reset()
{
    m_State->buffer.Clear();
    m_State->writer.Reset(m_State->buffer);
}

// The checker is one pass over the bytes with an explicit stack of open containers (one byte a
// level, at most kMaxJsonNestingDepth): no recursion, no allocation, nothing read past length.
// It follows RapidJSON's reading of the grammar (strict UTF-8 inside strings, escapes with
// surrogate pairs, no NaN or infinities), except that it does not refuse a number too large for
// a double.
struct JsonTextChecker::State
{
    unsigned char open[kMaxJsonNestingDepth];
};

namespace
{
inline bool IsJsonSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline int HexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads \uXXXX at p (after the backslash and 'u'); the code unit or -1.
int ReadHex4(const unsigned char*& p, const unsigned char* end)
{
    if (end - p < 4)
        return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i)
    {
        const int digit = HexValue(p[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    p += 4;
    return value;
}

// p is after the opening quote; on success p is after the closing one.
// The high bit of every one of the 8 bytes that is a quote, a backslash, a control character or
// not ASCII, and perhaps of bytes after such a byte (a borrow runs upwards): the lowest bit set
// is always the first such byte.
inline uint64_t StringSpecialBytes(uint64_t x)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    const uint64_t quote = x ^ (kOnes * '"');
    const uint64_t backslash = x ^ (kOnes * '\\');
    const uint64_t zeroQuote = (quote - kOnes) & ~quote;
    const uint64_t zeroBackslash = (backslash - kOnes) & ~backslash;
    const uint64_t control = x - kOnes * 0x20;  // a byte below 0x20 borrows into its high bit
    return (zeroQuote | zeroBackslash | control | x) & kHighs;
}

bool SkipString(const unsigned char*& p, const unsigned char* end)
{
    while (p < end)
    {
        // Plain ASCII text, eight bytes at a time; a word with a special byte is left at that
        // byte, so that a short string costs one word and not one word per byte.
        while (end - p >= 8)
        {
            uint64_t word;
            std::memcpy(&word, p, sizeof(word));
            const uint64_t special = StringSpecialBytes(word);
            if (special != 0)
            {
                if constexpr (std::endian::native == std::endian::little)
                    p += static_cast<unsigned>(__builtin_ctzll(special)) / 8u;
                break;
            }
            p += 8;
        }
        if (p >= end)
            break;
        const unsigned char c = *p;
        if (c == '"')
        {
            ++p;
            return true;
        }
        if (c < 0x20)
            return false;
        if (c == '\\')
        {
            if (end - p < 2)
                return false;
            const unsigned char e = p[1];
            p += 2;
            if (e == 'u')
            {
                const int unit = ReadHex4(p, end);
                if (unit < 0)
                    return false;
                if (unit >= 0xD800 && unit <= 0xDBFF)
                {
                    if (end - p < 2 || p[0] != '\\' || p[1] != 'u')
                        return false;
                    p += 2;
                    const int low = ReadHex4(p, end);
                    if (low < 0xDC00 || low > 0xDFFF)
                        return false;
                }
            }
            else if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' && e != 't')
            {
                return false;
            }
            continue;
        }
        if (c < 0x80)
        {
            ++p;
            continue;
        }
        // Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF): a character the
        // one decoder does not replace.
        size_t at = 0;
        if (unicode::DecodeUtf8(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p), at) ==
                unicode::kReplacementCharacter &&
            (at != 3 || c != 0xEF))
            return false;
        p += at;
    }
    return false;
}

bool SkipNumber(const unsigned char*& p, const unsigned char* end)
{
    if (p < end && *p == '-')
        ++p;
    if (p >= end)
        return false;
    if (*p == '0')
        ++p;
    else if (*p >= '1' && *p <= '9')
        while (p < end && IsDigit(*p))
            ++p;
    else
        return false;
    if (p < end && *p == '.')
    {
        ++p;
        if (p >= end || !IsDigit(*p))
            return false;
        while (p < end && IsDigit(*p))
            ++p;
    }
    if (p < end && (*p == 'e' || *p == 'E'))
    {
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        if (p >= end || !IsDigit(*p))
            return false;
        while (p < end && IsDigit(*p))
            ++p;
    }
    return true;
}

bool SkipLiteral(const unsigned char*& p, const unsigned char* end, const char* word, size_t length)
{
    if (static_cast<size_t>(end - p) < length || std::memcmp(p, word, length) != 0)
        return false;
    p += length;
    return true;
}

inline void SkipSpace(const unsigned char*& p, const unsigned char* end)
{
    while (p < end && IsJsonSpace(*p))
        ++p;
}

// A member's key, its colon and the space after it.
bool SkipMemberKey(const unsigned char*& p, const unsigned char* end)
{
    if (p >= end || *p != '"')
        return false;
    ++p;
    if (!SkipString(p, end))
        return false;
    SkipSpace(p, end);
    if (p >= end || *p != ':')
        return false;
    ++p;
    SkipSpace(p, end);
    return true;
}
}  // namespace

JsonTextChecker::JsonTextChecker() : m_State(VEXRA_NEW(State, MemLabel::TempJobAlloc)) {}
JsonTextChecker::~JsonTextChecker() { VEXRA_DELETE(m_State, MemLabel::TempJobAlloc); }

bool JsonTextChecker::IsWellFormed(const char* text, size_t length)
{
    if (text == nullptr || length == 0)
        return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = p + length;
    unsigned char* const open = m_State->open;
    int depth = 0;
    SkipSpace(p, end);
    // Each turn reads one value; then closes what it can and reads the separator before the next.
    for (;;)
    {
        if (p >= end)
            return false;
        const unsigned char c = *p;
        bool scalar = true;
        if (c == '{' || c == '[')
        {
            if (depth == kMaxJsonNestingDepth)
                return false;
            open[depth++] = c;
            ++p;
            SkipSpace(p, end);
            if (p < end && *p == (c == '{' ? '}' : ']'))
            {
                ++p;  // empty container: a complete value
            }
            else
            {
                scalar = false;
                // A member: its key and colon, then the value on the next turn.
                if (c == '{' && !SkipMemberKey(p, end))
                    return false;
            }
            if (!scalar)
                continue;
            --depth;
        }
        else if (c == '"')
        {
            ++p;
            if (!SkipString(p, end))
                return false;
        }
        else if (c == 't')
        {
            if (!SkipLiteral(p, end, "true", 4))
                return false;
        }
        else if (c == 'f')
        {
            if (!SkipLiteral(p, end, "false", 5))
                return false;
        }
        else if (c == 'n')
        {
            if (!SkipLiteral(p, end, "null", 4))
                return false;
        }
        else if (!SkipNumber(p, end))
        {
            return false;
        }
        // A value is complete: close containers or move to the next element.
        for (;;)
        {
            SkipSpace(p, end);
            if (depth == 0)
                return p == end;
            if (p >= end)
                return false;
            const unsigned char container = open[depth - 1];
            if (*p == ',')
            {
                ++p;
                SkipSpace(p, end);
                if (container == '{' && !SkipMemberKey(p, end))
                    return false;
                break;
            }
            if (*p != (container == '{' ? '}' : ']'))
                return false;
            ++p;
            --depth;
        }
    }
}

bool IsWellFormedJsonText(const char* text, size_t length)
{
    JsonTextChecker checker;
    return checker.IsWellFormed(text, length);
}
