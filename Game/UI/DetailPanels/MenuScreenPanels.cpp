// The menu screen manager's opening of a detail panel and the fills of rewards and owned objects.
#include <string>
#include <string_view>

#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/UiNameCode.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Stores/PlayerBonusStore.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Records/SmallRecords.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/DetailPanels/MenuScreenParts.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIWidget.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
using MenuParts::Child;
using MenuParts::Label;
using MenuParts::SetShown;
using MenuParts::Sprite;

// StartFlip sets this same angle as the panel's first pose, so the hidden frame and FlipAngle(0)
// agree and the turn begins without a jump.
constexpr float kFlipStartAngle = 50.0f;
constexpr float kFlipOvershootAngle = -6.0f;
constexpr float kFlipSeconds = 0.2f;

// The localization key is the row id in decimal with the suffix straight after it, so id 1203
// looks up "1203" plus the suffix.
cv::Str PanelText(int32_t id, const char16_t* suffix)
{
    return Localization::Get(cv::ConcatParts({cv::DecimalDigits(id), MenuParts::TextOf(suffix)}));
}

// Without a live scene manager the tint falls back to a translucent grey, so a panel can still be
// filled.
ColorRGBAf KindColor(int32_t kind)
{
    if (GameSceneManager* scenes = GameSceneManager::GetExisting(); MenuParts::IsLive(scenes))
        return scenes->GetTypeColor(kind);
    return ColorRGBAf(0.5f, 0.5f, 0.5f, 0.3f);
}

// All four icon fields are written together because a slot's panel is filled again and again; a
// caller with nothing to show passes an empty text, which clears what the last object left there.
void SetIcon(DetailPanelParts* parts, cv::Str sprite, bool modeFlag, cv::Str frame, cv::Str count)
{
    parts->icon->set_spriteName(sprite);
    parts->icon->SetVariantB(modeFlag);
    parts->iconFrame->set_spriteName(frame);
    parts->iconCount->set_text(count);
}

// Like SetIcon, this overwrites all five labels, so unused ones must be passed as empty text or
// the previous object's text would stay.
void SetTexts(DetailPanelParts* parts, cv::Str name, cv::Str stats, cv::Str description, cv::Str info1, cv::Str info2)
{
    parts->name->set_text(name);
    parts->stats->set_text(stats);
    parts->description->set_text(description);
    parts->info1->set_text(info1);
    parts->info2->set_text(info2);
}

void SetDivider(DetailPanelParts* parts, bool shown) { SetShown(parts->divider, shown); }

// The description of a row: its text formatted with the value; for the two bonus types the text is
// split at its one placeholder and joined again around the two-placeholder text, so that the
// bonus of the profile's recovery percentage follows the value.
cv::Str DescriptionOf(int32_t id, cv::Str typeText, int32_t value, bool withBonus)
{
    const cv::Str text = PanelText(id, MenuParts::kDescriptionSuffix);
    // Rows of other types, and callers that pass false, take the plain format with the value
    // alone. The test on withBonus comes first, so typeText is not looked at when it is false.
    if (!withBonus || !(typeText == MenuParts::TextOf(MenuParts::kBonusTypeA) || typeText == MenuParts::TextOf(MenuParts::kBonusTypeB)))
        return cv::Format(text, value);
    const std::u16string_view whole(text.Chars(), static_cast<size_t>(text.Length()));
    const size_t at = whole.find(MenuParts::kPlaceholder);
    // A bonus text must hold the placeholder; without one there is no place to split it, and the
    // call raises instead of showing a text with no number.
    if (at == std::u16string_view::npos)
        cv::ThrowIndexOutOfRange();
    const size_t tail = at + std::u16string_view(MenuParts::kPlaceholder).size();
    // The text before the first placeholder, the two-placeholder text and the rest are joined, so
    // the words around the number stay as the localization has them. A later placeholder in the
    // tail would be kept as it is.
    const cv::Str joined = cv::Concat({cv::Str(cv::NewString(whole.data(), static_cast<int32_t>(at))), MenuParts::TextOf(MenuParts::kTwoPlaceholders),
                                       cv::Str(cv::NewString(whole.data() + tail, static_cast<int32_t>(whole.size() - tail)))});
    const int32_t percent = PlayerBonusStore::get_Instance()->GetBonus(PlayerBonusStore::RecoveryPercentKey());
    // The bonus is cut toward zero: 15 percent of a value of 50 is 7.5 and shows as 7. The
    // division is done in double, since 15 / 100 in integers would give 0.
    const int32_t bonus = static_cast<int32_t>(static_cast<double>(percent) / 100.0 * value);
    return cv::Format(joined, value, bonus);
}

