#pragma once
// What the player's state asks of the game flow (Game/Flow/Scene/GameSceneManager.h), which sits above
// it: start the game flow once the player is ready, return to the title (wiping the account or
// not), note that the server-error box was closed, redraw the language name and set the scene
// mode; and what a leaving item's accepted use asks: the party's exit through the field's play
// controller (false when the scene has none), the scene manager's current scene name and the
// return home keeping the data; and the random player names of the made-up teams (`count` name
// pieces, the empty text until the link is set), and the scene change of the weekly event's battle
// (nothing until set). The flow's class registration (RegisterFlowClasses) sets them.
// Until it is set each call does nothing (the exit answers false, the scene name is null), as the
// scene manager's own calls do while it has no instance. Main thread only.
//
//     Game::FlowLink::ReturnToTitle(true);
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/String.h"

namespace Game
{
struct FlowLink
{
    void (*startGameFlow)() = nullptr;
    void (*returnToTitle)(bool wipeAccount) = nullptr;
    void (*onErrorBoxClosed)() = nullptr;
    void (*refreshLanguageName)() = nullptr;
    void (*setSceneMode)(int32_t mode) = nullptr;
    bool (*startPartyExit)() = nullptr;
    cv::Str (*currentSceneName)() = nullptr;
    void (*returnHomeKeepData)() = nullptr;
    cv::Str (*makeRandomName)(int32_t count) = nullptr;
    void (*changeScene)(cv::Str name) = nullptr;

    static void Set(const FlowLink& link);

    static void StartGameFlow();
    static void ReturnToTitle(bool wipeAccount);
    static void OnErrorBoxClosed();
    static void RefreshLanguageName();
    static void SetSceneMode(int32_t mode);
    static bool StartPartyExit();
    static cv::Str CurrentSceneName();
    static void ReturnHomeKeepData();
    static cv::Str MakeRandomName(int32_t count);
    static void ChangeScene(cv::Str name);
};
}  // namespace Game
