// Transition choice: exit times, conditions, triggers, selectors and interruption.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/AnimationEvaluation/StateMachineTransitions.h"
#include "Runtime/AnimationEvaluation/Tests/ControllerTestSupport.h"

using namespace orvane;
using namespace orvane::animation;
using orvane::memory::ChainedAllocator;

namespace
{
// A controller's first state machine with its memory, scratch and trigger flags.
struct Machine
{
    // Members are built in the order they are declared. The builder and the controller both use
    // the allocator, and the machine pointer is read out of the controller, so these lines must
    // keep their order.
    ChainedAllocator allocator{MemLabel::Test};
    ControllerBuilder b{allocator};
    ControllerConstant* controller;
    StateMachineConstant* machine;
    StateMachineMemory* memory;
    StateMachineScratch* scratch;
    StateMachineResult result;
    StateMachineFrame frame;
    ValueArray* values;
    // One flag per bool value, indexed like m_BoolValues. The scratch points into this array, so
    // copying a Machine would leave the copy's scratch tied to the original.
    uint8_t consumed[8] = {};

    // The locomotion controller, built in the machine's allocator.
    Machine() : controller(BuildLocomotionController(allocator)), machine(controller->m_StateMachineArray[0].Get())
    {
        memory = AllocStateMachineMemory(*machine, allocator);
        scratch = AllocStateMachineScratch(*machine, 8, allocator);
        scratch->m_Values = controller->m_Values.Get();
        scratch->m_TriggerConsumed = consumed;
        // The tests set parameters on a clone, so the controller's default values stay as they
        // were built.
        values = CloneValueArray(*controller->m_DefaultValues, allocator);
    }

    bool Search(float previous, float current)
    {
        // The search takes the earlier time as an argument and reads the later one from memory, so
        // it must be stored first. Search(0.2, 0.3) asks what fires between the two, and a
        // transition found there starts at 0.3.
        memory->m_CurrentStatePreviousTime = current;
        return SearchTransitions(*machine, controller->m_Values.Get(), *values, previous, 0.0f, frame, result, *memory, *scratch);
    }
    void SetBool(const char* name, bool value)
    {
        // The lookup gives the parameter's place among all values, and m_Index then gives its slot
        // among the bools. Using the first number on m_BoolValues directly would hit the wrong
        // slot once other types are mixed in.
        const int32_t index = FindValueIndex(controller->m_Values.Get(), NameId(name));
        // A failed assertion returns from this function, so an unknown name does not reach the
        // array with index −1.
        ASSERT_GE(index, 0) << name;
        values->m_BoolValues[controller->m_Values->m_ValueArray[index].m_Index] = value;
    }
};

TransitionConstant* ExitTimeTransition(ControllerBuilder& b, float exitTime)
{
    auto* transition = b.New<TransitionConstant>();
    transition->m_HasExitTime = true;
    transition->m_ExitTime = exitTime;
    return transition;
}
}  // namespace

TEST(StateMachineTransitions, ExitTimesFireOncePerLoopOrOnceAboveOne)
{
    ChainedAllocator allocator(MemLabel::Test);
    ControllerBuilder b{allocator};
    ValueArray values;
    struct Case
    {
        float exitTime, previous, current;
        bool fires;
        float overshoot;
    };
    // An exit time up to 1 repeats each loop: 0.75 is crossed at 1.75 on the way from 1.6 to 1.8,
    // overshooting by 0.05. From 1.7 to 2.8 it is crossed twice but fires once, with the overshoot
    // of 1.05 counted from the first crossing. Above 1 it does not repeat, so 2.5 is not met at
    // 3.5. The end of the interval counts and its start does not, and time running backwards fires
    // nothing.
    for (const Case& c : {Case{0.75f, 1.6f, 1.8f, true, 0.05f}, Case{0.75f, 1.8f, 2.1f, false, 0.0f}, Case{0.75f, 1.7f, 2.8f, true, 1.05f},
                          Case{0.75f, 1.8f, 1.6f, false, 0.0f}, Case{0.75f, 0.0f, 0.75f, true, 0.0f}, Case{2.5f, 2.4f, 2.6f, true, 0.1f},
                          Case{2.5f, 3.4f, 3.6f, false, 0.0f}, Case{2.5f, 2.5f, 2.7f, false, 0.0f}, Case{0.0f, 0.9f, 1.1f, true, 0.1f}})
    {
        // The time pair takes the current time first, the reverse of the order in Case.
        const TransitionTest test = TestTransition(*ExitTimeTransition(b, c.exitTime), {c.current, c.previous}, nullptr, values);
        EXPECT_EQ(test.fired, c.fires) << c.exitTime << ": " << c.previous << " to " << c.current;
        if (c.fires)
        {
            EXPECT_NEAR(test.overshoot, c.overshoot, 1e-5f) << c.exitTime << ": " << c.previous << " to " << c.current;
        }
    }
    // Neither exit time nor conditions: never.
    TransitionConstant* bare = b.New<TransitionConstant>();
    for (float t : {0.0f, 0.9f, 1.0f, 5.0f})
        EXPECT_FALSE(TestTransition(*bare, {t, t - 0.5f}, nullptr, values).fired);
}

