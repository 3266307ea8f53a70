// The lookups that the unit models and screens make of the character tables, beyond the family's
// own Get, GetByNumber and Find.
#include <algorithm>

#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterTexts.h"

namespace Game
{
// Picks a value column by band for the row of the given level: level 7 with band 3 gives value3 of
// the level 7 row. A band outside 1 to 5 or a level without a row gives 0, which the caller cannot
// tell from a stored 0.
int32_t LevelFormulaTable::ValueOf(int32_t level, int32_t band)
{
    if (band < 1 || band > 5)
        return 0;
    LevelFormulaRecord* row = Find([level](LevelFormulaRecord* r) { return r->level == level; });
    if (row == nullptr)
        return 0;
    const int32_t values[] = {row->value1, row->value2, row->value3, row->value4, row->value5};
    return values[band - 1];
}

int32_t LevelBandTable::DrawCap(LevelBandRecord* band, int32_t givenCap, int32_t (*draw)(int32_t min, int32_t max))
{
    // A nonzero givenCap wins before the band is looked at, so it holds even when band is null.
    if (givenCap != 0)
        return givenCap;
    if (band == nullptr)
        return 0;
    // A patched band may hold any two numbers: their difference is taken in 64 bits.
    const int64_t span = int64_t(band->capMax) - band->capMin;
    if (span < 1 || span > INT32_MAX)
        return band->capMin;
    // With capMin 20 and capMax 25 the span is 5 and the result is 20 plus what draw(0, 5) gives.
    // Whether 25 itself can come out depends on the draw function passed in.
    return band->capMin + draw(0, static_cast<int32_t>(span));
}

int32_t LevelBandTable::SlotBand(int32_t slot)
{
    LevelBandRecord* band = Find([slot](LevelBandRecord* r) { return r->skillSlots >= slot; });
    return band == nullptr ? 0 : band->no;
}

CharacterRankRecord* CharacterRankTable::FindPromotion(cv::Str familyKey, int32_t band)
{
    return Find([&](CharacterRankRecord* r) { return r->familyKey == familyKey && r->band == band; });
}

int32_t CharacterRankTable::GetRank(int32_t) { return 0; }

// Names the sprite of the first row, in table order, whose band lies above rank. With bands 1, 2,
// 3 in that order, rank 1 gives the sprite of band 2, and rank 3 falls through to the highest
// band, 3. An empty table gives the number 0.
cv::Str CharacterRankTable::GetRankSprite(int32_t rank)
{
    int32_t highest = 0;
    for (CharacterRankRecord* row : *GetAll())
    {
        if (row->band > rank)
            return cv::ConcatParts({CV_LIT(kRankSpritePrefix), cv::DecimalDigits(row->band)});
        highest = std::max(highest, row->band);
    }
    return cv::ConcatParts({CV_LIT(kRankSpritePrefix), cv::DecimalDigits(highest)});
}

CharacterSettingRecord* CharacterSettingTable::FindBand(int32_t band)
{
    return Find([band](CharacterSettingRecord* r) { return r->band == band; });
}

// Dropping rows of weight 0 or less here means the running sum in CharacterAt grows with each row
// it walks.
cv::List<CharacterLinkRecord*>* CharacterLinkTable::PoolRows(cv::Str poolKey)
{
    return FindAll([&](CharacterLinkRecord* r) { return r->weight > 0 && r->poolKey == poolKey; });
}

int64_t CharacterLinkTable::PoolWeight(cv::List<CharacterLinkRecord*>* rows)
{
    int64_t sum = 0;
    for (CharacterLinkRecord* row : *rows)
        sum += row->weight;
    return sum;
}

// Expects r from 0 up to, but not including, the PoolWeight of the same pool. With weights 30 and
// 70, r 29 gives the first row, r 30 the second and r 100 gives 0. A drawn row whose character
// does not exist also gives 0; no other row is tried.
int32_t CharacterLinkTable::CharacterAt(cv::Str poolKey, int64_t r, CharacterTable* characters)
{
    if (r < 0)
        return 0;
    int64_t running = 0;
    for (CharacterLinkRecord* row : *PoolRows(poolKey))
    {
        running += row->weight;
        if (r < running)
            return characters->Exists(row->characterId) ? row->characterId : 0;
    }
    return 0;
}

int32_t SceneObjectTable::StatCode(cv::Str statKey)
{
    if (statKey.IsNull())
        return 0;
    for (int32_t code = 1; code <= 8; ++code)
        if (statKey == RowText(MasterTexts::kNodeStats[code - 1]))
            return code;
    return 0;
}

// Level 1 yields the base value alone: base 10 with 3 per level gives 19 at level 4. The sum is
// made in 64 bits and clamped, so extreme rows saturate instead of wrapping.
int32_t SceneObjectTable::ValueAt(SceneObjectRecord* node, int32_t level)
{
    if (node == nullptr || StatCode(node->statKey) == 0)
        return 0;
    const int64_t value = int64_t(node->baseValue) + int64_t(node->valuePerLevel) * (int64_t(level) - 1);
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The cost of going up from the given level: base 100 with 50 per level costs 100 at level 0 and
// 200 at level 2. At maxLevel the result is 0, as it is for a cost that is not positive or does
// not fit 32 bits.
int32_t SceneObjectTable::RaiseCost(SceneObjectRecord* node, int32_t level)
{
    if (node == nullptr || level >= node->maxLevel)
        return 0;
    const int64_t cost = level <= 0 ? node->costBase : int64_t(node->costBase) + int64_t(level) * node->costPerLevel;
    return cost > 0 && cost <= INT32_MAX ? static_cast<int32_t>(cost) : 0;
}

cv::List<ObjectPlacementRecord*>* ObjectPlacementTable::Board(cv::Str groupKey)
{
    if (cv::Str::IsNullOrEmpty(groupKey))
        return cv::New<cv::List<ObjectPlacementRecord*>>();
    return FindAll([&](ObjectPlacementRecord* r) { return r->groupKey == groupKey; });
}

// Leaves out from and includes to, so successive gains report a threshold once. With thresholds
// 100, 200 and 300 for levels 1 to 3, going from 100 to 300 gives levels 2 and 3.
cv::List<int32_t>* ThresholdTableB::LevelsCrossed(int32_t from, int32_t to)
{
    auto* levels = cv::New<cv::List<int32_t>>();
    for (int32_t level = 1; level <= 5; ++level)
    {
        ThresholdRecordB* row = GetByNumber(level);
        if (row != nullptr && from < row->points && row->points <= to)
            levels->Add(level);
    }
    return levels;
}

CharacterStageRecord* CharacterStageTable::StageOf(int32_t count)
{
    for (int32_t stage = 1; stage <= 5; ++stage)
    {
        CharacterStageRecord* row = GetByNumber(stage);
        if (row != nullptr && row->countMin <= count && count <= row->countMax)
            return row;
    }
    // A count that fits no stage's range gets stage 5, or null when that row is missing.
    return GetByNumber(5);
}

UpgradeCostRecord* UpgradeCostTable::FindGrade(int32_t band)
{
    return Find([band](UpgradeCostRecord* r) { return r->grade == band; });
}

// A penaltyPercent of 25 becomes 0.25; a condition outside the bands gives 0.
float BattleThresholdTable::PenaltyFactor(int32_t condition)
{
    BattleThresholdRecord* band =
        Find([condition](BattleThresholdRecord* r) { return r->conditionMin <= condition && condition <= r->conditionMax; });
    return band == nullptr ? 0.0f : static_cast<float>(band->penaltyPercent) / 100.0f;
}

// Looks only for the first and last preset keys; keys between them are not checked.
bool PresetValueTable::HoldsPresetKeys()
{
    auto holds = [this](const System::String* key) {
        return Find([key](PresetValueRecord* r) { return r->valueKey == RowText(key); }) != nullptr;
    };
    return holds(&MasterTexts::kPresetValueFirst) && holds(&MasterTexts::kPresetValueLast);
}
}  // namespace Game
