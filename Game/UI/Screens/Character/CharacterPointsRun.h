#pragma once
// A scene behaviour for the scripted run of the character points screens on a test screen (a
// signed-in session, the loopback server answering 1231 and 1232). The first frame makes the points popup
// and the overall ranking popup under the interface root from their prefabs and registers the
// ranking as popup 88; the shell's scripted keys drive them:
//
//   key 1 (49)  popup 39 for the character with 299 points (no rank request)
//   key 2 (50)  the points raised to 300 and the popup shown again (one rank request)
//   key 3 (51)  the points raised to 1000 (the second threshold: its row unlocks)
//   key 4 (52)  popup 39 hidden, popup 88 opened through its opener (1231: 25 rows)
//   key 5 (53)  the list scrolled to its end, one row height a frame (twenty frames)
//   key 6 (54)  popup 88 shown again: the second 1231 answer, whose names are 1 MB each
//
// Each key logs a line ("CharacterPointsRun: ...") once the answers it asked for are in: the
// rank requests sent, the rank label, the unlocked rows, and for the ranking the row objects,
// the indexes they show, the first shown row's name, the first four shown rows' icons and the
// longest name shown. A key acts once
// the previous key's answers are in (10 s at most). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Screens/Character/CharacterPointsPopup.h"
#include "Game/UI/Screens/Character/PointsRankingPopup.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class CharacterPointsRun final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr char16_t kPointsPrefab[] = u"UI/Popups/Popup39";
    static constexpr char16_t kRankingPrefab[] = u"UI/Popups/Popup87";
    static constexpr int32_t kCharacter = 100002;

    CharacterPointsPopup* points = nullptr;
    PointsRankingPopup* ranking = nullptr;
    // The key whose line waits for its answers (0: none), and the frames left of a scroll.
    int32_t reportKey = 0;
    int32_t scrollFrames = 0;
    bool made = false;

    void Start();
    void Update();
    CV_CLASS(CharacterPointsRun, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(points, ranking, reportKey, scrollFrames, made),
             CV_METHODS(Start, Update));

private:
    void MakePopups();
    void Press(int32_t key);
    void Report(int32_t key);
    // One step of a running scroll (key 5).
    void Scroll();
};
}  // namespace Game
