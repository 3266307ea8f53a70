#include "Game/Player/CharacterUnitModel.h"

#include <algorithm>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Common/Conversions.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/UidGenerator.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/StatTexts.h"
#include "Game/Player/CharacterSkinRegistry.h"
#include "Game/Player/PlacedObjectManager.h"
#include "Game/Player/PlayerProfile.h"
#include "Game/Player/UnitRosterManager.h"
#include "Game/Player/UserValueRecord.h"
#include "Game/Server/CharacterBondTracker.h"
#include "Game/Server/ModelTable.h"
#include "Game/Server/StatFormula.h"
#include "Game/UI/MessageBoxManager.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
namespace
{
MasterDataRegistry* Data() { return MasterDataRegistry::get_Instance(); }
int32_t DrawRange(int32_t low, int32_t high) { return RandomUtil::Range(low, high); }
}  // namespace

int32_t CharacterUnitModel::RollBandNumber(int32_t input) { return UnitRosterManager::RollBand(input); }

CharacterUnitModel* CharacterUnitModel::Create(cv::Str owner, int32_t characterId, int32_t offerKind, int32_t role,
                                               int32_t bandInput, int32_t givenCap)
{
    MasterDataRegistry* data = Data();
    CharacterTable* characters = data->get_CharacterTable();
    if (characterId == 0)
    {
        // Any row but the two leader rows at the table's start.
        if (characters->Count() <= 2)
            return nullptr;
        characterId = characters->GetAt(RandomUtil::Range(2, characters->Count()))->id;
    }
    CharacterRecord* character = characters->Get(characterId);
    if (character == nullptr)
        return nullptr;
    CharacterRarityRecord* growth = data->get_CharacterRarityTable()->Get(character->rarityId);
    CharacterClassRecord* classRow = data->get_CharacterClassTable()->Get(character->classId);
    LevelBandRecord* band = data->get_LevelBandTable()->GetByNumber(RollBandNumber(bandInput));
    if (growth == nullptr || classRow == nullptr || band == nullptr)
        return nullptr;

    auto* unit = cv::New<UserUnitData>();
    unit->ownerReference = owner.IsNull() ? cv::Str(cv::EmptyString()) : owner;
    unit->characterId = characterId;
    unit->offerKind = offerKind;
    unit->role = role;
    unit->level = character->initialLevel;
    unit->bandNumber = band->no;
    unit->levelCap = LevelBandTable::DrawCap(band, givenCap, &DrawRange);
    ModelTable* parameters = ModelTable::get_Instance();
    if (unit->level > 1)
    {
        unit->growthBonus = SaturateToInt32(int64_t(growth->bonusStep) * (unit->level - 1));
        const int32_t divisor = parameters->GetInt(RowText(&MasterTexts::kParamLevelShareDivisor), 10);
        unit->levelUpCount = divisor == 0 ? 0 : unit->level / divisor;
    }
    unit->condition = parameters->GetInt(CV_LIT(u"unit_condition_initial"), 1000);
    if (role == kLeaderRole)
        PlayerProfile::get_Instance()->classId = character->classId;

    auto* model = cv::New<CharacterUnitModel>();
    model->data = unit;
    model->character = character;
    model->classRow = classRow;
    model->growth = growth;
    model->band = band;
    model->SetSkills(model->SkillIdList());
    return model;
}

CharacterUnitModel* CharacterUnitModel::FromStored(UserUnitData* record, UnitExtraState* extra)
{
    if (record == nullptr)
        cv::ThrowNullReference();
    MasterDataRegistry* rows = Data();
    auto* unit = cv::New<CharacterUnitModel>();
    unit->data = record;
    unit->extraState = extra != nullptr ? extra : cv::New<UnitExtraState>();
    unit->linkedSet = cv::New<EquipmentSet>(record->unitKey);
    unit->character = rows->get_CharacterTable()->Get(record->characterId);
    if (unit->character == nullptr)
        return unit;
    unit->classRow = rows->get_CharacterClassTable()->Get(unit->character->classId);
    unit->growth = rows->get_CharacterRarityTable()->Get(unit->character->rarityId);
    unit->band = rows->get_LevelBandTable()->GetByNumber(record->bandNumber);
    unit->SetSkills(unit->SkillIdList());
    return unit;
}

void CharacterUnitModel::SetCharacterRecord(CharacterPlacedObjects* record)
{
    if (record == nullptr)
    {
        record = cv::New<CharacterPlacedObjects>();
        record->characterId = data != nullptr ? data->characterId : 0;
    }
    characterRecord = record;
}