ItemCombineRecord* CombineRowOf(cv::Str key)
{
    return MasterDataRegistry::get_Instance()->get_ItemCombineTable()->Find([key](ItemCombineRecord* row) { return row->inputKey == key; });
}

// Decides whether the combine button is offered: the key needs a combine row with an output key
// and an output count other than 0. A key with no row gives false.
bool CanCombine(cv::Str key)
{
    ItemCombineRecord* row = CombineRowOf(key);
    return row != nullptr && !cv::Str::IsNullOrEmpty(row->outputKey) && row->outputCount != 0;
}

// The flip-in's turn at t (0 to 1 of its time): from 50 degrees about the vertical axis through -6
// (at 0.7) back to 0.
float FlipAngle(float t)
{
    // Two straight pieces that meet at -6: t = 0 gives 50, 0.35 gives 50 - 56 * 0.5 = 22, 0.7
    // gives -6, 0.85 gives -3 and 1 gives 0. Values above 1 are not clamped here; Update deals
    // with them.
    return t < 0.7f ? kFlipStartAngle + (kFlipOvershootAngle - kFlipStartAngle) * (t / 0.7f)
                    : kFlipOvershootAngle * (1.0f - (t - 0.7f) / 0.3f);
}
}  // namespace

// The search goes upward from the given transform, so a child of the panel serves as well as its
// root. No live tag raises, while a tag holding nothing or something other than a boxed int64
// gives 0.
int64_t MenuScreenManager::TaggedId(VexraEngine::Transform* panel)
{
    ObjectTag* tag = panel->GetComponentInParent<ObjectTag>();
    if (!MenuParts::IsLive(tag))
        cv::ThrowNullReference();
    System::Object* target = tag->get_Target();
    // The class must match exactly before the unboxing, because the cast below reads the boxed
    // bytes as an int64. A boxed int32 therefore also gives 0.
    if (target == nullptr || target->GetClass() != cv::TypeOf<int64_t>())
        return 0;
    return *static_cast<int64_t*>(cv::Unbox(target));
}

VexraEngine::Transform* MenuScreenManager::PreparePanel(int32_t slot)
{
    // PanelAt applies the slot range rule before anything is loaded. Returning here for a panel
    // already made keeps the button handlers from being wired again.
    if (PanelAt(slot) != nullptr)
        return (*Panels())[slot];
    VexraEngine::Transform* panel = UIManager::LoadChildPrefab(get_gameObject(), CV_LIT(kPanelPath));
    (*Panels())[slot] = panel;
    // The slot has already been given the result, so after a failed load it holds null and the
    // next open tries to load again.
    if (panel == nullptr)
        cv::ThrowNullReference();
    const float scale = PopupManager::GetUiScale();
    panel->set_localScale(Vector3f(scale, scale, scale));
    // Both open methods write the id through this component without checking for it, and TaggedId
    // raises without it, so the panel must have one before it is first filled.
    if (!MenuParts::IsLive(panel->GetComponent<ObjectTag>()))
        panel->get_gameObject()->AddComponent<ObjectTag>();
    // The close button, rows 1 to 5, column 1, rows 6 to 8, columns 2 and 3, then the lock badge.
    const auto wire = [](VexraEngine::Transform* at, Callback* handler) {
        // The handlers are bound to the manager, not to a slot, so both panels share the same
        // methods; the tag of the clicked panel tells which object is meant.
        NGUI::EventDelegate::Add(MenuParts::Part<NGUI::UIButton>(at)->onClick, handler);
    };
    wire(Child(panel, MenuParts::kCloseButton), cv::Bind<&MenuScreenManager::OnCloseClicked>(this));
    wire(MenuParts::RowButton(panel, 1), cv::Bind<&MenuScreenManager::OnPopupMessageA>(this));
    wire(MenuParts::RowButton(panel, 2), cv::Bind<&MenuScreenManager::OnPopupMessageB>(this));
    wire(MenuParts::RowButton(panel, 3), cv::Bind<&MenuScreenManager::OnUnequipClicked>(this));
    // Row 4 moves to list 2 and row 5 to list 1. The fills rely on this: an object in state 1
    // shows row 4 and one in state 2 shows row 5, so the button offered leads to the other list.
    wire(MenuParts::RowButton(panel, 4), cv::Bind<&MenuScreenManager::OnMoveToList2Clicked>(this));
    wire(MenuParts::RowButton(panel, 5), cv::Bind<&MenuScreenManager::OnMoveToList1Clicked>(this));
    wire(MenuParts::ColumnButton(panel, 1), cv::Bind<&MenuScreenManager::OnSellClicked>(this));
    wire(MenuParts::RowButton(panel, 6), cv::Bind<&MenuScreenManager::OnUseClicked>(this));
    wire(MenuParts::RowButton(panel, 7), cv::Bind<&MenuScreenManager::OnPopupMessageC>(this));
    wire(MenuParts::RowButton(panel, 8), cv::Bind<&MenuScreenManager::CloseWithAction>(this));
    wire(MenuParts::ColumnButton(panel, 2), cv::Bind<&MenuScreenManager::OnCombineClicked>(this));
    wire(MenuParts::ColumnButton(panel, 3), cv::Bind<&MenuScreenManager::OnEquipmentPopupClicked>(this));
    wire(Child(panel, MenuParts::kLockBadge), cv::Bind<&MenuScreenManager::OnLockClicked>(this));
    return panel;
}

