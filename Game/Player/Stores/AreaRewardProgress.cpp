/*
 * Joins the master tables' areas and reward pools with the server's per-area records, answers
 * screen queries from the result, and updates it as further answers arrive. OnResult1211 is where
 * server data enters: mode 0 runs Clear and then Build, mode 1 runs Merge on what is already held.
 * Some queries take an area id and search for it, others take a position in Areas or Records, so
 * the two kinds of number must not be mixed. Claims and resets go out through RewardManager, and
 * the local counts change when the answer comes, not when the request is sent.
 */
#include "Game/Player/Stores/AreaRewardProgress.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Messages/ServerRecordList.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// Null when the id has no row. Both RewardEntry constructors test for that and then keep the field
// defaults, 0 and the empty text.
StageRewardPoolRecord* RewardPoolRow(int32_t rewardId)
{
    return MasterDataRegistry::get_Instance()->get_StageRewardPoolTable()->Find(
        [&](StageRewardPoolRecord* row) { return row->id == rewardId; });
}

// The record's claimed list; a text that is no such list counts as none, with a line.
cv::List<ClaimedReward*>* ClaimedOf(Response1211Entry* record)
{
    // Built up front so that each path returns a list and callers can search the result without a
    // null test.
    auto* none = cv::New<cv::List<ClaimedReward*>>();
    if (cv::Str::IsNullOrEmpty(record->ClaimedRewards))
        return none;
    try
    {
        auto* list = JsonUtil::Deserialize<cv::List<ClaimedReward*>>(record->ClaimedRewards);
        return list != nullptr ? list : none;
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Area rewards: the claimed rewards of area {0} were not read, counted as none: {1}"),
                                  record->MasterId, e->get_Message()));
        return none;
    }
}

// The first match wins, so a later duplicate of the same reward id is ignored. Null elements are
// skipped, but the list itself must not be null.
ClaimedReward* ClaimOf(cv::List<ClaimedReward*>* claimed, int32_t rewardId)
{
    for (ClaimedReward* entry : *claimed)
        if (entry != nullptr && entry->RewardId == rewardId)
            return entry;
    return nullptr;
}

// Gives the store its own object, so that later writes to Count and Value (AddClaim,
// ApplyClaimAnswer) do not reach the caller's record. A field added to Response1211Entry must be
// copied here too, or the held record loses it.
Response1211Entry* CopyAreaRecord(Response1211Entry* source)
{
    auto* copy = cv::New<Response1211Entry>();
    copy->InstanceId = source->InstanceId, copy->MasterId = source->MasterId, copy->Value = source->Value;
    copy->ClaimedRewards = source->ClaimedRewards, copy->Count = source->Count;
    return copy;
}

// The area id travels as decimal text in B, so area 490001 is sent as "490001". The code tells a
// claim from a reset.
UserValueRecord* AreaActionRecord(int32_t code, int32_t areaId)
{
    auto* record = cv::New<UserValueRecord>(code);
    record->SetB(cv::DecimalText(areaId));
    return record;
}
}  // namespace

RewardEntry::RewardEntry(int32_t rewardId, int32_t claimCount, cv::Str kind, cv::Str key)
    : RewardId(rewardId), ClaimCount(claimCount), RewardKind(kind), RewardKey(key)
{
    // Kind and key stay as passed in, even when the row has others.
    if (StageRewardPoolRecord* row = RewardPoolRow(rewardId))
        PoolValue = row->stock, Amount = row->rewardAmount;
}

RewardEntry::RewardEntry(ClaimedReward* claimed) : RewardId(claimed->RewardId), ClaimCount(claimed->ClaimCount)
{
    // A claimed entry carries just an id and a count, so kind and key have to come from the row
    // here.
    if (StageRewardPoolRecord* row = RewardPoolRow(RewardId))
    {
        PoolValue = row->stock, Amount = row->rewardAmount;
        RewardKind = row->rewardKind, RewardKey = row->rewardKey;
    }
}

// Both lists exist from the start, so a query made before the first Build finds nothing and
// returns its 0, false or empty text instead of meeting a null list.
AreaRewardProgress::AreaRewardProgress()
    : Areas(cv::New<cv::List<AreaRewardList*>>()), Records(cv::New<cv::List<Response1211Entry*>>())
{
}

