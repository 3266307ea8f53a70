// The rule that makes the master tables, on a table only the tests use (Rows/TestRowsTable.tsv):
// a field written in the row source's header alone reaches the record class, its registration,
// its JSON member and the row-adding function, and the rows come from the source.
#include <gtest/gtest.h>

#include <string>

#include "Game/Common/Tests/GameTestClasses.h"
#include "Kits/Corvic/Runtime.h"
#include "MasterRows/Tests/TestRowsTable.h"

namespace
{
using GameTests::Utf8;

class MasterRowsTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTests::EnsureRuntime(); }
};

TEST_F(MasterRowsTest, APlantedFieldIsReadableByName)
{
    Game::TestRowsTable* table = Game::MasterTableCore::Build<Game::TestRowsTable>();
    ASSERT_EQ(table->Count(), 2);
    const cv::Field* planted = cv::FindField(Game::TestRowsRecord::StaticClass(), "plantedLevel");
    ASSERT_NE(planted, nullptr);
    EXPECT_STREQ(planted->type->name, "Int16");
    EXPECT_EQ(planted, &Game::TestRowsRecord::StaticClass()->fields[3]) << "in the header's order";

    Game::TestRowsRecord* first = table->Get(901);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*reinterpret_cast<const int16_t*>(reinterpret_cast<const char*>(first) + planted->offset), -7);
    EXPECT_EQ(first->plantedLevel, -7);
    EXPECT_EQ(Utf8(table->GetRecordJson(902)), R"({"id":902,"no":2,"name":"gem","plantedLevel":12,"rate":2.0})")
        << "a shared text by its name, the planted field as a member of its own";

    // Patches and the row-adding function name it too.
    EXPECT_TRUE(table->MergeRecordJson(cv::Str(R"({"id":901,"no":1,"name":"first","plantedLevel":300,"rate":0.5})")));
    EXPECT_EQ(table->Get(901)->plantedLevel, 300);
    EXPECT_TRUE(table->AddRow(903, 3, cv::Str("third"), 5, 1.5f));
    EXPECT_EQ(table->GetByNumber(3)->plantedLevel, 5);
}
}  // namespace
