/*
 * Schedules playable graphs and evaluates them stage by stage. Play, stop and destroy requests are
 * queued as commands; ProcessCommands applies them, moves graphs between the playing and idle
 * lists and then rebuilds the per-stage tables. A frame first sets its clock through BeginFrame or
 * BeginFixedFrame, then RunStage applies pending commands, evaluates the stage's graphs and runs
 * its output callbacks. Stages 0 and 1 use the fixed clock and the rest the frame clock. The
 * tables hold plain pointers to graphs and outputs, so they must be rebuilt after a graph is
 * destroyed and before the next evaluation.
 */
#include "Runtime/Director/DirectorManager.h"

#include <algorithm>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Threads/JobQueue.h"

namespace
{
// A graph's traversal is often well under a microsecond: jobs take runs of graphs so that the
// job system's cost per job does not outweigh them.
constexpr size_t kGraphsPerJob = 8;
DirectorManager* g_Director = nullptr;
uint64_t g_WalkMark = 0;
}  // namespace

// Works out the time step for graphs that follow the audio clock and stores it in clockDelta.
// Without audio it is the game delta; after a frame longer than a third of a second it is taken
// from the sample positions; otherwise it is the real delta plus a small drift correction. The
// result is never negative.
double ComputeClockDelta(FrameClock& clock)
{
    double result;
    if (clock.currentSample == 0 || clock.sampleRate == 0)
    {
        result = clock.gameDelta;
    }
    else if (clock.realDelta > 0.33333334f)
    {
        // A sample clock past the expected position gives no time back (nor a wrapped count).
        clock.drift = 0.0;
        // Expected 48000, current 24000 and a rate of 48000 give 0.5 seconds. Converting before
        // subtracting avoids an unsigned wrap when current is larger.
        result = std::max(0.0, (static_cast<double>(clock.nextExpectedSample) - static_cast<double>(clock.currentSample)) / clock.sampleRate);
    }
    else
    {
        if (clock.nextExpectedSample != clock.currentSample)
            clock.drift = (static_cast<double>(clock.nextExpectedSample) - static_cast<double>(clock.currentSample)) * 0.5 + clock.drift * 0.5;
        // Only positive drift above half a buffer is corrected. With bufferSize 1024, drift 600
        // and realDelta 0.02 the correction is 600 * 0.02 * 0.5 = 6 samples, or 0.000125 seconds
        // at 48000 Hz.
        const double correction = clock.drift > static_cast<double>(clock.bufferSize / 2) ? clock.drift * clock.realDelta * 0.5 : 0.0;
        result = std::max(0.0, clock.realDelta + correction / clock.sampleRate);
        // Predicts the position for the next call, cut to whole samples: 0.02 seconds at 48000 Hz
        // adds 960.
        clock.nextExpectedSample += static_cast<uint64_t>(clock.sampleRate * result);
    }
    clock.clockDelta = result;
    return result;
}

DirectorManager::DirectorManager() = default;

DirectorManager::~DirectorManager() = default;

DirectorManager& DirectorManager::Get()
{
    if (g_Director == nullptr)
    {
        g_Director = VEXRA_NEW(DirectorManager, MemLabel::Director)();
        // Runs once for each director made; Shutdown undoes it with FreePooled.
        HandleSlots::PrefillPlayableSlots();
    }
    return *g_Director;
}

void DirectorManager::Shutdown()
{
    if (g_Director == nullptr)
        return;
    DirectorManager& director = *g_Director;
    // Applies what is still queued first, so graphs with a pending destroy are released here and
    // do not appear in the lists gathered below.
    director.ProcessCommands();
    // Whatever is left (played graphs never destroyed) is destroyed now.
    std::vector<PlayableGraph*> graphs = director.m_Playing;
    graphs.insert(graphs.end(), director.m_Idle.begin(), director.m_Idle.end());
    director.m_Playing.clear();
    director.m_Idle.clear();
    for (PlayableGraph* graph : graphs)
    {
        graph->DestroyContents();
        PlayableGraph::Release(graph);
    }
    // Commands of graphs destroyed above name freed graphs: drop them.
    while (AtomicListNode* node = director.m_Commands.Pop())
        AtomicNode::Destroy(static_cast<AtomicNode*>(node));
    VEXRA_DELETE(g_Director, MemLabel::Director);
    g_Director = nullptr;
    HandleSlots::FreePooled();
}