// Adds to whatever is already held. Without a Clear before it, a second call would list each area
// twice.
void AreaRewardProgress::Build(cv::List<Response1211Entry*>* records)
{
    if (records == nullptr)
        cv::ThrowNullReference();
    for (Response1211Entry* record : *records)
        Records->Add(CopyAreaRecord(record));
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    cv::List<StageRewardPoolRecord*>* pool = data->get_StageRewardPoolTable()->GetAll();
    for (AreaRecord* area : *data->get_AreaTable()->GetAll())
    {
        // The first record with the area's id supplies its claims. An area without a record still
        // gets its full reward list, with every count at 0.
        Response1211Entry* found = nullptr;
        for (Response1211Entry* record : *records)
            if (record->MasterId == area->id)
            {
                found = record;
                break;
            }
        // Parsed once per area, before the pool loop, so the JSON text is not read again for each
        // reward.
        cv::List<ClaimedReward*>* claimed = found != nullptr ? ClaimedOf(found) : nullptr;
        auto* rewards = cv::New<cv::List<RewardEntry*>>();
        for (StageRewardPoolRecord* row : *pool)
        {
            // Pool rows belong to an area through the key text, not the id. The order in which
            // they pass this test becomes the reward index that the queries take.
            if (!(row->areaKey == area->areaKey))
                continue;
            // With a claimed list of reward 7 claimed twice, and pool rows 7 and 8 in this area,
            // the entries get the counts 2 and 0.
            ClaimedReward* claim = claimed != nullptr ? ClaimOf(claimed, row->id) : nullptr;
            rewards->Add(claim != nullptr ? cv::New<RewardEntry>(claim)
                                          : cv::New<RewardEntry>(row->id, 0, row->rewardKind, row->rewardKey));
        }
        // An area whose key matches no pool row is added as well, with an empty list, so after a
        // Clear the positions in Areas follow the rows of the area table.
        Areas->Add(cv::New<AreaRewardList>(area->id, rewards));
    }
}

void AreaRewardProgress::Merge(cv::List<Response1211Entry*>* records)
{
    if (records == nullptr)
        cv::ThrowNullReference();
    for (Response1211Entry* record : *records)
    {
        bool held = false;
        // Records are matched by instance id; the area id is used further down to find the
        // rewards.
        for (Response1211Entry* mine : *Records)
            if (mine->InstanceId == record->InstanceId)
            {
                held = true;
                break;
            }
        if (!held)
        {
            Records->Add(CopyAreaRecord(record));
            continue;
        }
        AreaRewardList* area = FindArea(record->MasterId);
        // A record for an area that is not held is passed over, and the remaining records are
        // still merged.
        if (area == nullptr)
            continue;
        // Counts are overwritten, not added: a reward at 3 with an incoming 5 ends at 5. A reward
        // missing from the incoming list keeps its count, so an unreadable list, which arrives
        // here empty, changes nothing.
        cv::List<ClaimedReward*>* claimed = ClaimedOf(record);
        for (RewardEntry* reward : *area->Rewards)
            if (ClaimedReward* claim = reward != nullptr ? ClaimOf(claimed, reward->RewardId) : nullptr)
                reward->ClaimCount = claim->ClaimCount;
    }
}

// Empties the two list objects and keeps them, so whoever holds a pointer to either sees it
// emptied too.
void AreaRewardProgress::Clear()
{
    Areas->Clear();
    Records->Clear();
}

// Touches the area's record alone; the ClaimCount of its rewards stays as it was. The value
// replaces the old one while the count grows by one: a record with count 2 and value 10, given 15,
// ends with count 3 and value 15.
bool AreaRewardProgress::AddClaim(int32_t areaId, int32_t value)
{
    if (!HasArea(areaId))
        return false;
    for (Response1211Entry* record : *Records)
        if (record->MasterId == areaId)
        {
            record->Count += 1;
            record->Value = value;
            return true;
        }
    auto* record = cv::New<Response1211Entry>();
    // The empty claimed text is what ClaimedOf reads as no claims.
    record->MasterId = areaId, record->Value = value, record->ClaimedRewards = cv::EmptyString(), record->Count = 1;
    Records->Add(record);
    return true;
}

