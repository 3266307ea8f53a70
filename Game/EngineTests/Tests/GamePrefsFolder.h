#pragma once
// A preference folder of a test's own for the game's stores: made empty, read again at every new
// start of the program (the preferences saved and read back, every game manager new), and removed
// with every manager forgotten at the test's end.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Game/Common/Singleton.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Server/Stores/KeyTextStore.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Kits/UIKit/UserDefaults.h"
#include "ScriptingAPI/ApplicationClasses.h"

class GamePrefsFolder
{
public:
    // A new empty folder under /tmp whose name starts with the prefix.
    void Create(const std::string& prefix)
    {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        path = mkdtemp(pattern.data());
    }
    void NewStart()
    {
        VexraEngine::PlayerPrefs::Save();
        uikit::UserDefaults::ConfigureStandard(path, "com.example.game", 0, nullptr, nullptr);
        Game::SecurePrefs::ResetKeyPrefix();
        Game::ResetSingletonsForTests();
        Game::KeyTextStore::ResetForTests();
        Game::ServerRequestManager::ResetForTests();
    }
    void Remove()
    {
        Game::ResetSingletonsForTests();
        Game::KeyTextStore::ResetForTests();
        Game::ServerRequestManager::ResetForTests();
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::filesystem::remove_all(path);
    }
    std::string path;
};
