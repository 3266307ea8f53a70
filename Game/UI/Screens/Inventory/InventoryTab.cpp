/*
 * Keeps the shared half of an inventory tab: a recycled list of unit rows, the grids of bag and
 * storage slots, and the marking and selling of entries. Init stores the panels and callbacks that
 * the other methods use, so it must run before Open, which builds the rows and shows the counts.
 * Each row and slot carries its id in an ObjectTag; clicks climb from NGUI's current button to
 * that tag to learn what was tapped. Taps on slots go through OnEntryPicked, which either shows
 * the entry or marks it, and ConfirmSell and SendSellRequest turn the marks into one request. The
 * selection list and its running total are shared state and have to change together.
 */
#include "Game/UI/Screens/Inventory/InventoryTab.h"

#include <algorithm>

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/Screens/Inventory/InventoryParts.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace Game
{
namespace P = InventoryParts;

// --- Shared lookups -----------------------------------------------------------------------------

namespace InventoryParts
{
// A null parent and an index out of range end in the same exception, so callers can chain lookups
// without checks of their own.
VexraEngine::Transform* Child(VexraEngine::Transform* parent, int32_t index)
{
    // A destroyed parent raises NullReferenceException from the engine's own child count.
    if (parent == nullptr || index < 0 || index >= parent->get_childCount())
        cv::ThrowNullReference();
    return parent->GetChild(index);
}

// A missing name throws here, at the lookup, so a prefab that lacks a part fails at once and the
// result needs no null check.
VexraEngine::Transform* Named(VexraEngine::Transform* parent, const char16_t* name)
{
    if (!IsLive(parent))
        cv::ThrowNullReference();
    VexraEngine::Transform* child = parent->Find(Text(name));
    if (!IsLive(child))
        cv::ThrowNullReference();
    return child;
}

// Throws on a dead transform, unlike Shown, which answers false for one.
void Show(VexraEngine::Transform* at, bool shown)
{
    if (!IsLive(at))
        cv::ThrowNullReference();
    // Only a change of state walks the hierarchy.
    if (VexraEngine::GameObject* object = at->get_gameObject(); object->get_activeSelf() != shown)
        object->SetActive(shown);
}

// Reads the object's own flag, so a part that is on under a hidden parent still counts as shown.
bool Shown(VexraEngine::Transform* at) { return IsLive(at) && at->get_gameObject()->get_activeSelf(); }

void SetText(VexraEngine::Transform* at, cv::Str text) { Part<NGUI::UILabel>(at)->set_text(text); }

void SetSprite(VexraEngine::Transform* at, cv::Str sprite) { Part<NGUI::UISprite>(at)->set_spriteName(sprite); }

namespace
{
// Id 0 stands for "no id": a missing tag, an empty target and a target of another type all give
// it. The type must match exactly, so a boxed int32_t also reads as 0.
int64_t IdOf(ObjectTag* tag)
{
    if (!IsLive(tag))
        return 0;
    System::Object* target = tag->get_Target();
    if (target == nullptr || target->GetClass() != cv::TypeOf<int64_t>())
        return 0;
    return *static_cast<int64_t*>(cv::Unbox(target));
}
}  // namespace

// Looks at this object alone and gives 0 for a dead transform; TagIdAbove searches the parents too
// and throws on a dead one.
int64_t TagId(VexraEngine::Transform* at) { return IsLive(at) ? IdOf(at->GetComponent<ObjectTag>()) : 0; }

int64_t TagIdAbove(VexraEngine::Transform* at)
{
    if (!IsLive(at))
        cv::ThrowNullReference();
    return IdOf(at->GetComponentInParent<ObjectTag>());
}

// Boxes the id as int64_t, the one type IdOf accepts.
void SetTagId(VexraEngine::Transform* at, int64_t id) { Part<ObjectTag>(at)->set_Target(cv::BoxValue<int64_t>(id)); }

// Works only inside a click handler, while NGUI holds the clicked button in UIButton::current;
// with no live button there it throws.
VexraEngine::Transform* ClickedButton()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (!IsLive(button))
        cv::ThrowNullReference();
    return button->get_transform();
}

// With 0 levels this is the button itself. In a unit row the main and party buttons sit under the
// content, which sits under the row, so 2 levels reach the row that carries the tag.
VexraEngine::Transform* ClickedAncestor(int32_t levels)
{
    VexraEngine::Transform* at = ClickedButton();
    for (int32_t i = 0; i < levels; ++i)
    {
        at = at->get_parent();
        if (!IsLive(at))
            cv::ThrowNullReference();
    }
    return at;
}

cv::Str Text(const char16_t* literal) { return UIManager::TextOf(literal); }

cv::Str Localized(const char16_t* key) { return Localization::Get(Text(key)); }
}  // namespace InventoryParts

// --- Set-up ---------------------------------------------------------------------------------------

InventoryTab::InventoryTab()
    : selection(cv::New<cv::List<int64_t>>()), units(cv::New<Units>()), levelTexts(cv::New<cv::List<cv::Str>>()),
      frameTexts(cv::New<cv::List<cv::Str>>())
{
}

