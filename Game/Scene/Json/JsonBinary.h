#pragma once
// The byte streams of the JSON element tree's tagged binary form and its little-endian writer and
// reader. A stream is a native object (no managed references): a memory stream over its own bytes
// or a file stream over an open file. The reader knows how many bytes remain, so that every stored
// count and length is checked against them before it drives an allocation or a loop.
//
//     Game::JsonMemoryStream bytes;
//     tree->WriteToStream(bytes);           // the stream stays open, at its end
//     bytes.Rewind();
//     Game::JsonElement* back = Game::JsonElement::ReadFromStream(bytes);   // closes the stream
//
// Binary form: one tag byte (JsonElementTag), then a list's or map's 32-bit count and its items
// (a map's each after its key), a text, a 32-bit integer, a 64-bit or 32-bit float, or a boolean
// byte. A text is its UTF-8 length as a 7-bit variable-length integer, then the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "Kits/Corvic/String.h"

namespace Game
{
enum class JsonElementTag : uint8_t
{
    List = 1,
    Map = 2,
    Text = 3,
    Int = 4,
    Double = 5,
    Bool = 6,
    Float = 7,
};

class JsonByteStream
{
public:
    virtual ~JsonByteStream() = default;
    // False when the bytes could not all be written.
    virtual bool Write(const uint8_t* bytes, size_t length) = 0;
    // Up to `length` bytes; fewer at the end.
    virtual size_t Read(uint8_t* bytes, size_t length) = 0;
    // Bytes between the position and the end.
    virtual uint64_t Remaining() const = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
};

class JsonMemoryStream final : public JsonByteStream
{
public:
    JsonMemoryStream() = default;
    explicit JsonMemoryStream(std::string bytes) : m_Bytes(std::move(bytes)) {}

    bool Write(const uint8_t* bytes, size_t length) override;
    size_t Read(uint8_t* bytes, size_t length) override;
    uint64_t Remaining() const override { return m_Open ? m_Bytes.size() - m_Position : 0; }
    void Close() override { m_Open = false; }
    bool IsOpen() const override { return m_Open; }
    void Rewind() { m_Position = 0; }
    const std::string& Bytes() const { return m_Bytes; }

private:
    std::string m_Bytes;
    size_t m_Position = 0;
    bool m_Open = true;
};

class JsonFileStream final : public JsonByteStream
{
public:
    // Reading: an existing file from its start. Writing: created when absent, an existing file's
    // length kept (bytes past what is written stay). IsOpen is false when the file did not open.
    enum class Mode
    {
        Read,
        Write,
    };
    JsonFileStream(const std::string& path, Mode mode);
    ~JsonFileStream() override { Close(); }
    JsonFileStream(const JsonFileStream&) = delete;
    JsonFileStream& operator=(const JsonFileStream&) = delete;

    bool Write(const uint8_t* bytes, size_t length) override;
    size_t Read(uint8_t* bytes, size_t length) override;
    uint64_t Remaining() const override { return m_Size > m_Position ? m_Size - m_Position : 0; }
    void Close() override;
    bool IsOpen() const override { return m_File != nullptr; }

private:
    std::FILE* m_File = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Position = 0;
};

class JsonBinaryWriter
{
public:
    explicit JsonBinaryWriter(JsonByteStream& stream) : m_Stream(stream) {}
    void WriteTag(JsonElementTag tag) { WriteByte(static_cast<uint8_t>(tag)); }
    void WriteByte(uint8_t value) { Put(&value, 1); }
    void WriteInt32(int32_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    void WriteBool(bool value) { WriteByte(value ? 1 : 0); }
    void WriteText(const cv::Str& text);
    // False once a write failed.
    bool Good() const { return m_Good; }

private:
    void Put(const void* bytes, size_t length);
    JsonByteStream& m_Stream;
    bool m_Good = true;
};

// Every read raises JsonElementException (kEndOfData) when the stream ends early.
class JsonBinaryReader
{
public:
    explicit JsonBinaryReader(JsonByteStream& stream) : m_Stream(stream) {}
    uint8_t ReadByte();
    int32_t ReadInt32();
    float ReadFloat();
    double ReadDouble();
    bool ReadBool() { return ReadByte() != 0; }
    // A length-prefixed UTF-8 text; a length beyond the remaining bytes raises kBadCount.
    cv::Str ReadText();
    uint64_t Remaining() const { return m_Stream.Remaining(); }

private:
    void Take(void* bytes, size_t length);
    JsonByteStream& m_Stream;
};
}  // namespace Game
