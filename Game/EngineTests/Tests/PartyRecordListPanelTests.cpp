// Popup 15 on scene objects: the party view's eight centred slots with bars and levels, its counter
// and option highlight; the record list view's numbered rows with the current mark and the slot
// ticks that build the selection; the reset back to the party view.
#include <gtest/gtest.h>

#include <string>

#include "Game/Common/Localization.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Session/ServerSessionData.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/PartyRecords/PartyRecordListPanel.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace PartyRecordListPanelTests
{
using namespace Game;
using ScreenParts::ChildAt;
using VexraEngine::Transform;

// Builds the popup's object tree by hand and drives the panel on it. A test fills the party first,
// then calls MakePanel, then Refresh, which picks the party view or the record list from the
// session's record state. Clicks are imitated by setting NGUI's current button and calling the
// panel's handler directly. Checks then read the panel's fields, the active flags and the label
// texts back through child indexes, so the order in which MakePanel adds children is part of what
// the tests rely on.
class PartyRecordListPanelTest : public FieldSceneTest
{
protected:
    PartyRecordListPanel* panel = nullptr;
    // Strong handle that holds the managed panel while the fixture keeps a plain pointer to it. 0
    // means MakePanel has not run, and TearDown then has nothing to free.
    uint32_t panelHandle = 0;
    GamePrefsFolder m_Prefs;

    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Prefs.Create("party-records");
        m_Prefs.NewStart();
        UserProfile* profile = UserProfile::get_Instance();
        profile->CreateNew(CV_LIT(u""), 1, false);
        ServerSessionData::ResetDeviceInfo();
        // Fixed formats make the expected texts independent of the real text tables: a count of 3
        // out of 3 reads "3/3", and the entry at index 1 reads "No.2".
        Localization::SetOverride(CV_LIT(PartyRecordListPanel::kCounterFormatKey), CV_LIT(u"{0}/{1}"));
        Localization::SetOverride(CV_LIT(PartyRecordListPanel::kRowNumberKey), CV_LIT(u"No.{0}"));
    }
    void TearDown() override
    {
        // The current button is static and outlives the test, so it is cleared before the scene it
        // points into is torn down.
        NGUI::UIButton::current = nullptr;
        ServerSessionData::ResetDeviceInfo();
        if (panelHandle != 0)
            cv::FreeHandle(panelHandle);
        Localization::ClearOverrides();
        m_Prefs.Remove();
        FieldSceneTest::TearDown();
    }
    static Transform* Child(Transform* parent, const char* name)
    {
        return MakeSceneChild(parent, name)->get_transform();
    }
    template <class T> static T* Part(Transform* parent, const char* name)
    {
        // Hands back the new component, where Child hands back the transform, so a caller can set
        // a field on it at once, as MakePanel does with itemSize.
        return MakeSceneChild(parent, name)->AddComponent<T>();
    }
    // Three units (of three characters) in slots 0-2 of the current party, every other slot empty.
    void PartyOfThree()
    {
        UnitRosterManager* roster = UnitRosterManager::get_Instance();
        UnitParty* party = roster->GetCurrentParty();
        ASSERT_NE(party, nullptr);
        ASSERT_GE(party->SlotCount(), 3);
        // Writing 0 empties a slot, so members left by the new profile cannot add to the three
        // units placed below.
        for (int32_t s = 0; s < party->SlotCount(); ++s)
            party->data->members->set_Item(s, 0);
        for (int64_t key = 901; key <= 903; ++key)
        {
            // Everything derives from the key: 902 gives level 902 - 890 = 12, character 100000 +
            // 902 - 898 = 100004 and slot 902 - 901 = 1.
            auto* unit = cv::New<CharacterUnitModel>();
            unit->data->unitKey = key;
            unit->data->level = static_cast<int32_t>(key - 890);
            // One character a party slot: a party holds each character once.
            unit->data->characterId = static_cast<int32_t>(100000 + key - 898);
            // The unit is entered in the roster, both by key and in the main list, before
            // SetMember puts its key into the party. The slot gets the bare key, so the unit has
            // to be findable through the roster.
            roster->unitsByKey->set_Item(key, unit);
            roster->mainUnits->Add(unit);
            ASSERT_TRUE(party->SetMember(static_cast<int32_t>(key - 901), key));
        }
    }
    void MakePanel()
    {
        // Child positions matter more than the names here. Under Body they are 0 Options, 1
        // ListArea, 2 PartyArea, 3 Spare, 4 Markers, 5 ListOnlyA and 6 ListOnlyB; a child inserted
        // in between shifts the later indexes used by the tests.
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "Popup15");
        Transform* t = root->get_transform();
        Child(t, "Header");
        Transform* body = Child(t, "Body");
        Transform* options = Child(body, "Options");
        for (int32_t k = 0; k < 4; ++k)
        {
            Transform* option = Child(options, "Option");
            option->get_gameObject()->AddComponent<NGUI::UIButton>();
            Child(option, "Back");
            Child(option, "Frame");
            Part<NGUI::UILabel>(option, "Label");
            // Starts hidden, as the fourth child (index 3) of its option, so a highlight seen
            // later was switched on by the panel.
            Child(option, "Highlight")->get_gameObject()->SetActive(false);
        }
        VexraEngine::GameObject* list = MakeSceneChild(body, "ListArea");
        list->AddComponent<NGUI::UIPanel>();
        // Awake is called by hand, after the UIPanel has been added to the same object, because
        // NGUI's scroll view looks up its panel there.
        list->AddComponent<NGUI::UIScrollView>()->Awake();
        Part<NGUI::UIWrapContent>(list->get_transform(), "Wrap")->itemSize = 60;
        Transform* party = Child(body, "PartyArea");
        Child(party, "Slots");
        Child(body, "Spare");
        Transform* markers = Child(body, "Markers");
        Part<NGUI::UILabel>(Child(markers, "PartyMarker"), "Counter");
        Child(markers, "ListMarker");
        Child(body, "ListOnlyA");
        Child(body, "ListOnlyB");

        // Slot prefab by index: 0 Icon with the level label as its first child, 1 Frame, 2 Tick, 3
        // Empty. The two bars are looked up by name instead.
        VexraEngine::GameObject* slot = MakeSceneChild(nullptr, "Slot");
        Transform* s = slot->get_transform();
        Part<NGUI::UILabel>(Child(s, "Icon"), "Level");
        s->GetChild(0)->get_gameObject()->AddComponent<NGUI::UISprite>();
        Child(s, "Frame");
        Child(s, "Tick")->get_gameObject()->SetActive(false);
        Child(s, "Empty");
        Part<NGUI::UIProgressBar>(s, "BarA");
        Part<NGUI::UIProgressBar>(s, "BarB");
        slot->AddComponent<NGUI::UIButton>();
        // Row prefab by index: 0 Back, 1 Number, 2 to 4 A to C, 5 and 6 the two marks of the
        // current entry.
        VexraEngine::GameObject* row = MakeSceneChild(nullptr, "Row");
        Transform* r = row->get_transform();
        Child(r, "Back");
        Part<NGUI::UILabel>(r, "Number");
        for (const char* name : {"A", "B", "C", "MarkA", "MarkB"})
            Child(r, name);
        row->AddComponent<NGUI::UIButton>();

        panel = root->AddComponent<PartyRecordListPanel>();
        panelHandle = cv::NewStrongHandle(panel);
        // Both prefabs are assigned before Initialise, so the panel has them from its first step
        // on.
        panel->recordRowPrefab = row;
        panel->partySlotPrefab = slot;
        panel->Initialise();
    }
    // Looks at the object's own active flag and not at its parents', so a child switched on under
    // a hidden parent still counts as shown.
    static bool Shown(Transform* t) { return t != nullptr && t->get_gameObject()->get_activeSelf(); }
    static std::string Text(Transform* at)
    {
        auto* label = ScreenParts::PartOf<NGUI::UILabel>(at);
        return label != nullptr ? Utf8Of(label->get_text()) : "<none>";
    }
    static float Bar(Transform* slot, const char* name)
    {
        return ScreenParts::PartOf<NGUI::UIProgressBar>(slot->Find(cv::Str(name)))->get_value();
    }
    void Click(Transform* at)
    {
        // Selects the button without calling a handler; the test calls that next. The selection
        // stays, so calling the handler again acts as a second click on the same object.
        NGUI::UIButton::current = at->get_gameObject()->GetComponent<NGUI::UIButton>();
        ASSERT_NE(NGUI::UIButton::current, nullptr);
    }
};

