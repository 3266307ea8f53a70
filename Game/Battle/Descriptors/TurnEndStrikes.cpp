/*
 * Turns the end of a unit's turn into actions of the effect's source: one on the unit itself, or
 * one on each opponent found around a stored cell. Both kinds check unit, stage and source first,
 * resolve through the stage, then pass the unit to Continue.
 */
#include "Game/Battle/Descriptors/TurnEndStrikes.h"

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/SkillStage.h"

namespace Game
{
void TurnEndStrikeComponent::Run(BattleUnit* unit)
{
    if (unit != nullptr && unit->IsActiveUnit() && Stage != nullptr && Source != nullptr)
        Stage->ResolveAction(Source, unit, kStrikeKind, Power, Rate);
    Continue(unit);
}

cv::Str TurnEndStrikeComponent::DisplayText() { return CV_LIT(u"Lingering strike"); }

void AreaStrikeComponent::Apply(BattleUnit* bearer)
{
    if (bearer != nullptr)
        Centre = bearer->get_Cell();
    HookedTrigger::Apply(bearer);
}

void AreaStrikeComponent::Run(BattleUnit* unit)
{
    if (unit != nullptr && unit->IsActiveUnit() && Stage != nullptr && Source != nullptr)
    {
        BattleUnitList* list = BattleUnitList::get_Instance();
        // Targets are gathered in full before the first action, so nothing an action changes on
        // the field alters who is struck. The Contains check keeps an opponent found on two cells
        // to one strike.
        auto* struck = cv::New<cv::List<BattleUnit*>>();
        for (GridCell cell : *BattleCalc::get_Instance()->GetTargetCells(AreaCode, Centre, Source))
        {
            BattleUnit* opponent = list->FindOpponentAt(Source, cell);
            if (opponent == nullptr || struck->Contains(opponent))
                continue;
            struck->Add(opponent);
        }
        for (BattleUnit* opponent : *struck)
        {
            Stage->ResolveAction(Source, opponent, Kind, Slot, 0.0f);
            ++Strikes;
        }
    }
    Continue(unit);
}

cv::Str AreaStrikeComponent::DisplayText() { return CV_LIT(u"Area strike"); }
}  // namespace Game
