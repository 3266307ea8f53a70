#pragma once
// The skill logic classes of the plain active skills (SkillBase subclasses, made by
// ActiveSkillFactory): the damaging skill and the five that grant a timed unit effect or heal
// allies and strike opponents. Prepare resolves the targets and takes the record's two level values
// (ActiveSkillFactory::GetLevelValues); Execute is one hit on one target and answers the number
// shown.
//
//     auto* skill = cv::New<Game::DamageSkill>(30);               // status chance 30 %
//     skill->Prepare(record, caster);
//     int32_t shown = skill->Execute(3, 1, cell, caster, target, nullptr, stage, false);
//
// DamageSkill::Execute: the attack kind of the attacker's current slot, the grid distance, the two
// hit records and the defender's calculator; each of hitCount hits shows trunc(damage / hitCount),
// at least 1 (1 when minimal), which the stage deals (ISkillStage::ApplySkillHit). The status
// (StatusKind) is tried on the first hit only, and only when a StatusChance of 1 or more passes
// its roll (0 means always).
//
// The effect-granting classes grant to a unit: when the unit carries an effect of the skill, the
// turns of its effects become Turns and nothing else changes; else a new effect (the record's id,
// the caster's slot, the caster as source, Turns, the amount) with the class's one component is
// added. EvasionBuffSkill (Turns = value 1, evasion + value 2), StatusResistBuffSkill (status
// resistance + value 2 percent), TurnEndNoticeSkill (a SkillTriggerEffect: at the bearer's turn end
// the stage uses the caster's skill; a new effect queues the caster's entry once more, kind 3) and RecordLinkSkill (a new effect
// on the attacker on every hit, holding a recovery record for the target) aim at the caster's
// side. HealOrStrikeSkill collects the allies and the unmarked opponents in its area, heals an ally
// by the caster's attack power of kind 2 and strikes an opponent (no minimum of 1, no status).
// In play mode 3 every hit the two classes deal is also appended to the battle log's hits
// (BattleLog::AddHit, the calculator's DamageResult).
//
// LimitedUseSkill is a DamageSkill that may be used UseLimit times in a battle: OnUsed counts a use,
// and the unit's usability check refuses a skill record of the limited-use kind ("skill_limited")
// unless the unit's active skill is one with uses left (BattleUnit::GetSkillUsability). The
// factory's class keys build none: a scene builder puts it on the unit (ActiveSkill) before the
// unit's refresh, and the factory keeps a skill already set.
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/Descriptors/HookModifiers.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Battle/SkillStage.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
class BattleUnit;
class DamageResult;
class ISkillStage;
class SkillRecord;

class DamageSkill : public SkillBase
{
public:
    SkillRecord* Record = nullptr;
    // Percent chance of the status on the first hit; 0 = always.
    int32_t StatusChance = 0;

    DamageSkill() = default;
    explicit DamageSkill(int32_t chance) : StatusChance(chance) {}

    void Prepare(SkillRecord* skill, BattleUnit* caster) override;
    int32_t Execute(int32_t hitCount, int32_t hitIndex, GridCell cell, BattleUnit* attacker, BattleUnit* target,
                    System::Object* ignored, ISkillStage* stage, bool minimal) override;

    // The hit of attacker on target of the kind, as the defender's calculator makes it, and its
    // damage.
    static DamageResult* CalculateHit(BattleUnit* attacker, BattleUnit* target, int32_t kind, int32_t distance);
    static int32_t ComputeHit(BattleUnit* attacker, BattleUnit* target, int32_t kind, int32_t distance);
    // A dealt hit goes to the battle log in play mode kLoggedMode.
    static constexpr int32_t kLoggedMode = 3;
    static void LogHit(DamageResult* hit);
    // The reporter bound to the stage's ReportEffect; null for no stage.
    static SkillReporter* ReporterOf(ISkillStage* stage);
    CV_CLASS(DamageSkill, SkillBase, CV_NONSERIALIZED(Record, StatusChance));
};

