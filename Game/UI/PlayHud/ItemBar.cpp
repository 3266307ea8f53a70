// The item bar and the item picker of the play HUD (UIManager.h names the layout): the three quick
// slots with their remembered items, the fixed-item button, the slide in and out, the picker's row
// of a slot's items and the use of the armed item on a tapped unit.
#include <cstdint>

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
// The icon colours: an owned item, and one of which none is owned.
const ColorRGBAf kItemCountColor(1.0f, 1.0f, 1.0f, 1.0f);
const ColorRGBAf kItemEmptyColor(0.3f, 0.3f, 0.3f, 1.0f);
// The reward kind whose icon is an item's.
constexpr int32_t kItemIconKind = 21;
// The message box with two buttons, and the shop popup's pages (items, the fixed item).
constexpr int32_t kTwoButtonBox = 2;
constexpr int32_t kShopItemsPage = 2, kShopFixedItemPage = 1;
// The slot-3 item whose purchase is offered when it is tapped again with none owned.
constexpr int32_t kOfferedItem = 203027;

cv::Str Text(const char16_t* text) { return UIManager::TextOf(text); }

// Any slot other than 1 and 2 falls through to slot 3's key, so callers pass 1 to 3. SlotType
// falls through in the same way.
cv::Str SlotKey(int32_t slot)
{
    return Text(slot == 1 ? UIManager::kSlot1Key : slot == 2 ? UIManager::kSlot2Key : UIManager::kSlot3Key);
}

cv::Str SlotType(int32_t slot)
{
    return Text(slot == 1 ? UIManager::kItemTypeA : slot == 2 ? UIManager::kItemTypeB : UIManager::kItemTypeC);
}

// The slot of an item type (0 for another type or none).
int32_t SlotOfType(cv::Str type)
{
    for (int32_t slot = 1; slot <= 3; ++slot)
        if (type == SlotType(slot))
            return slot;
    return 0;
}

// The icon and count widgets of a slot button or picker item: child 0 the sprite, child 1 the label.
void ShowItem(VexraEngine::Transform* holder, int32_t itemId, bool withIcon)
{
    // The count is read anew on each call. Without the icon only the number and the tint change,
    // so a count that drops to 0 still greys the sprite.
    const int32_t count = UIManager::OwnedItemCount(itemId);
    auto* icon = holder->GetChild(0)->GetComponent<NGUI::UISprite>();
    if (withIcon)
        icon->set_spriteName(UIManager::ItemIconName(itemId));
    holder->GetChild(1)->GetComponent<NGUI::UILabel>()->set_text(cv::DecimalText(count));
    icon->set_color(count <= 0 ? kItemEmptyColor : kItemCountColor);
}

void WireClick(VexraEngine::Transform* holder, NGUI::EventDelegate::Callback* callback)
{
    NGUI::EventDelegate::Add(holder->GetComponent<NGUI::UIButton>()->onClick, callback);
}

ItemRecord* ItemRow(int32_t itemId) { return MasterDataRegistry::get_Instance()->get_ItemTable()->Get(itemId); }

// The first slot-1 stack of the item (null when none is owned).
ListEntry* FirstStack(int32_t itemId) { return ItemInventory::get_Instance()->FindByIdAndSlot(1, itemId); }

// One of the stack used on the unit's character (0: no target).
void UseOne(ListEntry* stack, int64_t unitKey) { ItemInventory::get_Instance()->UseItem(stack, 1, unitKey); }

void ShowBusyMessage() { MessageBoxManager::ShowMessageKey(Text(UIManager::kPlayBusyKey)); }

void ShowTwoButtonBox(const char16_t* key, cv::Delegate<void()>* onConfirm)
{
    MessageBoxManager::Show(kTwoButtonBox, Localization::Get(Text(key)), onConfirm, nullptr, cv::EmptyString(),
                            cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
}

void OpenShop(int32_t page) { PopupManager::GetInstance()->ShowPopup100(page); }

// The unit key of a tapped unit: a battle unit's character, or a character model itself.
int64_t UnitKeyOf(System::Object* unit)
{
    CharacterUnitModel* model = nullptr;
    // A unit of neither type, or a model without unit data, ends as key 0, which UseOne takes as
    // no target.
    if (auto* battleUnit = cv::As<BattleUnit>(unit))
        model = battleUnit->GetControllerKind1();
    else
        model = cv::As<CharacterUnitModel>(unit);
    return model != nullptr && model->get_UnitData() != nullptr ? model->get_UnitData()->unitKey : 0;
}
}  // namespace

