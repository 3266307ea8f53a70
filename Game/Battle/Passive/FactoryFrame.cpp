/*
 * Starts and ends an effect's build: the constructor makes the effect and links the capture to it,
 * and Finish attaches the triggers added in between.
 */
#include "Game/Battle/Passive/FactoryFrame.h"

namespace Game::Passive
{
EffectBuild::EffectBuild(SkillRecord* record, ISkillPresenter* presenter, BattleUnit* holder, int32_t level,
                         int32_t priority, int32_t factory, FactoryCapture* captureObject)
    : capture(captureObject)
{
    if (holder != nullptr)
        effect = SkillEffect::Create(record, presenter, holder, level, priority);
    else
    {
        effect = cv::New<SkillEffect>(record, presenter);
        // Create is handed the priority, but this constructor is not.
        effect->Priority = priority;
    }
    effect->factory = factory;
    // The capture is made before the effect, so its back reference can only be filled here.
    if (capture != nullptr)
        capture->Effect = effect;
}

SkillEffect* EffectBuild::Finish()
{
    if (effect->Holder != nullptr)
        effect->AttachTriggers(nullptr);
    return effect;
}
}  // namespace Game::Passive
