/*
 * Drives the equipment tab of one unit: a column of worn pieces, a sorted grid of stored
 * candidates, the detail panels and the equip action. selectedSlot decides which candidates are
 * listed, and a click on one puts its id in selectedItemId, which the later steps look up in the
 * store again instead of holding a pointer. An equip runs from OnEquipClicked, through a
 * confirmation if the slot is taken, to EquipSelectedItem. That either applies it locally or sends
 * a request first, and both paths end in ApplyEquip, which refreshes grid and column. Opening a
 * detail panel dims or hides parts of the tab, and the matching close handler brings them back.
 */
#include "Game/UI/Units/UnitEquipmentTab.h"

#include <algorithm>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/UserEquipment/EquipmentSet.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Scanned.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWidget.h"

namespace Game
{
namespace UnitEquipmentTabParts
{
using ScreenParts::ChildAt;
using ScreenParts::IsLive;
using ScreenParts::PartOf;
using ScreenParts::SetShown;

// Sprite prefixes and label texts of the slots and candidates.
constexpr char16_t kGradeFramePrefix[] = u"frame_grade_";
// The slot index is appended to this prefix, so slot 3 without a piece asks for the sprite
// "slot_empty_3".
constexpr char16_t kEmptySlotPrefix[] = u"slot_empty_";
constexpr char16_t kLevelPrefix[] = u"Lv.";
constexpr char16_t kSpecialRequirement[] = u"EX";
constexpr char16_t kUpgradeFormat[] = u"+{0}";
// Fixed child names.
constexpr char16_t kUpgradeLabel[] = u"Upgrade";
constexpr char16_t kUnusableMark[] = u"Unusable";
constexpr char16_t kNewBadge[] = u"New";
constexpr char16_t kEmptyNote[] = u"EmptyNote";
constexpr char16_t kClassExtras[] = u"ClassExtras";
constexpr char16_t kClassIcon[] = u"ClassIcon";
constexpr char16_t kClassLabel[] = u"ClassLabel";
// Slot and candidate children by index.
constexpr int32_t kIcon = 0;
// These numbers are child positions inside the prefabs, so reordering a prefab's children breaks
// them without a compile error. Icon and frame share their positions in slots and candidates, but
// the requirement label is child 5 in a slot and child 2 in a candidate.
constexpr int32_t kGradeFrame = 1;
constexpr int32_t kSlotMismatch = 4;
constexpr int32_t kSlotRequirement = 5;
constexpr int32_t kCandidateRequirement = 2;
constexpr int32_t kCandidateInUse = 7;
// These two are counted below the icon, not below the candidate cell itself.
constexpr int32_t kIconTint = 0;
constexpr int32_t kIconUpgrade = 1;

cv::Str Text(const char16_t* text) { return UIManager::TextOf(text); }
VexraEngine::Transform* Named(VexraEngine::Transform* parent, const char16_t* name)
{
    return IsLive(parent) ? parent->Find(Text(name)) : nullptr;
}
void SetLabel(VexraEngine::Transform* at, cv::Str text)
{
    if (NGUI::UILabel* label = PartOf<NGUI::UILabel>(at))
        label->set_text(text);
}
NGUI::UISprite* SpriteAt(VexraEngine::Transform* at) { return PartOf<NGUI::UISprite>(at); }
void SetSpriteName(VexraEngine::Transform* at, cv::Str name)
{
    if (NGUI::UISprite* sprite = SpriteAt(at))
        sprite->set_spriteName(name);
}

UserStorage* Store() { return UserStorage::get_Instance(); }
// The readers from here to IconOf accept a null entry or a missing record and give 0, false or an
// empty text, so the fill and sort code can call them unchecked.
int64_t UidOf(DataEntry* entry) { return entry != nullptr && entry->get_First() != nullptr ? entry->get_First()->uid : 0; }
int32_t GradeOf(DataEntry* entry) { return entry != nullptr && entry->get_Second() != nullptr ? entry->get_Second()->rarity : 0; }
int32_t LevelOf(DataEntry* entry) { return entry != nullptr && entry->get_Second() != nullptr ? entry->get_Second()->level : 0; }
bool IsSpecial(DataEntry* entry) { return entry != nullptr && entry->get_Second() != nullptr && entry->get_Second()->flag == 1; }
cv::Str IconOf(DataEntry* entry)
{
    return entry != nullptr && entry->get_Second() != nullptr ? entry->get_Second()->key4 : cv::Str(cv::EmptyString());
}
// A piece counts as new while the store contains its uid written as decimal text.
bool IsNew(UserStorage* store, DataEntry* entry) { return store != nullptr && store->Contains(cv::DecimalText(UidOf(entry))); }
// The piece is in use (its first mark set: it may not leave its slot).
bool InUse(DataEntry* entry) { return entry != nullptr && entry->IsValid() && entry->GetFirstMark() > 0; }
EquipmentSet* SetOf(CharacterUnitModel* unit) { return unit != nullptr ? unit->get_LinkedSet() : nullptr; }
// Gives null for a missing unit, a unit without a linked set or an empty slot. A returned entry
// may still be invalid, so callers test IsValid as well.
DataEntry* WornIn(CharacterUnitModel* unit, int32_t slot)
{
    EquipmentSet* set = SetOf(unit);
    return set != nullptr ? set->GetSlot(slot) : nullptr;
}
// Anything missing, be it the unit, its class record or the piece's record, counts as not fitting.
bool Fits(CharacterUnitModel* unit, DataEntry* entry)
{
    return unit != nullptr && unit->get_ClassRecord() != nullptr && entry != nullptr && entry->get_Second() != nullptr &&
           entry->CheckFits(unit->get_ClassRecord());
}
void FailedEquip(ServerRequest*) { GameLog::Info(CV_LIT(u"UnitEquipmentTab: the equip request failed")); }
}  // namespace UnitEquipmentTabParts
namespace EqT = UnitEquipmentTabParts;

int64_t UnitEquipmentTab::UnitId() const { return unit != nullptr ? unit->GetUnitKey() : 0; }

void UnitEquipmentTab::Notify(cv::Str key) { MessageBoxManager::ShowMessageKey(key); }

// --- The candidate order -------------------------------------------------------------------------

int32_t UnitEquipmentTab::CompareCandidates(UserStorage* store, DataEntry* a, DataEntry* b)
{
    const bool newA = EqT::IsNew(store, a), newB = EqT::IsNew(store, b);
    if (newA != newB)
        return newA ? -1 : 1;
    const int32_t gradeA = EqT::GradeOf(a), gradeB = EqT::GradeOf(b);
    if (gradeA != gradeB)
        return gradeA > gradeB ? -1 : 1;
    const int32_t levelA = EqT::LevelOf(a), levelB = EqT::LevelOf(b);
    if (levelA != levelB)
        return levelA > levelB ? -1 : 1;
    // Compared rather than subtracted, since a 64-bit difference might not fit the 32-bit result.
    const int64_t uidA = EqT::UidOf(a), uidB = EqT::UidOf(b);
    return uidA < uidB ? -1 : uidA > uidB ? 1 : 0;
}

void UnitEquipmentTab::SortCandidates(UserStorage* store, cv::List<DataEntry*>* list)
{
    // The new mark is a text search: read once a piece, then one comparison of plain keys.
    struct Keyed
    {
        bool isNew;
        int32_t grade;
        int32_t level;
        int64_t uid;
        DataEntry* entry;
    };
    const int32_t count = list->get_Count();
    cv::ScannedVector<Keyed> keyed;
    keyed.reserve(static_cast<size_t>(count));
    for (DataEntry* entry : *list)
        keyed.push_back({EqT::IsNew(store, entry), EqT::GradeOf(entry), EqT::LevelOf(entry), EqT::UidOf(entry), entry});
    // std::sort does not keep equal elements in their old order, so the uid as last key is what
    // keeps pieces with the same mark, grade and level from changing places between refreshes.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.isNew != b.isNew)
            return a.isNew;
        if (a.grade != b.grade)
            return a.grade > b.grade;
        if (a.level != b.level)
            return a.level > b.level;
        return a.uid < b.uid;
    });
    // The sorted entries are written back into the caller's list, whose length stays the same.
    for (int32_t i = 0; i < count; ++i)
        (*list)[i] = keyed[static_cast<size_t>(i)].entry;
}

