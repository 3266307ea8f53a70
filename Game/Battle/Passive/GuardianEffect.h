#pragma once
// The guardian skill: an option status that builds itself. At the end of each of its holder's
// turns (the turn-close event with its flag set) its gate passes with the record's first value in
// percent; it then marks one random strike entry (kind 6) of the holder. When the holder uses that
// entry, the skill is presented on the holder and, once the presentation is done, the holder gets
// a penetration modifier of the second value of the skill in its slot `SlotValue` (merged into the
// holder's unit effect of the record's id when it has one: a second grant only renews its turns).
//
//     auto* guard = cv::New<Game::GuardianEffect>(holder, record, level, slot, presenter, false);
//     // holder->AttachedSkillEffect == guard, guard->OptionMode == 4, its turn trigger attached
//
// The gate's chance is the record's value at the level, while the modifier's amount is the slot
// skill's (RefreshValues reads it, then the record's values replace the effect's own). A null
// record, holder or presenter, or a holder without a controller, raises NullReferenceException in
// the constructor. Disposal is the skill effect's. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/Passive/SkillEffect.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class BattleUnit;
class SkillRecord;
class CellAction;
namespace Passive
{
class PenetrationAction;
}

class GuardianEffect final : public PassiveSkillEffect
{
public:
    ISkillPresenter* Presenter = nullptr;
    int32_t RecordId = 0;
    // The priority given; also the holder's skill slot whose values the modifier takes.
    int32_t SlotValue = 0;
    Passive::PenetrationAction* Penetration = nullptr;
    BattleUnit* GuardHolder = nullptr;

    GuardianEffect() = default;
    GuardianEffect(BattleUnit* holder, SkillRecord* record, int32_t level, int32_t priority, ISkillPresenter* presenter,
                   bool presentable);

    // Value1 and Value2 of the holder's skill in slot SlotValue at Level; the modifier's amount.
    void RefreshValues() override;
    // The holder's entries to mark: one random strike entry.
    cv::List<CellAction*>* PickEntries();
    // The marked entry was used: the skill plays on the holder, then ApplyGuard.
    void PlayGuard(TriggerKind kind, BattleUnit* unit, System::Object* entry);
    void ApplyGuard();

    CV_CLASS(GuardianEffect, PassiveSkillEffect,
             CV_NONSERIALIZED(Presenter, RecordId, SlotValue, Penetration, GuardHolder));

private:
    Passive::PenetrationAction* MakePenetration(int32_t amount);
};
}  // namespace Game
