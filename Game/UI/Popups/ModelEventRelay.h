#pragma once
// The relay on a presented model's body: the model's clips call `OnModelEvent` with their event's
// value (the clip event's int parameter: 0 and 1 in the figures' clips), which it forwards to the
// one listener the presenter sets (`callback`; none: nothing happens). The cut-in and the unit
// reveal each set their own handler on the model they made.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Delegate.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class ModelEventRelay final : public VexraEngine::MonoBehaviour
{
public:
    cv::Delegate<void(int32_t)>* callback = nullptr;
    void OnModelEvent(int32_t value)
    {
        if (callback != nullptr)
            callback->Invoke(value);
    }
    CV_CLASS(ModelEventRelay, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(callback), CV_METHODS(OnModelEvent));
};
}  // namespace Game
