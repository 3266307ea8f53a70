#include "Game/Battle/Descriptors/HookedTriggers.h"

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleUnit.h"

namespace Game
{
void HookedTrigger::Hook(BattleUnit* bearer, bool on)
{
    UnitHandler* handler = cv::Bind<&HookedTrigger::OnTurnEnd>(this);
    if (on)
    {
        bearer->AddTurnEndHandler(handler, Resume);
        return;
    }
    bearer->RemoveTurnEndHandler(handler);
    Resume = nullptr;
}

void HookedTrigger::Continue(BattleUnit* unit)
{
    if (Resume != nullptr)
        Resume->Invoke(unit);
}

void HookedActionTrigger::Run(BattleUnit* unit)
{
    if (unit == nullptr || !unit->IsActiveUnit())
        return;
    if (Stage != nullptr)
        Stage->ResolveAction(Source, unit, 7, Side, 0, Amount);
    Continue(unit);
}

cv::Str HookedActionTrigger::DisplayText() { return CV_LIT(u"Follow-up action"); }

void HookedEffectTrigger::Run(BattleUnit* unit)
{
    if (unit != nullptr)
        unit->ApplyEffect(TriggerParams::Make(Amount, unit, TargetFlag ? 1 : 0, 0));
    Continue(unit);
}

void HookedSweepTrigger::Run(BattleUnit* unit)
{
    if (Source == nullptr || Stage == nullptr)
        return;
    auto* targets = cv::New<cv::List<BattleUnit*>>();
    BattleUnitList* list = BattleUnitList::get_Instance();
    for (GridCell cell : *BattleCalc::get_Instance()->GetAreaCells(kSweepPattern, Source->get_Cell(), false))
    {
        BattleUnit* opponent = list->FindOpponentAt(Source, cell);
        if (opponent == nullptr)
            continue;
        if (!opponent->IsActiveUnit())
            return;
        targets->Add(opponent);
    }
    HookedSweepTrigger* self = this;
    Stage->QueueSkillAction(Source, targets, SkillId, Side, cv::Delegate<void()>::FromLambda([self, targets, unit]() {
                                for (BattleUnit* target : *targets)
                                    self->Stage->ResolveAction(self->Source, target, 2, self->Side, 0, self->Amount);
                                self->Continue(unit);
                                ++self->Resolutions;
                            }));
}
}  // namespace Game
