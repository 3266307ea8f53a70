// Popup 10's panel on scene objects, against the tests' loopback game server: the cards and the
// submit button of each mode, the name request's fields (the name cleaned and cut before it is
// sent), the first mode's answer changing to the home scene, and the error codes' messages with
// the panel built again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Game/Common/Tests/ServerReplyWriter.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Tests/AnswerFixture.h"
#include "Game/Server/Tests/LoopbackSession.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Account/NameEntryPanel.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIInput.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"
#include "Kits/Corvic/Scanned.h"

namespace NameEntryPanelTests
{
using Game::NameEntryPanel;
using GameTests::LogText;
using GameTests::ReplyWriter;

// Builds a name entry panel from bare scene objects and drives it through a loopback server
// session. SetUp prepares the stored defaults, the session, a scene manager and a connected client
// before it makes the panel, so a test only has to call Start, choose a card, type into m_Input
// and submit. Replies are scripted per request code beforehand, Answered pumps until they are
// handled, and the requests are then read back from the frames the server saw. The scene manager,
// the singletons and the defaults outlive a single test, so TearDown resets them.
class NameEntryPanelTest : public FieldSceneTest, public GameTests::LoopbackSession
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        // The scene change's fade reads the frame time.
        m_Time.Make(10.0);
        m_Time.time->ResetTime(true);
        char pattern[] = "/tmp/name-entry-XXXXXX";
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array. The fresh
        // folder keeps one test's stored defaults from reaching another.
        m_Folder = mkdtemp(pattern);
        uikit::UserDefaults::ConfigureStandard(m_Folder, "com.example.game", 0, nullptr, nullptr);
        Game::MessageFactory::SetScriptAssembly("Game.dll");
        StartSession(nullptr);
        auto* managerObject = cv::New<VexraEngine::GameObject>();
        managerObject->Construct(cv::Str("GameSceneManager"));
        Game::GameSceneManager::SetInstance(managerObject->AddComponent<Game::GameSceneManager>());
        Game::UserProfile::get_Instance()->Reset();
        Game::ServerRequestManager::GetInstance()->playerStateReady = true;
        // The connection is dereferenced on the next line, so a failure has to stop here. A fatal
        // failure in SetUp skips the test body but still runs TearDown, with m_Panel still null.
        ASSERT_TRUE(m_Client->EnsureConnection());
        m_Client->connection->Connect();
        ASSERT_TRUE(m_Client->IsConnected());
        // The panel is awake but not started: a test calls Start itself, after choosing the second
        // mode if it wants that one.
        m_Panel = MakePanel();
    }
    void TearDown() override
    {
        NGUI::UIButton::current = nullptr;
        Game::GameSceneManager::SetInstance(nullptr);
        StopSession();
        Game::ResetSingletonsForTests();
        Game::ServerRequestManager::ResetForTests();
        // The defaults are pointed away from the folder before the folder is deleted.
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::filesystem::remove_all(m_Folder);
        FieldSceneTest::TearDown();
        m_Time.Destroy();
    }
    // The prefab's shape: two groups of two cards (each a button tagged with its index), the
    // submit button's sprite, the title label and the name input.
    NameEntryPanel* MakePanel()
    {
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "Popup10");
        for (const char* group : {"FirstCards", "SecondCards"})
        {
            VexraEngine::Transform* cards = MakeSceneChild(root->get_transform(), group)->get_transform();
            // The index starts again in each group, so the cards are tagged 0, 1, 0, 1 while
            // m_Cards holds them in one run: 0 and 1 are the first group, 2 and 3 the second.
            int32_t index = 0;
            for (const char* card : {"CardA", "CardB"})
            {
                VexraEngine::GameObject* object = MakeSceneChild(cards, card);
                object->AddComponent<Game::IntTag>()->set_Value(index++);
                m_Cards.push_back(object->AddComponent<NGUI::UIButton>());
                MakeSceneChild(object->get_transform(), "Cover");
            }
        }
        MakeSceneChild(root->get_transform(), "Submit")->AddComponent<NGUI::UISprite>();
        MakeSceneChild(root->get_transform(), "Title")->AddComponent<NGUI::UILabel>();
        m_Input = MakeSceneChild(root->get_transform(), "Name")->AddComponent<NGUI::UIInput>();
        // The root is inactive while the component is added, so nameInput is already set when the
        // activation below wakes the panel.
        root->SetActive(false);
        auto* panel = root->AddComponent<NameEntryPanel>();
        panel->nameInput = m_Input;
        root->SetActive(true);
        return panel;
    }
    // Calls the group's handler directly with the card set as the current button, then clears it
    // so that no later call finds a stale one. Click(1, true) uses m_Cards[3], the second card of
    // the second group.
    void Click(size_t card, bool secondGroup)
    {
        NGUI::UIButton::current = m_Cards[card + (secondGroup ? 2 : 0)];
        if (secondGroup)
            m_Panel->OnSecondModeOptionClicked();
        else
            m_Panel->OnFirstModeOptionClicked();
        NGUI::UIButton::current = nullptr;
    }
    bool SubmitShown() { return m_Panel->submitButton->get_gameObject()->get_activeSelf(); }
    // Pumps until the server saw the request and the client has nothing pending.
    bool Answered(size_t before, size_t requests = 1)
    {
        // Both conditions are needed: the server sees a request before the client has handled its
        // answer, and the client may have nothing pending before the last expected request is out.
        // The caller must read SeenCount before it submits, or the request is already counted in
        // before.
        return PumpUntil([&] { return m_Server->SeenCount() >= before + requests && m_Client->PendingCount() == 0; });
    }

    std::string m_Folder;
    TestTimeAndInputManagers m_Time;
    NameEntryPanel* m_Panel = nullptr;
    NGUI::UIInput* m_Input = nullptr;
    cv::ScannedVector<NGUI::UIButton*> m_Cards;
};

