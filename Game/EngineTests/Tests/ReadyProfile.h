#pragma once
// The request tests' player: a new profile, loaded and ready, whose requests go to an address
// nothing answers (the client made again on its first use), so that what a screen sends stays
// pending for the test to read or answer.
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"

inline Game::UserProfile* StartReadyProfile()
{
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    profile->CreateNew(CV_LIT(u""), 1, false);
    profile->loaded = true;
    profile->readyFlag = true;
    Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
    Game::ServerClient::SetInstance(nullptr);
    return profile;
}
