// The master-table base: the two-phase build, refusals, positions, lookups and the JSON patches.
#include <gtest/gtest.h>

#include <string>

#include "Game/Common/Tests/GameTestClasses.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
using GameTests::Utf8;
using GameTests::UnitRecord;
using GameTests::UnitTable;

// The ids of the rows in row order, "id:name" each.
std::string Rows(UnitTable* table)
{
    std::string out;
    // A space follows each row, the last one included, so the expected texts end in a space and an
    // empty table gives "".
    for (UnitRecord* row : *table->GetAll())
        out += std::to_string(row->id) + ":" + Utf8(row->name) + " ";
    return out;
}

class MasterTableTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTests::EnsureRuntime(); }
    // Build runs the table's own init, so each call gives a separate table that starts with the
    // rows 700001 to 700003. A change made to one table does not reach the next.
    UnitTable* MakeTable() { return Game::MasterTableCore::Build<UnitTable>(); }
    // The rate is fixed at 1.0. Add and AddOrReplace take the id, sub-key and number as arguments
    // of their own, so callers pass the same id and number here to keep the record and its key
    // entry in step.
    UnitRecord* Record(int32_t id, int32_t no, const char* name)
    {
        return cv::New<UnitRecord>(id, no, cv::Str(name), 1.0f);
    }
};

TEST_F(MasterTableTest, RegistersWithoutReports)
{
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty collection.
    EXPECT_TRUE(GameTests::RegistrationReports().empty()) << GameTests::RegistrationReports().front();
}

TEST_F(MasterTableTest, BuildRunsTheTablesInitAndReportsItsName)
{
    // Static, so that the hook's lambda can write to it without a capture.
    static std::string reported;
    Game::SetTableConstructedHook([](cv::Str name) { reported = Utf8(name); });
    UnitTable* table = MakeTable();
    // The hook is removed before the checks, so that tables built later no longer call this
    // lambda.
    Game::SetTableConstructedHook(nullptr);
    // The name reported is that of the record class, not of the table class.
    EXPECT_EQ(reported, "UnitRecord");
    EXPECT_EQ(table->Count(), 3);
    EXPECT_EQ(Rows(table), "700001:alpha 700002:beta 700003:gamma ");
    EXPECT_FLOAT_EQ(table->Get(700002)->rate, 0.8f);
}

TEST_F(MasterTableTest, AddRefusesSilently)
{
    struct Case
    {
        const char* what;
        int32_t id, subKey;
        bool stored;
    };
    // A sub-key is checked against the stored ids as well: id 2 is new, yet sub-key 700002 names a
    // stored row and the add is refused. Sub-key 0 means none, as the first case shows.
    const Case cases[] = {
        {"a new id", 1, 0, true},
        {"id 0", 0, 0, false},
        {"a duplicate id", 700001, 0, false},
        {"a sub-key naming a stored id", 2, 700002, false},
        {"a sub-key naming no stored id", 3, 99, true},
    };
    for (const Case& c : cases)
    {
        // A table for each case, so the count starts at 3 and an earlier add cannot turn a new id
        // into a duplicate.
        UnitTable* table = MakeTable();
        UnitRecord* first = table->Get(700001);
        EXPECT_EQ(table->Add(c.id, c.subKey, 5, Record(c.id, 5, "new")), c.stored) << c.what;
        EXPECT_EQ(table->Count(), c.stored ? 4 : 3) << c.what;
        // Compared by pointer: a refused duplicate must leave the very same record in place, not
        // an equal one.
        EXPECT_EQ(table->Get(700001), first) << c.what << ": the stored record stays";
    }
}

