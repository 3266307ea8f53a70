#pragma once
// A scene behaviour for the scripted run of the ranked event on a test screen: the server clock
// follows the frames from a fixed Wednesday morning (one frame a sixtieth of a second), the player
// holds 3 of 5 challenge points with 100 s to the next, and the shell's scripted keys drive the
// screens:
//
//   key 1 (49)  the event panel made under the interface root from its prefab (its first page)
//   key 2 (50)  the panel disabled and enabled again (within 10 s: the cached rows)
//   key 3 (51)  a pull past the list's end (the next page)
//   key 4 (52)  one point left: the challenge, then the opponent's overlay over a loaded opponent
//               with four units
//   key 5 (53)  the clock moved into the tally window: the challenge and the entry
//
// Each key logs a line ("RankedEventRun: ...") with the timer and points labels, the rows loaded
// and the last message key. A key acts once the answers the previous one asked for are in (10 s
// at most), so the run does not hang on how fast the loopback server answers; the request client
// runs its frame while requests wait. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"

#include "Game/UI/Screens/RankedEvent/TimedEventPanel.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{

class RankedEventRun final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char16_t kPanelPrefab[] = u"UI/RankedEvent/TimedEventPanel";
    static constexpr const char16_t kOverlayPrefab[] = u"UI/RankedEvent/OpponentIntro";

    TimedEventPanel* panel = nullptr;
    // Seconds added to the frames' clock (the tally key moves it on).
    int64_t clockShift = 0;
    // The challenge of key 4, tried again each frame while the request gate refuses it (an answer's
    // handling still under way), until it goes out or the tally window opens.
    bool challengeWanted = false;

    void Start();
    void Update();
    CV_CLASS(RankedEventRun, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(panel, clockShift, challengeWanted), CV_METHODS(Start, Update));

private:
    void Press(int32_t key);
    void Report(int32_t key);
    void FollowClock();
};
}  // namespace Game
