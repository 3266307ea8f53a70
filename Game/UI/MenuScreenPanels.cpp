// The menu screen manager's opening of a detail panel and the fills of rewards and owned objects.
#include <string_view>

#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/UiNameCode.h"
#include "Game/Flow/GameSceneManager.h"
#include "Game/Player/ItemInventory.h"
#include "Game/Player/PlayerBonusStore.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/SmallRecords.h"
#include "Game/UI/MenuScreenManager.h"
#include "Game/UI/MenuScreenParts.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIWidget.h"

namespace Game
{
namespace
{
using MenuParts::Child;
using MenuParts::Label;
using MenuParts::SetShown;
using MenuParts::Sprite;

constexpr float kFlipStartAngle = 50.0f;
constexpr float kFlipOvershootAngle = -6.0f;
constexpr float kFlipSeconds = 0.2f;

// The key is the decimal id directly followed by the suffix, so id 12 looks up "12" plus the
// suffix. Names, descriptions, categories and effects share this scheme.
cv::Str PanelText(int32_t id, const char16_t* suffix) { return Localization::Get(cv::DecimalText(id) + MenuParts::TextOf(suffix)); }

ColorRGBAf KindColor(int32_t kind)
{
    if (GameSceneManager* scenes = GameSceneManager::GetExisting(); MenuParts::IsLive(scenes))
        return scenes->GetTypeColor(kind);
    // A translucent grey stands in when there is no live scene manager, so a panel can still be
    // filled without one.
    return ColorRGBAf(0.5f, 0.5f, 0.5f, 0.3f);
}

// Child 0 of the icon carries the frame sprite and child 1 the count label, so the order of the
// children in the prefab matters. Callers pass empty strings for parts they do not use, because a
// reused panel would otherwise keep the previous object's frame or count.
void SetIcon(VexraEngine::Transform* root, cv::Str sprite, bool modeFlag, cv::Str frame, cv::Str count)
{
    NGUI::UISprite* icon = Sprite(root, MenuParts::kIcon);
    icon->set_spriteName(sprite);
    icon->SetVariantB(modeFlag);
    VexraEngine::Transform* iconAt = Child(root, MenuParts::kIcon);
    MenuParts::Part<NGUI::UISprite>(MenuParts::ChildAt(iconAt, 0))->set_spriteName(frame);
    MenuParts::Part<NGUI::UILabel>(MenuParts::ChildAt(iconAt, 1))->set_text(count);
}

// Writes all five labels each time, empty ones included, since the same panel is filled again for
// the next object.
void SetTexts(VexraEngine::Transform* root, cv::Str name, cv::Str stats, cv::Str description, cv::Str info1, cv::Str info2)
{
    Label(root, MenuParts::kName)->set_text(name);
    Label(root, MenuParts::kStats)->set_text(stats);
    Label(root, MenuParts::kDescription)->set_text(description);
    Label(root, MenuParts::kInfo1)->set_text(info1);
    Label(root, MenuParts::kInfo2)->set_text(info2);
}

// The divider is the first child of the stats label, not a child of the panel root.
void SetDivider(VexraEngine::Transform* root, bool shown) { SetShown(MenuParts::ChildAt(Child(root, MenuParts::kStats), 0), shown); }

// The description of a row: its text formatted with the value; for the two bonus types the text is
// split at its one placeholder and joined again around the two-placeholder text, so that the
// bonus of the profile's recovery percentage follows the value.
cv::Str DescriptionOf(int32_t id, cv::Str typeText, int32_t value, bool withBonus)
{
    const cv::Str text = PanelText(id, MenuParts::kDescriptionSuffix);
    if (!withBonus || !(typeText == MenuParts::TextOf(MenuParts::kBonusTypeA) || typeText == MenuParts::TextOf(MenuParts::kBonusTypeB)))
        return cv::Format(text, value);
    // The view points into the characters of text, which has to stay in scope until the two halves
    // have been copied into joined.
    const std::u16string_view whole(text.Chars(), static_cast<size_t>(text.Length()));
    const size_t at = whole.find(MenuParts::kPlaceholder);
    // A bonus row whose text lacks the placeholder is an error and throws, since there is no point
    // at which to split it.
    if (at == std::u16string_view::npos)
        cv::ThrowIndexOutOfRange();
    // Skips the placeholder itself. Found at 6 with a length of 3 in a text of 13 characters, it
    // leaves a head of 6 characters and a tail of 4.
    const size_t tail = at + std::u16string_view(MenuParts::kPlaceholder).size();
    const cv::Str joined = cv::Concat({cv::Str(cv::NewString(whole.data(), static_cast<int32_t>(at))), MenuParts::TextOf(MenuParts::kTwoPlaceholders),
                                       cv::Str(cv::NewString(whole.data() + tail, static_cast<int32_t>(whole.size() - tail)))});
    const int32_t percent = PlayerBonusStore::get_Instance()->GetBonus(PlayerBonusStore::RecoveryPercentKey());
    // The cast drops the fraction: 15 percent of a value of 50 is 7.5 and shows as 7.
    const int32_t bonus = static_cast<int32_t>(static_cast<double>(percent) / 100.0 * value);
    return cv::Format(joined, value, bonus);
}

ItemCombineRecord* CombineRowOf(cv::Str key)
{
    return MasterDataRegistry::get_Instance()->get_ItemCombineTable()->Find([key](ItemCombineRecord* row) { return row->inputKey == key; });
}

// A row alone is not enough: it must also name an output and give a non-zero count. The fills use
// this to decide whether the combine button is shown.
bool CanCombine(cv::Str key)
{
    ItemCombineRecord* row = CombineRowOf(key);
    return row != nullptr && !cv::Str::IsNullOrEmpty(row->outputKey) && row->outputCount != 0;
}

// The flip-in: one frame at alpha 0, then alpha 1 and a turn about the vertical axis from 50
// degrees through -6 back to 0, on the unscaled clock.
cv::Coroutine FlipIn(VexraEngine::Transform* panel, NGUI::UIPanel* widgets)
{
    if (MenuParts::IsLive(widgets))
        widgets->set_alpha(0.0f);
    panel->set_localEulerAngles(Vector3f(0.0f, kFlipStartAngle, 0.0f));
    co_yield nullptr;
    // The panel can be destroyed while the coroutine waits, so its liveness is tested again after
    // each yield before it is touched.
    if (!MenuParts::IsLive(panel))
        co_return;
    if (MenuParts::IsLive(widgets))
        widgets->set_alpha(1.0f);
    // The clock starts after the hidden frame, so that frame takes nothing from the length of the
    // turn.
    const float start = VexraEngine::Time::get_unscaledTime();
    for (;;)
    {
        if (!MenuParts::IsLive(panel))
            co_return;
        const float t = (VexraEngine::Time::get_unscaledTime() - start) / kFlipSeconds;
        if (t >= 1.0f)
            break;
        // The first 70 percent of the time runs from 50 to -6 and the rest from -6 back to 0. At t
        // = 0.35 the angle is 50 - 56 * 0.5 = 22, at 0.7 both branches give -6, and at 0.85 it is
        // -6 * 0.5 = -3. A change to the split has to be made in all the places where 0.7 and 0.3
        // appear, or the angle jumps.
        const float angle = t < 0.7f ? kFlipStartAngle + (kFlipOvershootAngle - kFlipStartAngle) * (t / 0.7f)
                                     : kFlipOvershootAngle * (1.0f - (t - 0.7f) / 0.3f);
        panel->set_localEulerAngles(Vector3f(0.0f, angle, 0.0f));
        co_yield nullptr;
    }
    // The loop ends at t >= 1 without writing an angle, so the exact rest position is set here.
    panel->set_localEulerAngles(Vector3f(0.0f, 0.0f, 0.0f));
}
}  // namespace

// Reads back the id that OpenPanel stored in the tag. A missing tag throws, while a tag with no
// target, or with a target of another type, gives 0, the same id that OpenRewardPanel stores.
int64_t MenuScreenManager::TaggedId(VexraEngine::Transform* panel)
{
    ObjectTag* tag = panel->GetComponentInParent<ObjectTag>();
    if (!MenuParts::IsLive(tag))
        cv::ThrowNullReference();
    System::Object* target = tag->get_Target();
    // The exact boxed type is compared before unboxing, because the cast below reads the contents
    // as an int64_t without any check of its own.
    if (target == nullptr || target->GetClass() != cv::TypeOf<int64_t>())
        return 0;
    return *static_cast<int64_t*>(cv::Unbox(target));
}

// Loads the prefab for a slot on first use and wires its buttons; later openings return early with
// the same panel, so the wiring is done once per loaded panel. If the panel has been destroyed,
// PanelAt gives null and a new one is loaded and wired.
VexraEngine::Transform* MenuScreenManager::PreparePanel(int32_t slot)
{
    if (PanelAt(slot) != nullptr)
        return (*panels)[slot];
    VexraEngine::Transform* panel = UIManager::LoadChildPrefab(get_gameObject(), CV_LIT(kPanelPath));
    (*panels)[slot] = panel;
    if (panel == nullptr)
        cv::ThrowNullReference();
    const float scale = PopupManager::GetUiScale();
    panel->set_localScale(Vector3f(scale, scale, scale));
    // OpenPanel and OpenRewardPanel use the tag without a null check, so it has to exist before
    // the panel is returned.
    if (!MenuParts::IsLive(panel->GetComponent<ObjectTag>()))
        panel->get_gameObject()->AddComponent<ObjectTag>();
    // The close button, rows 1 to 5, column 1, rows 6 to 8, columns 2 and 3, then the lock badge.
    const auto wire = [](VexraEngine::Transform* at, Callback* handler) {
        NGUI::EventDelegate::Add(MenuParts::Part<NGUI::UIButton>(at)->onClick, handler);
    };
    wire(Child(panel, MenuParts::kCloseButton), cv::Bind<&MenuScreenManager::OnCloseClicked>(this));
    wire(MenuParts::RowButton(panel, 1), cv::Bind<&MenuScreenManager::OnPopupMessageA>(this));
    wire(MenuParts::RowButton(panel, 2), cv::Bind<&MenuScreenManager::OnPopupMessageB>(this));
    wire(MenuParts::RowButton(panel, 3), cv::Bind<&MenuScreenManager::OnUnequipClicked>(this));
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

// Switches off the action row, the three column buttons and the lock badge, so that a fill only
// has to turn on what suits its object. It has to run before the fill, or buttons of the previous
// object would remain on a reused panel.
void MenuScreenManager::ResetButtons(VexraEngine::Transform* root)
{
    GameSceneManager::DeactivateChildren(MenuParts::ActionRow(root));
    for (int32_t column = 1; column <= 3; ++column)
        SetShown(MenuParts::ColumnButton(root, column), false);
    SetShown(Child(root, MenuParts::kLockBadge), false);
}

// Prepares the slot's panel, stores the id in its tag, fills it by the kind of the id, and only
// then places and shows it. The new callback replaces one still held by the slot, and the old one
// is not run. The storage flag is kept in a field because the fills read it to choose their
// buttons.
void MenuScreenManager::OpenPanel(int32_t slot, int64_t id, Callback* closeCallback, int64_t owner, bool storage)
{
    storageMode = storage;
    if (blocker == nullptr)
        cv::ThrowNullReference();
    blocker->set_enabled(true);
    (void)(*panels)[slot];  // the range rule before anything else changes
    VexraEngine::Transform* root = PreparePanel(slot);
    (*closeCallbacks)[slot] = closeCallback;
    ResetButtons(root);
    // Boxed as int64_t on purpose: TaggedId compares the type exactly and would return 0 for any
    // other integer type.
    root->GetComponent<ObjectTag>()->set_Target(cv::BoxValue<int64_t>(id));
    root->get_gameObject()->set_name(cv::DecimalText(id));
    const cv::Str key = cv::DecimalText(id);
    // The kind comes from the id itself, so callers pass no type. For the three known kinds the
    // id's decimal text is unregistered from the matching store after the fill, and only when it
    // is there.
    switch (UniqueIdGenerator::KindOf(id))
    {
    case 3:
        FillKind3Panel(root, id);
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
    // An id of any other kind is not an error: the panel opens with a localized fallback text.
    default:
        FillFallbackPanel(root, Localization::Get(CV_LIT(MenuParts::kFallbackKey)));
        break;
    }
    // Places every live panel and not just this one, so both slots get the current interface
    // scale.
    LayoutPanels();
    root->get_gameObject()->SetActive(true);
    // Started on the manager and not on the panel, which is why FlipIn has to check the panel's
    // liveness by itself.
    StartCoroutine(FlipIn(root, root->GetComponent<NGUI::UIPanel>()));
    // Comes after the fill, because the fill decides which column buttons are active and so take
    // up space.
    GameSceneManager::LayoutActiveChildren(MenuParts::SideColumn(root), false, kColumnSpacing, 0);
    Sprite(root, MenuParts::kDimmer)->set_alpha(0.1f);
}

// Opens a panel for something described by name and count instead of an owned object's id. There
// is no close callback, and the tag holds 0. The later steps match OpenPanel, apart from the
// layout of the side column, as the reward fills turn on none of its buttons.
void MenuScreenManager::OpenRewardPanel(int32_t slot, cv::Str kindName, cv::Str key, int32_t count, bool storage)
{
    storageMode = storage;
    if (blocker == nullptr)
        cv::ThrowNullReference();
    blocker->set_enabled(true);
    (void)(*panels)[slot];
    VexraEngine::Transform* root = PreparePanel(slot);
    (*closeCallbacks)[slot] = nullptr;
    ResetButtons(root);
    root->GetComponent<ObjectTag>()->set_Target(cv::BoxValue<int64_t>(0));
    root->get_gameObject()->set_name(CV_LIT(kRewardName));
    const int32_t code = UiNameCode::FromName(kindName);
    // The code of the kind name picks the fill: 1 and 2 are currencies, which need no key; 40 and
    // 41 are materials, which use key and count; everything else is looked up as an item by key,
    // and its count is not shown.
    if (code == 1 || code == 2)
        FillCurrencyPanel(root, kindName, count);
    else if (code == 40 || code == 41)
        FillMaterialPanel(root, key, count);
    else
        FillItemPanel(root, key);
    LayoutPanels();
    root->get_gameObject()->SetActive(true);
    StartCoroutine(FlipIn(root, root->GetComponent<NGUI::UIPanel>()));
    // Set at each opening, here to 0.8 and in OpenPanel to 0.1, because one slot's panel serves
    // both uses and would keep the other's value.
    Sprite(root, MenuParts::kDimmer)->set_alpha(0.8f);
}

// The text goes into the first info label; the other labels, the icon, its frame and its count are
// blanked.
void MenuScreenManager::FillFallbackPanel(VexraEngine::Transform* root, cv::Str text)
{
    const cv::Str empty = cv::EmptyString();
    SetTexts(root, empty, empty, empty, text, empty);
    SetDivider(root, false);
    Sprite(root, MenuParts::kIcon)->set_spriteName(empty);
    MenuParts::Part<NGUI::UISprite>(MenuParts::ChildAt(Child(root, MenuParts::kIcon), 0))->set_spriteName(empty);
    // Kind 1 is the tint for panels whose object has no rarity; the equipment fill passes the
    // rarity instead.
    Sprite(root, MenuParts::kTint)->set_color(KindColor(1));
    MenuParts::Part<NGUI::UILabel>(MenuParts::ChildAt(Child(root, MenuParts::kIcon), 1))->set_text(empty);
}

void MenuScreenManager::ShowLockBadge(VexraEngine::Transform* root, DataEntry* entry)
{
    VexraEngine::Transform* badge = Child(root, MenuParts::kLockBadge);
    // A missing or invalid entry is read as state 0, so the entry's first value is not touched in
    // that case.
    const int32_t state = entry != nullptr && entry->IsValid() ? entry->get_First()->code : 0;
    if (state != 1 && state != 2 && state != DataEntryValue::kWornCode)
    {
        SetShown(badge, false);
        return;
    }
    SetShown(badge, true);
    MenuParts::Part<NGUI::UISprite>(MenuParts::ChildAt(badge, 0))
        ->set_spriteName(entry->GetFirstMark() != 0 ? CV_LIT(MenuParts::kLockedSprite) : CV_LIT(MenuParts::kUnlockedSprite));
}

// Shows one less than the stored value, starting at 2: a stored 4 gives 3, while 1 and 0 give an
// empty label. Fills without such a value pass a null entry to clear what an earlier object left.
void MenuScreenManager::ShowPlusLevel(VexraEngine::Transform* root, DataEntry* entry)
{
    VexraEngine::Transform* frame = MenuParts::ChildAt(root, 0);
    NGUI::UILabel* level = MenuParts::Part<NGUI::UILabel>(MenuParts::ChildAt(frame, 2));
    const int32_t value = entry != nullptr && entry->IsValid() ? entry->GetFirstValueIfValid() : 0;
    level->set_text(value >= 2 ? cv::Format(CV_LIT(MenuParts::kLevelFormat), value - 1) : cv::Str(cv::EmptyString()));
}

// Works in two passes, because the offset of each button depends on how many are shown. With five
// children of which the second and fourth are active, those two get places 0 and 1 of 2, and the
// hidden ones leave no gap.
void MenuScreenManager::CenterActiveButtons(VexraEngine::Transform* row)
{
    const int32_t children = row->get_childCount();
    int32_t shown = 0;
    for (int32_t i = 0; i < children; ++i)
        shown += row->GetChild(i)->get_gameObject()->get_activeSelf() ? 1 : 0;
    for (int32_t i = 0, k = 0; i < children; ++i)
    {
        VexraEngine::Transform* child = row->GetChild(i);
        // The child's own flag is read and not its state in the hierarchy, since the fills run
        // before the panel is activated.
        if (child->get_gameObject()->get_activeSelf())
            child->set_localPosition(GameSceneManager::CenteredRowOffset(shown, k++, kRowSpacing));
    }
}

// --- Rewards --------------------------------------------------------------------------------------

void MenuScreenManager::FillCurrencyPanel(VexraEngine::Transform* root, cv::Str kindName, int32_t count)
{
    const int32_t code = UiNameCode::FromName(kindName);
    cv::Str nameKey = cv::EmptyString(), iconName = cv::EmptyString();
    if (code == 2)
        nameKey = CV_LIT(MenuParts::kCurrency2Key), iconName = CV_LIT(MenuParts::kCurrency2Icon);
    else if (code == 1)
        nameKey = CV_LIT(MenuParts::kCurrency1Key), iconName = CV_LIT(MenuParts::kCurrency1Icon);
    const cv::Str title = cv::Format(CV_LIT(MenuParts::kTitleFormat), count, Localization::Get(nameKey));
    const cv::Str empty = cv::EmptyString();
    // The title, made of count and name, serves again as the description, with the tail added; the
    // count label on the icon stays empty.
    SetTexts(root, title, empty, title + CV_LIT(MenuParts::kDescriptionTail), empty, empty);
    SetDivider(root, false);
    SetIcon(root, CV_LIT(MenuParts::kCurrencyIconPrefix) + iconName, false, empty, empty);
    Sprite(root, MenuParts::kTint)->set_color(KindColor(1));
}

void MenuScreenManager::FillMaterialPanel(VexraEngine::Transform* root, cv::Str key, int32_t count)
{
    MaterialRecord* row =
        MasterDataRegistry::get_Instance()->get_MaterialTable()->Find([key](MaterialRecord* candidate) { return candidate->nameKey == key; });
    // For an unknown key the fill ends before it writes anything, and the panel still opens.
    if (row == nullptr)
        return;
    const cv::Str empty = cv::EmptyString();
    SetTexts(root, PanelText(row->id, MenuParts::kNameSuffix), empty,
             cv::Format(PanelText(row->id, MenuParts::kDescriptionSuffix), row->seconds) + CV_LIT(MenuParts::kDescriptionTail), empty,
             empty);
    SetDivider(root, false);
    SetIcon(root, row->displayKey, false, empty, CV_LIT(MenuParts::kCountPrefix) + cv::DecimalText(count));
    Sprite(root, MenuParts::kTint)->set_color(KindColor(1));
    ShowPlusLevel(root, nullptr);
}

// Follows the material fill, but the description is formatted with the row's amount and the icon
// carries no count.
void MenuScreenManager::FillItemPanel(VexraEngine::Transform* root, cv::Str key)
{
    ItemRecord* row = MasterDataRegistry::get_Instance()->get_ItemTable()->Find([key](ItemRecord* candidate) { return candidate->nameKey == key; });
    if (row == nullptr)
        return;
    const cv::Str empty = cv::EmptyString();
    SetTexts(root, PanelText(row->id, MenuParts::kNameSuffix), empty,
             cv::Format(PanelText(row->id, MenuParts::kDescriptionSuffix), row->amount) + CV_LIT(MenuParts::kDescriptionTail), empty,
             empty);
    SetDivider(root, false);
    SetIcon(root, row->displayKey, false, empty, empty);
    Sprite(root, MenuParts::kTint)->set_color(KindColor(1));
    ShowPlusLevel(root, nullptr);
}

// --- Owned objects --------------------------------------------------------------------------------

void MenuScreenManager::FillEquipmentPanel(VexraEngine::Transform* root, int64_t id, int64_t owner)
{
    // Kept beyond the fill: it lasts until another equipment panel replaces it or FinishClose
    // resets it to 0.
    ownerId = owner;
    DataEntry* entry = UserStorage::get_Instance()->GetOrNull(id);
    // Equipment must have its entry, record and category, and throws otherwise; the kind 3 and
    // kind 9 fills return quietly instead.
    if (entry == nullptr || entry->get_Second() == nullptr || entry->get_Category() == nullptr)
        cv::ThrowNullReference();
    EquipmentRecord* record = entry->get_Second();
    const cv::Str lineBreak = CV_LIT(MenuParts::kLineBreak);

    cv::Str stats = cv::EmptyString();
    // The order is fixed by the text keys: index plus one is the number after the key prefix, so
    // stat C at index 2 uses number 3.
    const float values[] = {entry->GetTotalStatA(), entry->GetTotalStatB(), entry->GetTotalStatC(), entry->GetTotalStatD(),
                            entry->GetTotalStatE()};
    for (int32_t stat = 0; stat < 5; ++stat)
    {
        // Written as a negated comparison, so zero, negative and NaN values are all left out.
        if (!(values[stat] > 0.0f))
            continue;
        // The break goes in front of each line but the first, so the stats end without one; the
        // effects below put it after each line.
        if (stats.Length() != 0)
            stats = stats + lineBreak;
        stats = cv::Concat({stats, Localization::Get(CV_LIT(MenuParts::kStatKeyPrefix) + cv::DecimalText(stat + 1)),
                            CV_LIT(MenuParts::kStatSeparator), cv::Format(CV_LIT(u"{0}"), values[stat]), CV_LIT(MenuParts::kStatSuffix)});
    }
    cv::Str effects = cv::EmptyString();
    GameSceneManager* scenes = GameSceneManager::GetExisting();
    for (int32_t slot = 0; slot < 3; ++slot)
    {
        EquipmentSkillOption* option = entry->GetOption(slot);
        if (option == nullptr || !option->IsValid())
            continue;
        SkillRecord* skill = option->skill;
        // Level 1 is the base value and each further level adds one growth step. With base 10,
        // growth 2.5 and level 4 the result is 10 + 2.5 * 3 = 17.5. Level 0 or below counts as no
        // step and not as a negative one.
        const float step = static_cast<float>(option->skillLevel > 0 ? option->skillLevel - 1 : 0);
        const cv::Str first = cv::Concat({CV_LIT(MenuParts::kValuePrefix), cv::Format(CV_LIT(u"{0}"), skill->mainBase + skill->mainGrowth * step),
                                          CV_LIT(MenuParts::kStatSuffix)});
        const cv::Str second = cv::Concat({CV_LIT(MenuParts::kValuePrefix), cv::Format(CV_LIT(u"{0}"), skill->subBase + skill->subGrowth * step),
                                           CV_LIT(MenuParts::kStatSuffix)});
        const cv::Str text = PanelText(skill->id, MenuParts::kEffectSuffix);
        const cv::Str line = MenuParts::IsLive(scenes) ? scenes->FormatIfPlaceholders(text, first.Get(), second.Get()) : cv::Format(text, first, second);
        effects = cv::Concat({effects, line, lineBreak});
    }
    Label(root, MenuParts::kStats)->set_text(stats);
    Label(root, MenuParts::kDescription)->set_text(effects);
    // The divider is shown only when at least one effect line stands below the stats.
    SetDivider(root, effects.Length() != 0);

    const cv::Str category = PanelText(entry->get_Category()->id, MenuParts::kCategorySuffix);
    const cv::Str name = PanelText(record->id, MenuParts::kNameSuffix);
    // Flag 1 changes several parts together: the icon variant, a fixed text in place of the level,
    // the special line in place of the required level, and the wrapped name.
    const bool special = record->flag == 1;
    NGUI::UISprite* icon = Sprite(root, MenuParts::kIcon);
    icon->set_spriteName(record->key4);
    icon->SetVariantB(special);
    NGUI::UILabel* count = MenuParts::Part<NGUI::UILabel>(MenuParts::ChildAt(Child(root, MenuParts::kIcon), 1));
    if (!special)
    {
        count->set_text(CV_LIT(MenuParts::kLevelPrefix) + cv::DecimalText(entry->GetSecondValue()));
        Label(root, MenuParts::kInfo1)
            ->set_text(cv::Concat({category, lineBreak, Localization::Get(CV_LIT(MenuParts::kRequiredLevelKey)),
                                   cv::DecimalText(entry->GetEffectiveLevel())}));
        Label(root, MenuParts::kName)->set_text(name);
    }
    else
    {
        count->set_text(CV_LIT(MenuParts::kSpecialCountText));
        Label(root, MenuParts::kInfo1)->set_text(cv::Concat({category, lineBreak, Localization::Get(CV_LIT(MenuParts::kSpecialKey))}));
        Label(root, MenuParts::kName)->set_text(cv::Concat({CV_LIT(MenuParts::kSpecialPrefix), name, CV_LIT(MenuParts::kStatSuffix)}));
    }
    Label(root, MenuParts::kInfo2)->set_text(cv::EmptyString());
    // The rarity picks both the frame sprite, by its number after the prefix, and the tint, so the
    // two agree.
    MenuParts::Part<NGUI::UISprite>(MenuParts::ChildAt(Child(root, MenuParts::kIcon), 0))
        ->set_spriteName(CV_LIT(MenuParts::kFramePrefix) + cv::DecimalText(record->rarity));
    Sprite(root, MenuParts::kTint)->set_color(KindColor(record->rarity));

    const int32_t state = entry->get_First()->code;
    SetShown(MenuParts::ColumnButton(root, 2), false);
    // Equipment does not offer the combine button; the button in column 3 is for worn pieces and
    // those in state 1.
    SetShown(MenuParts::ColumnButton(root, 3), state == DataEntryValue::kWornCode || state == 1);
    ShowLockBadge(root, entry);
    ShowPlusLevel(root, entry);
    MenuParts::StatusLabel(root)->set_text(Localization::Get(CV_LIT(MenuParts::kStatusKey)));
    // The state and the storage mode together decide the buttons. In storage mode, states 1 and 2
    // can be sold and moved to the other list: state 1 shows row 4, wired to the move to list 2,
    // and state 2 shows row 5, wired to the move to list 1. Outside it, state 1 gets row 1 and the
    // sell button, and a worn piece gets the unequip button in row 3.
    if (storageMode)
    {
        if (state == 1 || state == 2)
        {
            SetShown(MenuParts::ColumnButton(root, 1), true);
            SetShown(MenuParts::RowButton(root, state == 1 ? 4 : 5), true);
        }
    }
    else if (state == 1)
    {
        SetShown(MenuParts::RowButton(root, 1), true);
        SetShown(MenuParts::ColumnButton(root, 1), true);
    }
    else if (state == DataEntryValue::kWornCode)
        SetShown(MenuParts::RowButton(root, 3), true);
    else if (state == 201)
    {
        // The count label keeps its text: the game keeps no counter store for state 201 yet.
        SetShown(MenuParts::RowButton(root, 7), true);
    }
    // Has to come last, since it measures the row by the buttons the branches above have switched
    // on.
    CenterActiveButtons(MenuParts::ActionRow(root));
}

void MenuScreenManager::FillKind3Panel(VexraEngine::Transform* root, int64_t id)
{
    ItemInventory* items = ItemInventory::get_Instance();
    ListEntry* entry = items->FindEntry(id);
    if (entry == nullptr || entry->get_Value() == nullptr)
        return;
    ItemRecord* row = entry->get_Value();
    const int32_t state = entry->get_SlotCode();
    const cv::Str empty = cv::EmptyString();
    // State 1 counts the items with the same name key in slot 1; any other state counts those in
    // slot 2.
    const cv::Str owned = cv::Format(Localization::Get(CV_LIT(MenuParts::kOwnedCountKey)),
                                     items->CountByKeyAndSlot(state == 1 ? 1 : 2, row->nameKey));
    // The category key is passed so that DescriptionOf can recognise the two bonus types and add
    // the recovery bonus to the text.
    SetTexts(root, PanelText(row->id, MenuParts::kNameSuffix), empty,
             DescriptionOf(row->id, row->categoryKey, row->amount, true) + CV_LIT(MenuParts::kLineBreak), empty, owned);
    SetDivider(root, false);
    SetIcon(root, row->displayKey, false, empty, empty);
    Sprite(root, MenuParts::kTint)->set_color(KindColor(1));
    const bool usable = ItemInventory::IsUsableNow(entry);
    NGUI::UILabel* status = MenuParts::StatusLabel(root);
    // Storage mode offers the move between lists and hides both the status label and the use
    // button. Outside it exactly one of those two is shown: the button when the item can be used
    // now, the label when not.
    if (storageMode)
    {
        if (state == 2)
            SetShown(MenuParts::RowButton(root, 5), true);
        else if (state == 1)
            SetShown(MenuParts::RowButton(root, 4), true);
        SetShown(status->get_transform(), false);
        SetShown(MenuParts::RowButton(root, 6), false);
    }
    else
    {
        // The text is written even though the label is hidden for a usable item:
        // ShowFirstPanelStatus later swaps the button for this label without setting a text.
        if (usable)
            status->set_text(Localization::Get(CV_LIT(MenuParts::kUsableKey)));
        else if (row->labelNo == 1 || row->labelNo == 2)
            status->set_text(Localization::Get(CV_LIT(MenuParts::kUsageTypePrefix) + cv::DecimalText(row->labelNo)));
        else
            status->set_text(empty);
        SetShown(status->get_transform(), !usable);
        SetShown(MenuParts::RowButton(root, 6), usable);
    }
    SetShown(MenuParts::ColumnButton(root, 1), true);
    // Items in state 2 cannot be combined from here, even when a combine row exists.
    SetShown(MenuParts::ColumnButton(root, 2), CanCombine(row->nameKey) && state != 2);
    ShowPlusLevel(root, nullptr);
    CenterActiveButtons(MenuParts::ActionRow(root));
}

void MenuScreenManager::FillKind9Panel(VexraEngine::Transform* root, int64_t id)
{
    ServerDataEntry* entry = MaterialInventory::get_Instance()->FindEntry(id);
    if (entry == nullptr || entry->get_Record() == nullptr)
        return;
    MaterialRecord* row = entry->get_Record();
    const cv::Str empty = cv::EmptyString();
    // The bonus flag is false, so DescriptionOf does not look at the type text and formats the
    // row's seconds directly.
    SetTexts(root, PanelText(row->id, MenuParts::kNameSuffix), empty,
             DescriptionOf(row->id, empty, row->seconds, false) + CV_LIT(MenuParts::kLineBreak), empty, empty);
    SetDivider(root, false);
    // The owned count stands on the icon here, while the kind 3 fill writes it as a line of text
    // in the second info label.
    SetIcon(root, row->displayKey, false, empty, CV_LIT(MenuParts::kCountPrefix) + cv::DecimalText(entry->get_Data()->Count));
    Sprite(root, MenuParts::kTint)->set_color(KindColor(1));
    // Depends on the combine row alone; unlike the kind 3 fill, the slot code plays no part.
    SetShown(MenuParts::ColumnButton(root, 2), CanCombine(row->nameKey));
    if (entry->get_Data()->SlotCode == 1)
    {
        SetShown(MenuParts::RowButton(root, 6), false);
        SetShown(MenuParts::ColumnButton(root, 1), false);
    }
    ShowPlusLevel(root, nullptr);
    CenterActiveButtons(MenuParts::ActionRow(root));
}
}  // namespace Game
