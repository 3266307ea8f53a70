// The battle unit's handler table: subscription order, removal of the last equal handler, the
// reference amount of kind 19, the kind-4 queue, the self-raising kinds and the table's reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Support/HandlerTable.h"
#include "Game/Battle/Tests/BattleTestClasses.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
using namespace Game;
using GameTests::HandlerProbe;
using GameTests::Utf8;

// Each test starts with two fresh units and an empty log. The probes share that one log, so its
// entries show the order of calls across handlers, not just within one.
class HandlerTableTest : public ::testing::Test, public cv::Scanned
{
protected:
    void SetUp() override
    {
        GameTests::EnsureRuntime();
        unit = cv::New<BattleUnit>();
        other = cv::New<BattleUnit>();
    }
    // Each call makes a new object, so two probes with the same name are still different targets
    // for a handler. The probe writes to the fixture's log through a pointer, so it must not be
    // raised after the test has ended.
    HandlerProbe* Probe(const char* name)
    {
        auto* probe = cv::New<HandlerProbe>();
        probe->name = cv::Str(name);
        probe->log = &log;
        return probe;
    }
    BattleUnit* unit = nullptr;
    BattleUnit* other = nullptr;
    std::vector<std::string> log;
};

TEST_F(HandlerTableTest, KindNineRunsItsHandlersInOrderAndRemovalTakesTheLastEqualOne)
{
    HandlerProbe* a = Probe("a");
    HandlerProbe* b = Probe("b");
    HandlerProbe* c = Probe("c");
    for (HandlerProbe* probe : {a, b, c})
        unit->AddKind9Handler(cv::Bind<&HandlerProbe::OnPair>(probe));
    // The handler is bound anew here instead of reusing the one added above, so the removal has to
    // match by method and probe. Taking b out of a, b, c must keep the order of the other two.
    unit->RemoveKind9Handler(cv::Bind<&HandlerProbe::OnPair>(b));
    unit->RaiseKind9(other, unit);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));

    // Twice subscribed runs twice; one removal takes the later occurrence out; an absent one
    // changes nothing.
    log.clear();
    // The list goes from a, c to a, c, a. Removing b again finds nothing and must neither throw
    // nor take out a neighbour.
    unit->AddKind9Handler(cv::Bind<&HandlerProbe::OnPair>(a));
    unit->RemoveKind9Handler(cv::Bind<&HandlerProbe::OnPair>(b));
    unit->RaiseKind9(other, unit);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "a"}));
    log.clear();
    // Two entries equal a at this point. Taking the first would leave c, a; the expected a, c
    // shows that the search runs from the end.
    unit->RemoveKind9Handler(cv::Bind<&HandlerProbe::OnPair>(a));
    unit->RaiseKind9(other, unit);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(unit->GetHandlerCounts()->get_Item(9), 2);

    // The handlers got (acting unit, target); the other kinds stayed empty.
    EXPECT_EQ(a->lastUnit, other);
    EXPECT_EQ(a->lastOther, unit);
    for (int32_t kind = 0; kind < kUnitEventKindCount; ++kind)
    {
        if (kind == 9)
            continue;
        EXPECT_EQ(unit->GetHandlerCounts()->get_Item(kind), 0) << kind;
    }

    // The last removal empties the slot: raising does nothing, the count is 0.
    log.clear();
    unit->RemoveKind9Handler(cv::Bind<&HandlerProbe::OnPair>(a));
    unit->RemoveKind9Handler(cv::Bind<&HandlerProbe::OnPair>(c));
    // BeforeHit is the named form of kind 9. An emptied slot reads as null, not as a handler
    // without entries, so callers have to check before they invoke it.
    EXPECT_EQ(unit->GetHandler(UnitEventKind::BeforeHit), nullptr);
    unit->RaiseKind9(other, unit);
    EXPECT_TRUE(log.empty());
    // The list of counts has one item per kind even when a kind is empty, which is what lets the
    // kind number serve as index.
    EXPECT_EQ(unit->GetHandlerCounts()->get_Count(), kUnitEventKindCount);
    EXPECT_EQ(unit->GetHandlerCounts()->get_Item(9), 0);
}

