// The master-data registry: construction order, properties and names, every table's rows and
// fields as its row source gives them, the stage merge, range names, clearing, export, and the JSON
// round trip and hardening of every table with JSON entry points.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/Data/UiNameCode.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
using Game::MasterDataRegistry;
using GameTests::Utf8;

// Resets the singletons before each test, so a test may clear, merge into or patch the registry's
// tables without the next test seeing the changes. Pointers to tables or records must not be
// carried from one test to another.
class MasterDataRegistryTest : public ::testing::Test
{
protected:
    // The runtime has to be up before the hook and the reset, and the hook is in place before a
    // test body asks for its first table.
    void SetUp() override
    {
        GameTests::EnsureRuntime();
        Game::SetTableConstructedHook(&Game::RecordConstructedTable);
        Game::ResetSingletonsForTests();
    }
    // Creates the registry on the first call within a test and returns the same one afterwards.
    // That first call has a side effect the order tests depend on: it builds the event table and
    // its step table at once.
    MasterDataRegistry* Registry() { return MasterDataRegistry::get_Instance(); }
};

// The record class names of the tables, in property order.
std::vector<std::string> PropertyNames()
{
    // GAME_MASTER_TABLES expands the helper macro once per table, so position i in the vector is
    // property index i. The index argument goes unused because the order of expansion already
    // carries it; TablesByPropertyAndByName checks that the two agree.
    return {
#define GAME_TEST_NAME(index, Table) Utf8(Game::Table::RecordClass()->name),
        GAME_MASTER_TABLES(GAME_TEST_NAME)
#undef GAME_TEST_NAME
    };
}

// Compares the recorded construction names with an expected list assembled from property indices.
// Build order differs from property order in three places: 66 comes before 65, 16 comes after 74,
// and 59 and 76 follow 32.
TEST_F(MasterDataRegistryTest, BuildsEveryTableOnceInTheFixedOrder)
{
    // Read through the static accessor, before the registry exists, so that the tables built by
    // the registry's own creation fall after the baseline count taken next.
    cv::List<cv::Str>* names = MasterDataRegistry::ConstructedTableNames();
    // Every position below is relative to this count, so names recorded earlier in the same
    // process do not disturb the test.
    const int32_t before = names->get_Count();
    MasterDataRegistry* registry = Registry();
    EXPECT_EQ(Registry(), registry) << "later accesses return the same registry";
    ASSERT_EQ(names->get_Count() - before, 2) << "the event table and the shop's step table, at once";
    EXPECT_EQ(Utf8((*names)[before]), "EventRecord");
    EXPECT_EQ(Utf8((*names)[before + 1]), "EventStepRecord");
    registry->BuildAll();
    ASSERT_EQ(names->get_Count() - before, MasterDataRegistry::kTableCount + 2) << "then every numbered table";

    const std::vector<std::string> properties = PropertyNames();
    std::vector<std::string> expected;
    // The pieces add up to all 96 tables: 16 for 0 to 15, then 1, 47, 1, 1, 8, 1 and 21. A table
    // added to the list has to be placed here as well, or the comparison below goes out of step.
    for (int32_t i = 0; i <= 15; ++i)
        expected.push_back(properties[i]);
    expected.push_back(properties[17]);
    for (int32_t i = 18; i <= 64; ++i)
        expected.push_back(properties[i]);
    expected.push_back(properties[66]);
    expected.push_back(properties[65]);
    for (int32_t i = 67; i <= 74; ++i)
        expected.push_back(properties[i]);
    expected.push_back(properties[16]);
    for (int32_t i = 75; i <= 95; ++i)
        expected.push_back(properties[i]);
    // The stage table's build takes the two extra stage tables with it.
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [&](const std::string& name) { return name == properties[59] || name == properties[76]; }),
                   expected.end());
    // The two names were erased from their regular places first, so this insertion does not
    // duplicate them. Index 32 sits at step 31 because 16 is built later, which puts 59 at step
    // 32, 76 at step 33 and table 33 at step 34.
    expected.insert(std::find(expected.begin(), expected.end(), properties[32]) + 1, {properties[59], properties[76]});
    // The offset of 2 skips the event table and its step table, which were recorded when the
    // registry was created.
    for (int32_t i = 0; i < MasterDataRegistry::kTableCount; ++i)
        EXPECT_EQ(Utf8((*names)[before + 2 + i]), expected[i]) << "construction step " << i;
    registry->BuildAll();
    EXPECT_EQ(names->get_Count() - before, MasterDataRegistry::kTableCount + 2) << "no table is built twice";
}

