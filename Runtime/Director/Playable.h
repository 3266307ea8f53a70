#pragma once
// Playable graphs: playables wired output port to input port into trees, and graph outputs that
// each name one source playable. Once per frame of its stage a playing graph advances the local
// time of its playables and lets each prepare its frame; the outputs then hand their trees to
// whatever consumes them. Everything here runs on the main thread, except that a job-safe graph
// (no playable runs script code) may be traversed on a worker, touching only its own objects.
//
// Every playable has exactly one output port; a filled output port refuses a second consumer, so
// connected playables form trees. A connection that closes a cycle is not refused; every
// traversal and every recursive destruction stops at a node it already reached, so a cycle is
// walked once and its nodes are freed once.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Director/PlayableHandle.h"

class Playable;
class PlayableGraph;
class PlayableOutput;

// A port's playable field: null (empty), a playable, or this marker (the port feeds an output).
Playable* const kOutputMarker = reinterpret_cast<Playable*>(static_cast<uintptr_t>(2));

enum PlayState : int32_t
{
    kPlayStatePaused = 0,
    kPlayStatePlaying = 1,
};

enum PlayableWrapMode : int32_t
{
    kWrapHold = 0,
    kWrapLoop = 1,
    kWrapFinish = 2,
    kWrapNone = 3,  // any other value
};

enum GraphUpdateMode : int32_t
{
    kUpdateAudioClock = 0,
    kUpdateGameTime = 1,
    kUpdateRealTime = 2,
    kUpdateManual = 3,
};

enum EvaluationType : int32_t
{
    kEvaluationUpdate = 0,
    kEvaluationGraphStart = 1,
    kEvaluationGraphStop = 2,
    kEvaluationEvaluate = 3,
    kEvaluationGraphDestroy = 4,
};

enum { kDirectorStageCount = 7 };

// The record passed down a traversal.
struct FrameData
{
    uint64_t frameId = 0;
    double deltaTime = 0.0;
    double rootTime = 0.0;
    float unusedOne = 1.0f;
    float unusedZero = 0.0f;
    void* playerData = nullptr;
    float effectiveWeight = 1.0f;
    float weight = 1.0f;
    float effectiveSpeed = 1.0f;
    int32_t effectivePlayState = kPlayStatePlaying;
    int32_t evaluationType = kEvaluationUpdate;
    bool connectionsChanged = false;  // set by a visit that found changed connections
};

struct PlayablePort
{
    float weight = 1.0f;
    Playable* playable = nullptr;
};

// One playable's ports. The arrays are reserved for 4 << sizeClass entries (4 to 64); growing past
// that moves to the next class, and at class 4 the arrays double.
struct PlayableConnections
{
    std::vector<PlayablePort> inputs;
    std::vector<PlayablePort> outputs;
    int32_t sizeClass = 0;
};

enum PlayableFlags : uint16_t
{
    kPlayableDestroyed = 1 << 0,
    kPlayableTimeSet = 1 << 1,
    kPlayablePropagateSetTime = 1 << 2,
    kPlayableGraphStartReported = 1 << 3,
    kPlayableGraphStopReported = 1 << 4,
    kPlayableDone = 1 << 5,
    kPlayableTimeJumped = 1 << 6,
    kPlayableConnectionsChanged = 1 << 7,
    kPlayableTraverseInputs = 1 << 8,
};

class Playable
{
public:
    // outputType: 0 for animation playables; 3 feeds an output of any type.
    explicit Playable(int32_t outputType = 0);
    virtual ~Playable();
    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;

    virtual bool SupportsJobPrepare() const { return true; }
    virtual void SetInputWeight(int32_t port, float weight);
    virtual float GetInputWeight(int32_t port) const;
    virtual void PrepareFrame(const FrameData& data);
    virtual void SetDuration(double duration) { m_Duration = duration; }
    virtual double GetDuration() const { return m_Duration; }
    virtual void SetTime(double time);
    virtual double GetTime() const { return m_Time; }
    virtual void SetPlayState(int32_t state) { m_PlayState = state; }
    virtual int32_t GetPlayState() const { return m_PlayState; }
    virtual void OnPlayStateChanged(int32_t state);
    virtual void OnDestroy();
    virtual void PrepareTime(double delta);
    virtual bool SetInputConnection(Playable* playable, int32_t port);
    virtual bool SetOutputConnection(Playable* playable, int32_t port);
    virtual void ClearInput(int32_t port);
    virtual void ClearOutput(int32_t port);

