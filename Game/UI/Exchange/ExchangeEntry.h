#pragma once
// What the event screen's exchange confirmation popup shows, built once from its source: an
// exchange row (`EventEntryTable`: a real-money entry), a step row (`StepRewardTable`: paid in the
// row's cost kind), a store product (`PurchaseProductTable`, shown through the exchange row whose
// reward id is the product's key), a one-time reward record or a material trade record
// (Game/Player/Results/ExchangeRecords.h). The popup then reads the entry only.
//
//     auto* entry = cv::New<Game::Exchange::ExchangeEntry>(registry->get_EventEntryTable()->Get(id));
//     for (Game::Exchange::RewardLine* line : *entry->rewards) ...
//
// The field's upgrade exchanges (Game::ExchangeEntry, Game/Player/Stages/FieldServiceData.h) are saved
// records of another screen; these entries are display records that are never saved, so they live
// in a namespace of their own.
//
// Keys: an entry's title key is its decimal id followed by kTitleSuffix, its description key the
// id followed by kDescriptionSuffix (kInfoSuffix for one-time rewards and material trades). Every
// text goes through Localization::Get, so a missing key shows the key. A missing row, bundle or
// record throws NullReferenceException and leaves the entry half built, as the popup expects.
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Collections.h"

namespace Game
{
class EventRecord;
class EventStepRecord;
class PurchaseProductRecord;
class OneTimeReward;
class MaterialTrade;

namespace Exchange
{
CV_NAMESPACE("Game.Exchange");

// One line of an entry's reward list: the kind code (UiNameCode; 0 shows an empty line), the
// amount and the id text of the thing, as the reward-icon filler takes them.
class RewardLine final : public System::Object
{
public:
    int32_t kind = 0;
    int32_t count = 0;
    cv::Str id;

    RewardLine() = default;
    RewardLine(int32_t kind_, int32_t count_, cv::Str id_) : kind(kind_), count(count_), id(id_) {}
    CV_CLASS(RewardLine, System::Object, CV_SERIALIZED(kind, count, id));
};

class ExchangeEntry final : public System::Object
{
public:
    // The cost kinds of the sources without a kind name.
    static constexpr int32_t kRealMoney = -1;
    static constexpr int32_t kMaterialKind = 2;
    static constexpr int32_t kOneTimeKind = 6;
    static constexpr const char16_t kTitleSuffix[] = u"_title";
    static constexpr const char16_t kDescriptionSuffix[] = u"_desc";
    static constexpr const char16_t kInfoSuffix[] = u"_info";
    // An offer row of this kind (its key2, the shop's bundle offers) lists its reward bundle
    // instead of a description.
    static constexpr const char16_t kBundleLayout[] = u"shop_bundle";
    // A step row of this limit key (its key3) declares a purchase limit.
    static constexpr const char16_t kLimitedKey[] = u"limited";
    // A step row whose description key is this one shows the player's limit number in it.
    static constexpr const char16_t kLimitNumberKey[] = u"exchange_limit_desc";
    // The player's limit number until the profile's server setting reaches the popup.
    static constexpr int32_t kDefaultLimitNumber = 1000;
    // One-time reward types 11 to 15 describe themselves with a fixed key, formatted into
    // kFixedFormatKey with the reward's title.
    static constexpr int32_t kFirstFixedType = 11;
    static constexpr int32_t kLastFixedType = 15;
    static constexpr const char16_t kFixedFormatKey[] = u"one_time_reward_format";
    static constexpr const char16_t kFixedKeyPrefix[] = u"one_time_reward_";
    // A material trade that gives the currency (kind code 4).
    static constexpr int32_t kCurrencyKind = 4;
    static constexpr const char16_t kCurrencyTitleKey[] = u"currency_title";
    static constexpr const char16_t kCurrencyInfoKey[] = u"currency_info";
    static constexpr const char16_t kAmountSeparator[] = u" x";

    int32_t id = 0;
    cv::Str key;
    bool hasLimit = false;
    // Set by the popup's show operation: 0, a record index or a record id.
    int32_t callerValue = 0;
    int32_t kind = 0;
    cv::Str kindName;
    int32_t cost = 0;
    // Purchase limits; 0 or less: none.
    int32_t limitA = 0;
    int32_t limitB = 0;
    cv::Str descriptionKey;
    cv::Str description;
    // The title text, or for exchange rows its key; the popup localises it either way.
    cv::Str title;
    bool fixedDescription = false;
    int32_t period = 0;
    cv::List<RewardLine*>* rewards = nullptr;

    ExchangeEntry();
    // The shop's offer row (the event table: EventTable.tsv names its columns).
    explicit ExchangeEntry(EventRecord* row);
    // The shop's step row (EventStepTable.tsv).
    explicit ExchangeEntry(EventStepRecord* row);
    explicit ExchangeEntry(PurchaseProductRecord* product);
    explicit ExchangeEntry(OneTimeReward* record);
    explicit ExchangeEntry(MaterialTrade* record);

    // The decimal id followed by the suffix.
    static cv::Str KeyOf(int32_t id, cv::Str suffix);
    // The fixed description key of a one-time reward type (11 to 15), null for other types.
    static cv::Str FixedDescriptionKey(int32_t type);

    CV_CLASS(ExchangeEntry, System::Object,
             CV_SERIALIZED(id, key, hasLimit, callerValue, kind, kindName, cost, limitA, limitB, descriptionKey,
                           description, title, fixedDescription, period, rewards));
};

void RegisterExchangeClasses(cv::Image* image);
}  // namespace Exchange
}  // namespace Game