// The flip-in: one frame at alpha 0, then alpha 1 and the turn over kFlipSeconds of unscaled time
// (Update steps it).
void MenuScreenManager::StartFlip(int32_t slot, VexraEngine::Transform* root)
{
    VEXRA_ASSERT(slot >= 0 && slot < kSlotCount && root != nullptr);
    // Alpha 0 hides the panel until Update has run once. A panel root without a UIPanel still
    // turns, but without the hidden frame.
    if (NGUI::UIPanel* widgets = root->GetComponent<NGUI::UIPanel>(); MenuParts::IsLive(widgets))
        widgets->set_alpha(0.0f);
    root->set_localEulerAngles(Vector3f(0.0f, kFlipStartAngle, 0.0f));
    (*flipStages)[slot] = 1;
}

// Each slot moves through its stages on its own, so two panels opened at different moments flip
// independently. A slot at stage 0 costs nothing more than the check.
void MenuScreenManager::Update()
{
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
    {
        const int32_t stage = (*flipStages)[slot];
        if (stage == 0)
            continue;
        VexraEngine::Transform* root = PanelAt(slot);
        // With no panel in the slot there is nothing to turn, so the flip is dropped instead of
        // being tried again next frame.
        if (root == nullptr)
        {
            (*flipStages)[slot] = 0;
            continue;
        }
        // Unscaled time lets the flip finish while the game's time scale is 0.
        const float now = VexraEngine::Time::get_unscaledTime();
        // The start time is taken here and not in StartFlip, so the time spent loading and filling
        // the panel does not eat into the turn. The angle stays at 50 for this frame.
        if (stage == 1)
        {
            if (NGUI::UIPanel* widgets = root->GetComponent<NGUI::UIPanel>(); MenuParts::IsLive(widgets))
                widgets->set_alpha(1.0f);
            (*flipStarts)[slot] = now;
            (*flipStages)[slot] = 2;
            continue;
        }
        // With 0.2 seconds for the turn, 0.1 seconds after the start gives t = 0.5 and an angle of
        // 50 - 56 * 0.5 / 0.7 = 10 degrees.
        const float t = (now - (*flipStarts)[slot]) / kFlipSeconds;
        // From t = 1 the angle is set to exactly 0. After a long frame FlipAngle would run past
        // flat, to about +4 degrees at t = 1.2, and the panel would stay tilted once the stage is
        // cleared.
        root->set_localEulerAngles(Vector3f(0.0f, t >= 1.0f ? 0.0f : FlipAngle(t), 0.0f));
        if (t >= 1.0f)
            (*flipStages)[slot] = 0;
    }
}

// Gives the fills a known start: they mostly switch on what applies and count on the rest being
// off. The close button is left alone, so any kind of panel can be closed.
void MenuScreenManager::ResetButtons(VexraEngine::Transform* root)
{
    DetailPanelParts* parts = DetailPanelParts::Of(root);
    GameSceneManager::DeactivateChildren(parts->actionRow);
    for (int32_t column = 1; column <= 3; ++column)
        SetShown(parts->Column(column), false);
    SetShown(parts->lockBadge, false);
}

