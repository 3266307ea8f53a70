// What the play controller reads of a unit on the field: its override controller and its
// reachable-cell records.
#include "Game/Battle/BattleUnit.h"

#include <cstdlib>

#include "Game/Battle/Passive/StatusActions.h"
#include "Game/Battle/TargetEntry.h"

namespace Game
{
VexraEngine::AnimatorOverrideController* BattleUnit::GetOverrideController()
{
    VexraEngine::Transform* body = GetModel();
    if (body == nullptr)
        return nullptr;
    VexraEngine::Animator* animator = body->GetComponent<VexraEngine::Animator>();
    if (animator == nullptr)
        return nullptr;
    return cv::As<VexraEngine::AnimatorOverrideController>(animator->get_runtimeAnimatorController());
}

BattleUnit* TargetEntry::FirstUnit() const
{
    return units != nullptr && units->get_Count() > 0 ? cv::As<BattleUnit>((*units)[0]) : nullptr;
}

void TargetEntry::Consume()
{
    if (kind != kConsumed && attached != nullptr)
    {
        auto* unit = cv::As<BattleUnit>(owner);
        if (unit != nullptr && (kind == kNear || kind == 29))
            unit->FirstCommand = true;
        if (auto* action = cv::As<Passive::SkillAction>(attached))
            action->Apply(unit);
    }
    kind = kConsumed;
}

void TargetEntry::Mark(int32_t mode, System::Object* object, bool force)
{
    if (kind == kSwap)
        return;
    if (kind == kStrike && (mode < 10 || mode > 30))
    {
        if (units->get_Count() == 0)
        {
            if (!force)
                return;
        }
        else
        {
            BattleUnit* first = FirstUnit();
            if (first == nullptr || first->IsActiveUnit())
                return;
            units->Clear();
        }
    }
    kind = mode;
    if (mode == 8 || mode == 9 || (mode >= 11 && mode <= 30))
        attached = object;
    else if (mode == kNear)
        // A move cell restores its owner's hit points when it is used (a flat amount, the owner's
        // own bonus entry); with no such bonus the entry keeps what it holds.
        if (auto* unit = cv::As<BattleUnit>(owner); unit != nullptr)
            if (const float amount = unit->GetMoveRecoveryBonus(); amount > 0)
                attached = cv::New<EffectRecordAction>(unit, false, amount);
}

void TargetEntry::Engage(BattleUnit* unit)
{
    if (kind == kSwap)
        return;
    kind = kStrike;
    for (int32_t i = units->get_Count() - 1; i >= 0; --i)
    {
        auto* standing = cv::As<BattleUnit>((*units)[i]);
        if (standing == nullptr || !standing->IsActiveUnit())
            units->RemoveAt(i);
    }
    units->Add(unit);
    attached = nullptr;
}

bool TargetEntry::Refresh()
{
    if (kind != kStrike)
        return true;
    for (int32_t i = units->get_Count() - 1; i >= 0; --i)
    {
        auto* standing = cv::As<BattleUnit>((*units)[i]);
        if (standing == nullptr || !standing->IsActiveUnit())
            units->RemoveAt(i);
    }
    if (units->get_Count() > 0)
        return true;
    auto* unit = cv::As<BattleUnit>(owner);
    const GridCell from = unit != nullptr ? unit->GetCell() : cell;
    const int32_t apart = std::abs(cell.x - from.x) + std::abs(cell.y - from.y);
    Mark(apart < 2 ? kNear : kReachable, nullptr, true);
    units->Clear();
    return false;
}

TargetEntry* BattleUnit::FindTargetEntry(GridCell at)
{
    if (Actions == nullptr)
        return nullptr;
    for (int32_t i = 0; i < Actions->get_Count(); ++i)
        if (TargetEntry* entry = (*Actions)[i]; entry != nullptr && entry->cell == at)
            return entry;
    return nullptr;
}
}  // namespace Game
