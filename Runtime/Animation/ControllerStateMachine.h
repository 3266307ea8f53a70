#pragma once
// One evaluation of a controller's state machine over the controller playable's internal tree:
// the current state advanced (its blend trees into the clip playables' weights, times, speed,
// mirror and cycle offset), a scripted jump, the transition search, interruptions, the running
// transition advanced and blended, and a finished transition's clean-up. Per state machine and
// motion set the tree holds one state machine mixer (AnimationPlayables.h) whose port 0 is the
// current state's mixer and port 1 the next state's; each state mixer holds clip playables and a
// pose playable last.
//
// The state messages decided here are the values 25 (enter), 26 (exit), 28 (update) and 128
// (none), left on the result per state and on every weighted clip as its pending message.
#include <cstdint>

class AnimationStateMachineMixerPlayable;

namespace orvane::animation
{
struct GotoStateRequest;
struct StateMachineConstant;
struct StateMachineMemory;
struct StateMachineResult;
struct StateMachineScratch;
struct ValueArray;
struct ValueArrayConstant;
}  // namespace orvane::animation

constexpr uint32_t kStateMessageEnterValue = 25;
constexpr uint32_t kStateMessageExitValue = 26;
constexpr uint32_t kStateMessageUpdateValue = 28;
constexpr uint32_t kStateMessageNone = 128;

struct StateMachineFrameInput
{
    float deltaTime = 0.0f;
    const int32_t* clipInstanceIDs = nullptr;  // by clip id, resolved when bound; 0 or dead plays nothing
    const float* clipLengths = nullptr;     // seconds, by clip id
    uint32_t clipCount = 0;
    float speed = 1.0f;
    const orvane::animation::ValueArrayConstant* parameters = nullptr;
    orvane::animation::ValueArray* values = nullptr;
    const float* motionSetWeights = nullptr;  // per motion set (null: motion set 0 alone, weight 1)
    // The layer's scripted request (live while the memory's m_ActiveGotoState is set); may be null.
    const orvane::animation::GotoStateRequest* gotoState = nullptr;
    uint32_t phase = 0;  // 0 before the first evaluated frame, 1 during it, 2 afterwards
    bool hasMessageContext = true;
    int32_t layerIndex = 0;
    AnimationStateMachineMixerPlayable* const* mixers = nullptr;  // per motion set; entries may be null
    uint32_t mixerCount = 0;
    // Told of a selector state passed on the way to a state (32 entry, 64 exit, its full path, the
    // layer); null: not told.
    void (*onStateMachineMessage)(void* user, uint32_t message, uint32_t fullPathID, int32_t layerIndex) = nullptr;
    void* user = nullptr;
};

// After the tree is built (delta time 0): the current state's clips bound and advanced, the auto
// weights from what it plays. Nothing for a machine without states.
void InitialStateEvaluation(const orvane::animation::StateMachineConstant& stateMachine, const StateMachineFrameInput& input,
                            orvane::animation::StateMachineResult& result, orvane::animation::StateMachineMemory& memory,
                            orvane::animation::StateMachineScratch& scratch);
// Points the current or next state mixers' clip playables at the state's clips (the rest lose
// theirs); the current state's are left alone while interrupted.
void BindStateMachineClips(const orvane::animation::StateMachineConstant& stateMachine, const StateMachineFrameInput& input,
                           orvane::animation::StateMachineResult& result, const orvane::animation::StateMachineMemory& memory,
                           bool current);
// One evaluation. The caller clears m_ResetPlayableGraph afterwards.
void UpdateStateMachine(const orvane::animation::StateMachineConstant& stateMachine, const StateMachineFrameInput& input,
                        orvane::animation::StateMachineResult& result, orvane::animation::StateMachineMemory& memory,
                        orvane::animation::StateMachineScratch& scratch);
