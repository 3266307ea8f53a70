#pragma once
// The server API state as the hub's profile counters read it, in its least form until the API
// calls' state takes its place: the record it holds (none until one is given) and that record's
// count, which the held record adds to (AddCount: at most kMaxCount, then the hook the UI layer
// sets, HeldRecord::countAdded, counts the profile counters' third label up; unset: nothing is
// told). Main thread only.
//
//     Game::ServerApiState* state = Game::ServerApiState::get_Instance();
//     if (HeldRecord* held = state->GetHeldRecord()) shown = held->GetCount();
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"

namespace Game
{
class HeldRecord final : public System::Object
{
public:
    static constexpr int32_t kMaxCount = 99999;
    // Told after the count grew; set by the UI layer's InstallUiHooks.
    static inline void (*countAdded)() = nullptr;

    int32_t count = 0;
    int32_t GetCount() const { return count; }
    // Adds a positive amount (a count above kMaxCount is kept at it) and tells countAdded; an amount
    // of 0 or less changes nothing.
    void AddCount(int32_t amount)
    {
        if (amount <= 0)
            return;
        const int64_t sum = static_cast<int64_t>(count) + amount;
        count = sum > kMaxCount ? kMaxCount : static_cast<int32_t>(sum);
        if (countAdded != nullptr)
            countAdded();
    }
    CV_CLASS(HeldRecord, System::Object, CV_NONSERIALIZED(count));
};

class ServerApiState final : public LazySingleton<ServerApiState>
{
public:
    HeldRecord* heldRecord = nullptr;
    // The held record, or null.
    HeldRecord* GetHeldRecord() const { return heldRecord; }
    void SetHeldRecord(HeldRecord* record) { heldRecord = record; }
    CV_CLASS(ServerApiState, LazySingleton<ServerApiState>, CV_NONSERIALIZED(heldRecord));
};
}  // namespace Game
