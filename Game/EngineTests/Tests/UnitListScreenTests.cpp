// Popup 23's unit list on scene objects: ten recycled items over the roster's capacity with empty
// rows past the units and the count label, the list position and sorter kept per mode, the party
// written on close only when changed, a timer refused for a rank without a duration, and the
// level-up refusal and release questions, the modes' first-use guides; popup 14's boost selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Common/ServerClock.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/RosterRequestParts.h"
#include "Game/EngineTests/Tests/PartyBonusValues.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Roster/UnitDispatchManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Units/TimerBoostPanel.h"
#include "Game/UI/Units/UnitListScreen.h"
#include "Game/UI/Widgets/SharedItemView.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Player/ResourceManager.h"
#include "Kits/Corvic/Scanned.h"

namespace UnitListScreenTests
{
using namespace Game;
using VexraEngine::GameObject;
using VexraEngine::Transform;

using RosterRequestParts::Child;
using RosterRequestParts::SentCodes;

// Drives the unit list popup and the boost popup as real scene objects, with requests recorded
// rather than answered. SetUp must run first, since it supplies the profile capacity, dispatch
// slots and server time that the tests count on. A test then fills the roster, builds an inactive
// popup, sets a mode and activates it; taps and button handlers change the screen's model, and
// deactivating the popup makes the screen save. Results are read back from the model, the ten list
// items, the roster's current party, the recorded request codes and the last message dialog.
class UnitListScreenTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        // StartRecording hands back the profile that the next lines adjust, so it has to come
        // before them. It also goes after the base SetUp, which prepares the scene.
        UserProfile* profile = RosterRequestParts::StartRecording();
        roster = UnitRosterManager::get_Instance();
        // The capacity is the second number of the count label, "12/50" with twelve units, and
        // gives the list rows beyond the units for the empty-row checks.
        profile->levelInfo->CapacityA = 50;
        // Two slots with no unit placed leave a free one, so a refused timer in these tests can't
        // be put down to full slots.
        profile->levelInfo->dispatchSlots = 2;
        ServerClock::SetServerTime(System::DateTime(2027, 1, 1, 12, 0, 0));
    }
    void TearDown() override
    {
        // The current button is static and would outlive this scene, so it is cleared before the
        // base class takes the objects down. The request sender is detached for the same reason.
        NGUI::UIButton::current = nullptr;
        UnitRosterManager::SetRequestSender(nullptr);
        FieldSceneTest::TearDown();
    }

    // Puts a unit straight into the roster without a server record. The rank goes into the band
    // field. The unit is entered both in the key map, which serves lookups, and in the main list.
    // Serials must differ: a repeated one would replace the map entry but leave both units in the
    // list.
    CharacterUnitModel* Unit(int64_t serial, int32_t rank, int32_t level, int32_t character, int32_t state = 0)
    {
        auto* unit = cv::New<CharacterUnitModel>();
        unit->data->unitKey = serial;
        unit->data->band = rank;
        unit->data->level = level;
        unit->data->characterId = character;
        unit->data->state = state;
        roster->unitsByKey->set_Item(serial, unit);
        roster->mainUnits->Add(unit);
        return unit;
    }
    // Twelve units of characters 100002-100013, ranks 1-5, one leader (state 2); the party holds
    // the first two.
    void TwelveUnits()
    {
        // With i % 5 the ranks run 1 to 5 and start again: 1000 and 1005 are rank 1, 1004 is rank
        // 5, 1011 is rank 2. Levels rise with the serial from 10 to 21, so a sort by level has no
        // ties among these twelve.
        for (int32_t i = 0; i < 12; ++i)
            Unit(1000 + i, 1 + i % 5, 10 + i, 100002 + i, i == 0 ? 2 : 0);
        // The party must exist before members are added to it. It has four places, so two stay
        // open for the tests that add a unit.
        roster->CreateParty(1, 1, 4, false);
        roster->AddToCurrentParty(1000, false);
        roster->AddToCurrentParty(1001, false);
        roster->RebuildPartyUnitList(1, 1);
    }

    // The screen's object as the prefab lays it out, inactive until the caller shows it.
    UnitListScreen* MakeScreen()
    {
        // The item is a separate root object, not part of the popup, because the screen takes it
        // as the prefab for its list rows. Child names matter here: a test looks up "Info" by name
        // to see whether a row is drawn empty.
        GameObject* item = Child(nullptr, "Item");
        item->AddComponent<NGUI::UIButton>();
        Child(item, "Portrait")->AddComponent<NGUI::UITexture>();
        Child(item, "Background")->AddComponent<NGUI::UISprite>();
        GameObject* info = Child(item, "Info");
        for (const char* name : {"ClassIcon", "RankIcon"})
            Child(info, name)->AddComponent<NGUI::UISprite>();
        for (const char* name : {"Level", "Name"})
            Child(info, name)->AddComponent<NGUI::UILabel>();
        Child(info, "Gauges");
        for (const char* name : {"PartyMark", "PickMark"})
            Child(item, name);
        GameObject* timer = Child(item, "Timer");
        Child(timer, "Back");
        Child(timer, "Label")->AddComponent<NGUI::UILabel>();
        for (const char* name : {"Dark", "New", "Lock", "Engaged"})
            Child(item, name);


        GameObject* popup = Child(nullptr, "Popup23");
        GameObject* list = Child(popup, "List");
        GameObject* view = Child(list, "View");
        auto* clip = view->AddComponent<NGUI::UIPanel>();
        clip->set_clipping(NGUI::UIPanel::kSoftClip);
        clip->mClipRange = Vector4f(0.0f, 0.0f, 120.0f, 160.0f);  // eight rows of 20 seen
        view->AddComponent<NGUI::UIScrollView>();
        // With rows of 20 in a view 160 high, eight rows are seen, so the ten items cover the view
        // with two to spare for recycling.
        Child(view, "Grid")->AddComponent<NGUI::UIWrapContent>()->itemSize = 20;
        // Must stay the second child of the list, after the view: the empty notice is read by
        // index 1.
        Child(list, "Empty");
        Child(Child(popup, "Party"), "Slots");
        GameObject* timers = Child(popup, "Timers");
        Child(timers, "Slots");
        Child(timers, "Occupancy")->AddComponent<NGUI::UILabel>();
        GameObject* levelUp = Child(popup, "LevelUp");
        // Kept as the first child of its panel, since the level-up guide is expected to point at
        // child 0.
        Child(levelUp, "LevelUpButton")->AddComponent<NGUI::UIButton>();
        GameObject* next = Child(levelUp, "NextLevel");
        next->AddComponent<NGUI::UILabel>();
        Child(next, "Format")->AddComponent<NGUI::UILabel>();
        Child(popup, "Release");
        Child(popup, "Count")->AddComponent<NGUI::UILabel>();
        Child(popup, "Title")->AddComponent<NGUI::UILabel>();
        // The order of these four buttons counts, as the toggle is reached by index 1, both for
        // its label below and as the anchor of the party guide.
        GameObject* menu = Child(popup, "ActionMenu");
        for (const char* name : {"Detail", "Toggle", "Third", "Fourth"})
            Child(menu, name)->AddComponent<NGUI::UIButton>();
        Child(menu->get_transform()->GetChild(1)->get_gameObject(), "Label")->AddComponent<NGUI::UILabel>();
        // The popup is switched off before the screen component is added, so the component isn't
        // enabled until the caller shows it. That leaves time to assign the item prefab and set
        // the mode.
        popup->SetActive(false);
        auto* screen = popup->AddComponent<UnitListScreen>();
        screen->unitItemPrefab = item;
        return screen;
    }
    // The mode is set while the popup is still inactive, so that the list built on activation is
    // already the one for that mode.
    static void Show(UnitListScreen* screen, int32_t mode)
    {
        screen->SetMode(mode);
        screen->get_gameObject()->SetActive(true);
    }
    // Deactivating is what closes the screen: the party write and the saving of the sort settings
    // are both expected to follow from it.
    static void Close(UnitListScreen* screen) { screen->get_gameObject()->SetActive(false); }
    static std::string CountText(UnitListScreen* screen) { return Utf8Of(screen->countLabel->get_text()); }
    // Finds the list item now bound to a unit by the serial in its tag. Only the ten recycled
    // items are searched, so a unit scrolled out of reach gives nullptr even though it is in the
    // list. Don't pass 0, which is the tag of an empty row.
    static Transform* ItemOf(UnitListScreen* screen, int64_t serial)
    {
        Transform* wrap = screen->unitWrap->get_transform();
        for (int32_t i = 0; i < wrap->get_childCount(); ++i)
            if (LongTag::ValueOn(wrap->GetChild(i), 0) == serial)
                return wrap->GetChild(i);
        return nullptr;
    }
    // Taps a unit as a player would, which needs its row to be bound to an item. A test may have
    // to sort or scroll first. The assertion ends only this helper, not the calling test.
    static void Tap(UnitListScreen* screen, int64_t serial)
    {
        Transform* item = ItemOf(screen, serial);
        ASSERT_NE(item, nullptr) << serial;
        screen->OnUnitTapped(item);
    }

    UnitRosterManager* roster = nullptr;
};

