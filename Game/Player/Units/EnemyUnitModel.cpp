/*
 * Models an enemy in battle from a table row with its fixed values, a state with uid, life and
 * gauge, and a placement with its position. Create builds a new enemy with full life and gauge,
 * and another constructor wraps a saved state; both run Setup, which loads the skills from the
 * row. Stat getters join row values with the bonus block, which RefreshEffects empties and refills
 * from the passive skills. Many getters answer 0 until IsComplete holds, so the uid and enemy id
 * must be in the state before maximums are read.
 */
#include "Game/Player/Units/EnemyUnitModel.h"

#include <algorithm>

// The battle unit's declarations need the character unit model's.
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Links/BattleLink.h"
#include "Game/Player/Stages/GridCell.h"
#include "Game/Common/Conversions.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/UidGenerator.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Stages/StageEnemyManager.h"

namespace Game
{
namespace
{
EnemyTable* Enemies() { return MasterDataRegistry::get_Instance()->get_EnemyTable(); }

int32_t Clamp(int64_t value, int32_t high)
{
    // A maximum below 0 (a hostile patch) still gives 0 rather than a negative life.
    return static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(value, high)));
}
}  // namespace

EnemyUnitModel::EnemyUnitModel() : UnitModel(kEnemyKind, 0), skillLevels(cv::New<cv::List<int32_t>>()) {}

// The new state has no uid or enemy id yet. Create writes both after construction, and until then
// IsComplete does not hold.
EnemyUnitModel::EnemyUnitModel(EnemyRecord* row) : UnitModel(kEnemyKind, 0), skillLevels(cv::New<cv::List<int32_t>>())
{
    state = cv::New<EnemyState>();
    placement = cv::New<EnemyPlacement>();
    enemyRow = row;
    Setup();
}

// The base class needs the uid before the body runs, so a null state has to throw inside the
// initializer. The saved objects are kept by pointer, so later changes to life, gauge or position
// go straight into them.
EnemyUnitModel::EnemyUnitModel(EnemyState* savedState, EnemyPlacement* savedPlacement)
    : UnitModel(kEnemyKind, savedState != nullptr ? savedState->uid : (cv::ThrowNullReference(), 0)),
      skillLevels(cv::New<cv::List<int32_t>>())
{
    state = savedState;
    placement = savedPlacement;
    enemyRow = Enemies()->Get(savedState->enemyId);
    Setup();
}

EnemyUnitModel::EnemyUnitModel(int64_t uid, int32_t enemyId)
    : UnitModel(kEnemyKind, uid), skillLevels(cv::New<cv::List<int32_t>>())
{
    EnemyUnitModel* made = Create(uid, enemyId);
    // If no enemy could be made, the constructor ends before Setup, leaving the object without a
    // row.
    if (made == nullptr)
        return;
    state = made->state;
    placement = made->placement;
    enemyRow = made->enemyRow;
    // The state, placement and row are taken over from the made model, but the skill lists are
    // not, so Setup builds them again for this object.
    Setup();
}

// Enemy id 0 asks for a random row and uid 0 for a new uid. Returns null when the table is empty
// or has no row for the id.
EnemyUnitModel* EnemyUnitModel::Create(int64_t uid, int32_t enemyId)
{
    EnemyTable* table = Enemies();
    if (enemyId == 0)
    {
        // Range raises for an empty table; an empty table has no enemy to give.
        const int32_t count = table->Count();
        if (count < 1)
            return nullptr;
        EnemyRecord* drawn = table->GetAt(RandomUtil::Range(0, count));
        enemyId = drawn != nullptr ? drawn->id : 0;
    }
    EnemyRecord* row = table->Get(enemyId);
    if (row == nullptr)
        return nullptr;
    if (uid == 0)
        uid = UidGenerator::NewUid(kUidKind);
    auto* model = cv::New<EnemyUnitModel>(row);
    // The base key is the enemy's uid too: the battle tells its engaged enemies apart by it.
    model->unitKey = uid;
    // The uid and enemy id must come before life and gauge: GetMaxLife and GetMaxGauge answer 0
    // while IsComplete fails, and the enemy would start with no life.
    model->state->uid = uid;
    model->state->enemyId = enemyId;
    model->state->life = model->GetMaxLife();
    model->state->gauge = model->GetMaxGauge();
    model->state->extraValue = 0;
    return model;
}

