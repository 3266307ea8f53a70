#pragma once
// Two types scene objects and animator states carry without effect: MarkerBehaviour, a behaviour
// with no fields whose messages do nothing (objects are found by it), and EmptyStateBehaviour, a
// state script whose state-enter message does nothing.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/AnimationClasses.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class MarkerBehaviour final : public VexraEngine::MonoBehaviour
{
public:
    CV_CLASS(MarkerBehaviour, VexraEngine::MonoBehaviour);
};

class EmptyStateBehaviour final : public VexraEngine::StateMachineBehaviour
{
public:
    void OnStateEnter(VexraEngine::Animator*, VexraEngine::AnimatorStateInfo, int32_t) {}

    CV_CLASS(EmptyStateBehaviour, VexraEngine::StateMachineBehaviour, CV_METHODS(OnStateEnter));
};
}  // namespace Game