// A linear search by id. Null means the area is not held, and the callers turn that into false, 0
// or no action.
AreaRewardList* AreaRewardProgress::FindArea(int32_t areaId) const
{
    for (AreaRewardList* area : *Areas)
        if (area->AreaId == areaId)
            return area;
    return nullptr;
}

bool AreaRewardProgress::HasArea(int32_t areaId) const { return FindArea(areaId) != nullptr; }

// Takes a position, not an area id: with three areas, 0 to 2 are open, and an id such as 490001 is
// far out of range.
bool AreaRewardProgress::IsAreaOpen(int32_t areaIndex) const
{
    // The area table carries no state text, so no row marks its area closed.
    return areaIndex >= 0 && areaIndex < Areas->get_Count();
}

// Both ranges are tested because the lists can differ in length. With five areas and three
// records, index 4 is an open area but gives 0 instead of reading past the records.
int32_t AreaRewardProgress::GetRecordCountAt(int32_t index) const
{
    return IsAreaOpen(index) && HasRecordAt(index) ? Records->get_Item(index)->Count : 0;
}

// Finds the record by area id, wherever it stands in the list. A result of 0 can mean a count of 0
// or no record at all.
int32_t AreaRewardProgress::GetRecordCount(int32_t areaId) const
{
    for (Response1211Entry* record : *Records)
        if (record->MasterId == areaId)
            return record->Count;
    return 0;
}

int32_t AreaRewardProgress::GetRecordValue(int32_t areaId) const
{
    for (Response1211Entry* record : *Records)
        if (record->MasterId == areaId)
            return record->Value;
    return 0;
}

// Counts the records, it does not add up their counts: counts of 3, 0 and 1 give 2.
int32_t AreaRewardProgress::CountRecordsWithCount() const
{
    int32_t count = 0;
    for (Response1211Entry* record : *Records)
        count += record->Count > 0 ? 1 : 0;
    return count;
}

int32_t AreaRewardProgress::CountRecordsWithValue() const
{
    int32_t count = 0;
    for (Response1211Entry* record : *Records)
        count += record->Value > 0 ? 1 : 0;
    return count;
}

// The limit itself is excluded: area 490099 is counted, area 490100 is not.
int32_t AreaRewardProgress::CountAreasBelow() const
{
    int32_t count = 0;
    for (AreaRewardList* area : *Areas)
        count += area->AreaId < kStoryAreaLimit ? 1 : 0;
    return count;
}

int32_t AreaRewardProgress::GetNthAreaWithValue(int32_t n) const
{
    if (!IsAreaOpen(n))
        return 0;
    int32_t seen = 0;
    // The value test comes first, so seen advances just for records with a positive value. For
    // values 5, 0 and 8 and n = 1, the first record takes number 0, the second is skipped, and the
    // third record's area id is returned.
    for (Response1211Entry* record : *Records)
        if (record->Value > 0 && seen++ == n)
            return record->MasterId;
    return 0;
}

cv::Str AreaRewardProgress::GetAreaTitle(int32_t areaIndex) const
{
    if (areaIndex < 0 || areaIndex >= Areas->get_Count())
        return cv::EmptyString();
    // Numbering starts at 0, so the third area in the list uses the key area_title_2.
    return Localization::Get(cv::Format(CV_LIT(u"{0}{1}"), TitleKeyPrefix(), areaIndex));
}

// The one place where a reward is looked up by area id with its bounds checked. The entry found
// may itself be null, so a single null test by the caller covers an unknown area, a bad index and
// an empty entry.
RewardEntry* AreaRewardProgress::RewardOf(int32_t areaId, int32_t rewardIndex) const
{
    AreaRewardList* area = FindArea(areaId);
    if (area == nullptr || rewardIndex < 0 || rewardIndex >= area->Rewards->get_Count())
        return nullptr;
    return area->Rewards->get_Item(rewardIndex);
}

bool AreaRewardProgress::HasReward(int32_t areaId, int32_t rewardIndex) const
{
    return RewardOf(areaId, rewardIndex) != nullptr;
}

