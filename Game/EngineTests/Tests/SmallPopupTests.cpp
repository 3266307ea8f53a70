// The small popups on scene objects, against the tests' loopback game server: popup 83's countdown
// on the unscaled clock with its action run once, stopped by a confirm that sends the track switch;
// popup 42's count from 1 to 5 and its request 1316; popup 41's text sent as a request value, an
// empty one refused with a message box; each closing its popup on either answer; popup 84's codes
// from its atlas, its rows and its save.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Game/Common/Localization.h"
#include "Game/Common/Tests/ServerReplyWriter.h"
#include "Game/EngineTests/Tests/PopupSessionFixture.h"
#include "Game/EngineTests/Tests/SteppedFrames.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Tests/LoopbackSession.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Account/CodePicker.h"
#include "Game/UI/Popups/SmallPopups.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"
#include "Runtime/TimeAndInput/TimeManager.h"

namespace SmallPopupTests
{
using Game::PopupManager;
using GameTests::LogText;

// The tests assemble each popup from bare scene children, hand it its arguments through
// ReceiveCall or a setter, open it through PopupManager and then step frames or press its buttons
// by direct calls. Requests really travel to the loopback server: a test notes the server's frame
// count, confirms, waits for the answer and reads the frame at the noted index. Local actions are
// recorded as names in one shared log, which shows both whether and how often they ran. Ten steps
// make one second of countdown.
cv::Array<System::Object*>* OneNumber(int32_t value)
{
    auto* args = cv::Array<System::Object*>::New(1);
    (*args)[0] = cv::BoxValue<int32_t>(value);
    return args;
}

// The log of actions that ran. It is a function-local static, so it outlives a single test and the
// lambdas can write to it without capturing anything; it has to be cleared before its content
// means something.
std::vector<std::string>& Ran()
{
    static std::vector<std::string> names;
    return names;
}

// Adds the countdown's text, a clean action log and a builder for popup 83 to the session fixture.
class SmallPopupTest : public PopupSessionTest
{
protected:
    // A fatal failure in the base setup returns only from that setup, so it is checked here before
    // anything else relies on the session.
    void SetUp() override
    {
        PopupSessionTest::SetUp();
        if (HasFatalFailure())
            return;
        // Fixes the wording, so the expected strings don't depend on the loaded language. The
        // popup puts the remaining number in place of {0}.
        Game::Localization::SetOverride(CV_LIT(Game::UiPanelBehaviour01::kCountdownKey), CV_LIT(u"Closing in {0}"));
        Ran().clear();
        Step(3);
    }

