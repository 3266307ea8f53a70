/*
 * Runs playable graphs: it wires playables together, walks each output's tree to advance local
 * times and prepare frames, and frees what was destroyed. An event enters through SendEvent, which
 * goes through EvaluateOutput and Traverse to VisitNode and passes one FrameData record down with
 * weight, speed and play state combined along the way. Walks share the marks stored in the
 * playables, and the frame counter must move on before an update or evaluate event, or the nodes
 * refuse the visit. Destruction has two steps: playables are unlinked and queued first, then
 * deleted by FlushDestroyed. Play, Stop and Destroy post commands to the director.
 */
#include "Runtime/Director/Playable.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Director/DirectorManager.h"

// ---- Handle slots -------------------------------------------------------------------------

namespace
{
// The pool's enum value is the array index, so it must stay within 0 to 2. The stacks are function
// statics, created on first use and shared by all graphs.
AtomicStack& SlotPool(HandlePool pool)
{
    static AtomicStack pools[3];
    return pools[static_cast<int>(pool)];
}
}  // namespace

// A pooled slot keeps the version its last Release left, so handles to the earlier object don't
// match the new one. A fresh slot is allocated when the pool is empty.
HandleSlot* HandleSlots::Take(HandlePool pool, void* object)
{
    HandleSlot* slot = static_cast<HandleSlot*>(SlotPool(pool).Pop());
    if (slot == nullptr)
    {
        slot = VEXRA_NEW(HandleSlot, MemLabel::Director)();
        slot->m_Version = 10;
    }
    slot->m_Object = object;
    return slot;
}

// Gives the slot back to its pool, where a later Take can hand it to another object. A null slot
// is ignored, so owners that never gave out a handle can call this too.
void HandleSlots::Release(HandlePool pool, HandleSlot* slot)
{
    if (slot == nullptr)
        return;
    // The object is cleared and the version raised before the push, because another thread may pop
    // the slot as soon as it is on the stack.
    slot->m_Object = nullptr;
    ++slot->m_Version;
    SlotPool(pool).Push(slot);
}

// Stocks the pool with 128 slots so that the first playables asking for a handle need no
// allocation. Each call adds another 128.
void HandleSlots::PrefillPlayableSlots()
{
    for (int i = 0; i < 128; ++i)
    {
        HandleSlot* slot = VEXRA_NEW(HandleSlot, MemLabel::Director)();
        slot->m_Version = 11;
        SlotPool(HandlePool::Playables).Push(slot);
    }
}

// Frees the slots that lie in the pools; those still held by live objects are not reached. Handles
// keep a pointer to their slot, so none made from a pooled slot may be used afterwards.
void HandleSlots::FreePooled()
{
    for (HandlePool pool : {HandlePool::Playables, HandlePool::Graphs, HandlePool::Outputs})
        while (AtomicListNode* node = SlotPool(pool).Pop())
            VEXRA_DELETE(static_cast<HandleSlot*>(node), MemLabel::Director);
}

// ---- Playable -----------------------------------------------------------------------------

Playable::Playable(int32_t outputType) : m_Duration(DBL_MAX), m_OutputType(outputType)
{
    // The reserve of 4 matches size class 0 in GrowPorts. The one output port exists from the
    // start and is empty, so GetOutputCount is 1 before anything is connected.
    m_Ports = VEXRA_NEW(PlayableConnections, MemLabel::Director)();
    m_Ports->inputs.reserve(4);
    m_Ports->outputs.reserve(4);
    m_Ports->outputs.push_back(PlayablePort{});
}

Playable::~Playable()
{
    VEXRA_DELETE(m_Ports, MemLabel::Director);
    if (m_Slot != nullptr)
        HandleSlots::Release(HandlePool::Playables, m_Slot);
}

// The slot is taken on the first request, so a playable nobody refers to by handle costs none.
// Later calls return the same slot and version until OnDestroy raises the version.
HandleOfPlayable Playable::GetHandle()
{
    if (m_Slot == nullptr)
        m_Slot = HandleSlots::Take(HandlePool::Playables, this);
    return HandleOfPlayable{m_Slot, m_Slot->m_Version};
}

