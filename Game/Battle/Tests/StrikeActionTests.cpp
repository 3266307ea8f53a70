// The strike and turn-order actions over a stage that writes down its calls: the strikes' kinds,
// slots and fixed amounts, the evade that replaces the strike, the area's opponents without the
// partner, the queued entries and the follow-up, second target and pending action hand-overs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Passive/StrikeActions.h"
#include "Game/Battle/Tests/PassiveTestClasses.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Tests/MasterDataFixture.h"

namespace
{
using namespace Game;
using namespace Game::Passive;
using GameTests::FixedDraw;
using GameTests::PassiveStageProbe;
using GameTests::TestUnitController;

class StrikeActionTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        BattleUnitList::get_Instance()->Clear();
        ActionSequencer::get_Instance()->Clear();
        stage = cv::New<PassiveStageProbe>();
        stage->log = &log;
    }
    void TearDown() override
    {
        RandomUtil::SetSource(nullptr);
        ActionSequencer::get_Instance()->Clear();
        BattleUnitList::get_Instance()->Clear();
    }
    static BattleUnit* Unit(int32_t number, bool enemy, GridCell cell) { return GameTests::PlacedUnit(number, enemy, cell); }
    template <class A>
    A* Stamped(A* action)
    {
        action->Id = 7201;
        action->Reporter = SkillReporter::FromLambda([this](BattleUnit* unit, int32_t, cv::List<cv::Str>* texts, int32_t,
                                                            int32_t amount) {
            log.push_back("report " + PassiveStageProbe::N(unit) + " " + std::to_string(amount) + " texts " +
                          std::to_string(texts->get_Count()));
        });
        return action;
    }
    SkillRecord* Skill(const char* kind)
    {
        auto* record = cv::New<SkillRecord>();
        record->kindKey = kind == nullptr ? cv::Str() : cv::Str(kind);
        return record;
    }

    PassiveStageProbe* stage = nullptr;
    std::vector<std::string> log;
};

TEST_F(StrikeActionTest, StrikesResolveTheirKindSlotAndFixedAmountThroughTheStage)
{
    BattleUnit* source = Unit(1, false, {2, 2});
    BattleUnit* target = Unit(2, true, {2, 3});
    Stamped(cv::New<StrikeAction>(source, stage, 3))->Apply(target);
    // A fixed amount of 0 resolves as 1 and stays 1; kind 7 strikes with kind 7.
    auto* skill = Stamped(cv::New<SkillStrikeAction>(source, stage, 2, 0));
    skill->Apply(target);
    EXPECT_EQ(skill->FixedAmount, 1);
    auto* seven = Stamped(cv::New<Kind7StrikeAction>(source, stage, 1, 4));
    seven->Apply(target);
    EXPECT_EQ(log, (std::vector<std::string>{"report 2 0 texts 0", "resolve 1 2 kind 2 slot 3 fixed 0",
                                             "resolve 1 2 kind 0 slot 2 fixed 10", "resolve 1 2 kind 7 slot 1 fixed 40"}));

    // The attack kind from the skill at the slot: the three kind texts in turn, else 0.
    EXPECT_EQ(SkillStrikeAction::AttackKindOf(nullptr), 0);
    EXPECT_EQ(SkillStrikeAction::AttackKindOf(Skill("kind_special")), 6);
    EXPECT_EQ(SkillStrikeAction::AttackKindOf(Skill("kind_ranged")), 5);
    EXPECT_EQ(SkillStrikeAction::AttackKindOf(Skill("kind_magic")), 7);
    EXPECT_EQ(SkillStrikeAction::AttackKindOf(Skill("kind_strike")), 0);
    EXPECT_THROW(SkillStrikeAction::AttackKindOf(Skill(nullptr)), System::NullReferenceException*);
    auto* model = cv::As<TestUnitController>(source->Controller->CvObject());
    model->skill = Skill("kind_ranged");
    EXPECT_EQ(cv::New<SkillStrikeAction>(source, stage, 0)->AttackKind, 5);
    model->skill = nullptr;
    EXPECT_EQ(cv::New<SkillStrikeAction>(source, stage, 0)->AttackKind, 0) << "no skill in the slot";
    EXPECT_THROW(cv::New<StrikeAction>(source, nullptr, 0)->Apply(target), System::NullReferenceException*);
}