void MenuScreenManager::OpenPanel(int32_t slot, int64_t id, Callback* closeCallback, int64_t owner, bool storage)
{
    // Must be set before the fill, which picks the buttons by it. There is one flag for both
    // slots, so the latest open decides it for the manager as a whole.
    storageMode = storage;
    if (blocker == nullptr)
        cv::ThrowNullReference();
    blocker->set_enabled(true);
    (void)(*Panels())[slot];  // the range rule before anything else changes
    VexraEngine::Transform* root = PreparePanel(slot);
    DetailPanelParts* parts = DetailPanelParts::Of(root);
    (*closeCallbacks)[slot] = closeCallback;
    // Has to come before the fill; afterwards it would hide the buttons the fill has just shown.
    ResetButtons(root);
    // The button handlers learn from this tag which object they act on. The box must hold an
    // int64, the one type TaggedId accepts.
    root->GetComponent<ObjectTag>()->set_Target(cv::BoxValue<int64_t>(id));
    root->get_gameObject()->set_name(cv::DecimalText(id));
    // The three stores are asked by the id's decimal text in Contains and Unregister, while the
    // fills look the object up by the number itself.
    const cv::Str key = cv::DecimalText(id);
    // The kind is the id divided by 10^16, so 40000000000000012 is kind 4, an equipment piece.
    switch (UniqueIdGenerator::KindOf(id))
    {
    case 3:
        FillKind3Panel(root, id);
        // Comes after the fill, which has read the entry by then. The Contains check means
        // Unregister is called just for keys the store reports; the other two kinds follow the
        // same order.
        if (ItemInventory* items = ItemInventory::get_Instance(); items->Contains(key))
            items->Unregister(key);
        break;
    case 9:
        FillKind9Panel(root, id);
        if (MaterialInventory* materials = MaterialInventory::get_Instance(); materials->Contains(key))
            materials->Unregister(key);
        break;
    case DataEntryValue::kUidKind:
        FillEquipmentPanel(root, id, owner);
        if (UserStorage* storageList = UserStorage::get_Instance(); storageList->Contains(key))
            storageList->Unregister(key);
        break;
    default:
        // An id of an unknown kind still opens a panel, with the fallback text and none of the
        // action buttons.
        FillFallbackPanel(root, Localization::Get(CV_LIT(MenuParts::kFallbackKey)));
        break;
    }
    LayoutPanels();
    // StartFlip follows in the same call and sets alpha 0, so the filled panel is not drawn flat
    // for a frame before its turn begins.
    root->get_gameObject()->SetActive(true);
    StartFlip(slot, root);
    // Placed after the fill, which settles which side buttons are active. OpenRewardPanel has no
    // such step because the reward fills show no buttons.
    GameSceneManager::LayoutActiveChildren(parts->sideColumn, false, kColumnSpacing, 0);
    parts->dimmer->set_alpha(0.1f);
}

// Follows the same order as OpenPanel, but the object is described by names and a count instead of
// an owned id. A close callback still held by the slot is replaced with null and not run.
void MenuScreenManager::OpenRewardPanel(int32_t slot, cv::Str kindName, cv::Str key, int32_t count, bool storage)
{
    storageMode = storage;
    if (blocker == nullptr)
        cv::ThrowNullReference();
    blocker->set_enabled(true);
    (void)(*Panels())[slot];
    VexraEngine::Transform* root = PreparePanel(slot);
    DetailPanelParts* parts = DetailPanelParts::Of(root);
    (*closeCallbacks)[slot] = nullptr;
    ResetButtons(root);
    // A reward is not an owned object, so its tag holds 0. Writing it also removes the id of an
    // object shown earlier in this slot, which a button handler could otherwise pick up.
    root->GetComponent<ObjectTag>()->set_Target(cv::BoxValue<int64_t>(0));
    root->get_gameObject()->set_name(CV_LIT(kRewardName));
    const int32_t code = UiNameCode::FromName(kindName);
    // Codes 1 and 2 are currencies, 40 and 41 materials; any other code is looked up as an item.
    // The count is not passed on to the item fill.
    if (code == 1 || code == 2)
        FillCurrencyPanel(root, kindName, count);
    else if (code == 40 || code == 41)
        FillMaterialPanel(root, key, count);
    else
        FillItemPanel(root, key);
    LayoutPanels();
    root->get_gameObject()->SetActive(true);
    StartFlip(slot, root);
    // Rewards dim much more strongly than owned objects, which use 0.1. The value is set on every
    // open because both uses share the slot's one panel.
    parts->dimmer->set_alpha(0.8f);
}