// Takes a new baseline before each kind of access and lists the names recorded since, which shows
// exactly what that access built. Each part has to ask for a table no earlier part has touched, or
// its list would come out empty.
TEST_F(MasterDataRegistryTest, ATableIsBuiltWhenFirstAskedForAndOnlyThen)
{
    cv::List<cv::Str>* names = MasterDataRegistry::ConstructedTableNames();
    // Created before the first baseline so that the two tables built along with the registry are
    // not counted against the first access.
    MasterDataRegistry* registry = Registry();
    const std::vector<std::string> properties = PropertyNames();
    // Returns the names recorded from the given position to the end, so passing an earlier count
    // yields what was built since then, in build order.
    const auto built = [&](int32_t from) {
        std::vector<std::string> list;
        for (int32_t i = from; i < names->get_Count(); ++i)
            list.push_back(Utf8((*names)[i]));
        return list;
    };
    // Each way of asking builds the one table asked for, with its rows, once.
    int32_t before = names->get_Count();
    Game::CharacterParameterTable* parameters = registry->get_CharacterParameterTable();
    ASSERT_NE(parameters, nullptr);
    EXPECT_GT(parameters->Count(), 0) << "its compiled-in rows are in";
    EXPECT_EQ(built(before), std::vector<std::string>{properties[2]});
    // The accessor, the index and the name all have to lead to the same object; a second object
    // here would mean that rows changed through one route are not seen through another.
    EXPECT_EQ(registry->GetTableAt(2), parameters);
    EXPECT_EQ(registry->GetTableByName(cv::Str(properties[2].c_str())), parameters);
    EXPECT_EQ(names->get_Count(), before + 1) << "asked again, it is not built again";

    before = names->get_Count();
    // Asks by name for a table that has not been built yet, so the lookup has to know the names of
    // unbuilt tables and then build just the one that matches.
    Game::MasterTableCore* byName = registry->GetTableByName(cv::Str(properties[40].c_str()));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(Utf8(byName->name), properties[40]);
    EXPECT_EQ(built(before), std::vector<std::string>{properties[40]}) << "the name index builds no table";
    EXPECT_EQ(registry->GetTableByName(cv::Str("NoSuchRecord")), nullptr);
    EXPECT_EQ(names->get_Count(), before + 1);

    before = names->get_Count();
    EXPECT_NE(registry->GetTableAt(7), nullptr);
    EXPECT_EQ(built(before), std::vector<std::string>{properties[7]});

    // The stage table comes with the extra stages' rows in.
    before = names->get_Count();
    // The build list is checked before the extra tables are asked for below. That order proves the
    // stage table's build pulled them in, rather than the accessors in the loop.
    Game::StageTable* stages = registry->get_StageTable();
    EXPECT_EQ(built(before), (std::vector<std::string>{properties[32], properties[59], properties[76]}));
    // The casts give both tables one common type, which the braced list needs. The check goes by
    // id and not by position, because a merge drops an extra row whose id the stage table already
    // holds.
    for (Game::MasterTableCore* extra : {static_cast<Game::MasterTableCore*>(registry->get_StageExtraTableB()),
                                         static_cast<Game::MasterTableCore*>(registry->get_StageExtraTableA())})
        for (int32_t i = 0; i < extra->Count(); ++i)
            EXPECT_TRUE(stages->Exists(cv::As<Game::IMasterRecord>(extra->GetRecordAt(i))->GetId())) << Utf8(extra->name);
}

// A row source as the test reads it (Game/Data/<area>/Rows/<Table>.tsv): the record's name, its
// number field ("none": every row under 0), the header's fields and the rows' cells.
struct RowSource
{
    // Kept for failure messages, so a mismatch names the file it came from.
    std::string path;
    std::string record;
    // Applies when the source has no "#number " line: the record's number is then taken from the
    // column called "no".
    std::string number = "no";
    // Name and type code of each column, split from header cells such as "id:i32", in header
    // order. Cell i of a row belongs to entry i here.
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::vector<std::string>> rows;
};

// Splits a line at tabs and keeps empty cells, since a dropped one would shift the columns after
// it. "a", tab, tab, "b" gives three cells with the middle one empty.
std::vector<std::string> SourceCells(const std::string& line)
{
    // Starts with one cell so that back() is valid for the first character; an empty line
    // therefore gives one empty cell, not none.
    std::vector<std::string> cells(1);
    for (char c : line)
    {
        if (c == '\t')
            cells.emplace_back();
        else
            cells.back().push_back(c);
    }
    return cells;
}

// Reads the source line by line: directives set the record and number names, the first plain line
// becomes the header, and later plain lines become rows. Cells stay as text and are converted
// during the comparison.
RowSource ReadRowSource(const std::filesystem::path& path)
{
    RowSource source;
    source.path = path.string();
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
    {
        // The two directives are tested before the general '#' case, which would otherwise skip
        // them as comments. Both prefixes are 8 characters long, hence substr(8). In the header
        // branch, "id:i32" splits into the name "id" and the type "i32".
        if (line.rfind("#record ", 0) == 0)
            source.record = line.substr(8);
        else if (line.rfind("#number ", 0) == 0)
            source.number = line.substr(8);
        else if (line.empty() || line[0] == '#')
            continue;
        else if (source.fields.empty())
            for (const std::string& cell : SourceCells(line))
                source.fields.emplace_back(cell.substr(0, cell.find(':')), cell.substr(cell.find(':') + 1));
        else
            source.rows.push_back(SourceCells(line));
    }
    return source;
}

