/*
 * Builds the auto-play record from the stored preferences, answers queries against it, and drives
 * the leader's movement and the guide marker. Init must run first: it creates the record that the
 * setters, the mode and flag methods and the party check read, and keeps the controller and field
 * logic that StartAutoMove needs. Edits change only the record in memory until Save writes it
 * back. SetAuto merely decides whether auto play is on; the caller then starts the move, and
 * StopAuto undoes both. The flag-name list ties the name-keyed flags in the record to the numbered
 * fields in storage.
 */
#include "Game/Flow/UserOptions.h"

#include <string>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Common/GameLog.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Player/Stages/FieldTargetSearch.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Stages/GuideMarker.h"
#include "Game/Player/Stages/IPlayController.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Stores/ServerDataList.h"
#include "Game/Player/Links/GameUi.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{
namespace
{
struct OptionsStatics
{
    cv::List<cv::Str>* flagNames = nullptr;
    RequestListener* itemCallback = nullptr;
};
OptionsStatics& OptionsState() { return cv::Statics<OptionsStatics>(); }

// The array size is fixed by kFlagCount, so a missing literal would still compile and leave a null
// entry, which the length call in FlagNames would then read through.
constexpr const char16_t* kFlagNames[UserOptions::kFlagCount] = {
    u"enemy", u"boss", u"chest", u"item", u"material", u"gate", u"switch", u"npc", u"event", u"exit",
};

// The own side's units in list order (the leader first), without the empty places.
template <class Visit>
void ForEachUnit(Visit visit)
{
    // The count is read once before the loop, so visit must not shrink the list.
    BattleUnitList* list = BattleUnitList::get_Instance();
    for (int32_t i = 0, n = list->get_Count(); i < n; ++i)
        if (BattleUnit* unit = list->GetAt(i))
            visit(unit);
}
}  // namespace

// --- Flag set ---------------------------------------------------------------------------------------

bool UserOptionsFlagSet::Get(int32_t index) const
{
    // The order here must match the field numbers, and the array must hold kFlagCount entries. The
    // range test stands before flags[index] so that a bad index never reaches the array.
    const bool flags[] = {flag0, flag1, flag2, flag3, flag4, flag5, flag6, flag7, flag8, flag9};
    return index >= 0 && index < UserOptions::kFlagCount && flags[index];
}

void UserOptionsFlagSet::Set(int32_t index, bool value)
{
    bool* flags[] = {&flag0, &flag1, &flag2, &flag3, &flag4, &flag5, &flag6, &flag7, &flag8, &flag9};
    if (index >= 0 && index < UserOptions::kFlagCount)
        *flags[index] = value;
}

cv::List<cv::Str>* UserOptions::FlagNames()
{
    OptionsStatics& s = OptionsState();
    // The list is built on first use and then shared by all callers, who must treat it as
    // read-only. It is stored only once filled, so an exception halfway leaves no partial list
    // behind.
    if (s.flagNames == nullptr)
    {
        auto* names = cv::New<cv::List<cv::Str>>();
        for (const char16_t* name : kFlagNames)
            names->Add(cv::Str(cv::NewString(name, static_cast<int32_t>(std::char_traits<char16_t>::length(name)))));
        s.flagNames = names;
    }
    return s.flagNames;
}

// --- Record -----------------------------------------------------------------------------------------

UserOptionsData::UserOptionsData()
    : unitModes(cv::New<cv::Dictionary<int64_t, int32_t>>()), targetFlags(cv::New<cv::Dictionary<cv::Str, bool>>())
{
    const cv::Str stored = VexraEngine::PlayerPrefs::GetString(UserOptions::UnitModesKey(), cv::EmptyString());
    if (!cv::Str::IsNullOrEmpty(stored))
    {
        try
        {
            // A null result keeps the empty dictionary made in the initialiser, so unitModes is
            // never null here. The loaded modes include units absent from the current party, and a
            // later Save writes them back too.
            if (auto* modes = JsonUtil::Deserialize<cv::Dictionary<int64_t, int32_t>>(stored))
                unitModes = modes;
        }
        catch (System::Exception* e)
        {
            GameLog::Error(cv::Format(CV_LIT(u"The stored auto-play unit modes are damaged and were dropped: {0}"),
                                      e->get_Message()));
        }
    }
    for (const cv::Str& name : *UserOptions::FlagNames())
        targetFlags->set_Item(name, true);
}

void UserOptionsData::SetAutoActive(bool force)
{
    int32_t count = 0;
    // With force set, the party check is skipped altogether. Unlike UserOptions::SetAuto, this
    // path does not look at the item count.
    autoActive = force || PartyCheck(count);
}

