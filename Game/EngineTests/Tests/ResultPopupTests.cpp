// The outcome popups and the combine and price panels on scene objects: popup 50's difference,
// colours, arrow and count-up; popup 78's level row for a level up and down and its comparison;
// the combine level's costs, requests and stored level; the price list's containers.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/EngineTests/Tests/SteppedFrames.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Stores/ServerDataList.h"
#include "Game/UI/DetailPanels/CombinePricePanels.h"
#include "Game/UI/DetailPanels/EquipmentInfoText.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Rewards/ResultPopups.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/Corvic/Scanned.h"

namespace ResultPopupTests
{
using Game::ItemLevelChangePanel;
using Game::ValueChangeResultPanel;

// Gives the colour as whole percents, "r,g,b", so that float colours compare as text and a failure
// reads plainly. Adding 0.5 before the cast rounds instead of truncating: a channel stored as
// 0.29999 gives 30, not 29. Alpha is left out of the comparison.
std::string Colour(NGUI::UIWidget* widget)
{
    const ColorRGBAf c = widget->get_color();
    return std::to_string(static_cast<int>(c.r * 100 + 0.5f)) + "," + std::to_string(static_cast<int>(c.g * 100 + 0.5f)) +
           "," + std::to_string(static_cast<int>(c.b * 100 + 0.5f));
}

// The list sits in a function because RecordSender is a free function with no access to the
// fixture. Being static it outlives a test, so SetUp has to clear it.
std::vector<std::string>& Sent()
{
    static std::vector<std::string> records;
    return records;
}

// Returns a reference to the pointer itself, so the sender can assign through it and a test can
// invoke what was stored. Each new request replaces the callback of the one before.
Game::RequestDone*& LastCallback()
{
    static Game::RequestDone* callback = nullptr;
    return callback;
}

// Takes the server's place: it notes the request as "code text1 text2", keeps the callback and
// returns true without answering. The test then gives the answer itself, which lets it look at the
// state between sending and answer. An empty second text leaves a trailing space in the record.
bool RecordSender(Game::UserValueRecord* record, Game::RequestDone* callback)
{
    Sent().push_back(std::to_string(record->code) + " " + Utf8Of(record->text1) + " " + Utf8Of(record->text2));
    LastCallback() = callback;
    return true;
}

// Fixture for the popups and panels of this suite: a field scene whose frames advance when Step is
// called, with a new start in a preferences folder of its own and a fresh profile.
class ResultPopupTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        SteppedFrames::Begin(m_Time);
        m_Prefs.Create("result-popups");
        m_Prefs.NewStart();
        Game::UserProfile::get_Instance()->CreateNew(CV_LIT(u""), 0, false);
        // The count-up runs on a scene manager of the scene.
        Game::GameSceneManager::SetInstance(MakeSceneChild(nullptr, "SceneManager")->AddComponent<Game::GameSceneManager>());
        // Both statics may still hold what an earlier test sent. A stale callback would let a test
        // answer a request it never made.
        Sent().clear();
        LastCallback() = nullptr;
    }
    void TearDown() override
    {
        // The sender and the text overrides are set through static calls and would otherwise stay
        // in force for later tests. They are cleared here for the whole suite, including tests
        // that set neither.
        Game::RequestParams::SetSender(nullptr);
        Game::Localization::ClearOverrides();
        m_Prefs.Remove();
        FieldSceneTest::TearDown();
        SteppedFrames::End(m_Time);
    }
    void Step(int frames = 1) { SteppedFrames::Step(m_Time, frames); }
    static std::string Text(NGUI::UILabel* label) { return Utf8Of(label->get_text()); }

    // Popup 50's children: the title (its child the arrow), the group with the difference, the
    // caption, the badge (two children).
    ValueChangeResultPanel* MakeValuePopup(bool favourable, int32_t before, int32_t after)
    {
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "Popup50");
        // The root stays inactive until its children, the component and the setup values are in
        // place, so whatever the panel does on activation meets a complete popup.
        root->SetActive(false);
        VexraEngine::Transform* at = root->get_transform();
        // The order of creation matters: the test reaches the children by index, Title 0, Group 1,
        // Caption 2 and Badge 3. A child inserted between them would shift the lookups.
        VexraEngine::GameObject* title = MakeSceneChild(at, "Title");
        title->AddComponent<NGUI::UILabel>();
        MakeSceneChild(title->get_transform(), "Arrow")->AddComponent<NGUI::UISprite>();
        MakeSceneChild(MakeSceneChild(at, "Group")->get_transform(), "Difference")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(at, "Caption")->AddComponent<NGUI::UILabel>();
        VexraEngine::GameObject* badge = MakeSceneChild(at, "Badge");
        badge->AddComponent<NGUI::UISprite>();
        MakeSceneChild(badge->get_transform(), "ShineA");
        MakeSceneChild(badge->get_transform(), "ShineB");
        auto* popup = root->AddComponent<ValueChangeResultPanel>();
        // The setup call takes its arguments by position, each boxed as an object: the result
        // flag, the old value, the new value.
        auto* args = cv::Array<System::Object*>::New(3);
        (*args)[0] = cv::BoxValue<bool>(favourable);
        (*args)[1] = cv::BoxValue<int32_t>(before);
        (*args)[2] = cv::BoxValue<int32_t>(after);
        // The call is delivered while the root is still inactive; activation follows it.
        popup->ReceiveCall(CV_LIT(u"UiPanelBehaviour10.Setup"), args);
        root->SetActive(true);
        return popup;
    }

    GamePrefsFolder m_Prefs;
    TestTimeAndInputManagers m_Time;
};

