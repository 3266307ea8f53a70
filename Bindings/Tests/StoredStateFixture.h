#pragma once
// A test of game state kept in the encrypted preference store: the preferences live in a folder
// of the test's own, and Restart stands for a new start of the game (the preferences written to
// disk and read again, every manager new, the test's master rows given again by AddRows).
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Common/Singleton.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/UserProfile.h"
#include "Game/Server/KeyTextStore.h"
#include "Game/Server/ServerClient.h"
#include "Game/Server/ServerRequestManager.h"
#include "Kits/UIKit/UserDefaults.h"

class StoredStateTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        char pattern[] = "/tmp/stored-state-XXXXXX";
        m_Folder = mkdtemp(pattern);
    }
    void TearDown() override
    {
        Game::ResetSingletonsForTests();
        Game::KeyTextStore::ResetForTests();
        Game::ServerRequestManager::ResetForTests();
        Game::ServerClient::SetInstance(nullptr);
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::filesystem::remove_all(m_Folder);
        BindingsTest::TearDown();
    }
    void Restart()
    {
        VexraEngine::PlayerPrefs::Save();
        uikit::UserDefaults::ConfigureStandard(m_Folder, "com.example.game", 0, nullptr, nullptr);
        Game::SecurePrefs::ResetKeyPrefix();
        Game::ResetSingletonsForTests();
        Game::KeyTextStore::ResetForTests();
        Game::ServerRequestManager::ResetForTests();
        AddRows();
        Game::UserProfile::get_Instance()->Reset();
    }
    // The master rows of the test (the registry is made anew with every start).
    virtual void AddRows() {}
    template <class Table>
    static void Merge(Table* table, const std::string& json)
    {
        ASSERT_GT(table->MergeAllJson(cv::Str(json.c_str())), 0) << json;
    }

    std::string m_Folder;
};
