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
    for (CharacterUnitModel* member : *UnitRosterManager::get_Instance()->party)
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
    const float* values = set->values->begin();
    for (int32_t i = 0; i < StatBlock::kCount; ++i)
        out[i] += values[i];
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
    if (unit->remoteUnit)
        return neutralSet;
    StatBlock* sum = baseSet;
    if (InCurrentParty(unit))
        sum = StatBlock::Sum(sum, PartySet());
    if (unit->character != nullptr)
        sum = StatBlock::Sum(sum, SetOf(byCharacter, unit->data != nullptr ? unit->data->characterId : 0));
    sum = StatBlock::Sum(sum, SetOf(byElement, CharacterUnitModel::GetElementCode(unit->classRow)));
    if (unit->classRow != nullptr)
        sum = StatBlock::Sum(sum, SetOf(byClass, unit->classRow->id));
    return sum;
}

void BattleRegistry::FoldBonuses(CharacterUnitModel* unit, float (&out)[StatBlock::kCount])
{
    for (float& value : out)
        value = 0;
    if (unit->remoteUnit)
    {
        AddInto(out, neutralSet);
        return;
    }
    AddInto(out, baseSet);
    if (InCurrentParty(unit))
        AddInto(out, PartySet());
    if (unit->character != nullptr)
        AddInto(out, SetOf(byCharacter, unit->data != nullptr ? unit->data->characterId : 0));
    AddInto(out, SetOf(byElement, CharacterUnitModel::GetElementCode(unit->classRow)));
    if (unit->classRow != nullptr)
        AddInto(out, SetOf(byClass, unit->classRow->id));
}

void BattleRegistry::ResetBonusSets()
{
    PartySet()->Clear();
    neutralSet->Clear();
}

BattleUnit* BattleRegistry::FindBattleUnit(int64_t unitKey)
{
    BattleUnitList* list = BattleUnitList::get_Instance();
    for (cv::List<BattleUnit*>* side : {list->first, list->second})
        for (BattleUnit* unit : *side)
            if (unit != nullptr && unit->key == unitKey)
                return unit;
    return nullptr;
}
}  // namespace Game
