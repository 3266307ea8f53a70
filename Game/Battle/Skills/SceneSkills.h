#pragma once
// The skills of the in-scene rules. Two effect-granting skills whose effects strike or shield through the play (the trigger stage,
// Game/Battle/Descriptors/TriggerStage.h, which the stage they are used on may also be; on a stage
// that is not one their components hook as usual and do nothing when raised). Both are
// TimedGrantSkills: a bearer that carries the skill's effect gets its turns renewed, nothing more.
//
//     skill             bearer   turns             component
//     GuardedStrikeSkill caster  value 1           GuardedStrikeTrigger (value 2; a percent of the blow
//                                                  for skill 312143, flat otherwise)
//     SceneLogic17      target   3 (also renewed)  BarrierGrantDescriptor (value 1, the skill id as its
//                                                  action number)
//
// ChanceLinkSkill: Prepare resolves, takes the chance (value 1) and the most uses (value 2) and
// hooks its caster's turn start (kind 3) once, which resets the uses of the caster's current skill
// when that is a ChanceLinkSkill; each hit counts a use and, when the chance passes, the caster and
// the target become the timed effect manager's pending pair. (Hooked once per caster: a hook added
// at every preparation piled up over a long battle.)
//
// The active skill factory builds the GuardedStrikeSkill for class keys 18 and 33 (the keys of the
// skill rows 312266 and 312143) and each other class here for its own key (the factory's table,
// SkillRegistry.cpp). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/Skills/DamageSkill.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
class TriggerParams;

class GuardedStrikeSkill final : public TimedGrantSkill
{
public:
    static constexpr int32_t kPercentSkill = 312143;
    void Prepare(SkillRecord* skill, BattleUnit* caster) override { PrepareLevels(skill, caster); }
    BattleUnit* BearerOf(BattleUnit*) override { return Caster; }
    // The effect's amount is its turns.
    float EffectAmount() override { return float(Turns); }
    EffectComponent* MakeComponent(ISkillStage* stage) override;
    CV_CLASS(GuardedStrikeSkill, TimedGrantSkill);
};

class SceneLogic17 : public TimedGrantSkill
{
public:
    static constexpr uint16_t kTurns = 3;
    void Prepare(SkillRecord* skill, BattleUnit* caster) override { PrepareFirstValue(skill, caster, kTurns); }
    EffectComponent* MakeComponent(ISkillStage* stage) override;
    CV_CLASS(SceneLogic17, TimedGrantSkill);
};

class ChanceLinkSkill final : public SkillBase
{
public:
    SkillRecord* Record = nullptr;
    int32_t Chance = 0;
    int32_t UseCount = 0;
    int32_t MaxUses = 1;
    void Prepare(SkillRecord* skill, BattleUnit* caster) override;
    int32_t Execute(int32_t hitCount, int32_t hitIndex, GridCell cell, BattleUnit* attacker, BattleUnit* target,
                    System::Object* ignored, ISkillStage* stage, bool minimal) override;
    void ResetUses() { UseCount = 0; }
    bool CanUse() const { return UseCount < MaxUses; }
    CV_CLASS(ChanceLinkSkill, SkillBase, CV_NONSERIALIZED(Record, Chance, UseCount, MaxUses, resetHooked));

private:
    // The caster whose turn start resets the uses (hooked once).
    BattleUnit* resetHooked = nullptr;
    void OnTurnStarted(BattleUnit* unit, bool flag);
};

