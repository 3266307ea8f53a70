#pragma once
// A battle unit's motion for one skill slot, as the play controller's slot action asks it: the
// motion plays towards its targets and calls its callback when it reaches them. A unit keeps its
// motion objects by slot (BattleUnit::slotMotions; a missing entry, or one that is no motion: no
// motion at that slot).
//
//     SlotMotion* motion = unit->GetSlotMotion(slot);
//     if (motion != nullptr) motion->Play(targets, cv::Bind<&DeferredResolve::Run>(resolve));
//
// Least form until the battle units' motions are built (the units' own motion work replaces
// this): Play records what it was asked (plays, the last targets) and calls the callback at
// once, so the action lands without its animation. A null callback is allowed (nothing is
// called). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleUnit.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class SlotMotion final : public System::Object
{
public:
    int32_t plays = 0;
    cv::List<BattleUnit*>* lastTargets = nullptr;
    void Play(cv::List<BattleUnit*>* targets, cv::Delegate<void()>* onReach);
    CV_CLASS(SlotMotion, System::Object, CV_NONSERIALIZED(plays, lastTargets));
};
}  // namespace Game
