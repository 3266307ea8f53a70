#pragma once
// The part a field event's anchor carries: its sub-kind chooses how a unit approaches an event
// resolved on arrival (1 and 2: the event's own action clip; 9: no approach at all, the event's
// view opens and the event is entered and closed at once; any other: a clip of the unit's own).
// Set by the stage's content. Main thread only.
//
//     auto* part = anchor->GetComponent<Game::FieldEventPart>();
//     if (part != nullptr && part->subKind == Game::FieldEventPart::kViewOnly) ...
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class FieldEventPart final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kActionClipA = 1, kActionClipB = 2, kViewOnly = 9;
    int32_t subKind = 0;
    bool UsesEventClip() const { return subKind == kActionClipA || subKind == kActionClipB; }

    CV_CLASS(FieldEventPart, VexraEngine::MonoBehaviour, CV_SERIALIZED(subKind));
};
}  // namespace Game
