/*
 * Builds a unit from its master rows, raises its level from experience, prices it, fills its skill
 * slots and decides whose looks it shows. Create gathers the rows, fills a data record and joins
 * both in a model; GainExperience and LevelProgress later work on that same record through
 * RequiredExperience. SkillIdList gives the ids in slot order and SetSkills turns them into rows.
 * The category, variant and asset lookups need no model: they start from a character id and let a
 * skin override the character's row.
 */
#include "Game/Player/CharacterUnitModel.h"

#include <algorithm>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Common/Conversions.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/StatTexts.h"
#include "Game/Player/CharacterSkinRegistry.h"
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
// A plain function, so that Create can hand its address to DrawCap as the source of random
// numbers.
int32_t DrawRange(int32_t low, int32_t high) { return RandomUtil::Range(low, high); }
}  // namespace

int32_t CharacterUnitModel::RollBandNumber(int32_t input)
{
    if (input >= 1 && input <= 5)
        return input;
    if (input != 100 && input != 101)
        return 1;
    const cv::Str key = RowText(input == 100 ? &MasterTexts::kRarityRoll100 : &MasterTexts::kRarityRoll101);
    RarityRateRecord* rates = Data()->get_RarityRateTable()->Find([&](RarityRateRecord* r) { return r->key == key; });
    if (rates == nullptr)
        return 1;
    auto* weights = cv::New<cv::List<int32_t>>();
    for (int32_t weight : {rates->weight1, rates->weight2, rates->weight3, rates->weight4, rates->weight5})
        weights->Add(weight);
    // The pick is a zero-based index into the five weights and band numbers start at 1, so index 2
    // means band 3. A negative index is a failed draw and falls back to band 1.
    const int32_t index = PickWeightedIndex(weights);
    return index < 0 ? 1 : index + 1;
}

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
    // Checked before the record is made and before a leader's class is written to the profile, so
    // a missing row leaves the profile untouched.
    if (growth == nullptr || classRow == nullptr || band == nullptr)
        return nullptr;

    auto* unit = cv::New<UserUnitData>();
    unit->ownerReference = owner.IsNull() ? cv::Str(cv::EmptyString()) : owner;
    unit->characterId = characterId;
    unit->offerKind = offerKind;
    unit->state = role;
    unit->level = character->initialLevel;
    unit->band = band->no;
    unit->levelCap = LevelBandTable::DrawCap(band, givenCap, &DrawRange);
    ModelTable* parameters = ModelTable::get_Instance();
    if (unit->level > 1)
    {
        // The product is formed in 64 bits and saturated, so large table values cannot wrap. A
        // start at level 5 with a step of 3 gives 3 * 4 = 12.
        unit->growthBonus = SaturateToInt32(int64_t(growth->bonusStep) * (unit->level - 1));
        // The divisor is a parameter and may be 0, hence the test before dividing. With the
        // default of 10, a start at level 25 gives 2 points.
        const int32_t divisor = parameters->GetInt(RowText(&MasterTexts::kParamLevelShareDivisor), 10);
        unit->skillPoints = divisor == 0 ? 0 : unit->level / divisor;
    }
    unit->condition = parameters->GetInt(CV_LIT(u"unit_condition_initial"), 1000);
    // Creating a leader also changes the player's profile, not just the returned unit.
    if (role == kLeaderRole)
        PlayerProfile::get_Instance()->classId = character->classId;

    auto* model = cv::New<CharacterUnitModel>();
    model->data = unit;
    model->character = character;
    model->classRow = classRow;
    model->growth = growth;
    model->band = band;
    // Comes last because SkillIdList reads the model's data, class and character; called earlier
    // it would find them null and list only zeros.
    model->SetSkills(model->SkillIdList());
    return model;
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
    // Summed in 64 bits and then clamped, so a large gain stops at INT32_MAX and a negative amount
    // stops at 0. This precedes the state test, so a unit in state 1 still collects experience.
    data->experience = static_cast<int32_t>(std::clamp<int64_t>(int64_t(data->experience) + amount, 0, INT32_MAX));
    if (data->state == 1)
        return 0;
    int32_t gained = 0;
    // Experience is cumulative and is not spent, so one gain can cross several levels: with 100
    // needed for level 2 and 250 for level 3, 300 lifts a level 1 unit by two if its cap allows.
    // The row is looked up first because RequiredExperience answers 0 for a missing one, which
    // would let the unit pass.
    while (data->level < data->levelCap)
    {
        // A level the table does not list cannot be reached.
        if (Data()->get_LevelExpTable()->GetByNumber(data->level + 1) == nullptr ||
            data->experience < RequiredExperience(data->level + 1, data->state))
            break;
        ++data->level;
        ++gained;
        if (growth != nullptr)
            data->growthBonus += growth->bonusStep;
        ++data->skillPoints;
    }
    return gained;
}

