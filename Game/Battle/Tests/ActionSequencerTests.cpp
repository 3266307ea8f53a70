// The action sequence: queue order by priority, copies beside their entries, the order in which
// cut-in actions run, actors that cannot act, the counted lock, the busy count, the cycle calls and the recovery
// from errors raised inside a step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Tests/BattleTestClasses.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Singleton.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
using namespace Game;
using GameTests::ActorProbe;
using GameTests::Errors;
using GameTests::ListenerProbe;
using GameTests::Utf8;

class ActionSequencerTest : public ::testing::Test, public cv::Scanned
{
protected:
    void SetUp() override
    {
        GameTests::EnsureRuntime();
        ResetSingletonsForTests();
        GameLog::SetSink(&GameTests::RecordErrors);
        Errors().clear();
        sequencer = ActionSequencer::get_Instance();
        listener = cv::New<ListenerProbe>();
        listener->log = &log;
    }
    void TearDown() override
    {
        GameLog::SetSink(nullptr);
        ResetSingletonsForTests();
    }
    // An entry named and labelled after its actor, of the priority; registered unless told not.
    SequenceEntry* Entry(const char* name, int32_t priority, bool registered = true)
    {
        auto* actor = cv::New<ActorProbe>();
        actor->name = cv::Str(name);
        actor->log = &log;
        auto* entry = cv::New<SequenceEntry>();
        entry->Priority = priority;
        entry->DisplayName = entry->Label = cv::Str(name);
        entry->UnitKey = ++keys;
        entry->Actor = actor;
        if (registered)
            sequencer->AddEntry(entry);
        return entry;
    }
    static ActorProbe* Actor(SequenceEntry* entry) { return static_cast<ActorProbe*>(entry->Actor); }
    std::vector<std::string> Labels()
    {
        std::vector<std::string> labels;
        for (SequenceEntry* entry : *sequencer->GetQueueEntries())
            labels.push_back(Utf8(entry->Label) + (entry->Kind > 0 ? "*" : ""));
        return labels;
    }
    void Steps(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            sequencer->Update();
    }
    ActionSequencer* sequencer = nullptr;
    ListenerProbe* listener = nullptr;
    std::vector<std::string> log;
    int64_t keys = 0;
};

TEST_F(ActionSequencerTest, TheQueueRunsByDescendingPriorityAndCopiesStandBesideTheirEntries)
{
    SequenceEntry* a = Entry("a", 5);
    SequenceEntry* b = Entry("b", 9);
    Entry("c", 7);
    Entry("d", 9);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"d", "b", "c", "a"})) << "a newcomer goes ahead of equal ones";

    // A copy of a queued entry stands right after it; one of an entry not queued goes by its
    // priority 0, behind every positive one.
    SequenceEntry* loose = Entry("loose", 8, false);
    sequencer->Enqueue(loose, 4);
    sequencer->Enqueue(b, 3);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"d", "b", "b*", "c", "a", "loose*"}));
    EXPECT_EQ(sequencer->GetQueueLabels()->get_Count(), 4) << "copies carry no label of their own";
    EXPECT_EQ(sequencer->FindNodeAfter(a)->Value->Kind, 4);
    EXPECT_EQ(sequencer->FindNodeAfter(loose), nullptr);

    sequencer->Begin(7, listener, true);
    Steps(9);
    EXPECT_EQ(log, (std::vector<std::string>{"d:0", "b:0", "b:3", "c:0", "a:0", "loose:4", "cycle 1/7", "d:0"}));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"d", "b", "c", "a"})) << "the copies were used once";
    EXPECT_EQ(sequencer->CycleNumber, 1);
}

TEST_F(ActionSequencerTest, CutInActionsRunSpecialFirstThenInterruptStackTakeoverAndTheQueue)
{
    SequenceEntry* a = Entry("a", 9);
    Entry("b", 5);
    SequenceEntry* special = Entry("special", 0, false);
    SequenceEntry* first = Entry("first", 0, false);
    SequenceEntry* second = Entry("second", 0, false);
    SequenceEntry* stacked = Entry("stacked", 0, false);
    SequenceEntry* taker = Entry("taker", 0, false);
    sequencer->Begin(0, listener, true);
    sequencer->SetTakeover(taker, a);
    sequencer->Enqueue(stacked, 5);
    sequencer->Enqueue(first, 1);
    sequencer->Enqueue(second, 7);  // replaces the first interrupt before it ran
    sequencer->Enqueue(special, 8);
    Steps(9);
    // The taker's turn takes a's: a does not act in this cycle.
    EXPECT_EQ(log, (std::vector<std::string>{"special:0", "second:7", "stacked:0", "taker:0", "b:0", "cycle 1/0", "a:0",
                                             "b:0"}));
    EXPECT_EQ(sequencer->Special, nullptr);
    EXPECT_EQ(sequencer->Interrupt, nullptr);
    EXPECT_EQ(sequencer->TakeoverEntry, nullptr);
}

