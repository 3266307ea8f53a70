#pragma once
// The areas' reward progress: the area table's areas, each with the rewards of its reward box in
// pool order, joined with the server's per-area records (answer 1211: instance id, area id, a
// value, the claimed rewards as a JSON list, a count). The screens ask it about areas and rewards,
// fill reward widgets from it, and send the two area actions (claim a reward, reset an area's
// claims) through the action request 1400, whose answers update the lists in place.
//
//     AreaRewardProgress* areas = AreaRewardProgress::get_Instance();
//     areas->Build(records);                                  // answer 1211, mode 0 (after Clear)
//     int32_t claimed = areas->GetClaimCount(490001, 0);      // the box's first reward
//     areas->RequestClaim(490001, false, onClaimed);          // action 45; onClaimed(id, index)
//
// Areas and Records correspond by position (the claim's answer writes the record at the area's
// position). A claimed list is a JSON list of {"RewardId":N,"ClaimCount":M}; a record whose list
// is not such a list counts as no claims (one log line), and an answer naming a reward the area
// lacks is logged and skipped, the callback still told. A failed request changes nothing. The
// area table has no state text: every area with a row is open. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Server/Records/DataResponseRecords.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class ServerRequest;

// One element of a record's claimed list.
class ClaimedReward final : public System::Object
{
public:
    int32_t RewardId = 0;
    int32_t ClaimCount = 0;
    CV_CLASS(ClaimedReward, System::Object, CV_SERIALIZED(RewardId, ClaimCount));
};

// A reward of an area's box with how often it has been claimed; PoolValue is the copies the box
// holds, Amount what one copy pays.
class RewardEntry final : public System::Object
{
public:
    int32_t RewardId = 0;
    int32_t ClaimCount = 0;
    int32_t PoolValue = 0;
    cv::Str RewardKind = cv::EmptyString();
    cv::Str RewardKey = cv::EmptyString();
    int32_t Amount = 0;

    RewardEntry() = default;
    // The values given; PoolValue and Amount from the pool row of the id (0 without one).
    RewardEntry(int32_t rewardId, int32_t claimCount, cv::Str kind, cv::Str key);
    // The claimed entry's id and count; the rest from the pool row of the id (left empty without one).
    explicit RewardEntry(ClaimedReward* claimed);
    CV_CLASS(RewardEntry, System::Object, CV_SERIALIZED(RewardId, ClaimCount, PoolValue, RewardKind, RewardKey, Amount));
};

class AreaRewardList final : public System::Object
{
public:
    int32_t AreaId = 0;
    cv::List<RewardEntry*>* Rewards = nullptr;
    AreaRewardList() = default;
    AreaRewardList(int32_t areaId, cv::List<RewardEntry*>* rewards) : AreaId(areaId), Rewards(rewards) {}
    CV_CLASS(AreaRewardList, System::Object, CV_SERIALIZED(AreaId, Rewards));
};

class AreaRewardProgress final : public LazySingleton<AreaRewardProgress>
{
public:
    static constexpr int32_t kClaimAction = 45;
    static constexpr int32_t kResetAction = 46;
    // Areas below this id are the story's (CountAreasBelow).
    static constexpr int32_t kStoryAreaLimit = 490100;
    // The localisation key of an area's title is this prefix and the area's index.
    static cv::Str TitleKeyPrefix() { return CV_LIT(u"area_title_"); }

    using Claimed = cv::Delegate<void(int32_t rewardId, int32_t rewardIndex)>;
    using Done = cv::Delegate<void()>;

    cv::List<AreaRewardList*>* Areas = nullptr;
    cv::List<Response1211Entry*>* Records = nullptr;

    AreaRewardProgress();
    void set_Areas(cv::List<AreaRewardList*>* value) { Areas = value; }
    void set_Records(cv::List<Response1211Entry*>* value) { Records = value; }

    // Appends copies of the records, then one area entry per area row, in table order.
    void Build(cv::List<Response1211Entry*>* records);
    // Per record: a held record of the same instance id takes the given one's claim counts into
    // its area's rewards (the held record itself stays); a new instance id is appended.
    void Merge(cv::List<Response1211Entry*>* records);
    void Clear();
    // False for an area not in Areas; else the area's record counts one more claim and takes the
    // value (a new record with count 1 when the area had none).
    bool AddClaim(int32_t areaId, int32_t value);

    bool HasArea(int32_t areaId) const;
    bool IsAreaOpen(int32_t areaIndex) const;
    bool HasRecordAt(int32_t index) const { return index >= 0 && index < Records->get_Count(); }
    int32_t GetRecordCountAt(int32_t index) const;
    int32_t GetRecordCount(int32_t areaId) const;
    int32_t GetRecordValue(int32_t areaId) const;
    int32_t CountRecordsWithCount() const;
    int32_t CountRecordsWithValue() const;
    int32_t CountAreasBelow() const;
    // The area id of the n-th record (from 0) with a positive value; 0 when there are fewer or
    // area n is not open.
    int32_t GetNthAreaWithValue(int32_t n) const;
    cv::Str GetAreaTitle(int32_t areaIndex) const;
    bool HasReward(int32_t areaId, int32_t rewardIndex) const;
    bool HasRewardAt(int32_t areaIndex, int32_t rewardIndex) const;
    int32_t GetRewardCount(int32_t areaId) const;
    int32_t GetClaimCount(int32_t areaId, int32_t rewardIndex) const;
    int32_t GetPoolValue(int32_t areaId, int32_t rewardIndex) const;
    // The empty text when there is no such reward.
    cv::Str GetRewardKindAt(int32_t areaIndex, int32_t rewardIndex) const;
    bool HasClaimedReward(int32_t areaId) const;
    // The reward widgets (icon, frame, amount and name labels; any may be null) for the reward:
    // its kind, its key (the id in decimal when the key is empty) and its amount.
    void ShowReward(int32_t areaId, int32_t rewardIndex, System::Object* icon, System::Object* frame,
                    System::Object* amountLabel, System::Object* nameLabel);

    // Action 45 with the area id (notification mode 2 with the replace flag, else 1). Its answer's
    // record holds the value, the reward id and the claim count (texts B, C and D); the reward
    // takes the count, the record at the area's position the value, then the callback runs. True.
    bool RequestClaim(int32_t areaId, bool replace, Claimed* callback);
    // Action 46 with the area id; its answer sets every reward of the area to 0 claims, then the
    // callback runs. True.
    bool RequestReset(int32_t areaId, Done* callback);

    // The handler of a claim's answer (RequestClaim's success path; the tests feed it answers).
    void ApplyClaimAnswer(int32_t areaPosition, ServerRequest* request, Claimed* callback);

    CV_CLASS(AreaRewardProgress, LazySingleton<AreaRewardProgress>, CV_NONSERIALIZED(Areas, Records));

private:
    AreaRewardList* FindArea(int32_t areaId) const;
    RewardEntry* RewardOf(int32_t areaId, int32_t rewardIndex) const;
};
}  // namespace Game
