// The character group screens on scene objects: the list's five and three recycled rows whatever
// the number of groups, its categories and showings, the rows' member icons, state marks and
// sub-group badges, the claim (state 1 only, one request for two taps, popup 79 on the answer);
// popup 75's layout, labels and the start's refusals and request 1309; popup 76's pick; popup 79's
// two kinds; a sub-group table with cycles. The popups open from prefabs the test registers as
// resources; requests are read from the client's pending list.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTablePatch.h"
#include "Game/EngineTests/Tests/ActionAnswer.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/EngineTests/Tests/ReadyProfile.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Units/CharacterGroupManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupDetailScreen.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupListScreen.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupParts.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupResultPanel.h"
#include "Game/UI/Screens/CharacterGroups/GroupMemberPickPanel.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Widgets/SharedItemView.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/TimeAndInput/TimeManager.h"

namespace CharacterGroupScreenTests
{
using namespace Game;
using VexraEngine::GameObject;
using VexraEngine::Transform;

// A null parent makes a scene root. Children take their index from the order of the calls, and the
// tests, like ScreenParts::PartAt, find parts by that index. In the prefab builders below the
// names mostly serve the reader, while moving a line renumbers the parts after it.
GameObject* Child(GameObject* parent, const char* name)
{
    return MakeSceneChild(parent != nullptr ? parent->get_transform() : nullptr, name);
}
// The returned object carries the label itself, so further parts can be hung under it.
// Label(Label(row, "Bonus"), "Reward") puts a second label below the first one.
GameObject* Label(GameObject* parent, const char* name)
{
    GameObject* at = Child(parent, name);
    at->AddComponent<NGUI::UILabel>();
    return at;
}
GameObject* Sprite(GameObject* parent, const char* name)
{
    GameObject* at = Child(parent, name);
    at->AddComponent<NGUI::UISprite>();
    return at;
}
GameObject* Button(GameObject* parent, const char* name)
{
    GameObject* at = Child(parent, name);
    at->AddComponent<NGUI::UIButton>();
    return at;
}
// A scroll view over a clip window with a wrap content of rows 100 apart on its child 0.
GameObject* ListRoot(GameObject* parent, const char* name)
{
    GameObject* root = Child(parent, name);
    auto* clip = root->AddComponent<NGUI::UIPanel>();
    clip->set_clipping(NGUI::UIPanel::kSoftClip);
    // NGUI reads the clip range as centre x, centre y, width and height, so this window is 400
    // wide and 300 high around the origin. With rows 100 apart that is room for three rows.
    clip->mClipRange = Vector4f(0.0f, 0.0f, 400.0f, 300.0f);
    root->AddComponent<NGUI::UIScrollView>();
    Child(root, "Grid")->AddComponent<NGUI::UIWrapContent>()->itemSize = 100;
    return root;
}
std::string Text(Transform* at, std::initializer_list<int32_t> path)
{
    auto* label = ScreenParts::PartAt<NGUI::UILabel>(at, path);
    return label != nullptr ? Utf8Of(label->get_text()) : "<none>";
}
// This reads the object's own switch, not its parents': a row under a hidden tab still counts as
// shown. A null transform counts as hidden, so a test that expects something hidden should first
// assert that the object was found.
bool Shown(Transform* at) { return at != nullptr && at->get_gameObject()->get_activeSelf(); }
// Only the red channel is read, which is enough for greys, where the three channels are equal. A
// missing sprite gives -1, a value outside the colour range, so it can't match an expected shade.
float Grey(Transform* at, std::initializer_list<int32_t> path)
{
    auto* sprite = ScreenParts::PartAt<NGUI::UISprite>(at, path);
    return sprite != nullptr ? sprite->get_color().r : -1.0f;
}

// Fixture for the list and for popup 79. It gives a test a ready profile, a signed-in session, an
// empty progress list and a resource manager that popup prefabs can be registered with. Tests then
// build the world through PartyUnit, State and PatchGroup, show a screen, and press its buttons
// with Click.
class CharacterGroupScreenTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Prefs.Create("group-screens");
        m_Prefs.NewStart();
        StartReadyProfile();
        // The captured lines are reached through a static function and would carry over from an
        // earlier test. They are cleared before the sink is installed because the cycle test
        // counts matching lines and expects an exact number.
        CapturedLog::Lines().clear();
        GameLog::SetSink(&CapturedLog::Capture);
        roster = UnitRosterManager::get_Instance();
        groups = CharacterGroupManager::get_Instance();
        progress = cv::New<cv::List<Response1228Entry*>>();
        // The fixture isn't a managed object, so its raw pointer alone would not keep the list
        // alive through a collection. The strong handle does, until TearDown frees it.
        m_Handle = cv::NewStrongHandle(progress);
        // Loading the empty list gives the group manager a start without progress records. State()
        // appends to this same list and loads it again.
        groups->LoadProgress(progress);
        // A signed-in session: the popups open outside the first scene.
        ServerSession::get_Instance()->SetPlayerId(77);
        // The resource manager is installed before any prefab is registered, since UsePopupPrefab
        // adds its entries to this instance. The fixture made it and deletes it in TearDown.
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
        Tag(MakeGameObject("UIRoot"), "UIRoot");
    }
    void TearDown() override
    {
        NGUI::UIButton::current = nullptr;
        GameLog::SetSink(nullptr);
        // Requests a test left unanswered are dropped while the client is still installed.
        // ClearPending is reached through Instance(), so it has to come before
        // SetInstance(nullptr).
        ServerClient::Instance()->ClearPending();
        ServerClient::SetInstance(nullptr);
        ServerSession::get_Instance()->SetPlayerId(0);
        cv::FreeHandle(m_Handle);
        // The manager slot is emptied before the object is deleted, so that it doesn't point at a
        // deleted resource manager in between.
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        m_Prefs.Remove();
        // The box the test left waiting for its answer would hold the busy checks of later suites.
        if (Game::MessageDialog* last = Game::MessageBoxManager::LastDialog())
            last->open = false;
        FieldSceneTest::TearDown();
    }

    // A unit of the current party: its key, character, band, level and state.
    CharacterUnitModel* PartyUnit(int64_t key, int32_t character, int32_t band, int32_t level, int32_t state = 0)
    {
        auto* unit = cv::New<CharacterUnitModel>();
        unit->data->unitKey = key;
        unit->data->band = band;
        unit->data->level = level;
        unit->data->characterId = character;
        unit->data->state = state;
        // A unit is entered in three places: the key index, the main list and the current party.
        // Leaving one out would give a roster whose views disagree, with a unit found by key but
        // absent from the lists, for example.
        roster->unitsByKey->set_Item(key, unit);
        roster->mainUnits->Add(unit);
        roster->GetPartyUnitList()->Add(unit);
        return unit;
    }
    // Adds a progress record and reloads the whole list. In these tests state 0 is an open group,
    // 1 a claimable one and 2 a claimed one; count is the number of clears. The record is
    // appended, not merged, so a second call for the same id leaves two records in the list.
    void State(int32_t id, int32_t state, int32_t count = 1)
    {
        auto* record = cv::New<Response1228Entry>();
        record->MasterId = id, record->State = state, record->Count = count;
        progress->Add(record);
        groups->LoadProgress(progress);
    }
    // Finds the waiting requests with the given code. Tests note the count first and compare
    // against it later, so requests already waiting don't disturb the result; a newly sent one is
    // then at index "before".
    static cv::List<ServerRequest*>* Pending(int32_t code) { return ServerClient::Instance()->FindPendingByCode(code); }
    // One field of a group row replaced through a merge patch of the row's own text.
    static void PatchGroup(int32_t id, const std::string& from, const std::string& to)
    {
        std::string json = Utf8Of(MasterDataRegistry::get_Instance()->get_CharacterGroupTable()->GetRecordJson(id));
        // The searched text has to match the row's JSON exactly, including the order of
        // neighbouring fields, and only its first occurrence is replaced. An ASSERT in a helper
        // leaves just the helper, so after a mismatch the calling test goes on with the unpatched
        // row, though it is marked as failed.
        const size_t at = json.find(from);
        ASSERT_NE(at, std::string::npos) << json;
        json.replace(at, from.size(), to);
        auto* patch = cv::New<MasterTablePatch>();
        patch->tableName = cv::Str("CharacterGroupRecord");
        patch->mode = MasterTablePatch::kOneRecord;
        patch->json = cv::Str(json.c_str());
        auto* patches = cv::New<cv::List<MasterTablePatch*>>();
        patches->Add(patch);
        // A result of 0 is taken as success; any other value fails the test and prints the JSON
        // that was sent.
        ASSERT_EQ(ServerResultHandlers::ApplyMasterPatches(patches), 0) << json;
    }
    // The popup's prefab path names the prefab (the resource table takes lower-case paths).
    void UsePopupPrefab(int32_t id, GameObject* prefab)
    {
        std::string path = Utf8Of(PopupManager::PopupPrefabPath(id));
        // The cast to unsigned char is needed because tolower has undefined behaviour for negative
        // values, which a plain char can hold for bytes above 127.
        for (char& c : path)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The entry stores the prefab's instance id, not a pointer, so the prefab object has to
        // stay in the scene until the popup is opened from it.
        m_Resources->AddEntry(path.c_str(), prefab->GetInstanceID());
    }
    // Presses a button the way NGUI does: current names the pressed button while its delegates
    // run, then is cleared. The delegates are run directly, without asking whether the button is
    // enabled or visible. A tap on a disabled or hidden button therefore still reaches the
    // handler, and the tests use this to check the handler's own guards.
    static void Click(NGUI::UIButton* button)
    {
        ASSERT_NE(button, nullptr);
        NGUI::UIButton::current = button;
        NGUI::EventDelegate::Execute(button->onClick);
        NGUI::UIButton::current = nullptr;
    }

    // --- the list screen's prefab ---

    static GameObject* FirstKindRow()
    {
        GameObject* row = Child(nullptr, "MemberRow");
        row->AddComponent<LongTag>();
        GameObject* states = Child(row, "States");
        Button(states, "Detail");
        Button(states, "Claim");
        Child(states, "Claimed");
        Sprite(Label(row, "Name"), "BandIcon");
        Child(row, "Frame");
        Child(row, "Divider");
        Label(Label(row, "Bonus"), "Reward");
        GameObject* members = Child(row, "Members");
        for (int32_t i = 0; i < 4; ++i)
        {
            GameObject* slot = Child(members, "Slot");
            Child(slot, "Lock");
            Sprite(slot, "Portrait");
            Child(slot, "Frame");
            Label(slot, "Level");
        }
        return row;
    }
    // A collection group's row. Its state parts hang directly on the row: 0 open, 1 claim, 2
    // claimed, then 3 name, 4 frame, 5 divider, 6 bonus, 7 badges. Inside a badge: 0 name, 1 done
    // mark, 2 frame, 3 icon, 4 band. The tag on a badge holds the id of its sub-group.
    static GameObject* SecondKindRow()
    {
        GameObject* row = Child(nullptr, "CollectionRow");
        row->AddComponent<LongTag>();
        Child(row, "Open");
        Button(row, "Claim");
        Child(row, "Claimed");
        Label(row, "Name");
        Child(row, "Frame");
        Child(row, "Divider");
        Label(row, "Bonus");
        GameObject* badges = Child(row, "Badges");
        for (int32_t i = 0; i < 6; ++i)
        {
            GameObject* badge = Button(badges, "Badge");
            badge->AddComponent<LongTag>();
            Label(badge, "Name");
            Child(badge, "Done");
            Child(badge, "Frame");
            Child(badge, "Icon");
            Label(badge, "Band");
        }
        return row;
    }
    // Builds the list screen and returns it hidden; a test shows it with SetActive(true). Progress
    // and patches the first showing should see have to be in place before that.
    CharacterGroupListScreen* MakeListScreen()
    {
        GameObject* first = FirstKindRow();
        GameObject* second = SecondKindRow();
        GameObject* screen = Child(nullptr, "GroupList");
        GameObject* lists = Child(screen, "Lists");
        ListRoot(lists, "MemberList");
        ListRoot(lists, "CollectionList");
        Label(lists, "Notice");
        GameObject* bar = Child(screen, "CategoryBar");
        // Six entries for six categories: 0 to 4 stand for bands 1 to 5, and 5 for the collection
        // list. The category is thus the band minus one, so band 3 is category 2.
        for (int32_t i = 0; i < 6; ++i)
        {
            GameObject* entry = Button(bar, "Entry");
            Label(entry, "Label");
            Child(entry, "New");
        }
        bar->AddComponent<SharedItemView>();
        Label(screen, "Points");
        GameObject* tabs = Child(screen, "GuideTabs");
        Child(tabs, "First");
        Child(screen, "GuideHelp");
        // The object is switched off before the screen component is added, so the component isn't
        // enabled while its two row prefabs are still unset. The first SetActive(true) then finds
        // them assigned.
        screen->SetActive(false);
        auto* list = screen->AddComponent<CharacterGroupListScreen>();
        list->firstKindRowPrefab = first;
        list->secondKindRowPrefab = second;
        // The two row objects are templates that live in the scene themselves. They are switched
        // off so that they don't stand there as visible rows beside the copies in the lists.
        first->SetActive(false);
        second->SetActive(false);
        return list;
    }
    // Tab 0 is the member list and tab 1 the collection list. The recycled rows are the children
    // of the tab's wrap content.
    static Transform* Rows(CharacterGroupListScreen* screen, int32_t tab)
    {
        return screen->Tab(tab)->wrapContent->get_transform();
    }
    // Finds the row that shows a group now. The Shown check matters because a hidden row keeps the
    // tag of the group it last showed, and would otherwise be found by that old id. Null means no
    // visible row holds the group, which is also the case for a group of the list that is scrolled
    // out of the few rows.
    static Transform* RowOf(CharacterGroupListScreen* screen, int32_t tab, int32_t id)
    {
        Transform* rows = Rows(screen, tab);
        for (int32_t i = 0; i < rows->get_childCount(); ++i)
            if (Shown(rows->GetChild(i)) && LongTag::ValueOn(rows->GetChild(i), 0) == id)
                return rows->GetChild(i);
        return nullptr;
    }

    // --- popups 75, 76 and 79 ---

    // Popup 75: four member slots 100 apart (x -150, -50, 50, 150).
    GameObject* DetailPrefab()
    {
        GameObject* popup = Child(nullptr, "Popup75");
        popup->AddComponent<NGUI::UIPanel>();
        GameObject* slots = Child(Child(popup, "MembersBlock"), "Slots");
        // By index a slot holds 0 picture, 1 change button, 2 info (0 band, 1 level, 2 name), 3
        // unusable mark, 4 engaged mark. There are two tags: the slot's own holds the key of the
        // chosen unit, and the change button's holds the member's character id.
        for (int32_t i = 0; i < 4; ++i)
        {
            GameObject* slot = Button(slots, "Slot");
            slot->get_transform()->set_localPosition(Vector3f(-150.0f + 100.0f * static_cast<float>(i), 0.0f, 0.0f));
            slot->AddComponent<LongTag>();
            Sprite(Child(slot, "Picture"), "Portrait");
            Button(slot, "Change")->AddComponent<LongTag>();
            GameObject* info = Child(slot, "Info");
            Sprite(info, "Band");
            Label(info, "Level");
            Label(info, "Name");
            Child(slot, "MarkUnusable");
            Child(slot, "MarkEngaged");
        }
        Label(popup, "Name");
        GameObject* description = Label(popup, "Description");
        Child(description, "Spacer");
        GameObject* reward = Sprite(description, "Reward");
        Label(reward, "RewardName");
        Label(reward, "RewardAmount");
        Label(Child(popup, "Band"), "Value");
        Label(Label(popup, "BonusRate"), "Attempt");
        GameObject* entry = Child(Child(popup, "Entry"), "Labels");
        Label(entry, "Free");
        Label(entry, "Cost");
        Child(popup, "GuideStart");
        // Hidden before the screen component is added, and after its children are built, so the
        // component can't start on a half-built popup.
        popup->SetActive(false);
        popup->AddComponent<CharacterGroupDetailScreen>();
        return popup;
    }
    GameObject* PickPrefab()
    {
        // By index the row holds 0 picture (with the portrait as its child 0), 1 values, 2 choose
        // button, 3 frame, 4 chosen mark, 5 unusable mark, 6 engaged mark. The pick test reads the
        // chosen mark as child 4.
        GameObject* row = Button(nullptr, "PickRow");
        row->AddComponent<LongTag>();
        Sprite(Child(row, "Picture"), "Portrait");
        GameObject* values = Child(row, "Values");
        for (const char* name : {"A", "B", "C"})
            Label(values, name);
        Button(row, "Choose");
        Child(row, "Frame");
        Child(row, "Chosen");
        Child(row, "MarkUnusable");
        Child(row, "MarkEngaged");
        row->SetActive(false);
        GameObject* popup = Child(nullptr, "Popup76");
        popup->AddComponent<NGUI::UIPanel>();
        ListRoot(Child(popup, "Body"), "List");
        popup->SetActive(false);
        popup->AddComponent<GroupMemberPickPanel>()->rowPrefab = row;
        return popup;
    }
    GameObject* ResultPrefab()
    {
        GameObject* popup = Child(nullptr, "Popup79");
        popup->AddComponent<NGUI::UIPanel>();
        GameObject* members = Child(popup, "Members");
        // The height of 40 isn't zero on purpose for the check: centring the members may move x
        // alone, and a y reset to 0 would then show up in the test.
        members->get_transform()->set_localPosition(Vector3f(0.0f, 40.0f, 0.0f));
        for (int32_t i = 0; i < 4; ++i)
        {
            GameObject* slot = Child(members, "Slot");
            slot->get_transform()->set_localPosition(Vector3f(-150.0f + 100.0f * static_cast<float>(i), 0.0f, 0.0f));
            Sprite(slot, "Portrait");
        }
        Label(Child(popup, "Name"), "Text");
        Label(popup, "Description");
        Label(Sprite(popup, "Reward"), "Amount");
        popup->SetActive(false);
        popup->AddComponent<CharacterGroupResultPanel>();
        return popup;
    }
    // Returns the component on an opened popup's root, or null when the popup has no root or the
    // root lacks the component. Tests assert the result before using it.
    template <class T>
    static T* ScreenOf(int32_t id)
    {
        Transform* root = PopupManager::GetInstance()->GetRoot(id);
        return root != nullptr ? root->GetComponent<T>() : nullptr;
    }

    // The roster and the group manager are shared instances that the fixture only borrows. The
    // progress list is kept alive by m_Handle, and the resource manager belongs to the fixture.
    UnitRosterManager* roster = nullptr;
    CharacterGroupManager* groups = nullptr;
    cv::List<Response1228Entry*>* progress = nullptr;
    ResourceManager* m_Resources = nullptr;
    GamePrefsFolder m_Prefs;
    uint32_t m_Handle = 0;
};

