/*
 * Keeps the stat bonuses that apply to units and gathers the ones meant for a given unit. Common,
 * character, element and class sets are held here, while the party and enemy sets belong to
 * BattleUnitList and are fetched from it at each use. BonusSetsOf decides which sets count for a
 * model, and CollectBonuses, CollectBonusAt and FoldBonuses add up its choice in three forms.
 * Plain lookups answer null for a key with no set; the GetOrAdd methods create and store one.
 */
#include "Game/Battle/BattleRegistry.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Units/EnemyUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
// Compares pointers, so another model object of the same character does not count as a party
// member.
bool InCurrentParty(CharacterUnitModel* unit)
{
    for (CharacterUnitModel* member : *UnitRosterManager::get_Instance()->partyUnits)
        if (member == unit)
            return true;
    return false;
}

StatBlock* SetOf(cv::Dictionary<int32_t, StatBlock*>* sets, int32_t key)
{
    StatBlock* set = nullptr;
    return sets->TryGetValue(key, set) ? set : nullptr;
}

// A new set is stored before it is returned, so what the caller writes into it is found by later
// lookups.
StatBlock* SetOrAdd(cv::Dictionary<int32_t, StatBlock*>* sets, int32_t key)
{
    StatBlock* set = SetOf(sets, key);
    if (set == nullptr)
    {
        set = cv::New<StatBlock>();
        sets->set_Item(key, set);
    }
    return set;
}

// The character id a model's records are kept under; 0 without a character row.
int32_t CharacterIdOf(CharacterUnitModel* model)
{
    return model->character != nullptr && model->data != nullptr ? model->data->characterId : 0;
}

// The list is new but its entries are the stored sets themselves, so changing one changes the
// bonus.
cv::List<StatBlock*>* ValuesOf(cv::Dictionary<int32_t, StatBlock*>* sets)
{
    auto* values = cv::New<cv::List<StatBlock*>>();
    sets->ForEach([values](int32_t, StatBlock* set) { values->Add(set); });
    return values;
}

void AddInto(float (&out)[StatBlock::kCount], StatBlock* set)
{
    if (set == nullptr)
        return;
    // __restrict promises that the two arrays do not overlap, so out must never be a set's own
    // values.
    const float* __restrict values = set->values->begin();
    float* __restrict sums = out;
    for (int32_t i = 0; i < StatBlock::kCount; ++i)
        sums[i] += values[i];
}
}  // namespace

BattleRegistry::BattleRegistry()
    : CommonBonus(cv::New<StatBlock>()),
      CharacterBonuses(cv::New<cv::Dictionary<int32_t, StatBlock*>>()),
      ElementBonuses(cv::New<cv::Dictionary<int32_t, StatBlock*>>()),
      ClassBonuses(cv::New<cv::Dictionary<int32_t, StatBlock*>>())
{
}

StatBlock* BattleRegistry::get_PartyBonus() { return BattleUnitList::get_Instance()->PartyBonus; }

StatBlock* BattleRegistry::get_EnemyBonus() { return BattleUnitList::get_Instance()->EnemyBonus; }

// With a single set the stored object itself comes back, not a copy, so callers must treat the
// result as read-only.
StatBlock* BattleRegistry::CollectBonuses(CharacterUnitModel* model)
{
    StatBlock* sets[5];
    const int32_t count = BonusSetsOf(model, sets);
    StatBlock* sum = count > 0 ? sets[0] : CommonBonus;
    for (int32_t k = 1; k < count; ++k)
        sum = StatBlock::Sum(sum, sets[k]);
    return sum;
}

// Adds one index across the same sets, in the same order as CollectBonuses, without building whole
// sums.
float BattleRegistry::CollectBonusAt(CharacterUnitModel* model, int32_t index)
{
    StatBlock* sets[5];
    const int32_t count = BonusSetsOf(model, sets);
    if (count == 0)
        return CommonBonus->GetAt(index);
    float sum = sets[0]->GetAt(index);
    for (int32_t k = 1; k < count; ++k)
        sum = sum + sets[k]->GetAt(index);
    return sum;
}

// Fills sets from the front, skipping null ones, and returns how many it wrote. The unflagged path
// can add five at most (common, party, character, element, class), which is exactly the array's
// size; a further source needs a larger array here and in each caller.
int32_t BattleRegistry::BonusSetsOf(CharacterUnitModel* unit, StatBlock* (&sets)[5], int32_t element)
{
    int32_t count = 0;
    auto add = [&](StatBlock* set) {
        if (set != nullptr)
            sets[count++] = set;
    };
    // A flagged model gets the enemy set alone; common and keyed bonuses never reach it.
    if (unit->get_Flag())
    {
        add(get_EnemyBonus());
        return count;
    }
    add(CommonBonus);
    if (InCurrentParty(unit))
        add(get_PartyBonus());
    if (unit->character != nullptr)
        add(SetOf(CharacterBonuses, CharacterIdOf(unit)));
    // An element of 0 or more replaces the model's own: 3 looks up set 3, while -1 falls back to
    // the class row's code.
    add(SetOf(ElementBonuses, element >= 0 ? element : CharacterUnitModel::GetElementCode(unit->classRow)));
    if (unit->classRow != nullptr)
        add(SetOf(ClassBonuses, unit->classRow->id));
    return count;
}

