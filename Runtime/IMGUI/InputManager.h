#pragma once
// What the player needs of the input manager (manager slot 1) until the input area lands: its two
// quit request flags. The scripting interface's quit call sets both, a script cancels a quit by
// clearing them while it receives "OnApplicationQuit", and the player's quit request reads them.
#include <cstdint>

#include "Runtime/Objects/GameManager.h"

namespace InputManagerServices
{
struct QuitRequestFlags
{
    uint8_t quitRequested;
    uint8_t quitRequestedByScript;
};

inline constinit QuitRequestFlags g_QuitRequestFlags = {0, 0};

inline QuitRequestFlags& GetQuitRequestFlags() { return g_QuitRequestFlags; }
inline void SetQuitRequested()
{
    g_QuitRequestFlags.quitRequested = 1;
    g_QuitRequestFlags.quitRequestedByScript = 1;
}
// A script's cancellation of the quit.
inline void CancelQuit()
{
    g_QuitRequestFlags.quitRequested = 0;
    g_QuitRequestFlags.quitRequestedByScript = 0;
}
inline bool IsQuitRequested()
{
    return g_QuitRequestFlags.quitRequested != 0 || g_QuitRequestFlags.quitRequestedByScript != 0;
}
}  // namespace InputManagerServices

// The input manager (manager slot 1): the project's input axes; no stored fields yet, its area adds
// them and its transfer.
class InputManager : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager)
public:
    InputManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};
