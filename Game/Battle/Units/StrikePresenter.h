#pragma once
// The presenter component of a battle unit's view object: it plays a strike's presentation on the
// units struck. A unit keeps its view objects in BattleUnit::Views, one per side value; the
// presenter of a view is the view object itself when it implements IStrikePresenter
// (FindStrikePresenter), none otherwise.
//
//     if (Game::IStrikePresenter* presenter = Game::FindStrikePresenter(unit, side))
//         presenter->StartStrike(targets);
//
// This is the least form the battle rules need: the views are set by whoever builds the unit's
// scene objects, and the unit's scene views replace it with their own view components when the
// battle scene builds them. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class BattleUnit;

class IStrikePresenter : public System::Interface
{
public:
    // Starts the strike presentation over the given targets.
    virtual void StartStrike(cv::List<BattleUnit*>* targets) = 0;
    CV_INTERFACE(IStrikePresenter);

protected:
    ~IStrikePresenter() = default;
};

// The presenter component of the unit's view object at index side of its view array; null when
// the unit, the array or the view is missing, the index is out of range or the view has none.
IStrikePresenter* FindStrikePresenter(BattleUnit* unit, int32_t side);
}  // namespace Game
