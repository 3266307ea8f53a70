/*
 * Carries out the plain active skills. Prepare resolves the targets and stores what the hits will
 * need, so it must run before Execute, which plays one hit on one target. Damage is calculated
 * whole, split over the hit count, dealt by the stage and then offered to the battle log. A timed
 * grant either renews the turns of an effect already held or builds a new one, attaches its
 * components and adds it to the bearer.
 */
#include "Game/Battle/Skills/DamageSkill.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Descriptors/QueryModifiers.h"
#include "Game/Battle/SkillStage.h"
#include "Game/Battle/SkillTriggerEffect.h"
#include "Game/Common/Conversions.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Player/Results/BattleLog.h"
#include "Game/Player/Stages/GridCell.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/Effects/DamageCalculator.h"

namespace Game
{
// The lambda keeps the stage pointer, so an effect that reports turns later still reports to the
// stage of the hit that granted it.
SkillReporter* DamageSkill::ReporterOf(ISkillStage* stage)
{
    if (stage == nullptr)
        return nullptr;
    return SkillReporter::FromLambda([stage](BattleUnit* bearer, int32_t skillId, cv::List<cv::Str>* texts,
                                             int32_t value, int32_t amount) {
        stage->ReportEffect(bearer, skillId, texts, value, amount);
    });
}

// Gives the damage of one calculation before any split over hits. Nothing is dealt or logged, yet
// the hit records of both units are prepared.
int32_t DamageSkill::ComputeHit(BattleUnit* attacker, BattleUnit* target, int32_t kind, int32_t distance)
{
    return CalculateHit(attacker, target, kind, distance)->amount;
}

void DamageSkill::LogHit(DamageResult* hit)
{
    // A profile not made yet is not set (mode 0).
    UserProfile* profile = UserProfile::GetExisting();
    if (profile != nullptr && profile->GetModeCode() == kLoggedMode)
        BattleLog::get_Instance()->AddHit(hit);
}

// Prepares both units' records, then builds the two infos and hands them to the target's own
// calculator. A missing calculator or a null result throws, so callers read the amount without a
// check.
DamageResult* DamageSkill::CalculateHit(BattleUnit* attacker, BattleUnit* target, int32_t kind, int32_t distance)
{
    attacker->stats.PrepareAttackRecord(kind);
    target->stats.PrepareDefenseRecord();
    AttackInfo* attack = attacker->stats.BuildAttackInfo(kind, distance, attacker->CurrentSlot, 1);
    DefenseInfo* defense = target->stats.BuildDefenseInfo(kind, distance);
    if (target->Calculator == nullptr)
        cv::ThrowNullReference();
    DamageResult* hit = target->Calculator->Calculate(attack, defense);
    if (hit == nullptr)
        cv::ThrowNullReference();
    return hit;
}

void DamageSkill::Prepare(SkillRecord* skill, BattleUnit* caster)
{
    Resolve(skill, caster);
    Record = skill;
}

// Each call calculates a full hit afresh and shows only its share of it. A null target answers 0
// before the attacker or the stage is checked.
int32_t DamageSkill::Execute(int32_t hitCount, int32_t hitIndex, GridCell, BattleUnit* attacker, BattleUnit* target,
                             System::Object*, ISkillStage* stage, bool minimal)
{
    if (target == nullptr)
        return 0;
    if (attacker == nullptr || stage == nullptr)
        cv::ThrowNullReference();
    const int32_t kind = attacker->skills.GetAttackKind(attacker->CurrentSlot);
    const int32_t distance = GridCell::GridDistance(attacker->get_Cell(), target->get_Cell());
    DamageResult* hit = CalculateHit(attacker, target, kind, distance);
    // The division drops the remainder: 100 damage over 3 hits gives 33 each, 99 in all. With 2
    // damage over 3 hits the share is 0, which the next line raises to 1. A hitCount of 0 or less
    // divides by 1.
    const int32_t perHit = TruncToInt32(float(hit->amount) / float(hitCount > 1 ? hitCount : 1));
    const int32_t shown = minimal ? 1 : perHit > 1 ? perHit : 1;
    // The flag is true while more hits of the run follow: with hitCount 3 it is true for hits 1
    // and 2 and false for hit 3. A single hit passes false.
    stage->ApplySkillHit(kind, shown, 0, attacker, target, 0, hitCount > 1 && hitIndex < hitCount, hitIndex);
    // The log receives the calculator's result, whose amount is the damage before the split, not
    // the number shown.
    LogHit(hit);
    if (hitCount > 1 && hitIndex > 1)
        return shown;
    if (StatusChance >= 1 && !RandomUtil::ChancePercent(StatusChance))
        return shown;
    ApplyStatusEffect(target, Record, ReporterOf(stage), attacker->CurrentSlot, 1);
    return shown;
}

// --- the timed grants --------------------------------------------------------------------------

void TimedGrantSkill::PrepareOwnSide(SkillRecord* skill, BattleUnit* caster)
{
    TargetsOwnSide = true;
    PrepareLevels(skill, caster);
}

// PrepareLevels fills Turns and Amount its own way first, and both are then overwritten. With
// level values 20 and 5 and turns 3, the skill ends with Amount 20 and Turns 3.
void TimedGrantSkill::PrepareFirstValue(SkillRecord* skill, BattleUnit* caster, uint16_t turns)
{
    PrepareLevels(skill, caster);
    int32_t value1 = 0, value2 = 0;
    ActiveSkillFactory::GetLevelValues(skill, caster, value1, value2);
    Amount = value1;
    Turns = turns;
}

void TimedGrantSkill::PrepareLevels(SkillRecord* skill, BattleUnit* caster)
{
    Resolve(skill, caster);
    Caster = caster;
    Record = skill;
    int32_t value1 = 0, value2 = 0;
    ActiveSkillFactory::GetLevelValues(skill, caster, value1, value2);
    Turns = static_cast<uint16_t>(value1);
    Amount = value2;
}

// A renewal returns false, which keeps Execute from calling OnGranted, so follow-up work such as
// queueing the caster again happens for a new effect only.
bool TimedGrantSkill::Grant(BattleUnit* bearer, BattleUnit* source, ISkillStage* stage)
{
    if (bearer == nullptr || source == nullptr || Record == nullptr)
        cv::ThrowNullReference();
    if (HasEffectOfKind(bearer))
    {
        // The held effect keeps the amount and components it was made with, even if Amount has
        // changed since. Turns is used here; NewEffectTurns applies to new effects alone.
        bearer->SetTurnsOfEffects(SkillId, Turns);
        return false;
    }
    auto* effect = cv::New<UnitEffect>(Record->id, source->CurrentSlot, source,
                                       cv::Bind<&BattleUnit::OnEffectRemoved>(bearer), DamageSkill::ReporterOf(stage),
                                       NewEffectTurns(), EffectAmount());
    AttachComponents(effect, bearer, stage);
    bearer->AddEffect(effect);
    return true;
}

void TimedGrantSkill::AttachComponents(UnitEffect* effect, BattleUnit* bearer, ISkillStage* stage)
{
    effect->Attach(bearer, MakeComponent(stage));
}

int32_t TimedGrantSkill::Execute(int32_t, int32_t, GridCell, BattleUnit* attacker, BattleUnit* target, System::Object*,
                                 ISkillStage* stage, bool)
{
    if (Grant(BearerOf(target), SourceOf(attacker), stage))
        OnGranted(stage);
    return 0;
}

EffectComponent* EvasionBuffSkill::MakeComponent(ISkillStage*) { return cv::New<EvasionModifierComponent>(Amount, false, false); }

void TimedStateSkill::Prepare(SkillRecord* skill, BattleUnit* caster) { PrepareLevels(skill, caster); }

// Replaces the single MakeComponent step because this effect has two parts. The class leaves
// MakeComponent at its null default, so the base version would hand Attach a null component.
void TimedStateSkill::AttachComponents(UnitEffect* effect, BattleUnit* bearer, ISkillStage*)
{
    effect->Attach(bearer, cv::New<StatModifierComponent>(false, true, true, float(Amount)));
    auto* state = cv::New<UnitStatus>();
    state->Code = kStateCode;
    effect->Attach(bearer, state);
}

EffectComponent* StatusResistBuffSkill::MakeComponent(ISkillStage*)
{
    return cv::New<StatusResistanceModifierComponent>(Amount, false, true);
}

EffectComponent* TurnEndNoticeSkill::MakeComponent(ISkillStage* stage)
{
    SkillTriggerEffect* notice = SkillTriggerEffect::Make(Caster, stage, Record->id);
    notice->ApplyOnce = true;
    return notice;
}

void TurnEndNoticeSkill::OnGranted(ISkillStage*)
{
    if (Caster->get_SequenceEntry() != nullptr)
        ActionSequencer::get_Instance()->Enqueue(Caster->get_SequenceEntry(), 3);
}

// --- the linked record and the heal-or-strike skill -----------------------------------------------

void RecordLinkSkill::Prepare(SkillRecord* skill, BattleUnit* caster)
{
    TargetsOwnSide = true;
    Record = skill;
    Resolve(skill, caster);
    AreaCells->Add(TargetCell);
    int32_t value1 = 0, value2 = 0;
    ActiveSkillFactory::GetLevelValues(skill, caster, value1, value2);
    Turns = static_cast<uint16_t>(value1);
    Amount = value2;
}

// Unlike Grant, this does not look for an effect already held: three hits put three effects on the
// attacker, each linked to the target of its own hit.
int32_t RecordLinkSkill::Execute(int32_t, int32_t, GridCell, BattleUnit* attacker, BattleUnit* target, System::Object*,
                                 ISkillStage* stage, bool)
{
    if (attacker == nullptr || Record == nullptr)
        cv::ThrowNullReference();
    auto* effect = cv::New<UnitEffect>(Record->id, attacker->CurrentSlot, attacker,
                                       cv::Bind<&BattleUnit::OnEffectRemoved>(attacker), DamageSkill::ReporterOf(stage),
                                       Turns, float(Amount));
    effect->Attach(attacker, cv::New<RecordLinkComponent>(stage, target, float(Amount)));
    attacker->AddEffect(effect);
    return 0;
}

void HealOrStrikeSkill::Prepare(SkillRecord* skill, BattleUnit* caster)
{
    Resolve(skill, caster);
    RecoveryAction = cv::New<EffectRecordAction>();
    RecoveryAction->Source = caster;
    RecoveryAction->Id = skill->id;
}

// Allies are listed before opponents, and units are appended without clearing Targets first. A
// marked ally is still taken; the mark spares opponents only.
void HealOrStrikeSkill::CollectTargets(cv::List<BattleUnit*>* allies, cv::List<BattleUnit*>* opponents)
{
    for (BattleUnit* unit : *allies)
        if (unit != nullptr && AreaCells->Contains(unit->get_Cell()))
            Targets->Add(unit);
    for (BattleUnit* unit : *opponents)
        if (unit != nullptr && AreaCells->Contains(unit->get_Cell()) && !unit->HasMarkEffect())
            Targets->Add(unit);
}

// The team comparison picks the branch. A heal needs no stage, answers 0 and gives its full amount
// on each call, since hitCount divides only the damage of a strike.
int32_t HealOrStrikeSkill::Execute(int32_t hitCount, int32_t hitIndex, GridCell, BattleUnit*, BattleUnit* target,
                                   System::Object*, ISkillStage* stage, bool minimal)
{
    if (Caster == nullptr || target == nullptr || RecoveryAction == nullptr)
        cv::ThrowNullReference();
    const int32_t kind = Caster->skills.GetAttackKind(Caster->CurrentSlot);
    const int32_t distance = GridCell::GridDistance(Caster->get_Cell(), target->get_Cell());
    Caster->stats.PrepareAttackRecord(2);
    target->stats.PrepareDefenseRecord();
    if (target->GetTeam() == Caster->GetTeam())
    {
        float delta = 0;
        // The one action made by Prepare is reused and its Amount overwritten for each healed
        // ally, so it holds only the latest heal.
        RecoveryAction->Amount = Caster->stats.GetAttackPower(2, Caster->CurrentSlot, 2, delta);
        target->ApplyRecoveryRecord(RecoveryAction, false);
        return 0;
    }
    if (stage == nullptr)
        cv::ThrowNullReference();
    DamageResult* hit = DamageSkill::CalculateHit(Caster, target, kind, distance);
    // With 2 damage over 3 hits this shows 0, where DamageSkill would show 1.
    const int32_t shown = minimal ? 1 : TruncToInt32(float(hit->amount) / float(hitCount > 1 ? hitCount : 1));
    stage->ApplySkillHit(kind, shown, 0, Caster, target, 0, hitCount > 1 && hitIndex < hitCount, hitIndex);
    DamageSkill::LogHit(hit);
    return shown;
}

// --- components ---------------------------------------------------------------------------------

EvasionModifierComponent::EvasionModifierComponent(int32_t amount, bool decrease, bool percent)
{
    Amount = float(amount);
    IsDebuff = decrease;
    IsPercent = percent;
}

// Amount is stored as given and gets its sign here. A raise of 10 adds 10; a lowering of 15 on a
// base of 50 gives -7.5, truncated to -7. When TryCount refuses, the bonus stays as it was.
void EvasionModifierComponent::Modify(float& bonus, float& base)
{
    if (!TryCount())
        return;
    float v = IsDebuff ? -Amount : Amount;
    if (IsDebuff)
        v = float(TruncToInt32(v / 100.0f * base));
    bonus = bonus + v;
}

void EvasionModifierComponent::Hook(BattleUnit* bearer, bool on)
{
    // Adding and removing bind the same method to the same object, so a removal names the handler
    // that was added.
    StatModifierHook* handler = cv::Bind<&EvasionModifierComponent::Modify>(this);
    if (on)
        bearer->add_OnModifyEvasion(handler);
    else
        bearer->remove_OnModifyEvasion(handler);
}

cv::Str EvasionModifierComponent::DisplayText()
{
    const int32_t amount = TruncToInt32(Amount);
    if (IsPercent && IsDebuff)
        return cv::Format(CV_LIT(u"Evasion -{0}%"), amount);
    // A percent raise adds its amount flat, as a flat lowering takes a percent: one text for both.
    if (IsPercent != IsDebuff)
        return cv::Format(CV_LIT(u"Evasion changes by {0}"), amount);
    return cv::Format(CV_LIT(u"Evasion +{0}"), amount);
}

void StatusResistanceModifierComponent::Apply(BattleUnit* bearer)
{
    if (bearer != nullptr)
        bearer->add_OnModifyStatusResistance(cv::Bind<&StatHookModifier::Modify>(static_cast<StatHookModifier*>(this)));
}
void StatusResistanceModifierComponent::Remove(BattleUnit* bearer)
{
    if (bearer != nullptr)
        bearer->remove_OnModifyStatusResistance(cv::Bind<&StatHookModifier::Modify>(static_cast<StatHookModifier*>(this)));
}
cv::Str StatusResistanceModifierComponent::DisplayText()
{
    const int32_t amount = TruncToInt32(Amount);
    if (!IsPercent)
        return cv::Format(CV_LIT(u"Status resistance {0}"), amount);
    return cv::Format(IsDebuff ? CV_LIT(u"Status resistance -{0}%") : CV_LIT(u"Status resistance +{0}%"), amount);
}

// The recovery's source is the linked unit, not the bearer of the effect: RecordLinkSkill attaches
// this to the attacker and passes the target here.
RecordLinkComponent::RecordLinkComponent(ISkillStage* stage, BattleUnit* linked, float amount)
    : Stage(stage), Linked(linked), Recovery(cv::New<EffectRecordAction>())
{
    Amount = amount;
    Recovery->Amount = amount;
    Recovery->Source = linked;
}
}  // namespace Game
