// The placed objects of the player's characters (the model over one object, the per-character
// totals, the manager's store over the encrypted preference store and its server lists) and the
// character preset store (owned presets, in-use overrides, bonuses, use requests), with master rows
// given by each test.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/StoredStateFixture.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Stores/CharacterPresetStore.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Units/PlacedObjectManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Stores/ServerDataList.h"
#include "Game/Server/Session/ServerSession.h"

namespace PlacedObjectTests
{
using Game::CharacterPlacedObjects;
using Game::CharacterPresetStore;
using Game::OwnedPresetRecord;
using Game::PlacedObjectData;
using Game::PlacedObjectManager;
using Game::PlacedObjectModel;

// Checks placed objects and character presets from single model to server request. Levels pass
// from a model into its character's set, from there into the manager, and on to the encrypted
// preference store and the pending request table; presets pass from owned records into the in-use
// list, the bonuses and the model names. The fixture supplies small master rows, gathers log lines
// here through Record and uses Restart to imitate a new process that finds the same preferences.
// Most expected numbers follow from the rows in AddRows, so changing a row changes results in
// several tests.
std::vector<std::string> gLines;
// Sink for the game log: keeps the text in arrival order and drops the flag that comes with it.
void Record(bool, cv::Str line) { gLines.push_back(Utf8Of(line)); }

// Characters of the compiled-in table (their keys are "chara_<id>").
constexpr int32_t kHero = 100002, kOther = 100007;
// Fixture objects: a statistic object (max 10, 5 + 2 per level, cost 100 + 50 per level), a small
// one of kind 2 (max 3), one whose kind text is none of the eight, and a free one (cost 0).
constexpr int32_t kHp = 119001, kAtk = 119002, kNone = 119003, kFree = 119004;
// Their placements, and one that shows no object.
constexpr int32_t kAtHp = 119101, kAtAtk = 119102, kAtNone = 119103, kAtFree = 119104, kAtEmpty = 119105;

class PlacedObjectTest : public StoredStateTest
{
protected:
    void SetUp() override
    {
        StoredStateTest::SetUp();
        // The line list is global and survives from test to test, so it is emptied before the sink
        // is connected.
        gLines.clear();
        Game::GameLog::SetSink(&Record);
        // Starts the singletons afresh while the stored preferences stay, which is how the tests
        // below imitate a second process.
        Restart();
    }
    void TearDown() override
    {
        // The sink is disconnected first, so lines logged while the base class tears down are not
        // recorded.
        Game::GameLog::SetSink(nullptr);
        StoredStateTest::TearDown();
    }
    void AddRows() override
    {
        // Fetched here and not once in SetUp, so the pointer is renewed whenever the rows are
        // added again.
        data = Game::MasterDataRegistry::get_Instance();
        // Builds one object row. The material key is made from the id, so object 119001 has
        // "mat_119001", the name under which the server value is looked up in a later test.
        const auto object = [](int32_t id, const char* kind, int32_t max, int32_t base, int32_t per, int32_t cost,
                               int32_t costPer) {
            return "{\"id\":" + std::to_string(id) + ",\"no\":" + std::to_string(id - 118000) + ",\"statKey\":\"" + kind +
                   "\",\"maxLevel\":" + std::to_string(max) + ",\"baseValue\":" + std::to_string(base) +
                   ",\"valuePerLevel\":" + std::to_string(per) + ",\"materialKey\":\"mat_" + std::to_string(id) +
                   "\",\"costBase\":" + std::to_string(cost) + ",\"costPerLevel\":" + std::to_string(costPer) + "}";
        };
        // Value at a level is base + per * (level - 1), and cost is cost + costPer * level. For
        // kHp at level 4 that gives 5 + 2 * 3 = 11 and 100 + 4 * 50 = 300.
        Merge(data->get_SceneObjectTable(), "[" + object(kHp, "node_hp", 10, 5, 2, 100, 50) + "," +
                                                object(kAtk, "node_atk", 3, 1, 1, 10, 0) + "," +
                                                object(kNone, "node_unlisted", 10, 9, 9, 1, 1) + "," +
                                                object(kFree, "node_def", 10, 1, 1, 0, 0) + "]");
        std::string placements = "[";
        // Pairs of placement and the object it shows; 0 stands for a placement that shows none.
        // The text starts with "[", so a length above 1 means a record is already there and a
        // comma is needed.
        const int32_t shows[][2] = {{kAtHp, kHp}, {kAtAtk, kAtk}, {kAtNone, kNone}, {kAtFree, kFree}, {kAtEmpty, 0}};
        for (const auto& p : shows)
            placements += std::string(placements.size() > 1 ? "," : "") + "{\"id\":" + std::to_string(p[0]) +
                          ",\"no\":" + std::to_string(p[0] - 118000) + ",\"groupKey\":\"board_fix\",\"objectId\":" +
                          std::to_string(p[1]) + "}";
        Merge(data->get_ObjectPlacementTable(), placements + "]");
        // Presets: a bonus-type one and a plain one of the hero, a bonus-type one of the other
        // character without a bonus target.
        Merge(data->get_CharacterPresetTable(),
              R"([{"id":149001,"no":101,"skinKey":"code_a","skillValue":7,"assetKey":"look_a","characterKey":"chara_100002",)"
              R"("bonusKind":"skin_max_points","scope":"global","bonusAmount":3,"category":11,"variant":12},)"
              R"({"id":149002,"no":102,"skinKey":"code_b","skillValue":8,"assetKey":"look_b","characterKey":"chara_100002",)"
              R"("bonusKind":"skin_max_points","scope":"plain","bonusAmount":5,"category":21,"variant":22},)"
              R"({"id":149003,"no":103,"skinKey":"code_c","skillValue":9,"assetKey":"look_c","characterKey":"chara_100007",)"
              R"("scope":"global","bonusAmount":4,"category":31,"variant":32}])");
    }
    static cv::Str Key(const char16_t* key) { return cv::NewString(key, std::char_traits<char16_t>::length(key)); }
    static std::string Stored(const char16_t* key) { return Utf8Of(Game::SecurePrefs::GetString(Key(key), cv::EmptyString())); }
    static std::string StoredList() { return Stored(PlacedObjectManager::PlacedObjectsStoreKey); }
    static void Store(const char16_t* key, const std::string& text)
    {
        // Goes through the same encrypted store the manager reads, so a test can plant damaged or
        // outdated content that still decrypts.
        Game::SecurePrefs::SetString(Key(key), cv::Str(text.c_str()));
    }
    static size_t Logged(const std::string& part)
    {
        // Counts lines containing the part, not just whether one exists. Comparing with 1
        // therefore also catches a message logged twice.
        return std::count_if(gLines.begin(), gLines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }
    // Each triple is character, placement, level, in the order of the record's constructor.
    static cv::List<PlacedObjectData*>* List(std::initializer_list<std::array<int32_t, 3>> records)
    {
        auto* list = cv::New<cv::List<PlacedObjectData*>>();
        for (const auto& r : records)
            list->Add(cv::New<PlacedObjectData>(r[0], r[1], r[2]));
        return list;
    }
    // A roster unit of the character whose slot 0 shows the model.
    Game::CharacterUnitModel* AddUnit(int64_t uid, int32_t characterId, const char* model = "hero_model")
    {
        auto* unit = cv::New<Game::CharacterUnitModel>();
        unit->data = cv::New<Game::UserUnitData>();
        unit->data->characterId = characterId;
        // The array has its full slot count but just slot 0 is filled; the others stay null, which
        // the model name test uses as slots without a model.
        unit->skills = cv::Array<Game::SkillRecord*>::New(Game::CharacterUnitModel::kSlotCount);
        auto* skill = cv::New<Game::SkillRecord>();
        skill->assetName = cv::Str(model);
        (*unit->skills)[0] = skill;
        // The key is set before AddUnit, so the roster receives a unit that already has its
        // identity.
        unit->data->unitKey = uid;
        Game::UnitRosterManager::get_Instance()->AddUnit(unit, false);
        return unit;
    }
    // The requests of a code waiting in the pending table, each as its parameter values in order.
    static std::vector<std::vector<std::string>> Pending(int32_t code)
    {
        std::vector<std::vector<std::string>> seen;
        // Reads the requests while they wait for an answer. The returned rows hold values without
        // parameter names, so expectations depend on the order in which a request adds its
        // parameters.
        for (Game::ServerRequest* request : *Game::ServerClient::Instance()->FindPendingByCode(code))
        {
            cv::Array<Game::ParamBagEntry*>* entries = request->get_Params()->ToArray();
            std::vector<std::string> row;
            for (int32_t i = 0; i < entries->Length(); ++i)
            {
                cv::Str text = Game::CommonUtil::ToText((*entries)[i]->second);
                // A null value becomes "<null>", so it cannot be mistaken for an empty text.
                row.push_back(text.IsNull() ? "<null>" : Utf8Of(text));
            }
            seen.push_back(row);
        }
        return seen;
    }
    // An address nothing answers at: blocking requests are made and wait in the pending table.
    static void ConnectNowhere()
    {
        Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
        // Dropping the client after changing the address makes the next Instance call start with a
        // new one, not with one set up for the former address.
        Game::ServerClient::SetInstance(nullptr);
    }

    Game::MasterDataRegistry* data = nullptr;
};

TEST_F(PlacedObjectTest, AModelDerivesKindValueMaximumAndCostFromItsRows)
{
    // One row per placement and level, with every derived number written out. Level 10 of kHp
    // gives value 5 + 2 * 9 = 23 and cost 100 + 10 * 50 = 600; level 0 gives 5 - 2 = 3 and cost
    // 100.
    struct Case
    {
        const char* what;
        int32_t placement, level;
        int32_t wantLevel, wantKind, wantValue, wantMax, wantCost;
    };
    // Cost: 100 + level * 50 (100 at level 0); the unlisted kind gives kind and value 0.
    for (const Case& c : {Case{"level 1", kAtHp, 1, 1, 1, 5, 10, 150},
                          Case{"level 10", kAtHp, 10, 10, 1, 23, 10, 600},
                          Case{"level 12 is clamped to the maximum", kAtHp, 12, 10, 1, 23, 10, 600},
                          Case{"level 0", kAtHp, 0, 0, 1, 3, 10, 100},
                          Case{"kind 2", kAtAtk, 3, 3, 2, 3, 3, 10},
                          Case{"an unlisted kind at level 1", kAtNone, 1, 1, 0, 0, 10, 2},
                          Case{"an unlisted kind at level 10", kAtNone, 10, 10, 0, 0, 10, 11}})
    {
        PlacedObjectModel* model = PlacedObjectModel::Create(kHero, c.placement, c.level);
        ASSERT_NE(model, nullptr) << c.what;
        EXPECT_EQ(model->GetCharacterId(), kHero) << c.what;
        EXPECT_EQ(model->GetPlacementId(), c.placement) << c.what;
        EXPECT_EQ(model->GetLevel(), c.wantLevel) << c.what;
        EXPECT_EQ(model->kind, c.wantKind) << c.what;
        EXPECT_EQ(model->value, c.wantValue) << c.what;
        // The stored value and a fresh computation must agree right after Create; they part later,
        // when LevelUp changes the level alone.
        EXPECT_EQ(model->ComputeValue(), c.wantValue) << c.what;
        EXPECT_EQ(model->get_MaxLevel(), c.wantMax) << c.what;
        EXPECT_EQ(model->GetNextCost(), c.wantCost) << c.what;
        // Holds for the unlisted kind and for level 0 too: validity needs the rows and an owner,
        // not a bonus.
        EXPECT_TRUE(model->IsValid()) << c.what;
    }
    // 100 + 3 * 50 = 250. In the next line a negative level costs the same as level 0, and without
    // a row the cost is 0.
    EXPECT_EQ(PlacedObjectModel::ComputeCost(data->get_SceneObjectTable()->Get(kHp), 3), 250);
    EXPECT_EQ(PlacedObjectModel::ComputeCost(data->get_SceneObjectTable()->Get(kHp), -4), 100);
    EXPECT_EQ(PlacedObjectModel::ComputeCost(nullptr, 3), 0);

    // Missing rows: null from Create (logged), an empty invalid model from the three-value form.
    for (int32_t placement : {kAtEmpty, 42})
    {
        // Cleared on each pass, so the count of 1 belongs to this placement's Create alone.
        gLines.clear();
        EXPECT_EQ(PlacedObjectModel::Create(kHero, placement, 1), nullptr) << placement;
        EXPECT_EQ(Logged(std::to_string(placement)), 1u) << placement;
        // The constructor cannot answer null as Create does, so it leaves data and row null. The
        // object must then report itself invalid and refuse LevelUp without touching them.
        auto* empty = cv::New<PlacedObjectModel>(kHero, placement, 1);
        EXPECT_EQ(empty->data, nullptr);
        EXPECT_EQ(empty->objectRow, nullptr);
        EXPECT_FALSE(empty->IsValid());
        EXPECT_FALSE(empty->LevelUp());
    }

    // Adopting a record keeps its level, also above the maximum.
    auto* adopted = cv::New<PlacedObjectModel>(cv::New<PlacedObjectData>(kHero, kAtHp, 12));
    EXPECT_EQ(adopted->GetLevel(), 12);
    // Unclamped: 5 + 2 * 11 = 27, where Create would have stopped at level 10 with 23.
    EXPECT_EQ(adopted->value, 27);
    EXPECT_TRUE(adopted->IsValid());
    auto* adoptedEmpty = cv::New<PlacedObjectModel>(cv::New<PlacedObjectData>(kHero, kAtEmpty, 1));
    // This one does have a record, but its placement shows no object, so there is no row to give
    // it a kind.
    EXPECT_FALSE(adoptedEmpty->IsValid());
    EXPECT_EQ(adoptedEmpty->kind, 0);

    // value2 and value3 keep their defaults throughout. The record turns valid once value1 and
    // value4 are both set; value1 alone is not enough.
    Game::FourValueRecord four;
    EXPECT_FALSE(four.IsValid());
    four.value1 = 1;
    EXPECT_FALSE(four.IsValid());
    four.value4 = 2;
    EXPECT_TRUE(four.IsValid());
}

TEST_F(PlacedObjectTest, LevelUpStopsAtTheMaximumAtAFreeLevelAndWithoutAnOwner)
{
    PlacedObjectModel* model = PlacedObjectModel::Create(kHero, kAtHp, 9);
    EXPECT_TRUE(model->LevelUp());
    EXPECT_EQ(model->GetLevel(), 10) << "exactly one level";
    // 21 is the value of level 9, 5 + 2 * 8. Whoever raises the model directly must have the owner
    // recompute before reading values or totals.
    EXPECT_EQ(model->value, 21) << "the value waits for the owner's recomputation";
    EXPECT_FALSE(model->LevelUp()) << "at the maximum";
    EXPECT_EQ(model->GetLevel(), 10);

    // The row has cost 0 and 0 per level, so the refusal comes from the cost and not from the
    // maximum of 10.
    PlacedObjectModel* free = PlacedObjectModel::Create(kHero, kAtFree, 1);
    EXPECT_FALSE(free->LevelUp()) << "a next level that costs nothing is not offered";
    EXPECT_EQ(free->GetLevel(), 1);

    // Character 0 does not stop Create, unlike a missing row. The model exists with its level, but
    // it is invalid and cannot be raised.
    PlacedObjectModel* ownerless = PlacedObjectModel::Create(0, kAtHp, 1);
    ASSERT_NE(ownerless, nullptr);
    EXPECT_FALSE(ownerless->IsValid());
    EXPECT_FALSE(ownerless->LevelUp());
    EXPECT_EQ(ownerless->GetLevel(), 1);

    // Clearing resets the level and drops the row, so the same object can no longer pass as valid.
    model->Clear();
    EXPECT_EQ(model->GetLevel(), 0);
    EXPECT_EQ(model->placementRow, nullptr);
    EXPECT_FALSE(model->IsValid());
}

TEST_F(PlacedObjectTest, ACharactersTotalsSumItsObjectsByKind)
{
    // A set can be made for a known character or, through the default constructor, for none. An
    // unknown id throws and leaves no half-made set behind.
    EXPECT_MANAGED_THROW(cv::New<CharacterPlacedObjects>(424242), System::ArgumentException,
                         "No character 424242 for placed objects.");
    auto* set = cv::New<CharacterPlacedObjects>(kHero);
    EXPECT_TRUE(set->IsValid());
    EXPECT_FALSE(cv::New<CharacterPlacedObjects>()->IsValid());

    EXPECT_TRUE(set->SetLevel(kAtHp, 3, true));
    EXPECT_TRUE(set->SetLevel(kAtAtk, 2, true));
    EXPECT_TRUE(set->SetLevel(kAtNone, 5, true));
    EXPECT_FALSE(set->SetLevel(kAtEmpty, 5, true)) << "a placement without an object is not placed";
    EXPECT_FALSE(set->SetLevel(42, 5, true));
    // The unlisted kind is kept as a placed object although it adds to no total; the two refused
    // placements leave no entry.
    EXPECT_EQ(set->objects->get_Count(), 3);
    // Indexed by kind - 1. Kind 1 is 5 + 2 * 2 = 9 at level 3 and kind 2 is 1 + 1 = 2 at level 2;
    // the unlisted object contributes nothing.
    const int32_t expected[8] = {9, 2, 0, 0, 0, 0, 0, 0};
    for (int32_t kind = 1; kind <= 8; ++kind)
        EXPECT_EQ(set->get_BonusTotals()->Get(kind), expected[kind - 1]) << kind;
    // Kinds outside 1 to 8 read as 0 and do not fail.
    EXPECT_EQ(set->get_BonusTotals()->Get(0), 0);
    EXPECT_EQ(set->get_BonusTotals()->Get(9), 0);

    // The steps run on one set and build on each other, so their order matters: each level and
    // total is the state the previous step left.
    struct Step
    {
        const char* what;
        bool answer;
        int32_t level, hpTotal;
    };
    // Each step on the placed kind-1 object (5 + 2 per level above 1, max 10).
    const Step steps[] = {{"a lower level is no raise", false, 3, 9},
                          {"the same level is no raise", false, 3, 9},
                          {"a raise within the maximum", true, 6, 15},
                          {"above the maximum sets the maximum", true, 10, 23},
                          {"above the maximum again changes nothing", false, 10, 23}};
    // Runs parallel to steps. Asking for 6 gives 5 + 2 * 5 = 15. Asking for 14 stops at 10 with
    // 23, and 12 is then clamped to the same 10, so it is no raise and answers false.
    const int32_t asked[] = {2, 3, 6, 14, 12};
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        EXPECT_EQ(set->SetLevel(kAtHp, asked[i], true), steps[i].answer) << steps[i].what;
        EXPECT_EQ(set->GetLevel(kAtHp), steps[i].level) << steps[i].what;
        EXPECT_EQ(set->get_BonusTotals()->Get(1), steps[i].hpTotal) << steps[i].what;
    }