    // Returns the popup with its timeout action bound but not yet opened, so a test can still
    // change its length or the stored track before ActivatePopup starts the count.
    Game::UiPanelBehaviour01* MakeCountdown()
    {
        auto* popup = MakePopup<Game::UiPanelBehaviour01>(83, [](VexraEngine::Transform* root) {
            MakeSceneChild(root, "Value")->AddComponent<NGUI::UILabel>();
            MakeSceneChild(root, "Countdown")->AddComponent<NGUI::UILabel>();
        });
        popup->SetTimeoutAction(cv::Delegate<void()>::FromLambda([] { Ran().push_back("timeout"); }));
        return popup;
    }
};

// Left alone, the countdown shows its first number two seconds and then one a second, and runs the
// opener's action once, on the unscaled clock: a paused game (time scale 0) counts the same.
TEST_F(SmallPopupTest, TheCountdownLeftAloneRunsItsActionOnceAfterSixSecondsAtAnyTimeScale)
{
    for (const float scale : {1.0f, 0.0f})
    {
        SCOPED_TRACE(scale);
        // Both turns share the log, so the entry left by the first would otherwise count towards
        // the second.
        Ran().clear();
        m_Time.time->SetTimeScale(scale);
        Game::UiPanelBehaviour01* popup = MakeCountdown();
        ASSERT_NE(PopupManager::GetInstance()->ActivatePopup(83, 0), nullptr);
        // One frame after opening, the popup has its label and the first text is in place.
        Step();
        NGUI::UILabel* countdown = popup->countdownLabel;
        ASSERT_NE(countdown, nullptr);
        EXPECT_EQ(Text(popup->valueLabel), "-1 / -1") << "no track of kind 2 stored";
        std::vector<std::string> shown;
        // Each turn reads the label before stepping one second on, so the list holds the texts at
        // seconds 0 to 5. The number 5 is read twice, because the first number stands for two
        // seconds.
        for (int second = 0; second < 6; ++second)
        {
            shown.push_back(Text(countdown));
            Step(10);
        }
        EXPECT_EQ(shown, (std::vector<std::string>{"Closing in 5", "Closing in 5", "Closing in 4", "Closing in 3",
                                                   "Closing in 2", "Closing in 1"}));
        // The samples end right around the sixth second; two more steps carry the clock past it,
        // where the action is due.
        Step(2);
        EXPECT_EQ(Ran(), std::vector<std::string>{"timeout"});
        // Three further seconds, in which a countdown that restarted or fired on each frame would
        // add entries.
        Step(30);
        EXPECT_EQ(Ran(), std::vector<std::string>{"timeout"}) << "once";
        // The next turn makes another popup with the number 83, so this one is closed, dropped
        // from the manager and destroyed first.
        PopupManager::GetInstance()->ClosePopup(83, false);
        PopupManager::GetInstance()->ForgetAll();
        VexraEngine::Object::DestroyImmediate(popup->get_gameObject());
    }
}

// Closing the popup stops the countdown without the action; showing it again counts the full length.
TEST_F(SmallPopupTest, TheCountdownStopsWhenHiddenAndStartsAgainInFullWhenShown)
{
    Game::UiPanelBehaviour01* popup = MakeCountdown();
    // A length of 2 shows 2, 2 and 1 and runs the action after three seconds, which is 30 steps.
    popup->seconds = 2;
    ASSERT_NE(PopupManager::GetInstance()->ActivatePopup(83, 0), nullptr);
    // Stops 5 steps short of the end. The 40 steps after closing would run the action if the count
    // went on while hidden.
    Step(25);
    PopupManager::GetInstance()->ClosePopup(83, false);
    Step(40);
    EXPECT_TRUE(Ran().empty());
    ASSERT_NE(PopupManager::GetInstance()->ActivatePopup(83, 0), nullptr);
    // A count resumed from where it stopped would end after about 5 of these steps. Still reading
    // 1 after 25 shows that it began again at the full length.
    Step(25);
    EXPECT_EQ(Text(popup->countdownLabel), "Closing in 1");
    EXPECT_TRUE(Ran().empty()) << "the restart counts the whole length again";
    // Brings the second count to 35 steps, past its end at 30.
    Step(10);
    EXPECT_EQ(Ran(), std::vector<std::string>{"timeout"});
}

TEST_F(SmallPopupTest, ConfirmingDuringTheCountdownSendsTheSwitchAndTheActionNeverRuns)
{
    // A stored track of kind 2 replaces the "-1 / -1" that the popup shows when there is none.
    auto* entry = cv::New<Game::UserCollectionEntry>();
    entry->kind = 2;
    entry->charge = 7;
    entry->switchFlag = 1;
    auto* list = cv::New<cv::List<Game::UserCollectionEntry*>>();
    list->Add(entry);
    Game::UserCollectionModel::get_Instance()->Load(list);
    Game::UiPanelBehaviour01* popup = MakeCountdown();
    ASSERT_NE(PopupManager::GetInstance()->ActivatePopup(83, 0), nullptr);
    Step(15);
    // Only the part up to the slash is compared, so the test fixes the stored charge of 7 and
    // leaves the second number open.
    EXPECT_EQ(Text(popup->valueLabel).substr(0, 4), "7 / ");
    // Taken before the confirm, so this count is also the index of the first frame sent after it.
    const size_t before = m_Server->SeenCount();
    popup->OnConfirm();
    ASSERT_TRUE(Answered(before)) << LogText();
    const GameTests::SeenFrame sent = m_Server->Seen()[before];
    EXPECT_EQ(sent.Int("code"), 1329);
    EXPECT_EQ(sent.Int("leadNumber"), 2) << "the switch";
    EXPECT_EQ(sent.fields.at("firstText"), "2");
    // The stored flag is 1 and the request carries 0.
    EXPECT_EQ(sent.fields.at("secondText"), "0");
    EXPECT_FALSE(Open(83)) << "the answer closes the popup";
    // Eight seconds, longer than the whole six-second countdown, so an action that was merely
    // delayed would show up as well.
    Step(80);
    EXPECT_TRUE(Ran().empty());
}

TEST_F(SmallPopupTest, TheQuantityStaysWithinOneToFiveAndGoesOutAsRequest1316)
{
    auto* popup = MakePopup<Game::UiPanelBehaviour03>(42, [](VexraEngine::Transform* root) {
        MakeSceneChild(root, "Title");
        VexraEngine::Transform* counter = MakeSceneChild(root, "Counter")->get_transform();
        MakeSceneChild(counter, "Sprite")->AddComponent<NGUI::UISprite>();
        MakeSceneChild(counter, "Less");
        MakeSceneChild(counter, "More");
        MakeSceneChild(counter, "Label")->AddComponent<NGUI::UILabel>();
    });
    // The call is matched by its name and takes its arguments as an array of boxed values. The 31
    // comes back below as the request's selectC.
    popup->ReceiveCall(CV_LIT(u"UiPanelBehaviour03.Setup"), OneNumber(31));
    ASSERT_NE(PopupManager::GetInstance()->ActivatePopup(42, 0), nullptr);
    EXPECT_EQ(popup->count, 5);
    // The count opens at its upper limit, so each of these presses must leave it at 5.
    for (int i = 0; i < 5; ++i)
        popup->Increase();
    EXPECT_EQ(popup->count, 5);
    // Six presses from 5 go 4, 3, 2, 1 and then twice hold at 1.
    for (int i = 0; i < 6; ++i)
        popup->Decrease();
    EXPECT_EQ(popup->count, 1);
    // Two presses from 1 give 3, and the label and the sprite name must both follow the count.
    popup->Increase();
    popup->Increase();
    EXPECT_EQ(Text(popup->countLabel), "3");
    EXPECT_EQ(Utf8Of(popup->countSprite->get_spriteName()), "count_3");

    // Makes the server refuse the request, to show that closing does not depend on success.
    m_Server->SetResult(1316, 9);
    const size_t before = m_Server->SeenCount();
    ASSERT_TRUE(popup->OnConfirm());
    ASSERT_TRUE(Answered(before)) << LogText();
    const GameTests::SeenFrame sent = m_Server->Seen()[before];
    EXPECT_EQ(sent.Int("leadNumber"), 1);
    EXPECT_EQ(sent.Int("selectC"), 31);
    EXPECT_EQ(sent.fields.at("firstText"), "3");
    EXPECT_FALSE(Open(42)) << "a refused answer closes the popup too";

    // The count was 3 when the popup closed, so reading 5 shows that opening resets it.
    ASSERT_NE(PopupManager::GetInstance()->ActivatePopup(42, 0), nullptr);
    EXPECT_EQ(popup->count, 5) << "shown again at 5";
}

TEST_F(SmallPopupTest, TheEnteredTextGoesOutAsAValueAndAnEmptyOneShowsTheMessageBox)
{
    auto* popup = MakePopup<Game::TextEntryPanel>(41, [](VexraEngine::Transform* root) {
        VexraEngine::Transform* input = MakeSceneChild(root, "Input")->get_transform();
        MakeSceneChild(input, "Label")->AddComponent<NGUI::UILabel>();
    });
    // Follows the tree built above by index, root to Input to Label, to set the text a player
    // would have typed.
    NGUI::UILabel* label = popup->get_transform()->GetChild(0)->GetChild(0)->GetComponent<NGUI::UILabel>();
    popup->ReceiveCall(CV_LIT(u"UiPanelBehaviour08.Setup"), OneNumber(12));
    ASSERT_NE(PopupManager::GetInstance()->ActivatePopup(41, 0), nullptr);

    const size_t idle = m_Server->SeenCount();
    label->set_text(cv::Str(""));
    EXPECT_FALSE(popup->OnConfirm());
    // Gives the client five updates to deliver a request sent by mistake. Comparing the count at
    // once could miss a frame still on its way.
    for (int i = 0; i < 5; ++i)
        m_Client->Update();
    EXPECT_EQ(m_Server->SeenCount(), idle);
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "text_entry_empty");
    // A refused text leaves the popup open, so the player can correct it.
    EXPECT_TRUE(Open(41));