// The status skills of the in-scene rules: each hit deals the DamageSkill's hit and answers its
// amount; on the first hit (SkillBase::IsFirstHit) a target that carries the skill's effect gets
// its turns renewed, else it gets a new effect (the skill's id, the source's slot, the source,
// Turns, the effect's value) holding the class's components in order. Prepare keeps the second
// level value as Value. The source is the attacker, or the caster of the preparation where the
// class remembers it.
//
//     class                      turns  source     components (value v)
//     PrimaryRateDownSkill       3      attacker   PercentRateModifier (1, 1, 1, v)
//     EntryRateDownSkill         2      attacker   StatModifierComponent (lower, percent, attack, v)
//     DoubleRateDownSkill        2      caster     StatModifierComponent as above, PercentRateModifier
//     SignedDownSkill            2      attacker   SignedModifierA lowering by v
//     DamageShareTriggerSkill    3      attacker   HookedActionTrigger of x = trunc(v / 100 x amount);
//                                                  the effect's value is x
//     QuantityShareTriggerSkill  2      attacker   the same with x of the target's full hit points;
//                                                  always a new effect, never a renewal
class StatusDownSkill : public DamageSkill
{
public:
    uint16_t Turns = 1;
    int32_t Value = 0;
    void Prepare(SkillRecord* skill, BattleUnit* caster) override;
    int32_t Execute(int32_t hitCount, int32_t hitIndex, GridCell cell, BattleUnit* attacker, BattleUnit* target,
                    System::Object* ignored, ISkillStage* stage, bool minimal) override;
    virtual uint16_t TurnsOfClass() { return 1; }
    virtual bool RemembersCaster() { return false; }
    virtual bool Renews() { return true; }
    // The new effect's value and its components.
    virtual int32_t EffectValue(int32_t, BattleUnit*) { return Value; }
    virtual void AttachParts(UnitEffect*, BattleUnit*, BattleUnit*, ISkillStage*, int32_t) {}
    CV_CLASS(StatusDownSkill, DamageSkill, CV_NONSERIALIZED(Turns, Value));
};

class PrimaryRateDownSkill final : public StatusDownSkill
{
public:
    uint16_t TurnsOfClass() override { return 3; }
    void AttachParts(UnitEffect* effect, BattleUnit* target, BattleUnit* source, ISkillStage* stage, int32_t value) override;
    CV_CLASS(PrimaryRateDownSkill, StatusDownSkill);
};

class EntryRateDownSkill final : public StatusDownSkill
{
public:
    uint16_t TurnsOfClass() override { return 2; }
    void AttachParts(UnitEffect* effect, BattleUnit* target, BattleUnit* source, ISkillStage* stage, int32_t value) override;
    CV_CLASS(EntryRateDownSkill, StatusDownSkill);
};

class DoubleRateDownSkill final : public StatusDownSkill
{
public:
    uint16_t TurnsOfClass() override { return 2; }
    bool RemembersCaster() override { return true; }
    void AttachParts(UnitEffect* effect, BattleUnit* target, BattleUnit* source, ISkillStage* stage, int32_t value) override;
    CV_CLASS(DoubleRateDownSkill, StatusDownSkill);
};

class SignedDownSkill final : public StatusDownSkill
{
public:
    uint16_t TurnsOfClass() override { return 2; }
    void AttachParts(UnitEffect* effect, BattleUnit* target, BattleUnit* source, ISkillStage* stage, int32_t value) override;
    CV_CLASS(SignedDownSkill, StatusDownSkill);
};

class DamageShareTriggerSkill : public StatusDownSkill
{
public:
    uint16_t ClassTurns = 3;
    DamageShareTriggerSkill() = default;
    explicit DamageShareTriggerSkill(uint16_t turns) : ClassTurns(turns) {}
    uint16_t TurnsOfClass() override { return ClassTurns; }
    int32_t EffectValue(int32_t amount, BattleUnit* target) override;
    void AttachParts(UnitEffect* effect, BattleUnit* target, BattleUnit* source, ISkillStage* stage, int32_t value) override;
    CV_CLASS(DamageShareTriggerSkill, StatusDownSkill, CV_NONSERIALIZED(ClassTurns));
};

class QuantityShareTriggerSkill final : public DamageShareTriggerSkill
{
public:
    QuantityShareTriggerSkill() : DamageShareTriggerSkill(2) {}
    bool Renews() override { return false; }
    int32_t EffectValue(int32_t amount, BattleUnit* target) override;
    CV_CLASS(QuantityShareTriggerSkill, DamageShareTriggerSkill);
};

