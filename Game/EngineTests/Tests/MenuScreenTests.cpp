// The menu screen manager's two detail-panel slots over a panel prefab made in the test: closing
// and the blocker, the first open's wiring, the fills' texts and buttons, and the actions, whose
// requests wait on the server client and whose answers the tests deliver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/DetailPanelPrefab.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/DetailPanels/MenuScreenParts.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/Player/ResourceManager.h"
#include "Kits/Corvic/Scanned.h"

namespace MenuScreenTests
{
using Game::MenuScreenManager;
using Game::UserStorage;
namespace Parts = Game::MenuParts;

// Popup 11's screen: the messages it was sent.
class ListScreenLog final : public Game::PopupScreen
{
public:
    // Only records the message, so tests can compare the names and their order with what the menu
    // manager sent.
    void ReceiveMessage(cv::Str message) override { Messages().push_back(Utf8Of(message)); }
    // Static, so tests read the messages without holding the screen that was opened in SetUp. The
    // list outlives the screen and is cleared for each test.
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    CV_CLASS(ListScreenLog, Game::PopupScreen);
};
}  // namespace MenuScreenTests

void RegisterMenuScreenTestScripts(cv::Image* image) { cv::RegisterClass<MenuScreenTests::ListScreenLog>(image); }

namespace MenuScreenTests
{

// Each test gets its own preferences, empty stores, a panel prefab behind a resource path and a
// menu manager. Requests stay in the client's pending list until a test hands one to Answer, so
// the state before and after an answer can be checked separately.
class MenuScreenTest : public FieldSceneTest
{
protected:
    static constexpr int64_t kKind4 = 40000000000000000LL;
    // The item tests build their ids as this base plus a small number. Pieces of equipment get
    // theirs from UserStorage instead.
    static constexpr int64_t kKind3 = 30000000000000000LL;

    // The order matters: the tagged root, the prefab entry and the loaded profile are in place
    // before the manager is fetched, which is the last step.
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Prefs.Create("menu-screens");
        m_Prefs.NewStart();
        // A box an earlier suite of the process left waiting would read as this suite's question.
        if (Game::MessageDialog* left = Game::MessageBoxManager::LastDialog(); left != nullptr)
            left->open = false;
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
        GameObject* root = MakeGameObject("UIRoot");
        Tag(root, "UIRoot");
        MakePrefab();
        // Maps the path to the prefab's instance id, so the slots are made from the prefab built
        // here.
        m_Resources->AddEntry("ui/detailpanel", Native(m_Prefab)->GetInstanceID());
        Game::UserProfile* profile = Game::UserProfile::get_Instance();
        profile->CreateNew(CV_LIT(u""), 1, false);
        profile->loaded = true;
        profile->readyFlag = true;
        // Enough for the fee in the unequip test, which sets it to zero itself to provoke the
        // shortage.
        profile->levelInfo->record->CurrencyA = 100000;
        UserStorage::get_Instance()->Clear();
        Game::ItemInventory::get_Instance()->Clear();
        // Points requests at a loopback port where these tests run no game server, so the answers
        // come from Answer alone.
        Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
        // Drops the client of an earlier test together with the requests still waiting on it.
        Game::ServerClient::SetInstance(nullptr);
        Game::PopupManager::Open(Game::PopupManager::kListPopup, cv::New<ListScreenLog>());
        // Opening the popup may already have sent it messages; clearing afterwards leaves only
        // those the test causes.
        ListScreenLog::Messages().clear();
        CapturedLog::Lines().clear();
        Game::GameLog::SetSink(&CapturedLog::Capture);
        menus = MenuScreenManager::GetInstance();
    }
    // Releases in reverse: clicks and logging first, then requests, the manager's object, and last
    // the resources it was built from.
    void TearDown() override
    {
        NGUI::UIButton::current = nullptr;
        Game::GameLog::SetSink(nullptr);
        Game::ServerClient::Instance()->ClearPending();
        Game::ServerClient::SetInstance(nullptr);
        // Asks for the manager that exists through Current; GetInstance is the call that SetUp
        // uses to obtain one.
        if (MenuScreenManager* live = MenuScreenManager::Current())
            VexraEngine::Object::DestroyImmediate(live->get_gameObject());
        // Unregistered before it is deleted, so the game's manager table does not keep a pointer
        // to a dead object.
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        m_Prefs.Remove();
        FieldSceneTest::TearDown();
    }