// --- the list ------------------------------------------------------------------------------------

TEST_F(CharacterGroupScreenTest, FiveAndThreeRowsServeEveryGroupAndARowOutsideTheListHides)
{
    CharacterGroupListScreen* screen = MakeListScreen();
    screen->get_gameObject()->SetActive(true);
    ASSERT_NE(screen->Tab(0), nullptr);
    EXPECT_EQ(Rows(screen, 0)->get_childCount(), 5) << "18 groups of band 1 on five rows";
    EXPECT_EQ(Rows(screen, 1)->get_childCount(), 3) << "20 collection groups on three rows";
    EXPECT_EQ(screen->currentCategory, 0);
    EXPECT_TRUE(Shown(screen->Tab(0)->root));
    EXPECT_FALSE(Shown(screen->Tab(1)->root));
    ASSERT_EQ(screen->Tab(0)->shownGroups->get_Count(), 18);
    for (CharacterGroupRecord* group : *screen->Tab(0)->shownGroups)
        EXPECT_EQ(group->level, 1);
    EXPECT_EQ(screen->Tab(1)->shownGroups->get_Count(), 20);
    // The first row shows the first group; -1 and the index past the last hide a row.
    Transform* row = Rows(screen, 0)->GetChild(0);
    screen->InitFirstKindRow(row->get_gameObject(), 0, 0);
    EXPECT_TRUE(Shown(row));
    EXPECT_EQ(LongTag::ValueOn(row, 0), 690001);
    // With 18 groups the valid indices run from 0 to 17, so -1 and 18 are the nearest ones outside
    // on either side. The collection list has 20 groups, which makes 20 its first invalid index.
    for (int32_t index : {-1, 18})
    {
        screen->InitFirstKindRow(row->get_gameObject(), 0, index);
        EXPECT_FALSE(Shown(row)) << index;
        EXPECT_EQ(LongTag::ValueOn(row, 0), 690001) << "a hidden row keeps its tag";
    }
    Transform* second = Rows(screen, 1)->GetChild(0);
    screen->InitSecondKindRow(second->get_gameObject(), 0, 20);
    EXPECT_FALSE(Shown(second));

    // Category 5: the collection list, never filtered again; showing again keeps the category.
    cv::List<CharacterGroupRecord*>* collection = screen->Tab(1)->shownGroups;
    screen->SelectCategory(5);
    EXPECT_TRUE(Shown(screen->Tab(1)->root));
    EXPECT_FALSE(Shown(screen->Tab(0)->root));
    EXPECT_EQ(screen->Tab(1)->shownGroups, collection);
    screen->SelectCategory(2);
    cv::List<CharacterGroupRecord*>* band3 = screen->Tab(0)->shownGroups;
    EXPECT_EQ((*band3)[0]->level, 3);
    // The label gets a text the screen would not write. If it is gone after hiding and showing,
    // the points were renewed even though the rows and the category were left alone.
    GroupScreenParts::SetText(screen->pointsLabel, cv::Str("old"));
    screen->get_gameObject()->SetActive(false);
    screen->get_gameObject()->SetActive(true);
    EXPECT_EQ(screen->currentCategory, 2);
    EXPECT_EQ(screen->Tab(0)->shownGroups, band3) << "the rows stay as they were";
    EXPECT_NE(Utf8Of(screen->pointsLabel->get_text()), "old") << "the points label is renewed";
    EXPECT_EQ(ScreenParts::PartOf<SharedItemView>(screen->categoryBar)->selected, 2);
    // A category entry's tap selects its band.
    Click(ScreenParts::PartOf<NGUI::UIButton>(screen->categoryBar->GetChild(4)));
    EXPECT_EQ(screen->currentCategory, 4);
    EXPECT_EQ((*screen->Tab(0)->shownGroups)[0]->level, 5);
}