TEST_F(PartyRecordListPanelTest, APartyOfThreeFillsThreeCentredSlotsOfEightWithTheCounterAtThreeOfThree)
{
    PartyOfThree();
    MakePanel();
    panel->Refresh();
    EXPECT_FALSE(panel->listMode);
    EXPECT_FALSE(Shown(ChildAt(panel->cachedTransform, 0)));
    EXPECT_TRUE(Shown(panel->options));
    EXPECT_FALSE(Shown(panel->listArea));
    EXPECT_FALSE(Shown(ChildAt(panel->body, 5)));
    EXPECT_TRUE(Shown(ChildAt(panel->body, {4, 0})));
    EXPECT_FALSE(Shown(ChildAt(panel->body, {4, 1})));
    EXPECT_EQ(Text(ChildAt(panel->body, {4, 0, 0})), "3/3");
    EXPECT_EQ(panel->selectedOption, 0);
    EXPECT_TRUE(Shown(ChildAt(panel->options, {0, 3})));
    // The option's tag holds its index. The fallback of -1 would show up if the tag were missing.
    EXPECT_EQ(LongTag::ValueOn(panel->options->GetChild(2), -1), 2);
    ASSERT_EQ(ChildAt(panel->partyArea, 0)->get_childCount(), 8);
    for (int32_t j = 0; j < 8; ++j)
    {
        Transform* slot = panel->SlotAt(j);
        const bool filled = j < 3;
        // Slots stand 90 apart and centred on 0: slot 0 at -315, slot 7 at 630 - 315 = 315.
        EXPECT_FLOAT_EQ(slot->get_localPosition().x, 90.0f * j - 315.0f) << j;
        EXPECT_EQ(LongTag::ValueOn(slot, -1), filled ? 901 + j : 0) << j;
        EXPECT_EQ(Shown(ChildAt(slot, 0)), filled) << j;
        EXPECT_EQ(Shown(ChildAt(slot, 3)), !filled) << j;
        EXPECT_FLOAT_EQ(Bar(slot, "BarA"), filled ? 1.0f : 0.0f) << j;
        EXPECT_FLOAT_EQ(Bar(slot, "BarB"), filled ? 1.0f : 0.0f) << j;
    }
    // Slot 1 holds key 902, whose level is 902 - 890 = 12.
    EXPECT_EQ(Text(ChildAt(panel->SlotAt(1), {0, 0})), "Lv.12");

    // Another option moves the highlight.
    Click(panel->options->GetChild(2));
    panel->OnOptionClicked();
    EXPECT_EQ(panel->selectedOption, 2);
    EXPECT_TRUE(Shown(ChildAt(panel->options, {2, 3})));
    EXPECT_FALSE(Shown(ChildAt(panel->options, {0, 3})));
}

