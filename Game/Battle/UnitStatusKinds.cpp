/*
 * Ends unit statuses and supplies their display texts. Some Remove overrides reset the unit's
 * status through StatusApplier only while they still occupy its slot, some reset it
 * unconditionally, and the count mark and the extra move leave the unit's lists without touching
 * the slot. The registration function makes the classes known to the given image.
 */
#include "Game/Battle/UnitStatusKinds.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Battle/SkillRegistry.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/StatusApplier.h"

namespace Game
{
cv::Str NormalStatus::DisplayText() { return cv::EmptyString(); }
cv::Str BasicStatus::DisplayText() { return cv::EmptyString(); }
cv::Str StatusKind8::DisplayText() { return cv::EmptyString(); }
cv::Str StatusKind10::DisplayText() { return cv::EmptyString(); }
// The count mark's own text; every other status shows nothing.
cv::Str CountMark::DisplayText() { return CV_LIT(u"Mark"); }

namespace
{
void ResetIfCurrent(BattleUnit* unit, UnitStatus* status)
{
    // A status that was replaced before its removal arrives must not clear its successor, so the
    // slot is compared by identity.
    if (unit != nullptr && unit->status == status)
        StatusApplier::ResetStatus(unit);
}
}  // namespace

void BasicStatus::Remove(BattleUnit* unit) { ResetIfCurrent(unit, this); }
void StatusKind8::Remove(BattleUnit* unit) { ResetIfCurrent(unit, this); }
void StatusKind10::Remove(BattleUnit* unit) { ResetIfCurrent(unit, this); }

void ExtraMoveStatus::Remove(BattleUnit* unit)
{
    // The loop repeats until Remove finds no further entry, so a status listed twice leaves no
    // leftover behind.
    if (unit != nullptr && unit->MoveModifiers != nullptr)
        while (unit->MoveModifiers->Remove(this))
        {
        }
}

void StatusKind1::Remove(BattleUnit* unit) { StatusApplier::ResetStatus(unit); }

void StatusKind6::Remove(BattleUnit* unit)
{
    StatusApplier::ResetStatus(unit);
    source = nullptr;
    carrier = nullptr;
}

void StatusKind5FollowUp::Remove(BattleUnit* unit)
{
    // The reset comes first, so the follow-up effect meets a unit whose slot is already cleared. A
    // null unit gets no follow-up.
    StatusApplier::ResetStatus(unit);
    if (unit != nullptr)
        unit->ApplyEffect(TriggerParams::Make(followAmount, unit, followUp, 0));
}

void CountMark::Remove(BattleUnit* unit)
{
    if (unit != nullptr)
        unit->marks->Remove(this);
}

void RegisterUnitStatusClasses(cv::Image* image)
{
    cv::RegisterClass<NormalStatus>(image);
    cv::RegisterClass<BasicStatus>(image);
    cv::RegisterClass<StatusKind1>(image);
    cv::RegisterClass<StatusKind2>(image);
    cv::RegisterClass<StatusKind5>(image);
    cv::RegisterClass<StatusKind5FollowUp>(image);
    cv::RegisterClass<StatusKind6>(image);
    cv::RegisterClass<StatusKind8>(image);
    cv::RegisterClass<StatusKind9>(image);
    cv::RegisterClass<StatusKind10>(image);
    cv::RegisterClass<StatusKind12>(image);
    cv::RegisterClass<CountMark>(image);
    cv::RegisterClass<ExtraMoveStatus>(image);
    cv::RegisterClass<Status4>(image);
}
}  // namespace Game
