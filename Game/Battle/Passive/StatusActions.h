#pragma once
// The passive skill actions that build no modifier component of their own: a status through the
// status applier, a recovery of hit points or skill points, a move of the target's skill countdown
// or of its skill cost percent, an announcement alone, or a forward to another action.
//
//     auto* stun = cv::New<Game::Passive::Status6Action>(holder);
//     stun->Turns = 2;                    // the factory writes the fields
//     effect->AddAction(stun);            // Id, Value and Reporter from the effect
//
// To report an amount: with a Reporter, (target, Id, a new empty list of texts, Value, amount);
// to report with text: the same with a list holding the action's ToString. Without a Reporter
// nothing is reported and the rest of Apply runs.
//
//     action                    Apply (target)
//     Status1/4/5/9/10/12       StatusApplier::ApplyStatusN (Id, Value, target, Reporter, Turns)
//     Status6Action             ApplyStatus6 with the cause Source
//     Status13Action            ApplyStatus13 (Id, Value, Source, target, Reporter, one draw of
//                               RandomUtil::Range (1, 2), which is 1)
//     ExtraMoveAction           ApplyExtraMove (..., Turns, Count)
//     ClearStatusAction         ClearStatus (Id, Value, target, Source, Reporter)
//     Status5TimedAction        nothing when AddNew is false and the target has an effect of Id;
//                               else ApplyStatus5Timed (..., Turns, 0, Amount)
//     EffectRecordAction        report (Amount truncated); the target's ApplyRecoveryRecord
//     AlliesRecordAction        on each of the target's side (itself included, the list's length
//                               read anew each step): report, the record, then SpAmount of SP
//                               (a percentage of the maximum when IsPercent)
//     AlliesEffectRecordAction  the same without the SP, reporting SpAmount
//     UnitValueAction           report ReportAmount; RecoverHp or RecoverHpPercent by Amount
//     ValueChangeAction         report Amount; RecoverSp or RecoverSpPercent by Amount
//     ReportAction              report with text (Amount)
//     EntryStepAction           an increase on a status-immune unit stops (no report); else report
//                               with text (+/- Amount) and the countdown moved by it
//     GaugeShiftAction          report Amount; SkillCostPercent +/- Amount; a handler on the
//                               unit's reset (entry 1) puts the percent back to 100 (one more on
//                               every Apply, never removed)
//     ForwardAction(B)          Inner's Apply
//
// Turns go to the applier as their low 16 bits. A null target or Inner raises
// NullReferenceException. EffectRecordAction is also the record of a unit's own HP recovery (its Id
// -2 for the turn start's regeneration; BattleUnit::ApplyRecoveryRecord reads Amount, IsPercent and
// Unconditional). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/Passive/SkillActions.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
class BattleUnit;

// A recovery of hit points: Amount (a percentage of the maximum when IsPercent), the flag handed
// to the unit's ApplyRecoveryRecord, and whether a unit that is not active or has no HP left
// recovers all the same.
class EffectRecordAction : public Passive::SkillAction
{
public:
    float Amount = 0;
    bool IsPercent = false;
    bool RecoveryFlag = false;
    bool Unconditional = false;

    EffectRecordAction() = default;
    EffectRecordAction(BattleUnit* source, bool isPercent, float amount);
    void Apply(BattleUnit* target) override;
    CV_CLASS(EffectRecordAction, Passive::SkillAction, CV_NONSERIALIZED(Amount, IsPercent, RecoveryFlag, Unconditional));
};
}  // namespace Game