    // The prefab is switched off so that the template itself is not an active panel in the scene.
    void MakePrefab()
    {
        m_Prefab = Keep(DetailPanelPrefab::Make(nullptr));
        m_Prefab->SetActive(false);
    }

    // Creates a piece in the given list and returns its id, where 0 means failure. The check is an
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    int64_t AddPiece(int32_t list, int32_t equipmentId = 210003, int32_t statA = 10, int32_t statC = 3)
    {
        const int64_t uid = UserStorage::get_Instance()->Create(list, equipmentId, 1, 0, statA, 0, statC, 0, 0, 0, 0, 0, false);
        EXPECT_NE(uid, 0);
        return uid;
    }
    VexraEngine::Transform* Panel(int32_t slot) { return menus->PanelAt(slot); }
    static bool Shown(VexraEngine::Transform* part) { return part->get_gameObject()->get_activeSelf(); }
    // The shown buttons of a panel: "r<n>" row buttons, "c<n>" column buttons, "lock".
    static std::string Buttons(VexraEngine::Transform* panel)
    {
        // Rows come first, then columns, then the lock. Every button adds a trailing space but
        // "lock" does not, so a panel without the lock reads "r6 c1 c2 " with the space at its
        // end.
        std::string shown;
        for (int i = 1; i <= 8; ++i)
            if (Shown(Parts::RowButton(panel, i)))
                shown += "r" + std::to_string(i) + " ";
        for (int i = 1; i <= 3; ++i)
            if (Shown(Parts::ColumnButton(panel, i)))
                shown += "c" + std::to_string(i) + " ";
        if (Shown(Parts::Child(panel, Parts::kLockBadge)))
            shown += "lock";
        return shown;
    }
    static std::string LabelText(VexraEngine::Transform* panel, const char16_t* name) { return Utf8Of(Parts::Label(panel, name)->get_text()); }
    // A click on the panel's button: the kit's current button set while the handler runs.
    template <void (MenuScreenManager::*Handler)()>
    void Click(VexraEngine::Transform* button)
    {
        // Handlers take no argument and learn which button was pressed from this global. It is
        // cleared afterwards so that no later handler sees a stale button. The handler runs even
        // if the button is hidden.
        NGUI::UIButton::current = button->GetComponent<NGUI::UIButton>();
        (menus->*Handler)();
        NGUI::UIButton::current = nullptr;
    }
    // Gives an empty list, not null, when no request of the code waits; the refused move below
    // counts on that.
    static cv::List<Game::ServerRequest*>* Pending(int32_t code) { return Game::ServerClient::Instance()->FindPendingByCode(code); }
    // The action records of the 1400 requests waiting.
    static cv::ScannedVector<Game::UserValueRecord*> Actions()
    {
        // Reads every waiting 1400 request in list order. Answered requests stay in the list, so a
        // test with two sales finds its second one at index 1.
        cv::ScannedVector<Game::UserValueRecord*> sent;
        for (Game::ServerRequest* request : *Pending(1400))
            sent.push_back(Game::JsonUtil::Deserialize<Game::UserValueRecord>(
                Game::CommonUtil::ToText(request->get_Params()->Get(Game::RewardManager::ActionDataKey()))));
        return sent;
    }
    static std::string Param(Game::ServerRequest* request, const char16_t* key)
    {
        // Values are turned into text whatever their stored type, so ids, flags and kinds can all
        // be compared as strings.
        return Utf8Of(Game::CommonUtil::ToText(request->get_Params()->Get(cv::Str(cv::NewString(key, static_cast<int32_t>(std::char_traits<char16_t>::length(key)))))));
    }
    // The server's answer arrived: the request's success listener runs.
    static void Answer(Game::ServerRequest* request) { request->message->Completed->Invoke(request); }
    static std::vector<std::string> Boxes() { return CapturedLog::Boxes(); }
    // Compares whole lines, so a line that merely contains the text does not count.
    static bool Logged(const std::string& text)
    {
        for (const std::string& line : CapturedLog::Lines())
            if (line == text)
                return true;
        return false;
    }