TEST_F(CharacterGroupScreenTest, AScreenMadeWhileAMemberGroupIsCurrentOpensOnItsBandOnce)
{
    // The group is begun before the screen is made, as the case under test is a screen made while
    // a group is current. Band 3 is category 2.
    groups->BeginGroup(690003);  // band 3
    CharacterGroupListScreen* screen = MakeListScreen();
    screen->get_gameObject()->SetActive(true);
    EXPECT_EQ(screen->currentCategory, 2);
    EXPECT_EQ((*screen->Tab(0)->shownGroups)[0]->level, 3);
    EXPECT_FALSE(screen->openOnCurrentGroupBand) << "consumed by the showing";
    // Moving to category 0 makes a second use of the flag visible: if the next showing applied it
    // again, the screen would jump back to category 2.
    screen->SelectCategory(0);
    screen->get_gameObject()->SetActive(false);
    screen->get_gameObject()->SetActive(true);
    EXPECT_EQ(screen->currentCategory, 0) << "later showings keep the category";
}

TEST_F(CharacterGroupScreenTest, RowsShowMembersStatesAndBadgesFromTheRecords)
{
    // 690001: members 100003, 100004, 100011 (three of four slots); two units of 100003.
    PartyUnit(1, 100003, 1, 12), PartyUnit(2, 100003, 1, 30), PartyUnit(3, 100004, 2, 50);
    // These records are loaded before the screen is first shown, so the first filling sees them.
    // 690001 gets none, and its row is expected to look open.
    State(690006, 1);
    State(690002, 2);
    State(690091, 1);
    Localization::SetOverride(CV_LIT(u"690001_bonus"), CV_LIT(u"Bonus +{0}"));
    CharacterGroupListScreen* screen = MakeListScreen();
    screen->get_gameObject()->SetActive(true);
    Transform* row = RowOf(screen, 0, 690001);
    ASSERT_NE(row, nullptr);
    Transform* members = GroupScreenParts::Named(row, u"Members");
    EXPECT_TRUE(Shown(members->GetChild(2)));
    EXPECT_FALSE(Shown(members->GetChild(3))) << "a three-member group hides its fourth slot";
    // Character 100003 has units of level 12 and 30 in band 1, so its slot reads 30. The level 50
    // unit of 100004 is of band 2 and doesn't count for this group, so that slot stays locked,
    // grey and without a level.
    EXPECT_EQ(Text(members->GetChild(0), {3}), "Lv.30") << "the highest eligible level";
    EXPECT_FLOAT_EQ(Grey(members->GetChild(0), {1}), 1.0f);
    EXPECT_FALSE(Shown(members->GetChild(0)->GetChild(0)));
    EXPECT_FLOAT_EQ(Grey(members->GetChild(1), {1}), 0.25f) << "a band-2 unit is no unit for band 1";
    EXPECT_TRUE(Shown(members->GetChild(1)->GetChild(0))) << "the lock";
    EXPECT_FALSE(Shown(members->GetChild(1)->GetChild(3)));
    EXPECT_EQ(Text(row, {4}), "Bonus +10");
    // Open: the detail button only; claimable: the claim button only.
    EXPECT_TRUE(Shown(row->GetChild(0)->GetChild(0)));
    EXPECT_FALSE(Shown(row->GetChild(0)->GetChild(1)));
    Transform* claimable = RowOf(screen, 0, 690006);
    ASSERT_NE(claimable, nullptr);
    EXPECT_EQ(Rows(screen, 0)->GetChild(0), claimable) << "a claimable group on the top row";
    EXPECT_FALSE(Shown(claimable->GetChild(0)->GetChild(0)));
    EXPECT_TRUE(Shown(claimable->GetChild(0)->GetChild(1)));
    EXPECT_FALSE(Shown(claimable->GetChild(0)->GetChild(2)));

    // The collection list: 690091 claimable, its badges done whatever the sub-groups' states.
    screen->SelectCategory(5);
    Transform* collection = RowOf(screen, 1, 690091);
    ASSERT_NE(collection, nullptr);
    EXPECT_TRUE(Shown(collection->GetChild(1)));
    Transform* badges = GroupScreenParts::Named(collection, u"Badges");
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_TRUE(Shown(badges->GetChild(i)->GetChild(1))) << i;
    // The second badge stands for sub-group 690006. Its tag carries that id and its last label the
    // band, here 1.
    EXPECT_EQ(LongTag::ValueOn(badges->GetChild(1), 0), 690006);
    EXPECT_EQ(Text(badges->GetChild(1), {4}), "1");
    // 690092 (open) holds 690002 (claimed): that badge alone is done.
    Transform* open = RowOf(screen, 1, 690092);
    ASSERT_NE(open, nullptr);
    Transform* openBadges = GroupScreenParts::Named(open, u"Badges");
    EXPECT_TRUE(Shown(openBadges->GetChild(0)->GetChild(1)));
    EXPECT_FALSE(Shown(openBadges->GetChild(1)->GetChild(1)));
    // A badge's tap shows the sub-group's band: 690007 is of band 2, category 1.
    Click(ScreenParts::PartOf<NGUI::UIButton>(openBadges->GetChild(1)));
    EXPECT_EQ(screen->currentCategory, 1);
    EXPECT_TRUE(Shown(screen->Tab(0)->root));
}

