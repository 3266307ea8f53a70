/*
 * Turns one table row or saved record into a flat display entry: localised texts, cost, limits
 * and, for bundle offers, a reward list. Each source constructor first delegates to the default
 * one, which creates the empty list, then raises on a null source before copying fields. Text keys
 * are built from a number, so the id or the resolved thing has to be known before the texts are
 * looked up. Rows and bundles that an entry depends on come from the master data registry, and the
 * finished entry holds copied values and texts instead of its source.
 */
#include "Game/UI/Exchange/ExchangeEntry.h"

#include "Game/Common/CommonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/UiNameCode.h"
#include "Game/Player/Results/ExchangeRecords.h"
#include "Game/UI/Exchange/ExchangePopup.h"
#include "Game/UI/Exchange/ExchangePopupRun.h"
#include "Kits/Corvic/Convert.h"
#include "ScriptingAPI/DebugClasses.h"

namespace Game::Exchange
{
namespace
{
// Hands the pointer back, so the check can sit inside an expression, as in
// Required(product)->productId.
template <typename T>
T* Required(T* value)
{
    if (value == nullptr)
        cv::ThrowNullReference();
    return value;
}

// Appends without looking at the count; a caller that wants empty rewards skipped has to test
// first.
void AddLine(cv::List<RewardLine*>* lines, cv::Str kindName, int32_t count, cv::Str id)
{
    lines->Add(cv::New<RewardLine>(UiNameCode::FromName(kindName), count, id));
}

// The id of the thing a material trade gives: an item's or a material's row id, else 0.
int32_t ResolveTradeThing(MaterialTrade* record, int32_t code)
{
    // The code picks the table: 20 compares the item's nameKey, 40 looks the material up by key.
    // An unmatched key does not raise; it gives 0, the same result as a code with no table here.
    MasterDataRegistry* registry = MasterDataRegistry::get_Instance();
    const cv::Str itemKey = record->itemKey;
    if (code == 20)
    {
        ItemRecord* item = registry->get_ItemTable()->Find([&](ItemRecord* row) { return row->nameKey == itemKey; });
        return item != nullptr ? item->id : 0;
    }
    if (code == 40)
    {
        MaterialRecord* material = registry->get_MaterialTable()->FindByKey(itemKey);
        VexraEngine::Debug::Log(cv::Concat({CV_LIT(u"ExchangeEntry: material trade "), itemKey, CV_LIT(u" -> "),
                                            material != nullptr ? cv::ToText(cv::BoxValue(material->id)) : cv::Str(CV_LIT(u"none"))}));
        return material != nullptr ? material->id : 0;
    }
    return 0;
}
}  // namespace

ExchangeEntry::ExchangeEntry() : rewards(cv::New<cv::List<RewardLine*>>()) {}

cv::Str ExchangeEntry::KeyOf(int32_t value, cv::Str suffix)
{
    return cv::ToText(cv::BoxValue(value)) + suffix;
}

// Both ends are included: 12 gives "one_time_reward_12", while 10 and 16 give a null string, which
// the one-time reward constructor tests to choose its other key.
cv::Str ExchangeEntry::FixedDescriptionKey(int32_t type)
{
    if (type < kFirstFixedType || type > kLastFixedType)
        return cv::Str();
    return CV_LIT(kFixedKeyPrefix) + cv::ToText(cv::BoxValue(type));
}

ExchangeEntry::ExchangeEntry(EventRecord* row) : ExchangeEntry()
{
    Required(row);
    id = row->id;
    key = row->key1;
    // Either limit is enough: 0 and 3 set the flag, 0 and 0 leave it clear.
    hasLimit = row->value6 >= 1 || row->value7 > 0;
    kind = kRealMoney;
    cost = row->value1;
    limitA = row->value6;
    limitB = row->value7;
    period = row->value3;
    title = KeyOf(id, CV_LIT(kTitleSuffix));
    descriptionKey = KeyOf(id, CV_LIT(kDescriptionSuffix));
    // Bundle rows keep this plain text; other rows replace it below with the text formatted with
    // value8.
    description = Localization::Get(descriptionKey);
    if (row->key2 != cv::Str(CV_LIT(kBundleLayout)))
    {
        description = Localization::Format(descriptionKey, row->value8);
        return;
    }
    // The row's own reward comes first, ahead of the bundle's, and is already in the list if the
    // bundle lookup then raises.
    AddLine(rewards, row->key5, row->value2, row->key7);
    RewardBundleRecord* bundle = Required(MasterDataRegistry::get_Instance()->get_RewardBundleTable()->Get(row->value4));
    // The first bundle reward is added whatever its amount. Rewards 2 to 10 need an amount above
    // 0, so the list ends with 2 to 11 lines.
    AddLine(rewards, bundle->rewardKind1, bundle->rewardAmount1, bundle->rewardId1);
// Pastes the number into the field names: 3 reads rewardKind3, rewardAmount3 and rewardId3.
#define GAME_DETAIL_BUNDLE_LINE(n)                                                       \
    if (bundle->rewardAmount##n > 0)                                                     \
        AddLine(rewards, bundle->rewardKind##n, bundle->rewardAmount##n, bundle->rewardId##n);
    GAME_DETAIL_BUNDLE_LINE(2) GAME_DETAIL_BUNDLE_LINE(3) GAME_DETAIL_BUNDLE_LINE(4) GAME_DETAIL_BUNDLE_LINE(5)
    GAME_DETAIL_BUNDLE_LINE(6) GAME_DETAIL_BUNDLE_LINE(7) GAME_DETAIL_BUNDLE_LINE(8) GAME_DETAIL_BUNDLE_LINE(9)
    GAME_DETAIL_BUNDLE_LINE(10)
#undef GAME_DETAIL_BUNDLE_LINE
}

ExchangeEntry::ExchangeEntry(EventStepRecord* row) : ExchangeEntry()
{
    Required(row);
    id = row->id;
    key = row->key1;
    // The flag comes from key3 alone; the two limits are copied below whatever it says.
    hasLimit = row->key3 == cv::Str(CV_LIT(kLimitedKey));
    kind = UiNameCode::FromName(row->key4);
    kindName = row->key4;
    cost = row->value2;
    limitA = row->value4;
    limitB = row->value3;
    title = Localization::Get(KeyOf(id, CV_LIT(kTitleSuffix)));
    descriptionKey = KeyOf(id, CV_LIT(kDescriptionSuffix));
    description = descriptionKey == cv::Str(CV_LIT(kLimitNumberKey)) ? Localization::Format(descriptionKey, kDefaultLimitNumber)
                                                            : Localization::Get(descriptionKey);
}

ExchangeEntry::ExchangeEntry(PurchaseProductRecord* product) : ExchangeEntry()
{
    const cv::Str productKey = Required(product)->productId;
    // The product is matched by its productId against the row's key7, and the texts, cost and
    // limits then come from that row. A product without a row raises here, before any field is
    // set.
    EventRecord* row = Required(MasterDataRegistry::get_Instance()->get_EventTable()->Find(
        [&](EventRecord* candidate) { return candidate->key7 == productKey; }));
    id = row->id;
    key = row->key1;
    title = Localization::Get(KeyOf(id, CV_LIT(kTitleSuffix)));
    descriptionKey = KeyOf(id, CV_LIT(kDescriptionSuffix));
    description = Localization::Get(descriptionKey);
    period = row->value3;
    limitA = row->value6;
    limitB = row->value7;
    cost = row->value1;
    kind = kRealMoney;
}

ExchangeEntry::ExchangeEntry(OneTimeReward* record) : ExchangeEntry()
{
    Required(record);
    id = CommonUtil::ToInt(record->key);
    cost = record->amount;
    kind = kOneTimeKind;
    // Set before the branch because the fixed description takes the title as its second argument.
    title = Localization::Get(KeyOf(id, CV_LIT(kTitleSuffix)));
    cv::Str fixedKey = FixedDescriptionKey(record->type);
    if (!fixedKey.IsNull())
    {
        descriptionKey = fixedKey;
        fixedDescription = true;
        description = Localization::Format(CV_LIT(kFixedFormatKey), Localization::Get(descriptionKey), title);
        return;
    }
    descriptionKey = KeyOf(id, CV_LIT(kInfoSuffix));
    description = Localization::Get(descriptionKey);
}

ExchangeEntry::ExchangeEntry(MaterialTrade* record) : ExchangeEntry()
{
    Required(record);
    // This code describes what the trade gives. The entry's kind describes what is paid, so it is
    // set to kMaterialKind below whatever the code is.
    const int32_t code = UiNameCode::FromName(record->kindName);
    const int32_t thing = ResolveTradeThing(record, code);
    VexraEngine::Debug::Log(cv::Concat({CV_LIT(u"ExchangeEntry: "), record->itemKey, CV_LIT(u" resolves to "),
                                        cv::ToText(cv::BoxValue(thing))}));
    id = record->id;
    key = record->key;
    hasLimit = false;
    kind = kMaterialKind;
    kindName = UiNameCode::ToName(kMaterialKind);
    cost = record->cost;
    limitA = 0;
    limitB = 0;
    // Joined on after the title is localised, so it never becomes part of the key: an amount of 5
    // adds " x5".
    const cv::Str amount = CV_LIT(kAmountSeparator) + cv::ToText(cv::BoxValue(record->amount));
    // The currency has no row to resolve, so thing is 0 here and fixed keys are used. Otherwise a
    // thing of 31 reads "31_title" and "31_info".
    if (code == kCurrencyKind)
    {
        title = Localization::Get(CV_LIT(kCurrencyTitleKey)) + amount;
        descriptionKey = CV_LIT(kCurrencyInfoKey);
    }
    else
    {
        title = Localization::Get(KeyOf(thing, CV_LIT(kTitleSuffix))) + amount;
        descriptionKey = KeyOf(thing, CV_LIT(kInfoSuffix));
    }
    description = Localization::Get(descriptionKey);
}

// Registers the entry types together with the records, counters and popup classes they work with.
// Classes are listed by hand, so a new one in this group needs its own line.
void RegisterExchangeClasses(cv::Image* image)
{
    cv::RegisterClass<RewardLine>(image);
    cv::RegisterClass<ExchangeEntry>(image);
    cv::RegisterClass<OneTimeReward>(image);
    cv::RegisterClass<OneTimeRewardList>(image);
    cv::RegisterClass<MaterialTrade>(image);
    cv::RegisterClass<MaterialTradeList>(image);
    cv::RegisterClass<ExchangeCount>(image);
    cv::RegisterClass<PurchaseCounter>(image);
    cv::RegisterClass<PurchaseCounters>(image);
    cv::RegisterClass<UiPanelBehaviour02>(image);
    cv::RegisterClass<ExchangePopupRun>(image);
}
}  // namespace Game::Exchange
