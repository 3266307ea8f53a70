/*
 * Drives playable graphs in tests and notes what happens to them. A test creates a graph, fills it
 * through the two helper templates and functions, then either steps it with Update or plays it and
 * lets the director schedule it. Playables append "name:event" strings to a log passed in by the
 * test, so one vector shows the order of events across playables and graphs. Stage batches go to a
 * static list shared by every output, which, like the director, has to be reset between tests.
 */
#pragma once
// Test playables and outputs: a playable that records what reaches it, an output of type 0 with a
// recording stage callback, and a fixture that frees every graph after each test.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Director/DirectorManager.h"

struct RecordingPlayable : Playable
{
    // Passing false for jobSafe keeps the playable's graph on the main thread; without a log it
    // still counts frames.
    explicit RecordingPlayable(std::vector<std::string>* log = nullptr, const char* name = "", bool jobSafe = true)
        : m_Log(log), m_Name(name), m_JobSafe(jobSafe)
    {
    }
    ~RecordingPlayable() override
    {
        // Counted in the destructor, so a test can tell a queued destroy from the actual freeing.
        // The counter must outlive the playable.
        if (m_DestroyCount != nullptr)
            ++*m_DestroyCount;
    }
    bool SupportsJobPrepare() const override { return m_JobSafe; }
    void PrepareFrame(const FrameData& data) override
    {
        ++m_PrepareCount;
        m_LastData = data;
        Record("PrepareFrame");
    }
    void OnPlayStateChanged(int32_t state) override { Record(state == kPlayStatePlaying ? "Playing" : "Paused"); }
    void ScriptOnGraphStart() override { Record("OnGraphStart"); }
    void ScriptOnGraphStop() override { Record("OnGraphStop"); }
    void ScriptOnDestroy() override { Record("OnDestroy"); }

    void Record(const char* what)
    {
        if (m_Log != nullptr)
            m_Log->push_back(m_Name + ":" + what);
    }

    std::vector<std::string>* m_Log;
    std::string m_Name;
    bool m_JobSafe;
    int* m_DestroyCount = nullptr;
    int m_PrepareCount = 0;
    FrameData m_LastData;
};

struct RecordingOutput : PlayableOutput
{
    RecordingOutput(PlayableGraph* graph, std::vector<int32_t> stages = {}) : PlayableOutput(0, graph), m_Stages(std::move(stages)) {}
    int32_t GetOutputType() const override { return 0; }
    void GetStageCallbacks(std::vector<StageCallbackEntry>& list) const override
    {
        // An empty stage list registers no callback, so such an output serves purely as a
        // traversal root.
        for (int32_t stage : m_Stages)
            list.push_back(StageCallbackEntry{&OnStage, stage});
    }
    void OnSourceChanged() override { ++m_SourceChanges; }

    static void OnStage(PlayableOutput* const* outputs, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            // The cast is unchecked: every output registered with this callback must be a
            // RecordingOutput.
            RecordingOutput* output = static_cast<RecordingOutput*>(outputs[i]);
            if (output->m_StageLog != nullptr)
                output->m_StageLog->push_back(output->m_CurrentStage);
        }
        // One entry per call, not per output: a batch of 201 outputs adds the single value 201.
        s_Calls.push_back(count);
    }

    std::vector<int32_t> m_Stages;
    std::vector<int32_t>* m_StageLog = nullptr;
    int32_t m_CurrentStage = -1;
    int m_SourceChanges = 0;
    static inline std::vector<int32_t> s_Calls;
};

template <class T, class... Args>
T* AddPlayable(PlayableGraph* graph, Args&&... args)
{
    T* playable = VEXRA_NEW(T, MemLabel::Director)(std::forward<Args>(args)...);
    graph->AddPlayable(playable);
    return playable;
}

inline RecordingOutput* AddOutput(PlayableGraph* graph, Playable* source, std::vector<int32_t> stages = {})
{
    RecordingOutput* output = VEXRA_NEW(RecordingOutput, MemLabel::Director)(graph, std::move(stages));
    graph->AddOutput(output);
    if (source != nullptr)
    {
        // EXPECT instead of ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(output->SetSourcePlayable(source));
    }
    return output;
}

class DirectorTest : public ::testing::Test
{
protected:
    // Recorded callbacks; a member, since the graphs freed in TearDown still report to it.
    std::vector<std::string> log;
    int destroyed = 0;

    void TearDown() override
    {
        DirectorManager::Shutdown();
        // The list is static, so batches left here would be counted by the next test.
        RecordingOutput::s_Calls.clear();
    }
    // A frame of the graph's own: the counter advances and one Update traversal runs.
    static void Update(PlayableGraph* graph, double delta)
    {
        // Advancing first makes each call a new frame; within one frame a playable is prepared
        // once, however many paths reach it.
        graph->AdvanceFrameCounter();
        graph->SendEvent(kEvaluationUpdate, delta);
    }
};