// Follows a claim from the tap through the request to the answer. The test plays the server by
// invoking the request's Completed or Failed callback itself, so the moment between sending and
// answering can be examined.
TEST_F(CharacterGroupScreenTest, AClaimGoesOutOnlyForStateOneOnceForTwoTapsAndItsAnswerOpensPopupSeventyNine)
{
    UsePopupPrefab(79, ResultPrefab());
    State(690006, 1);
    State(690011, 0);
    CharacterGroupListScreen* screen = MakeListScreen();
    screen->get_gameObject()->SetActive(true);
    const int32_t before = Pending(1400)->get_Count();
    // State 0: only marked as viewed.
    Transform* open = RowOf(screen, 0, 690011);
    ASSERT_NE(open, nullptr);
    // The claim button of an open group is hidden, but Click runs its delegate all the same. The
    // unchanged count therefore shows that the handler looks at the state itself and doesn't rely
    // on the button being out of reach.
    Click(ScreenParts::PartAt<NGUI::UIButton>(open, {0, 1}));
    EXPECT_EQ(Pending(1400)->get_Count(), before);
    ASSERT_NE(groups->get_SelectedGroup(), nullptr);
    EXPECT_EQ(groups->get_SelectedGroup()->id, 690011);

    Transform* row = RowOf(screen, 0, 690006);
    ASSERT_NE(row, nullptr);
    auto* claim = ScreenParts::PartAt<NGUI::UIButton>(row, {0, 1});
    // The second tap reaches the handler although the first has disabled the button, because Click
    // ignores isEnabled. A single request thus proves a guard in the claim itself, not just an
    // inactive button.
    Click(claim);
    Click(claim);
    ASSERT_EQ(Pending(1400)->get_Count(), before + 1) << "two taps, one claim";
    EXPECT_FALSE(claim->isEnabled) << "inactive while the claim is on its way";
    ServerRequest* request = (*Pending(1400))[before];
    // The claim travels as a JSON record in one parameter. Its A is 81 and its B the group id as
    // text; the answer below has the same shape and adds the new state "2".
    auto* sent = JsonUtil::Deserialize<UserValueRecord>(
        CommonUtil::ToText(request->message->Params->Get(RewardManager::ActionDataKey())));
    EXPECT_EQ(sent->GetA(), 81);
    EXPECT_EQ(Utf8Of(sent->GetB()), "690006");
    EXPECT_FALSE(PopupManager::GetInstance()->HasPopup(79));

    // Up to here the popup is not open and the group still counts as claimable. The answer does
    // all the rest at once: it stores state 2, gives the button back, redraws the row and opens
    // popup 79.
    request->message->Completed->Invoke(GameTests::ActionAnswer(UserValueRecord::Make(81, {cv::Str("690006"), cv::Str("2")})));
    EXPECT_EQ(groups->GetState(690006), 2);
    EXPECT_TRUE(claim->isEnabled);
    EXPECT_TRUE(Shown(row->GetChild(0)->GetChild(2))) << "the row shows the claimed mark at once";
    EXPECT_FALSE(Shown(row->GetChild(0)->GetChild(1)));
    ASSERT_TRUE(PopupManager::GetInstance()->HasPopup(79));
    auto* result = ScreenOf<CharacterGroupResultPanel>(79);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(Shown(result->rewardIcon->get_transform()));
    // Claimed now: another tap sends nothing.
    Click(claim);
    EXPECT_EQ(Pending(1400)->get_Count(), before + 1);

    // A failed claim gives the button back.
    State(690016, 1);
    // Claim is called directly with the button of 690006's row, so 690016 needn't be on one of the
    // five visible rows.
    screen->Claim(690016, claim);
    ASSERT_EQ(Pending(1400)->get_Count(), before + 2);
    EXPECT_FALSE(claim->isEnabled);
    (*Pending(1400))[before + 1]->message->Failed->Invoke((*Pending(1400))[before + 1]);
    EXPECT_TRUE(claim->isEnabled);
    // Zero means that no claim is on its way. If the failed id stayed here, later claims would be
    // held back as repeats.
    EXPECT_EQ(screen->claimInFlight, 0);
}