void CharacterUnitModel::ApplyServerUpdate(UserUnitData* update)
{
    if (update == nullptr || data == nullptr)
        return;
    data->role = update->role;
    data->experience = update->experience;
    data->level = update->level;
    data->levelUpCount = update->levelUpCount;
    data->growthBonus = update->growthBonus;
    RefillStats();
}

CharacterUnitModel* CharacterUnitModel::Create(int64_t key, int32_t characterId, int32_t category, int32_t state,
                                               int32_t bandInput, int32_t capPreset)
{
    CharacterUnitModel* unit = Create(cv::EmptyString(), characterId, category, state, bandInput, capPreset);
    if (unit == nullptr)
        return nullptr;
    unit->data->unitKey = key != 0 ? key : UidGenerator::NewUid(1);
    unit->data->ownerReference = cv::DecimalText(unit->data->unitKey);
    unit->linkedSet = cv::New<EquipmentSet>(unit->data->unitKey);
    unit->extraState = cv::New<UnitExtraState>();
    return unit;
}

int32_t CharacterUnitModel::RequiredExperience(int32_t level, int32_t role)
{
    LevelExpRecord* row = Data()->get_LevelExpTable()->GetByNumber(level);
    return row == nullptr ? 0 : role <= 0 ? row->expA : row->expB;
}

int32_t CharacterUnitModel::GainExperience(int32_t amount)
{
    if (data == nullptr)
        return 0;
    data->experience = static_cast<int32_t>(std::clamp<int64_t>(int64_t(data->experience) + amount, 0, INT32_MAX));
    if (data->role == 1)
        return 0;
    int32_t gained = 0;
    while (data->level < data->levelCap)
    {
        // A level the table does not list cannot be reached.
        if (Data()->get_LevelExpTable()->GetByNumber(data->level + 1) == nullptr ||
            data->experience < RequiredExperience(data->level + 1, data->role))
            break;
        ++data->level;
        ++gained;
        if (growth != nullptr)
            data->growthBonus += growth->bonusStep;
        ++data->levelUpCount;
    }
    return gained;
}

float CharacterUnitModel::LevelProgress()
{
    if (data == nullptr)
        return 0;
    const int32_t here = RequiredExperience(data->level, data->role);
    const int32_t next = RequiredExperience(data->level + 1, data->role);
    const float span = static_cast<float>(next) - static_cast<float>(here);
    if (span <= 0)
        return 1;
    return (static_cast<float>(data->experience) - static_cast<float>(here)) / span;
}

cv::Str CharacterUnitModel::AttributePercentKind() { return RowText(&StatTexts::kStat21); }

int32_t CharacterUnitModel::GetAttribute(int32_t index)
{
    if (data == nullptr || character == nullptr || growth == nullptr || index < 0 || index > 2)
        return 0;
    const int32_t base[] = {character->baseValueA, character->baseValueB, character->baseValueC};
    const int32_t perLevel[] = {growth->growthA, growth->growthB, growth->growthC};
    const int32_t extra[] = {data->extraA, data->extraB, data->extraC};
    int64_t sum = int64_t(base[index]) + extra[index];
    if (!IsLeader() && band != nullptr)
        sum += band->attributeBonus;
    if (data->level > 1)
        sum += int64_t(perLevel[index]) * (data->level - 1);
    CharacterBondTracker* bonds = CharacterBondTracker::get_Instance();
    const cv::Str kind = AttributePercentKind();
    float percent = bonds->OwnBonus(data->characterId)->GetByName(kind) + bonds->GlobalBonus()->GetByName(kind);
    if (StatBlock* family = bonds->FamilyBonus(CharacterBondTracker::FamilyCode(classRow == nullptr ? cv::Str() : classRow->familyKey)))
        percent += family->GetByName(kind);
    const float value = static_cast<float>(sum) * (1.0f + percent / 100.0f);
    return ClampToInt32(value);
}

namespace
{
// (stat + the own and side records' bonus element) * (1 + their percentage element / 100).
int32_t WithClassBonus(CharacterUnitModel* unit, int32_t stat, int32_t element)
{
    StatBlock* own = unit->GetBonuses();
    StatBlock* side = BattleUnitList::get_Instance()->GetSideBonus(unit);
    const float bonus = own->GetAt(element) + side->GetAt(element);
    const float percent = own->GetAt(element + 1) + side->GetAt(element + 1);
    return ClampToInt32((static_cast<float>(stat) + bonus) * (1.0f + percent / 100.0f));
}
}  // namespace

int32_t CharacterUnitModel::ComputeStatA()
{
    if (data == nullptr || classRow == nullptr || character == nullptr || growth == nullptr)
        return 0;
    return WithClassBonus(this, StatFormula::GrowStat(classRow->baseStatA, data->level, GetAttribute(0)), 17);
}

