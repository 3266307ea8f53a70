// The skills of a character unit: the four slots and when they are usable, skill levels and
// values, the rebuild of the unit's skill effects and the two paid slot actions.
#include "Game/Player/Units/CharacterUnitModel.h"

#include <algorithm>

#include "Game/Player/Links/BattleLink.h"
#include "Game/Common/Conversions.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
// The data->state value for which IsSlotEnabled gates a slot by the unit's level; for other states
// it gates by band.
constexpr int32_t kOwnUnitState = 2;

// A null skill matches no kind, so callers may pass an empty slot's row unchecked.
bool HasKind(SkillRecord* skill, cv::Str kind) { return skill != nullptr && skill->triggerKind == kind; }

// The slot actions' answer: the action record's JSON under the action data key, read with the
// game's JSON library; its B text is the outcome (a), its C text the new skill points (b), each a
// decimal int. An answer that holds no such record, or a value that is no int, is logged and gives
// false.
bool ReadSkillAnswer(ServerRequest* answer, cv::Str action, int32_t& a, int32_t& b)
{
    // A null answer, or a result without a ParamBag, carries through as a null text, so the single
    // test below covers each way the record can be absent.
    auto* bag = answer != nullptr ? cv::As<ParamBag>(answer->get_Result()) : nullptr;
    auto* text = bag != nullptr ? cv::As<System::String>(bag->Get(RewardManager::ActionDataKey())) : nullptr;
    if (cv::Str::IsNullOrEmpty(text))
    {
        GameLog::Error(cv::Format(CV_LIT(u"The {0} answer holds no action record."), action));
        return false;
    }
    UserValueRecord* record = nullptr;
    // A parse exception stops here and becomes a false, so the answer callbacks can still run
    // their own failure path.
    try
    {
        record = JsonUtil::Deserialize<UserValueRecord>(text);
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The {0} answer's action record is not read: {1}"), action,
                                  e->get_Message()));
        return false;
    }
    // The outcome is parsed before the points, and the points only if the outcome parsed. A false
    // return can therefore leave a already written, so callers must not use a or b after it.
    if (record == nullptr || !UserValueRecord::TryParseInt(record->GetB(), a) ||
        !UserValueRecord::TryParseInt(record->GetC(), b))
    {
        GameLog::Error(cv::Format(CV_LIT(u"The {0} answer's outcome or skill points are no ints: {1}"),
                                  action, cv::Str(text)));
        return false;
    }
    return true;
}

// A request error of a slot action: the request layer reports it; the caller's failure callback
// only hears that nothing changed (no listener without one).
RequestListener* SkillSlotFailureListener(cv::Delegate<void()>* onFail)
{
    if (onFail == nullptr)
        return nullptr;
    // The failed request itself is ignored; onFail is captured by pointer and takes no arguments.
    return RequestListener::FromLambda([onFail](ServerRequest*) { onFail->Invoke(); });
}

// After a slot changed: the registry's party and neutral sets afresh, the party's skills again, and
// the unit's battle unit (when it is in a battle) or its own effects rebuilt.
void AfterSlotChange(CharacterUnitModel* unit)
{
    BattleLink::ResetBonusSets();
    // The party sets were just reset, so each member has to add its party skills again, not only
    // the unit whose slot changed.
    for (CharacterUnitModel* member : *UnitRosterManager::get_Instance()->partyUnits)
        if (member != nullptr)
            member->ApplyPartySkills();
    // RefreshEffects is the fallback: it runs only when RefreshBattleUnit returns false for this
    // unit's key.
    if (!BattleLink::RefreshBattleUnit(unit->GetUnitKey()))
        unit->RefreshEffects();
}
}  // namespace

// This text and the one from SelfEffectKind are compared with a skill's triggerKind through
// HasKind; they decide whether a skill goes to the party's sets or to the unit itself.
cv::Str CharacterUnitModel::PartyEffectKind() { return RowText(&MasterTexts::kTriggerParty); }
cv::Str CharacterUnitModel::SelfEffectKind() { return RowText(&MasterTexts::kTriggerPassive); }
cv::Str CharacterUnitModel::SkillMaxLevelMessage() { return CV_LIT(u"msg_skill_level_max"); }
cv::Str CharacterUnitModel::SkillPointsShortMessage() { return CV_LIT(u"msg_skill_level_up_short"); }