// The difference is taken in 64 bits: the extremes of two 32-bit values do not wrap it.
TEST_F(ResultPopupTest, TheValueChangeShowsTheSignedDifferenceInItsColourWithTheArrowByTheResult)
{
    // Fixed captions keep the test independent of the game's own texts. TearDown removes them.
    Game::Localization::SetOverride(CV_LIT(ValueChangeResultPanel::kFavourableKey), CV_LIT(u"Better"));
    Game::Localization::SetOverride(CV_LIT(ValueChangeResultPanel::kUnfavourableKey), CV_LIT(u"Worse"));
    struct Case
    {
        // The flag is given apart from the two numbers and need not agree with their difference.
        // The case 9 to 4 is favourable: it shows "-5" and still has the upward arrow and the
        // favourable colour.
        bool favourable;
        int32_t before, after;
        const char* difference;
        const char* arrow;  // "up", "down" (mirrored top to bottom) or "hidden"
        const char* caption;
        bool badgeChildren;
    };
    // In the last case the difference is 2147483647 + 2147483648 = 4294967295, where 32-bit
    // arithmetic would wrap to -1. The arrow is hidden in both unfavourable cases whose value does
    // not fall, 7 to 7 and this one.
    for (const Case& c : {Case{true, 10, 13, "+3", "up", "Better", true}, Case{false, 13, 10, "-3", "down", "Worse", false},
                          Case{false, 7, 7, "0", "hidden", "Worse", false}, Case{true, 9, 4, "-5", "up", "Better", true},
                          Case{false, INT32_MIN, INT32_MAX, "+4294967295", "hidden", "Worse", false}})
    {
        SCOPED_TRACE(c.difference);
        // The call list belongs to the shared manager. Without clearing it, the second case would
        // find the first one's two calls in front of its own.
        Game::UIManager::GetInstance()->calls->Clear();
        ValueChangeResultPanel* popup = MakeValuePopup(c.favourable, c.before, c.after);
        Step();
        VexraEngine::Transform* root = popup->get_transform();
        auto* title = root->GetChild(0)->GetComponent<NGUI::UILabel>();
        auto* arrow = root->GetChild(0)->GetChild(0)->GetComponent<NGUI::UISprite>();
        auto* difference = root->GetChild(1)->GetChild(0)->GetComponent<NGUI::UILabel>();
        auto* caption = root->GetChild(2)->GetComponent<NGUI::UILabel>();
        auto* badge = root->GetChild(3)->GetComponent<NGUI::UISprite>();
        EXPECT_EQ(Text(difference), c.difference);
        // The difference label is filled although its group is not shown, so its text can be
        // checked while nothing of it is on screen.
        EXPECT_FALSE(root->GetChild(1)->get_gameObject()->get_activeSelf()) << "the group is hidden";
        // The active flag is tested first, so the flip of a hidden arrow does not count. A flip
        // that is neither of the two expected ones becomes "other" and fails against each case's
        // value.
        const std::string arrowState = !arrow->get_gameObject()->get_activeSelf() ? "hidden"
                                       : arrow->get_flip() == NGUI::UISprite::kVertically ? "down"
                                       : arrow->get_flip() == NGUI::UISprite::kNothing   ? "up"
                                                                                         : "other";
        EXPECT_EQ(arrowState, c.arrow);
        EXPECT_EQ(Text(caption), c.caption);
        const std::string colour = Colour(badge);
        EXPECT_EQ(colour, c.favourable ? "20,90,30" : "90,25,20");
        // These four widgets are compared with the badge, whose colour was checked just above, so
        // one wrong widget fails by itself.
        for (NGUI::UIWidget* widget : cv::ScannedVector<NGUI::UIWidget*>{arrow, caption, difference, title})
            EXPECT_EQ(Colour(widget), colour);
        EXPECT_EQ(root->GetChild(3)->GetChild(0)->get_gameObject()->get_activeSelf(), c.badgeChildren);
        EXPECT_EQ(root->GetChild(3)->GetChild(1)->get_gameObject()->get_activeSelf(), c.badgeChildren);
        std::vector<std::string> calls;
        for (Game::UiCall* call : *Game::UIManager::GetInstance()->calls)
            calls.push_back(Utf8Of(call->what) + " " + std::to_string(call->kind));
        // The whole list is compared, which fixes the order of the two calls and rules out further
        // ones.
        EXPECT_EQ(calls, (std::vector<std::string>{"HeaderSwitch 0", "TimerSwitch 0"}));
        // Destroyed at once, so that the next case builds its popup without this one still in the
        // scene.
        VexraEngine::Object::DestroyImmediate(popup->get_gameObject());
    }
}