float CharacterUnitModel::LevelProgress()
{
    if (data == nullptr)
        return 0;
    const int32_t here = RequiredExperience(data->level, data->state);
    const int32_t next = RequiredExperience(data->level + 1, data->state);
    // A missing row for the next level counts as 0, so the span is not positive and the bar shows
    // full. With 100 here, 250 next and 175 experience the result is 0.5.
    const float span = static_cast<float>(next) - static_cast<float>(here);
    if (span <= 0)
        return 1;
    return (static_cast<float>(data->experience) - static_cast<float>(here)) / span;
}

bool CharacterUnitModel::IsComplete() const
{
    // A model fresh from Create does not pass yet: its linked set and extra state are still null.
    return data != nullptr && extraState != nullptr && character != nullptr && growth != nullptr &&
           classRow != nullptr && data->unitKey != 0 && data->characterId != 0 && linkedSet != nullptr;
}

int64_t CharacterUnitModel::GetUnitKey() const { return data != nullptr ? data->unitKey : 0; }

int32_t CharacterUnitModel::GetElementCode(CharacterClassRecord* classRow)
{
    // Shares the bond tracker's family codes, so element codes and family bonus records use the
    // same numbers 1 to 3.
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
    // A price of 1250 at 15 percent off becomes 1062 and then 1000, while 70 stays 70. The
    // negative case has to be handled before the test against 100, which would let it through.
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
        // Missing choices are filled with 0 so that each later id keeps its slot; two chosen
        // skills give a list ending in 0.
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
    // The given list is kept, not copied, while the rows are resolved once here. Later edits to
    // the list do not reach the rows until SetSkills runs again.
    skillIds = ids != nullptr ? ids : cv::New<cv::List<int32_t>>();
    skills = cv::Array<SkillRecord*>::New(kSlotCount);
    SkillTable* table = Data()->get_SkillTable();
    for (int32_t slot = 0; slot < kSlotCount && slot < skillIds->get_Count(); ++slot)
        (*skills)[slot] = (*skillIds)[slot] == 0 ? nullptr : table->Get((*skillIds)[slot]);
}

namespace
{
// The worn skin of the character that the player owns (the worn flag is not looked at); null when none.
CharacterPresetRecord* OwnedWornSkin(CharacterRecord* row)
{
    // The worn skin is found by the character's name key, but ownership is checked by the skin's
    // own id.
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
    // A flagged model takes its skin without the ownership check.
    return flagged ? CharacterSkinRegistry::get_Instance()->FlaggedSkin(row->id) : OwnedWornSkin(row);
}
}  // namespace

int32_t CharacterUnitModel::GetCategoryOf(int32_t characterId, bool flagged)
{
    CharacterRecord* row = Data()->get_CharacterTable()->Get(characterId);
    // An unknown character id gives a null row and therefore no skin, so the result falls through
    // to 0.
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
        // A skin without an asset key does not blank the name; the character's own asset is used
        // instead, as in the unflagged case below.
        return skin != nullptr && !cv::Str::IsNullOrEmpty(skin->assetKey) ? skin->assetKey : row->assetKey;
    }
    const cv::Str skinAsset = CharacterSkinRegistry::get_Instance()->GetSkinAssetName(row->nameKey);
    return cv::Str::IsNullOrEmpty(skinAsset) ? row->assetKey : skinAsset;
}
}  // namespace Game
