#pragma once
// A scene behaviour for scripted runs of the message boxes on a test screen: the shell's scripted
// hardware keys ask for the boxes, the scripted touches answer them through the boxes' own buttons.
//
//   key 1 (49)  a notice of the key `noticeKey` (MessageBoxManager::ShowMessageKey),
//   key 2 (50)  a two-button box (kind 2) of the text of `choiceKey`,
//   key 4 (52)  a timed choice (kind 4) of the text of `timedKey`, its buttons captioned by the
//               texts of `timedFirstKey` and `timedSecondKey` beside the atlas sprites
//               `timedFirstIcon` and `timedSecondIcon`.
//
// Each action a box runs is logged with the frames since its box was asked for:
//
//     MessageBoxRun: kind 2 first action after 31 frames
//
// At start the time scale becomes `timeScale` (1 by default), so that the boxes' game-time timers
// (the notice's close, the timed choice's 5 s) run in fewer frames of a run.
//
//     + Game.MessageBoxRun timeScale=5
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class MessageBoxRun final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kNoticeKeyCode = 49, kChoiceKeyCode = 50, kTimedKeyCode = 52;
    float timeScale = 1.0f;
    cv::Str noticeKey, choiceKey, timedKey, timedFirstKey, timedSecondKey, timedFirstIcon, timedSecondIcon;
    // The frame the last box was asked for.
    int32_t askedFrame = 0;

    void Start();
    void Update();
    CV_CLASS(MessageBoxRun, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(timeScale, noticeKey, choiceKey, timedKey, timedFirstKey, timedSecondKey, timedFirstIcon,
                           timedSecondIcon),
             CV_NONSERIALIZED(askedFrame), CV_METHODS(Start, Update));

private:
    // The action a box's button (or its time-out) runs: its log line.
    cv::Delegate<void()>* Action(int32_t kind, const char* which);
};
}  // namespace Game
