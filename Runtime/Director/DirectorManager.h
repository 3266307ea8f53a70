#pragma once
// The director: owns every playable graph, applies their Play, Stop and Destroy commands on the
// main thread (commands are posted onto a lock-free stack from any thread), schedules the playing
// graphs into seven stages and advances each once per frame (stages 2 to 6) or fixed step (stages
// 0 and 1). Graphs whose playables run no script code are traversed on worker jobs; the others on
// the main thread. The outputs' stage callbacks run once per stage with all outputs that asked.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Director/Playable.h"

enum GraphCommand : int32_t
{
    kGraphCommandPlay = 0,
    kGraphCommandStop = 1,
    kGraphCommandDestroy = 2,
};

// One clock of frames or of fixed steps.
struct FrameClock
{
    float timeScale = 1.0f;
    float gameDelta = 0.0f;
    float realDelta = 0.0f;
    uint64_t nextExpectedSample = 0;
    uint64_t currentSample = 0;
    uint32_t sampleRate = 0;
    uint32_t bufferSize = 0;
    double clockDelta = 0.0;
    double drift = 0.0;
};

// The clock delta: the game delta until the audio clock gives sample positions; otherwise the real
// delta corrected by the drift against the sample clock.
double ComputeClockDelta(FrameClock& clock);

class DirectorManager
{
public:
    static DirectorManager& Get();
    // Frees every graph and pooled slot (shutdown, and between tests).
    static void Shutdown();
    // A mark no walk has used yet (any thread).
    static uint64_t NextWalkMark();

    // Any thread.
    void PostCommand(PlayableGraph* graph, int32_t command);

    void ProcessCommands();
    void RebuildSchedule();
    void BeginFrame(float timeScale, float gameDelta, float realDelta);
    void BeginFixedFrame(float timeScale, float fixedDelta);
    // Stages 0 to 5: commands, the stage's graphs, its callbacks; after stage 5 the pending
    // destroys. Nothing but the destroy flush happens while not playing.
    void RunStage(int32_t stage, bool playing);
    void EvaluateStage(int32_t stage);
    void RunStageCallbacks(int32_t stage);
    void FlushPendingDestroys();
    void EvaluateRequestedGraphs();
    void ResetAudioClock();

    // Calls, per stage in order (or only the given stage, -1 for all), every distinct callback of
    // these outputs once with the outputs that named it.
    static void RunOutputCallbacks(PlayableOutput* const* outputs, int32_t count, int32_t onlyStage);

    void LinkIdle(PlayableGraph* graph) { m_Idle.push_back(graph); }
    const std::vector<PlayableGraph*>& GetPlayingGraphs() const { return m_Playing; }
    const std::vector<PlayableGraph*>& GetIdleGraphs() const { return m_Idle; }
    FrameClock& GetFrameClock() { return m_FrameClock; }
    FrameClock& GetFixedClock() { return m_FixedClock; }
    size_t GetJobSafeCount(int32_t stage) const { return m_Stages[stage].jobSafe.size(); }
    size_t GetMainThreadCount(int32_t stage) const { return m_Stages[stage].mainThread.size(); }

    enum { kMaxCommandRounds = 10 };

    DirectorManager();
    ~DirectorManager();

private:
    struct ScheduleEntry
    {
        FrameClock clock;
        PlayableGraph* graph;
    };
    struct CallbackEntry
    {
        PlayableOutput::StageCallback callback;
        std::vector<PlayableOutput*> outputs;
    };
    struct Stage
    {
        std::vector<ScheduleEntry> jobSafe;
        std::vector<ScheduleEntry> mainThread;
        std::vector<CallbackEntry> callbacks;
    };
    static void EvaluateJob(void* userData, unsigned index);
    static double GraphDelta(const ScheduleEntry& entry);
    void Unlink(PlayableGraph* graph);
    void AdvanceFrameCounters(int32_t firstStage, int32_t endStage);

    FrameClock m_FrameClock;
    FrameClock m_FixedClock;
    Stage m_Stages[kDirectorStageCount];
    std::vector<PlayableGraph*> m_Playing;
    std::vector<PlayableGraph*> m_Idle;
    AtomicStack m_Commands;
    int32_t m_JobStage = 0;
};

// Notifies every dirty output of the graph (its source or the source tree's connections changed).
void NotifyDirtyOutputs(PlayableGraph* graph);