    GamePrefsFolder m_Prefs;
    // Made by Produce in SetUp and deleted by hand in TearDown.
    ResourceManager* m_Resources = nullptr;
    VexraEngine::GameObject* m_Prefab = nullptr;
    MenuScreenManager* menus = nullptr;
};

// --- Slots and closing ------------------------------------------------------------------------------

TEST_F(MenuScreenTest, TheManagerIsMadeUnderTheRootWithItsBlockerOffAndClosingNothingStillFinishes)
{
    EXPECT_EQ(Utf8Of(menus->get_gameObject()->get_name()), "MenuScreenManager");
    EXPECT_EQ(menus->get_gameObject()->get_layer(), 10);
    EXPECT_EQ(Utf8Of(menus->get_transform()->get_parent()->get_gameObject()->get_name()), "UIRoot");
    // Asking again must return the same manager instead of making a second one.
    EXPECT_EQ(MenuScreenManager::GetInstance(), menus);
    ASSERT_NE(menus->blocker, nullptr);
    EXPECT_FALSE(menus->blocker->get_enabled());
    EXPECT_FALSE(menus->IsPanelActive(0));
    // False tells the caller that nothing was closed, so the back action is still free for
    // something else.
    EXPECT_FALSE(menus->CloseTopPanel());
    // An owner and a raised blocker are planted with no panel open. CloseAll must clear both even
    // though it has nothing to close, or the blocker would go on covering the screen.
    menus->SetOwnerId(77);
    menus->blocker->set_enabled(true);
    menus->CloseAll();
    EXPECT_FALSE(menus->blocker->get_enabled());
    EXPECT_EQ(menus->ownerId, 0);
    // Only slots 0 and 1 exist. Exceptions are thrown as pointers here, so the expected type is a
    // pointer.
    EXPECT_THROW(menus->IsPanelActive(2), System::IndexOutOfRangeException*);
}

TEST_F(MenuScreenTest, TwoSlotsCloseTopFirstEachCallbackOnceAndTheBlockerStaysWhileOneIsOpen)
{
    int closed0 = 0, closed1 = 0;
    // The callbacks hold references to locals of this test, so they must have run or been dropped
    // before it returns.
    menus->OpenPanel(0, 7, MenuScreenManager::Callback::FromLambda([&] { ++closed0; }), 0, false);
    menus->OpenPanel(1, 8, MenuScreenManager::Callback::FromLambda([&] { ++closed1; }), 0, false);
    EXPECT_TRUE(menus->blocker->get_enabled());
    // The offset of 280 is multiplied by the current scale, and the two slots mirror each other
    // around the centre.
    const float scale = Game::PopupManager::GetUiScale();
    EXPECT_FLOAT_EQ(Panel(0)->get_localPosition().x, 280.0f * scale) << "slot 0 right of the centre";
    EXPECT_FLOAT_EQ(Panel(1)->get_localPosition().x, -280.0f * scale);

    menus->ClosePanel(Parts::Child(Panel(0), Parts::kName)) ;  // neither panel: nothing
    EXPECT_TRUE(menus->IsPanelActive(0) && menus->IsPanelActive(1));

    // Slot 1 counts as the top one and closes first. The blocker belongs to both slots, so it
    // stays up until the second has closed as well.
    EXPECT_TRUE(menus->CloseTopPanel()) << "the back action is used up";
    EXPECT_FALSE(menus->IsPanelActive(1));
    EXPECT_TRUE(menus->IsPanelActive(0));
    EXPECT_EQ(closed1, 1);
    EXPECT_TRUE(menus->blocker->get_enabled()) << "slot 0 still open";
    menus->ClosePanelAt(0);
    EXPECT_EQ(closed0, 1);
    EXPECT_FALSE(menus->blocker->get_enabled());
    // Both slots are closed already; a callback that was not forgotten after its first call would
    // raise the sum to 3.
    menus->CloseAll();
    EXPECT_EQ(closed0 + closed1, 2) << "never twice";

    // A new callback replaces a pending one, which is never called.
    int dropped = 0, replaced = 0;
    menus->OpenPanel(1, 8, MenuScreenManager::Callback::FromLambda([&] { ++dropped; }), 0, false);
    // The slot is opened again without being closed in between, so the first callback is replaced
    // while still pending.
    menus->OpenPanel(1, 8, MenuScreenManager::Callback::FromLambda([&] { ++replaced; }), 0, false);
    menus->ClosePanelAt(1);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(replaced, 1);
}

