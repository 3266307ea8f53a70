#pragma once
// Two network managers in one test process: both updated, a millisecond apart, until the condition
// holds (true) or the time limit passes (false).
#include <chrono>
#include <functional>
#include <thread>

#include "Runtime/Networking/Legacy/NetworkManager.h"

inline bool UpdateBothUntil(NetworkManager& first, NetworkManager& second, const std::function<bool()>& done,
                            std::chrono::milliseconds limit = std::chrono::seconds(3))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        first.Update();
        second.Update();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