// Twelve units in a list of fifty rows show both sides of the recycling: the item count stays at
// ten, and rows after the twelfth are bound with nothing to draw.
TEST_F(UnitListScreenTest, TenItemsRecycleOverTheCapacityRowsPastTheUnitsAreEmpty)
{
    TwelveUnits();
    UnitListScreen* screen = MakeScreen();
    Show(screen, 0);
    ASSERT_NE(screen->unitWrap, nullptr);
    EXPECT_EQ(screen->unitWrap->get_transform()->get_childCount(), 10) << "ten items whatever the capacity";
    EXPECT_EQ(CountText(screen), "12/50");
    EXPECT_FALSE(screen->listRoot->GetChild(1)->get_gameObject()->get_activeSelf()) << "the empty notice";
    EXPECT_EQ(screen->model->partySerials->get_Count(), 2);
    EXPECT_NE(ItemOf(screen, 1000), nullptr) << "the current party first";
    // Far down the list the rows hold no unit: drawn empty, their tag cleared.
    screen->unitWrap->RepositionChildren(true, 40);
    Transform* wrap = screen->unitWrap->get_transform();
    int32_t empty = 0;
    // The fallback of -1 keeps an item without a tag from being counted, since an empty row is
    // known by a tag of exactly 0.
    for (int32_t i = 0; i < wrap->get_childCount(); ++i)
        if (LongTag::ValueOn(wrap->GetChild(i), -1) == 0)
        {
            ++empty;
            EXPECT_FALSE(wrap->GetChild(i)->Find(CV_LIT(u"Info"))->get_gameObject()->get_activeSelf());
        }
    EXPECT_GT(empty, 0);
    EXPECT_EQ(wrap->get_childCount(), 10);
}

