// Popup 2's unit detail on scene objects: the refusals that show their message and send nothing,
// growth points spent and cancelled, a confirmation sent once however often it is tapped before
// the answer, the navigation's wrap-around, the lock sent once on leaving and the offered unit's
// tab bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Battle/BattleRegistry.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/BattleUnitList.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/RosterSendRecorder.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stages/FieldServiceData.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/SharedItemView.h"
#include "Game/UI/Units/CellHighlightWidget.h"
#include "Game/UI/Units/UnitDetailScreen.h"
#include "Game/UI/Tests/WornPiece.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace UnitDetailScreenTests
{
using namespace Game;
using VexraEngine::GameObject;
using VexraEngine::Transform;

using RosterSendRecorder::RecordSend;
using RosterSendRecorder::Sent;
using RosterSendRecorder::SentAction;

// A null parent is passed on as a null transform. MakeScreen uses that for the two objects that
// stand on their own, the popup and the row template.
GameObject* Child(GameObject* parent, const char* name)
{
    return MakeSceneChild(parent != nullptr ? parent->get_transform() : nullptr, name);
}
// Adds the component and hands it back, so a layout line can make a child, give it a component and
// nest the next child in one expression. The pointer comes from GetComponent, so call it on an
// object that has no T yet.
template <class T>
T* With(GameObject* object)
{
    object->AddComponent<T>();
    return object->GetComponent<T>();
}
// Returns the object and not the UIButton, because callers hang a label, an icon or a badge under
// it.
GameObject* Button(GameObject* parent, const char* name)
{
    GameObject* button = Child(parent, name);
    With<NGUI::UIButton>(button);
    return button;
}

// Drives a real UnitDetailScreen against the shared singletons. Requests leave by two ways: the
// roster's sender, replaced here by a recorder whose entries the tests answer by hand, and
// ServerClient, whose pending list is counted. Since the singletons outlive a test, SetUp and
// TearDown both put them into a known state.
class UnitDetailScreenTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the steps of this class run
        // between the two.
        FieldSceneTest::SetUp();
        RosterSendRecorder::Clear();
        // From here on a roster request is written down instead of sent. Its completed and failed
        // callbacks stay in the record, and a test decides when and how the answer arrives.
        UnitRosterManager::SetRequestSender(&RecordSend);
        // The last dialog is kept globally, so one from an earlier test may still count as open.
        // It is marked closed but stays the last dialog, which is why tests compare against it
        // instead of expecting null.
        if (MessageDialog* left = MessageBoxManager::LastDialog(); left != nullptr)
            left->open = false;
        roster = UnitRosterManager::get_Instance();
        UserProfile* profile = UserProfile::get_Instance();
        profile->CreateNew(CV_LIT(u""), 1, false);
        // No login runs here, so the flags that mark the profile as loaded and ready are set by
        // hand.
        profile->loaded = true;
        profile->readyFlag = true;
        profile->levelInfo->record->ProgressStep = 1;
        // The roster is one instance for the whole test program. Group 0 is emptied before a test
        // adds units under its own keys, since AddUnit expects every key to be accepted.
        roster->ClearGroup(0, false);
        // Commands that go through ServerClient are aimed at the local machine, so a test run
        // never talks to a game server.
        ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
        // Drops the client of an earlier test together with its pending requests, which
        // PendingActions would otherwise count.
        ServerClient::SetInstance(nullptr);
        ServerSession::get_Instance()->SetPlayerId(7);
    }
    void TearDown() override
    {
        // A static of NGUI. A test that stops between setting and clearing it would leave a
        // pointer to a button of a finished scene.
        NGUI::UIButton::current = nullptr;
        UnitRosterManager::SetRequestSender(nullptr);
        ServerSession::get_Instance()->SetPlayerId(0);
        // Pending requests are cleared while the client can still be reached; after the next line
        // Instance() no longer leads to this one.
        ServerClient::Instance()->ClearPending();
        ServerClient::SetInstance(nullptr);
        RosterSendRecorder::Clear();
        FieldSceneTest::TearDown();
    }

    // Puts a level 20 unit with a cap of 50 into the roster. The key must be new, or the roster's
    // refusal fails the test. The category decides the roster the unit counts to: kOfferRoster
    // makes it an offer, the default 0 an owned unit. Every unit has the same master id, so values
    // kept per character are shared by all units of a test.
    CharacterUnitModel* AddUnit(int64_t key, int32_t state = 0, int32_t band = 1, int32_t category = 0)
    {
        CharacterUnitModel* unit = CharacterUnitModel::Create(key, 100002, category, state, band, 0);
        EXPECT_NE(unit, nullptr);
        EXPECT_TRUE(roster->AddUnit(unit, false));
        unit->get_UnitData()->level = 20;
        unit->get_UnitData()->levelCap = 50;
        unit->get_UnitData()->band = band;
        return unit;
    }

    // The popup's object as its prefab lays it out, shown: Awake, then OnEnable.
    UnitDetailScreen* MakeScreen()
    {
        // The template the stat grid is filled from. Value has to stay the first child, because
        // the tests read a row's number and colour through GetChild(0).
        GameObject* row = Child(nullptr, "StatRow");
        With<NGUI::UILabel>(Child(row, "Value"));
        With<NGUI::UILabel>(Child(row, "Name"));
        Child(row, "Back");
        With<NGUI::UISprite>(Child(row, "Icon"));
        row->SetActive(false);

        GameObject* popup = Child(nullptr, "Popup2");
        // The popup is inactive while it is built. Awake and OnEnable therefore wait for the
        // SetActive at the end, when all children exist and the row template is assigned.
        popup->SetActive(false);
        GameObject* status = Child(popup, "StatusPage");
        Child(popup, "SkillPage");
        Child(popup, "EquipmentPage");
        Child(status, "StatGrid");
        GameObject* actions = Child(status, "ActionRow");
        for (const char* name : {"ActionA", "ActionB", "ActionC", "ActionD", "ActionE", "ActionF", "ResetButton"})
            Button(actions, name);
        GameObject* offer = Child(status, "OfferPanel");
        // Price is the button's first and only child; the tests reach it both by name and by index
        // 0.
        With<NGUI::UILabel>(Child(Button(offer, "PriceButton"), "Price"));
        With<NGUI::UILabel>(Child(status, "TimerPanel"));
        GameObject* confirm = Child(status, "ConfirmBar");
        // Confirm must come before Cancel: the confirmation test takes the bar's child 0 as the
        // confirm button.
        Button(confirm, "Confirm");
        Button(confirm, "Cancel");
        GameObject* badge = Child(status, "GrowthBadge");
        With<NGUI::UILabel>(Child(Child(badge, "Back"), "Points"));
        Child(badge, "Target");
        GameObject* growth = Child(status, "GrowthStats");
        for (const char* name : {"Stat1", "Stat2", "Stat3"})
            With<NGUI::UILabel>(Child(Button(growth, name), "Value"));
        GameObject* tabs = Child(popup, "TabBar");
        // The order of creation is the tab number: tab 0 is child 0 and carries the tag 0. Tests
        // index the bar with the screen's tab constants, so order and tag must agree.
        for (int32_t i = 0; i < 3; ++i)
        {
            GameObject* tab = Button(tabs, ("Tab" + std::to_string(i)).c_str());
            With<IntTag>(tab)->set_Value(i);
            Child(tab, "Badge");
        }
        GameObject* header = Child(popup, "HeaderPanel");
        for (const char* name : {"Title", "Progress", "StateCode"})
            With<NGUI::UILabel>(Child(header, name));
        // Level is a label that also has a child. With returns the label, so the way back to its
        // object is needed to hang Cap under it.
        With<NGUI::UILabel>(Child(With<NGUI::UILabel>(Child(header, "Level"))->get_gameObject(), "Cap"));
        With<NGUI::UISprite>(Child(header, "Rarity"));
        Child(Child(header, "HeaderExtra"), "HeaderNote");
        Child(popup, "ClassPanel");
        Child(popup, "CaptionBar");
        With<NGUI::UILabel>(Child(popup, "Name"));
        With<NGUI::UISprite>(Child(Button(popup, "LockButton"), "Icon"));
        auto* screen = With<UnitDetailScreen>(popup);
        // Has to happen before the popup is shown, because Awake runs on activation and should
        // find the template.
        screen->statRowPrefab = row;
        popup->SetActive(true);
        return screen;
    }
    static Transform* Named(Transform* root, const char* name) { return root->Find(cv::Str(name)); }
    static bool Shown(Transform* at) { return at->get_gameObject()->get_activeSelf(); }
    static std::string Text(Transform* at) { return Utf8Of(at->GetComponent<NGUI::UILabel>()->get_text()); }
    // Counts recorded roster requests of one kind, so that a request of another kind doesn't
    // disturb a check for exactly one.
    static int32_t SentOf(int32_t kind)
    {
        int32_t n = 0;
        for (const SentAction& action : Sent())
            n += action.kind == kind ? 1 : 0;
        return n;
    }
    // Counts what waits in ServerClient. Growth resets and hires show up here, while allocations
    // and lock changes go through the roster's sender and show up in Sent().
    static int32_t PendingActions() { return ServerClient::Instance()->FindPendingByCode(1400)->get_Count(); }
    // Gives an empty text when no dialog was ever shown, so a comparison fails cleanly instead of
    // reading through null.
    static std::string DialogText()
    {
        MessageDialog* dialog = MessageBoxManager::LastDialog();
        return dialog != nullptr ? Utf8Of(dialog->text) : "";
    }

    UnitRosterManager* roster = nullptr;
};

