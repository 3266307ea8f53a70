#pragma once
// The unit status kinds. NormalStatus is the status of a unit without one: every unit's slot holds
// it from the unit's construction, and a cleared status is replaced by a new one. BasicStatus is
// the base of most kinds: both answer the neutral defaults (Attach and Detach do nothing,
// TurnQuery 0, the empty text) with kind 0 and flag false. Each kind's constructor sets its kind
// number (the skill effect type that applies it) and flag:
//
//     kind                 base          statusKind  statusFlag  own fields
//     StatusKind1          BasicStatus   1           true
//     StatusKind2          BasicStatus   2           false
//     StatusKind5          BasicStatus   5           false
//     StatusKind5FollowUp  BasicStatus   5           false       amount, follow-up byte
//     StatusKind6          BasicStatus   6           true        source unit, carrier unit
//     StatusKind8          UnitStatus    8           false       callback
//     StatusKind9          BasicStatus   9           true
//     StatusKind10         UnitStatus    10          true
//     StatusKind12         BasicStatus   12          true
//     CountMark            BasicStatus   0           false       markCount (2 when made)
//
// StatusKind8 and StatusKind10 answer 1 to TurnQuery. StatusKind1, StatusKind6 and
// StatusKind5FollowUp give the unit a new NormalStatus when they end (the follow-up then applies a
// trigger record of the unit, its byte and its amount); CountMark leaves the unit's mark list and
// shows "Mark". Main thread only.
#include "Game/Battle/BattleEffects.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class NormalStatus final : public UnitStatus
{
public:
    int32_t TurnQuery() override { return 0; }
    void Attach(BattleUnit*) override {}
    void Detach(BattleUnit*) override {}
    cv::Str DisplayText() override;
    CV_CLASS(NormalStatus, UnitStatus);
};

class BasicStatus : public UnitStatus
{
public:
    int32_t TurnQuery() override { return 0; }
    void Attach(BattleUnit*) override {}
    void Detach(BattleUnit*) override {}
    cv::Str DisplayText() override;
    CV_CLASS(BasicStatus, UnitStatus);
};

class StatusKind1 final : public BasicStatus
{
public:
    StatusKind1() { statusKind = 1, statusFlag = true; }
    void Detach(BattleUnit* unit) override;
    CV_CLASS(StatusKind1, BasicStatus);
};

class StatusKind2 final : public BasicStatus
{
public:
    StatusKind2() { statusKind = 2; }
    CV_CLASS(StatusKind2, BasicStatus);
};

class StatusKind5 final : public BasicStatus
{
public:
    StatusKind5() { statusKind = 5; }
    CV_CLASS(StatusKind5, BasicStatus);
};

class StatusKind5FollowUp final : public BasicStatus
{
public:
    float followAmount = 0;
    uint8_t followUp = 0;
    StatusKind5FollowUp() { statusKind = 5; }
    StatusKind5FollowUp(uint8_t byte, float amountValue) : followAmount(amountValue), followUp(byte) { statusKind = 5; }
    void Detach(BattleUnit* unit) override;
    CV_CLASS(StatusKind5FollowUp, BasicStatus, CV_NONSERIALIZED(followAmount, followUp));
};

class StatusKind6 final : public BasicStatus
{
public:
    BattleUnit* source = nullptr;
    BattleUnit* carrier = nullptr;
    StatusKind6() { statusKind = 6, statusFlag = true; }
    void Detach(BattleUnit* unit) override;
    CV_CLASS(StatusKind6, BasicStatus, CV_NONSERIALIZED(source, carrier));
};

class StatusKind8 final : public UnitStatus
{
public:
    cv::Delegate<void(BattleUnit*)>* callback = nullptr;
    StatusKind8() { statusKind = 8; }
    int32_t TurnQuery() override { return 1; }
    void Attach(BattleUnit*) override {}
    void Detach(BattleUnit*) override {}
    cv::Str DisplayText() override;
    CV_CLASS(StatusKind8, UnitStatus, CV_NONSERIALIZED(callback));
};

class StatusKind9 final : public BasicStatus
{
public:
    StatusKind9() { statusKind = 9, statusFlag = true; }
    CV_CLASS(StatusKind9, BasicStatus);
};

class StatusKind10 final : public UnitStatus
{
public:
    StatusKind10() { statusKind = 10, statusFlag = true; }
    int32_t TurnQuery() override { return 1; }
    void Attach(BattleUnit*) override {}
    void Detach(BattleUnit*) override {}
    cv::Str DisplayText() override;
    CV_CLASS(StatusKind10, UnitStatus);
};

class StatusKind12 final : public BasicStatus
{
public:
    StatusKind12() { statusKind = 12, statusFlag = true; }
    CV_CLASS(StatusKind12, BasicStatus);
};

class CountMark final : public BasicStatus
{
public:
    int32_t markCount = 2;
    void Detach(BattleUnit* unit) override;
    cv::Str DisplayText() override;
    CV_CLASS(CountMark, BasicStatus, CV_NONSERIALIZED(markCount));
};

// Registers the status classes, bases first.
void RegisterUnitStatusClasses(cv::Image* image);
}  // namespace Game
