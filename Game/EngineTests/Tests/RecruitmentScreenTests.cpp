// The recruitment screen on a small hand-made widget tree: the open slots placed in their centred
// row, the ticket countdown hidden when the tickets are full, the unit picker's order and stamp,
// the assignment sent as action 47 and its answer counting the price down, the refresh sent at
// once or asked for, and the purchases checked against the price kept from the dialog.
#include <gtest/gtest.h>

#include <string>

#include "Game/EngineTests/Tests/UnitGrowthFixture.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/ProfileRecords.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Screens/Character/RecruitmentScreen.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace RecruitmentScreenTests
{
using namespace Game;
using VexraEngine::GameObject;
using VexraEngine::Transform;

// Slot 0's candidate. Unit 7002 in the picker test is made with the same character, which is what
// puts it at the head of the list with rank 3.
constexpr int32_t kCandidateA = 100002;  // family_arcane
constexpr int32_t kCandidateB = 100005;  // family_wild

// A test changes the profile or the holder first and then calls MakeScreen, because the screen
// fills itself from the profile when it is activated. Clicks are played by Press followed by a
// direct call of the screen's handler, and answers by calling the success handler with a hand-made
// record.
class RecruitmentScreenTest : public UnitGrowthTest
{
protected:
    void SetUp() override
    {
        UnitGrowthTest::SetUp();
        profile = UserProfile::get_Instance();
        holder = cv::New<UserStateHelperB>();
        holder->sourceId = 1;
        profile->slotHolder = holder;
        // Slot 0 is grade 3 with two assignments left at 5000, slot 1 grade 4 with one left at
        // 8000. State 1 is an open slot, so both start on show.
        holder->slots->Add(Slot(kCandidateA, 13, 1, 2, 5000));
        holder->slots->Add(Slot(kCandidateB, 14, 1, 1, 8000));
        // The tickets are the profile's stamina. Starting full keeps the countdown off unless a
        // test takes one away.
        profile->FillStamina(false);
    }
    // The record's field names say little, so the parameters show what the screen takes from them:
    // value is the slot's state, count the assignments left and sixth the current price.
    static SlotEntryRecord* Slot(int32_t character, int32_t kind, int32_t state, int32_t assigns, int32_t price)
    {
        auto* slot = cv::New<SlotEntryRecord>();
        slot->value = state;
        slot->kindCode = kind;
        // The character id is held as a boxed object, not a plain number, which is why a test can
        // put a string in its place.
        slot->amount = cv::BoxValue<int32_t>(character);
        slot->fourth = 30;
        slot->count = assigns;
        slot->sixth = price;
        return slot;
    }
    static GameObject* Button(GameObject* parent, const char* name)
    {
        GameObject* button = Child(parent, name);
        With<NGUI::UIButton>(button);
        return button;
    }
    // The order of the children matters as well as their names: Info() takes child 1, so Picture
    // has to be made before Info.
    GameObject* SlotItemPrefab()
    {
        GameObject* item = Child(nullptr, "SlotItem");
        With<IntTag>(item);
        With<NGUI::UITexture>(Child(item, "Picture"));
        GameObject* info = Child(item, "Info");
        GameObject* header = Child(info, "Header");
        With<NGUI::UILabel>(Child(header, "Name"));
        With<NGUI::UISprite>(Child(header, "Rank"));
        With<NGUI::UILabel>(Child(header, "Level"));
        Child(info, "SlotPart");
        // The inner Button call runs first, so the label ends up below the button, at
        // AssignButton/AssignsLeft.
        With<NGUI::UILabel>(Child(Button(info, "AssignButton"), "AssignsLeft"));
        With<NGUI::UILabel>(Child(info, "CurrentPrice"));
        With<NGUI::UILabel>(Child(info, "FixedPrice"));
        Button(info, "DetailButton");
        Button(info, "BuyFixedButton");
        Button(info, "BuyCurrentButton");
        return item;
    }
    // Mark must stay child 4 and Stamp child 1 of Mark, since the picker test reaches the stamp by
    // these indexes. Extra and Spacer hold places 1 and 2 so that the count comes out right.
    GameObject* PickerItemPrefab()
    {
        GameObject* item = Child(nullptr, "PickerItem");
        // The tag carries the row's unit key, which is 64 bits wide, so a slot's IntTag would not
        // do here.
        With<LongTag>(item);
        With<NGUI::UIButton>(item);
        With<NGUI::UITexture>(Child(item, "Picture"));
        Child(item, "Extra");
        Child(item, "Spacer");
        GameObject* parts = Child(item, "Parts");
        With<NGUI::UISprite>(Child(parts, "Rank"));
        With<NGUI::UILabel>(Child(parts, "Rating"));
        With<NGUI::UILabel>(Child(parts, "Affinity"));
        With<NGUI::UILabel>(Child(parts, "Level"));
        GameObject* mark = Child(item, "Mark");
        Child(mark, "Highlight");
        Child(mark, "Stamp");
        return item;
    }
    // The root stays inactive until the prefabs and the other references are assigned, so that the
    // screen starts with them in place. Activating it does the first fill: tests read slotModels
    // straight after this call without a Refresh.
    RecruitmentScreen* MakeScreen()
    {
        GameObject* root = Child(nullptr, "Recruitment");
        root->SetActive(false);
        GameObject* slots = Child(root, "SlotPanel");
        Child(slots, "Row");
        // TicketArea has to be the panel's second child, because the countdown tests find it with
        // GetChild(1).
        GameObject* tickets = Child(slots, "TicketArea");
        With<NGUI::UILabel>(Child(tickets, "TicketCount"));
        With<NGUI::UILabel>(Child(tickets, "TicketWait"));
        Button(slots, "RefreshButton");
        GameObject* picker = Child(root, "PickerPanel");
        GameObject* view = Child(picker, "Scroll");
        view->AddComponent<NGUI::UIPanel>()->set_clipping(NGUI::UIPanel::kSoftClip);
        view->AddComponent<NGUI::UIScrollView>()->movement = NGUI::UIScrollView::kVertical;
        // A row takes 100 units of the vertical scroll. Tests look rows up by their tag and not by
        // their place in the wrap.
        With<NGUI::UIWrapContent>(Child(view, "Wrap"))->itemSize = 100;
        Button(Child(picker, "Selection"), "Confirm");
        Child(picker, "NothingToChoose");
        auto* screen = With<RecruitmentScreen>(root);
        screen->slotItemPrefab = SlotItemPrefab();
        screen->pickerItemPrefab = PickerItemPrefab();
        screen->emptyNotice = Child(root, "EmptyNotice");
        // Amount comes first because the price drop is read from the balloon's child 0.
        GameObject* balloon = Child(root, "PriceBalloon");
        With<NGUI::UILabel>(Child(balloon, "Amount"));
        With<NGUI::UILabel>(Child(balloon, "Text"));
        screen->priceBalloon = balloon;
        screen->changeMarker = Child(root, "ChangeMarker");
        root->SetActive(true);
        return screen;
    }
    // This reads the object's own switch, not its parents', so a child of a hidden panel still
    // counts as shown. A null transform counts as hidden.
    static bool Shown(Transform* at) { return at != nullptr && at->get_gameObject()->get_activeSelf(); }
    static Transform* Info(RecruitmentScreen* screen, int32_t slot) { return screen->SlotItem(slot)->GetChild(1); }
    static std::string LabelText(Transform* at) { return Utf8Of(at->GetComponent<NGUI::UILabel>()->get_text()); }
    // No click is fired. The button is just made the current one, from which the handler learns
    // which slot or unit was meant, and it stays current until the next Press.
    static void Press(Transform* at) { NGUI::UIButton::current = at->GetComponent<NGUI::UIButton>(); }
    // No pending list yet means nothing was sent, so null reads as 0.
    int32_t SentCount() { return Pending() != nullptr ? Pending()->get_Count() : 0; }
    // The checks are EXPECT and not ASSERT because a fatal gtest assertion can't be used in a
    // function that returns a value.
    CharacterUnitModel* AddUnit(int64_t key, int32_t character)
    {
        CharacterUnitModel* unit = CharacterUnitModel::Create(key, character, 0, 0, 1, 0);
        EXPECT_NE(unit, nullptr);
        EXPECT_TRUE(UnitRosterManager::get_Instance()->AddUnit(unit, false));
        return unit;
    }

    UserProfile* profile = nullptr;
    // The same object as profile->slotHolder, so a change made through it is seen by the profile's
    // slot methods.
    UserStateHelperB* holder = nullptr;
};

TEST_F(RecruitmentScreenTest, OpenSlotsSitInACentredRowAndABoughtSlotIsHidden)
{
    RecruitmentScreen* screen = MakeScreen();
    ASSERT_EQ(screen->slotModels->get_Count(), 2);
    // The items stand 480 apart around the centre: two give -240 and 240, and a single one sits at
    // 0, as it does below once slot 0 is bought.
    EXPECT_FLOAT_EQ(screen->SlotItem(0)->get_localPosition().x, -240.0f);
    EXPECT_FLOAT_EQ(screen->SlotItem(1)->get_localPosition().x, 240.0f);
    EXPECT_EQ(LabelText(Info(screen, 0)->Find(CV_LIT(u"CurrentPrice"))), "5000");
    // Grade 3 and 4 fixed prices of the tier table.
    EXPECT_EQ(LabelText(Info(screen, 0)->Find(CV_LIT(u"FixedPrice"))), "500");
    EXPECT_EQ(LabelText(Info(screen, 1)->Find(CV_LIT(u"FixedPrice"))), "1500");
    EXPECT_FALSE(Shown(screen->emptyNotice->get_transform()));
    // Full tickets: no countdown.
    EXPECT_FALSE(Shown(screen->slotPanel->GetChild(1)->Find(CV_LIT(u"TicketWait"))));
    EXPECT_FALSE(screen->countdownRunning);

    // Setting the state changes the profile alone. The items move when Refresh reads it again.
    profile->SetSlotState(0, RecruitmentScreen::kBoughtState);
    screen->Refresh();
    EXPECT_FALSE(Shown(screen->SlotItem(0)));
    EXPECT_FLOAT_EQ(screen->SlotItem(1)->get_localPosition().x, 0.0f);
    profile->SetSlotState(1, RecruitmentScreen::kBoughtState);
    screen->Refresh();
    EXPECT_TRUE(Shown(screen->emptyNotice->get_transform()));
}

TEST_F(RecruitmentScreenTest, ASlotWhoseCharacterIsNoNumberCountsAsEmptyAndIsLogged)
{
    holder->slots->get_Item(1)->amount = cv::NewStringUTF8("not a number");
    // The bad slot stays in the list but reads as character 0 and is not counted, so the screen
    // builds one item and centres it.
    EXPECT_EQ(profile->CountFilledSlots(), 1);
    EXPECT_EQ(profile->GetSlotCharacterId(1), 0);
    RecruitmentScreen* screen = MakeScreen();
    EXPECT_EQ(screen->slotModels->get_Count(), 1);
    EXPECT_FLOAT_EQ(screen->SlotItem(0)->get_localPosition().x, 0.0f);
    // At least once rather than exactly once, because the slot is read several times in this test.
    EXPECT_GE(CapturedLog::Count("A recruitment slot names no character"), 1u);
}

TEST_F(RecruitmentScreenTest, BelowTheMostTicketsTheCountdownShowsTheWait)
{
    // Taken before MakeScreen, so the first fill already finds a ticket missing.
    ASSERT_TRUE(profile->AddStamina(-1, false));
    RecruitmentScreen* screen = MakeScreen();
    Transform* wait = screen->slotPanel->GetChild(1)->Find(CV_LIT(u"TicketWait"));
    EXPECT_TRUE(Shown(wait));
    EXPECT_TRUE(screen->countdownRunning);
    EXPECT_FALSE(LabelText(wait).empty());
}

TEST_F(RecruitmentScreenTest, ThePickerRanksUnitsStampsUsedOnesAndTheAssignmentCountsThePriceDown)
{
    AddUnit(7001, 100003);  // family_blade: the pair table's grade against the arcane candidate
    AddUnit(7002, 100002);  // the candidate's own character
    CharacterUnitModel* used = AddUnit(7003, 100006);
    // Marked before the screen is made; the picker still lists the unit, as the count of three
    // shows, but stamps it.
    profile->AddUsedUnit(used->GetUnitKey());
    RecruitmentScreen* screen = MakeScreen();
    Press(Info(screen, 0)->Find(CV_LIT(u"AssignButton")));
    screen->OnClickAssign();
    EXPECT_FALSE(Shown(screen->slotPanel));
    EXPECT_TRUE(Shown(screen->pickerPanel));
    ASSERT_EQ(screen->pickerEntries->get_Count(), 3);
    // The best rank comes first, and the picker opens with that unit already selected.
    EXPECT_EQ((*screen->pickerEntries)[0]->unit->GetUnitKey(), 7002);
    EXPECT_EQ((*screen->pickerEntries)[0]->rank, 3);
    EXPECT_EQ(screen->selectedUnitId, 7002);
    // The used unit shows its stamp and cannot be chosen.
    Transform* usedRow = nullptr;
    for (Transform* row : *screen->pickerWrap->Rows())
        if (row->get_gameObject()->get_activeSelf() && row->GetComponent<LongTag>()->get_Value() == 7003)
            usedRow = row;
    // Fatal, because the next lines go through the row.
    ASSERT_NE(usedRow, nullptr);
    EXPECT_TRUE(Shown(usedRow->GetChild(4)->GetChild(1)));
    // Pressing the used row leaves the earlier choice of 7002 alone instead of clearing it.
    Press(usedRow);
    screen->OnClickPickerItem();
    EXPECT_EQ(screen->selectedUnitId, 7002);

    screen->OnClickConfirmAssign();
    ASSERT_EQ(SentCount(), 1);
    UserValueRecord* sent = SentRecord(0);
    EXPECT_EQ(sent->code, 47);
    // The request carries the slot's index and then the unit's key, both as text.
    EXPECT_EQ(Utf8Of(sent->text1), "0");
    EXPECT_EQ(Utf8Of(sent->text2), "7002");

    // The third text is the slot's update as JSON: one assignment left and a price down from 5000
    // to 3500, so the balloon shows 3500 - 5000 = -1500.
    UserValueRecord* answer = UserValueRecord::Make(
        47, {CV_LIT(u"0"), CV_LIT(u"7002"), CV_LIT(u"{\"slotIndex\":0,\"assignsLeft\":1,\"price\":3500,\"third\":1,\"result\":2}")});
    screen->OnAssignSucceeded(answer);
    EXPECT_TRUE(profile->IsUnitUsed(7002));
    EXPECT_EQ(profile->GetSlotCurrentPrice(0), 3500);
    EXPECT_EQ(profile->GetSlotAssignsLeft(0), 1);
    // The screen keeps both prices, because the profile holds just the new one by now.
    EXPECT_EQ(screen->lastOldPrice, 5000);
    EXPECT_EQ(screen->lastNewPrice, 3500);
    EXPECT_EQ(LabelText(screen->BalloonTransform()->GetChild(0)), "-1500");

    // A second confirmation of a used unit is refused on the client.
    screen->OnClickConfirmAssign();
    // The answer went straight to the handler, so the first request is still pending. A second one
    // sent would make this 2.
    EXPECT_EQ(SentCount(), 1);
    EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), "msg_recruit_cannot_assign");
}