bool UserOptionsData::PartyCheck(int32_t& count)
{
    // The ratio comes from the singleton's current record, not from a particular instance, because
    // the method is static. Without a record it reads as 0.
    const float stopRatio = UserOptions::get_Instance()->GetStopRatio();
    bool flagged = false;
    int32_t special = 0;
    ForEachUnit([&](BattleUnit* unit) {
        if (unit->IsOpposing())
            return;
        UserUnitData* record = unit->model != nullptr ? unit->model->get_Data() : nullptr;
        const int32_t state = record != nullptr ? record->get_State() : 0;
        if (record == nullptr || state == 0)
        {
            // The cast to float avoids integer division. With a stop ratio of 0.5, a unit at 50 of
            // 100 gives 0.5 and fails the party, while 51 of 100 passes. Units whose state is
            // above 0 skip this test and are only counted, so their hit points cannot fail the
            // party.
            const float ratio = static_cast<float>(unit->hitPoints) / static_cast<float>(unit->maxHitPoints);
            if (stopRatio >= ratio)
                flagged = true;
        }
        else if (state > 0)
            ++special;
    });
    count = special;
    return !flagged;
}

void UserOptionsData::ApplyFlags(UserOptionsFlagSet* flags)
{
    // Clearing first leaves exactly the listed names in the dictionary, each with the value at its
    // own position.
    targetFlags->Clear();
    cv::List<cv::Str>* names = UserOptions::FlagNames();
    for (int32_t i = 0; i < names->get_Count(); ++i)
        targetFlags->set_Item((*names)[i], flags->Get(i));
}

// --- Options ----------------------------------------------------------------------------------------

void UserOptions::Init(IPlayController* controller, IFieldTargetSearch* logic)
{
    // Read before the next line replaces the record, since a new record starts with auto play off.
    // After Clear there is no old record, so nothing resumes.
    const bool resume = data != nullptr && data->autoActive;
    data = cv::New<UserOptionsData>();
    // The new record must already be in data and hold its ratio before the party check below,
    // which reads the ratio through the singleton.
    data->stopRatio = VexraEngine::PlayerPrefs::GetFloat(StopRatioKey(), 0.5f);
    data->actionSwitch = VexraEngine::PlayerPrefs::GetInt(ActionSwitchKey(), 1) == 1;
    playController = controller;
    fieldLogic = logic;
    // Runs after the stored modes are loaded, so only units without a stored mode receive the
    // default.
    ForEachUnit([&](BattleUnit* unit) { EnsureUnitMode(unit); });
    // Without this profile flag the stored target flags are left unread and the record keeps all
    // of them on, as its constructor set them.
    if (UserProfile::get_Instance()->get_Flag2())
    {
        const cv::Str stored = VexraEngine::PlayerPrefs::GetString(TargetFlagsKey(), cv::EmptyString());
        if (!cv::Str::IsNullOrEmpty(stored))
        {
            // A damaged text (the preferences are outside input) keeps every flag on.
            UserOptionsFlagSet* flags = nullptr;
            try
            {
                flags = JsonUtil::Deserialize<UserOptionsFlagSet>(stored);
            }
            catch (System::Exception* e)
            {
                GameLog::Error(cv::Format(CV_LIT(u"The stored auto-play target flags are damaged and were dropped: {0}"),
                                          e->get_Message()));
            }
            if (flags != nullptr)
                data->ApplyFlags(flags);
        }
    }
    if (resume)
    {
        int32_t count = 0;
        data->autoActive = UserOptionsData::PartyCheck(count);
        if (!StartAutoMove())
            StartAutoMove();
    }
}

void UserOptions::Save()
{
    // A missing record raises here, whereas the setters silently ignore it. Call Save only between
    // Init and Clear.
    if (data == nullptr)
        cv::ThrowNullReference();
    VexraEngine::PlayerPrefs::SetString(UnitModesKey(), JsonUtil::Serialize(data->unitModes));
    VexraEngine::PlayerPrefs::SetInt(ActionSwitchKey(), data->actionSwitch ? 1 : 0);
    VexraEngine::PlayerPrefs::SetFloat(StopRatioKey(), data->stopRatio);
    auto* flags = cv::New<UserOptionsFlagSet>();
    cv::List<cv::Str>* names = FlagNames();
    for (int32_t i = 0; i < names->get_Count(); ++i)
    {
        // A name missing from the dictionary is stored as off.
        bool on = false;
        data->targetFlags->TryGetValue((*names)[i], on);
        flags->Set(i, on);
    }
    VexraEngine::PlayerPrefs::SetString(TargetFlagsKey(), JsonUtil::Serialize(flags));
}

void UserOptions::SetStopRatio(float value)
{
    if (data != nullptr)
        data->stopRatio = value;
}

