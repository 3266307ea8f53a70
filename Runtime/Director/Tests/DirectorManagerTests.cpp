// The director: commands applied in order on the main thread (also those posted while applying),
// the stage schedule and its callbacks, Manual graphs, worker evaluation and pending destroys.
#include <algorithm>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Director/Tests/DirectorTestSupport.h"

namespace
{
class DirectorManagerTest : public DirectorTest
{
};

// Plays another graph from its start notification, as a script callback may.
struct ChainPlayable : RecordingPlayable
{
    ChainPlayable(std::vector<std::string>* log, const char* name, PlayableGraph* next)
        : RecordingPlayable(log, name, false), m_Next(next)
    {
    }
    void ScriptOnGraphStart() override
    {
        RecordingPlayable::ScriptOnGraphStart();
        if (m_Next != nullptr)
            m_Next->Play();
    }
    PlayableGraph* m_Next;
};

TEST_F(DirectorManagerTest, CommandsApplyInOrderWithFurtherRoundsUpToTen)
{
    // A chain of twelve graphs: starting each plays the next.
    std::vector<PlayableGraph*> graphs(12);
    std::vector<std::string> names(12);
    for (int i = 11; i >= 0; --i)
    {
        graphs[i] = PlayableGraph::Create();
        names[i] = "g" + std::to_string(i);
        Playable* p = AddPlayable<ChainPlayable>(graphs[i], &log, names[i].c_str(), i < 11 ? graphs[i + 1] : nullptr);
        AddOutput(graphs[i], p);
        graphs[i]->SetTimeUpdateMode(kUpdateGameTime);
    }
    DirectorManager& director = DirectorManager::Get();
    graphs[0]->Play();
    director.ProcessCommands();
    // Ten rounds: g0 to g9 started; g10's Play waits for the next call.
    ASSERT_EQ(director.GetPlayingGraphs().size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(director.GetPlayingGraphs()[i], graphs[i]);
    EXPECT_EQ(std::count(log.begin(), log.end(), "g10:OnGraphStart"), 0);
    director.ProcessCommands();
    EXPECT_EQ(director.GetPlayingGraphs().size(), 12u);

    // Stop, Play, Stop of one graph apply oldest first.
    log.clear();
    graphs[3]->Stop();
    graphs[3]->Play();
    graphs[3]->Stop();
    director.ProcessCommands();
    const std::vector<std::string> expected = {"g3:Paused", "g3:OnGraphStop", "g3:OnGraphStart", "g3:Playing", "g3:Paused",
                                               "g3:OnGraphStop"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(director.GetIdleGraphs().back(), graphs[3]);
}

TEST_F(DirectorManagerTest, ManualGraphsNeverUpdate)
{
    DirectorManager& director = DirectorManager::Get();
    PlayableGraph* manual = PlayableGraph::Create();
    RecordingPlayable* a = AddPlayable<RecordingPlayable>(manual);
    AddOutput(manual, a);
    manual->SetTimeUpdateMode(kUpdateManual);
    manual->Play();
    PlayableGraph* later = PlayableGraph::Create();
    RecordingPlayable* b = AddPlayable<RecordingPlayable>(later);
    AddOutput(later, b);
    later->SetTimeUpdateMode(kUpdateGameTime);
    later->Play();
    director.ProcessCommands();
    later->SetTimeUpdateMode(kUpdateManual);  // posts a Stop
    for (int frame = 0; frame < 3; ++frame)
    {
        director.BeginFrame(1.0f, 0.1f, 0.1f);
        director.RunStage(2, true);
    }
    EXPECT_EQ(a->m_PrepareCount, 0);
    EXPECT_EQ(b->m_PrepareCount, 0);
    EXPECT_TRUE(manual->IsPlaying()) << "the playing flag stays";
    EXPECT_TRUE(later->IsPlaying());
    manual->Evaluate(0.5);  // only an explicit evaluation moves it
    EXPECT_EQ(a->m_PrepareCount, 1);
    EXPECT_DOUBLE_EQ(a->GetTime(), 0.5);
}

TEST_F(DirectorManagerTest, PendingDestroysFlushAfterStageFive)
{
    DirectorManager& director = DirectorManager::Get();
    PlayableGraph* graph = PlayableGraph::Create();
    RecordingPlayable* root = AddPlayable<RecordingPlayable>(graph);
    RecordingPlayable* input = AddPlayable<RecordingPlayable>(graph);
    input->m_DestroyCount = &destroyed;
    ASSERT_TRUE(Playable::Connect(input, root, 0, -1));
    AddOutput(graph, root);
    graph->SetTimeUpdateMode(kUpdateGameTime);
    graph->Play();
    director.ProcessCommands();
    HandleOfPlayable handle = input->GetHandle();
    graph->DestroyPlayable(handle);
    for (int32_t stage = 0; stage < 5; ++stage)
        director.RunStage(stage, true);
    EXPECT_TRUE(handle.IsValid());
    EXPECT_EQ(destroyed, 0);
    director.RunStage(5, false);  // flushed even when not playing
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(graph->GetPlayableCount(), 1);
}

// One frame of the player loop as it calls the director: the fixed steps (stages 0 and 1), then
// stages 2 to 5, the requested evaluations when not playing, and stage 6.
void RunFrame(DirectorManager& director, int fixedSteps, bool playing)
{
    director.BeginFrame(1.0f, 0.1f, 0.1f);
    for (int step = 0; step < fixedSteps; ++step)
    {
        director.BeginFixedFrame(1.0f, 0.02f);
        director.RunStage(0, playing);
        director.RunStage(1, playing);
    }
    for (int32_t stage = 2; stage <= 5; ++stage)
        director.RunStage(stage, playing);
    if (!playing)
        director.EvaluateRequestedGraphs();
    director.RunStage(6, playing);
}

struct StageOutput : RecordingOutput
{
    StageOutput(PlayableGraph* graph, std::vector<std::string>* log, std::string name)
        : RecordingOutput(graph, {}), m_Log(log), m_Name(std::move(name))
    {
    }
    void GetStageCallbacks(std::vector<StageCallbackEntry>& list) const override
    {
        for (int32_t stage = 0; stage < kDirectorStageCount; ++stage)
            list.push_back(StageCallbackEntry{kCallbacks[stage], stage});
    }
    template <int Stage>
    static void OnStage(PlayableOutput* const* outputs, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            StageOutput* output = static_cast<StageOutput*>(outputs[i]);
            output->m_Log->push_back(output->m_Name + ":" + std::to_string(Stage));
        }
    }
    static constexpr StageCallback kCallbacks[kDirectorStageCount] = {&OnStage<0>, &OnStage<1>, &OnStage<2>, &OnStage<3>,
                                                                      &OnStage<4>, &OnStage<5>, &OnStage<6>};
    std::vector<std::string>* m_Log;
    std::string m_Name;
};

TEST_F(DirectorManagerTest, StageTablePerUpdateModeFrameAndFixedStep)
{
    DirectorManager& director = DirectorManager::Get();
    const char* modeNames[] = {"audio", "game", "real", "manual"};
    std::vector<RecordingPlayable*> sources;
    for (int32_t mode = kUpdateAudioClock; mode <= kUpdateManual; ++mode)
    {
        PlayableGraph* graph = PlayableGraph::Create();
        RecordingPlayable* source = AddPlayable<RecordingPlayable>(graph);
        sources.push_back(source);
        StageOutput* output = VEXRA_NEW(StageOutput, MemLabel::Director)(graph, &log, modeNames[mode]);
        graph->AddOutput(output);
        ASSERT_TRUE(output->SetSourcePlayable(source));
        graph->SetUpdateStage(mode == kUpdateRealTime ? 0 : 2);  // one graph in the fixed steps
        graph->SetTimeUpdateMode(mode);
        graph->Play();
    }
    RunFrame(director, 2, true);
    // Every callback stage of every scheduled output, in stage order; the fixed stages once per
    // step; the Manual graph is never scheduled.
    const std::vector<std::string> expected = {
        "audio:0", "game:0", "real:0", "audio:1", "game:1", "real:1", "audio:0", "game:0", "real:0", "audio:1", "game:1",
        "real:1", "audio:2", "game:2", "real:2", "audio:3", "game:3", "real:3", "audio:4", "game:4", "real:4",
        "audio:5", "game:5", "real:5", "audio:6", "game:6", "real:6",
    };
    EXPECT_EQ(log, expected);
    EXPECT_NEAR(sources[kUpdateAudioClock]->GetTime(), 0.1, 1e-6) << "the game delta without sample positions";
    EXPECT_NEAR(sources[kUpdateGameTime]->GetTime(), 0.1, 1e-6);
    EXPECT_NEAR(sources[kUpdateRealTime]->GetTime(), 0.04, 1e-6) << "two fixed steps";
    EXPECT_EQ(sources[kUpdateManual]->GetTime(), 0.0);

    // Not playing: only stage 6 calls back.
    log.clear();
    RunFrame(director, 1, false);
    const std::vector<std::string> paused = {"audio:6", "game:6", "real:6"};
    EXPECT_EQ(log, paused);
}

struct CountingPlayable : Playable
{
    void PrepareFrame(const FrameData& data) override
    {
        m_Sum += data.deltaTime * data.effectiveWeight;
        ++m_Frames;
    }
    double m_Sum = 0.0;
    int m_Frames = 0;
};

TEST_F(DirectorManagerTest, GraphsWithoutScriptCodeRunOnWorkers)
{
    CreateJobQueue(4);
    DirectorManager& director = DirectorManager::Get();
    std::vector<CountingPlayable*> leaves;
    for (int g = 0; g < 200; ++g)
    {
        PlayableGraph* graph = PlayableGraph::Create();
        Playable* root = AddPlayable<CountingPlayable>(graph);
        for (int i = 0; i < 2; ++i)
        {
            CountingPlayable* leaf = AddPlayable<CountingPlayable>(graph);
            ASSERT_TRUE(Playable::Connect(leaf, root, 0, -1));
            root->SetInputWeight(i, 0.25f * static_cast<float>(i + 1));
            leaves.push_back(leaf);
        }
        AddOutput(graph, root, {2});
        graph->SetTimeUpdateMode(kUpdateGameTime);
        graph->Play();
    }
    // One script-like graph stays on the main thread.
    PlayableGraph* mainGraph = PlayableGraph::Create();
    RecordingPlayable* scripted = AddPlayable<RecordingPlayable>(mainGraph, nullptr, "", false);
    AddOutput(mainGraph, scripted, {2});
    mainGraph->SetTimeUpdateMode(kUpdateGameTime);
    mainGraph->Play();
    director.ProcessCommands();
    EXPECT_EQ(director.GetJobSafeCount(2), 200u);
    EXPECT_EQ(director.GetMainThreadCount(2), 1u);
    for (int frame = 0; frame < 5; ++frame)
        RunFrame(director, 0, true);
    for (size_t i = 0; i < leaves.size(); ++i)
    {
        EXPECT_EQ(leaves[i]->m_Frames, 5);
        EXPECT_NEAR(leaves[i]->m_Sum, 5 * 0.1 * 0.25 * static_cast<double>(i % 2 + 1), 1e-6);
    }
    EXPECT_EQ(scripted->m_PrepareCount, 5);
    // The stage callback ran once per frame with every output of the stage.
    ASSERT_EQ(RecordingOutput::s_Calls.size(), 5u);
    EXPECT_EQ(RecordingOutput::s_Calls[0], 201);
    DirectorManager::Shutdown();
    DestroyJobQueue();
}

TEST_F(DirectorManagerTest, ClockDelta)
{
    FrameClock clock;
    clock.gameDelta = 0.02f;
    clock.realDelta = 0.03125f;
    EXPECT_FLOAT_EQ(static_cast<float>(ComputeClockDelta(clock)), 0.02f) << "no sample position: the game delta";
    clock.sampleRate = 48000;
    clock.currentSample = 4800;
    clock.nextExpectedSample = 4800;
    clock.bufferSize = 1024;
    EXPECT_DOUBLE_EQ(ComputeClockDelta(clock), 0.03125);
    EXPECT_EQ(clock.nextExpectedSample, 4800u + 1500u);
    // A long frame jumps to the sample clock and forgets the drift.
    clock.drift = 3.0;
    clock.realDelta = 0.5f;
    clock.currentSample = 5000;
    EXPECT_DOUBLE_EQ(ComputeClockDelta(clock), 1300.0 / 48000.0);
    EXPECT_EQ(clock.drift, 0.0);
    // A sample clock ahead of the expected position never gives a negative (or wrapped) delta.
    clock.currentSample = 96000;
    EXPECT_EQ(ComputeClockDelta(clock), 0.0);
}
}  // namespace