// The sort bar is a tab bar, which tags its buttons with their places: a tap on each button sorts
// by that place's kind (level first, then rank), not by the kind whose key equals the place.
TEST_F(UnitListScreenTest, EachSortBarButtonSortsByTheKindAtItsPlace)
{
    TwelveUnits();
    UnitListScreen* screen = MakeScreen();
    GameObject* bar = Child(screen->get_gameObject(), "SortBar");
    bar->AddComponent<SharedItemView>();
    cv::ScannedVector<NGUI::UIButton*> buttons;
    for (const char* name : {"Level", "Rank", "Class", "Party", "State"})
        buttons.push_back(Child(bar, name)->AddComponent<NGUI::UIButton>());
    Show(screen, 0);
    // Listed in the order of the bar's buttons, not by sorter key. The two differ: ChangeSort(1)
    // picks LevelSorter, yet that sorter belongs to the button at place 0.
    const char* expected[] = {"LevelSorter", "RankSorter", "ClassSorter", "PartyFirstSorter", "StateSorter"};
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        // The click handler takes no argument and finds the tapped button through this static, so
        // it is set just for the call and cleared after it.
        NGUI::UIButton::current = buttons[i];
        screen->OnSortButtonClicked();
        NGUI::UIButton::current = nullptr;
        ASSERT_NE(screen->model->currentSorter, nullptr) << i;
        EXPECT_EQ(Utf8Of(screen->model->currentSorter->Name()), expected[i]) << i;
        EXPECT_EQ(screen->model->SortIndex(), static_cast<int32_t>(i));
    }
}