    // The script's callbacks; a playable without a script object has none. The scripting layer's
    // playable overrides them.
    virtual void ScriptOnGraphStart() {}
    virtual void ScriptOnGraphStop() {}
    virtual void ScriptOnPlayStateChanged(const FrameData&, int32_t) {}
    virtual void ScriptOnDestroy() {}

    HandleOfPlayable GetHandle();
    double GetSpeed() const { return m_Speed; }
    void SetSpeed(double speed) { m_Speed = speed; }
    double GetPreviousTime() const { return m_PreviousTime; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    int32_t GetOutputType() const { return m_OutputType; }
    PlayableGraph* GetGraph() const { return m_Graph; }
    bool HasFlag(uint16_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(uint16_t flag, bool on) { m_Flags = static_cast<uint16_t>(on ? (m_Flags | flag) : (m_Flags & ~flag)); }
    int64_t GetLastVisitedFrame() const { return m_LastVisitedFrame; }
    void SetLastVisitedFrame(int64_t frame) { m_LastVisitedFrame = frame; }
    int32_t GetLastEffectivePlayState() const { return m_LastEffectivePlayState; }

    int32_t GetInputCount() const { return static_cast<int32_t>(m_Ports->inputs.size()); }
    int32_t GetOutputCount() const { return static_cast<int32_t>(m_Ports->outputs.size()); }
    Playable* GetInput(int32_t port) const;
    Playable* GetOutput(int32_t port) const;
    int32_t GetPortSizeClass() const { return m_Ports->sizeClass; }

    // Connects source's output port to destination's input port (a null source clears nothing and
    // fills the input with null; a null destination changes nothing). A cycle is not refused.
    static bool Connect(Playable* source, Playable* destination, int32_t sourcePort, int32_t destinationPort);
    static void DisconnectInput(Playable* playable, int32_t port);

    // Graph start and stop, play-state changes (Playable::NotifyStateEvents).
    void NotifyStateEvents(const FrameData& data);

private:
    friend class PlayableGraph;
    void ConnectionsChanged();
    void GrowPorts(size_t inputCount);

    PlayableConnections* m_Ports = nullptr;
    int64_t m_LastVisitedFrame = -1;
    double m_Time = 0.0;
    double m_PreviousTime = 0.0;
    double m_Duration;
    double m_Speed = 1.0;
    int32_t m_PlayState = kPlayStatePlaying;
    int32_t m_LastEffectivePlayState = -1;
    int32_t m_OutputType = 0;
    HandleSlot* m_Slot = nullptr;
    PlayableGraph* m_Graph = nullptr;
    uint16_t m_Flags = kPlayableConnectionsChanged | kPlayableTraverseInputs;
    int32_t m_WrapMode = kWrapFinish;
    // Destruction and cycle walks mark what they reached.
    uint64_t m_WalkMark = 0;
};

class PlayableOutput
{
public:
    // (callback, stage): the callback is called once per stage with all outputs that named it.
    using StageCallback = void (*)(PlayableOutput* const* outputs, int32_t count);
    struct StageCallbackEntry
    {
        StageCallback callback;
        int32_t stage;
    };

    PlayableOutput(uint32_t nameHash, PlayableGraph* graph);
    virtual ~PlayableOutput();
    PlayableOutput(const PlayableOutput&) = delete;
    PlayableOutput& operator=(const PlayableOutput&) = delete;

    virtual void Cleanup();
    virtual int32_t GetOutputType() const = 0;
    virtual void GetStageCallbacks(std::vector<StageCallbackEntry>& list) const = 0;
    virtual bool SetSourcePlayable(Playable* playable);
    virtual void DetachConsumer() {}
    virtual void OnSourceChanged() = 0;

    HandleOfOutput GetHandle();
    Playable* GetSourcePlayable() const;
    Playable* GetLiveSourcePlayable() const;
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    uint32_t GetNameHash() const { return m_NameHash; }
    // The source's output port that feeds this output (a playable has the one output port 0).
    int32_t GetSourceOutputPort() const { return m_SourceOutputPort; }
    PlayableGraph* GetGraph() const { return m_Graph; }
    bool IsDirty() const { return m_Dirty != 0; }
    void SetDirty(bool dirty) { m_Dirty = dirty ? 1 : 0; }

private:
    HandleSlot* m_Slot = nullptr;
    PlayableGraph* m_Graph;
    HandleOfPlayable m_Source;
    float m_Weight = 1.0f;
    uint32_t m_NameHash;
    int32_t m_SourceOutputPort = 0;
    uint8_t m_Dirty = 0;
};

enum GraphFlags : uint8_t
{
    kGraphPlaying = 1 << 0,
    kGraphEvaluateRequested = 1 << 1,
    kGraphJobSafe = 1 << 2,
    kGraphTopologyChanged = 1 << 3,
    kGraphInJobSafeSet = 1 << 4,
};

class PlayableGraph
{
public:
    // A new graph, idle (in the director's idle list).
    static PlayableGraph* Create();
    // Posts a Destroy command when the handle is valid; the handle is invalid when this returns.
    static void Destroy(HandleOfGraph handle);
    static PlayableGraph* FromHandle(HandleOfGraph handle);

    HandleOfGraph GetHandle();
    void Play();
    void Stop();
    void SetTimeUpdateMode(int32_t mode);
    int32_t GetTimeUpdateMode() const { return m_UpdateMode; }
    // Only while not playing; stage 0 to 6.
    bool SetUpdateStage(int32_t stage);
    int32_t GetUpdateStage() const { return m_UpdateStage; }
    bool IsPlaying() const { return (m_Flags & kGraphPlaying) != 0; }
    bool HasFlag(uint8_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(uint8_t flag, bool on) { m_Flags = static_cast<uint8_t>(on ? (m_Flags | flag) : (m_Flags & ~flag)); }
    uint64_t GetFrameCounter() const { return m_FrameCounter; }
    void AdvanceFrameCounter() { ++m_FrameCounter; }
    double GetLastDelta() const { return m_LastDelta; }
    int32_t GetPlayableCount() const { return m_PlayableCount; }
    const std::vector<Playable*>& GetPlayables() const { return m_Playables; }
    const std::vector<PlayableOutput*>& GetOutputs() const { return m_Outputs; }

    // Takes ownership of a playable made with VEXRA_NEW under the "Director" label.
    void AddPlayable(Playable* playable);
    // Takes ownership of an output made with VEXRA_NEW under the "Director" label.
    void AddOutput(PlayableOutput* output);
    void DestroyPlayable(HandleOfPlayable handle);
    void QueueDestroy(HandleOfPlayable handle);
    void FlushDestroyed();
    void ComputeJobSafe();

    void SendEvent(int32_t type, double delta);
    // The immediate evaluation: one frame of Evaluate, the stage callbacks of every stage, flush.
    void Evaluate(double delta);
    // Destroy command: every playable and output freed.
    void DestroyContents();
    // Frees the graph (after DestroyContents).
    static void Release(PlayableGraph* graph);

    PlayableGraph() = default;
    ~PlayableGraph() = default;

private:
    static void DisconnectFromConsumers(Playable* playable);
    void EvaluateOutput(PlayableOutput* output, FrameData data);
    void Traverse(Playable* node, FrameData& data, bool root);
    bool VisitNode(Playable* node, FrameData& data, bool root);
    void DestroyRecursive(Playable* root);

    HandleSlot* m_Slot = nullptr;
    int32_t m_UpdateMode = kUpdateAudioClock;
    uint64_t m_FrameCounter = 0xdeadbeef;
    int32_t m_UpdateStage = 2;
    int32_t m_PlayableCount = 0;
    double m_LastDelta = 0.0;
    std::vector<Playable*> m_Playables;
    std::vector<HandleOfPlayable> m_DestroyQueue;
    std::vector<PlayableOutput*> m_Outputs;
    uint8_t m_Flags = kGraphJobSafe | kGraphTopologyChanged;
    uint64_t m_CurrentWalkMark = 0;
    bool m_DestroyPosted = false;  // Destroy was posted: Play and Stop change nothing
};
