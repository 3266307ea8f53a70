#pragma once
// The usage events of the online services and their JSON records: the event base, the report of
// a group folder that could not be deleted, the queued record and the session header.
//
// Every record is compact JSON (no spaces, no line breaks), members in the order written here.
// Unsigned 64-bit values are decimal.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

class JsonTextWriter;

namespace VexraEngine
{
namespace CloudWebService
{
enum CloudServiceEventFlags : uint32_t
{
    kEventFlagNone = 0,
    kEventFlagUrgent = 1 << 0,   // the group that receives it is closed and handed on at once
    kEventFlagPersist = 1 << 1,  // the group is written to disk at once
};

class CloudServiceEvent
{
public:
    CloudServiceEvent(const char* name, uint32_t flags);
    virtual ~CloudServiceEvent();
    CloudServiceEvent(const CloudServiceEvent&) = delete;
    CloudServiceEvent& operator=(const CloudServiceEvent&) = delete;

    // Writes the event's members into the object the writer is in; the base writes "ts". Every
    // subclass writes the base's members first.
    virtual void Write(JsonTextWriter& writer) const;

    // Replaces out with the event's record. Version 0 is flat ("type" the bare name, then the
    // members); any other version is {"type":"<prefix>.<name>.v<version>","msg":{members}} (no
    // prefix: "<name>.v<version>").
    void ToJson(core::string& out, uint32_t version, const char* prefix) const;
    void ToJson(JsonTextWriter& writer, uint32_t version, const char* prefix) const;

    const core::string& GetName() const { return m_Name; }
    uint32_t GetFlags() const { return m_Flags; }
    uint64_t GetTimestamp() const { return m_Timestamp; }
    // Milliseconds since 1970-01-01 00:00 UTC, stamped when the event is queued.
    void SetTimestamp(uint64_t milliseconds) { m_Timestamp = milliseconds; }

private:
    core::string m_Name;
    uint32_t m_Flags;
    uint64_t m_Timestamp = 0;
};

// The wall clock in milliseconds since the Unix epoch (0 when it cannot be read).
uint64_t GetEventTimestampNow();

// Sent when a group folder cannot be deleted after its events went out: name "error", flags 1.
class DataErrorEvent : public CloudServiceEvent
{
public:
    struct FileResult
    {
        core::string name;
        int32_t result = 0;
        int32_t locked = 0;
    };
    struct DeleteFailedParams
    {
        core::string path;
        core::string folder;
        FileResult files[2];
    };

    DataErrorEvent();
    void Write(JsonTextWriter& writer) const override;

    DeleteFailedParams params;
};

// The values of the session header; filled by the connect client.
struct EventSessionHeader
{
    core::string appid;
    core::string userid;
    uint64_t sessionid = 0;
    core::string sdk_ver;
    bool debugDevice = false;
    core::string platform;
    uint32_t platformid = 0;
    core::string clouduserid;
    core::string cloudprojectid;
    core::string organizationid;
    core::string localprojectid;
    core::string build_guid;
    core::string machineid;
    core::string deviceid;

    // The header object alone, and {key: header object}.
    void Write(JsonTextWriter& writer) const;
    void ToJson(core::string& out) const;
    void ToJsonWithKey(core::string& out, const char* key) const;
};

// What the group queue holds of an event: its record, its flags and its kind, reference counted.
struct QueuedEvent
{
    enum Kind : int32_t
    {
        kOrdinary = 0,
        kBaseVersionRecord = 1,   // recorded under the base protocol version 0
        kOtherVersionRecord = 2,  // recorded under another protocol version (the default 1)
        kRawPost = 3,             // the text posted alone to the URL in extra
    };

    core::string text{MemLabel::CloudService};
    core::string extra{MemLabel::CloudService};
    uint32_t flags = 0;
    void* owner = nullptr;
    int32_t kind = kOrdinary;
};

// The group tag of an event's kind: "2" for kind 2, "3|<extra>" for kind 3, empty otherwise.
core::string MakeGroupTag(int32_t kind, const core::string& extra);
}  // namespace CloudWebService
}  // namespace VexraEngine