void MenuScreenManager::FillFallbackPanel(VexraEngine::Transform* root, cv::Str text)
{
    DetailPanelParts* parts = DetailPanelParts::Of(root);
    const cv::Str empty = cv::EmptyString();
    // The message goes into the first info label; the others are emptied, since the panel may have
    // shown another object before.
    SetTexts(parts, empty, empty, empty, text, empty);
    SetDivider(parts, false);
    parts->icon->set_spriteName(empty);
    parts->iconFrame->set_spriteName(empty);
    parts->tint->set_color(KindColor(1));
    parts->iconCount->set_text(empty);
}

void MenuScreenManager::ShowLockBadge(VexraEngine::Transform* root, DataEntry* entry)
{
    DetailPanelParts* parts = DetailPanelParts::Of(root);
    VexraEngine::Transform* badge = parts->lockBadge;
    // A null or invalid entry counts as state 0, which is not among the states with a badge, so
    // callers need no check of their own.
    const int32_t state = entry != nullptr && entry->IsValid() ? entry->get_First()->code : 0;
    if (state != 1 && state != 2 && state != DataEntryValue::kWornCode)
    {
        SetShown(badge, false);
        return;
    }
    SetShown(badge, true);
    // Any first mark other than 0 shows the locked sprite. The badge is also the button for
    // changing the lock.
    parts->lockSprite->set_spriteName(entry->GetFirstMark() != 0 ? CV_LIT(MenuParts::kLockedSprite) : CV_LIT(MenuParts::kUnlockedSprite));
}

void MenuScreenManager::ShowPlusLevel(VexraEngine::Transform* root, DataEntry* entry)
{
    NGUI::UILabel* level = DetailPanelParts::Of(root)->level;
    const int32_t value = entry != nullptr && entry->IsValid() ? entry->GetFirstValueIfValid() : 0;
    // The label shows one less than the stored value: 2 gives 1 and 5 gives 4, while 1 or less
    // leaves it empty. The item and material fills pass null to clear a level left by an equipment
    // piece.
    level->set_text(value >= 2 ? cv::Format(CV_LIT(MenuParts::kLevelFormat), value - 1) : cv::Str(cv::EmptyString()));
}

// Takes two passes, because a button's place depends on how many are shown in total. It must run
// after the last change to the row's buttons.
void MenuScreenManager::CenterActiveButtons(VexraEngine::Transform* row)
{
    const int32_t children = row->get_childCount();
    int32_t shown = 0;
    // activeSelf is the child's own switch. The fills run before the panel root is activated, so a
    // test that included the parents could count no buttons at all.
    for (int32_t i = 0; i < children; ++i)
        shown += row->GetChild(i)->get_gameObject()->get_activeSelf() ? 1 : 0;
    for (int32_t i = 0, k = 0; i < children; ++i)
    {
        VexraEngine::Transform* child = row->GetChild(i);
        // k advances for active children alone, so hidden ones leave no gap: with the second and
        // fifth child shown, they take places 0 and 1 of 2.
        if (child->get_gameObject()->get_activeSelf())
            child->set_localPosition(GameSceneManager::CenteredRowOffset(shown, k++, kRowSpacing));
    }
}

// --- Rewards --------------------------------------------------------------------------------------

void MenuScreenManager::FillCurrencyPanel(VexraEngine::Transform* root, cv::Str kindName, int32_t count)
{
    DetailPanelParts* parts = DetailPanelParts::Of(root);
    const int32_t code = UiNameCode::FromName(kindName);
    cv::Str nameKey = cv::EmptyString(), iconName = cv::EmptyString();
    if (code == 2)
        nameKey = CV_LIT(MenuParts::kCurrency2Key), iconName = CV_LIT(MenuParts::kCurrency2Icon);
    else if (code == 1)
        nameKey = CV_LIT(MenuParts::kCurrency1Key), iconName = CV_LIT(MenuParts::kCurrency1Icon);
    const cv::Str title = cv::Format(CV_LIT(MenuParts::kTitleFormat), count, Localization::Get(nameKey));
    const cv::Str empty = cv::EmptyString();
    // The same title, count and currency name, serves as the name and, with the tail added, as the
    // description.
    SetTexts(parts, title, empty, title + CV_LIT(MenuParts::kDescriptionTail), empty, empty);
    SetDivider(parts, false);
    SetIcon(parts, CV_LIT(MenuParts::kCurrencyIconPrefix) + iconName, false, empty, empty);
    parts->tint->set_color(KindColor(1));
}

