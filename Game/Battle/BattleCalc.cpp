#include "Game/Battle/BattleCalc.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Common/Conversions.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/StatTexts.h"

namespace Game
{
namespace
{
// The offsets go straight to the sink in their fixed order: no search, no sort. The sink is the
// result list, or the test of one cell (AreaContains), which makes no list.
template <class Sink>
struct CellWriter
{
    Sink& sink;
    GridCell centre;
    void Add(int32_t dx, int32_t dy) const { sink(GridCell{centre.x + dx, centre.y + dy}); }
    // (0,+k) (0,-k) (+k,0) (-k,0).
    void Axis(int32_t k) const
    {
        Add(0, k);
        Add(0, -k);
        Add(k, 0);
        Add(-k, 0);
    }
    // (+a,+b) (+a,-b) (-a,+b) (-a,-b).
    void Quad(int32_t a, int32_t b) const
    {
        Add(a, b);
        Add(a, -b);
        Add(-a, b);
        Add(-a, -b);
    }
    // dx from -r to +r, dy from -r to +r, without the centre.
    void Square(int32_t r) const
    {
        for (int32_t dx = -r; dx <= r; ++dx)
            for (int32_t dy = -r; dy <= r; ++dy)
                if (dx != 0 || dy != 0)
                    Add(dx, dy);
    }
    // The cells with |dx| + |dy| = r, dx from +r down to -r, the upper cell of each column first.
    void Ring(int32_t r) const
    {
        for (int32_t dx = r; dx >= -r; --dx)
        {
            const int32_t h = r - (dx < 0 ? -dx : dx);
            Add(dx, h);
            if (h > 0)
                Add(dx, -h);
        }
    }
    // The runs outward along each axis from `from` to `to` steps: +x, -x, +y, -y.
    void Arms(int32_t from, int32_t to) const
    {
        for (int32_t k = from; k <= to; ++k)
            Add(k, 0);
        for (int32_t k = from; k <= to; ++k)
            Add(-k, 0);
        for (int32_t k = from; k <= to; ++k)
            Add(0, k);
        for (int32_t k = from; k <= to; ++k)
            Add(0, -k);
    }
    void Diamond4() const
    {
        Axis(1);
        Quad(1, 1);
        Axis(2);
    }
    void Diamond6() const
    {
        Diamond4();
        Axis(3);
        Quad(1, 2);
        Quad(2, 1);
    }
};

template <class Sink>
void WritePattern(Sink& sink, int32_t pattern, GridCell centre)
{
    const CellWriter<Sink> w{sink, centre};
    switch (pattern)
    {
    case 1: w.Add(0, 0); return;
    case 2: w.Axis(1); return;
    case 3: w.Square(1); return;
    case 4: w.Diamond4(); return;
    case 5: w.Square(2); return;
    case 6: w.Diamond6(); return;
    case 7: w.Square(3); return;
    case 8:
        w.Diamond6();
        w.Quad(1, 3);
        w.Quad(3, 1);
        w.Quad(2, 2);
        w.Axis(4);
        return;
    case 9: w.Square(4); return;
    case 10:
        for (int32_t r = 5; r >= 1; --r)
            w.Ring(r);
        return;
    case 11: w.Square(5); return;
    case 12:
        for (int32_t r = 6; r >= 1; --r)
            w.Ring(r);
        return;
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
        for (int32_t k = 1; k <= pattern - 11; ++k)
            w.Axis(k);
        return;
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
        for (int32_t k = 1; k <= pattern - 17; ++k)
            w.Quad(k, k);
        return;
    case 31: w.Ring(2); return;
    case 32:
        w.Ring(3);
        w.Ring(2);
        return;
    case 33: w.Quad(-1, 1); return;
    case 34:
        // The four corners, then the runs strictly between corners 1-2, 2-3, 3-4 and 4-1, each
        // walked from the earlier corner.
        w.Add(-2, -2);
        w.Add(-2, 2);
        w.Add(2, 2);
        w.Add(2, -2);
        for (int32_t dy = -1; dy <= 1; ++dy)
            w.Add(-2, dy);
        for (int32_t dx = -1; dx <= 1; ++dx)
            w.Add(dx, 2);
        for (int32_t dy = 1; dy >= -1; --dy)
            w.Add(2, dy);
        for (int32_t dx = 1; dx >= -1; --dx)
            w.Add(dx, -2);
        return;
    case 35: w.Arms(2, 3); return;
    case 36: w.Arms(2, 4); return;
    default: return;  // 0, negative, 23-30 and 37 on have no cells
    }
}

float StatOf(IBattleController* unit, cv::Str name)
{
    // A skill whose amount scales with no stat (most of them) names none: an empty text.
    if (cv::Str::IsNullOrEmpty(name))
        return 0;
    if (name == RowText(&StatTexts::kStat01))
        return static_cast<float>(unit->GetStatA());
    if (name == RowText(&StatTexts::kStat02))
        return static_cast<float>(unit->GetStatB());
    if (name == RowText(&StatTexts::kStat03))
        return static_cast<float>(unit->GetStatC());
    return 0;
}
}  // namespace

void BattleCalc::AppendPattern(cv::List<GridCell>* cells, int32_t pattern, GridCell centre)
{
    const auto add = [cells](GridCell cell) { cells->Add(cell); };
    WritePattern(add, pattern, centre);
}

void BattleCalc::FillArea(cv::List<GridCell>* cells, int32_t pattern, GridCell centre)
{
    cells->Clear();
    // As GetAreaCells without the centre first: 1000 comes off once, and pattern 1 is the centre.
    AppendPattern(cells, pattern >= 1000 ? pattern - 1000 : pattern, centre);
}

bool BattleCalc::AreaContains(int32_t pattern, GridCell centre, GridCell cell)
{
    bool found = false;
    const auto test = [&found, cell](GridCell covered) { found = found || covered == cell; };
    WritePattern(test, pattern >= 1000 ? pattern - 1000 : pattern, centre);
    return found;
}

cv::List<GridCell>* BattleCalc::GetAreaCells(int32_t pattern, GridCell centre, bool centreFirst)
{
    auto* cells = cv::New<cv::List<GridCell>>();
    if (pattern <= 999 && centreFirst)
        cells->Add(centre);
    else if (pattern >= 1000)
        pattern -= 1000;  // once; the centre is then never added first
    // Pattern 1 adds the centre only without the flag (so 1001 with it gives nothing).
    if (pattern == 1)
    {
        if (!centreFirst)
            cells->Add(centre);
        return cells;
    }
    AppendPattern(cells, pattern, centre);
    return cells;
}

cv::List<GridCell>* BattleCalc::GetArea(int32_t pattern, GridCell centre) { return GetAreaCells(pattern, centre, false); }

cv::List<GridCell>* BattleCalc::GetTargetCells(int32_t pattern, GridCell origin, BattleUnit* actor)
{
    if (pattern != 99 && pattern != 100 && pattern != 1000)
        return GetAreaCells(pattern, origin, true);
    auto* cells = cv::New<cv::List<GridCell>>();
    BattleUnitList* list = BattleUnitList::get_Instance();
    for (BattleUnit* unit : *(pattern == 99 ? list->GetOpponents(actor) : list->GetAllies(actor)))
        if (unit != nullptr && (pattern != 1000 || !(unit->cell == origin)))
            cells->Add(unit->cell);
    return cells;
}

int32_t BattleCalc::GetBaseValue(SkillRecord* skill, int32_t level, int32_t block)
{
    if (skill == nullptr || (block != 1 && block != 2))
        return 0;
    const float t = static_cast<float>(level - 1);
    return TruncToInt32(block == 1 ? skill->mainBase + skill->mainGrowth * t : skill->subBase + skill->subGrowth * t);
}

float BattleCalc::GetEffectValue(IBattleController* unit, SkillRecord* skill, int32_t level, int32_t block)
{
    if (skill == nullptr || unit == nullptr)
        cv::ThrowNullReference();
    const bool first = block == 1;
    const float stat = StatOf(unit, first ? skill->mainStat : skill->subStat);
    const float t = static_cast<float>(level - 1);
    const float base = first ? skill->mainBase : skill->subBase;
    const float growth = first ? skill->mainGrowth : skill->subGrowth;
    const float rate = first ? skill->mainRate : skill->subRate;
    const float rateGrowth = first ? skill->mainRateGrowth : skill->subRateGrowth;
    return (base + growth * t) + stat * (rate + rateGrowth * t);
}

int32_t BattleCalc::GetEffectValueInt(IBattleController* unit, SkillRecord* skill, int32_t level, int32_t block)
{
    return TruncToInt32(GetEffectValue(unit, skill, level, block));
}

int32_t BattleCalc::GetKindByName(SkillRecord* skill)
{
    if (skill == nullptr)
        cv::ThrowNullReference();
    if (skill->kindKey == RowText(&MasterTexts::kSkillKindA))
        return 2;
    if (skill->kindKey == RowText(&MasterTexts::kSkillKindB))
        return 3;
    if (skill->kindKey == RowText(&MasterTexts::kSkillKindC))
        return 4;
    return 3;
}
}  // namespace Game
