#pragma once
// What the player's state asks of the game flow (Game/Flow/GameSceneManager.h), which sits above
// it: start the game flow once the player is ready, return to the title (wiping the account or
// not), note that the server-error box was closed, redraw the language name and set the scene
// mode. The flow's class registration (RegisterFlowClasses) sets them. Until it is set each call
// does nothing, as the scene manager's own calls do while it has no instance. Main thread only.
//
//     Game::FlowLink::ReturnToTitle(true);
#include "Game/Common/GameNamespace.h"
#include <cstdint>

namespace Game
{
struct FlowLink
{
    void (*startGameFlow)() = nullptr;
    void (*returnToTitle)(bool wipeAccount) = nullptr;
    void (*onErrorBoxClosed)() = nullptr;
    void (*refreshLanguageName)() = nullptr;
    void (*setSceneMode)(int32_t mode) = nullptr;

    static void Set(const FlowLink& link);

    static void StartGameFlow();
    static void ReturnToTitle(bool wipeAccount);
    static void OnErrorBoxClosed();
    static void RefreshLanguageName();
    static void SetSceneMode(int32_t mode);
};
}  // namespace Game
