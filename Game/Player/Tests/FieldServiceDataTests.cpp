// The field's service lists: the record read from its JSON text (bad texts refused and logged,
// null entries dropped), the list the mode enables, the upgrade block's validity, the saves.
#include <gtest/gtest.h>

#include <string>

#include "Game/Common/Singleton.h"
#include "Game/Player/Stages/FieldServiceData.h"
#include "Game/Server/Tests/GameTestClasses.h"

namespace
{
using namespace Game;
using GameTests::Utf8;

// The adjacent raw strings join into one JSON text. The unitId of 9000000001 is above the 32-bit
// range, so a narrowed read would break the offer lookups. The upgrade block has no "upgraded"
// field, so that field's 1 in a later save comes from MarkUpgradeDone.
constexpr const char kRecord[] =
    R"({"mode":2,"shop":[{"state":{"id":7,"restoreA":30,"restoreB":50,"price":100,"bought":0},"definition":{"key":"potion"}},null],)"
    R"("craft":[{"product":{"id":3,"rewardKind":31,"rewardId":100101,"key":"ore","made":1},"price":{"price":40}}],)"
    R"("offer":{"offers":[{"discountPercent":10,"soldCount":0,"unitId":9000000001}]},)"
    R"("upgrade":{"cost":{"cost":500},"exchange":{"id":1,"entries":[{"rewardKind":21,"rewardId":1,"amount":2,"done":0}]}}})";

class FieldServiceDataTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTests::EnsureRuntime(); }
    // FieldServiceData is a singleton that keeps its record, so without the reset the next test
    // would start with a loaded record and the not-ready checks would fail.
    void TearDown() override { ResetSingletonsForTests(); }
};

TEST_F(FieldServiceDataTest, ReadsTheRecordAndCountsTheListItsModeEnables)
{
    FieldServiceData* data = FieldServiceData::get_Instance();
    EXPECT_FALSE(data->IsReady());
    EXPECT_EQ(data->GetServiceListCount(), 0);
    EXPECT_FALSE(data->SaveServiceList()) << "nothing is written before a record is read";
    EXPECT_EQ(data->GetUpgradeBlock(), nullptr);

    ASSERT_TRUE(data->Load(cv::Str(kRecord)));
    EXPECT_TRUE(data->IsReady());
    EXPECT_EQ(data->GetServiceListCount(), 1) << "shop mode; the null entry is dropped";
    EXPECT_EQ(data->GetShopEntry(0)->get_State()->restoreB, 50);
    EXPECT_EQ(Utf8(data->GetShopEntry(0)->get_Definition()->key), "potion");
    // Index 1 is where the null entry stood before it was dropped. Exceptions are thrown as
    // pointers here, so the expected type is a pointer too.
    EXPECT_THROW(data->GetShopEntry(1), System::Exception*);
    // The craft list can be read although the mode is shop: the mode decides which list is
    // counted, not which one is reachable.
    EXPECT_EQ(data->GetCraftEntry(0)->get_Price()->price, 40);
    EXPECT_EQ(data->GetUnitOfferBlock()->IndexOfUnit(9000000001), 0);
    EXPECT_EQ(data->GetUnitOfferBlock()->IndexOfUnit(1), -1);
    ASSERT_NE(data->GetUpgradeBlock(), nullptr);
    EXPECT_EQ(data->GetUpgradeBlock()->exchange->entries->get_Item(0)->amount, 2);

    // The count is worked out from the record's current mode, so changing the field takes effect
    // without another Load.
    data->record->mode = FieldServiceData::kModeCraft;
    EXPECT_EQ(data->GetServiceListCount(), 1);
    data->record->mode = 3;
    EXPECT_EQ(data->GetServiceListCount(), 0) << "a mode of neither list enables none";
}

TEST_F(FieldServiceDataTest, SavesWriteTheChangedRecordThatReadsBack)
{
    FieldServiceData* data = FieldServiceData::get_Instance();
    ASSERT_TRUE(data->Load(cv::Str(kRecord)));
    // The getters hand out the live entries of the record, so changes made through them are what
    // the save writes.
    data->GetShopEntry(0)->get_State()->bought = 1;
    data->GetUnitOfferBlock()->offers->get_Item(0)->soldCount += 1;
    data->MarkUpgradeDone();
    EXPECT_TRUE(data->SaveServiceList());
    const std::string saved = Utf8(data->savedJson);
    EXPECT_NE(saved.find(R"("bought":1)"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"("soldCount":1,"unitId":9000000001)"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"("upgraded":1)"), std::string::npos) << saved;

    // The reset makes get_Instance build a new object, so the values checked below can only come
    // from the saved text. The old data pointer must not be used after it.
    ResetSingletonsForTests();
    FieldServiceData* again = FieldServiceData::get_Instance();
    ASSERT_TRUE(again->Load(cv::Str(saved.c_str())));
    EXPECT_TRUE(again->IsUpgradeDone());
    EXPECT_EQ(again->GetShopEntry(0)->get_State()->bought, 1);
}

TEST_F(FieldServiceDataTest, ATextThatIsNoRecordLeavesTheDataAsItWas)
{
    FieldServiceData* data = FieldServiceData::get_Instance();
    ASSERT_TRUE(data->Load(cv::Str(kRecord)));
    // In turn: no text, no JSON, a list instead of an object, a mode of the wrong type, and a mode
    // above the int32 maximum of 2147483647.
    for (const char* bad : {"", "not json", "[1,2]", R"({"mode":"shop"})", R"({"mode":3000000000})"})
    {
        EXPECT_FALSE(data->Load(cv::Str(bad))) << bad;
        EXPECT_EQ(data->GetServiceListCount(), 1) << bad;
    }
    // Null lists are accepted, unlike the texts above. The offer block still comes back with an
    // empty list, so callers need no null check on it.
    ASSERT_TRUE(data->Load(cv::Str(R"({"mode":1,"shop":null,"offer":null,"upgrade":{"exchange":{"entries":null}}})")));
    EXPECT_EQ(data->GetServiceListCount(), 0);
    EXPECT_EQ(data->GetUnitOfferBlock()->offers->get_Count(), 0);
    EXPECT_EQ(data->GetUpgradeBlock(), nullptr) << "a block without its cost record is not valid";
}
}  // namespace