Playable* Playable::GetInput(int32_t port) const
{
    return port >= 0 && port < GetInputCount() ? m_Ports->inputs[port].playable : nullptr;
}

// Can return kOutputMarker, which is not an object; compare against it before dereferencing.
Playable* Playable::GetOutput(int32_t port) const
{
    return port >= 0 && port < GetOutputCount() ? m_Ports->outputs[port].playable : nullptr;
}

// Negative weights and ports out of range are ignored without a message.
void Playable::SetInputWeight(int32_t port, float weight)
{
    if (weight < 0.0f || port < 0 || port >= GetInputCount())
        return;
    m_Ports->inputs[port].weight = weight;
}

// Returns -1 for a port that doesn't exist, a value SetInputWeight refuses to store.
float Playable::GetInputWeight(int32_t port) const
{
    return port >= 0 && port < GetInputCount() ? m_Ports->inputs[port].weight : -1.0f;
}

void Playable::PrepareFrame(const FrameData&) {}

void Playable::OnPlayStateChanged(int32_t) {}

// Sets the local time and flags it, so that the next PrepareTime keeps this time for one frame
// instead of advancing it. With the propagate flag set, the inputs receive the same time, and the
// walk goes on below those inputs that carry the flag themselves.
void Playable::SetTime(double time)
{
    m_Time = time;
    m_Flags |= kPlayableTimeSet;
    if ((m_Flags & kPlayablePropagateSetTime) == 0)
        return;
    // Propagate through the tree once per playable, even when the inputs close a cycle.
    const uint64_t mark = DirectorManager::NextWalkMark();
    m_WalkMark = mark;
    std::vector<Playable*> pending{this};
    while (!pending.empty())
    {
        Playable* node = pending.back();
        pending.pop_back();
        for (const PlayablePort& port : node->m_Ports->inputs)
        {
            Playable* input = port.playable;
            if (input == nullptr || input == kOutputMarker || input->m_WalkMark == mark)
                continue;
            // Marked when reached, before it is pushed, so an input shared by two nodes is not
            // queued twice. The time is written directly, without calling the input's virtual
            // SetTime.
            input->m_WalkMark = mark;
            input->m_Time = time;
            input->m_Flags |= kPlayableTimeSet;
            if ((input->m_Flags & kPlayablePropagateSetTime) != 0)
                pending.push_back(input);
        }
    }
}

// Advances the local time by a delta already scaled by speed, applies the wrap mode, and flags a
// jump when the result differs from plain advancing. VisitNode calls it for playing nodes before
// their PrepareFrame.
void Playable::PrepareTime(double delta)
{
    double expected;
    if ((m_Flags & kPlayableTimeSet) != 0)
    {
        // After SetTime the new time stands as it is. The expected time is worked out from the
        // previous one only to detect a jump: previous 1.0 and delta 0.1 expect 1.1, so a set time
        // of 5.0 counts as a jump.
        expected = m_PreviousTime + delta;
    }
    else
    {
        m_PreviousTime = m_Time;
        expected = m_Time + delta;
        switch (m_WrapMode)
        {
            // With time 0.9, duration 1.0 and delta 0.25, the expected 1.15 is cut to 1.0 and the
            // playable is flagged done. The default duration is DBL_MAX, so without SetDuration
            // the end is out of reach in practice.
            case kWrapFinish:
                m_Time = std::min(expected, m_Duration);
                if (std::fabs(m_Time - m_Duration) <= 1e-30)
                    m_Flags |= kPlayableDone;
                break;
            // Clamps as kWrapFinish does, but leaves the done flag alone.
            case kWrapHold:
                m_Time = std::min(expected, m_Duration);
                break;
            // With time 0.9, duration 1.0 and delta 0.25, 1.15 wraps to 0.15. A duration of nearly
            // zero gives 0, since fmod by zero would yield NaN.
            case kWrapLoop:
                if (expected >= m_Duration)
                    m_Time = std::fabs(m_Duration) <= 1e-6 ? 0.0 : std::fmod(expected, m_Duration);
                else
                    m_Time = expected;
                break;
            default:
                m_Time = expected;
                break;
        }
    }
    // Wrapping and clamping count as jumps too: 1.15 expected against 0.15 or 1.0 reached. The
    // flag is recomputed on each call, so it describes the latest advance.
    SetFlag(kPlayableTimeJumped, std::fabs(expected - m_Time) > 1e-6);
    m_Flags &= ~kPlayableTimeSet;
}

