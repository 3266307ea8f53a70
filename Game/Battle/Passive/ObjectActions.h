#pragma once
// The option status's actions over a unit's action entries, and the relay of another effect's
// triggers for one turn.
//
//     auto* spawn = cv::New<Game::Passive::SpawnObjectsAction>(holder, stage, inner, trigger, provider);
//     spawn->Apply(holder);   // the provider's entries marked Mode + 10 with one object list action
//
// SpawnObjectsAction: with the source's TurnMode 0, the provider's entries (null marks nothing)
// are marked with Mode + 10 and a new ObjectListAction shared by them all, then the stage draws
// the target's entries; another TurnMode does nothing. Its Mode comes from the name of the skill in
// the source's first slot: index i of the eighteen option mode names (MasterTexts) gives 1 for 0,
// i + 1 for 1 to 9 and i + 3 for 10 to 17; no name, or none of them, gives 1.
// ObjectListAction (applied by a used entry with the entry's owner): first its Reset joins the
// source's TurnCallback (after what is there); then an entry trigger of kind MarkedEntry fires
// with the first entry on the target's cell (null when none), another trigger attaches to the
// source, and without a trigger the inner action is applied to the source (nothing once Reset).
// Reset detaches the trigger from the source and drops the inner action.
// TriggerRelayAction: the relayed effect's triggers on the target until its turn ends (the
// target's TurnCallback is replaced by the relay's DetachRelayed, which detaches them all).
// A null provider, source, relayed effect or entry list where it is read, or a MarkedEntry trigger
// of another class, raises NullReferenceException. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/Flow/ActionStage.h"
#include "Game/Battle/Passive/SkillActions.h"
#include "Game/Battle/CellAction.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class BattleUnit;
class SkillEffect;
class SkillRecord;
class SkillTrigger;
}  // namespace Game

namespace Game::Passive
{
// The action entries to mark, or null.
using ObjectListProvider = cv::Delegate<cv::List<CellAction*>*()>;

class SpawnObjectsAction final : public SkillAction
{
public:
    ObjectListProvider* Provider = nullptr;
    IActionStage* Presenter = nullptr;
    SkillAction* Inner = nullptr;
    SkillTrigger* EntryTrigger = nullptr;
    int32_t Mode = 1;

    SpawnObjectsAction() = default;
    // NullReferenceException when the source has no skill in its first slot.
    SpawnObjectsAction(BattleUnit* source, IActionStage* presenter, SkillAction* inner, SkillTrigger* entryTrigger,
                       ObjectListProvider* provider);
    void Apply(BattleUnit* target) override;
    // The mode of a skill name: 1 for a null name and a name that is none of the eighteen.
    static int32_t ModeOf(cv::Str name);
    CV_CLASS(SpawnObjectsAction, SkillAction, CV_NONSERIALIZED(Provider, Presenter, Inner, EntryTrigger, Mode));
};

class ObjectListAction final : public SkillAction
{
public:
    SkillAction* Inner = nullptr;
    SkillTrigger* EntryTrigger = nullptr;
    cv::List<CellAction*>* Entries = nullptr;

    ObjectListAction() = default;
    ObjectListAction(BattleUnit* source, cv::List<CellAction*>* entries, SkillAction* inner, SkillTrigger* entryTrigger)
        : SkillAction(source), Inner(inner), EntryTrigger(entryTrigger), Entries(entries)
    {
    }
    void Apply(BattleUnit* target) override;
    void Reset();
    CV_CLASS(ObjectListAction, SkillAction, CV_NONSERIALIZED(Inner, EntryTrigger, Entries));
};

class TriggerRelayAction final : public SkillAction
{
public:
    SkillEffect* Relayed = nullptr;
    BattleUnit* LastTarget = nullptr;

    TriggerRelayAction() = default;
    TriggerRelayAction(BattleUnit* source, SkillEffect* relayed) : SkillAction(source), Relayed(relayed) {}
    void Apply(BattleUnit* target) override;
    void DetachRelayed();
    CV_CLASS(TriggerRelayAction, SkillAction, CV_NONSERIALIZED(Relayed, LastTarget));
};
}  // namespace Game::Passive