TEST_F(MasterTableTest, AddOrReplaceKeepsThePosition)
{
    UnitTable* table = MakeTable();
    UnitRecord* replacement = Record(700002, 9, "BETA");
    EXPECT_TRUE(table->AddOrReplace(700002, 0, 9, replacement));
    EXPECT_EQ(Rows(table), "700001:alpha 700002:BETA 700003:gamma ");
    EXPECT_EQ(table->Get(700002), replacement);
    EXPECT_EQ(table->GetByNumber(9), replacement) << "the key entry takes the new number";
    // Beta and gamma both start with number 2, and beta was found first. Once beta has moved to 9,
    // the lookup of 2 must fall through to gamma, so no stale entry for beta may remain.
    EXPECT_EQ(table->GetByNumber(2)->id, 700003);
    // The key entries run parallel to the rows: index 1 is beta's position in both.
    EXPECT_EQ((*table->keys)[1]->number, 9);

    // An id that is not stored goes to the end, whatever its value: 5 comes after 700003.
    EXPECT_TRUE(table->AddOrReplace(5, 0, 1, Record(5, 1, "tail")));
    EXPECT_EQ(Rows(table), "700001:alpha 700002:BETA 700003:gamma 5:tail ");
    EXPECT_FALSE(table->AddOrReplace(0, 0, 1, Record(0, 1, "zero")));
}