TEST(StateMachineTransitions, ConditionsHoldOnlyForTheirModeAndParameterType)
{
    ChainedAllocator allocator(MemLabel::Test);
    ControllerBuilder b{allocator};
    ControllerConstant controller;
    // Each parameter is the first of its type, so the values set below go to slot 0 of their
    // arrays. The trigger stays at its default, which the mode 1 and 2 cases on "T" show to be
    // unset.
    b.Parameters(controller, {{"F", kFloatType}, {"I", kInt32Type}, {"B", kBoolType}, {"T", kTriggerType}});
    ValueArray& values = *controller.m_DefaultValues;
    values.m_FloatValues[0] = 3.0f;
    values.m_IntValues[0] = 3;
    values.m_BoolValues[0] = true;
    struct Case
    {
        uint32_t mode;
        const char* parameter;
        float threshold;
        bool holds;
    };
    // Modes 3 and 4 are strict, so 3 is neither above nor below 3. An int is compared with the
    // unrounded threshold: 3 is below 3.5, which would fail if the threshold were cut to 3. Modes
    // 6 and 7 test equality on ints and reject the float. Modes 0, 5 and 8 and an unknown
    // parameter do not hold.
    for (const Case& c : {Case{1, "B", 0, true}, Case{1, "T", 0, false}, Case{2, "T", 0, true}, Case{1, "F", 0, false},
                          Case{3, "F", 2.5f, true}, Case{3, "I", 3.0f, false}, Case{3, "B", 0.0f, false}, Case{4, "I", 3.5f, true},
                          Case{4, "F", 3.0f, false}, Case{6, "I", 3.0f, true}, Case{6, "F", 3.0f, false}, Case{7, "I", 2.0f, true},
                          Case{7, "I", 3.0f, false}, Case{5, "F", 0.0f, false}, Case{0, "B", 0.0f, false}, Case{8, "I", 3.0f, false},
                          Case{1, "Missing", 0.0f, false}})
        EXPECT_EQ(EvaluateCondition(*b.Condition(c.mode, c.parameter, c.threshold), controller.m_Values.Get(), values), c.holds)
            << "mode " << c.mode << " on " << c.parameter;
    // A transition whose only condition has mode 5 and no exit time never fires.
    auto* never = b.New<TransitionConstant>();
    b.List(never->m_ConditionConstantArray, never->m_ConditionConstantCount, {b.Condition(5, "F", 0.0f)});
    EXPECT_FALSE(TestTransition(*never, {0.5f, 0.0f}, controller.m_Values.Get(), values).fired);
}

TEST(StateMachineTransitions, ATriggerIsConsumedByTheTransitionItFiresOnly)
{
    Machine run;
    // A second any-state transition tests the trigger too but also needs Grounded to be false.
    auto* blocked = run.b.New<TransitionConstant>();
    blocked->m_DestinationState = 0;
    run.b.List(blocked->m_ConditionConstantArray, blocked->m_ConditionConstantCount,
               {run.b.Condition(kConditionIf, "Jump", 0.0f), run.b.Condition(kConditionIfNot, "Grounded", 0.0f)});
    // This pointer has to be taken before the list is replaced on the next line.
    TransitionConstant* toJump = run.machine->m_AnyStateTransitionConstantArray[0].Get();
    // The blocked transition comes first, so the search meets a Jump condition that holds, then
    // fails on Grounded, and has to go on to index 1.
    run.b.List(run.machine->m_AnyStateTransitionConstantArray, run.machine->m_AnyStateTransitionConstantCount, {blocked, toJump});
    EXPECT_FALSE(run.Search(0.1f, 0.2f));
    EXPECT_EQ(run.consumed[0], 0);
    run.SetBool("Jump", true);
    ASSERT_TRUE(run.Search(0.2f, 0.3f));
    EXPECT_EQ(run.consumed[0], 1);  // "Jump" is bool value 0
    EXPECT_EQ(run.consumed[1], 0);
    EXPECT_EQ(run.memory->m_NextStateIndex, 1u);
    EXPECT_EQ(run.memory->m_TransitionIndex, 1);
    // A source of −1 means the transition came from the any-state list, so m_TransitionIndex
    // refers to that list and not to a state's own.
    EXPECT_EQ(run.memory->m_TransitionSourceStateIndex, -1);
    EXPECT_TRUE(run.memory->m_InTransition);
    EXPECT_FLOAT_EQ(run.memory->m_TransitionStartTime, 0.3f);
    EXPECT_EQ(run.result.m_NextStateMessages, 25u);
    EXPECT_FALSE(run.result.m_Interrupted);

    // Into the current state without leave to: passed over while no transition runs.
    Machine self;
    // State 1 is where the jump transition leads, so the search is now asked to enter the state it
    // is already in.
    self.memory->m_CurrentStateIndex = 1;
    self.SetBool("Jump", true);
    EXPECT_FALSE(self.Search(0.2f, 0.3f));
    self.machine->m_AnyStateTransitionConstantArray[0]->m_CanTransitionToSelf = true;
    EXPECT_TRUE(self.Search(0.3f, 0.4f));
}