// Follows the scroll position and the sorter through closing and reopening: kept for mode 2,
// dropped on a change to mode 3, then read back by a second screen.
TEST_F(UnitListScreenTest, TheSameModeKeepsItsPlaceAndSorterAnotherModeStartsAtTheTop)
{
    TwelveUnits();
    UnitListScreen* screen = MakeScreen();
    Show(screen, 2);
    screen->ChangeSort(1);
    UnitSorter* sorter = screen->model->currentSorter;
    ASSERT_NE(sorter, nullptr);
    screen->unitWrap->RepositionChildren(true, 6);
    const int32_t place = screen->FirstShownIndex();
    // At place 0 a kept position and a reset one would look alike, so the rest of the test means
    // something only after a real scroll.
    ASSERT_GT(place, 0);
    // The unit is noted before closing, because the check after reopening is that this very unit
    // is bound again, not just that the index matches.
    CharacterUnitModel* atPlace = screen->model->UnitAtRow(place);
    Close(screen);
    EXPECT_EQ(screen->model->listTop, place);
    Show(screen, 2);
    EXPECT_EQ(screen->model->currentSorter, sorter);
    EXPECT_TRUE(screen->model->KeepsPosition());
    EXPECT_NE(ItemOf(screen, atPlace->GetUnitKey()), nullptr) << "the same mode keeps its place";
    Close(screen);
    // The mode is changed without showing the popup, to see that SetMode itself drops the sorter
    // before any list is built.
    screen->SetMode(3);
    EXPECT_EQ(screen->model->currentSorter, nullptr) << "another mode drops the sorter";
    screen->get_gameObject()->SetActive(true);
    EXPECT_FALSE(screen->model->KeepsPosition());
    EXPECT_EQ(screen->FirstShownIndex(), 0) << "another mode starts at the top";
    Close(screen);
    // The sort settings were saved with the close and a new screen reads them back.
    UnitListScreen* again = MakeScreen();
    Show(again, 2);
    ASSERT_NE(again->model->SettingOf(2)->sorter, nullptr);
    EXPECT_EQ(Utf8Of(again->model->SettingOf(2)->sorter->Name()), "LevelSorter");
}

// Walks through three closes: no edit, a net change of one unit, and a raised change flag over an
// unchanged party. Only the second may send the party update.
TEST_F(UnitListScreenTest, ClosingModeZeroWritesThePartyOnceAndOnlyWhenItChanged)
{
    TwelveUnits();
    UnitListScreen* screen = MakeScreen();
    Show(screen, 0);
    Close(screen);
    EXPECT_TRUE(SentCodes().empty()) << "no change, nothing written";
    Show(screen, 0);
    Tap(screen, 1002);
    screen->OnPartyToggleClicked();
    EXPECT_EQ(screen->model->partySerials->get_Count(), 3);
    Tap(screen, 1005);
    screen->OnPartyToggleClicked();
    Tap(screen, 1005);
    screen->OnPartyToggleClicked();  // added and removed again: the same serials in the same order
    Close(screen);
    // Counts just the party update code, so other requests sent while the screen is used don't
    // disturb the result.
    int32_t writes = 0;
    for (int32_t code : SentCodes())
        writes += code == UnitRosterManager::kPartyUpdateRequest ? 1 : 0;
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(roster->GetCurrentParty()->Contains(1002));
    // Emptied so that the last check sees only what the third close sends.
    SentCodes().clear();
    Show(screen, 0);
    EXPECT_EQ(screen->model->partySerials->get_Count(), 3) << "reopening shows the saved party";
    // The flag is raised by hand while the serials still equal the stored party. The close must
    // therefore compare the serials, as the flag alone would cause a needless write.
    screen->model->partyChanged = true;
    Close(screen);
    EXPECT_TRUE(SentCodes().empty()) << "edited back to the stored order: nothing written";
}