// The playable's flag is picked up by the next VisitNode, which lets EvaluateOutput mark the
// output dirty. The graph part is skipped for a playable not yet added to a graph.
void Playable::ConnectionsChanged()
{
    m_Flags |= kPlayableConnectionsChanged;
    if (m_Graph != nullptr)
    {
        m_Graph->SetFlag(kGraphTopologyChanged, true);
        m_Graph->ComputeJobSafe();
    }
}

void Playable::GrowPorts(size_t inputCount)
{
    // The input count passed in includes the port about to be added. At class 0 the fourth input
    // still fits; the fifth moves to class 1 and reserves 8.
    const size_t capacity = size_t(4) << m_Ports->sizeClass;
    if (inputCount <= capacity)
        return;
    if (m_Ports->sizeClass < 4)
    {
        ++m_Ports->sizeClass;
        m_Ports->inputs.reserve(size_t(4) << m_Ports->sizeClass);
        m_Ports->outputs.reserve(size_t(4) << m_Ports->sizeClass);
    }
    else
    {
        m_Ports->inputs.reserve(m_Ports->inputs.capacity() * 2);
    }
}

// Port -1 appends a new port with weight 1. An existing port takes the new playable and keeps its
// weight. This writes one side of the link; Connect handles both.
bool Playable::SetInputConnection(Playable* playable, int32_t port)
{
    std::vector<PlayablePort>& inputs = m_Ports->inputs;
    if (port == -1)
    {
        GrowPorts(inputs.size() + 1);
        inputs.push_back(PlayablePort{1.0f, playable});
    }
    else if (port >= 0 && port < GetInputCount() && inputs[port].playable != kOutputMarker)
    {
        inputs[port].playable = playable;
    }
    else
    {
        return false;
    }
    ConnectionsChanged();
    return true;
}

// Port -1 means port 0. A port holding another playable refuses a new one, which keeps the
// one-consumer rule, while null is accepted and empties the port.
bool Playable::SetOutputConnection(Playable* playable, int32_t port)
{
    if (port == -1)
        port = 0;
    if (port < 0 || port >= GetOutputCount())
    {
        ErrorString("attempting to explicitely set an output connection to a non-existing port");
        return false;
    }
    PlayablePort& entry = m_Ports->outputs[port];
    if (entry.playable != nullptr && entry.playable != kOutputMarker && playable != nullptr)
    {
        ErrorString(Format("Cannot connect output %d, it is already connected, the tree topology will be invalid. Disconnect it first", port).c_str());
        return false;
    }
    entry.playable = playable;
    ConnectionsChanged();
    return true;
}

// Empties the port but doesn't remove it: the input count and the numbers of the other ports stay
// the same, and the weight returns to 1. The source's output port is not touched.
void Playable::ClearInput(int32_t port)
{
    if (port < 0 || port >= GetInputCount())
    {
        ErrorString(Format("Attempt to disconnect invalid input (%d)", port).c_str());
        return;
    }
    m_Ports->inputs[port] = PlayablePort{};
    ConnectionsChanged();
}

void Playable::ClearOutput(int32_t port)
{
    if (port < 0 || port >= GetOutputCount())
    {
        ErrorString(Format("Attempt to disconnect invalid output (%d)", port).c_str());
        return;
    }
    m_Ports->outputs[port] = PlayablePort{};
    ConnectionsChanged();
}