uint64_t DirectorManager::NextWalkMark()
{
    // Each call gets its own value, starting at 1. Relaxed order is enough because only uniqueness
    // matters, not the order of other memory.
    return __atomic_add_fetch(&g_WalkMark, 1, __ATOMIC_RELAXED);
}

// Only queues the request; it takes effect in the next ProcessCommands. The node holds a plain
// graph pointer, so the graph must stay alive until then.
void DirectorManager::PostCommand(PlayableGraph* graph, int32_t command)
{
    AtomicNode* node = AtomicNode::Create();
    node->SetData(0, graph);
    node->SetData(1, reinterpret_cast<void*>(static_cast<intptr_t>(command)));
    m_Commands.Push(node);
}

// A graph is in at most one of the two lists, so the search stops at the first hit. A graph in
// neither, such as one not yet played, is left alone.
void DirectorManager::Unlink(PlayableGraph* graph)
{
    for (std::vector<PlayableGraph*>* list : {&m_Playing, &m_Idle})
    {
        auto it = std::find(list->begin(), list->end(), graph);
        if (it != list->end())
        {
            list->erase(it);
            return;
        }
    }
}

// Drains the queue in rounds, because the events sent here may post further commands. The round
// limit keeps graphs that post on every event from holding the loop forever; what remains waits
// for the next call.
void DirectorManager::ProcessCommands()
{
    bool applied = false;
    std::vector<AtomicNode*> batch;
    for (int round = 0; round < kMaxCommandRounds; ++round)
    {
        batch.clear();
        while (AtomicListNode* node = m_Commands.Pop())
            batch.push_back(static_cast<AtomicNode*>(node));
        if (batch.empty())
            break;
        // The stack yields the newest first.
        for (auto it = batch.rbegin(); it != batch.rend(); ++it)
        {
            PlayableGraph* graph = static_cast<PlayableGraph*>((*it)->GetData(0));
            const int32_t command = static_cast<int32_t>(reinterpret_cast<intptr_t>((*it)->GetData(1)));
            AtomicNode::Destroy(*it);
            // Removing the graph first means that a second play does not list it twice, and that a
            // destroyed graph leaves no pointer in either list.
            Unlink(graph);
            graph->AdvanceFrameCounter();
            applied = true;
            switch (command)
            {
                case kGraphCommandPlay:
                    graph->SendEvent(kEvaluationGraphStart, 0.0);
                    m_Playing.push_back(graph);
                    break;
                case kGraphCommandStop:
                    graph->SendEvent(kEvaluationGraphStop, 0.0);
                    m_Idle.push_back(graph);
                    break;
                // Any command other than play or stop destroys the graph: the event goes out while
                // its contents still exist, and the release comes last.
                default:
                    graph->SendEvent(kEvaluationGraphDestroy, 0.0);
                    graph->DestroyContents();
                    PlayableGraph::Release(graph);
                    break;
            }
        }
    }
    // One rebuild covers all rounds. It also drops the table entries that still point to graphs
    // released above.
    if (applied)
        RebuildSchedule();
}

// Builds the stage tables anew from the playing list. A graph is entered under its own update
// stage, while its outputs' callbacks go under the stages they name, which may be different ones.
void DirectorManager::RebuildSchedule()
{
    for (Stage& stage : m_Stages)
    {
        stage.jobSafe.clear();
        stage.mainThread.clear();
        stage.callbacks.clear();
    }
    std::vector<PlayableOutput::StageCallbackEntry> pairs;
    for (PlayableGraph* graph : m_Playing)
    {
        // A played graph in Manual mode is never scheduled.
        if (graph->GetTimeUpdateMode() == kUpdateManual)
            continue;
        Stage& stage = m_Stages[graph->GetUpdateStage()];
        const bool jobSafe = graph->HasFlag(kGraphJobSafe);
        (jobSafe ? stage.jobSafe : stage.mainThread).push_back(ScheduleEntry{FrameClock{}, graph});
        graph->SetFlag(kGraphInJobSafeSet, jobSafe);
        for (PlayableOutput* output : graph->GetOutputs())
        {
            pairs.clear();
            output->GetStageCallbacks(pairs);
            for (const PlayableOutput::StageCallbackEntry& pair : pairs)
            {
                VEXRA_ASSERT(pair.stage >= 0 && pair.stage < kDirectorStageCount);
                std::vector<CallbackEntry>& table = m_Stages[pair.stage].callbacks;
                // Outputs are grouped by callback: two outputs with the same callback in one stage
                // share an entry, and the callback later runs once with both.
                auto it = std::find_if(table.begin(), table.end(), [&](const CallbackEntry& e) { return e.callback == pair.callback; });
                if (it == table.end())
                {
                    table.push_back(CallbackEntry{pair.callback, {}});
                    // The push may have moved the table's storage, so the iterator is taken again.
                    it = table.end() - 1;
                }
                it->outputs.push_back(output);
            }
        }
    }
}

