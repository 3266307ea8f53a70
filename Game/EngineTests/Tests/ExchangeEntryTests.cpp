// The exchange popup's entries from their five sources: the limits and texts of an exchange row,
// the reward lines of a bundle row, a step row's cost kind, a store product matched to its row,
// the two description forms of one-time rewards and the things material trades resolve to.
#include <gtest/gtest.h>

#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/UiNameCode.h"
#include "Game/Player/Results/ExchangeRecords.h"
#include "Game/UI/Exchange/ExchangeEntry.h"

namespace ExchangeEntryTests
{
using Game::Exchange::ExchangeEntry;
using Game::Exchange::RewardLine;
using Game::Localization;

// Takes std::string so that a case can splice runtime text, such as a product id, into its JSON.
cv::Str T(const std::string& text) { return cv::Str(text.c_str()); }

// Flattens the reward lines into one string, so a single comparison checks order, number and
// content. A line of kind 3, id item_a and count 2 becomes "3:item_ax2 ", with the trailing space;
// an empty id leaves nothing between the colon and the x.
std::string Lines(ExchangeEntry* entry)
{
    std::string out;
    for (RewardLine* line : *entry->rewards)
        out += std::to_string(line->kind) + ":" + Utf8Of(line->id) + "x" + std::to_string(line->count) + " ";
    return out;
}

class ExchangeEntryTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        data = Game::MasterDataRegistry::get_Instance();
        // Rows of the cases' own: a plain row with the second limit only, two bundle rows (one
        // bundle of a single triple, one of four) and one whose bundle is missing.
        ASSERT_GT(data->get_RewardBundleTable()->MergeAllJson(T(
                      R"([{"id":909001,"number":9001,"rewardKind1":"gem","rewardAmount1":0},)"
                      R"({"id":909002,"number":9002,"rewardKind1":"coin","rewardAmount1":100,)"
                      R"("rewardKind2":"item","rewardId2":"item_a","rewardAmount2":2,"rewardKind5":"gem","rewardAmount5":5,)"
                      R"("rewardKind10":"coin","rewardAmount10":7,"rewardKind3":"coin","rewardAmount3":0}])")),
                  0);
        // value4 links a shop_bundle row to a bundle id: 929002 to 909001 and 929003 to 909002,
        // while the 1 in 929004 matches neither. 929001 has no bundle link at all.
        ASSERT_GT(data->get_EventTable()->MergeAllJson(T(
                      R"([{"id":929001,"no":9001,"key1":"pack_a","key5":"gem","key7":"shop_a","value2":50,)"
                      R"("value1":480,"value8":30,"value3":7,"value6":0,"value7":1},)"
                      R"({"id":929002,"no":9002,"key1":"pack_b","key2":"shop_bundle","value4":909001,)"
                      R"("key5":"coin","key7":"","value2":10,"value6":1},)"
                      R"({"id":929003,"no":9003,"key1":"pack_c","key2":"shop_bundle","value4":909002,)"
                      R"("key5":"gem","value2":3},)"
                      R"({"id":929004,"no":9004,"key1":"pack_d","key2":"shop_bundle","value4":1,"key5":"gem"}])")),
                  0);
        // Set before any entry is built, because the constructor formats the description. The {0}
        // receives value8, here 30.
        Localization::SetOverride(CV_LIT(u"929001_desc"), CV_LIT(u"{0}% off"));
        Localization::SetOverride(CV_LIT(u"929001_title"), CV_LIT(u"Pack A"));
    }
    void TearDown() override
    {
        // Removes the overrides and event rows a case added, so that they cannot affect the next
        // one.
        Localization::ClearOverrides();
        data->get_EventTable()->Clear();
        data->get_EventStepTable()->Clear();
        BindingsTest::TearDown();
    }
    Game::MasterDataRegistry* data = nullptr;
};

TEST_F(ExchangeEntryTest, AnExchangeRowGivesItsLimitsAndItsDescriptionFormattedWithItsDiscount)
{
    // The cost comes from value1 (480), not from value2 (50), and the kind is real money although
    // key5 says gem.
    auto* entry = cv::New<ExchangeEntry>(data->get_EventTable()->Get(929001));
    EXPECT_EQ(Utf8Of(entry->key), "pack_a");
    EXPECT_TRUE(entry->hasLimit);  // limit A 0 and limit B 1
    EXPECT_EQ(entry->kind, ExchangeEntry::kRealMoney);
    EXPECT_EQ(entry->cost, 480);
    EXPECT_EQ(entry->period, 7);
    EXPECT_EQ(Utf8Of(entry->title), "929001_title");  // the key: the popup localises it
    EXPECT_EQ(Utf8Of(entry->description), "30% off");
    // Without a bundle the list exists but is empty, so callers can walk it without a null check.
    EXPECT_EQ(entry->rewards->get_Count(), 0);

    // A row without limits declares none.
    EXPECT_FALSE(cv::New<ExchangeEntry>(data->get_EventTable()->Get(929003))->hasLimit);
}

