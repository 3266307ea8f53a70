// The status, recovery and countdown actions: the status kinds through the applier with their turns,
// the timed status's skip, the side recovery's order, the reports, the countdown step's guard and
// its floor, the gauge shift's reset handlers and the forwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Passive/StatusActions.h"
#include "Game/Battle/StatusApplier.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Battle/UnitStatusKinds.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/SeededRandomSource.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/Data/Tests/MasterDataFixture.h"

namespace
{
using namespace Game;
using namespace Game::Passive;
using GameTests::TestUnitController;
using Action = Game::Passive::SkillAction;

// A source that counts its draws.
class CountingSource final : public RandomSource
{
public:
    double NextDouble() override { return ++draws, source.NextDouble(); }
    int32_t Next(int32_t low, int32_t high) override { return ++draws, source.Next(low, high); }
    SeededRandomSource source{17};
    int32_t draws = 0;
};

std::vector<int32_t>* forcedMoves = nullptr;

class StatusActionTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        BattleUnitList::get_Instance()->Clear();
        forcedMoves = &moves;
        StatusApplier::ForcedMoveStarted = [](BattleUnit*, BattleUnit*, int32_t amount, int32_t) {
            forcedMoves->push_back(amount);
        };
    }
    void TearDown() override
    {
        StatusApplier::ForcedMoveStarted = nullptr;
        RandomUtil::SetSource(nullptr);
        BattleUnitList::get_Instance()->Clear();
    }

    BattleUnit* Unit(int32_t number, bool onSide = false)
    {
        auto* unit = cv::New<BattleUnit>();
        // Enemy-driven units: their activity is their hit points.
        auto* model = TestUnitController::Make(2, 800 + number, 50, 100);
        model->team = true;
        unit->SetController(model);
        unit->IsEnemy = true;
        unit->UnitNumber = number;
        unit->RecoveryListener = BattleUnit::RecoveryHandler::FromLambda([this](BattleUnit* u, bool isHp, float amount) {
            recovered.push_back((isHp ? "hp " : "sp ") + std::to_string(u->UnitNumber) + " " + std::to_string(int(amount)));
        });
        if (onSide)
            BattleUnitList::get_Instance()->EngagedEnemies->Add(unit);
        return unit;
    }
    template <class A>
    A* Stamped(A* action, int32_t id = 7101)
    {
        action->Id = id;
        action->Value = 4;
        action->Reporter = SkillReporter::FromLambda(
            [this](BattleUnit* unit, int32_t skillId, cv::List<cv::Str>* texts, int32_t value, int32_t amount) {
                std::string line = std::to_string(unit->UnitNumber) + " " + std::to_string(skillId) + " " +
                                   std::to_string(value) + " " + std::to_string(amount);
                for (cv::Str text : *texts)
                    line += " [" + GameTests::Utf8(text) + "]";
                reports.push_back(line);
            });
        return action;
    }
    static TestUnitController* Model(BattleUnit* unit) { return cv::As<TestUnitController>(unit->Controller->CvObject()); }

    std::vector<std::string> reports;
    std::vector<std::string> recovered;
    std::vector<int32_t> moves;
};