TEST(StateMachineTransitions, OrderedInterruptionSearchesOnlyWhatTheSourceAllows)
{
    struct Expect
    {
        int32_t source;
        int32_t relation;
        int32_t limit;
    };
    // Sources 3 and 4 give the same two limits with the relations swapped. A source outside the
    // known range, such as 9, gives −1 and not a stray limit.
    for (const Expect& e : {Expect{1, 0, 0}, Expect{1, 1, 1}, Expect{1, 2, -1}, Expect{2, 2, 1}, Expect{2, 1, -1}, Expect{3, 1, 1},
                            Expect{3, 2, 2}, Expect{4, 2, 1}, Expect{4, 1, 2}, Expect{0, 1, -1}, Expect{9, 2, -1}})
        EXPECT_EQ(InterruptionPassLimit(e.source, e.relation), e.limit) << e.source << " " << e.relation;

    for (int32_t source = 1; source <= 4; ++source)
    {
        // A fresh machine for each source, because a successful search rewrites the transition
        // record in memory and would affect the next round.
        Machine m;
        ControllerBuilder& b = m.b;
        std::vector<TransitionConstant*> any;
        for (int i = 0; i < 4; ++i)
        {
            auto* t = b.New<TransitionConstant>();
            t->m_DestinationState = 1;
            t->m_InterruptionSource = source;
            // Index 1 alone depends on Grounded, so the two parameters can be used to decide
            // exactly which entry is able to fire.
            b.List(t->m_ConditionConstantArray, t->m_ConditionConstantCount, {b.Condition(kConditionIf, i == 1 ? "Grounded" : "Jump", 0.0f)});
            any.push_back(t);
        }
        b.List(m.machine->m_AnyStateTransitionConstantArray, m.machine->m_AnyStateTransitionConstantCount, {any[0], any[1], any[2], any[3]});
        // The current state's own transition would fire too.
        auto* own = ExitTimeTransition(b, 0.5f);
        own->m_DestinationState = 1;
        b.List(m.machine->m_StateConstantArray[0]->m_TransitionConstantArray, m.machine->m_StateConstantArray[0]->m_TransitionConstantCount,
               {own});
        // A running any-state transition at index 2; only any-state 0 and 1 may interrupt it.
        m.memory->m_InTransition = true;
        m.memory->m_TransitionIndex = 2;
        m.memory->m_TransitionSourceStateIndex = -1;
        m.memory->m_NextStateIndex = 1;
        m.SetBool("Grounded", false);
        m.SetBool("Jump", false);
        EXPECT_FALSE(m.Search(0.4f, 0.6f)) << source;
        // Jump stays false, so index 1 is the one any-state entry whose condition holds. It stands
        // before the running index 2 and may take over.
        m.SetBool("Grounded", true);
        ASSERT_TRUE(m.Search(0.4f, 0.6f)) << source;
        EXPECT_EQ(m.memory->m_TransitionIndex, 1) << source;
        EXPECT_TRUE(m.result.m_Interrupted) << source;
    }
}