void MenuScreenManager::FillMaterialPanel(VexraEngine::Transform* root, cv::Str key, int32_t count)
{
    DetailPanelParts* parts = DetailPanelParts::Of(root);
    MaterialRecord* row =
        MasterDataRegistry::get_Instance()->get_MaterialTable()->Find([key](MaterialRecord* candidate) { return candidate->nameKey == key; });
    if (row == nullptr)
        return;
    const cv::Str empty = cv::EmptyString();
    // The description's placeholder is filled with the row's seconds; the reward's count goes to
    // the icon label instead.
    SetTexts(parts, PanelText(row->id, MenuParts::kNameSuffix), empty,
             cv::Format(PanelText(row->id, MenuParts::kDescriptionSuffix), row->seconds) + CV_LIT(MenuParts::kDescriptionTail), empty,
             empty);
    SetDivider(parts, false);
    SetIcon(parts, row->displayKey, false, empty, CV_LIT(MenuParts::kCountPrefix) + cv::DecimalText(count));
    parts->tint->set_color(KindColor(1));
    ShowPlusLevel(root, nullptr);
}

void MenuScreenManager::FillItemPanel(VexraEngine::Transform* root, cv::Str key)
{
    DetailPanelParts* parts = DetailPanelParts::Of(root);
    ItemRecord* row = MasterDataRegistry::get_Instance()->get_ItemTable()->Find([key](ItemRecord* candidate) { return candidate->nameKey == key; });
    if (row == nullptr)
        return;
    const cv::Str empty = cv::EmptyString();
    // Built like the material reward, but the description is filled with the row's amount.
    SetTexts(parts, PanelText(row->id, MenuParts::kNameSuffix), empty,
             cv::Format(PanelText(row->id, MenuParts::kDescriptionSuffix), row->amount) + CV_LIT(MenuParts::kDescriptionTail), empty,
             empty);
    SetDivider(parts, false);
    SetIcon(parts, row->displayKey, false, empty, empty);
    parts->tint->set_color(KindColor(1));
    ShowPlusLevel(root, nullptr);
}

// --- Owned objects --------------------------------------------------------------------------------