TEST_F(StatusActionTest, StatusActionsPutTheirKindOnWithTheLowSixteenBitsOfTheirTurns)
{
    BattleUnit* source = Unit(1);
    struct Case
    {
        const char* name;
        Action* (*make)(BattleUnit*);
        int32_t code;
        int32_t turns;
    };
    const Case cases[] = {
        {"1", [](BattleUnit* s) -> Action* { return cv::New<Status1Action>(s); }, 1, 1},
        {"4", [](BattleUnit* s) -> Action* { auto* a = cv::New<Status4Action>(s); a->Turns = 3; return a; }, 4, 3},
        {"5", [](BattleUnit* s) -> Action* { return cv::New<Status5Action>(s, 0x10002); }, 5, 2},
        {"6", [](BattleUnit* s) -> Action* { auto* a = cv::New<Status6Action>(s); a->Turns = 2; return a; }, 6, 2},
        {"9", [](BattleUnit* s) -> Action* { return cv::New<Status9Action>(s); }, 9, 1},
        {"10", [](BattleUnit* s) -> Action* { return cv::New<Status10Action>(s); }, 10, 1},
        {"12", [](BattleUnit* s) -> Action* { auto* a = cv::New<Status12Action>(s); a->Turns = 4; return a; }, 12, 4},
    };
    for (const Case& c : cases)
    {
        BattleUnit* target = Unit(2);
        Stamped(c.make(source))->Apply(target);
        ASSERT_NE(target->get_Status(), nullptr) << c.name;
        if (c.code == 4)
            EXPECT_NE(target->FindEffect<Status4>(), nullptr) << "status 4 is an effect of its own";
        else
            EXPECT_EQ(target->get_Status()->Code, c.code) << c.name;
        ASSERT_EQ(target->effects->get_Count(), 1) << c.name;
        EXPECT_EQ((*target->effects)[0]->SkillId, 7101) << c.name;
        EXPECT_EQ((*target->effects)[0]->Turns, c.turns) << c.name;
    }
    EXPECT_TRUE(cv::New<StatusKind12>()->StatusFlag);

    // Clearing the status expires its effects; the status 13 asks for a forced move of one, drawn
    // from the battle's source.
    BattleUnit* target = Unit(3);
    Stamped(cv::New<Status9Action>(source))->Apply(target);
    Stamped(cv::New<ClearStatusAction>(source))->Apply(target);
    EXPECT_EQ(target->effects->get_Count(), 0);
    CountingSource draws;
    RandomUtil::SetSource(&draws);
    Stamped(cv::New<Status13Action>(source))->Apply(target);
    EXPECT_EQ(draws.draws, 1);
    EXPECT_EQ(moves, std::vector<int32_t>{1});
    EXPECT_THROW(cv::New<Status1Action>(source)->Apply(nullptr), System::NullReferenceException*);
}

TEST_F(StatusActionTest, TheTimedStatusSkipsATargetCarryingTheSkillUnlessAddNew)
{
    BattleUnit* source = Unit(1);
    BattleUnit* target = Unit(2);
    // Any effect of the id counts, whatever it carries.
    auto* other = Stamped(cv::New<Status9Action>(source));
    other->Apply(target);
    auto* timed = Stamped(cv::New<Status5TimedAction>(source, 3, nullptr));
    timed->Turns = 2;
    timed->Apply(target);
    EXPECT_TRUE(target->HasStatusCode9());
    timed->AddNew = true;
    timed->Apply(target);
    EXPECT_NE(cv::As<StatusKind5FollowUp>(target->get_Status()), nullptr);
    BattleUnit* fresh = Unit(3);
    timed->AddNew = false;
    timed->Apply(fresh);
    EXPECT_NE(cv::As<StatusKind5FollowUp>(fresh->get_Status()), nullptr);
}