// The title shows the old value bare, then counts from it to the new after half a second, in half a
// second, enlarged while it counts.
TEST_F(ResultPopupTest, TheValueChangesTitleCountsFromTheOldValueToTheNew)
{
    ValueChangeResultPanel* popup = MakeValuePopup(true, 10, 20);
    Step();
    auto* title = popup->get_transform()->GetChild(0)->GetComponent<NGUI::UILabel>();
    // The old value stands without the " pt" suffix, which the counted values below carry.
    EXPECT_EQ(Text(title), "10");
    EXPECT_FLOAT_EQ(title->get_transform()->get_localScale().x, 1.0f) << "enlarged once the delay is over";
    // Keeps the title's text after each of twelve further frames, so the checks below can look at
    // the course of the count and not just its end.
    std::vector<std::string> shown;
    for (int i = 0; i < 12; ++i)
    {
        Step();
        shown.push_back(Text(title));
    }
    EXPECT_EQ(shown.back(), "20 pt");
    EXPECT_FLOAT_EQ(title->get_transform()->get_localScale().x, 1.0f);
    // Index 3 is the fifth frame since the popup was opened, counting the single step before the
    // loop.
    EXPECT_EQ(shown[3], "10") << "the delay holds the old value";
    // 14 is four tenths of the way from 10 to 20. The value is searched for in the whole list, so
    // the test does not depend on the exact frame that shows it.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "14 pt"), shown.end()) << "in between";
}

