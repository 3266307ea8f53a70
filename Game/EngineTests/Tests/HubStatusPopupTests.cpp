// The hub's hour-item popup and party status popup over units of the test's own: the item need
// against the owned count (the message and the confirm control), a unit that is not found, the
// confirm's request and the close's callback, the hint over its parts; the party rows made from
// the template, centred and hidden again, with their bars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/RosterRequestParts.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Roster/UnitDispatchManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/UI/Hub/HubStatusPopups.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"

namespace HubStatusPopupTests
{
using namespace Game;
using VexraEngine::GameObject;

using RosterRequestParts::Child;
using RosterRequestParts::SentCodes;

// Each test drives a panel directly against the process-wide managers: SetUp resets them, Unit()
// adds the units, and the test calls Fill() or a hint step by hand and reads the widgets back.
// Nothing redraws by itself here, so a changed count or roster shows only after the next Fill().
class HubStatusPopupTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the lines below already use singletons. Their
        // contents outlive a single test, so the inventory is emptied and the dispatch data
        // refreshed before a count or duration is read.
        FieldSceneTest::SetUp();
        RosterRequestParts::StartRecording();
        roster = UnitRosterManager::get_Instance();
        MaterialInventory::get_Instance()->Clear();
        UnitDispatchManager::get_Instance()->Refresh();
        // In both texts {0} is the item name and {1} a number: the shortfall in the first, the
        // full need in the second. The message checks below spell out these exact wordings, so the
        // two must change together.
        Localization::LoadLanguageText(CV_LIT(u"English"), CV_LIT(u"hour_item_short = {0}: {1} short\n"
                                                                   u"hour_item_enough = Use {1} of {0}?\n"));
    }
    void TearDown() override
    {
        // Takes out the request sender while the fixture still stands, so that later suites do not
        // send through this test's recorder.
        UnitRosterManager::SetRequestSender(nullptr);
        // The panels' hints make the field's guide manager; it goes with the test (left behind, it
        // holds the interaction checks of later suites: the card notice waits while it may interact).
        if (GameFieldManager* guides = GameFieldManager::GetInstance())
            VexraEngine::Object::DestroyImmediate(guides->get_gameObject());
        FieldSceneTest::TearDown();
    }
    // Enters the unit in both the key lookup and the ordered main list. A repeated serial would
    // replace the lookup entry but append a second list entry, so each test uses fresh serials.
    CharacterUnitModel* Unit(int64_t serial, int32_t band, int32_t state = 0)
    {
        auto* unit = cv::New<CharacterUnitModel>();
        unit->data->unitKey = serial;
        unit->data->band = band;
        unit->data->level = 10;
        unit->data->characterId = 100002;
        unit->data->state = state;
        roster->unitsByKey->set_Item(serial, unit);
        roster->mainUnits->Add(unit);
        return unit;
    }
    // Popup 85's object: the count with the name under it and the icon, the message, the confirm
    // control and the two hint targets.
    UnitHourItemPanel* MakeHourItemPanel()
    {
        // The tests look up "Confirm", "HintItem" and "HintCount" by these names as direct
        // children of the popup.
        GameObject* popup = Child(nullptr, "Popup85");
        GameObject* info = Child(popup, "Info");
        GameObject* count = Child(info, "Count");
        count->AddComponent<NGUI::UILabel>();
        Child(count, "Name")->AddComponent<NGUI::UILabel>();
        Child(info, "Icon")->AddComponent<NGUI::UISprite>();
        Child(popup, "Message")->AddComponent<NGUI::UILabel>();
        for (const char* name : {"Confirm", "HintItem", "HintCount"})
            Child(popup, name);
        auto* panel = popup->AddComponent<UnitHourItemPanel>();
        // Awake is called by hand once the children exist, so whatever it looks up is already in
        // place.
        panel->Awake();
        return panel;
    }
    static std::string TextOf(NGUI::UILabel* label) { return Utf8Of(label->get_text()); }
    bool ConfirmShown(UnitHourItemPanel* panel)
    {
        // Reads the control's own active flag, not its parents'. It relies on Find returning a
        // hidden child too, since the test also asks while the control is off.
        return panel->get_transform()->Find(CV_LIT(u"Confirm"))->get_gameObject()->get_activeSelf();
    }

    // Borrowed from the singleton in SetUp; the fixture does not own it.
    UnitRosterManager* roster = nullptr;
};