TEST_F(CharacterGroupScreenTest, SubGroupCyclesAreLoggedAndTheListStillFills)
{
    // The two patches make 690091 lead to 690092, which leads back to 690091 and also straight to
    // itself. They are applied before the screen is made, so the filling has to cope with both the
    // long and the short cycle.
    PatchGroup(690091, "\"member1\":690001", "\"member1\":690092");
    PatchGroup(690092, "\"member1\":690002,\"member2\":690007", "\"member1\":690091,\"member2\":690092");
    CharacterGroupListScreen* screen = MakeListScreen();
    screen->get_gameObject()->SetActive(true);
    size_t logged = 0;
    for (const std::string& line : CapturedLog::Lines())
        logged += line.find("leads back to it") != std::string::npos;
    EXPECT_EQ(logged, 2u);
    screen->SelectCategory(5);
    Transform* row = RowOf(screen, 1, 690091);
    ASSERT_NE(row, nullptr);
    Transform* badge = GroupScreenParts::Named(row, u"Badges")->GetChild(0);
    EXPECT_EQ(LongTag::ValueOn(badge, 0), 690092);
    Click(ScreenParts::PartOf<NGUI::UIButton>(badge));
    EXPECT_EQ(screen->currentCategory, 5) << "a collection sub-group scrolls within the collection list";
}