// Links both sides, output first, because that is the side that refuses when the source already
// has a consumer. Returns false if either side refuses.
bool Playable::Connect(Playable* source, Playable* destination, int32_t sourcePort, int32_t destinationPort)
{
    if (destination == nullptr)
        return true;
    // The marker must be tested before the input side is used, since it is a bare address with no
    // object behind it. Only the source's port records it.
    if (destination == kOutputMarker)
        return source == nullptr || source->SetOutputConnection(kOutputMarker, sourcePort);
    if (source != nullptr && !source->SetOutputConnection(destination, sourcePort))
        return false;
    if (!destination->SetInputConnection(source, destinationPort))
    {
        // The input side refused, so the output just filled is emptied again; otherwise the source
        // would name a consumer that doesn't hold it.
        if (source != nullptr)
            source->SetOutputConnection(nullptr, sourcePort);
        return false;
    }
    return true;
}

// Breaks the link on both sides. The input is read before ClearInput wipes the port, because its
// output port 0 has to be emptied as well.
void Playable::DisconnectInput(Playable* playable, int32_t port)
{
    if (playable == nullptr)
        return;
    if (port < 0 || port >= playable->GetInputCount())
    {
        ErrorString(Format("Attempt to disconnect invalid input (%d)", port).c_str());
        return;
    }
    Playable* input = playable->m_Ports->inputs[port].playable;
    playable->ClearInput(port);
    if (input != nullptr && input != kOutputMarker)
        input->ClearOutput(0);
    playable->ConnectionsChanged();
}

// Turns the event and effective play state into script callbacks. The two reported flags pair
// them: a second start without a stop between is not reported, nor is a stop without a start. The
// state change comes after the start and before the stop.
void Playable::NotifyStateEvents(const FrameData& data)
{
    const int32_t type = data.evaluationType;
    // An immediate evaluation counts as a start, so a graph evaluated without Play still reports
    // its start once.
    if (type == kEvaluationGraphStart || type == kEvaluationEvaluate)
    {
        if ((m_Flags & kPlayableGraphStartReported) == 0)
            ScriptOnGraphStart();
        m_Flags |= kPlayableGraphStartReported;
        m_Flags &= ~(kPlayableGraphStopReported | kPlayableDone);
    }
    // The last state begins at -1, which is neither paused nor playing, so the first visit reports
    // its state.
    if (data.effectivePlayState != m_LastEffectivePlayState)
    {
        m_LastEffectivePlayState = data.effectivePlayState;
        OnPlayStateChanged(data.effectivePlayState);
        ScriptOnPlayStateChanged(data, data.effectivePlayState);
    }
    if (type == kEvaluationGraphStop && (m_Flags & kPlayableGraphStartReported) != 0 &&
        (m_Flags & kPlayableGraphStopReported) == 0)
    {
        ScriptOnGraphStop();
        m_Flags |= kPlayableGraphStopReported;
        m_Flags &= ~kPlayableGraphStartReported;
    }
}

// Reports an outstanding stop before the destroy callback, so the script sees its start closed.
void Playable::OnDestroy()
{
    if ((m_Flags & kPlayableGraphStartReported) != 0 && (m_Flags & kPlayableGraphStopReported) == 0)
    {
        ScriptOnGraphStop();
        m_Flags |= kPlayableGraphStopReported;
        m_Flags &= ~kPlayableGraphStartReported;
    }
    ScriptOnDestroy();
    // Existing handles stop matching here, before the object is deleted. The slot itself goes back
    // to the pool in the destructor.
    if (m_Slot != nullptr)
        ++m_Slot->m_Version;
}

// ---- PlayableOutput -----------------------------------------------------------------------

PlayableOutput::PlayableOutput(uint32_t nameHash, PlayableGraph* graph) : m_Graph(graph), m_NameHash(nameHash) {}

PlayableOutput::~PlayableOutput()
{
    // Cleanup must have run before deletion; it returns the slot and nulls the pointer.
    VEXRA_ASSERT(m_Slot == nullptr);
}

void PlayableOutput::Cleanup()
{
    HandleSlots::Release(HandlePool::Outputs, m_Slot);
    m_Slot = nullptr;
}

HandleOfOutput PlayableOutput::GetHandle()
{
    if (m_Slot == nullptr)
        m_Slot = HandleSlots::Take(HandlePool::Outputs, this);
    return HandleOfOutput{m_Slot, m_Slot->m_Version};
}

