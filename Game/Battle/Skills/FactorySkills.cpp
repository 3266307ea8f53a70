/*
 * Runs skills that leave lasting effects or act on cells: a raise on the caster tied to a
 * conditional state on a target, percent lowerings, a strike that leaves an area effect on its
 * user, and a summon on free cells. Prepare stores the values or cells that Execute reads later.
 * Effects follow one order: make the UnitEffect, attach its component, add it to the unit. Two
 * static function pointers reach the field and the summoning, and either may be null.
 */
#include "Game/Battle/Skills/FactorySkills.h"

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Descriptors/QueryModifiers.h"
#include "Game/Battle/Descriptors/TriggerStage.h"
#include "Game/Battle/SkillStage.h"
#include "Game/Common/MasterTable.h"
#include "Game/Common/RandomUtil.h"

namespace Game
{
namespace
{
GAME_ROW_TEXT(kTurnCountLabel, u"turn_count_state");
// The area pattern of the cells around a summoner.
constexpr int32_t kSummonPattern = 3;

// Null both for no stage and for a stage that does not offer ITriggerStage, so callers need one
// test.
ITriggerStage* PlayOfStage(ISkillStage* stage)
{
    return stage == nullptr ? nullptr : cv::As<ITriggerStage>(stage->CvObject());
}

int32_t SideValueOf(BattleUnit* unit) { return unit->IsEnemy ? 2 : 1; }

// A new effect of one turn of the skill on the unit (its own source), holding the component.
void AddOneTurnSelfEffect(int32_t skillId, BattleUnit* unit, ISkillStage* stage, float amount, EffectComponent* component)
{
    auto* effect = cv::New<UnitEffect>(skillId, unit->CurrentSlot, unit, cv::Bind<&BattleUnit::OnEffectRemoved>(unit),
                                       DamageSkill::ReporterOf(stage), 1, amount);
    effect->Attach(unit, component);
    unit->AddEffect(effect);
}

bool StandsOnCell(cv::List<BattleUnit*>* units, GridCell cell)
{
    if (units != nullptr)
        for (BattleUnit* unit : *units)
            if (unit != nullptr && unit->get_Cell() == cell)
                return true;
    return false;
}
}  // namespace

// While this is null, each cell counts as on the field, and areas and summon cells are not
// filtered by it.
bool (*SceneLogic04::CellOnField)(GridCell) = nullptr;
void (*SummonOnFreeCellsSkill::UnitSummoned)(BattleUnit*, cv::Str, int32_t, GridCell, bool) = nullptr;

cv::Str UnitStateKind8::DisplayText() { return cv::EmptyString(); }
cv::Str TurnCountState::DisplayText() { return RowText(&kTurnCountLabel); }
cv::Str UnitStateKind9::DisplayText() { return cv::EmptyString(); }

// A check can change the battle: it runs the Condition for an active unit, and the one
// SceneLogic14 installs reports and adds an effect when it passes. Without a Condition an active
// unit passes.
bool UnitStateKind8::Check(BattleUnit* unit)
{
    if (unit == nullptr || !unit->IsActiveUnit())
        return false;
    return Condition == nullptr || Condition->Invoke();
}

UnitStateKind8* UnitStateKind8::Install(int32_t skillId, int32_t side, BattleUnit* unit,
                                        UnitEffect::ReportHandler* reporter, ConditionHandler* condition)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    auto* state = cv::New<UnitStateKind8>();
    state->SkillId = skillId;
    state->Condition = condition;
    auto* effect =
        cv::New<UnitEffect>(skillId, side, unit, cv::Bind<&BattleUnit::OnEffectRemoved>(unit), reporter, 1, 0.0f);
    effect->Attach(unit, state);
    unit->AddEffect(effect);
    return state;
}

bool TurnCountState::RemoveFrom(BattleUnit* unit)
{
    if (unit == nullptr || unit->MoveModifiers == nullptr)
        return false;
    return unit->MoveModifiers->Remove(this);
}