// The result is never null: without a store or an entry map it is an empty list, so callers can
// read its count directly.
cv::List<DataEntry*>* UnitEquipmentTab::ListCandidates(UserStorage* store, int32_t slot)
{
    auto* list = cv::New<cv::List<DataEntry*>>();
    if (store == nullptr || store->GetEntryMap() == nullptr)
        return list;
    // A piece's type is the index of the slot it goes into, so comparing it with the slot number
    // is the whole filter.
    store->GetEntryMap()->ForEach([list, slot](int64_t, DataEntry* entry) {
        if (entry != nullptr && entry->get_Type() == slot)
            list->Add(entry);
    });
    SortCandidates(store, list);
    return list;
}

// --- The slot column -----------------------------------------------------------------------------

cv::Str UnitEquipmentTab::UpgradeText(DataEntry* entry)
{
    // Levels below 2 show nothing, and above that the text is one less than the stored value:
    // plusLevel 1 gives an empty text, 2 gives "+1" and 5 gives "+4".
    if (entry == nullptr || !entry->IsValid() || entry->get_First()->plusLevel < 2)
        return cv::EmptyString();
    return cv::Format(EqT::Text(EqT::kUpgradeFormat), entry->get_First()->plusLevel - 1);
}

void UnitEquipmentTab::SetUpgradeLabel(VexraEngine::Transform* label, DataEntry* entry) { EqT::SetLabel(label, UpgradeText(entry)); }

