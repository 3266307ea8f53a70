#pragma once
// The player's progress through the ordered rewards of StepRewardTable: the server's step record
// (which step is current, how many were claimed, the state), the texts that describe a step and
// its reward, whether a claim is possible now, and the requests that fetch a fresh record (1230)
// and claim the current step (user action 90). The step-reward screen sets the shown flag; the UI
// manager's step display reads the record.
//
//     Game::UserListModel* steps = Game::UserListModel::get_Instance();
//     if (steps->IsRewardAvailable()) steps->RequestClaim(nullptr);
//
// Without a record the current id, claimed count and third number are 0 and the state is 2. The
// answer of 1230 is applied by its result handler, defined beside this model. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class StepRewardRecord;

// The server's step record: current step id, claimed count, a third number and the state.
class UserStepRecord final : public System::Object
{
public:
    int32_t currentId = 0;
    int32_t claimedCount = 0;
    int32_t value = 0;
    int32_t state = 0;

    UserStepRecord() = default;
    UserStepRecord(int32_t currentId_, int32_t claimedCount_, int32_t value_, int32_t state_)
        : currentId(currentId_), claimedCount(claimedCount_), value(value_), state(state_)
    {
    }
    CV_CLASS(UserStepRecord, System::Object, CV_SERIALIZED(currentId, claimedCount, value, state));
};

class UserListModel final : public LazySingleton<UserListModel>
{
public:
    using Callback = cv::Delegate<void()>;
    static constexpr int32_t kRecordRequestCode = 1230;
    static constexpr int32_t kClaimAction = 90;
    static constexpr int32_t kItemKind = 20;
    static constexpr int32_t kClaimMode = 10;

    int32_t shown = 0;
    UserStepRecord* record = nullptr;

    int32_t get_Shown() const { return shown; }
    void set_Shown(int32_t value) { shown = value; }
    // Stores the record, then the step display redraws.
    void SetRecord(UserStepRecord* value);
    void ClearRecord() { record = nullptr; }
    int32_t GetCurrentId() const { return record != nullptr ? record->currentId : 0; }
    int32_t GetClaimedCount() const { return record != nullptr ? record->claimedCount : 0; }
    int32_t GetRecordValue() const { return record != nullptr ? record->value : 0; }
    int32_t GetState() const { return record != nullptr ? record->state : 2; }
    static int32_t GetStepCount();
    int32_t GetClaimedClamped() const;
    static StepRewardRecord* GetStepRow(int32_t number);
    // The current step's row (the row whose id is the record's current id); null when none.
    StepRewardRecord* GetCurrentRow() const;
    // The step's description: its text with the step's value, or with the area it names, put in;
    // the empty text when the text has neither placeholder.
    static cv::Str GetStepText(int32_t number);
    cv::Str GetCurrentRewardName() const;
    bool IsRewardAvailable() const;
    void RequestRecord(Callback* callback);
    void RequestClaim(Callback* callback);

    static cv::Str FeatureKey() { return CV_LIT(u"step_reward_enabled"); }
    static cv::Str TextSuffix() { return CV_LIT(u"_step_text"); }
    static cv::Str ValueToken() { return CV_LIT(u"{0}"); }
    static cv::Str AreaToken() { return CV_LIT(u"{area}"); }
    static cv::Str AreaNamePrefix() { return CV_LIT(u"area_chapter_"); }
    static cv::Str StorageFullKey() { return CV_LIT(u"msg_item_storage_full"); }

    CV_CLASS(UserListModel, LazySingleton<UserListModel>, CV_NONSERIALIZED(shown, record));
};
}  // namespace Game