void EnemyUnitModel::Setup()
{
    // The containers are made before the row is checked, so without a row the lists are empty
    // rather than null and the skill slots stay unfilled.
    skillIds = cv::New<cv::List<int32_t>>();
    skillLevels = cv::New<cv::List<int32_t>>();
    skills = cv::Array<SkillRecord*>::New(kSlotCount);
    if (enemyRow == nullptr)
        return;
    skillIds->Add(enemyRow->skillId1);
    skillIds->Add(enemyRow->skillId2);
    skillIds->Add(enemyRow->skillId3);
    skillLevels->Add(enemyRow->skillLevel1);
    skillLevels->Add(enemyRow->skillLevel2);
    skillLevels->Add(enemyRow->skillLevel3);
    SkillTable* table = MasterDataRegistry::get_Instance()->get_SkillTable();
    // An id of 0 marks an unused slot, whose array element is left unset. The index stays the same
    // in ids, levels and skills.
    for (int32_t i = 0; i < skillIds->get_Count(); ++i)
        if ((*skillIds)[i] != 0)
            (*skills)[i] = table->Get((*skillIds)[i]);
}

// Needs all three parts and a non-zero uid and enemy id. The uid, level, life and stat getters
// depend on it.
bool EnemyUnitModel::IsComplete() const
{
    return state != nullptr && placement != nullptr && enemyRow != nullptr && state->uid != 0 && state->enemyId != 0;
}

int64_t EnemyUnitModel::GetUid() const { return IsComplete() ? state->uid : 0; }

// Generates a getter for an unmodified row column; bonuses play no part in these values.
#define GAME_ENEMY_ROW_VALUE(Name, column) \
    int32_t EnemyUnitModel::Name() const { return IsComplete() ? enemyRow->column : 0; }
GAME_ENEMY_ROW_VALUE(GetLevel, level)
GAME_ENEMY_ROW_VALUE(GetBasePrimary1, baseValueA)
GAME_ENEMY_ROW_VALUE(GetBasePrimary2, baseValueB)
GAME_ENEMY_ROW_VALUE(GetBasePrimary3, baseValueC)
GAME_ENEMY_ROW_VALUE(GetMaxLife, maxHitPoints)
GAME_ENEMY_ROW_VALUE(GetMaxGauge, maxGauge)
#undef GAME_ENEMY_ROW_VALUE