// The 1 is the inventory's own slot argument, not a button of the bar. FirstStack passes the same
// one, so the count shown and the stack used come from the same place.
int32_t UIManager::OwnedItemCount(int32_t itemId) { return ItemInventory::get_Instance()->CountByIdAndSlot(1, itemId); }

cv::Str UIManager::ItemIconName(int32_t itemId)
{
    return RewardManager::get_Instance()->GetIconName(kItemIconKind, cv::DecimalText(itemId).Get());
}

int32_t UIManager::SlotItemId(int32_t slot) const
{
    // Unlike SlotKey, a number outside 1 to 3 gives item 0 here instead of slot 3's item.
    return slot == 1 ? slot1ItemId : slot == 2 ? slot2ItemId : slot == 3 ? slot3ItemId : 0;
}

VexraEngine::Transform* UIManager::GetContainer(const char* name)
{
    VexraEngine::Transform* root = GetInterfaceRoot();
    VexraEngine::Transform* container = root != nullptr ? root->Find(cv::Str(name)) : nullptr;
    // A missing root and a missing container both end here with the same message.
    if (container == nullptr)
        GameLog::Error(cv::Format(CV_LIT(u"UIManager: the interface root has no \"{0}\""), cv::Str(name)));
    return container;
}

VexraEngine::Transform* UIManager::MakeInContainer(const char* container, const char16_t* prefabPath)
{
    GameSceneManager* flow = GameSceneManager::GetExisting();
    // The scene manager is tested first, so without one the result is null and GetContainer logs
    // no error.
    VexraEngine::Transform* parent = flow != nullptr ? GetContainer(container) : nullptr;
    // The scene manager logs a missing prefab with its path.
    return parent != nullptr ? flow->InstantiateResource(parent, Text(prefabPath)) : nullptr;
}

VexraEngine::Transform* UIManager::GetItemBar()
{
    // The gate is tested on every call, before the stored bar is looked at. A bar that already
    // exists is therefore also reported as null while the gate is closed, and callers must be
    // ready for that.
    if (DataRecordSet::get_Instance()->CheckFirstValueLimit() || !UserProfile::get_Instance()->IsState3())
        return nullptr;
    if (!itemBar.IsNull())
        return itemBar.Get();
    VexraEngine::Transform* bar = MakeInContainer(kBarContainer, kItemBarPath);
    if (bar == nullptr)
        return nullptr;
    // Stored before the rest of the setup, because GetPicker, the refreshes and the slide below
    // all come back through GetItemBar. With the field still empty each of them would start to
    // build another bar.
    itemBar = bar;
    VexraEngine::Transform* row = bar->GetChild(0);
    WireClick(row->GetChild(0), cv::Bind<&UIManager::OnSlot1Clicked>(this));
    WireClick(row->GetChild(1), cv::Bind<&UIManager::OnSlot2Clicked>(this));
    WireClick(row->GetChild(2), cv::Bind<&UIManager::OnSlot3Clicked>(this));
    WireClick(row->GetChild(3), cv::Bind<&UIManager::OnFixedItemClicked>(this));
    WireClick(bar->GetChild(2), cv::Bind<&UIManager::OnOpenBarClicked>(this));
    // The device store: a key never stored takes its default (and keeps it).
    slot1ItemId = SecurePrefs::GetInt(SlotKey(1), kSlot1Default);
    slot2ItemId = SecurePrefs::GetInt(SlotKey(2), kSlot2Default);
    slot3ItemId = SecurePrefs::GetInt(SlotKey(3), kSlot3Default);
    // The ids must be loaded by now: the tags take them here, and the refreshes below draw icons
    // and counts from the same fields.
    for (int32_t slot = 1; slot <= 3; ++slot)
        row->GetChild(slot - 1)->GetComponent<IntTag>()->set_Value(SlotItemId(slot));
    // The picker's child 0 is the grid, and the grid's child 0 is the template that also serves as
    // the first item. It is wired once here, while its clones are wired as OpenItemPicker makes
    // them.
    WireClick(GetPicker()->GetChild(0)->GetChild(0), cv::Bind<&UIManager::OnPickerItemClicked>(this));
    RefreshSlot1();
    RefreshSlot2();
    RefreshSlot3();
    RefreshFixedItemCount();
    SlideItemBar(true);
    return itemBar.Get();
}