int32_t CharacterUnitModel::ComputeStatB()
{
    if (data == nullptr || classRow == nullptr || character == nullptr || growth == nullptr)
        return 0;
    return WithClassBonus(this, StatFormula::GrowStatB(classRow->baseStatB, data->level, GetAttribute(2)), 19);
}

StatBlock* CharacterUnitModel::GetBonuses()
{
    if (bonuses == nullptr)
        bonuses = cv::New<StatBlock>();
    return bonuses;
}

void CharacterUnitModel::TriggerPassives(SkillRecord* skill, int32_t level)
{
    if (recomputing && skill != nullptr && skill->triggerKind == RowText(&MasterTexts::kTriggerPassive))
        SkillRegistry::get_Instance()->ApplyPassive(skill, this, level);
}

void CharacterUnitModel::ApplyPartyPassives(CharacterUnitModel* target)
{
    SkillRegistry* registry = SkillRegistry::get_Instance();
    for (int32_t slot = 0; skills != nullptr && slot < kSlotCount; ++slot)
    {
        SkillRecord* skill = (*skills)[slot];
        if (skill != nullptr && skill->triggerKind == RowText(&MasterTexts::kTriggerParty) && IsSlotEnabled(slot))
            registry->ApplyPassiveSecondary(skill, target != nullptr ? target : this, GetSkillLevel(slot));
    }
}

void CharacterUnitModel::RefreshEffects()
{
    GetBonuses()->Clear();
    recomputing = true;
    for (int32_t slot = 0; skills != nullptr && slot < kSlotCount; ++slot)
        if (IsSlotEnabled(slot))
            TriggerPassives((*skills)[slot], GetSkillLevel(slot));
    for (CharacterUnitModel* member : *UnitRosterManager::get_Instance()->GetPartyUnitList())
        if (member != nullptr)
            member->ApplyPartyPassives(this);
    recomputing = false;
    recomputed = true;
}

int32_t CharacterUnitModel::GetElementCode(CharacterClassRecord* classRow)
{
    return classRow == nullptr ? 0 : CharacterBondTracker::FamilyCode(classRow->familyKey);
}

int32_t CharacterUnitModel::GetPrice(CharacterUnitModel* unit, int32_t listIndex)
{
    if (unit == nullptr || unit->character == nullptr)
        return 0;
    const int32_t price = unit->character->price;
    if (unit->data == nullptr || unit->data->offerKind != kHireOffer)
        return price;
    const int32_t d = UnitRosterManager::get_Instance()->HireDiscount(listIndex);
    const int32_t discounted = ClampToInt32((1.0f + static_cast<float>(d) * -0.01f) * static_cast<float>(price));
    // A discount past 100 percent (a server-set list) would make the price negative.
    if (discounted < 0)
        return 0;
    return discounted <= 100 ? discounted : discounted - discounted % 100;
}

cv::List<int32_t>* CharacterUnitModel::SkillIdList()
{
    auto* ids = cv::New<cv::List<int32_t>>();
    ids->Add(classRow == nullptr ? 0 : classRow->skillId);
    if (IsLeader())
    {
        cv::List<int32_t>* chosen = PlayerProfile::get_Instance()->leaderSkillIds;
        for (int32_t i = 0; i < 3; ++i)
            ids->Add(chosen != nullptr && i < chosen->get_Count() ? (*chosen)[i] : 0);
    }
    else if (character != nullptr)
    {
        ids->Add(character->skillIdA);
        ids->Add(character->skillIdB);
        ids->Add(character->skillIdC);
    }
    return ids;
}

void CharacterUnitModel::SetSkills(cv::List<int32_t>* ids)
{
    skillIds = ids != nullptr ? ids : cv::New<cv::List<int32_t>>();
    skills = cv::Array<SkillRecord*>::New(kSlotCount);
    SkillTable* table = Data()->get_SkillTable();
    for (int32_t slot = 0; slot < kSlotCount && slot < skillIds->get_Count(); ++slot)
        (*skills)[slot] = (*skillIds)[slot] == 0 ? nullptr : table->Get((*skillIds)[slot]);
}

bool CharacterUnitModel::IsSlotEnabled(int32_t slot)
{
    if (data == nullptr || skillIds == nullptr || slot < 0 || slot >= skillIds->get_Count() || (*skillIds)[slot] == 0)
        return false;
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    if (IsLeader())
        return data->level >= roster->GetLeaderSlotLevel(slot);
    return data->bandNumber >= roster->GetSlotBand(slot);
}

int32_t CharacterUnitModel::GetSkillLevel(int32_t slot)
{
    if (data == nullptr)
        return 0;
    cv::List<int32_t>* levels = data->SkillLevels();
    return slot >= 0 && slot < levels->get_Count() ? (*levels)[slot] : 0;
}