// A row value plus the truncated flat element, 32-bit wrap-around as the formula's int addition.
#define GAME_ENEMY_ROW_SUM(Name, column, Element)                                                      \
    int32_t EnemyUnitModel::Name() const                                                               \
    {                                                                                                  \
        return IsComplete() ? WrapToInt32(int64_t(enemyRow->column) + TruncToInt32(bonuses->get_##Element())) : 0; \
    }
GAME_ENEMY_ROW_SUM(GetPrimary1, baseValueA, Primary1)
GAME_ENEMY_ROW_SUM(GetPrimary2, baseValueB, Primary2)
GAME_ENEMY_ROW_SUM(GetPrimary3, baseValueC, Primary3)
GAME_ENEMY_ROW_SUM(GetSecondary5, criticalDamage, Secondary5)
#undef GAME_ENEMY_ROW_SUM

int32_t EnemyUnitModel::Scaled(int32_t rowValue, float flat, float percent) const
{
    if (!IsComplete())
        return 0;
    // The flat bonus is truncated before the percentage applies, and the result is truncated
    // again: row value 100, flat 20.7 and percent 50 give 120, then 180.
    const int32_t base = WrapToInt32(int64_t(rowValue) + TruncToInt32(flat));
    const float factor = percent / 100.0f + 1.0f;
    const float scaled = factor * static_cast<float>(base);
    return TruncToInt32(scaled);
}

// The scaled secondary values: the row value with the flat element, times the percent element.
#define GAME_ENEMY_SCALED(Name, column, Element)                                                        \
    int32_t EnemyUnitModel::Name() const                                                                \
    {                                                                                                   \
        return enemyRow == nullptr ? 0 : Scaled(enemyRow->column, bonuses->get_##Element(), bonuses->get_##Element##Percent()); \
    }
// The macro checks the row itself because the column is read as an argument, before Scaled can
// test IsComplete. Secondary5 is absent since it is a plain row sum without a percent element.
GAME_ENEMY_SCALED(GetSecondary1, attack, Secondary1)
GAME_ENEMY_SCALED(GetSecondary2, defence, Secondary2)
GAME_ENEMY_SCALED(GetSecondary3, resistance, Secondary3)
GAME_ENEMY_SCALED(GetSecondary4, criticalRate, Secondary4)
GAME_ENEMY_SCALED(GetSecondary6, accuracy, Secondary6)
GAME_ENEMY_SCALED(GetSecondary7, evasion, Secondary7)
#undef GAME_ENEMY_SCALED

int32_t EnemyUnitModel::GetLife() const
{
    // Reading or writing life and gauge without a state throws instead of giving 0.
    if (state == nullptr)
        cv::ThrowNullReference();
    return state->life;
}
void EnemyUnitModel::SetLife(int32_t value)
{
    if (state == nullptr)
        cv::ThrowNullReference();
    state->life = value;
}
int32_t EnemyUnitModel::GetGauge() const
{
    if (state == nullptr)
        cv::ThrowNullReference();
    return state->gauge;
}
void EnemyUnitModel::SetGauge(int32_t value)
{
    if (state == nullptr)
        cv::ThrowNullReference();
    state->gauge = value;
}

// The delta is truncated first, so 0.9 changes nothing, and the sum is made in 64 bits so it
// cannot overflow before the clamp. Life 30 with delta -50.5 gives -20 and is stored as 0. For an
// incomplete enemy the maximum is 0, so life becomes 0 too.
void EnemyUnitModel::AddLife(float delta) { SetLife(Clamp(int64_t(TruncToInt32(delta)) + GetLife(), GetMaxLife())); }
void EnemyUnitModel::AddGauge(float delta)
{
    SetGauge(Clamp(int64_t(TruncToInt32(delta)) + GetGauge(), GetMaxGauge()));
}

int32_t EnemyUnitModel::GetSkillLevel(int32_t slot)
{
    // Only a missing list is replaced, with level 1 in each row skill slot. An existing list is
    // used as it is, and a slot outside it throws.
    if (skillLevels == nullptr)
    {
        skillLevels = cv::New<cv::List<int32_t>>();
        for (int32_t i = 0; i < kRowSkillSlots; ++i)
            skillLevels->Add(1);
    }
    if (slot < 0 || slot >= skillLevels->get_Count())
        cv::ThrowIndexOutOfRange();
    return (*skillLevels)[slot];
}

// A slot counts as enabled only when both its skill id and its level are non-zero, so level 0
// switches a skill off.
bool EnemyUnitModel::IsSkillSlotEnabled(int32_t slot) const
{
    return skillIds != nullptr && skillLevels != nullptr && slot >= 0 && slot < skillIds->get_Count() &&
           (*skillIds)[slot] != 0 && slot < skillLevels->get_Count() && (*skillLevels)[slot] != 0;
}

SkillRecord* EnemyUnitModel::GetSkill(int32_t slot) const
{
    // An enabled slot lies inside skillIds (at most three) and so inside the four-slot array.
    return IsSkillSlotEnabled(slot) && skills != nullptr && slot < skills->Length() ? (*skills)[slot] : nullptr;
}

int32_t EnemyUnitModel::GetSkillEffectValue(int32_t slot, int32_t mode)
{
    SkillRecord* skill = GetSkill(slot);
    // An incomplete enemy or a disabled slot gives 0 before the level is read, so a bad slot does
    // not throw here.
    if (!IsComplete() || skill == nullptr)
        return 0;
    return BattleLink::EffectValueInt(this, skill, GetSkillLevel(slot), mode);
}

int32_t EnemyUnitModel::GetSkillTypeCode(int32_t slot) const
{
    SkillRecord* skill = GetSkill(slot);
    return skill == nullptr ? 0 : BattleLink::KindByName(skill);
}

void EnemyUnitModel::SetPlacementPosition(GridCell position, bool save)
{
    if (placement == nullptr || state == nullptr)
        cv::ThrowNullReference();
    // The uid is copied from the state on each move, which keeps the placement tied to this enemy
    // when placements are saved.
    placement->uid = state->uid;
    placement->posX = position.x;
    placement->posY = position.y;
    if (save)
        StageEnemyManager::get_Instance()->SavePlacements();
}

void EnemyUnitModel::ResetStats() { bonuses = cv::New<StatBlock>(); }

// Starting from an empty bonus block keeps repeated refreshes from stacking the same passives. The
// applied flag stays false until every slot has been handled.
void EnemyUnitModel::RefreshEffects()
{
    ResetStats();
    effectsApplied = false;
    const cv::Str passive = RowText(&MasterTexts::kTriggerPassive);
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
    {
        SkillRecord* skill = GetSkill(slot);
        // Covers disabled slots and the last array slot, for which the row gives no skill id.
        if (skill == nullptr)
            continue;
        const int32_t level = GetSkillLevel(slot);
        // Skills with another trigger are left out of the standing bonuses.
        if (skill->triggerKind == passive)
            BattleLink::Apply(skill, this, level);
    }
    effectsApplied = true;
}

// The bonus block is replaced by the sum, so a block pointer taken earlier should not be relied on
// afterwards.
void EnemyUnitModel::AddStats(StatBlock* block) { bonuses = StatBlock::Sum(bonuses, block); }

int32_t EnemyUnitModel::GetExtraValue() const { return state == nullptr ? 0 : state->extraValue; }
void EnemyUnitModel::SetExtraValue(int32_t value)
{
    if (state != nullptr)
        state->extraValue = value;
}

int32_t EnemyUnitModel::GetValue17() const
{
    if (enemyRow == nullptr)
        cv::ThrowNullReference();
    return enemyRow->behaviourType;
}

// Reads the skill array directly, so a skill at level 0 still has a power, whereas GetSkill would
// give null. An empty slot throws.
int32_t EnemyUnitModel::GetSkillPower(int32_t slot)
{
    if (skills == nullptr || slot < 0 || slot >= skills->Length())
        cv::ThrowIndexOutOfRange();
    SkillRecord* skill = (*skills)[slot];
    if (skill == nullptr)
        cv::ThrowNullReference();
    // Levels 0 and 1 both give the base. With base 50 and growth 10, level 3 gives 50 + 10 * 2 =
    // 70. The product is made in 64 bits and then wrapped to 32.
    return WrapToInt32(skill->costBase + int64_t(skill->costGrowth) * std::max(0, GetSkillLevel(slot) - 1));
}

int32_t EnemyUnitModel::GetEnemyId() const { return enemyRow == nullptr ? 0 : enemyRow->id; }

cv::Str EnemyUnitModel::GetSkillKey(int32_t slot) const
{
    SkillRecord* skill = GetSkill(slot);
    // Throws for an empty or disabled slot, where GetSkillTypeCode answers 0.
    if (skill == nullptr)
        cv::ThrowNullReference();
    return skill->assetName;
}

bool EnemyUnitModel::IsKindOne() const { return enemyRow != nullptr && enemyRow->bossFlag == 1; }
}  // namespace Game
