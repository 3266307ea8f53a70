#pragma once
// A scene behaviour for the scripted run of the scene's effects on a test screen: every `every`
// frames (after the frame's updates) it logs one line of what the effects have done so far, e.g.
//
//     SceneEffectsRun: frame 10 facing euler=(0.000, 180.000, 0.000) scale=(1.000, 1.000, 1.000)
//     sheet offset=(0.500, 0.500) flicker=0.800 spot=(-0.667, 1.300, -0.600)
//     stirred first=(...) mean=(...) carried first=(...) mean=(...) spawned 0@(...) 2@(...)
//
// (one line in the log): the facing sprite's world rotation and local scale, the sheet's main
// texture offset, the flickering light's intensity, the spotlight's world position, the first
// and the mean position of the live particles of the stirred and the carried systems, and the
// name and world position of each active child of the spawner ("nothing" before the first). A
// missing reference is logged as "none". Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/CameraClasses.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/ParticleSystemClasses.h"
#include "ScriptingAPI/RendererClasses.h"

namespace Game
{
class SceneEffectsRun final : public VexraEngine::MonoBehaviour
{
public:
    int32_t every = 10;
    VexraEngine::Transform* facing = nullptr;
    VexraEngine::Renderer* sheet = nullptr;
    VexraEngine::Light* flicker = nullptr;
    VexraEngine::Transform* spotlight = nullptr;
    VexraEngine::ParticleSystem* stirred = nullptr;
    VexraEngine::ParticleSystem* carried = nullptr;
    VexraEngine::Transform* spawner = nullptr;

    void LateUpdate();

    CV_CLASS(SceneEffectsRun, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(every, facing, sheet, flicker, spotlight, stirred, carried, spawner), CV_METHODS(LateUpdate));
};
}  // namespace Game