TEST_F(StrikeActionTest, AnEvadedStrikeRaisesTheEvadeEventInsteadOfStriking)
{
    BattleUnit* source = Unit(1, false, {2, 2});
    BattleUnit* target = Unit(2, true, {2, 3});
    source->StatusPower = 500;
    std::vector<int32_t> evaded;
    target->AddKind14Handler(BattleUnit::UnitHandler::FromLambda([&evaded](BattleUnit* u) { evaded.push_back(u->UnitNumber); }));
    auto* strike = cv::New<EvadableStrikeAction>(source, stage);
    FixedDraw never(0.9999);
    RandomUtil::SetSource(&never);
    strike->Apply(target);
    EXPECT_EQ(log, std::vector<std::string>{"resolve 1 2 kind 1 slot 0 fixed 0"});
    EXPECT_TRUE(evaded.empty());
    FixedDraw always(0.0);
    RandomUtil::SetSource(&always);
    strike->Apply(target);
    EXPECT_EQ(log.size(), 1u) << "no strike once evaded";
    EXPECT_EQ(evaded, std::vector<int32_t>{1}) << "the attacker";
}

TEST_F(StrikeActionTest, TheOpponentsOfTheAreaAreSweptWithoutThePartner)
{
    BattleUnit* source = Unit(1, false, {4, 4});
    source->AreaCode = 3;  // the eight cells around
    BattleUnit* near = Unit(2, true, {4, 5});
    BattleUnit* partner = Unit(3, true, {5, 5});
    Unit(4, true, {7, 7});   // outside the area
    Unit(5, false, {3, 3});  // an ally
    source->Partner = partner;
    cv::New<OpponentsAction>(source, stage)->Apply(nullptr);
    ASSERT_NE(stage->sweep, nullptr);
    ASSERT_EQ(stage->sweep->get_Count(), 1);
    EXPECT_EQ((*stage->sweep)[0], near);
    // No opponent in the area: an empty list all the same.
    source->set_CellRaw({0, 12});
    cv::New<OpponentsAction>(source, stage)->Apply(nullptr);
    EXPECT_EQ(log.back(), "sweep 1 0");
}

TEST_F(StrikeActionTest, TurnOrderActionsQueueEntriesOrHandTheirWorkToTheStage)
{
    BattleUnit* source = Unit(1, false, {2, 2});
    BattleUnit* target = Unit(2, true, {2, 3});
    ActionSequencer* sequencer = ActionSequencer::get_Instance();
    sequencer->RegisterUnit(source, 1);
    sequencer->RegisterUnit(target, 1);
    const int32_t queued = sequencer->QueueCount;
    // The flash queues the target's entry Count times; the notice the source's once.
    Stamped(cv::New<FlashAction>(source, 2))->Apply(target);
    EXPECT_EQ(sequencer->QueueCount, queued + 2);
    auto* record = cv::New<SkillRecord>();
    Stamped(cv::New<NoticeAction>(source, stage, record))->Apply(target);
    EXPECT_EQ(sequencer->QueueCount, queued + 3);
    EXPECT_THROW(cv::New<NoticeAction>(source, stage, nullptr), System::NullReferenceException*);

    // The particle: a null target and no partner only reports; with a partner it is the target.
    log.clear();
    auto* particle = Stamped(cv::New<ParticleAction>(source, stage));
    particle->Apply(nullptr);
    source->Partner = target;
    particle->Apply(nullptr);
    // The link hands its inner action the list; the scene call its count.
    auto* inner = cv::New<FlashAction>(source);
    auto* link = cv::New<ParticleLinkAction>(source, stage, inner);
    link->TargetList = cv::New<cv::List<BattleUnit*>>();
    link->Apply(nullptr);
    auto* call = Stamped(cv::New<SceneCallAction>(source, stage, record));
    call->Count = 2;
    call->Apply(target);
    EXPECT_EQ(log, (std::vector<std::string>{"report -1 0 texts 0", "report -1 0 texts 0", "second 1 2", "pending 1",
                                             "report 2 0 texts 0", "follow 1 2 2"}));
    EXPECT_EQ(stage->pending, inner);
    EXPECT_EQ(inner->Targets, link->TargetList);
}
}  // namespace
