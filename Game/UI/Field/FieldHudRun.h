#pragma once
// The field HUD's scripted run on the test stage (the game bundle's "Field" scene, Samples/Game),
// standing in for the battle that would show these: at hitFrame (a player frame) the leader's
// hit numbers of kinds 2, 3 and 4, at messageFrame (0: with the numbers) two floating messages
// over it (the second 0.4 s after the first, so a message frame 0.4 s before the hits shows both
// with the numbers); at autoFrame auto mode on; at controlsFrame the controls faded in (as the
// stage's announcement brings them back); at cutInFrame the one-picture cut-in of cutInPicture,
// which hides the controls while it plays and gives them back at its end. It logs what the
// field-hud scenario compares ("FieldHudRun: ..." lines: the party slots once they stand, what it
// showed, the step counter's text in auto mode, the controls hidden a frame into the cut-in and
// shown again once it ended). Does nothing without the display on the object tagged
// "FieldMessage" or without a leader.
//
//     FieldHudRun
//     + Game.FieldHudRun hitFrame=400 messageFrame=376 autoFrame=460 controlsFrame=480 cutInFrame=500 cutInPicture="cutin_leader"
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class FieldMessageDisplay;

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
    int32_t controlsFrame = 0;
    int32_t cutInFrame = 0;
    cv::Str cutInPicture;
    bool controlsShown = false;
    // 0 before the cut-in, 1 once it started, 2 once the controls were seen hidden, 3 once they
    // came back.
    int32_t cutInStep = 0;

    void Update();
    // Starts the cut-in at its frame and logs the controls a frame into it and once they are back.
    void LogCutIn(FieldMessageDisplay* display, int32_t frame);

    CV_CLASS(FieldHudRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(hitFrame, autoFrame, messageFrame),
             CV_NONSERIALIZED(slotsLogged, hitsShown, messagesShown, autoShown),
             CV_SERIALIZED(controlsFrame, cutInFrame, cutInPicture), CV_NONSERIALIZED(controlsShown, cutInStep),
             CV_METHODS(Update));
};
}  // namespace Game
