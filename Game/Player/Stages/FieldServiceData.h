#pragma once
// The field's service lists, kept in the player's saved field record: the shop entries (bought
// once each, restoring the battle units' gauges), the craft entries (an equipment piece made from
// an owned item), the units on offer with their discount and sold count, and the upgrade block
// (its cost and the exchange entries, done once each). The five field service panels and the unit
// detail's offer purchase read and change these lists and write them back through the saves.
//
// The record's mode says which of the shop and craft lists is enabled (kModeCraft, kModeShop;
// any other mode enables neither). Load takes the record's JSON text (the form ToJson writes);
// until a record is loaded the data is not ready, every list is empty and the service-list save
// gives false. A text that is no field record is logged and leaves the data as it was.
//
//     auto* data = Game::FieldServiceData::get_Instance();
//     for (int32_t i = 0; i < data->GetServiceListCount(); ++i)
//         Game::ShopEntry* entry = data->GetShopEntry(i);
//     data->GetUnitOfferBlock()->offers->get_Item(0)->soldCount += 1;
//     data->Save();
//
// This is the least store the field panels need: the saves write the record's JSON text into
// `savedJson`, and the user records' builder, which reads the saved field record from the user
// data at login (calling Load) and keeps the written text across starts, completes it when it
// lands. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
// A shop entry's state: its id (the command's parameter), the two gauge restores in percent, the
// price in the first currency and how often it was bought (above 0: bought).
class ShopEntryState final : public System::Object
{
public:
    int32_t id = 0;
    int32_t restoreA = 0;
    int32_t restoreB = 0;
    int32_t price = 0;
    int32_t bought = 0;
    CV_CLASS(ShopEntryState, System::Object, CV_SERIALIZED(id, restoreA, restoreB, price, bought));
};

// A shop entry's definition: the key of its picture and texts.
class ShopEntryDefinition final : public System::Object
{
public:
    cv::Str key;
    CV_CLASS(ShopEntryDefinition, System::Object, CV_SERIALIZED(key));
};

class ShopEntry final : public System::Object
{
public:
    ShopEntryState* state = nullptr;
    ShopEntryDefinition* definition = nullptr;

    ShopEntry() : state(cv::New<ShopEntryState>()), definition(cv::New<ShopEntryDefinition>()) {}
    ShopEntryState* get_State() const { return state; }
    ShopEntryDefinition* get_Definition() const { return definition; }
    CV_CLASS(ShopEntry, System::Object, CV_SERIALIZED(state, definition), CV_METHODS(get_State, get_Definition));
};

// A craft entry's product: its id (the command's parameter), the reward kind and id of the piece
// made, the key of the owned item it is made from and how often it was made (above 0: made).
class CraftProduct final : public System::Object
{
public:
    int32_t id = 0;
    int32_t rewardKind = 0;
    int32_t rewardId = 0;
    cv::Str key;
    int32_t made = 0;
    CV_CLASS(CraftProduct, System::Object, CV_SERIALIZED(id, rewardKind, rewardId, key, made));
};

class CraftPrice final : public System::Object
{
public:
    int32_t price = 0;
    CV_CLASS(CraftPrice, System::Object, CV_SERIALIZED(price));
};

class CraftEntry final : public System::Object
{
public:
    CraftProduct* product = nullptr;
    CraftPrice* price = nullptr;

    CraftEntry() : product(cv::New<CraftProduct>()), price(cv::New<CraftPrice>()) {}
    CraftProduct* get_Product() const { return product; }
    CraftPrice* get_Price() const { return price; }
    CV_CLASS(CraftEntry, System::Object, CV_SERIALIZED(product, price), CV_METHODS(get_Product, get_Price));
};

// One unit on offer: the discount in percent, how often it was sold, the unit's id.
class UnitOfferEntry final : public System::Object
{
public:
    int32_t discountPercent = 0;
    int32_t soldCount = 0;
    int64_t unitId = 0;
    CV_CLASS(UnitOfferEntry, System::Object, CV_SERIALIZED(discountPercent, soldCount, unitId));
};

class UnitOfferBlock final : public System::Object
{
public:
    cv::List<UnitOfferEntry*>* offers = nullptr;