// The record's fields are the header's, in order and by type, and its rows hold the source's
// values, read through the fields' names (a $kName text, a shared one, is not compared), under the
// id and the number the source names. The first mismatch of a table is reported.
void ExpectRowsOfSource(Game::MasterTableCore* table, const RowSource& source)
{
    // Finds the record class through runtime metadata by the name in the source, so the fields can
    // be compared for any table without code written per record.
    const cv::Class* record = cv::ClassFromName(cv::OpenAssembly("GameTests.dll"), "Game", source.record.c_str());
    ASSERT_NE(record, nullptr) << source.path;
    const std::map<std::string, std::string> types = {{"i32", "Int32"}, {"i16", "Int16"}, {"f32", "Single"}, {"text", "String"}};
    ASSERT_EQ(record->fieldCount, source.fields.size()) << source.path;
    std::vector<const cv::Field*> fields;
    for (size_t i = 0; i < source.fields.size(); ++i)
    {
        fields.push_back(cv::FindField(record, source.fields[i].first.c_str()));
        // Comparing addresses checks the position as well as the name: the field found by name has
        // to be the very entry at index i of the class.
        ASSERT_EQ(fields.back(), &record->fields[i]) << source.path << ": field " << source.fields[i].first;
        // at() throws on a type code that is not in the map, so an unknown code in a header fails
        // the test instead of passing unnoticed.
        EXPECT_EQ(fields.back()->type->name, types.at(source.fields[i].second)) << source.path << ": " << source.fields[i].first;
    }
    // At least as many rows, not exactly as many, because the stage table also holds merged rows
    // after its own. The caller checks the exact count, including the merged ones.
    ASSERT_GE(table->Count(), static_cast<int32_t>(source.rows.size())) << source.path;
    for (size_t row = 0; row < source.rows.size(); ++row)
    {
        System::Object* object = table->GetRecordAt(static_cast<int32_t>(row));
        ASSERT_EQ(object->GetClass(), record) << source.path;
        // Field offsets count bytes from the start of the object, so the values are read through a
        // byte pointer and reinterpreted by the column's type code.
        const char* base = reinterpret_cast<const char*>(object);
        for (size_t i = 0; i < fields.size(); ++i)
        {
            const std::string& cell = source.rows[row][i];
            const char* at = base + fields[i]->offset;
            const std::string& type = source.fields[i].second;
            // Floats are compared exactly, which works if the table holds the same float that
            // strtof makes of the cell. A text cell that starts with '$' passes whatever the field
            // holds.
            const bool same = type == "i32"   ? *reinterpret_cast<const int32_t*>(at) == std::stoi(cell)
                              : type == "i16" ? *reinterpret_cast<const int16_t*>(at) == std::stoi(cell)
                              : type == "f32" ? *reinterpret_cast<const float*>(at) == std::strtof(cell.c_str(), nullptr)
                                              : cell.rfind('$', 0) == 0 || Utf8(*reinterpret_cast<const cv::Str*>(at)) == cell;
            ASSERT_TRUE(same) << source.path << ": row " << row + 1 << ", field " << source.fields[i].first << " is not " << cell;
        }
        // The key entries run parallel to the rows, so the same index fetches the id and number
        // under which this row is stored.
        const Game::MasterKeyEntry* keys = (*table->keys)[static_cast<int32_t>(row)];
        // Requires the id to be the first column of every source, since cell 0 is taken without
        // looking at the header.
        ASSERT_EQ(keys->id, std::stoi(source.rows[row][0])) << source.path << ": row " << row + 1;
        // Finds the column that supplies the number. For "none" the search runs to the end but its
        // result is not used, as the expected number is 0. If a named column does not exist, at()
        // below throws instead of reading past the row.
        size_t number = 0;
        while (number < source.fields.size() && source.fields[number].first != source.number)
            ++number;
        ASSERT_EQ(keys->number, source.number == "none" ? 0 : std::stoi(source.rows[row].at(number)))
            << source.path << ": row " << row + 1;
    }
}