class LimitedUseSkill final : public DamageSkill
{
public:
    int32_t UseCount = 0;
    int32_t UseLimit = 0;

    LimitedUseSkill() = default;
    explicit LimitedUseSkill(int32_t limit) : UseLimit(limit) {}
    bool HasUsesLeft() const { return UseCount < UseLimit; }
    void OnUsed(ISkillStage*) override { ++UseCount; }
    CV_CLASS(LimitedUseSkill, DamageSkill, CV_NONSERIALIZED(UseCount, UseLimit));
};

// The base of the classes that grant a timed effect on each target (these and the battle units'
// effect-granting skills, Units/): Execute grants to the bearer (the target unless BearerOf says
// otherwise) and answers 0.
class TimedGrantSkill : public SkillBase
{
public:
    SkillRecord* Record = nullptr;
    uint16_t Turns = 1;
    int32_t Amount = 0;

    int32_t Execute(int32_t hitCount, int32_t hitIndex, GridCell cell, BattleUnit* attacker, BattleUnit* target,
                    System::Object* ignored, ISkillStage* stage, bool minimal) override;
    // The components of a new effect, attached in order; the single one of MakeComponent by default.
    virtual void AttachComponents(UnitEffect* effect, BattleUnit* bearer, ISkillStage* stage);
    virtual EffectComponent* MakeComponent(ISkillStage*) { return nullptr; }
    virtual BattleUnit* BearerOf(BattleUnit* target) { return target; }
    // The caster whose slot and source a new effect records (the attacker for some classes).
    virtual BattleUnit* SourceOf(BattleUnit*) { return Caster; }
    virtual uint16_t NewEffectTurns() { return Turns; }
    virtual float EffectAmount() { return float(Amount); }
    virtual void OnGranted(ISkillStage*) {}
    // Grants to the unit (see the header); true when a new effect was made.
    bool Grant(BattleUnit* bearer, BattleUnit* source, ISkillStage* stage);
    CV_CLASS(TimedGrantSkill, SkillBase, CV_NONSERIALIZED(Record, Turns, Amount));

protected:
    // TargetsOwnSide, then PrepareLevels.
    void PrepareOwnSide(SkillRecord* skill, BattleUnit* caster);
    // The base resolution; Record; Turns and Amount from the level values.
    void PrepareLevels(SkillRecord* skill, BattleUnit* caster);
    // The base resolution; Record; Amount the first level value, Turns as given.
    void PrepareFirstValue(SkillRecord* skill, BattleUnit* caster, uint16_t turns);
};

class EvasionBuffSkill final : public TimedGrantSkill
{
public:
    void Prepare(SkillRecord* skill, BattleUnit* caster) override { PrepareOwnSide(skill, caster); }
    EffectComponent* MakeComponent(ISkillStage* stage) override;
    CV_CLASS(EvasionBuffSkill, TimedGrantSkill);
};

class TurnEndNoticeSkill final : public TimedGrantSkill
{
public:
    void Prepare(SkillRecord* skill, BattleUnit* caster) override { PrepareOwnSide(skill, caster); }
    EffectComponent* MakeComponent(ISkillStage* stage) override;
    float EffectAmount() override { return float(Turns); }
    void OnGranted(ISkillStage* stage) override;
    CV_CLASS(TurnEndNoticeSkill, TimedGrantSkill);
};

class StatusResistBuffSkill final : public TimedGrantSkill
{
public:
    void Prepare(SkillRecord* skill, BattleUnit* caster) override { PrepareOwnSide(skill, caster); }
    EffectComponent* MakeComponent(ISkillStage* stage) override;
    CV_CLASS(StatusResistBuffSkill, TimedGrantSkill);
};

