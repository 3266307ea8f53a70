// The battle result panel on scene objects: the win and loss layouts by the outcome override and
// the field, the best mark on the winner's earlier entry of equal values, contents and
// placeholders, the pips, the pairwise reveal and the prompt; and the battle log's result list,
// whose counts past the bytes are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/Localization.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/EngineTests/Tests/SteppedFrames.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Results/BattleLog.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Transport/ResponseReader.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/UI/Rewards/TapResultPanel.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/UI/UiHooks.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Kits/Corvic/Scanned.h"

namespace TapResultTests
{
using Game::TapResultPanel;

// Builds the panel's object tree by hand and fills the two sources it reads: the party list of the
// roster for the player's side and the battle log for the opponent's side and the credited values.
// Time moves only through Step, so the reveal and the counting can be checked frame by frame.
class TapResultTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        SteppedFrames::Begin(m_Time);
        m_Prefs.Create("tap-result");
        m_Prefs.NewStart();
        Game::UserProfile::get_Instance()->CreateNew(CV_LIT(u""), 1, false);
        Game::GameSceneManager::SetInstance(MakeSceneChild(nullptr, "SceneManager")->AddComponent<Game::GameSceneManager>());
        Game::Localization::SetOverride(CV_LIT(TapResultPanel::kWonKey), CV_LIT(u"WON"));
        Game::Localization::SetOverride(CV_LIT(TapResultPanel::kLostKey), CV_LIT(u"LOST"));
        // The log and the party list are shared objects, so units and credits of an earlier test
        // are removed; otherwise they would appear as further entries.
        Game::BattleLog::get_Instance()->Reset();
        Game::BattleLog::get_Instance()->SetOpponent(cv::Str("Rival"), cv::Str("FR"));
        Game::UnitRosterManager::get_Instance()->get_PartyUnitList()->Clear();
    }
    // The scene goes before the stepped time ends, in the reverse order of SetUp.
    void TearDown() override
    {
        Game::Localization::ClearOverrides();
        m_Prefs.Remove();
        FieldSceneTest::TearDown();
        SteppedFrames::End(m_Time);
    }
    void Step(int frames = 1) { SteppedFrames::Step(m_Time, frames); }
    static VexraEngine::Transform* Node(VexraEngine::Transform* parent, const char* name)
    {
        return MakeSceneChild(parent, name)->get_transform();
    }
    template <class T>
    static T* Add(VexraEngine::Transform* parent, const char* name)
    {
        return MakeSceneChild(parent, name)->AddComponent<T>();
    }
    // The panel's layout with an entry template of five pips; woken by the activation (Init, then
    // the fill and the reveal) after the override is set.
    TapResultPanel* MakePanel(int32_t override_)
    {
        VexraEngine::GameObject* rootObject = MakeLayout("TapResult");
        auto* panel = rootObject->AddComponent<TapResultPanel>();
        // Set while the root is still inactive, because activation runs Init, which picks the
        // layout; a later change would come too late.
        panel->outcomeOverride = override_;
        rootObject->SetActive(true);
        return panel;
    }
    // The layout, its root inactive.
    VexraEngine::GameObject* MakeLayout(const char* name)
    {
        VexraEngine::GameObject* rootObject = MakeSceneChild(nullptr, name);
        // Inactive from the start, so a panel component added to it does not wake until the caller
        // activates it. The opener test leaves it inactive and uses it as the prefab.
        rootObject->SetActive(false);
        VexraEngine::Transform* root = rootObject->get_transform();
        // The panel and the tests find children by position, so the order of these calls is part
        // of the layout: sides 0, header 1, spacer 2, names 3 and 4, codes 5 and 6, prompt 7,
        // entry template 8.
        VexraEngine::Transform* sides = Node(root, "Sides");
        Node(sides, "PlayerEntries");
        Node(sides, "OpponentEntries");
        auto* header = Add<NGUI::UILabel>(root, "Header");
        Node(header->get_transform(), "WinArt");
        Node(header->get_transform(), "LossArt");
        // Holds place 2. Without it the names and the prompt would each move up by one.
        Node(root, "Spacer");
        Add<NGUI::UILabel>(root, "PlayerName");
        Add<NGUI::UILabel>(root, "OpponentName");
        Add<NGUI::UISprite>(Node(root, "PlayerCode"), "Sprite");
        Add<NGUI::UISprite>(Node(root, "OpponentCode"), "Sprite");
        // Hidden at first; the reveal shows it after the last pair.
        MakeSceneChild(root, "Prompt")->SetActive(false);
        VexraEngine::Transform* entry = Node(root, "EntryTemplate");
        // Within an entry the content is child 0 and the placeholder child 1. Within the content
        // the value group is 1, the info 3, the pips 4 and the best mark 6.
        VexraEngine::Transform* content = Node(entry, "Content");
        Add<NGUI::UISprite>(content, "ClassIcon");
        VexraEngine::Transform* bar = Add<NGUI::UIProgressBar>(Node(content, "ValueGroup"), "Bar")->get_transform();
        Node(bar, "Back");
        Node(bar, "Fore");
        // Child 2 of the bar, after its back and fore, which is where the tests read the value
        // text.
        Add<NGUI::UILabel>(bar, "Value");
        Add<NGUI::UITexture>(content, "Picture");
        VexraEngine::Transform* info = Node(content, "Info");
        Add<NGUI::UILabel>(info, "Name");
        Add<NGUI::UILabel>(info, "Level");
        Add<NGUI::UISprite>(info, "Band");
        VexraEngine::Transform* pips = Node(content, "Pips");
        for (int i = 0; i < 5; ++i)
            Add<NGUI::UISprite>(pips, "Pip");
        Node(content, "OutMark");
        Node(content, "BestMark");
        Node(entry, "Placeholder");
        return rootObject;
    }
    // A party unit of character 100001 with the key, credited `value` with `outs` out entries.
    static Game::CharacterUnitModel* PartyUnit(int64_t key, int32_t value, int32_t outs)
    {
        Game::CharacterUnitModel* unit = Game::CharacterUnitModel::Create(key, 100001, 0, 0, 100, 0);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so
        // cannot be used in a function that returns one.
        EXPECT_NE(unit, nullptr);
        Game::UnitRosterManager::get_Instance()->get_PartyUnitList()->Add(unit);
        Credit(key, value, outs);
        return unit;
    }
    // An opponent's unit is added to the battle log and not to the party list, and it gets no out
    // entries.
    static Game::CharacterUnitModel* OpponentUnit(int64_t key, int32_t value)
    {
        Game::CharacterUnitModel* unit = Game::CharacterUnitModel::Create(key, 100001, 0, 0, 100, 0);
        EXPECT_NE(unit, nullptr);
        Game::BattleLog::get_Instance()->AddOpponentUnit(unit);
        Credit(key, value, 0);
        return unit;
    }
    // Writes the unit's results into the log. A value of 0 logs nothing, so a unit with no value
    // and no outs stays without a record, the case that shows "-". Each out entry gets a key of
    // its own, from 9000 upwards.
    static void Credit(int64_t key, int32_t value, int32_t outs)
    {
        Game::BattleLog* log = Game::BattleLog::get_Instance();
        if (value > 0)
            log->LogValue(key, value, 0);
        for (int32_t i = 0; i < outs; ++i)
            log->LogOut(key, 9000 + i);
    }
    // Reads the object's own switch and not its parents'. A content can therefore count as shown
    // while its entry is still hidden before the reveal.
    static bool Shown(VexraEngine::Transform* at) { return at->get_gameObject()->get_activeSelf(); }
    // Child 0 of the entry is the content, and child 6 of that is the best mark.
    static bool BestMarked(VexraEngine::Transform* entry) { return Shown(entry->GetChild(0)->GetChild(6)); }
    static std::string Text(NGUI::UILabel* label) { return Utf8Of(label->get_text()); }

    GamePrefsFolder m_Prefs;
    TestTimeAndInputManagers m_Time;
};