void MenuScreenManager::FillEquipmentPanel(VexraEngine::Transform* root, int64_t id, int64_t owner)
{
    DetailPanelParts* parts = DetailPanelParts::Of(root);
    // Kept for the button actions, which run later and get no arguments.
    ownerId = owner;
    DataEntry* entry = UserStorage::get_Instance()->GetOrNull(id);
    // A missing piece raises here, unlike the item and material fills, which return. The record
    // and category are read below without further checks.
    if (entry == nullptr || entry->get_Second() == nullptr || entry->get_Category() == nullptr)
        cv::ThrowNullReference();
    EquipmentRecord* record = entry->get_Second();
    const cv::Str lineBreak = CV_LIT(MenuParts::kLineBreak);

    // The stat lines in one text: each line's pieces gathered, then one string made.
    const float values[] = {entry->GetTotalStatA(), entry->GetTotalStatB(), entry->GetTotalStatC(), entry->GetTotalStatD(),
                            entry->GetTotalStatE()};
    // Room for five stats of five pieces: break, name, separator, value and suffix.
    cv::Str pieces[5 * 5];
    int32_t used = 0;
    for (int32_t stat = 0; stat < 5; ++stat)
    {
        // Written as a negated comparison so that a NaN is skipped along with zero and negative
        // values.
        if (!(values[stat] > 0.0f))
            continue;
        // The first line gets an empty piece in place of a break, so the text does not start with
        // a blank line whichever stat comes first.
        pieces[used] = used == 0 ? cv::Str(cv::EmptyString()) : lineBreak;
        ++used;
        // The stat keys count from 1 while the loop counts from 0, so stat 0 uses the prefix
        // followed by "1".
        pieces[used++] = Localization::Get(cv::ConcatParts({MenuParts::TextOf(MenuParts::kStatKeyPrefix), cv::DecimalDigits(stat + 1)}));
        pieces[used++] = CV_LIT(MenuParts::kStatSeparator);
        pieces[used++] = cv::Format(CV_LIT(u"{0}"), values[stat]);
        pieces[used++] = CV_LIT(MenuParts::kStatSuffix);
    }
    std::u16string joined;
    for (int32_t i = 0; i < used; ++i)
        joined.append(pieces[i].Chars(), static_cast<size_t>(pieces[i].Length()));
    const cv::Str stats(cv::NewString(joined.data(), static_cast<int32_t>(joined.size())));
    cv::Str effects = cv::EmptyString();
    GameSceneManager* scenes = GameSceneManager::GetExisting();
    for (int32_t slot = 0; slot < 3; ++slot)
    {
        EquipmentSkillOption* option = entry->GetOption(slot);
        if (option == nullptr || !option->IsValid())
            continue;
        SkillRecord* skill = option->skill;
        // Growth starts at the second level: level 4 is 3 steps, so a base of 10 with a growth of
        // 2.5 gives 17.5. Levels of 1 or less give the plain base.
        const float step = static_cast<float>(option->skillLevel > 0 ? option->skillLevel - 1 : 0);
        const cv::Str first = cv::Concat({CV_LIT(MenuParts::kValuePrefix), cv::Format(CV_LIT(u"{0}"), skill->mainBase + skill->mainGrowth * step),
                                          CV_LIT(MenuParts::kStatSuffix)});
        const cv::Str second = cv::Concat({CV_LIT(MenuParts::kValuePrefix), cv::Format(CV_LIT(u"{0}"), skill->subBase + skill->subGrowth * step),
                                           CV_LIT(MenuParts::kStatSuffix)});
        const cv::Str text = PanelText(skill->id, MenuParts::kEffectSuffix);
        // The scene manager does the formatting when it is live; without it the plain format takes
        // the same two values.
        const cv::Str line = MenuParts::IsLive(scenes) ? scenes->FormatIfPlaceholders(text, first.Get(), second.Get()) : cv::Format(text, first, second);
        effects = cv::Concat({effects, line, lineBreak});
    }
    parts->stats->set_text(stats);
    parts->description->set_text(effects);
    // Each valid option adds a line, so an empty text means the piece has no effects and the
    // divider would separate nothing.
    SetDivider(parts, effects.Length() != 0);

    const cv::Str category = PanelText(entry->get_Category()->id, MenuParts::kCategorySuffix);
    const cv::Str name = PanelText(record->id, MenuParts::kNameSuffix);
    const bool special = record->flag == 1;
    NGUI::UISprite* icon = parts->icon;
    icon->set_spriteName(record->key4);
    icon->SetVariantB(special);
    NGUI::UILabel* count = parts->iconCount;
    // An ordinary piece shows its own level and the required level; a special one, with flag 1,
    // shows fixed texts in both places and a decorated name.
    if (!special)
    {
        count->set_text(CV_LIT(MenuParts::kLevelPrefix) + cv::DecimalText(entry->GetSecondValue()));
        parts->info1
            ->set_text(cv::Concat({category, lineBreak, Localization::Get(CV_LIT(MenuParts::kRequiredLevelKey)),
                                   cv::DecimalText(entry->GetEffectiveLevel())}));
        parts->name->set_text(name);
    }
    else
    {
        count->set_text(CV_LIT(MenuParts::kSpecialCountText));
        parts->info1->set_text(cv::Concat({category, lineBreak, Localization::Get(CV_LIT(MenuParts::kSpecialKey))}));
        parts->name->set_text(cv::Concat({CV_LIT(MenuParts::kSpecialPrefix), name, CV_LIT(MenuParts::kStatSuffix)}));
    }
    parts->info2->set_text(cv::EmptyString());
    // The frame sprite's name ends in the rarity number, and the same number picks the tint below.
    parts->iconFrame
        ->set_spriteName(CV_LIT(MenuParts::kFramePrefix) + cv::DecimalText(record->rarity));
    parts->tint->set_color(KindColor(record->rarity));

    // The state code alone decides the buttons from here on, together with storageMode.
    const int32_t state = entry->get_First()->code;
    SetShown(parts->Column(2), false);
    SetShown(parts->Column(3), state == DataEntryValue::kWornCode || state == 1);
    ShowLockBadge(root, entry);
    ShowPlusLevel(root, entry);
    parts->status->set_text(Localization::Get(CV_LIT(MenuParts::kStatusKey)));
    if (storageMode)
    {
        // In the storage a piece can be sold or moved to the other list when it is in state 1 or
        // 2. In other states, worn included, none of these buttons appears.
        if (state == 1 || state == 2)
        {
            SetShown(parts->Column(1), true);
            SetShown(parts->Row(state == 1 ? 4 : 5), true);
        }
    }
    else if (state == 1)
    {
        SetShown(parts->Row(1), true);
        SetShown(parts->Column(1), true);
    }
    else if (state == DataEntryValue::kWornCode)
        SetShown(parts->Row(3), true);
    else if (state == 201)
    {
        // The count label keeps its text: the game keeps no counter store for state 201 yet.
        SetShown(parts->Row(7), true);
    }
    // Runs last, once the branches above have settled which buttons of the row are shown.
    CenterActiveButtons(parts->actionRow);
}

