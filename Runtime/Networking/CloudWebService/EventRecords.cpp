#include "Runtime/Networking/CloudWebService/EventRecords.h"

#include <xxhash.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Math/SpookyHash.h"
#include "Runtime/Networking/CloudWebService/ChunkedTextBuilder.h"
#include "Runtime/Networking/CloudWebService/CloudServiceEvent.h"
#include "Runtime/Serialize/Json/JsonTextWriter.h"

namespace VexraEngine
{
namespace CloudWebService
{
void AppendStoredEventLine(core::string& out, uint32_t flags, const char* record, size_t length)
{
    if (flags != 0)
    {
        char prefix[16];
        const int prefixLength = std::snprintf(prefix, sizeof(prefix), "(%u)", flags);
        out.append(prefix, static_cast<size_t>(prefixLength));
    }
    out.append(record, length);
    out.append("\n", 1);
}

void ParseStoredEventLine(const char* line, size_t length, uint32_t& flags, const char*& text, size_t& textLength)
{
    flags = 0;
    text = line;
    textLength = length;
    if (length == 0 || line[0] != '(')
        return;
    size_t at = 1;
    uint64_t value = 0;
    while (at < length && line[at] >= '0' && line[at] <= '9')
    {
        value = value * 10 + static_cast<uint64_t>(line[at] - '0');
        if (value > UINT32_MAX)
            return;  // no flags word: the whole line is the text
        ++at;
    }
    if (at == 1 || at >= length || line[at] != ')')
        return;
    flags = static_cast<uint32_t>(value);
    text = line + at + 1;
    textLength = length - at - 1;
}

void StoredEventLineReader::TakeLine(const char* line, size_t length)
{
    if (length == 0)
        return;
    if (length > kMaxStoredEventLineBytes)
    {
        ++m_Skipped;
        return;
    }
    uint32_t flags = 0;
    const char* text = nullptr;
    size_t textLength = 0;
    ParseStoredEventLine(line, length, flags, text, textLength);
    if (!IsSendableEventRecord(text, textLength) || !m_Checker.IsWellFormed(text, textLength))
    {
        ++m_Skipped;
        return;
    }
    StoredEvent& event = m_Out.emplace_back();
    event.text.assign(text, textLength);
    event.flags = flags;
}

void StoredEventLineReader::Feed(const char* data, size_t length)
{
    size_t at = 0;
    while (at < length)
    {
        const void* found = std::memchr(data + at, '\n', length - at);
        if (found == nullptr)
        {
            // The line goes on in the next block: keep its start unless it is already too long.
            const size_t piece = length - at;
            if (!m_Overlong && m_Partial.size() + piece > kMaxStoredEventLineBytes)
            {
                m_Overlong = true;
                m_Partial.Deallocate();
            }
            if (!m_Overlong)
                m_Partial.append(data + at, piece);
            return;
        }
        const size_t end = static_cast<size_t>(static_cast<const char*>(found) - data);
        if (m_Overlong)
        {
            ++m_Skipped;
            m_Overlong = false;
        }
        else if (!m_Partial.empty())
        {
            m_Partial.append(data + at, end - at);
            TakeLine(m_Partial.data(), m_Partial.size());
            m_Partial.clear();
        }
        else
        {
            TakeLine(data + at, end - at);
        }
        at = end + 1;
    }
}

size_t ReadStoredEventLines(const char* data, size_t length, std::vector<StoredEvent>& out)
{
    StoredEventLineReader reader(out);
    reader.Feed(data, length);
    return reader.GetSkipped();
}

namespace
{
std::atomic<uint32_t> s_GroupIdCounter{0};
}

uint64_t MakeEventGroupId(uint64_t secondsSinceEpoch)
{
    const uint32_t counter = s_GroupIdCounter.fetch_add(1, std::memory_order_relaxed) & 0xffffu;
    return secondsSinceEpoch * 100000u + counter;
}

core::string MakeEventGroupFolderName(uint64_t groupId, const core::string& sessionHeader)
{
    const uint32_t hash = XXH32(sessionHeader.data(), sessionHeader.size(), kGroupFolderHashSeed);
    char name[48];
    const int length = std::snprintf(name, sizeof(name), "%" PRIu64 ".%08x", groupId, hash);
    return core::string(name, static_cast<size_t>(length), MemLabel::CloudService);
}

bool ParseEventGroupFolderName(const char* name, size_t length, uint64_t& groupId)
{
    constexpr size_t kHexDigits = 8;
    constexpr size_t kMaxDecimalDigits = 20;
    if (length < kHexDigits + 2)
        return false;
    const size_t dot = length - kHexDigits - 1;
    if (name[dot] != '.' || dot > kMaxDecimalDigits)
        return false;
    uint64_t value = 0;
    for (size_t i = 0; i < dot; ++i)
    {
        const char c = name[i];
        if (c < '0' || c > '9')
            return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    for (size_t i = dot + 1; i < length; ++i)
    {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    groupId = value;
    return true;
}

namespace
{
void AppendQuotedKey(ChunkedTextBuilder& builder, const char* key)
{
    builder.Append("\"", 1);
    builder.Append(key);
    builder.Append("\":", 2);
}

void AppendCommonLine(ChunkedTextBuilder& builder, const core::string& header, const char* commonKey)
{
    builder.Append("{", 1);
    AppendQuotedKey(builder, commonKey);
    builder.Append(header);
    builder.Append("}\n", 2);
}

void AppendObjectBatch(ChunkedTextBuilder& builder, const core::string& header, const char* headerKey, const char* eventsKey,
                       const core::string& array)
{
    builder.Append("{", 1);
    if (!header.empty())
    {
        AppendQuotedKey(builder, headerKey);
        builder.Append(header);
        builder.Append(",", 1);
    }
    AppendQuotedKey(builder, eventsKey);
    builder.Append(array);
    builder.Append("}", 1);
}
}  // namespace

namespace
{
// Appends every valid one of the first min(count, limit) events, separator between two of them
// and terminator after each, and counts what went in and what was skipped.
void AppendSendableEvents(ChunkedTextBuilder& builder, const EventBatchSource& source, size_t limit, const char* separator,
                          const char* terminator, EventBatch& out)
{
    const size_t count = source.eventCount < limit ? source.eventCount : limit;
    out.written = 0;
    out.skipped = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const core::string& text = source.EventAt(i);
        if (!IsSendableEventRecord(text.data(), text.size()))
        {
            ++out.skipped;
            continue;
        }
        if (out.written != 0)
            builder.Append(separator);
        builder.Append(text);
        builder.Append(terminator);
        ++out.written;
    }
}
}  // namespace

void BuildLineBatch(const EventBatchSource& source, size_t limit, const char* commonKey, EventBatch& out)
{
    ChunkedTextBuilder builder;
    if (!source.sessionHeader.empty())
        AppendCommonLine(builder, source.sessionHeader, commonKey);
    AppendSendableEvents(builder, source, limit, "", "\n", out);
    builder.Produce(out.body);
}

void BuildObjectBatch(const EventBatchSource& source, size_t limit, const char* headerKey, const char* eventsKey, EventBatch& out)
{
    ChunkedTextBuilder arrayBuilder;
    arrayBuilder.Append("[", 1);
    AppendSendableEvents(arrayBuilder, source, limit, ",", "", out);
    arrayBuilder.Append("]", 1);
    core::string array(MemLabel::CloudService);
    arrayBuilder.Produce(array);
    ChunkedTextBuilder builder;
    AppendObjectBatch(builder, source.sessionHeader, headerKey, eventsKey, array);
    builder.Produce(out.body);
}

bool BuildDeleteFailedBatch(const DataErrorEvent& report, const core::string& sessionHeader, int format, const char* commonKey,
                            const char* headerKey, const char* eventsKey, EventBatch& out)
{
    if (format != 1 && format != 2)
        return false;
    core::string record(MemLabel::CloudService);
    report.ToJson(record, 0, nullptr);
    ChunkedTextBuilder builder;
    if (format == 1)
    {
        core::string array(MemLabel::CloudService);
        array.reserve(record.size() + 2);
        array.append("[", 1);
        array.append(record);
        array.append("]", 1);
        AppendObjectBatch(builder, sessionHeader, headerKey, eventsKey, array);
    }
    else
    {
        if (!sessionHeader.empty())
            AppendCommonLine(builder, sessionHeader, commonKey);
        builder.Append(record);
    }
    builder.Produce(out.body);
    out.written = 1;
    out.skipped = 0;
    return true;
}

core::string MakeDataBlockId(const char* body, size_t length)
{
    uint64_t hash[2] = {0, 0};
    SpookyHash::Hash128(body, length, &hash[0], &hash[1]);
    unsigned char bytes[16];
    std::memcpy(bytes, hash, sizeof(bytes));
    char text[33];
    for (size_t i = 0; i < sizeof(bytes); ++i)
        std::snprintf(text + i * 2, 3, "%02hhx", bytes[i]);
    return core::string(text, 32, MemLabel::CloudService);
}
}  // namespace CloudWebService
}  // namespace VexraEngine
