#pragma once
// The two camera image effects as the scene manager drives them, in their least form until the
// game's image effects are built: behaviours with a strength that the effect reads every frame
// while enabled. ScreenEffect sits on the main camera and on the UI event camera's object,
// CameraEffect on the main camera. The manager only enables, disables and writes the strength;
// the drawing (OnRenderImage) comes with the effects. Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class ScreenEffect final : public VexraEngine::MonoBehaviour
{
public:
    float strength = 0.0f;
    CV_CLASS(ScreenEffect, VexraEngine::MonoBehaviour, CV_SERIALIZED(strength));
};

class CameraEffect final : public VexraEngine::MonoBehaviour
{
public:
    float strength = 0.0f;
    CV_CLASS(CameraEffect, VexraEngine::MonoBehaviour, CV_SERIALIZED(strength));
};
}  // namespace Game
