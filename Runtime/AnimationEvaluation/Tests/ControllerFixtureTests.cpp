// The fixture controllers (Tests/Controllers/*.txt): their stored forms through every transfer kind
// and both byte orders, their dumps against golden texts, and table-driven state machine runs of
// the locomotion and sub-state machine fixtures against golden texts, driven directly from the
// memory records (transition choice and blend trees, no playable). VEXRA_WRITE_GOLDEN=1 writes
// the golden texts from the run instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Runtime/AnimationEvaluation/BlobMemory.h"
#include "Runtime/AnimationEvaluation/ControllerSource.h"
#include "Runtime/AnimationEvaluation/StateMachineMemory.h"
#include "Runtime/AnimationEvaluation/StateMachineTransitions.h"
#include "Runtime/AnimationEvaluation/Tests/ControllerTestSupport.h"

using namespace orvane;
using namespace orvane::animation;
using orvane::memory::ChainedAllocator;

namespace
{
// Each name is the stem of a source file in Controllers and, behind "Controller-", of a golden
// text. A new fixture needs both files.
constexpr const char* kFixtures[] = {"locomotion", "layered", "substate", "freeform", "direct"};
// Indexed by clip id, in seconds, so clip 0 lasts 2 seconds and clip 3 lasts 1.2. The golden runs
// depend on these values, and the number of entries has to stay equal to kClipCount.
constexpr float kClipLengths[] = {2.0f, 1.0f, 0.5f, 1.2f, 0.8f, 1.5f, 1.0f};
constexpr uint32_t kClipCount = 7;

// A file that cannot be opened gives an empty string and no error, so it is up to the caller to
// tell a missing file from a real text.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The macro has to be a string literal, as it is joined to the next literal at compile time. Paths
// built from it do not depend on the directory the tests are started in.
std::string TestPath(const std::string& relative) { return std::string(VEXRA_SOURCE_DIR "/Runtime/AnimationEvaluation/Tests/") + relative; }

// Compares a text with its golden file or, in write mode, replaces the file. It returns void
// because gtest's skip and fatal assertions leave the function with a plain return.
void ExpectMatchesGolden(const std::string& actual, const std::string& name)
{
    const std::string path = TestPath("Golden/" + name + ".txt");
    if (const char* write = std::getenv("VEXRA_WRITE_GOLDEN"); write != nullptr && std::string(write) == "1")
    {
        std::ofstream(path) << actual;
        // Leaves this helper only, not the test that called it. A loop over fixtures therefore
        // goes on and writes its remaining golden texts in the same run, and the test is reported
        // as skipped.
        GTEST_SKIP() << "golden written";
    }
    const std::string golden = ReadText(path);
    // Reports a missing golden file by its path, and keeps an empty result from matching an absent
    // file.
    ASSERT_FALSE(golden.empty()) << path;
    EXPECT_EQ(actual, golden) << name;
}

ControllerConstant* ReadFixture(const char* name, memory::Allocator& allocator)
{
    std::string error;
    ControllerConstant* controller =
        ReadControllerSource(SplitSourceLines(ReadText(TestPath(std::string("Controllers/") + name + ".txt"))), allocator, error);
    // A fatal assertion cannot be used in a function that returns a value. The failure is recorded
    // here with the parser's message, and callers that must not go on with null check the pointer
    // themselves.
    EXPECT_NE(controller, nullptr) << name << ": " << error;
    return controller;
}

// Writes the constant with the given options, where kSwapEndianess selects the opposite byte
// order. The allocator travels as user data and has to be set before the transfer starts.
BlobBytes WriteInOrder(ControllerConstant& constant, memory::Allocator* allocator, TransferOptions options)
{
    BlobBytes bytes(MemLabel::Test);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(options);
    writer.SetUserData(allocator);
    writer.SetCacheWriter(cacher);
    writer.Transfer(constant, "Base");
    writer.CompleteWriting();
    return bytes;
}

std::vector<uint8_t> Plain(const BlobBytes& bytes) { return std::vector<uint8_t>(bytes.begin(), bytes.end()); }
}  // namespace

