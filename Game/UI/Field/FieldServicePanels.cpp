/*
 * Shows the field service windows (shop, units on offer, craft, upgrade, exchange) and carries out
 * what the player taps in them. FieldServiceWindow::Show finds or makes a window, puts it above
 * the others and calls its panel's Initialize once and its Open each time. Open fills the panel
 * from the shared FieldServiceData and shifts the camera; Close undoes the shift. A tap becomes an
 * entry index through the tag on the button, is checked against the data and the player's coins,
 * and goes out as a command through RewardManager. The reply handlers update FieldServiceData,
 * save it or mark it done, and tell the play controller; those with a list then refill it.
 */
#include "Game/UI/Field/FieldServicePanels.h"

#include <algorithm>
#include <string>

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/UiNameCode.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stages/FieldServiceData.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/Camera/CameraFollowOffset.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Rewards/RewardDisplay.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIDrawCall.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
using VexraEngine::GameObject;
using VexraEngine::Transform;
using SvcParts = FieldServiceParts;

// Both shifts move the camera level along the x/z diagonal and leave its height alone: 2.8 on each
// axis is a slide of about 3.96 units, 3.2 about 4.53.
const Vector3f FieldServiceParts::kShift(2.8f, 0.0f, -2.8f);
const Vector3f FieldServiceParts::kOfferShift(3.2f, 0.0f, -3.2f);

namespace FieldSvc
{
// A pointer can outlive the engine object behind it, so a null test alone is not enough. The null
// test must come first, because CvEqualsNull is called through the pointer.
bool Live(const VexraEngine::Object* object) { return object != nullptr && !object->CvEqualsNull(); }

// A dead parent or an index out of range gives null, which the helpers below accept, so lookups
// can be nested and a widget missing from a prefab is passed over.
Transform* ChildAt(Transform* parent, int32_t index)
{
    return Live(parent) && index >= 0 && index < parent->get_childCount() ? parent->GetChild(index) : nullptr;
}

// Entry i of a list: the i-th child of the list's root that is not one of the draw objects its kit
// panel keeps beside the entries (made at the panel's first draw, after the first entries).
Transform* EntryChild(Transform* listRoot, int32_t index)
{
    if (!Live(listRoot) || index < 0)
        return nullptr;
    for (int32_t i = 0, seen = 0; i < listRoot->get_childCount(); ++i)
    {
        Transform* child = listRoot->GetChild(i);
        if (NGUI::UIDrawCall::IsDrawCallObject(child))
            continue;
        // Hidden entries count too, so an index keeps its meaning after HideAll. With children
        // entry, draw object, entry, index 1 passes the first (seen becomes 1), skips the draw
        // object and returns the third child.
        if (seen++ == index)
            return child;
    }
    return nullptr;
}

Transform* Named(Transform* parent, cv::Str name) { return Live(parent) ? parent->Find(name) : nullptr; }

template <class T>
T* Part(Transform* at)
{
    return Live(at) ? at->GetComponent<T>() : nullptr;
}

void SetText(Transform* at, cv::Str text)
{
    if (NGUI::UILabel* label = Part<NGUI::UILabel>(at))
        label->set_text(text);
}

void SetShown(Transform* at, bool shown)
{
    if (Live(at))
        at->get_gameObject()->SetActive(shown);
}

cv::Str Decimal(int32_t value) { return cv::DecimalText(value); }

// An entry is done (bought, made, exchanged): its marker shows instead of the button and price.
void ShowDone(Transform* entry, bool done, Transform* pricePart)
{
    SetShown(Named(entry, CV_LIT(SvcParts::kDone)), done);
    SetShown(Named(entry, CV_LIT(SvcParts::kButton)), !done);
    SetShown(pricePart, !done);
}

// Steps 1 and 2 of the filling: every child hidden, then entry i as child i, made from the prefab
// when missing (its button tagged with i and bound to the tap, placed at its layout offset).
template <class Offset>
Transform* EntryAt(Transform* listRoot, GameObject* prefab, int32_t index, NGUI::EventDelegate::Callback* tap,
                   Offset offset)
{
    // An entry made earlier is only shown again. It keeps the tag, tap binding and position from
    // its making, so the tap is not bound a second time.
    if (Transform* existing = EntryChild(listRoot, index))
    {
        existing->get_gameObject()->SetActive(true);
        return existing;
    }
    if (!Live(prefab))
        return nullptr;
    GameObject* made = NGUI::NGUITools::AddChild(listRoot->get_gameObject(), prefab);
    Transform* entry = made->get_transform();
    if (Transform* button = Named(entry, CV_LIT(SvcParts::kButton)))
    {
        // The prefab's button may carry a tag already; one is added only when it does not.
        IntTag* tag = button->GetComponent<IntTag>();
        if (tag == nullptr)
            tag = button->get_gameObject()->AddComponent<IntTag>();
        tag->set_Value(index);
        if (NGUI::UIButton* ui = button->GetComponent<NGUI::UIButton>())
            NGUI::EventDelegate::Add(ui->onClick, tap);
    }
    // The offset is passed as a callable and so is worked out only for a newly made entry.
    entry->set_localPosition(offset());
    made->SetActive(true);
    return entry;
}

// Entries are hidden rather than destroyed so that EntryAt can reuse them, and surplus ones stay
// hidden when the list gets shorter. The draw objects are left active because the kit panel
// renders through them.
void HideAll(Transform* listRoot)
{
    if (!Live(listRoot))
        return;
    for (int32_t i = 0; i < listRoot->get_childCount(); ++i)
        if (!NGUI::UIDrawCall::IsDrawCallObject(listRoot->GetChild(i)))
            listRoot->GetChild(i)->get_gameObject()->SetActive(false);
}

// The index on the button being clicked; -1 outside a click.
int32_t ClickedIndex()
{
    // NGUI sets `current` only while a button runs its click delegates, so the index must be read
    // inside the handler and not from a later callback. The range checks in BuyEntry, ShowUnit,
    // ShowProduct and Exchange refuse -1.
    NGUI::UIButton* button = NGUI::UIButton::current;
    return Live(button) ? IntTag::ValueOn(button, -1) : -1;
}

// The reward widgets of an entry: child 0's icon, frame (unused here) and amount label, and the
// name label beside them.
void FillReward(Transform* entry, int32_t kind, int32_t id)
{
    Transform* widgets = ChildAt(entry, 0);
    RewardDisplay::Show(kind, Decimal(id), 1, Part<NGUI::UISprite>(ChildAt(widgets, 0)),
                        Part<NGUI::UILabel>(ChildAt(widgets, 2)), Part<NGUI::UILabel>(ChildAt(entry, 1)));
}

// Returns what SendUserAction reports at the time of sending; the outcome of the command reaches
// `done` later. An empty parameter is left off the record, as for the upgrade command.
bool SendCommand(int32_t command, cv::Str parameter, RequestListener* done)
{
    auto* record = cv::New<UserValueRecord>(command);
    if (!cv::Str::IsNullOrEmpty(parameter))
        record->SetB(parameter);
    return RewardManager::get_Instance()->SendUserAction(record, done, nullptr, RewardManager::kNotifyNotice);
}

// The price goes in as a negative coin amount, so 100 is asked as -100. The last argument is false
// here, whereas Exchange passes true to give its reward.
bool CanPay(int32_t price) { return RewardKinds::Apply(RewardKinds::kCoin, nullptr, -price, false); }

// The first entry of a storage list whose piece has the key as its name key.
DataEntry* FindOwned(int32_t kind, cv::Str key)
{
    // A kind without a list gives the same null as a piece that is not owned, so callers need one
    // test.
    cv::List<DataEntry*>* list = UserStorage::get_Instance()->GetListForKind(kind);
    if (list == nullptr)
        return nullptr;
    for (DataEntry* entry : *list)
        if (entry != nullptr && entry->get_Second() != nullptr && cv::Str::Equals(entry->get_Second()->nameKey, key))
            return entry;
    return nullptr;
}
}  // namespace FieldSvc