// Popup 78's children as its panel takes them: the notice (a label), the alternate object, the
// comparison's header, the change's header with its level row and detail view, two effect blocks.
ItemLevelChangePanel* MakeLevelPopup()
{
    // Builds the children in the order Notice 0, Alternate 1, CompareHeader 2, ChangeHeader 3,
    // EffectA 4, EffectB 5. Unlike popup 50's helper it returns the popup active and without a
    // setup call, so one instance can take several calls in turn.
    VexraEngine::GameObject* root = MakeSceneChild(nullptr, "Popup78");
    root->SetActive(false);
    VexraEngine::Transform* at = root->get_transform();
    MakeSceneChild(at, "Notice")->AddComponent<NGUI::UILabel>();
    MakeSceneChild(at, "Alternate");
    // Both headers share one layout: Icon, Type, Caption, with Frame and Plus under the icon. The
    // test reads the plus label as child 1 of child 0.
    for (const char* name : {"CompareHeader", "ChangeHeader"})
    {
        VexraEngine::Transform* header = MakeSceneChild(at, name)->get_transform();
        VexraEngine::GameObject* icon = MakeSceneChild(header, "Icon");
        icon->AddComponent<NGUI::UISprite>();
        MakeSceneChild(icon->get_transform(), "Frame")->AddComponent<NGUI::UISprite>();
        MakeSceneChild(icon->get_transform(), "Plus")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(header, "Type")->AddComponent<NGUI::UISprite>();
        MakeSceneChild(header, "Caption")->AddComponent<NGUI::UILabel>();
    }
    // Index 3 is the ChangeHeader made by the loop above. It alone gets a level row and a detail
    // object, added after the shared children so that their indices stay the same.
    VexraEngine::Transform* change = at->GetChild(3);
    VexraEngine::GameObject* row = MakeSceneChild(change, "LevelRow");
    row->AddComponent<NGUI::UILabel>();
    MakeSceneChild(row->get_transform(), "Before")->AddComponent<NGUI::UILabel>();
    // The arrow hangs under the After label, not under the row, so the test reaches it as child 0
    // of the row's child 1.
    VexraEngine::GameObject* after = MakeSceneChild(row->get_transform(), "After");
    after->AddComponent<NGUI::UILabel>();
    MakeSceneChild(after->get_transform(), "Arrow")->AddComponent<NGUI::UISprite>();
    MakeSceneChild(change, "Detail");
    for (const char* name : {"EffectA", "EffectB"})
    {
        VexraEngine::Transform* block = MakeSceneChild(at, name)->get_transform();
        MakeSceneChild(block, "Text")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(block, "Caption")->AddComponent<NGUI::UILabel>();
    }
    auto* popup = root->AddComponent<ItemLevelChangePanel>();
    root->SetActive(true);
    return popup;
}

// An owned piece of the first compiled-in equipment row at the level; its key is its uid.
std::string OwnedPiece(int32_t level)
{
    // Each call adds another piece of the same equipment row, so pieces of different levels can be
    // owned side by side and are told apart by their keys.
    Game::EquipmentRecord* equipment =
        Game::MasterDataRegistry::get_Instance()->get_EquipmentTable()->GetAll()->get_Item(0);
    auto* piece = cv::New<Game::DataEntry>(1, equipment->id, level, false);
    // This is an EXPECT because the fatal ASSERT macros can be used only in functions returning
    // void, and this one returns the key.
    EXPECT_NE(Game::UserStorage::get_Instance()->AddEntry(piece, false, false), 0);
    return std::to_string(piece->value->uid);
}

// The text a fill writes into a label of its own.
template <class Fill>
std::string WrittenBy(Fill fill)
{
    // Obtains an expected text by running the given fill on a fresh label. Comparing a panel's
    // label with it checks that the panel shows the right text for the right piece, without
    // repeating the wording in the test.
    auto* label = MakeSceneChild(nullptr, "Written")->AddComponent<NGUI::UILabel>();
    fill(label);
    return Utf8Of(label->get_text());
}

