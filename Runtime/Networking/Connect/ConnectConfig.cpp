#include "Runtime/Networking/Connect/ConnectConfig.h"

#include "Runtime/Networking/Connect/RemoteConfig.h"

namespace VexraEngine
{
namespace Connect
{
namespace
{
// Of the first 20 entries the non-zero ones replace the list; none leaves it as it was.
void TakeList(const ConfigSection& section, const char* name, std::vector<int32_t>& list)
{
    std::vector<int32_t> read;
    if (!section.ReadIntList(name, read))
        return;
    std::vector<int32_t> kept;
    for (size_t i = 0; i < read.size() && i < kMaxConfigListEntries; ++i)
        if (read[i] != 0)
            kept.push_back(read[i]);
    if (!kept.empty())
        list = std::move(kept);
}
}  // namespace

void ReadConnectSection(const ConfigSection& root, ConnectConfig& config)
{
    const ConfigSection section = root.Object("connect");
    if (!section.IsObject())
        return;
    section.ReadBool("enabled", config.enabled);
    section.ReadString("events_end_point", config.eventsEndPoint);
    section.ReadString("events_new_end_point", config.newEventsEndPoint);
    section.ReadInt32("protocol_version", config.protocolVersion);
    TakeList(section, "app_running_timeout_in_sec", config.appRunningTimeouts);
    const ConfigSection session = section.Object("session");
    int32_t resume = 0;
    session.ReadInt32("resume_timeout_in_sec", resume);
    if (resume != 0)
        config.resumeTimeoutSeconds = resume;
    TakeList(session, "dispatch_retry_in_sec", config.dispatchRetryWaits);
    const ConfigSection grouping = session.Object("grouping");
    grouping.ReadUInt32("max_num_in_queue", config.maxEventsInQueue);
    grouping.ReadUInt32("max_num_in_group", config.maxEventsInGroup);
    grouping.ReadUInt32("min_wait_num_in_group", config.minWaitEventsInGroup);
    grouping.ReadUInt32("max_timeout_in_sec", config.maxTimeoutSeconds);
    grouping.ReadUInt32("archived_session_expiry_time_in_sec", config.archivedSessionExpirySeconds);
    grouping.ReadUInt32("max_continuous_request", config.maxContinuousRequests);
    grouping.ReadUInt32("max_continuous_request_timeout_in_sec", config.maxContinuousRequestTimeoutSeconds);
}
}  // namespace Connect
}  // namespace VexraEngine
