#pragma once
// The battle's arithmetic that does not depend on a running battle: the grid cells an area pattern
// covers around a centre, the cells a skill targets, the value of a skill effect at a skill level
// and the category of a skill by its kind text.
//
//     Game::BattleCalc* calc = Game::BattleCalc::get_Instance();
//     cv::List<Game::GridCell>* cells = calc->GetAreaCells(2, {5, 5}, true);  // (5,5) (5,6) (5,4) (6,5) (4,5)
//     float heal = calc->GetEffectValue(unit, skill, level, 1);
//
// GetAreaCells (pattern, centre, centreFirst): a pattern of at most 999 starts with the centre when
// centreFirst is set; a pattern of 1000 or more loses 1000 once and never starts with the centre.
// The pattern's offsets follow in a fixed order (see the table in BattleCalc.cpp); pattern 1 is the
// centre itself when centreFirst is false and nothing when it is set. Offsets are applied as they
// are: no cell is clipped to a field, and duplicates are kept. GetTargetCells: 99 the cells of the
// units opposing the actor, 100 those of its own side, 1000 its own side without the units on the
// origin cell (in the unit lists' order); any other pattern GetAreaCells (pattern, origin, true).
//
// GetEffectValue (unit, skill, level, block): block 1 reads (mainStat, mainBase, mainGrowth,
// mainRate, mainRateGrowth), any other block the sub fields; t = level - 1 and the value is
// (base + growth * t) + S * (rate + rateGrowth * t) in single precision, S the controller's stat A,
// B or C for the three stat names, 0 for any other text. GetBaseValue: trunc(base + growth *
// (level - 1)) of block 1 or 2, 0 for another block or no skill. GetKindByName: 2, 3 or 4 for the
// three kind texts, 3 for any other. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Units/BattleController.h"
#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class BattleUnit;
class SkillRecord;
struct GridCell;

class BattleCalc final : public Singleton<BattleCalc>
{
public:
    // The highest pattern number with cells of its own.
    static constexpr int32_t kLastPattern = 36;

    cv::List<GridCell>* GetAreaCells(int32_t pattern, GridCell centre, bool centreFirst);
    // GetAreaCells (pattern, centre, false).
    cv::List<GridCell>* GetArea(int32_t pattern, GridCell centre);
    cv::List<GridCell>* GetTargetCells(int32_t pattern, GridCell origin, BattleUnit* actor);

    static int32_t GetBaseValue(SkillRecord* skill, int32_t level, int32_t block);
    // A missing skill or controller is a caller error (NullReferenceException). Static (the
    // calculator keeps no state): a caller that computes many values needs no instance lookup.
    static float GetEffectValue(IBattleController* unit, SkillRecord* skill, int32_t level, int32_t block);
    static int32_t GetEffectValueInt(IBattleController* unit, SkillRecord* skill, int32_t level, int32_t block);
    // NullReferenceException for a missing skill.
    static int32_t GetKindByName(SkillRecord* skill);

    // Appends a pattern's offsets (no centre handling) around the centre; the fixed patterns' order.
    static void AppendPattern(cv::List<GridCell>* cells, int32_t pattern, GridCell centre);
    // The cells of GetArea (pattern, centre) in its order, written into the caller's list after
    // clearing it: the hot paths of a turn keep one list and make none.
    static void FillArea(cv::List<GridCell>* cells, int32_t pattern, GridCell centre);
    // Whether GetArea (pattern, centre) holds the cell, without making the list.
    static bool AreaContains(int32_t pattern, GridCell centre, GridCell cell);

    CV_CLASS(BattleCalc, Singleton<BattleCalc>);
};

}  // namespace Game