// Every table the game builds takes its record's fields and its rows from its row source, one
// source a table: the 96 numbered tables, the event table and the skill levels.
TEST_F(MasterDataRegistryTest, EveryTableHoldsTheFieldsAndRowsOfItsRowSource)
{
    MasterDataRegistry* registry = Registry();
    // Scanned: the skill levels' table is built here and held nowhere else.
    std::map<std::string, Game::MasterTableCore*, std::less<>,
             cv::ScannedAllocator<std::pair<const std::string, Game::MasterTableCore*>>>
        tables;
    // Keyed by record name because that is what a source states in its "#record" line. Asking for
    // all indices also builds every numbered table, so the stage merge is done before counts are
    // compared.
    for (int32_t i = 0; i < MasterDataRegistry::kTableCount; ++i)
        tables[Utf8(registry->GetTableAt(i)->name)] = registry->GetTableAt(i);
    tables["EventRecord"] = registry->get_EventTable();
    tables["EventStepRecord"] = registry->get_EventStepTable();
    tables["SkillLevelRecord"] = Game::MasterTableCore::Build<Game::SkillLevelTable>();
    std::set<std::string> sourced;
    // Reads the row sources from disk at run time, so the source tree has to be present under this
    // path when the tests run.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VEXRA_SOURCE_DIR "/Game/Data"))
    {
        // The tests' own tables (Game/Data/Tests/Rows) are not the game's.
        if (entry.path().extension() != ".tsv" || entry.path().parent_path().filename() != "Rows" ||
            entry.path().parent_path().parent_path().filename() == "Tests")
            continue;
        const RowSource source = ReadRowSource(entry.path());
        // Has to come before the lookup with operator[] below, which would insert a null table for
        // an unknown name.
        ASSERT_EQ(tables.count(source.record), 1u) << source.path << " names no table's record: " << source.record;
        // insert reports false in second when the name is already there, which is how two sources
        // for one record show up.
        EXPECT_TRUE(sourced.insert(source.record).second) << "a second source of " << source.record;
        Game::MasterTableCore* table = tables[source.record];
        // The stage table holds the extra stages' rows after its own.
        const int32_t merged = source.record == "StageRecord"
                                   ? registry->get_StageExtraTableA()->Count() + registry->get_StageExtraTableB()->Count()
                                   : 0;
        // For the stage table this demands that the merge dropped nothing: an extra row sharing an
        // id with a stage row would make the table one row shorter than the sum.
        EXPECT_EQ(table->Count(), static_cast<int32_t>(source.rows.size()) + merged) << source.path;
        ExpectRowsOfSource(table, source);
    }
    // The other direction: the loop above proves each source has a table, and this one proves each
    // table has a source.
    for (const auto& [record, table] : tables)
        EXPECT_EQ(sourced.count(record), 1u) << "no row source gives " << record;
}

// The event table stands beside the numbered tables: no property index, no compiled-in rows,
// found by its record's name, filled by patches, emptied by ClearAll and exported like the others.
TEST_F(MasterDataRegistryTest, TheEventTableIsFoundByNameAndFilledOnlyByPatches)
{
    MasterDataRegistry* registry = Registry();
    Game::EventTable* events = registry->get_EventTable();
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->Count(), 0);
    EXPECT_EQ(registry->GetTableByName(cv::Str("EventRecord")), events);
    EXPECT_EQ(registry->GetTableByName(cv::Str("eventRecord")), nullptr);
    EXPECT_EQ(registry->GetTableByName(cv::Str("EventTable")), nullptr);
    for (int32_t i = 0; i < MasterDataRegistry::kTableCount; ++i)
        EXPECT_NE(registry->GetTableAt(i), events) << i;

    auto* json = cv::As<Game::IMasterTableJson>(registry->GetTableByName(cv::Str("EventRecord")));
    ASSERT_NE(json, nullptr);
    const char* rows = R"([{"id":700101,"no":1,"key1":"bonus_a","value1":1,"value2":2,"value3":3,"value4":4,)"
                       R"("value5":5,"value6":6},{"id":700102,"no":2}])";
    // The merge returns the number of rows it took. The second row gives only id and number, which
    // sets up the checks on defaults below.
    ASSERT_EQ(json->MergeAllJson(cv::Str(rows)), 2);
    Game::EventRecord* first = events->Get(700101);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Utf8(first->key1), "bonus_a");
    EXPECT_EQ(first->value3, 3);
    EXPECT_EQ(first->value6, 6);
    EXPECT_EQ(events->GetByNumber(2)->id, 700102);
    EXPECT_EQ(Utf8(events->Get(700102)->key1), "") << "an absent text arrives empty";
    // The export writes every column, the offer columns after the first ones.
    const std::string offerColumns = R"("key2":"","key3":"","key4":"","key5":"","key6":"","key7":"","key8":"",)"
                                     R"("key9":"","key10":"","value7":0,"value8":0)";
    EXPECT_EQ(Utf8(registry->ExportTable(cv::Str("EventRecord"), 1)->json),
              R"([{"id":700101,"no":1,"key1":"bonus_a","value1":1,"value2":2,"value3":3,"value4":4,"value5":5,)"
              R"("value6":6,)" + offerColumns +
                  R"(},{"id":700102,"no":2,"key1":"","value1":0,"value2":0,"value3":0,"value4":0,"value5":0,)"
                  R"("value6":0,)" + offerColumns + "}]");

    // The table object itself survives the clear: the pointer fetched earlier stays valid and the
    // name still leads to it.
    registry->ClearAll();
    EXPECT_EQ(events->Count(), 0);
    EXPECT_EQ(registry->GetTableByName(cv::Str("EventRecord")), events);
}

