/*
 * Forwards calls from the player's state to game flow functions held in one file-level table of
 * pointers. Set fills the table, and each static method tests its own entry before calling through
 * it, so a partly filled table works for the entries it has.
 */
#include "Game/Player/Links/FlowLink.h"

namespace Game
{
namespace
{
// Function pointers set once at registration: plain static storage.
FlowLink installedFlowLink;
}  // namespace

// Copies the whole struct, so the caller's link may be a temporary. A second Set replaces every
// entry, and those left null in the new link go quiet again.
void FlowLink::Set(const FlowLink& link) { installedFlowLink = link; }

void FlowLink::StartGameFlow()
{
    if (installedFlowLink.startGameFlow != nullptr)
        installedFlowLink.startGameFlow();
}

void FlowLink::ReturnToTitle(bool wipeAccount)
{
    if (installedFlowLink.returnToTitle != nullptr)
        installedFlowLink.returnToTitle(wipeAccount);
}

void FlowLink::OnErrorBoxClosed()
{
    if (installedFlowLink.onErrorBoxClosed != nullptr)
        installedFlowLink.onErrorBoxClosed();
}

void FlowLink::RefreshLanguageName()
{
    if (installedFlowLink.refreshLanguageName != nullptr)
        installedFlowLink.refreshLanguageName();
}

void FlowLink::SetSceneMode(int32_t mode)
{
    if (installedFlowLink.setSceneMode != nullptr)
        installedFlowLink.setSceneMode(mode);
}

bool FlowLink::StartPartyExit()
{
    return installedFlowLink.startPartyExit != nullptr && installedFlowLink.startPartyExit();
}

cv::Str FlowLink::CurrentSceneName()
{
    return installedFlowLink.currentSceneName != nullptr ? installedFlowLink.currentSceneName() : cv::Str();
}

void FlowLink::ReturnHomeKeepData()
{
    if (installedFlowLink.returnHomeKeepData != nullptr)
        installedFlowLink.returnHomeKeepData();
}

cv::Str FlowLink::MakeRandomName(int32_t count)
{
    // The fallback is built from EmptyString, unlike the default-built one of CurrentSceneName.
    return installedFlowLink.makeRandomName != nullptr ? installedFlowLink.makeRandomName(count) : cv::Str(cv::EmptyString());
}

void FlowLink::ChangeScene(cv::Str name)
{
    if (installedFlowLink.changeScene != nullptr)
        installedFlowLink.changeScene(name);
}
}  // namespace Game