// The status skills that act once per use instead of leaving an effect: each hit deals the
// DamageSkill's hit and answers its amount; on the first hit (SkillBase::IsFirstHit) only, they
// act as below. Prepare keeps the second level value as Value (the first is not kept).
//
//     SelfCostSkill              the caster pays e = trunc(Value / 100 x its full hit points) of its
//                                hit points and of its skill points, and the stage shows e at it
//     SkillTextSkill             the stage's skill text effect on the target: the skill's id, the one
//                                label "skill_text_effect", the record's number (no) and Value
//     SelfEffectFromDamageSkill  the caster gets trigger parameters (the caster, code = the skill's
//                                id) whose value is the hit's |amount|; the parameters are made at
//                                preparation and handed again at every use
//
// The stage's operations come from the trigger stage (Game/Battle/Descriptors/TriggerStage.h); on a
// stage that is not one the hit is dealt and nothing is shown.
class OnceStatusSkill : public DamageSkill
{
public:
    int32_t Value = 0;
    void Prepare(SkillRecord* skill, BattleUnit* caster) override;
    int32_t Execute(int32_t hitCount, int32_t hitIndex, GridCell cell, BattleUnit* attacker, BattleUnit* target,
                    System::Object* ignored, ISkillStage* stage, bool minimal) override;
    virtual void Act(int32_t, BattleUnit*, ISkillStage*) {}
    CV_CLASS(OnceStatusSkill, DamageSkill, CV_NONSERIALIZED(Value));
};

class SelfCostSkill final : public OnceStatusSkill
{
public:
    void Act(int32_t amount, BattleUnit* target, ISkillStage* stage) override;
    CV_CLASS(SelfCostSkill, OnceStatusSkill);
};

class SkillTextSkill final : public OnceStatusSkill
{
public:
    void Act(int32_t amount, BattleUnit* target, ISkillStage* stage) override;
    CV_CLASS(SkillTextSkill, OnceStatusSkill);
};

class SelfEffectFromDamageSkill final : public OnceStatusSkill
{
public:
    TriggerParams* Params = nullptr;
    void Prepare(SkillRecord* skill, BattleUnit* caster) override;
    void Act(int32_t amount, BattleUnit* target, ISkillStage* stage) override;
    CV_CLASS(SelfEffectFromDamageSkill, OnceStatusSkill, CV_NONSERIALIZED(Params));
};

// Gives its caster a HookedSweepTrigger (of the first level value) for three turns, once: a caster
// that already holds one in any of its effects gets nothing.
class SweepTriggerGrantSkill final : public TimedGrantSkill
{
public:
    static constexpr uint16_t kTurns = 3;
    void Prepare(SkillRecord* skill, BattleUnit* caster) override { PrepareFirstValue(skill, caster, kTurns); }
    int32_t Execute(int32_t hitCount, int32_t hitIndex, GridCell cell, BattleUnit* attacker, BattleUnit* target,
                    System::Object* ignored, ISkillStage* stage, bool minimal) override;
    BattleUnit* BearerOf(BattleUnit*) override { return Caster; }
    EffectComponent* MakeComponent(ISkillStage* stage) override;
    CV_CLASS(SweepTriggerGrantSkill, TimedGrantSkill);
};
// Lowers its target's defence on the first hit of a use: a target carrying the skill's effect gets
// its turns renewed (value 1), any other a new effect with a PercentRateModifier lowering by
// value 2 percent; then the target is marked for the follow-up (an effect of the skill holding a
// FollowUpMarker, added once, renewed with the rest). Answers 0.
class RateDownWithFollowUpSkill final : public TimedGrantSkill
{
public:
    void Prepare(SkillRecord* skill, BattleUnit* caster) override { PrepareLevels(skill, caster); }
    int32_t Execute(int32_t hitCount, int32_t hitIndex, GridCell cell, BattleUnit* attacker, BattleUnit* target,
                    System::Object* ignored, ISkillStage* stage, bool minimal) override;
    EffectComponent* MakeComponent(ISkillStage*) override;
    CV_CLASS(RateDownWithFollowUpSkill, TimedGrantSkill);
};
}  // namespace Game