// Builds the slot objects the first time the column is found empty and only refills them on later
// calls, so the click handlers are added once.
void UnitEquipmentTab::RefreshEquipmentSlots()
{
    VexraEngine::Transform* column = EqT::ChildAt(equipmentColumn, 0);
    if (!EqT::IsLive(column))
        return;
    if (column->get_childCount() == 0 && EqT::IsLive(equipmentSlotPrefab))
        for (int32_t i = 0; i < kSlotCount; ++i)
        {
            VexraEngine::GameObject* made = NGUI::NGUITools::AddChild(column->get_gameObject(), equipmentSlotPrefab);
            made->get_transform()->set_localPosition(GameSceneManager::CenteredColumnOffset(kSlotCount, i, kSlotSpacing));
            // The tag carries the slot index, which OnEquipmentSlotClicked reads back from the
            // pressed button.
            made->AddComponent<IntTag>()->set_Value(i);
            if (NGUI::UIButton* button = made->GetComponent<NGUI::UIButton>(); EqT::IsLive(button))
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&UnitEquipmentTab::OnEquipmentSlotClicked>(this));
        }
    // The child count is checked too, because the column stays empty when there is no live prefab
    // to build from.
    for (int32_t i = 0; i < kSlotCount && i < column->get_childCount(); ++i)
        FillSlot(column->GetChild(i), i);
}

// Slot objects are reused, so both the worn and the empty case have to write the labels, sprites,
// mismatch mark and grey state, or those of the previous piece would stay visible.
void UnitEquipmentTab::FillSlot(VexraEngine::Transform* slot, int32_t index)
{
    DataEntry* entry = EqT::WornIn(unit, index);
    NGUI::UISprite* icon = EqT::SpriteAt(EqT::ChildAt(slot, EqT::kIcon));
    if (entry != nullptr && entry->IsValid())
    {
        SetUpgradeLabel(EqT::Named(slot, EqT::kUpgradeLabel), entry);
        EqT::SetSpriteName(EqT::ChildAt(slot, EqT::kIcon), EqT::IconOf(entry));
        EqT::SetSpriteName(EqT::ChildAt(slot, EqT::kGradeFrame), cv::ConcatParts({EqT::Text(EqT::kGradeFramePrefix), cv::DecimalText(EqT::GradeOf(entry))}));
        // A worn piece may fail to match the unit's class. It is still shown, but greyed and with
        // the mismatch mark.
        const bool fits = EqT::Fits(unit, entry);
        if (icon != nullptr)
        {
            icon->SetVariantA(EqT::IsSpecial(entry));
            icon->set_isGrey(!fits);
        }
        EqT::SetShown(EqT::ChildAt(slot, EqT::kSlotMismatch), !fits);
        // A slot shows the effective level of the worn piece, whereas the grid shows the level
        // from the piece's record.
        EqT::SetLabel(EqT::ChildAt(slot, EqT::kSlotRequirement), cv::ConcatParts({EqT::Text(EqT::kLevelPrefix), cv::DecimalText(entry->GetEffectiveLevel())}));
        return;
    }
    EqT::SetLabel(EqT::Named(slot, EqT::kUpgradeLabel), cv::EmptyString());
    EqT::SetSpriteName(EqT::ChildAt(slot, EqT::kIcon), cv::ConcatParts({EqT::Text(EqT::kEmptySlotPrefix), cv::DecimalText(index)}));
    if (icon != nullptr)
        icon->set_isGrey(false);
    EqT::SetShown(EqT::ChildAt(slot, EqT::kSlotMismatch), false);
    EqT::SetSpriteName(EqT::ChildAt(slot, EqT::kGradeFrame), cv::EmptyString());
    EqT::SetLabel(EqT::ChildAt(slot, EqT::kSlotRequirement), cv::EmptyString());
}