// One screen serves all cases and gets a fresh unit for each, keys 501 to 506. This also checks
// that a refusal leaves nothing behind that changes the next case.
TEST_F(UnitDetailScreenTest, EachRefusalShowsItsMessageAndSendsNothing)
{
    struct Case
    {
        const char* name;
        int32_t state, band, level, growthPoints;
        bool lockedUnit;
        // A pointer to the handler lets one loop press different buttons. ReleaseUnit is the step
        // after the question, so the leader is refused there too and not just at the first tap.
        void (UnitDetailScreen::*handler)();
        // The message key shown, or null: nothing at all is shown.
        cv::Str key;
    };
    // Each row breaks one rule: the lock flag, state 2 for the leader, band 5 where 4 is the
    // highest allowed, no growth point to spend, or level 1 with nothing to reset. A null key
    // marks the refusals that stay silent.
    const Case cases[] = {
        {"release of a locked unit", 0, 1, 20, 0, true, &UnitDetailScreen::OnReleaseClicked, CV_LIT(UnitDetailScreen::kReleaseLockedKey)},
        {"release of the leader", 2, 1, 20, 0, false, &UnitDetailScreen::OnReleaseClicked, cv::Str()},
        {"confirmed release of the leader", 2, 1, 20, 0, false, &UnitDetailScreen::ReleaseUnit, cv::Str()},
        {"rarity above 4", 0, 5, 20, 0, false, &UnitDetailScreen::OpenValueRowPanel, CV_LIT(UnitDetailScreen::kRarityRefusalKey)},
        {"no growth point left", 0, 1, 20, 0, false, &UnitDetailScreen::AddGrowthPoint1, CV_LIT(UnitDetailScreen::kNoPointsKey)},
        {"a level-1 reset", 0, 1, 1, 0, false, &UnitDetailScreen::OnResetClicked, CV_LIT(UnitDetailScreen::kResetLevelKey)},
    };
    UnitDetailScreen* screen = MakeScreen();
    int64_t key = 500;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CharacterUnitModel* unit = AddUnit(++key, c.state, c.band);
        // AddUnit has just written level 20, so the case's level must be set after it and before
        // the unit is shown.
        unit->get_UnitData()->level = c.level;
        unit->get_UnitData()->growthPoints = c.growthPoints;
        unit->SetFlag0(c.lockedUnit ? 1 : 0, false);
        screen->SetupVariant2(unit);
        // Cleared after the switch to the new unit, so the check below sees what the handler
        // itself sends.
        RosterSendRecorder::Clear();
        // The count and the last dialog carry over from earlier cases. Only a change from these
        // two values proves that this handler showed something.
        const int32_t shownBefore = MessageBoxManager::ShownCount();
        const MessageDialog* dialogBefore = MessageBoxManager::LastDialog();
        (screen->*c.handler)();
        if (!c.key.IsNull())
        {
            // A notice by key, or a box of the key's text.
            const bool byKey = MessageBoxManager::ShownCount() > shownBefore && Utf8Of(MessageBoxManager::LastKey()) == Utf8Of(c.key);
            // The pointer is compared as well as the text, since an old dialog with the same text
            // would otherwise pass.
            const bool byText = MessageBoxManager::LastDialog() != dialogBefore && DialogText() == Utf8Of(Localization::Get(c.key));
            EXPECT_TRUE(byKey || byText) << Utf8Of(c.key);
        }
        else
        {
            EXPECT_EQ(MessageBoxManager::ShownCount(), shownBefore);
            EXPECT_EQ(MessageBoxManager::LastDialog(), dialogBefore);
        }
        // Both ways out are checked, the recorded roster requests and the commands waiting in the
        // client.
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(PendingActions(), 0);
        EXPECT_FALSE(screen->growthPending);
        EXPECT_TRUE(roster->HasUnit(key)) << "nothing released";
    }
}

