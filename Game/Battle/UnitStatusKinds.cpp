#include "Game/Battle/UnitStatusKinds.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Game/Battle/SkillRegistry.h"

#include "Game/Battle/BattleUnit.h"

namespace Game
{
cv::Str NormalStatus::DisplayText() { return cv::EmptyString(); }
cv::Str BasicStatus::DisplayText() { return cv::EmptyString(); }
cv::Str StatusKind8::DisplayText() { return cv::EmptyString(); }
cv::Str StatusKind10::DisplayText() { return cv::EmptyString(); }
// The count mark's own text; every other status shows nothing.
cv::Str CountMark::DisplayText() { return CV_LIT(u"Mark"); }

void StatusKind1::Detach(BattleUnit* unit) { UnitStatus::ApplyNormal(unit); }

void StatusKind6::Detach(BattleUnit* unit)
{
    UnitStatus::ApplyNormal(unit);
    source = nullptr;
    carrier = nullptr;
}

void StatusKind5FollowUp::Detach(BattleUnit* unit)
{
    UnitStatus::ApplyNormal(unit);
    if (unit != nullptr)
        unit->ApplyEffect(TriggerParams::Make(followAmount, unit, followUp, 0));
}

void CountMark::Detach(BattleUnit* unit)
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
}
}  // namespace Game