// --- The candidate grid --------------------------------------------------------------------------

void UnitEquipmentTab::RefreshCandidates()
{
    // The grid is filled only while rosterKind is 0; for other values it is left untouched.
    if (rosterKind != 0)
        return;
    EqT::SetShown(EqT::ChildAt(captionBar, 0), false);
    // A negative capacity is raised to 0, which makes no cells. The capacity, not the number of
    // candidates, sets how many cells the loop handles: with 20 places and 7 candidates, cells 0
    // to 6 are filled and 7 to 19 hidden.
    const int32_t capacity = std::max(0, UserProfile::get_Instance()->GetCapacityC());
    cv::List<DataEntry*>* list = ListCandidates(EqT::Store(), selectedSlot);
    // Done before the grid is looked up, so the note is right even if there is no live grid.
    EqT::SetShown(EqT::Named(equipmentPage, EqT::kEmptyNote), list->get_Count() == 0);
    VexraEngine::Transform* grid = EqT::ChildAt(equipmentPage, 0);
    if (!EqT::IsLive(grid))
        return;
    bool made = false;
    for (int32_t i = 0; i < capacity; ++i)
    {
        VexraEngine::Transform* cell = EqT::ChildAt(grid, i);
        // Cells are created only where the grid has no child yet and are reused by later
        // refreshes, so tag and click handler are set up once per cell.
        if (cell == nullptr)
        {
            if (!EqT::IsLive(candidatePrefab))
                break;
            VexraEngine::GameObject* object = NGUI::NGUITools::AddChild(grid->get_gameObject(), candidatePrefab);
            if (object->GetComponent<LongTag>() == nullptr)
                object->AddComponent<LongTag>();
            if (NGUI::UIButton* button = object->GetComponent<NGUI::UIButton>(); EqT::IsLive(button))
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&UnitEquipmentTab::OnCandidateClicked>(this));
            cell = object->get_transform();
            made = true;
        }
        if (i < list->get_Count())
        {
            EqT::SetShown(cell, true);
            FillCandidate(cell, (*list)[i]);
        }
        else
        {
            EqT::SetShown(cell, false);
        }
    }
    // Positions depend on the capacity and the cell's index, not on the piece shown, so they are
    // laid out again only after new cells were added.
    if (made)
        for (int32_t j = 0; j < capacity && j < grid->get_childCount(); ++j)
            grid->GetChild(j)->set_localPosition(
                GameSceneManager::GridItemOffset(capacity, kGridColumns, j, kCellSpacing, kCellSpacing));
    if (NGUI::UISlider* slider = EqT::PartOf<NGUI::UISlider>(grid))
        slider->ForceUpdate();
}