VexraEngine::Transform* UIManager::GetPicker()
{
    // Asking for the picker can build the whole bar as a side effect, and the result is null
    // whenever the bar is.
    VexraEngine::Transform* bar = GetItemBar();
    return bar != nullptr ? bar->Find(cv::Str(kPickerName)) : nullptr;
}

void UIManager::RefreshSlot(int32_t slot)
{
    VexraEngine::Transform* bar = GetItemBar();
    if (bar == nullptr)
        return;
    // Slots count from 1 and the row's children from 0, so slot 3 is child 2.
    ShowItem(bar->GetChild(0)->GetChild(slot - 1), SlotItemId(slot), true);
    if (pickerSlot <= 0)
        return;
    // The open picker's counts (its icons stay).
    VexraEngine::Transform* grid = GetPicker()->GetChild(0);
    // Goes over every child, hidden ones included, and takes each item's id from the tag that
    // OpenItemPicker left on it.
    for (int32_t i = 0; i < grid->get_childCount(); ++i)
    {
        VexraEngine::Transform* item = grid->GetChild(i);
        ShowItem(item, item->GetComponent<IntTag>()->get_Value(), false);
    }
}

void UIManager::RefreshFixedItemCount()
{
    VexraEngine::Transform* bar = GetItemBar();
    if (bar == nullptr)
        return;
    // Counted by category, not by one id, so every item of this type adds to the number. Only the
    // label is written; the icon keeps its colour.
    const int32_t count = ItemInventory::get_Instance()->CountByCategory(1, Text(kItemTypeD));
    bar->GetChild(0)->GetChild(3)->GetChild(1)->GetComponent<NGUI::UILabel>()->set_text(cv::DecimalText(count));
}

void UIManager::SlideItemBar(bool in)
{
    GameSceneManager* host = GameSceneManager::GetExisting();
    if (host == nullptr)
        return;
    // A slide still under way is stopped first, or two routines would pull the row towards
    // opposite targets in the same frames.
    if (itemBarSlideRoutine != nullptr)
        host->StopCoroutine(itemBarSlideRoutine);
    itemBarSlideRoutine = host->StartCoroutine(SlideRoutine(in));
}

cv::Coroutine UIManager::SlideRoutine(bool in)
{
    VexraEngine::Transform* bar = GetItemBar();
    if (bar == nullptr)
        co_return;
    // The row is held through a reference because the routine lives across frames and the row may
    // be destroyed between two steps; the loop tests it before each use.
    cv::Ref<VexraEngine::Transform> row(bar->GetChild(0));
    VexraEngine::GameObject* openButton = bar->GetChild(2)->get_gameObject();
    const Vector3f target = in ? Vector3f(0.0f, 0.0f, 0.0f) : Vector3f(0.0f, kSlideOutY, 0.0f);
    const float speed = in ? kSlideInSpeed : kSlideOutSpeed;
    // An earlier slide out leaves the row inactive, so it is switched on before it moves. The open
    // button is hidden for both directions and returns only when a slide out has finished.
    row->get_gameObject()->SetActive(true);
    openButton->SetActive(false);
    for (;;)
    {
        if (row.IsNull())
            co_return;
        const Vector3f now = row->get_localPosition();
        // The bound is on the squared distance, so the row counts as arrived within 0.00001 units.
        // MoveTowards never passes its target, so the loop cannot swing around it.
        if (VexraEngine::Vector3::SqrMagnitude(target - now) < 1e-10f)
            break;
        // The step follows scaled time: at time scale 0 the delta is 0 and the row waits where it
        // is.
        row->set_localPosition(VexraEngine::Vector3::MoveTowards(now, target, VexraEngine::Time::get_deltaTime() * speed));
        co_yield nullptr;
    }
    if (!in)
    {
        row->get_gameObject()->SetActive(false);
        // The button was fetched before the first wait, so it is tested again before it is
        // touched.
        if (!cv::Ref<VexraEngine::GameObject>(openButton).IsNull())
            openButton->SetActive(true);
    }
}

