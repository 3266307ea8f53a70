#pragma once
// A time and an input manager produced into their manager slots for a test, with the time
// manager reading the clock the test moves by hand; Destroy empties the slots and deletes them.
#include "Runtime/TimeAndInput/InputManager.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Objects/ManagerContext.h"

struct TestTimeAndInputManagers
{
    static inline double now = 0.0;
    static double Clock() { return now; }

    TimeManager* time = nullptr;
    InputManager* input = nullptr;

    void Make(double start)
    {
        now = start;
        TimeManager::SetClock(&Clock);
        time = Object::Produce<TimeManager>();
        input = Object::Produce<InputManager>();
        SetGameManager(kTimeManager, time);
        SetGameManager(kInputManager, input);
    }
    void Destroy()
    {
        SetGameManager(kTimeManager, nullptr);
        SetGameManager(kInputManager, nullptr);
        Object::Delete(input);
        Object::Delete(time);
        TimeManager::SetClock(nullptr);
    }
};
