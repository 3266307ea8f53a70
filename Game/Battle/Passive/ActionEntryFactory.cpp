/*
 * Makes cell entries for a unit's turn and gives swap and displace entries the action that
 * exchanges the owner with an ally. Make and Create both build the entry and leave the exchange to
 * Attach, which looks up the ally on the entry's cell at the time of the call. Attach reads the
 * entry's kind, cell and owner, so the first two must be final before it runs.
 */
#include "Game/Battle/Passive/ActionEntryFactory.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Passive/SwapActions.h"
#include "Game/Battle/CellAction.h"
#include "Game/Common/GameLog.h"
#include "Kits/Corvic/Format.h"

namespace Game::Passive
{
CellAction* ActionEntryFactory::Make(IPassiveStage* presenter, BattleUnit* owner, GridCell cell, int32_t kind,
                                      int32_t distance)
{
    CellAction* entry = CellAction::Make(cell, kind, distance);
    Attach(entry, presenter, owner);
    return entry;
}

CellAction* ActionEntryFactory::Create(IPassiveStage* presenter, int32_t code, GridCell cell, BattleUnit* owner,
                                        int32_t value)
{
    Require(owner);
    CellAction* entry = CellAction::Make(cell, 0, value);
    entry->owner = owner;
    if (code == CellAction::kSwap || code == CellAction::kDisplace)
    {
        // The kind is set before Attach, which would otherwise see kind 0 and attach nothing.
        entry->kind = code;
        Attach(entry, presenter, owner);
    }
    else if ((code >= CellAction::kReachable && code <= CellAction::kNear) || CellAction::IsAreaCode(code))
        entry->Mark(code, nullptr, false);
    // Taken after both branches, so it records the kind the entry ends up with.
    entry->madeKind = entry->kind;
    return entry;
}

System::Object* ActionEntryFactory::Attach(CellAction* entry, IPassiveStage* presenter, BattleUnit* owner)
{
    Require(entry);
    Require(owner);
    entry->owner = owner;
    if (entry->kind != CellAction::kSwap && entry->kind != CellAction::kDisplace)
        return nullptr;
    BattleUnit* ally = BattleUnitList::get_Instance()->FindAllyAt(owner, entry->cell);
    // An owner found on the cell itself counts as no ally, since it cannot change places with
    // itself.
    if (ally == nullptr || ally == owner)
    {
        GameLog::Info(cv::Format(CV_LIT(u"{0}: no ally stands on the place-exchange cell ({1}, {2}); the entry does nothing."),
                                 owner->GetDisplayName(), entry->cell.x, entry->cell.y));
        // A reused entry may still carry the action of an earlier use, so it is cleared.
        entry->attached = nullptr;
        return nullptr;
    }
    PlaceExchangeAction* action = nullptr;
    if (entry->kind == CellAction::kSwap)
        action = cv::New<SwapPlacesAction>(presenter, owner, ally, owner->GetCell());
    else
        action = cv::New<DisplaceAllyAction>(presenter, owner, ally, owner->GetCell());
    entry->attached = action;
    return action;
}
}  // namespace Game::Passive
