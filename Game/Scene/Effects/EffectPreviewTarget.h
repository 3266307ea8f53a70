#pragma once
// The end points the effect manager calls in preview mode instead of the active stage's: a screen
// that previews a skill outside a battle (the unit detail screen's model view) implements them and
// hands itself to EffectManager::SetPreviewTarget.
//
//     GetValue   the hit effect's transform (where hits land)
//     GetValue2  the weapon object attached to the previewed model (may be null)
//     GetValue3  the previewed model (the stage model of a battle)
//     Refresh    the model animator's current state hash (0 without one)
//     Refresh2   plays the model's return animation (the stage animation restart)
//     Refresh3   a hit (effects 0 and 3: the stage's kick)
//     Refresh4   the effect's end (the action done)
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class IEffectPreviewTarget : public System::Interface
{
public:
    virtual VexraEngine::Transform* GetValue() = 0;
    virtual System::Object* GetValue2() = 0;
    virtual VexraEngine::Transform* GetValue3() = 0;
    virtual int32_t Refresh() = 0;
    virtual void Refresh2() = 0;
    virtual void Refresh3() = 0;
    virtual void Refresh4() = 0;
    CV_INTERFACE(IEffectPreviewTarget, CV_METHODS(GetValue, GetValue2, GetValue3, Refresh, Refresh2, Refresh3, Refresh4));

protected:
    ~IEffectPreviewTarget() = default;
};
}  // namespace Game
