#pragma once
// A scene behaviour for the scripted run of the language list (popup 37) over the hub menu: the
// shell's scripted keys drive it,
//
//   key 1 (49)  popup 37 through its opener
//   key 2 (50)  a click on the item kLanguageName, through the item's own button
//   key 3 (51)  the list's close button
//
// and each key logs a line ("LanguageSwitchRun: ...") two frames after it (the list makes its
// items when it starts, a frame after it opens): the items and the marked one, the stored language
// and the hub menu's four captions. A player without a profile record gets a new one at start
// (the popups' opening shows the profile's counters). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class LanguageListPanel;

class LanguageSwitchRun final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char16_t kLanguageName[] = u"Deutsch";
    static constexpr int32_t kReportDelayFrames = 2;

    // The key whose line is due (0: none) and the frames left until it is.
    int32_t reportKey = 0;
    int32_t framesLeft = 0;

    void Start();
    void Update();
    CV_CLASS(LanguageSwitchRun, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(reportKey, framesLeft),
             CV_METHODS(Start, Update));

private:
    static LanguageListPanel* Panel();
    void Press(int32_t key);
    void Report(int32_t key);
};
}  // namespace Game