// Spending works on the unit's own record at once, before the server knows of it. The starting
// values 5 points and 2, 0, 1 are therefore what a cancel, or a change of tab, has to restore
// exactly.
TEST_F(UnitDetailScreenTest, GrowthPointsSpentOnTwoStatsAndCancelledComeBackAndTheRowsTurnWhite)
{
    CharacterUnitModel* unit = AddUnit(600);
    UserUnitData* data = unit->get_UnitData();
    data->growthPoints = 5;
    data->allocated1 = 2;
    data->allocated3 = 1;
    UnitDetailScreen* screen = MakeScreen();
    screen->SetupVariant2(unit);
    ASSERT_EQ(screen->statGrid->get_childCount(), UnitDetailScreen::kStatRows) << "the grid is built once";
    Transform* firstRow = screen->statGrid->GetChild(0);
    EXPECT_FLOAT_EQ(firstRow->get_localPosition().x, -130.0f);
    EXPECT_FLOAT_EQ(screen->statGrid->GetChild(7)->get_localPosition().y, -48.0f);

    // Three taps on stat 1 and one on stat 3 cost four points: 5 - 4 leaves 1, 2 + 3 gives 5 and 1
    // + 1 gives 2. Stat 2 is left alone and must still be 0 after the cancel.
    for (int i = 0; i < 3; ++i)
        screen->AddGrowthPoint1();
    screen->AddGrowthPoint3();
    EXPECT_TRUE(screen->growthPending);
    EXPECT_EQ(data->growthPoints, 1);
    EXPECT_EQ(data->allocated1, 5);
    EXPECT_EQ(data->allocated3, 2);
    EXPECT_TRUE(Shown(screen->confirmBar));
    EXPECT_FALSE(Shown(screen->actionRow)) << "the actions wait while points are pending";
    // Cyan has no red and white has full red, so the red channel alone tells a changed row from an
    // unchanged one.
    bool anyCyan = false;
    for (int32_t i = 0; i < UnitDetailScreen::kStatRows; ++i)
        anyCyan |= screen->statGrid->GetChild(i)->GetChild(0)->GetComponent<NGUI::UILabel>()->get_color().r == 0.0f;
    EXPECT_TRUE(anyCyan) << "a row whose value changed turns cyan";

    screen->CancelPendingGrowth();
    EXPECT_FALSE(screen->growthPending);
    EXPECT_EQ(data->growthPoints, 5);
    EXPECT_EQ(data->allocated1, 2);
    EXPECT_EQ(data->allocated2, 0);
    EXPECT_EQ(data->allocated3, 1);
    EXPECT_FALSE(Shown(screen->confirmBar));
    EXPECT_TRUE(Shown(screen->actionRow));
    for (int32_t i = 0; i < UnitDetailScreen::kStatRows; ++i)
        EXPECT_EQ(screen->statGrid->GetChild(i)->GetChild(0)->GetComponent<NGUI::UILabel>()->get_color().r, 1.0f) << i;
    EXPECT_EQ(screen->statGrid->get_childCount(), UnitDetailScreen::kStatRows) << "refreshes reuse the rows";
    EXPECT_TRUE(Sent().empty()) << "a cancel sends nothing";

    // A tab change gives pending points back as well.
    screen->AddGrowthPoint2();
    EXPECT_EQ(data->growthPoints, 4);
    // The handler takes no argument and learns which tab was pressed from NGUI's current button.
    // NGUI sets it during a real click, so the test sets it around the call and clears it right
    // after.
    NGUI::UIButton::current = screen->tabBar->GetChild(UnitDetailScreen::kSkillTab)->GetComponent<NGUI::UIButton>();
    screen->OnTabClicked();
    NGUI::UIButton::current = nullptr;
    EXPECT_EQ(screen->currentTab, UnitDetailScreen::kSkillTab);
    EXPECT_FALSE(screen->growthPending);
    EXPECT_EQ(data->growthPoints, 5);
    EXPECT_EQ(data->allocated2, 0);
}

