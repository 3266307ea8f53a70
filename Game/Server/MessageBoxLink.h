#pragma once
// Message boxes by localisation key, as the request layer shows them. The game's message boxes sit
// above it (MessageBoxManager, Game/UI): the game's class registration (RegisterGameClasses) sets
// the box that shows them. Until one is set, a key only goes to the game's log.
//
//     Game::ShowMessageBoxKey(CV_LIT(u"server.too_many_pending"));
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/String.h"

namespace Game
{
using MessageBoxKeyShower = void (*)(cv::Str key);
void SetMessageBoxKeyShower(MessageBoxKeyShower shower);
void ShowMessageBoxKey(cv::Str key);
}  // namespace Game