// --- shared ---------------------------------------------------------------------------------------

CameraFollowOffset* FieldServiceParts::FindCameraRig()
{
    // Null when there is no main camera or it has no follow offset. Panels keep the result from
    // Initialize, which is why Shift and Unshift test it again with Live.
    VexraEngine::Camera* camera = VexraEngine::Camera::get_main();
    return FieldSvc::Live(camera) ? camera->GetComponent<CameraFollowOffset>() : nullptr;
}

void FieldServiceParts::Shift(CameraFollowOffset* rig, Vector3f amount)
{
    if (FieldSvc::Live(rig))
        rig->ShiftOffset(amount);
}

// ResetOffset takes no amount, so this one call undoes either shift. The popups are refreshed even
// when there is no camera rig.
void FieldServiceParts::Unshift(CameraFollowOffset* rig)
{
    if (FieldSvc::Live(rig))
        rig->ResetOffset();
    PopupManager::RefreshAllPopups();
}

void FieldServiceParts::ResetScroll(Transform* listRoot)
{
    // The scroll view is looked for on the list root itself; a list without one is left as it is.
    if (NGUI::UIScrollView* view = FieldSvc::Part<NGUI::UIScrollView>(listRoot))
        view->ResetPosition();
}

// Typed as the base class, but the object is found as a PlayController, which is what makes the
// static_casts at the callers valid.
VexraEngine::MonoBehaviour* FieldServiceParts::FindPlayController()
{
    GameObject* tagged = GameObject::FindWithTag(cv::Str(kPlayerTag));
    return FieldSvc::Live(tagged) ? tagged->GetComponent<PlayController>() : nullptr;
}

void FieldServiceParts::TellFieldChanged()
{
    if (auto* controller = static_cast<PlayController*>(FindPlayController()))
        controller->InvokeFieldChanged();
}