TEST_F(StatusActionTest, RecoveriesReportThenHealTheTargetOrTheWholeSideInListOrder)
{
    BattleUnit* source = Unit(1, true);
    BattleUnit* second = Unit(2, true);
    BattleUnit* third = Unit(3, true);
    Unit(4);  // not on the side

    // The record: report the truncated amount, then the recovery (a percentage of the maximum).
    auto* record = Stamped(cv::New<EffectRecordAction>(source, true, 10.7f));
    record->Apply(second);
    EXPECT_EQ(reports, std::vector<std::string>{"2 7101 4 10"});
    EXPECT_EQ(recovered, std::vector<std::string>{"hp 2 10"});

    // The side: every unit, the target included, HP first and SP second.
    reports.clear();
    recovered.clear();
    Stamped(cv::New<AlliesRecordAction>(source, 5, 3, false))->Apply(second);
    EXPECT_EQ(recovered, (std::vector<std::string>{"hp 1 5", "sp 1 3", "hp 2 5", "sp 2 3", "hp 3 5", "sp 3 3"}));
    EXPECT_EQ(reports, (std::vector<std::string>{"1 7101 4 5", "2 7101 4 5", "3 7101 4 5"}));
    // Without SP the amount reported is the SP amount.
    reports.clear();
    recovered.clear();
    auto* effectRecord = Stamped(cv::New<AlliesEffectRecordAction>(source, 6, false));
    effectRecord->SpAmount = 9;
    effectRecord->Apply(third);
    EXPECT_EQ(recovered, (std::vector<std::string>{"hp 1 6", "hp 2 6", "hp 3 6"}));
    EXPECT_EQ(reports.front(), "1 7101 4 9");

    // The unit value reports its ReportAmount (0 unless set), the value change its Amount.
    reports.clear();
    recovered.clear();
    Stamped(cv::New<UnitValueAction>(source, 50, true))->Apply(third);
    Stamped(cv::New<ValueChangeAction>(source, 7, false))->Apply(third);
    EXPECT_EQ(reports, (std::vector<std::string>{"3 7101 4 0", "3 7101 4 7"}));
    EXPECT_EQ(recovered, (std::vector<std::string>{"hp 3 50", "sp 3 7"}));
    // Without a reporter the recovery still runs.
    recovered.clear();
    cv::New<ValueChangeAction>(source, 2, false)->Apply(third);
    EXPECT_EQ(recovered, std::vector<std::string>{"sp 3 2"});
}

TEST_F(StatusActionTest, CountdownStepsGaugeShiftsReportsAndForwards)
{
    BattleUnit* source = Unit(1);
    BattleUnit* target = Unit(2);
    // An increase on a status-immune unit does nothing, not even the report; a decrease applies.
    StatusApplier::ApplyStatus5(50, 0, target, nullptr, 3);
    ASSERT_TRUE(target->IsStatusImmune());
    auto* step = Stamped(cv::New<EntryStepAction>(source));
    step->Amount = 2;
    step->IsIncrease = true;
    Model(target)->countdown = 1;
    step->Apply(target);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Model(target)->countdown, 1);
    step->IsIncrease = false;
    step->Apply(target);
    step->Apply(target);
    EXPECT_EQ(reports, (std::vector<std::string>{"2 7101 4 -2 [Skill wait down]", "2 7101 4 -2 [Skill wait down]"}));
    EXPECT_EQ(Model(target)->countdown, -2) << "written as computed from the floored countdown";
    EXPECT_EQ(target->GetSkillCountdown(), 0);

    // Two shifts move the cost twice and leave two handlers; the next reset puts it back to 100.
    reports.clear();
    auto* shift = Stamped(cv::New<GaugeShiftAction>(source));
    shift->Amount = 15;
    shift->Apply(source);
    shift->Apply(source);
    EXPECT_EQ(source->SkillCostPercent, 70);
    EXPECT_EQ(reports, (std::vector<std::string>{"1 7101 4 15", "1 7101 4 15"}));
    EXPECT_EQ(source->GetHandlerOf<1>()->EntryCount(), 2);
    source->ResetForReentry(false);
    EXPECT_EQ(source->SkillCostPercent, 100);

    // The report alone with its text; the forwards apply their inner action.
    reports.clear();
    Stamped(cv::New<ReportAction>(source, nullptr, 12))->Apply(target);
    auto* inner = Stamped(cv::New<ValueChangeAction>(source, 1, false));
    cv::New<ForwardAction>(source, inner)->Apply(target);
    cv::New<ForwardActionB>(source, inner)->Apply(target);
    EXPECT_EQ(reports, (std::vector<std::string>{"2 7101 4 12 [Skill effect]", "2 7101 4 1", "2 7101 4 1"}));
    EXPECT_THROW(cv::New<ForwardAction>(source, nullptr)->Apply(target), System::NullReferenceException*);
}
}  // namespace