// The value is the index into the cache, and a null string marks a text not built yet. Since the
// prefix is not part of the key, a cache must serve one prefix only.
cv::Str InventoryTab::CachedText(cv::List<cv::Str>* cache, const char16_t* prefix, int32_t value)
{
    constexpr int32_t kCached = 1000;
    // Values outside 0 to 999 are built on each call, which bounds the cache and keeps a negative
    // value from being used as an index.
    if (value < 0 || value >= kCached)
        return cv::ConcatParts({P::Text(prefix), cv::DecimalText(value)});
    // Pads with null strings up to the index: value 12 on an empty cache adds 13 entries, of which
    // only the last is filled below.
    while (cache->get_Count() <= value)
        cache->Add(cv::Str());
    cv::Str text = (*cache)[value];
    if (text.IsNull())
    {
        text = cv::ConcatParts({P::Text(prefix), cv::DecimalText(value)});
        (*cache)[value] = text;
    }
    return text;
}

void InventoryTab::Init(VexraEngine::Transform* area, Units* initialUnits, VexraEngine::Transform* bag,
                        VexraEngine::Transform* storageRoot, Callback* entryCb, Callback* applyCb, Callback* partyCb)
{
    // Both lookups can throw, so they run before the first field is assigned; a bad layout then
    // leaves the tab as it was.
    NGUI::UIWrapContent* wrap = P::Part<NGUI::UIWrapContent>(P::Child(P::Child(area, 0), 0));
    VexraEngine::Transform* storage = P::Child(storageRoot, 0);
    unitArea = area;
    // A null list keeps the empty one made by the constructor, so units is not set to null here.
    if (initialUnits != nullptr)
        units = initialUnits;
    bagPanel = bag;
    storagePanelRoot = storageRoot;
    unitWrap = wrap;
    storagePanel = storage;
    entryCallback = entryCb;
    applyCallback = applyCb;
    partyCallback = partyCb;
}

// Takes over the apply mode alone; the other tab's selection, total and multi-select flag stay
// behind.
void InventoryTab::CopyStateFrom(InventoryTab* other)
{
    applyMode = cv::Ref(other)->applyMode;
    dirty = true;
}

// Builds a new list on each call, so dropping units without data leaves the roster's own list
// untouched. The roster's order is kept: the party alone in state 3, otherwise party members
// first.
InventoryTab::Units* InventoryTab::ListedUnits()
{
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    auto* list = cv::New<Units>();
    cv::List<CharacterUnitModel*>* source =
        UserProfile::get_Instance()->IsState3() ? roster->GetPartyUnitList() : roster->GetUnitsPartyFirst();
    for (CharacterUnitModel* unit : *source)
        if (unit != nullptr && unit->get_UnitData() != nullptr)
            list->Add(unit);
    return list;
}

// Reads every entry without a null check, so it needs a list filtered as ListedUnits does it.
int32_t InventoryTab::CountInParty(Units* list)
{
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    int32_t count = 0;
    for (CharacterUnitModel* unit : *list)
        if (roster->IsInPartyUnitList(unit->GetUnitKey()))
            ++count;
    return count;
}

cv::Str InventoryTab::CountText(int64_t count, int64_t capacity)
{
    return cv::ConcatParts({cv::DecimalText(count), P::Text(P::kSeparator), cv::DecimalText(capacity)});
}

// --- Opening and the unit list --------------------------------------------------------------------

void InventoryTab::Open(VexraEngine::Transform* footer, VexraEngine::Transform* sellBar,
                        VexraEngine::GameObject* unitItemPrefab, VexraEngine::GameObject* slotPrefab)
{
    // On a later opening the existing rows are kept, because BuildUnitList returns when the wrap
    // already has children.
    BuildUnitList(unitItemPrefab);
    Refresh(false);
    // FillGrid throws while this prefab is unset.
    slotItemPrefab = slotPrefab;
    P::Show(footer, true);
    P::Show(sellBar, true);
    RefreshBagCounts();
    if (applyMode)
    {
        P::Show(storagePanelRoot, true);
        P::Show(storagePanel, true);
        RefreshStorageCounts();
    }
}

