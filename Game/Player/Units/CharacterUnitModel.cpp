/*
 * Creates character units and keeps what is derived from their table rows in step. A unit comes
 * from a stored record, from creation arguments or from a custom set of values; the rows are
 * looked up first, and the class record, equipment set and skill slots are then built on them. The
 * unit data record holds the unit's own state, while the leader's class and chosen skills are read
 * from the player profile. The static look-ups at the end choose between a character's own looks
 * and those of a skin.
 */
#include "Game/Player/Units/CharacterUnitModel.h"

#include <algorithm>

#include "Game/Common/Conversions.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/ServerClock.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Units/CharacterSkinRegistry.h"
#include "Game/Player/Units/PlacedObjectManager.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
namespace
{
MasterDataRegistry* UnitTables() { return MasterDataRegistry::get_Instance(); }
// A plain function, so that its address can be handed to DrawCap as the source of random numbers.
int32_t DrawRange(int32_t low, int32_t high) { return RandomUtil::Range(low, high); }

// Raises ArgumentException with "<what> <value>" as its message.
[[noreturn]] void ThrowMissing(const char* what, int64_t value)
{
    char line[96];
    std::snprintf(line, sizeof line, "%s %lld", what, static_cast<long long>(value));
    cv::Throw(cv::NewException(System::ArgumentException::StaticClass(), line));
}

constexpr const char* kNoCharacter = "no character row of id";
constexpr const char* kNoRarity = "no rarity row of id";
constexpr const char* kNoClass = "no class row of id";
constexpr const char* kNoBand = "no band row of number";

cv::List<int32_t>* FourOnes()
{
    auto* levels = cv::New<cv::List<int32_t>>();
    for (int32_t slot = 0; slot < UnitModel::kSlotCount; ++slot)
        levels->Add(1);
    return levels;
}
}  // namespace

// Starts with empty parts rather than nulls. No character is set yet, so BuildSkillSlots has
// nothing to build and IsComplete is false until a factory method fills the unit.
CharacterUnitModel::CharacterUnitModel() : UnitModel(kCharacterKind, 0)
{
    data = cv::New<UserUnitData>();
    extraState = cv::New<UnitExtraState>();
    elementCode = 0;
    linkedSet = cv::New<EquipmentSet>(int64_t(0));
    characterRecord = cv::New<CharacterPlacedObjects>();
    BuildSkillSlots();
    elementCode = 0;
}

int64_t CharacterUnitModel::GetUnitKey() const { return data == nullptr ? 0 : data->unitKey; }

// A unit with key 0 or character id 0 counts as incomplete; a missing band row does not.
bool CharacterUnitModel::IsComplete() const
{
    return data != nullptr && extraState != nullptr && character != nullptr && growth != nullptr &&
           classRow != nullptr && data->unitKey != 0 && data->characterId != 0 && linkedSet != nullptr;
}

// Turns a band request into a band from 1 to 5: those numbers stand for themselves, 100 and 101
// draw by the weights of a rate row, and other inputs give 1, as does a missing rate row.
int32_t CharacterUnitModel::RollBandNumber(int32_t input)
{
    if (input >= 1 && input <= 5)
        return input;
    if (input != 100 && input != 101)
        return 1;
    const cv::Str key = RowText(input == 100 ? &MasterTexts::kRarityRoll100 : &MasterTexts::kRarityRoll101);
    RarityRateRecord* rates =
        UnitTables()->get_RarityRateTable()->Find([&](RarityRateRecord* r) { return r->key == key; });
    if (rates == nullptr)
        return 1;
    auto* weights = cv::New<cv::List<int32_t>>();
    for (int32_t weight : {rates->weight1, rates->weight2, rates->weight3, rates->weight4, rates->weight5})
        weights->Add(weight);
    // The index counts from 0 and bands from 1, so index 2 is band 3. A negative index means no
    // pick and gives band 1.
    const int32_t index = PickWeightedIndex(weights);
    return index < 0 ? 1 : index + 1;
}