namespace Game::Passive
{
// The status actions of one applier operation with a turn count.
class Status1Action final : public SkillAction
{
public:
    int32_t Turns = 1;
    Status1Action() = default;
    explicit Status1Action(BattleUnit* source) : SkillAction(source) {}
    void Apply(BattleUnit* target) override;
    CV_CLASS(Status1Action, SkillAction, CV_NONSERIALIZED(Turns));
};

class Status4Action final : public SkillAction
{
public:
    int32_t Turns = 1;
    Status4Action() = default;
    explicit Status4Action(BattleUnit* source) : SkillAction(source) {}
    void Apply(BattleUnit* target) override;
    CV_CLASS(Status4Action, SkillAction, CV_NONSERIALIZED(Turns));
};

class Status5Action final : public SkillAction
{
public:
    int32_t Turns = 0;
    Status5Action() = default;
    Status5Action(BattleUnit* source, int32_t turns) : SkillAction(source), Turns(turns) {}
    void Apply(BattleUnit* target) override;
    CV_CLASS(Status5Action, SkillAction, CV_NONSERIALIZED(Turns));
};

class Status6Action final : public SkillAction
{
public:
    int32_t Turns = 1;
    Status6Action() = default;
    explicit Status6Action(BattleUnit* source) : SkillAction(source) {}
    void Apply(BattleUnit* target) override;
    CV_CLASS(Status6Action, SkillAction, CV_NONSERIALIZED(Turns));
};

class Status9Action final : public SkillAction
{
public:
    int32_t Turns = 1;
    Status9Action() = default;
    explicit Status9Action(BattleUnit* source) : SkillAction(source) {}
    void Apply(BattleUnit* target) override;
    CV_CLASS(Status9Action, SkillAction, CV_NONSERIALIZED(Turns));
};

class Status10Action final : public SkillAction
{
public:
    int32_t Turns = 1;
    Status10Action() = default;
    explicit Status10Action(BattleUnit* source) : SkillAction(source) {}
    void Apply(BattleUnit* target) override;
    CV_CLASS(Status10Action, SkillAction, CV_NONSERIALIZED(Turns));
};

class Status12Action final : public SkillAction
{
public:
    int32_t Turns = 1;
    Status12Action() = default;
    explicit Status12Action(BattleUnit* source) : SkillAction(source) {}
    void Apply(BattleUnit* target) override;
    CV_CLASS(Status12Action, SkillAction, CV_NONSERIALIZED(Turns));
};

class Status13Action final : public SkillAction
{
public:
    Status13Action() = default;
    explicit Status13Action(BattleUnit* source) : SkillAction(source) {}
    void Apply(BattleUnit* target) override;
    CV_CLASS(Status13Action, SkillAction);
};

class ExtraMoveAction final : public SkillAction
{
public:
    int32_t Turns = 1;
    int32_t Count = 0;
    ExtraMoveAction() = default;
    ExtraMoveAction(BattleUnit* source, int32_t id, int32_t turns) : SkillAction(source), Turns(turns) { Id = id; }
    void Apply(BattleUnit* target) override;
    CV_CLASS(ExtraMoveAction, SkillAction, CV_NONSERIALIZED(Turns, Count));
};

class ClearStatusAction final : public SkillAction
{
public:
    // One factory sets it; no operation reads it.
    bool Flag = false;
    ClearStatusAction() = default;
    explicit ClearStatusAction(BattleUnit* source) : SkillAction(source) {}
    void Apply(BattleUnit* target) override;
    CV_CLASS(ClearStatusAction, SkillAction, CV_NONSERIALIZED(Flag));
};

class Status5TimedAction final : public SkillAction
{
public:
    int32_t Amount = 0;
    int32_t Turns = 0;
    Status5TimedAction() = default;
    // The presenter is not kept.
    Status5TimedAction(BattleUnit* source, int32_t amount, ISkillPresenter* presenter)
        : SkillAction(source), Amount(amount)
    {
        (void)presenter;
    }
    void Apply(BattleUnit* target) override;
    CV_CLASS(Status5TimedAction, SkillAction, CV_NONSERIALIZED(Amount, Turns));
};

// The recovery of every unit on the target's side: the record's HP, then SpAmount of SP.
class AlliesRecordAction : public EffectRecordAction
{
public:
    int32_t SpAmount = 0;
    AlliesRecordAction() = default;
    AlliesRecordAction(BattleUnit* source, int32_t hpAmount, int32_t spAmount, bool isPercent)
        : EffectRecordAction(source, isPercent, float(hpAmount)), SpAmount(spAmount)
    {
    }
    void Apply(BattleUnit* target) override;
    CV_CLASS(AlliesRecordAction, EffectRecordAction, CV_NONSERIALIZED(SpAmount));

protected:
    void ApplyToSide(BattleUnit* target, bool withSp, int32_t reported);
};

class AlliesEffectRecordAction final : public AlliesRecordAction
{
public:
    AlliesEffectRecordAction() = default;
    AlliesEffectRecordAction(BattleUnit* source, int32_t amount, bool isPercent)
        : AlliesRecordAction(source, amount, 0, isPercent)
    {
    }
    void Apply(BattleUnit* target) override;
    CV_CLASS(AlliesEffectRecordAction, AlliesRecordAction);
};

class UnitValueAction final : public SkillAction
{
public:
    int32_t Amount = 0;
    // 0 after construction; the factories set it.
    int32_t ReportAmount = 0;
    bool IsPercent = false;
    bool RecoveryFlag = false;
    UnitValueAction() = default;
    UnitValueAction(BattleUnit* source, int32_t amount, bool isPercent)
        : SkillAction(source), Amount(amount), IsPercent(isPercent)
    {
    }
    void Apply(BattleUnit* target) override;
    CV_CLASS(UnitValueAction, SkillAction, CV_NONSERIALIZED(Amount, ReportAmount, IsPercent, RecoveryFlag));
};

class ValueChangeAction final : public SkillAction
{
public:
    int32_t Amount = 0;
    bool IsPercent = false;
    bool RecoveryFlag = false;
    ValueChangeAction() = default;
    explicit ValueChangeAction(BattleUnit* source) : SkillAction(source) {}
    ValueChangeAction(BattleUnit* source, int32_t amount, bool isPercent)
        : SkillAction(source), Amount(amount), IsPercent(isPercent)
    {
    }
    void Apply(BattleUnit* target) override;
    CV_CLASS(ValueChangeAction, SkillAction, CV_NONSERIALIZED(Amount, IsPercent, RecoveryFlag));
};

class ReportAction final : public SkillAction
{
public:
    int32_t Amount = 0;
    ReportAction() = default;
    // The object is not kept.
    ReportAction(BattleUnit* source, System::Object* unused, int32_t amount) : SkillAction(source), Amount(amount)
    {
        (void)unused;
    }
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(ReportAction, SkillAction, CV_NONSERIALIZED(Amount));
};

class EntryStepAction final : public SkillAction
{
public:
    int32_t Amount = 0;
    bool IsIncrease = false;
    EntryStepAction() = default;
    explicit EntryStepAction(BattleUnit* source) : SkillAction(source) {}
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(EntryStepAction, SkillAction, CV_NONSERIALIZED(Amount, IsIncrease));
};

class GaugeShiftAction final : public SkillAction
{
public:
    int32_t Amount = 0;
    bool IsIncrease = false;
    GaugeShiftAction() = default;
    explicit GaugeShiftAction(BattleUnit* source) : SkillAction(source) {}
    void Apply(BattleUnit* target) override;
    // The reset handler: the unit's SkillCostPercent back to 100.
    void RestoreCost(BattleUnit* unit);
    CV_CLASS(GaugeShiftAction, SkillAction, CV_NONSERIALIZED(Amount, IsIncrease));
};

class ForwardAction final : public SkillAction
{
public:
    SkillAction* Inner = nullptr;
    ForwardAction() = default;
    ForwardAction(BattleUnit* source, SkillAction* inner) : SkillAction(source), Inner(inner) {}
    void Apply(BattleUnit* target) override;
    CV_CLASS(ForwardAction, SkillAction, CV_NONSERIALIZED(Inner));
};

class ForwardActionB final : public SkillAction
{
public:
    SkillAction* Inner = nullptr;
    ForwardActionB() = default;
    ForwardActionB(BattleUnit* source, SkillAction* inner) : SkillAction(source), Inner(inner) {}
    void Apply(BattleUnit* target) override;
    CV_CLASS(ForwardActionB, SkillAction, CV_NONSERIALIZED(Inner));
};
}  // namespace Game::Passive
