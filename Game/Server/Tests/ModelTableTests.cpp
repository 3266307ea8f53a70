// The parameter store over the registry's compiled-in tables: precedence of the fixed values,
// reads that store and reads that do not, the lock its writers hold, and damaged tables.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Monitor.h"
#include "Kits/Corvic/Runtime.h"

using namespace Game;
using GameTests::Utf8;

namespace
{
class ModelTableTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        GameTests::Errors().clear();
        GameLog::SetSink(&GameTests::RecordErrors);
    }
    void TearDown() override { GameLog::SetSink(nullptr); }
};

TEST_F(ModelTableTest, FixedValuesWinAndTheFirstDefaultIsKept)
{
    ModelTable* store = ModelTable::get_Instance();
    EXPECT_TRUE(store->built);
    // "reset_hour" is also the one row of SettingTableA; "arena_reset_weekday" a row of the
    // activity table.
    EXPECT_EQ(Utf8(store->GetValueOrEmpty(cv::Str("reset_hour"))), "12");
    EXPECT_EQ(Utf8(store->GetValueOrEmpty(cv::Str("arena_reset_weekday"))), "1");
    EXPECT_EQ(Utf8(store->GetValueOrEmpty(cv::Str("stage_field_value_1"))), "10") << "a table row";

    const int32_t version = store->values->version;
    const int32_t count = store->values->get_Count();
    EXPECT_EQ(Utf8(store->GetValueOrEmpty(cv::Str("not_a_parameter"))), "");
    EXPECT_EQ(store->values->get_Count(), count) << "GetValueOrEmpty stores nothing";
    EXPECT_EQ(store->values->version, version);
    EXPECT_EQ(Utf8(store->GetOrCreate(cv::Str("not_a_parameter"), cv::BoxValue<int32_t>(5))), "5");
    EXPECT_EQ(Utf8(store->GetOrCreate(cv::Str("not_a_parameter"), cv::BoxValue<int32_t>(7))), "5");
    EXPECT_EQ(store->GetIntValue(cv::Str("not_a_parameter"), cv::BoxValue<int32_t>(9)), 5);

    // A server override replaces a fixed value; a text the int conversion refuses gives the
    // default and one logged error.
    store->SetLocked(cv::Str("reset_hour"), cv::BoxValue<int32_t>(4));
    EXPECT_EQ(store->GetIntValue(cv::Str("reset_hour"), cv::BoxValue<int32_t>(0)), 4);
    EXPECT_TRUE(GameTests::Errors().empty());
    for (const char* refused : {"2.6", "many"})
    {
        store->SetLocked(cv::Str("reset_hour"), cv::Str(refused).Get());
        EXPECT_EQ(store->GetIntValue(cv::Str("reset_hour"), cv::BoxValue<int32_t>(8)), 8) << refused;
        EXPECT_EQ(Utf8(store->GetValueOrEmpty(cv::Str("reset_hour"))), refused) << "the stored text stays";
    }
    EXPECT_EQ(GameTests::Errors().size(), 2u);
    EXPECT_FALSE(std::u16string_view(ModelTable::DataVersion).empty());
}

TEST_F(ModelTableTest, ANullNameIsAnArgumentError)
{
    ModelTable* store = ModelTable::get_Instance();
    EXPECT_THROW(store->GetValueOrEmpty(cv::Str(nullptr)), System::ArgumentNullException*);
    EXPECT_THROW(store->SetLocked(cv::Str(nullptr), cv::BoxValue<int32_t>(1)), System::ArgumentNullException*);
    EXPECT_THROW(store->GetIntValue(cv::Str(nullptr), cv::BoxValue<int32_t>(1)), System::ArgumentNullException*);
}

TEST_F(ModelTableTest, ClearAndRebuild)
{
    ModelTable* store = ModelTable::get_Instance();
    store->SetLocked(cv::Str("server_set"), cv::Str("x").Get());
    store->Clear();
    EXPECT_FALSE(store->built);
    EXPECT_EQ(store->values->get_Count(), 0);
    store->SetLocked(cv::Str("server_set"), cv::Str("x").Get());
    store->Build();
    EXPECT_TRUE(store->built);
    EXPECT_FALSE(store->Contains(cv::Str("server_set"))) << "a rebuild starts from the tables";
    EXPECT_EQ(Utf8(store->GetValueOrEmpty(cv::Str("reset_hour"))), "12");
}

TEST_F(ModelTableTest, WritersWaitForTheLockHolder)
{
    ModelTable* store = ModelTable::get_Instance();
    std::atomic<bool> wrote{false};
    std::thread writer;
    const cv::Str other("other"), text("thread");
    cv::EnableThreadAttach();
    {
        cv::Monitor::Lock lock(ModelTable::get_SyncRoot());
        store->SetLocked(cv::Str("held"), cv::Str("main").Get());  // re-entrant
        writer = std::thread([&] {
            cv::Thread* attached = cv::AttachThread();
            store->SetLocked(other, text.Get());
            wrote = true;
            cv::DetachThread(attached);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(wrote.load()) << "a writer ran while the lock was held";
    }
    writer.join();
    EXPECT_TRUE(wrote.load());
    EXPECT_EQ(Utf8(store->GetValueOrEmpty(cv::Str("other"))), "thread");
}

TEST_F(ModelTableTest, ARepeatedNameKeepsTheFirstTablesValueAndIsLogged)
{
    ModelTable* store = ModelTable::get_Instance();
    auto* first = (*data->get_CharacterParameterTable()->GetAll())[0];
    const std::string name = Utf8(first->nameKey);
    Patch(data->get_StageParameterTable(), 410001, "\"nameKey\":\"stage_field_value_1\"",
          "\"nameKey\":\"" + name + "\"");
    store->Build();
    EXPECT_TRUE(store->built) << "the store stays usable";
    EXPECT_EQ(Utf8(store->GetValueOrEmpty(first->nameKey)), Utf8(cv::ToText(cv::BoxValue(first->value))));
    ASSERT_EQ(GameTests::Errors().size(), 1u);
    const std::string& line = GameTests::Errors()[0];
    for (const std::string& part : {name, std::string("StageParameterTable"), std::string("CharacterParameterTable")})
        EXPECT_NE(line.find(part), std::string::npos) << line;
}

TEST_F(ModelTableTest, AMissingTableIsLoggedAndTheRestLoads)
{
    ModelTable* store = ModelTable::get_Instance();
    auto* saved = data->tables->Elements()[2];
    data->tables->Elements()[2] = nullptr;  // CharacterParameterTable
    store->Build();
    data->tables->Elements()[2] = saved;
    EXPECT_TRUE(store->built);
    EXPECT_EQ(Utf8(store->GetValueOrEmpty(cv::Str("stage_field_value_1"))), "10");
    EXPECT_EQ(Utf8(store->GetValueOrEmpty(cv::Str("reset_hour"))), "12");
    ASSERT_EQ(GameTests::Errors().size(), 1u);
    EXPECT_NE(GameTests::Errors()[0].find("CharacterParameterTable"), std::string::npos) << GameTests::Errors()[0];
}
}  // namespace