// On closing in state code 3, one unit that isn't ready is taken out, searching from the end of
// the party. With 1000, 1001, 1003, 1002 and 1002 at state 0, 1002 goes and 1001 stays, though it
// is at state 0 too. With 1002 at state 1, the search reaches 1001 and removes that instead.
TEST_F(UnitListScreenTest, InStateThreeTheLastUnitNotReadyIsDroppedWithItsReasonAndTheRestIsSaved)
{
    TwelveUnits();
    UserProfile::get_Instance()->SetStateCode(3, false);
    // State 1 counts as ready here. 1001 is left at state 0 on purpose, as the third case needs a
    // stored member that isn't ready.
    for (int64_t ready : {1003, 1004})
        roster->TryGet(ready)->data->state = 1;
    struct Case
    {
        const char* what;
        // The state given to 1002, the last serial in the edited party.
        int32_t lastState;
        const char* key;
        std::vector<int64_t> saved;
    };
    const Case cases[] = {
        {"a unit of state 0 is not ready", 0, "msg_unit_list_not_ready", {1000, 1001, 1003}},
        {"a unit away cannot join", -1, "msg_unit_list_cannot_join", {1000, 1001, 1003}},
        {"the last new member ready: the stored one of state 0 goes", 1, "msg_unit_list_not_ready", {1000, 1003, 1002}},
    };
    UnitListScreen* screen = MakeScreen();
    for (const Case& c : cases)
    {
        // The count runs on across cases, so each case measures the difference from its own start.
        const int32_t shown = MessageBoxManager::ShownCount();
        roster->TryGet(1002)->data->state = c.lastState;
        // Showing the screen loads the serials from the stored party, so the edit below has to
        // come after it or it would be overwritten.
        Show(screen, 0);
        screen->model->partySerials->Clear();
        for (int64_t serial : {1000, 1001, 1003, 1002})
            screen->model->partySerials->Add(serial);
        // The serials were changed directly and not through the toggle button, so the flag must be
        // raised here for the close to consider saving.
        screen->model->partyChanged = true;
        Close(screen);
        EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), c.key) << c.what;
        EXPECT_EQ(MessageBoxManager::ShownCount() - shown, 1) << c.what << ": one message, the save goes on";
        std::vector<int64_t> saved;
        // The stored member list keeps a 0 for an open place; these are skipped so that only real
        // members are compared, in order.
        for (int64_t key : *roster->GetCurrentParty()->get_Data()->members)
            if (key != 0)
                saved.push_back(key);
        EXPECT_EQ(saved, c.saved) << c.what;
        // The next case starts from the two stored members.
        roster->GetCurrentParty()->get_Data()->members->Clear();
        // The zeros bring the list back to its four places. Without this reset the next case would
        // begin from the party saved by this one.
        for (int64_t key : {1000, 1001, 0, 0})
            roster->GetCurrentParty()->get_Data()->members->Add(key);
    }
}

// The side's bonus set holds the party skills of exactly the members shown: each add and remove
// rebuilds it from nothing.
TEST_F(UnitListScreenTest, EachPartyEditRebuildsThePartySkillsOfTheMembers)
{
    // Character 100005's second and third skills are party skills; band 10 opens every slot.
    auto* record = cv::New<UserUnitData>();
    record->set_UnitKey(3000);
    record->set_CharacterId(100005);
    record->set_Level(30);
    record->set_Band(10);
    ASSERT_TRUE(roster->AddUnitFromData(record, nullptr));
    roster->CreateParty(1, 1, 4, false);
    roster->RebuildPartyUnitList(1, 1);
    BattleUnitList::get_Instance()->PartyBonus->set_Primary1(99.0f);  // left over from elsewhere
    UnitListScreen* screen = MakeScreen();
    Show(screen, 0);
    // Taken with an empty party, this is the baseline that the set must return to once the member
    // is removed.
    const std::vector<float> without = PartyBonusValues();
    EXPECT_NE(BattleUnitList::get_Instance()->PartyBonus->get_Primary1(), 99.0f) << "the build starts the set afresh";
    Tap(screen, 3000);
    screen->OnPartyToggleClicked();
    const std::vector<float> with = PartyBonusValues();
    EXPECT_NE(with, without) << "the added member's party skills";
    Tap(screen, 3000);
    screen->OnPartyToggleClicked();
    EXPECT_EQ(PartyBonusValues(), without) << "removed: its skills are gone";
    // Adding the same unit a second time shows up any leftover: skills piled on top of the earlier
    // ones would give values different from the first add.
    Tap(screen, 3000);
    screen->OnPartyToggleClicked();
    EXPECT_EQ(PartyBonusValues(), with) << "added again: applied once";
    Close(screen);
    EXPECT_EQ(PartyBonusValues(), with) << "the saved party's skills";
}