TEST_F(MasterDataRegistryTest, TablesByPropertyAndByName)
{
    MasterDataRegistry* registry = Registry();
    const std::vector<std::string> properties = PropertyNames();
    for (int32_t i = 0; i < MasterDataRegistry::kTableCount; ++i)
    {
        Game::MasterTableCore* table = registry->GetTableAt(i);
        ASSERT_NE(table, nullptr) << i;
        EXPECT_EQ(Utf8(table->name), properties[i]);
        EXPECT_EQ(registry->GetTableByName(cv::Str(properties[i].c_str())), table) << properties[i];
    }
    EXPECT_EQ(registry->get_StepRewardTable(), registry->GetTableAt(95));
    EXPECT_EQ(registry->get_CharacterTable(), registry->GetTableAt(0));
    struct Case
    {
        const char* what;
        cv::Str name;
    };
    // Names have to match exactly, with no trimming and no folding of case. Null and empty names
    // miss quietly and do not throw.
    const Case misses[] = {
        {"null", cv::Str()},
        {"empty", cv::Str("")},
        {"other letter case", cv::Str("stepRewardRecord")},
        {"the table class's name", cv::Str("StepRewardTable")},
        {"a longer text", cv::Str("StepRewardRecord ")},
    };
    for (const Case& c : misses)
        EXPECT_EQ(registry->GetTableByName(c.name), nullptr) << c.what;
    // The valid indices are 0 to 95, so these are the nearest misses on either side; both give
    // null.
    EXPECT_EQ(registry->GetTableAt(-1), nullptr);
    EXPECT_EQ(registry->GetTableAt(96), nullptr);
}

TEST_F(MasterDataRegistryTest, TheFourTablesWithoutJsonEntryPointsAreResolvedButNotCastable)
{
    MasterDataRegistry* registry = Registry();
    int32_t without = 0;
    // The cast gives null for a table without the JSON interface, and both the count and the
    // indices are pinned. A table that gains or loses its JSON entry points has to be changed here
    // too.
    for (int32_t i = 0; i < MasterDataRegistry::kTableCount; ++i)
        if (cv::As<Game::IMasterTableJson>(registry->GetTableAt(i)) == nullptr)
        {
            ++without;
            EXPECT_TRUE(i == 48 || i == 62 || i == 63 || i == 74) << i;
        }
    EXPECT_EQ(without, 4);
    // Exporting such a table throws, while an unknown name gives null (see ExportTable), so
    // callers cannot treat the two cases alike. The exception is thrown as a pointer, hence the
    // pointer type.
    EXPECT_THROW(registry->ExportTable(cv::Str("SettingRecordA"), 1), System::NullReferenceException*);
}

TEST_F(MasterDataRegistryTest, FindRangeName)
{
    MasterDataRegistry* registry = Registry();
    struct Case
    {
        int32_t id;
        const char* name;
    };
    // Both ends of a range belong to it: 620999 is still "reward_set" and 621000 is nothing. The
    // pair 601000 and 601001 shows neighbouring ranges being told apart at their border, and ids
    // in gaps or below zero give an empty name.
    const Case cases[] = {
        {203001, "item"},      {220116, "material"},     {0, ""},           {102000, ""},
        {100000, "character"}, {100999, "character"},    {601000, "catalog"}, {601001, "slot_tier"},
        {214999, "equipment"}, {215000, ""},             {219999, ""},      {620999, "reward_set"},
        {621000, ""},          {-1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(registry->FindRangeName(c.id)), c.name) << c.id;
    // The row of 215000 ends below its start and so matches nothing; the value is kept as stored.
    Game::IdRangeRecord* box = registry->get_IdRangeTable()->Find([](Game::IdRangeRecord* r) { return r->id == 215000; });
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->maxId, 214999);
    EXPECT_EQ(Game::UiNameCode::FromName(box->name), 52);
    EXPECT_EQ(registry->get_IdRangeTable()->GetByNumber(0)->id, 100000) << "every range has number 0";
    EXPECT_EQ(registry->get_IdRangeTable()->GetByNumber(1), nullptr);
}