TEST_F(HubStatusPopupTest, TheHourItemPopupOffersTheConfirmOnlyWithEnoughItemsOfTheUnitsBand)
{
    Unit(7001, 3);
    DurationTierRecord* row = MasterDataRegistry::get_Instance()->get_DurationTierTable()->Find(
        [](DurationTierRecord* r) { return r->tier == 3; });
    ASSERT_NE(row, nullptr);
    // The duration is in seconds and one item covers an hour, so 14400 would give a need of 4.
    const int32_t hours = UnitDispatchManager::get_Instance()->GetDuration(3) / 3600;
    // The test owns 2 items, so the need must be above 2 for the short message to apply. With a
    // need of 4 the count reads "2/4" and the message ends in "2 short".
    ASSERT_GT(hours, 2);
    MaterialInventory::get_Instance()->SetCountByKey(9100, row->itemKey, 2);

    UnitHourItemPanel* panel = MakeHourItemPanel();
    // The arguments go by position: the boxed 64-bit unit key first, then the close callback.
    auto* args = cv::Array<System::Object*>::New(2);
    (*args)[0] = cv::BoxValue<int64_t>(7001);
    // The callback captures this list by reference, so it has to outlive the OnClose call below.
    std::vector<int64_t> closed;
    (*args)[1] = UnitHourItemPanel::ClosedCallback::FromLambda([&](int64_t id) { closed.push_back(id); });
    panel->ReceiveCall(CV_LIT(u"UiPanelBehaviour07.SetValues"), args);
    ASSERT_TRUE(panel->Fill());
    // The name is taken from the filled label, so the message checks do not depend on the master
    // data's wording.
    const std::string name = TextOf(panel->itemName);
    EXPECT_EQ(TextOf(panel->countText), "2/" + std::to_string(hours));
    EXPECT_EQ(TextOf(panel->messageText), name + ": " + std::to_string(hours - 2) + " short");
    EXPECT_EQ(Utf8Of(panel->itemIcon->get_spriteName()), "hour_item_3");
    EXPECT_FALSE(ConfirmShown(panel));

    MaterialInventory::get_Instance()->SetCountByKey(9100, row->itemKey, hours);
    ASSERT_TRUE(panel->Fill());
    EXPECT_EQ(TextOf(panel->messageText), "Use " + std::to_string(hours) + " of " + name + "?");
    EXPECT_TRUE(ConfirmShown(panel)) << "exactly the hours needed";

    panel->OnConfirm();
    // The whole list is compared, so a second request or a different code would fail as well.
    EXPECT_EQ(SentCodes(), (std::vector<int32_t>{UnitRosterManager::kUnitActionRequest}));
    panel->OnClose();
    // One entry after both calls shows that confirming and closing together report the unit just
    // once.
    EXPECT_EQ(closed, (std::vector<int64_t>{7001}));

    // A unit the roster lacks, or a band without a row, leaves the widgets as they were.
    panel->unitId = 9999;
    EXPECT_FALSE(panel->Fill());
    // This unit is in the roster, so the lookup succeeds and Fill() fails on band 9 instead.
    Unit(7002, 9);
    panel->unitId = 7002;
    EXPECT_FALSE(panel->Fill());
    EXPECT_TRUE(ConfirmShown(panel));
    // These are still the values of the last successful Fill(), for unit 7001.
    EXPECT_EQ(TextOf(panel->countText), std::to_string(hours) + "/" + std::to_string(hours));
}