TEST_F(RecruitmentScreenTest, AnAssignmentAnswerWithoutItsSlotUpdateChangesNothing)
{
    RecruitmentScreen* screen = MakeScreen();
    // The updates fail in different ways: text that is no JSON, and an index of 7 where the holder
    // has two slots. The unit must not be marked used before the update has been accepted.
    for (const char* update : {"", "not json", "{\"slotIndex\":7}"})
    {
        screen->OnAssignSucceeded(UserValueRecord::Make(47, {CV_LIT(u"0"), CV_LIT(u"7002"), cv::Str(cv::NewStringUTF8(update))}));
        EXPECT_FALSE(profile->IsUnitUsed(7002));
        EXPECT_EQ(profile->GetSlotCurrentPrice(0), 5000);
    }
}

TEST_F(RecruitmentScreenTest, TheRefreshGoesAtOnceWithoutAnOpenCandidateAndAsksOtherwise)
{
    RecruitmentScreen* screen = MakeScreen();
    // The count of boxes shown keeps running and does not fall when one is dismissed, so the test
    // compares against its value here.
    const int32_t shown = MessageBoxManager::ShownCount();
    screen->OnClickRefresh();
    // With a candidate still open the click just asks; nothing goes out before the dialog is
    // confirmed.
    EXPECT_EQ(SentCount(), 0);
    ASSERT_NE(MessageBoxManager::LastDialog(), nullptr);
    // Slot 1 is grade 4: the rare text.
    EXPECT_EQ(MessageBoxManager::ShownCount(), shown + 1);
    DismissDialogs();

    // No Refresh follows, so the click has to decide by the slots' present state and not by what
    // was last drawn.
    profile->SetSlotState(0, RecruitmentScreen::kBoughtState);
    profile->SetSlotState(1, RecruitmentScreen::kBoughtState);
    screen->OnClickRefresh();
    ASSERT_EQ(SentCount(), 1);
    UserValueRecord* sent = SentRecord(0);
    EXPECT_EQ(sent->code, 50);
    EXPECT_EQ(Utf8Of(sent->text1), "0");
    EXPECT_FALSE(Shown(screen->slotPanel));
    EXPECT_EQ(MessageBoxManager::ShownCount(), shown + 1) << "no dialog";
}

