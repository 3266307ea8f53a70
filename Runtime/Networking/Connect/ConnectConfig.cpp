#include "Runtime/Networking/Connect/ConnectConfig.h"

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Serialize/Json/JsonTextWriter.h"
#include "Runtime/Serialize/Json/JsonTransfer.h"

namespace VexraEngine
{
namespace Connect
{
namespace
{
// Of the first 20 entries the non-zero ones replace the list; none leaves it as it was.
void TakeList(const std::vector<int32_t>& read, std::vector<int32_t>& list)
{
    std::vector<int32_t> kept;
    for (size_t i = 0; i < read.size() && i < 20; ++i)
        if (read[i] != 0)
            kept.push_back(read[i]);
    if (!kept.empty())
        list = std::move(kept);
}

struct GroupingSection
{
    ConnectConfig* config;
    static const char* GetTypeString() { return "GroupingConfig"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if (!transfer.CurrentIsObject())
            return;
        transfer.Transfer(config->maxEventsInQueue, "max_num_in_queue");
        transfer.Transfer(config->maxEventsInGroup, "max_num_in_group");
        transfer.Transfer(config->minWaitEventsInGroup, "min_wait_num_in_group");
        transfer.Transfer(config->maxTimeoutSeconds, "max_timeout_in_sec");
        transfer.Transfer(config->archivedSessionExpirySeconds, "archived_session_expiry_time_in_sec");
        transfer.Transfer(config->maxContinuousRequests, "max_continuous_request");
        transfer.Transfer(config->maxContinuousRequestTimeoutSeconds, "max_continuous_request_timeout_in_sec");
    }
};

struct SessionSection
{
    ConnectConfig* config;
    static const char* GetTypeString() { return "SessionConfig"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if (!transfer.CurrentIsObject())
            return;
        int32_t resume = 0;
        transfer.Transfer(resume, "resume_timeout_in_sec");
        if (resume != 0)
            config->resumeTimeoutSeconds = resume;
        std::vector<int32_t> waits;
        transfer.Transfer(waits, "dispatch_retry_in_sec");
        TakeList(waits, config->dispatchRetryWaits);
        GroupingSection grouping{config};
        transfer.Transfer(grouping, "grouping");
    }
};

struct ConnectSection
{
    ConnectConfig* config;
    static const char* GetTypeString() { return "ConfigValue"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if (!transfer.CurrentIsObject())
            return;
        transfer.Transfer(config->enabled, "enabled");
        transfer.Transfer(config->eventsEndPoint, "events_end_point");
        transfer.Transfer(config->newEventsEndPoint, "events_new_end_point");
        transfer.Transfer(config->protocolVersion, "protocol_version");
        std::vector<int32_t> timeouts;
        transfer.Transfer(timeouts, "app_running_timeout_in_sec");
        TakeList(timeouts, config->appRunningTimeouts);
        SessionSection session{config};
        transfer.Transfer(session, "session");
    }
};
}  // namespace

bool ReadConnectConfig(const core::string& document, ConnectConfig& config)
{
    if (document.empty() || !IsWellFormedJsonText(document.data(), document.size()))
    {
        WarningString("The online services' configuration is not JSON; the values in force stay");
        return false;
    }
    JsonReadTransfer reader(document.c_str(), kNoTransferOptions, MemLabel::CloudService);
    if (reader.GetParseErrorCode() != 0 || !reader.RootIsObject())
    {
        WarningString("The online services' configuration is not a JSON object; the values in force stay");
        return false;
    }
    ConnectSection section{&config};
    reader.Transfer(section, "connect");
    return true;
}
}  // namespace Connect
}  // namespace VexraEngine