void UnitEquipmentTab::FillCandidate(VexraEngine::Transform* cell, DataEntry* entry)
{
    // The uid on the cell is the only link from a click back to the piece. It must be rewritten on
    // each fill, as the same cell shows another piece after a refresh or a slot change.
    if (LongTag* tag = EqT::PartOf<LongTag>(cell))
        tag->set_Value(EqT::UidOf(entry));
    VexraEngine::Transform* iconAt = EqT::ChildAt(cell, EqT::kIcon);
    NGUI::UISprite* icon = EqT::SpriteAt(iconAt);
    EqT::SetSpriteName(iconAt, EqT::IconOf(entry));
    if (icon != nullptr)
        icon->SetVariantA(EqT::IsSpecial(entry));
    EqT::SetSpriteName(EqT::ChildAt(cell, EqT::kGradeFrame), cv::ConcatParts({EqT::Text(EqT::kGradeFramePrefix), cv::DecimalText(EqT::GradeOf(entry))}));
    // Special pieces show "EX" in place of a level; others show for example "Lv.30".
    EqT::SetLabel(EqT::ChildAt(cell, EqT::kCandidateRequirement),
             EqT::IsSpecial(entry) ? EqT::Text(EqT::kSpecialRequirement)
                              : cv::ConcatParts({EqT::Text(EqT::kLevelPrefix), cv::DecimalText(EqT::LevelOf(entry))}));
    if (NGUI::UISprite* tint = EqT::SpriteAt(EqT::ChildAt(iconAt, EqT::kIconTint)))
        if (GameSceneManager* scenes = GameSceneManager::GetExisting(); EqT::IsLive(scenes))
            tint->set_color(scenes->GetTypeColor(EqT::GradeOf(entry)));
    // Both checks must pass for the cell to look usable. They only affect its look:
    // OnCandidateClicked tests the class fit, and EquipRefusalKey repeats these two when the piece
    // is to be equipped.
    const bool usable = unit != nullptr && unit->CanEquipEntry(entry) && unit->MeetsEquipRequirement(entry);
    EqT::SetShown(EqT::Named(cell, EqT::kUnusableMark), !usable);
    if (icon != nullptr)
        icon->set_isGrey(!usable);
    EqT::SetShown(EqT::Named(cell, EqT::kNewBadge), EqT::IsNew(EqT::Store(), entry));
    EqT::SetShown(EqT::ChildAt(cell, EqT::kCandidateInUse), EqT::InUse(entry));
    const cv::Str upgrade = UpgradeText(entry);
    VexraEngine::Transform* upgradeLabel = EqT::ChildAt(iconAt, EqT::kIconUpgrade);
    // The label is hidden, not just emptied, when UpgradeText gives no text.
    EqT::SetShown(upgradeLabel, upgrade.Length() > 0);
    EqT::SetLabel(upgradeLabel, upgrade);
}

// --- Clicks and the detail windows ---------------------------------------------------------------

void UnitEquipmentTab::OnEquipmentSlotClicked()
{
    // The current selection is passed as the fallback value. The slot is stored before showTab
    // runs, because RefreshCandidates lists pieces by selectedSlot.
    selectedSlot = IntTag::ValueOn(NGUI::UIButton::current, selectedSlot);
    if (showTab != nullptr)
        showTab->Invoke(2);
    DataEntry* worn = EqT::WornIn(unit, selectedSlot);
    // An occupied slot opens the details of its piece; an empty one closes panel 0, the number
    // ShowItemDetail uses for ordinary pieces.
    if (worn != nullptr && worn->IsValid())
        ShowItemDetail(EqT::UidOf(worn));
    else if (MenuScreenManager* menus = MenuScreenManager::Current(); EqT::IsLive(menus))
        menus->ClosePanelAt(0);
}

void UnitEquipmentTab::OnCandidateClicked()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    // 0 is the fallback value and stands for no piece, the same value UidOf gives for a missing
    // record.
    selectedItemId = LongTag::ValueOn(button, 0);
    if (selectedItemId == 0)
        return;
    // Hides the badge on this cell straight away, without waiting for the next refill of the grid.
    if (EqT::Store()->Contains(cv::DecimalText(selectedItemId)) && EqT::IsLive(button))
        EqT::SetShown(EqT::Named(button->get_transform(), EqT::kNewBadge), false);
    // Looked up by id, as the piece may have left the store since the cell was filled.
    DataEntry* entry = EqT::Store()->GetOrNull(selectedItemId);
    if (entry == nullptr)
        return;
    // Only a class mismatch stops the click here. A piece that fails another requirement can still
    // be opened and read, and is refused when the player tries to equip it.
    const cv::Str refusal = CandidateRefusalKey(unit, entry);
    if (refusal.Length() > 0)
    {
        Notify(refusal);
        return;
    }
    // The worn piece is taken from the slot of the candidate's own type and opened first, so that
    // the player can compare the two.
    DataEntry* worn = EqT::WornIn(unit, entry->get_Type());
    if (worn != nullptr && worn->IsValid())
        ShowItemDetail(EqT::UidOf(worn));
    ShowItemDetail(selectedItemId);
    // The grid page makes way for the details and the equip button; OnItemDetailClosed swaps them
    // back.
    EqT::SetShown(equipmentPage, false);
    ShowEquipButton(true);
}

void UnitEquipmentTab::ShowEquipButton(bool show) { EqT::SetShown(equipButton, show); }