// The record becomes the unit's data without a copy, so changes to the unit reach the caller's
// record. A null record or an unknown character raises ArgumentException, while a missing rarity,
// band or class row just leaves that part of the unit null.
CharacterUnitModel* CharacterUnitModel::FromStored(UserUnitData* record, UnitExtraState* extra)
{
    if (record == nullptr)
        cv::Throw(cv::NewException(System::ArgumentException::StaticClass(), "no unit data record"));
    auto* unit = cv::New<CharacterUnitModel>();
    unit->Init(record->unitKey);
    unit->data = record;
    unit->extraState = extra;
    MasterDataRegistry* tables = UnitTables();
    unit->character = tables->get_CharacterTable()->Get(record->characterId);
    if (unit->character == nullptr)
        ThrowMissing(kNoCharacter, record->characterId);
    unit->growth = tables->get_CharacterRarityTable()->Get(unit->character->rarityId);
    unit->band = tables->get_LevelBandTable()->GetByNumber(record->band);
    int32_t classId = unit->character->classId;
    // The leader's class lies in the profile, since it can differ from the character's own. A
    // profile class of 0 is first filled from the character, so that the lookup below has an id to
    // work with.
    if (record->state == kLeaderRole)
    {
        PlayerProfile* profile = PlayerProfile::get_Instance();
        if (profile->classId == 0)
            profile->classId = unit->character->classId;
        classId = profile->classId;
    }
    unit->SetClassRecord(tables->get_CharacterClassTable()->Get(classId));
    unit->linkedSet = cv::New<EquipmentSet>(record->unitKey);
    unit->linkedSet->Refresh(unit->classRow);
    // Null asks for the placed objects of data->characterId, so data has to be set by now.
    unit->SetCharacterRecord(nullptr);
    unit->customData = unit->GetCustomData();
    unit->BuildSkillSlots();
    return unit;
}

// Lets Create do the work, then builds a fresh unit around its parts; the data record is shared
// with Create's unit, not copied. Create reports failure as null, which becomes an exception here.
CharacterUnitModel* CharacterUnitModel::FromArguments(int64_t key, int32_t characterId, int32_t category, int32_t state,
                                                      int32_t bandInput, int32_t capPreset)
{
    CharacterUnitModel* made = Create(key, characterId, category, state, bandInput, capPreset);
    if (made == nullptr)
        cv::Throw(cv::NewException(System::ArgumentException::StaticClass(), "the unit could not be created"));
    auto* unit = cv::New<CharacterUnitModel>();
    unit->Init(key);
    unit->data = made->data;
    unit->extraState = made->extraState;
    unit->character = made->character;
    unit->growth = made->growth;
    unit->classRow = made->classRow;
    unit->elementCode = made->elementCode;
    unit->band = made->band;
    unit->characterRecord = made->characterRecord;
    unit->customData = made->customData;
    unit->linkedSet = cv::New<EquipmentSet>(key);
    unit->linkedSet->Refresh(unit->classRow);
    unit->BuildSkillSlots();
    return unit;
}