void UserOptions::SetActionSwitch(bool value)
{
    if (data != nullptr)
        data->actionSwitch = value;
}

int32_t UserOptions::CycleUnitMode(BattleUnit* unit)
{
    if (unit == nullptr)
        return kNoUnit;
    if (data == nullptr)
        return kNoRecord;
    // In the locked mode the call reports success but changes nothing, because GetUnitMode answers
    // 2 there whatever is stored.
    if (UserProfile::get_Instance()->GetModeCode() == kLockedModeCode)
        return kDone;
    int32_t mode = 0;
    if (!data->unitModes->TryGetValue(unit->key, mode))
        return kNoUnit;
    // The modes run 0, 1, 2 and back to 0. A unit must already have an entry, which EnsureUnitMode
    // provides; otherwise the lookup above ends with kNoUnit.
    data->unitModes->set_Item(unit->key, mode == 2 ? 0 : mode + 1);
    return kDone;
}

int32_t UserOptions::GetUnitMode(BattleUnit* unit) const
{
    if (unit == nullptr || data == nullptr)
        return 0;
    if (UserProfile::get_Instance()->GetModeCode() == kLockedModeCode)
        return 2;
    int32_t mode = 0;
    return data->unitModes->TryGetValue(unit->key, mode) ? mode : 0;
}

int32_t UserOptions::GetUnitModeOfModel(CharacterUnitModel* model) const
{
    if (model == nullptr || data == nullptr)
        return 0;
    // This reads the stored mode only: the locked mode's fixed answer of 2 from GetUnitMode does
    // not apply here.
    int32_t mode = 0;
    return data->unitModes->TryGetValue(model->GetUnitKey(), mode) ? mode : 0;
}

int32_t UserOptions::IsAutoEnabledFor(BattleUnit* unit) const
{
    if (unit == nullptr || data == nullptr || !data->autoActive)
        return 0;
    // Mode 0 is off, mode 1 follows the setting shared by the unit list, and mode 2 is on. In the
    // locked mode GetUnitMode gives 2, so every unit is on while auto play runs.
    switch (GetUnitMode(unit))
    {
    case 0: return 0;
    case 1: return BattleUnitList::get_Instance()->sharedSetting;
    default: return 1;
    }
}

void UserOptions::EnsureUnitMode(BattleUnit* unit)
{
    if (unit == nullptr || data == nullptr || data->unitModes->ContainsKey(unit->key))
        return;
    // Mode 1 makes a new unit follow the shared setting until the player cycles it.
    data->unitModes->Add(unit->key, 1);
}

bool UserOptions::IsTargetFlagOn(cv::Str name) const
{
    if (data == nullptr)
        return false;
    bool on = true;
    // A null or unknown name counts as on, so only a flag that was explicitly switched off
    // excludes a target. Without a record the answer above is off.
    return name.IsNull() || !data->targetFlags->TryGetValue(name, on) ? true : on;
}

int32_t UserOptions::ToggleTargetFlag(int32_t index)
{
    if (data == nullptr)
        return kNoRecord;
    cv::List<cv::Str>* names = FlagNames();
    if (index < 0 || index >= names->get_Count())
        return kNoSuchFlag;
    const cv::Str name = (*names)[index];
    bool on = false;
    if (!data->targetFlags->TryGetValue(name, on))
        return kNoSuchFlag;
    data->targetFlags->set_Item(name, !on);
    return kDone;
}

int32_t UserOptions::GetAutoItemCount() { return ServerDataList::get_Instance()->GetValueByKey(AutoItemKey()); }

int32_t UserOptions::SetAuto(bool force)
{
    if (data == nullptr)
        return kNoRecord;
    // Forcing bypasses both the item count and the party check.
    if (force)
    {
        data->autoActive = true;
        return kDone;
    }
    // Leaves the current auto state as it was, whereas a failed party check below switches it off.
    // The item is only required here, not spent; UseAutoItem does that.
    if (GetAutoItemCount() <= 0)
        return kNoItem;
    int32_t count = 0;
    data->autoActive = UserOptionsData::PartyCheck(count);
    return data->autoActive ? kDone : kPartyTooWeak;
}

bool UserOptions::CheckParty(int32_t& count) const
{
    if (data == nullptr)
    {
        count = 0;
        return false;
    }
    return UserOptionsData::PartyCheck(count);
}