// The player's unit has 80 against the opponent's 30 in each case, yet two of the three cases are
// losses: the credited values do not decide the outcome. They only choose the best entry within
// the winner's side, so on a loss the mark goes to the opponent's 30.
TEST_F(TapResultTest, TheOverrideOrTheFieldChoosesTheLayoutAndTheWinnersSideCarriesTheBestMark)
{
    struct Case
    {
        int32_t override_;
        bool won;
    };
    const Case cases[] = {{0, false}, {-1, false}, {2, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.override_);
        // The same unit keys are used in each pass, so the log and the party list are emptied
        // first. Otherwise the second pass would have two player entries.
        Game::BattleLog::get_Instance()->Reset();
        Game::BattleLog::get_Instance()->SetOpponent(cv::Str("Rival"), cv::Str("FR"));
        Game::UnitRosterManager::get_Instance()->get_PartyUnitList()->Clear();
        PartyUnit(501, 80, 1);
        OpponentUnit(601, 30);
        TapResultPanel* panel = MakePanel(c.override_);
        VexraEngine::Transform* header = panel->root->GetChild(1);
        EXPECT_EQ(Text(header->GetComponent<NGUI::UILabel>()), c.won ? "WON" : "LOST");
        EXPECT_EQ(Shown(header->GetChild(0)), c.won);
        EXPECT_EQ(Shown(header->GetChild(1)), !c.won);
        // Side 1 of EntryOf is the player's and side 0 the opponent's.
        EXPECT_EQ(BestMarked(panel->EntryOf(1, 0)), c.won) << "the player's entry";
        EXPECT_EQ(BestMarked(panel->EntryOf(0, 0)), !c.won) << "the opponent's entry";
        EXPECT_EQ(Text(panel->root->GetChild(3)->GetComponent<NGUI::UILabel>()),
                  Utf8Of(Game::UserProfile::get_Instance()->GetProfileText()));
        EXPECT_EQ(Text(panel->root->GetChild(4)->GetComponent<NGUI::UILabel>()), "Rival");
        // Destroyed at once, not at the end of the frame, so no panel of this pass is left when
        // the next one is made.
        VexraEngine::Object::DestroyImmediate(panel->get_gameObject());
    }
}