TEST_F(ExchangeEntryTest, ABundleRowListsItsOwnRewardThenTheFirstTripleAndTheFilledOnes)
{
    auto* single = cv::New<ExchangeEntry>(data->get_EventTable()->Get(929002));
    // Codes are looked up by name, so the expected lines do not depend on their numbers.
    const int32_t gem = Game::UiNameCode::FromName(CV_LIT(u"gem"));
    const int32_t coin = Game::UiNameCode::FromName(CV_LIT(u"coin"));
    const int32_t item = Game::UiNameCode::FromName(CV_LIT(u"item"));
    // The first triple counts even at 0; the empty ones after it do not.
    EXPECT_EQ(Lines(single), std::to_string(coin) + ":x10 " + std::to_string(gem) + ":x0 ");
    EXPECT_TRUE(single->hasLimit);

    auto* four = cv::New<ExchangeEntry>(data->get_EventTable()->Get(929003));
    // The row's own gem x3 comes first, then triples 1, 2, 5 and 10. Triple 3 names coin but has
    // amount 0, so it is skipped. Triples follow their number, not their place in the JSON, where
    // 10 stands before 3.
    EXPECT_EQ(Lines(four), std::to_string(gem) + ":x3 " + std::to_string(coin) + ":x100 " + std::to_string(item) +
                               ":item_ax2 " + std::to_string(gem) + ":x5 " + std::to_string(coin) + ":x7 ");

    EXPECT_THROW(cv::New<ExchangeEntry>(data->get_EventTable()->Get(929004)), System::NullReferenceException*);
    // The cast picks the constructor, since a bare nullptr would not say which record type is
    // meant. The exception is thrown as a pointer, so the expected type is a pointer too.
    EXPECT_THROW(cv::New<ExchangeEntry>(static_cast<Game::EventRecord*>(nullptr)), System::NullReferenceException*);
}

TEST_F(ExchangeEntryTest, AStepRowCostsItsKindAndAStoreProductShowsTheRowOfItsKey)
{
    ASSERT_GT(data->get_EventStepTable()->MergeAllJson(T(
                  R"([{"id":719001,"no":9001,"key1":"step","key3":"limited","key4":"gem","value2":120,"value4":1,"value3":2}])")),
              0);
    // Must precede the construction: a step entry stores its title already localised, whereas an
    // exchange row's entry keeps the key.
    Localization::SetOverride(CV_LIT(u"719001_title"), CV_LIT(u"Step"));
    auto* step = cv::New<ExchangeEntry>(data->get_EventStepTable()->Get(719001));
    EXPECT_EQ(step->kind, Game::UiNameCode::FromName(CV_LIT(u"gem")));
    EXPECT_EQ(Utf8Of(step->kindName), "gem");
    EXPECT_EQ(step->cost, 120);
    EXPECT_TRUE(step->hasLimit);
    // Packs both limits into one number: 1 * 10 + 2 = 12. The row gives value4 as 1 and value3 as
    // 2, so swapped limits would show as 21.
    EXPECT_EQ(step->limitA * 10 + step->limitB, 12);
    EXPECT_EQ(Utf8Of(step->title), "Step");
    ASSERT_GT(data->get_EventStepTable()->MergeAllJson(T(R"([{"id":719002,"no":9002,"key1":"free","key4":"gem"}])")), 0);
    EXPECT_FALSE(cv::New<ExchangeEntry>(data->get_EventStepTable()->Get(719002))->hasLimit);

    // Uses a product already in the table; its id is spliced into key7 of the row below, which is
    // how the two are matched.
    Game::PurchaseProductRecord* product = data->get_PurchaseProductTable()->GetAt(0);
    ASSERT_NE(product, nullptr);
    // No exchange row names the product yet.
    EXPECT_THROW(cv::New<ExchangeEntry>(product), System::NullReferenceException*);
    ASSERT_GT(data->get_EventTable()->MergeAllJson(T(R"([{"id":929010,"no":9010,"key1":"store_a","key7":")" +
                                                          Utf8Of(product->productId) +
                                                          R"(","value1":99,"value6":3,"value3":2}])")),
              0);
    auto* sold = cv::New<ExchangeEntry>(product);
    EXPECT_EQ(sold->id, 929010);
    EXPECT_EQ(Utf8Of(sold->key), "store_a");
    EXPECT_EQ(sold->kind, ExchangeEntry::kRealMoney);
    EXPECT_FALSE(sold->hasLimit);  // a product's limits are read but not declared
    // Limit A of 3 and cost of 99 give 3 * 100 + 99 = 399.
    EXPECT_EQ(sold->limitA * 100 + sold->cost, 399);
}