TEST_F(MenuScreenTest, TheLargeUiScalesBothPanelsAndMovesThemOut)
{
    menus->OpenPanel(0, 7, nullptr, 0, false);
    menus->OpenPanel(1, 7, nullptr, 0, false);
    VexraEngine::PlayerPrefs::SetInt(cv::Str(Game::PopupManager::kUiSizeKey), 1);
    // The size preference changes while both panels are open, and this call applies it. With a
    // scale of 1.15 the offset becomes 280 * 1.15 = 322, compared with a tolerance because it is a
    // float product.
    menus->LayoutPanels();
    EXPECT_FLOAT_EQ(Panel(0)->get_localScale().x, 1.15f);
    EXPECT_NEAR(Panel(0)->get_localPosition().x, 322.0f, 1e-3f);
    EXPECT_NEAR(Panel(1)->get_localPosition().x, -322.0f, 1e-3f);
}

// --- Opening -------------------------------------------------------------------------------------

TEST_F(MenuScreenTest, ASlotIsMadeAndWiredOnceAndEveryOpenHidesTheButtonsFirst)
{
    menus->OpenPanel(0, 7, nullptr, 0, false);
    VexraEngine::Transform* panel = Panel(0);
    // Opening the slot again must reuse its panel; the pointer and the child count below both show
    // it.
    menus->OpenPanel(0, 7, nullptr, 0, false);
    EXPECT_EQ(Panel(0), panel) << "one panel per slot";
    EXPECT_EQ(menus->get_transform()->get_childCount(), 1);
    // The slot has been opened twice by now. Wiring on every open would leave two entries in
    // onClick, and one click would then run its handler twice.
    for (VexraEngine::Transform* button : {Parts::Child(panel, Parts::kCloseButton), Parts::RowButton(panel, 1), Parts::RowButton(panel, 8),
                                           Parts::ColumnButton(panel, 3), Parts::Child(panel, Parts::kLockBadge)})
        EXPECT_EQ(button->GetComponent<NGUI::UIButton>()->onClick->get_Count(), 1) << Utf8Of(button->get_gameObject()->get_name());
    EXPECT_EQ(Utf8Of(panel->get_gameObject()->get_name()), "7");
    EXPECT_EQ(MenuScreenManager::TaggedId(panel), 7);
    EXPECT_EQ(Buttons(panel), "");
    EXPECT_EQ(LabelText(panel, Parts::kInfo1), "detail_panel_unknown") << "kind 0: the fallback text";
    // Joining the three texts checks them at once: the sum is empty only if each label is empty.
    EXPECT_EQ(LabelText(panel, Parts::kName) + LabelText(panel, Parts::kStats) + LabelText(panel, Parts::kInfo2), "");
    EXPECT_FLOAT_EQ(Parts::Sprite(panel, Parts::kDimmer)->get_alpha(), 0.1f);

    // A reward has no id of its own, so the panel is named "Reward" and its tag is 0.
    menus->OpenRewardPanel(1, CV_LIT(u"Coin"), cv::EmptyString(), 250, false);
    EXPECT_EQ(Utf8Of(Panel(1)->get_gameObject()->get_name()), "Reward");
    EXPECT_EQ(MenuScreenManager::TaggedId(Panel(1)), 0);
    EXPECT_FLOAT_EQ(Parts::Sprite(Panel(1), Parts::kDimmer)->get_alpha(), 0.8f);
}

