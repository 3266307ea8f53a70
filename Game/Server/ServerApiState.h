#pragma once
// The server API state as the hub's profile counters read it, in its least form until the API
// calls' state takes its place: the record it holds (none until one is given) and that record's
// count, which the held record adds to. Main thread only.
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
    int32_t count = 0;
    int32_t GetCount() const { return count; }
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
