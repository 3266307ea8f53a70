#pragma once
// The presenters that change the acting unit's own model, both finding the part as the child
// named kAttachPointName under the actor's model (the actor's first child). The change stays
// when the effect ends; Restore undoes it.
//
// SkillFxAttachProp puts Prop in place of that part (or of the actor's effect point with
// UseEffectPoint), hands the prop's legacy animation to the unit (its clip speeds set first) and
// hits once (hit 1 of 1 with the settings' effect and sound). ShowThen shows the presenter and
// calls back, unless the prop is gone. Disposal shows the replaced part again before it destroys
// the prop.
//
// SkillFxTextureSwap puts SwapTexture on the part's material, keeping the old one in
// SavedTexture, and hits 0.5 s later with hit effect 3 and no sound (hit 0 of 1); it ends after
// another 0.5 s.
//
// No part found (and none from an earlier use): the effect ends at once without a sound.
#include <cstdint>

#include "Game/Scene/SkillFx/SkillFxPresenter.h"
#include "Kits/Corvic/Delegate.h"
#include "ScriptingAPI/AnimationClasses.h"
#include "ScriptingAPI/RenderingClasses.h"

namespace Game
{
class SkillFxAttachProp final : public SkillFxPresenter
{
public:
    static constexpr char kAttachPointName[] = "AttachPoint";

    float AttachDelay = 0.0f;
    float EndDelay = 1.0f;
    VexraEngine::Transform* StartFx = nullptr;
    VexraEngine::Transform* ShowFx = nullptr;
    VexraEngine::Transform* Prop = nullptr;
    bool UseEffectPoint = false;
    VexraEngine::WaitForSeconds* attachWait = nullptr;
    VexraEngine::WaitForSeconds* endWait = nullptr;
    VexraEngine::Transform* ReplacedPart = nullptr;
    VexraEngine::Animation* PropAnimation = nullptr;
    System::Object* ActorUnit = nullptr;
    int32_t Level = 0;

    void LevelMessage(int32_t value) { Level = value; }
    // The second targets operation, the same as the message.
    void Attach(System::Object* cells) { OnTargets(CellsOf(cells)); }
    void ShowThen(System::Object* a, System::Object* b, cv::Delegate<void()>* callback);
    void Restore();

    CV_CLASS(SkillFxAttachProp, SkillFxPresenter,
             CV_SERIALIZED(AttachDelay, EndDelay, StartFx, ShowFx, Prop, UseEffectPoint),
             CV_NONSERIALIZED(attachWait, endWait, ReplacedPart, PropAnimation, ActorUnit, Level),
             CV_METHODS(LevelMessage, Attach, Restore));

protected:
    void OnAwake() override;
    void OnTargets(cv::List<GridCell>* cells) override;
    void DisposeParts() override;

private:
    cv::Coroutine RunAttach(GridCell cell);
};

class SkillFxTextureSwap final : public SkillFxPresenter
{
public:
    static constexpr int32_t kHitEffect = 3;
    static constexpr float kStepWait = 0.5f;

    float AttachDelay = 0.0f;
    float EndDelay = 1.0f;
    VexraEngine::Transform* StartFx = nullptr;
    VexraEngine::Texture* SwapTexture = nullptr;
    VexraEngine::Texture* SavedTexture = nullptr;
    VexraEngine::Transform* ReplacedPart = nullptr;
    System::Object* ActorUnit = nullptr;
    int32_t Level = 0;

    void LevelMessage(int32_t value) { Level = value; }
    void Swap(System::Object* cells) { OnTargets(CellsOf(cells)); }
    void Restore();

    CV_CLASS(SkillFxTextureSwap, SkillFxPresenter, CV_SERIALIZED(AttachDelay, EndDelay, StartFx, SwapTexture),
             CV_NONSERIALIZED(SavedTexture, ReplacedPart, ActorUnit, Level), CV_METHODS(LevelMessage, Swap, Restore));

protected:
    void OnTargets(cv::List<GridCell>* cells) override;
    void DisposeParts() override;

private:
    cv::Coroutine RunSwap(GridCell cell);
};

// The part named SkillFxAttachProp::kAttachPointName under the actor's model, or null.
VexraEngine::Transform* FindAttachPoint(VexraEngine::Transform* actor);
}  // namespace Game
