#pragma once
// The engine's real time, untouched by the time scale: what the interface's animations, tweens and
// floating texts run on, so that they go on while the game is paused (time scale 0). Static only.
#include "Game/Common/GameNamespace.h"

#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{
class UnscaledClock final : public VexraEngine::MonoBehaviour
{
public:
    // Seconds since start-up, unscaled.
    static float get_Time() { return VexraEngine::Time::get_unscaledTime(); }
    // The last frame's real duration.
    static float get_DeltaTime() { return VexraEngine::Time::get_unscaledDeltaTime(); }
    CV_CLASS(UnscaledClock, VexraEngine::MonoBehaviour, CV_METHODS(get_Time, get_DeltaTime));
};
}  // namespace Game