// The source must have this output's type, or type 3, which fits any output. It is kept as a
// handle, so a source deleted later reads as null instead of leaving a dangling pointer.
bool PlayableOutput::SetSourcePlayable(Playable* playable)
{
    if (playable == nullptr)
    {
        m_Source = HandleOfPlayable{};
        return true;
    }
    if (playable->GetOutputType() != 3 && playable->GetOutputType() != GetOutputType())
        return false;
    m_Dirty = 1;
    m_Source = playable->GetHandle();
    return true;
}

Playable* PlayableOutput::GetSourcePlayable() const
{
    return m_Source.IsValid() ? static_cast<Playable*>(m_Source.m_Node->m_Object) : nullptr;
}

// Also returns null for a playable that is queued for destruction but not yet deleted, so
// traversals don't enter it.
Playable* PlayableOutput::GetLiveSourcePlayable() const
{
    Playable* source = GetSourcePlayable();
    return source != nullptr && !source->HasFlag(kPlayableDestroyed) ? source : nullptr;
}

// ---- PlayableGraph ------------------------------------------------------------------------

PlayableGraph* PlayableGraph::Create()
{
    PlayableGraph* graph = VEXRA_NEW(PlayableGraph, MemLabel::Director)();
    DirectorManager::Get().LinkIdle(graph);
    return graph;
}

HandleOfGraph PlayableGraph::GetHandle()
{
    if (m_Slot == nullptr)
        m_Slot = HandleSlots::Take(HandlePool::Graphs, this);
    return HandleOfGraph{m_Slot, m_Slot->m_Version};
}

PlayableGraph* PlayableGraph::FromHandle(HandleOfGraph handle)
{
    return handle.IsValid() ? static_cast<PlayableGraph*>(handle.m_Node->m_Object) : nullptr;
}

// The playing flag changes at once, while the director applies the command later. Manual graphs
// are flagged as playing but post no Play command, since Evaluate drives them.
void PlayableGraph::Play()
{
    if (IsPlaying() || m_DestroyPosted)
        return;
    ComputeJobSafe();
    if (m_UpdateMode != kUpdateManual)
        DirectorManager::Get().PostCommand(this, kGraphCommandPlay);
    m_Flags |= kGraphPlaying;
}

void PlayableGraph::Stop()
{
    if (!IsPlaying() || m_DestroyPosted)
        return;
    DirectorManager::Get().PostCommand(this, kGraphCommandStop);
    m_Flags &= ~kGraphPlaying;
}

// A second call with the same handle finds no graph and posts nothing. The graph itself stays
// allocated until the command is applied.
void PlayableGraph::Destroy(HandleOfGraph handle)
{
    PlayableGraph* graph = FromHandle(handle);
    if (graph == nullptr)
        return;
    // The handle is invalid from here on; later Play and Stop calls on the graph change nothing,
    // so the Destroy command is the last one applied to it.
    HandleSlots::Release(HandlePool::Graphs, graph->m_Slot);
    graph->m_Slot = nullptr;
    graph->m_DestroyPosted = true;
    DirectorManager::Get().PostCommand(graph, kGraphCommandDestroy);
}

// Switching to manual posts the Stop command directly rather than through Stop(), so the value of
// IsPlaying doesn't change.
void PlayableGraph::SetTimeUpdateMode(int32_t mode)
{
    if (mode == kUpdateManual && !m_DestroyPosted)
        DirectorManager::Get().PostCommand(this, kGraphCommandStop);
    m_UpdateMode = mode;
}

bool PlayableGraph::SetUpdateStage(int32_t stage)
{
    if (IsPlaying() || stage < 0 || stage >= kDirectorStageCount)
        return false;
    m_UpdateStage = stage;
    return true;
}

