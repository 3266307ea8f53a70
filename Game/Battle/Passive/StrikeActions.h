#pragma once
// The passive skill actions that strike through the play controller or change who acts next. The
// factories build them with the play controller as their presenter (IPassiveStage, SkillStage.h).
// To report is as for the status actions, always with amount 0.
//
//     action                 Apply (target)
//     StrikeAction           report; ResolveAction (Source, target, kind 2, Slot, 0)
//     SkillStrikeAction      the attack record of kind 6 and the target's defense record, then
//                            ResolveAction (AttackKind, Slot, FixedAmount raised to 1 and kept)
//     Kind7StrikeAction      the same with kind 7 for both
//     EvadableStrikeAction   when the status chance of the kind-1 attack on the target passes, the
//                            target's evade event (entry 14) with the attacker and nothing more;
//                            else ResolveAction (kind 1, slot 0, 0)
//     OpponentsAction        the opponents on the cells of the source's area (never its Partner)
//                            handed to StartOpponentSweep; the target is not used
//     FlashAction            report; the target's entry queued Count times after the current
//     NoticeAction           report; the source's entry queued once more (kind 3)
//     ParticleAction         report (to the target given, null too); the target, else the source's
//                            Partner, else stop; QueueSecondTarget
//     ParticleLinkAction     Inner's Targets = TargetList, then QueuePendingAction (Inner)
//     SceneCallAction        report; QueueFollowUp (Source, target, Count)
//
// SkillStrikeAction's AttackKind comes from the source's skill at the slot: its kind text
// compared with the three strike kind texts (MasterTexts) gives 6, 5 or 7; none, or no skill,
// leaves 0; a skill without a kind text is a NullReferenceException. A null target where it is
// used, a null Presenter or Inner raises NullReferenceException. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/Passive/SkillActions.h"
#include "Game/Battle/SkillStage.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
class BattleUnit;
class SkillRecord;
}  // namespace Game

namespace Game::Passive
{
class StrikeAction final : public SkillAction
{
public:
    int32_t Slot = 0;
    IPassiveStage* Presenter = nullptr;
    StrikeAction() = default;
    StrikeAction(BattleUnit* source, IPassiveStage* presenter, int32_t slot)
        : SkillAction(source), Slot(slot), Presenter(presenter)
    {
    }
    void Apply(BattleUnit* target) override;
    CV_CLASS(StrikeAction, SkillAction, CV_NONSERIALIZED(Slot, Presenter));
};

class SkillStrikeAction final : public SkillAction
{
public:
    int32_t Slot = 0;
    IPassiveStage* Presenter = nullptr;
    int32_t FixedAmount = 0;
    int32_t AttackKind = 0;
    SkillStrikeAction() = default;
    // AttackKind from the source's skill at the slot.
    SkillStrikeAction(BattleUnit* source, IPassiveStage* presenter, int32_t slot);
    // AttackKind stays 0.
    SkillStrikeAction(BattleUnit* source, IPassiveStage* presenter, int32_t slot, int32_t fixedAmount)
        : SkillAction(source), Slot(slot), Presenter(presenter), FixedAmount(fixedAmount)
    {
    }
    void Apply(BattleUnit* target) override;
    // 6, 5 or 7 for the skill's kind text; 0 for none of them and for no skill.
    static int32_t AttackKindOf(SkillRecord* skill);
    CV_CLASS(SkillStrikeAction, SkillAction, CV_NONSERIALIZED(Slot, Presenter, FixedAmount, AttackKind));
};

class Kind7StrikeAction final : public SkillAction
{
public:
    int32_t Slot = 0;
    IPassiveStage* Presenter = nullptr;
    int32_t FixedAmount = 0;
    Kind7StrikeAction() = default;
    Kind7StrikeAction(BattleUnit* source, IPassiveStage* presenter, int32_t slot, int32_t fixedAmount = 0)
        : SkillAction(source), Slot(slot), Presenter(presenter), FixedAmount(fixedAmount)
    {
    }
    void Apply(BattleUnit* target) override;
    CV_CLASS(Kind7StrikeAction, SkillAction, CV_NONSERIALIZED(Slot, Presenter, FixedAmount));
};

class EvadableStrikeAction final : public SkillAction
{
public:
    IPassiveStage* Presenter = nullptr;
    EvadableStrikeAction() = default;
    EvadableStrikeAction(BattleUnit* source, IPassiveStage* presenter) : SkillAction(source), Presenter(presenter) {}
    void Apply(BattleUnit* target) override;
    CV_CLASS(EvadableStrikeAction, SkillAction, CV_NONSERIALIZED(Presenter));
};

class OpponentsAction final : public SkillAction
{
public:
    IPassiveStage* Presenter = nullptr;
    OpponentsAction() = default;
    OpponentsAction(BattleUnit* source, IPassiveStage* presenter) : SkillAction(source), Presenter(presenter) {}
    void Apply(BattleUnit* target) override;
    CV_CLASS(OpponentsAction, SkillAction, CV_NONSERIALIZED(Presenter));
};

class FlashAction final : public SkillAction
{
public:
    int32_t Count = 1;
    FlashAction() = default;
    explicit FlashAction(BattleUnit* source, int32_t count = 1) : SkillAction(source), Count(count) {}
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(FlashAction, SkillAction, CV_NONSERIALIZED(Count));
};

class NoticeAction final : public SkillAction
{
public:
    IPassiveStage* Presenter = nullptr;
    // The record's class key (not read).
    cv::Str ClassKey;
    NoticeAction() = default;
    NoticeAction(BattleUnit* source, IPassiveStage* presenter, SkillRecord* record);
    void Apply(BattleUnit* target) override;
    CV_CLASS(NoticeAction, SkillAction, CV_NONSERIALIZED(Presenter, ClassKey));
};

class ParticleAction final : public SkillAction
{
public:
    IPassiveStage* Presenter = nullptr;
    ParticleAction() = default;
    ParticleAction(BattleUnit* source, IPassiveStage* presenter) : SkillAction(source), Presenter(presenter) {}
    void Apply(BattleUnit* target) override;
    CV_CLASS(ParticleAction, SkillAction, CV_NONSERIALIZED(Presenter));
};

class ParticleLinkAction final : public SkillAction
{
public:
    IPassiveStage* Presenter = nullptr;
    SkillAction* Inner = nullptr;
    // Set by the factory.
    cv::List<BattleUnit*>* TargetList = nullptr;
    ParticleLinkAction() = default;
    ParticleLinkAction(BattleUnit* source, IPassiveStage* presenter, SkillAction* inner)
        : SkillAction(source), Presenter(presenter), Inner(inner)
    {
    }
    void Apply(BattleUnit* target) override;
    CV_CLASS(ParticleLinkAction, SkillAction, CV_NONSERIALIZED(Presenter, Inner, TargetList));
};

class SceneCallAction final : public SkillAction
{
public:
    IPassiveStage* Presenter = nullptr;
    // The record's class key (not read).
    cv::Str ClassKey;
    // Set by the factory.
    int32_t Count = 0;
    SceneCallAction() = default;
    SceneCallAction(BattleUnit* source, IPassiveStage* presenter, SkillRecord* record);
    void Apply(BattleUnit* target) override;
    CV_CLASS(SceneCallAction, SkillAction, CV_NONSERIALIZED(Presenter, ClassKey, Count));
};
}  // namespace Game::Passive
