#pragma once
// The texts the usage-event pipeline stores and uploads: the stored event line of a group's "e"
// file, the group folder name and id, the line and object batches, the delete_failed report and
// the upload's "data_block_id".
//
// A stored line is "(<flags>)<record>\n", or "<record>\n" for flags 0. Reading stored files is
// reading outside input: a line past kMaxStoredEventLineBytes, invalid UTF-8 or a record that is
// no well-formed JSON object is skipped alone and counted; the rest of the file is still read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/Json/JsonTextWriter.h"

namespace VexraEngine
{
namespace CloudWebService
{
class DataErrorEvent;

inline constexpr size_t kMaxStoredEventLineBytes = 64 * 1024;
// The xxHash32 seed of the session-header part of a group folder name.
inline constexpr uint32_t kGroupFolderHashSeed = 0x8f37154b;

// Appends the stored line of one record.
void AppendStoredEventLine(core::string& out, uint32_t flags, const char* record, size_t length);
inline void AppendStoredEventLine(core::string& out, uint32_t flags, const core::string& record)
{
    AppendStoredEventLine(out, flags, record.data(), record.size());
}

// Splits one stored line (without its "\n") into flags and record text: "(2){...}" is flags 2
// and the text after ")"; a line starting "(" with no ")" or no number in it is the whole text
// with flags 0; "(5)" alone is flags 5 and an empty text.
void ParseStoredEventLine(const char* line, size_t length, uint32_t& flags, const char*& text, size_t& textLength);

struct StoredEvent
{
    core::string text{MemLabel::CloudService};
    uint32_t flags = 0;
};

// Reads an "e" file's bytes as they come, block by block: every complete valid line is appended
// to the output; an unterminated last piece (a write cut short) is dropped. A line past the bound
// is never held whole: its bytes are dropped as they arrive.
class StoredEventLineReader
{
public:
    explicit StoredEventLineReader(std::vector<StoredEvent>& out) : m_Out(out) {}
    void Feed(const char* data, size_t length);
    // Lines skipped as invalid so far.
    size_t GetSkipped() const { return m_Skipped; }

private:
    void TakeLine(const char* line, size_t length);

    std::vector<StoredEvent>& m_Out;
    JsonTextChecker m_Checker;
    core::string m_Partial{MemLabel::CloudService};
    bool m_Overlong = false;
    size_t m_Skipped = 0;
};

// The reader over a whole file's bytes; returns the lines skipped.
size_t ReadStoredEventLines(const char* data, size_t length, std::vector<StoredEvent>& out);

// A group id: creation time in whole seconds since the epoch times 100000, plus a process-wide
// 16-bit counter (wrapping at 65536) advanced for every id made.
uint64_t MakeEventGroupId(uint64_t secondsSinceEpoch);
// "<id>.<8 lower-case hex digits of the xxHash32 of the header>".
core::string MakeEventGroupFolderName(uint64_t groupId, const core::string& sessionHeader);
// Whether name has the form MakeEventGroupFolderName makes (decimal digits, a dot, 8 lower-case
// hex digits, nothing else), and its id.
bool ParseEventGroupFolderName(const char* name, size_t length, uint64_t& groupId);

// A record the uploader sends: not empty, begins with "{" and ends with "}".
inline bool IsSendableEventRecord(const char* text, size_t length)
{
    return length >= 2 && text[0] == '{' && text[length - 1] == '}';
}

struct EventBatch
{
    core::string body{MemLabel::CloudService};
    uint32_t written = 0;  // events in the body
    uint32_t skipped = 0;  // invalid events left out
};

// The events a batch is made from: the texts of a group, in queue order.
struct EventBatchSource
{
    const core::string& sessionHeader;
    const core::string* events;
    size_t eventCount;
    // A group's own events, read in place instead of events when set (no copy per batch).
    const StoredEvent* storedEvents = nullptr;

    const core::string& EventAt(size_t i) const { return storedEvents != nullptr ? storedEvents[i].text : events[i]; }
};

// Line batch (format 2): the "common" line {"<commonKey>":<header>} when the header is not
// empty, then every valid one of the first min(count, limit) events, each with "\n".
void BuildLineBatch(const EventBatchSource& source, size_t limit, const char* commonKey, EventBatch& out);
// Object batch (format 1): {"<headerKey>":<header>,"<eventsKey>":[records]}; no header member
// (and no comma) when the header is empty.
void BuildObjectBatch(const EventBatchSource& source, size_t limit, const char* headerKey, const char* eventsKey, EventBatch& out);
// The delete_failed report of a group folder (version 0 record, ts 0): format 1 an object batch of
// the one record, format 2 the common line and the record with no trailing line break. Any other
// format builds nothing and returns false.
bool BuildDeleteFailedBatch(const DataErrorEvent& report, const core::string& sessionHeader, int format, const char* commonKey,
                            const char* headerKey, const char* eventsKey, EventBatch& out);

// The upload's "data_block_id": the SpookyHash V2 128-bit hash of the body (both seeds 0) as 32
// lower-case hex digits, the 16 bytes in memory order.
core::string MakeDataBlockId(const char* body, size_t length);
}  // namespace CloudWebService
}  // namespace VexraEngine