TEST_F(ActionSequencerTest, AnActorThatCannotActKeepsThePositionAndGatesHoldTheSequence)
{
    SequenceEntry* a = Entry("a", 9);
    Entry("b", 5);
    Actor(a)->canAct = false;
    sequencer->Begin(0, listener, true);
    SequenceEntry* cut = Entry("cut", 0, false);
    Actor(cut)->canAct = false;
    sequencer->Enqueue(cut, 2);
    Steps(3);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Actor(cut)->refusals, 1);
    EXPECT_EQ(sequencer->Interrupt, nullptr) << "a refused interrupt is dropped";
    EXPECT_EQ(Actor(a)->refusals, 2) << "the same entry is chosen again";
    EXPECT_EQ(sequencer->CurrentEntry(), a);

    bool open = false;
    sequencer->Gate = SequencerGate::FromLambda([&open] { return open; });
    Actor(a)->canAct = true;
    Steps(2);
    EXPECT_TRUE(log.empty()) << "a closed gate holds";
    open = true;
    Steps(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:0"}));
}

TEST_F(ActionSequencerTest, TheLockHeldTwiceNeedsTwoReleasesAndRunsItsCallbackOnce)
{
    Entry("a", 9);
    sequencer->Begin(0, listener, true);
    int calls = 0;
    auto* callback = SequencerCallback::FromLambda([&calls] { ++calls; });
    sequencer->Lock(callback);
    sequencer->Lock(callback);
    Steps(3);
    EXPECT_EQ(calls, 1);
    sequencer->Unlock();
    Steps(1);
    EXPECT_TRUE(log.empty()) << "still held once";
    sequencer->Unlock();
    Steps(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:0"}));

    // More releases than holds: the count goes below 0 and the next hold is undone by one release.
    sequencer->Unlock();
    EXPECT_EQ(sequencer->LockCount, -1);
    sequencer->Lock(nullptr);
    EXPECT_TRUE(sequencer->IsLocked);
    sequencer->Unlock();
    EXPECT_FALSE(sequencer->IsLocked);
}

// The busy count nests: no entry starts until every hold is released, and a release without a
// hold leaves it at 0 (the next hold still holds); leaving the battle drops it.
TEST_F(ActionSequencerTest, TheBusyCountHoldsTheEntriesUntilEveryHoldIsReleased)
{
    Entry("a", 9);
    sequencer->Begin(0, listener, true);
    sequencer->BeginBusy();
    sequencer->BeginBusy();
    Steps(2);
    sequencer->EndBusy();
    Steps(2);
    EXPECT_TRUE(log.empty()) << "still held once";
    sequencer->EndBusy();
    Steps(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:0"}));
    sequencer->EndBusy();
    EXPECT_EQ(sequencer->BusyCount, 0);
    sequencer->BeginBusy();
    EXPECT_TRUE(sequencer->IsBusy());
    sequencer->Clear();
    EXPECT_FALSE(sequencer->IsBusy());
}

TEST_F(ActionSequencerTest, CycleCallsRunOneAtATimeBeforeTheQueueAndEnemiesOutOfTheFightAreLeftOut)
{
    BattleUnitList* list = BattleUnitList::get_Instance();
    auto unit = [&](int32_t side, int32_t kind, bool listed) {
        auto* made = cv::New<BattleUnit>();
        made->side = side;
        made->kind = kind;
        if (listed)
            (side == BattleUnit::kOpposingSide ? list->EngagedEnemies : list->PlayerUnits)->Add(made);
        return made;
    };
    BattleUnit* ally0 = unit(0, 1, true);
    BattleUnit* ally1 = unit(0, 1, true);
    BattleUnit* enemy = unit(BattleUnit::kOpposingSide, 2, true);
    BattleUnit* absent = unit(BattleUnit::kOpposingSide, 2, false);
    std::vector<std::string>* record = &log;
    auto call = [record](const char* name) {
        return UnitHandler::FromLambda([record, name](BattleUnit*) { record->push_back(name); });
    };
    UnitHandler* twice = call("twice");
    sequencer->AddCycleCall(call("ally1"), ally1, 0);
    sequencer->AddCycleCall(call("ally0 late"), ally0, 2);
    sequencer->AddCycleCall(call("ally0"), ally0, 1);
    sequencer->AddCycleCall(call("absent"), absent, 0);
    sequencer->AddCycleCall(call("enemy"), enemy, 5);
    sequencer->AddCycleCall(twice, enemy, 6);
    sequencer->AddCycleCall(twice, enemy, 7);
    sequencer->RemoveCycleCall(twice, enemy);
    ASSERT_EQ(sequencer->CycleCallCount(), 6);
    EXPECT_EQ(sequencer->CycleCalls->get_Item(5)->Order, 6) << "the later of two equal ones went";
    Entry("a", 1);

    sequencer->Begin(0, listener, true);
    Steps(3);
    EXPECT_EQ(log, (std::vector<std::string>{"ally0"})) << "each call waits for its refresh";
    for (int i = 0; i < 5; ++i)
    {
        sequencer->RefreshCallState();
        Steps(1);
    }
    // By the unit's place in its side's list, then by order.
    EXPECT_EQ(log, (std::vector<std::string>{"ally0", "ally0 late", "enemy", "twice", "ally1", "a:0"}));
}

TEST_F(ActionSequencerTest, ErrorsInsideAStepAreLoggedAndTheSequenceGoesOn)
{
    SequenceEntry* a = Entry("a", 9);
    Entry("b", 5);
    Actor(a)->fails = true;
    listener->state = ActionSequencer::AdvanceStateName();
    sequencer->Begin(0, listener, true);
    Steps(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a:0", "b:0"}));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "The action sequence recovers from an error: actor failed");

    // In any other state the listener resumes the entry at the position.
    log.clear();
    listener->state = cv::Str("Decision");
    Steps(5);
    EXPECT_EQ(log, (std::vector<std::string>{"cycle 1/0", "a:0", "resume a:0", "b:0"}));
    EXPECT_EQ(Errors().size(), 2u);

    // A cycle call that fails does not leave the sequence waiting for its refresh.
    log.clear();
    BattleUnit* ally = cv::New<BattleUnit>();
    sequencer->AddCycleCall(UnitHandler::FromLambda([](BattleUnit*) {
        cv::Throw(cv::NewException(System::InvalidOperationException::StaticClass(), "call failed"));
    }), ally, 0);
    Actor(a)->fails = false;
    sequencer->Begin(0, listener, true);
    Steps(3);
    EXPECT_EQ(log, (std::vector<std::string>{"resume a:0", "cycle 1/0", "a:0"}));
    EXPECT_EQ(Errors().back(), "The action sequence recovers from an error: call failed");
}

TEST_F(ActionSequencerTest, UnregisteringPruningAndClearingDropWhatBelongsToTheEntry)
{
    SequenceEntry* a = Entry("a", 9);
    SequenceEntry* b = Entry("b", 5);
    sequencer->Enqueue(a, 8);
    sequencer->Enqueue(a, 2);
    sequencer->SetTakeover(b, a);
    sequencer->Unregister(a);
    EXPECT_EQ(sequencer->Special, nullptr);
    EXPECT_EQ(sequencer->Interrupt, nullptr);
    EXPECT_EQ(sequencer->TakeoverVictim, nullptr);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"b"}));

    // Prune keeps the registered entries only.
    sequencer->Enqueue(b, 3);
    sequencer->InsertUnit(cv::New<BattleUnit>(), 4);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"b", "", "b*"}));
    sequencer->Begin(0, listener, true);
    sequencer->Prune();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"b"}));
    EXPECT_FALSE(sequencer->IsRunning);

    // Clear leaves no cut-in action for the next battle.
    sequencer->Enqueue(b, 8);
    sequencer->Enqueue(b, 5);
    sequencer->Clear();
    EXPECT_EQ(sequencer->Special, nullptr);
    EXPECT_EQ(sequencer->Stack->get_Count(), 0);
    SequenceEntry* next = Entry("next", 1);
    sequencer->Begin(0, listener, true);
    Steps(1);
    EXPECT_EQ(log, (std::vector<std::string>{"next:0"}));
    EXPECT_EQ(sequencer->CurrentEntry(), nullptr);
    (void)next;
}