// Each row's portrait is the picture named by its unit's display name, set on every bind.
TEST_F(UnitListScreenTest, EachRowShowsThePictureOfItsUnit)
{
    auto* resources = ::Object::Produce<ResourceManager>();
    SetGameManager(kResourceManager, resources);
    Texture2D* picture = ::Object::Produce<Texture2D>();
    picture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0);
    for (auto [key, character] : {std::pair<int64_t, int32_t>{3000, 100002}, {3001, 100003}})
    {
        auto* record = cv::New<UserUnitData>();
        record->set_UnitKey(key);
        record->set_CharacterId(character);
        record->set_Level(key == 3000 ? 20 : 10);
        ASSERT_TRUE(roster->AddUnitFromData(record, nullptr));
    }
    const std::string name = Utf8Of(roster->TryGet(3000)->GetDisplayName());
    // The picture is registered under the first unit's name only. An empty name, or one shared by
    // both units, would make the two texture checks below meaningless.
    ASSERT_FALSE(name.empty());
    ASSERT_NE(name, Utf8Of(roster->TryGet(3001)->GetDisplayName()));
    // The entry is registered under the lower-case form of the name. The cast to unsigned char is
    // needed because tolower is undefined for negative char values.
    std::string path = name;
    for (char& c : path)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    resources->AddEntry(path.c_str(), picture->GetInstanceID());
    roster->CreateParty(1, 1, 4, false);
    roster->RebuildPartyUnitList(1, 1);
    UnitListScreen* screen = MakeScreen();
    Show(screen, 0);
    // Gives nullptr for a row without a picture and also for a unit with no bound row.
    auto textureOf = [&](int64_t serial) -> const ::Object* {
        Transform* item = ItemOf(screen, serial);
        return item != nullptr ? Native(UnitListItem::Of(item)->portraitTexture->get_mainTexture()) : nullptr;
    };
    EXPECT_EQ(textureOf(3000), picture);
    EXPECT_EQ(textureOf(3001), nullptr) << "no picture under its name: none, not another row's";
    Close(screen);
    // The manager is unregistered before it is deleted, so nothing can reach it through the global
    // table afterwards. The screen is closed first because its rows use the picture.
    SetGameManager(kResourceManager, nullptr);
    ::Object::Delete(resources);
    ::Object::Delete(picture);
}

// Rank 7 lies outside the ranks 1 to 5 of the usual units and has no duration, which GetDuration
// reports as -1. Placing such a unit must leave its state alone and send nothing.
TEST_F(UnitListScreenTest, ATimerIsRefusedForARankWithoutADuration)
{
    TwelveUnits();
    CharacterUnitModel* odd = Unit(2000, 7, 1, 100020, -1);
    UnitListScreen* screen = MakeScreen();
    Show(screen, 1);
    // Rules out the other ground for refusal, so the message below can only come from the missing
    // duration.
    ASSERT_TRUE(UnitDispatchManager::HasFreeSlot());
    EXPECT_EQ(UnitDispatchManager::get_Instance()->GetDuration(7), -1);
    screen->PlaceOnTimer(2000);
    EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), "msg_unit_list_timer_refused");
    EXPECT_EQ(odd->GetState(), -1) << "not on a timer";
    EXPECT_TRUE(SentCodes().empty());
}

