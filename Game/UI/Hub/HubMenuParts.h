#pragma once
// The small helpers the hub menu's files share (HubMenuPanel.h).
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Manager/UIManager.h"

namespace Game::HubMenuParts
{
inline cv::Str Text(const char16_t* text) { return UIManager::TextOf(text); }
inline PopupManager* Popups() { return PopupManager::GetInstance(); }
// A recorded call of the UI manager's (kind 1 on, 0 off).
inline void RecordUi(const char16_t* what, bool on) { UIManager::GetInstance()->RecordCall(what, on ? 1 : 0, 0); }
}  // namespace Game::HubMenuParts