TEST_F(UnitDetailScreenTest, AConfirmationTappedTwiceSendsOnceAndAFailedAnswerGivesThePointsBack)
{
    CharacterUnitModel* unit = AddUnit(700);
    UserUnitData* data = unit->get_UnitData();
    data->growthPoints = 3;
    UnitDetailScreen* screen = MakeScreen();
    screen->SetupVariant2(unit);
    screen->AddGrowthPoint2();
    screen->AddGrowthPoint2();
    RosterSendRecorder::Clear();
    NGUI::UIButton* confirm = screen->confirmBar->GetChild(0)->GetComponent<NGUI::UIButton>();
    // The second call stands for a tap before the answer. Nothing has answered yet, so the screen
    // itself has to remember that the allocation is under way.
    screen->ConfirmGrowth();
    screen->ConfirmGrowth();
    ASSERT_EQ(SentOf(CharacterUnitModel::kAllocationAction), 1) << "one allocation for two taps";
    EXPECT_FALSE(confirm->isEnabled) << "inactive while the allocation is on its way";
    // Of the 3 points 2 are spent and 1 is left, so this tap is refused because of the open
    // request and not for lack of points.
    screen->AddGrowthPoint1();
    EXPECT_EQ(data->growthPoints, 1) << "no point is spent while the allocation is on its way";

    // The request fails: the points are unspent again and the button works again.
    ASSERT_NE(Sent()[0].failed, nullptr);
    // A failure may come without a request object, so the handler has to work with null. It gives
    // the 2 spent points back: 1 + 2 is 3 again.
    Sent()[0].failed->Invoke(nullptr);
    EXPECT_EQ(data->growthPoints, 3);
    EXPECT_EQ(data->allocated2, 0);
    EXPECT_FALSE(screen->growthPending);
    EXPECT_TRUE(confirm->isEnabled);

    // Spent again and confirmed: the answer ends the pending mode.
    screen->AddGrowthPoint3();
    screen->ConfirmGrowth();
    // The recorder wasn't cleared, so the total is 2 and the new request is entry 1.
    ASSERT_EQ(SentOf(CharacterUnitModel::kAllocationAction), 2);
    auto* bag = cv::New<ResponseBag>();
    // Objects made with cv::New can be collected when nothing holds them. The handle keeps the bag
    // alive while the message is allocated; after that the message refers to it and its own handle
    // takes over, then the answer's.
    const uint32_t keptBag = cv::NewStrongHandle(bag);
    // The answer repeats what was spent locally: one point in stat 3 and 3 - 1 = 2 points left.
    // The checks below therefore expect the same numbers, now without the pending mode.
    bag->Set(CharacterUnitModel::AllocationListKey(), cv::Str("[0,0,1]").Get());
    bag->Set(CharacterUnitModel::AllocationPointsKey(), cv::Str("2").Get());
    auto* message = cv::New<ServerMessage>();
    message->resultBag = bag;
    cv::FreeHandle(keptBag);
    const uint32_t keptMessage = cv::NewStrongHandle(message);
    auto* answer = cv::New<ServerRequest>();
    answer->message = message;
    const uint32_t kept = cv::NewStrongHandle(answer);
    Sent()[1].completed->Invoke(answer);
    cv::FreeHandle(kept);
    cv::FreeHandle(keptMessage);
    EXPECT_FALSE(screen->growthPending);
    EXPECT_EQ(data->growthPoints, 2);
    EXPECT_EQ(data->allocated3, 1);
    EXPECT_TRUE(confirm->isEnabled);
}

// The reset has two steps, a question and a confirmation. The confirmation is called directly, as
// the dialog's button would, and twice in a row without an answer in between.
TEST_F(UnitDetailScreenTest, APaidResetConfirmedTwiceSendsOneCommand)
{
    // AddUnit's level 20 matters here: a level-1 unit would be refused before the question
    // appears.
    CharacterUnitModel* unit = AddUnit(800);
    ModelTable::get_Instance()->Set(CV_LIT(UnitDetailScreen::kGrowthResetParameter), CV_LIT(u"0"));
    UnitDetailScreen* screen = MakeScreen();
    screen->SetupVariant2(unit);
    screen->OnResetClicked();
    ASSERT_EQ(DialogText(), Utf8Of(Localization::Get(CV_LIT(UnitDetailScreen::kGrowthResetQuestionKey))));
    screen->ConfirmGrowthReset();
    screen->ConfirmGrowthReset();
    EXPECT_EQ(PendingActions(), 1) << "one reset for two confirmations";
    EXPECT_FALSE(Named(screen->actionRow, "ResetButton")->GetComponent<NGUI::UIButton>()->isEnabled);
}

