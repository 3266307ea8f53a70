#pragma once
// The test stage's routine show (the game bundle's "Field" scene with its test stage builder and
// two enemies, Samples/Game), for the scripted run of the move, attack and hazard routines: at
// duelFrame (its own frame count from its first update) it pauses the play (the party's walk and
// followers stand still), brings the builder's first enemy to light and starts a duel on it: the
// party's first unit walks up to (1, 0) before it and acts, the second (its controller the strike
// controller, kStrikeController, of the kind kStrikeKind, with the strike sound kStrikeSound)
// strikes from where it stands and finishes the duel's entry; at hazardFrame it starts the party
// hazard. Every frame it logs the controller's new routine trace lines ("RoutineShow: FRAME LINE",
// FRAME its own frame count) and,
// once, when the duel's entry is finished ("RoutineShow: the duel's entry finished").
//
//     Show
//     + Game.RoutineShowcase duelFrame=260 hazardFrame=420
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Flow/PlayController.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
class RoutineShowcase final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr char16_t kStrikeController[] = u"Striker";
    static constexpr char16_t kStrikeKind[] = u"human_b";
    static constexpr char16_t kStrikeSound[] = u"Effects/StrikeSound";
    int32_t duelFrame = 0;
    int32_t hazardFrame = 0;
    int32_t frame = 0;
    int32_t loggedLines = 0;
    bool loggedEntry = false;
    PlayController* controller = nullptr;
    SequenceEntry* duelEntry = nullptr;

    void Update();
    void StartDuel();

    CV_CLASS(RoutineShowcase, VexraEngine::MonoBehaviour, CV_SERIALIZED(duelFrame, hazardFrame),
             CV_NONSERIALIZED(frame, loggedLines, loggedEntry, controller, duelEntry), CV_METHODS(Update));
};
}  // namespace Game
