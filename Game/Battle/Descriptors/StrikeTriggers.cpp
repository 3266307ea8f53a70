/*
 * Answers events of battle units with extra strikes by a source unit. The sweep listens on its
 * bearer and hits opponents around the unit that raised the event; the guarded strike listens on
 * every unit of the source's side and hits a unit of another team. In both, the event handler
 * chooses the targets and queues a skill use on the stage, and the blows are resolved only in its
 * completion. The guarded strike also keeps a status record and can start its display and the
 * strike presentation.
 */
#include "Game/Battle/Descriptors/StrikeTriggers.h"

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Units/StrikePresenter.h"
#include "Game/Common/Conversions.h"
#include "Game/Data/Master/MasterDataRegistry.h"

namespace Game
{
void SweepStrikeTrigger::Hook(BattleUnit* bearer, bool on)
{
    UnitPairHandler* handler = cv::Bind<&SweepStrikeTrigger::OnActedOn>(this);
    if (on)
        bearer->AddKind6Handler(handler);
    else
        bearer->RemoveKind6Handler(handler);
}

// The second unit of the event is not used; the area and the distance are both taken from the
// first.
void SweepStrikeTrigger::OnActedOn(BattleUnit* unit, BattleUnit*)
{
    if (unit == nullptr || Source == nullptr || Stage == nullptr)
        return;
    cv::List<GridCell>* cells = BattleCalc::get_Instance()->GetAreaCells(kSweepPattern, unit->get_Cell(), false);
    auto* targets = cv::New<cv::List<BattleUnit*>>();
    BattleUnitList* list = BattleUnitList::get_Instance();
    for (GridCell cell : *cells)
    {
        // The unit at the centre may itself be an opponent of the source, hence the separate test
        // that leaves it out.
        BattleUnit* target = list->FindOpponentAt(Source, cell);
        if (target != nullptr && target != unit)
            targets->Add(target);
    }
    // The whole pattern is marked, including cells without a target, and this happens even when
    // the target list is empty.
    Stage->MarkCells(cells, kMarkerKind);
    SweepStrikeTrigger* self = this;
    // Fixed when the strike is queued: 2 for an enemy source, 1 otherwise.
    const int32_t side = Source->IsEnemy ? 2 : 1;
    Stage->QueueSkillAction(Source, targets, SkillId, side,
                            cv::Delegate<void()>::FromLambda([self, targets, unit, side]() {
                                BattleUnit* source = self->Source;
                                // Measured when the completion runs, and to the unit at the
                                // centre, so every target is struck with the same distance.
                                const int32_t distance = GridCell::GridDistance(source->get_Cell(), unit->get_Cell());
                                for (BattleUnit* target : *targets)
                                {
                                    // The attack values are built again for each target, so a
                                    // change made by an earlier blow of the same sweep counts for
                                    // the next one.
                                    const int32_t kind = source->skills.GetAttackKind(self->ActionSlot);
                                    const float power = float(source->stats.BuildAttackInfo(kind, distance, self->ActionSlot, 1)->Power);
                                    // With power 45 and amount 50 this is 22.5, cut to 22.
                                    const int32_t damage = TruncToInt32(power * (self->GetAmount() / 100.0f));
                                    self->Stage->ResolveAction(source, target, 2, side, 0, float(damage));
                                }
                                // Stands outside the loop, so the step ends once, even when there
                                // was no target.
                                self->Stage->EndSkillStep();
                            }));
}

GuardedStrikeTrigger::GuardedStrikeTrigger(int32_t skillId, ITriggerStage* stage, BattleUnit* source, int32_t amount,
                                           bool percent, int32_t extraValue)
    : Stage(stage), Source(source), ExtraValue(extraValue)
{
    SkillId = skillId;
    Amount = float(amount);
    IsPercent = percent;
    // The null test and the enemy flag together form the condition, so a missing source gives side
    // 1.
    Side = source != nullptr && source->IsEnemy ? 2 : 1;
    SkillRecord* skill = MasterDataRegistry::get_Instance()->get_SkillTable()->Get(skillId);
    // A skill that is not in the table gets kind 7.
    ActionKind = skill != nullptr && BattleCalc::GetKindByName(skill) == 2 ? 6 : 7;
}

void GuardedStrikeTrigger::Hook(BattleUnit*, bool on)
{
    // The guarded units are the source's side as it stands when hooked (again after a restore).
    if (Source == nullptr)
        return;
    // One handler of this trigger goes onto several units, so OnAmountDealt answers for each of
    // them.
    UnitAmountHandler* handler = cv::Bind<&GuardedStrikeTrigger::OnAmountDealt>(this);
    for (BattleUnit* guarded : *BattleUnitList::get_Instance()->GetAllies(Source))
    {
        if (guarded == nullptr)
            continue;
        if (on)
            guarded->AddKind8Handler(handler);
        else
            guarded->RemoveKind8Handler(handler);
    }
}

void GuardedStrikeTrigger::OnAmountDealt(BattleUnit* unit, int32_t amount)
{
    if (unit == nullptr || Source == nullptr || Stage == nullptr || unit->GetTeam() == Source->GetTeam())
        return;
    // With amount 30 and 250 dealt, a percent strike is worth 75 and a flat one 30. The result
    // keeps its fraction, unlike the sweep's damage.
    StrikeAmount = IsPercent ? Amount / 100.0f * float(amount) : Amount;
    ++StrikeCount;
    LastTarget = unit;
    Status->Subject = this;
    Status->State = kStrikingState;
    auto* targets = cv::New<cv::List<BattleUnit*>>();
    targets->Add(unit);
    GuardedStrikeTrigger* self = this;
    // Only the trigger is captured, so the target and the strike amount are whatever the fields
    // hold when the completion runs.
    Stage->QueueSkillAction(Source, targets, SkillId, Side, cv::Delegate<void()>::FromLambda([self]() {
                                BattleUnit* target = self->LastTarget;
                                if (target != nullptr && target->IsActiveUnit())
                                    self->Stage->ResolveAction(self->Source, target, self->ActionKind, self->Side, 0,
                                                               self->StrikeAmount);
                                ++self->Status->Shows;
                            }));
}

// Static because it is the default initializer of Status, which gives each trigger its own record
// whichever constructor is used.
GuardedStrikeStatus* GuardedStrikeTrigger::MakeStatus()
{
    auto* status = cv::New<GuardedStrikeStatus>();
    status->TextKey = cv::Str(CV_LIT(kStatusKey));
    status->SecondText = cv::Str(CV_LIT(u""));
    return status;
}

// The effect receives the record, not the trigger; the record's Subject leads back to the trigger
// once a blow has been answered.
void GuardedStrikeTrigger::ShowStatusDisplay() { MaterialEffectManager::get_Instance()->Start(Status, kStatusEffect); }

void GuardedStrikeTrigger::PlayPresentation()
{
    IStrikePresenter* presenter = FindStrikePresenter(Source, Side);
    if (presenter == nullptr)
        return;
    auto* targets = cv::New<cv::List<BattleUnit*>>();
    // LastTarget is null until OnAmountDealt has accepted a blow, so the presentation belongs
    // after that.
    targets->Add(LastTarget);
    presenter->StartStrike(targets);
}
}  // namespace Game