// The lock is toggled on the screen alone, and leaving a unit is the moment to compare and send.
// Two toggles cancel out, one is a change.
TEST_F(UnitDetailScreenTest, NavigationWrapsBothWaysAndALockToggledTwiceSendsNothing)
{
    CharacterUnitModel* units[3] = {AddUnit(901), AddUnit(902), AddUnit(903)};
    // The screen steps through the party list, so the order of adding, 901, 902, 903, is the order
    // of navigation.
    for (CharacterUnitModel* unit : units)
        roster->get_PartyUnitList()->Add(unit);
    UnitDetailScreen* screen = MakeScreen();
    screen->SetupVariant2(units[2]);
    RosterSendRecorder::Clear();
    screen->ToggleLock();
    screen->ToggleLock();
    screen->ShowNextUnit();
    EXPECT_EQ(screen->unit, units[0]) << "the last wraps to the first";
    EXPECT_TRUE(Sent().empty()) << "the lock is back as it was: nothing sent";
    screen->ShowPreviousUnit();
    EXPECT_EQ(screen->unit, units[2]) << "the first wraps to the last";

    screen->ToggleLock();
    EXPECT_TRUE(Sent().empty()) << "the lock stays local while the unit is shown";
    screen->ShowPreviousUnit();
    EXPECT_EQ(screen->unit, units[1]);
    EXPECT_EQ(Sent().size(), 1u) << "sent once on leaving the unit";
    // The unit left behind carries the new lock itself, without waiting for an answer to the
    // request.
    EXPECT_EQ(units[2]->GetFlag0(), 1);
    // Closing is another way of leaving a unit. Unit 902 was shown but not toggled, so the total
    // stays at the one request for 903.
    screen->OnPopupClose();
    EXPECT_EQ(Sent().size(), 1u) << "the next unit's lock did not change";
}

// The owned unit is shown first to fix the usual position of the tab bar, so the move for the
// offer is seen as a change from 260 to 380.
TEST_F(UnitDetailScreenTest, AnOfferedUnitMovesTheTabBarHidesTheEquipmentTabAndOpensOnStatus)
{
    CharacterUnitModel* owned = AddUnit(1001);
    CharacterUnitModel* offered = AddUnit(1002, 0, 1, UnitDetailScreen::kOfferRoster);
    ASSERT_EQ(UnitDetailScreen::RosterKindOf(offered), UnitDetailScreen::kOfferRoster);
    UnitDetailScreen* screen = MakeScreen();
    screen->SetupVariant2(owned);
    EXPECT_FLOAT_EQ(screen->tabBar->get_localPosition().x, 260.0f);
    // The equipment tab is opened on purpose: the offer hides that tab, so the screen must fall
    // back to the status tab instead of keeping a page without a tab.
    screen->ShowTab(UnitDetailScreen::kEquipmentTab);
    screen->SetupVariant2(offered);
    EXPECT_FLOAT_EQ(screen->tabBar->get_localPosition().x, 380.0f);
    EXPECT_FLOAT_EQ(screen->tabBar->get_localPosition().y, 170.0f);
    EXPECT_FALSE(Shown(screen->tabBar->GetChild(2)));
    EXPECT_EQ(screen->currentTab, UnitDetailScreen::kStatusTab);
    EXPECT_TRUE(Shown(screen->offerPanel));
    EXPECT_FALSE(Shown(screen->actionRow));
    // rfind with start 0 can only match at the very beginning, so this reads as "starts with x and
    // a space". The price itself is checked in the test of the offers.
    EXPECT_EQ(Text(Named(screen->offerPanel, "PriceButton")->GetChild(0)).rfind("x ", 0), 0u);

    // The same unit again keeps the tab; the model is marked for reload only by a new showing.
    screen->modelNeedsReload = false;
    screen->SetupVariant2(offered);
    EXPECT_FALSE(screen->modelNeedsReload);
    screen->get_gameObject()->SetActive(false);
    screen->get_gameObject()->SetActive(true);
    EXPECT_TRUE(screen->modelNeedsReload);
}
// The step counters are set directly, so each guide starts in the middle without the steps before
// it being played.
TEST_F(UnitDetailScreenTest, GuidesPassOverTheStepOfAnOpenTabAndCountOnWithoutATarget)
{
    CharacterUnitModel* unit = AddUnit(1100);
    UnitDetailScreen* screen = MakeScreen();
    screen->SetupVariant2(unit);
    // Guide 4 at its step 1 on the status tab: step 2 is passed over, step 3 follows.
    screen->growthGuideStep = 1;
    screen->PlayGrowthGuide();
    EXPECT_EQ(screen->growthGuideStep, 3);
    // Guide 20 at its step 3 with no slot the skill points afford: nothing shown, the counter on.
    unit->get_UnitData()->skillPoints = 0;
    screen->skillGuideStep = 3;
    screen->PlaySkillGuide();
    EXPECT_EQ(screen->skillGuideStep, 4);
    screen->PlaySkillGuide();
    EXPECT_EQ(screen->skillGuideStep, 5) << "past its last step the counter still grows";
}
TEST_F(UnitDetailScreenTest, AnOfferIsPricedByItsEntryOrEntry0AndItsPurchaseIsCheckedAndSentOnce)
{
    // Discounts go by position in the offer list: entry 0 has none, entry 1 has 50. The first unit
    // is there to take position 0, which puts the second at position 1.
    roster->hireDiscounts->Clear();
    for (int32_t discount : {0, 50})
        roster->hireDiscounts->Add(discount);
    AddUnit(1201, 0, 1, UnitDetailScreen::kOfferRoster);
    CharacterUnitModel* second = AddUnit(1202, 0, 1, UnitDetailScreen::kOfferRoster);
    UnitDetailScreen* screen = MakeScreen();
    Transform* price = Named(Named(screen->offerPanel, "PriceButton"), "Price");
    screen->SetupVariant2(second);
    EXPECT_EQ(Text(price), "x " + std::to_string(second->GetPrice(1))) << "the unit's own entry";
    // Without this guard the check after the removal would prove nothing, because both entries
    // could give the same text.
    ASSERT_NE(second->GetPrice(1), second->GetPrice(0)) << "the entries differ";
    // A unit that has left the offer list is priced with entry 0.
    roster->GetList(UnitDetailScreen::kOfferRoster)->Remove(second);
    screen->RefreshStatusButtons();
    EXPECT_EQ(Text(price), "x " + std::to_string(second->GetPrice(0)));

    // The first currency short: the shortage is shown and nothing sent.
    UserProfile::get_Instance()->SetCurrencyA(0);
    screen->OnHireClicked();
    // The question appears even with no currency at all. The price is checked in ConfirmHire, so
    // the amount that counts is the one held when the player confirms.
    EXPECT_EQ(DialogText(), Utf8Of(Localization::Get(CV_LIT(UnitDetailScreen::kHireQuestionKey))));
    screen->ConfirmHire();
    EXPECT_EQ(PendingActions(), 0);
    // Covered: one command for two confirmations, the price button inactive meanwhile.
    UserProfile::get_Instance()->SetCurrencyA(second->GetPrice(0) + 10);
    // The refused attempt before must not leave the screen believing a hire is under way, or this
    // call would send nothing either.
    screen->ConfirmHire();
    screen->ConfirmHire();
    EXPECT_EQ(PendingActions(), 1);
    EXPECT_FALSE(Named(screen->offerPanel, "PriceButton")->GetComponent<NGUI::UIButton>()->isEnabled);
}
// A command's answer as the user-action request hands it on: the action record's JSON, its third
// field the number.
ServerRequest* ActionAnswer(int32_t code, const char* number)
{
    auto* record = UserValueRecord::Make(code, {cv::Str("7"), cv::Str(number)});
    auto* bag = cv::New<ResponseBag>();
    bag->Set(RewardManager::ActionDataKey(), JsonUtil::Serialize(record).Get());
    auto* message = cv::New<ServerMessage>();
    message->resultBag = bag;
    auto* answer = cv::New<ServerRequest>();
    answer->message = message;
    // Nothing but the returned pointer refers to the answer, so callers take a strong handle
    // before they pass it on and free it after the handler has run.
    return answer;
}