// --- popup 75 ------------------------------------------------------------------------------------

class CharacterGroupDetailTest : public CharacterGroupScreenTest
{
protected:
    void SetUp() override
    {
        CharacterGroupScreenTest::SetUp();
        // The base set-up has to come first, because it creates the resource manager that these
        // prefabs are registered with. Both popups are needed, since the detail screen opens the
        // pick.
        UsePopupPrefab(75, DetailPrefab());
        UsePopupPrefab(76, PickPrefab());
        Localization::SetOverride(CV_LIT(CharacterGroupDetailScreen::kAttemptLabelKey), CV_LIT(u"Attempt {0}"));
        Localization::SetOverride(CV_LIT(CharacterGroupDetailScreen::kEntryCostKey), CV_LIT(u"Cost {0}"));
        // Every one of these keys is translated to itself, so a message box shows the key as its
        // text. Tests can then compare with the key and don't depend on a language's wording.
        for (const char16_t* key : {CharacterGroupDetailScreen::kEmptySlotKey, CharacterGroupDetailScreen::kSelectEveryMemberKey,
                                    CharacterGroupDetailScreen::kUnusableUnitKey, CharacterGroupDetailScreen::kNoUsableUnitKey})
            Localization::SetOverride(UIManager::TextOf(key), UIManager::TextOf(key));
    }
    // 690001's three members each with a unit of band 1 (100003 twice), the group opened.
    CharacterGroupDetailScreen* OpenGroup(bool everyMember = true)
    {
        // Character 100003 gets two units, level 20 and level 35, so that a choice has to be made.
        // Without everyMember, 100011 has no unit and its slot stays empty.
        PartyUnit(11, 100003, 1, 20), PartyUnit(12, 100003, 1, 35), PartyUnit(13, 100004, 1, 18);
        if (everyMember)
            PartyUnit(14, 100011, 1, 22);
        State(690001, 0, 2);
        // The units and the record come before BeginGroup, as the members' units are chosen from
        // what the roster holds at that time. The popup follows last, because it shows the current
        // group.
        groups->BeginGroup(690001);
        PopupManager::GetInstance()->ShowPopup75();
        return ScreenOf<CharacterGroupDetailScreen>(75);
    }
    static std::string LastText()
    {
        MessageDialog* dialog = MessageBoxManager::LastDialog();
        return dialog != nullptr ? Utf8Of(dialog->text) : "<none>";
    }
    static std::string LastKey() { return Utf8Of(MessageBoxManager::LastKey()); }
};

TEST_F(CharacterGroupDetailTest, ThreeOfFourSlotsShiftTheRowTheAttemptIsTheClearCountPlusOneAndEntriesOrCost)
{
    // CounterA holds the free entries left. With 2 of them the screen shows the free label and
    // hides the cost.
    ParameterStore::Set(CV_LIT(CharacterGroupManager::CounterA), cv::BoxValue<int32_t>(2));
    CharacterGroupDetailScreen* detail = OpenGroup();
    ASSERT_NE(detail, nullptr);
    Transform* slots = detail->memberSlots;
    EXPECT_TRUE(Shown(slots->GetChild(2)));
    EXPECT_FALSE(Shown(slots->GetChild(3)));
    // (|x0| - |x1|) * (4 - 3) * 0.5 = (150 - 50) * 0.5.
    EXPECT_FLOAT_EQ(slots->get_localPosition().x, 50.0f);
    EXPECT_EQ(Utf8Of(detail->attemptLabel->get_text()), "Attempt 3") << "clear count 2, plus 1";
    EXPECT_TRUE(Shown(detail->freeEntriesLabel->get_transform()));
    EXPECT_FALSE(Shown(detail->entryCostLabel->get_transform()));
    EXPECT_EQ(Text(slots->GetChild(0), {2, 1}), "Lv.35") << "the highest level chosen";
    // Unit 12 with level 35 wins over unit 11 with level 20. The slot's tag carries the unit's
    // key, while the change button's tag carries the character, which stays the same whichever
    // unit is chosen.
    EXPECT_EQ(LongTag::ValueOn(slots->GetChild(0), 0), 12);
    EXPECT_EQ(LongTag::ValueOn(slots->GetChild(0)->GetChild(1), 0), 100003);

    ParameterStore::Set(CV_LIT(CharacterGroupManager::CounterA), cv::BoxValue<int32_t>(0));
    ParameterStore::Set(CV_LIT(CharacterGroupManager::CounterC), cv::BoxValue<int32_t>(1));
    // No free entry is left and one has been paid for, so the next costs (1 + 1) x 50 = 100. The
    // cost step comes from the model table as text, unlike the counters, which are boxed integers.
    ModelTable::get_Instance()->Set(CV_LIT(CharacterGroupManager::CostParameter), cv::Str("50"));
    detail->Refresh();
    EXPECT_FALSE(Shown(detail->freeEntriesLabel->get_transform()));
    EXPECT_TRUE(Shown(detail->entryCostLabel->get_transform()));
    EXPECT_EQ(Utf8Of(detail->entryCostLabel->get_text()), "Cost 100") << "(paid entries + 1) x the step";
}

