#pragma once
// A second server-filled cache. Its own issue fills it in; the profile's reset clears it.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Server/MessageTable.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class ServerCacheB final : public LazySingleton<ServerCacheB>
{
public:
    // The server's records by id (their first value).
    cv::Dictionary<int64_t, ServerRecord*>* byId = nullptr;
    ServerCacheB() : byId(cv::New<cv::Dictionary<int64_t, ServerRecord*>>()) {}
    void Clear() { byId = cv::New<cv::Dictionary<int64_t, ServerRecord*>>(); }
    // A new dictionary from the list; a merge updates or adds each record (an empty list: nothing).
    void ReplaceAll(cv::List<ServerRecord*>* records);
    void MergeAll(cv::List<ServerRecord*>* records);
    CV_CLASS(ServerCacheB, LazySingleton<ServerCacheB>, CV_NONSERIALIZED(byId));
};
}  // namespace Game