// Covers stages from firstStage up to, but not including, endStage.
void DirectorManager::AdvanceFrameCounters(int32_t firstStage, int32_t endStage)
{
    for (int32_t stage = firstStage; stage < endStage; ++stage)
    {
        for (ScheduleEntry& entry : m_Stages[stage].jobSafe)
            entry.graph->AdvanceFrameCounter();
        for (ScheduleEntry& entry : m_Stages[stage].mainThread)
            entry.graph->AdvanceFrameCounter();
    }
}

void DirectorManager::BeginFrame(float timeScale, float gameDelta, float realDelta)
{
    m_FrameClock.timeScale = timeScale;
    m_FrameClock.gameDelta = gameDelta;
    m_FrameClock.realDelta = realDelta;
    ComputeClockDelta(m_FrameClock);
    // Stages 0 and 1 are left out, as BeginFixedFrame advances those.
    AdvanceFrameCounters(2, kDirectorStageCount);
}

void DirectorManager::BeginFixedFrame(float timeScale, float fixedDelta)
{
    m_FixedClock.timeScale = timeScale;
    // Both deltas are the fixed step, so game-time and real-time graphs advance alike in the fixed
    // stages.
    m_FixedClock.gameDelta = fixedDelta;
    m_FixedClock.realDelta = fixedDelta;
    ComputeClockDelta(m_FixedClock);
    AdvanceFrameCounters(0, 2);
}

double DirectorManager::GraphDelta(const ScheduleEntry& entry)
{
    switch (entry.graph->GetTimeUpdateMode())
    {
        case kUpdateAudioClock: return entry.clock.clockDelta;
        case kUpdateGameTime: return entry.clock.gameDelta;
        case kUpdateRealTime: return entry.clock.realDelta;
        default: return 0.0;
    }
}

// Evaluates one run of graphs. Index 1 covers entries 8 to 15; with 10 entries in the table it
// stops after entry 9. Runs do not overlap, so no graph is evaluated by two jobs.
void DirectorManager::EvaluateJob(void* userData, unsigned index)
{
    DirectorManager* director = static_cast<DirectorManager*>(userData);
    const std::vector<ScheduleEntry>& entries = director->m_Stages[director->m_JobStage].jobSafe;
    const size_t end = std::min(entries.size(), static_cast<size_t>(index + 1) * kGraphsPerJob);
    for (size_t i = static_cast<size_t>(index) * kGraphsPerJob; i < end; ++i)
        entries[i].graph->SendEvent(kEvaluationUpdate, GraphDelta(entries[i]));
}

void DirectorManager::EvaluateStage(int32_t stage)
{
    VEXRA_ASSERT(stage >= 0 && stage < kDirectorStageCount);
    Stage& s = m_Stages[stage];
    const FrameClock& clock = stage < 2 ? m_FixedClock : m_FrameClock;
    if (!s.jobSafe.empty())
    {
        // Clocks and m_JobStage are written before the jobs are scheduled, because the jobs read
        // them without a lock.
        for (ScheduleEntry& entry : s.jobSafe)
            entry.clock = clock;
        m_JobStage = stage;
        JobFence fence;
        // Rounds up: 17 graphs make 3 jobs, the last with a single graph.
        const size_t jobs = (s.jobSafe.size() + kGraphsPerJob - 1) / kGraphsPerJob;
        ScheduleJobForEach(fence, &EvaluateJob, this, static_cast<int32_t>(jobs));
        // The jobs use this director's tables, so they must finish before anything below goes on.
        WaitForJobFence(fence);
    }
    for (ScheduleEntry& entry : s.mainThread)
    {
        entry.clock = clock;
        entry.graph->SendEvent(kEvaluationUpdate, GraphDelta(entry));
        NotifyDirtyOutputs(entry.graph);
    }
    // Outputs of job-safe graphs are notified here on the calling thread, not inside the jobs.
    for (ScheduleEntry& entry : s.jobSafe)
        NotifyDirtyOutputs(entry.graph);
}

