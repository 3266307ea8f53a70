#pragma once
// The hub's touch input as far as the menu needs it, until the hub input controller (the hub
// scene's touch and paging) lands and replaces it: a touch that begins shows the menu labels
// (HubMenuPanel::ShowLabels(true)); one that ends a horizontal drag of more than `dragThreshold`
// screen pixels to the left shows the next page, to the right the previous one. Each page change
// is logged ("HubSwipeInput: page N"). The panel is the one on the same object or a parent.
// Main thread only.
//
//     HubMenu
//     + Game.HubMenuPanel ...
//     + Game.HubSwipeInput dragThreshold=200
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class HubSwipeInput final : public VexraEngine::MonoBehaviour
{
public:
    float dragThreshold = 200.0f;
    bool dragging = false;
    float startX = 0.0f;

    void Update();
    // A drag's horizontal distance (end minus start): the page change it makes, -1, 0 or 1.
    int32_t PageStep(float dragX) const;
    CV_CLASS(HubSwipeInput, VexraEngine::MonoBehaviour, CV_SERIALIZED(dragThreshold), CV_NONSERIALIZED(dragging, startX),
             CV_METHODS(Update, PageStep));
};
}  // namespace Game