void MenuScreenManager::FillKind3Panel(VexraEngine::Transform* root, int64_t id)
{
    DetailPanelParts* parts = DetailPanelParts::Of(root);
    ItemInventory* items = ItemInventory::get_Instance();
    ListEntry* entry = items->FindEntry(id);
    if (entry == nullptr || entry->get_Value() == nullptr)
        return;
    ItemRecord* row = entry->get_Value();
    const int32_t state = entry->get_SlotCode();
    const cv::Str empty = cv::EmptyString();
    // The count covers the list the item lies in: state 1 counts list 1, and any other state
    // counts list 2.
    const cv::Str owned = cv::Format(Localization::Get(CV_LIT(MenuParts::kOwnedCountKey)),
                                     items->CountByKeyAndSlot(state == 1 ? 1 : 2, row->nameKey));
    SetTexts(parts, PanelText(row->id, MenuParts::kNameSuffix), empty,
             DescriptionOf(row->id, row->categoryKey, row->amount, true) + CV_LIT(MenuParts::kLineBreak), empty, owned);
    SetDivider(parts, false);
    SetIcon(parts, row->displayKey, false, empty, empty);
    parts->tint->set_color(KindColor(1));
    // Decides between the use button and the status text below; the two are not shown together.
    const bool usable = ItemInventory::IsUsableNow(entry);
    NGUI::UILabel* status = parts->status;
    // Items in the storage can be moved but not used, so the use button and the label that would
    // explain why are both hidden.
    if (storageMode)
    {
        if (state == 2)
            SetShown(parts->Row(5), true);
        else if (state == 1)
            SetShown(parts->Row(4), true);
        SetShown(status->get_transform(), false);
        SetShown(parts->Row(6), false);
    }
    else
    {
        if (usable)
            status->set_text(Localization::Get(CV_LIT(MenuParts::kUsableKey)));
        else if (row->labelNo == 1 || row->labelNo == 2)
            status->set_text(Localization::Get(CV_LIT(MenuParts::kUsageTypePrefix) + cv::DecimalText(row->labelNo)));
        else
            status->set_text(empty);
        // The label appears just when the item cannot be used now. Its text is set in either case,
        // so nothing from an earlier item remains in it.
        SetShown(status->get_transform(), !usable);
        SetShown(parts->Row(6), usable);
    }
    SetShown(parts->Column(1), true);
    // Items in state 2 do not offer combining, even when a combine row exists for them.
    SetShown(parts->Column(2), CanCombine(row->nameKey) && state != 2);
    ShowPlusLevel(root, nullptr);
    CenterActiveButtons(parts->actionRow);
}

void MenuScreenManager::FillKind9Panel(VexraEngine::Transform* root, int64_t id)
{
    DetailPanelParts* parts = DetailPanelParts::Of(root);
    ServerDataEntry* entry = MaterialInventory::get_Instance()->FindEntry(id);
    if (entry == nullptr || entry->get_Record() == nullptr)
        return;
    MaterialRecord* row = entry->get_Record();
    const cv::Str empty = cv::EmptyString();
    // With the bonus switched off the type text plays no part, so an empty one is passed and the
    // seconds go straight into the description.
    SetTexts(parts, PanelText(row->id, MenuParts::kNameSuffix), empty,
             DescriptionOf(row->id, empty, row->seconds, false) + CV_LIT(MenuParts::kLineBreak), empty, empty);
    SetDivider(parts, false);
    // The icon label shows the owned count held by the entry, where the reward fill shows the
    // count it is given.
    SetIcon(parts, row->displayKey, false, empty, CV_LIT(MenuParts::kCountPrefix) + cv::DecimalText(entry->get_Data()->Count));
    parts->tint->set_color(KindColor(1));
    SetShown(parts->Column(2), CanCombine(row->nameKey));
    if (entry->get_Data()->SlotCode == 1)
    {
        SetShown(parts->Row(6), false);
        SetShown(parts->Column(1), false);
    }
    ShowPlusLevel(root, nullptr);
    CenterActiveButtons(parts->actionRow);
}
}  // namespace Game