TEST_F(HandlerTableTest, KindNineteenHandsTheAmountOnAndAHandlerErrorStopsTheRest)
{
    unit->AddKind19Handler(cv::Bind<&HandlerProbe::AddTen>(Probe("x")));
    unit->AddKind19Handler(cv::Bind<&HandlerProbe::AddTen>(Probe("y")));
    // The amount travels by reference through both handlers: x sees 5 and makes it 15, y sees 15
    // and makes it 25. The log holds the value each one received, before its own addition.
    int32_t amount = 5;
    unit->RaiseKind19(other, amount);
    EXPECT_EQ(amount, 25);
    EXPECT_EQ(log, (std::vector<std::string>{"x:5", "y:15"}));

    log.clear();
    unit->AddKind14Handler(cv::Bind<&HandlerProbe::Throw>(Probe("thrower")));
    unit->AddKind14Handler(cv::Bind<&HandlerProbe::OnUnit>(Probe("after")));
    // Exceptions are thrown as pointers here, so the expected type is a pointer too. The raise
    // lets the handler's error through to the caller instead of going on with the next entry.
    EXPECT_THROW(unit->RaiseKind14(other), System::InvalidOperationException*);
    EXPECT_EQ(log, (std::vector<std::string>{"thrower"})) << "the later handler did not run";
}

TEST_F(HandlerTableTest, KindFourQueuesItsMethodsAndTheUnitTakesThemOutOneAtATime)
{
    unit->AddKind4Handler(cv::Bind<&HandlerProbe::OnUnit>(Probe("first")));
    unit->AddKind4Handler(cv::Bind<&HandlerProbe::OnUnit>(Probe("second")));
    // Kinds 1, 2 and 3 get one handler each so that the counts below can tell them apart from kind
    // 4: none of them may enter the queue, and kind 3 must outlive the clearing of 1 and 2.
    unit->AddKind1Handler(cv::Bind<&HandlerProbe::OnUnit>(Probe("reset")));
    unit->AddKind2Handler(cv::Bind<&HandlerProbe::OnPair>(Probe("paired")));
    unit->AddKind3Handler(cv::Bind<&HandlerProbe::OnFlag>(Probe("started")));
    EXPECT_EQ(unit->GetQueuedHandlerCount(), 0);
    unit->QueueKind4Handlers(nullptr);
    EXPECT_TRUE(log.empty()) << "queued, not run";
    // Queueing again appends and does not replace: two calls with two subscribed methods each give
    // 4 queued handlers.
    unit->QueueKind4Handlers(nullptr);
    EXPECT_EQ(unit->GetQueuedHandlerCount(), 4);

    // Kinds 1 and 2 cleared: the queue and the other kinds stay.
    unit->ClearKinds1And2();
    EXPECT_EQ(unit->GetHandler(UnitEventKind::ResetDone), nullptr);
    EXPECT_EQ(unit->GetHandler(UnitEventKind::Paired), nullptr);
    EXPECT_EQ(unit->GetHandlerCounts()->get_Item(3), 1);
    EXPECT_EQ(unit->GetHandlerCounts()->get_Item(4), 2);
    EXPECT_EQ(unit->GetQueuedHandlerCount(), 4);

    UnitHandler* next = unit->DequeueKind4Handler();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->EntryCount(), 1) << "one method a queued handler";
    // The queue was filled with a null argument; the unit the method works on is given here, when
    // the dequeued handler is run.
    next->Invoke(unit);
    EXPECT_EQ(unit->GetQueuedHandlerCount(), 3);
    // An empty queue returns null, which ends the loop. The three handlers left run after the one
    // above, so the log shows both rounds in subscription order.
    while (UnitHandler* queued = unit->DequeueKind4Handler())
        queued->Invoke(unit);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "first", "second"}));
    EXPECT_EQ(unit->DequeueKind4Handler(), nullptr);
    EXPECT_EQ(unit->GetQueuedHandlerCount(), 0);

    // Removal of kind 4 is the table's.
    unit->RemoveKind4Handler(cv::Bind<&HandlerProbe::OnUnit>(Probe("first")));
    EXPECT_EQ(unit->GetHandlerCounts()->get_Item(4), 2) << "another probe: not equal";
}