void UIManager::SetItemBarActive(bool active)
{
    // Switching the bar off can also build it first, since it is fetched through GetItemBar. The
    // picker's slot number is left as it is.
    if (VexraEngine::Transform* bar = GetItemBar())
        bar->get_gameObject()->SetActive(active);
}

void UIManager::ShowUnitStatDisplays(int32_t slot)
{
    for (BattleUnit* unit : *BattleUnitList::get_Instance()->PlayerUnits)
    {
        // Units without a live panel have no display to switch and are passed over.
        if (unit == nullptr || cv::Ref<VexraEngine::Transform>(unit->hudPanel).IsNull())
            continue;
        VexraEngine::Transform* display = FindNamed(unit->hudPanel, kStatDisplayName);
        // Slot 0 hides the displays. A slot above 0 shows them, but only 1 and 2 write a new text.
        display->get_gameObject()->SetActive(slot > 0);
        if (slot == 1 || slot == 2)
            display->GetChild(0)->GetComponent<NGUI::UILabel>()->set_text(UnitStatText(unit->GetControllerKind1(), slot));
    }
}

void UIManager::OpenItemPicker(int32_t slot)
{
    // The slot already open is ignored, so the row is not rebuilt for nothing, and closing a
    // closed picker does nothing. The scene test holds for closing too.
    if (!GameSceneManager::IsSceneIndex2() || slot == pickerSlot)
        return;
    if (BattleUnitList::get_Instance()->get_Count() == 0)
        return;
    // From here RefreshSlot also updates the picker's counts and UseChosenItemOn accepts a unit,
    // or both stop when the slot is 0.
    pickerSlot = slot;
    // Slot 3's items restore no stat: the displays stay as they are.
    if (slot != 3)
        ShowUnitStatDisplays(slot);
    VexraEngine::Transform* picker = GetPicker();
    if (picker == nullptr)
        return;
    if (slot == 0)
    {
        picker->get_gameObject()->SetActive(false);
        return;
    }
    picker->get_gameObject()->SetActive(true);
    VexraEngine::Transform* grid = picker->GetChild(0);
    // All items are hidden first and only as many as needed are shown again. After a row of 5, a
    // row of 3 reuses children 0 to 2 and leaves 3 and 4 hidden.
    for (int32_t i = 0; i < grid->get_childCount(); ++i)
        grid->GetChild(i)->get_gameObject()->SetActive(false);
    const cv::Str type = SlotType(slot);
    auto* items = cv::New<cv::List<ItemRecord*>>();
    ItemTable* table = MasterDataRegistry::get_Instance()->get_ItemTable();
    // The items keep the order of the master table, and rows of other categories are left out.
    for (int32_t i = 0; i < table->Count(); ++i)
        if (ItemRecord* row = table->GetAt(i); row != nullptr && row->categoryKey == type)
            items->Add(row);
    const int32_t n = items->get_Count();
    VexraEngine::Transform* marker = picker->Find(cv::Str(kSelectionMarkerName));
    for (int32_t i = 0; i < n; ++i)
    {
        VexraEngine::Transform* item = nullptr;
        // Children of earlier openings are reused; a clone is made only when the new row is longer
        // than any before it.
        if (i < grid->get_childCount())
            item = grid->GetChild(i);
        else
        {
            // A clone of the template; its click list is not copied with it.
            item = NGUI::NGUITools::AddChild(grid->get_gameObject(), grid->GetChild(0)->get_gameObject())->get_transform();
            WireClick(item, cv::Bind<&UIManager::OnPickerItemClicked>(this));
        }
        item->get_gameObject()->SetActive(true);
        // The position is set before the marker is placed, since the marker copies it a few lines
        // below.
        item->set_localPosition(GameSceneManager::CenteredRowOffset(n, i, kPickerSpacing));
        const int32_t id = (*items)[i]->id;
        // The tag is how the item is known later: the click handler and RefreshSlot both read the
        // id back from it.
        item->GetComponent<IntTag>()->set_Value(id);
        if (id == slot1ItemId || id == slot2ItemId || id == slot3ItemId)
            marker->set_localPosition(item->get_localPosition());
        ShowItem(item, id, true);
    }
    // The arrow takes its x from the slot's button and a fixed height, so it points at the slot
    // whose items are listed.
    const Vector3f button = GetItemBar()->GetChild(0)->GetChild(slot - 1)->get_localPosition();
    picker->Find(cv::Str(kSlotArrowName))->set_localPosition(Vector3f(button.x, kSlotArrowY, button.z));
}