// A unit ends its turn through its registered entry (BattleUnit::EndTurn): when a copy of it is the
// one acting (an extra turn right after its own, an interrupt), that copy is what finishes, once.
TEST_F(ActionSequencerTest, AUnitsTurnEndFinishesTheCopyActingForIt)
{
    auto* unit = cv::New<BattleUnit>();
    unit->key = 42;
    unit->KeepCountdown = true;
    SequenceEntry* own = sequencer->RegisterUnit(unit, 9);
    own->Label = cv::Str("u");
    auto* actor = cv::New<ActorProbe>();
    actor->name = cv::Str("u");
    actor->log = &log;
    actor->finishes = false;
    own->Actor = actor;
    Entry("b", 5);
    // Steps until the log holds the count of lines (or a bound is reached); each time the unit
    // acted, its turn ends.
    const auto runUntil = [&](size_t lines) {
        for (int32_t i = 0; i < 20 && log.size() < lines; ++i)
        {
            const size_t before = log.size();
            sequencer->Update();
            if (log.size() > before && log.back().rfind("u:", 0) == 0)
                unit->EndTurn();
        }
    };
    sequencer->Enqueue(own, 3);
    sequencer->Begin(0, listener, true);
    runUntil(5);
    EXPECT_EQ(log, (std::vector<std::string>{"u:0", "u:3", "b:0", "cycle 1/0", "u:0"}));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"u", "b"})) << "the extra turn's copy was used once";
    EXPECT_TRUE(own->IsDone) << "the registered entry finished its own turn";

    log.clear();
    sequencer->Enqueue(own, 1);
    runUntil(3);
    EXPECT_EQ(log, (std::vector<std::string>{"u:1", "b:0", "cycle 2/0"}));
    EXPECT_EQ(sequencer->Interrupt, nullptr);
}

