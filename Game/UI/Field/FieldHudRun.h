#pragma once
// The field HUD's scripted run on the test stage (the game bundle's "Field" scene, Samples/Game),
// standing in for the battle that would show these: at hitFrame (a player frame) the leader's
// hit numbers of kinds 2, 3 and 4, at messageFrame (0: with the numbers) two floating messages
// over it (the second 0.4 s after the first, so a message frame 0.4 s before the hits shows both
// with the numbers); at autoFrame auto mode on. It logs what the field-hud scenario compares
// ("FieldHudRun: ..." lines: the party slots once they stand, what it showed, the step counter's
// text in auto mode). Does nothing without the display on the object tagged "FieldMessage" or
// without a leader.
//
//     FieldHudRun
//     + Game.FieldHudRun hitFrame=400 messageFrame=376 autoFrame=460
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
class FieldHudRun final : public VexraEngine::MonoBehaviour
{
public:
    int32_t hitFrame = 0;
    int32_t autoFrame = 0;
    int32_t messageFrame = 0;
    bool slotsLogged = false;
    bool hitsShown = false;
    bool messagesShown = false;
    bool autoShown = false;

    void Update();

    CV_CLASS(FieldHudRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(hitFrame, autoFrame, messageFrame),
             CV_NONSERIALIZED(slotsLogged, hitsShown, messagesShown, autoShown), CV_METHODS(Update));
};
}  // namespace Game