// Takes the refusals one after the other. Before each new one the cause of the last is removed, so
// the message seen belongs to the condition under test, and the count of waiting 1309 requests
// must stay at its first value.
TEST_F(CharacterGroupDetailTest, EachRefusedStartShowsItsMessageAndSendsNoRequest)
{
    ServerSession::get_Instance()->SetPlayerId(77);
    // One free entry keeps the price out of the first refusals; it is taken away further down,
    // where the shortage itself is tested.
    ParameterStore::Set(CV_LIT(CharacterGroupManager::CounterA), cv::BoxValue<int32_t>(1));
    const int32_t before = Pending(1309)->get_Count();
    // A member without a unit: not every member chosen; its slot says the slot is empty.
    CharacterGroupDetailScreen* detail = OpenGroup(false);
    ASSERT_NE(detail, nullptr);
    detail->OnStartClicked();
    EXPECT_EQ(LastText(), "group_select_every_member");
    detail->OpenSlotUnit(LongTag::ValueOn(detail->memberSlots->GetChild(2), 0));
    EXPECT_EQ(LastText(), "group_empty_slot");
    detail->OpenMemberPick(100011);
    EXPECT_EQ(LastText(), "group_empty_slot") << "no candidates: no pick";
    EXPECT_EQ(Pending(1309)->get_Count(), before);

    // Every member chosen, but one chosen unit may no longer stand.
    CharacterUnitModel* last = PartyUnit(14, 100011, 1, 22);
    // Beginning the group again chooses anew, now with a unit for 100011. Its state is changed
    // only after that, so the start meets a unit that was fit when chosen and has become unusable
    // since.
    groups->BeginGroup(690001);
    last->data->state = -1;
    EXPECT_FALSE(detail->StartChallenge());
    EXPECT_EQ(LastText(), "group_unit_unusable");
    EXPECT_EQ(Pending(1309)->get_Count(), before);
    // Put back to 0; otherwise the shortage check below would be refused for the unusable unit
    // instead.
    last->data->state = 0;

    // No free entry and too little of the second currency: the profile's shortage message.
    ParameterStore::Set(CV_LIT(CharacterGroupManager::CounterA), cv::BoxValue<int32_t>(0));
    ModelTable::get_Instance()->Set(CV_LIT(CharacterGroupManager::CostParameter), cv::Str("50"));
    // The cost step is 50, so even the first paid entry is out of reach with 10. The message is
    // compared by its key here, as its text is not among the overridden ones.
    UserProfile::get_Instance()->SetCurrencyB(10);
    detail->OnStartClicked();
    EXPECT_EQ(LastKey(), Utf8Of(MessageBoxManager::CurrencyBShortageKey()));
    EXPECT_EQ(Pending(1309)->get_Count(), before);

    // No ready session: nothing is sent.
    ParameterStore::Set(CV_LIT(CharacterGroupManager::CounterA), cv::BoxValue<int32_t>(1));
    // The free entry is back, so neither price nor members stand in the way, and player id 0 is
    // the one reason left for the refusal.
    ServerSession::get_Instance()->SetPlayerId(0);
    EXPECT_FALSE(detail->StartChallenge());
    EXPECT_EQ(Pending(1309)->get_Count(), before);
}

TEST_F(CharacterGroupDetailTest, TheStartSendsRequestThirteenOhNineWithTheGroupOnceAndItsAnswerChangesTheScene)
{
    ServerSession::get_Instance()->SetPlayerId(77);
    ParameterStore::Set(CV_LIT(CharacterGroupManager::CounterA), cv::BoxValue<int32_t>(1));
    CharacterGroupDetailScreen* detail = OpenGroup();
    ASSERT_NE(detail, nullptr);
    const int32_t before = Pending(1309)->get_Count();
    detail->OnStartClicked();
    // The second start comes while the first still has no answer, and must not add a request.
    detail->OnStartClicked();
    ASSERT_EQ(Pending(1309)->get_Count(), before + 1) << "one start while the first waits";
    ServerRequest* request = (*Pending(1309))[before];
    EXPECT_EQ(Utf8Of(CommonUtil::ToText(request->message->Params->Get(CV_LIT(u"f1309a")))), "690001");
    EXPECT_EQ(Utf8Of(CommonUtil::ToText(request->message->Params->Get(CV_LIT(u"secondText")))), "101");
    // The profile is in the group run state already before the answer arrives, and the check after
    // the answer expects it to be kept.
    EXPECT_EQ(UserProfile::get_Instance()->GetStateCode(), DataRecordSet::kGroupRunState);
    // The party is the chosen units.
    EXPECT_EQ(roster->GetPartyUnitList()->get_Count(), 3);
    for (CharacterUnitModel* unit : *roster->GetPartyUnitList())
        unit->SetCurrentStatA(5);
    // The scene change runs on a scene manager placed in the scene, over the engine's clock.
    TimeManager* time = Object::Produce<TimeManager>();
    time->Reset();
    SetGameManager(kTimeManager, time);
    time->ResetTime(true);
    auto* scenes = AddScript<GameSceneManager>(MakeGameObject("SceneFlow"));
    GameSceneManager::SetInstance(scenes);
    // The answer is what moves the game to the "Battle" scene; sending the request alone doesn't.
    request->message->Completed->Invoke(request);
    EXPECT_EQ(Utf8Of(scenes->currentSceneName), "Battle");
    EXPECT_EQ(UserProfile::get_Instance()->GetStateCode(), DataRecordSet::kGroupRunState);
    // The fixture's TearDown knows nothing of these two, so the test takes them out itself. The
    // clock leaves its manager slot before it is deleted.
    GameSceneManager::SetInstance(nullptr);
    SetGameManager(kTimeManager, nullptr);
    Object::Delete(time);
}