void SceneLogic14::Prepare(SkillRecord* skill, BattleUnit* caster)
{
    Prepared = 1;
    Resolve(skill, caster);
    Record = skill;
    Caster = caster;
    ActiveSkillFactory::GetLevelValues(skill, caster, Value1, Value2);
}

// Raises the caster first, then installs the state on MainTarget, or on the given target when
// there is none. OnCondition later looks for effects of this SkillId on the caster, which the
// raise provides.
int32_t SceneLogic14::Execute(int32_t, int32_t, GridCell, BattleUnit*, BattleUnit* target, System::Object*,
                              ISkillStage* stage, bool)
{
    if (Caster == nullptr)
        cv::ThrowNullReference();
    auto* raise = cv::New<PercentRateModifier>(1, 1, 1, float(Value1));
    raise->ApplyOnce = true;
    AddOneTurnSelfEffect(SkillId, Caster, stage, float(Value1), raise);
    if (ITriggerStage* play = PlayOfStage(stage))
        play->QueueSkillAction(Caster, cv::New<cv::List<BattleUnit*>>(), SkillId, SideValueOf(Caster), nullptr);
    BattleUnit* chosen = MainTarget != nullptr ? MainTarget : target;
    if (chosen != nullptr)
    {
        // Stored before Install because OnCondition takes no stage and reads this field. A later
        // Execute replaces it for states installed earlier as well.
        conditionStage = stage;
        UnitStateKind8::Install(SkillId, Caster->CurrentSlot, chosen, DamageSkill::ReporterOf(stage),
                                cv::Bind<&SceneLogic14::OnCondition>(this));
    }
    return 0;
}

// Passes only while the caster still holds an effect of this skill. Each pass reports the amount
// of the first one and gives the caster a further one-turn effect of Value2.
bool SceneLogic14::OnCondition()
{
    if (Caster == nullptr)
        return false;
    cv::List<UnitEffect*>* held = Caster->GetEffectsById(SkillId);
    if (held->get_Count() == 0)
        return false;
    UnitEffect* first = held->get_Item(0);
    if (conditionStage != nullptr)
        conditionStage->ReportEffect(Caster, SkillId, cv::New<cv::List<cv::Str>>(), SideValueOf(Caster), first->Amount);
    auto* entry = cv::New<StatModifierComponent>(false, true, true, float(Value2));
    entry->ApplyOnce = true;
    AddOneTurnSelfEffect(SkillId, Caster, conditionStage, float(Value2), entry);
    return true;
}

// The value is negated as well as flagged as a debuff: 20 reaches the modifier as -20.
void DataModifierSkill::AttachParts(UnitEffect* effect, BattleUnit* target, BattleUnit*, ISkillStage*, int32_t value)
{
    auto* lower = cv::New<FlatBonusModifier>(-value);
    lower->IsDebuff = true;
    lower->IsPercent = true;
    effect->Attach(target, lower);
}

void PercentQueryDownSkill::AttachParts(UnitEffect* effect, BattleUnit* target, BattleUnit*, ISkillStage*,
                                        int32_t value)
{
    auto* lower = cv::New<FlatQueryModifier>(-value);
    lower->IsDebuff = true;
    lower->IsPercent = true;
    effect->Attach(target, lower);
}

