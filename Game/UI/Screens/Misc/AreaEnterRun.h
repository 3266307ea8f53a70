#pragma once
// A scene behaviour for the scripted run of the area select screen (popup 5) on a test screen, as
// the hub's area button opens it. Once the session's answers are in, key 1 sets the player up:
// kClearedAreas main areas cleared, kStoredArea stored as the last area entered, the own unit at
// kLeaderLevel leading a party of four (three more characters from kFirstPartner on). The shell's
// scripted keys then drive the screen:
//
//   key 1 (49)  popup 5 opened as the hub opens it (mode 1, no index): centred on the stored area
//   key 2 (50)  a tap on the row right of the centred one: it is centred
//   key 3 (51)  a tap on the centred row: the party of four is asked through popup 70
//   key 4 (52)  popup 70's confirmation: request 1309, whose answer enters the area
//
// Each key first reports what the previous key left ("AreaEnterRun: ..."); the entry logs its own
// line and the scene change follows. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Screens/Misc/AreaSelectScreen.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
class AreaEnterRun final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kClearedAreas = 3;
    static constexpr int32_t kStoredArea = 3;
    static constexpr int32_t kLeaderLevel = 10;
    static constexpr int32_t kFirstPartner = 100003;
    static constexpr int32_t kPartySize = 4;
    static constexpr const char16_t kConfirmName[] = u"Confirm";

    AreaSelectScreen* screen = nullptr;

    void Update();
    CV_CLASS(AreaEnterRun, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(screen), CV_METHODS(Update));

private:
    void Press(int32_t key);
    void Report(int32_t key);
    void SetUpPlayer();
};
}  // namespace Game