TEST_F(MasterTableTest, Lookups)
{
    UnitTable* table = MakeTable();
    const int32_t count = table->Count();
    struct Case
    {
        const char* what;
        UnitRecord* got;
        int32_t id;  // 0: null
    };
    // Beta and gamma share number 2 and both have a rate above 0.6 (0.8 and 1.25), so the lookups
    // that expect 700002 also show that the earliest match in row order wins.
    const Case cases[] = {
        {"GetByNumber gives the earliest row", table->GetByNumber(2), 700002},
        {"GetByNumber of an absent number", table->GetByNumber(7), 0},
        {"GetAt(0)", table->GetAt(0), 700001},
        {"GetAt(-1)", table->GetAt(-1), 0},
        {"GetAt(Count)", table->GetAt(count), 0},
        {"Get of an absent id", table->Get(1), 0},
        {"Find", table->Find([](UnitRecord* r) { return r->rate > 0.6f; }), 700002},
        {"Find of nothing", table->Find([](UnitRecord*) { return false; }), 0},
    };
    for (const Case& c : cases)
    {
        // Id 0 can stand for null here because the table refuses to store a row under it.
        if (c.id == 0)
        {
            EXPECT_EQ(c.got, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(c.got, nullptr) << c.what;
        EXPECT_EQ(c.got->id, c.id) << c.what;
    }
    EXPECT_TRUE(table->ExistsByNumber(2));
    EXPECT_FALSE(table->Exists(1));
    cv::List<UnitRecord*>* twos = table->FindAll([](UnitRecord* r) { return r->no == 2; });
    ASSERT_EQ(twos->get_Count(), 2);
    EXPECT_EQ((*twos)[0]->id, 700002);
    EXPECT_EQ((*twos)[1]->id, 700003);
}

TEST_F(MasterTableTest, GetAllIsTheLiveList)
{
    UnitTable* table = MakeTable();
    cv::List<UnitRecord*>* all = table->GetAll();
    // The list was fetched before this add and is not fetched again, so a copy would still hold
    // three rows.
    table->Add(4, 0, 4, Record(4, 4, "four"));
    EXPECT_EQ(all->get_Count(), 4);
    EXPECT_EQ((*all)[3]->id, 4);
}

TEST_F(MasterTableTest, ClearEmptiesAndRowsCanComeBack)
{
    UnitTable* table = MakeTable();
    table->Clear();
    EXPECT_EQ(table->Count(), 0);
    EXPECT_EQ(table->Get(700001), nullptr);
    EXPECT_EQ(table->GetAt(0), nullptr);
    EXPECT_EQ(Utf8(table->GetAllJson()), "[]");
    // Taking 700001 again shows that Clear also forgot the id; otherwise this add would be refused
    // as a duplicate.
    EXPECT_TRUE(table->Add(700001, 0, 1, Record(700001, 1, "again")));
    EXPECT_EQ(table->Count(), 1) << "Clear does not rebuild the compiled-in rows";
}

TEST_F(MasterTableTest, JsonExportAndMerge)
{
    UnitTable* table = MakeTable();
    EXPECT_EQ(Utf8(table->GetRecordJson(700002)), R"({"id":700002,"no":2,"name":"beta","rate":0.8})");
    EXPECT_EQ(Utf8(table->GetRecordJson(1)), "");

    const std::string before = Utf8(table->GetAllJson());
    // The result counts rows merged, including those that replace a stored row, so three known ids
    // give 3 and not 0.
    EXPECT_EQ(table->MergeAllJson(table->GetAllJson()), 3);
    EXPECT_EQ(Utf8(table->GetAllJson()), before) << "export then merge changes nothing";
    EXPECT_TRUE(table->MergeRecordJson(table->GetRecordJson(700001)));
    EXPECT_EQ(Utf8(table->GetAllJson()), before);

    struct Case
    {
        const char* what;
        const char* json;
        int32_t merged;  // MergeAllJson's result
        const char* rows;
    };
    // The result counts elements taken, not rows gained: the repeated id 6 gives 2, once appended
    // and once replaced, but leaves one new row. In the first case the element without an id reads
    // as id 0 and is not counted, while 700001 keeps its place and 5 goes to the end.
    const Case cases[] = {
        {"one of three with id 0", R"([{"id":5,"no":1},{"no":2},{"id":700001,"name":"A"}])", 2,
         "700001:A 700002:beta 700003:gamma 5: "},
        {"an empty array", "[]", 0, "700001:alpha 700002:beta 700003:gamma "},
        {"a repeated id keeps the last", R"([{"id":6,"name":"x"},{"id":6,"name":"y"}])", 2,
         "700001:alpha 700002:beta 700003:gamma 6:y "},
        {"a null element is skipped", R"([null,{"id":7}])", 1, "700001:alpha 700002:beta 700003:gamma 7: "},
        {"the JSON null", "null", 0, "700001:alpha 700002:beta 700003:gamma "},
    };
    for (const Case& c : cases)
    {
        UnitTable* fresh = MakeTable();
        EXPECT_EQ(fresh->MergeAllJson(cv::Str(c.json)), c.merged) << c.what;
        EXPECT_EQ(Rows(fresh), c.rows) << c.what;
    }
    // An absent text member reads as the empty text, and is written back as "".
    UnitTable* patched = MakeTable();
    EXPECT_TRUE(patched->MergeRecordJson(cv::Str(R"({"id":9,"no":4})")));
    EXPECT_EQ(Utf8(patched->GetRecordJson(9)), R"({"id":9,"no":4,"name":"","rate":0.0})");
    EXPECT_FALSE(patched->MergeRecordJson(cv::Str(R"({"no":4})"))) << "no id";
    EXPECT_FALSE(patched->MergeRecordJson(cv::Str("null")));
    // The three first rows and id 9; the two refused patches added nothing.
    EXPECT_EQ(patched->Count(), 4);
}

TEST_F(MasterTableTest, InvalidJsonStoresNothing)
{
    // In turn: an array that is cut off, an id above the 32-bit maximum of 2147483647, text after
    // the end of the value, and null for a number. The first three begin with a good row 5, so
    // storing rows while still parsing would leave it behind.
    const char* texts[] = {
        R"([{"id":5},{"id":6},)",
        R"([{"id":5},{"id":3000000000}])",
        R"([{"id":5}] [])",
        R"({"id":5,"no":null})",
    };
    for (const char* text : texts)
    {
        UnitTable* table = MakeTable();
        const std::string before = Utf8(table->GetAllJson());
        // Managed exceptions are thrown as pointers, so the expected type is a pointer too.
        EXPECT_THROW(table->MergeAllJson(cv::Str(text)), Game::JsonException*) << text;
        EXPECT_THROW(table->MergeRecordJson(cv::Str(text)), Game::JsonException*) << text;
        EXPECT_EQ(Utf8(table->GetAllJson()), before) << text;
    }
}

TEST_F(MasterTableTest, OnlyTablesWithJsonEntryPointsCastToTheInterface)
{
    // Held as plain objects, so the cast below has to be decided by the class at run time and not
    // by the static type.
    System::Object* withJson = MakeTable();
    System::Object* without = Game::MasterTableCore::Build<GameTests::PlainTable>();
    Game::IMasterTableJson* json = cv::As<Game::IMasterTableJson>(withJson);
    ASSERT_NE(json, nullptr);
    EXPECT_EQ(Utf8(json->GetRecordJson(700003)), R"({"id":700003,"no":2,"name":"gamma","rate":1.25})");
    EXPECT_EQ(cv::As<Game::IMasterTableJson>(without), nullptr);
}
}  // namespace
