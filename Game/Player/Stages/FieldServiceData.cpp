/*
 * Loads the field's service record from JSON, answers questions about its lists and serializes it
 * back to text. Load parses, repairs and only then swaps the record in, so the accessors can use
 * the lists and the offer block without null checks. The upgrade block is the exception and may be
 * missing. Callers change the shared record objects directly, and those changes reach savedJson
 * only at the next save.
 */
#include "Game/Player/Stages/FieldServiceData.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
template <class T>
T* ItemOrThrow(cv::List<T*>* list, int32_t index)
{
    // A null list and a bad index end in the same exception. With 3 entries, 0 to 2 pass, while -1
    // and 3 throw.
    if (list == nullptr || index < 0 || index >= list->get_Count())
        cv::ThrowByName("System", "ArgumentOutOfRangeException", "index");
    return list->get_Item(index);
}

template <class T, class Drop>
void DropWhere(cv::List<T*>* list, Drop drop)
{
    // Runs from the back, because RemoveAt shifts the later entries down and a forward loop would
    // skip the one after each removal.
    for (int32_t i = list->get_Count() - 1; i >= 0; --i)
        if (drop(list->get_Item(i)))
            list->RemoveAt(i);
}
}  // namespace

int32_t UnitOfferBlock::IndexOfUnit(int64_t unitId) const
{
    for (int32_t i = 0; i < offers->get_Count(); ++i)
        if (offers->get_Item(i) != nullptr && offers->get_Item(i)->unitId == unitId)
            return i;
    return -1;
}

bool FieldServiceData::Load(cv::Str json)
{
    FieldServiceRecord* read = nullptr;
    // Holds the text itself for the log when parsing gives no record without throwing; an
    // exception replaces it with its message.
    cv::Str problem = json;
    if (!cv::Str::IsNullOrEmpty(json))
    {
        try
        {
            read = JsonUtil::Deserialize<FieldServiceRecord>(json);
        }
        catch (System::Exception* e)
        {
            problem = e->get_Message();
        }
    }
    if (read == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The field service text is not a field record: {0}"), problem));
        return false;
    }
    // Absent or null members read as empty lists; null entries are dropped, so every reader may
    // take an entry's parts as present.
    if (read->shop == nullptr)
        read->shop = cv::New<cv::List<ShopEntry*>>();
    DropWhere(read->shop, [](ShopEntry* e) { return e == nullptr || e->state == nullptr || e->definition == nullptr; });
    if (read->craft == nullptr)
        read->craft = cv::New<cv::List<CraftEntry*>>();
    DropWhere(read->craft, [](CraftEntry* e) { return e == nullptr || e->product == nullptr || e->price == nullptr; });
    if (read->offer == nullptr)
        read->offer = cv::New<UnitOfferBlock>();
    if (read->offer->offers == nullptr)
        read->offer->offers = cv::New<cv::List<UnitOfferEntry*>>();
    DropWhere(read->offer->offers, [](UnitOfferEntry* e) { return e == nullptr; });
    // A missing upgrade or exchange stays null, unlike the lists above; only an exchange that is
    // present gets its entries repaired.
    if (read->upgrade != nullptr && read->upgrade->exchange != nullptr)
    {
        if (read->upgrade->exchange->entries == nullptr)
            read->upgrade->exchange->entries = cv::New<cv::List<ExchangeEntry*>>();
        DropWhere(read->upgrade->exchange->entries, [](ExchangeEntry* e) { return e == nullptr; });
    }
    // Assigned last, so a failed load leaves the earlier record and its ready state in place.
    record = read;
    ready = true;
    return true;
}

int32_t FieldServiceData::GetServiceListCount() const
{
    // The mode decides even when both lists hold entries: in shop mode, 3 shop and 5 craft entries
    // give 3.
    if (record->mode == kModeCraft)
        return record->craft->get_Count();
    if (record->mode == kModeShop)
        return record->shop->get_Count();
    return 0;
}

ShopEntry* FieldServiceData::GetShopEntry(int32_t index) const { return ItemOrThrow(record->shop, index); }

CraftEntry* FieldServiceData::GetCraftEntry(int32_t index) const { return ItemOrThrow(record->craft, index); }

UpgradeBlock* FieldServiceData::GetUpgradeBlock() const
{
    UpgradeBlock* block = record->upgrade;
    return block != nullptr && block->cost != nullptr ? block : nullptr;
}

void FieldServiceData::Save()
{
    savedJson = ToJson();
    ++saveCount;
}

bool FieldServiceData::SaveServiceList()
{
    // Before a successful Load the record is just the empty default, and saving it would put that
    // into savedJson. Save itself makes no such check.
    if (!ready)
        return false;
    Save();
    return true;
}

bool FieldServiceData::SaveExchangeList() { return SaveServiceList(); }

cv::Str FieldServiceData::ToJson() const { return JsonUtil::Serialize(record); }

void RegisterFieldServiceClasses(cv::Image* image)
{
    cv::RegisterClass<ShopEntryState>(image);
    cv::RegisterClass<ShopEntryDefinition>(image);
    cv::RegisterClass<ShopEntry>(image);
    cv::RegisterClass<CraftProduct>(image);
    cv::RegisterClass<CraftPrice>(image);
    cv::RegisterClass<CraftEntry>(image);
    cv::RegisterClass<UnitOfferEntry>(image);
    cv::RegisterClass<UnitOfferBlock>(image);
    cv::RegisterClass<UpgradeCost>(image);
    cv::RegisterClass<ExchangeEntry>(image);
    cv::RegisterClass<ExchangeRecord>(image);
    cv::RegisterClass<UpgradeBlock>(image);
    cv::RegisterClass<FieldServiceRecord>(image);
    cv::RegisterClass<Singleton<FieldServiceData>>(image);
    cv::RegisterClass<FieldServiceData>(image);
}
}  // namespace Game
