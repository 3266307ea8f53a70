#pragma once
// A unit's eight growth totals: each growth row (a growth kind name, a base amount and a per-level
// amount) adds base + perLevel x (level - 1) to its kind's total, in 32-bit wrap-around. The
// character model clears the totals and adds each of its rows on refresh. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"

namespace Game
{
// A levelled bonus row: which growth kind it feeds and how much.
class GrowthRow final : public System::Object
{
public:
    cv::Str kindName = cv::EmptyString();
    int32_t baseAmount = 0;
    int32_t perLevel = 0;
    CV_CLASS(GrowthRow, System::Object, CV_SERIALIZED(kindName, baseAmount, perLevel));
};

class GrowthBonusTotals final : public System::Object
{
public:
    int32_t total1 = 0, total2 = 0, total3 = 0, total4 = 0, total5 = 0, total6 = 0, total7 = 0, total8 = 0;

    GrowthBonusTotals() = default;
    GrowthBonusTotals(GrowthRow* row, int32_t level) { Add(row, level); }

    void Clear();
    // False (nothing added) for a level of 0 or less or a kind outside 1..8.
    bool AddAmount(int32_t kind, int32_t baseAmount, int32_t perLevel, int32_t level);
    // False for a missing row.
    bool Add(GrowthRow* row, int32_t level);
    static int32_t KindOf(GrowthRow* row);
    // base + perLevel x (level - 1) for a row of a known kind (no level check), else 0.
    static int32_t ValueAt(GrowthRow* row, int32_t level);

    CV_CLASS(GrowthBonusTotals, System::Object,
             CV_SERIALIZED(total1, total2, total3, total4, total5, total6, total7, total8));
};

// The growth kind names, and the stage-id categories.
class GrowthKindNames final : public System::Object
{
public:
    // The growth kind (1..8) of a name text; 0 for null or any other text.
    static int32_t FromName(cv::Str name);
    static int32_t OfRecord(GrowthRow* row);
    // 1 for ids 400000-400999 and 610000-610999 (stages), 2 for 411000-411999 (rule positions), 3
    // for 430000-434999 (extra stages), 0 otherwise.
    static int32_t StageCategory(int32_t id);
    static bool IsCategory1Or3(int32_t id);
    static bool IsCategory1(int32_t id) { return StageCategory(id) == 1; }
    static bool IsCategory2(int32_t id) { return StageCategory(id) == 2; }
    static bool IsCategory3(int32_t id) { return StageCategory(id) == 3; }
    CV_CLASS(GrowthKindNames, System::Object);
};
}  // namespace Game
