#pragma once
// Builds byte payloads and server replies for the game's tests (the protocol-buffer codec's here,
// the request layer's above): little-endian numbers, counted texts, length-prefixed parts and the
// binary reply header.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Kits/Corvic/Array.h"

namespace GameTests
{
class ReplyWriter
{
public:
    ReplyWriter& Int32(int32_t v) { return Raw(&v, 4); }
    ReplyWriter& Int64(int64_t v) { return Raw(&v, 8); }
    ReplyWriter& Single(float v) { return Raw(&v, 4); }
    ReplyWriter& Text(const std::string& text)
    {
        Int32(static_cast<int32_t>(text.size()));
        m_Bytes += text;
        return *this;
    }
    ReplyWriter& Bytes(const std::string& bytes)
    {
        m_Bytes += bytes;
        return *this;
    }
    // A part: its length (counting itself) before what the writer fills in.
    ReplyWriter& BeginPart()
    {
        m_Open.push_back(m_Bytes.size());
        return Int32(0);
    }
    ReplyWriter& EndPart()
    {
        const size_t at = m_Open.back();
        m_Open.pop_back();
        const int32_t length = static_cast<int32_t>(m_Bytes.size() - at);
        std::memcpy(&m_Bytes[at], &length, 4);
        return *this;
    }
    const std::string& Get() const { return m_Bytes; }

    // The binary reply: total length, result, sequence, message, request code, extra, payload.
    static std::string Reply(int32_t result, int32_t sequence, const std::string& message, int32_t requestCode,
                             const std::string& extra, const std::string& payload)
    {
        ReplyWriter header;
        header.Int32(0).Int32(result).Int32(sequence).Text(message).Int32(requestCode).Text(extra).Bytes(payload);
        std::string bytes = header.Get();
        const int32_t total = static_cast<int32_t>(bytes.size());
        std::memcpy(&bytes[0], &total, 4);
        return bytes;
    }

private:
    ReplyWriter& Raw(const void* p, size_t n)
    {
        m_Bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
    std::string m_Bytes;
    std::vector<size_t> m_Open;
};

inline cv::Array<uint8_t>* ToArray(const std::string& bytes)
{
    auto* array = cv::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(array->Elements(), bytes.data(), bytes.size());
    return array;
}
}  // namespace GameTests
