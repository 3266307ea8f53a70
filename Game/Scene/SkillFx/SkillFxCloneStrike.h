#pragma once
// The clone strike presenter: an animated double of a fighter shown on the actor
// (AttachToActor) or on the first target cell, which strikes that cell once (hit 1 of 1) and
// ends EndDelay later. Approach walks the clone to a battle unit (it stops one unit short, at 5
// units a second whatever the distance), plays its strike clips while turning toward the unit,
// then calls back once; Finish calls a pending callback, hides the clone and the presenter.
//
// A first target cell that holds nothing cannot be struck: the effect ends at once (with one
// warning naming the object), so the battle does not wait on it.
//
// The battle units sit above the scene layer: Approach reads them through SkillFxUnitLink, which
// the play stage sets (an unset entry answers a dead unit).
#include <cstdint>

#include "Game/Scene/SkillFx/SkillFxPresenter.h"
#include "Kits/Corvic/Delegate.h"
#include "ScriptingAPI/AnimationClasses.h"

namespace Game
{
struct SkillFxUnitLink
{
    // Whether the unit still acts (its controller state above 0).
    bool (*alive)(System::Object* unit) = nullptr;
    VexraEngine::Transform* (*transform)(System::Object* unit) = nullptr;
    // Where the clone faces while it strikes: the unit itself when it stands free, else its cell.
    Vector3f (*facePoint)(System::Object* unit) = nullptr;

    static const SkillFxUnitLink& Get();
    static void Set(const SkillFxUnitLink& link);
};

class SkillFxCloneStrike final : public SkillFxPresenter
{
public:
    static constexpr float kWalkSpeed = 5.0f;
    static constexpr float kTurnRate = 5.0f;

    float HitDelay = 0.0f;
    float EndDelay = 1.0f;
    VexraEngine::Transform* CastFx = nullptr;
    VexraEngine::Transform* AfterFx = nullptr;
    VexraEngine::Transform* Clone = nullptr;
    bool AttachToActor = false;
    Vector3f CastFxOffset = Vector3f::zero;
    VexraEngine::WaitForSeconds* hitWait = nullptr;
    VexraEngine::WaitForSeconds* endWait = nullptr;
    cv::Delegate<void()>* PendingCallback = nullptr;
    int32_t Level = 0;

    void LevelMessage(int32_t value) { Level = value; }
    // Walks the clone to the first unit of the list, then calls back (at once without a clone, a
    // unit or when the unit no longer acts).
    void Approach(System::Object* ignored, cv::List<System::Object*>* units, cv::Delegate<void()>* callback);
    void Finish();

    CV_CLASS(SkillFxCloneStrike, SkillFxPresenter,
             CV_SERIALIZED(HitDelay, EndDelay, CastFx, AfterFx, Clone, AttachToActor),
             CV_NONSERIALIZED(CastFxOffset, hitWait, endWait, PendingCallback, Level), CV_METHODS(LevelMessage, Finish));

protected:
    void OnAwake() override;
    void OnTargets(cv::List<GridCell>* cells) override;
    void DisposeParts() override;

private:
    cv::Coroutine RunStrike(GridCell cell);
    cv::Coroutine RunApproach(cv::List<System::Object*>* units, cv::Delegate<void()>* callback);
    void TurnToward(Vector3f direction);
    void CallPending();
};
}  // namespace Game
