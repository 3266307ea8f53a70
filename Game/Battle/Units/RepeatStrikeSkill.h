#pragma once
// The repeat-strike skill and the components its effect carries. Using the skill strikes nothing
// at once: it puts a three-turn effect on its caster whose RepeatStrikeComponent, at each of the
// bearer's turn ends, asks the play controller to use the same skill again from the caster on the
// bearer's partner. A record of the class key kExtrasClassKey adds two children to the component:
// a defence raise of value 1 percent (PercentRateModifier on the defence hook) and a recovery of
// value 2 hit points at each turn end (TurnEndRecoveryComponent).
//
//     auto* skill = cv::New<Game::RepeatStrikeSkill>();
//     skill->Prepare(record, caster);                                  // value 1 and 2 by level
//     skill->Execute(1, 1, cell, caster, target, nullptr, stage, false);   // 0; the effect is on
//
// RepeatStrikeComponent's turn end: QueueSkillAction (caster, [bearer's partner], skill id, slot,
// OnStrikeDone) on the trigger stage, then the bearer's turn end goes on at once; OnStrikeDone
// runs the kept continuation (so the bearer's turn-end chain is continued a second time when the
// strike reports completion) and counts one completed strike. Its children are applied and removed
// with it, in list order. It is a HookedTrigger: its amount, flags and count are saved as JSON
// text with the bearer's key, and Reattach hooks it and its children onto the unit of that key
// (nothing when the battle has none). The stage, caster, slot and children are the rebuilding
// code's, as for every hooked trigger.
//
// TurnEndRecoveryComponent (percent, amount): at each turn end of its bearer, when its once gate
// lets it (TryCount), a recovery record of the amount (a percentage of the maximum HP when percent)
// is applied to the bearer (BattleUnit::ApplyRecoveryRecord), then the chain goes on. Main thread
// only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/Descriptors/HookedTriggers.h"
#include "Game/Battle/SkillRegistry.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class BattleUnit;
class ISkillStage;
class ITriggerStage;
class SkillRecord;

class TurnEndRecoveryComponent final : public HookedTrigger
{
public:
    TurnEndRecoveryComponent() = default;
    TurnEndRecoveryComponent(bool percent, float amount)
    {
        IsPercent = percent;
        Amount = amount;
    }
    void Run(BattleUnit* unit) override;
    cv::Str DisplayText() override;
    CV_CLASS(TurnEndRecoveryComponent, HookedTrigger);
};

class RepeatStrikeComponent final : public HookedTrigger
{
public:
    ITriggerStage* Presenter = nullptr;
    int32_t Slot = 0;
    BattleUnit* Caster = nullptr;
    int32_t CompletedCount = 0;
    cv::List<EffectComponent*>* Children = nullptr;

    RepeatStrikeComponent();
    RepeatStrikeComponent(ITriggerStage* presenter, BattleUnit* caster, int32_t skillId, int32_t slot);
    void AddChild(EffectComponent* child) { Children->Add(child); }
    void Apply(BattleUnit* bearer) override;
    void Remove(BattleUnit* bearer) override;
    void Reattach() override;
    cv::Str DisplayText() override { return cv::EmptyString(); }
    void Run(BattleUnit* bearer) override;
    void OnStrikeDone();
    CV_CLASS(RepeatStrikeComponent, HookedTrigger, CV_NONSERIALIZED(Presenter, Slot, Caster, CompletedCount, Children),
             CV_METHODS(OnStrikeDone));
};

class RepeatStrikeSkill final : public SkillBase
{
public:
    // The class key whose skills carry the defence raise and the turn-end recovery.
    static constexpr char kExtrasClassKey[] = "chara_logic_38";
    static constexpr uint16_t kTurns = 3;
    cv::Str SkillText;
    SkillRecord* Record = nullptr;
    int32_t Value1 = 0;
    int32_t Value2 = 0;

    void Prepare(SkillRecord* record, BattleUnit* caster) override;
    int32_t Execute(int32_t hitCount, int32_t hitIndex, GridCell cell, BattleUnit* attacker, BattleUnit* target,
                    System::Object* ignored, ISkillStage* stage, bool minimal) override;
    BattleUnit* GetCaster() const { return Caster; }
    int32_t GetTargetCount() override { return 1; }
    CV_CLASS(RepeatStrikeSkill, SkillBase, CV_NONSERIALIZED(SkillText, Record, Value1, Value2));
};
}  // namespace Game

namespace cv
{
class Image;
}
namespace Game
{
// The repeat strike's and the damage conversion's classes, and the support variants'.
void RegisterRepeatStrikeAndVariantClasses(cv::Image* image);
}  // namespace Game