// --- popup 76 ------------------------------------------------------------------------------------

TEST_F(CharacterGroupDetailTest, ThePickListsCandidatesBestFirstMarksTheChoiceAndAChoiceReplacesItAndCloses)
{
    CharacterGroupDetailScreen* detail = OpenGroup();
    ASSERT_NE(detail, nullptr);
    CharacterUnitModel* engaged = PartyUnit(15, 100003, 1, 40);
    groups->Refresh();
    // The unit of level 40 is put among the candidates by hand and then made unusable, so the pick
    // has to show a unit that it must not let the player choose.
    groups->get_Candidates()->Add(engaged);
    engaged->data->state = -1;
    detail->OpenMemberPick(100003);
    auto* pick = ScreenOf<GroupMemberPickPanel>(76);
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->memberId, 100003);
    // The candidates for 100003 are units 15, 12 and 11 with levels 40, 35 and 20. The units of
    // the other two members are left out, as the pick is for one member.
    ASSERT_EQ(pick->candidates->get_Count(), 3);
    EXPECT_EQ((*pick->candidates)[0]->GetUnitKey(), 15) << "highest level first";
    Transform* rows = pick->rowContainer;
    ASSERT_EQ(rows->get_childCount(), 6);
    EXPECT_FALSE(Shown(rows->GetChild(3))) << "three candidates, three rows hidden";
    EXPECT_FLOAT_EQ(Grey(rows->GetChild(0), {0, 0}), 0.2f) << "a unit that cannot stand is grey";
    EXPECT_TRUE(Shown(GroupScreenParts::Named(rows->GetChild(0), u"MarkUnusable")));
    // Sorted by level, row 0 is unit 15, row 1 is unit 12, which the group chose on opening, and
    // row 2 is unit 11.
    EXPECT_TRUE(Shown(rows->GetChild(1)->GetChild(4))) << "the chosen unit (level 35) is marked";
    EXPECT_FALSE(Shown(rows->GetChild(2)->GetChild(4)));
    EXPECT_FALSE(pick->Choose(15)) << "an unusable unit cannot be chosen";
    // Closing switches the popup's root off but leaves it registered, so its own active switch
    // tells open from closed. A refused choice has to leave it on.
    EXPECT_TRUE(PopupManager::GetInstance()->GetRoot(76)->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(pick->Choose(999)) << "no candidate";

    EXPECT_TRUE(pick->Choose(11));
    EXPECT_FALSE(PopupManager::GetInstance()->GetRoot(76)->get_gameObject()->get_activeSelf()) << "closed";
    // Both the count and the key are checked: unit 12 must have gone from the chosen list, and
    // unit 11 must be there exactly once. Adding without removing would give a count of 2.
    int32_t of100003 = 0;
    for (CharacterUnitModel* unit : *groups->get_Chosen())
        if (unit->data->characterId == 100003)
        {
            ++of100003;
            EXPECT_EQ(unit->GetUnitKey(), 11);
        }
    EXPECT_EQ(of100003, 1) << "the choice replaced the member's unit";
    detail->Refresh();
    EXPECT_EQ(LongTag::ValueOn(detail->memberSlots->GetChild(0), 0), 11) << "the slot shows the new unit";
}

// --- popup 79 ------------------------------------------------------------------------------------

TEST_F(CharacterGroupScreenTest, TheResultShowsACollectionGroupAloneAndCentresTwoMembersOfFour)
{
    UsePopupPrefab(79, ResultPrefab());
    // The group is selected before the popup is shown, since the popup takes the group to display
    // from the manager.
    groups->SelectGroup(690091);
    PopupManager::GetInstance()->ShowPopup79();
    auto* result = ScreenOf<CharacterGroupResultPanel>(79);
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(Shown(result->rewardIcon->get_transform()));
    EXPECT_FALSE(Shown(result->membersContainer));
    // Without the members the description stands at -15; with them, as in the second half, it
    // moves down to -85.
    EXPECT_FLOAT_EQ(result->descriptionLabel->get_transform()->get_localPosition().y, -15.0f);
    // The result pointer is used again after the next showing, so this relies on the popup being
    // kept and reopened rather than built anew.
    PopupManager::GetInstance()->ClosePopup(79, false);

    // A member group of two members (a patch of the table's row).
    PatchGroup(690001, "\"member3\":100011", "\"member3\":0");
    groups->SelectGroup(690001);
    PopupManager::GetInstance()->ShowPopup79();
    EXPECT_TRUE(Shown(result->rewardIcon->get_transform()));
    EXPECT_TRUE(Shown(result->membersContainer));
    EXPECT_FLOAT_EQ(result->descriptionLabel->get_transform()->get_localPosition().y, -85.0f);
    Transform* members = result->membersContainer;
    EXPECT_TRUE(Shown(members->GetChild(1)));
    EXPECT_FALSE(Shown(members->GetChild(2)));
    // Two hidden slots of four at a spacing of 100 move the row by half of the freed 200. With
    // three members, as in popup 75, the same rule gives 50.
    EXPECT_FLOAT_EQ(members->get_localPosition().x, 100.0f) << "(150 - 50) x 2 x 0.5";
    EXPECT_FLOAT_EQ(members->get_localPosition().y, 40.0f) << "y kept";
    auto* portrait = ScreenParts::PartAt<NGUI::UISprite>(members, {0, 0});
    EXPECT_EQ(Utf8Of(portrait->get_spriteName()), "chara_model_100003");
    ASSERT_NE(groups->get_CurrentGroup(), nullptr);
    EXPECT_EQ(groups->get_CurrentGroup()->id, 690001) << "the group shown is the current group";
}
}  // namespace CharacterGroupScreenTests
