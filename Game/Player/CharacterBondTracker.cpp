/*
 * Keeps bond points, a count and three further values per character, and turns point gains into
 * bonuses. The constructor reads the thresholds, the cap and the stage maxima once; Load then
 * empties the bonuses and replays the server's entries through the setters. SetPoints finds the
 * thresholds newly crossed and hands each reward to Grant, which adds it to the total or to one
 * bonus record. SetCount can add a stage bonus to the character's own record. Each grant adds to
 * what is already there, so a full replay has to start from Reset.
 */
#include "Game/Player/CharacterBondTracker.h"

#include <algorithm>

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Server/ModelTable.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
namespace
{
// The server parameter that lets a new character's count stage add its bonus.
GAME_ROW_TEXT(kCountBonusParameter, u"bond_count_bonus");

// A key without an entry reads as 0, which callers cannot tell from a stored 0.
int32_t Lookup(cv::Dictionary<int32_t, int32_t>* map, int32_t key)
{
    int32_t value = 0;
    map->TryGetValue(key, value);
    return value;
}

// Adds to the present value, so several grants of one kind stack. The null test lets Grant pass on
// FamilyBonus's result unchecked when the family key matches none of the three.
void Raise(StatBlock* record, cv::Str kind, int32_t amount)
{
    if (record != nullptr)
        record->SetByName(kind, record->GetByName(kind) + static_cast<float>(amount));
}
}  // namespace

CharacterBondTracker::CharacterBondTracker()
    : thresholds(cv::New<cv::List<int32_t>>()),
      stageMaxima(cv::New<cv::List<int32_t>>()),
      points(cv::New<cv::Dictionary<int32_t, int32_t>>()),
      counts(cv::New<cv::Dictionary<int32_t, int32_t>>()),
      valuesA(cv::New<cv::Dictionary<int32_t, int32_t>>()),
      valuesB(cv::New<cv::Dictionary<int32_t, int32_t>>()),
      valuesC(cv::New<cv::Dictionary<int32_t, int32_t>>()),
      ownBonus(cv::New<cv::Dictionary<int32_t, StatBlock*>>()),
      globalBonus(cv::New<StatBlock>()),
      familyBonus(cv::Array<StatBlock*>::New(3))
{
    for (StatBlock*& family : *familyBonus)
        family = cv::New<StatBlock>();
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    // INT32_MAX marks that no cap was found. Without a fifth row the highest points read take its
    // place; without rows the mark stays, and the min in SetPoints then limits nothing.
    cap = INT32_MAX;
    int32_t highest = INT32_MIN;
    for (int32_t level = 1; level <= 5; ++level)
        if (ThresholdRecordB* row = data->get_ThresholdTableB()->GetByNumber(level))
        {
            thresholds->Add(row->points);
            highest = std::max(highest, row->points);
            if (level == 5)
                cap = row->points;
        }
    if (cap == INT32_MAX && thresholds->get_Count() > 0)
        cap = highest;
    for (int32_t stage = 1; stage <= 5; ++stage)
        if (CharacterStageRecord* row = data->get_CharacterStageTable()->GetByNumber(stage))
            stageMaxima->Add(row->countMax);
}

void CharacterBondTracker::Reset()
{
    points->Clear();
    counts->Clear();
    total = 0;
    // Own records are dropped and made anew by OwnBonus, while the global and family records are
    // emptied in place, so pointers to those remain current after a reset.
    ownBonus->Clear();
    globalBonus->Clear();
    for (StatBlock* family : *familyBonus)
        family->Clear();
}

void CharacterBondTracker::Load(cv::List<BondEntry*>* entries)
{
    // Has to come before the entries: with the stored points gone, SetPoints starts each character
    // from 0 and grants its reached levels afresh. Otherwise it would ignore totals lower than the
    // stored ones, and SetCount would take the characters as known.
    Reset();
    if (entries == nullptr)
        return;
    for (BondEntry* entry : *entries)
    {
        if (entry == nullptr)
            continue;
        SetPoints(entry->characterId, entry->points);
        SetCount(entry->characterId, entry->count);
        SetValues(entry->characterId, entry->valueA, entry->valueB, entry->valueC);
    }
}

