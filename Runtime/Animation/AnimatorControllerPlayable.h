#pragma once
// The controller playable: one runtime animator controller inside a playable graph. It owns the
// controller's run-time records (input, memory, workspace) and an internal tree that mirrors the
// controller's layers: a layer mixer on input 0, per layer a state machine mixer (layout 2: the
// current-state mixer at weight 1, the next-state mixer and a pose playable at 0), and in every
// state mixer as many clip playables as the largest clip count of any state of the machine in
// one motion set, then a pose playable, all at weight 0. The director does not traverse its
// inputs: the tree is advanced by the state machine step.
//
// Not built yet: the state machine step itself (start, advance, frame update), parameters,
// queries, GotoState, behaviours and evaluation; IsInitialized tells whether records exist.
#include <vector>

#include "Runtime/Animation/AnimationPlayables.h"

class RuntimeAnimatorController;

namespace orvane::animation
{
struct ControllerConstant;
struct ControllerInput;
struct ControllerMemory;
struct ControllerWorkspace;
}  // namespace orvane::animation

class AnimatorControllerPlayable : public AnimationPlayable
{
public:
    static AnimatorControllerPlayable* Create(PlayableGraph* graph);
    AnimatorControllerPlayable();
    ~AnimatorControllerPlayable() override;

    // No effect when unchanged; otherwise binds the records and builds the tree. A controller
    // without a constant logs "The Animator Controller (%s) you have used is not valid.
    // Animations will not play" and leaves the playable uninitialized.
    void SetController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetController() const;
    bool IsInitialized() const { return m_Memory != nullptr; }
    bool SupportsJobPrepare() const override { return m_JobSafe; }

    const orvane::animation::ControllerConstant* GetControllerConstant() const { return m_Constant; }
    orvane::animation::ControllerMemory* GetControllerMemory() const { return m_Memory; }
    AnimationLayerMixerPlayable* GetLayerMixer() const { return m_LayerMixer; }
    // Null outside the controller's state machines and motion sets.
    AnimationStateMachineMixerPlayable* GetStateMachineMixer(uint32_t stateMachine, uint32_t motionSet) const;
    // Layer 0 weighs 1; another layer its weight times its motion set's automatic weight (its
    // layer record keeps the weight alone); additive layers are marked.
    void ApplyLayerWeights();

    void OnDestroy() override;

private:
    void BindController();
    void BuildGraph();
    void DestroyGraph();
    void ReleaseControllerData();

    int32_t m_Controller = 0;
    const orvane::animation::ControllerConstant* m_Constant = nullptr;
    orvane::animation::ControllerInput* m_Input = nullptr;
    orvane::animation::ControllerMemory* m_Memory = nullptr;
    orvane::animation::ControllerWorkspace* m_Workspace = nullptr;
    AnimationLayerMixerPlayable* m_LayerMixer = nullptr;
    std::vector<std::vector<AnimationStateMachineMixerPlayable*>> m_Mixers;
    bool m_JobSafe = true;
};

// The largest number of clip leaves any state of the machine plays in one motion set.
uint32_t LargestStateClipCount(const orvane::animation::StateMachineConstant& stateMachine);