TEST_F(MenuScreenTest, RowsAreCentredAndTheLevelAndLockShowByTheEntry)
{
    menus->OpenPanel(0, 7, nullptr, 0, false);
    VexraEngine::Transform* panel = Panel(0);
    VexraEngine::Transform* row = Parts::ActionRow(panel);
    for (int i : {2, 5, 8})
        Parts::SetShown(Parts::RowButton(panel, i), true);
    // Hidden buttons take up no room. Three shown buttons 100 apart, centred on zero, land at
    // -100, 0 and 100, although they are numbers 2, 5 and 8 of the row.
    MenuScreenManager::CenterActiveButtons(row);
    EXPECT_FLOAT_EQ(Parts::RowButton(panel, 2)->get_localPosition().x, -100.0f);
    EXPECT_FLOAT_EQ(Parts::RowButton(panel, 5)->get_localPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(Parts::RowButton(panel, 8)->get_localPosition().x, 100.0f);

    const int64_t uid = AddPiece(1);
    Game::DataEntry* entry = UserStorage::get_Instance()->GetOrNull(uid);
    NGUI::UILabel* level = Parts::Part<NGUI::UILabel>(panel->GetChild(0)->GetChild(2));
    MenuScreenManager::ShowPlusLevel(panel, entry);
    EXPECT_EQ(Utf8Of(level->get_text()), "") << "level 1";
    // The label shows the level minus one: level 1 shows nothing, level 5 shows "+4".
    entry->SetPlusLevel(5);
    MenuScreenManager::ShowPlusLevel(panel, entry);
    EXPECT_EQ(Utf8Of(level->get_text()), "+4");
    // The state code is written straight into the entry, without a request, because only the
    // badge's reaction to it matters here.
    entry->get_First()->code = 201;
    MenuScreenManager::ShowLockBadge(panel, entry);
    EXPECT_FALSE(Shown(Parts::Child(panel, Parts::kLockBadge)));
}

// --- Fills ---------------------------------------------------------------------------------------

TEST_F(MenuScreenTest, TheEquipmentFillListsItsStatsAndShowsTheButtonsOfItsStateAndMode)
{
    // The overrides fix the stat names, so the expected text does not depend on the localisation
    // table.
    Game::Localization::SetOverride(CV_LIT(u"stat_name_1"), CV_LIT(u"ATK"));
    Game::Localization::SetOverride(CV_LIT(u"stat_name_3"), CV_LIT(u"DEF"));
    const int64_t stored = AddPiece(1, 210003, 12, 3);
    menus->OpenPanel(0, stored, nullptr, 900001, false);
    VexraEngine::Transform* panel = Panel(0);
    EXPECT_EQ(menus->ownerId, 900001);
    // The piece was made with 12 and 3 and zeros in its other stats, so only two lines appear.
    EXPECT_EQ(LabelText(panel, Parts::kStats), "ATK 12\nDEF 3") << "one break between lines, none at the end";
    EXPECT_EQ(LabelText(panel, Parts::kDescription), "");
    EXPECT_FALSE(Shown(Parts::ChildAt(Parts::Child(panel, Parts::kStats), 0))) << "no effects: no divider";
    EXPECT_EQ(Utf8Of(Parts::Part<NGUI::UISprite>(Parts::Child(panel, Parts::kIcon)->GetChild(0))->get_spriteName()), "frame_3");
    EXPECT_EQ(Buttons(panel), "r1 c1 c3 lock");
    EXPECT_EQ(Utf8Of(Parts::Part<NGUI::UISprite>(Parts::Child(panel, Parts::kLockBadge)->GetChild(0))->get_spriteName()), "lock_off");

    // The store is changed behind the open panel, and the panel is then opened again because a
    // fill reads the state at that moment. For code 100 the row shows r3 instead of r1, and c1
    // disappears.
    UserStorage::get_Instance()->GetOrNull(stored)->get_First()->code = 100;
    menus->OpenPanel(0, stored, nullptr, 900001, false);
    EXPECT_EQ(Buttons(panel), "r3 c3 lock") << "worn";
    // The only button shown in the row sits exactly in its centre.
    EXPECT_FLOAT_EQ(Parts::RowButton(panel, 3)->get_localPosition().x, 0.0f);

    UserStorage::get_Instance()->GetOrNull(stored)->get_First()->code = 2;
    // Button r5 is the one the move test uses to bring a piece back to list 1. Opening with owner
    // 0 also replaces the 900001 left by the earlier opens.
    menus->OpenPanel(0, stored, nullptr, 0, true);
    EXPECT_EQ(Buttons(panel), "r5 c1 lock") << "storage mode, list 2";
    EXPECT_EQ(menus->ownerId, 0);
}

TEST_F(MenuScreenTest, AnItemShowsUseOnlyWhenUsableAndNeverCombinesFromList2)
{
    Game::ItemInventory* items = Game::ItemInventory::get_Instance();
    ASSERT_TRUE(items->AddItem(1, kKind3 + 1, 203001, 1, false));  // use kind 9: always usable
    menus->OpenPanel(0, kKind3 + 1, nullptr, 0, false);
    VexraEngine::Transform* panel = Panel(0);
    EXPECT_EQ(Buttons(panel), "r6 c1 c2 ") << "usable and combinable";
    EXPECT_FALSE(Shown(Parts::StatusLabel(panel)->get_transform()));
    // In storage mode the same item offers r4, the move to list 2, in place of the use button r6.
    menus->OpenPanel(0, kKind3 + 1, nullptr, 0, true);
    EXPECT_EQ(Buttons(panel), "r4 c1 c2 ") << "storage mode, list 1";
    EXPECT_FALSE(Shown(Parts::StatusLabel(panel)->get_transform()));
    // The item changes list while the panel is open; the next open has to leave out c2.
    ASSERT_TRUE(items->ChangeSlot(items->FindEntry(kKind3 + 1), 2));
    menus->OpenPanel(0, kKind3 + 1, nullptr, 0, false);
    EXPECT_EQ(Buttons(panel), "r6 c1 ") << "list 2: no combining";
}

// --- Actions -------------------------------------------------------------------------------------

TEST_F(MenuScreenTest, ASaleAsksSendsRequest15AndTheStoreChangesOnlyByItsAnswer)
{
    const int64_t locked = AddPiece(1), piece = AddPiece(1);
    // Mark 1 is the lock, the same value the lock test finds after its answer. Selling such a
    // piece must stop at a notice, before the question.
    UserStorage::get_Instance()->GetOrNull(locked)->SetFirstMark(1);
    menus->OpenPanel(0, locked, nullptr, 0, false);
    Click<&MenuScreenManager::OnSellClicked>(Parts::ColumnButton(Panel(0), 1));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"detail_locked"});
    EXPECT_FALSE(Game::MessageBoxManager::IsBusy()) << "no question";

    // Slot 0 still shows the locked piece while slot 1 opens, so the check further down also
    // proves that a sale closes both panels.
    menus->OpenPanel(1, piece, nullptr, 0, false);
    Click<&MenuScreenManager::OnSellClicked>(Parts::ColumnButton(Panel(1), 1));
    ASSERT_TRUE(Game::MessageBoxManager::IsBusy());
    EXPECT_EQ(Game::MessageBoxManager::LastDialog()->type, 2);
    // Confirming the question is what sends the request; until then nothing waits on the client.
    Game::MessageBoxManager::LastDialog()->Confirm();
    cv::ScannedVector<Game::UserValueRecord*> sent = Actions();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->code, 15);
    // The ids travel as a JSON array of strings, so a piece with id 123 would be sent as ["123"].
    EXPECT_EQ(Utf8Of(sent[0]->text1), "[\"" + std::to_string(piece) + "\"]");
    EXPECT_FALSE(menus->IsPanelActive(0) || menus->IsPanelActive(1)) << "closed at once";
    EXPECT_NE(UserStorage::get_Instance()->GetOrNull(piece), nullptr) << "the server removes it with its answer";
    // Runs only the request's success listener, so the message to the list popup must come from
    // there.
    Answer((*Pending(1400))[0]);
    EXPECT_EQ(ListScreenLog::Messages(), std::vector<std::string>{"OnStorageRefresh"});

    // An item's sale: action 16 with the id list and the negated count.
    Game::ItemInventory* items = Game::ItemInventory::get_Instance();
    ASSERT_TRUE(items->AddItem(1, kKind3 + 9, 203001, 1, false));
    menus->OpenPanel(0, kKind3 + 9, nullptr, 0, false);
    Click<&MenuScreenManager::OnSellClicked>(Parts::ColumnButton(Panel(0), 1));
    ASSERT_TRUE(Game::MessageBoxManager::IsBusy());
    Game::MessageBoxManager::LastDialog()->Confirm();
    sent = Actions();
    // Two, because the answered sale of the piece is still in the pending list; the item's request
    // is the second.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1]->code, 16);
    EXPECT_EQ(Utf8Of(sent[1]->text1), "[\"" + std::to_string(kKind3 + 9) + "\"]");
    // One item is sold, and the count is sent as the change to the stock: -1.
    EXPECT_EQ(Utf8Of(sent[1]->text2), "-1");
    EXPECT_NE(items->FindEntry(kKind3 + 9), nullptr);
}