void PlayableGraph::AddPlayable(Playable* playable)
{
    VEXRA_ASSERT(playable != nullptr && playable->m_Graph == nullptr);
    m_Playables.push_back(playable);
    ++m_PlayableCount;
    m_Flags |= kGraphTopologyChanged;
    playable->m_Graph = this;
    // One playable without job support is enough to rule out worker traversal. Adding a playable
    // can clear the flag but not set it; ComputeJobSafe derives it afresh.
    if (!playable->SupportsJobPrepare())
        m_Flags &= ~kGraphJobSafe;
}

void PlayableGraph::AddOutput(PlayableOutput* output)
{
    VEXRA_ASSERT(output != nullptr && output->GetGraph() == this);
    m_Outputs.push_back(output);
}

// Starts from safe and clears the flag at the first playable that can't be prepared on a job. A
// graph with no playables counts as job-safe.
void PlayableGraph::ComputeJobSafe()
{
    m_Flags |= kGraphJobSafe;
    for (Playable* playable : m_Playables)
        if (!playable->SupportsJobPrepare())
        {
            m_Flags &= ~kGraphJobSafe;
            break;
        }
}

void PlayableGraph::SendEvent(int32_t type, double delta)
{
    FrameData data;
    data.frameId = m_FrameCounter;
    data.deltaTime = delta;
    data.evaluationType = type;
    // Stop and destroy events travel as paused, so playables that were playing also get a
    // play-state change.
    data.effectivePlayState = (type == kEvaluationGraphStop || type == kEvaluationGraphDestroy) ? kPlayStatePaused : kPlayStatePlaying;
    m_LastDelta = delta;
    if (m_Outputs.empty())
        WarningString("PlayableGraph being evaluated with no outputs. Playables will not be updated");
    // One walk mark for the whole event: a node reached again (through another output or a
    // cycle) is not walked twice.
    m_CurrentWalkMark = DirectorManager::NextWalkMark();
    // The size is read again on each round and outputs are taken by index, so an output added
    // during a callback doesn't invalidate the loop.
    for (size_t i = 0; i < m_Outputs.size(); ++i)
        EvaluateOutput(m_Outputs[i], data);
}

// The record is taken by value, so what one output's tree changes doesn't leak into the next. The
// root starts with weight 1 and its own speed, and its own play state applies unless the event
// already pauses everything.
void PlayableGraph::EvaluateOutput(PlayableOutput* output, FrameData data)
{
    Playable* source = output->GetLiveSourcePlayable();
    if (source == nullptr)
        return;
    data.connectionsChanged = false;
    data.rootTime = source->m_Time;
    if (data.effectivePlayState == kPlayStatePlaying)
        data.effectivePlayState = source->m_PlayState;
    data.effectiveSpeed = static_cast<float>(source->m_Speed);
    data.effectiveWeight = data.weight = 1.0f;
    Traverse(source, data, true);
    if (data.connectionsChanged)
        output->SetDirty(true);
}

// Visits a node, then its inputs in port order, depth first. The record is shared by reference:
// this node's values are kept in locals and combined anew for each input, while rootTime and
// connectionsChanged stay as the subtree set them.
void PlayableGraph::Traverse(Playable* node, FrameData& data, bool root)
{
    if (node->m_WalkMark == m_CurrentWalkMark)
        return;
    node->m_WalkMark = m_CurrentWalkMark;
    if (!VisitNode(node, data, root))
        return;
    const float weight = data.effectiveWeight;
    const float speed = data.effectiveSpeed;
    const int32_t state = data.effectivePlayState;
    const float nodeWeight = data.weight;
    for (int32_t i = 0; i < node->GetInputCount(); ++i)
    {
        // A copy, because visiting the child can run script code that changes this node's ports.
        const PlayablePort port = node->m_Ports->inputs[i];
        Playable* child = port.playable;
        if (child == nullptr || child == kOutputMarker)
            continue;
        data.weight = port.weight;
        // Weights multiply down the tree: an input of weight 0.5 below one of weight 0.5 arrives
        // with 0.25. Speeds multiply the same way, and a paused node pauses everything below it.
        data.effectiveWeight = weight * port.weight;
        data.effectiveSpeed = speed * static_cast<float>(child->m_Speed);
        data.effectivePlayState = (state == kPlayStatePlaying && child->m_PlayState == kPlayStatePlaying) ? kPlayStatePlaying : kPlayStatePaused;
        Traverse(child, data, false);
    }
    data.effectiveWeight = weight;
    data.effectiveSpeed = speed;
    data.effectivePlayState = state;
    data.weight = nodeWeight;
}