// Makes a new unit with its own data record. Missing rows raise exceptions inside the try and the
// catch turns them into null, so callers test the result instead of catching.
CharacterUnitModel* CharacterUnitModel::Create(int64_t key, int32_t characterId, int32_t category, int32_t state,
                                               int32_t bandInput, int32_t capPreset)
{
    auto* unit = cv::New<CharacterUnitModel>();
    try
    {
        MasterDataRegistry* tables = UnitTables();
        CharacterTable* characters = tables->get_CharacterTable();
        if (characterId == 0)
        {
            // Any row but the two rows of the player's own unit at the table's start; a table of
            // two rows or fewer has none to draw (the draw's bounds would be empty or reversed).
            if (characters->Count() <= 2)
                ThrowMissing(kNoCharacter, 0);
            characterId = characters->GetAt(RandomUtil::Range(2, characters->Count()))->id;
        }
        CharacterRecord* row = characters->Get(characterId);
        if (row == nullptr)
            ThrowMissing(kNoCharacter, characterId);
        CharacterRarityRecord* rarity = tables->get_CharacterRarityTable()->Get(row->rarityId);
        if (rarity == nullptr)
            ThrowMissing(kNoRarity, row->rarityId);
        CharacterClassRecord* classRow = tables->get_CharacterClassTable()->Get(row->classId);
        if (classRow == nullptr)
            ThrowMissing(kNoClass, row->classId);
        const int32_t bandNumber = UnitRosterManager::RollBand(bandInput);
        LevelBandRecord* band = tables->get_LevelBandTable()->GetByNumber(bandNumber);
        if (band == nullptr)
            ThrowMissing(kNoBand, bandNumber);
        // The id is made after the row checks, so a failed lookup uses none up. A key other than 0
        // is kept as given.
        if (key == 0)
            key = GameIds::NewId(kCharacterKind);

        unit->growth = rarity;
        unit->character = row;
        unit->SetClassRecord(classRow);
        unit->band = band;
        unit->characterRecord = CharacterPlacedObjects::ForCharacter(characterId);

        auto* record = cv::New<UserUnitData>();
        record->unitKey = key;
        record->characterId = characterId;
        record->state = state;
        record->category = category;
        record->level = row->initialLevel;
        record->statA = record->statB = 0;
        record->xp = 0;
        record->band = band->no;
        record->levelCap = LevelBandTable::DrawCap(band, capPreset, &DrawRange);
        record->allocated1 = record->allocated2 = record->allocated3 = 0;
        record->growthPoints = record->skillPoints = 0;
        ModelTable* tunables = ModelTable::get_Instance();
        // A unit that starts above level 1 receives growth points for the levels it skipped:
        // bonusStep 3 at level 5 gives 3 * 4 = 12.
        if (record->level >= 2)
        {
            record->growthPoints = SaturateToInt32(int64_t(rarity->bonusStep) * (record->level - 1));
            const int32_t divisor = tunables->GetInt(RowText(&MasterTexts::kParamLevelShareDivisor), 10);
            // Whole division: level 25 with the default divisor 10 gives 2. A divisor of 0 gives
            // no points instead of dividing by zero.
            record->skillPoints = divisor == 0 ? 0 : record->level / divisor;
        }
        record->skillLevels = FourOnes();
        record->condition = tunables->GetInt(CV_LIT(u"unit_condition_initial"), 1000);
        record->property18 = 0;
        record->createdAt = ServerClock::Now();
        record->customFlag = 0;
        record->customText = cv::EmptyString();
        record->flagList = cv::New<cv::List<int32_t>>();
        unit->data = record;
        unit->EnsureFlagList();

        unit->BuildSkillSlots();
        unit->extraState = cv::New<UnitExtraState>();
        unit->linkedSet = cv::New<EquipmentSet>(key);
        // The stats are computed last, when the data, rows, skill slots and equipment set are in
        // place.
        record->statA = unit->ComputeStatA();
        record->statB = unit->ComputeStatB();
        return unit;
    }
    catch (System::Exception*)
    {
        return nullptr;
    }
}

