#pragma once
// The settings every skill effect object carries beside its presenter: what the presenters read
// (`HitEffectIndex`, the effect manager's hit effect, -1 none; `CastSound` and `HitSound`, either
// may be null) and what the battle flow and the preview read (the caster's clip name `clipName`,
// the indexed effect played on the caster `effectIndex`, -1 none, and the sound played with it).
// StopEffect (the message a preview sends when it ends the effect early) stops the particles of
// the object and of its children.
//
//     + Game.SkillFxSettings clipName="skill" effectIndex=1 HitEffectIndex=0
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/AudioClasses.h"

namespace Game
{
class SkillFxSettings final : public VexraEngine::MonoBehaviour
{
public:
    int32_t HitEffectIndex = -1;
    VexraEngine::AudioClip* CastSound = nullptr;
    VexraEngine::AudioClip* HitSound = nullptr;
    cv::Str clipName;
    int32_t effectIndex = -1;
    VexraEngine::AudioClip* sound = nullptr;
    void StopEffect();
    CV_CLASS(SkillFxSettings, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(HitEffectIndex, CastSound, HitSound, clipName, effectIndex, sound), CV_METHODS(StopEffect));
};
}  // namespace Game