TEST_F(RecruitmentScreenTest, AFixedPricePurchaseChecksTheSecondCurrencyAndTheAnswerMarksTheSlotBought)
{
    RecruitmentScreen* screen = MakeScreen();
    // One short of slot 0's fixed price of 500. The dialog still opens; the shortage comes up on
    // confirming it.
    profile->SetCurrencyB(499);
    Press(Info(screen, 0)->Find(CV_LIT(u"BuyFixedButton")));
    screen->OnClickBuyFixed();
    EXPECT_FALSE(Shown(Info(screen, 0)->Find(CV_LIT(u"SlotPart"))));
    Confirm();
    EXPECT_EQ(SentCount(), 0);
    EXPECT_EQ(MessageBoxManager::LastKey(), MessageBoxManager::CurrencyBShortageKey());

    profile->SetCurrencyB(500);
    // No new Press is needed, as the button from above is still current. Exactly 500 is enough.
    screen->OnClickBuyFixed();
    Confirm();
    ASSERT_EQ(SentCount(), 1);
    EXPECT_EQ(SentRecord(0)->code, 49);
    EXPECT_EQ(Utf8Of(SentRecord(0)->text1), "0");
    // The answer's first text names the slot. The handler marks it bought and hides its item
    // without a Refresh from the test.
    screen->OnBuySucceeded(UserValueRecord::Make(49, {CV_LIT(u"0")}));
    EXPECT_EQ(profile->GetSlotState(0), RecruitmentScreen::kBoughtState);
    EXPECT_FALSE(Shown(screen->SlotItem(0)));
}