// Two units of the same highest value: the earlier is the best. A side of two units shows two
// contents and two placeholders; a count of 2 lights pips 0 and 1 of five; a unit without a record
// shows the no-value text and an empty bar.
TEST_F(TapResultTest, OfEqualHighestValuesTheEarlierEntryIsMarked)
{
    PartyUnit(501, 50, 2);
    PartyUnit(502, 50, 0);
    OpponentUnit(601, 10);
    OpponentUnit(602, 0);
    // Override 2 gives the win layout, so the mark is looked for on the player's side, where both
    // units have 50.
    TapResultPanel* panel = MakePanel(2);
    EXPECT_TRUE(BestMarked(panel->EntryOf(1, 0)));
    EXPECT_FALSE(BestMarked(panel->EntryOf(1, 1)));
    for (int32_t i = 0; i < TapResultPanel::kEntriesPerSide; ++i)
    {
        VexraEngine::Transform* entry = panel->EntryOf(1, i);
        // Holds right after the activation, before any step: the entries are filled first, and the
        // reveal then only shows them.
        EXPECT_EQ(Shown(entry->GetChild(0)), i < 2) << i;
        EXPECT_EQ(Shown(entry->GetChild(1)), i >= 2) << i;
    }
    VexraEngine::Transform* pips = panel->EntryOf(1, 0)->GetChild(0)->GetChild(4);
    // Unlit pips are hidden by an alpha of 0 and not by switching off their objects.
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(pips->GetChild(i)->GetComponent<NGUI::UISprite>()->get_color().a, i < 2 ? 1.0f : 0.0f) << i;
    auto* bar = panel->EntryOf(1, 0)->GetChild(0)->GetChild(1)->GetChild(0)->GetComponent<NGUI::UIProgressBar>();
    // The bar is full because the unit's 50 is also the highest value in the log: 50 / 50 = 1.
    EXPECT_FLOAT_EQ(bar->get_value(), 1.0f);
    // Unit 602, the opponent's second, was credited 0 and so has no record.
    VexraEngine::Transform* unrecorded = panel->EntryOf(0, 1)->GetChild(0);
    EXPECT_EQ(Text(unrecorded->GetChild(1)->GetChild(0)->GetChild(2)->GetComponent<NGUI::UILabel>()), "-");
    EXPECT_FLOAT_EQ(unrecorded->GetChild(1)->GetChild(0)->GetComponent<NGUI::UIProgressBar>()->get_value(), 0.0f);
    // The number counts up over time, unlike the bar, which was checked before any step. These
    // frames cover the wait of 0.5 s and the count of 0.7 s.
    Step(20);
    EXPECT_EQ(Text(panel->EntryOf(1, 0)->GetChild(0)->GetChild(1)->GetChild(0)->GetChild(2)->GetComponent<NGUI::UILabel>()),
              "50")
        << "counted up after 0.5 s in 0.7 s";
}

