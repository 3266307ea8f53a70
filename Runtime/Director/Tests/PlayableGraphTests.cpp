// Playable graphs: ports and connections, handles, local time and wrap modes, traversal order and
// effective values, state notifications, cycles and destruction.
#include <cfloat>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Director/Tests/DirectorTestSupport.h"

namespace
{
const char* const kNoOutputs = "PlayableGraph being evaluated with no outputs. Playables will not be updated";

class PlayableGraphTest : public DirectorTest
{
};

// The warning count is 1 from the start event plus 1 for each of three frames, so 4. Traversal
// begins at outputs, so the playable is not reached and its prepare count and time both stay at
// zero.
TEST_F(PlayableGraphTest, PlayedGraphWithoutOutputsWarnsOnStartAndEveryUpdate)
{
    LogCapture capture;
    PlayableGraph* graph = PlayableGraph::Create();
    RecordingPlayable* playable = AddPlayable<RecordingPlayable>(graph);
    graph->SetTimeUpdateMode(kUpdateGameTime);
    graph->Play();
    DirectorManager& director = DirectorManager::Get();
    // Play posts a command; the start event and its warning come when the command is applied here.
    director.ProcessCommands();
    EXPECT_EQ(capture.CountOf(kNoOutputs), 1u) << "the GraphStart event";
    for (int frame = 0; frame < 3; ++frame)
    {
        director.BeginFrame(1.0f, 0.1f, 0.1f);
        director.RunStage(2, true);
    }
    EXPECT_EQ(capture.CountOf(kNoOutputs), 4u) << "and once per frame";
    EXPECT_EQ(playable->m_PrepareCount, 0);
    EXPECT_EQ(playable->GetTime(), 0.0);
}

// Input port -1 means append: connection i must leave i + 1 ports, the new one with weight 1.
// Seventy connections force the port storage to grow several times, and the inputs are compared
// again afterwards because growth must carry over the earlier ones.
TEST_F(PlayableGraphTest, InputPortMinusOneAppendsAndGrowsPastSixtyFour)
{
    PlayableGraph* graph = PlayableGraph::Create();
    Playable* mixer = AddPlayable<RecordingPlayable>(graph);
    std::vector<Playable*> inputs;
    for (int i = 0; i < 70; ++i)
    {
        Playable* input = AddPlayable<RecordingPlayable>(graph);
        inputs.push_back(input);
        ASSERT_TRUE(Playable::Connect(input, mixer, 0, -1)) << i;
        ASSERT_EQ(mixer->GetInputCount(), i + 1);
        EXPECT_EQ(mixer->GetInputWeight(i), 1.0f);
    }
    EXPECT_EQ(mixer->GetPortSizeClass(), 4);
    for (int i = 0; i < 70; ++i)
        EXPECT_EQ(mixer->GetInput(i), inputs[i]) << "ports kept across growth";
    // Weights: negative or out of range ignored; out of range reads -1.
    mixer->SetInputWeight(3, 0.25f);
    // The 0.25 set above must survive this call. With 70 ports the last valid index is 69, so 70
    // in the next call is the first one out of range.
    mixer->SetInputWeight(3, -1.0f);
    mixer->SetInputWeight(70, 0.5f);
    EXPECT_EQ(mixer->GetInputWeight(3), 0.25f);
    EXPECT_EQ(mixer->GetInputWeight(70), -1.0f);
    EXPECT_EQ(mixer->GetInputWeight(-1), -1.0f);
}

// Connect has to set both ends or neither. Each failure here is followed by a check of the state
// left behind, and the messages are matched as text, so rewording a log line breaks this test.
TEST_F(PlayableGraphTest, OutputPortErrors)
{
    LogCapture capture;
    PlayableGraph* graph = PlayableGraph::Create();
    Playable* a = AddPlayable<RecordingPlayable>(graph);
    Playable* b = AddPlayable<RecordingPlayable>(graph);
    Playable* c = AddPlayable<RecordingPlayable>(graph);
    ASSERT_TRUE(Playable::Connect(a, b, 0, -1));
    // A second consumer on the filled output port fails and leaves both sides unchanged.
    EXPECT_FALSE(Playable::Connect(a, c, 0, -1));
    EXPECT_TRUE(capture.Contains("Cannot connect output 0, it is already connected, the tree topology will be invalid. Disconnect it first"));
    // The refused call asked for an appended port; a count of 0 shows that no empty port was left
    // on c.
    EXPECT_EQ(c->GetInputCount(), 0);
    EXPECT_EQ(a->GetOutput(0), b);
    EXPECT_FALSE(a->SetOutputConnection(c, 5));
    EXPECT_FALSE(a->SetOutputConnection(c, -2));
    // Both bad ports, 5 and -2, are reported. Of the negative values, -1 is accepted, as shown
    // below.
    EXPECT_EQ(capture.CountOf("attempting to explicitely set an output connection to a non-existing port"), 2u);
    // Port -1 acts on port 0.
    Playable::DisconnectInput(b, 0);
    EXPECT_EQ(a->GetOutput(0), nullptr);
    EXPECT_TRUE(a->SetOutputConnection(c, -1));
    EXPECT_EQ(a->GetOutput(0), c);
    // A failed input connection clears the source's output again.
    Playable* d = AddPlayable<RecordingPlayable>(graph);
    // Port 4 does not exist on b, which has had one input at most. Unlike -1, an explicit index
    // does not grow the ports, so the input side fails after d's output was already set.
    EXPECT_FALSE(Playable::Connect(d, b, 0, 4));
    EXPECT_EQ(d->GetOutput(0), nullptr);
    Playable::DisconnectInput(b, 9);
    EXPECT_TRUE(capture.Contains("Attempt to disconnect invalid input (9)"));
    c->ClearOutput(1);
    EXPECT_TRUE(capture.Contains("Attempt to disconnect invalid output (1)"));
}

// Each case starts a fresh playable at a time, advances it once and checks the time, the jumped
// and done flags, and the previous time.
TEST_F(PlayableGraphTest, WrapModes)
{
    struct Case
    {
        int32_t mode;
        double duration, time, delta, expected;
        bool jumped, done;
    };
    // In the first row 1.5 + 1.0 = 2.5 passes the duration of 2.0, so the loop wraps to 0.5 and
    // counts as a jump. Hold and finish clamp the same 2.5 to 2.0, but finish alone also sets
    // done. A loop of zero duration stays at 0 and reports a jump. The unknown mode 17 runs on to
    // 2.5 just like kWrapNone.
    const Case cases[] = {
        {kWrapLoop, 2.0, 1.5, 1.0, 0.5, true, false},
        {kWrapLoop, 0.0, 0.0, 1.0, 0.0, true, false},
        {kWrapLoop, 2.0, 0.5, 1.0, 1.5, false, false},
        {kWrapHold, 2.0, 1.5, 1.0, 2.0, true, false},
        {kWrapFinish, 2.0, 1.5, 1.0, 2.0, true, true},
        {kWrapFinish, 2.0, 0.5, 1.0, 1.5, false, false},
        {kWrapNone, 2.0, 1.5, 1.0, 2.5, false, false},
        {17, 2.0, 1.5, 1.0, 2.5, false, false},
    };
    PlayableGraph* graph = PlayableGraph::Create();
    for (const Case& c : cases)
    {
        Playable* playable = AddPlayable<RecordingPlayable>(graph);
        playable->SetWrapMode(c.mode);
        playable->SetDuration(c.duration);
        playable->SetTime(c.time);
        playable->PrepareTime(0.0);  // consumes the explicit set
        playable->PrepareTime(c.delta);
        EXPECT_DOUBLE_EQ(playable->GetTime(), c.expected) << c.mode << " " << c.time;
        EXPECT_EQ(playable->HasFlag(kPlayableTimeJumped), c.jumped) << c.mode << " " << c.time;
        EXPECT_EQ(playable->HasFlag(kPlayableDone), c.done) << c.mode << " " << c.time;
        // The previous time is the one before this advance, for example 1.5 in the first row, even
        // when the new time wrapped or was clamped.
        EXPECT_DOUBLE_EQ(playable->GetPreviousTime(), c.time);
    }
    // An explicit time holds for one advance.
    Playable* p = AddPlayable<RecordingPlayable>(graph);
    // Time goes from 0 to 1 here. After SetTime(5.0) the next advance reports 5 and not 6, so the
    // chosen time is seen for one frame; the advance after that adds its delta and gives 6.
    p->PrepareTime(1.0);
    p->SetTime(5.0);
    p->PrepareTime(1.0);
    EXPECT_EQ(p->GetTime(), 5.0);
    EXPECT_TRUE(p->HasFlag(kPlayableTimeJumped));
    p->PrepareTime(1.0);
    EXPECT_EQ(p->GetTime(), 6.0);
}

// A handle matches as long as its version equals the slot's. Freeing the object raises the slot's
// version by one, so copies made earlier fail the check and calls made with them do nothing.
TEST_F(PlayableGraphTest, StaleHandlesAreNoOps)
{
    PlayableGraph* graph = PlayableGraph::Create();
    RecordingPlayable* playable = AddPlayable<RecordingPlayable>(graph);
    HandleOfPlayable handle = playable->GetHandle();
    EXPECT_TRUE(handle.IsValid());
    EXPECT_EQ(handle, playable->GetHandle()) << "one slot per playable";
    RecordingOutput* output = AddOutput(graph, playable);
    HandleOfGraph graphHandle = graph->GetHandle();
    EXPECT_EQ(PlayableGraph::FromHandle(graphHandle), graph);
    // A default handle has no slot, so it is invalid whatever its version.
    EXPECT_FALSE(HandleOfPlayable{}.IsValid());
    EXPECT_EQ(HandleOfPlayable{}.m_Version, 10u);
    EXPECT_EQ(HandleOfGraph{}.m_Version, 69u);

    graph->DestroyPlayable(handle);
    EXPECT_TRUE(handle.IsValid()) << "queued, freed at the flush";
    // The live lookup already hides a playable that is queued for destruction, although its handle
    // stays valid until the flush.
    EXPECT_EQ(output->GetLiveSourcePlayable(), nullptr);
    graph->FlushDestroyed();
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(output->GetSourcePlayable(), nullptr);
    // The memory is gone by now, so these two calls must stop at the handle check and not touch
    // the playable.
    graph->DestroyPlayable(handle);   // no-op
    graph->QueueDestroy(handle);      // no-op
    EXPECT_EQ(graph->GetPlayableCount(), 0);

    // The graph's handle is invalid as soon as Destroy returns, before the command is applied.
    PlayableGraph::Destroy(graphHandle);
    EXPECT_FALSE(graphHandle.IsValid());
    EXPECT_EQ(PlayableGraph::FromHandle(graphHandle), nullptr);
    PlayableGraph::Destroy(graphHandle);  // no second command
    // Applies the one queued destroy, which takes the graph off the idle list. A second command
    // would have acted on a graph already freed.
    DirectorManager::Get().ProcessCommands();
    EXPECT_TRUE(DirectorManager::Get().GetIdleGraphs().empty());
}

// Weights and speeds multiply along the path from the output. The leaf's effective weight is 0.5 *
// 0.4 = 0.2, while its plain weight is that of its own port, 0.4. Its effective speed is 2 * 3 * 1
// = 6, so a delta of 0.1 moves it by 0.6, and the root moves by 0.1 * 2 = 0.2.
TEST_F(PlayableGraphTest, EffectiveWeightSpeedAndPlayStateAlongThePath)
{
    PlayableGraph* graph = PlayableGraph::Create();
    RecordingPlayable* root = AddPlayable<RecordingPlayable>(graph, &log, "root");
    RecordingPlayable* mid = AddPlayable<RecordingPlayable>(graph, &log, "mid");
    RecordingPlayable* leaf = AddPlayable<RecordingPlayable>(graph, &log, "leaf");
    RecordingPlayable* paused = AddPlayable<RecordingPlayable>(graph, &log, "paused");
    ASSERT_TRUE(Playable::Connect(mid, root, 0, -1));
    ASSERT_TRUE(Playable::Connect(paused, root, 0, -1));
    ASSERT_TRUE(Playable::Connect(leaf, mid, 0, -1));
    root->SetInputWeight(0, 0.5f);
    mid->SetInputWeight(0, 0.4f);
    root->SetSpeed(2.0);
    mid->SetSpeed(3.0);
    paused->SetPlayState(kPlayStatePaused);
    RecordingOutput* output = AddOutput(graph, root);

    graph->SendEvent(kEvaluationGraphStart, 0.0);
    Update(graph, 0.1);
    EXPECT_FLOAT_EQ(leaf->m_LastData.effectiveWeight, 0.2f);
    EXPECT_FLOAT_EQ(leaf->m_LastData.weight, 0.4f);
    EXPECT_FLOAT_EQ(leaf->m_LastData.effectiveSpeed, 6.0f);
    EXPECT_NEAR(leaf->GetTime(), 0.6, 1e-6);
    EXPECT_NEAR(root->GetTime(), 0.2, 1e-6);
    EXPECT_NEAR(leaf->m_LastData.rootTime, 0.2, 1e-6);
    // A paused playable is left out of Update altogether: no prepare and no time, though its port
    // weight is 1.
    EXPECT_EQ(paused->m_PrepareCount, 0);
    EXPECT_EQ(paused->GetTime(), 0.0);
    Update(graph, 0.1);
    // Parents come before their inputs, and inputs follow port order, so mid and its leaf are
    // finished before paused is visited. The start event also reaches the paused playable, which
    // reports its state there and is absent from both frames.
    const std::vector<std::string> expected = {
        "root:OnGraphStart", "root:Playing", "mid:OnGraphStart", "mid:Playing", "leaf:OnGraphStart", "leaf:Playing",
        "paused:OnGraphStart", "paused:Paused",  // once
        "root:PrepareFrame", "mid:PrepareFrame", "leaf:PrepareFrame",
        "root:PrepareFrame", "mid:PrepareFrame", "leaf:PrepareFrame",
    };
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(output->IsDirty()) << "connections changed since the last traversal";

    // Stopping reports the paused state, then the stop; a new start clears done.
    log.clear();
    // Done is set by hand, so the check after the restart shows that the start event cleared it.
    leaf->SetFlag(kPlayableDone, true);
    graph->SendEvent(kEvaluationGraphStop, 0.0);
    graph->SendEvent(kEvaluationGraphStart, 0.0);
    EXPECT_FALSE(leaf->HasFlag(kPlayableDone));
    // The paused playable has no state change to report in either direction, so it logs just the
    // stop and the start, while the others go to Paused and back to Playing.
    const std::vector<std::string> stopStart = {
        "root:Paused", "root:OnGraphStop", "mid:Paused", "mid:OnGraphStop", "leaf:Paused", "leaf:OnGraphStop",
        "paused:OnGraphStop", "root:OnGraphStart", "root:Playing", "mid:OnGraphStart", "mid:Playing",
        "leaf:OnGraphStart", "leaf:Playing", "paused:OnGraphStart",
    };
    EXPECT_EQ(log, stopStart);
}

// Three paths lead to the shared playable in each frame: two outputs directly and one through
// parent. Three frames of 0.25 must give 0.75; advancing on every visit would give 2.25.
TEST_F(PlayableGraphTest, SharedPlayableIsPreparedOncePerFrame)
{
    PlayableGraph* graph = PlayableGraph::Create();
    RecordingPlayable* shared = AddPlayable<RecordingPlayable>(graph);
    RecordingPlayable* parent = AddPlayable<RecordingPlayable>(graph);
    ASSERT_TRUE(Playable::Connect(shared, parent, 0, -1));
    AddOutput(graph, shared);
    AddOutput(graph, shared);
    AddOutput(graph, parent);
    for (int frame = 0; frame < 3; ++frame)
        Update(graph, 0.25);
    EXPECT_EQ(shared->m_PrepareCount, 3);
    EXPECT_DOUBLE_EQ(shared->GetTime(), 0.75);
    EXPECT_EQ(parent->m_PrepareCount, 3);
}

// Connect accepts a cycle, so each walk has to end by itself: start, update, stop, time
// propagation and destruction. A walk without such a guard would recurse without end here.
TEST_F(PlayableGraphTest, CyclesAreWalkedOnceAndFreedOnce)
{
    PlayableGraph* graph = PlayableGraph::Create();
    RecordingPlayable* a = AddPlayable<RecordingPlayable>(graph, &log, "a");
    RecordingPlayable* b = AddPlayable<RecordingPlayable>(graph, &log, "b");
    RecordingPlayable* c = AddPlayable<RecordingPlayable>(graph, &log, "c");
    for (RecordingPlayable* p : {a, b, c})
        p->m_DestroyCount = &destroyed;
    // a <- b <- c <- a: the last connection closes a cycle and is not refused.
    ASSERT_TRUE(Playable::Connect(b, a, 0, -1));
    ASSERT_TRUE(Playable::Connect(c, b, 0, -1));
    ASSERT_TRUE(Playable::Connect(a, c, 0, -1));
    AddOutput(graph, a);
    graph->SendEvent(kEvaluationGraphStart, 0.0);
    Update(graph, 0.5);
    graph->SendEvent(kEvaluationGraphStop, 0.0);
    // The flag is per playable and passes SetTime on to the inputs, so all three need it for the
    // time to travel from a through b to c. From c it leads back to a, where it has to stop.
    a->SetFlag(kPlayablePropagateSetTime, true);
    b->SetFlag(kPlayablePropagateSetTime, true);
    c->SetFlag(kPlayablePropagateSetTime, true);
    a->SetTime(1.0);
    EXPECT_EQ(c->GetTime(), 1.0);
    for (RecordingPlayable* p : {a, b, c})
    {
        // The walk comes back to a through c, yet each playable must see one prepare, one start
        // and one stop.
        EXPECT_EQ(p->m_PrepareCount, 1) << p->m_Name;
        EXPECT_EQ(std::count(log.begin(), log.end(), p->m_Name + ":OnGraphStart"), 1) << p->m_Name;
        EXPECT_EQ(std::count(log.begin(), log.end(), p->m_Name + ":OnGraphStop"), 1) << p->m_Name;
    }
    graph->DestroyPlayable(a->GetHandle());
    graph->FlushDestroyed();
    // Destroying a takes in its upstream b and c, and a again through the cycle. Exactly 3 means
    // that each destructor ran once.
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(graph->GetPlayableCount(), 0);
}

// Destruction follows inputs, not consumers: root takes left and right with it, while consumer
// stays and loses its input. Links to root are cut at once, but the memory goes at the flush.
TEST_F(PlayableGraphTest, DestroyingARootDestroysUpstreamOnly)
{
    PlayableGraph* graph = PlayableGraph::Create();
    RecordingPlayable* consumer = AddPlayable<RecordingPlayable>(graph);
    RecordingPlayable* root = AddPlayable<RecordingPlayable>(graph);
    RecordingPlayable* left = AddPlayable<RecordingPlayable>(graph);
    RecordingPlayable* right = AddPlayable<RecordingPlayable>(graph);
    // The consumer is left uncounted, so 3 destroyed and 1 remaining playable together show that
    // it survived.
    for (RecordingPlayable* p : {root, left, right})
        p->m_DestroyCount = &destroyed;
    ASSERT_TRUE(Playable::Connect(root, consumer, 0, -1));
    ASSERT_TRUE(Playable::Connect(left, root, 0, -1));
    ASSERT_TRUE(Playable::Connect(right, root, 0, -1));
    RecordingOutput* output = AddOutput(graph, root);
    // Taken before the destroy, because the pointer left must not be used after the flush; the
    // handle can still be asked.
    HandleOfPlayable leftHandle = left->GetHandle();
    graph->DestroyPlayable(root->GetHandle());
    EXPECT_EQ(consumer->GetInput(0), nullptr);
    EXPECT_EQ(output->GetLiveSourcePlayable(), nullptr);
    Update(graph, 0.1);  // destroyed playables are left out
    // Reads the object directly, which is possible because it is queued but not yet freed. This
    // check has to stay ahead of the flush.
    EXPECT_EQ(left->m_PrepareCount, 0);
    graph->FlushDestroyed();
    EXPECT_EQ(destroyed, 3);
    EXPECT_FALSE(leftHandle.IsValid());
    EXPECT_EQ(graph->GetPlayableCount(), 1);
    EXPECT_EQ(output->GetSourcePlayable(), nullptr);
}

// An output of type 0 refuses a source of type 1 but takes one of type 3. A refusal leaves the
// source as it was, here null.
TEST_F(PlayableGraphTest, OutputSourceTypeMustMatch)
{
    PlayableGraph* graph = PlayableGraph::Create();
    Playable* audio = AddPlayable<Playable>(graph, 1);
    Playable* any = AddPlayable<Playable>(graph, 3);
    // Created without a source, since the helper itself expects every connection it makes to
    // succeed.
    RecordingOutput* output = AddOutput(graph, nullptr);
    EXPECT_FALSE(output->SetSourcePlayable(audio));
    EXPECT_EQ(output->GetSourcePlayable(), nullptr);
    EXPECT_TRUE(output->SetSourcePlayable(any));
    EXPECT_EQ(output->GetSourcePlayable(), any);
    // Null passes the type check and clears the source, so it counts as success.
    EXPECT_TRUE(output->SetSourcePlayable(nullptr));
    EXPECT_EQ(output->GetSourcePlayable(), nullptr);
}
}  // namespace