// The piece's code selects one of two panels, each with its own close handler. Whatever a branch
// dims or hides here has to be restored in the handler it binds, so change them in pairs.
void UnitEquipmentTab::ShowItemDetail(int64_t itemId)
{
    DataEntry* entry = EqT::Store()->GetOrNull(itemId);
    if (entry == nullptr)
        return;
    MenuScreenManager* menus = MenuScreenManager::GetInstance();
    if (entry->GetCodeIfValid() == DataEntryValue::kWornCode)
    {
        // Darkens the portrait behind the panel. OnSpecialItemDetailClosed sets the colour back to
        // opaque white.
        if (EqT::IsLive(portrait) && EqT::IsLive(portrait->get_material()))
            portrait->get_material()->SetColor(HashedNames::Get(HashedNames::kColor), ColorRGBAf(0.0f, 0.0f, 0.0f, 0.4f));
        EqT::SetShown(equipmentColumn, false);
        menus->OpenPanel(1, itemId, cv::Bind<&UnitEquipmentTab::OnSpecialItemDetailClosed>(this), UnitId(), false);
        ShowClassExtras(false);
    }
    else
    {
        if (NGUI::UIWidget* grid = EqT::PartOf<NGUI::UIWidget>(EqT::ChildAt(equipmentPage, 0)))
            grid->set_alpha(0.3f);
        EqT::SetShown(tabBar, false);
        menus->OpenPanel(0, itemId, cv::Bind<&UnitEquipmentTab::OnItemDetailClosed>(this), UnitId(), false);
    }
    menus->SetOwnerId(UnitId());
}

// Undoes the ordinary branch of ShowItemDetail and the page switch of OnCandidateClicked, and
// drops the selection.
void UnitEquipmentTab::OnItemDetailClosed()
{
    selectedItemId = 0;
    ShowEquipButton(false);
    if (NGUI::UIWidget* grid = EqT::PartOf<NGUI::UIWidget>(EqT::ChildAt(equipmentPage, 0)))
        grid->set_alpha(1.0f);
    EqT::SetShown(tabBar, true);
    EqT::SetShown(equipmentPage, true);
}