    // A single space counts as text and is sent untrimmed. The second text is full of format marks
    // and a colour tag, which would change or vanish if it were formatted on the way.
    for (const char* text : {" ", "{0} %s %n [ff0000]"})
    {
        SCOPED_TRACE(text);
        // The first answer closes the popup, so the second turn has to open it again.
        ASSERT_NE(PopupManager::GetInstance()->ActivatePopup(41, 0), nullptr);
        label->set_text(cv::Str(text));
        m_Server->SetResult(1316, 9);
        const size_t before = m_Server->SeenCount();
        ASSERT_TRUE(popup->OnConfirm());
        ASSERT_TRUE(Answered(before)) << LogText();
        const GameTests::SeenFrame sent = m_Server->Seen()[before];
        EXPECT_EQ(sent.Int("leadNumber"), 3);
        EXPECT_EQ(sent.Int("selectC"), 12);
        // The text travels escaped in the frame and has to be unescaped before it can be compared
        // with what was typed.
        EXPECT_EQ(GameTests::Unescape(sent.fields.at("firstText")), text) << "as typed, never formatted";
        EXPECT_FALSE(Open(41));
    }
}

// Popup 84 over an atlas of twelve two-letter sprites among longer names: the twelve codes and the
// default make 13, three rows of six, the last with one cell shown; the profile's code is selected
// in lower case, or the default when the atlas has no such code.
TEST_F(SmallPopupTest, TheCodePickerListsOnlyItsAtlasesTwoLetterCodesAndSelectsTheProfilesOrTheDefault)
{
    // OpenButton and x are there to be left out: one name is too long and the other too short to
    // be a code.
    auto* atlas = MakeSceneChild(nullptr, "Codes")->AddComponent<NGUI::UIAtlas>();
    for (const char* name : {"jp", "OpenButton", "us", "fr", "de", "x", "gb", "it", "es", "kr", "br", "ca", "mx", "au"})
    {
        auto* sprite = cv::New<NGUI::UISpriteData>();
        sprite->name = cv::Str(name);
        atlas->spriteList->Add(sprite);
    }
    auto* popup = MakePopup<Game::UiPanelBehaviour04>(84, [&](VexraEngine::Transform* root) {
        VexraEngine::GameObject* view = MakeSceneChild(root, "View");
        view->AddComponent<NGUI::UIPanel>();
        view->AddComponent<NGUI::UIScrollView>();
        MakeSceneChild(view->get_transform(), "Wrap")->AddComponent<NGUI::UIWrapContent>()->itemSize = 20;
        MakeSceneChild(root, "CodeAtlas")->AddComponent<NGUI::UISprite>()->set_atlas(atlas);
        // One row of six cells serves as the pattern for the list. Each cell's Code, Frame and
        // Mark must keep this order, since the checks below read Code as child 0 and the Tick
        // under Mark as child 2, then 0.
        VexraEngine::Transform* row = MakeSceneChild(root, "CodeRow")->get_transform();
        for (int c = 0; c < 6; ++c)
        {
            VexraEngine::GameObject* cell = MakeSceneChild(row, ("Cell" + std::to_string(c)).c_str());
            cell->AddComponent<NGUI::UIButton>();
            MakeSceneChild(cell->get_transform(), "Code")->AddComponent<NGUI::UISprite>();
            MakeSceneChild(cell->get_transform(), "Frame");
            MakeSceneChild(MakeSceneChild(cell->get_transform(), "Mark")->get_transform(), "Tick");
        }
    });
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    profile->CreateNew(CV_LIT(u""), 0, false);
    // Stored in upper case while the atlas has gb, so the selection can match only after lowering
    // the case.
    profile->levelInfo->get_ProfileData()->TagText = CV_LIT(u"GB");
    auto* closed = cv::Delegate<void()>::FromLambda([] { Ran().push_back("close"); });
    // The argument is the action to run on closing, built in place by a lambda that is called at
    // once.
    popup->ReceiveCall(CV_LIT(u"UiPanelBehaviour04.Setup"), [&] {
        auto* args = cv::Array<System::Object*>::New(1);
        (*args)[0] = closed;
        return args;
    }());
    ASSERT_NE(PopupManager::GetInstance()->ActivatePopup(84, 0), nullptr);
    std::string listed;
    for (const cv::Str code : *popup->codes)
        listed += Utf8Of(code) + " ";
    // The codes keep the atlas's order, and the default, un, is appended last.
    EXPECT_EQ(listed, "jp us fr de gb it es kr br ca mx au un ");
    EXPECT_EQ(Utf8Of(popup->selected), "gb") << "the stored code in lower case";

    VexraEngine::Transform* rows = popup->wrap->get_transform();
    // The wrap holds eight rows, more than the 13 codes need. Five of them stay inactive and are
    // skipped when the shown rows are collected.
    ASSERT_EQ(rows->get_childCount(), 8);
    std::vector<std::string> shown;  // per row: the shown cells' codes, "-" a hidden cell
    for (int r = 0; r < rows->get_childCount(); ++r)
    {
        VexraEngine::Transform* row = rows->GetChild(r);
        if (!row->get_gameObject()->get_activeSelf())
            continue;
        std::string cells;
        for (int c = 0; c < 6; ++c)
        {
            VexraEngine::Transform* cell = row->GetChild(c);
            // The star marks a cell whose Tick is active, so the expected texts also prove that
            // only one code is marked.
            const bool marked = cell->GetChild(2)->GetChild(0)->get_gameObject()->get_activeSelf();
            cells += cell->get_gameObject()->get_activeSelf()
                         ? Utf8Of(cell->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()) + (marked ? "*" : "")
                         : std::string("-");
            cells += " ";
        }
        shown.push_back(cells);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"jp us fr de gb* it ", "es kr br ca mx au ", "un - - - - - "}));

    // A click on a cell selects its code; the confirm stores it, sends it and runs the close action.
    NGUI::UIButton::current = rows->GetChild(0)->GetChild(1)->GetComponent<NGUI::UIButton>();
    // The handler learns which cell was clicked from UIButton::current, so the test sets it before
    // the call and clears it afterwards. Row 0, cell 1 is us.
    popup->OnCellClick();
    NGUI::UIButton::current = nullptr;
    EXPECT_EQ(Utf8Of(popup->selected), "us");
    // The mark must move: on at cell 1 (us) and off at cell 4 (gb), without reopening the popup.
    EXPECT_TRUE(rows->GetChild(0)->GetChild(1)->GetChild(2)->GetChild(0)->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(rows->GetChild(0)->GetChild(4)->GetChild(2)->GetChild(0)->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(popup->OnConfirm());
    EXPECT_EQ(Utf8Of(profile->GetProfileCode()), "us");
    EXPECT_EQ(Ran(), std::vector<std::string>{"close"});
    EXPECT_FALSE(popup->OnConfirm()) << "the stored code again: nothing saved, no close action";
    EXPECT_EQ(Ran(), std::vector<std::string>{"close"});

    // Shown again: a stored code the atlas does not have selects the default; an upper-case one
    // that it has in lower case differs from it, so the confirm stores the lower-case form.
    struct Case
    {
        // stored is the profile's code before opening, selected the one the popup should pick, and
        // saves whether the confirm should report a change.
        const char* stored;
        const char* selected;
        bool saves;
    };
    for (const Case& c : {Case{"zz", "un", true}, Case{"UN", "un", true}, Case{"un", "un", false}})
    {
        SCOPED_TRACE(c.selected);
        // The selection is made on opening, so the popup is closed before the stored code changes
        // and opened again after it.
        PopupManager::GetInstance()->ClosePopup(84, false);
        profile->levelInfo->get_ProfileData()->TagText = cv::Str(c.stored);
        ASSERT_NE(PopupManager::GetInstance()->ActivatePopup(84, 0), nullptr);
        EXPECT_EQ(Utf8Of(popup->selected), c.selected);
        // The comparison with the stored code respects case: UN against un is a change and is
        // saved, un against un is not.
        EXPECT_EQ(popup->OnConfirm(), c.saves);
        EXPECT_EQ(Utf8Of(profile->GetProfileCode()), c.saves ? c.selected : c.stored);
    }
}
}  // namespace SmallPopupTests