TEST_F(NameEntryPanelTest, TheFirstModeShowsSubmitAfterAChoiceOfItsOwnGroupAndSendsNothingForAnEmptyName)
{
    m_Panel->Start();
    EXPECT_TRUE(m_Panel->firstGroup->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(m_Panel->secondGroup->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(SubmitShown());
    Click(1, true);
    EXPECT_FALSE(SubmitShown()) << "a card of the other mode's group does nothing";
    EXPECT_EQ(m_Panel->choice, 0);
    Click(1, false);
    EXPECT_TRUE(SubmitShown());
    EXPECT_EQ(m_Panel->choice, 1);

    // The name consists of two control characters only, so cleaning it leaves an empty text
    // although the input itself is not empty.
    m_Input->set_value(cv::Str("\x01\x02"));
    const size_t before = m_Server->SeenCount();
    EXPECT_FALSE(m_Panel->Submit()) << "nothing of the name is left to send";
    EXPECT_FALSE(m_Panel->SubmitDefault());
    // A few client updates give a request queued by mistake the chance to reach the server before
    // the counts are compared.
    for (int i = 0; i < 5; ++i)
        m_Client->Update();
    EXPECT_EQ(m_Server->SeenCount(), before);
}

// The panel wires its cards' buttons to its groups' handlers: a kit click on a card chooses it.
TEST_F(NameEntryPanelTest, ACardsButtonClickReachesItsGroupsHandler)
{
    m_Panel->Start();
    // This card is tagged 0, which is also the choice before any click, so only the hidden submit
    // button can show that the click was ignored.
    m_Cards[2]->OnClick();
    EXPECT_FALSE(SubmitShown()) << "the second mode's card in the first mode";
    m_Cards[1]->OnClick();
    EXPECT_EQ(m_Panel->choice, 1);
    EXPECT_TRUE(SubmitShown());
    // With 1 already chosen, a handler that ignored the mode would now change the choice to this
    // card's 0.
    m_Cards[2]->OnClick();
    EXPECT_EQ(m_Panel->choice, 1);
}

TEST_F(NameEntryPanelTest, TheFirstModesNameGoesOutCutAndItsAnswerChangesToTheHomeScene)
{
    m_Panel->Start();
    Click(1, false);
    std::u16string typed(10000, u'a');
    // Four characters replace four, so the text stays 10000 long. Cleaning comes before cutting:
    // "Rin" and nine of the a's make 12, while cutting first would keep the control character
    // among the 12 and send only 11.
    typed.replace(0, 4, u"R\u0007in");
    m_Input->set_value(cv::NewString(typed.data(), static_cast<int32_t>(typed.size())));
    // The leading 5 is the player id that the session is expected to hold at the end of the test.
    m_Server->SetPayload(1101, ReplyWriter().Int64(5).Text("Rinaaaaaaaaa").Int32(1).Get());
    m_Server->SetPayload(1102, ReplyWriter().Int32(2).Get());
    const size_t before = m_Server->SeenCount();
    ASSERT_TRUE(m_Panel->Submit());
    ASSERT_TRUE(Answered(before)) << LogText();
    // The frame at index before is the first one sent after the count was taken, which is the name
    // request itself; later requests follow it.
    const GameTests::SeenFrame sent = m_Server->Seen()[before];
    EXPECT_EQ(sent.fields.at("nameText"), "Rinaaaaaaaaa") << "the control character gone, cut to 12";
    EXPECT_EQ(sent.Int("nameNumber"), 1);
    // This field carries the mode's number: 1 for the first mode, 0 for the second, as the error
    // code test checks.
    EXPECT_EQ(sent.Int("mainArg"), 1);
    EXPECT_EQ(Utf8Of(Game::GameSceneManager::GetInstance()->currentSceneName), "Home");
    EXPECT_EQ(Utf8Of(Game::UserProfile::get_Instance()->GetProfileText()), "Rinaaaaaaaaa");
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    EXPECT_EQ(profile->registeredFlag, 1);
    ASSERT_NE(profile->levelInfo->record, nullptr);
    EXPECT_EQ(profile->levelInfo->record->get_Count(), 3) << "the registered profile's count";
    EXPECT_EQ(Game::ServerSession::get_Instance()->GetPlayerId(), 5) << "the session takes the registered player";
    Game::ServerSession::get_Instance()->SetPlayerId(0);
}

// The registered player's start-up data comes from the server: the answer asks for it, the
// server's master-data patches first (the shop's rows among them: its offers are in the event
// table), and the roster the server gives (twelve units of its own) is the player's before home
// is entered.
TEST_F(NameEntryPanelTest, TheRegistrationAsksForTheStartUpDataAndTheServersRosterFillsThePlayers)
{
    const std::string fixtures = std::string(VEXRA_SOURCE_DIR) + "/Game/Server/Tests/Fixtures/";
    const struct
    {
        int32_t code;
        const char* file;
    } answers[] = {{1402, "shop-1402.txt"},     {1204, "unit-list-1204.txt"}, {1205, "answer-1205.txt"}, {1207, "answer-1207.txt"},
                   {1208, "answer-1208.txt"},   {1209, "answer-1209.txt"}, {1211, "answer-1211.txt"},
                   {1213, "answer-1213.txt"}};
    // All the answers are in place before Submit, because the later requests are sent by the
    // client itself once the registration is answered.
    for (const auto& answer : answers)
    {
        const GameTests::FixtureResult fixture = GameTests::LoadAnswerFixture(fixtures + answer.file);
        ASSERT_TRUE(fixture.ok) << fixture.error;
        m_Server->SetPayload(answer.code, fixture.payload);
    }
    m_Server->SetPayload(1101, ReplyWriter().Int64(5).Text("Rin").Int32(1).Get());
    m_Panel->Start();
    Click(0, false);
    m_Input->set_value(cv::Str("Rin"));
    const size_t before = m_Server->SeenCount();
    ASSERT_TRUE(m_Panel->Submit());
    ASSERT_TRUE(PumpUntil([&] {
        // Nine requests are the registration and one for each of the eight fixture answers.
        // Waiting for a single request could stop before the rest of the chain has gone out.
        return m_Server->SeenCount() >= before + 9 && m_Client->PendingCount() == 0;
    })) << LogText();
    std::vector<int32_t> codes;
    for (size_t i = before; i < m_Server->SeenCount(); ++i)
        codes.push_back(m_Server->Seen()[i].Int("code"));
    // Comparing the whole list fixes the order as well as the set, so an extra, missing or swapped
    // request fails here.
    EXPECT_EQ(codes, (std::vector<int32_t>{1101, 1402, 1204, 1205, 1207, 1208, 1209, 1211, 1213}));
    // The frame right after the registration is the master-data request, code 1402.
    const GameTests::SeenFrame patches = m_Server->Seen()[before + 1];
    EXPECT_EQ(patches.Int("leadNumber"), 1);
    EXPECT_EQ(patches.fields.at("firstText"), "master");
    EXPECT_EQ(patches.fields.at("secondText"), "1");
    std::vector<std::string> offers;
    // The patch is checked by its effect on the event table: rows with ids 960001 to 960005 count
    // only if their second key marks them as shop offers.
    for (Game::EventRecord* row : *Game::MasterDataRegistry::get_Instance()->get_EventTable()->GetAll())
        if (row->id >= 960001 && row->id <= 960005 && Utf8Of(row->key2) == "shop_offer")
            offers.push_back(Utf8Of(row->key1));
    EXPECT_EQ(offers.size(), 5u) << "the shop's offers from the patch";
    EXPECT_EQ(Game::UnitRosterManager::get_Instance()->GetMainCount(), 12) << LogText();
    EXPECT_EQ(Utf8Of(Game::GameSceneManager::GetInstance()->currentSceneName), "Home");
}

TEST_F(NameEntryPanelTest, EachErrorCodeShowsItsTextAndThePanelStartsAgainWithAnEmptyName)
{
    struct Case
    {
        int32_t code;
        const char* key;  // null: no message
    };
    const Case cases[] = {{20001, "name_entry_error_20001"}, {20002, "name_entry_error_20002"},
                          {20003, "name_entry_error_20003"}, {20004, "name_entry_error_20004"}, {20005, nullptr}};
    // The mode is set before Start so that the second group is the one shown. No card is clicked
    // in this test, so Submit also has to go through without a choice.
    m_Panel->SetSecondMode(true);
    m_Panel->Start();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        // Each pass replaces the result scripted for the same request code, so the one panel meets
        // the five errors one after another.
        m_Server->SetResult(1101, c.code);
        m_Input->set_value(cv::Str("Kai"));
        // The last key survives from pass to pass. For 20005 it is still the text of 20004, and it
        // has to stay that way to show that no new message came.
        const cv::Str lastBefore = Game::MessageBoxManager::LastKey();
        const size_t before = m_Server->SeenCount();
        ASSERT_TRUE(m_Panel->Submit());
        ASSERT_TRUE(Answered(before)) << LogText();
        EXPECT_EQ(m_Server->Seen()[before].Int("mainArg"), 0) << "the second mode's number";
        if (c.key != nullptr)
            EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), c.key);
        else
            EXPECT_TRUE(Game::MessageBoxManager::LastKey() == lastBefore) << "no message for another code";
        // The panel empties the input after an error, which is why each pass types the name again.
        EXPECT_EQ(m_Input->get_value().Length(), 0);
        EXPECT_TRUE(m_Panel->secondGroup->get_gameObject()->get_activeSelf()) << "built again";
    }
}
}  // namespace NameEntryPanelTests
