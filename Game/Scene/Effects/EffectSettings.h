#pragma once
// The settings a skill's effect prefab carries for its preview and its battle use: the animation
// clip the caster plays (`clipName`), the effect manager's indexed effect played on the caster
// (`effectIndex`, -1: none) and the sound played with it (none: silent). StopEffect (the message
// a preview sends when it ends the effect early) stops the particles of the object and of its
// children.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/AudioClasses.h"

namespace Game
{
class EffectSettings final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str clipName;
    int32_t effectIndex = -1;
    VexraEngine::AudioClip* sound = nullptr;
    void StopEffect();
    CV_CLASS(EffectSettings, VexraEngine::MonoBehaviour, CV_SERIALIZED(clipName, effectIndex, sound),
             CV_METHODS(StopEffect));
};
}  // namespace Game
