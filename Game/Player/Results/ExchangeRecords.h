#pragma once
// The player's records that the event screen's exchange popup reads besides the master rows:
//
// - OneTimeReward: a reward the server offers once (its key, the amount it costs, its type and
//   whether it was taken), held in order by OneTimeRewardList; the popup's exchange of a record
//   marks it done after the server's answer.
// - MaterialTrade: a material exchange the server offers (its id and key, the thing it gives by
//   item key and kind name, the amount given and the cost in materials), held by
//   MaterialTradeList as the server data lists them.
//
// This is the least store the popup needs: the user records' builder fills both lists from the
// login answer when it lands, keeping this interface. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class OneTimeReward final : public System::Object
{
public:
    cv::Str key;
    int32_t amount = 0;
    int32_t type = 0;
    bool done = false;
    CV_CLASS(OneTimeReward, System::Object, CV_SERIALIZED(key, amount, type, done));
};

class OneTimeRewardList final : public Singleton<OneTimeRewardList>
{
public:
    cv::List<OneTimeReward*>* records = nullptr;
    OneTimeRewardList() : records(cv::New<cv::List<OneTimeReward*>>()) {}
    // The record at the index; null outside the list.
    OneTimeReward* GetAt(int32_t index) const;
    // Marks the record at the index done; false (nothing changed) outside the list.
    bool MarkDone(int32_t index);
    CV_CLASS(OneTimeRewardList, Singleton<OneTimeRewardList>, CV_SERIALIZED(records), CV_METHODS(GetAt, MarkDone));
};

class MaterialTrade final : public System::Object
{
public:
    int32_t id = 0;
    cv::Str key;
    // The thing given: an item or material key, with its kind name ("item", "material", ...).
    cv::Str itemKey;
    cv::Str kindName;
    int32_t amount = 0;
    int32_t cost = 0;
    CV_CLASS(MaterialTrade, System::Object, CV_SERIALIZED(id, key, itemKey, kindName, amount, cost));
};

class MaterialTradeList final : public Singleton<MaterialTradeList>
{
public:
    cv::List<MaterialTrade*>* records = nullptr;
    MaterialTradeList() : records(cv::New<cv::List<MaterialTrade*>>()) {}
    CV_CLASS(MaterialTradeList, Singleton<MaterialTradeList>, CV_SERIALIZED(records));
};
}  // namespace Game