// Reads the result number from the D value of the reply's record. On false `value` must not be
// used; the shop and craft handlers then leave their stored count unchanged.
bool FieldServiceParts::AnswerNumber(ServerRequest* reply, int32_t& value)
{
    UserValueRecord* record = RewardManager::ReadActionRecord(reply);
    if (record == nullptr || !UserValueRecord::TryParseInt(record->GetD(), value))
    {
        GameLog::Error(CV_LIT(u"Field services: the command's answer holds no result number."));
        return false;
    }
    return true;
}

// --- shop -----------------------------------------------------------------------------------------

void FieldShopPanel::Initialize()
{
    // The first child holds the entries. Refresh returns at once without it, so Initialize has to
    // come before the first Open.
    listRoot = FieldSvc::ChildAt(get_transform(), 0);
    cameraRig = SvcParts::FindCameraRig();
}

void FieldShopPanel::Open()
{
    Refresh();
    SvcParts::Shift(cameraRig, SvcParts::kShift);
    // Comes after Refresh, so that the scroll position is reset against the entries now shown.
    SvcParts::ResetScroll(listRoot);
}

void FieldShopPanel::Close() { SvcParts::Unshift(cameraRig); }

void FieldShopPanel::Refresh()
{
    if (!FieldSvc::Live(listRoot))
        return;
    FieldSvc::HideAll(listRoot);
    FieldServiceData* data = FieldServiceData::get_Instance();
    // In another mode the count is 0, so the entries hidden just above stay hidden and the shop
    // appears empty.
    const int32_t count = data->GetMode() == FieldServiceData::kModeShop ? data->GetServiceListCount() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        Transform* entry = FieldSvc::EntryAt(listRoot, entryPrefab, i, cv::Bind<&FieldShopPanel::OnClickEntry>(this), [&] {
            return GameSceneManager::CenteredColumnOffset(count, i, kSpacing);
        });
        if (entry == nullptr)
            continue;
        ShopEntry* shop = data->GetShopEntry(i);
        // One key serves three lookups: with the sprite prefix it names the picture, alone it
        // gives the title, and with the description suffix the description.
        const cv::Str key = shop->get_Definition()->key;
        if (NGUI::UISprite* picture = FieldSvc::Part<NGUI::UISprite>(FieldSvc::ChildAt(entry, 0)))
            picture->set_spriteName(CV_LIT(SvcParts::kShopSpritePrefix) + key);
        FieldSvc::SetText(FieldSvc::ChildAt(entry, 1), Localization::Get(key));
        FieldSvc::SetText(FieldSvc::ChildAt(entry, 2), Localization::Get(key + CV_LIT(SvcParts::kDescriptionSuffix)));
        FieldSvc::SetText(FieldSvc::ChildAt(entry, 3), FieldSvc::Decimal(shop->get_State()->price));
        FieldSvc::ShowDone(entry, shop->get_State()->bought > 0, FieldSvc::ChildAt(entry, 3));
    }
}

void FieldShopPanel::OnClickEntry() { BuyEntry(FieldSvc::ClickedIndex()); }

// Refuses, with nothing sent, an index out of range, another mode, an entry already bought or a
// price the player cannot pay. True means only that the command was sent; the restore and the
// bought mark wait for OnBuyResponse.
bool FieldShopPanel::BuyEntry(int32_t index)
{
    FieldServiceData* data = FieldServiceData::get_Instance();
    if (index < 0 || index >= data->GetServiceListCount() || data->GetMode() != FieldServiceData::kModeShop)
        return false;
    ShopEntryState* state = data->GetShopEntry(index)->get_State();
    if (state->bought > 0 || !FieldSvc::CanPay(state->price))
        return false;
    // The reference held by the lambda keeps the panel object valid until the reply comes, even if
    // its window has been destroyed meanwhile.
    cv::Ref<FieldShopPanel> self(this);
    // The command carries the entry's id, not its place in the list: an entry at index 0 with id 7
    // sends "7". The index is kept only for the reply.
    return FieldSvc::SendCommand(SvcParts::kShopCommand, FieldSvc::Decimal(state->id),
                       RequestListener::FromLambda([self, index](ServerRequest* reply) {
                           self->OnBuyResponse(index, reply);
                       }));
}

void FieldShopPanel::OnBuyResponse(int32_t index, ServerRequest* reply)
{
    // Without a play controller the handler leaves before it restores, records or saves anything.
    auto* controller = static_cast<PlayController*>(SvcParts::FindPlayController());
    if (controller == nullptr)
        return;
    FieldServiceData* data = FieldServiceData::get_Instance();
    // The list may have changed since the command was sent, so the index is checked again. The
    // mode is not tested, so a reply still counts after a switch to crafting.
    if (index < 0 || index >= data->record->shop->get_Count())
        return;
    ShopEntryState* state = data->GetShopEntry(index)->get_State();
    BattleUnitList* units = BattleUnitList::get_Instance();
    // Each restore is a percentage applied through the whole unit list: 30 and 50 ask for 30
    // percent HP and 50 percent SP. A value of 0 skips its call.
    if (state->restoreA > 0)
        units->RecoverAllHpPercentEach(state->restoreA);
    if (state->restoreB > 0)
        units->RecoverAllSpPercent(state->restoreB);
    int32_t bought = 0;
    if (SvcParts::AnswerNumber(reply, bought))
        state->bought = bought;
    // Saving comes after `bought` is written, so that the saved list holds the new count.
    data->SaveServiceList();
    controller->InvokeFieldChanged();
    // The held reference keeps the object but not its engine side, so a destroyed panel must not
    // be refilled.
    if (FieldSvc::Live(this))
        Refresh();
}

