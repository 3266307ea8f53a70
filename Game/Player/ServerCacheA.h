#pragma once
// A server-filled cache; the profile reads its timed base value (seconds added to a timed
// material's duration). Its own issue fills in the rest.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Server/MessageTable.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class ServerCacheA final : public LazySingleton<ServerCacheA>
{
public:
    int32_t timedBase = 0;
    // Per id the values of the object-state entries (request 1206), and one value per id.
    cv::Dictionary<int32_t, cv::List<int32_t>*>* entries = nullptr;
    cv::Dictionary<int32_t, int32_t>* values = nullptr;
    // The pair and the list of request 1231.
    int32_t pairA = 0, pairB = 0;
    cv::List<ServerRecord*>* list = nullptr;

    ServerCacheA() { Clear(); }
    void Clear()
    {
        timedBase = 0;
        entries = cv::New<cv::Dictionary<int32_t, cv::List<int32_t>*>>();
        values = cv::New<cv::Dictionary<int32_t, int32_t>>();
        pairA = pairB = 0;
        list = cv::New<cv::List<ServerRecord*>>();
    }
    // Each entry (id first, then its values) stores its values under its id; its second value is
    // the id's value.
    void ApplyEntries(cv::List<ServerRecord*>* records);
    // Replaces the id's value when held, else stores it as an entry of that one value.
    void SetEntryValue(int32_t id, int32_t value);
    void SetPair(int32_t a, int32_t b)
    {
        pairA = a;
        pairB = b;
    }
    void SetList(cv::List<ServerRecord*>* records) { list = records; }
    CV_CLASS(ServerCacheA, LazySingleton<ServerCacheA>, CV_NONSERIALIZED(timedBase, entries, values, pairA, pairB, list));
};
}  // namespace Game