TEST(ControllerFixtures, RoundTripEveryTransferKindAndByteOrderAndMatchTheirDumps)
{
    for (const char* name : kFixtures)
    {
        ChainedAllocator allocator(MemLabel::Test);
        ControllerConstant* controller = ReadFixture(name, allocator);
        ASSERT_NE(controller, nullptr);
        ASSERT_EQ(CheckControllerConstant(*controller, kClipCount), nullptr) << name;
        const BlobBytes written = WriteInOrder(*controller, &allocator, kNoTransferOptions);
        const BlobBytes big = WriteInOrder(*controller, &allocator, kSwapEndianess);
        TypeTree tree;
        BlobTypeTree(*controller, tree);
        // Two separate routes to the same bytes: the writer swapping as it goes, and the type tree
        // used to swap a finished native blob. A field whose type in the tree does not fit what is
        // written would make them differ.
        EXPECT_EQ(Plain(big), Plain(Swapped(written, tree))) << name;
        const std::string dump = DumpControllerConstant(*controller);
        for (const ReadKind& kind : kReadKinds)
        {
            ChainedAllocator readAllocator(MemLabel::Test);
            ControllerConstant read;
            // The swapped kinds read what the writer itself produced in the other order, so writer
            // and reader are tested against each other without the swap helper between them.
            const BlobBytes& bytes = kind.swapped ? big : written;
            ASSERT_TRUE(kind.checked ? ReadBlobChecked(read, bytes, tree, &readAllocator, kind.options)
                                     : ReadBlob(read, bytes, &readAllocator, kind.options))
                << name << " " << kind.name;
            EXPECT_EQ(CheckControllerConstant(read, kClipCount), nullptr) << name << " " << kind.name;
            EXPECT_EQ(Plain(WriteInOrder(read, &readAllocator, kNoTransferOptions)), Plain(written)) << name << " " << kind.name;
            EXPECT_EQ(Plain(WriteInOrder(read, &readAllocator, kSwapEndianess)), Plain(big)) << name << " " << kind.name;
            // The dump compares meaning where the lines above compare bytes. A mistake made alike
            // in reading and writing can still give equal bytes, but it changes the text.
            EXPECT_EQ(DumpControllerConstant(read), dump) << name << " " << kind.name;
        }
        ExpectMatchesGolden(dump, std::string("Controller-") + name);
    }
}

// A controller playable's workspace: one workspace and output per state machine, a byte per bool
// or trigger parameter, an index per motion set of the widest state machine; memory and input
// records beside it.
TEST(ControllerFixtures, WorkspacesFitTheirControllers)
{
    struct Case
    {
        const char* name;
        uint32_t bools;
    };
    const Case cases[] = {{"locomotion", 2}, {"layered", 1}, {"substate", 2}, {"direct", 0}, {"freeform", 0}};
    for (const Case& c : cases)
    {
        // Two allocators with different duties. The controller's records stay until their
        // allocator goes, while the workspace is given back by an explicit destroy call, which
        // needs the allocator it was created from.
        memory::ChainedAllocator constants{MemLabel::Test};
        memory::OrvaneAllocator allocator{MemLabel::Test};
        ControllerConstant* controller = ReadFixture(c.name, constants);
        ASSERT_NE(controller, nullptr);
        ControllerWorkspace* workspace = CreateControllerWorkspace(*controller, allocator);
        ASSERT_NE(workspace, nullptr);
        EXPECT_EQ(workspace->m_StateMachineCount, controller->m_StateMachineCount) << c.name;
        uint32_t motionSets = 0;
        for (uint32_t m = 0; m < controller->m_StateMachineCount; ++m)
        {
            const StateMachineConstant& machine = *controller->m_StateMachineArray[m];
            // The largest count and not the sum, because one index list serves the state machines
            // in turn. Machines with 1 and 2 motion sets would need room for 2, not 3.
            motionSets = std::max(motionSets, machine.m_MotionSetCount);
            ASSERT_NE(workspace->m_Scratch[m], nullptr);
            // The leaf list has room for as many entries as the machine's largest blend tree has
            // nodes, so any one of its trees can be evaluated into it without growing it.
            EXPECT_EQ(workspace->m_Scratch[m]->m_LeafCapacity, LargestBlendTreeNodeCount(machine)) << c.name;
            EXPECT_NE(workspace->m_Results[m], nullptr);
        }
        EXPECT_EQ(workspace->m_BoolParameterCount, c.bools) << c.name;
        for (uint32_t i = 0; i < c.bools; ++i)
            EXPECT_EQ(workspace->m_BoolParameters[i], 0);
        EXPECT_EQ(workspace->m_MotionSetCapacity, motionSets) << c.name;
        for (uint32_t i = 0; i < motionSets; ++i)
            EXPECT_EQ(workspace->m_MotionSets[i], 0);
        DestroyControllerWorkspace(workspace, allocator);
    }
    memory::OrvaneAllocator allocator{MemLabel::Test};
    // Destroying a null workspace has to be accepted, so that an owner can clean up without first
    // asking whether one was ever made.
    DestroyControllerWorkspace(nullptr, allocator);
}