bool UIManager::UseChosenItemOn(System::Object* unit)
{
    // True means that the picker was open and took the tap; the outcome of the use is not
    // reported. The picker stays open, so the same item can go to another unit next.
    if (pickerSlot == 0)
        return false;
    UseOne(FirstStack(chosenItemId), UnitKeyOf(unit));
    return true;
}

void UIManager::OnSlotClicked(int32_t slot)
{
    if (IsPlayBusy())
    {
        ShowBusyMessage();
        return;
    }
    // Armed before the picker opens, so a unit can be tapped at once without choosing in the row.
    chosenItemId = SlotItemId(slot);
    // Tapping the open slot closes it and tapping another switches directly: taps on 1, 2, 2 give
    // picker 1, 2, 0.
    OpenItemPicker(pickerSlot == slot ? 0 : slot);
}

void UIManager::OnOpenBarClicked()
{
    if (IsPlayBusy())
        ShowBusyMessage();
    else
        SlideItemBar(true);
}

void UIManager::OnPickerItemClicked()
{
    // NGUI sets the current button only while its click callbacks run. That lets one handler serve
    // every picker item, and a call from elsewhere returns at once.
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (button == nullptr)
        return;
    VexraEngine::Transform* tapped = button->get_transform();
    const int32_t id = tapped->GetComponent<IntTag>()->get_Value();
    chosenItemId = id;
    ItemRecord* row = ItemRow(id);
    // An item without a table row or of another type gives slot 0: it is armed and marked, but no
    // slot remembers it.
    const int32_t slot = row != nullptr ? SlotOfType(row->categoryKey) : 0;
    if (slot == 1 || slot == 2)
    {
        (slot == 1 ? slot1ItemId : slot2ItemId) = id;
        // Written to the device store as well, so the next bar that is built starts with this
        // item. Nothing is used yet; items of slots 1 and 2 wait for a tapped unit.
        SecurePrefs::SetInt(SlotKey(slot), id);
        RefreshSlot(slot);
    }
    else if (slot == 3 && id != slot3ItemId)
    {
        // The first tap on another slot-3 item only selects it. With item 7 remembered, a tap on 9
        // stores 9, and a second tap on 9 takes the branch below.
        slot3ItemId = id;
        SecurePrefs::SetInt(SlotKey(3), id);
        RefreshSlot3();
    }
    else if (slot == 3)
    {
        // The selected slot-3 item tapped again: used at once, or its purchase offered.
        if (ListEntry* stack = FirstStack(id))
        {
            // Slot-3 items take no target, hence key 0.
            UseOne(stack, 0);
            OpenItemPicker(0);
        }
        else if (id == kOfferedItem)
            ShowTwoButtonBox(kItemPurchaseKey, cv::Delegate<void()>::FromLambda([] { OpenShop(kShopItemsPage); }));
    }
    if (VexraEngine::Transform* picker = GetPicker())
        picker->Find(cv::Str(kSelectionMarkerName))->set_localPosition(tapped->get_localPosition());
}

void UIManager::OnFixedItemClicked()
{
    if (IsPlayBusy())
    {
        ShowBusyMessage();
        return;
    }
    // Nothing is used until the player confirms; the delegate runs UseFixedItem then.
    ShowTwoButtonBox(kFixedItemConfirmKey, cv::Delegate<void()>::FromLambda([this] { UseFixedItem(); }));
}

void UIManager::UseFixedItem()
{
    // The stock is looked up at the time of confirming, not when the question was shown, so a
    // change in between is seen.
    cv::List<ListEntry*>* owned = ItemInventory::get_Instance()->FindAllMatching(1, Text(kItemTypeD));
    if (owned->get_Count() > 0)
    {
        UseOne((*owned)[0], 0);
        // Closes whichever slot's picker is open.
        OpenItemPicker(0);
        return;
    }
    // With none owned, a second box offers the shop, and confirming it opens the fixed item's
    // page.
    ShowTwoButtonBox(kFixedItemNoneKey, cv::Delegate<void()>::FromLambda([] { OpenShop(kShopFixedItemPage); }));
}
}  // namespace Game
