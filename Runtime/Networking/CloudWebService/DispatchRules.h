#pragma once
// The upload rules of the event dispatcher that depend on nothing but numbers: how a response is
// judged, the waits after failures, the pause after back-to-back batches, and the defaults the
// remote configuration starts from.
//
// A batch answered with a client error (400 to 499) is dropped like a sent one: the service has
// rejected it and resending cannot help. A transport failure (status 0) or any other failed status
// keeps the batch for a retry, as long as its group has not expired.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"

namespace VexraEngine
{
namespace CloudWebService
{
struct DispatcherConfig
{
    enum Format : int32_t { kObjectBatch = 1, kLineBatch = 2, kRawPost = 3 };

    int32_t format = kObjectBatch;
    uint32_t maxEventsPerRequest = 1;        // "max_num_in_group", 0 = no cap
    uint32_t archiveExpirySeconds = 2592000; // "archived_session_expiry_time_in_sec", 0 = never
    uint32_t maxContinuousRequests = 20;     // "max_continuous_request", 0 = no limit
    uint32_t continuousPauseSeconds = 60;    // "max_continuous_request_timeout_in_sec", 0 = no pause
    std::vector<uint32_t> retryWaits;        // "dispatch_retry_in_sec"
    core::string headerKey{"header"};
    core::string commonKey{"common"};
    core::string eventsKey{"events"};
    core::string url1;                       // "events_end_point": object batches
    core::string url2;                       // "events_new_end_point": line batches
};

// The configuration's default "dispatch_retry_in_sec": the first entry is the wait after
// ResetRetryWait; consecutive failures wait the following ones, the last repeated.
inline const uint32_t kDefaultRetryWaits[] = {1, 2, 30, 60, 120, 300};
inline constexpr uint32_t kRetryWaitWithoutList = 60;

enum class BatchVerdict
{
    kDone,   // sent or rejected: its events leave the group
    kRetry,  // kept for another attempt after a wait
};

// failed: the transfer did not succeed; status: the HTTP status, 0 when no response came.
inline BatchVerdict JudgeBatchResponse(bool failed, int32_t status)
{
    if (!failed || (status >= 400 && status <= 499))
        return BatchVerdict::kDone;
    return BatchVerdict::kRetry;
}

// After a failure: advances the retry index (never to the end of the list) and returns the wait.
inline uint32_t NextRetryWait(uint64_t& retryIndex, const std::vector<uint32_t>& waits)
{
    if (retryIndex + 1 < waits.size())
        ++retryIndex;
    return waits.empty() ? kRetryWaitWithoutList : waits[retryIndex];
}

// Counts a batch about to be posted; returns the pause to take first (0: post now). After the
// pause the count starts again at 1.
inline uint32_t CountContinuousRequest(uint32_t& continuousCount, const DispatcherConfig& config)
{
    ++continuousCount;
    if (config.maxContinuousRequests != 0 && continuousCount > config.maxContinuousRequests && config.continuousPauseSeconds != 0)
    {
        continuousCount = 1;
        return config.continuousPauseSeconds;
    }
    return 0;
}
}  // namespace CloudWebService
}  // namespace VexraEngine
