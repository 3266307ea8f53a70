/*
 * Does extra battle work when a unit's turn ends, then lets the rest of that unit's turn-end chain
 * go on. Hook puts one handler on the bearer and keeps the chain's continuation in Resume; the
 * handler calls the virtual Run, and Continue passes control on. The action and effect kinds
 * continue before Run returns. The sweep, once it has queued its skill use, and the barrier grant
 * leave that to a completion handed to the stage, so the chain waits until the completion is
 * invoked.
 */
#include "Game/Battle/Descriptors/HookedTriggers.h"

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Common/Conversions.h"

namespace Game
{
void HookedTrigger::Hook(BattleUnit* bearer, bool on)
{
    // OnTurnEnd only forwards to the virtual Run, so this single Hook serves every kind below.
    UnitHandler* handler = cv::Bind<&HookedTrigger::OnTurnEnd>(this);
    if (on)
    {
        bearer->AddTurnEndHandler(handler, Resume);
        return;
    }
    bearer->RemoveTurnEndHandler(handler);
    // A completion that runs after this finds no continuation, and its Continue does nothing.
    Resume = nullptr;
}

void HookedTrigger::Continue(BattleUnit* unit)
{
    if (Resume != nullptr)
        Resume->Invoke(unit);
}

void HookedActionTrigger::Run(BattleUnit* unit)
{
    // A bearer that is no longer active gets no action, but its turn end still goes on.
    if (unit != nullptr && unit->IsActiveUnit() && Stage != nullptr)
        Stage->ResolveAction(Source, unit, 7, Side, 0, Amount);
    Continue(unit);
}

cv::Str HookedActionTrigger::DisplayText() { return CV_LIT(u"Follow-up action"); }

void HookedEffectTrigger::Run(BattleUnit* unit)
{
    // A null unit skips the effect but not the continuation below.
    if (unit != nullptr)
        unit->ApplyEffect(TriggerParams::Make(Amount, unit, TargetFlag ? 1 : 0, 0));
    Continue(unit);
}

void HookedSweepTrigger::Run(BattleUnit* unit)
{
    // Nothing to sweep with, or an opponent in the sweep that is no longer active: nothing is
    // queued, and the bearer's turn end goes on.
    if (Source == nullptr || Stage == nullptr)
    {
        Continue(unit);
        return;
    }
    auto* targets = cv::New<cv::List<BattleUnit*>>();
    BattleUnitList* list = BattleUnitList::get_Instance();
    // The area is centred on the source's cell, not on the unit whose turn ends.
    for (GridCell cell : *BattleCalc::get_Instance()->GetAreaCells(kSweepPattern, Source->get_Cell(), false))
    {
        BattleUnit* opponent = list->FindOpponentAt(Source, cell);
        if (opponent == nullptr)
            continue;
        if (!opponent->IsActiveUnit())
        {
            // Opponents gathered so far are dropped as well: if the second of three is inactive,
            // the first is not struck either.
            Continue(unit);
            return;
        }
        targets->Add(opponent);
    }
    HookedSweepTrigger* self = this;
    // An empty target list is queued too; its completion strikes nobody but still continues the
    // chain and counts.
    Stage->QueueSkillAction(Source, targets, SkillId, Side, cv::Delegate<void()>::FromLambda([self, targets, unit]() {
                                for (BattleUnit* target : *targets)
                                    self->Stage->ResolveAction(self->Source, target, 2, self->Side, 0, self->Amount);
                                self->Continue(unit);
                                ++self->Resolutions;
                            }));
}

BarrierGrantDescriptor::BarrierGrantDescriptor()
    : Inner(cv::New<Barrier>()), Labels(cv::New<cv::List<cv::Str>>())
{
}

BarrierGrantDescriptor::BarrierGrantDescriptor(int32_t amount, ITriggerStage* stage, BattleUnit* source, int32_t side,
                                               int32_t actionNumber)
    : Stage(stage), Source(source), Side(side), Inner(cv::New<Barrier>(actionNumber, float(amount))),
      Labels(cv::New<cv::List<cv::Str>>())
{
    // SkillId and Amount are inherited, so they are set here and not in the initializer list.
    SkillId = actionNumber;
    Amount = float(amount);
    Labels->Add(Inner->DisplayText());
}

void BarrierGrantDescriptor::Run(BattleUnit* unit)
{
    if (unit == nullptr)
        return;
    BarrierGrantDescriptor* self = this;
    auto* targets = cv::New<cv::List<BattleUnit*>>();
    targets->Add(unit);
    // The completion reads Resume, Amount and SkillId when it runs, not when it is queued, so a
    // Remove in between also suppresses the text effect.
    cv::Delegate<void()>* completion = cv::Delegate<void()>::FromLambda([self, unit]() {
        if (self->Resume == nullptr)
            return;
        if (self->Stage != nullptr)
            self->Stage->ApplySkillTextEffect(self->Source, self->SkillId, self->Labels, self->Side,
                                              TruncToInt32(self->Amount));
        self->Continue(unit);
    });
    if (Stage != nullptr)
        Stage->QueueSkillAction(Source, targets, SkillId, Side, completion);
    // Held again with the granted amount: an emptied barrier left the list and would come back empty.
    Inner->Remaining = Amount;
    // The refill does not wait for the completion: it happens in this call, right after the skill
    // use is queued.
    Inner->Remove(unit);
    Inner->Apply(unit);
}

cv::Str BarrierGrantDescriptor::DisplayText() { return Inner->DisplayText(); }
}  // namespace Game