// Clears out first, so old contents do not leak in. Two sets holding 2 and 3 at an index leave 5
// there.
void BattleRegistry::FoldBonuses(CharacterUnitModel* unit, float (&out)[StatBlock::kCount], int32_t element)
{
    for (float& value : out)
        value = 0;
    StatBlock* sets[5];
    const int32_t count = BonusSetsOf(unit, sets, element);
    for (int32_t k = 0; k < count; ++k)
        AddInto(out, sets[k]);
}

// The side is tested before the model, so an opposing unit without a model still gets the enemy
// set. An unopposing one without a model gets party plus common, with no roster check.
StatBlock* BattleRegistry::GetUnitBonus(BattleUnit* unit)
{
    VEXRA_ASSERT(unit != nullptr);
    if (unit->IsOpposing())
        return get_EnemyBonus();
    if (unit->model == nullptr)
        return StatBlock::Sum(get_PartyBonus(), CommonBonus);
    return CollectBonuses(unit->model);
}

StatBlock* BattleRegistry::GetBaseBonus(CharacterUnitModel* model)
{
    return model->get_Flag() ? get_EnemyBonus() : CommonBonus;
}

StatBlock* BattleRegistry::GetDefaultBonus(EnemyUnitModel* model)
{
    return model->get_Flag() ? get_EnemyBonus() : StatBlock::Sum(get_PartyBonus(), CommonBonus);
}

StatBlock* BattleRegistry::GetCharacterBonus(CharacterUnitModel* model)
{
    return GetCharacterBonusById(CharacterIdOf(model));
}

StatBlock* BattleRegistry::GetCharacterBonusById(int32_t characterId) { return SetOf(CharacterBonuses, characterId); }

StatBlock* BattleRegistry::GetClassBonus(CharacterUnitModel* model) { return GetClassBonusOf(model->classRow); }

// Either operand can be null, since an element or class without a stored set yields none.
StatBlock* BattleRegistry::GetClassBonusOf(CharacterClassRecord* classRow)
{
    return StatBlock::Sum(SetOf(ElementBonuses, CharacterUnitModel::GetElementCode(classRow)),
                          classRow != nullptr ? SetOf(ClassBonuses, classRow->id) : nullptr);
}

cv::List<StatBlock*>* BattleRegistry::GetCharacterBonuses() { return ValuesOf(CharacterBonuses); }

cv::List<StatBlock*>* BattleRegistry::GetElementBonuses() { return ValuesOf(ElementBonuses); }

StatBlock* BattleRegistry::GetOrAddCharacterBonusById(int32_t characterId) { return SetOrAdd(CharacterBonuses, characterId); }

// A flagged model gets a throwaway set: the caller can write to it as usual, but nothing is
// stored.
StatBlock* BattleRegistry::GetOrAddCharacterBonus(CharacterUnitModel* model)
{
    return model->get_Flag() ? cv::New<StatBlock>() : GetOrAddCharacterBonusById(CharacterIdOf(model));
}

StatBlock* BattleRegistry::GetOrAddElementBonus(int32_t elementCode) { return SetOrAdd(ElementBonuses, elementCode); }

StatBlock* BattleRegistry::GetOrAddClassBonus(int32_t classId) { return SetOrAdd(ClassBonuses, classId); }

void BattleRegistry::EnsureElementBonus(CharacterUnitModel* model)
{
    if (!model->get_Flag())
        GetOrAddElementBonus(model->elementCode);
}

void BattleRegistry::EnsureCharacterBonus(int32_t characterId) { GetOrAddCharacterBonusById(characterId); }

// Keyed sets are dropped from their dictionaries, so a pointer taken earlier no longer feeds any
// lookup. CommonBonus stays the same object and is cleared in place.
void BattleRegistry::ResetBonuses()
{
    CharacterBonuses->Clear();
    ElementBonuses->Clear();
    ClassBonuses->Clear();
    CommonBonus->Clear();
    ResetSideBonuses();
}

void BattleRegistry::ResetSideBonuses()
{
    get_PartyBonus()->Clear();
    get_EnemyBonus()->Clear();
}

// Searches the player side first, so if both sides held the same key the player's unit would win.
// Null list entries are skipped, and an unknown key gives null.
BattleUnit* BattleRegistry::FindBattleUnit(int64_t unitKey)
{
    BattleUnitList* list = BattleUnitList::get_Instance();
    for (cv::List<BattleUnit*>* side : {list->PlayerUnits, list->EngagedEnemies})
        for (BattleUnit* unit : *side)
            if (unit != nullptr && unit->key == unitKey)
                return unit;
    return nullptr;
}
}  // namespace Game