TEST_F(MasterDataRegistryTest, ExtraStageRowsAreAppendedWithTheirAmountsAsNumbers)
{
    // Built directly and not through the registry, so the test decides when the merge happens and
    // works on rows of its own.
    auto* stages = Game::MasterTableCore::Build<Game::StageTable>();
    auto* extraB = Game::MasterTableCore::Build<Game::StageExtraTableB>();
    auto* extraA = Game::MasterTableCore::Build<Game::StageExtraTableA>();
    // Small tables of the test's own rows, in place of the compiled-in ones.
    stages->Clear();
    extraB->Clear();
    extraA->Clear();
    ASSERT_EQ(stages->MergeRecordJson(cv::Str(R"({"id":400001,"no":1,"mapPoolKey":"own"})")), true);
    // This extra table carries its amounts as texts ("25", "7", ""), while the stage record holds
    // them as numbers, so the merge has to convert them as well as copy the other fields.
    ASSERT_EQ(extraB->MergeAllJson(cv::Str(R"([{"id":610001,"no":10001,"mapPoolKey":"b1","rewardAmountText1":"",)"
                                           R"("rewardAmountText2":"25","rewardAmountText3":"7","rewardKind1":"coin"},)"
                                           R"({"id":610002,"no":10002,"rewardAmountText1":"3"}])")),
              2);
    // The second row reuses id 400001, which the stage table already holds, to exercise the
    // duplicate rule.
    ASSERT_EQ(extraA->MergeAllJson(cv::Str(R"([{"id":430001,"no":1,"mapPoolKey":"a1","scenePieceCount":4},)"
                                           R"({"id":400001,"no":9,"mapPoolKey":"clash"}])")),
              2);
    MasterDataRegistry::MergeStageTables(stages, extraB, extraA);

    ASSERT_EQ(stages->Count(), 4) << "the row whose id the stage table holds is dropped";
    // The stage table's own row comes first, then the rows of the second argument, then those of
    // the third. Five rows go in and four remain, because the clashing 400001 is left out.
    const int32_t order[] = {400001, 610001, 610002, 430001};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(stages->GetAt(i)->id, order[i]);
    Game::StageRecord* first = stages->Get(610001);
    EXPECT_EQ(Utf8(first->mapPoolKey), "b1");
    EXPECT_EQ(Utf8(first->rewardKind1), "coin");
    EXPECT_EQ(first->rewardAmount1, 0) << "an empty amount text";
    EXPECT_EQ(first->rewardAmount2, 25);
    EXPECT_EQ(first->rewardAmount3, 7);
    EXPECT_EQ(stages->Get(610002)->rewardAmount1, 3);
    EXPECT_EQ(stages->Get(430001)->scenePieceCount, 4) << "the 17th field lands on the 17th field";
    // Numbers, unlike ids, may repeat: 400001 and 430001 both have number 1, and the lookup
    // returns the earlier row.
    EXPECT_EQ(stages->GetByNumber(1)->id, 400001) << "the own row comes first for a shared number";
    EXPECT_EQ(Utf8(stages->Get(400001)->mapPoolKey), "own");
    EXPECT_EQ(extraB->Count(), 2) << "the extra tables keep their rows";
    EXPECT_EQ(extraA->Count(), 2);
}

TEST_F(MasterDataRegistryTest, ClearAllEmptiesEveryTableAndNamesStillResolve)
{
    MasterDataRegistry* registry = Registry();
    // No numbered table has been asked for at this point, so the check covers unbuilt tables too:
    // asking for one after ClearAll must not bring its compiled-in rows back.
    registry->ClearAll();
    for (int32_t i = 0; i < MasterDataRegistry::kTableCount; ++i)
        EXPECT_EQ(registry->GetTableAt(i)->Count(), 0) << i;
    EXPECT_EQ(registry->GetTableByName(cv::Str("IdRangeRecord")), registry->get_IdRangeTable());
    // The range lookup reads the id range table, so once that is empty, an id that gave "item"
    // before gives an empty name.
    EXPECT_EQ(Utf8(registry->FindRangeName(203001)), "");
}

TEST_F(MasterDataRegistryTest, ExportTable)
{
    MasterDataRegistry* registry = Registry();
    EXPECT_EQ(registry->ExportTable(cv::Str("NoSuchRecord"), 1), nullptr);
    // The second argument is not the patch mode itself: 1 exports the whole table as a JSON list
    // with mode 1, while 0 exports a single record as an object with mode 2. These are the modes
    // ApplyMasterPatches accepts.
    Game::MasterTablePatch* whole = registry->ExportTable(cv::Str("DurationTierRecord"), 1);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(Utf8(whole->tableName), "DurationTierRecord");
    EXPECT_EQ(whole->mode, 1);
    EXPECT_EQ(Utf8(whole->json), Utf8(registry->get_DurationTierTable()->GetAllJson()));
    Game::MasterTablePatch* one = registry->ExportTable(cv::Str("DurationTierRecord"), 0);
    EXPECT_EQ(one->mode, 2);
    EXPECT_EQ(Utf8(one->json), R"({"id":602000,"no":1,"tier":1,"durationSeconds":14400,"itemKey":"item_clock_s","value3":3600})");
    registry->get_StageParameterTable()->Clear();
    // The patch still exists but has an empty text, which ApplyMasterPatches would skip with a "no
    // text" message.
    EXPECT_EQ(Utf8(registry->ExportTable(cv::Str("StageParameterRecord"), 0)->json), "") << "an empty table";
}

// Every table with JSON entry points gives its own text back after a clear and a merge.
TEST_F(MasterDataRegistryTest, EveryJsonTableRoundTripsByteForByte)
{
    MasterDataRegistry* registry = Registry();
    for (int32_t i = 0; i < MasterDataRegistry::kTableCount; ++i)
    {
        auto* json = cv::As<Game::IMasterTableJson>(registry->GetTableAt(i));
        if (json == nullptr)
            continue;
        Game::MasterTableCore* table = registry->GetTableAt(i);
        const int32_t count = table->Count();
        const std::string before = Utf8(json->GetAllJson());
        // Emptied first so that the rows compared afterwards can come only from the text; without
        // this, a merge that stored nothing would still pass the comparison.
        table->Clear();
        EXPECT_EQ(json->MergeAllJson(cv::Str(before.c_str())), count) << Utf8(table->name);
        EXPECT_EQ(Utf8(json->GetAllJson()), before) << Utf8(table->name);
    }
    // Pins the number format: 1.9 has to be written in its short form, without the extra digits of
    // its binary approximation.
    EXPECT_NE(Utf8(registry->get_SystemParameterTable()->GetRecordJson(700008)).find(R"("value":1.9})"),
              std::string::npos);
}