// The timed state skill: Prepare runs the base resolution and takes the level values (Turns =
// value 1, Amount = value 2); a grant renews the given target's effects of the skill, or gives it a
// new effect of a percent attack modifier of Amount (a StatModifierComponent on the attack hook,
// at least one point) and a unit state of code 5.
class TimedStateSkill final : public TimedGrantSkill
{
public:
    static constexpr int32_t kStateCode = 5;
    void Prepare(SkillRecord* skill, BattleUnit* caster) override;
    void AttachComponents(UnitEffect* effect, BattleUnit* bearer, ISkillStage* stage) override;
    CV_CLASS(TimedStateSkill, TimedGrantSkill);
};

class RecordLinkSkill final : public SkillBase
{
public:
    SkillRecord* Record = nullptr;
    uint16_t Turns = 0;
    int32_t Amount = 0;

    void Prepare(SkillRecord* skill, BattleUnit* caster) override;
    int32_t Execute(int32_t hitCount, int32_t hitIndex, GridCell cell, BattleUnit* attacker, BattleUnit* target,
                    System::Object* ignored, ISkillStage* stage, bool minimal) override;
    CV_CLASS(RecordLinkSkill, SkillBase, CV_NONSERIALIZED(Record, Turns, Amount));
};

class HealOrStrikeSkill final : public SkillBase
{
public:
    EffectRecordAction* RecoveryAction = nullptr;

    void Prepare(SkillRecord* skill, BattleUnit* caster) override;
    void CollectTargets(cv::List<BattleUnit*>* allies, cv::List<BattleUnit*>* opponents) override;
    int32_t Execute(int32_t hitCount, int32_t hitIndex, GridCell cell, BattleUnit* attacker, BattleUnit* target,
                    System::Object* ignored, ISkillStage* stage, bool minimal) override;
    CV_CLASS(HealOrStrikeSkill, SkillBase, CV_NONSERIALIZED(RecoveryAction));
};

// The components these skills attach.

// The evasion a unit's roll adds while applied (the bearer's OnModifyEvasion, on the unit's own
// evasion percent as the base): a raise adds Amount; a lowering takes off Amount percent of the
// base, trunc(-Amount / 100 * base) (no least point: amount 1 on a base of 50 takes nothing).
// IsPercent only picks the display text. With ApplyOnce it counts at the first roll only. Saved,
// loaded and reattached as every SavedDescriptor.
//
//     auto* lower = cv::New<Game::EvasionModifierComponent>(10, true, true);   // -10 % of the base
//     effect->Attach(unit, lower);
class EvasionModifierComponent final : public SavedDescriptor
{
public:
    EvasionModifierComponent() = default;
    EvasionModifierComponent(int32_t amount, bool decrease, bool percent);
    // The hook's handler: adds this component's share to the bonus.
    void Modify(float& bonus, float& base);
    void Hook(BattleUnit* bearer, bool on) override;
    cv::Str DisplayText() override;
    CV_CLASS(EvasionModifierComponent, SavedDescriptor);
};

// Changes the bearer's status resistance by Amount, or by Amount percent of the base (at least one
// point), negated for a decrease, while applied; counts as one act per effect when ApplyOnce.
class StatusResistanceModifierComponent final : public StatHookModifier
{
public:
    using StatHookModifier::StatHookModifier;
    void Apply(BattleUnit* bearer) override;
    void Remove(BattleUnit* bearer) override;
    cv::Str DisplayText() override;
    CV_CLASS(StatusResistanceModifierComponent, StatHookModifier);
};

// Holds a recovery record of Amount for the linked unit (the target of the hit that made it), for
// the stage that links the two; it changes nothing on the bearer itself.
class RecordLinkComponent final : public EffectComponent
{
public:
    ISkillStage* Stage = nullptr;
    BattleUnit* Linked = nullptr;
    EffectRecordAction* Recovery = nullptr;

    RecordLinkComponent() = default;
    RecordLinkComponent(ISkillStage* stage, BattleUnit* linked, float amount);
    CV_CLASS(RecordLinkComponent, EffectComponent, CV_NONSERIALIZED(Stage, Linked, Recovery));
};
}  // namespace Game