// --- units on offer -------------------------------------------------------------------------------

void FieldUnitOfferPanel::Initialize()
{
    listRoot = FieldSvc::ChildAt(get_transform(), 0);
    cameraRig = SvcParts::FindCameraRig();
}

void FieldUnitOfferPanel::Open()
{
    Refresh();
    SvcParts::Shift(cameraRig, SvcParts::kOfferShift);
    SvcParts::ResetScroll(listRoot);
}

void FieldUnitOfferPanel::Close() { SvcParts::Unshift(cameraRig); }

void FieldUnitOfferPanel::Refresh()
{
    if (!FieldSvc::Live(listRoot))
        return;
    FieldSvc::HideAll(listRoot);
    UnitOfferBlock* block = FieldServiceData::get_Instance()->GetUnitOfferBlock();
    if (block == nullptr || block->offers == nullptr)
        return;
    const int32_t count = block->offers->get_Count();
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    for (int32_t j = 0; j < count; ++j)
    {
        // The number of entries comes from the offer block but the units come from the roster, so
        // a slot without a unit is passed over.
        CharacterUnitModel* unit = roster->GetUnitAt(SvcParts::kOfferKind, j);
        if (unit == nullptr)
            continue;
        Transform* entry = FieldSvc::EntryAt(listRoot, entryPrefab, j, cv::Bind<&FieldUnitOfferPanel::OnClickEntry>(this), [&] {
            return GameSceneManager::CenteredRowOffset(count, j, kSpacing);
        });
        if (entry == nullptr)
            continue;
        if (NGUI::UITexture* picture = FieldSvc::Part<NGUI::UITexture>(FieldSvc::ChildAt(entry, 0)))
        {
            const cv::Str name = unit->GetDisplayName();
            // The unit's display name doubles as the texture's resource name. An empty name clears
            // the picture, so a reused entry does not keep an old one.
            picture->set_mainTexture(name.Length() > 0 ? VexraEngine::Resources::Load<VexraEngine::Texture>(name) : nullptr);
        }
        // A unit whose category is no longer the offer kind shows the done mark in place of the
        // price. The button is left alone, unlike in ShowDone, so the unit can still be tapped and
        // viewed.
        const bool onOffer = unit->data != nullptr && unit->data->category == SvcParts::kOfferKind;
        Transform* price = FieldSvc::Named(entry, CV_LIT(SvcParts::kPriceGroup));
        FieldSvc::SetShown(FieldSvc::Named(entry, CV_LIT(SvcParts::kDone)), !onOffer);
        FieldSvc::SetShown(price, onOffer);
        if (onOffer)
            FieldSvc::SetText(FieldSvc::ChildAt(price, 0), FieldSvc::Decimal(unit->GetPrice(j)));
        FieldSvc::SetText(FieldSvc::Named(entry, CV_LIT(SvcParts::kName)), unit->GetDisplayText());
    }
}

void FieldUnitOfferPanel::OnClickEntry() { ShowUnit(FieldSvc::ClickedIndex()); }

// Opens the unit's popup by its key; no command is sent from here. A negative index is stopped
// before it reaches the roster.
bool FieldUnitOfferPanel::ShowUnit(int32_t index)
{
    CharacterUnitModel* unit = index >= 0 ? UnitRosterManager::get_Instance()->GetUnitAt(SvcParts::kOfferKind, index) : nullptr;
    if (unit == nullptr || unit->data == nullptr)
        return false;
    PopupManager::GetInstance()->ShowPopup2(unit->data->unitKey);
    return true;
}

// --- craft ----------------------------------------------------------------------------------------

void FieldCraftPanel::Initialize()
{
    listRoot = FieldSvc::ChildAt(get_transform(), 0);
    cameraRig = SvcParts::FindCameraRig();
}

void FieldCraftPanel::Open()
{
    Refresh();
    SvcParts::Shift(cameraRig, SvcParts::kShift);
    SvcParts::ResetScroll(listRoot);
}

void FieldCraftPanel::Close() { SvcParts::Unshift(cameraRig); }