TEST_F(MenuScreenTest, AnUnequipIsRefusedBeforeItsQuestionWhenTheFeeOrListOneCannotTakeIt)
{
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    // Created directly under code 100, so the piece counts as worn without going through an equip
    // request.
    const int64_t worn = AddPiece(100, 210211);  // a piece of level 10
    // Guards the fee cases below: the piece has to have a level for them to mean what they say.
    ASSERT_GT(UserStorage::get_Instance()->GetOrNull(worn)->GetEffectiveLevel(), 0);
    menus->OpenPanel(0, worn, nullptr, 900001, false);
    VexraEngine::Transform* unequip = Parts::RowButton(Panel(0), 3);

    profile->levelInfo->record->CurrencyA = 0;
    Click<&MenuScreenManager::OnUnequipClicked>(unequip);
    EXPECT_FALSE(Game::MessageBoxManager::IsBusy()) << "too little currency: the shortage box, no question";
    EXPECT_EQ(Boxes(), std::vector<std::string>{Utf8Of(Game::RewardKinds::InsufficientCoinKey())});

    // The money is restored first, so the next refusal can only come from the fee itself. The
    // lines are cleared so that index 0 belongs to the next click.
    profile->levelInfo->record->CurrencyA = 100000;
    CapturedLog::Lines().clear();
    // The price alone still fits a signed 32-bit number, whose largest value is 2147483647; it is
    // the fee worked out from it that goes past. A wrapped fee could turn small or negative and
    // slip through the currency check.
    Game::ModelTable::get_Instance()->SetValue(CV_LIT(u"equipment_unequip_price"), cv::BoxValue<int32_t>(1000000000));
    Click<&MenuScreenManager::OnUnequipClicked>(unequip);
    EXPECT_FALSE(Game::MessageBoxManager::IsBusy()) << "a fee past 32 bits is refused, not wrapped";
    ASSERT_FALSE(CapturedLog::Lines().empty());
    EXPECT_NE(CapturedLog::Lines()[0].find("the unequip fee"), std::string::npos) << CapturedLog::Lines()[0];

    // A price the 100000 in hand can pay, so the click now gets as far as the question.
    Game::ModelTable::get_Instance()->SetValue(CV_LIT(u"equipment_unequip_price"), cv::BoxValue<int32_t>(500));
    Click<&MenuScreenManager::OnUnequipClicked>(unequip);
    ASSERT_TRUE(Game::MessageBoxManager::IsBusy());
    Game::MessageBoxManager::LastDialog()->Confirm();
    cv::ScannedVector<Game::UserValueRecord*> sent = Actions();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->code, 44);
    // The three texts are the owner given to OpenPanel, the piece, and the list it should return
    // to.
    EXPECT_EQ(Utf8Of(sent[0]->text1), "900001");
    EXPECT_EQ(Utf8Of(sent[0]->text2), std::to_string(worn));
    EXPECT_EQ(Utf8Of(sent[0]->text3), "1");
    EXPECT_TRUE(menus->IsPanelActive(0)) << "open until the answer";
    // Confirming must not touch the store: the piece keeps code 100 until the answer, which moves
    // it to list 1, closes the panel and tells the list popup.
    EXPECT_EQ(UserStorage::get_Instance()->GetOrNull(worn)->get_First()->code, 100);
    Answer((*Pending(1400))[0]);
    EXPECT_EQ(UserStorage::get_Instance()->GetOrNull(worn)->get_First()->code, 1);
    EXPECT_FALSE(menus->IsPanelActive(0));
    EXPECT_EQ(ListScreenLog::Messages(), std::vector<std::string>{"OnEquipmentRemoved"});
}

