#include "Game/Battle/Passive/SwapActions.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/ValueConvert.h"
#include "Kits/Corvic/Format.h"
#include "Game/Server/Stores/ModelTable.h"

namespace Game::Passive
{
PlaceExchangeAction::PlaceExchangeAction(IPassiveStage* presenter, BattleUnit* owner, BattleUnit* ally,
                                         GridCell ownerCell)
    : SkillAction(owner), Presenter(presenter), Ally(ally), OwnerCell(ownerCell), Entry(cv::New<SequenceEntry>())
{
    Entry->DisplayName = CV_LIT(u"Place exchange");
    if (ally != nullptr)
        AllyCell = ally->GetCell();
}

void PlaceExchangeAction::MoveAllyToOwnerCell()
{
    Require(Ally)->SetCell(OwnerCell, false);
    Ally->WalkDestination = Require(Presenter)->GetTileTop(OwnerCell);
}

void PlaceExchangeAction::QueueAndEndTurn()
{
    BattleUnit* owner = Require(get_Source());
    SavedPartner = owner->Partner;
    Entry->Actor = this;
    ActionSequencer::get_Instance()->Enqueue(Entry, 8);
    Require(Presenter)->EndUnitTurn(owner);
}

float SwapPlacesAction::SwapDamageFactor()
{
    const cv::Str text = ModelTable::get_Instance()->GetValueOrEmpty(CV_LIT(u"swap_damage_factor"));
    if (text.IsNull() || text.Length() == 0)
    {
        // Read as 0 the ally would deal no damage until its next turn starts.
        GameLog::Info(CV_LIT(u"The data model has no \"swap_damage_factor\"; a swapped ally keeps its full damage."));
        return 1.0f;
    }
    return float(ValueConvert::ToDouble(text));
}

void SwapPlacesAction::Apply(BattleUnit*)
{
    BattleUnit* owner = Require(get_Source());
    const GridCell allyCell = Require(Ally)->GetCell();
    if (!(allyCell == AllyCell))
    {
        // The ally left the entry's cell: the owner would land wherever it went.
        GameLog::Info(cv::Format(CV_LIT(u"A place exchange of unit {0} is refused: its ally left the cell ({1}, {2})."),
                                 owner->UnitNumber, AllyCell.x, AllyCell.y));
        if (ActionSequencer::get_Instance()->Special == Entry)
            ActionSequencer::get_Instance()->Special = nullptr;
        Require(Presenter)->EndUnitTurn(owner);
        return;
    }
    MoveAllyToOwnerCell();
    Ally->TurnMode = 8;
    Ally->DamageFactor = SwapDamageFactor();
    owner->SetCell(allyCell, false);
    owner->WalkDestination = Presenter->GetTileTop(allyCell);
    owner->TurnMode = 8;
    QueueAndEndTurn();
}

void SwapPlacesAction::Execute(int32_t, int64_t)
{
    BattleUnit* owner = Require(get_Source());
    if (!(Require(Ally)->GetCell() == OwnerCell))
    {
        // The ally was moved off the owner's former cell before the walks: walking the two now
        // would leave a unit's world position apart from its cell. The owner's world position
        // never left its former cell, so its cell goes back there while that cell is free; the
        // entry ends, which frees the sequencer's special slot.
        GameLog::Info(cv::Format(CV_LIT(u"A place exchange of unit {0} is refused: its ally no longer stands on ({1}, {2})."),
                                 owner->UnitNumber, OwnerCell.x, OwnerCell.y));
        BattleUnit* standing = BattleUnitList::get_Instance()->FindAt(OwnerCell);
        if (standing == nullptr || standing == owner)
        {
            owner->SetCell(OwnerCell, false);
            owner->WalkDestination = Require(Presenter)->GetTileTop(OwnerCell);
        }
        owner->set_Ready(true);
        Entry->Finish();
        return;
    }
    Require(Presenter)->StartSwapWalks(owner, Ally, 0, Entry);
    owner->set_Ready(true);
}

void DisplaceAllyAction::Apply(BattleUnit*)
{
    Require(get_Source());
    MoveAllyToOwnerCell();
    QueueAndEndTurn();
}

void DisplaceAllyAction::Execute(int32_t, int64_t)
{
    Require(Presenter)->StartDisplaceWalk(get_Source(), Ally, Entry);
    Require(get_Source())->set_Ready(true);
}
}  // namespace Game::Passive