void FieldCraftPanel::Refresh()
{
    if (!FieldSvc::Live(listRoot))
        return;
    FieldSvc::HideAll(listRoot);
    FieldServiceData* data = FieldServiceData::get_Instance();
    const int32_t count = data->GetMode() == FieldServiceData::kModeCraft ? data->GetServiceListCount() : 0;
    MasterDataRegistry* registry = MasterDataRegistry::get_Instance();
    for (int32_t i = 0; i < count; ++i)
    {
        // Has to be asked before EntryAt, which makes the entry when it is missing. The button's
        // caption is then written once, on new entries only.
        const bool made = FieldSvc::EntryChild(listRoot, i) == nullptr;
        Transform* entry = FieldSvc::EntryAt(listRoot, entryPrefab, i, cv::Bind<&FieldCraftPanel::OnClickEntry>(this), [&] {
            return GameSceneManager::CenteredColumnOffset(count, i, kSpacing);
        });
        if (entry == nullptr)
            continue;
        if (made)
            FieldSvc::SetText(FieldSvc::Named(FieldSvc::Named(entry, CV_LIT(SvcParts::kButton)), CV_LIT(SvcParts::kButtonLabel)), Localization::Get(CV_LIT(SvcParts::kCraftButtonKey)));
        CraftEntry* craft = data->GetCraftEntry(i);
        CraftProduct* product = craft->get_Product();
        FieldSvc::FillReward(entry, product->rewardKind, product->rewardId);
        EquipmentRecord* equipment = registry->get_EquipmentTable()->Get(product->rewardId);
        EquipmentCategoryRecord* category =
            equipment != nullptr ? registry->get_EquipmentCategoryTable()->FindByKey(equipment->categoryKey) : nullptr;
        // Starts empty, so a product without an equipment row or category clears the text a reused
        // entry had before.
        cv::Str categoryText = cv::EmptyString();
        // The localization key is the category's id in decimal followed by the suffix, so id 4
        // looks up "4" plus the suffix.
        if (category != nullptr)
            categoryText = Localization::Get(FieldSvc::Decimal(category->id) + CV_LIT(SvcParts::kCategorySuffix));
        FieldSvc::SetText(FieldSvc::ChildAt(entry, 2), categoryText);
        FieldSvc::SetText(FieldSvc::ChildAt(entry, 3), FieldSvc::Decimal(craft->get_Price()->price));
        FieldSvc::ShowDone(entry, product->made > 0, FieldSvc::ChildAt(entry, 3));
    }
}

void FieldCraftPanel::OnClickEntry() { ShowProduct(true); }

void FieldCraftPanel::OnClickInfo() { ShowProduct(false); }

// Shows the tapped entry's product in the menu's reward panel. With `confirm` the menu also gets
// Craft as its close action; the info tap passes null, which replaces an action set by an earlier
// tap.
void FieldCraftPanel::ShowProduct(bool confirm)
{
    const int32_t index = FieldSvc::ClickedIndex();
    FieldServiceData* data = FieldServiceData::get_Instance();
    if (index < 0 || index >= data->GetServiceListCount() || data->GetMode() != FieldServiceData::kModeCraft)
        return;
    // Remembered because Craft runs after this click, when the button's index can no longer be
    // read.
    selectedIndex = index;
    MenuScreenManager* menu = MenuScreenManager::GetInstance();
    // Leaving here keeps the list visible; hidden without a menu, it would have no close callback
    // to bring it back.
    if (menu == nullptr)
        return;
    CraftProduct* product = data->GetCraftEntry(index)->get_Product();
    menu->OpenRewardPanel(0, UiNameCode::ToName(product->rewardKind), product->key, 1, false);
    cv::Ref<FieldCraftPanel> self(this);
    menu->SetCloseAction(confirm ? cv::Delegate<void()>::FromLambda([self] { self->Craft(); }) : nullptr);
    (*menu->closeCallbacks)[0] = cv::Bind<&FieldCraftPanel::ShowList>(this);
    // The list stays hidden while the reward panel is up; ShowList, placed in the menu's first
    // close callback, shows it again.
    FieldSvc::SetShown(listRoot, false);
}

void FieldCraftPanel::ShowList() { FieldSvc::SetShown(listRoot, true); }

// Sends the craft command for the selected entry if the checks pass in turn: a valid index, an
// owned piece with the product's key, enough coins and room in storage. Only the last refusal
// shows the player a message; the others just return false.
bool FieldCraftPanel::Craft()
{
    FieldServiceData* data = FieldServiceData::get_Instance();
    if (selectedIndex < 0 || selectedIndex >= data->record->craft->get_Count())
        return false;
    CraftEntry* entry = data->GetCraftEntry(selectedIndex);
    if (FieldSvc::FindOwned(SvcParts::kOwnedItemKind, entry->get_Product()->key) == nullptr)
        return false;
    if (!FieldSvc::CanPay(entry->get_Price()->price))
        return false;
    if (UserStorage::get_Instance()->IsFull(SvcParts::kStorageList))
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(SvcParts::kStorageFullKey));
        return false;
    }
    cv::Ref<FieldCraftPanel> self(this);
    // Copied because another tap can change selectedIndex before the reply arrives, and the result
    // belongs to the entry that was sent.
    const int32_t index = selectedIndex;
    return FieldSvc::SendCommand(SvcParts::kCraftCommand, FieldSvc::Decimal(entry->get_Product()->id),
                       RequestListener::FromLambda([self, index](ServerRequest* reply) {
                           self->OnCraftResponse(index, reply);
                       }));
}

