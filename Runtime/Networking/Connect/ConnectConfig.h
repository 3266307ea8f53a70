#pragma once
// The "connect" section of the online services' configuration document (the file "config" of the
// analytics service folder) with its defaults, and its reading: a member that is absent leaves
// its field as it was (so does one of the wrong type or out of range), nested objects are entered
// only when they are objects, and a list takes the non-zero entries of its first 20 (none: the
// previous list stays).
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"

namespace VexraEngine
{
namespace Connect
{
// The collection service's hosts are settings; these defaults name the service's own hosts.
inline constexpr const char kDefaultEventsEndPoint[] = "https://events.vexra-services.invalid/v1/events";
inline constexpr const char kDefaultNewEventsEndPoint[] = "https://collect.vexra-services.invalid/v1/events";
inline constexpr const char kDefaultConfigUrl[] = "https://config.vexra-services.invalid";

struct ConnectConfig
{
    bool enabled = true;
    core::string eventsEndPoint{kDefaultEventsEndPoint};
    core::string newEventsEndPoint{kDefaultNewEventsEndPoint};
    core::string configUrl{kDefaultConfigUrl};  // a setting only: the document has no key for it
    int32_t protocolVersion = -1;               // not set
    std::vector<int32_t> appRunningTimeouts{60, 120, 120, 300, 600, 900};
    // "session"
    int32_t resumeTimeoutSeconds = 1800;
    std::vector<int32_t> dispatchRetryWaits{1, 2, 30, 60, 120, 300};
    // "session" / "grouping"
    uint32_t maxEventsInQueue = 300;
    uint32_t maxEventsInGroup = 30;
    uint32_t minWaitEventsInGroup = 1;
    uint32_t maxTimeoutSeconds = 300;
    uint32_t archivedSessionExpirySeconds = 2592000;
    uint32_t maxContinuousRequests = 20;
    uint32_t maxContinuousRequestTimeoutSeconds = 60;
};

class ConfigSection;
// The "connect" section's reader: reads the "connect" member of the document's root into config
// (absent, or not an object: nothing changes).
void ReadConnectSection(const ConfigSection& root, ConnectConfig& config);
}  // namespace Connect
}  // namespace VexraEngine
