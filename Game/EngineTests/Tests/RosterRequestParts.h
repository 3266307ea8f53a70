#pragma once
// What the tests of the roster's screens share: a recorder of the roster's sent request codes
// (installed with UnitRosterManager::SetRequestSender), a scene child under an object or the scene
// root, and a player profile that counts as ready for the server (so unit actions are sent).
#include <cstdint>
#include <vector>

#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"

namespace RosterRequestParts
{
inline std::vector<int32_t>& SentCodes()
{
    static std::vector<int32_t> codes;
    return codes;
}
inline bool RecordSend(int32_t code, Game::ParamBag*, bool, Game::RequestListener*, Game::RequestListener*)
{
    SentCodes().push_back(code);
    return true;
}
inline VexraEngine::GameObject* Child(VexraEngine::GameObject* parent, const char* name)
{
    return MakeSceneChild(parent != nullptr ? parent->get_transform() : nullptr, name);
}
// Clears the recorder, installs it and makes the profile a fresh ready one; the profile.
inline Game::UserProfile* StartRecording()
{
    SentCodes().clear();
    Game::UnitRosterManager::SetRequestSender(&RecordSend);
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    profile->Reset();
    profile->loaded = true;
    profile->readyFlag = true;
    profile->levelInfo->record->ProgressStep = 1;
    return profile;
}
}  // namespace RosterRequestParts
