#pragma once
// The announcing effect skill of the in-scene rules, in least form: a SkillBase made with one
// integer, which it keeps as the skill's first flag (SkillBase::firstFlag, the byte a skill is made
// with); everything else is the base's (its preparation resolves the targets, a hit does nothing
// and shows 0). The scene objects and behaviours work replaces it with the whole skill (what it
// announces and when); the UI support's variant (AnnounceEffectSkillVariant,
// Support/SkillVariants.h) derives from it.
//
//     auto* skill = cv::New<Game::AnnounceEffectSkill>(uint8_t{0});
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/SkillRegistry.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
class AnnounceEffectSkill : public SkillBase
{
public:
    AnnounceEffectSkill() = default;
    explicit AnnounceEffectSkill(uint8_t value) : SkillBase(value, 0) {}
    CV_CLASS(AnnounceEffectSkill, SkillBase);
};
}  // namespace Game
