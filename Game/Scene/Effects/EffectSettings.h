#pragma once
// The settings a skill's effect prefab carries for its preview and its battle use: the animation
// clip the caster plays (`clipName`), the effect manager's indexed effect played on the caster
// (`effectIndex`, -1: none) and the sound played with it (none: silent). Scene data only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
class EffectSettings final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str clipName;
    int32_t effectIndex = -1;
    VexraEngine::AudioClip* sound = nullptr;
    CV_CLASS(EffectSettings, VexraEngine::MonoBehaviour, CV_SERIALIZED(clipName, effectIndex, sound));
};
}  // namespace Game
