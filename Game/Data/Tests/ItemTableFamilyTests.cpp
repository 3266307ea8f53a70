// The item and pool tables as one family: what holds once each is built, the row-adding
// operation's refusals, their JSON forms and merges, and the row counts and JSON round trip of
// every table of items, materials and pools.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/Json/JsonUtil.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/Data/Tests/MasterDataFixture.h"

namespace
{
using namespace Game;
using GameTests::Utf8;

class ItemTableFamilyTest : public GameTests::MasterDataTest
{
protected:
    IMasterTableJson* Json(const char* name) { return cv::As<IMasterTableJson>(data->GetTableByName(cv::Str(name))); }
};

template <class TTable>
MasterTableCore* BuildTable()
{
    return MasterTableCore::Build<TTable>();
}

// A member of the family: its table name, row count, id base (the first id is base + 1), a
// built copy, the JSON members after id and no of a record made without arguments, and one
// compiled-in row's JSON.
struct FamilyMember
{
    const char* name;
    int32_t count, base;
    MasterTableCore* (*build)();
    const char* blank;
    int32_t sampleId;
    const char* sample;
};
const FamilyMember kMembers[] = {
    {"EquipmentDropPoolRecord", 3761, 230000, &BuildTable<EquipmentDropPoolTable>,
     R"("poolKey":"","weight":0,"equipmentId":0)", 230001,
     R"({"id":230001,"no":1,"poolKey":"drop_pool_01","weight":300,"equipmentId":210001})"},
    {"SkillPoolRecord", 1728, 206000, &BuildTable<SkillPoolTable>,
     R"("poolKey":"","skillId":0,"skillLevel":0,"weight":0)", 206002,
     R"({"id":206002,"no":2,"poolKey":"skill_pool_01","skillId":310501,"skillLevel":1,"weight":350})"},
    {"ItemPoolRecord", 1048, 215000, &BuildTable<ItemPoolTable>, R"("poolKey":"","weight":0,"itemId":0)", 215021,
     R"({"id":215021,"no":21,"poolKey":"item_pool_02","weight":2500,"itemId":203001})"},
    {"ItemParameterRecord", 26, 245000, &BuildTable<ItemParameterTable>, R"("nameKey":"","value":0)", 245001,
     R"({"id":245001,"no":1,"nameKey":"item_drop_rate_01","value":100})"},
    {"EquipmentLevelCostRecord", 22, 250000, &BuildTable<EquipmentLevelCostTable>,
     R"("key":"","equipmentLevel":0,"materialCountRarity1":0,"materialCountRarity2":0,"materialCountRarity3":0,)"
     R"("materialCountRarity4":0,"materialCountRarity5":0,"currencyCost":0)",
     250022,
     R"({"id":250022,"no":22,"key":"equip_level_cost_200","equipmentLevel":200,"materialCountRarity1":9,)"
     R"("materialCountRarity2":9,"materialCountRarity3":9,"materialCountRarity4":9,"materialCountRarity5":10,)"
     R"("currencyCost":20000})"},
};

std::string RecordJson(int32_t id, int32_t no, const char* members)
{
    return "{\"id\":" + std::to_string(id) + ",\"no\":" + std::to_string(no) + "," + members + "}";
}

TEST_F(ItemTableFamilyTest, EachTableHoldsItsRowsOnceBuilt)
{
    for (const FamilyMember& m : kMembers)
    {
        MasterTableCore* table = data->GetTableByName(cv::Str(m.name));
        ASSERT_NE(table, nullptr) << m.name;
        ASSERT_EQ(table->Count(), m.count) << m.name;
        // Position i holds number i + 1 under id base + i + 1, with the key entry (id, 0, number).
        for (int32_t i = 0; i < m.count; ++i)
        {
            auto* record = cv::As<IMasterRecord>(table->GetRecordAt(i));
            ASSERT_NE(record, nullptr) << m.name << " " << i;
            MasterKeyEntry* key = (*table->keys)[i];
            ASSERT_EQ(record->GetId(), m.base + i + 1) << m.name;
            ASSERT_EQ(record->GetSubKey(), 0) << m.name;
            ASSERT_EQ(record->GetNumber(), i + 1) << m.name;
            ASSERT_TRUE(key->id == m.base + i + 1 && key->subKey == 0 && key->number == i + 1) << m.name << " " << i;
        }
        EXPECT_EQ(table->GetRecordAt(m.count), nullptr) << m.name;
        EXPECT_EQ(table->GetRecordAt(-1), nullptr) << m.name;
        EXPECT_EQ(table->GetRecord(m.base), nullptr) << m.name;
        EXPECT_EQ(table->GetRecord(m.base + 1), table->GetRecordAt(0)) << m.name;
        EXPECT_EQ(table->GetRecordByNumber(0), nullptr) << m.name;
        EXPECT_EQ(table->GetRecordByNumber(m.count), table->GetRecordAt(m.count - 1)) << m.name;

        // A table built on its own is whole when it is handed out, and reports its name once.
        static std::vector<std::string> reported;
        reported.clear();
        SetTableConstructedHook([](cv::Str name) { reported.push_back(Utf8(name)); });
        MasterTableCore* built = m.build();
        SetTableConstructedHook(&RecordConstructedTable);
        EXPECT_EQ(reported, std::vector<std::string>{m.name});
        EXPECT_EQ(built->Count(), m.count) << m.name;
    }
    EquipmentDropPoolTable* drops = data->get_EquipmentDropPoolTable();
    EXPECT_EQ(drops->GetAt(0)->id, 230001);
    EXPECT_EQ(drops->GetAt(3760)->id, 233761);
    EXPECT_EQ(drops->GetAt(3761), nullptr);
    EXPECT_EQ(drops->GetAt(-1), nullptr);
    EXPECT_EQ(data->get_ItemParameterTable()->GetByNumber(26)->id, 245026);
}

TEST_F(ItemTableFamilyTest, AddRowRefusesHeldIdsAndIdZeroButNotHeldNumbers)
{
    EquipmentDropPoolTable* drops = data->get_EquipmentDropPoolTable();
    EquipmentDropPoolRecord* first = drops->GetAt(0);
    EXPECT_FALSE(drops->AddRow(230001, 1, cv::Str("other"), 5, 1));
    EXPECT_FALSE(drops->AddRow(0, 3762, cv::Str("other"), 5, 1));
    EXPECT_EQ(drops->Count(), 3761);
    EXPECT_EQ(drops->Get(230001), first);
    EXPECT_EQ(first->weight, 300);
    EXPECT_TRUE(drops->AddRow(240000, 1, cv::Str("other"), 5, 1));
    EXPECT_EQ(drops->Count(), 3762);
    EXPECT_EQ(drops->GetAt(3761)->id, 240000);
    EXPECT_EQ(drops->GetByNumber(1), first);

    EquipmentLevelCostTable* costs = data->get_EquipmentLevelCostTable();
    EXPECT_FALSE(costs->AddRow(250022, 22, cv::Str("k"), 300, 1, 1, 1, 1, 1, 1));
    EXPECT_EQ(costs->Get(250022)->equipmentLevel, 200);
    EXPECT_TRUE(costs->AddRow(250023, 22, cv::Str("k"), 300, 1, 2, 3, 4, 5, 6));
    EXPECT_EQ(costs->GetByNumber(22)->id, 250022);
    EXPECT_EQ(costs->FindLevel(300)->currencyCost, 6);
}

// The JSON edges on each table: its own text forms, and merges that store, replace, skip or fail.
TEST_F(ItemTableFamilyTest, JsonFormsAndMerges)
{
    for (const FamilyMember& m : kMembers)
    {
        MasterTableCore* table = data->GetTableByName(cv::Str(m.name));
        IMasterTableJson* json = Json(m.name);
        ASSERT_NE(json, nullptr) << m.name;
        const int32_t fresh = m.base + m.count + 1, firstId = m.base + 1;
        for (int32_t id : {0, m.base, fresh})
            EXPECT_EQ(Utf8(json->GetRecordJson(id)), "") << m.name << " " << id;
        EXPECT_EQ(Utf8(json->GetRecordJson(m.sampleId)), m.sample);
        const std::string all = Utf8(json->GetAllJson());
        EXPECT_EQ(all.rfind("[" + Utf8(json->GetRecordJson(firstId)) + ",", 0), 0u) << m.name;
        size_t objects = 0;
        for (size_t at = all.find("{\"id\":"); at != std::string::npos; at = all.find("{\"id\":", at + 1))
            ++objects;
        EXPECT_EQ(objects, size_t(m.count)) << m.name;

        // Only the id and number: the other members as a record made without arguments holds them;
        // a member the record lacks is dropped.
        const std::string bare = "{\"id\":" + std::to_string(fresh) + ",\"no\":2,\"unknown\":5}";
        EXPECT_TRUE(json->MergeRecordJson(cv::Str(bare.c_str()))) << m.name;
        EXPECT_EQ(table->Count(), m.count + 1);
        EXPECT_EQ(Utf8(json->GetRecordJson(fresh)), RecordJson(fresh, 2, m.blank)) << m.name;
        EXPECT_EQ(table->GetRecordAt(m.count), table->GetRecord(fresh));

        // A held id with another number: a new object in the same place, found by the new number.
        System::Object* old = table->GetRecordAt(0);
        const std::string moved = RecordJson(firstId, 777, m.blank);
        EXPECT_TRUE(json->MergeRecordJson(cv::Str(moved.c_str()))) << m.name;
        EXPECT_EQ(table->Count(), m.count + 1);
        EXPECT_NE(table->GetRecordAt(0), old);
        EXPECT_EQ(cv::As<IMasterRecord>(old)->GetNumber(), 1) << "the old object is left as it was";
        EXPECT_EQ(table->GetRecordByNumber(777), table->GetRecordAt(0));
        EXPECT_EQ(table->GetRecordByNumber(1), nullptr) << m.name;
        EXPECT_EQ(Utf8(json->GetAllJson()).rfind("[" + moved + ",", 0), 0u) << m.name;

        // Texts that hold no record, or a record without an id, store nothing; bad text raises.
        const std::string before = Utf8(json->GetAllJson());
        for (const char* none : {"null", "", "  \n", R"({"no":3})", R"({"id":0,"no":3})"})
            EXPECT_FALSE(json->MergeRecordJson(cv::Str(none))) << m.name << " " << none;
        EXPECT_EQ(json->MergeAllJson(cv::Str("[]")), 0);
        EXPECT_EQ(json->MergeAllJson(cv::Str("null")), 0);
        EXPECT_THROW(json->MergeRecordJson(cv::Str(R"({"id":)")), JsonException*) << m.name;
        EXPECT_THROW(json->MergeRecordJson(cv::Str("[]")), JsonException*) << m.name;
        const std::string partly = "[{\"id\":" + std::to_string(fresh + 1) + ",\"no\":1},{\"id\":";
        EXPECT_THROW(json->MergeAllJson(cv::Str(partly.c_str())), JsonException*) << m.name;
        EXPECT_EQ(Utf8(json->GetAllJson()), before) << m.name;

        // A list of a new id, a held id, id 0 and null stores two; a new id named twice is one
        // row holding the later element.
        const std::string third = Utf8(json->GetRecordJson(m.base + 3));
        const std::string list = "[" + RecordJson(fresh + 2, 9, m.blank) + "," + std::string(m.sample) +
                                 ",{\"id\":0},null," + RecordJson(fresh + 3, 10, m.blank) + "," +
                                 RecordJson(fresh + 3, 11, m.blank) + "]";
        EXPECT_EQ(json->MergeAllJson(cv::Str(list.c_str())), 4) << m.name;
        EXPECT_EQ(table->Count(), m.count + 3) << m.name;
        EXPECT_EQ(Utf8(json->GetRecordJson(m.sampleId)), m.sample);
        EXPECT_EQ(cv::As<IMasterRecord>(table->GetRecordAt(m.count + 2))->GetNumber(), 11) << m.name;
        EXPECT_EQ(Utf8(json->GetRecordJson(m.base + 3)), third) << "rows the list does not name stay";
    }
}

// The row counts of the tables of items, materials and pools, and their JSON round trip: the
// whole-table text, merged back into the emptied table, gives the same text byte for byte.
TEST_F(ItemTableFamilyTest, CountsAndRoundTripOfTheItemTables)
{
    const std::pair<const char*, int32_t> tables[] = {
        {"EquipmentDropPoolRecord", 3761}, {"SkillPoolRecord", 1728},        {"ItemPoolRecord", 1048},
        {"ItemParameterRecord", 26},       {"EquipmentLevelCostRecord", 22}, {"GrowthProfileRecord", 154},
        {"ItemRecord", 87},                {"MaterialRecord", 118},          {"MaterialPoolRecord", 506},
        {"MaterialExchangeRecord", 10},    {"RarityRateRecord", 9}};
    for (auto [name, count] : tables)
    {
        MasterTableCore* table = data->GetTableByName(cv::Str(name));
        ASSERT_NE(table, nullptr) << name;
        EXPECT_EQ(table->Count(), count) << name;
        const std::string before = Utf8(Json(name)->GetAllJson());
        table->Clear();
        EXPECT_EQ(Utf8(Json(name)->GetAllJson()), "[]");
        EXPECT_EQ(Json(name)->MergeAllJson(cv::Str(before.c_str())), count) << name;
        EXPECT_EQ(Utf8(Json(name)->GetAllJson()), before) << name;
    }
}
}  // namespace