TEST_F(TapResultTest, TheEntriesShowPairByPairAndThePromptAfterThePause)
{
    PartyUnit(501, 5, 0);
    TapResultPanel* panel = MakePanel(1);
    VexraEngine::Transform* prompt = panel->root->GetChild(7);
    EXPECT_FALSE(Shown(panel->EntryOf(1, 0)));
    int frames = 0;
    // The frame limit makes a reveal that never starts fail the check below instead of looping for
    // ever.
    while (!Shown(panel->EntryOf(1, 0)) && frames < 10)
        Step(), ++frames;
    EXPECT_LE(frames, 3) << "the first pair about 0.1 s after the start";
    EXPECT_TRUE(Shown(panel->EntryOf(0, 0))) << "both of the pair at once";
    EXPECT_FALSE(Shown(panel->EntryOf(1, 3)));
    // Waits for the last pair. The frame count runs on from the first loop, so 40 is the limit for
    // both together.
    while (!Shown(panel->EntryOf(1, 3)) && frames < 40)
        Step(), ++frames;
    ASSERT_TRUE(Shown(panel->EntryOf(1, 3)));
    // The two steps enclose the pause: after 13 frames the prompt is still hidden, and after 18 it
    // shows.
    Step(13);
    EXPECT_FALSE(Shown(prompt)) << "1.5 s after the last pair, not sooner";
    Step(5);
    EXPECT_TRUE(Shown(prompt));
    // Without a play controller a tap only ends the routine: the log stays.
    TapResultPanel::Finish();
    EXPECT_EQ(Game::BattleLog::get_Instance()->GetOpponentName(), cv::Str("Rival"));
}

// The opener, where play mode 3 sends its stage record (the stage link InstallUiHooks sets): the
// panel is made from its prefab under the interface root, fills itself from the log and reveals;
// a second call while it shows makes no second panel, and one after it was hidden shows it again.
TEST_F(TapResultTest, ThePlayModeThreeStageRecordOpensThePanelUnderTheInterfaceRoot)
{
    PartyUnit(501, 40, 0);
    OpponentUnit(601, 20);
    ResourceManager* resources = Object::Produce<ResourceManager>();
    // The opener loads its prefab by path, so a resource manager has to be in place before the
    // stage record is sent.
    SetGameManager(kResourceManager, resources);
    GameObject* rootObject = MakeGameObject("UIRoot");
    // The new panel is placed under the object with this tag. The native object is wrapped so that
    // the test can count its children through the script interface.
    Tag(rootObject, "UIRoot");
    auto* uiRoot = static_cast<VexraEngine::GameObject*>(Wrap(rootObject));
    // Sets the stage link that is called below, so it has to run before sendStageRecord is used.
    Game::InstallUiHooks();
    ASSERT_NE(Game::PlayStageLink::Get().sendStageRecord, nullptr);

    VexraEngine::GameObject* prefab = MakeLayout("BattleResult");
    // The layout is still inactive, so the prefab's own panel never wakes and does not fill
    // itself. The copy made from it is the one that becomes active.
    prefab->AddComponent<TapResultPanel>();
    // Ties the path to the prefab by its instance id.
    resources->AddEntry("ui/battleresult", prefab->GetInstanceID());
    Game::PlayStageLink::Get().sendStageRecord(0);
    ASSERT_EQ(uiRoot->get_transform()->get_childCount(), 1);
    auto* panel = uiRoot->get_transform()->GetChild(0)->GetComponent<TapResultPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Text(panel->root->GetChild(1)->GetComponent<NGUI::UILabel>()), "LOST") << "no player unit on the field";
    EXPECT_EQ(Text(panel->root->GetChild(4)->GetComponent<NGUI::UILabel>()), "Rival");
    Step(5);
    EXPECT_TRUE(Shown(panel->EntryOf(1, 0))) << "the reveal runs";

    // The pointer is compared as well as the number of children: Show returns the panel already
    // there and does not replace it.
    EXPECT_EQ(TapResultPanel::Show(), panel);
    EXPECT_EQ(uiRoot->get_transform()->get_childCount(), 1) << "one panel";
    panel->get_gameObject()->SetActive(false);
    // A hidden panel is found and switched on again, so the pointer stays the same after hiding
    // too.
    EXPECT_EQ(TapResultPanel::Show(), panel);
    EXPECT_TRUE(panel->get_gameObject()->get_activeSelf());

    // The slot is emptied before the manager is deleted, so nothing can reach it afterwards.
    SetGameManager(kResourceManager, nullptr);
    Object::Delete(resources);
}

