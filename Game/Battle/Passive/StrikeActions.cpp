/*
 * Decides who strikes whom, with what kind and amount, and leaves the outcome to the presenter or
 * the sequencer. The strikes end in ResolveAction, and three of them first prepare an attack
 * record on the source and a defense record on the target. The other actions queue something: a
 * unit's turn entry, a second target, a pending action or a follow-up. Source, slot and presenter
 * are normally set at construction, while the target arrives with Apply.
 */
#include "Game/Battle/Passive/StrikeActions.h"

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Player/Units/UnitController.h"
#include "Game/Scene/Effects/DamageCalculator.h"

namespace Game::Passive
{
namespace
{
// The record's class key; a null record is a NullReferenceException.
cv::Str ClassKeyOf(SkillRecord* record) { return Require(record)->logicKey; }

// Queues the unit's sequence entry with the kind on the sequencer.
void Requeue(BattleUnit* unit, int32_t kind)
{
    ActionSequencer::get_Instance()->Enqueue(Require(unit)->get_SequenceEntry(), kind);
}
}  // namespace

void StrikeAction::Apply(BattleUnit* target)
{
    ReportTo(target, 0, false);
    Require(Presenter)->ResolveAction(get_Source(), target, 2, Slot, 0.0f);
}

SkillStrikeAction::SkillStrikeAction(BattleUnit* source, IPassiveStage* presenter, int32_t slot)
    : SkillAction(source), Slot(slot), Presenter(presenter)
{
    // Read once, at construction: a null source or controller throws here, and changing Slot later
    // does not update AttackKind.
    AttackKind = AttackKindOf(Require(Require(source)->GetController())->GetSkill(slot));
}

int32_t SkillStrikeAction::AttackKindOf(SkillRecord* skill)
{
    if (skill == nullptr)
        return 0;
    // A missing text throws instead of falling through to 0, which stands for a text that matches
    // none of the three.
    if (skill->kindKey.IsNull())
        cv::ThrowNullReference();
    if (skill->kindKey == RowText(&MasterTexts::kStrikeKindSpecial))
        return 6;
    if (skill->kindKey == RowText(&MasterTexts::kStrikeKindRanged))
        return 5;
    if (skill->kindKey == RowText(&MasterTexts::kStrikeKindMagic))
        return 7;
    return 0;
}

void SkillStrikeAction::Apply(BattleUnit* target)
{
    // This kind is fixed at 6 and separate from AttackKind: a skill with the ranged text prepares
    // with 6 but resolves with 5.
    Require(get_Source())->stats.PrepareAttackRecord(6);
    Require(target)->stats.PrepareDefenseRecord();
    // 0 and -5 both become 1, while 40 stays 40. The result is written back, so later calls start
    // from the raised value.
    FixedAmount = FixedAmount > 1 ? FixedAmount : 1;
    Require(Presenter)->ResolveAction(get_Source(), target, AttackKind, Slot, float(FixedAmount));
}

void Kind7StrikeAction::Apply(BattleUnit* target)
{
    Require(get_Source())->stats.PrepareAttackRecord(7);
    Require(target)->stats.PrepareDefenseRecord();
    FixedAmount = FixedAmount > 1 ? FixedAmount : 1;
    Require(Presenter)->ResolveAction(get_Source(), target, 7, Slot, float(FixedAmount));
}

void EvadableStrikeAction::Apply(BattleUnit* target)
{
    BattleUnit* source = Require(get_Source());
    AttackInfo* attack = source->stats.PrepareAttackRecord(1);
    DefenseInfo* defense = Require(target)->stats.PrepareDefenseRecord();
    // Both records must be prepared first, as the test takes them. A pass means the strike is
    // evaded, and the presenter is not needed on that path.
    if (DamageCalculator::TestStatusChance(attack, defense))
    {
        target->RaiseKind14(source);
        return;
    }
    Require(Presenter)->ResolveAction(source, target, 1, 0, 0.0f);
}

void OpponentsAction::Apply(BattleUnit*)
{
    BattleUnit* source = Require(get_Source());
    auto* units = cv::New<cv::List<BattleUnit*>>();
    // The area is taken around the cell where the source stands now, not where it stood when the
    // action was built.
    cv::List<GridCell>* cells = BattleCalc::get_Instance()->GetArea(source->AreaCode, source->GetCell());
    BattleUnitList* list = Require(BattleUnitList::get_Instance());
    for (int32_t i = 0; i < cells->get_Count(); ++i)
    {
        BattleUnit* unit = list->FindOpponentAt(source, (*cells)[i]);
        // Cells without an opponent give null and are skipped.
        if (unit != nullptr && unit != source->Partner)
            units->Add(unit);
    }
    // Called even when no opponent was found, so the stage can receive an empty list.
    Require(Presenter)->StartOpponentSweep(source, units);
}

void FlashAction::Apply(BattleUnit* target)
{
    ReportTo(target, 0, false);
    // Count 2 queues the entry twice; 0 or less queues nothing, though the report has already gone
    // out.
    for (int32_t i = 0; i < Count; ++i)
        Requeue(target, 3);
}

// Apply reports with false, so this text is not part of its report.
cv::Str FlashAction::ToString() { return CV_LIT(u"Act again"); }

NoticeAction::NoticeAction(BattleUnit* source, IPassiveStage* presenter, SkillRecord* record)
    : SkillAction(source), Presenter(presenter), ClassKey(ClassKeyOf(record))
{
}

void NoticeAction::Apply(BattleUnit* target)
{
    ReportTo(target, 0, false);
    // The presenter is only checked, not called; a null one throws before anything is queued.
    Require(Presenter);
    Requeue(get_Source(), 3);
}

void ParticleAction::Apply(BattleUnit* target)
{
    // Reported before the fallback to the partner, so the report names the target as it was
    // passed.
    ReportTo(target, 0, false);
    BattleUnit* source = Require(get_Source());
    if (target == nullptr)
        target = source->Partner;
    if (target == nullptr)
        return;
    Require(Presenter)->QueueSecondTarget(source, target);
}

void ParticleLinkAction::Apply(BattleUnit*)
{
    // Set before queueing, so the targets are in place whenever Inner runs. A null Inner throws
    // here with nothing queued.
    Require(Inner)->Targets = TargetList;
    Require(Presenter)->QueuePendingAction(get_Source(), Inner);
}

SceneCallAction::SceneCallAction(BattleUnit* source, IPassiveStage* presenter, SkillRecord* record)
    : SkillAction(source), Presenter(presenter), ClassKey(ClassKeyOf(record))
{
}

void SceneCallAction::Apply(BattleUnit* target)
{
    ReportTo(target, 0, false);
    // Source, target and Count are passed on unchecked, a Count of 0 included.
    Require(Presenter)->QueueFollowUp(get_Source(), target, Count);
}
}  // namespace Game::Passive