TEST_F(UnitDetailScreenTest, TheResetsTakeTheAnswersPointsAndAnAnswerWithoutThemChangesNothing)
{
    CharacterUnitModel* unit = AddUnit(1300);
    UserUnitData* data = unit->get_UnitData();
    // Starting values that differ from the results: three points allocated over two stats and the
    // first skill at level 3, so each reset has something to undo.
    data->allocated1 = 2;
    data->allocated3 = 1;
    data->skillPoints = 1;
    data->SkillLevels()->set_Item(0, 3);
    UnitDetailScreen* screen = MakeScreen();
    screen->SetupVariant2(unit);

    ServerRequest* empty = ActionAnswer(UnitDetailScreen::kGrowthResetCommand, "");
    const uint32_t keptEmpty = cv::NewStrongHandle(empty);
    screen->OnGrowthResetDone(empty);
    EXPECT_EQ(data->allocated1, 2) << "an answer without its number changes nothing";
    cv::FreeHandle(keptEmpty);

    ServerRequest* growth = ActionAnswer(UnitDetailScreen::kGrowthResetCommand, "9");
    const uint32_t keptGrowth = cv::NewStrongHandle(growth);
    // The 9 is taken over from the answer as it stands and not worked out from the 2 + 1 points
    // that were allocated.
    screen->OnGrowthResetDone(growth);
    cv::FreeHandle(keptGrowth);
    EXPECT_EQ(data->growthPoints, 9);
    EXPECT_EQ(data->allocated1 + data->allocated2 + data->allocated3, 0);
    EXPECT_EQ(screen->currentTab, UnitDetailScreen::kStatusTab);
    EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(CV_LIT(UnitDetailScreen::kGrowthResetDoneKey)));

    ServerRequest* skills = ActionAnswer(UnitDetailScreen::kSkillResetCommand, "4");
    const uint32_t keptSkills = cv::NewStrongHandle(skills);
    // The skill points are replaced, 1 becomes 4 and not 5. The first skill drops from level 3 to
    // 1, the level of an unimproved skill, and the screen moves to the skill tab.
    screen->OnSkillResetDone(skills);
    cv::FreeHandle(keptSkills);
    EXPECT_EQ(data->skillPoints, 4);
    EXPECT_EQ(unit->GetSkillLevel(0), 1);
    EXPECT_EQ(screen->currentTab, UnitDetailScreen::kSkillTab);
    EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(CV_LIT(UnitDetailScreen::kSkillResetDoneKey)));
}
// A hire's answer raises the hired character's bond points and stage value to its result's, never
// lowers them, and an answer without a result that reads still hires the unit; the unit's offer
// entry counts the sale and the field's lists are saved (a unit without an entry saves nothing).
TEST_F(UnitDetailScreenTest, AHiresAnswerRaisesTheCharactersBondAndStageValuesAndCountsTheSale)
{
    CharacterBondManager* bonds = CharacterBondManager::get_Instance();
    bonds->ClearBondAndStage();
    FieldServiceData* services = FieldServiceData::get_Instance();
    // Unit 1501's entry stands second, after that of a unit which is never hired here. A sale
    // counted by position instead of by unit id would land on the wrong entry.
    ASSERT_TRUE(services->Load(cv::Str(R"({"mode":2,"offer":{"offers":[{"discountPercent":0,"soldCount":0,"unitId":1599},)"
                                       R"({"discountPercent":10,"soldCount":2,"unitId":1501}]}})")));
    // The counter runs on over the life of the singleton, so the check at the end is made against
    // this value.
    const int32_t saves = services->saveCount;
    struct Case
    {
        const char* result;
        int32_t bond, stage;
    };
    // The cases build on each other, because all units share one character. Points go 120, stay
    // 120 when 80 arrives, then rise to 150; the stage value goes 3, 3, 7. The last two rows have
    // no readable result and must leave 150 and 7 alone, so the order of the rows matters.
    const Case cases[] = {
        {R"({"bondPoints":120,"stageValue":3})", 120, 3},
        {R"({"bondPoints":80,"stageValue":2})", 120, 3},  // lower: kept
        {R"({"bondPoints":150,"stageValue":7})", 150, 7},
        {"not json", 150, 7},
        {"", 150, 7},
    };
    int64_t key = 1500;
    std::vector<std::vector<int32_t>> shownOf;
    for (const Case& c : cases)
    {
        // The first key is 1501, the one with an offer entry. The keys 1502 to 1505 have none, so
        // their hires must neither count a sale nor save.
        CharacterUnitModel* unit = AddUnit(++key, 0, 1, UnitDetailScreen::kOfferRoster);
        UnitDetailScreen* screen = MakeScreen();
        screen->SetupVariant2(unit);
        ServerRequest* answer = ActionAnswer(UnitDetailScreen::kHireCommand, c.result);
        const uint32_t kept = cv::NewStrongHandle(answer);
        screen->OnHireDone(answer);
        cv::FreeHandle(kept);
        EXPECT_EQ(bonds->GetBondPoints(unit->GetMasterId()), c.bond) << c.result;
        EXPECT_EQ(bonds->GetStageValue(unit->GetMasterId()), c.stage) << c.result;
        // Checked for every row: the unit joins the main roster even if the answer's result can't
        // be read.
        EXPECT_EQ(UnitDetailScreen::RosterKindOf(unit), UnitDetailScreen::kMainRoster) << c.result;
    }
    EXPECT_EQ(services->GetUnitOfferBlock()->offers->get_Item(1)->soldCount, 3) << "unit 1501's entry";
    EXPECT_EQ(services->GetUnitOfferBlock()->offers->get_Item(0)->soldCount, 0);
    EXPECT_EQ(services->saveCount, saves + 1) << "saved once, for the unit with an entry";
    // The loaded offers and the bond values live in singletons, so they are replaced and cleared
    // for the tests that follow.
    services->Load(cv::Str(R"({"mode":0})"));
    bonds->ClearBondAndStage();
}
// A refresh leaves a row whose number it wrote alone, but writes again a row or the caption that
// something else wrote meanwhile, and looks the caption up again after a language change.
TEST_F(UnitDetailScreenTest, ARefreshWritesAgainWhatOthersWroteAndTheCaptionAfterALanguageChange)
{
    CharacterUnitModel* unit = AddUnit(1450);
    UnitDetailScreen* screen = MakeScreen();
    // MakeScreen leaves the caption bar empty, so the label is added here, before the unit is
    // shown and the caption written.
    auto* caption = With<NGUI::UILabel>(Child(screen->captionBar->get_gameObject(), "Caption"));
    screen->SetupVariant2(unit);
    screen->RefreshStats(false, false);
    auto* row = screen->statGrid->GetChild(2)->GetChild(0)->GetComponent<NGUI::UILabel>();
    const std::string shown = Utf8Of(row->get_text());
    // Keeps the string object and not its text. Writing an equal text would put another object
    // into the label, so the same pointer afterwards shows that the row was left alone.
    System::String* kept = row->get_text();
    screen->RefreshStats(false, false);
    EXPECT_EQ(row->get_text().Get(), kept) << "the same number: the row is not written";
    row->set_text(cv::Str("999"));
    screen->RefreshStats(false, false);
    EXPECT_EQ(Utf8Of(row->get_text()), shown) << "written by another: written again";

    const std::string title = Utf8Of(caption->get_text());
    caption->set_text(cv::Str("Skills"));
    screen->RefreshStats(false, false);
    EXPECT_EQ(Utf8Of(caption->get_text()), title);
    // The override changes what the key resolves to, but the screen has already looked its caption
    // up. OnLocalize is the signal that makes the next refresh look again.
    Localization::SetOverride(CV_LIT(UnitDetailScreen::kCaptionKey), cv::Str("Status!"));
    screen->OnLocalize();
    screen->RefreshStats(false, false);
    EXPECT_EQ(Utf8Of(caption->get_text()), "Status!");
    // Overrides are global, so the changed caption would otherwise show up in later tests.
    Localization::ClearOverrides();
}
TEST_F(UnitDetailScreenTest, TheScreenHandsItsPartsTheUnitTheTabAndTheClassCategory)
{
    CharacterUnitModel* unit = AddUnit(1400);
    UnitDetailScreen* screen = MakeScreen();
    // The highlight grid must exist before the unit is shown, because that is when the screen
    // passes the class's category on.
    auto* grid = With<CellHighlightWidget>(Child(screen->classPanel->get_gameObject(), "CategoryGrid"));
    screen->SetupVariant2(unit);
    // MakeScreen adds neither this view nor the equipment tab, so the screen has to provide both
    // itself.
    ASSERT_NE(screen->modelView, nullptr) << "a model view on the screen's object";
    ASSERT_NE(screen->equipmentTab, nullptr);
    EXPECT_EQ(screen->modelView->unit, unit);
    EXPECT_EQ(screen->equipmentTab->unit, unit);
    // The reload mark exists on the screen and on the view. Showing a unit passes it on and clears
    // the screen's own, so the model isn't asked for again by the next refresh.
    EXPECT_TRUE(screen->modelView->modelNeedsReload) << "a new unit's model is made again";
    EXPECT_FALSE(screen->modelNeedsReload) << "the mark went to the view";
    screen->ShowTab(UnitDetailScreen::kEquipmentTab);
    EXPECT_EQ(screen->modelView->currentTab, UnitDetailScreen::kEquipmentTab);
    // The unit gives the key of its first equipment category; the group to light is the value in
    // that category's row, not the key itself.
    EquipmentCategoryRecord* row =
        MasterDataRegistry::get_Instance()->get_EquipmentCategoryTable()->FindByKey(unit->GetEquipCategory(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(grid->GetGroup(), row->value) << "the class's category lights its group";
}
// The status tab's eight rows as numbers: the full values of stats A and B after the separator,
// the six derived statistics as shown.
std::vector<int32_t> ShownRows(UnitDetailScreen* screen)
{
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < UnitDetailScreen::kStatRows; ++i)
    {
        const std::string text = Utf8Of(screen->statGrid->GetChild(i)->GetChild(0)->GetComponent<NGUI::UILabel>()->get_text());
        // The total stands after the last space. A text like "30 / 120" would give 120, and one
        // without a space is read whole. stoi throws on a text without a number, which fails the
        // test.
        const size_t separator = text.rfind(' ');
        rows.push_back(std::stoi(separator == std::string::npos ? text : text.substr(separator + 1)));
    }
    return rows;
}
// The same eight totals of a battle unit.
std::vector<int32_t> BattleRows(BattleUnit* unit)
{
    // The order has to match the rows of the grid, since the two lists are compared place by
    // place. The casts cut any fraction, as the screen shows whole numbers.
    return {unit->MaxHp,
            unit->MaxSp,
            int32_t(unit->Attack),
            unit->Defense,
            int32_t(unit->MagicDefense),
            int32_t(unit->StatusPower),
            int32_t(unit->StatusResistance),
            int32_t(unit->CriticalRate)};
}

// Screen and battle compute a unit's totals separately. Each case shows the unit, reads the rows,
// then builds a battle unit from the same model and compares both at the start and after a
// refresh.
TEST_F(UnitDetailScreenTest, TheStatusRowsShowTheTotalsItsBattleUnitStartsAndPlaysWith)
{
    // 312114 gives the party's side record stat A +35; 310501 parameters +2 each.
    struct Case
    {
        const char* what;
        bool inParty, wearsPiece, collection;
        std::vector<int32_t> skills;
        int32_t level;
    };
    // The first two cases differ in party membership alone, so the difference between them is the
    // party skill's share. The third leaves out the piece and the collection records and has the
    // lowest level.
    const Case cases[] = {
        {"a party member with a party skill, a piece and collection records", true, true, true, {312114, 310501, 0, 0}, 20},
        {"the same unit out of the party", false, true, true, {312114, 310501, 0, 0}, 20},
        {"a level-1 member with a party skill only", true, false, false, {312114, 0, 0, 0}, 1},
    };
    int64_t key = 1500;
    std::vector<std::vector<int32_t>> shownOf;
    for (const Case& c : cases)
    {
        // Battle units, collection bonuses and party members are global. Without these three
        // resets the third case would still carry the records and the party of the cases before
        // it.
        BattleUnitList::get_Instance()->Clear();
        BattleRegistry::get_Instance()->ResetBonuses();
        roster->partyUnits->Clear();
        CharacterUnitModel* unit = AddUnit(key++);
        auto* ids = cv::New<cv::List<int32_t>>();
        for (int32_t id : c.skills)
            ids->Add(id);
        unit->SetSkills(ids);
        unit->get_UnitData()->band = 5;
        unit->get_UnitData()->level = c.level;
        if (c.wearsPiece)
            GameTests::WearPiece(unit, 12, 9);
        if (c.collection)
        {
            BattleRegistry* registry = BattleRegistry::get_Instance();
            // One record of each kind: for the character, by the master id AddUnit uses, for the
            // unit's class, and one common to all. A kind that only the screen or only the battle
            // counted would show as a difference.
            registry->GetOrAddCharacterBonusById(100002)->set_Secondary1(6);
            registry->GetOrAddClassBonus(unit->classRow->id)->set_Primary2(3);
            registry->CommonBonus->set_ClassStatA(4);
        }
        if (c.inParty)
            roster->partyUnits->Add(unit);
        // Comes after skills, level, piece, records and party membership are set, so the effects
        // are built from all of them before the screen reads the unit.
        unit->RefreshEffects();
        UnitDetailScreen* screen = MakeScreen();
        screen->SetupVariant2(unit);
        const std::vector<int32_t> shown = ShownRows(screen);
        shownOf.push_back(shown);

        // A stage's party unit: the lists emptied for the stage, the unit added, its stats copied.
        BattleUnitList* units = BattleUnitList::get_Instance();
        units->Clear();
        BattleUnit* fighter = units->Add(unit, 0, GridCell{1, 1});
        fighter->stats.RefreshStats();
        EXPECT_EQ(BattleRows(fighter), shown) << c.what << ", at the stage's start";
        // Critical damage has no row on the status tab, so it is compared with the unit's own
        // value instead.
        EXPECT_EQ(int32_t(fighter->CriticalDamage), unit->GetClassStat()) << c.what;
        // A refresh in play (a skill or a piece changed) builds the same totals again.
        fighter->skills.Refresh();
        fighter->stats.RefreshStats();
        EXPECT_EQ(BattleRows(fighter), shown) << c.what << ", after a refresh in play";
        // Destroyed at once, so the screen of this case isn't around when the next one changes the
        // registry and the party.
        VexraEngine::Object::DestroyImmediate(screen->get_gameObject());
    }
    // The party's side record reaches its member, and only it: stat A 35 apart.
    EXPECT_EQ(shownOf[0][0], shownOf[1][0] + 35);
}
}  // namespace UnitDetailScreenTests
