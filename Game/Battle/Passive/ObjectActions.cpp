/*
 * Marks a unit's action entries and runs what was attached to them when one is used, or lends
 * another effect's triggers for a turn. SpawnObjectsAction asks its provider for entries and gives
 * them one shared ObjectListAction, which later fires or attaches the entry trigger, or applies
 * the inner action. Cleanup hangs on the unit's TurnCallback: ObjectListAction adds its Reset to
 * the callbacks there, while TriggerRelayAction puts its own in their place.
 */
#include "Game/Battle/Passive/ObjectActions.h"

#include <iterator>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionStage.h"
#include "Game/Battle/Passive/SkillEffect.h"
#include "Game/Battle/Passive/SkillTriggers.h"
#include "Game/Common/MasterTable.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Player/Units/UnitController.h"

namespace Game::Passive
{
SpawnObjectsAction::SpawnObjectsAction(BattleUnit* source, IActionStage* presenter, SkillAction* inner,
                                       SkillTrigger* entryTrigger, ObjectListProvider* provider)
    : SkillAction(source), Provider(provider), Presenter(presenter), Inner(inner), EntryTrigger(entryTrigger)
{
    SkillRecord* record = Require(Require(Require(source)->GetController())->GetSkill(0));
    Mode = ModeOf(record->assetName);
}

// Index 0 gives 1, index 4 gives 5 and index 10 gives 13, so 11 and 12 never come out; the first
// matching name wins.
int32_t SpawnObjectsAction::ModeOf(cv::Str name)
{
    if (name.IsNull())
        return 1;
    for (int32_t i = 0; i < int32_t(std::size(MasterTexts::kOptionModeNames)); ++i)
        if (name == RowText(MasterTexts::kOptionModeNames[i]))
            return i == 0 ? 1 : i <= 9 ? i + 1 : i + 3;
    return 1;
}

void SpawnObjectsAction::Apply(BattleUnit* target)
{
    BattleUnit* source = Require(get_Source());
    if (source->TurnMode != 0)
        return;
    // The provider runs only after the TurnMode check, so a blocked call neither picks entries nor
    // draws them.
    cv::List<CellAction*>* entries = Require(Provider)->Invoke();
    auto* objects = cv::New<ObjectListAction>(source, entries, Inner, EntryTrigger);
    if (entries != nullptr)
        for (int32_t i = 0; i < entries->get_Count(); ++i)
            Require((*entries)[i])->Mark(Mode + 10, objects, false);
    Require(Presenter)->DrawActionEntries(target);
}

void ObjectListAction::Apply(BattleUnit* target)
{
    BattleUnit* source = Require(get_Source());
    // Joined before the branches below, so each of them leaves a Reset on the TurnCallback.
    source->TurnCallback =
        cv::Delegate<void()>::Combine(source->TurnCallback, cv::Bind<&ObjectListAction::Reset>(this));
    if (EntryTrigger != nullptr && EntryTrigger->Kind == TriggerKind::MarkedEntry)
    {
        auto* trigger = Require(cv::As<ActionEntryTrigger>(EntryTrigger));
        Require(Entries);
        const GridCell cell = Require(target)->GetCell();
        CellAction* found = nullptr;
        for (int32_t i = 0; i < Entries->get_Count() && found == nullptr; ++i)
            if ((*Entries)[i] != nullptr && (*Entries)[i]->cell == cell)
                found = (*Entries)[i];
        // The entry passed may be null, so a callback has to check it before use.
        trigger->Fire(target, found);
        return;
    }
    if (EntryTrigger != nullptr)
    {
        EntryTrigger->Attach(source);
        return;
    }
    if (Inner != nullptr)
        Inner->Apply(source);
}

void ObjectListAction::Reset()
{
    if (EntryTrigger != nullptr)
        EntryTrigger->Detach(get_Source());
    Inner = nullptr;
}

void TriggerRelayAction::Apply(BattleUnit* target)
{
    LastTarget = target;
    Require(Relayed)->AttachTriggers(target);
    Require(target)->TurnCallback = cv::Bind<&TriggerRelayAction::DetachRelayed>(this);
}

void TriggerRelayAction::DetachRelayed() { Require(Relayed)->DetachAll(); }
}  // namespace Game::Passive