// The strike runs first and its number is returned unchanged. The effect on the user belongs to
// the first hit, and is granted even for a null target, since the strike then answers 0 and this
// method goes on.
int32_t ActiveUnitsSelfSkill::Execute(int32_t hitCount, int32_t hitIndex, GridCell cell, BattleUnit* attacker,
                                      BattleUnit* target, System::Object* ignored, ISkillStage* stage, bool minimal)
{
    const int32_t amount = DamageSkill::Execute(hitCount, hitIndex, cell, attacker, target, ignored, stage, minimal);
    if (!IsFirstHit(hitCount, hitIndex))
        return amount;
    BattleUnit* self = Caster != nullptr ? Caster : attacker;
    if (self == nullptr)
        cv::ThrowNullReference();
    if (HasEffectOfKind(self))
    {
        // A renewal changes only the turns; the cells and units gathered at the first grant stay.
        self->SetTurnsOfEffects(SkillId, Turns);
        return amount;
    }
    auto* kept = cv::New<SceneLogic04>();
    kept->Stage = stage;
    kept->Source = self;
    kept->First = 1;
    kept->Second = 2;
    kept->Amount = float(Value);
    kept->Cells = cv::New<cv::List<GridCell>>();
    if (AreaCells != nullptr)
        for (GridCell area : *AreaCells)
            if (SceneLogic04::CellOnField == nullptr || SceneLogic04::CellOnField(area))
                kept->Cells->Add(area);
    kept->Units = cv::New<cv::List<BattleUnit*>>();
    BattleUnitList* list = BattleUnitList::get_Instance();
    for (cv::List<BattleUnit*>* group : {list->PlayerUnits, list->FallenUnits})
        if (group != nullptr)
            for (BattleUnit* unit : *group)
                kept->Units->Add(unit);
    auto* effect = cv::New<UnitEffect>(SkillId, self->CurrentSlot, self, cv::Bind<&BattleUnit::OnEffectRemoved>(self),
                                       DamageSkill::ReporterOf(stage), Turns, float(Value));
    effect->Attach(self, kept);
    self->AddEffect(effect);
    return amount;
}

void SummonOnFreeCellsSkill::Prepare(SkillRecord* skill, BattleUnit* caster)
{
    Record = skill;
    Resolve(skill, caster);
    Caster = caster;
    if (caster == nullptr || skill == nullptr)
        cv::ThrowNullReference();
    UnitKind = skill->kindKey;
    // Cleared after Resolve, because this skill acts on cells and not on the units resolved.
    Targets->Clear();
    auto* around = cv::New<cv::List<GridCell>>();
    BattleCalc::FillArea(around, kSummonPattern, caster->get_Cell());
    auto* free = cv::New<cv::List<GridCell>>();
    BattleUnitList* list = BattleUnitList::get_Instance();
    for (GridCell cell : *around)
    {
        if (cell == caster->get_Cell() || StandsOnCell(list->PlayerUnits, cell) || StandsOnCell(list->EngagedEnemies, cell) ||
            StandsOnCell(list->FieldEnemies, cell) || StandsOnCell(list->FallenUnits, cell))
            continue;
        if (SceneLogic04::CellOnField == nullptr || SceneLogic04::CellOnField(cell))
            free->Add(cell);
    }
    SummonCells = cv::New<cv::List<GridCell>>();
    // A picked cell leaves the free list, so none is chosen twice. With PickCount 3 and 2 free
    // cells both are taken and the loop ends; with none free the summon list stays empty.
    for (int32_t i = 0; i < PickCount && free->get_Count() > 0; ++i)
    {
        const int32_t position = RandomUtil::PickPosition(free->get_Count());
        SummonCells->Add(free->get_Item(position));
        free->RemoveAt(position);
    }
    // Both names now share one list, so a change through either shows in the other.
    AreaCells = SummonCells;
}

// Summons on the one cell it is given. With UnitSummoned null it does nothing but answer 0, and a
// summoner without a controller passes level 0.
int32_t SummonOnFreeCellsSkill::Execute(int32_t, int32_t, GridCell cell, BattleUnit* attacker, BattleUnit*,
                                        System::Object*, ISkillStage*, bool)
{
    BattleUnit* summoner = Caster != nullptr ? Caster : attacker;
    if (summoner == nullptr)
        cv::ThrowNullReference();
    if (UnitSummoned != nullptr)
    {
        IUnitController* controller = summoner->get_Controller();
        UnitSummoned(summoner, UnitKind, controller != nullptr ? controller->GetLevel() : 0, cell, summoner->IsEnemy);
    }
    return 0;
}
}  // namespace Game