void UnitEquipmentTab::OnSpecialItemDetailClosed()
{
    ShowEquipButton(false);
    if (EqT::IsLive(portrait) && EqT::IsLive(portrait->get_material()))
        portrait->get_material()->SetColor(HashedNames::Get(HashedNames::kColor), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    // The player may have changed tabs while the panel was open. The slot column returns only on
    // tab 2, the one OnEquipmentSlotClicked switches to.
    if (currentTab == 2)
        EqT::SetShown(equipmentColumn, true);
    ShowClassExtras(true);
}

void UnitEquipmentTab::ShowClassExtras(bool show)
{
    if (showGlow != nullptr)
        showGlow->Invoke(show);
    EqT::SetShown(EqT::Named(classPanel, EqT::kClassExtras), show);
    // The category grid is filled again when the extras come back, not when they are hidden.
    if (show && fillCategoryGrid != nullptr)
        fillCategoryGrid->Invoke();
    EqT::SetShown(EqT::Named(classPanel, EqT::kClassIcon), show);
    EqT::SetShown(EqT::Named(classPanel, EqT::kClassLabel), show);
}

// --- Equipping -----------------------------------------------------------------------------------

cv::Str UnitEquipmentTab::CandidateRefusalKey(CharacterUnitModel* unit, DataEntry* entry)
{
    return EqT::Fits(unit, entry) ? cv::Str(cv::EmptyString()) : EqT::Text(kClassMismatchKey);
}

// The first failed test decides the message: wrong category or no unit, then the unmet
// requirement, then a slot that cannot be emptied. The entry must not be null, as its type is read
// for the slot test.
cv::Str UnitEquipmentTab::EquipRefusalKey(CharacterUnitModel* unit, DataEntry* entry)
{
    if (unit == nullptr || !unit->CanEquipEntry(entry))
        return EqT::Text(kWrongCategoryKey);
    if (!unit->MeetsEquipRequirement(entry))
        return EqT::Text(kRequirementKey);
    // Concerns the piece already in the slot, not the new one: if its first mark is above 0 it may
    // not be replaced.
    if (EqT::InUse(EqT::WornIn(unit, entry->get_Type())))
        return EqT::Text(kSlotInUseKey);
    return cv::EmptyString();
}

void UnitEquipmentTab::OnEquipClicked()
{
    DataEntry* entry = EqT::Store()->GetOrNull(selectedItemId);
    if (entry == nullptr || unit == nullptr)
        return;
    EquipmentSet* set = EqT::SetOf(unit);
    // With no set or nothing valid in the slot there is nothing to replace, so the question is
    // skipped.
    if (set == nullptr || !set->IsSlotValid(entry->get_Type()))
    {
        EquipSelectedItem();
        return;
    }
    // The equip runs only from the box's callback. EquipSelectedItem repeats the lookup and all
    // checks, since piece, unit or slot may have changed while the box was open.
    MessageBoxManager::Show(2, Localization::Get(EqT::Text(kReplaceKey)), cv::Bind<&UnitEquipmentTab::EquipSelectedItem>(this),
                            nullptr, cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
}

void UnitEquipmentTab::EquipSelectedItem()
{
    DataEntry* entry = EqT::Store()->GetOrNull(selectedItemId);
    // equipInFlight drops further presses until the running request is answered, so one piece is
    // not sent twice.
    if (entry == nullptr || unit == nullptr || equipInFlight)
        return;
    const cv::Str refusal = EquipRefusalKey(unit, entry);
    if (refusal.Length() > 0)
    {
        Notify(refusal);
        return;
    }
    if (!ServerSession::get_Instance()->IsReady())
    {
        // Offline play keeps the equip here; the storage sends it at the next sign-in.
        const int64_t pieceId = EqT::UidOf(entry), unitId = UnitId();
        // Marked as unsent only if it was really applied, so a refused equip is not sent later.
        // Both ids were read beforehand, because ApplyEquip closes the panels and refreshes the
        // tab.
        if (ApplyEquip())
            EqT::Store()->MarkEquipUnsent(pieceId, unitId);
        return;
    }
    // A piece worn already (by this or another unit) or a unit the roster lacks is not sent.
    if (!entry->IsValid() || entry->IsEquipped() || UnitRosterManager::get_Instance()->TryGet(UnitId()) == nullptr)
    {
        GameLog::Info(cv::Format(CV_LIT(u"UnitEquipmentTab: piece {0} cannot be equipped on unit {1}"), selectedItemId, UnitId()));
        return;
    }
    // Set before the request is made, so that an answer arriving during the call itself clears the
    // flag and is not overwritten afterwards.
    equipInFlight = true;
    auto* done = RequestListener::FromLambda([self = this](ServerRequest*) {
        self->equipInFlight = false;
        self->OnEquipped();
    });
    // A failure only frees the flag and writes a log line; worn pieces and the grid stay as they
    // were.
    auto* failed = RequestListener::FromLambda([self = this](ServerRequest* request) {
        self->equipInFlight = false;
        EqT::FailedEquip(request);
    });
    // A send the gate holds back stays pending (blocking) and is answered later: the flag stays.
    EqT::Store()->RequestEquip(entry, UnitId(), done, failed);
}

void UnitEquipmentTab::OnEquipped() { ApplyEquip(); }

bool UnitEquipmentTab::ApplyEquip()
{
    // The answer may come after the piece or the unit went, or the piece may be worn by another
    // unit: nothing is applied then, and no success is told.
    DataEntry* entry = EqT::Store()->GetOrNull(selectedItemId);
    // The store has the last word: if Equip returns false, the method stops before any message,
    // panel or refresh.
    if (entry == nullptr || unit == nullptr || !EqT::Store()->Equip(entry, UnitId(), true))
    {
        GameLog::Info(cv::Format(CV_LIT(u"UnitEquipmentTab: piece {0} was not equipped on unit {1}"), selectedItemId, UnitId()));
        return false;
    }
    Notify(EqT::Text(kEquippedKey));
    // Tells the tagged controller object which unit changed, with the unit key boxed as the
    // argument. DontRequireReceiver keeps this quiet if no component there handles the message.
    if (VexraEngine::GameObject* controller = ScreenParts::FindTagged(cv::Str(PlayController::kTag)))
        controller->SendMessage(EqT::Text(kEquippedMessage), cv::BoxValue<int64_t>(UnitId()),
                                static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
    // The panels are closed before the refresh, so the grid and slots are redrawn last, from the
    // state after the equip.
    if (MenuScreenManager* menus = MenuScreenManager::Current(); EqT::IsLive(menus))
        menus->CloseAll();
    RefreshAfterEquip();
    return true;
}

// Both lists are redrawn because an equip changes the slot column as well as the marks in the
// grid. The stats callback is optional.
void UnitEquipmentTab::RefreshAfterEquip()
{
    RefreshCandidates();
    RefreshEquipmentSlots();
    if (refreshStats != nullptr)
        refreshStats->Invoke(true, true);
}
}  // namespace Game
