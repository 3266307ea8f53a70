#pragma once
// A scene behaviour for the scripted run of the reward inbox (popup 25) on a test screen: a
// signed-in session and the loopback server answering the gift list (1210: four gifts of kinds 1,
// 12, 9 and 20) and two claims (1310, each removing its gift). The server clock stands at a fixed
// instant, so the gifts' time left is the same on every run. The shell's scripted keys drive it:
//
//   key 1 (49)  popup 25 opened on tab 0 through its opener (1210)
//   key 2 (50)  tab 1
//   key 3 (51)  tab 0, then claim-all
//   key 4 (52)  the state after the claims' answers
//
// Each key logs a line ("InboxRun: ...") once the answers it asked for are in: the tab, the count
// and each shown row's gift id, kind, title and time left, and the tabs' badges. Every claim sent
// (request 1310) is logged with its gift id and the seconds since the run's first claim. Main
// thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Screens/Misc/ToggleListPanel.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class InboxRun final : public VexraEngine::MonoBehaviour
{
public:
    // 2026-05-04 10:00:00 UTC, the server clock's instant of the run (the fixtures' expiries count
    // from it).
    static constexpr int64_t kRunUnixSeconds = 1777888800;

    // The key whose line waits for its answers (0: none), whether a claim-all is being watched,
    // the claims logged so far and the time of the first one.
    int32_t reportKey = 0;
    bool watchingClaims = false;
    int32_t claimsLogged = 0;
    float firstClaimTime = 0.0f;
    cv::List<int64_t>* loggedClaims = nullptr;

    void Start();
    void Update();
    // The claims the claim-all routine sent this frame (it resumes after Update, before an answer
    // can remove its gift).
    void LateUpdate();
    CV_CLASS(InboxRun, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(reportKey, watchingClaims, claimsLogged, firstClaimTime, loggedClaims),
             CV_METHODS(Start, Update, LateUpdate));

private:
    static ToggleListPanel* Panel();
    void Press(int32_t key);
    void Report(int32_t key);
    void LogNewClaims(ToggleListPanel* panel);
};

}  // namespace Game