bool UserOptions::StartAutoMove()
{
    BattleUnit* leader = BattleUnitList::get_Instance()->GetAt(0);
    if (leader == nullptr || playController == nullptr || fieldLogic == nullptr)
        return false;
    // The old target is dropped before the search, so a failed search does not leave the
    // controller with a stale one.
    playController->ClearMoveTarget();
    FieldTarget* target = fieldLogic->FindNextTarget(leader->cell, fieldLogic->GetLeaderPosition());
    int32_t mask = 0;
    for (const cv::Str& layer : {GroundLayerA(), GroundLayerB()})
    {
        const int32_t index = VexraEngine::LayerMask::NameToLayer(layer);
        // Indexes outside 0 to 31 have no bit in the mask and are skipped. Layer 8, for example,
        // adds 1 << 8 = 256. The unsigned 1 keeps the shift for layer 31 out of signed overflow.
        if (index >= 0 && index < 32)
            mask |= static_cast<int32_t>(1u << index);
    }
    if (target == nullptr)
        return false;
    VexraEngine::Transform* ground = GameSceneManager::RaycastDown(mask, target->position);
    playController->SetMoveTarget(ground);
    if (ground == nullptr)
    {
        // With no ground under the target there is nothing to walk to, so the field logic handles
        // the position and no path is searched.
        fieldLogic->FallbackAt(target->position);
        return false;
    }
    playController->SetStopFlag(false);
    // The controller's own search: no diagonal steps, smoothed, reserved cells allowed, stopping
    // next to the target.
    const int32_t length = GameSceneManager::GetInstance()->FindPath(playController->GetPathBuffer(), leader->cell, target->cell,
                                                                     false, true, nullptr, kPathLimit, true, 1);
    // The path itself was written into the controller's own buffer; this tells it how much of that
    // buffer is valid, and must come before StartMovement.
    playController->SetPathLength(length);
    if (length <= 0)
    {
        playController->OnPathFailed();
        return false;
    }
    playController->StartMovement();
    playController->UpdateAutoDisplay(true);
    return true;
}

void UserOptions::StopAuto()
{
    // The routine can still be running when the record says off, so both are checked before
    // deciding there is nothing to stop.
    if (!IsAutoActive() && !GameUi::IsAutoRoutineRunning())
        return;
    if (playController != nullptr)
    {
        playController->SetStopFlag(true);
        playController->ClearGuideLine();
        playController->ClearTargets();
    }
    ShowGuide(false);
    if (data != nullptr)
        data->autoActive = false;
    if (playController != nullptr)
        playController->UpdateAutoDisplay(false);
    GameUi::SetAutoIndicator(false);
    GameUi::SetAutoRoutine(false);
}

void UserOptions::ShowGuide(bool visible)
{
    if (UserProfile::get_Instance()->GetModeCode() == kLockedModeCode)
        return;
    bool added = false;
    // The marker is looked up once and kept. It is hidden right after its follower is added, and
    // stays so until the end of this method applies visible.
    if (guide == nullptr)
    {
        guide = GameSceneManager::FindGuideMarker(GuideName());
        if (guide == nullptr)
            return;
        added = guide->AddFollower(kGuideHeight, kGuideForward);
        guide->SetActive(false);
    }
    if (!added && !guide->HasFollower())
        return;
    BattleUnit* leader = BattleUnitList::get_Instance()->GetAt(0);
    if (leader == nullptr)
        return;
    guide->SetFollowTarget(fieldLogic != nullptr ? fieldLogic->GetLeaderAnchor() : nullptr);
    // A marker not yet shown is first placed above the leader: with the leader at y = 2 it starts
    // at 2 + 5 = 7. One already visible is not moved, which avoids a jump.
    if (!guide->IsActiveInHierarchy() && fieldLogic != nullptr)
    {
        const Vector3f at = fieldLogic->GetLeaderPosition();
        guide->SetPosition(Vector3f(at.x, at.y + kGuideLift, at.z));
    }
    guide->SetActive(visible);
}

bool UserOptions::UseAutoItem()
{
    // The item is spent here, before the server confirms it, as the auto-play button expects.
    ServerDataList* inventory = ServerDataList::get_Instance();
    // With 3 items, 2 are written back. With 1, left is 0 and the entry is removed instead of
    // being kept at zero.
    const int32_t left = GetAutoItemCount() - 1;
    if (left > 0)
        inventory->SetValue(AutoItemKey(), left);
    else
        inventory->values->Remove(AutoItemKey());
    // One listener that does nothing is created on first use and reused for later requests, so the
    // server's answer triggers no work here.
    if (OptionsState().itemCallback == nullptr)
        OptionsState().itemCallback = RequestListener::FromLambda([](ServerRequest*) {});
    RewardManager::get_Instance()->SendUserAction(cv::New<UserValueRecord>(kAutoItemAction), OptionsState().itemCallback,
                                                  nullptr, 1);
    return GetAutoItemCount() > 0;
}
}  // namespace Game