TEST_F(MenuScreenTest, TheLockTogglesThroughItsRequestAndTheBadgeFollowsTheAnswer)
{
    const int64_t piece = AddPiece(1);
    menus->OpenPanel(0, piece, nullptr, 0, false);
    VexraEngine::Transform* badge = Parts::Child(Panel(0), Parts::kLockBadge);
    // Fetched once and read after each step, because the answer has to update the badge of the
    // open panel in place.
    NGUI::UISprite* sprite = Parts::Part<NGUI::UISprite>(badge->GetChild(0));
    Click<&MenuScreenManager::OnLockClicked>(badge);
    ASSERT_EQ(Pending(1307)->get_Count(), 1);
    Game::ServerRequest* request = (*Pending(1307))[0];
    // The request names the piece in argA and the wanted state in argB, 1 to lock and 0 to unlock.
    // Its kind of 3 sets it apart from a move, which uses the same code 1307.
    EXPECT_EQ(Param(request, Game::ResultKeys::kind), "3");
    EXPECT_EQ(Param(request, Game::ResultKeys::argA), std::to_string(piece));
    EXPECT_EQ(Param(request, Game::ResultKeys::argB), "1");
    EXPECT_EQ(Utf8Of(sprite->get_spriteName()), "lock_off") << "unchanged until the answer";
    Answer(request);
    EXPECT_EQ(Utf8Of(sprite->get_spriteName()), "lock_on");
    EXPECT_EQ(UserStorage::get_Instance()->GetOrNull(piece)->GetFirstMark(), 1);
    // The answered request would stay in the list and make the next count 2.
    Game::ServerClient::Instance()->ClearPending();
    Click<&MenuScreenManager::OnLockClicked>(badge);
    ASSERT_EQ(Pending(1307)->get_Count(), 1);
    // The mark is 1 after the answer, so a second click asks for the opposite.
    EXPECT_EQ(Param((*Pending(1307))[0], Game::ResultKeys::argB), "0");
}

