#pragma once
// The gates of skill triggers: asked by a trigger's Fire after its predicate passed, a gate admits
// by chance, on every n-th time, the first n times, once, or always. Each trigger has its own gate
// (a factory never shares one) and its owning skill effect resets it on the effect's reset events.
//
//     trigger->Gate = cv::New<Game::EveryNthGate>(2);    // admits the 2nd, 4th, 6th ... test
//     trigger->Gate->Reset();                            // counts from the first again
//
// The gates and what Test answers (Reset puts the counter back):
//     TriggerGate (percent, record)   a roll of RandomUtil::ChancePercent (percent)
//     SplitChanceGate (percent, rec)  a roll of percent / Attempts (integer division), then Attempts + 1
//     EveryNthGate (period)           Counter == Period; Counter back to 1 then, else one more
//     LimitedCountGate (limit)        Limit >= Counter (then Counter + 1): the first Limit tests
//     OnceGate ()                     the first test after construction or a Rearm
//     DistinctGate (count)            always; Admit (value) is true once per value until a Reset
// A failed roll tells FailureNotice (the skill's id and class key) when it is set: the play
// controller sets it; unset, nothing is told. Counters are not bounded and wrap as 32-bit
// integers. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class BattleUnit;
class SkillRecord;

class TriggerGate : public System::Object
{
public:
    int32_t ChancePercent = 0;
    int32_t SkillId = 0;
    cv::Str ClassKey;

    // Told of every failed roll of a chance gate: (skill id, class key). Set by the play controller.
    using FailureNoticeHandler = void (*)(int32_t skillId, cv::Str classKey);
    static FailureNoticeHandler FailureNotice;

    TriggerGate() = default;
    // NullReferenceException for a null record.
    TriggerGate(int32_t percent, SkillRecord* record);

    virtual bool Test();
    virtual void Reset() {}

    CV_CLASS(TriggerGate, System::Object, CV_NONSERIALIZED(ChancePercent, SkillId, ClassKey));

protected:
    // The roll of the percent, with the failure notice when it fails.
    bool Roll(int32_t percent);
};

class SplitChanceGate final : public TriggerGate
{
public:
    int32_t Attempts = 1;
    SplitChanceGate(int32_t percent, SkillRecord* record) : TriggerGate(percent, record) {}
    bool Test() override;
    void Reset() override { Attempts = 1; }
    void OnUnitReset(BattleUnit*) { Reset(); }
    CV_CLASS(SplitChanceGate, TriggerGate, CV_NONSERIALIZED(Attempts));
};

class EveryNthGate final : public TriggerGate
{
public:
    int32_t Period = 0;
    int32_t Counter = 1;
    explicit EveryNthGate(int32_t period) : Period(period) {}
    bool Test() override;
    void Reset() override { Counter = 1; }
    void OnUnitReset(BattleUnit*) { Reset(); }
    CV_CLASS(EveryNthGate, TriggerGate, CV_NONSERIALIZED(Period, Counter));
};

class LimitedCountGate final : public TriggerGate
{
public:
    int32_t Limit = 0;
    int32_t Counter = 1;
    explicit LimitedCountGate(int32_t limit) : Limit(limit) {}
    bool Test() override;
    void Reset() override { Counter = 1; }
    void OnUnitReset(BattleUnit*) { Reset(); }
    CV_CLASS(LimitedCountGate, TriggerGate, CV_NONSERIALIZED(Limit, Counter));
};

class OnceGate final : public TriggerGate
{
public:
    bool Armed = true;
    OnceGate() = default;
    bool Test() override;
    void Reset() override { Armed = true; }
    void Rearm(BattleUnit*) { Reset(); }
    CV_CLASS(OnceGate, TriggerGate, CV_NONSERIALIZED(Armed));
};

class DistinctGate final : public TriggerGate
{
public:
    cv::List<System::Object*>* Seen = nullptr;
    cv::List<int32_t>* SeenIds = nullptr;
    // The count is kept by no operation.
    explicit DistinctGate(int32_t count);
    bool Test() override { return true; }
    void Reset() override
    {
        Seen->Clear();
        SeenIds->Clear();
    }
    void OnUnitReset(BattleUnit*) { Reset(); }
    // False when the value was admitted since the last reset; else it is remembered and true.
    bool Admit(System::Object* value);
    // The same for a number (a record id), compared by value.
    bool AdmitId(int32_t id);
    CV_CLASS(DistinctGate, TriggerGate, CV_NONSERIALIZED(Seen, SeenIds));
};
}  // namespace Game