TEST_F(MasterDataRegistryTest, PatchesAreValidatedBeforeAnythingIsStored)
{
    MasterDataRegistry* registry = Registry();
    struct Case
    {
        const char* what;
        const char* table;
        const char* json;
    };
    // The two large weights fit on their own, but their sum of 4000000000 is above 2147483647, so
    // the check has to look at the total and not just at single rows. Other rows fail on one
    // value, or on text that ends too early.
    const Case refused[] = {
        {"a negative weight", "StageObjectPoolRecord", R"([{"id":402001,"no":1,"poolKey":"a","weight":-5}])"},
        {"a negative weight among rates", "RarityRateRecord", R"({"id":5,"no":1,"weight3":-1})"},
        {"weights past 32 bits", "EnemySpawnPoolRecord",
         R"([{"id":1,"weight":2000000000},{"id":2,"weight":2000000000}])"},
        {"a count maximum of INT_MAX", "StageRecord", R"([{"id":400001,"no":1,"enemyCountMax":2147483647}])"},
        {"an object count maximum of INT_MAX", "StageRecord", R"({"id":400001,"objectCountMax":2147483647})"},
        {"an id past 32 bits", "DurationTierRecord", R"([{"id":3000000000}])"},
        {"truncated text", "DurationTierRecord", R"([{"id":602009,"no":)"},
    };
    for (const Case& c : refused)
    {
        Game::MasterTableCore* table = registry->GetTableByName(cv::Str(c.table));
        ASSERT_NE(table, nullptr) << c.what;
        auto* json = cv::As<Game::IMasterTableJson>(table);
        const std::string before = Utf8(json->GetAllJson());
        // The first character picks the entry point: a list goes to MergeAllJson, a single object
        // to MergeRecordJson. Both have to refuse bad input with the same exception type.
        if (c.json[0] == '[')
            EXPECT_THROW(json->MergeAllJson(cv::Str(c.json)), Game::JsonException*) << c.what;
        else
            EXPECT_THROW(json->MergeRecordJson(cv::Str(c.json)), Game::JsonException*) << c.what;
        // Comparing the complete export catches a partial merge, such as the first of two heavy
        // rows being stored before the second is refused.
        EXPECT_EQ(Utf8(json->GetAllJson()), before) << c.what;
    }
    // Weights that fit, with the rows already stored, are taken.
    auto* pools = cv::As<Game::IMasterTableJson>(registry->GetTableByName(cv::Str("EnemySpawnPoolRecord")));
    EXPECT_EQ(pools->MergeAllJson(cv::Str(R"([{"id":1,"weight":2000000000},{"id":2,"weight":0}])")), 2);
    // The total would reach at least 2200000000, past 2147483647, although the new weight is small
    // enough alone. Rows already stored therefore count in the check.
    EXPECT_THROW(pools->MergeRecordJson(cv::Str(R"({"id":3,"weight":200000000})")), Game::JsonException*);
    EXPECT_TRUE(pools->MergeRecordJson(cv::Str(R"({"id":1,"weight":5})"))) << "a replaced row's weight no longer counts";
}

TEST_F(MasterDataRegistryTest, NullTextsArriveAsEmptyTexts)
{
    MasterDataRegistry* registry = Registry();
    Game::StepRewardTable* steps = registry->get_StepRewardTable();
    EXPECT_TRUE(steps->MergeRecordJson(cv::Str(R"({"id":714001,"no":1,"destinationKey":null,"rewardKind":null})")));
    Game::StepRewardRecord* row = steps->Get(714001);
    // The distinction matters: JSON null has to become an empty string, not a null one, so readers
    // of the field get a real text.
    ASSERT_FALSE(row->destinationKey.IsNull());
    EXPECT_EQ(Utf8(row->destinationKey), "");
    EXPECT_EQ(Game::UiNameCode::FromName(row->rewardKind), 0);
    // The same rule is checked again through the list entry point, as the earlier merge used the
    // single-record one.
    EXPECT_EQ(steps->MergeAllJson(cv::Str(R"([{"id":714002,"key1":null}])")), 1);
    EXPECT_EQ(Utf8(steps->Get(714002)->key1), "");
    EXPECT_EQ(steps->GetAt(0), row) << "the replaced row keeps its place";
}
// Builds a patch as the server would send it. A null pointer becomes a null string, which differs
// from the empty string made from "", and the test below needs both; the mode is stored unchecked
// so that bad ones can be tried.
Game::MasterTablePatch* Patch(const char* table, int32_t mode, const char* json)
{
    auto* patch = cv::New<Game::MasterTablePatch>();
    patch->tableName = table == nullptr ? cv::Str() : cv::Str(table);
    patch->mode = mode;
    patch->json = json == nullptr ? cv::Str() : cv::Str(json);
    return patch;
}