// A result list: its count, the entries (owner as int64, two int32), then the out entries' count
// and their two keys; a count past the bytes that remain is refused and the log unchanged.
TEST_F(TapResultTest, AResultListPastItsCountIsRefused)
{
    // Builds a payload from pairs of width and value by copying the first `width` bytes of each
    // 64-bit value. On a little-endian machine these are its low bytes, so {4, -1} becomes four
    // bytes of 0xFF, which read back as the int32 -1.
    auto bytes = [](std::initializer_list<std::pair<int, int64_t>> fields) {
        std::string out;
        for (const auto& [width, value] : fields)
            out.append(reinterpret_cast<const char*>(&value), static_cast<size_t>(width));
        auto* array = cv::Array<uint8_t>::New(static_cast<int32_t>(out.size()));
        for (size_t i = 0; i < out.size(); ++i)
            (*array)[static_cast<int32_t>(i)] = static_cast<uint8_t>(out[i]);
        return array;
    };
    Game::BattleLog* log = Game::BattleLog::get_Instance();
    auto* reader = cv::New<Game::ResponseReader>();
    // One entry (owner 77, value 40, second number 3), then one out entry with the keys 77 and 78,
    // 40 bytes in all.
    reader->SetPayload(bytes({{4, 1}, {8, 77}, {4, 40}, {4, 3}, {4, 1}, {8, 77}, {8, 78}}));
    ASSERT_TRUE(log->ReadResults(reader));
    // The figures for each unit and the highest value are checked after Recount, which works them
    // out from the entries just read.
    log->Recount();
    ASSERT_NE(log->GetUnitStats(77), nullptr);
    EXPECT_EQ(log->GetUnitStats(77)->get_Value(), 40);
    // The one out entry counts for its first key, 77, while its second key, 78, is the unit that
    // is out.
    EXPECT_EQ(log->GetUnitStats(77)->get_Count(), 1);
    EXPECT_EQ(log->IsUnitOut(78), 1);
    EXPECT_EQ(log->get_MaxValue(), 40);

    // An entry takes 8 + 4 + 4 = 16 bytes, so the huge count claims 16,000,000,000 bytes, more
    // than a 32-bit size can hold. The last list has a whole, valid entry before its wrong out
    // count, so the list must be refused even after its first part was read.
    const cv::ScannedVector<cv::Array<uint8_t>*> hostile = {
        bytes({{4, 2}, {8, 77}, {4, 40}, {4, 3}}),               // two entries claimed, one there
        bytes({{4, 1000000000}}),                                // a huge count
        bytes({{4, -1}}),                                        // a negative count
        bytes({{4, 1}, {8, 77}, {4, 40}, {4, 3}, {4, 5}, {8, 1}}),  // five out entries claimed
    };
    for (size_t i = 0; i < hostile.size(); ++i)
    {
        SCOPED_TRACE(i);
        auto* bad = cv::New<Game::ResponseReader>();
        bad->SetPayload(hostile[i]);
        EXPECT_FALSE(log->ReadResults(bad));
        // Both counts are still those of the good list read above, one entry and one out entry,
        // after each refusal.
        EXPECT_EQ(log->entries->get_Count(), 1) << "nothing of a refused list is kept";
        EXPECT_EQ(log->outs->get_Count(), 1);
    }
}
}  // namespace TapResultTests