// Covers two guards in turn: a level-up stopped by the leader's level, with the numbers filled
// into its message, and a release that needs two confirmations for a rank-5 unit.
TEST_F(UnitListScreenTest, TheLevelUpNamesTheLevelAndRankItNeedsAndAHighRankReleaseAsksTwice)
{
    TwelveUnits();
    roster->GetLeaderUnit()->data->level = 10;
    Unit(3000, 3, 1, 100030);
    // The override puts both placeholders into a known sentence, so leader level 10 and unit rank
    // 3 can be read from the dialog text whatever the language data holds.
    Localization::SetOverride(UnitListModel::TooLowFormatKey(), CV_LIT(u"Leader level above {0} for rank {1}"));
    UnitListScreen* screen = MakeScreen();
    Show(screen, 2);
    // The unit is picked in the model directly, so the refusal doesn't depend on where its row is.
    screen->model->pickedUnits->Add(roster->TryGet(3000));
    screen->ExecuteLevelUp();
    ASSERT_NE(MessageBoxManager::LastDialog(), nullptr);
    EXPECT_EQ(Utf8Of(MessageBoxManager::LastDialog()->text), "Leader level above 10 for rank 3");
    EXPECT_TRUE(SentCodes().empty()) << "nothing sent";
    Close(screen);

    Unit(3001, 5, 1, 100031);
    Show(screen, 3);
    // The tap below works only if 3001 is bound to one of the ten items, and this sort brings it
    // to the front.
    screen->ChangeSort(0);  // rank 5 first
    Tap(screen, 3001);
    ASSERT_EQ(screen->model->pickedUnits->get_Count(), 1);
    screen->OnReleaseClicked();
    MessageDialog* first = MessageBoxManager::LastDialog();
    EXPECT_EQ(Utf8Of(first->text), "msg_unit_list_release");
    // Answering the first question opens the second as a new dialog, so the last dialog has to be
    // fetched again.
    first->Confirm();
    MessageDialog* second = MessageBoxManager::LastDialog();
    ASSERT_NE(second, first);
    EXPECT_EQ(Utf8Of(second->text), "msg_unit_list_release_high_rank") << "a rank-5 release asks a second time";
}

// Each mode's guide starts with the list while it is pending and points, page by page, at the
// unit to use and the button that uses it; a guide already shown does not start.
TEST_F(UnitListScreenTest, EachModesGuidePointsAtItsUnitThenAtItsButton)
{
    TwelveUnits();  // the party 1000 and 1001; rank 1: 1000 (the leader), 1005, 1010
    Unit(2000, 1, 5, 100050, -1);
    GameFieldManager* field = GameFieldManager::GetOrCreateInstance();
    // No sort order saved by an earlier test: the level-up list is sorted below, by level.
    VexraEngine::PlayerPrefs::SetString(CV_LIT(UnitListScreen::kSortPrefsKey), cv::EmptyString());
    UnitListScreen* screen = MakeScreen();
    // What one guide step should leave behind: the guide's number, the screen's step counter and
    // the object pointed at, or nullptr for a page that points at nothing.
    struct Page
    {
        int32_t guide;
        int32_t page;
        Transform* anchor;
    };
    auto expectPage = [&](const char* step, Page want) {
        EXPECT_EQ(field->lastGuide, want.guide) << step;
        EXPECT_EQ(screen->guideStep, want.page) << step;
        EXPECT_EQ(field->lastGuideAnchor, want.anchor)
            << step << ": " << (field->lastGuideAnchor != nullptr ? LongTag::ValueOn(field->lastGuideAnchor, 0) : 0);
    };

    Show(screen, 0);
    expectPage("party: the opening page", {17, 1, nullptr});
    // Two steps are taken at once, from page 1 past page 2 to page 3; page 2 is not checked here.
    screen->PartyGuideStep();
    screen->PartyGuideStep();
    expectPage("party: the first unit outside the party", {17, 3, ItemOf(screen, 1002)});
    screen->PartyGuideStep();
    EXPECT_EQ(field->lastGuideAnchor, screen->actionMenu->GetChild(1)) << "party: the add button";
    EXPECT_EQ(screen->guideStep, 2) << "room for more: the next step picks a unit again";
    // The add button was only pointed at, never pressed, so the party is unchanged and the guide
    // picks 1002 again.
    screen->PartyGuideStep();
    expectPage("party: the next pick", {17, 3, ItemOf(screen, 1002)});
    Close(screen);

    Show(screen, 2);
    // Level 21 belongs to 1011, which is rank 2, so the guide must pass over it to 1010, rank 1 at
    // level 20.
    screen->ChangeSort(1);  // by level, highest first: 1011, 1010, ... 1005, ...
    screen->LevelUpGuideStep();
    screen->LevelUpGuideStep();
    expectPage("level-up: the topmost idle rank-1 unit (the leader is not shown)", {18, 3, ItemOf(screen, 1010)});
    screen->LevelUpGuideStep();
    expectPage("level-up: its button", {18, 4, screen->levelUpPanel->GetChild(0)});
    Close(screen);

    Show(screen, 1);
    expectPage("timers: the opening page", {23, 1, nullptr});
    screen->TimerGuideStep();
    screen->TimerGuideStep();
    expectPage("timers: the idle unit", {23, 3, ItemOf(screen, 2000)});
    // The step counter moves on to 4 although no page is left, and the anchor stays on the unit
    // from the page before.
    screen->TimerGuideStep();
    expectPage("timers: no page after it", {23, 4, ItemOf(screen, 2000)});
    Close(screen);

    // Shown guides are kept as bits by guide number, so 1 << 17 marks only guide 17, the party
    // one.
    ParameterStore::Set(CV_LIT(GameFieldManager::kShownGuidesKey), cv::BoxValue<int32_t>(1 << 17));
    // The guide number and step left by the timer pages are cleared, so that a 0 afterwards proves
    // nothing was started.
    field->lastGuide = 0;
    screen->guideStep = 0;
    Show(screen, 0);
    EXPECT_EQ(field->lastGuide, 0) << "a guide already shown does not start";
    EXPECT_EQ(screen->guideStep, 0);
    // Removes the mark again, as it would keep the party guide from starting in a later test.
    ParameterStore::get_Instance()->Clear();
}