// Handles one node and returns whether its inputs should be walked. Start, stop and destroy events
// change no times and prepare no frames.
bool PlayableGraph::VisitNode(Playable* node, FrameData& data, bool root)
{
    const int32_t type = data.evaluationType;
    if (type != kEvaluationUpdate && type != kEvaluationEvaluate)
    {
        node->NotifyStateEvents(data);
        return node->HasFlag(kPlayableTraverseInputs);
    }
    // A node is advanced once per frame id even when a later event brings a new walk mark. This is
    // why Evaluate raises the frame counter first.
    if (node->m_LastVisitedFrame == static_cast<int64_t>(data.frameId))
        return false;
    node->m_LastVisitedFrame = static_cast<int64_t>(data.frameId);
    if (data.effectivePlayState == kPlayStatePlaying)
    {
        // Time moves before the events and PrepareFrame, so both see the new time. A delta of 0.02
        // at effective speed 2 advances by 0.04. A paused node skips this, but its inputs are
        // still walked so that they learn of the pause.
        node->PrepareTime(data.deltaTime * data.effectiveSpeed);
        // EvaluateOutput filled in the time before the advance; the nodes below should see the
        // root's new time.
        if (root)
            data.rootTime = node->m_Time;
    }
    node->NotifyStateEvents(data);
    if (data.effectivePlayState == kPlayStatePlaying)
        node->PrepareFrame(data);
    // The flag is consumed here, so a change is passed on once.
    if (node->HasFlag(kPlayableConnectionsChanged))
    {
        data.connectionsChanged = true;
        node->m_Flags &= ~kPlayableConnectionsChanged;
    }
    return node->HasFlag(kPlayableTraverseInputs);
}

// Each consumer's first input port that holds the playable is disconnected.
void PlayableGraph::DisconnectFromConsumers(Playable* playable)
{
    for (int32_t i = 0; i < playable->GetOutputCount(); ++i)
    {
        Playable* consumer = playable->m_Ports->outputs[i].playable;
        if (consumer == nullptr || consumer == kOutputMarker)
            continue;
        for (int32_t j = 0; j < consumer->GetInputCount(); ++j)
            if (consumer->m_Ports->inputs[j].playable == playable)
            {
                // This empties the playable's own output port 0 as well, so neither side keeps the
                // link.
                Playable::DisconnectInput(consumer, j);
                break;
            }
    }
}

// Unlinks the playable from both sides and queues it. Deletion waits for FlushDestroyed, so
// pointers to it stay valid until then. Its inputs are cut loose, not destroyed.
void PlayableGraph::QueueDestroy(HandleOfPlayable handle)
{
    if (!handle.IsValid())
        return;
    Playable* playable = static_cast<Playable*>(handle.m_Node->m_Object);
    for (int32_t i = 0; i < playable->GetInputCount(); ++i)
        if (playable->m_Ports->inputs[i].playable != nullptr)
            Playable::DisconnectInput(playable, i);
    DisconnectFromConsumers(playable);
    playable->m_Flags |= kPlayableDestroyed;
    m_DestroyQueue.push_back(handle);
    m_Flags |= kGraphTopologyChanged;
}

