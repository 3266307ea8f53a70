// A unit's plan on a headless battle field as a table of codes: every cell of the square its search
// covers, built, refreshed after its opponent falls and used (a move cell, a swap that moves both
// units).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Battle/Passive/ActionEntryFactory.h"
#include "Game/Battle/CellAction.h"
#include "Game/Battle/Tests/PassiveTestClasses.h"
#include "Game/Field/Tests/BattleFieldFixture.h"

namespace
{
using namespace Game;
using GameTests::TestUnitController;

class CellPlanTest : public GameTests::BattleFieldTest
{
protected:
    // The codes of the unit's entries over the square of kSearchRange around its cell, a row a
    // line from the lowest y: two digits a cell, "--" where the plan has no entry.
    static std::string Table(BattleUnit* unit)
    {
        const GridCell own = unit->GetCell();
        const int32_t range = PlayActions::kSearchRange;
        std::string text;
        for (int32_t y = own.y - range; y <= own.y + range; ++y)
        {
            for (int32_t x = own.x - range; x <= own.x + range; ++x)
            {
                const CellAction* entry = unit->FindTargetEntry({x, y});
                const std::string code = entry == nullptr ? "--" : std::to_string(entry->kind);
                text += (x == own.x - range ? "" : " ") + std::string(code.size() < 2 ? " " : "") + code;
            }
            text += "\n";
        }
        return text;
    }
};

TEST_F(CellPlanTest, APlansCodesCoverItsSquareAndFallBackWhenItsOpponentFalls)
{
    // The mover at (10, 10), an ally it may swap with at (11, 10) (both move types reach the
    // opponent), the opponent at (12, 10).
    BattleUnit* unit = Unit(false, {10, 10});
    BattleUnit* ally = Unit(false, {11, 10});
    BattleUnit* opponent = Unit(true, {12, 10});
    ally->moveType = 5;
    controller->actions.BuildMoveTargets(unit, true);
    // 5: two or more steps away; 6: engaged with the opponent (it stands within the unit's reach,
    // one cell, of the entry's cell); 7: the own cell and its neighbours; 8: the swap with the
    // ally; no entry on the opponent's cell.
    EXPECT_EQ(Table(unit), " 5  5  5  5  5  5  5  5  5\n"
                           " 5  5  5  5  5  5  5  5  5\n"
                           " 5  5  5  5  5  5  5  5  5\n"
                           " 5  5  5  5  7  6  6  6  5\n"
                           " 5  5  5  7  7  8 --  6  5\n"
                           " 5  5  5  5  7  6  6  6  5\n"
                           " 5  5  5  5  5  5  5  5  5\n"
                           " 5  5  5  5  5  5  5  5  5\n"
                           " 5  5  5  5  5  5  5  5  5\n");
    CellAction* strike = unit->FindTargetEntry({13, 10});
    ASSERT_NE(strike, nullptr);
    EXPECT_EQ(strike->FirstUnit(), opponent);

    // The opponent falls: each engaged entry falls back by its distance from the unit, and the
    // swap, which the opponent in reach made, no longer stands but keeps its kind.
    opponent->SetHp(0);
    int32_t fellBack = 0;
    for (CellAction* entry : *unit->Actions)
        fellBack += entry->Refresh() ? 0 : 1;
    EXPECT_EQ(fellBack, 8) << "each strike cell is two or more steps away; the swap's opponent fell";
    EXPECT_EQ(Table(unit), " 5  5  5  5  5  5  5  5  5\n"
                           " 5  5  5  5  5  5  5  5  5\n"
                           " 5  5  5  5  5  5  5  5  5\n"
                           " 5  5  5  5  7  5  5  5  5\n"
                           " 5  5  5  7  7  8 --  5  5\n"
                           " 5  5  5  5  7  5  5  5  5\n"
                           " 5  5  5  5  5  5  5  5  5\n"
                           " 5  5  5  5  5  5  5  5  5\n"
                           " 5  5  5  5  5  5  5  5  5\n");

    // Used: the swap moves both units and is done; a move cell is done too.
    CellAction* swap = unit->FindTargetEntry({11, 10});
    ASSERT_NE(swap, nullptr);
    // (The headless battle has no scene: the exchange is shown through a probe stage.)
    std::vector<std::string> shown;
    auto* probe = cv::New<GameTests::PassiveStageProbe>();
    probe->log = &shown;
    Passive::ActionEntryFactory::Attach(swap, probe, unit);
    swap->Consume();
    EXPECT_EQ(swap->kind, CellAction::kConsumed);
    EXPECT_EQ(unit->GetCell(), (GridCell{11, 10}));
    EXPECT_EQ(ally->GetCell(), (GridCell{10, 10}));
    CellAction* near = unit->FindTargetEntry({9, 10});
    near->Consume();
    EXPECT_EQ(near->kind, CellAction::kConsumed);
}
}  // namespace