bool CharacterUnitModel::IsSlotEnabled(int32_t slot)
{
    // A skill id of 0 marks an empty slot. The range test must precede the indexing, and callers
    // rely on true meaning that data is not null.
    if (data == nullptr || skillIds == nullptr || slot < 0 || slot >= skillIds->get_Count() || (*skillIds)[slot] == 0)
        return false;
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    // The bound is inclusive: with an unlock level of 20, level 19 leaves the slot disabled and
    // level 20 enables it.
    if (data->state == kOwnUnitState)
        return data->level >= roster->GetUnlockLevel(slot);
    return data->band >= roster->GetLevelBandNumber(slot);
}

// Gives 0 when there is no level to read: no data, a negative slot, or a slot past the end of the
// level list.
int32_t CharacterUnitModel::GetSkillLevel(int32_t slot)
{
    if (data == nullptr)
        return 0;
    cv::List<int32_t>* levels = data->SkillLevels();
    return slot >= 0 && slot < levels->get_Count() ? (*levels)[slot] : 0;
}

SkillRecord* CharacterUnitModel::GetSkillRow(int32_t slot)
{
    // Unlike direct indexing of skills, this turns a missing table or a slot outside 0 to
    // kSlotCount - 1 into null.
    return skills != nullptr && slot >= 0 && slot < kSlotCount ? (*skills)[slot] : nullptr;
}

// If two slots hold the same skill id, the lower slot wins; null means no slot holds it.
SkillRecord* CharacterUnitModel::FindSkillRow(int32_t skillId)
{
    for (int32_t slot = 0; skills != nullptr && slot < kSlotCount; ++slot)
        if ((*skills)[slot] != nullptr && (*skills)[slot]->id == skillId)
            return (*skills)[slot];
    return nullptr;
}

// Looks only at activeFlag, not at whether the slot is enabled; -1 means no such skill, so test
// the result before indexing with it.
int32_t CharacterUnitModel::FindFirstActiveSlot()
{
    for (int32_t slot = 0; skills != nullptr && slot < kSlotCount; ++slot)
        if ((*skills)[slot] != nullptr && (*skills)[slot]->activeFlag > 0)
            return slot;
    return -1;
}

int32_t CharacterUnitModel::GetSkillScaledValue(int32_t slot)
{
    // A slot beyond the four is an index error.
    SkillRecord* skill = skills != nullptr ? (*skills)[slot] : nullptr;
    if (skill == nullptr)
        return 0;
    // Levels 0 and 1 both give costBase. With costBase 10 and costGrowth 3, level 4 gives 10 + 3 *
    // 3 = 19. The product is formed in 64 bits, then wrapped to 32.
    return WrapToInt32(skill->costBase + int64_t(skill->costGrowth) * std::max(0, GetSkillLevel(slot) - 1));
}

int32_t CharacterUnitModel::GetSkillValueAt(SkillRecord* skill, int32_t level)
{
    if (skill == nullptr)
        return 0;
    // The level is not clamped here, unlike in GetSkillScaledValue: with costBase 10 and
    // costGrowth 3, level 0 gives 10 - 3 = 7.
    return WrapToInt32(skill->costBase + int64_t(skill->costGrowth) * (int64_t(level) - 1));
}

float CharacterUnitModel::GetSkillEffect(int32_t slot, int32_t formula, int32_t level)
{
    SkillRecord* skill = skills != nullptr ? (*skills)[slot] : nullptr;
    if (!IsComplete() || skill == nullptr)
        return 0;
    // Any formula other than 1 is passed on as 2.
    return BattleLink::EffectValue(this, skill, level, formula == 1 ? 1 : 2);
}

float CharacterUnitModel::GetSkillEffectAtSlotLevel(int32_t slot, int32_t formula)
{
    return GetSkillEffect(slot, formula, GetSkillLevel(slot));
}

int32_t CharacterUnitModel::GetSkillEffectValue(int32_t slot, int32_t formula)
{
    // The fraction is dropped, not rounded: an effect of 12.9 gives 12.
    return TruncToInt32(GetSkillEffectAtSlotLevel(slot, formula));
}

int32_t CharacterUnitModel::GetSkillEffectValueAt(int32_t slot, int32_t formula, int32_t level)
{
    return TruncToInt32(GetSkillEffect(slot, formula, level));
}

int32_t CharacterUnitModel::GetSkillCategory(int32_t slot)
{
    SkillRecord* skill = GetSkillRow(slot);
    return skill == nullptr ? 0 : BattleLink::KindByName(skill);
}

void CharacterUnitModel::ApplySelfSkill(SkillRecord* skill, int32_t level)
{
    // Once RefreshEffects has finished, recomputed is true and this does nothing, which keeps a
    // skill from being added again on top of the rebuilt bonuses.
    if (!recomputed && HasKind(skill, SelfEffectKind()))
        BattleLink::ApplySelfSkill(skill, this, level);
}

