/*
 * Answers whether a skill trigger may act. The chance gates meet in Roll, which reports a failed
 * draw, while the counting gates compare first and change their own state afterwards. A Test call
 * can therefore spend an attempt or a turn of the count, so a trigger should ask once per event.
 */
#include "Game/Battle/Passive/TriggerGate.h"

#include "Game/Battle/SkillRegistry.h"
#include "Game/Common/RandomUtil.h"

namespace Game
{
TriggerGate::FailureNoticeHandler TriggerGate::FailureNotice = nullptr;

TriggerGate::TriggerGate(int32_t percent, SkillRecord* record) : ChancePercent(percent)
{
    if (record == nullptr)
        cv::ThrowNullReference();
    SkillId = record->id;
    ClassKey = record->logicKey;
}

bool TriggerGate::Roll(int32_t percent)
{
    if (RandomUtil::ChancePercent(percent))
        return true;
    if (FailureNotice != nullptr)
        FailureNotice(SkillId, ClassKey);
    return false;
}

bool TriggerGate::Test()
{
    return Roll(ChancePercent);
}

bool SplitChanceGate::Test()
{
    // The division drops the remainder: 50 percent gives rolls of 50, 25, 16 and 12. The zero case
    // can arise once the counter has wrapped, and dividing by it would fault.
    const int32_t percent = Attempts == 0 ? 0 : ChancePercent / Attempts;
    const bool passed = Roll(percent);
    Attempts = int32_t(uint32_t(Attempts) + 1u);
    return passed;
}

bool EveryNthGate::Test()
{
    const bool result = Counter == Period;
    Counter = result ? 1 : int32_t(uint32_t(Counter) + 1u);
    return result;
}

bool LimitedCountGate::Test()
{
    if (Limit < Counter)
        return false;
    Counter = int32_t(uint32_t(Counter) + 1u);
    return true;
}

bool OnceGate::Test()
{
    if (!Armed)
        return false;
    Armed = false;
    return true;
}

DistinctGate::DistinctGate(int32_t) : Seen(cv::New<cv::List<System::Object*>>()), SeenIds(cv::New<cv::List<int32_t>>()) {}

bool DistinctGate::Admit(System::Object* value)
{
    if (Seen->Contains(value))
        return false;
    Seen->Add(value);
    return true;
}

bool DistinctGate::AdmitId(int32_t id)
{
    if (SeenIds->Contains(id))
        return false;
    SeenIds->Add(id);
    return true;
}
}  // namespace Game