void FieldCraftPanel::OnCraftResponse(int32_t index, ServerRequest* reply)
{
    FieldServiceData* data = FieldServiceData::get_Instance();
    int32_t made = 0;
    // The index test comes first, so the reply is not parsed for an entry that is gone. An
    // unreadable reply leaves `made` as it was, while the save and the field notice below still
    // happen.
    if (index >= 0 && index < data->record->craft->get_Count() && SvcParts::AnswerNumber(reply, made))
        data->GetCraftEntry(index)->get_Product()->made = made;
    data->SaveServiceList();
    SvcParts::TellFieldChanged();
    if (FieldSvc::Live(this))
        Refresh();
}

// --- upgrade --------------------------------------------------------------------------------------

void FieldUpgradePanel::Initialize() { cameraRig = SvcParts::FindCameraRig(); }

// This panel has one cost label and no entry list, so there is no scroll position to reset.
void FieldUpgradePanel::Open()
{
    Refresh();
    SvcParts::Shift(cameraRig, SvcParts::kShift);
}

void FieldUpgradePanel::Close() { SvcParts::Unshift(cameraRig); }

void FieldUpgradePanel::Refresh()
{
    UpgradeBlock* block = FieldServiceData::get_Instance()->GetUpgradeBlock();
    // Without a complete upgrade block the label keeps its previous text.
    if (block == nullptr || block->exchange == nullptr || block->exchange->entries == nullptr)
        return;
    FieldSvc::SetText(FieldSvc::Named(get_transform(), CV_LIT(kCostLabel)), FieldSvc::Decimal(block->cost->cost));
}

bool FieldUpgradePanel::OnClickUpgrade()
{
    UpgradeBlock* block = FieldServiceData::get_Instance()->GetUpgradeBlock();
    if (block == nullptr || !FieldSvc::CanPay(block->cost->cost))
        return false;
    cv::Ref<FieldUpgradePanel> self(this);
    // The empty string means the command goes out with no parameter, as there is only one upgrade
    // to ask for.
    return FieldSvc::SendCommand(SvcParts::kUpgradeCommand, cv::Str(),
                       RequestListener::FromLambda([self](ServerRequest* reply) { self->OnUpgradeResponse(reply); }));
}

// The reply's content is not read: its arrival marks the upgrade done. The controller is told of
// the change first and then starts its field routine, a step the other replies do not take.
void FieldUpgradePanel::OnUpgradeResponse(ServerRequest*)
{
    FieldServiceData::get_Instance()->MarkUpgradeDone();
    if (auto* controller = static_cast<PlayController*>(SvcParts::FindPlayController()))
    {
        controller->InvokeFieldChanged();
        controller->StartFieldRoutine();
    }
}

// --- exchange -------------------------------------------------------------------------------------

namespace FieldSvc
{
// The exchange entries live inside the upgrade block, so the block and its exchange part are both
// tested here; callers have one null to check.
cv::List<ExchangeEntry*>* ExchangeList()
{
    UpgradeBlock* block = FieldServiceData::get_Instance()->GetUpgradeBlock();
    return block != nullptr && block->exchange != nullptr ? block->exchange->entries : nullptr;
}
}  // namespace FieldSvc

void FieldExchangePanel::Initialize()
{
    listRoot = FieldSvc::ChildAt(get_transform(), 0);
    cameraRig = SvcParts::FindCameraRig();
}

void FieldExchangePanel::Open()
{
    Refresh();
    SvcParts::Shift(cameraRig, SvcParts::kShift);
    SvcParts::ResetScroll(listRoot);
}

void FieldExchangePanel::Close() { SvcParts::Unshift(cameraRig); }

// The price is the `value` of the master row for a material or an item. Another kind, or an id
// without a row, gives kUnreachablePrice, which Exchange then hands to CanPay like an ordinary
// price.
int32_t FieldExchangePanel::PriceOf(int32_t rewardKind, int32_t rewardId)
{
    MasterDataRegistry* registry = MasterDataRegistry::get_Instance();
    if (rewardKind == SvcParts::kMaterialKind)
        if (MaterialRecord* row = registry->get_MaterialTable()->Get(rewardId))
            return row->value;
    if (rewardKind == SvcParts::kItemKind)
        if (ItemRecord* row = registry->get_ItemTable()->Get(rewardId))
            return row->value;
    return SvcParts::kUnreachablePrice;
}