TEST(ControllerFixtures, SourceErrorsNameTheirLine)
{
    ChainedAllocator allocator(MemLabel::Test);
    struct Case
    {
        const char* text;
        const char* error;
    };
    for (const Case& c : {Case{"machine A\n  state S\n    transition Nowhere\n", "line 3: no state or selector \"Nowhere\""},
                          Case{"parameter X double\n", "line 1: cannot read \"parameter X double\""},
                          Case{"leaf 0\n", "line 1: a node outside a tree"}, Case{"\n\nfly away\n", "line 3: unknown statement \"fly\""}})
    {
        std::string error;
        EXPECT_EQ(ReadControllerSource(SplitSourceLines(c.text), allocator, error), nullptr) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

// A layer's body mask words and a state's IK on feet (on unless turned off) come through as written: words above 2^24
// are not rounded (a full word once read as 0), one past 2^32 is refused.
TEST(ControllerFixtures, LayerMasksKeepEveryBitAndStatesTheirFootIK)
{
    ChainedAllocator allocator(MemLabel::Test);
    std::string error;
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold; it would come back as
    // 16777216. 4294967295 is the largest 32-bit word, and as a float it would round up to 2^32,
    // which no longer fits the word.
    const ControllerConstant* constant = ReadControllerSource(
        SplitSourceLines("machine A\n  state S\n    nomotion\n  state T nofootik\n    nomotion\n"
                         "layer A machine 0 weight 1 mask 4294967295 16777217 63\n"),
        allocator, error);
    ASSERT_NE(constant, nullptr) << error;
    const LayerConstant& layer = *constant->m_LayerArray[0];
    EXPECT_EQ(layer.m_BodyMask.word0, 4294967295u);
    EXPECT_EQ(layer.m_BodyMask.word1, 16777217u);
    EXPECT_EQ(layer.m_BodyMask.word2, 63u);
    const StateMachineConstant& machine = *constant->m_StateMachineArray[0];
    EXPECT_TRUE(machine.m_StateConstantArray[0]->m_IKOnFeet);
    EXPECT_FALSE(machine.m_StateConstantArray[1]->m_IKOnFeet);
    // 4294967296 is 2^32, one more than a mask word can hold. The whole source is refused, instead
    // of the word wrapping to 0.
    EXPECT_EQ(ReadControllerSource(SplitSourceLines("machine A\n  state S\n    nomotion\nlayer A machine 0 mask 4294967296 0 0\n"),
                                   allocator, error),
              nullptr);
}

namespace
{
// One state machine driven frame by frame from its memory records: the current (and next) state
// advance by their blend trees' durations, the transition by its duration, then the transition
// search runs and consumed triggers are cleared.
class MachineRun
{
public:
    // Builds everything a run needs around the first state machine of the fixture. The source must
    // read without error and hold at least one machine, since its pointers are followed at once.
    explicit MachineRun(const char* fixture) : m_Controller(ReadFixture(fixture, m_Allocator))
    {
        m_Machine = m_Controller->m_StateMachineArray[0].Get();
        m_Memory = AllocStateMachineMemory(*m_Machine, m_Allocator);
        const uint32_t nodes = LargestBlendTreeNodeCount(*m_Machine);
        m_Scratch = AllocStateMachineScratch(*m_Machine, nodes, m_Allocator);
        m_Result = AllocStateMachineResult(*m_Machine, nodes, m_Allocator);
        // The run works on a copy of the default values, so that Set and the clearing of triggers
        // leave the controller's own defaults as they were.
        m_Values = CloneValueArray(*m_Controller->m_DefaultValues, m_Allocator);
        // One entry more than there are bool values, so that data() points at real storage even
        // for a controller without any. The scratch keeps that raw pointer, so the vector must not
        // be resized after this.
        m_Consumed.assign(m_Values->m_BoolCount + 1, 0);
        m_Scratch->m_Values = m_Controller->m_Values.Get();
        m_Scratch->m_TriggerConsumed = m_Consumed.data();
        // Links the query of motion set 0 to the live values. A parameter changed through Set is
        // then seen by the next blend-tree evaluation without any further step.
        BlendTreeInput& query = *m_Scratch->m_MotionSets->m_Queries[0];
        query.parameters = m_Controller->m_Values.Get();
        query.values = m_Values;
        m_Frame.user = &m_Log;
        // The callback captures nothing and gets the log through the user pointer. It appends
        // while the transition search runs, so its indented lines stand before the "start" line of
        // the same frame.
        m_Frame.onStateMachineMessage = [](void* user, uint32_t message, uint32_t path, int32_t) {
            char line[96];
            std::snprintf(line, sizeof(line), "  %s %08x\n", message == kStateMessageMachineEnter ? "machine-enter" : "machine-exit", path);
            *static_cast<std::string*>(user) += line;
        };
    }

    // Sets a parameter by name. The look-up gives the place in the description list, and the entry
    // found there gives the type and the index within that type's own array. Ints are cut to whole
    // numbers; for the remaining types, bools and triggers among them, any value but 0 means true.
    void Set(const char* name, float value)
    {
        const int32_t index = FindValueIndex(m_Controller->m_Values.Get(), NameId(name));
        ASSERT_GE(index, 0) << name;
        const ValueConstant& entry = m_Controller->m_Values->m_ValueArray[static_cast<uint32_t>(index)];
        if (entry.m_Type == kFloatType)
            m_Values->m_FloatValues[entry.m_Index] = value;
        else if (entry.m_Type == kInt32Type)
            m_Values->m_IntValues[entry.m_Index] = static_cast<int32_t>(value);
        else
            m_Values->m_BoolValues[entry.m_Index] = value != 0.0f;
    }

    // Runs one frame in a fixed order: advance the times, end a finished transition, search for a
    // new one, clear consumed triggers, log. The golden texts depend on this order; searching
    // before advancing, for example, would start transitions a frame later.
    void Frame(int frame, float dt)
    {
        StateMachineMemory& m = *m_Memory;
        const float duration = StateDuration(m.m_CurrentStateIndex);
        m.m_CurrentStateDuration = duration;
        float previous = m.m_CurrentStatePreviousTime;
        // State times are normalised, with 1 for one pass through the state. In a state of 2
        // seconds a step of 1/30 second adds 1/60, about 0.0167. The old time is kept above,
        // because the search needs both ends of the step.
        m.m_CurrentStatePreviousTime += dt / duration;
        float nextStep = 0.0f;
        if (m.m_InTransition)
        {
            const float nextDuration = StateDuration(m.m_NextStateIndex);
            m.m_NextStateDuration = nextDuration;
            nextStep = dt / nextDuration;
            m.m_NextStatePreviousTime += nextStep;
            // A fixed transition gives its duration in seconds, any other gives it as a share of
            // the current state's duration: 0.25 of a 2-second state is 0.5 seconds. At 1/30
            // second per frame that adds 1/15 to the transition time.
            const float length = m.m_FixedTransition ? m.m_TransitionDuration : m.m_TransitionDuration * duration;
            // A length of 0 completes the transition at once and avoids dividing by zero.
            m.m_TransitionTime = length > 0.0f ? m.m_TransitionTime + dt / length : 1.0f;
            if (m.m_TransitionTime >= 1.0f)
            {
                Note(frame, "end");
                // Has to come before the next line overwrites the current state, or the state
                // being left would be lost.
                m.m_ExitStateIndex = m.m_CurrentStateIndex;
                m.m_CurrentStateIndex = m.m_NextStateIndex;
                m.m_CurrentStatePreviousTime = m.m_NextStatePreviousTime;
                // The search now has to look at the step of the state that took over. Its time
                // already includes this frame, so taking the step off again gives its start: at
                // 0.30 with a step of 0.02 the range begins at 0.28.
                previous = m.m_NextStatePreviousTime - nextStep;
                m.m_InTransition = false;
                m.m_TransitionIndex = -1;
                m.m_TransitionSourceStateIndex = -1;
                m.m_TransitionTime = 0.0f;
            }
        }
        // Cleared before each search, so that the offset or overshoot of an earlier transition
        // cannot leak into the start time worked out below.
        m_Frame.gotoRequest = GotoRequest{};
        if (SearchTransitions(*m_Machine, m_Controller->m_Values.Get(), *m_Values, previous, nextStep, m_Frame, *m_Result, m, *m_Scratch))
        {
            // The new state starts at its offset plus the overshoot, turned from seconds into its
            // own normalised time. An offset of 0.2 and an overshoot of 0.1 seconds in a 2-second
            // state give 0.25.
            m.m_NextStatePreviousTime =
                m_Frame.gotoRequest.normalizedOffset + m_Frame.gotoRequest.timeSeconds / StateDuration(m.m_NextStateIndex);
            char line[160];
            std::snprintf(line, sizeof(line), "start %d from %d to %u type %u overshoot-seconds %.4f%s", m.m_TransitionIndex,
                          m.m_TransitionSourceStateIndex, m.m_NextStateIndex, m.m_TransitionType, m_Frame.gotoRequest.timeSeconds,
                          m_Result->m_Interrupted ? " interrupting" : "");
            Note(frame, line);
            // Reset by hand once it has been noted, so that the next start is not logged as
            // interrupting because of this one.
            m_Result->m_Interrupted = false;
        }
        // Only values that a transition consumed are switched off, and only after the search. A
        // trigger that nothing has used yet stays set and can still fire in a later frame.
        for (uint32_t i = 0; i < m_Values->m_BoolCount; ++i)
            if (m_Consumed[i] != 0)
            {
                m_Values->m_BoolValues[i] = false;
                m_Consumed[i] = 0;
            }
        Log(frame);
    }

    const std::string& Text() const { return m_Log; }

private:
    // Evaluates the state's blend tree for motion set 0 and returns its duration. The evaluation
    // also fills the shared leaf list, which Log relies on. A state without a tree counts as 1
    // second long, which keeps the divisions by duration valid.
    float StateDuration(uint32_t state)
    {
        const BlendTreeConstant* tree = GetStateBlendTree(*m_Machine->m_StateConstantArray[state], 0);
        if (tree == nullptr)
            return 1.0f;
        BlendTreeOutput& output = *m_Scratch->m_MotionSets->m_LeafLists[0];
        EvaluateBlendTree(*tree, *m_Scratch->m_MotionSets->m_Queries[0], output, *m_Scratch->m_MotionSets->m_Scratch[0], kClipLengths,
                          kClipCount);
        return output.duration;
    }

    void Note(int frame, const std::string& what)
    {
        m_Log += "frame " + std::to_string(frame) + " " + what + "\n";
    }

    void Log(int frame)
    {
        const StateMachineMemory& m = *m_Memory;
        // Called for the leaf list, not for the result. The last evaluation in this frame may have
        // been for the next state, and the log shows the leaves of the current one.
        StateDuration(m.m_CurrentStateIndex);
        const BlendTreeOutput& output = *m_Scratch->m_MotionSets->m_LeafLists[0];
        std::string leaves;
        char buffer[64];
        // The list ends at its count or at the first entry without a clip, whichever comes first.
        for (uint32_t s = 0; s < output.leafCount && output.leaves[s].clipId != kNoClip; ++s)
        {
            std::snprintf(buffer, sizeof(buffer), " %u:%.4f", output.leaves[s].clipId, output.leaves[s].weight);
            leaves += buffer;
        }
        char line[256];
        if (m.m_InTransition)
            std::snprintf(line, sizeof(line), "frame %d state %u time %.4f next %u time %.4f transition %.4f leaves%s\n", frame,
                          m.m_CurrentStateIndex, m.m_CurrentStatePreviousTime, m.m_NextStateIndex, m.m_NextStatePreviousTime,
                          m.m_TransitionTime, leaves.c_str());
        else
            std::snprintf(line, sizeof(line), "frame %d state %u time %.4f leaves%s\n", frame, m.m_CurrentStateIndex,
                          m.m_CurrentStatePreviousTime, leaves.c_str());
        m_Log += line;
    }

    // Declared first because members are constructed in this order, and the controller below is
    // read into this allocator by the initialiser list.
    ChainedAllocator m_Allocator{MemLabel::Test};
    ControllerConstant* m_Controller;
    StateMachineConstant* m_Machine = nullptr;
    StateMachineMemory* m_Memory = nullptr;
    StateMachineScratch* m_Scratch = nullptr;
    StateMachineResult* m_Result = nullptr;
    ValueArray* m_Values = nullptr;
    std::vector<uint8_t> m_Consumed;
    StateMachineFrame m_Frame;
    // The frame's user pointer holds the address of this string, so a copied or moved run would go
    // on logging into the old object. RunTable builds its run in place.
    std::string m_Log;
};

struct Setting
{
    int frame;
    const char* parameter;
    float value;
};

// Runs a fixture for a number of frames and returns its log. The settings of a frame are applied
// before it runs, in list order, so they already count in that frame's evaluation and search. The
// fixed step of 1/30 second makes the text repeatable.
std::string RunTable(const char* fixture, int frames, std::initializer_list<Setting> settings)
{
    MachineRun run(fixture);
    for (int frame = 0; frame < frames; ++frame)
    {
        for (const Setting& s : settings)
            if (s.frame == frame)
                run.Set(s.parameter, s.value);
        run.Frame(frame, 1.0f / 30.0f);
    }
    return run.Text();
}
}  // namespace

TEST(ControllerFixtures, TheLocomotionRunMatchesItsGoldenText)
{
    // 80 frames are about 2.7 seconds. The table raises Jump at frames 20 and 40 but does not
    // lower it, so only the clearing of consumed values can turn it off. The second time, Grounded
    // has been off since frame 30.
    const std::string text = RunTable("locomotion", 80,
                                      {{5, "Speed", 0.25f}, {15, "Speed", 0.75f}, {20, "Jump", 1.0f}, {30, "Grounded", 0.0f},
                                       {40, "Jump", 1.0f}, {50, "Grounded", 1.0f}, {60, "Speed", 1.0f}});
    ExpectMatchesGolden(text, "Run-locomotion");
}

TEST(ControllerFixtures, TheSubStateMachineRunMatchesItsGoldenText)
{
    // 110 frames are about 3.7 seconds. Ladder is raised three times and not lowered by the table,
    // while Top goes on, off and on again, so the run meets the same request under different
    // values of Top.
    const std::string text = RunTable("substate", 110,
                                      {{5, "Ladder", 1.0f}, {25, "Rungs", 3.0f}, {40, "Rungs", 0.0f}, {45, "Top", 1.0f},
                                       {46, "Ladder", 1.0f}, {80, "Top", 0.0f}, {90, "Ladder", 1.0f}, {100, "Top", 1.0f}});
    ExpectMatchesGolden(text, "Run-substate");
}