// Makes a fixed pool of rows, 4 in state 3 and 6 otherwise, which the wrap reuses for a list of
// any length. The state is read once here, so rows already built keep their number and party
// buttons if it changes later.
void InventoryTab::BuildUnitList(VexraEngine::GameObject* prefab)
{
    VexraEngine::Transform* wrapTransform = unitWrap->get_transform();
    // Building again would add a second set of rows to the wrap.
    if (wrapTransform->get_childCount() > 0)
        return;
    if (!P::IsLive(prefab))
        cv::ThrowNullReference();
    const bool state3 = UserProfile::get_Instance()->IsState3();
    const int32_t count = state3 ? 4 : 6;
    for (int32_t i = 0; i < count; ++i)
    {
        VexraEngine::GameObject* item = NGUI::NGUITools::AddChild(wrapTransform->get_gameObject(), prefab);
        item->SetActive(true);
        VexraEngine::Transform* content = P::Child(item->get_transform(), 0);
        NGUI::EventDelegate::Add(P::Part<NGUI::UIButton>(P::Named(content, P::kMain))->onClick,
                                 cv::Bind<&InventoryTab::OpenUnitPopup>(this));
        // The callback goes on the first child of the apply part, one level deeper than the main
        // button, so a handler that climbs to the row needs 3 levels instead of 2.
        NGUI::EventDelegate::Add(P::Part<NGUI::UIButton>(P::Child(P::Named(content, P::kApply), 0))->onClick,
                                 applyCallback);
        VexraEngine::Transform* slots = P::Named(content, P::kSlotRow);
        // Children of the slot row without a button are passed over.
        for (int32_t s = 0; s < slots->get_childCount(); ++s)
            if (NGUI::UIButton* button = slots->GetChild(s)->GetComponent<NGUI::UIButton>(); P::IsLive(button))
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&InventoryTab::OnUnitSlotButton>(this));
        // In state 3 the party button is hidden and gets no callback, so the party cannot be
        // changed from these rows.
        VexraEngine::Transform* party = P::Named(content, P::kParty);
        P::Show(party, !state3);
        if (!state3)
            NGUI::EventDelegate::Add(P::Part<NGUI::UIButton>(party)->onClick, partyCallback);
    }
    unitWrap->CollectActiveChildren();
}

// Child 0 of the unit area holds the list and child 1 the label for an empty one; SetListState
// relies on the same order.
void InventoryTab::SetListShown()
{
    P::Show(P::Child(unitArea, 0), true);
    P::Show(P::Child(unitArea, 1), false);
}

// Chooses between three displays: a list with no entries hides the rows and shows the text, a
// filled list shows count rows, and without a list the rows follow the units field with scrolling
// off.
void InventoryTab::SetListState(bool hasList, int32_t count, cv::Str emptyText, bool allowScroll)
{
    VexraEngine::Transform* emptyLabel = P::Child(unitArea, 1);
    P::SetText(emptyLabel, emptyText);
    P::Show(emptyLabel, false);
    NGUI::UIScrollView* scroll = unitWrap->get_transform()->GetComponentInParent<NGUI::UIScrollView>();
    if (hasList && count == 0)
    {
        VexraEngine::Transform* wrap = unitWrap->get_transform();
        // Rows left from an earlier, longer list would otherwise stay visible behind the label.
        for (int32_t i = 0; i < wrap->get_childCount(); ++i)
            P::Show(wrap->GetChild(i), false);
        P::Show(emptyLabel, true);
        unitWrap->ShowFirstItems(0);
    }
    else if (hasList)
    {
        P::Show(P::Child(unitArea, 0), true);
        unitWrap->ShowFirstItems(count);
        unitWrap->RepositionChildren();
        // Four rows or fewer do not scroll: a count of 4 leaves the view fixed, 5 frees it if the
        // caller allows scrolling.
        if (P::IsLive(scroll))
            scroll->set_enabled(count > 4 && allowScroll);
    }
    else
    {
        P::Show(emptyLabel, false);
        unitWrap->ShowFirstItems(units->get_Count());
        unitWrap->RepositionChildren();
        if (P::IsLive(scroll))
            scroll->set_enabled(false);
    }
}

void InventoryTab::RefreshUnitItems(NGUI::UIWrapContent* wrap)
{
    // The wrap moves rows around while scrolling, so child i need not show entry i; the list index
    // is worked out from each row's position instead.
    VexraEngine::Transform* rows = wrap->get_transform();
    for (int32_t i = 0; i < rows->get_childCount(); ++i)
        if (VexraEngine::Transform* row = rows->GetChild(i); row->get_gameObject()->get_activeSelf())
            wrap->UpdateItemAt(wrap->ListIndexOf(row->get_localPosition()));
}

void InventoryTab::PlacePartyMarker(int32_t inParty)
{
    // The marker is optional; a tab without one skips this step.
    if (P::IsLive(partyMarker))
        unitWrap->PlaceMarker(partyMarker, inParty);
}

void InventoryTab::UpdateUnitItems()
{
    RefreshUnitItems(unitWrap);
}

// Shows one of the two buttons on each row, never both. BindUnitStats as written here hides the
// apply part whenever a row is bound, so this has to run after the binding to last.
void InventoryTab::ShowApplyButtons(bool apply)
{
    VexraEngine::Transform* wrap = unitWrap->get_transform();
    for (int32_t i = 0; i < wrap->get_childCount(); ++i)
    {
        VexraEngine::Transform* content = P::Child(wrap->GetChild(i), 0);
        P::Show(P::Named(content, P::kMain), !apply);
        P::Show(P::Named(content, P::kApply), apply);
    }
}

