/*
 * Grants timed effects whose components heal their bearer, strike the opponents around it or
 * change its stats. Each skill's Prepare runs the shared PrepareGrant and sorts the two level
 * values into turns and amounts. The component hooks later read those fields, so Prepare has to
 * run before anything is attached. The work of recovery and strikes then happens in the
 * components' Tick.
 */
#include "Game/Battle/Units/EffectGrantingSkills.h"

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Descriptors/QueryModifiers.h"
#include "Game/Battle/SkillStage.h"
#include "Game/Battle/Units/RangedGuardSkill.h"
#include "Game/Common/Conversions.h"
#include "Game/Data/Master/ExternalTables.h"

namespace Game
{
namespace
{
// The record kept, then the base resolution and the two level values.
void PrepareGrant(TimedGrantSkill* skill, SkillRecord* record, BattleUnit* caster, bool ownSide, int32_t& value1,
                  int32_t& value2)
{
    // Side and record are stored before Resolve runs, so they are already in place during the
    // resolution.
    skill->TargetsOwnSide = ownSide;
    skill->Record = record;
    skill->Resolve(record, caster);
    skill->Caster = caster;
    ActiveSkillFactory::GetLevelValues(record, caster, value1, value2);
}
}  // namespace

int32_t RecoveryComponent::Tick()
{
    // The fraction is dropped, so an Amount of 12.9 recovers 12.
    if (Bearer != nullptr)
        Bearer->RecoverHp(TruncToInt32(Amount), false);
    return 0;
}

cv::Str RecoveryComponent::DisplayText() { return cv::Format(CV_LIT(u"Recovery {0}"), TruncToInt32(Amount)); }

SurroundingStrikeComponent::SurroundingStrikeComponent(ISkillStage* stage, BattleUnit* caster, int32_t skillId,
                                                       int32_t kind, int32_t areaPattern, float amount)
    : Stage(stage), Caster(caster), Kind(kind), AreaPattern(areaPattern)
{
    SkillId = skillId;
    Amount = amount;
}

int32_t SurroundingStrikeComponent::Tick()
{
    if (Bearer == nullptr || Caster == nullptr || Stage == nullptr)
        return 0;
    // The area is centred on the bearer, while the hit below is computed from the caster's side,
    // with the distance measured from the bearer.
    cv::List<GridCell>* cells = BattleCalc::get_Instance()->GetArea(AreaPattern, Bearer->get_Cell());
    cv::List<BattleUnit*>* opponents = BattleUnitList::get_Instance()->GetOpponents(Bearer);
    for (int32_t i = 0; i < opponents->get_Count(); ++i)
    {
        BattleUnit* opponent = (*opponents)[i];
        if (opponent == nullptr || opponent->GetHp() < 1 || !cells->Contains(opponent->get_Cell()))
            continue;
        const int32_t distance = GridCell::GridDistance(Bearer->get_Cell(), opponent->get_Cell());
        const int32_t hit = DamageSkill::ComputeHit(Caster, opponent, Kind, distance);
        // Amount is a percentage of the computed hit: 250 at 30 gives 75. A hit of 2 at 30
        // truncates to 0 and is raised to 1 in the next line, so a strike in reach passes on at
        // least 1.
        const int32_t shown = TruncToInt32(float(hit) * Amount / 100.0f);
        Stage->ApplySkillHit(Kind, shown > 1 ? shown : 1, 0, Caster, opponent, 0, false, 1);
    }
    return 0;
}

cv::Str SurroundingStrikeComponent::DisplayText()
{
    return cv::Format(CV_LIT(u"Surrounding strike {0}%"), TruncToInt32(Amount));
}

void AllyAttackBuffSkill::Prepare(SkillRecord* skill, BattleUnit* caster)
{
    int32_t value1 = 0, value2 = 0;
    PrepareGrant(this, skill, caster, true, value1, value2);
    Turns = static_cast<uint16_t>(value1);
    Amount = value2;
    // Both components take the same level value, one as a float and one as an integer.
    Amount2 = value2;
}

void AllyAttackBuffSkill::AttachComponents(UnitEffect* effect, BattleUnit* bearer, ISkillStage*)
{
    effect->Attach(bearer, cv::New<StatModifierComponent>(false, true, true, float(Amount)));
    effect->Attach(bearer, cv::New<StatusPowerModifierComponent>(Amount2, false, true));
}

void SelfStrikeStanceSkill::Prepare(SkillRecord* skill, BattleUnit* caster)
{
    int32_t value1 = 0, value2 = 0;
    PrepareGrant(this, skill, caster, false, value1, value2);
    Turns = static_cast<uint16_t>(value1);
    Amount = value2;
}

void SelfStrikeStanceSkill::CollectTargets(cv::List<BattleUnit*>*, cv::List<BattleUnit*>*)
{
    // The candidates passed in are ignored: the caster alone receives the stance, whatever the
    // resolution found.
    Targets->Clear();
    Targets->Add(Caster);
}

EffectComponent* SelfStrikeStanceSkill::MakeComponent(ISkillStage* stage)
{
    return cv::New<SurroundingStrikeComponent>(stage, Caster, Record->id, 1, 2, float(Amount));
}

void AllyRecoverySkill::Prepare(SkillRecord* skill, BattleUnit* caster)
{
    int32_t value1 = 0, value2 = 0;
    PrepareGrant(this, skill, caster, true, value1, value2);
    Turns = static_cast<uint16_t>(value1);
    Amount = value2;
}

void AllyRecoverySkill::AttachComponents(UnitEffect* effect, BattleUnit* bearer, ISkillStage*)
{
    // The bearer is handed over at construction because Tick heals through it and does nothing
    // without one.
    effect->Attach(bearer, cv::New<RecoveryComponent>(Amount, bearer));
}

void AllyRecoveryStatusSkill::Prepare(SkillRecord* skill, BattleUnit* caster)
{
    int32_t value1 = 0, value2 = 0;
    PrepareGrant(this, skill, caster, true, value1, value2);
    // Here the first level value is the recovery and not the duration, as in the other skills; the
    // effect lasts a fixed 3 turns.
    Amount = value1;
    Amount2 = value2;
    Turns = 3;
}

void AllyRecoveryStatusSkill::AttachComponents(UnitEffect* effect, BattleUnit* bearer, ISkillStage*)
{
    effect->Attach(bearer, cv::New<RecoveryComponent>(Amount, bearer));
    effect->Attach(bearer, cv::New<StatusPowerModifierComponent>(Amount2, false, true));
}
}  // namespace Game
