#pragma once
// The action entries of a unit's turn that carry an action of their own: a swap entry (kind 8)
// and a displace entry (kind 9) on a cell where an ally stands get the place-exchange action the
// owner's use of the entry applies (SwapActions.h), made with the presenter, the owner, the ally on
// the entry's cell and the owner's cell. Any other kind attaches nothing.
//
//     CellAction* entry = Game::Passive::ActionEntryFactory::Make(stage, owner, cell, CellAction::kSwap, 1);
//     // entry->attached is a SwapPlacesAction(stage, owner, the ally on cell, owner->GetCell())
//
// Attach fills an entry made or rewritten by the caller (a rebuild that reuses its entries). A
// swap or displace entry with no ally on its cell attaches nothing and logs the entry once per
// call: the entry stays usable and does nothing when used. A null entry or owner raises
// NullReferenceException. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Stages/GridCell.h"

namespace Game
{
class BattleUnit;
class IPassiveStage;
class CellAction;

namespace Passive
{
class ActionEntryFactory
{
public:
    // A new entry of the cell, kind and grid distance, with its owner and, for kinds 8 and 9, its
    // place-exchange action.
    static CellAction* Make(IPassiveStage* presenter, BattleUnit* owner, GridCell cell, int32_t kind,
                             int32_t distance);
    // The entry's place-exchange action for kinds 8 and 9 (the ally on the entry's cell, the owner's
    // cell as it stands now); the entry's owner becomes the owner. Answers the attached action or null.
    static System::Object* Attach(CellAction* entry, IPassiveStage* presenter, BattleUnit* owner);
    // A new entry of the owner by its action code: codes 5 to 7 and the area codes (11 to 30) are
    // marked with nothing attached, 8 and 9 carry their place exchange (Attach), any other code
    // gives an entry of kind 0 that carries nothing. The value is the entry's grid distance.
    static CellAction* Create(IPassiveStage* presenter, int32_t code, GridCell cell, BattleUnit* owner, int32_t value);
};
}  // namespace Passive
}  // namespace Game
