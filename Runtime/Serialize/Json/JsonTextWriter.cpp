// The compact JSON text writer over RapidJSON's writer, and the well-formedness check.
// The same writer flags as the transfer writer's (this file may share a unit with it); Double
// writes null for a value JSON cannot hold, so the text stays valid JSON.
#define RAPIDJSON_WRITE_DEFAULT_FLAGS kWriteNanAndInfFlag
#include "Runtime/Serialize/Json/JsonTextWriter.h"

#include <cmath>
#include <cstring>

#include "Runtime/Serialize/Json/JsonDocument.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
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

namespace
{
// Counts the nesting so that a hostile text is refused past the cap; the values are dropped.
struct DepthCheckHandler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DepthCheckHandler>
{
    int depth = 0;
    bool Default() { return true; }
    bool StartObject() { return ++depth <= kMaxJsonNestingDepth; }
    bool EndObject(rapidjson::SizeType) { --depth; return true; }
    bool StartArray() { return ++depth <= kMaxJsonNestingDepth; }
    bool EndArray(rapidjson::SizeType) { --depth; return true; }
};
}  // namespace

struct JsonTextChecker::State
{
    State() : reader(&allocator, 256) {}

    JsonBlockAllocator allocator;
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, JsonBlockAllocator> reader;
};

JsonTextChecker::JsonTextChecker() : m_State(VEXRA_NEW(State, MemLabel::TempJobAlloc)) {}
JsonTextChecker::~JsonTextChecker() { VEXRA_DELETE(m_State, MemLabel::TempJobAlloc); }

bool JsonTextChecker::IsWellFormed(const char* text, size_t length)
{
    // The stream reads a NUL as the end of the text: a NUL inside is refused here.
    if (text == nullptr || length == 0 || std::memchr(text, '\0', length) != nullptr)
        return false;
    rapidjson::MemoryStream stream(text, length);
    DepthCheckHandler handler;
    // The reader refuses anything but white space after the value.
    const rapidjson::ParseResult result =
        m_State->reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(stream, handler);
    return !result.IsError();
}

bool IsWellFormedJsonText(const char* text, size_t length)
{
    JsonTextChecker checker;
    return checker.IsWellFormed(text, length);
}