TEST(StateMachineTransitions, SelectorsLeadThroughSubStateMachinesAndAnnounceThemselves)
{
    Machine m;
    ControllerBuilder& b = m.b;
    // Selector 0: an exit leading to selector 1 when Grounded; selector 1: an entry leading to
    // state 1 on Jump, else to state 0.
    auto* exit = b.New<SelectorStateConstant>();
    exit->m_FullPathID = NameId("Air");
    auto* toEntry = b.New<SelectorTransitionConstant>();
    // Destinations from 30000 up name selectors, not states: 30000 is selector 0 and 30001 is
    // selector 1.
    toEntry->m_Destination = 30001;
    b.List(toEntry->m_ConditionConstantArray, toEntry->m_ConditionConstantCount, {b.Condition(kConditionIf, "Grounded", 0.0f)});
    b.List(exit->m_TransitionConstantArray, exit->m_TransitionConstantCount, {toEntry});
    auto* entry = b.New<SelectorStateConstant>();
    entry->m_IsEntry = true;
    entry->m_FullPathID = NameId("Ground");
    auto* toJump = b.New<SelectorTransitionConstant>();
    toJump->m_Destination = 1;
    b.List(toJump->m_ConditionConstantArray, toJump->m_ConditionConstantCount, {b.Condition(kConditionIf, "Jump", 0.0f)});
    auto* fallback = b.New<SelectorTransitionConstant>();
    fallback->m_Destination = 0;
    // The order matters. The fallback has no conditions, so placed first it would hide the jump
    // transition.
    b.List(entry->m_TransitionConstantArray, entry->m_TransitionConstantCount, {toJump, fallback});
    b.List(m.machine->m_SelectorStateConstantArray, m.machine->m_SelectorStateConstantCount, {exit, entry});
    // The machine was edited by hand after it was built, so it is checked before use. A null
    // result means no problem was found.
    ASSERT_EQ(CheckControllerConstant(*m.controller, 4), nullptr);

    std::string messages;
    m.frame.user = &messages;
    // The callback is a plain function without captures, so the log string travels through the
    // user pointer. Appending in call order lets the test check the sequence of messages too.
    m.frame.onStateMachineMessage = [](void* user, uint32_t message, uint32_t path, int32_t) {
        *static_cast<std::string*>(user) += (message == kStateMessageMachineExit ? "exit " : "enter ") +
                                            std::string(path == NameId("Air") ? "Air " : "Ground ");
    };
    m.SetBool("Jump", true);
    m.memory->m_TransitionType = kTransitionNormal;
    // Selector 0 leaves through Grounded to 30001, and selector 1 then sees Jump and leads to
    // state 1. The flags of both selectors are added to the transition type, which is why it is
    // set to a known value first.
    EXPECT_EQ(ResolveSelectorDestination(*m.machine, m.controller->m_Values.Get(), *m.values, 30000, m.frame, *m.memory, *m.scratch), 1u);
    EXPECT_EQ(m.memory->m_TransitionType, kTransitionNormal | kTransitionEntry | kTransitionExit);
    EXPECT_EQ(messages, "exit Air enter Ground ");
    EXPECT_EQ(m.consumed[0], 1);  // the entry's trigger

    // No way out of the exit selector, or a loop of selectors: state 0, no hang.
    m.SetBool("Grounded", false);
    EXPECT_EQ(ResolveSelectorDestination(*m.machine, m.controller->m_Values.Get(), *m.values, 30000, m.frame, *m.memory, *m.scratch), 0u);
    // Both ways out of selector 1 now lead back to selector 0, which returns to selector 1 while
    // Grounded holds. The search has to notice this and give up with state 0.
    fallback->m_Destination = 30000;
    toJump->m_Destination = 30000;
    m.SetBool("Grounded", true);
    EXPECT_EQ(ResolveSelectorDestination(*m.machine, m.controller->m_Values.Get(), *m.values, 30001, m.frame, *m.memory, *m.scratch), 0u);
    EXPECT_EQ(ResolveSelectorDestination(*m.machine, m.controller->m_Values.Get(), *m.values, kNoDestination, m.frame, *m.memory,
                                         *m.scratch),
              0u);
    // The running transition's record, and a state found by any of its ids.
    m.memory->m_TransitionIndex = 0;
    // With a source of 1, index 0 means the first transition of state 1's own list. An index of −1
    // means no transition is running, whatever the source says.
    m.memory->m_TransitionSourceStateIndex = 1;
    EXPECT_EQ(CurrentTransitionConstant(*m.machine, *m.memory), m.machine->m_StateConstantArray[1]->m_TransitionConstantArray[0].Get());
    m.memory->m_TransitionIndex = -1;
    EXPECT_EQ(CurrentTransitionConstant(*m.machine, *m.memory), nullptr);
}