// The counterpart of HasReward for a position in Areas. The range tests stand before each
// get_Item, so no index outside a list is read.
bool AreaRewardProgress::HasRewardAt(int32_t areaIndex, int32_t rewardIndex) const
{
    if (areaIndex < 0 || areaIndex >= Areas->get_Count())
        return false;
    AreaRewardList* area = Areas->get_Item(areaIndex);
    return rewardIndex >= 0 && rewardIndex < area->Rewards->get_Count() && area->Rewards->get_Item(rewardIndex) != nullptr;
}

int32_t AreaRewardProgress::GetRewardCount(int32_t areaId) const
{
    AreaRewardList* area = FindArea(areaId);
    return area != nullptr ? area->Rewards->get_Count() : 0;
}

int32_t AreaRewardProgress::GetClaimCount(int32_t areaId, int32_t rewardIndex) const
{
    RewardEntry* reward = RewardOf(areaId, rewardIndex);
    return reward != nullptr ? reward->ClaimCount : 0;
}

int32_t AreaRewardProgress::GetPoolValue(int32_t areaId, int32_t rewardIndex) const
{
    RewardEntry* reward = RewardOf(areaId, rewardIndex);
    return reward != nullptr ? reward->PoolValue : 0;
}

cv::Str AreaRewardProgress::GetRewardKindAt(int32_t areaIndex, int32_t rewardIndex) const
{
    // This check covers both indexes and a null entry, which is why the chain below needs no tests
    // of its own.
    if (!HasRewardAt(areaIndex, rewardIndex))
        return cv::EmptyString();
    return Areas->get_Item(areaIndex)->Rewards->get_Item(rewardIndex)->RewardKind;
}

// Looks at the rewards' own counts, not at the record's Count, so AddClaim alone does not make
// this true.
bool AreaRewardProgress::HasClaimedReward(int32_t areaId) const
{
    AreaRewardList* area = FindArea(areaId);
    if (area == nullptr)
        return false;
    for (RewardEntry* reward : *area->Rewards)
        if (reward != nullptr && reward->ClaimCount > 0)
            return true;
    return false;
}

void AreaRewardProgress::ShowReward(int32_t areaId, int32_t rewardIndex, System::Object* icon, System::Object* frame,
                                    System::Object* amountLabel, System::Object* nameLabel)
{
    // For an unknown area or index the widgets are left as they are, not blanked.
    RewardEntry* reward = RewardOf(areaId, rewardIndex);
    if (reward == nullptr)
        return;
    cv::Str key = cv::Str::IsNullOrEmpty(reward->RewardKey) ? cv::DecimalText(reward->RewardId) : reward->RewardKey;
    RewardManager::get_Instance()->SetupWidgetsByName(reward->RewardKind, key.Get(), reward->Amount, icon, frame, nullptr,
                                                      amountLabel, nameLabel);
}

bool AreaRewardProgress::RequestClaim(int32_t areaId, bool replace, Claimed* callback)
{
    int32_t position = 0;
    for (int32_t i = 0; i < Areas->get_Count(); ++i)
        if (Areas->get_Item(i)->AreaId == areaId)
        {
            position = i;
            break;
        }
    AreaRewardProgress* self = this;
    // The handler reads no area id from the answer, so the position found at sending time travels
    // with the callback. ApplyClaimAnswer tests its range again, because Areas may have changed
    // while the request was under way.
    auto* done = RequestListener::FromLambda(
        [self, position, callback](ServerRequest* request) { self->ApplyClaimAnswer(position, request, callback); });
    return RewardManager::get_Instance()->SendUserAction(AreaActionRecord(kClaimAction, areaId), done, nullptr,
                                                         replace ? RewardManager::kNotifyPopupThenNotices
                                                                 : RewardManager::kNotifyNotice);
}

