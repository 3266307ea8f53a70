#pragma once
// The effect components that join their bearer's turn-end chain (the kind-4 handlers,
// BattleUnit::AddTurnEndHandler) and do extra battle work there before the chain goes on: each
// hooks its handler at Apply, keeping the bearer's continuation (Resume), and takes it out at
// Remove (dropping the continuation). They are SavedDescriptors (amount, flags and count saved;
// the bearer's key recorded at Apply, so a restored trigger of any kind hooks onto its unit
// again); the stage and source unit are not saved: the code that rebuilds a battle makes each
// trigger with them and then loads its state. None of the handlers passes the once gate.
//
//     auto* trigger = cv::New<Game::HookedActionTrigger>(stage, source, 2, 15.0f);
//     effect->Attach(bearer, trigger);
//
// HookedActionTrigger (unit): ResolveAction (source, unit, 7, side, 0, Amount) when the unit is
// active, nothing for one that is not; then Resume either way, so the bearer's turn end goes on.
// HookedEffectTrigger (unit): applies TriggerParams (Amount, unit, the target flag, code 0) to the
// unit (BattleUnit::ApplyEffect), then Resume when it has one.
// HookedSweepTrigger: the source unit's sweep is area pattern 3 around its cell; for each cell in
// order the opponent of the source standing there (none: skipped); an opponent that is not active
// stops the handler at once (nothing queued, the chain resumed; so does a trigger without its
// stage or source). Then QueueSkillAction (source, the
// opponents, SkillId, side, completion); the completion resolves ResolveAction (source, target, 2,
// side, 0, Amount) for each target in order, resumes the chain and counts one resolution.
// BarrierGrantDescriptor (unit): queues a skill use of its source on the unit, then puts its inner
// barrier (of its action number, refilled to the granted amount) into the unit's barriers again;
// the use's completion shows the skill's text effect and resumes the chain (nothing without a
// continuation).
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/Descriptors/TriggerStage.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class BattleUnit;

class HookedTrigger : public SavedDescriptor
{
public:
    using UnitHandler = cv::Delegate<void(BattleUnit*)>;
    // The bearer's continuation while hooked.
    UnitHandler* Resume = nullptr;
    void Hook(BattleUnit* bearer, bool on) override;
    // The turn-end handler.
    virtual void Run(BattleUnit*) {}
    void Continue(BattleUnit* unit);
    CV_CLASS(HookedTrigger, SavedDescriptor, CV_NONSERIALIZED(Resume));

private:
    void OnTurnEnd(BattleUnit* unit) { Run(unit); }
};

class HookedActionTrigger final : public HookedTrigger
{
public:
    ITriggerStage* Stage = nullptr;
    BattleUnit* Source = nullptr;
    int32_t Side = 0;
    HookedActionTrigger() = default;
    HookedActionTrigger(ITriggerStage* stage, BattleUnit* source, int32_t side, float amount = 0.0f)
        : Stage(stage), Source(source), Side(side)
    {
        Amount = amount;
    }
    void Run(BattleUnit* unit) override;
    cv::Str DisplayText() override;
    CV_CLASS(HookedActionTrigger, HookedTrigger, CV_NONSERIALIZED(Stage, Source, Side));
};

class HookedEffectTrigger final : public HookedTrigger
{
public:
    // Handed on to the applied record.
    bool TargetFlag = false;
    HookedEffectTrigger() = default;
    HookedEffectTrigger(int32_t amount, bool targetFlag) : TargetFlag(targetFlag) { Amount = float(amount); }
    void Run(BattleUnit* unit) override;
    CV_CLASS(HookedEffectTrigger, HookedTrigger, CV_NONSERIALIZED(TargetFlag));
};

class HookedSweepTrigger final : public HookedTrigger
{
public:
    static constexpr int32_t kSweepPattern = 3;
    ITriggerStage* Stage = nullptr;
    BattleUnit* Source = nullptr;
    int32_t Side = 0;
    // How many sweeps have been resolved.
    int32_t Resolutions = 0;
    HookedSweepTrigger() = default;
    HookedSweepTrigger(ITriggerStage* stage, BattleUnit* source, int32_t skillId, int32_t side, int32_t amount)
        : Stage(stage), Source(source), Side(side)
    {
        SkillId = skillId;
        Amount = float(amount);
    }
    void Run(BattleUnit* unit) override;
    CV_CLASS(HookedSweepTrigger, HookedTrigger, CV_NONSERIALIZED(Stage, Source, Side, Resolutions));
};

class BarrierGrantDescriptor final : public HookedTrigger
{
public:
    ITriggerStage* Stage = nullptr;
    BattleUnit* Source = nullptr;
    int32_t Side = 0;
    Barrier* Inner = nullptr;
    // The labels its text effect shows: the inner barrier's.
    cv::List<cv::Str>* Labels = nullptr;
    BarrierGrantDescriptor();
    // The barrier and this descriptor take the action number as their id.
    BarrierGrantDescriptor(int32_t amount, ITriggerStage* stage, BattleUnit* source, int32_t side, int32_t actionNumber);
    void Run(BattleUnit* unit) override;
    cv::Str DisplayText() override;
    CV_CLASS(BarrierGrantDescriptor, HookedTrigger, CV_NONSERIALIZED(Stage, Source, Side, Inner, Labels));
};
}  // namespace Game