void DirectorManager::RunStageCallbacks(int32_t stage)
{
    // A copy: a callback may change the schedule without disturbing this pass.
    const std::vector<CallbackEntry> table = m_Stages[stage].callbacks;
    for (const CallbackEntry& entry : table)
        entry.callback(entry.outputs.data(), static_cast<int32_t>(entry.outputs.size()));
}

// Runs one stage in a fixed order: commands, evaluation, callbacks. Stage 6 does so even when not
// playing, and stage 5 ends with the pending destroys in either case.
void DirectorManager::RunStage(int32_t stage, bool playing)
{
    if (playing || stage == 6)
    {
        ProcessCommands();
        EvaluateStage(stage);
        RunStageCallbacks(stage);
    }
    if (stage == 5)
        FlushPendingDestroys();
}

void DirectorManager::FlushPendingDestroys()
{
    // Iterates over a copy, so the loop does not depend on m_Playing staying unchanged. Commands
    // posted meanwhile are applied once it ends.
    const std::vector<PlayableGraph*> playing = m_Playing;
    for (PlayableGraph* graph : playing)
        graph->FlushDestroyed();
    ProcessCommands();
}

void DirectorManager::EvaluateRequestedGraphs()
{
    const std::vector<PlayableGraph*> playing = m_Playing;
    // Looks only at played graphs; an idle graph with the flag set is passed over. The zero delta
    // evaluates without moving time on.
    for (PlayableGraph* graph : playing)
        if (graph->HasFlag(kGraphEvaluateRequested))
            graph->Evaluate(0.0);
    ProcessCommands();
}

void DirectorManager::ResetAudioClock()
{
    // With these at 0, ComputeClockDelta falls back to the game delta until a sample position and
    // rate are set again.
    for (FrameClock* clock : {&m_FrameClock, &m_FixedClock})
    {
        clock->nextExpectedSample = 0;
        clock->currentSample = 0;
        clock->sampleRate = 0;
    }
}

// Runs the stage callbacks of the given outputs directly, without the schedule. Stages go in
// ascending order, and a negative onlyStage means all of them. Within a stage a callback runs
// once, with the outputs that registered it.
void DirectorManager::RunOutputCallbacks(PlayableOutput* const* outputs, int32_t count, int32_t onlyStage)
{
    std::vector<PlayableOutput::StageCallbackEntry> pairs;
    std::vector<std::pair<PlayableOutput::StageCallbackEntry, PlayableOutput*>> all;
    for (int32_t i = 0; i < count; ++i)
    {
        pairs.clear();
        outputs[i]->GetStageCallbacks(pairs);
        for (const PlayableOutput::StageCallbackEntry& pair : pairs)
            all.emplace_back(pair, outputs[i]);
    }
    std::vector<PlayableOutput*> gathered;
    for (int32_t stage = 0; stage < kDirectorStageCount; ++stage)
    {
        if (onlyStage >= 0 && stage != onlyStage)
            continue;
        std::vector<PlayableOutput::StageCallback> seen;
        for (const auto& [pair, output] : all)
        {
            // If outputs A and B share a callback, it runs when A's pair is met with both
            // gathered; B's pair is then skipped as already seen.
            if (pair.stage != stage || std::find(seen.begin(), seen.end(), pair.callback) != seen.end())
                continue;
            seen.push_back(pair.callback);
            gathered.clear();
            for (const auto& [other, otherOutput] : all)
                if (other.stage == stage && other.callback == pair.callback)
                    gathered.push_back(otherOutput);
            pair.callback(gathered.data(), static_cast<int32_t>(gathered.size()));
        }
    }
}

void NotifyDirtyOutputs(PlayableGraph* graph)
{
    for (PlayableOutput* output : graph->GetOutputs())
        if (output->IsDirty())
        {
            output->OnSourceChanged();
            // Cleared after the handler, so marking the output dirty from within it does not cause
            // another call.
            output->SetDirty(false);
        }
}