// Parses and checks the answer before writing anything, so an unusable one leaves the counts alone
// and the callback is not run. An answer naming a reward the area lacks goes further: the value is
// still stored and the callback gets index -1.
void AreaRewardProgress::ApplyClaimAnswer(int32_t areaPosition, ServerRequest* request, Claimed* callback)
{
    auto* bag = request != nullptr ? cv::As<ParamBag>(request->get_Result()) : nullptr;
    UserValueRecord* record = nullptr;
    // A null request, a result of another type or a missing key leaves record null, and the check
    // after the parsing reports it.
    if (bag != nullptr && bag->Contains(RewardManager::ActionDataKey()))
    {
        try
        {
            record = JsonUtil::Deserialize<UserValueRecord>(bag->GetText(RewardManager::ActionDataKey()));
        }
        catch (System::Exception* e)
        {
            GameLog::Error(cv::Format(CV_LIT(u"Area rewards: the claim's answer was not read: {0}"), e->get_Message()));
            return;
        }
    }
    int32_t value = 0, rewardId = 0, claimCount = 0;
    // The null test must stay first, as the parses after it read from the record. Texts "30", "12"
    // and "2" in B, C and D mean value 30 and reward 12 now claimed twice.
    if (record == nullptr || !UserValueRecord::TryParseInt(record->GetB(), value) ||
        !UserValueRecord::TryParseInt(record->GetC(), rewardId) || !UserValueRecord::TryParseInt(record->GetD(), claimCount))
    {
        GameLog::Error(CV_LIT(u"Area rewards: the claim's answer holds no value, reward id and claim count"));
        return;
    }
    // Reached when the lists were cleared or rebuilt shorter between the request and its answer.
    if (areaPosition < 0 || areaPosition >= Areas->get_Count())
    {
        GameLog::Error(cv::Format(CV_LIT(u"Area rewards: the claim's answer came for area position {0}, which is gone"),
                                  areaPosition));
        return;
    }
    AreaRewardList* area = Areas->get_Item(areaPosition);
    int32_t index = -1;
    for (int32_t i = 0; i < area->Rewards->get_Count(); ++i)
        if (area->Rewards->get_Item(i) != nullptr && area->Rewards->get_Item(i)->RewardId == rewardId)
        {
            index = i;
            break;
        }
    if (index < 0)
        GameLog::Error(cv::Format(CV_LIT(u"Area rewards: the claim's answer names reward {0}, which area {1} does not hold"),
                                  rewardId, area->AreaId));
    else
        area->Rewards->get_Item(index)->ClaimCount = claimCount;
    // There may be fewer records than areas; the value is then dropped, while the reward's count
    // has already been updated.
    if (HasRecordAt(areaPosition))
        Records->get_Item(areaPosition)->Value = value;
    if (callback != nullptr)
        callback->Invoke(rewardId, index);
}

bool AreaRewardProgress::RequestReset(int32_t areaId, Done* callback)
{
    AreaRewardProgress* self = this;
    // The area is looked up by id when the answer arrives, so a rebuild in between does not
    // matter. The answer's content is not read, and the area's record keeps its Count and Value.
    auto* done = RequestListener::FromLambda([self, areaId, callback](ServerRequest*) {
        if (AreaRewardList* area = self->FindArea(areaId))
            for (RewardEntry* reward : *area->Rewards)
                if (reward != nullptr)
                    reward->ClaimCount = 0;
        // Runs even when the area is no longer held, so a waiting screen is still told.
        if (callback != nullptr)
            callback->Invoke();
    });
    return RewardManager::get_Instance()->SendUserAction(AreaActionRecord(kResetAction, areaId), done, nullptr,
                                                         RewardManager::kNotifyNotice);
}

// The area entries: mode 1 merges, mode 0 replaces, other modes change nothing (and need no list).
void ServerResultHandlers::OnResult1211(int32_t, RequestCallbacks* request)
{
    GuardedResult(1211, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int32_t mode = ResultReader::Int(answer, CV_LIT(u"mainArg"));
        ResultReader::Int(answer, CV_LIT(u"f1211d"));
        if (mode != 0 && mode != 1)
            return;
        cv::List<ServerRecord*>* records = ServerRecords::Of(ResultReader::List(answer, CV_LIT(u"f1211e")));
        // Tested before the store is touched: a missing list in mode 0 throws while the old data
        // is still in place.
        if (records == nullptr)
            cv::ThrowNullReference();
        // The whole list is converted before Clear or Merge runs, so the store is not changed
        // halfway through the conversion.
        auto* typed = cv::New<cv::List<Response1211Entry*>>();
        for (ServerRecord* record : *records)
            typed->Add(cv::Cast<Response1211Entry>(record));
        AreaRewardProgress* progress = AreaRewardProgress::get_Instance();
        if (mode == 1)
            progress->Merge(typed);
        else
        {
            progress->Clear();
            progress->Build(typed);
        }
    });
}
}  // namespace Game