TEST_F(HandlerTableTest, SelfRaisingKindsPassTheUnitAndNeedABattleUnit)
{
    HandlerProbe* probe = Probe("self");
    unit->AddKind2Handler(cv::Bind<&HandlerProbe::OnPair>(probe));
    // The caller names just the second unit; the table passes itself as the first. That is why it
    // has to be a battle unit once a handler is subscribed.
    unit->RaiseKind2(other);
    EXPECT_EQ(probe->lastUnit, unit);
    EXPECT_EQ(probe->lastOther, other);
    unit->AddKind3Handler(cv::Bind<&HandlerProbe::OnFlag>(probe));
    unit->RaiseKind3(true);
    unit->AddKind24Handler(cv::Bind<&HandlerProbe::OnUnit>(probe));
    // If the argument were handed on, lastUnit would now be other instead of the unit set by kind
    // 2.
    unit->RaiseKind24(other);
    EXPECT_EQ(probe->lastUnit, unit) << "kind 24 passes the table's own unit";
    unit->AddKind22Handler(cv::Bind<&HandlerProbe::OnInts>(probe));
    unit->RaiseKind22(3, -4);
    EXPECT_EQ(log, (std::vector<std::string>{"self", "self:1", "self", "self:3:-4"}));

    // A table that is no battle unit: an empty kind is no error, a subscribed one a cast error.
    auto* bare = cv::New<HandlerTable>();
    // The order matters: with no handler the raise returns before the cast to a battle unit, and
    // the same call fails once one is subscribed.
    bare->RaiseKind2(other);
    bare->AddKind2Handler(cv::Bind<&HandlerProbe::OnPair>(probe));
    EXPECT_THROW(bare->RaiseKind2(other), System::InvalidCastException*);
    // Valid kinds run from 0 to the count less one, so the count itself is the first value out of
    // range.
    EXPECT_THROW(bare->GetHandler(static_cast<UnitEventKind>(kUnitEventKindCount)), System::ArgumentOutOfRangeException*);
}

TEST_F(HandlerTableTest, RegistrationsAreMadeOnFirstAccessAndHandlersDescribeThemselves)
{
    // The field is read directly because the getter would create the list. Asking for the count is
    // allowed while it is still null and gives 0.
    EXPECT_EQ(unit->registrations, nullptr);
    EXPECT_EQ(unit->GetRegistrationCount(), 0);
    unit->GetRegistrations()->Add(cv::New<UnitCycleRegistration>());
    EXPECT_EQ(unit->GetRegistrationCount(), 1);

    unit->AddKind9Handler(cv::Bind<&HandlerProbe::OnPair>(Probe("p")));
    unit->AddKind9Handler(cv::Bind<&HandlerProbe::OnPair>(Probe("q")));
    unit->AddKind25Handler(cv::Bind<&HandlerProbe::OnUnit>(Probe("r")));
    // The texts are indexed by kind number. Each entry closes with its own semicolon, so a kind
    // with one handler has one as well.
    cv::List<cv::Str>* texts = unit->DescribeHandlers();
    ASSERT_EQ(texts->get_Count(), kUnitEventKindCount);
    EXPECT_EQ(Utf8(texts->get_Item(9)), "probe p::OnPair;probe q::OnPair;");
    EXPECT_EQ(Utf8(texts->get_Item(25)), "probe r::OnUnit;");
    EXPECT_EQ(Utf8(texts->get_Item(1)), "");
}
}  // namespace
