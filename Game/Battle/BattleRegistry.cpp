#include "Game/Battle/BattleRegistry.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Game/Player/UnitRosterManager.h"

namespace Game
{
namespace
{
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

void AddInto(float (&out)[StatBlock::kCount], StatBlock* set)
{
    if (set == nullptr)
        return;
    const float* __restrict values = set->values->begin();
    float* __restrict sums = out;
    for (int32_t i = 0; i < StatBlock::kCount; ++i)
        sums[i] += values[i];
}
}  // namespace

BattleRegistry::BattleRegistry()
    : baseSet(cv::New<StatBlock>()),
      neutralSet(cv::New<StatBlock>()),
      byCharacter(cv::New<cv::Dictionary<int32_t, StatBlock*>>()),
      byElement(cv::New<cv::Dictionary<int32_t, StatBlock*>>()),
      byClass(cv::New<cv::Dictionary<int32_t, StatBlock*>>())
{
}

StatBlock* BattleRegistry::PartySet() { return BattleUnitList::get_Instance()->PartyBonus; }

StatBlock* BattleRegistry::CollectBonuses(CharacterUnitModel* unit)
{
    StatBlock* sets[5];
    const int32_t count = BonusSetsOf(unit, sets);
    StatBlock* sum = count > 0 ? sets[0] : nullptr;
    for (int32_t k = 1; k < count; ++k)
        sum = StatBlock::Sum(sum, sets[k]);
    return sum != nullptr ? sum : cv::New<StatBlock>();
}

int32_t BattleRegistry::BonusSetsOf(CharacterUnitModel* unit, StatBlock* (&sets)[5], int32_t element)
{
    int32_t count = 0;
    auto add = [&](StatBlock* set) {
        if (set != nullptr)
            sets[count++] = set;
    };
    if (unit->remoteUnit)
    {
        add(neutralSet);
        return count;
    }
    add(baseSet);
    if (InCurrentParty(unit))
        add(PartySet());
    if (unit->character != nullptr)
        add(SetOf(byCharacter, unit->data != nullptr ? unit->data->characterId : 0));
    add(SetOf(byElement, element >= 0 ? element : CharacterUnitModel::GetElementCode(unit->classRow)));
    if (unit->classRow != nullptr)
        add(SetOf(byClass, unit->classRow->id));
    return count;
}

void BattleRegistry::FoldBonuses(CharacterUnitModel* unit, float (&out)[StatBlock::kCount], int32_t element)
{
    for (float& value : out)
        value = 0;
    StatBlock* sets[5];
    const int32_t count = BonusSetsOf(unit, sets, element);
    for (int32_t k = 0; k < count; ++k)
        AddInto(out, sets[k]);
}

void BattleRegistry::ResetBonusSets()
{
    PartySet()->Clear();
    neutralSet->Clear();
}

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