namespace
{
// State 0 and any state not listed give white, the same tint a row would have without a colour.
ColorRGBAf UnitStateColour(int32_t state)
{
    switch (state)
    {
    case 1: return ColorRGBAf(1.0f, 0.8f, 0.2f, 1.0f);
    case 2: return ColorRGBAf(0.4f, 0.8f, 1.0f, 1.0f);
    case -1: return ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    default: return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
}
}  // namespace

void InventoryTab::BindUnitItem(VexraEngine::Transform* item, CharacterUnitModel* unit, int32_t)
{
    // Hides the row rather than leaving the previous unit's data in it, since rows are reused.
    if (unit == nullptr || unit->get_UnitData() == nullptr)
    {
        P::Show(item, false);
        return;
    }
    VexraEngine::Transform* content = P::Child(item, 0);
    P::Show(item, true);
    P::Show(content, true);
    P::Show(P::Child(item, 1), false);
    // Must come before BindUnitStats, which receives only parts of the row and finds the unit
    // through this tag. The click handlers read the same tag.
    P::SetTagId(item, unit->GetUnitKey());
    UserUnitData* data = unit->get_UnitData();
    VexraEngine::Transform* name = P::Named(content, P::kName);
    P::SetText(name, unit->GetDisplayText());
    P::Part<NGUI::UILabel>(name)->set_color(UnitStateColour(data->state));
    P::SetText(P::Named(content, P::kLevel), cv::ConcatParts({P::Text(P::kLevelPrefix), cv::DecimalText(data->level)}));
    P::SetText(P::Named(content, P::kClass), Localization::Get(unit->GetClassTextKey()));
    P::Show(P::Named(content, P::kBonus), data->get_GrowthBonus() > 0);
    VexraEngine::Transform* portrait = P::Named(content, P::kPortrait);
    auto* portraitSprite = P::Part<NGUI::UISprite>(portrait);
    // Both branches set sprite and colour, because a reused row may still hold the other look;
    // without the reset a present unit could keep the 0.3 alpha of an away one.
    if (data->state >= 0)
    {
        portraitSprite->set_spriteName(unit->GetDisplayName());
        portraitSprite->set_color(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    }
    else
    {
        portraitSprite->set_spriteName(P::Text(P::kAwayPortrait));
        portraitSprite->set_color(ColorRGBAf(1.0f, 1.0f, 1.0f, 0.3f));
    }
    P::SetSprite(P::Child(portrait, 0), cv::ConcatParts({P::Text(P::kUnitFramePrefix), cv::DecimalText(data->band)}));
    P::Show(P::Named(content, P::kPartyMark), UnitRosterManager::get_Instance()->IsInPartyUnitList(unit->GetUnitKey()));
    BindUnitStats(P::Named(content, P::kStats), P::Named(content, P::kLevelPanel), P::Named(content, P::kSlotRow),
                  P::Named(content, P::kApply), P::Named(content, P::kMain));
}

void InventoryTab::BindUnitStats(VexraEngine::Transform* stats, VexraEngine::Transform* levelPanel,
                                 VexraEngine::Transform* slotRow, VexraEngine::Transform* applyButton,
                                 VexraEngine::Transform*)
{
    // The unit is looked up again from the tag above the stats part. If the roster no longer knows
    // it, the parts keep their present state.
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(P::TagIdAbove(stats));
    if (unit == nullptr || unit->get_UnitData() == nullptr)
        return;
    P::Show(slotRow, false);
    P::Show(applyButton, false);
    P::Show(stats, true);
    P::Show(levelPanel, false);
    VexraEngine::Transform* bars = P::Child(stats, 0);
    const int32_t currentA = unit->GetCurrentStatA(), currentB = unit->GetCurrentStatB();
    const int32_t maxA = unit->ComputeStatA(), maxB = unit->ComputeStatB();
    GameSceneManager* scenes = GameSceneManager::GetExisting();
    // In this one scene a unit with a state above 0 is drawn with full bars, and its labels show
    // the maximum twice, whatever its current values are.
    const bool full = scenes != nullptr && scenes->currentSceneName == P::Text(P::kFullBarsMode) &&
                      unit->get_UnitData()->state > 0;
    const int32_t shown[2][2] = {{full ? maxA : currentA, maxA}, {full ? maxB : currentB, maxB}};
    for (int32_t b = 0; b < 2; ++b)
    {
        VexraEngine::Transform* bar = P::Child(bars, b);
        // The check on the maximum avoids a division by zero, and the clamp holds a current value
        // above the maximum to a full bar. So 30 of 120 gives 0.25, and 150 of 120 gives 1.0 while
        // the label still reads 150.
        const float fraction = full ? 1.0f
                               : shown[b][1] > 0
                                   ? std::clamp(static_cast<float>(shown[b][0]) / static_cast<float>(shown[b][1]), 0.0f, 1.0f)
                                   : 0.0f;
        P::Part<NGUI::UIProgressBar>(bar)->set_value(fraction);
        P::SetText(P::Child(bar, 2), CountText(shown[b][0], shown[b][1]));
    }
}

void InventoryTab::OpenUnitPopup()
{
    const int64_t id = P::TagId(P::ClickedAncestor(2));
    if (id != -1)
        PopupManager::GetInstance()->ShowPopup2(id);
}

void InventoryTab::TogglePartyMember()
{
    // A refused change leaves the party as it was, so the list is not refreshed.
    if (!ToggleParty(P::TagId(P::ClickedAncestor(2))))
        return;
    dirty = true;
    Refresh(false);
}

// Returns true only when the party really changed. An unknown id, a unit with a negative state and
// a unit the roster will not accept all return false, the last without a message from here.
bool InventoryTab::ToggleParty(int64_t id)
{
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    CharacterUnitModel* unit = roster->TryGet(id);
    if (unit == nullptr)
        return false;
    const int32_t number = DataRecordSet::get_Instance()->GetLinkedValueIfSet();
    // Brings the party list up to date before the membership test below, which decides between
    // removing and adding.
    roster->RebuildPartyUnitList(0, number);
    const char16_t* message = P::kRemovedMessage;
    if (roster->IsInPartyUnitList(id))
        roster->RemoveFromCurrentParty(id, true);
    else
    {
        // Only joining is barred by a negative state; a unit already in the party can still be
        // removed.
        if (unit->GetState() < 0)
        {
            MessageBoxManager::ShowMessageKey(P::Text(P::kCannotJoinKey));
            return false;
        }
        if (!roster->CanAddToCurrentParty(unit))
            return false;
        roster->CompactCurrentParty();
        roster->AddToCurrentParty(id, true);
        message = P::kAddedMessage;
    }
    // Rebuilt a second time so the list takes in the change before the receiver is told and the
    // rows are bound again.
    roster->RebuildPartyUnitList(0, number);
    cv::Ref<VexraEngine::GameObject> target(VexraEngine::GameObject::FindWithTag(P::Text(P::kNotifyTag)));
    // The text is the name of the method called on the tagged object, with the unit as its
    // argument. DontRequireReceiver keeps it from being an error when no script there has that
    // method.
    if (target != nullptr)
        target->SendMessage(P::Text(message), unit, static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
    return true;
}

// The root and its panel are switched separately because OpenInApplyMode hides the panel alone and
// leaves the root on.
void InventoryTab::ShowStorageSide(bool mode)
{
    P::Show(storagePanelRoot, mode);
    P::Show(storagePanel, mode);
}

void InventoryTab::HookItemCallback()
{
    // This is an assignment, not an added listener, so it replaces any earlier handler: the tab
    // hooked last binds the rows of this wrap.
    unitWrap->onInitializeItem = NGUI::UIWrapContent::InitializeItem::FromLambda(
        [self = this](VexraEngine::GameObject* item, int32_t wrapIndex, int32_t realIndex) {
            self->OnInitializeItem(item, wrapIndex, realIndex);
        });
}

// Swaps one side for its detail panel: panel 1 takes the place of the storage, panel 0 that of the
// bag. The other side stays visible, and RestoreSides brings the grids back.
void InventoryTab::OpenInApplyMode(bool inStorage, int64_t id, Callback* onClose)
{
    MenuScreenManager* menus = MenuScreenManager::GetInstance();
    if (inStorage)
    {
        P::Show(storagePanel, false);
        P::Show(P::Child(storagePanelRoot, 1), false);
        menus->OpenPanel(1, id, onClose, 0, true);
        return;
    }
    P::Show(bagPanel, false);
    P::Show(P::Child(bagPanel->get_parent(), 1), false);
    menus->OpenPanel(0, id, onClose, 0, true);
    menus->SetFirstPanelButtons(false);
}

// Tests each side by itself, so closing one detail panel leaves the other side's open panel alone.
void InventoryTab::RestoreSides()
{
    MenuScreenManager* menus = MenuScreenManager::GetInstance();
    if (!menus->IsPanelActive(1))
    {
        P::Show(storagePanel, true);
        P::Show(P::Child(storagePanelRoot, 1), false);
    }
    if (!menus->IsPanelActive(0))
    {
        P::Show(bagPanel, true);
        P::Show(P::Child(bagPanel->get_parent(), 1), true);
        // The picked entry is forgotten only once the bag's own detail panel has closed.
        selectedKey = 0;
    }
}

void InventoryTab::BindPlainSlot(VexraEngine::Transform* slot, int64_t uid, cv::Str icon, int32_t count, bool isNew)
{
    VexraEngine::Transform* iconPart = P::Child(slot, P::kSlotIcon);
    P::Show(iconPart, true);
    VexraEngine::Transform* type = P::Child(slot, P::kSlotType);
    P::Show(type, true);
    P::SetSprite(type, cv::EmptyString());
    // Without a scene manager the colour is left as it is, and the rest of the slot is still
    // bound.
    if (GameSceneManager* scenes = GameSceneManager::GetExisting())
        P::Part<NGUI::UIWidget>(P::Child(iconPart, 0))->set_color(scenes->GetTypeColor(0));
    auto* sprite = P::Part<NGUI::UISprite>(iconPart);
    sprite->set_spriteName(icon);
    sprite->SetVariantB(false);
    P::SetTagId(slot, uid);
    P::SetText(P::Child(slot, P::kSlotCount), cv::DecimalText(count));
    P::Show(P::Named(slot, P::kNewBadge), isNew);
    // A null entry hides the lock and the plus badge, which a reused slot may still show from an
    // equipment piece.
    BindSlotBadge(slot, nullptr);
}

// --- Picking, marking and the total ---------------------------------------------------------------

void InventoryTab::OnEntryPicked(int64_t id, VexraEngine::Transform* slot)
{
    // Cleared slots carry id 0, so a tap on an empty slot ends here.
    if (id < 1)
        return;
    MarkSeen(id, slot);
    if (multiSelect)
        ToggleSelect(id, slot);
    else
        ShowEntry(id);
}

// Only the badge is hidden; the id is not used and nothing is stored.
void InventoryTab::MarkSeen(int64_t, VexraEngine::Transform* slot) { P::Show(P::Named(slot, P::kNewBadge), false); }

// The label belongs to the bag panel, so the total appears there even for entries marked in the
// storage grid.
void InventoryTab::ShowTotal(cv::Str text) { P::SetText(P::Child(P::Named(bagPanel, P::kTotalPanel), 0), text); }

// Keeps selectionTotal equal to the sum of GetValue over the selection. With entries of 100 and
// 250 marked it is 350; tapping the first again brings it to 250. GetValue must therefore give the
// same amount for an id on marking and unmarking.
void InventoryTab::ToggleSelect(int64_t id, VexraEngine::Transform* slot)
{
    VexraEngine::Transform* check = P::Child(slot, P::kSlotCheck);
    DataEntry* piece = UserStorage::get_Instance()->GetOrNull(id);
    bool marked;
    // A locked piece cannot be marked. Ids that are not equipment find no piece here and go on to
    // the plain toggle.
    if (piece != nullptr && piece->IsValid() && piece->GetFirstMark() > 0)
    {
        MessageBoxManager::ShowMessageKey(P::Text(P::kLockedKey));
        // The piece may have been locked after it was marked, so it is taken out here, and the
        // total falls only if it really was in the selection.
        if (selection->Remove(id))
            selectionTotal -= GetValue(id);
        marked = false;
    }
    else if (selection->Contains(id))
    {
        selection->Remove(id);
        selectionTotal -= GetValue(id);
        marked = false;
    }
    else
    {
        selection->Add(id);
        selectionTotal += GetValue(id);
        marked = true;
    }
    P::Show(check, marked);
    ShowTotal(cv::DecimalText(selectionTotal));
}

// Works as a toggle: with even one entry marked it clears everything, and only from an empty
// selection does it mark the bag's visible slots. The storage grid is not included.
void InventoryTab::SelectAll()
{
    if (selection->get_Count() > 0)
    {
        ClearSelection();
        return;
    }
    selection->Clear();
    selectionTotal = 0;
    int64_t sum = 0;
    VexraEngine::Transform* grid = P::Child(bagPanel, 0);
    for (int32_t i = 0; i < grid->get_childCount(); ++i)
    {
        VexraEngine::Transform* slot = grid->GetChild(i);
        // FillGrid hides surplus slots without clearing their tags, so a hidden slot can still
        // hold an old id; counting it would mark an entry the player cannot see.
        if (!slot->get_gameObject()->get_activeInHierarchy())
            continue;
        const int64_t id = P::TagId(slot);
        // Id 0 is an empty slot; CanSelect lets the tab refuse entries of its own.
        if (id <= 0 || !CanSelect(id))
            continue;
        P::Show(P::Child(slot, P::kSlotCheck), true);
        selection->Add(id);
        sum += GetValue(id);
        MarkSeen(id, slot);
    }
    ShowTotal(cv::DecimalText(sum));
    selectionTotal = sum;
}

void InventoryTab::ClearSelection()
{
    // Covers both grids and their hidden slots, so no check mark reappears when a slot is used
    // again. Slots with too few children to have a check part are skipped, since Child would throw
    // on them.
    for (VexraEngine::Transform* grid : {P::Child(bagPanel, 0), P::Child(storagePanel, 0)})
        for (int32_t i = 0; i < grid->get_childCount(); ++i)
            if (grid->GetChild(i)->get_childCount() > P::kSlotCheck)
                P::Show(grid->GetChild(i)->GetChild(P::kSlotCheck), false);
    selection->Clear();
    selectionTotal = 0;
    ShowTotal(cv::DecimalText(0));
}

// The flag is flipped before the display changes, and the same button both enters and leaves the
// mode.
void InventoryTab::ToggleMultiSelect(VexraEngine::Transform* footer, VexraEngine::Transform* bag)
{
    const bool wasOn = multiSelect;
    multiSelect = !multiSelect;
    if (wasOn)
    {
        ExitMultiSelect(footer, bag);
        return;
    }
    P::Show(footer, false);
    P::Show(P::Named(bag, P::kSellBar), true);
    P::Show(P::Named(bag, P::kTotalPanel), true);
    ShowTotal(P::Text(P::kTotalIdle));
}

void InventoryTab::CancelMultiSelect(VexraEngine::Transform* footer, VexraEngine::Transform* bag)
{
    multiSelect = false;
    ExitMultiSelect(footer, bag);
    // Runs after ExitMultiSelect, so the label ends on 0 rather than on the idle text.
    ClearSelection();
}

// Changes the display alone; the flag and the selection are left to the caller, as
// CancelMultiSelect and ResetView show.
void InventoryTab::ExitMultiSelect(VexraEngine::Transform* footer, VexraEngine::Transform* bag)
{
    P::Show(P::Child(P::Named(bag, P::kSellBar), 1), false);
    P::Show(P::Named(bag, P::kTotalPanel), false);
    ShowTotal(P::Text(P::kTotalIdle));
    P::Show(footer, true);
}

// Leaves multi-select mode if it is on and rewrites the counts. Outside that mode the selection is
// not touched.
void InventoryTab::ResetView()
{
    if (multiSelect)
    {
        multiSelect = false;
        ExitMultiSelect(P::Named(bagPanel, P::kFooter), bagPanel);
        ClearSelection();
    }
    RefreshBagCounts();
    if (applyMode)
        RefreshStorageCounts();
}

// --- Counts and grids -----------------------------------------------------------------------------

void InventoryTab::WriteTabCounts(VexraEngine::Transform* row, const int64_t (&counts)[3], const int64_t (&capacities)[3])
{
    // Each button of the row shows the count of the tab it switches to (its tag), whatever the
    // row's length or order; a button of no such tab keeps its label and is reported once.
    for (int32_t i = 0; i < row->get_childCount(); ++i)
    {
        VexraEngine::Transform* button = row->GetChild(i);
        IntTag* tag = button->GetComponent<IntTag>();
        // A button without a tag gets -1 and so falls into the same branch as one with an unknown
        // tab number.
        const int32_t tab = P::IsLive(tag) ? tag->get_Value() : -1;
        if (tab < 0 || tab >= P::kTabs)
        {
            if (!extraButtonsLogged)
            {
                extraButtonsLogged = true;
                GameLog::Info(cv::Format(CV_LIT(u"Inventory: the tab row's button {0} switches to no tab with a count"),
                                         button->get_gameObject()->get_name()));
            }
            continue;
        }
        VexraEngine::Transform* label = P::Child(button, P::kTabCountLabel);
        // Tab 2 shows its bare count, so the 100 passed as its capacity never reaches a label.
        P::SetText(label, tab == 2 ? cv::DecimalText(counts[tab]) : CountText(counts[tab], capacities[tab]));
    }
}

void InventoryTab::RefreshBagCounts()
{
    UserProfile* profile = UserProfile::get_Instance();
    // Both arrays are indexed by tab number: 0 equipment, 1 items, 2 materials. Reordering one
    // without the other would pair a count with the wrong capacity.
    const int64_t capacities[3] = {profile->GetCapacityC(), profile->GetCapacityB(), 100};
    const int64_t counts[3] = {UserStorage::get_Instance()->GetListForKind(1)->get_Count(),
                               ItemInventory::get_Instance()->GetListBySlot(1)->get_Count(),
                               MaterialInventory::get_Instance()->get_Entries()->get_Count()};
    WriteTabCounts(P::Named(bagPanel, P::kTabRow), counts, capacities);
}

// Besides writing the counts it scrolls the storage grid back to its start, so calling it moves
// the player's view.
void InventoryTab::RefreshStorageCounts()
{
    P::Show(P::Named(storagePanelRoot, P::kUnavailable), false);
    if (auto* scroll = P::Child(storagePanel, 0)->GetComponentInParent<NGUI::UIScrollView>(); P::IsLive(scroll))
        scroll->ResetToContentPivot();
    const int64_t capacities[3] = {UserProfile::GetTierCapacityC(), UserProfile::GetTierCapacityB(), 100};
    // Equipment and items are read with 2 for the storage where the bag uses 1; materials come
    // from a single list, so both sides show the same number.
    const int64_t counts[3] = {UserStorage::get_Instance()->GetListForKind(2)->get_Count(),
                               ItemInventory::get_Instance()->GetListBySlot(2)->get_Count(),
                               MaterialInventory::get_Instance()->get_Entries()->get_Count()};
    WriteTabCounts(P::Named(storagePanel, P::kTabRow), counts, capacities);
}

// Uses the grid's children as a pool: slots are added when short, hidden when surplus and never
// destroyed. Going from 12 slots to 20 shown makes 8; going on to 15 hides 5 and makes none.
void InventoryTab::FillGrid(VexraEngine::Transform* grid, int32_t shown, int32_t n, bool)
{
    if (!P::IsLive(slotItemPrefab))
        cv::ThrowNullReference();
    // Each slot's shown state is set once: the slots past the shown ones hidden.
    for (int32_t i = shown; i < grid->get_childCount(); ++i)
        if (VexraEngine::GameObject* slot = grid->GetChild(i)->get_gameObject(); slot->get_activeSelf())
            slot->SetActive(false);
    bool made = false;
    for (int32_t j = 0; j < shown; ++j)
    {
        VexraEngine::Transform* slot;
        if (j < grid->get_childCount())
            slot = grid->GetChild(j);
        else
        {
            slot = NGUI::NGUITools::AddChild(grid->get_gameObject(), slotItemPrefab)->get_transform();
            P::Show(P::Child(slot, P::kSlotCount), true);
            // The callback is added only when a slot is made; adding it on each fill would make
            // one tap fire several times.
            NGUI::EventDelegate::Add(P::Part<NGUI::UIButton>(slot)->onClick, entryCallback);
            made = true;
        }
        if (!slot->get_gameObject()->get_activeSelf())
            slot->get_gameObject()->SetActive(true);
        BindSlot(slot, j, n);
    }
    // Positions depend on the index, so they are set again only when slots were added. In that
    // case the grid had fewer children than shown, and the loop covers exactly the shown slots.
    if (made)
        for (int32_t k = 0; k < grid->get_childCount(); ++k)
            grid->GetChild(k)->set_localPosition(GameSceneManager::GridItemOffsetClamped(
                shown, P::kGridColumns, k, P::kCellSize, P::kCellSize));
    // Each fill returns the view to the start, even when only the contents changed.
    if (auto* scroll = grid->GetComponentInParent<NGUI::UIScrollView>(); P::IsLive(scroll))
        scroll->ResetToContentPivot();
}

void InventoryTab::BindSlotBadge(VexraEngine::Transform* slot, DataEntry* entry)
{
    VexraEngine::Transform* badge = P::Child(P::Child(slot, P::kSlotIcon), 1);
    // An empty or invalid entry must still switch both marks off, because the slot may have shown
    // another piece before.
    if (entry == nullptr || !entry->IsValid())
    {
        P::Show(P::Child(slot, P::kSlotLock), false);
        P::Show(badge, false);
        return;
    }
    P::Show(P::Child(slot, P::kSlotLock), entry->GetFirstMark() == 1);
    const int32_t plus = entry->GetFirstValueIfValid();
    P::Show(badge, plus >= 2);
    // The badge shows one less than the stored value: 1 shows nothing, 2 shows 1 and 5 shows 4.
    if (plus >= 2)
        P::SetText(badge, cv::Format(P::Text(P::kPlusFormat), plus - 1));
}

void InventoryTab::ClearSlot(VexraEngine::Transform* slot)
{
    // With id 0 the slot is ignored by OnEntryPicked and by SelectAll.
    P::SetTagId(slot, 0);
    // The plus badge is a child of the icon, so it disappears along with it.
    P::Show(P::Child(slot, P::kSlotIcon), false);
    P::SetSprite(P::Child(slot, P::kSlotType), cv::EmptyString());
    P::SetText(P::Child(slot, P::kSlotCount), cv::EmptyString());
    P::Show(P::Named(slot, P::kNewBadge), false);
    P::Show(P::Child(slot, P::kSlotLock), false);
}

// --- Selling --------------------------------------------------------------------------------------

void InventoryTab::ConfirmSell()
{
    if (selection->get_Count() == 0)
        return;
    // Nothing is sent until the player confirms. The total shown is the one at the time of asking,
    // while the ids are read from the selection when the request is built.
    MessageBoxManager::Show(2, P::Localized(P::kSellConfirmKey), cv::Bind<&InventoryTab::SendSellRequest>(this), nullptr,
                            P::Text(P::kSaleIcon), cv::DecimalText(selectionTotal), cv::EmptyString(), cv::EmptyString());
}

void InventoryTab::SendSellRequest()
{
    // A negative code means the tab has no sale request, and the confirmation then ends without
    // sending.
    const int32_t code = GetRequestCode();
    if (code < 0)
        return;
    auto* record = cv::New<UserValueRecord>();
    record->SetA(code);
    // The ids travel as one serialized list, so a single request covers the whole sale.
    record->SetB(JsonUtil::Serialize(selection));
    // The marks stay in place until an answer arrives; both outcomes clear them, but only success
    // also leaves multi-select mode.
    RewardManager::get_Instance()->SendUserAction(
        record, RequestListener::FromLambda([self = this](ServerRequest*) { self->OnSold(); }),
        RequestListener::FromLambda([self = this](ServerRequest*) { self->OnSaleFailed(); }), 1);
}

void InventoryTab::OnSold()
{
    ResetView();
    // ResetView clears the selection only while multi-select is on, so this second call covers an
    // answer that arrives after the player has left the mode.
    ClearSelection();
}

// The mode stays on after a failed sale, so the player can mark entries again straight away.
void InventoryTab::OnSaleFailed() { ClearSelection(); }
}  // namespace Game