void CharacterUnitModel::ApplySlotSkill(int32_t slot)
{
    SkillRecord* skill = GetSkillRow(slot);
    // Skills with a positive activeFlag, the ones FindFirstActiveSlot looks for, are left out;
    // ApplySelfSkill then filters by kind and by recomputed.
    if (skill != nullptr && skill->activeFlag <= 0 && IsSlotEnabled(slot))
        ApplySelfSkill(skill, GetSkillLevel(slot));
}

void CharacterUnitModel::ApplyPartySkills()
{
    // Fetched once, as the text is the same for each slot of the loop.
    const cv::Str party = PartyEffectKind();
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
    {
        SkillRecord* skill = GetSkillRow(slot);
        if (skill != nullptr && IsSlotEnabled(slot) && HasKind(skill, party))
            BattleLink::ApplyPartySkill(skill, this, GetSkillLevel(slot));
    }
}

void CharacterUnitModel::RefreshEffects()
{
    // Installs a new, zeroed bonus block, so what follows adds up from nothing. recomputed must be
    // cleared before the option loop, since ApplySelfSkill skips its work while it is true.
    ResetBonuses();
    recomputed = false;
    recomputing = true;
    // The skills of the worn pieces' options, entry by entry.
    if (linkedSet != nullptr)
        for (DataEntry* entry : *linkedSet->Slots())
        {
            cv::List<EquipmentSkillOption*>* options = entry != nullptr ? entry->get_Options() : nullptr;
            if (options == nullptr)
                continue;
            // Options carry their own skill and level, independent of the unit's slots; those
            // whose skill is not of the self kind are dropped inside ApplySelfSkill.
            for (EquipmentSkillOption* option : *options)
                if (option != nullptr && option->IsValid())
                    ApplySelfSkill(option->skill, option->skillLevel);
        }
    const cv::Str self = SelfEffectKind();
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
    {
        SkillRecord* skill = GetSkillRow(slot);
        if (skill != nullptr && IsSlotEnabled(slot) && HasKind(skill, self))
            BattleLink::ApplySelfSkill(skill, this, GetSkillLevel(slot));
    }
    // The shared sets are renewed before the members add to them; otherwise each rebuild would
    // stack the party skills on the previous ones.
    BattleLink::ResetBonusSets();
    for (CharacterUnitModel* member : *UnitRosterManager::get_Instance()->partyUnits)
        if (member != nullptr)
            member->ApplyPartySkills();
    recomputing = false;
    recomputed = true;
}

// True means the request was sent, not that the skill rose: level and points change in
// HandleLevelUpAnswer. False means nothing was sent, and neither callback is called.
bool CharacterUnitModel::LevelUpSkill(int32_t slot, cv::Delegate<void()>* onDone, cv::Delegate<void()>* onFail)
{
    if (!IsSlotEnabled(slot))
        return false;
    const int32_t level = GetSkillLevel(slot);
    // With a cap of 10, level 9 may still rise and level 10 may not.
    if (level >= ModelTable::get_Instance()->GetInt(CV_LIT(u"skill_level_max"), 10))
    {
        ShowMessageBoxKey(SkillMaxLevelMessage());
        return false;
    }
    // The row is found by the current level, so raising 4 to 5 is priced by row 4.
    SkillLevelCostRecord* cost = MasterDataRegistry::get_Instance()->get_SkillLevelCostTable()->FindLevel(level);
    if (cost == nullptr)
    {
        // The table ends below the cap: the skill cannot rise further.
        GameLog::Error(cv::Format(CV_LIT(u"No skill level cost row has level {0}; the skill is not raised."), level));
        ShowMessageBoxKey(SkillMaxLevelMessage());
        return false;
    }
    if (data->skillPoints < cost->requiredLevelUps)
    {
        ShowMessageBoxKey(SkillPointsShortMessage());
        return false;
    }
    const int32_t price = SkillLevelUpPrice(cost);
    // The price is passed negated, as a change to the balance: a price of 50 becomes -50.
    if (!RewardManager::get_Instance()->CanApply(1, cv::EmptyString(), -price, 1))
        return false;
    auto* record = UserValueRecord::Make(kSkillLevelUpRequest, {cv::DecimalText(GetUnitKey()), cv::DecimalText(slot)});
    auto* answer = RequestListener::FromLambda([this, slot, onDone, onFail](ServerRequest* result) {
        int32_t a = 0, b = 0;
        // An answer without its result is a failed one.
        if (!ReadSkillAnswer(result, CV_LIT(u"skill level up"), a, b))
            a = 0;
        // An unreadable points text can leave a at 1, so it was zeroed above; otherwise the level
        // would rise and the points would be set from an unparsed b.
        HandleLevelUpAnswer(slot, a, b, onDone, onFail);
    });
    RewardManager::get_Instance()->SendUserAction(record, answer, SkillSlotFailureListener(onFail), 1);
    UnitRosterManager::get_Instance()->SaveUnits();
    return true;
}

