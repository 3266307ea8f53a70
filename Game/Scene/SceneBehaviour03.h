#pragma once
// The animation-event relay: added beside a previewed model's animator, it forwards the skill
// animation's event ("SetActiveState", called by name from the clip) to the screen that listens
// (`onEvent`; none: nothing happens). Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Delegate.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class SceneBehaviour03 final : public VexraEngine::MonoBehaviour
{
public:
    cv::Delegate<void()>* onEvent = nullptr;
    void SetActiveState()
    {
        if (onEvent != nullptr)
            onEvent->Invoke();
    }
    CV_CLASS(SceneBehaviour03, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(onEvent), CV_METHODS(SetActiveState));
};
}  // namespace Game
