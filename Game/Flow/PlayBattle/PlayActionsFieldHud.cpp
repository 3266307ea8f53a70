// The play controller's side of the field's HUD: the unit command's begin, confirm and cancel (least
// forms) and the party order the slot column's drag changes.
#include "Game/Flow/Play/PlayController.h"

#include "Game/Battle/BattleUnit.h"

#include "Game/Common/GameLog.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
void PlayActions::BeginUnitAction(BattleUnit* unit)
{
    ++play.unitActionsBegun;
    play.beganActionUnit = unit != nullptr ? unit : play.actingUnit;
}

void PlayActions::ConfirmAction() { ++play.actionsConfirmed; }

void PlayActions::CancelAction()
{
    ++play.actionsCancelled;
    if (play.aimShown)
        CancelAim();
}

void PlayActions::MovePartyMember(int64_t ownerKey, int32_t index)
{
    cv::List<BattleUnit*>* party = BattleUnitList::get_Instance()->PlayerUnits;
    if (party == nullptr || index < 0 || index >= party->get_Count())
        return;
    BattleUnit* unit = BattleUnitList::get_Instance()->FindByController(ownerKey);
    const int32_t at = unit == nullptr ? -1 : party->IndexOf(unit);
    if (at < 0 || at == index)
        return;
    party->RemoveAt(at);
    party->Insert(index, unit);
    GameLog::Info(cv::Format(CV_LIT(u"Play controller: party member {0} to {1}"), ownerKey, index));
}
}  // namespace Game