    UnitOfferBlock() : offers(cv::New<cv::List<UnitOfferEntry*>>()) {}
    // The index of the offer of the unit, -1 when none.
    int32_t IndexOfUnit(int64_t unitId) const;
    CV_CLASS(UnitOfferBlock, System::Object, CV_SERIALIZED(offers), CV_METHODS(IndexOfUnit));
};

class UpgradeCost final : public System::Object
{
public:
    int32_t cost = 0;
    CV_CLASS(UpgradeCost, System::Object, CV_SERIALIZED(cost));
};

// One exchange: reward kind (21 item, 41 material), reward id, amount, how often done.
class ExchangeEntry final : public System::Object
{
public:
    int32_t rewardKind = 0;
    int32_t rewardId = 0;
    int32_t amount = 0;
    int32_t done = 0;
    CV_CLASS(ExchangeEntry, System::Object, CV_SERIALIZED(rewardKind, rewardId, amount, done));
};

class ExchangeRecord final : public System::Object
{
public:
    int32_t id = 0;
    cv::List<ExchangeEntry*>* entries = nullptr;

    ExchangeRecord() : entries(cv::New<cv::List<ExchangeEntry*>>()) {}
    CV_CLASS(ExchangeRecord, System::Object, CV_SERIALIZED(id, entries));
};

class UpgradeBlock final : public System::Object
{
public:
    UpgradeCost* cost = nullptr;
    ExchangeRecord* exchange = nullptr;
    CV_CLASS(UpgradeBlock, System::Object, CV_SERIALIZED(cost, exchange));
};

// The saved field record: what Load reads and the saves write.
class FieldServiceRecord final : public System::Object
{
public:
    int32_t mode = 0;
    cv::List<ShopEntry*>* shop = nullptr;
    cv::List<CraftEntry*>* craft = nullptr;
    UnitOfferBlock* offer = nullptr;
    UpgradeBlock* upgrade = nullptr;
    int32_t upgraded = 0;

    FieldServiceRecord()
        : shop(cv::New<cv::List<ShopEntry*>>()), craft(cv::New<cv::List<CraftEntry*>>()),
          offer(cv::New<UnitOfferBlock>())
    {
    }
    CV_CLASS(FieldServiceRecord, System::Object, CV_SERIALIZED(mode, shop, craft, offer, upgrade, upgraded));
};

class FieldServiceData final : public Singleton<FieldServiceData>
{
public:
    static constexpr int32_t kModeCraft = 1;
    static constexpr int32_t kModeShop = 2;

    FieldServiceRecord* record = nullptr;
    bool ready = false;
    // The text the last save wrote (null before the first).
    cv::Str savedJson;
    int32_t saveCount = 0;

    FieldServiceData() : record(cv::New<FieldServiceRecord>()) {}

    // Reads the saved field record; false (logged, nothing changed) for a text that is none.
    bool Load(cv::Str json);
    bool IsReady() const { return ready; }
    int32_t GetMode() const { return record->mode; }
    // The craft list's count in craft mode, the shop list's in shop mode, else 0.
    int32_t GetServiceListCount() const;
    // ArgumentOutOfRangeException outside the list.
    ShopEntry* GetShopEntry(int32_t index) const;
    CraftEntry* GetCraftEntry(int32_t index) const;
    UnitOfferBlock* GetUnitOfferBlock() const { return record->offer; }
    // The block when it holds its cost record, else null.
    UpgradeBlock* GetUpgradeBlock() const;
    bool IsUpgradeDone() const { return record->upgraded != 0; }
    // Sets the record's upgrade flag; the next save writes it.
    void MarkUpgradeDone() { record->upgraded = 1; }
    // Writes the record (the offers' sold counts among it).
    void Save();
    // Write the record when the data is ready; false otherwise.
    bool SaveServiceList();
    bool SaveExchangeList();
    cv::Str ToJson() const;

    CV_CLASS(FieldServiceData, Singleton<FieldServiceData>, CV_NONSERIALIZED(record, ready, savedJson, saveCount),
             CV_METHODS(Load, IsReady, GetMode, GetServiceListCount, GetShopEntry, GetCraftEntry, GetUnitOfferBlock,
                        GetUpgradeBlock, IsUpgradeDone, MarkUpgradeDone, Save, SaveServiceList, SaveExchangeList,
                        ToJson));
};

void RegisterFieldServiceClasses(cv::Image* image);
}  // namespace Game