void CharacterUnitModel::HandleLevelUpAnswer(int32_t slot, int32_t result, int32_t skillPoints,
                                             cv::Delegate<void()>* onDone, cv::Delegate<void()>* onFail)
{
    // Only an outcome of exactly 1 counts as success; level and points stay untouched otherwise.
    if (result != 1)
    {
        ShowMessageBoxKey(CV_LIT(u"msg_skill_level_up_failed"));
        if (onFail != nullptr)
            onFail->Invoke();
        return;
    }
    cv::List<int32_t>* levels = data->SkillLevels();
    if (slot >= 0 && slot < levels->get_Count())
        (*levels)[slot] = (*levels)[slot] + 1;
    // The answer carries the new total, not a difference, so it replaces the old value. onDone
    // then sees the new level and points, but runs before the effects are rebuilt.
    data->skillPoints = skillPoints;
    if (onDone != nullptr)
        onDone->Invoke();
    ShowMessageBoxKey(CV_LIT(u"msg_skill_level_up_done"));
    AfterSlotChange(this);
}

int32_t CharacterUnitModel::SkillLevelUpPrice(SkillLevelCostRecord* row)
{
    if (row == nullptr)
        return 0;
    // INT32_MIN has no positive counterpart in 32 bits, so it becomes INT32_MAX and LevelUpSkill
    // can negate the price without overflow.
    return row->currencyCost == INT32_MIN ? INT32_MAX : row->currencyCost;
}

int32_t CharacterUnitModel::SkillSlotResetPrice()
{
    return ModelTable::get_Instance()->GetInt(CV_LIT(u"skill_slot_reset_cost"), 100);
}

bool CharacterUnitModel::ResetSkillSlot(int32_t slot, cv::Delegate<void(int32_t)>* onDone, cv::Delegate<void()>* onFail)
{
    if (!IsSlotEnabled(slot))
        return false;
    const int32_t price = SkillSlotResetPrice();
    // SkillSlotResetPrice returns the stored value as it is, so the INT32_MIN case is handled here
    // before negating.
    if (!RewardManager::get_Instance()->CanApply(2, cv::EmptyString(), price == INT32_MIN ? INT32_MAX : -price, 1))
        return false;
    auto* record = UserValueRecord::Make(kSkillSlotResetRequest, {cv::DecimalText(GetUnitKey()), cv::DecimalText(slot)});
    auto* answer = RequestListener::FromLambda([this, slot, onDone](ServerRequest* result) {
        int32_t a = 0, b = 0;
        if (ReadSkillAnswer(result, CV_LIT(u"slot reset"), a, b))
        {
            HandleResetAnswer(slot, a, b, onDone);
            return;
        }
        // The server has reset the slot; without the new skill points the unit keeps its own.
        GameLog::Error(CV_LIT(u"The slot reset answer lacks its values; the unit keeps its skill points."));
        // Passes the current points back in, so the slot still drops to level 1 and onDone
        // receives 0.
        HandleResetAnswer(slot, 0, data->skillPoints, onDone);
    });
    RewardManager::get_Instance()->SendUserAction(record, answer, SkillSlotFailureListener(onFail), 1);
    UnitRosterManager::get_Instance()->SaveUnits();
    return true;
}

void CharacterUnitModel::HandleResetAnswer(int32_t slot, int32_t a, int32_t b, cv::Delegate<void(int32_t)>* onDone)
{
    cv::List<int32_t>* levels = data->SkillLevels();
    // A reset slot returns to level 1, not 0.
    if (slot >= 0 && slot < levels->get_Count())
        (*levels)[slot] = 1;
    data->skillPoints = b;
    AfterSlotChange(this);
    // Runs after the rebuild, so the listener sees refreshed effects; the outcome is handed on
    // without being judged here.
    if (onDone != nullptr)
        onDone->Invoke(a);
}

// Changes the data alone: no request is sent and no effects are rebuilt, so bonuses already
// computed keep the old levels until a refresh.
void CharacterUnitModel::SetSkillPointsAndResetLevels(int32_t points)
{
    if (data == nullptr)
        return;
    data->skillPoints = points;
    cv::List<int32_t>* levels = data->SkillLevels();
    for (int32_t i = 0; i < levels->get_Count(); ++i)
        (*levels)[i] = 1;
}
}  // namespace Game
