// The player's own unit inherits a skill: action 33 and its answer.
#include "Game/Player/Units/CharacterUnitModel.h"

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
constexpr int32_t kInheritSlotCount = 4;

// The inheritance answer's slot, skill id and level (the action record's C, D and E texts), each a
// decimal int; false (logged) when the answer holds no record or a field is missing or no int.
bool ReadInheritAnswer(ServerRequest* answer, int32_t& slot, int32_t& skillId, int32_t& level)
{
    UserValueRecord* record = RewardManager::ReadActionRecord(answer);
    if (record == nullptr)
    {
        GameLog::Error(CV_LIT(u"The skill inheritance answer holds no action record; nothing changes."));
        return false;
    }
    // The || stops at the first field that fails, so slot and skillId may already be overwritten
    // when this returns false; use the outputs after true only.
    if (!UserValueRecord::TryParseInt(record->text2, slot) || !UserValueRecord::TryParseInt(record->text3, skillId) ||
        !UserValueRecord::TryParseInt(record->text4, level))
    {
        GameLog::Error(cv::Format(CV_LIT(u"The skill inheritance answer lacks its slot, skill or level ({0}, {1}, {2}); "
                                         u"nothing changes."),
                                  record->text2, record->text3, record->text4));
        return false;
    }
    return true;
}
}  // namespace

// Changes nothing on the unit until the answer arrives. When the checks below fail, nothing is
// sent and neither delegate runs.
bool CharacterUnitModel::SendSkillInherit(int32_t targetSlot, int64_t sourceKey, int32_t sourceSlot,
                                          cv::Delegate<void()>* onDone, cv::Delegate<void()>* onFail)
{
    if (!IsLeader() || targetSlot < 0 || targetSlot >= kInheritSlotCount || sourceSlot < 0 ||
        sourceSlot >= kInheritSlotCount || sourceKey == 0)
        return false;
    auto* record = UserValueRecord::Make(kSkillInheritRequest, {cv::DecimalText(GetUnitKey()), cv::DecimalText(targetSlot),
                                                                cv::DecimalText(sourceKey), cv::DecimalText(sourceSlot)});
    // The slot and the delegates are captured by value because the handler may run after this
    // method has returned.
    auto* done = RequestListener::FromLambda([this, targetSlot, onDone, onFail](ServerRequest* answer) {
        int32_t slot = -1, skillId = 0, level = 0;
        bool applied = ReadInheritAnswer(answer, slot, skillId, level);
        // An answer for another slot would replace a skill the player did not pick, so it is
        // handled as a failure.
        if (applied && slot != targetSlot)
        {
            GameLog::Error(cv::Format(CV_LIT(u"The skill inheritance answer names slot {0}, not {1}; nothing changes."),
                                      slot, targetSlot));
            applied = false;
        }
        if (applied && !ApplyInheritAnswer(slot, skillId, level))
        {
            GameLog::Error(cv::Format(CV_LIT(u"The skill inheritance answer's skill {0} at level {1} is not taken; "
                                             u"nothing changes."),
                                      skillId, level));
            applied = false;
        }
        // An answer that cannot be used counts as a failure, so the caller hears of one outcome,
        // not both. Either delegate may be null.
        cv::Delegate<void()>* next = applied ? onDone : onFail;
        if (next != nullptr)
            next->Invoke();
    });
    auto* failed = RequestListener::FromLambda([onFail](ServerRequest*) {
        if (onFail != nullptr)
            onFail->Invoke();
    });
    return RewardManager::get_Instance()->SendUserAction(record, done, failed, 1);
}

// Checks its input before the first write, so a false leaves profile and unit as they were.
bool CharacterUnitModel::ApplyInheritAnswer(int32_t slot, int32_t skillId, int32_t level)
{
    if (!IsLeader() || slot < 0 || slot >= kInheritSlotCount || level < 1 ||
        MasterDataRegistry::get_Instance()->get_SkillTable()->Get(skillId) == nullptr)
        return false;
    // Slot 0 is the class skill, which SkillIdList takes from the class row, so just its level is
    // stored. Slots 1 to 3 lie in leaderSkillIds at 0 to 2: slot 2 writes entry 1.
    if (slot > 0)
    {
        PlayerProfile* profile = PlayerProfile::get_Instance();
        if (profile->leaderSkillIds == nullptr)
            profile->leaderSkillIds = cv::New<cv::List<int32_t>>();
        while (profile->leaderSkillIds->get_Count() < kInheritSlotCount - 1)
            profile->leaderSkillIds->Add(0);
        (*profile->leaderSkillIds)[slot - 1] = skillId;
    }
    // Levels are indexed by the slot itself, unlike the skill ids. With {3} stored, slot 2 at
    // level 5 gives {3, 1, 5, 1}.
    cv::List<int32_t>* levels = data->SkillLevels();
    while (levels->get_Count() < kInheritSlotCount)
        levels->Add(1);
    (*levels)[slot] = level;
    // Reads the profile list written above, so it has to follow that write; the roster is saved
    // last, once the unit is up to date.
    BuildSkillSlots();
    RefreshEffects();
    UnitRosterManager::get_Instance()->SaveUnits();
    return true;
}
}  // namespace Game
