#pragma once
#include <cstring>
#include <random>
#include <string>
#include <vector>

// Writes an object's fields to bytes and reads them back through the stream transfers.
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

using TransferBytes = dynamic_array<uint8_t>;

inline TransferBytes WriteObjectBytes(Object& object, TransferOptions options = kNoTransferOptions)
{
    TransferBytes bytes(MemLabel::Test);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(options);
    writer.SetCacheWriter(cacher);
    object.VirtualTransfer(writer);
    writer.CompleteWriting();
    return bytes;
}

// Reads and answers whether the reader accepted the data.
inline bool ReadObjectBytes(Object& object, const TransferBytes& bytes, TransferOptions options = kNoTransferOptions)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead reader;
    reader.Init(options, MemLabel::BaseObject);
    reader.InitRead(cacher, 0, bytes.size());
    object.VirtualTransfer(reader);
    reader.EndReading();
    return !reader.HasFailed();
}

// The same for a value with a Transfer of its own (stored under "value").
template <class T>
TransferBytes WriteValueBytes(T& value, TransferOptions options = kNoTransferOptions)
{
    TransferBytes bytes(MemLabel::Test);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(options);
    writer.SetCacheWriter(cacher);
    writer.Transfer(value, "value");
    writer.CompleteWriting();
    return bytes;
}

template <class T>
bool ReadValueBytes(T& value, const TransferBytes& bytes, TransferOptions options = kNoTransferOptions)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead reader;
    reader.Init(options, MemLabel::Test);
    reader.InitRead(cacher, 0, bytes.size());
    reader.Transfer(value, "value");
    reader.EndReading();
    return !reader.HasFailed();
}

// A copy of valid data with one to four random bytes replaced, and one time in eight cut short:
// readers must end cleanly on every such copy.
inline TransferBytes MutatedCopy(const TransferBytes& valid, std::mt19937& random)
{
    TransferBytes bytes(valid, MemLabel::Test);
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < flips; ++i)
        bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
    if (random() % 8 == 0)
        bytes.resize(random() % bytes.size());
    return bytes;
}

// Writes values the way the binary stream stores them, little- or big-endian; a class that adds
// records of its own derives with itself as Self, so that calls chain.
template <class Self>
class BasicStoredStream
{
public:
    explicit BasicStoredStream(bool bigEndian = false) : m_Big(bigEndian) {}

    template <class T>
    Self& Value(T value)
    {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        for (size_t i = 0; i < sizeof(T); ++i)
            m_Out.push_back(raw[m_Big ? sizeof(T) - 1 - i : i]);
        return self();
    }
    Self& Int(int32_t value) { return Value(value); }
    Self& Float(float value) { return Value(value); }
    Self& Bool(bool value)
    {
        m_Out.push_back(value ? 1 : 0);
        return self();
    }
    Self& Bytes(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Out.insert(m_Out.end(), bytes, bytes + size);
        return self();
    }
    Self& Align()
    {
        while (m_Out.size() % 4 != 0)
            m_Out.push_back(0);
        return self();
    }
    Self& String(const std::string& text)
    {
        Int(static_cast<int32_t>(text.size()));
        m_Out.insert(m_Out.end(), text.begin(), text.end());
        return Align();
    }
    Self& Strings(const std::vector<std::string>& texts)
    {
        Int(static_cast<int32_t>(texts.size()));
        for (const std::string& text : texts)
            String(text);
        return self();
    }
    // A persistent pointer as a stream without a serialized file stores it: the id, then 0.
    Self& PPtr(int32_t instanceID)
    {
        Int(instanceID);
        return Value(int64_t(0));
    }

    size_t Size() const { return m_Out.size(); }
    TransferBytes Get() const
    {
        TransferBytes bytes(MemLabel::Test);
        bytes.assign(m_Out.data(), m_Out.data() + m_Out.size());
        return bytes;
    }

private:
    Self& self() { return static_cast<Self&>(*this); }
    std::vector<uint8_t> m_Out;
    bool m_Big;
};

class StoredStream : public BasicStoredStream<StoredStream>
{
public:
    using BasicStoredStream::BasicStoredStream;
};
