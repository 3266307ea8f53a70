/*
 * Turns events and the session header into JSON. An event's ToJson writes the enclosing object and
 * its type, then leaves the fields to Write; DataErrorEvent's Write calls the base one first, so
 * the timestamp precedes its own fields. The overloads that fill a string run the same code
 * through a local writer and copy out its text. Two free functions give a timestamp and a group
 * tag.
 */
#include "Runtime/Networking/CloudWebService/CloudServiceEvent.h"

#include <cstring>

#include <sys/time.h>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Serialize/Json/JsonTextWriter.h"

namespace VexraEngine
{
namespace CloudWebService
{
CloudServiceEvent::CloudServiceEvent(const char* name, uint32_t flags)
    : m_Name(core::string::ConstructWithLabel(name, MemLabel::CloudService)), m_Flags(flags)
{
}

CloudServiceEvent::~CloudServiceEvent() = default;

void CloudServiceEvent::Write(JsonTextWriter& writer) const
{
    writer.Key("ts");
    writer.Uint64(m_Timestamp);
}

// A nonzero version is appended to the type and moves the fields into a nested "msg" object.
// Version 0 writes the bare name as the type, puts the fields beside it and ignores the prefix.
void CloudServiceEvent::ToJson(JsonTextWriter& writer, uint32_t version, const char* prefix) const
{
    writer.StartObject();
    writer.Key("type");
    if (version != 0)
    {
        // "<prefix>.<name>.v<version>" put together by hand: this runs for every queued event.
        char type[256];
        // Ten digits are enough for the largest uint32_t, 4294967295.
        char digits[10];
        size_t digitCount = 0;
        // Digits come out lowest first: version 12 is stored as '2', '1', and the copy loop below
        // reads them backwards.
        for (uint32_t v = version; v != 0; v /= 10)
            digits[digitCount++] = static_cast<char>('0' + v % 10);
        const size_t prefixLength = prefix != nullptr ? std::strlen(prefix) : 0;
        // The 2 stands for the '.' and 'v' before the digits, the + 1 for the dot after the
        // prefix. Prefix "ab", name "cd" and version 12 give 3 + 2 + 2 + 2 = 9, the length of
        // "ab.cd.v12".
        const size_t length = (prefix != nullptr ? prefixLength + 1 : 0) + m_Name.size() + 2 + digitCount;
        if (length < sizeof(type))
        {
            char* at = type;
            if (prefix != nullptr)
            {
                std::memcpy(at, prefix, prefixLength);
                at += prefixLength;
                *at++ = '.';
            }
            std::memcpy(at, m_Name.data(), m_Name.size());
            at += m_Name.size();
            *at++ = '.';
            *at++ = 'v';
            while (digitCount != 0)
                *at++ = digits[--digitCount];
            // The buffer has no terminating NUL, so the length must be passed along.
            writer.String(type, length);
        }
        else
        {
            // Names too long for the stack buffer get the same text from Format.
            const core::string longType = prefix != nullptr ? Format("%s.%s.v%u", prefix, m_Name.c_str(), version)
                                                            : Format("%s.v%u", m_Name.c_str(), version);
            writer.String(longType);
        }
        writer.Key("msg");
        writer.StartObject();
        Write(writer);
        writer.EndObject();
    }
    else
    {
        writer.String(m_Name);
        Write(writer);
    }
    writer.EndObject();
}

void CloudServiceEvent::ToJson(core::string& out, uint32_t version, const char* prefix) const
{
    JsonTextWriter writer;
    ToJson(writer, version, prefix);
    writer.OutputToString(out);
}

uint64_t GetEventTimestampNow()
{
    timeval now{};
    // A failed clock read gives 0 instead of a time.
    if (gettimeofday(&now, nullptr) != 0)
        return 0;
    // Milliseconds since the Unix epoch, with the rest of the microseconds cut off: 5 s and 1999
    // us give 5001. Widening before the multiplication keeps the product in 64 bits.
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_usec) / 1000u;
}

DataErrorEvent::DataErrorEvent() : CloudServiceEvent("error", kEventFlagUrgent) {}

void DataErrorEvent::Write(JsonTextWriter& writer) const
{
    CloudServiceEvent::Write(writer);
    writer.Key("name");
    writer.String("delete_failed");
    writer.Key("custom_params");
    writer.StartObject();
    writer.Key("path");
    writer.String(params.path);
    writer.Key("folder");
    writer.String(params.folder);
    writer.Key("files");
    writer.StartArray();
    // One object per file; with no files the array is still written, empty.
    for (const FileResult& file : params.files)
    {
        writer.StartObject();
        writer.Key("name");
        writer.String(file.name);
        writer.Key("result");
        writer.Int(file.result);
        writer.Key("locked");
        writer.Int(file.locked);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
}

namespace
{
void WriteOptional(JsonTextWriter& writer, const char* key, const core::string& value)
{
    // An empty value leaves out the key as well, so the output has no "key":"" pair for it.
    if (value.empty())
        return;
    writer.Key(key);
    writer.String(value);
}
}  // namespace

void EventSessionHeader::Write(JsonTextWriter& writer) const
{
    writer.StartObject();
    writer.Key("appid");
    writer.String(appid);
    writer.Key("userid");
    writer.String(userid);
    writer.Key("sessionid");
    writer.Uint64(sessionid);
    writer.Key("platform");
    writer.String(platform);
    writer.Key("platformid");
    writer.Uint(platformid);
    writer.Key("sdk_ver");
    writer.String(sdk_ver);
    // The key appears with true or not at all; false is never written.
    if (debugDevice)
    {
        writer.Key("debug_device");
        writer.Bool(true);
    }
    WriteOptional(writer, "clouduserid", clouduserid);
    WriteOptional(writer, "cloudprojectid", cloudprojectid);
    WriteOptional(writer, "organizationid", organizationid);
    WriteOptional(writer, "localprojectid", localprojectid);
    WriteOptional(writer, "build_guid", build_guid);
    WriteOptional(writer, "machineid", machineid);
    WriteOptional(writer, "deviceid", deviceid);
    writer.EndObject();
}

void EventSessionHeader::ToJson(core::string& out) const
{
    JsonTextWriter writer;
    Write(writer);
    writer.OutputToString(out);
}

// Wraps the header as the only member of an outer object: the key "k" gives {"k":{...}}.
void EventSessionHeader::ToJsonWithKey(core::string& out, const char* key) const
{
    JsonTextWriter writer;
    writer.StartObject();
    writer.Key(key);
    Write(writer);
    writer.EndObject();
    writer.OutputToString(out);
}

// Only a raw post uses extra: its tag is the kind's number, a '|' and extra, so raw posts with
// different extra text get different tags. Kinds not tested here share the empty tag.
core::string MakeGroupTag(int32_t kind, const core::string& extra)
{
    if (kind == QueuedEvent::kOtherVersionRecord)
        return core::string::ConstructWithLabel("2", MemLabel::CloudService);
    if (kind == QueuedEvent::kRawPost)
        return Format("%u|%s", static_cast<unsigned>(kind), extra.c_str());
    return core::string(MemLabel::CloudService);
}
}  // namespace CloudWebService
}  // namespace VexraEngine