    // Set takes a placed object's level as it is, and places a new one through SetLevel.
    EXPECT_TRUE(set->Set(kAtHp, 2));
    // The level went down from 10 to 2, which SetLevel would have refused, and the total followed:
    // 5 + 2 = 7.
    EXPECT_EQ(set->get_BonusTotals()->Get(1), 7);
    EXPECT_TRUE(set->Set(kAtFree, 4));
    // Level 4 of the free object is worth 1 + 3 = 4. Having no cost stops LevelUp, but not setting
    // a level directly.
    EXPECT_EQ(set->get_BonusTotals()->Get(3), 4);
    EXPECT_FALSE(set->Set(kAtEmpty, 1));

    // AddLevels: count 3 one below the maximum raises once; a new placement answers its level.
    EXPECT_EQ(set->AddLevels(kAtAtk, 3), 1);
    EXPECT_EQ(set->GetLevel(kAtAtk), 3);
    EXPECT_EQ(set->AddLevels(kAtAtk, 0), 0);
    // Takes the entry out behind the set's back, so the next call has to place the object anew.
    set->objects->Remove(kAtAtk);
    EXPECT_EQ(set->AddLevels(kAtAtk, 2), 2);
    // Totals are summed again from the objects present. Adding the new value 2 to the former total
    // of 3 would give 5.
    EXPECT_EQ(set->get_BonusTotals()->Get(2), 2);
    EXPECT_EQ(set->AddLevels(kAtEmpty, 2), 0);