TEST_F(MasterDataRegistryTest, ServerPatchesApplyInOrderAndSkipWhatTheyCannotUse)
{
    MasterDataRegistry* registry = Registry();
    auto* patches = cv::New<cv::List<Game::MasterTablePatch*>>();
    // Sets 602000 to 60 seconds, and the last patch of this list sets it to 61, so the final value
    // shows both that order is kept and that the four unusable patches between them do not stop
    // the run.
    patches->Add(Patch("DurationTierRecord", 2, R"({"id":602000,"no":1,"durationSeconds":60})"));
    patches->Add(Patch("NoSuchRecord", 2, R"({"id":1})"));
    patches->Add(Patch("DurationTierRecord", 2, ""));
    patches->Add(Patch("DurationTierRecord", 2, nullptr));
    patches->Add(Patch("DurationTierRecord", 3, R"({"id":602001,"durationSeconds":1})"));
    patches->Add(Patch("DurationTierRecord", 1, R"([{"id":602009,"no":9},{"id":602000,"no":1,"durationSeconds":61}])"));
    GameTests::Errors().clear();
    // The recorder is installed just around the call and removed right after, so messages logged
    // elsewhere stay out of the comparison.
    Game::GameLog::SetSink(&GameTests::RecordErrors);
    Game::ServerResultHandlers::ApplyMasterPatches(patches);
    Game::GameLog::SetSink(nullptr);
    // Each skipped patch says which table it named and why, once.
    EXPECT_EQ(GameTests::Errors(),
              (std::vector<std::string>{
                  "Master-data patch of table \"NoSuchRecord\" skipped: no such table",
                  "Master-data patch of table \"DurationTierRecord\" skipped: no text",
                  "Master-data patch of table \"DurationTierRecord\" skipped: no text",
                  "Master-data patch of table \"DurationTierRecord\" skipped: mode 3 is neither 1 (the whole table) nor 2 "
                  "(one record)",
              }));
    Game::DurationTierTable* tiers = registry->get_DurationTierTable();
    EXPECT_EQ(tiers->Get(602000)->durationSeconds, 61) << "later patches win";
    // Shows two things: the mode 3 patch did not set it to 1, and the mode 1 list, which does not
    // mention 602001, left the row in place. A whole-table patch merges its rows and does not
    // empty the table first.
    EXPECT_EQ(tiers->Get(602001)->durationSeconds, 57600) << "mode 3 is skipped";
    EXPECT_EQ(tiers->Count(), 6);

    // A table without JSON entry points is skipped like an unknown one; a text the table refuses
    // is logged and leaves its table as it was, and the patches around it apply.
    auto* refusing = cv::New<cv::List<Game::MasterTablePatch*>>();
    refusing->Add(Patch("SettingRecordA", 1, "[]"));
    refusing->Add(Patch("DurationTierRecord", 2, R"({"id":602000,"no":1,"durationSeconds":62})"));
    refusing->Add(Patch("DurationTierRecord", 2, R"({"id":"7"})"));
    // The good row for 602001 comes before the id that cannot be stored, so a table that wrote
    // rows while still reading the list would be caught by the comparison with the text saved
    // below.
    refusing->Add(Patch("DurationTierRecord", 1, R"([{"id":602001,"no":2,"durationSeconds":2},{"id":1e30}])"));
    refusing->Add(Patch("DurationTierRecord", 2, R"({"id":602000,"no":1,"durationSeconds":63})"));
    const std::string before602001 = GameTests::Utf8(tiers->GetRecordJson(602001));
    GameTests::Errors().clear();
    Game::GameLog::SetSink(&GameTests::RecordErrors);
    // The tables refuse bad text by throwing JsonException, so this requires the handler to catch
    // it for each patch and carry on with the next.
    EXPECT_NO_THROW(Game::ServerResultHandlers::ApplyMasterPatches(refusing));
    Game::GameLog::SetSink(nullptr);
    EXPECT_EQ(tiers->Get(602000)->durationSeconds, 63) << "the patches after a refused one apply";
    EXPECT_EQ(GameTests::Utf8(tiers->GetRecordJson(602001)), before602001) << "a refused list changes nothing";
    // An ASSERT, because the lines below index into the list. Five patches give three messages:
    // one skipped, two refused, and none for the two that apply.
    ASSERT_EQ(GameTests::Errors().size(), 3u);
    EXPECT_EQ(GameTests::Errors()[0], "Master-data patch of table \"SettingRecordA\" skipped: the table takes no patches");
    // rfind with position 0 tests for a prefix. The rest of the message is left open, since the
    // reason for the refusal differs between the two patches.
    for (size_t i : {size_t{1}, size_t{2}})
        EXPECT_EQ(GameTests::Errors()[i].rfind("Master-data patch of table \"DurationTierRecord\" refused: ", 0), 0u)
            << GameTests::Errors()[i];
}
}  // namespace
