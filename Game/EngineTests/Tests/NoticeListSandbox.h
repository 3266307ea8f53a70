#pragma once
// The state the localised list's tests start from: a fresh preferences folder and no stored list,
// language or running download; Close forgets them again and puts the default language back.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Game/Common/Localization.h"
#include "Game/Common/Singleton.h"
#include "Game/UI/Notices/PagedListPanel.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/UIKit/UserDefaults.h"

class NoticeListSandbox
{
public:
    void Open()
    {
        char pattern[] = "/tmp/notice-list-XXXXXX";
        m_Folder = mkdtemp(pattern);
        uikit::UserDefaults::ConfigureStandard(m_Folder, "com.example.game", 0, nullptr, nullptr);
        Game::ResetSingletonsForTests();
        Game::PagedListPanel::get_Instance()->list = nullptr;
        Game::PagedListPanel::get_Instance()->listLanguage = cv::Str();
        Game::UIManager::GetInstance()->noticeListRoutine = nullptr;
    }
    void Close()
    {
        Game::UIManager::SetNoticeListFetcher(nullptr);
        Game::Localization::SetLanguage(Game::Localization::DefaultLanguage());
        Game::ResetSingletonsForTests();
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::filesystem::remove_all(m_Folder);
    }

private:
    std::string m_Folder;
};