// n is the piece's level: up shows n - 2 (the placeholder below 3) > n - 1 in green, down n >
// n - 1 (the placeholder at 1) in red; the notice shows only for a rise, the alternate only for a fall.
TEST_F(ResultPopupTest, TheLevelChangeShowsTheLevelsBeforeAndAfterInTheColourOfTheChange)
{
    Game::Localization::SetOverride(CV_LIT(ItemLevelChangePanel::kUpNoticeKey), CV_LIT(u"Level up!"));
    struct Case
    {
        bool up;
        int32_t level;
        const char* before;
        const char* after;
        const char* colour;
    };
    // One popup serves all the cases, so each setup must also undo what the previous one left. The
    // cases alternate between rise and fall to make the notice and the alternate switch every
    // time.
    ItemLevelChangePanel* popup = MakeLevelPopup();
    VexraEngine::Transform* row = popup->changeHeader->Find(CV_LIT(u"LevelRow"));
    // For a rise at level 5 the row reads 5 - 2 = 3 and 5 - 1 = 4. At level 2 the first number
    // would be 0, which is no level, so "-" stands there. A fall at level 1 likewise ends in "-".
    for (const Case& c : {Case{true, 2, "-", "1", "0,100,0"}, Case{false, 1, "1", "-", "100,0,0"},
                          Case{true, 5, "3", "4", "0,100,0"}, Case{false, 4, "4", "3", "100,0,0"}})
    {
        SCOPED_TRACE(std::to_string(c.level) + (c.up ? " up" : " down"));
        const std::string key = OwnedPiece(c.level);
        auto* args = cv::Array<System::Object*>::New(2);
        (*args)[0] = cv::BoxValue<bool>(c.up);
        (*args)[1] = cv::Str(key.c_str()).Get();
        popup->ReceiveCall(CV_LIT(u"UiPanelBehaviour06.Setup"), args);
        EXPECT_TRUE(popup->shownAsChange);
        EXPECT_EQ(Text(row->GetChild(0)->GetComponent<NGUI::UILabel>()), c.before);
        EXPECT_EQ(Text(row->GetChild(1)->GetComponent<NGUI::UILabel>()), c.after);
        // The row's own label, the After label and the arrow share the colour of the change. The
        // Before label's colour is not checked.
        EXPECT_EQ(Colour(row->GetComponent<NGUI::UILabel>()), c.colour);
        EXPECT_EQ(Colour(row->GetChild(1)->GetComponent<NGUI::UILabel>()), c.colour);
        EXPECT_EQ(Colour(row->GetChild(1)->GetChild(0)->GetComponent<NGUI::UISprite>()), c.colour);
        EXPECT_EQ(popup->noticeObject->get_activeSelf(), c.up);
        EXPECT_EQ(popup->alternateObject->get_activeSelf(), !c.up);
        EXPECT_TRUE(popup->changeHeader->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(popup->compareHeader->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(popup->detailControl->get_gameObject()->get_activeSelf());
        const std::string plus = Text(popup->changeHeader->GetChild(0)->GetChild(1)->GetComponent<NGUI::UILabel>());
        // The icon's plus counts the levels above the first: a piece at level 5 reads "+4", and
        // one at level 1 has an empty label.
        EXPECT_EQ(plus, c.level > 1 ? "+" + std::to_string(c.level - 1) : "");
        // Block A: the stats at the level below for a rise (above for a fall); block B: the current ones.
        EXPECT_EQ(Text(popup->effectBlockA->GetChild(0)->GetComponent<NGUI::UILabel>()),
                  WrittenBy([&](NGUI::UILabel* label) { Game::EquipmentInfoText::SetLevelChangeText(c.up, cv::Str(key.c_str()), label); }));
        EXPECT_EQ(Text(popup->effectBlockB->GetChild(0)->GetComponent<NGUI::UILabel>()),
                  WrittenBy([&](NGUI::UILabel* label) { Game::EquipmentInfoText::SetCurrentText(cv::Str(key.c_str()), label); }));
    }
    // The last case was a fall, so the notice is hidden by now, but its label keeps the text and
    // can still be read.
    EXPECT_EQ(Text(popup->noticeObject->GetComponent<NGUI::UILabel>()), "Level up!");

    // The comparison without its flag leaves the notice and the alternate as they were; its id
    // lists follow the stat lines.
    const bool notice = popup->noticeObject->get_activeSelf();
    // After the last fall the notice is off and the alternate on. Since the two differ, a setup
    // that forced both to the same state would be noticed below.
    const bool alternate = popup->alternateObject->get_activeSelf();
    auto* ids = cv::New<cv::List<int32_t>>();
    ids->Add(41);      // no pool row: skipped
    ids->Add(206002);  // a pool row of skill 310501
    // The comparison takes four arguments by position: the flag, the piece's key and the two id
    // lists. The second list is null here, which covers a block without a list.
    auto* args = cv::Array<System::Object*>::New(4);
    (*args)[0] = cv::BoxValue<bool>(false);
    const std::string key = OwnedPiece(3);
    (*args)[1] = cv::Str(key.c_str()).Get();
    (*args)[2] = ids;
    (*args)[3] = nullptr;
    popup->ReceiveCall(CV_LIT(u"UiPanelBehaviour06.SetupVariant2"), args);
    EXPECT_FALSE(popup->shownAsChange);
    EXPECT_EQ(popup->noticeObject->get_activeSelf(), notice);
    EXPECT_EQ(popup->alternateObject->get_activeSelf(), alternate);
    EXPECT_FALSE(popup->changeHeader->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(popup->compareHeader->get_gameObject()->get_activeSelf());
    // The two pool texts, A of the first list, B of the second.
    EXPECT_EQ(Text(popup->effectBlockA->GetChild(0)->GetComponent<NGUI::UILabel>()),
              WrittenBy([&](NGUI::UILabel* label) { Game::EquipmentInfoText::SetPoolSkillTextA(cv::Str(key.c_str()), ids, label); }));
    EXPECT_EQ(Text(popup->effectBlockB->GetChild(0)->GetComponent<NGUI::UILabel>()),
              WrittenBy([&](NGUI::UILabel* label) { Game::EquipmentInfoText::SetPoolSkillTextB(cv::Str(key.c_str()), nullptr, label); }));
    popup->ShowDetail();
    // This reads the object's own flag, so the result does not depend on whether the objects above
    // it are shown.
    EXPECT_TRUE(popup->detailControl->get_gameObject()->get_activeSelf());
}

// The combine level: the next level's cost, the owned count or the fixed text, use and level up
// through request 71, the level stored only on the answer, the last level refused.
TEST_F(ResultPopupTest, TheCombineLevelShowsTheNextCostAndStoresTheLevelOnTheAnswer)
{
    // From here on requests end up in Sent() and wait for the test to answer them.
    Game::RequestParams::SetSender(&RecordSender);
    VexraEngine::GameObject* root = MakeSceneChild(nullptr, "CombinePanel");
    root->SetActive(false);
    // Owned and Cost are built alike, an icon as child 0 and a label as child 1.
    VexraEngine::Transform* owned = MakeSceneChild(root->get_transform(), "Owned")->get_transform();
    MakeSceneChild(owned, "Icon");
    MakeSceneChild(owned, "Count")->AddComponent<NGUI::UILabel>();
    VexraEngine::Transform* cost = MakeSceneChild(root->get_transform(), "Cost")->get_transform();
    MakeSceneChild(cost, "Icon");
    MakeSceneChild(cost, "Price")->AddComponent<NGUI::UILabel>();
    auto* panel = root->AddComponent<Game::CombineLevelPanel>();
    root->SetActive(true);
    EXPECT_EQ(Text(panel->ownedLabel), "-");
    EXPECT_EQ(Text(panel->costLabel), "100") << "level 1's row";
    // With nothing owned the use is refused with a message. The full list of requests compared
    // further down shows that this attempt sent none.
    EXPECT_FALSE(panel->OnUse());
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "combine_not_owned");

    Game::ServerDataList::get_Instance()->SetValue(CV_LIT(Game::CombineLevelPanel::kOwnedItemKey), 4);
    // Enough to pay the 100 of the first level, so the level up below is not refused for its
    // price.
    Game::UserProfile::get_Instance()->SetCurrencyB(1000);
    panel->Refresh();
    EXPECT_EQ(Text(panel->ownedLabel), "4");
    EXPECT_TRUE(panel->OnUse());
    EXPECT_TRUE(panel->OnLevelUp());
    // Both actions use code 71 and differ in the first text. The level up also sends 0, equal to
    // the level stored at that moment; the use has no second text, hence the trailing space.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"71 combine_use ", "71 combine_level_up 0"}));
    EXPECT_EQ(Game::CombineLevelPanel::StoredLevel(), 0) << "stored only on the answer";
    // The level up was sent last, so its callback is the one kept. Swapping the two actions above
    // would answer the use instead.
    LastCallback()->Invoke(nullptr);
    EXPECT_EQ(Game::CombineLevelPanel::StoredLevel(), 1);
    // The label has changed without another call to Refresh, so the answer updates the panel as
    // well as the stored level.
    EXPECT_EQ(Text(panel->costLabel), "110") << "the new level's next row";

    Game::UserProfile::get_Instance()->SetCurrencyB(50);
    EXPECT_FALSE(panel->OnLevelUp()) << "110 cannot be paid";
    // The panel shows the row one above the stored level: row 1 at level 0, the next row at level
    // 1. With the level equal to the number of rows, none is left to buy.
    const int32_t last = Game::MasterDataRegistry::get_Instance()->get_CombineLevelTable()->GetAll()->get_Count();
    // Written straight into the store, which saves playing through all the levels.
    Game::ParameterStore::Set(CV_LIT(Game::CombineLevelPanel::kLevelKey), cv::BoxValue<int32_t>(last));
    EXPECT_FALSE(panel->OnLevelUp());
    // The balance is still 50, yet the message is the one about the last level, so that reason is
    // reported ahead of the missing money.
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "combine_max_level");
    // Still the two requests from before: neither refused level up sent anything.
    EXPECT_EQ(Sent().size(), 2u);
}

// The price list spreads its thirteen rows over the containers: five in the third, five in the
// second, the rest in the first, each its material's icon and the count.
TEST_F(ResultPopupTest, ThePriceListSpreadsItsRowsOverTheThreeContainers)
{
    VexraEngine::GameObject* root = MakeSceneChild(nullptr, "PricePanel");
    root->SetActive(false);
    VexraEngine::Transform* lists = MakeSceneChild(root->get_transform(), "Lists")->get_transform();
    // The containers are plain objects. The checks find them by name and count their children, so
    // they must start empty.
    for (const char* name : {"First", "Second", "Third"})
        MakeSceneChild(lists, name);
    // The template for one row, with the icon as child 0 and the amount as child 1. The rows read
    // below have the same order.
    VexraEngine::Transform* item = MakeSceneChild(root->get_transform(), "PriceItem")->get_transform();
    MakeSceneChild(item, "Icon")->AddComponent<NGUI::UISprite>();
    MakeSceneChild(item, "Amount")->AddComponent<NGUI::UILabel>();
    auto* panel = root->AddComponent<Game::PriceListPanel>();
    root->SetActive(true);
    // The list is checked after one frame has passed since activation.
    Step();
    EXPECT_TRUE(panel->built);
    EXPECT_FALSE(item->get_gameObject()->get_activeSelf()) << "the template is hidden";
    const int32_t rows = Game::MasterDataRegistry::get_Instance()->get_PriceListTable()->GetAll()->get_Count();
    // Fatal on purpose: the counts below hold for thirteen rows only, 5 + 5 + 3, and would mislead
    // with a table of another size.
    ASSERT_EQ(rows, 13);
    EXPECT_EQ(lists->Find(CV_LIT(u"Third"))->get_childCount(), 5);
    EXPECT_EQ(lists->Find(CV_LIT(u"Second"))->get_childCount(), 5);
    EXPECT_EQ(lists->Find(CV_LIT(u"First"))->get_childCount(), 3);
    // Filling begins with the third container, so the first row to check is found there and not in
    // the one named First.
    VexraEngine::Transform* firstRow = lists->Find(CV_LIT(u"Third"))->GetChild(0);
    EXPECT_EQ(Utf8Of(firstRow->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()), "icon_kMat220099");
    EXPECT_EQ(Text(firstRow->GetChild(1)->GetComponent<NGUI::UILabel>()), "x10");
}
}  // namespace ResultPopupTests
