#pragma once
// The unit status kinds. NormalStatus is the status of a unit without one: every unit's slot holds
// it from the unit's construction, and a cleared status is replaced by a new one. BasicStatus is
// the base of most kinds: both answer the neutral defaults (Apply and Remove do nothing, Tick 0,
// the empty text) with code 0 and flag false. Each kind's constructor sets its code (the skill
// effect type that applies it) and flag:
//
//     kind                 base          Code  StatusFlag  own fields
//     StatusKind1          BasicStatus   1     true
//     StatusKind2          BasicStatus   2     false
//     StatusKind5          BasicStatus   5     false
//     StatusKind5FollowUp  BasicStatus   5     false       amount, follow-up byte (the timed kind 5)
//     StatusKind6          BasicStatus   6     true        source unit, carrier unit
//     StatusKind8          UnitStatus    8     false       callback
//     StatusKind9          BasicStatus   9     true
//     StatusKind10         UnitStatus    10    true
//     StatusKind12         BasicStatus   12    true
//     CountMark            BasicStatus   0     false       markCount (2 when made)
//     ExtraMoveStatus      BasicStatus   0     false       MoveBonus, the move count (2 when made)
//     Status4              EffectComponent (never a unit's status)
//
// StatusKind8 and StatusKind10 answer 1 to Tick. Every main status gives the unit a new
// NormalStatus when it ends while it is still the unit's status (so a status whose effect ran out
// or was cleared does not stay on); StatusKind1, StatusKind6 and StatusKind5FollowUp do so always (the follow-up then applies a
// trigger record of the unit, its byte and its amount); CountMark leaves the unit's mark list and
// shows "Mark". Main thread only.
#include "Game/Battle/BattleEffects.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class NormalStatus final : public UnitStatus
{
public:
    int32_t Tick() override { return 0; }
    void Apply(BattleUnit*) override {}
    void Remove(BattleUnit*) override {}
    cv::Str DisplayText() override;
    CV_CLASS(NormalStatus, UnitStatus);
};

class BasicStatus : public UnitStatus
{
public:
    int32_t Tick() override { return 0; }
    void Apply(BattleUnit*) override {}
    // A unit whose status this still is falls back to a new NormalStatus.
    void Remove(BattleUnit* unit) override;
    cv::Str DisplayText() override;
    CV_CLASS(BasicStatus, UnitStatus);
};

class StatusKind1 final : public BasicStatus
{
public:
    StatusKind1() { Code = 1, StatusFlag = true; }
    void Remove(BattleUnit* unit) override;
    CV_CLASS(StatusKind1, BasicStatus);
};

class StatusKind2 final : public BasicStatus
{
public:
    StatusKind2() { Code = 2; }
    CV_CLASS(StatusKind2, BasicStatus);
};

class StatusKind5 final : public BasicStatus
{
public:
    StatusKind5() { Code = 5; }
    CV_CLASS(StatusKind5, BasicStatus);
};

class StatusKind5FollowUp final : public BasicStatus
{
public:
    float followAmount = 0;
    uint8_t followUp = 0;
    StatusKind5FollowUp() { Code = 5; }
    StatusKind5FollowUp(uint8_t byte, float amountValue) : followAmount(amountValue), followUp(byte) { Code = 5; }
    void Remove(BattleUnit* unit) override;
    CV_CLASS(StatusKind5FollowUp, BasicStatus, CV_NONSERIALIZED(followAmount, followUp));
};

class StatusKind6 final : public BasicStatus
{
public:
    BattleUnit* source = nullptr;
    BattleUnit* carrier = nullptr;
    StatusKind6() { Code = 6, StatusFlag = true; }
    void Remove(BattleUnit* unit) override;
    CV_CLASS(StatusKind6, BasicStatus, CV_NONSERIALIZED(source, carrier));
};

class StatusKind8 final : public UnitStatus
{
public:
    cv::Delegate<void(BattleUnit*)>* callback = nullptr;
    StatusKind8() { Code = 8; }
    int32_t Tick() override { return 1; }
    void Apply(BattleUnit*) override {}
    void Remove(BattleUnit* unit) override;
    cv::Str DisplayText() override;
    CV_CLASS(StatusKind8, UnitStatus, CV_NONSERIALIZED(callback));
};

class StatusKind9 final : public BasicStatus
{
public:
    StatusKind9() { Code = 9, StatusFlag = true; }
    CV_CLASS(StatusKind9, BasicStatus);
};

class StatusKind10 final : public UnitStatus
{
public:
    StatusKind10() { Code = 10, StatusFlag = true; }
    int32_t Tick() override { return 1; }
    void Apply(BattleUnit*) override {}
    void Remove(BattleUnit* unit) override;
    cv::Str DisplayText() override;
    CV_CLASS(StatusKind10, UnitStatus);
};

class StatusKind12 final : public BasicStatus
{
public:
    StatusKind12() { Code = 12, StatusFlag = true; }
    CV_CLASS(StatusKind12, BasicStatus);
};

class CountMark final : public BasicStatus
{
public:
    int32_t markCount = 2;
    void Remove(BattleUnit* unit) override;
    cv::Str DisplayText() override;
    CV_CLASS(CountMark, BasicStatus, CV_NONSERIALIZED(markCount));
};

// A move condition: kept in the unit's move modifier list, never its status.
class ExtraMoveStatus final : public BasicStatus
{
public:
    ExtraMoveStatus() { MoveBonus = 2; }
    // Leaves the unit's move modifier list (every place it stands in).
    void Remove(BattleUnit* unit) override;
    CV_CLASS(ExtraMoveStatus, BasicStatus);
};

// The kind-4 condition: a plain component carried by an effect, never a unit's status.
class Status4 final : public EffectComponent
{
public:
    CV_CLASS(Status4, EffectComponent);
};

// Registers the status classes, bases first.
void RegisterUnitStatusClasses(cv::Image* image);
}  // namespace Game