TEST_F(ExchangeEntryTest, OneTimeRewardsOfTheFixedTypesDescribeThemselvesWithTheirTitle)
{
    // The record's key "42" serves twice: parsed as the entry's id, and as the prefix of its title
    // and info texts.
    Localization::SetOverride(CV_LIT(u"42_title"), CV_LIT(u"Gift"));
    Localization::SetOverride(CV_LIT(u"one_time_reward_12"), CV_LIT(u"Daily"));
    Localization::SetOverride(CV_LIT(u"one_time_reward_format"), CV_LIT(u"{0}: {1}"));
    Localization::SetOverride(CV_LIT(u"42_info"), CV_LIT(u"About the gift"));
    // Only the type varies between records, so any difference in the description comes from it.
    // Call it after the overrides are set, as the texts are resolved during construction.
    auto make = [](int32_t type) {
        auto* record = cv::New<Game::OneTimeReward>();
        record->key = CV_LIT(u"42");
        record->amount = 5;
        record->type = type;
        return cv::New<ExchangeEntry>(record);
    };
    ExchangeEntry* fixed = make(12);
    EXPECT_EQ(fixed->id, 42);
    EXPECT_EQ(fixed->kind, ExchangeEntry::kOneTimeKind);
    EXPECT_EQ(fixed->cost, 5);
    EXPECT_TRUE(fixed->fixedDescription);
    EXPECT_EQ(Utf8Of(fixed->descriptionKey), "one_time_reward_12");
    // The format's {0} takes the text of the type and {1} the record's title, giving "Daily:
    // Gift".
    EXPECT_EQ(Utf8Of(fixed->description), "Daily: Gift");
    // Types outside the fixed set, here on both sides of 12 and zero, fall back to the record's
    // own info text.
    for (int32_t type : {10, 16, 0})
    {
        ExchangeEntry* other = make(type);
        EXPECT_FALSE(other->fixedDescription) << type;
        EXPECT_EQ(Utf8Of(other->description), "About the gift") << type;
    }
}

TEST_F(ExchangeEntryTest, AMaterialTradeResolvesItsThingByKind)
{
    Game::MaterialRecord* material = data->get_MaterialTable()->GetAt(0);
    Game::ItemRecord* item = data->get_ItemTable()->GetAt(0);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(item, nullptr);
    Localization::SetOverride(CV_LIT(u"currency_title"), CV_LIT(u"Stamina"));
    // Only the material gets a title here. The item has none, so its case expects the bare key,
    // which is what a missing text gives back.
    Localization::SetOverride(ExchangeEntry::KeyOf(material->id, CV_LIT(ExchangeEntry::kTitleSuffix)), CV_LIT(u"Ore"));
    // kind and itemKey go into the trade record; title and descriptionKey are what the entry must
    // show for them.
    struct Case
    {
        cv::Str kind;
        cv::Str itemKey;
        std::string title, descriptionKey;
    };
    const std::string materialId = std::to_string(material->id), itemId = std::to_string(item->id);
    // Stamina ignores the item key and uses the currency texts. Material and item look up the key
    // in their own table. An unknown name or an unhandled kind does not throw: it resolves to id
    // 0, hence "0_title" and "0_info".
    const Case cases[] = {
        {CV_LIT(u"stamina"), CV_LIT(u"anything"), "Stamina x3", "currency_info"},
        {CV_LIT(u"material"), material->nameKey, "Ore x3", materialId + "_info"},
        {CV_LIT(u"item"), item->nameKey, itemId + "_title x3", itemId + "_info"},
        {CV_LIT(u"material"), CV_LIT(u"no_such_material"), "0_title x3", "0_info"},
        {CV_LIT(u"gem"), CV_LIT(u"x"), "0_title x3", "0_info"},
    };
    for (const Case& c : cases)
    {
        auto* record = cv::New<Game::MaterialTrade>();
        record->id = 7;
        record->key = CV_LIT(u"trade");
        record->itemKey = c.itemKey;
        record->kindName = c.kind;
        // The amount becomes the "x3" at the end of every expected title.
        record->amount = 3;
        record->cost = 25;
        auto* entry = cv::New<ExchangeEntry>(record);
        EXPECT_EQ(Utf8Of(entry->title), c.title) << Utf8Of(record->kindName);
        EXPECT_EQ(Utf8Of(entry->descriptionKey), c.descriptionKey) << Utf8Of(record->kindName);
        EXPECT_EQ(entry->kind, ExchangeEntry::kMaterialKind);
        // The kind name is the text of code 2 in every case, not the record's own kindName, which
        // only selects the thing traded.
        EXPECT_EQ(Utf8Of(entry->kindName), Utf8Of(Game::UiNameCode::ToName(2)));
        // Id 7 and cost 25 give 7 * 100 + 25 = 725; the id is the trade's, not that of the
        // material or item.
        EXPECT_EQ(entry->id * 100 + entry->cost, 725);
        EXPECT_FALSE(entry->hasLimit);
    }
}
}  // namespace ExchangeEntryTests