TEST_F(RecruitmentScreenTest, TheCurrentPricePurchaseKeepsThePriceOfItsDialog)
{
    RecruitmentScreen* screen = MakeScreen();
    profile->SetCurrencyA(5000);
    Press(Info(screen, 0)->Find(CV_LIT(u"BuyCurrentButton")));
    screen->OnClickBuyCurrent();
    // Were the price read again on confirming, 5000 against 9000 would be a shortage and nothing
    // would be sent.
    holder->slots->get_Item(0)->sixth = 9000;  // the slot changes before the confirmation
    Confirm();
    ASSERT_EQ(SentCount(), 1);
    EXPECT_EQ(SentRecord(0)->code, 48);

    // A slot without a price row is never sent.
    holder->slots->get_Item(1)->kindCode = 0;
    // Plenty of money, so that a shortage can't be the reason nothing is sent. The slot is then
    // set by hand and the dialog passed over.
    profile->SetCurrencyB(100000);
    screen->currentSlot = 1;
    screen->ConfirmBuyFixed();
    EXPECT_EQ(SentCount(), 1);
}
TEST_F(RecruitmentScreenTest, TheGuideSkipsToTheBuyButtonWhenTheFirstOpenSlotTakesNoMoreUnits)
{
    RecruitmentScreen* screen = MakeScreen();
    GameFieldManager* field = GameFieldManager::GetOrCreateInstance();
    screen->guideStep = 0;
    // The first step has no anchor. The second call passes over step 2, because an open slot is
    // there, and lands on 3.
    screen->NextGuideStep();
    EXPECT_EQ(field->lastGuideAnchor, nullptr);
    screen->NextGuideStep();  // an open slot: straight on to the slot panel
    EXPECT_EQ(screen->guideStep, 3);
    EXPECT_EQ(field->lastGuideAnchor, screen->slotPanel);
    screen->NextGuideStep();
    EXPECT_EQ(field->lastGuideAnchor, Info(screen, 0)->Find(CV_LIT(u"AssignButton")));

    // Step 3 is set again to repeat the same move with no assignments left: it now goes to step 7
    // and the buy button instead of the assign button.
    holder->slots->get_Item(0)->count = 0;
    screen->guideStep = 3;
    screen->NextGuideStep();
    EXPECT_EQ(screen->guideStep, 7);
    EXPECT_EQ(field->lastGuideAnchor, Info(screen, 0)->Find(CV_LIT(u"BuyCurrentButton")));
}
}  // namespace RecruitmentScreenTests
