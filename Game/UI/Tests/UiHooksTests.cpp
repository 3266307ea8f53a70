// The hooks the layers below the UI call it through: without the UI installed a message box only goes
// to the log, a query answers false, a redraw or popup does nothing and a widget is left as it is;
// installed (the game's registration does it in this program's fixture), the same calls reach the
// message boxes, the UI manager, the popups and the widgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Field/FieldUiLink.h"
#include "Game/Player/Links/GameUi.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/UiHooks.h"
#include "Kits/NGUI/UISprite.h"

namespace
{
using GameTests::Utf8;

std::vector<std::string> gHookLines;
void RecordHookLine(bool, cv::Str line) { gHookLines.push_back(Utf8(line)); }

// What the calls of the layers below reached.
struct Reached
{
    int32_t boxesShown = 0;
    std::string lastKey;
    std::string dialogText;  // "" when no box was made
    int32_t uiCalls = 0;
    bool popupOpen = false;
    bool activeNow = false;
    bool trackShown = false;
    std::string sprite;
    std::string fieldMessage;  // "" when none was shown
};

constexpr int32_t kOpenPopup = 4;
constexpr int32_t kTrackKind = 3;

Reached MakeTheCalls()
{
    Game::UIManager* ui = Game::UIManager::GetInstance();
    ui->ClearCalls();
    const int32_t shownBefore = Game::MessageBoxManager::ShownCount();
    Reached reached;

    Game::ShowMessageBoxKey(CV_LIT(u"msg_hook_key"));
    System::Object* box = Game::ShowMessageDialog(2, CV_LIT(u"Sure?"), nullptr, nullptr, cv::EmptyString(),
                                                  cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
    if (auto* dialog = cv::As<Game::MessageDialog>(box))
    {
        reached.dialogText = Utf8(dialog->text);
        dialog->open = false;  // answered: later boxes are not held back by it
    }
    reached.boxesShown = Game::MessageBoxManager::ShownCount() - shownBefore;
    reached.lastKey = Game::MessageBoxManager::LastKey().IsNull() ? "" : Utf8(Game::MessageBoxManager::LastKey());

    Game::GameUi::ShowRewardNotice(20, CV_LIT(u"item_a"), 3);
    Game::GameUi::RequestUpdate();
    Game::GameUi::StopBanner();
    reached.uiCalls = ui->calls->get_Count();
    reached.popupOpen = Game::GameUi::IsPopupOpen(kOpenPopup);
    reached.activeNow = Game::GameUi::IsActiveNow(CV_LIT(u"2000-01-01T00:00:00Z"), CV_LIT(u"2100-01-01T00:00:00Z"),
                                                  1700000000000);
    reached.trackShown = Game::GameUi::IsTrackIndicatorShown(kTrackKind);

    // A kit sprite whose wrapper stands for a live object (this program makes no engine objects).
    static int sLiveObject = 0;
    auto* icon = cv::New<NGUI::UISprite>();
    icon->m_CachedPtr = &sLiveObject;
    icon->mSpriteName = CV_LIT(u"kept");
    Game::RewardManager::get_Instance()->SetupWidgets(1, nullptr, 5, icon, nullptr, nullptr, nullptr, nullptr);
    reached.sprite = Utf8(icon->mSpriteName);

    Game::FieldUiLink::ShowFieldMessage(nullptr, CV_LIT(u"Mira"), CV_LIT(u"hello"), cv::EmptyString(), nullptr);
    if (Game::FieldMessageRecord* message = Game::PopupManager::GetFieldMessage())
        reached.fieldMessage = Utf8(message->body);
    return reached;
}

class UiHooksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameTests::EnsureRuntime();
        Game::PopupManager::Reset();
        Game::PopupManager::Open(kOpenPopup, nullptr);
        Game::UIManager::GetInstance()->SetTrackIndicatorShown(kTrackKind, true);
        gHookLines.clear();
        Game::GameLog::SetSink(&RecordHookLine);
    }
    void TearDown() override
    {
        Game::GameLog::SetSink(nullptr);
        Game::InstallUiHooks();
        Game::UIManager::GetInstance()->SetTrackIndicatorShown(kTrackKind, false);
        Game::UIManager::GetInstance()->ClearCalls();
        Game::PopupManager::Reset();
    }
    static void RemoveTheUi()
    {
        Game::SetMessageBoxKeyShower(nullptr);
        Game::SetMessageDialogShower(nullptr);
        Game::GameUi::Install(nullptr);
        Game::FieldUiLink::Install(nullptr);
    }
};

TEST_F(UiHooksTest, WithoutTheUiTheCallsDoTheLeastAndInstalledTheyReachTheScreens)
{
    RemoveTheUi();
    const std::string keyBefore =
        Game::MessageBoxManager::LastKey().IsNull() ? "" : Utf8(Game::MessageBoxManager::LastKey());
    const Reached without = MakeTheCalls();
    EXPECT_EQ(without.boxesShown, 0);
    EXPECT_EQ(without.lastKey, keyBefore);
    EXPECT_EQ(without.dialogText, "") << "no box is made";
    EXPECT_EQ(gHookLines, (std::vector<std::string>{"Message box (none shown): msg_hook_key",
                                                    "Message box (none shown): Sure?"}));
    EXPECT_EQ(without.uiCalls, 0);
    EXPECT_FALSE(without.popupOpen);
    EXPECT_FALSE(without.activeNow);
    EXPECT_FALSE(without.trackShown);
    EXPECT_EQ(without.sprite, "kept") << "no widget is filled";
    EXPECT_EQ(without.fieldMessage, "");
    EXPECT_EQ(Game::FieldUiLink::GetInterfaceRoot(), nullptr);

    Game::InstallUiHooks();
    const Reached with = MakeTheCalls();
    EXPECT_EQ(with.boxesShown, 2);
    EXPECT_EQ(with.lastKey, "msg_hook_key");
    EXPECT_EQ(with.dialogText, "Sure?");
    EXPECT_EQ(with.uiCalls, 3) << "the reward notice, the update request and the banner's stop";
    EXPECT_TRUE(with.popupOpen);
    EXPECT_TRUE(with.activeNow);
    EXPECT_TRUE(with.trackShown);
    EXPECT_EQ(with.sprite, Utf8(Game::RewardManager::IconCurrencyA()));
    EXPECT_EQ(with.fieldMessage, "hello");
}
}  // namespace