int32_t CharacterBondTracker::SetPoints(int32_t characterId, int32_t n)
{
    int32_t old = 0;
    const bool known = points->TryGetValue(characterId, old);
    // A stored total is not lowered. An unknown character passes even with n at 0, so it still
    // gets an entry.
    if (known && old >= n)
        return old;
    const int32_t stored = std::min(n, cap);
    points->set_Item(characterId, stored);
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    CharacterProfileRecord* profile =
        data->get_CharacterProfileTable()->Find([characterId](CharacterProfileRecord* r) { return r->characterId == characterId; });
    if (profile == nullptr)
        return 0;
    const cv::Str keys[] = {profile->rewardKey1, profile->rewardKey2, profile->rewardKey3, profile->rewardKey4,
                            profile->rewardKey5};
    const int32_t amounts[] = {profile->rewardAmount1, profile->rewardAmount2, profile->rewardAmount3,
                               profile->rewardAmount4, profile->rewardAmount5};
    for (int32_t i = 0; i < thresholds->get_Count() && i < 5; ++i)
    {
        const int32_t t = (*thresholds)[i];
        // Strictly above old and up to n, so a level already paid is not paid again. With
        // thresholds 100, 300 and 600, going from 100 to 600 grants the second and third rewards.
        if (old < t && t <= n)
            Grant(characterId, keys[i], amounts[i]);
    }
    return stored;
}

void CharacterBondTracker::Grant(int32_t characterId, cv::Str rewardKey, int32_t amount)
{
    CharacterTextRecord* bonus = MasterDataRegistry::get_Instance()->get_CharacterTextTable()->Find(
        [&](CharacterTextRecord* r) { return r->bonusKey == rewardKey; });
    if (bonus == nullptr)
        return;
    // Tested before the scope, so a row of the total kind ignores its scope and family.
    if (bonus->bonusKind == RowText(&MasterTexts::kBondTotal))
    {
        // Wraps like the 32-bit total it is, rather than overflowing.
        total = static_cast<int32_t>(static_cast<uint32_t>(total) + static_cast<uint32_t>(amount));
        return;
    }
    if (bonus->scope == RowText(&MasterTexts::kScopeOwn))
        Raise(OwnBonus(characterId), bonus->bonusKind, amount);
    else if (bonus->scope == RowText(&MasterTexts::kScopeGlobal))
        Raise(globalBonus, bonus->bonusKind, amount);
    else if (bonus->scope == RowText(&MasterTexts::kScopeFamily))
        Raise(FamilyBonus(FamilyCode(bonus->familyKey)), bonus->bonusKind, amount);
}

void CharacterBondTracker::SetCount(int32_t characterId, int32_t c)
{
    // Only the first count after a reset can bring a stage bonus; later counts replace the number
    // and leave the bonus as it was.
    if (counts->ContainsKey(characterId))
    {
        counts->set_Item(characterId, c);
        return;
    }
    counts->set_Item(characterId, c);
    CharacterStageRecord* stage = MasterDataRegistry::get_Instance()->get_CharacterStageTable()->StageOf(c);
    if (stage != nullptr && ModelTable::get_Instance()->GetInt(RowText(&kCountBonusParameter), 0) > 0)
        Raise(OwnBonus(characterId), stage->bonusKind, stage->bonusAmount);
}

void CharacterBondTracker::SetValues(int32_t characterId, int32_t a, int32_t b, int32_t c)
{
    valuesA->set_Item(characterId, a);
    valuesB->set_Item(characterId, b);
    valuesC->set_Item(characterId, c);
}

int32_t CharacterBondTracker::GetPoints(int32_t characterId) { return Lookup(points, characterId); }
int32_t CharacterBondTracker::GetCount(int32_t characterId) { return Lookup(counts, characterId); }

int32_t CharacterBondTracker::LevelIndex(int32_t pointTotal)
{
    // Reaching no threshold and reaching just the first both give 0; reaching three gives 2.
    int32_t reached = 0;
    for (int32_t t : *thresholds)
        if (t <= pointTotal)
            ++reached;
    return std::max(0, reached - 1);
}

StatBlock* CharacterBondTracker::OwnBonus(int32_t characterId)
{
    StatBlock* record = nullptr;
    // Even a mere read creates and keeps an empty record for a character that had none.
    if (!ownBonus->TryGetValue(characterId, record))
    {
        record = cv::New<StatBlock>();
        ownBonus->set_Item(characterId, record);
    }
    return record;
}

StatBlock* CharacterBondTracker::FamilyBonus(int32_t familyCode)
{
    return familyCode >= 1 && familyCode <= 3 ? (*familyBonus)[familyCode - 1] : nullptr;
}

int32_t CharacterBondTracker::FamilyCode(cv::Str familyKey)
{
    if (familyKey.IsNull())
        return 0;
    const System::String* families[] = {&MasterTexts::kFamily1, &MasterTexts::kFamily2, &MasterTexts::kFamily3};
    for (int32_t code = 1; code <= 3; ++code)
        if (familyKey == RowText(families[code - 1]))
            return code;
    return 0;
}
}  // namespace Game