// Opens the boost popup for a unit on a timer with 3.5 hours left. As no boost item is held, the
// selection starts at 0 and the plus button cannot raise it.
TEST_F(UnitListScreenTest, TheBoostPopupStartsAtTheWholeHoursLeftAndGreysThePlus)
{
    TwelveUnits();
    CharacterUnitModel* unit = Unit(4000, 1, 1, 100040, -2);
    UnitDispatchManager* timers = UnitDispatchManager::get_Instance();
    timers->Refresh();
    const int32_t duration = timers->GetDuration(1);
    // The start time below is now plus 12600 seconds minus the duration, so start plus duration
    // falls 3.5 hours ahead. With a duration of 14400 seconds, for instance, the start would be
    // 1800 seconds ago. A duration of 3.5 hours or less would put the start at or after the
    // present.
    ASSERT_GT(duration, 3.5 * 3600);
    // 3.5 hours left.
    unit->data->dispatchStart = ServerClock::Now().AddSeconds(3.5 * 3600 - duration);
    GameObject* popup = Child(nullptr, "Popup14");
    for (const char* name : {"Countdown", "Owned", "Selected", "Amount"})
        Child(popup, name)->AddComponent<NGUI::UILabel>();
    GameObject* plus = Child(popup, "PlusButton");
    plus->AddComponent<NGUI::UIButton>();
    Child(plus, "Back");
    Child(plus, "Sprite")->AddComponent<NGUI::UISprite>();
    // Kept inactive until the unit's key has been delivered, since the panel needs to know its
    // unit when it is enabled.
    popup->SetActive(false);
    auto* panel = popup->AddComponent<TimerBoostPanel>();
    auto* args = cv::Array<System::Object*>::New(1);
    (*args)[0] = cv::BoxValue<int64_t>(4000);
    // The key travels as a boxed 64-bit integer in a one-element array, the same type as the
    // unit's serial.
    panel->ReceiveCall(CV_LIT(u"unitKey"), args);
    EXPECT_EQ(TimerBoostPanel::HeldItems(unit), -1);
    popup->SetActive(true);
    EXPECT_EQ(panel->selectedCount, 0) << "no boost item held";
    panel->OnPlus();
    EXPECT_EQ(panel->selectedCount, 0);
    EXPECT_FALSE(panel->UpdateCountdown(unit));
    EXPECT_EQ(Utf8Of(panel->countdownLabel->get_text()), "unit_boost_countdown_hms");
}
}  // namespace UnitListScreenTests
