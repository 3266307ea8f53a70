// The menu screen manager's panel actions: sale, unequip for a fee, use, the equipment and combine
// popups, the popup-11 notifications, the lock toggle and the moves between storage lists 1 and 2.
// Every store changes only in a request's success callback.
#include <climits>

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Records/SmallRecords.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/DetailPanels/MenuScreenParts.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UIButton.h"

namespace Game
{
namespace
{
constexpr int32_t kSellEquipmentAction = 15;
constexpr int32_t kSellItemAction = 16;
constexpr int32_t kUnequipAction = 44;
constexpr const char16_t kItemCounters[] = u"ItemCounters";

// The callbacks kept for the life of the process: the two sales' success callbacks and the
// failure callbacks that do nothing.
struct MenuActionStatics
{
    RequestListener* equipmentSold = nullptr;
    RequestListener* itemSold = nullptr;
    RequestListener* ignoreFailure = nullptr;
};
MenuActionStatics& ActionState() { return cv::Statics<MenuActionStatics>(); }

RequestListener* EquipmentSoldCallback()
{
    // A reference to the static slot, so what the first call stores is what later calls return.
    // The lambda captures nothing, so one listener can serve every equipment sale.
    RequestListener*& kept = ActionState().equipmentSold;
    if (kept == nullptr)
        kept = RequestListener::FromLambda([](ServerRequest*) { MenuScreenManager::OnEquipmentSold(); });
    return kept;
}

RequestListener* ItemSoldCallback()
{
    RequestListener*& kept = ActionState().itemSold;
    if (kept == nullptr)
        kept = RequestListener::FromLambda([](ServerRequest*) { MenuScreenManager::OnKind3Sold(); });
    return kept;
}

RequestListener* IgnoreFailure()
{
    // Handed to the two move requests in MoveToList, where a failed request needs no undoing:
    // nothing has been changed before the answer.
    RequestListener*& kept = ActionState().ignoreFailure;
    if (kept == nullptr)
        kept = RequestListener::FromLambda([](ServerRequest*) {});
    return kept;
}

void Notice(const char16_t* key) { MessageBoxManager::ShowMessageKey(MenuParts::TextOf(key)); }

// Wraps the one id in a list of strings before serializing, so id 42 goes out as a list holding
// "42" and not as a bare number.
cv::Str IdListJson(cv::Str id)
{
    auto* list = cv::New<cv::List<cv::Str>>();
    list->Add(id);
    return JsonUtil::Serialize(list);
}

int32_t ModelInt(const char16_t* key, int32_t fallback)
{
    // TextOf keeps one string for each literal, so repeated reads of a setting make no new key;
    // only the fallback is boxed on each call.
    return ModelTable::get_Instance()->GetIntValue(MenuParts::TextOf(key), cv::BoxValue<int32_t>(fallback));
}

void LogAction(cv::Str text) { GameLog::Info(text); }
}  // namespace

// Works only while a button's click is being handled, because it reads UIButton::current and
// raises a null reference when there is none. The id is the one TaggedId reads from that button's
// transform.
int64_t MenuScreenManager::ClickedId()
{
    cv::Ref<NGUI::UIButton> button(NGUI::UIButton::current);
    if (button == nullptr)
        cv::ThrowNullReference();
    return TaggedId(button->get_transform());
}

// --- Sale -----------------------------------------------------------------------------------------

void MenuScreenManager::OnSellClicked()
{
    // Kept in the member because ConfirmSell runs later, from the message box, and finds the
    // object again by this id.
    selectedId = ClickedId();
    int32_t price = 0;
    cv::Str nameKey, questionKey;
    switch (UniqueIdGenerator::KindOf(selectedId))
    {
    case 3:
    {
        ListEntry* entry = ItemInventory::get_Instance()->FindEntry(selectedId);
        if (entry == nullptr || entry->get_Value() == nullptr)
            cv::ThrowNullReference();
        price = entry->get_Value()->value;
        nameKey = cv::DecimalText(entry->get_Value()->id) + CV_LIT(MenuParts::kNameSuffix);
        questionKey = CV_LIT(MenuParts::kSellItemKey);
        break;
    }
    case DataEntryValue::kUidKind:
    {
        DataEntry* entry = UserStorage::get_Instance()->GetOrNull(selectedId);
        if (entry == nullptr || entry->get_Second() == nullptr)
            cv::ThrowNullReference();
        // The same mark that OnLockClicked sets: a locked piece gets a notice and never reaches
        // the price question.
        if (entry->GetFirstMark() >= 1)
        {
            Notice(MenuParts::kLockedKey);
            return;
        }
        price = entry->get_Second()->value;
        nameKey = cv::DecimalText(entry->get_Second()->id) + CV_LIT(MenuParts::kNameSuffix);
        questionKey = CV_LIT(MenuParts::kSellEquipmentKey);
        break;
    }
    default:
        // Other kinds end here without a message, although selectedId already holds their id.
        return;
    }
    const cv::Str question = cv::Format(Localization::Get(questionKey), Localization::Get(nameKey));
    // A price of 0 stands for something that cannot be sold, so the question just built is dropped
    // for a notice.
    if (price == 0)
    {
        Notice(MenuParts::kCannotSellKey);
        return;
    }
    // Only the confirming answer has a callback; nothing is sent to the server until ConfirmSell
    // runs.
    MessageBoxManager::Show(2, question, cv::Bind<&MenuScreenManager::ConfirmSell>(this), nullptr, CV_LIT(MenuParts::kPriceIcon),
                            cv::DecimalText(price), cv::EmptyString(), cv::EmptyString());
}

void MenuScreenManager::ConfirmSell()
{
    switch (UniqueIdGenerator::KindOf(selectedId))
    {
    case 3:
    {
        // Looked up again, since the entry may have gone while the question was open. In that case
        // nothing is sent and the panels stay as they are.
        ListEntry* entry = ItemInventory::get_Instance()->FindEntry(selectedId);
        if (entry == nullptr)
            return;
        // The whole stack is sold: a count of 5 is sent as "-5". The count is widened before the
        // minus, so no 32-bit value can overflow.
        auto* record = UserValueRecord::Make(kSellItemAction, {IdListJson(cv::DecimalText(entry->get_UniqueId())),
                                                                cv::DecimalText(-static_cast<int64_t>(entry->get_Count()))});
        RewardManager::get_Instance()->SendUserAction(record, ItemSoldCallback(), nullptr, 1);
        break;
    }
    case DataEntryValue::kUidKind:
    {
        DataEntry* entry = UserStorage::get_Instance()->GetOrNull(selectedId);
        if (entry == nullptr)
            return;
        auto* record = UserValueRecord::Make(kSellEquipmentAction, {IdListJson(cv::DecimalText(entry->GetUidIfValid()))});
        RewardManager::get_Instance()->SendUserAction(record, EquipmentSoldCallback(), nullptr, 1);
        break;
    }
    case 9:
        return;
    default:
        break;
    }
    // Runs as soon as the request is handed over, without waiting for its answer, so the success
    // callbacks must not count on an open panel. Kind 9 and a vanished entry have returned above
    // and leave the panels open.
    CloseAll();
}

// Called from a kept lambda without an instance, so it reads no panel state and may run after the
// panels have closed.
void MenuScreenManager::OnEquipmentSold() { PopupManager::SendToPopup11(CV_LIT(MenuParts::kRefreshMessage)); }

void MenuScreenManager::OnKind3Sold()
{
    PopupManager::SendToPopup11(CV_LIT(MenuParts::kRefreshMessage));
    for (int32_t counter = 1; counter <= 3; ++counter)
        UIManager::GetInstance()->RecordCall(kItemCounters, counter, 0);
}

// --- Unequip --------------------------------------------------------------------------------------

bool MenuScreenManager::UnequipFee(DataEntry* entry, int32_t& fee)
{
    // The return value tells whether a fee could be worked out, not whether there is one: a free
    // piece gives true with fee 0, a product out of range gives false.
    if (entry == nullptr || entry->get_Second() == nullptr)
        cv::ThrowNullReference();
    fee = 0;
    // The limit itself is still free. With a free level of 10, a record level of 10 costs nothing,
    // while 11 pays for every effective level and not just for the one above the limit.
    if (entry->get_Second()->level <= ModelInt(MenuParts::kUnequipFreeKey, MenuParts::kDefaultUnequipFreeLevel))
        return true;
    const int64_t unit = ModelInt(MenuParts::kUnequipPriceKey, MenuParts::kDefaultUnequipPrice);
    // Two 32-bit factors always fit in 64 bits, so the range is tested on the true product. An
    // effective level of 50000 at 50000 a level is 2500000000, above INT32_MAX, and is refused
    // instead of wrapping to a wrong fee.
    const int64_t wide = static_cast<int64_t>(entry->GetEffectiveLevel()) * unit;
    if (wide < 0 || wide > INT32_MAX)
    {
        LogAction(cv::Format(CV_LIT(u"MenuScreenManager: the unequip fee {0} x {1} of {2} is out of range; the piece stays on"),
                       entry->GetEffectiveLevel(), unit, entry->GetUidIfValid()));
        return false;
    }
    // The value is between 0 and INT32_MAX here, so the cast is exact and CanUnequip can negate
    // the fee without overflow.
    fee = static_cast<int32_t>(wide);
    return true;
}

// Shared by the click and the confirmation, so both apply the same rules in the same order: a fee
// in range, enough coins for it, then room in list 1. The fee comes back for the question to show.
bool MenuScreenManager::CanUnequip(DataEntry* entry, int32_t& fee)
{
    if (!UnequipFee(entry, fee))
        return false;
    // A test only: the server charges the fee with the request.
    if (!RewardKinds::Apply(RewardKinds::kCoin, cv::EmptyString(), -fee, true))
        return false;
    // List 1 is where OnUnequipped puts the piece, so its room is what counts.
    if (UserStorage::get_Instance()->IsFull(1))
    {
        Notice(MenuParts::kListFullKey);
        return false;
    }
    return true;
}

void MenuScreenManager::OnUnequipClicked()
{
    selectedId = ClickedId();
    // A missing piece is not tested here, because UnequipFee raises the null reference for it.
    DataEntry* entry = UserStorage::get_Instance()->GetOrNull(selectedId);
    int32_t fee = 0;
    // The fee and the room in list 1 are checked before the question, so that no confirmation is
    // offered that cannot succeed.
    if (!CanUnequip(entry, fee))
        return;
    MessageBoxManager::Show(2, Localization::Get(CV_LIT(MenuParts::kUnequipKey)), cv::Bind<&MenuScreenManager::ConfirmUnequip>(this),
                            nullptr, CV_LIT(MenuParts::kPriceIcon), cv::DecimalText(fee), cv::EmptyString(), cv::EmptyString());
}

void MenuScreenManager::ConfirmUnequip()
{
    DataEntry* entry = UserStorage::get_Instance()->GetOrNull(selectedId);
    int32_t fee = 0;
    // Checked a second time, since coins, list room or the piece itself may have changed while the
    // question was open. The fee is not part of the request.
    if (!CanUnequip(entry, fee))
        return;
    auto* record = UserValueRecord::Make(kUnequipAction, {cv::DecimalText(ownerId), cv::DecimalText(selectedId), cv::DecimalText(1)});
    // The panels stay open until the answer, because closing them sets ownerId to 0 and
    // OnUnequipped still needs it to find the unit.
    RewardManager::get_Instance()->SendUserAction(record, RequestListener::FromLambda([this](ServerRequest*) { OnUnequipped(); }), nullptr, 1);
}

void MenuScreenManager::OnUnequipped()
{
    UserStorage* storage = UserStorage::get_Instance();
    // The piece is moved before the unit view and popup 11 are told, so that whatever they read on
    // the message already has it in list 1.
    storage->MoveToKind(storage->GetOrNull(selectedId), 1, true);
    // Must come before CloseAll, which resets ownerId. A unit that is no longer in the roster only
    // skips the view message.
    if (CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(ownerId))
    {
        cv::Ref<VexraEngine::GameObject> view(VexraEngine::GameObject::FindWithTag(CV_LIT(MenuParts::kUnitViewTag)));
        // DontRequireReceiver makes it no error when nothing on the view handles the message.
        if (view != nullptr)
            view->SendMessage(CV_LIT(MenuParts::kUnitViewMessage), cv::BoxValue<int64_t>(unit->GetUnitKey()),
                              static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
    }
    PopupManager::SendToPopup11(CV_LIT(MenuParts::kUnequippedMessage));
    CloseAll();
}

// --- Use, popups and notifications ----------------------------------------------------------------

void MenuScreenManager::OnUseClicked()
{
    // Held in a local, unlike in the other click handlers, so using an item does not change
    // selectedId.
    const int64_t id = ClickedId();
    ListEntry* entry = ItemInventory::get_Instance()->FindEntry(id);
    if (entry == nullptr || !ItemInventory::IsUsableNow(entry))
        return;
    // Uses one of the stack, with the panels' current owner as the target; the panels are not
    // closed here.
    ItemInventory::get_Instance()->UseItem(entry, 1, ownerId);
}

void MenuScreenManager::OnEquipmentPopupClicked()
{
    selectedId = ClickedId();
    // For another kind only selectedId changes and no popup opens.
    if (UniqueIdGenerator::KindOf(selectedId) == DataEntryValue::kUidKind)
        PopupManager::GetInstance()->ShowPopup53Variant2(cv::BoxValue<int64_t>(selectedId));
}

void MenuScreenManager::OnCombineClicked()
{
    selectedId = ClickedId();
    const int32_t kind = UniqueIdGenerator::KindOf(selectedId);
    // Stays null when the entry or its record is missing, which ends in the same notice as an item
    // without a recipe.
    cv::Str key;
    if (kind == 9)
    {
        ServerDataEntry* entry = MaterialInventory::get_Instance()->FindEntry(selectedId);
        key = entry != nullptr && entry->get_Record() != nullptr ? cv::Str(entry->get_Record()->nameKey) : cv::Str();
    }
    else if (kind == 3)
    {
        ListEntry* entry = ItemInventory::get_Instance()->FindEntry(selectedId);
        key = entry != nullptr && entry->get_Value() != nullptr ? cv::Str(entry->get_Value()->nameKey) : cv::Str();
    }
    else
        return;
    // The search is skipped for a null key, as it could otherwise match a row whose own inputKey
    // is null.
    ItemCombineRecord* row =
        key.IsNull() ? nullptr
                     : MasterDataRegistry::get_Instance()->get_ItemCombineTable()->Find([key](ItemCombineRecord* candidate) { return candidate->inputKey == key; });
    if (row == nullptr)
    {
        Notice(MenuParts::kNoRecipeKey);
        return;
    }
    // A row can exist and still offer no combination: an input count below 1 or the kEmptyRecipe
    // text as its kind both mean that.
    if (row->inputCount < 1 || row->inputKind == MenuParts::TextOf(MenuParts::kEmptyRecipe))
    {
        Notice(MenuParts::kCannotCombineKey);
        return;
    }
    PopupManager* popups = PopupManager::GetInstance();
    if (kind == 9)
        popups->ShowPopup71Variant2(cv::BoxValue<int64_t>(selectedId));
    else
        popups->ShowPopup71(cv::BoxValue<int64_t>(selectedId));
    // Reached only after a combine popup was asked for; the refusals above return first and leave
    // the panels and popup 1 open.
    CloseAll();
    popups->ClosePopup(1, false);
}

void MenuScreenManager::OnPopupMessageA() { PopupManager::SendToPopup11(CV_LIT(MenuParts::kMessageA)); }
void MenuScreenManager::OnPopupMessageB() { PopupManager::SendToPopup11(CV_LIT(MenuParts::kMessageB)); }
void MenuScreenManager::OnPopupMessageC() { PopupManager::SendToPopup11(CV_LIT(MenuParts::kMessageC)); }

// --- Lock and moves -------------------------------------------------------------------------------

void MenuScreenManager::OnLockClicked()
{
    cv::Ref<NGUI::UIButton> button(NGUI::UIButton::current);
    if (button == nullptr)
        cv::ThrowNullReference();
    // The button is read directly instead of through ClickedId because its parent is needed as
    // well: the panel whose badge the answer redraws.
    VexraEngine::Transform* panel = button->get_transform()->get_parent();
    selectedId = TaggedId(button->get_transform());
    DataEntry* entry = UserStorage::get_Instance()->GetOrNull(selectedId);
    if (entry == nullptr || !entry->IsValid())
        return;
    // Any mark other than 0 counts as locked, so a mark of 2 is taken off to 0 just as 1 is.
    const bool locked = entry->GetFirstMark() != 0;
    const bool lockNow = !locked;
    // The wanted state is fixed at the click and the same value is applied on success. By then the
    // panel may be destroyed, so the mark is stored in any case and the badge is redrawn only on a
    // live panel.
    UserStorage::get_Instance()->RequestSetMark(entry, lockNow ? 1 : 0, RequestListener::FromLambda([entry, lockNow, panel](ServerRequest*) {
                                                    entry->SetFirstMark(lockNow ? 1 : 0);
                                                    if (MenuParts::IsLive(panel))
                                                        ShowLockBadge(panel, entry);
                                                }),
                                                nullptr);
}

// Both branches test in the same order: room in the target list, the entry itself, then whether it
// is there already. A click on something already in a full list therefore gets the expansion
// offer, not the silent close.
void MenuScreenManager::MoveToList(int32_t list)
{
    selectedId = ClickedId();
    const int32_t kind = UniqueIdGenerator::KindOf(selectedId);
    if (kind == 3)
    {
        ItemInventory* items = ItemInventory::get_Instance();
        if (items->IsFull(list))
        {
            // List 2 grows by tier and the other list by capacity. The argument 1 goes with items,
            // while the equipment branch below passes 0.
            if (list == 2)
                UserProfile::get_Instance()->OfferTierExpansion(1);
            else
                UserProfile::get_Instance()->OfferCapacityExpansion(1);
            return;
        }
        ListEntry* entry = items->FindEntry(selectedId);
        if (entry == nullptr)
            cv::ThrowNullReference();
        if (entry->GetSlotCodeIfValid() == list)
        {
            // Nothing is sent for the list the object already is in, so no answer would ever come:
            // the panels close instead of waiting.
            LogAction(cv::Format(CV_LIT(u"MenuScreenManager: item {0} already is in list {1}; nothing sent, the panels close"), selectedId, list));
            CloseAll();
            return;
        }
        // The slot changes only once the server has agreed. Popup 11 gets a message for the target
        // list, and this branch leaves the panels open, unlike the equipment branch.
        items->SendSlotChange(entry, list, RequestListener::FromLambda([entry, list](ServerRequest*) {
                                  ItemInventory::get_Instance()->ChangeSlot(entry, list);
                                  PopupManager::SendToPopup11(list == 2 ? CV_LIT(MenuParts::kMovedToList2Message)
                                                                        : CV_LIT(MenuParts::kMovedToList1Message));
                              }),
                              IgnoreFailure());
        return;
    }
    // Items have returned above, so only equipment goes on; any other kind is ignored.
    if (kind != DataEntryValue::kUidKind)
        return;
    UserStorage* storage = UserStorage::get_Instance();
    if (storage->IsFull(list))
    {
        if (list == 2)
            UserProfile::get_Instance()->OfferTierExpansion(0);
        else
            UserProfile::get_Instance()->OfferCapacityExpansion(0);
        return;
    }
    DataEntry* entry = storage->GetOrNull(selectedId);
    if (entry == nullptr)
        cv::ThrowNullReference();
    if (entry->GetCodeIfValid() == list)
    {
        LogAction(cv::Format(CV_LIT(u"MenuScreenManager: equipment {0} already is in list {1}; nothing sent, the panels close"), selectedId, list));
        CloseAll();
        return;
    }
    // Storage is updated first, then popup 11 is told, and the panels close last. CloseAll is an
    // instance method, which is why this lambda captures this and the item one does not.
    storage->RequestMove(entry, list, RequestListener::FromLambda([this, entry, list](ServerRequest*) {
                             UserStorage::get_Instance()->MoveToKind(entry, list, true);
                             PopupManager::SendToPopup11(CV_LIT(MenuParts::kListChangedMessage));
                             CloseAll();
                         }),
                         IgnoreFailure());
}
}  // namespace Game