TEST_F(ActionSequencerTest, RegisteredUnitsKeepTheirEntry)
{
    // Every field of the sequence's and the table's classes is declared.
    for (const std::string& report : GameTests::RegistrationReports())
        for (const char* name : {"Game.HandlerTable:", "Game.UnitCycleRegistration:", "Game.BattleUnit:", "Game.SequenceEntry:",
                                 "Game.SequenceNode:", "Game.CycleCall:", "Game.ActionSequencer:", "Game.BattleRegistry:"})
            EXPECT_EQ(report.find(name), std::string::npos) << report;
    auto* unit = cv::New<BattleUnit>();
    unit->key = 42;
    SequenceEntry* entry = sequencer->RegisterUnit(unit, 3);
    EXPECT_EQ(unit->sequenceEntry, entry);
    EXPECT_EQ(entry->UnitKey, 42);
    EXPECT_EQ(sequencer->Entries->get_Count(), 1);
    SequenceEntry* inserted = sequencer->InsertUnit(cv::New<BattleUnit>(), 4);
    EXPECT_EQ(sequencer->Entries->get_Count(), 1);
    EXPECT_EQ(sequencer->GetQueueEntries()->get_Item(0), inserted);
    SequenceEntry* copy = SequenceEntry::CopyOf(entry);
    EXPECT_EQ(copy->UnitKey, 42);
    EXPECT_EQ(copy->Priority, 0);
    EXPECT_FALSE(copy->HasRun());

    // A unit in play keeps its entry in the queue; one out of play has it taken out (it stays
    // registered).
    unit->KeepSequenceEntry = true;
    EXPECT_TRUE(unit->AssignSequenceEntry(entry));
    EXPECT_TRUE(sequencer->GetQueueEntries()->Contains(entry));
    unit->KeepSequenceEntry = false;
    EXPECT_FALSE(unit->AssignSequenceEntry(entry));
    EXPECT_FALSE(sequencer->GetQueueEntries()->Contains(entry));
    EXPECT_EQ(unit->get_SequenceEntry(), entry);
    EXPECT_EQ(sequencer->Entries->get_Count(), 1);
}
}  // namespace
