#pragma once
// A scene behaviour for the scripted run of the daily reward and task screen, placed on home after a
// title whose profile answer (1202) brought calendar 1 (twenty entries, three claimed, today's
// reward claimable). The player opens the screen from home's side menu (its daily button), as a
// player does; the shell's scripted keys then drive the screen through its own buttons:
//
//   open        the screen shown by the player's tap, today's claim (command 54) sent
//   key 2 (50)  the calendar after the answer's count 4 and its stamp reported; tab 2's button:
//               the task list fetched (request 1213, mode 2)
//   key 3 (51)  the rows reported; the status-1 task's claim button (command 53); its answer
//               fetches the list again
//   key 4 (52)  the rows reported; the next day (today's reward claimable again) and tab 0's
//               button: command 54 once more, answered with the count -5
//   key 5 (53)  the calendar reported; the same again, answered with the count 10^9
//   key 6 (54)  the calendar reported; the close button hides the screen
//   reopen      the player's tap on the daily button again: the same copy shown on tab 0, nothing
//               sent (today's reward is claimed)
//
// Each key waits for the answers the previous one asked for (10 s at most) and logs its lines
// ("DailyTasksRun: ..."); the open and the reopen log theirs (as keys 1 and 7) on the frame the
// screen shows. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Screens/Daily/DailyRewardTaskScreen.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class DailyTasksRun final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kKeyCount = 7;

    DailyRewardTaskScreen* screen = nullptr;
    // 0 before the player's first open, 1 while it is shown, 2 after the close, 3 shown again.
    int32_t shown = 0;

    // The scene manager the interface's prefabs are made by, a fixed server time (09:30) and a new
    // profile for the answer.
    void Awake();
    void Update();
    CV_CLASS(DailyTasksRun, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(screen, shown), CV_METHODS(Awake, Update));

private:
    void Press(int32_t key);
    void ReportCalendar(int32_t key);
    void ReportTasks(int32_t key);
    // Clicks the button (the kit's current button set, as its click does) through the screen's
    // handler of that button.
    void ClickTab(int32_t tab);
    void MakeClaimableAgain();
};
}  // namespace Game
