/*
 * Shows sample message boxes on key presses and logs how each was answered. Update picks a kind
 * from the key pressed and notes the frame; the delegates made by Action later log which action
 * ran and how many frames had passed since then.
 */
#include "Game/UI/MessageBoxes/MessageBoxRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
// The boxes' timers count game time, so this scale changes their real length: at 5, the 5 s
// time-out takes about 1 s.
void MessageBoxRun::Start() { VexraEngine::Time::set_timeScale(timeScale); }

cv::Delegate<void()>* MessageBoxRun::Action(int32_t kind, const char* which)
{
    // The lambda keeps the bare pointer in which, so callers must pass text that outlives the box,
    // such as a literal. askedFrame is read when the action runs: asked at frame 100 and answered
    // at 160, it logs 60.
    return cv::Delegate<void()>::FromLambda([run = this, kind, which] {
        GameLog::Info(cv::Format(CV_LIT(u"MessageBoxRun: kind {0} {1} action after {2} frames"), kind, cv::Str(which),
                                 VexraEngine::Time::get_frameCount() - run->askedFrame));
    });
}

void MessageBoxRun::Update()
{
    // If several of these keys go down in one frame, the notice wins over the choice, and the
    // choice over the timed box.
    const int32_t kind = VexraEngine::Input::GetKeyDown(kNoticeKeyCode)   ? 0
                         : VexraEngine::Input::GetKeyDown(kChoiceKeyCode) ? 2
                         : VexraEngine::Input::GetKeyDown(kTimedKeyCode)  ? 4
                                                                          : -1;
    if (kind < 0)
        return;
    // This moves even when the new box is dropped, so a box still waiting then counts its frames
    // from the latest key press.
    askedFrame = VexraEngine::Time::get_frameCount();
    if (kind == 0)
        MessageBoxManager::ShowMessageKey(noticeKey);
    else if (kind == 2)
        MessageBoxManager::Show(2, Localization::Get(choiceKey), Action(2, "first"), Action(2, "second"), cv::Str(),
                                cv::Str(), cv::Str(), cv::Str());
    else
        MessageBoxManager::Show(4, Localization::Get(timedKey), Action(4, "first"), Action(4, "second"), timedFirstIcon,
                                Localization::Get(timedFirstKey), timedSecondIcon, Localization::Get(timedSecondKey));
}
}  // namespace Game