TEST_F(HubStatusPopupTest, ThePartyRowsAreMadeFromTheTemplateCentredAndHiddenWhenUnitsLeave)
{
    GameObject* popup = Child(nullptr, "Popup36");
    GameObject* rows = Child(popup, "Rows");
    // Three rows for four units force the panel to make one. The child order matters: Portrait is
    // 0, BarA is 1 and BarB is 2, and the bar checks use these indices.
    for (int i = 0; i < 3; ++i)
    {
        GameObject* row = Child(rows, ("Row" + std::to_string(i)).c_str());
        Child(row, "Portrait")->AddComponent<NGUI::UISprite>();
        Child(row, "BarA")->AddComponent<NGUI::UIProgressBar>();
        Child(row, "BarB")->AddComponent<NGUI::UIProgressBar>();
    }
    auto* panel = popup->AddComponent<PartyStatusPanel>();
    panel->rowContainer = rows->get_transform();
    // Only the first unit gets a positive state, 2; the others stay at 0.
    for (int i = 0; i < 4; ++i)
        Unit(8000 + i, 1, i == 0 ? 2 : 0);
    panel->Fill();
    VexraEngine::Transform* container = rows->get_transform();
    ASSERT_EQ(container->get_childCount(), 4) << "the fourth row is made from the template";
    // Rows stand 90 apart around zero, so x is (i - (n - 1) / 2) * 90. For n = 4 the first is -1.5
    // * 90 = -135.
    const float expected[] = {-135.0f, -45.0f, 45.0f, 135.0f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(container->GetChild(i)->get_gameObject()->get_activeSelf());
        EXPECT_FLOAT_EQ(container->GetChild(i)->get_localPosition().x, expected[i]) << i;
    }
    auto bar = [&](int row, int child) {
        return container->GetChild(row)->GetChild(child)->GetComponent<NGUI::UIProgressBar>()->get_value();
    };
    EXPECT_FLOAT_EQ(bar(0, 1), 1.0f) << "the leader's state is positive: full bars";
    EXPECT_FLOAT_EQ(bar(0, 2), 1.0f);

    // Removed from the back: taking index 2 first would shift the last unit down and leave index 3
    // out of range.
    roster->mainUnits->RemoveAt(3);
    roster->mainUnits->RemoveAt(2);
    panel->Fill();
    // Surplus rows are hidden, not destroyed, so the child count stays at 4.
    EXPECT_EQ(container->get_childCount(), 4);
    EXPECT_TRUE(container->GetChild(1)->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(container->GetChild(2)->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(container->GetChild(3)->get_gameObject()->get_activeSelf());
    // Centring counts only the two rows in use: -0.5 * 90 = -45.
    EXPECT_FLOAT_EQ(container->GetChild(0)->get_localPosition().x, -45.0f);
}
}  // namespace HubStatusPopupTests

namespace HubStatusPopupTests
{
TEST_F(HubStatusPopupTest, TheHourItemHintPointsAtItsPartsInTurnAndSkipsAHiddenConfirm)
{
    Unit(7101, 3);
    // Each pass builds a new popup, so its hint starts from the beginning, while the unit is added
    // once and shared.
    for (bool enough : {false, true})
    {
        SCOPED_TRACE(enough ? "enough items" : "too few items");
        DurationTierRecord* row = MasterDataRegistry::get_Instance()->get_DurationTierTable()->Find(
            [](DurationTierRecord* r) { return r->tier == 3; });
        // Setting replaces the count under the same key, so the second pass holds exactly the
        // need, the lowest count that shows the confirm.
        MaterialInventory::get_Instance()->SetCountByKey(9101, row->itemKey,
                                                         enough ? UnitDispatchManager::get_Instance()->GetDuration(3) / 3600 : 0);
        UnitHourItemPanel* panel = MakeHourItemPanel();
        panel->unitId = 7101;
        // Fill() must come before the hint steps, because it decides whether the confirm is shown
        // and therefore whether the hint stops there.
        ASSERT_TRUE(panel->Fill());
        GameFieldManager* hints = GameFieldManager::GetOrCreateInstance();
        // Reads the field anew on each call, so every check sees the anchor left by the latest
        // step.
        auto anchor = [&] { return hints->lastGuideAnchor; };
        panel->NextHintStep();
        EXPECT_EQ(anchor(), panel->get_transform()->Find(CV_LIT(u"HintItem")));
        panel->NextHintStep();
        EXPECT_EQ(anchor(), panel->get_transform()->Find(CV_LIT(u"HintCount")));
        panel->NextHintStep();
        if (enough)
        {
            EXPECT_EQ(anchor(), panel->get_transform()->Find(CV_LIT(u"Confirm")));
            // This fourth call moves past the confirm, the last part, which is why this pass ends
            // one step higher than the other: 7 against 6.
            panel->NextHintStep();
        }
        else
            EXPECT_EQ(anchor(), panel->get_transform()->Find(CV_LIT(u"HintCount"))) << "the hidden confirm is skipped";
        EXPECT_EQ(panel->hintStep, enough ? 7 : 6);
        EXPECT_EQ(hints->lastGuide, UnitHourItemPanel::kHint);
        const int32_t step = panel->hintStep;
        panel->NextHintStep();
        panel->NextHintStep();
        EXPECT_EQ(panel->hintStep, step + 2) << "it only grows; later steps do nothing";
    }
}
}  // namespace HubStatusPopupTests