int32_t CharacterUnitModel::GetSkillCost(int32_t slot)
{
    SkillRecord* skill = skills != nullptr && slot >= 0 && slot < kSlotCount ? (*skills)[slot] : nullptr;
    if (skill == nullptr)
        return 0;
    const int64_t cost = skill->costBase + int64_t(skill->costGrowth) * std::max(0, GetSkillLevel(slot) - 1);
    return SaturateToInt32(cost);
}

int32_t CharacterUnitModel::GetActiveSlot()
{
    for (int32_t slot = 0; skills != nullptr && slot < kSlotCount; ++slot)
        if ((*skills)[slot] != nullptr && (*skills)[slot]->activeFlag > 0)
            return slot;
    return -1;
}

cv::Str CharacterUnitModel::SkillAtCapKey() { return CV_LIT(u"msg_skill_level_max"); }
cv::Str CharacterUnitModel::SkillNeedsLevelUpsKey() { return CV_LIT(u"msg_skill_level_up_short"); }

bool CharacterUnitModel::LevelUpSkill(int32_t slot, RequestDone* callback)
{
    if (!IsSlotEnabled(slot))
        return false;
    const int32_t level = GetSkillLevel(slot);
    const int32_t cap = ModelTable::get_Instance()->GetInt(CV_LIT(u"skill_level_max"), 10);
    SkillLevelCostTable* costs = Data()->get_SkillLevelCostTable();
    switch (costs->CheckRaise(level, cap, data->levelUpCount))
    {
    case SkillLevelCostTable::Raise::AtCap: MessageBoxManager::ShowMessageKey(SkillAtCapKey()); return false;
    case SkillLevelCostTable::Raise::NeedsLevelUps: MessageBoxManager::ShowMessageKey(SkillNeedsLevelUpsKey()); return false;
    case SkillLevelCostTable::Raise::Allowed: break;
    }
    const int32_t cost = costs->FindLevel(level)->currencyCost;
    if (!RewardKinds::Apply(RewardKinds::kCoin, nullptr, cost == INT32_MIN ? INT32_MAX : -cost, false))
        return false;
    RequestParams::Build(
        UserValueRecord::Make(kSkillLevelUpRequest, {data->ownerReference, cv::ToText(cv::BoxValue(slot))}), callback);
    UnitRosterManager::get_Instance()->Refresh();
    return true;
}

namespace
{
// The worn skin of the character that the player owns (the worn flag is not looked at); null when none.
CharacterPresetRecord* OwnedWornSkin(CharacterRecord* row)
{
    CharacterSkinRegistry* skins = CharacterSkinRegistry::get_Instance();
    CharacterPresetRecord* skin = skins->WornSkin(row->nameKey);
    return skin != nullptr && skins->OwnedEntry(skin->id) != nullptr ? skin : nullptr;
}
}  // namespace

namespace
{
// The skin that replaces the character's looks: the second list's for a flagged model, else the
// player's owned and worn one.
CharacterPresetRecord* SkinOf(CharacterRecord* row, bool flagged)
{
    if (row == nullptr)
        return nullptr;
    return flagged ? CharacterSkinRegistry::get_Instance()->FlaggedSkin(row->id) : OwnedWornSkin(row);
}
}  // namespace

int32_t CharacterUnitModel::GetCategoryOf(int32_t characterId, bool flagged)
{
    CharacterRecord* row = Data()->get_CharacterTable()->Get(characterId);
    CharacterPresetRecord* skin = SkinOf(row, flagged);
    return skin != nullptr ? skin->category : row != nullptr ? row->category : 0;
}

int32_t CharacterUnitModel::GetVariantOf(int32_t characterId, bool flagged)
{
    CharacterRecord* row = Data()->get_CharacterTable()->Get(characterId);
    CharacterPresetRecord* skin = SkinOf(row, flagged);
    return skin != nullptr ? skin->variant : row != nullptr ? row->variant : 0;
}

cv::Str CharacterUnitModel::GetAssetNameOf(int32_t characterId, bool flagged)
{
    CharacterRecord* row = Data()->get_CharacterTable()->Get(characterId);
    if (row == nullptr)
        return cv::EmptyString();
    if (flagged)
    {
        CharacterPresetRecord* skin = CharacterSkinRegistry::get_Instance()->FlaggedSkin(characterId);
        return skin != nullptr && !cv::Str::IsNullOrEmpty(skin->assetKey) ? skin->assetKey : row->assetKey;
    }
    const cv::Str skinAsset = CharacterSkinRegistry::get_Instance()->GetSkinAssetName(row->nameKey);
    return cv::Str::IsNullOrEmpty(skinAsset) ? row->assetKey : skinAsset;
}
}  // namespace Game
