#pragma once
// The battle units' effect-granting skills: instead of dealing damage they put a timed unit effect
// on their targets (TimedGrantSkill, Skills/DamageSkill.h). Prepare keeps the record and takes the
// record's two level values (ActiveSkillFactory::GetLevelValues, here v1 and v2); Execute renews
// the turns of the bearer's effect of the skill, or adds a new effect, and answers 0.
//
//     class                    aims at   bearer   new effect turns  amount  components
//     AllyAttackBuffSkill      own side  target   v1                v2      StatModifierComponent (attack
//                                                                            hook, +v2 %), status power +v2 %
//     SelfStrikeStanceSkill    opponents caster   v1 - 1 (16 bits)  v2      SurroundingStrikeComponent
//     AllyRecoverySkill        own side  target   v1                v2      RecoveryComponent (v2)
//     AllyRecoveryStatusSkill  own side  target   3                 v1      RecoveryComponent (v1), status
//                                                                            power +v2 %
//
// A renewal gives the turns a new effect would get, except SelfStrikeStanceSkill's, which renews
// to v1 (so v1 = 0 makes a new effect of 65535 turns). AllyAttackBuffSkill records the attacker as
// the effect's source and slot, the others the caster. SelfStrikeStanceSkill's target list is the
// caster alone.
//
// RecoveryComponent heals its bearer by its amount (RecoverHp) each time its effect is ticked
// (the bearer's turn start). SurroundingStrikeComponent strikes, at each tick, every opponent of
// the bearer standing on a cell of its area pattern around the bearer: the caster's hit of its
// attack kind, times its amount percent (at least 1), dealt by the stage. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/Skills/DamageSkill.h"
#include "Game/Battle/SkillStage.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
class BattleUnit;
class ISkillStage;

class RecoveryComponent final : public EffectComponent
{
public:
    BattleUnit* Bearer = nullptr;
    RecoveryComponent() = default;
    RecoveryComponent(int32_t amount, BattleUnit* bearer) : Bearer(bearer) { Amount = float(amount); }
    int32_t Tick() override;
    cv::Str DisplayText() override;
    CV_CLASS(RecoveryComponent, EffectComponent, CV_NONSERIALIZED(Bearer));
};

class SurroundingStrikeComponent final : public EffectComponent
{
public:
    ISkillStage* Stage = nullptr;
    BattleUnit* Caster = nullptr;
    BattleUnit* Bearer = nullptr;
    int32_t Kind = 1;
    int32_t AreaPattern = 2;

    SurroundingStrikeComponent() = default;
    SurroundingStrikeComponent(ISkillStage* stage, BattleUnit* caster, int32_t skillId, int32_t kind,
                               int32_t areaPattern, float amount);
    void Apply(BattleUnit* bearer) override { Bearer = bearer; }
    void Remove(BattleUnit*) override { Bearer = nullptr; }
    int32_t Tick() override;
    cv::Str DisplayText() override;
    CV_CLASS(SurroundingStrikeComponent, EffectComponent, CV_NONSERIALIZED(Stage, Caster, Bearer, Kind, AreaPattern));
};

class AllyAttackBuffSkill final : public TimedGrantSkill
{
public:
    int32_t Amount2 = 0;
    void Prepare(SkillRecord* skill, BattleUnit* caster) override;
    BattleUnit* SourceOf(BattleUnit* attacker) override { return attacker; }
    void AttachComponents(UnitEffect* effect, BattleUnit* bearer, ISkillStage* stage) override;
    CV_CLASS(AllyAttackBuffSkill, TimedGrantSkill, CV_NONSERIALIZED(Amount2));
};

class SelfStrikeStanceSkill final : public TimedGrantSkill
{
public:
    void Prepare(SkillRecord* skill, BattleUnit* caster) override;
    void CollectTargets(cv::List<BattleUnit*>* allies, cv::List<BattleUnit*>* opponents) override;
    BattleUnit* BearerOf(BattleUnit*) override { return Caster; }
    uint16_t NewEffectTurns() override { return static_cast<uint16_t>(int32_t(Turns) - 1); }
    EffectComponent* MakeComponent(ISkillStage* stage) override;
    CV_CLASS(SelfStrikeStanceSkill, TimedGrantSkill);
};

class AllyRecoverySkill final : public TimedGrantSkill
{
public:
    void Prepare(SkillRecord* skill, BattleUnit* caster) override;
    void AttachComponents(UnitEffect* effect, BattleUnit* bearer, ISkillStage* stage) override;
    CV_CLASS(AllyRecoverySkill, TimedGrantSkill);
};

class AllyRecoveryStatusSkill final : public TimedGrantSkill
{
public:
    int32_t Amount2 = 0;
    void Prepare(SkillRecord* skill, BattleUnit* caster) override;
    void AttachComponents(UnitEffect* effect, BattleUnit* bearer, ISkillStage* stage) override;
    CV_CLASS(AllyRecoveryStatusSkill, TimedGrantSkill, CV_NONSERIALIZED(Amount2));
};
}  // namespace Game
