#pragma once
// The place-exchange actions of an action entry on an ally's cell: a swap entry (kind 8) trades the
// owner's and the ally's cells, a displace entry (kind 9) moves the ally onto the owner's cell.
// Used, each moves the units' cells at once, sets where they walk (the tile tops of the new cells),
// keeps the owner's Partner, queues its own sequence entry as the sequencer's special entry and
// ends the owner's turn; when the sequencer runs that entry, Execute starts the walks through the
// stage (which finishes the entry) and makes the owner ready.
//
//     auto* swap = cv::New<Game::Passive::SwapPlacesAction>(stage, owner, ally, owner->GetCell());
//     entry->Mark(8, swap, false);   // the owner's use of the entry applies it
//
// The swap puts both units in TurnMode 8 and the ally's DamageFactor to the data model's
// "swap_damage_factor" value (1 when the model has none, where 0 would have left the ally dealing no
// damage); the displacement changes neither. A swap whose ally has left the
// cell it held when the entry was built is refused: nothing moves, no special entry is queued
// (the sequencer's special slot is not taken), the refusal is logged and the owner's turn ends.
// A swap whose ally was moved off the owner's former cell between the use and the walks is
// refused when the sequencer runs it: no walk, the owner's cell back to its former cell (where
// its world position still is) while no other unit stands there, the entry finished (the special
// slot released) and the owner ready. A missing ally or presenter raises
// NullReferenceException. Both answer CanAct with true. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/Flow/SequenceEntry.h"
#include "Game/Battle/Passive/SkillActions.h"
#include "Game/Battle/SkillStage.h"
#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Class.h"

namespace Game::Passive
{
// The common part: the fields, the sequence actor and the steps after the units moved.
class PlaceExchangeAction : public SkillAction, public ISequenceActor
{
public:
    IPassiveStage* Presenter = nullptr;
    BattleUnit* Ally = nullptr;
    GridCell OwnerCell;
    BattleUnit* SavedPartner = nullptr;
    SequenceEntry* Entry = nullptr;
    // The ally's cell when the entry was built.
    GridCell AllyCell;

    PlaceExchangeAction() = default;
    PlaceExchangeAction(IPassiveStage* presenter, BattleUnit* owner, BattleUnit* ally, GridCell ownerCell);

    bool CanAct(SequenceEntry*) override { return true; }
    void OnCycleReset() override {}
    void OnCannotAct() override {}
    // The operation of the exchange that answers 0.
    int32_t GetValue() { return 0; }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(PlaceExchangeAction, SkillAction, CV_INTERFACES(ISequenceActor),
             CV_NONSERIALIZED(Presenter, Ally, OwnerCell, SavedPartner, Entry, AllyCell));

protected:
    // The ally onto the owner's recorded cell, walking to its tile top.
    void MoveAllyToOwnerCell();
    // Steps 4 to 6: the partner kept, the entry queued as the special entry, the owner's turn ended.
    void QueueAndEndTurn();
};

class SwapPlacesAction final : public PlaceExchangeAction
{
public:
    SwapPlacesAction() = default;
    SwapPlacesAction(IPassiveStage* presenter, BattleUnit* owner, BattleUnit* ally, GridCell ownerCell)
        : PlaceExchangeAction(presenter, owner, ally, ownerCell)
    {
    }
    void Apply(BattleUnit* unit) override;
    void Execute(int32_t kind, int64_t argument) override;
    // The data model's "swap_damage_factor"; 1 (logged) when the model has none.
    static float SwapDamageFactor();
    CV_CLASS(SwapPlacesAction, PlaceExchangeAction);
};

class DisplaceAllyAction final : public PlaceExchangeAction
{
public:
    DisplaceAllyAction() = default;
    DisplaceAllyAction(IPassiveStage* presenter, BattleUnit* owner, BattleUnit* ally, GridCell ownerCell)
        : PlaceExchangeAction(presenter, owner, ally, ownerCell)
    {
    }
    void Apply(BattleUnit* unit) override;
    void Execute(int32_t kind, int64_t argument) override;
    CV_CLASS(DisplaceAllyAction, PlaceExchangeAction);
};
}  // namespace Game::Passive