// Uses an explicit stack in which each entry remembers the next input port to look at, so deep
// trees don't use up the call stack.
void PlayableGraph::DestroyRecursive(Playable* root)
{
    // Upstream first in port order, then the node; a cycle reaches each node once.
    if (root == nullptr || root->HasFlag(kPlayableDestroyed))
        return;
    const uint64_t mark = DirectorManager::NextWalkMark();
    struct Entry
    {
        Playable* node;
        int32_t next;
    };
    std::vector<Entry> stack{{root, 0}};
    root->m_WalkMark = mark;
    while (!stack.empty())
    {
        Entry& top = stack.back();
        if (top.next < top.node->GetInputCount())
        {
            Playable* input = top.node->m_Ports->inputs[top.next++].playable;
            if (input != nullptr && input != kOutputMarker && input->m_WalkMark != mark && !input->HasFlag(kPlayableDestroyed))
            {
                input->m_WalkMark = mark;
                stack.push_back(Entry{input, 0});
            }
            // The push may have moved the entries, so top must be fetched again. Queueing an input
            // later empties this node's port without removing it, so the stored port index stays
            // right.
            continue;
        }
        Playable* node = top.node;
        stack.pop_back();
        node->m_Graph->QueueDestroy(node->GetHandle());
    }
}

// Destroys the playable with everything upstream of it. It is cut from its consumer first, which
// stays in the graph with an empty input port.
void PlayableGraph::DestroyPlayable(HandleOfPlayable handle)
{
    if (!handle.IsValid())
        return;
    Playable* playable = static_cast<Playable*>(handle.m_Node->m_Object);
    if (playable->HasFlag(kPlayableDestroyed))
        return;
    DisconnectFromConsumers(playable);
    DestroyRecursive(playable);
    m_Flags |= kGraphTopologyChanged;
}

void PlayableGraph::FlushDestroyed()
{
    // Outputs let go of dying sources before anything is deleted, because checking a source reads
    // its flags.
    for (PlayableOutput* output : m_Outputs)
        if (output->GetLiveSourcePlayable() == nullptr)
            output->SetSourcePlayable(nullptr);
    std::vector<HandleOfPlayable> queue;
    // OnDestroy runs script callbacks that may queue more playables. Those go into the emptied
    // member queue and wait for the next flush, so this loop's list isn't changed under it.
    queue.swap(m_DestroyQueue);
    for (const HandleOfPlayable& handle : queue)
    {
        // A playable queued twice is freed once: OnDestroy raised its version, so the second
        // handle no longer matches.
        if (!handle.IsValid())
            continue;
        Playable* playable = static_cast<Playable*>(handle.m_Node->m_Object);
        playable->OnDestroy();
        auto it = std::find(m_Playables.begin(), m_Playables.end(), playable);
        VEXRA_ASSERT(it != m_Playables.end());
        if (it != m_Playables.end())
            m_Playables.erase(it);
        --m_PlayableCount;
        VEXRA_DELETE(playable, MemLabel::Director);
    }
}

void PlayableGraph::Evaluate(double delta)
{
    // Raised first, or nodes already visited at this count would refuse the evaluation.
    ++m_FrameCounter;
    SendEvent(kEvaluationEvaluate, delta);
    DirectorManager::RunOutputCallbacks(m_Outputs.data(), static_cast<int32_t>(m_Outputs.size()), -1);
    m_Flags &= ~kGraphEvaluateRequested;
    // Flushing comes last, so the stage callbacks can still use playables queued during this
    // evaluation.
    FlushDestroyed();
}

// Playables go first, because FlushDestroyed still uses the outputs to clear their sources. Those
// already flagged as destroyed sit in the queue and are freed by the same flush.
void PlayableGraph::DestroyContents()
{
    const std::vector<Playable*> playables = m_Playables;
    for (Playable* playable : playables)
        if (!playable->HasFlag(kPlayableDestroyed))
            QueueDestroy(playable->GetHandle());
    FlushDestroyed();
    for (PlayableOutput* output : m_Outputs)
    {
        // Returns the handle slot, which the output's destructor asserts is gone.
        output->Cleanup();
        VEXRA_DELETE(output, MemLabel::Director);
    }
    m_Outputs.clear();
}

// The graph's destructor doesn't delete what its lists point to, so DestroyContents has to come
// first. A graph that went through Destroy has already given up its slot.
void PlayableGraph::Release(PlayableGraph* graph)
{
    if (graph->m_Slot != nullptr)
        HandleSlots::Release(HandlePool::Graphs, graph->m_Slot);
    graph->m_Slot = nullptr;
    VEXRA_DELETE(graph, MemLabel::Director);
}