TEST_F(MenuScreenTest, MovesChangeTheListOnTheAnswerAndAMoveToTheSameListClosesWithALogLine)
{
    const int64_t piece = AddPiece(2);
    menus->OpenPanel(0, piece, nullptr, 0, true);
    // A piece in list 2 does not show button 4, but Click runs the handler all the same, which is
    // how the move to its own list can be tried.
    Click<&MenuScreenManager::OnMoveToList2Clicked>(Parts::RowButton(Panel(0), 4));
    EXPECT_EQ(Pending(1307)->get_Count(), 0) << "already in list 2: nothing sent";
    EXPECT_FALSE(menus->IsPanelActive(0)) << "and the panel does not wait for an answer that never comes";
    EXPECT_TRUE(Logged("MenuScreenManager: equipment " + std::to_string(piece) + " already is in list 2; nothing sent, the panels close"));

    menus->OpenPanel(0, piece, nullptr, 0, true);
    Click<&MenuScreenManager::OnMoveToList1Clicked>(Parts::RowButton(Panel(0), 5));
    ASSERT_EQ(Pending(1307)->get_Count(), 1);
    // Kind 1 marks a move, and argB carries the target list.
    EXPECT_EQ(Param((*Pending(1307))[0], Game::ResultKeys::kind), "1");
    EXPECT_EQ(Param((*Pending(1307))[0], Game::ResultKeys::argB), "1");
    EXPECT_EQ(UserStorage::get_Instance()->GetOrNull(piece)->get_First()->code, 2);
    Answer((*Pending(1307))[0]);
    // The list code changes from 2 to 1 only with the answer, and the panels close with it.
    EXPECT_EQ(UserStorage::get_Instance()->GetOrNull(piece)->get_First()->code, 1);
    EXPECT_FALSE(menus->IsPanelActive(0));

    // An item's move keeps the panels open.
    Game::ItemInventory* items = Game::ItemInventory::get_Instance();
    ASSERT_TRUE(items->AddItem(1, kKind3 + 5, 203001, 1, false));
    menus->OpenPanel(0, kKind3 + 5, nullptr, 0, true);
    Click<&MenuScreenManager::OnMoveToList2Clicked>(Parts::RowButton(Panel(0), 4));
    // Items move through request 1308, where equipment uses 1307.
    ASSERT_EQ(Pending(1308)->get_Count(), 1);
    Answer((*Pending(1308))[0]);
    EXPECT_EQ(items->FindEntry(kKind3 + 5)->get_SlotCode(), 2);
    EXPECT_TRUE(menus->IsPanelActive(0));
    // The comparison covers the whole test, so it also shows that the refused move sent no
    // message.
    EXPECT_EQ(ListScreenLog::Messages(), (std::vector<std::string>{"OnStorageListChanged", "OnMovedToList2"}));
}
}  // namespace MenuScreenTests
