#pragma once
// A test of game state kept in the encrypted preference store: the preferences live in a folder
// of the test's own, and Restart stands for a new start of the game (the preferences written to
// disk and read again, every manager new, the test's master rows given again by AddRows).
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Transport/ServerClient.h"

class StoredStateTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        m_Prefs.Create("stored-state");
    }
    void TearDown() override
    {
        Game::ServerClient::SetInstance(nullptr);
        m_Prefs.Remove();
        BindingsTest::TearDown();
    }
    void Restart()
    {
        m_Prefs.NewStart();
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

    GamePrefsFolder m_Prefs;
};