// Unlike Create, this takes class, skills and levels from the caller, makes no random draw of its
// own and refuses a character id of 0. Failures end as null here too. A missing rarity row is let
// through, which leaves growth null and the unit incomplete.
CharacterUnitModel* CharacterUnitModel::CreateCustom(int64_t key, int32_t characterId, int32_t band, int32_t classId,
                                                     int32_t state, int32_t level, cv::List<int32_t>* skillLevels,
                                                     cv::List<int32_t>* skillIds, StatBlock* extraBonuses)
{
    if (characterId == 0)
        return nullptr;
    auto* unit = cv::New<CharacterUnitModel>();
    try
    {
        MasterDataRegistry* tables = UnitTables();
        CharacterRecord* row = tables->get_CharacterTable()->Get(characterId);
        if (row == nullptr)
            ThrowMissing(kNoCharacter, characterId);
        CharacterClassRecord* classRow = tables->get_CharacterClassTable()->Get(classId);
        if (classRow == nullptr)
            cv::Throw(cv::NewException(System::ArgumentException::StaticClass(), "no class row"));
        LevelBandRecord* bandRow = tables->get_LevelBandTable()->GetByNumber(band);
        if (bandRow == nullptr)
            ThrowMissing(kNoBand, band);
        if (skillLevels != nullptr && skillLevels->get_Count() > kSlotCount)
            cv::Throw(cv::NewException(System::ArgumentException::StaticClass(), "more than four skill levels"));

        auto* record = cv::New<UserUnitData>();
        record->unitKey = key;
        record->characterId = characterId;
        record->state = state;
        record->category = 0;
        record->level = level;
        record->xp = 0;
        record->band = band;
        record->statA = record->statB = 0;
        record->property18 = 0;
        record->createdAt = ServerClock::Now();
        record->customText = cv::EmptyString();
        // Copied, so that later changes to the unit's levels leave the caller's list alone. A
        // short list stays short.
        auto* levels = cv::New<cv::List<int32_t>>();
        if (skillLevels != nullptr)
            for (int32_t value : *skillLevels)
                levels->Add(value);
        record->skillLevels = levels;
        unit->data = record;
        unit->character = row;
        unit->band = bandRow;
        unit->SetClassRecord(classRow);
        unit->growth = tables->get_CharacterRarityTable()->Get(row->rarityId);
        unit->extraState = cv::New<UnitExtraState>();
        unit->linkedSet = cv::New<EquipmentSet>(key, PlayerStateManager::get_Instance()->GetUnitItems(key));
        // SetSkills rather than BuildSkillSlots, so that the caller's ids are used instead of
        // those of the class and character.
        unit->SetSkills(skillIds);
        unit->RefreshEffects();
        // Summed in ahead of the two stat computations; the extra bonuses are not kept apart from
        // the total.
        unit->bonuses = StatBlock::Sum(unit->bonuses, extraBonuses);
        record->statA = unit->ComputeStatA();
        record->statB = unit->ComputeStatB();
        return unit;
    }
    catch (System::Exception*)
    {
        return nullptr;
    }
}