void FieldExchangePanel::Refresh()
{
    if (!FieldSvc::Live(listRoot))
        return;
    FieldSvc::HideAll(listRoot);
    cv::List<ExchangeEntry*>* list = FieldSvc::ExchangeList();
    if (list == nullptr)
        return;
    MasterDataRegistry* registry = MasterDataRegistry::get_Instance();
    const int32_t count = list->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        ExchangeEntry* exchange = list->get_Item(i);
        // An entry of neither known kind keeps this price and an empty description but is still
        // listed.
        int32_t price = SvcParts::kUnreachablePrice;
        cv::Str description = cv::EmptyString();
        const bool known = exchange->rewardKind == SvcParts::kItemKind || exchange->rewardKind == SvcParts::kMaterialKind;
        if (known)
        {
            int32_t rowId = 0, argument = 0;
            if (exchange->rewardKind == SvcParts::kMaterialKind)
            {
                MaterialRecord* row = registry->get_MaterialTable()->Get(exchange->rewardId);
                // A material or item without its master row is passed over altogether, before an
                // entry is fetched or made for it.
                if (row == nullptr)
                    continue;
                rowId = row->id, argument = row->seconds, price = row->value;
            }
            else
            {
                ItemRecord* row = registry->get_ItemTable()->Get(exchange->rewardId);
                if (row == nullptr)
                    continue;
                rowId = row->id, argument = row->amount, price = row->value;
            }
            // The text is found by the row's id plus the suffix and is filled with one number:
            // seconds for a material, amount for an item.
            description = cv::Format(Localization::Get(FieldSvc::Decimal(rowId) + CV_LIT(SvcParts::kExchangeSuffix)),
                                     argument);
        }
        Transform* entry = FieldSvc::EntryAt(listRoot, entryPrefab, i, cv::Bind<&FieldExchangePanel::OnClickEntry>(this), [&] {
            return GameSceneManager::CenteredColumnOffset(count, i, kSpacing);
        });
        if (entry == nullptr)
            continue;
        FieldSvc::FillReward(entry, exchange->rewardKind, exchange->rewardId);
        FieldSvc::SetText(FieldSvc::ChildAt(entry, 2), description);
        FieldSvc::SetText(FieldSvc::ChildAt(entry, 3), FieldSvc::Decimal(price));
        FieldSvc::ShowDone(entry, exchange->done > 0, FieldSvc::ChildAt(entry, 3));
    }
}

void FieldExchangePanel::OnClickEntry() { Exchange(FieldSvc::ClickedIndex()); }

// Checks the price, applies the reward on this side and then sends the command, so the reward does
// not wait for the reply. A false from any of these steps is returned as false.
bool FieldExchangePanel::Exchange(int32_t index)
{
    cv::List<ExchangeEntry*>* list = FieldSvc::ExchangeList();
    if (list == nullptr || index < 0 || index >= list->get_Count())
        return false;
    ExchangeEntry* exchange = list->get_Item(index);
    if (!FieldSvc::CanPay(PriceOf(exchange->rewardKind, exchange->rewardId)))
        return false;
    if (!RewardKinds::Apply(exchange->rewardKind, FieldSvc::Decimal(exchange->rewardId).Get(), exchange->amount, true))
        return false;
    cv::Ref<FieldExchangePanel> self(this);
    // Unlike the shop and craft commands, which send an entry's id, this sends its position in the
    // list, so the order of the list matters.
    return FieldSvc::SendCommand(SvcParts::kExchangeCommand, FieldSvc::Decimal(index),
                       RequestListener::FromLambda([self, index](ServerRequest* reply) {
                           self->OnExchangeResponse(index, reply);
                       }));
}

void FieldExchangePanel::OnExchangeResponse(int32_t index, ServerRequest*)
{
    cv::List<ExchangeEntry*>* list = FieldSvc::ExchangeList();
    // The reply is not read; the count goes up by one for its arrival. From 0 to 1 is enough for
    // Refresh to show the done mark.
    if (list != nullptr && index >= 0 && index < list->get_Count())
        list->get_Item(index)->done += 1;
    FieldServiceData::get_Instance()->SaveExchangeList();
    SvcParts::TellFieldChanged();
    if (FieldSvc::Live(this))
        Refresh();
}

// --- the window ---------------------------------------------------------------------------------