TEST_F(PartyRecordListPanelTest, TheRecordListMarksTheCurrentEntryAndSlotTicksToggleTheSelection)
{
    PartyOfThree();
    MakePanel();
    // The first Refresh puts the panel in the party view, so the one after the session change has
    // to switch views and not merely start in the list.
    panel->Refresh();
    ServerSessionData* session = ServerSessionData::get_Instance();
    session->recordActive = true;
    session->recordEntryCount = 4;
    // The index counts from 0 while the row numbers count from 1, so index 1 is the row reading
    // "No.2".
    session->recordCurrentIndex = 1;
    panel->Refresh();
    ASSERT_TRUE(panel->listMode);
    EXPECT_FALSE(Shown(panel->options));
    EXPECT_TRUE(Shown(panel->listArea));
    EXPECT_TRUE(Shown(ChildAt(panel->body, 6)));
    EXPECT_FALSE(Shown(ChildAt(panel->body, {4, 0})));
    EXPECT_TRUE(Shown(ChildAt(panel->body, {4, 1})));
    Transform* rows = panel->recordWrap->get_transform();
    int32_t marked = 0;
    for (int32_t i = 0; i < rows->get_childCount(); ++i)
    {
        Transform* row = rows->GetChild(i);
        if (!Shown(row))
            continue;
        if (Text(ChildAt(row, 1)) == "No.2")
        {
            EXPECT_TRUE(Shown(ChildAt(row, 5)));
            EXPECT_TRUE(Shown(ChildAt(row, 6)));
            ++marked;
        }
        else
            EXPECT_FALSE(Shown(ChildAt(row, 5))) << Text(ChildAt(row, 1));
    }
    // Without this count the loop would also pass if no visible row were numbered 2.
    EXPECT_EQ(marked, 1);
    // Slot 5 holds no unit; in the party view its empty mark would be on.
    EXPECT_FALSE(Shown(ChildAt(panel->SlotAt(5), 3))) << "no empty marks in the list view";

    Transform* filled = panel->SlotAt(1);
    Click(filled);
    panel->OnPartySlotClicked();
    EXPECT_TRUE(Shown(ChildAt(filled, 2)));
    ASSERT_EQ(panel->selectedUnits->get_Count(), 1);
    EXPECT_EQ((*panel->selectedUnits)[0], 902);
    // The current button is still slot 1, so this second click takes 902 out of the selection
    // again.
    panel->OnPartySlotClicked();
    EXPECT_FALSE(Shown(ChildAt(filled, 2)));
    EXPECT_EQ(panel->selectedUnits->get_Count(), 0);
    Transform* empty = panel->SlotAt(6);
    Click(empty);
    panel->OnPartySlotClicked();
    EXPECT_TRUE(Shown(ChildAt(empty, 2))) << "an empty slot only toggles its tick";
    EXPECT_EQ(panel->selectedUnits->get_Count(), 0);

    // The reset returns to the party view; the selection stays.
    Click(filled);
    // Selects 902 once more, so the reset has a selection that it could lose.
    panel->OnPartySlotClicked();
    panel->ResetRecord();
    EXPECT_FALSE(panel->listMode);
    EXPECT_FALSE(session->HasActiveRecord());
    EXPECT_TRUE(Shown(panel->options));
    EXPECT_EQ(panel->selectedUnits->get_Count(), 1);
}
}  // namespace PartyRecordListPanelTests