    // Maximum levels: placed, not placed (through the placement row, else an object id), none.
    EXPECT_EQ(set->GetMaxLevel(kAtHp), 10);
    EXPECT_EQ(set->GetMaxLevel(kAtNone), 10);
    // With the entry gone, the maximum has to come from the placement row and its object, and it
    // must be the same 10.
    set->objects->Remove(kAtNone);
    EXPECT_EQ(set->GetMaxLevel(kAtNone), 10);
    EXPECT_EQ(set->GetMaxLevel(kAtk), 3) << "the object row with the same id";
    EXPECT_EQ(set->GetMaxLevel(kAtEmpty), 0);
    EXPECT_EQ(set->GetLevel(kAtEmpty), 0);
    EXPECT_EQ(set->TryGetObject(kAtEmpty), nullptr);

    // An ownerless model is refused, so the objects of a set belong to a real character.
    EXPECT_FALSE(set->AddFromModel(PlacedObjectModel::Create(0, kAtHp, 1), true));
    set->Clear();
    EXPECT_EQ(set->objects->get_Count(), 0);
    EXPECT_EQ(set->get_BonusTotals()->Get(1), 0);
}

TEST_F(PlacedObjectTest, TheStoredListReadsBackByteIdenticalInANewProcess)
{
    PlacedObjectManager* manager = PlacedObjectManager::get_Instance();
    manager->Load();
    EXPECT_EQ(StoredList(), "[]") << "a first start stores an empty list";
    EXPECT_EQ(Stored(PlacedObjectManager::PlacedObjectsVersionKey), "1");
    // The order of these calls sets the order in the store: kOther is created first, so both its
    // objects precede the hero's although its second one is set last.
    EXPECT_TRUE(manager->SetObjectLevel(kOther, kAtAtk, 2, true, true));
    EXPECT_TRUE(manager->SetObjectLevel(kHero, kAtHp, 4, true, true));
    EXPECT_TRUE(manager->SetObjectLevel(kHero, kAtNone, 12, true, true));
    EXPECT_TRUE(manager->SetObjectLevel(kOther, kAtHp, 1, true, true));
    // Neither character 0 nor an unknown id creates a set, so neither appears in the stored text.
    EXPECT_FALSE(manager->SetObjectLevel(0, kAtHp, 1, true, true));
    EXPECT_FALSE(manager->SetObjectLevel(424242, kAtHp, 1, true, true));
    const std::string stored = StoredList();
    EXPECT_EQ(stored, R"([{"characterId":100007,"placementId":119102,"level":2},)"
                      R"({"characterId":100007,"placementId":119101,"level":1},)"
                      R"({"characterId":100002,"placementId":119101,"level":4},)"
                      R"({"characterId":100002,"placementId":119103,"level":10}])")
        << "sets and objects in dictionary order, the level clamped";
    EXPECT_EQ(VexraEngine::PlayerPrefs::GetString(cv::Str("placed_objects"), cv::EmptyString()).IsNull(), false);

    Restart();
    manager = PlacedObjectManager::get_Instance();
    EXPECT_EQ(manager->TryGetCharacterObjects(kHero), nullptr) << "a new process starts empty";
    manager->Load();
    EXPECT_TRUE(manager->loaded);
    ASSERT_NE(manager->TryGetCharacterObjects(kHero), nullptr);
    // Level 4 gives 5 + 2 * 3 = 11. Totals are not in the stored records, so they are computed
    // again on loading.
    EXPECT_EQ(manager->TryGetCharacterObjects(kHero)->get_BonusTotals()->Get(1), 11);
    EXPECT_EQ(manager->TryGetCharacterObjects(kOther)->get_BonusTotals()->Get(1), 5);
    EXPECT_EQ(manager->TryGetCharacterObjects(kOther)->get_BonusTotals()->Get(2), 2);
    // Saving what was just loaded must give the same text, order and clamped level included;
    // otherwise the store would drift with each start.
    manager->Save();
    EXPECT_EQ(StoredList(), stored);
    EXPECT_TRUE(gLines.empty()) << gLines.front();
}

TEST_F(PlacedObjectTest, ADamagedOrForeignStoreIsLoggedAndReplacedAndUnknownRecordsAreSkipped)
{
    // In each case the store is planted, loaded and saved again. "-" and a null version leave the
    // key alone, which differs from storing an empty text.
    struct Case
    {
        const char* what;
        const char* version;  // null: none stored
        std::string list;     // "-": none stored
        std::string wantStored;
        const char* wantLog;  // null: no log line
    };
    const std::string good = R"({"characterId":100002,"placementId":119101,"level":4})";
    // "nothing stored" has to stay first: Restart keeps the preferences, so in a later place it
    // would find the version and list of the case before it. The other cases write both keys. A
    // level too large for 32 bits rejects the whole list, while an unknown id or a null record
    // costs just that record.
    for (const Case& c : {
             Case{"nothing stored", nullptr, "-", "[]", nullptr},
             Case{"another version", "0", "[" + good + "]", "[]", nullptr},
             Case{"an empty list text", "1", "", "[]", nullptr},
             Case{"not JSON", "1", "[{\"characterId\":", "[]", "The stored placed objects are damaged"},
             Case{"not a list", "1", "{\"characterId\":1}", "[]", "The stored placed objects are damaged"},
             Case{"a level beyond 32 bits", "1", R"([{"characterId":100002,"placementId":119101,"level":3000000000}])", "[]",
                  "The stored placed objects are damaged"},
             Case{"an unknown character", "1", "[" + good + R"(,{"characterId":424242,"placementId":119101,"level":2}])",
                  "[" + good + "]", "character 424242 at placement 119101"},
             Case{"an unknown placement", "1", "[" + good + R"(,{"characterId":100002,"placementId":77,"level":2}])",
                  "[" + good + "]", "character 100002 at placement 77"},
             Case{"a null record", "1", "[null," + good + "]", "[" + good + "]", "A stored placed object is null"},
             Case{"the same object twice, lower the second time", "1", "[" + good + R"(,{"characterId":100002,"placementId":119101,"level":2}])",
                  "[" + good + "]", nullptr},
         })
    {
        Restart();
        if (c.version != nullptr)
            Store(PlacedObjectManager::PlacedObjectsVersionKey, c.version);
        if (c.list != "-")
            Store(PlacedObjectManager::PlacedObjectsStoreKey, c.list);
        // Cleared after Restart, so the lines counted below come from Load and Save.
        gLines.clear();
        PlacedObjectManager* manager = PlacedObjectManager::get_Instance();
        manager->Load();
        EXPECT_TRUE(manager->loaded) << c.what;
        // Load brings the version up to date even when the list was outdated or damaged, so the
        // next start does not discard the data again.
        EXPECT_EQ(Stored(PlacedObjectManager::PlacedObjectsVersionKey), "1") << c.what;
        // Saving writes back what Load accepted, so the comparison shows the sets in memory and
        // not the planted text. For the object given twice, the lower level 2 does not replace 4.
        manager->Save();
        EXPECT_EQ(StoredList(), c.wantStored) << c.what;
        // A case without an expected message must log nothing at all, not merely lack a certain
        // line.
        if (c.wantLog == nullptr)
            EXPECT_TRUE(gLines.empty()) << c.what << ": " << gLines.front();
        else
            EXPECT_EQ(Logged(c.wantLog), 1u) << c.what;
    }
}

TEST_F(PlacedObjectTest, ServerListsReplaceOrExtendTheSetsAndEveryRosterUnitGetsItsCharactersSet)
{
    PlacedObjectManager* manager = PlacedObjectManager::get_Instance();
    manager->Clear();
    EXPECT_NE(manager->GetOrCreateCharacterObjects(kHero), nullptr);
    manager->Clear();
    EXPECT_NE(manager->TryGetCharacterObjects(kHero), nullptr) << "Clear before a load keeps the sets";
    EXPECT_EQ(manager->GetOrCreateCharacterObjects(0), nullptr);
    EXPECT_EQ(manager->GetOrCreateCharacterObjects(424242), nullptr);
    // The second call returns the same set, so callers can share it without losing levels.
    EXPECT_EQ(manager->GetOrCreateCharacterObjects(kHero), manager->GetOrCreateCharacterObjects(kHero));

    // The units join the roster before any server list arrives, so the lists must reach units that
    // already exist.
    Game::CharacterUnitModel* hero = AddUnit(1700000000000001000, kHero);
    Game::CharacterUnitModel* nobody = AddUnit(1700000000000002000, 0);
    manager->Load();
    // Remembers the text after Load, to show further down that a server list leaves it alone.
    const std::string emptyStore = StoredList();

    // An empty or null list answers false and is not taken as an order to remove everything.
    EXPECT_FALSE(manager->LoadFromServer(List({})));
    EXPECT_FALSE(manager->LoadFromServer(nullptr));
    gLines.clear();
    // The third record names a placement without an object. It is logged and left out, and the
    // call still succeeds with the other two.
    EXPECT_TRUE(manager->LoadFromServer(List({{kHero, kAtHp, 3}, {kOther, kAtAtk, 1}, {kHero, kAtEmpty, 1}})));
    EXPECT_EQ(Logged("The server's placed object of character 100002 at placement 119105"), 1u);
    EXPECT_EQ(StoredList(), emptyStore) << "a server list is not written to the store";
    ASSERT_NE(hero->get_CharacterRecord(), nullptr);
    // The unit holds the manager's own set, not a copy, so later level changes reach the unit
    // through it.
    EXPECT_EQ(hero->get_CharacterRecord(), manager->TryGetCharacterObjects(kHero));
    EXPECT_EQ(hero->get_CharacterRecord()->get_BonusTotals()->Get(1), 9);
    // A unit of no character keeps a default record of its own, none of the manager's.
    ASSERT_NE(nobody->get_CharacterRecord(), nullptr);
    EXPECT_EQ(nobody->get_CharacterRecord()->get_BonusTotals()->Get(1), 0);
    EXPECT_EQ(manager->TryGetCharacterObjects(0), nullptr);

    // Replacing: the former sets go; a new one for the hero is handed to the unit.
    CharacterPlacedObjects* before = manager->TryGetCharacterObjects(kHero);
    EXPECT_TRUE(manager->LoadFromServer(List({{kOther, kAtHp, 2}})));
    EXPECT_EQ(manager->TryGetCharacterObjects(kOther)->objects->get_Count(), 1);
    // The new list does not mention the hero, yet the unit gets a new, empty set; keeping the old
    // pointer would leave it with bonuses the server no longer grants.
    EXPECT_NE(hero->get_CharacterRecord(), before);
    EXPECT_EQ(hero->get_CharacterRecord()->objects->get_Count(), 0);

    EXPECT_FALSE(manager->MergeFromServer(List({})));
    // kOther's object was at level 2 from the previous list and is raised to 5, while the hero's
    // set gains its first object.
    EXPECT_TRUE(manager->MergeFromServer(List({{kHero, kAtAtk, 3}, {kOther, kAtHp, 5}})));
    EXPECT_EQ(manager->TryGetCharacterObjects(kOther)->GetLevel(kAtHp), 5);
    EXPECT_EQ(hero->get_CharacterRecord()->get_BonusTotals()->Get(2), 3);
    // kOther comes first because the replacing list created its set before the hero's empty one
    // was made for the unit.
    EXPECT_EQ(StoredList(), R"([{"characterId":100007,"placementId":119101,"level":5},)"
                            R"({"characterId":100002,"placementId":119102,"level":3}])")
        << "a merge keeps the sets and saves";
}

TEST_F(PlacedObjectTest, AnObjectUpdateIsStoredAlwaysAndSentOnlyWhenTheSessionIsReady)
{
    // Called before the first change, so a request that is sent stays in the pending table and can
    // be counted.
    ConnectNowhere();
    PlacedObjectManager* manager = PlacedObjectManager::get_Instance();
    manager->Load();
    // The last argument asks for sending. Without a player id the change is still stored, so
    // progress made before login is kept.
    EXPECT_TRUE(manager->SetObjectLevel(kHero, kAtHp, 2, true, true));
    EXPECT_TRUE(Pending(1306).empty()) << "not logged in: nothing is sent";
    EXPECT_EQ(StoredList(), R"([{"characterId":100002,"placementId":119101,"level":2}])");

    // Setting the player id is what makes the session ready; the same kind of call now also
    // produces a request.
    Game::ServerSession::get_Instance()->SetPlayerId(77);
    EXPECT_TRUE(manager->SetObjectLevel(kHero, kAtHp, 3, true, true));
    EXPECT_FALSE(manager->SetObjectLevel(kHero, kAtHp, 3, true, true)) << "no raise: nothing sent";
    EXPECT_TRUE(manager->SetObjectLevel(kHero, kAtAtk, 1, true, false)) << "not asked to send";
    const auto sent = Pending(1306);
    ASSERT_EQ(sent.size(), 1u);
    // The request carries the one changed object, not the whole list that goes into the store.
    EXPECT_EQ(sent[0], (std::vector<std::string>{"0", R"({"characterId":100002,"placementId":119101,"level":3})", "", ""}));
    // kAtAtk is missing from the text: the call with a false last argument changed the set in
    // memory and left the store as it was.
    EXPECT_EQ(StoredList(), R"([{"characterId":100002,"placementId":119101,"level":3}])")
        << "the unsent change waits for the next save";

    // The setting list's value under the object's material key.
    Game::ServerDataList::get_Instance()->SetValue(cv::Str("mat_119001"), 12);
    EXPECT_EQ(PlacedObjectManager::GetServerValueForPlacement(data->get_ObjectPlacementTable()->Get(kAtHp)), 12);
    EXPECT_EQ(PlacedObjectManager::GetServerValueForPlacement(data->get_ObjectPlacementTable()->Get(kAtAtk)), 0);
    EXPECT_EQ(PlacedObjectManager::GetServerValueForPlacement(data->get_ObjectPlacementTable()->Get(kAtEmpty)), 0);
    EXPECT_EQ(PlacedObjectManager::GetServerValueForPlacement(nullptr), 0);
}

// --- character presets ------------------------------------------------------------------------------

cv::List<OwnedPresetRecord*>* Owned(std::initializer_list<std::array<int64_t, 4>> records)
{
    // Each record is given as serial, preset id, a further number and the in-use flag. The array
    // is 64 bits wide for the serials; the other three are narrowed.
    auto* list = cv::New<cv::List<OwnedPresetRecord*>>();
    for (const auto& r : records)
        list->Add(cv::New<OwnedPresetRecord>(r[0], static_cast<int32_t>(r[1]), static_cast<int32_t>(r[2]),
                                             static_cast<int32_t>(r[3])));
    return list;
}

std::vector<int32_t> InUseIds(CharacterPresetStore* store)
{
    // Keeps the order of the store's list, so the tests also check where a newly used preset is
    // added.
    std::vector<int32_t> ids;
    for (Game::CharacterPresetRecord* row : *store->inUsePresets)
        ids.push_back(row->id);
    return ids;
}

TEST_F(PlacedObjectTest, OwnedPresetsGiveBonusesAndTheirInUseListIsRebuiltOnEachDelivery)
{
    CharacterPresetStore* store = CharacterPresetStore::get_Instance();
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    // Taken before anything is owned, so the later check measures the presets' share of the
    // maximum alone.
    const int32_t baseMax = profile->GetStaminaMax();
    EXPECT_EQ(store->SumCategoryZeroBonus(), 0.0f);
    EXPECT_FALSE(store->IsOwnedByKey(cv::Str("chara_100002"))) << "nothing owned yet";

    // The plain preset is in use and gives nothing; the bonus one is merely owned and gives 3;
    // the other character's has no bonus target and counts in category 1.
    const auto delivered = [] {
        // The first serial needs nearly all of 64 bits, and preset 555 has no row, so it must be
        // logged and skipped.
        return Owned({{9000000000000000001, 149001, 0, 0}, {17, 149002, 0, 1}, {18, 149003, 0, 1}, {19, 555, 0, 1}});
    };
    // The same delivery twice: if the lists were extended and not rebuilt, the second round would
    // show four ids in use and a bonus of 6.
    for (int round = 0; round < 2; ++round)
    {
        gLines.clear();
        store->SetOwnedPresets(delivered());
        EXPECT_EQ(InUseIds(store), (std::vector<int32_t>{149002, 149003})) << "round " << round;
        // 149001 counts with its 3 although it is not in use; 149002 has the same bonus kind but
        // the scope "plain", so its 5 is left out.
        EXPECT_EQ(store->SumCategoryZeroBonus(), 3.0f) << "round " << round;
        cv::List<Game::PresetBonus*>* other = nullptr;
        ASSERT_TRUE(store->bonusByCategory->TryGetValue(1, other));
        ASSERT_EQ(other->get_Count(), 1);
        EXPECT_EQ(other->get_Item(0)->presetId, 149003);
        EXPECT_EQ(other->get_Item(0)->amount, 4.0f);
        // The profile reads the category 0 sum, so owning the preset raises the stamina maximum by
        // 3.
        EXPECT_EQ(profile->GetStaminaMax(), baseMax + 3);
        EXPECT_EQ(Logged("Owned preset 555 names no preset row"), 1u) << "round " << round;
    }
    // A null kind and an unknown one both fall into category 1; of the three tried,
    // "skin_max_points" alone gives 0.
    EXPECT_EQ(CharacterPresetStore::CategoryOf(cv::Str()), 1);
    EXPECT_EQ(CharacterPresetStore::CategoryOf(cv::Str("skin_max_points")), 0);
    EXPECT_EQ(CharacterPresetStore::CategoryOf(cv::Str("other")), 1);

    // A grant adds an owned record (marked local, not in use) and its bonus.
    store->SetOwnedPresets(Owned({}));
    EXPECT_TRUE(InUseIds(store).empty());
    // The id may arrive as a boxed integer or as a text, and both forms lead to the same preset.
    store->AddOwnedPreset(cv::BoxValue<int32_t>(149001), 31);
    store->AddOwnedPreset(cv::Str("149001").Get(), 32);
    store->AddOwnedPreset(cv::BoxValue<int32_t>(555), 33);
    EXPECT_EQ(Logged("The granted preset 555 names no preset row"), 1u);
    ASSERT_EQ(store->ownedPresets->get_Count(), 2);
    EXPECT_EQ(store->ownedPresets->get_Item(0)->serial, 31);
    EXPECT_EQ(store->ownedPresets->get_Item(0)->marker, 1);
    EXPECT_EQ(store->ownedPresets->get_Item(0)->inUse, 0);
    // Granting the same preset twice keeps two records, and both count: 3 + 3 = 6.
    EXPECT_EQ(store->SumCategoryZeroBonus(), 6.0f);
    store->ClearBonuses();
    EXPECT_EQ(store->SumCategoryZeroBonus(), 0.0f);

    // Clearing the bonuses does not touch the owned records, so code_a is still owned. code_b has
    // a row but no owned record, which is the difference between the two kinds of lookup.
    EXPECT_TRUE(store->IsOwnedByCode(cv::Str("code_a")));
    EXPECT_FALSE(store->IsOwnedByCode(cv::Str("code_b")));
    EXPECT_FALSE(store->IsOwnedByCode(cv::Str("no_code")));
    EXPECT_TRUE(CharacterPresetStore::PresetCodeExists(cv::Str("code_b")));
    EXPECT_FALSE(CharacterPresetStore::PresetCodeExists(cv::Str("no_code")));
}

TEST_F(PlacedObjectTest, AnInUsePresetOverridesItsCharactersTextsValuesAndModels)
{
    CharacterPresetStore* store = CharacterPresetStore::get_Instance();
    // One preset in use and one merely owned, for different characters, so ownership alone can be
    // seen to override nothing.
    store->SetOwnedPresets(Owned({{40, 149001, 0, 1}, {41, 149003, 0, 0}}));
    const cv::Str hero("chara_100002"), other("chara_100007");
    // The expected values come from the preset row: the name is its assetKey, the name key is the
    // id with "_name", and the two numbers are category and variant.
    struct Case
    {
        const char* what;
        cv::Str key;
        bool inUse;
        const char* name;
        const char* nameKey;
        int32_t valueA, valueB;
    };
    for (const Case& c : {Case{"in use", hero, true, "look_a", "149001_name", 11, 12},
                          Case{"owned, not in use", other, false, "", "", 0, 0},
                          Case{"no preset", cv::Str("chara_100000"), false, "", "", 0, 0}})
    {
        EXPECT_EQ(store->HasInUsePresetFor(c.key), c.inUse) << c.what;
        EXPECT_EQ(Utf8Of(store->GetInUseDisplayName(c.key)), c.name) << c.what;
        EXPECT_EQ(Utf8Of(store->GetInUseNameKey(c.key)), c.nameKey) << c.what;
        EXPECT_EQ(store->GetInUseValueA(c.key), c.valueA) << c.what;
        EXPECT_EQ(store->GetInUseValueB(c.key), c.valueB) << c.what;
    }
    EXPECT_TRUE(store->IsCharacterPresetInUse(kHero));
    EXPECT_FALSE(store->IsCharacterPresetInUse(kOther));
    EXPECT_FALSE(store->IsCharacterPresetInUse(424242));
    EXPECT_TRUE(store->IsPresetInUse(149001));
    EXPECT_FALSE(store->IsPresetInUse(149003));

    Game::CharacterUnitModel* heroUnit = AddUnit(1, kHero);
    Game::CharacterUnitModel* fixed = AddUnit(2, kHero, "hero_fixed_model");
    Game::CharacterUnitModel* plain = AddUnit(3, kOther);
    // The base model name is extended by the preset's skillValue, 7 for 149001.
    EXPECT_EQ(Utf8Of(store->GetModelName(heroUnit, 0)), "hero_model_7");
    EXPECT_EQ(Utf8Of(store->GetModelName(fixed, 0)), "hero_fixed_model") << "the marker keeps the base name";
    EXPECT_EQ(Utf8Of(store->GetModelName(plain, 0)), "hero_model");
    EXPECT_EQ(Utf8Of(store->GetModelName(heroUnit, 1)), "") << "a slot without a model";
    EXPECT_EQ(Utf8Of(store->GetModelName(heroUnit, 4)), "");
    EXPECT_EQ(Utf8Of(store->GetModelName(nullptr, 0)), "");
    // Just the owned record changes here, without a new delivery. The names must follow that
    // record at once, even though the in-use list was not rebuilt.
    store->FindOwned(149001)->inUse = 0;
    EXPECT_EQ(Utf8Of(store->GetModelName(heroUnit, 0)), "hero_model") << "its owned record is not in use";
    EXPECT_EQ(Utf8Of(store->GetInUseDisplayName(hero)), "");
    // Set back to in use, since the model search below expects the preset to apply.
    store->FindOwned(149001)->inUse = 1;

    // The preset's model object when there is one, else the base model's; renamed to the name found.
    GameObject* models = MakeGameObject("Models");
    GameObject* baseModel = MakeGameObject("hero_model", &TransformOf(models));
    // There is no "hero_model_7" yet, so the search falls back to the base model, which keeps its
    // own name.
    VexraEngine::GameObject* found = store->FindPresetModelObject(heroUnit, 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Native(found), baseModel);
    EXPECT_EQ(std::string(baseModel->GetName()), "hero_model");
    // Now both objects hang under the same parent, and the preset's model must win over the base
    // one found before.
    GameObject* presetModel = MakeGameObject("hero_model_7", &TransformOf(models));
    found = store->FindPresetModelObject(heroUnit, 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Native(found), presetModel);
    EXPECT_EQ(store->FindPresetModelObject(plain, 1), nullptr);
}

TEST_F(PlacedObjectTest, UsingAndStoppingPresetsChangeTheListsAndSendTheChoice)
{
    ConnectNowhere();
    // Set before any preset is used, because this test expects the choices to be sent.
    Game::ServerRequestManager::GetInstance()->playerStateReady = true;
    CharacterPresetStore* store = CharacterPresetStore::get_Instance();
    const cv::Str hero("chara_100002");
    EXPECT_FALSE(store->UsePreset(5, hero, 149001)) << "nothing owned";
    store->SetOwnedPresets(Owned({{9000000000000000001, 149001, 0, 0}, {60, 149003, 0, 1}}));
    // Odd and above 2^53, so the key would lose its last digit if it went through a double on its
    // way into the request. The owned serial 9000000000000000001 tests the same.
    const int64_t unit = 17000000000000001;

    EXPECT_FALSE(store->UsePreset(unit, hero, 149002)) << "not owned";
    EXPECT_FALSE(store->UsePreset(unit, hero, 149003)) << "another character's";
    // The refused calls must leave no request behind, so ownership and character are checked
    // before anything is sent.
    EXPECT_TRUE(Pending(1304).empty());
    EXPECT_TRUE(store->UsePreset(unit, hero, 149001));
    EXPECT_EQ(store->FindOwned(149001)->inUse, 1);
    // Using a preset again succeeds but changes nothing: no second entry in the in-use list and no
    // second request.
    EXPECT_TRUE(store->UsePreset(unit, hero, 149001)) << "already in use";
    EXPECT_EQ(InUseIds(store), (std::vector<int32_t>{149003, 149001}));
    auto sent = Pending(1304);
    ASSERT_EQ(sent.size(), 1u) << "the second use sends nothing";
    // The request names the unit and the serial of the owned record, not the preset id; the last
    // value is 1 for use and 0 for stop.
    EXPECT_EQ(sent[0], (std::vector<std::string>{"13", "17000000000000001", "9000000000000000001", "1"}));

    // Stopping clears every owned preset of the character; the compiled-in one it does not own is
    // passed over.
    EXPECT_TRUE(store->StopUsingPresets(unit, hero));
    // The other character's preset stays in use, because stopping is limited to the given
    // character.
    EXPECT_EQ(InUseIds(store), (std::vector<int32_t>{149003}));
    EXPECT_EQ(store->FindOwned(149001)->inUse, 0);
    sent = Pending(1304);
    ASSERT_EQ(sent.size(), 2u);
    // Sorted so the check does not depend on the order of the pending table. The two rows differ
    // just in the last value, so the stop request with "0" comes first.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent[0], (std::vector<std::string>{"13", "17000000000000001", "9000000000000000001", "0"}));
    EXPECT_FALSE(store->StopUsingPresets(unit, cv::Str("chara_100000"))) << "a character without owned presets";
    // The refused stop sent nothing, so the count is still the one use and the one stop.
    EXPECT_EQ(Pending(1304).size(), 2u);
}
}  // namespace PlacedObjectTests