namespace FieldSvc
{
// The panel of its kind on the panel's object: its Initialize once, at its making, then its Open.
template <class Panel>
void OpenPanel(GameObject* object, bool fresh)
{
    Panel* panel = object->GetComponent<Panel>();
    // A prefab without the expected panel is logged and left unopened, but its window has already
    // been made active by Show.
    if (!Live(panel))
    {
        GameLog::Error(cv::Format(CV_LIT(u"Field services: the panel {0} has no panel of its kind."), object->get_name()));
        return;
    }
    // Initialize sets the camera rig, and in the list panels the list root, that Open uses; a
    // reused window still has them.
    if (fresh)
        panel->Initialize();
    panel->Open();
}

// A window shown while others show (siblings under the root) draws over them all: the last child,
// its kit panels one depth above the topmost of them; alone, at its prefab's depths.
void RaiseOverOthers(Transform* root, Transform* shown)
{
    // Stays -1 when no other window is showing, which makes the raise 0. With one other window at
    // 0 the raise is 1.
    int32_t topmost = -1;
    for (int32_t i = 0; i < root->get_childCount(); ++i)
    {
        Transform* other = root->GetChild(i);
        if (other == shown || !other->get_gameObject()->get_activeSelf())
            continue;
        if (auto* otherWindow = other->GetComponent<FieldServiceWindow>(); Live(otherWindow))
            topmost = std::max(topmost, otherWindow->raised);
    }
    auto* window = shown->GetComponent<FieldServiceWindow>();
    if (!Live(window))
        return;
    const bool over = topmost >= 0;
    const int32_t raise = topmost + 1;
    if (raise != window->raised)
    {
        auto* panels = cv::New<cv::List<NGUI::UIPanel*>>();
        // The true takes in inactive children as well; the window itself may still be hidden,
        // since Show activates it only afterwards.
        shown->get_gameObject()->GetComponentsInChildren<NGUI::UIPanel>(true, panels);
        // Only the difference from the earlier raise is added, so repeated showing does not pile
        // up and the panels keep their order among themselves. A depth of 5 goes to 6 at raise 1,
        // and back to 5 when the window is next shown alone.
        for (NGUI::UIPanel* kitPanel : *panels)
            kitPanel->set_depth(kitPanel->get_depth() + raise - window->raised);
        window->raised = raise;
    }
    if (over)
        shown->SetSiblingIndex(root->get_childCount() - 1);
}
}  // namespace FieldSvc

// Opens the window of the given kind and returns it, or null when the interface root or the prefab
// is missing. It also returns null if the object has no FieldServiceWindow. A window whose panel
// is missing is still returned, so callers should check for the panel themselves.
FieldServiceWindow* FieldServiceWindow::Show(int32_t kind)
{
    // The kind indexes kPrefabs below, so it must be in range.
    VEXRA_ASSERT(kind >= 0 && kind < kKindCount);
    GameObject* root = GameObject::FindWithTag(cv::Str(kRootTag));
    if (!FieldSvc::Live(root))
    {
        GameLog::Error(CV_LIT(u"Field services: no interface root to open a panel under."));
        return nullptr;
    }
    const char16_t* const named = kPrefabs[kind];
    const cv::Str name(cv::NewString(named, static_cast<int32_t>(std::char_traits<char16_t>::length(named))));
    const cv::Str path = cv::Concat({CV_LIT(kPrefabFolder), name});
    // Each kind has one window under the root, found again by its prefab name. Only a window made
    // in this call counts as fresh and gets Initialize.
    Transform* made = FieldSvc::Named(root->get_transform(), name);
    const bool fresh = made == nullptr;
    if (fresh)
    {
        auto* prefab = VexraEngine::Resources::Load<GameObject>(path);
        if (!FieldSvc::Live(prefab))
        {
            GameLog::Error(cv::Format(CV_LIT(u"Field services: no panel prefab at {0}."), path));
            return nullptr;
        }
        GameObject* copy = NGUI::NGUITools::AddChild(root, prefab);
        // The copy must bear exactly this name, or the next Show would not find it and would make
        // a second window.
        copy->set_name(name);
        made = copy->get_transform();
    }
    GameObject* panel = made->get_gameObject();
    // Depth is settled before the window is activated, so it does not first appear beneath
    // another.
    FieldSvc::RaiseOverOthers(root->get_transform(), made);
    panel->SetActive(true);
    switch (kind)
    {
    case kShop:
        FieldSvc::OpenPanel<FieldShopPanel>(panel, fresh);
        break;
    case kUnitOffer:
        FieldSvc::OpenPanel<FieldUnitOfferPanel>(panel, fresh);
        break;
    case kCraft:
        FieldSvc::OpenPanel<FieldCraftPanel>(panel, fresh);
        break;
    case kUpgrade:
        FieldSvc::OpenPanel<FieldUpgradePanel>(panel, fresh);
        break;
    // With the range asserted above, what remains here is the exchange window.
    default:
        FieldSvc::OpenPanel<FieldExchangePanel>(panel, fresh);
        break;
    }
    return panel->GetComponent<FieldServiceWindow>();
}

// Sends Close by name, so the window need not know which panel it holds, and does so while the
// object is still active. The object is then hidden, not destroyed, and the next Show reuses it
// without another Initialize.
void FieldServiceWindow::ClosePanel()
{
    get_gameObject()->SendMessage(CV_LIT(u"Close"), VexraEngine::SendMessageOptions::DontRequireReceiver);
    get_gameObject()->SetActive(false);
}

// Registers the window and its panel classes with the image. A further panel kind needs its line
// here as well as a case in Show.
void RegisterFieldServicePanelClasses(cv::Image* image)
{
    cv::RegisterClass<FieldServiceWindow>(image);
    cv::RegisterClass<FieldShopPanel>(image);
    cv::RegisterClass<FieldUnitOfferPanel>(image);
    cv::RegisterClass<FieldCraftPanel>(image);
    cv::RegisterClass<FieldUpgradePanel>(image);
    cv::RegisterClass<FieldExchangePanel>(image);
}
}  // namespace Game
