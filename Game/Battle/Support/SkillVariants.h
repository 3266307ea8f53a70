#pragma once
// The small skill variants over the skill base (SkillRegistry.h) and the kind-6 unit state. Each
// skill keeps the skill data it was resolved with and finishes an application with the base's
// follow-up step (FinishApply: the status of the data's effect kind on the target through
// SkillBase::RunEffect, for the count as its turns, the completion kept with the run).
//
//     SimpleSkill       Resolve: the base's resolution, the data kept
//     CountingSkill     Resolve: as SimpleSkill, then the first of the two level counts is its
//                       target count (SkillBase::CountTargets); ApplyTo (done): the follow-up on
//                       its main target with that count
//     LinkedEffectSkill ApplyTo (user, target, done): state 5; the follow-up on the target with
//                       count 3; then a new three-turn effect of the data's id from the user whose
//                       amount is the first level count, carrying an EffectCounter (count, 1), on
//                       the target
//     SkillType41       Resolve: the base's, the user and data kept, the two level counts are its
//                       effect count (turns) and amount; ApplyTo (target, done): a target that
//                       carries an effect of its id has the turns of that effect renewed on every
//                       unit of its side that carries one; otherwise it gets a new effect of the
//                       count and amount with a kind-1 entry of the amount; the follow-up in both
//                       cases
//     SkillType37       over the barrier-granting scene skill: Resolve keeps the data's id, then
//                       the base's; its targets are its user first, then every candidate on an
//                       area cell that carries no marker component; ApplyTo (target, done): the
//                       user gets a recovery record of the data's id for the skill's amount, every
//                       other target the kind-6 unit state from the user for modeValue (2) turns
//     UnitStateKind6    a unit status of code 6 and flag 1 with the empty name; End (unit): the
//                       unit's linked record is cleared and the unit gets a fresh default status;
//                       the end of its effect ends it (Remove)
//
// Three skills of the active skill factory (class keys "chara_logic_43" to "chara_logic_45") carry
// nothing but the integer they are made with, kept as the base's first flag (SkillBase::firstFlag);
// their preparation, targets and status are the base's, a hit does nothing and shows 0:
//     SetStatusKindSkill          made with 1
//     AttackModifierStatusSkill   made with nothing (0)
//     AnnounceEffectSkillVariant  an AnnounceEffectSkill (Skills/AnnounceEffectSkill.h) made with 0
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Battle/Skills/AnnounceEffectSkill.h"
#include "Game/Battle/Skills/SceneSkills.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
class BattleUnit;
class SkillCallback;
class SkillRecord;

// A counted effect entry: a count and a value.
class EffectCounter final : public EffectComponent
{
public:
    int32_t Count = 0;
    int32_t CountValue = 0;
    EffectCounter() = default;
    EffectCounter(int32_t count, int32_t value) : Count(count), CountValue(value) {}
    cv::Str DisplayText() override { return cv::EmptyString(); }
    CV_CLASS(EffectCounter, EffectComponent, CV_NONSERIALIZED(Count, CountValue));
};

class SimpleSkill : public SkillBase
{
public:
    bool hasSkillData = false;
    SkillRecord* skillData = nullptr;
    int32_t skillState = 0;
    void Prepare(SkillRecord* data, BattleUnit* user) override;
    // The base's follow-up step on the target with the count.
    void FinishApply(BattleUnit* target, SkillCallback* done, int32_t count);
    // The user's side (0 or 1).
    int32_t UserSide() const;
    CV_CLASS(SimpleSkill, SkillBase, CV_NONSERIALIZED(hasSkillData, skillData, skillState));
};

class CountingSkill final : public SimpleSkill
{
public:
    uint16_t targetCount = 0;
    void Prepare(SkillRecord* data, BattleUnit* user) override;
    void ApplyTo(SkillCallback* done);
    CV_CLASS(CountingSkill, SimpleSkill, CV_NONSERIALIZED(targetCount));
};

class LinkedEffectSkill final : public SimpleSkill
{
public:
    static constexpr int32_t kState = 5;
    static constexpr uint16_t kTurns = 3;
    void ApplyTo(BattleUnit* user, BattleUnit* target, SkillCallback* done);
    CV_CLASS(LinkedEffectSkill, SimpleSkill);
};

class SkillType41 final : public SimpleSkill
{
public:
    int32_t effectCount = 1;
    int32_t effectAmount = 0;
    void Prepare(SkillRecord* data, BattleUnit* user) override;
    void ApplyTo(BattleUnit* target, SkillCallback* done);
    CV_CLASS(SkillType41, SimpleSkill, CV_NONSERIALIZED(effectCount, effectAmount));
};

class SkillType37 final : public SceneLogic17
{
public:
    int32_t modeValue = 2;
    int32_t dataId = 0;
    void Prepare(SkillRecord* data, BattleUnit* user) override;
    void CollectTargets(cv::List<BattleUnit*>* allies, cv::List<BattleUnit*>* opponents) override;
    void ApplyTo(BattleUnit* target, SkillCallback* done);
    CV_CLASS(SkillType37, SceneLogic17, CV_NONSERIALIZED(modeValue, dataId));
};

class UnitStateKind6 final : public UnitStatus
{
public:
    // Set when it is installed: the unit that put it and the unit it is on.
    BattleUnit* source = nullptr;
    BattleUnit* carrier = nullptr;
    UnitStateKind6() { Code = 6, StatusFlag = true; }
    cv::Str DisplayText() override { return cv::EmptyString(); }
    void Remove(BattleUnit* unit) override { End(unit); }
    void End(BattleUnit* unit);
    CV_CLASS(UnitStateKind6, UnitStatus, CV_NONSERIALIZED(source, carrier));
};

class SetStatusKindSkill final : public SkillBase
{
public:
    explicit SetStatusKindSkill(uint8_t value) : SkillBase(value, 0) {}
    CV_CLASS(SetStatusKindSkill, SkillBase);
};

class AttackModifierStatusSkill final : public SkillBase
{
public:
    CV_CLASS(AttackModifierStatusSkill, SkillBase);
};

class AnnounceEffectSkillVariant final : public AnnounceEffectSkill
{
public:
    AnnounceEffectSkillVariant() : AnnounceEffectSkill(uint8_t{0}) {}
    CV_CLASS(AnnounceEffectSkillVariant, AnnounceEffectSkill);
};

void RegisterSkillVariantClasses(cv::Image* image);
}  // namespace Game