// Lists skill ids by slot: the class skill first, then three from the profile for the leader or
// from the character row for other units. Position decides the slot, so an empty one is written as
// 0, not left out.
cv::List<int32_t>* CharacterUnitModel::SkillIdList()
{
    auto* ids = cv::New<cv::List<int32_t>>();
    ids->Add(classRow == nullptr ? 0 : classRow->skillId);
    if (IsLeader())
    {
        cv::List<int32_t>* chosen = PlayerProfile::get_Instance()->leaderSkillIds;
        // A short or missing list counts as zeros: class skill 11 and chosen {0, 25} give {11, 0,
        // 25, 0}.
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

// Has to be called again after the class, the character or the leader's chosen skills change,
// because the slots hold rows looked up at the time of the call.
void CharacterUnitModel::BuildSkillSlots()
{
    if (character != nullptr)
        SetSkills(SkillIdList());
}

// Replaces the id list and the rows together. The input is copied and must fit kSlotCount places;
// null counts as an empty list. The result is the number of ids, zeros included: {11, 0, 25, 0}
// gives 4 although two skills are looked up.
int32_t CharacterUnitModel::SetSkills(cv::List<int32_t>* ids)
{
    skillIds = cv::New<cv::List<int32_t>>();
    if (ids != nullptr)
        for (int32_t id : *ids)
            skillIds->Add(id);
    skills = cv::Array<SkillRecord*>::New(kSlotCount);
    SkillTable* table = UnitTables()->get_SkillTable();
    for (int32_t slot = 0; slot < skillIds->get_Count(); ++slot)
    {
        const int32_t id = (*skillIds)[slot];
        if (id != 0)
            (*skills)[slot] = table->Get(id);
    }
    return skillIds->get_Count();
}

// Makes sure that entries 0 and 1 exist. Present values stay and a longer list is not cut: {7}
// becomes {7, 0}.
void CharacterUnitModel::EnsureFlagList()
{
    if (data == nullptr)
        return;
    cv::List<int32_t>* flags = data->FlagList();
    while (flags->get_Count() < 2)
        flags->Add(0);
}

void CharacterUnitModel::SetCharacterRecord(CharacterPlacedObjects* record)
{
    if (record != nullptr)
        characterRecord = record;
    else if (data == nullptr || data->characterId == 0)
        characterRecord = cv::New<CharacterPlacedObjects>();
    else
        characterRecord = CharacterPlacedObjects::ForCharacter(data->characterId);
}

// Parses customText once and then returns the held object, so a later change of the text is not
// seen while that object is held. Flag and text are tested first, so clearing either hides the
// object. Text that fails to parse is tried and logged again on the next call.
System::Object* CharacterUnitModel::GetCustomData()
{
    if (data == nullptr || data->customFlag != 1 || cv::Str::IsNullOrEmpty(data->customText))
        return nullptr;
    if (customData != nullptr)
        return customData;
    try
    {
        customData = JsonUtil::DeserializeAs(data->customText, cv::corlib::Object());
    }
    catch (System::Exception*)
    {
        // Stored text the reader refuses: the unit keeps no custom data rather than failing.
        GameLog::Error(cv::Concat({CV_LIT(u"unit "), cv::DecimalText(data->unitKey), CV_LIT(u": custom data is not JSON")}));
        customData = nullptr;
    }
    return customData;
}

// Meant for the leader's unit: it clears the skills chosen in the profile whichever unit it is
// called on. The skill levels go back to 1 because they belonged to the old skills.
void CharacterUnitModel::ChangeClass(CharacterClassRecord* row)
{
    SetClassRecord(row);
    if (linkedSet != nullptr)
        linkedSet->Refresh(row);
    PlayerProfile* profile = PlayerProfile::get_Instance();
    if (profile->leaderSkillIds == nullptr)
        profile->leaderSkillIds = cv::New<cv::List<int32_t>>();
    while (profile->leaderSkillIds->get_Count() < 3)
        profile->leaderSkillIds->Add(0);
    for (int32_t i = 0; i < 3; ++i)
        (*profile->leaderSkillIds)[i] = 0;
    if (data != nullptr)
        data->skillLevels = FourOnes();
    // Comes last, because SkillIdList reads the class row and the profile list changed above.
    BuildSkillSlots();
}

// Use this instead of assigning classRow alone, so that elementCode stays matched to the class.
void CharacterUnitModel::SetClassRecord(CharacterClassRecord* row)
{
    classRow = row;
    elementCode = GetElementCode(row);
}

int32_t CharacterUnitModel::GetElementCode(CharacterClassRecord* row)
{
    return row == nullptr ? 0 : CharacterBondManager::ElementCode(row->familyKey);
}

// Goes by the class in the character's row; a leader's class in the profile is not considered.
int32_t CharacterUnitModel::GetElementCodeOfCharacter(CharacterRecord* row)
{
    return row == nullptr ? 0 : GetElementCode(UnitTables()->get_CharacterClassTable()->Get(row->classId));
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

// The skin's category wins over the row's, and an id without a row gives 0.
int32_t CharacterUnitModel::GetCategoryOf(int32_t characterId, bool flagged)
{
    CharacterRecord* row = UnitTables()->get_CharacterTable()->Get(characterId);
    CharacterPresetRecord* skin = SkinOf(row, flagged);
    return skin != nullptr ? skin->category : row != nullptr ? row->category : 0;
}

int32_t CharacterUnitModel::GetVariantOf(int32_t characterId, bool flagged)
{
    CharacterRecord* row = UnitTables()->get_CharacterTable()->Get(characterId);
    CharacterPresetRecord* skin = SkinOf(row, flagged);
    return skin != nullptr ? skin->variant : row != nullptr ? row->variant : 0;
}

// Does not go through SkinOf: the unflagged name needs the owned entry to be marked worn, so a
// character can show a skin's category together with its own asset name. An empty skin name also
// falls back to the row's assetKey.
cv::Str CharacterUnitModel::GetAssetNameOf(int32_t characterId, bool flagged)
{
    CharacterRecord* row = UnitTables()->get_CharacterTable()->Get(characterId);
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
