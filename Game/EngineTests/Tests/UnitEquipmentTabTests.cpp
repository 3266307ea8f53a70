// The unit detail screen's equipment tab over the equipment storage and the request pipeline: the
// candidates' order, the refusals (class, category, level, state, a slot whose piece is in use),
// which show their message and send nothing, the equip through request 1307 sent once, and the
// offline equip kept in the storage as unsent.
#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/EngineTests/Tests/StoredStateFixture.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Units/UnitExtraState.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Player/UserEquipment/EquipmentSet.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Units/UnitEquipmentTab.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Scanned.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace UnitEquipmentTabTests
{
using Game::DataEntry;
using Game::UnitEquipmentTab;
using Game::UserStorage;

// The key joins the unit in the roster, its equipment set and the second half of an unsent entry.
constexpr int64_t kUnit = 700;

// The keys are plain ASCII.
std::string Ascii(const char16_t* text)
{
    // Each UTF-16 unit is cut down to one char, which keeps the text intact only for ASCII.
    std::string out;
    for (; *text != 0; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}

class UnitEquipmentTabTest : public StoredStateTest
{
protected:
    void SetUp() override
    {
        StoredStateTest::SetUp();
        Restart();
        // The storage is emptied after the restart, so a test sees only the pieces it adds itself.
        UserStorage::get_Instance()->Reset();
        // An address nothing answers at: a sent request waits in the pending table.
        Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
        // The client is dropped once the address is set, so the one made at the next Instance call
        // is created with that address in place.
        Game::ServerClient::SetInstance(nullptr);
        tab = cv::New<UnitEquipmentTab>();
        // The strong handle keeps the tab alive for the whole test; TearDown has to free it.
        m_Tab = cv::NewStrongHandle(tab);
        tab->unit = AddUnit();
    }
    // The player id and the current button are global state that would reach the next test, so
    // both are put back before the base class tears down the rest.
    void TearDown() override
    {
        Game::ServerSession::get_Instance()->SetPlayerId(0);
        NGUI::UIButton::current = nullptr;
        cv::FreeHandle(m_Tab);
        StoredStateTest::TearDown();
    }
    void AddRows() override
    {
        Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
        // Swords and axes share equip_slot_0, so an axe fits the slot and can only be refused by
        // the class's categories. No row names slot 3, which keeps its candidate list empty.
        Merge(data->get_EquipmentCategoryTable(),
              R"([{"id":1,"no":1,"categoryKey":"cat_sword","key":"equip_slot_0"},)"
              R"({"id":2,"no":2,"categoryKey":"cat_axe","key":"equip_slot_0"},)"
              R"({"id":3,"no":3,"categoryKey":"cat_helm","key":"equip_slot_2"}])");
        // Swords of grades and levels; a flagged sword worn by a state above 0; an axe; a helm.
        Merge(data->get_EquipmentTable(),
              R"([{"id":10,"no":1,"nameKey":"s10","categoryKey":"cat_sword","rarity":2,"level":3,"key1":"blank","key2":"blank","key3":"blank"},)"
              R"({"id":11,"no":2,"nameKey":"s11","categoryKey":"cat_sword","rarity":4,"level":3,"key1":"blank","key2":"blank","key3":"blank"},)"
              R"({"id":12,"no":3,"nameKey":"s12","categoryKey":"cat_sword","rarity":4,"level":6,"key1":"blank","key2":"blank","key3":"blank"},)"
              R"({"id":13,"no":4,"nameKey":"s13","categoryKey":"cat_sword","rarity":1,"level":1,"key1":"blank","key2":"blank","key3":"blank"},)"
              R"({"id":14,"no":5,"nameKey":"s14","categoryKey":"cat_sword","rarity":3,"flag":1,"level":1,"key1":"blank","key2":"blank","key3":"blank"},)"
              R"({"id":15,"no":6,"nameKey":"s15","categoryKey":"cat_sword","rarity":3,"level":9,"key1":"blank","key2":"blank","key3":"blank"},)"
              R"({"id":20,"no":7,"nameKey":"a20","categoryKey":"cat_axe","rarity":5,"level":1,"key1":"blank","key2":"blank","key3":"blank"},)"
              R"({"id":30,"no":8,"nameKey":"h30","categoryKey":"cat_helm","rarity":5,"level":1,"key1":"blank","key2":"blank","key3":"blank"}])");
    }
    // A level-5 unit of state 0 whose class takes swords in slot 0 and helms in slot 2.
    Game::CharacterUnitModel* AddUnit()
    {
        auto* unit = cv::New<Game::CharacterUnitModel>();
        auto* classRow = cv::New<Game::CharacterClassRecord>();
        // The first key covers slot 0 and the third covers slot 2. The second is not set, so the
        // class names no category for slot 1.
        classRow->equipmentKey1 = CV_LIT(u"cat_sword");
        classRow->equipmentKey3 = CV_LIT(u"cat_helm");
        unit->classRow = classRow;
        unit->data = cv::New<Game::UserUnitData>();
        unit->data->set_UnitKey(kUnit);
        unit->data->level = 5;
        unit->linkedSet = cv::New<Game::EquipmentSet>(kUnit);
        unit->extraState = cv::New<Game::UnitExtraState>();
        // UserStorage::Equip is given only the unit's key, so the unit has to be in the roster for
        // the piece to reach its set.
        Game::UnitRosterManager::get_Instance()->AddUnit(unit, false);
        return unit;
    }
    // Adds one piece to the storage. Pieces made later have higher uids, which the order test
    // relies on. A new piece is registered by its uid written as decimal text.
    DataEntry* Piece(int32_t equipmentId, bool isNew = false)
    {
        auto* piece = cv::New<DataEntry>(1, equipmentId, 1, false);
        UserStorage::get_Instance()->AddEntry(piece, false, false);
        if (isNew)
            UserStorage::get_Instance()->Register(cv::DecimalText(piece->value->uid));
        return piece;
    }
    // No answer comes back, so a sent equip stays pending and the pending count equals the number
    // sent.
    static int32_t Sent() { return Game::ServerClient::Instance()->FindPendingByCode(1307)->get_Count(); }
    static std::string LastKey() { return Utf8Of(Game::MessageBoxManager::LastKey()); }

    UnitEquipmentTab* tab = nullptr;
    uint32_t m_Tab = 0;
};

TEST_F(UnitEquipmentTabTest, CandidatesComeNewFirstThenHigherGradeThenHigherLevelThenLowerUid)
{
    // The pieces are added out of their expected order, so a list that merely kept the order of
    // storage would fail.
    DataEntry* low = Piece(13);
    DataEntry* gradeFour = Piece(11);
    DataEntry* newLow = Piece(10, true);
    DataEntry* gradeFourHigher = Piece(12);
    DataEntry* newHigh = Piece(15, true);
    DataEntry* twin = Piece(11);  // equal to gradeFour but for its later uid
    Piece(30);                    // another slot
    cv::List<DataEntry*>* list = UnitEquipmentTab::ListCandidates(UserStorage::get_Instance(), 0);
    // Being new outranks grade: rarity 3 and 2 come before both rarity-4 levels. Within rarity 4,
    // level 6 comes before level 3, the two equal pieces follow their uids, and rarity 1 comes
    // last. The helm is missing because it belongs to slot 2.
    const cv::ScannedVector<DataEntry*> expected = {newHigh, newLow, gradeFourHigher, gradeFour, twin, low};
    ASSERT_EQ(list->get_Count(), static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ((*list)[static_cast<int32_t>(i)], expected[i]) << i;
    // The comparison is a strict weak order that agrees with the sort: irreflexive, antisymmetric.
    for (size_t i = 0; i < expected.size(); ++i)
        for (size_t j = 0; j < expected.size(); ++j)
        {
            // All 36 pairs are compared. Zero is allowed only for a piece against itself, so even
            // the twins must be told apart.
            const int32_t c = UnitEquipmentTab::CompareCandidates(UserStorage::get_Instance(), expected[i], expected[j]);
            EXPECT_EQ(c < 0, i < j) << i << " " << j;
            EXPECT_EQ(c == 0, i == j) << i << " " << j;
        }
}

// Each refusal shows its message, sends no request and leaves the piece where it was, even with a
// ready session.
TEST_F(UnitEquipmentTabTest, RefusalsShowTheirMessageAndSendNothing)
{
    // A player id above 0 makes the session ready, so the missing request is due to the refusal
    // and not to the offline path.
    Game::ServerSession::get_Instance()->SetPlayerId(1);
    DataEntry* worn = Piece(13);
    // This sword fills slot 0 through all the cases, and each one checks that it is still there.
    ASSERT_TRUE(UserStorage::get_Instance()->Equip(worn, kUnit, false));
    struct Case
    {
        const char* what;
        int32_t equipmentId;
        const char16_t* key;
        // Changes the piece already worn, not the one being put on. The lambda captures nothing
        // and so converts to this plain function pointer.
        void (*prepare)(DataEntry* worn);
    };
    // The mark set by the last row stays on the worn piece, so that row has to come last. Its
    // candidate, piece 11, is a sword of level 3 without a flag and passes the other checks, which
    // leaves the mark as the only reason to refuse it.
    const Case cases[] = {
        {"a category the class does not take", 20, UnitEquipmentTab::kWrongCategoryKey, nullptr},
        {"a level above the unit's", 15, UnitEquipmentTab::kRequirementKey, nullptr},
        {"a flagged piece for a state of 0", 14, UnitEquipmentTab::kRequirementKey, nullptr},
        {"the slot's piece in use", 11, UnitEquipmentTab::kSlotInUseKey, [](DataEntry* w) { w->SetFirstMark(1); }},
    };
    for (const Case& c : cases)
    {
        DataEntry* piece = Piece(c.equipmentId);
        if (c.prepare != nullptr)
            c.prepare(worn);
        tab->selectedItemId = piece->value->uid;
        tab->EquipSelectedItem();
        EXPECT_EQ(LastKey(), Ascii(c.key)) << c.what;
        EXPECT_EQ(Sent(), 0) << c.what;
        // Code 1 is what a piece holds before it is worn; a worn one has kWornCode.
        EXPECT_EQ(piece->value->code, 1) << c.what;
        EXPECT_EQ(tab->unit->get_LinkedSet()->GetSlot(0), worn) << c.what;
    }

    // A candidate of another class: its click shows the class message and opens nothing.
    auto* classless = cv::New<Game::CharacterClassRecord>();
    // A class record without equipment keys takes no category at all, so even the helm that the
    // former class accepted is refused.
    tab->unit->classRow = classless;
    DataEntry* helm = Piece(30);
    VexraEngine::GameObject* cell = MakeSceneChild(nullptr, "Candidate");
    // The click handler finds its piece through the uid tag on the object of the current button,
    // so the test supplies both by hand.
    cell->AddComponent<Game::LongTag>()->set_Value(helm->value->uid);
    NGUI::UIButton::current = cell->AddComponent<NGUI::UIButton>();
    tab->OnCandidateClicked();
    EXPECT_EQ(LastKey(), Ascii(UnitEquipmentTab::kClassMismatchKey));
    // The clicked piece becomes the selection even though its class is refused.
    EXPECT_EQ(tab->selectedItemId, helm->value->uid);
    EXPECT_EQ(Sent(), 0);
}

TEST_F(UnitEquipmentTabTest, AReadySessionSendsTheEquipOnceAndAnOfflineEquipIsKeptAsUnsent)
{
    DataEntry* sword = Piece(11);
    tab->selectedItemId = sword->value->uid;
    Game::ServerSession::get_Instance()->SetPlayerId(1);
    // The first tap sets equipInFlight, and the second returns without sending while that flag is
    // up.
    tab->EquipSelectedItem();
    tab->EquipSelectedItem();
    EXPECT_EQ(Sent(), 1) << "the second tap waits for the first answer";
    EXPECT_TRUE(tab->equipInFlight);
    EXPECT_EQ(sword->value->code, 1) << "applied on the answer only";
    // An equip that went out to the server is not listed as unsent as well.
    EXPECT_EQ(UserStorage::get_Instance()->GetUnsentEquips()->get_Count(), 0);

    // Offline: worn at once, told, and marked for the next sign-in.
    tab->equipInFlight = false;
    // Player id 0 selects the offline path. The flag had to be lowered by hand just before,
    // because no answer arrives here to do it and the next tap would be held back.
    Game::ServerSession::get_Instance()->SetPlayerId(0);
    // The helm goes to slot 2, clear of the sword whose equip for slot 0 is still pending.
    DataEntry* helm = Piece(30);
    tab->selectedItemId = helm->value->uid;
    tab->EquipSelectedItem();
    EXPECT_EQ(tab->unit->get_LinkedSet()->GetSlot(2), helm);
    EXPECT_EQ(helm->value->code, Game::DataEntryValue::kWornCode);
    EXPECT_EQ(LastKey(), Ascii(UnitEquipmentTab::kEquippedKey));
    cv::List<cv::Str>* unsent = UserStorage::get_Instance()->GetUnsentEquips();
    ASSERT_EQ(unsent->get_Count(), 1);
    // An unsent entry is the piece's uid and the unit's key joined by a colon, so for uid 5 it
    // would read "5:700".
    EXPECT_EQ(Utf8Of((*unsent)[0]), std::to_string(helm->value->uid) + ":" + std::to_string(kUnit));
    // The one request is still the sword's; the offline equip added none.
    EXPECT_EQ(Sent(), 1);
}

TEST_F(UnitEquipmentTabTest, TheUpgradeLabelShowsOneLessThanAnUpgradeValueOfTwoOrMore)
{
    DataEntry* piece = Piece(10);
    const std::pair<int32_t, const char*> cases[] = {{1, ""}, {2, "+1"}, {3, "+2"}};
    for (const auto& [value, text] : cases)
    {
        // The text is worked out from plusLevel at each call, so one piece can serve all three
        // cases.
        piece->value->plusLevel = value;
        EXPECT_EQ(Utf8Of(UnitEquipmentTab::UpgradeText(piece)), text) << value;
    }
    EXPECT_EQ(Utf8Of(UnitEquipmentTab::UpgradeText(cv::New<DataEntry>())), "") << "an empty slot";
}
// A slot or candidate object as the prefabs hold them: its sprites and labels by index, the named
// upgrade label, marks and badge, and a button.
VexraEngine::GameObject* MakeCellPrefab(const char* name, bool candidate)
{
    VexraEngine::GameObject* root = MakeSceneChild(nullptr, name);
    VexraEngine::Transform* at = root->get_transform();
    // The order of the children matters. The picture is read at index 0, the grade frame at 1 and
    // the level text at 5, while Upgrade, Unusable and New are found by name. A child inserted
    // before them would shift the indexes.
    MakeSceneChild(at, "Icon")->AddComponent<NGUI::UISprite>();
    MakeSceneChild(at, "Grade")->AddComponent<NGUI::UISprite>();
    // Each name carries the child's own index, so Part5 is the level label read as child 5.
    for (int32_t i = 2; i < 8; ++i)
        MakeSceneChild(at, ("Part" + std::to_string(i)).c_str())->AddComponent<NGUI::UILabel>();
    MakeSceneChild(at, "Upgrade")->AddComponent<NGUI::UILabel>();
    MakeSceneChild(at, "Unusable");
    MakeSceneChild(at, "New");
    if (candidate)
    {
        // These two hang under Icon, so the indexes of the cell's direct children stay the same
        // for slots and candidates.
        MakeSceneChild(at->GetChild(0), "Tint")->AddComponent<NGUI::UISprite>();
        MakeSceneChild(at->GetChild(0), "Upgrade")->AddComponent<NGUI::UILabel>();
    }
    root->AddComponent<NGUI::UIButton>();
    // The template stays inactive, so a cell found active later was switched on by the tab.
    root->SetActive(false);
    return root;
}

TEST_F(UnitEquipmentTabTest, TheSlotsAndCandidatesAreBuiltOnceShowTheirPiecesAndHideWhatIsLeft)
{
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    profile->levelInfo = cv::New<Game::PlayerLevelInfo>();
    // This capacity sets how many candidate cells are made: seven, although only three pieces will
    // fill them.
    profile->levelInfo->CapacityC = 7;
    tab->equipmentColumn = MakeSceneChild(nullptr, "Column")->get_transform();
    MakeSceneChild(tab->equipmentColumn, "Slots");
    tab->equipmentPage = MakeSceneChild(nullptr, "Page")->get_transform();
    MakeSceneChild(tab->equipmentPage, "Grid");
    MakeSceneChild(tab->equipmentPage, "EmptyNote");
    tab->equipmentSlotPrefab = MakeCellPrefab("SlotPrefab", false);
    tab->candidatePrefab = MakeCellPrefab("CandidatePrefab", true);
    // Level 6 is above the unit's 5, yet UserStorage::Equip accepts the piece below: the level
    // check belongs to the tab's own equip. That gives a worn piece which is also shown as
    // unusable.
    DataEntry* worn = Piece(12);
    worn->value->plusLevel = 3;
    ASSERT_TRUE(UserStorage::get_Instance()->Equip(worn, kUnit, false));
    DataEntry* low = Piece(13);
    DataEntry* fresh = Piece(10, true);

    tab->RefreshEquipmentSlots();
    // The second call has to reuse the slots of the first; making them again would leave ten
    // children instead of five.
    tab->RefreshEquipmentSlots();
    VexraEngine::Transform* slots = tab->equipmentColumn->GetChild(0);
    ASSERT_EQ(slots->get_childCount(), 5) << "made once";
    std::vector<float> heights;
    for (int32_t i = 0; i < 5; ++i)
        heights.push_back(slots->GetChild(i)->get_localPosition().y);
    // The slots stand 74 apart and are centred on 0: slot i is at 148 - 74 * i, so slot 4 is at
    // -148. Whole numbers of this size are exact in a float, so plain equality is enough.
    EXPECT_EQ(heights, (std::vector<float>{148, 74, 0, -74, -148}));
    const auto sprite = [](VexraEngine::Transform* at, int32_t child) {
        return Utf8Of(at->GetChild(child)->GetComponent<NGUI::UISprite>()->get_spriteName());
    };
    const auto label = [](VexraEngine::Transform* at) { return Utf8Of(at->GetComponent<NGUI::UILabel>()->get_text()); };
    EXPECT_EQ(sprite(slots->GetChild(0), 1), "frame_grade_4");
    // The worn piece's plusLevel of 3 shows as one less.
    EXPECT_EQ(label(slots->GetChild(0)->Find(CV_LIT(u"Upgrade"))), "+2");
    EXPECT_EQ(label(slots->GetChild(0)->GetChild(5)), "Lv.6");
    // The picture's name ends in the slot's index, and the level text is emptied instead of
    // keeping the prefab's content.
    EXPECT_EQ(sprite(slots->GetChild(1), 0), "slot_empty_1") << "an empty slot's own picture";
    EXPECT_EQ(label(slots->GetChild(1)->GetChild(5)), "");

    // Slot 0's candidates: the new piece first, then the worn grade-4 piece, then the low one; the
    // rest of the seven cells hidden.
    tab->selectedSlot = 0;
    tab->RefreshCandidates();
    VexraEngine::Transform* grid = tab->equipmentPage->GetChild(0);
    ASSERT_EQ(grid->get_childCount(), 7);
    // The new piece leads with rarity 2 over the worn one's 4. The worn piece stays among the
    // candidates of its own slot.
    const int64_t order[] = {fresh->value->uid, worn->value->uid, low->value->uid};
    for (int32_t i = 0; i < 7; ++i)
    {
        VexraEngine::Transform* cell = grid->GetChild(i);
        EXPECT_EQ(cell->get_gameObject()->get_activeSelf(), i < 3) << i;
        if (i < 3)
        {
            // The tag on a cell holds its piece's uid, the same value the click handler reads to
            // select it.
            EXPECT_EQ(Game::LongTag::ValueOn(cell, 0), order[i]) << i;
        }
    }
    EXPECT_TRUE(grid->GetChild(0)->Find(CV_LIT(u"New"))->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(grid->GetChild(1)->Find(CV_LIT(u"New"))->get_gameObject()->get_activeSelf());
    // The worn piece in cell 1 is marked as unusable but is still listed.
    EXPECT_TRUE(grid->GetChild(1)->Find(CV_LIT(u"Unusable"))->get_gameObject()->get_activeSelf())
        << "level 6 over the unit's 5";
    EXPECT_FALSE(tab->equipmentPage->Find(CV_LIT(u"EmptyNote"))->get_gameObject()->get_activeSelf());

    // An empty slot kind: the note shows and every cell hides; nothing more is made.
    tab->selectedSlot = 3;
    tab->RefreshCandidates();
    // The seven cells made for slot 0 are used again, so the three that were active a moment ago
    // must now be switched off.
    EXPECT_EQ(grid->get_childCount(), 7);
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_FALSE(grid->GetChild(i)->get_gameObject()->get_activeSelf()) << i;
    EXPECT_TRUE(tab->equipmentPage->Find(CV_LIT(u"EmptyNote"))->get_gameObject()->get_activeSelf());
}
}  // namespace UnitEquipmentTabTests
