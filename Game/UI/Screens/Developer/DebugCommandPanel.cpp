/*
 * Backs a developer panel that lists master data as tagged slots and turns clicks and fixed
 * buttons into command records for the server. The filter handlers change shared filter fields and
 * refill one slot grid; a slot click joins the slot's tag with listKind, the kind of the list last
 * shown, into a grant. Command records go through SendRecord, which first describes them to
 * DeveloperAccess and sends nothing when that refuses. Awake has to find and wire the parts before
 * a list can place slots.
 */
#include "Game/UI/Screens/Developer/DebugCommandPanel.h"

#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/UiNameCode.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Stores/AreaRewardProgress.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Session/DeviceInfo.h"
#include "Game/Server/Messages/DirectRequestSender.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Rewards/RewardDisplay.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Developer/DeveloperAccess.h"
#include "ScriptingAPI/ManagedAssert.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
// Shared by the whole program and not held per panel, so a sender set once serves whichever panel
// sends text.
DebugCommandPanel::TextSender gDeveloperTextSender = nullptr;

bool DeveloperSendText(int32_t kind, cv::Str text)
{
    // An installed sender replaces the direct request entirely; with none, the text goes out as a
    // 5001 request carrying the boxed kind.
    if (gDeveloperTextSender != nullptr)
        return gDeveloperTextSender(kind, text);
    return DirectRequestSender::get_Instance()->Send5001(cv::BoxValue<int32_t>(kind), text);
}

// The tag of the button whose click is being handled; the fallback without one.
int32_t DeveloperClickedTag(int32_t fallback)
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    return ScreenParts::IsLive(button) ? IntTag::ValueOn(button, fallback) : fallback;
}

// Clears the scroll view on the grid back to its start.
void DeveloperResetScroll(VexraEngine::Transform* grid)
{
    if (auto* scroll = ScreenParts::PartOf<NGUI::UIScrollView>(grid))
    {
        // The slots have just been moved, shown or hidden, so the cached bounds are dropped first;
        // otherwise the reset would work from the size of the former list.
        scroll->InvalidateBounds();
        scroll->ResetPosition();
    }
}
}  // namespace

// --- Set-up and the lists ------------------------------------------------------------------------

void DebugCommandPanel::Awake()
{
    if (!DeveloperAccess::IsOn())
    {
        // With the setting off the panel hides itself before any part is looked up or any button
        // wired.
        GameLog::Info(CV_LIT(u"DebugCommandPanel: hidden (the development setting is off)"));
        get_gameObject()->SetActive(false);
        return;
    }
    FindParts();
}

// Awake runs once, but this runs at each activation, so the setting is checked afresh every time
// the panel is switched on.
void DebugCommandPanel::OnEnable()
{
    // A panel enabled by scene data or another screen stays hidden without the setting.
    if (!DeveloperAccess::IsOn())
        get_gameObject()->SetActive(false);
}

void DebugCommandPanel::FindParts()
{
    // The slot grid is taken by position, as root's first child, while the other parts are found
    // by name. Reordering root's children in the prefab would therefore break the lists.
    root = UIManager::FindNamed(get_transform(), kRootName);
    slotGrid = ScreenParts::ChildAt(root, 0);
    extraPart = UIManager::FindNamed(root, kExtraName);
    // Wires the slots the prefab brings along; those cloned later are wired in PlaceSlot.
    for (int32_t i = 0; ScreenParts::IsLive(slotGrid) && i < slotGrid->get_childCount(); ++i)
        WireSlot(slotGrid->GetChild(i));
    VexraEngine::Transform* filters = UIManager::FindNamed(root, kFilterRowName);
    VexraEngine::Transform* rarities = UIManager::FindNamed(filters, kRarityRowName);
    // Set replaces a button's handlers where Add would append, so running this again does not make
    // one click fire twice. The rarity buttons share one handler, which tells them apart by their
    // tag.
    for (int32_t i = 0; ScreenParts::IsLive(rarities) && i < rarities->get_childCount(); ++i)
        if (auto* button = ScreenParts::PartOf<NGUI::UIButton>(rarities->GetChild(i)))
            NGUI::EventDelegate::Set(button->onClick, cv::Bind<&DebugCommandPanel::OnRarityButton>(this));
    VexraEngine::Transform* groups = UIManager::FindNamed(filters, kGroupRowName);
    for (int32_t i = 0; ScreenParts::IsLive(groups) && i < groups->get_childCount(); ++i)
        if (auto* button = ScreenParts::PartOf<NGUI::UIButton>(groups->GetChild(i)))
            NGUI::EventDelegate::Set(button->onClick, cv::Bind<&DebugCommandPanel::OnGroupButton>(this));
    if (auto* down = ScreenParts::PartOf<NGUI::UIButton>(UIManager::FindNamed(filters, kLevelDownName)))
        NGUI::EventDelegate::Set(down->onClick, cv::Bind<&DebugCommandPanel::OnLevelDown>(this));
    if (auto* up = ScreenParts::PartOf<NGUI::UIButton>(UIManager::FindNamed(filters, kLevelUpName)))
        NGUI::EventDelegate::Set(up->onClick, cv::Bind<&DebugCommandPanel::OnLevelUp>(this));
}

void DebugCommandPanel::WireSlot(VexraEngine::Transform* slot)
{
    // The slots share one handler, which reads the clicked slot's tag. A slot can thus be reused
    // for another row without being wired again.
    if (auto* button = ScreenParts::PartOf<NGUI::UIButton>(slot))
        NGUI::EventDelegate::Set(button->onClick, cv::Bind<&DebugCommandPanel::OnSlotClicked>(this));
}

cv::Str DebugCommandPanel::GroupKey(int32_t tag)
{
    // Tags 0 to 4 name a group. Another tag, such as the -1 used when no button is current, gives
    // null, and the caller then keeps its present group.
    switch (tag)
    {
        case 0: return CV_LIT(kGroupKey0);
        case 1: return CV_LIT(kGroupKey1);
        case 2: return CV_LIT(kGroupKey2);
        case 3: return CV_LIT(kGroupKey3);
        case 4: return CV_LIT(kGroupKey4);
        default: return nullptr;
    }
}

void DebugCommandPanel::PrepareList(bool showFilters)
{
    if (!ScreenParts::IsLive(root) || !ScreenParts::IsLive(slotGrid))
        return;
    root->get_gameObject()->SetActive(true);
    ScreenParts::SetShown(UIManager::FindNamed(root, kFilterRowName), showFilters);
    // Slots are switched off and not destroyed, and PlaceSlot switches on the ones it needs. After
    // a list of 30, a list of 12 reuses the first 12 slots and leaves 18 hidden.
    GameSceneManager::DeactivateChildren(slotGrid);
}

void DebugCommandPanel::PlaceSlot(int32_t count, int32_t index, int32_t id, cv::Str iconName)
{
    // At least one slot must exist already, because child 0 is the template for the clones below.
    if (!ScreenParts::IsLive(slotGrid) || slotGrid->get_childCount() == 0)
        return;
    VexraEngine::Transform* slot = nullptr;
    // Callers pass the indices in rising order from 0. A clone is appended at the end, so in a
    // grid of 10 slots index 10 becomes child 10 and is found there the next time.
    if (index < slotGrid->get_childCount())
        slot = slotGrid->GetChild(index);
    else
    {
        slot = NGUI::NGUITools::AddChild(slotGrid->get_gameObject(), slotGrid->GetChild(0)->get_gameObject())->get_transform();
        WireSlot(slot);
    }
    // The offset depends on the size of the whole list as well as the index, so callers must know
    // the final count before placing the first slot.
    slot->set_localPosition(GameSceneManager::BlockGridOffset(count, kColumns, index, kCellSize, kCellSize));
    slot->get_gameObject()->SetActive(true);
    if (auto* icon = ScreenParts::PartAt<NGUI::UISprite>(slot, {0}))
        icon->set_spriteName(iconName);
    // A slot may come from the prefab without a tag, or be a clone that copied slot 0's tag.
    // Either way the value is written last, so no slot keeps the id of an earlier row.
    IntTag* tag = ScreenParts::PartOf<IntTag>(slot);
    if (tag == nullptr)
        tag = slot->get_gameObject()->AddComponent<IntTag>();
    tag->set_Value(id);
}

int32_t DebugCommandPanel::ShowEquipmentList()
{
    if (!DeveloperAccess::IsOn())
        return 0;
    PrepareList(true);
    // Set along with the list because a slot click reads it later: the tag alone does not say
    // which table the id belongs to.
    listKind = kEquipmentKind;
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    cv::List<EquipmentCategoryRecord*>* categories = data->get_EquipmentCategoryTable()->GetAll();
    auto* listed = cv::New<cv::List<EquipmentRecord*>>();
    // A row is listed when its level and rarity equal the filters and some category row links the
    // chosen group to the row's category key.
    for (EquipmentRecord* row : *data->get_EquipmentTable()->GetAll())
    {
        if (row == nullptr || row->level != levelFilter || row->rarity != rarityFilter)
            continue;
        for (EquipmentCategoryRecord* category : *categories)
            if (category != nullptr && category->key == groupKey && category->categoryKey == row->categoryKey)
            {
                listed->Add(row);
                // One link is enough; going on could list the same row twice if two category rows
                // matched.
                break;
            }
    }
    const int32_t count = listed->get_Count();
    // Placed in a second pass, since the layout needs the number of matches.
    for (int32_t i = 0; i < count; ++i)
        PlaceSlot(count, i, (*listed)[i]->id, RewardDisplay::IconSpriteOf(30, (*listed)[i]->nameKey));
    DeveloperResetScroll(slotGrid);
    return count;
}

void DebugCommandPanel::OnRarityButton()
{
    // The present rarity is also the fallback, so a call without a live button keeps the filter
    // and just refills the list.
    rarityFilter = DeveloperClickedTag(rarityFilter);
    ShowEquipmentList();
}

void DebugCommandPanel::OnGroupButton()
{
    const cv::Str key = GroupKey(DeveloperClickedTag(-1));
    // An unknown tag leaves the former group in force, and the list is still refilled.
    if (!key.IsNull())
        groupKey = key;
    ShowEquipmentList();
}

void DebugCommandPanel::OnLevelUp()
{
    // The limit is tested before the step, so the filter stays in range as long as the limits lie
    // a whole number of steps from where it starts.
    if (levelFilter < kHighestLevel)
        StepLevel(kLevelStep);
}

void DebugCommandPanel::OnLevelDown()
{
    if (levelFilter > kLowestLevel)
        StepLevel(-kLevelStep);
}

void DebugCommandPanel::StepLevel(int32_t step)
{
    // Changed before the refill, which reads it to pick the rows.
    levelFilter += step;
    ShowEquipmentList();
    NGUI::UIButton* button = NGUI::UIButton::current;
    // The level text is the third child of the clicked button's parent, so both step buttons must
    // sit beside that label. Without a live button the list changes but the text does not.
    if (ScreenParts::IsLive(button))
        if (auto* label = ScreenParts::PartAt<NGUI::UILabel>(button->get_transform()->get_parent(), {2}))
            label->set_text(cv::Concat({CV_LIT(kLevelPrefix), cv::DecimalText(levelFilter)}));
}

namespace
{
// The rows of the table whose category is (matching) or is not the key, as slots of the kind.
template <class TRecord>
int32_t DeveloperShowRows(DebugCommandPanel* panel, cv::List<TRecord*>* rows, cv::Str key, bool matching,
                          int32_t iconKind)
{
    auto* listed = cv::New<cv::List<TRecord*>>();
    // Comparing the test with the flag serves both lists: true keeps the rows of the category,
    // false keeps all the others.
    for (TRecord* row : *rows)
        if (row != nullptr && (row->categoryKey == key) == matching)
            listed->Add(row);
    const int32_t count = listed->get_Count();
    for (int32_t i = 0; i < count; ++i)
        panel->PlaceSlot(count, i, (*listed)[i]->id, RewardDisplay::IconSpriteOf(iconKind, (*listed)[i]->nameKey));
    DeveloperResetScroll(panel->slotGrid);
    return count;
}
}  // namespace

int32_t DebugCommandPanel::ShowRowList(int32_t kind, bool matching)
{
    if (!DeveloperAccess::IsOn())
        return 0;
    PrepareList(false);
    // Holds the kind as passed in, and a later slot click grants with that same kind.
    listKind = kind;
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    if (kind == kMaterialKind)
        return DeveloperShowRows(this, data->get_MaterialTable()->GetAll(), CV_LIT(kMaterialCategory), matching, 40);
    // Any kind other than kMaterialKind ends up here and lists the item table.
    return DeveloperShowRows(this, data->get_ItemTable()->GetAll(), CV_LIT(kItemCategory), matching, 20);
}

void DebugCommandPanel::OnSlotClicked()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (!ScreenParts::IsLive(button))
        return;
    // The tag holds the row's id, which goes out as decimal text: a slot tagged 205 sends the key
    // "205".
    const int32_t id = IntTag::ValueOn(button, 0);
    const cv::Str amount = listKind == kMaterialKind ? cv::Str(CV_LIT(kMaterialAmount)) : cv::Str(CV_LIT(kDefaultAmount));
    SendRecord(MakeGrant(listKind, cv::DecimalText(id), amount));
}

void DebugCommandPanel::Close()
{
    // The extra part lies under root and would vanish with it anyway. Clearing its own flag keeps
    // it hidden when PrepareList shows root again.
    ScreenParts::SetShown(extraPart, false);
    HideRoot();
}

// Leaves the extra part's own flag alone, so an extra part that was showing comes back together
// with root.
void DebugCommandPanel::HideRoot() { ScreenParts::SetShown(root, false); }

void DebugCommandPanel::CloseAllScreens() { PopupManager::GetInstance()->CloseAllPopups(); }

// --- Sending ---------------------------------------------------------------------------------------

UserValueRecord* DebugCommandPanel::MakeGrant(int32_t kind, cv::Str key, cv::Str amount)
{
    // Kind 0, a null key and a null amount each leave their field unset. An empty string is not
    // null, so it is still written.
    auto* record = cv::New<UserValueRecord>(kCommandCode);
    if (kind != 0)
        record->SetB(UiNameCode::ToName(kind));
    if (!key.IsNull())
        record->SetC(key);
    if (!amount.IsNull())
        record->SetD(amount);
    return record;
}

bool DebugCommandPanel::SendRecord(UserValueRecord* record, RequestDone* answered)
{
    VEXRA_ASSERT(record != nullptr);
    // The description is put together before the check, so it covers refused commands too. Entries
    // appear only as a number: a record with 40 of them reads "entries=40".
    const cv::Str description =
        cv::Concat({CV_LIT(u"command "), cv::DecimalText(record->GetA()), CV_LIT(u" kind="), record->GetB(), CV_LIT(u" key="),
                    record->GetC(), CV_LIT(u" amount="), record->GetD(), CV_LIT(u" entries="),
                    cv::DecimalText(record->entries != nullptr ? record->entries->get_Count() : 0)});
    // A refusal ends here with false and nothing is sent, so callers need no check of their own
    // for a single record.
    if (!DeveloperAccess::Record(description))
        return false;
    return RequestParams::Build(record, answered);
}

// Passing null brings back the direct 5001 request.
void DebugCommandPanel::SetTextSender(TextSender sender) { gDeveloperTextSender = sender; }

void DebugCommandPanel::SwitchMode(const char16_t* key)
{
    // The length is found by scanning for the terminator, so the key must be a null-terminated
    // string.
    const cv::Str scene = cv::NewString(key, static_cast<int32_t>(std::char_traits<char16_t>::length(key)));
    // A scene change passes the same check as a command, and a refusal leaves the current scene in
    // place.
    if (!DeveloperAccess::Record(cv::Concat({CV_LIT(u"mode "), scene})))
        return;
    GameSceneManager::GetInstance()->ChangeScene(scene, false, nullptr);
}

// --- The fixed commands ----------------------------------------------------------------------------

bool DebugCommandPanel::GrantKind1() { return SendRecord(MakeGrant(1, cv::EmptyString(), CV_LIT(kAmountE))); }
// Kinds 1, 2, 4, 6 and 7 have no key to name and pass an empty one, which MakeGrant still writes
// into the record.
bool DebugCommandPanel::GrantKind2() { return SendRecord(MakeGrant(2, cv::EmptyString(), CV_LIT(kAmountD))); }
bool DebugCommandPanel::GrantKind4() { return SendRecord(MakeGrant(4, cv::EmptyString(), CV_LIT(kAmountA))); }
bool DebugCommandPanel::GrantKind6() { return SendRecord(MakeGrant(6, cv::EmptyString(), CV_LIT(kAmountB))); }
bool DebugCommandPanel::GrantKind7() { return SendRecord(MakeGrant(7, cv::EmptyString(), CV_LIT(kAmountC))); }
// From here on the grants name a key as well as a kind, since the kind alone does not say what to
// give.
bool DebugCommandPanel::GrantItemA() { return SendRecord(MakeGrant(20, CV_LIT(kItemKey1), CV_LIT(kDefaultAmount))); }
bool DebugCommandPanel::GrantItemB() { return SendRecord(MakeGrant(20, CV_LIT(kItemKey2), CV_LIT(kDefaultAmount))); }
bool DebugCommandPanel::GrantMaterialA() { return SendRecord(MakeGrant(40, CV_LIT(kMaterialKey1), CV_LIT(kMaterialAmount))); }
bool DebugCommandPanel::GrantMaterialB() { return SendRecord(MakeGrant(40, CV_LIT(kMaterialKey2), CV_LIT(kMaterialAmount))); }
bool DebugCommandPanel::GrantMaterialC() { return SendRecord(MakeGrant(40, CV_LIT(kMaterialKey3), CV_LIT(kAmountF))); }
bool DebugCommandPanel::GrantKind51() { return SendRecord(MakeGrant(51, CV_LIT(kKey51), CV_LIT(kDefaultAmount))); }
bool DebugCommandPanel::GrantKind52() { return SendRecord(MakeGrant(52, CV_LIT(kKey52), CV_LIT(kDefaultAmount))); }
bool DebugCommandPanel::GrantKind53() { return SendRecord(MakeGrant(53, CV_LIT(kKey53), CV_LIT(kDefaultAmount))); }
bool DebugCommandPanel::GrantKind54() { return SendRecord(MakeGrant(54, CV_LIT(kKey54), CV_LIT(kAmountC))); }

bool DebugCommandPanel::GrantRandomItem()
{
    auto* matching = cv::New<cv::List<ItemRecord*>>();
    for (ItemRecord* row : *MasterDataRegistry::get_Instance()->get_ItemTable()->GetAll())
        if (row != nullptr && row->categoryKey == cv::Str(CV_LIT(kItemCategory)))
            matching->Add(row);
    // Leaves before the draw, because an empty list has no valid index.
    if (matching->get_Count() == 0)
        return false;
    // The integer range excludes its upper end, so the count itself is the right bound: three rows
    // give 0, 1 or 2.
    ItemRecord* row = (*matching)[VexraEngine::Random::Range(0, matching->get_Count())];
    return SendRecord(MakeGrant(20, row->nameKey, CV_LIT(kDefaultAmount)));
}

bool DebugCommandPanel::SendCommandB()
{
    auto* record = cv::New<UserValueRecord>(kCommandCode);
    // Written directly and not through MakeGrant, which can only derive this field from a numeric
    // kind. The amount stays unset.
    record->SetB(CV_LIT(kCommandB));
    record->SetC(CV_LIT(kKeyG));
    return SendRecord(record);
}

bool DebugCommandPanel::SendCommandC()
{
    auto* record = cv::New<UserValueRecord>(kCommandCode);
    record->SetB(CV_LIT(kCommandC));
    return SendRecord(record);
}

// Carries the command code alone, with kind, key and amount unset.
bool DebugCommandPanel::SendEmptyCommand() { return SendRecord(cv::New<UserValueRecord>(kCommandCode)); }

bool DebugCommandPanel::SendResetCommand()
{
    auto* record = cv::New<UserValueRecord>(kCommandCode);
    record->SetB(CV_LIT(kCommandR));
    // The mode changes only after the send was accepted, so a refused reset leaves the player
    // where they are. The answer is not awaited.
    if (!SendRecord(record))
        return false;
    SwitchMode(kModeR);
    return true;
}

int32_t DebugCommandPanel::UnlockAreas()
{
    // Checked once for the whole run, and then again inside SendRecord for each area.
    if (!DeveloperAccess::Record(CV_LIT(u"unlock areas")))
        return 0;
    int32_t sent = 0;
    // The ids run from kFirstAreaId to kFirstAreaId + kAreaCount - 1. The result counts the
    // requests accepted for sending and not the grants answered.
    for (int32_t i = 0; i < kAreaCount; ++i)
        if (SendRecord(MakeGrant(5, cv::DecimalText(kFirstAreaId + i), CV_LIT(kDefaultAmount)),
                       cv::BindStatic<&DebugCommandPanel::OnAreaGranted>()))
            ++sent;
    return sent;
}

void DebugCommandPanel::OnAreaGranted(UserValueRecord* answer)
{
    // Bound as a static function, so an answer that arrives after the panel is gone needs no
    // panel. It runs once for each answer, not once for the whole unlock.
    if (answer == nullptr)
        return;
    int32_t area = 0;
    int32_t value = 0;
    // The area comes from the answer's D and the value from its E. Both must parse before anything
    // is stored, so a malformed answer changes no progress.
    if (!UserValueRecord::TryParseInt(answer->GetD(), area) || !UserValueRecord::TryParseInt(answer->GetE(), value))
    {
        GameLog::Error(cv::Concat({CV_LIT(u"DebugCommandPanel: an area grant's answer without its area and value ('"),
                                   answer->GetD(), CV_LIT(u"', '"), answer->GetE(), CV_LIT(u"')")}));
        return;
    }
    // The player's state when the answer arrives decides, not the state when the request was sent.
    // In states other than 1 and 6 the answer has no further effect.
    switch (UserProfile::get_Instance()->GetStateCode())
    {
        case 1:
            AreaRewardProgress::get_Instance()->AddClaim(area, value);
            // The mode change is handed to the popup as a callback, whereas state 6 below switches
            // at once.
            PopupManager::GetInstance()->ShowPopup32(cv::BoxValue<int32_t>(1), cv::BoxValue<int32_t>(0),
                                                     cv::BindStatic<&DebugCommandPanel::EnterModeH>(), cv::BoxValue<int32_t>(1));
            DataRecordSet::get_Instance()->ActivateFirst();
            break;
        case 6:
            DataRecordSet::get_Instance()->ActivateFirst();
            SwitchMode(kModeH);
            break;
        default:
            break;
    }
}

int32_t DebugCommandPanel::AddCharacterEntries(UserValueRecord* record, int32_t room)
{
    VEXRA_ASSERT(record != nullptr);
    int32_t added = 0;
    for (int32_t id = kFirstCharacterId; id <= kLastCharacterId; ++id)
    {
        // The room is lowered before it is tested, so one place stays free: a room of 3 adds two
        // entries, and a room of 1 adds none. The loop also ends after the last character id,
        // however much room is left.
        if (room > 0)
            --room;
        if (room < 1)
            break;
        record->AddEntry(kCharacterKind, cv::DecimalText(id), 1, cv::Str(), cv::EmptyString());
        ++added;
    }
    return added;
}

bool DebugCommandPanel::FillCharacterBox()
{
    auto* record = cv::New<UserValueRecord>(kCommandCode);
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    // A roster without a main list counts as holding no units, so the whole capacity is then free.
    const int32_t room = UnitRosterManager::GetCapacity() - (roster->mainUnits != nullptr ? roster->GetMainCount() : 0);
    AddCharacterEntries(record, room);
    return SendRecord(record);
}

// --- The text command ------------------------------------------------------------------------------

cv::Str DebugCommandPanel::RemoveMarkupTexts(cv::Str text)
{
    if (cv::Str::IsNullOrEmpty(text))
        return cv::EmptyString();
    // Works on a copy, so the caller's string is left as it was.
    std::u16string units(text.Chars(), static_cast<size_t>(text.Length()));
    for (const char16_t* removed : kRemovedTexts)
    {
        const std::u16string what(removed);
        // The search resumes at the place of the erase because the rest of the text has moved up
        // to it: removing "ab" from "ababc" finds both and leaves "c". The removed texts must not
        // be empty, as an empty one would match at the same place forever.
        for (size_t at = units.find(what); at != std::u16string::npos; at = units.find(what, at))
            units.erase(at, what.size());
    }
    return cv::NewString(units.data(), static_cast<int32_t>(units.size()));
}

bool DebugCommandPanel::SendTextCommand()
{
    if (!ScreenParts::IsLive(commandLabel))
        return false;
    // Read before the fields are cleared below; the order cannot be swapped.
    const cv::Str text = RemoveMarkupTexts(commandLabel->get_text());
    commandLabel->set_text(cv::EmptyString());
    // The input keeps its own value apart from the label, so both are emptied. This happens before
    // the checks, so a refused command has to be typed again.
    if (ScreenParts::IsLive(commandInput))
        commandInput->set_value(cv::EmptyString());
    // Tested after the removal, so a text made up of nothing but markup is not sent.
    if (cv::Str::IsNullOrEmpty(text))
        return false;
    if (!DeveloperAccess::Record(cv::Concat({CV_LIT(u"text "), cv::DecimalText(kTextKind), CV_LIT(u" "), text})))
        return false;
    return DeveloperSendText(kTextKind, text);
}

// --- The shortcuts ---------------------------------------------------------------------------------

namespace
{
bool DeveloperProfileIsKind2() { return UserProfile::get_Instance()->GetModeCode() == 2; }
}  // namespace

void DebugCommandPanel::SuspendPlay()
{
    if (!DeveloperAccess::IsOn())
        return;
    // Tested before the play controller is looked up, so a profile in mode 2 gets the message even
    // while a play is running.
    if (DeveloperProfileIsKind2())
    {
        MessageBoxManager::ShowMessageText(CV_LIT(kNotNowText));
        return;
    }
    PlayController* play = PlayController::FindTagged();
    if (!ScreenParts::IsLive(play))
        return;
    // Recorded only once a live play controller is found, so a press that suspends nothing is not
    // recorded as a command.
    DeveloperAccess::Record(CV_LIT(u"suspend play"));
    play->Suspend();
}

void DebugCommandPanel::OpenCatalog()
{
    if (!DeveloperAccess::Record(CV_LIT(u"catalog flag")))
        return;
    // The flag is stored in both cases; the profile's mode decides only between changing scene now
    // and showing a message.
    VexraEngine::PlayerPrefs::SetInt(CV_LIT(kCatalogPreference), 1);
    if (DeveloperProfileIsKind2())
        SwitchMode(kModeE);
    else
        MessageBoxManager::ShowMessageText(CV_LIT(kCatalogText));
}

void DebugCommandPanel::CheckPlayState()
{
    // Only tells the player; it returns nothing, so it cannot hold back whatever the caller does
    // next.
    if (!UserProfile::get_Instance()->IsState3())
        MessageBoxManager::ShowMessageText(CV_LIT(kNotNowText));
}

void DebugCommandPanel::CheckPlayState2()
{
    if (DeveloperProfileIsKind2())
        MessageBoxManager::ShowMessageText(CV_LIT(kNotNowText));
}

void DebugCommandPanel::ResetRecordSet()
{
    if (!DeveloperAccess::Record(CV_LIT(u"reset record set")))
        return;
    // Emptied before the scene change is asked for, so the next scene does not start from the old
    // units.
    BattleUnitList::get_Instance()->ClearAll();
    SwitchMode(kModeH);
}

void DebugCommandPanel::ReturnToStart() { SwitchMode(kModeR); }

// --- Resets and refills ---------------------------------------------------------------------------

void DebugCommandPanel::RefillUnits()
{
    if (!DeveloperAccess::Record(CV_LIT(u"refill units")))
        return;
    BattleUnitList* units = BattleUnitList::get_Instance();
    units->RestorePercentA(kRefillPercent);
    units->RestorePercentB(kRefillPercent);
}

bool DebugCommandPanel::SendRecordSetRequest()
{
    if (!DeveloperAccess::Record(cv::Concat({CV_LIT(u"record set request "), cv::DecimalText(kRecordSetRequestValue)})))
        return false;
    // A send the request layer holds back (no connection yet) stays registered and goes out later.
    auto* ignore = RequestListener::FromLambda([](ServerRequest*) {});
    // One listener that does nothing fills both listener arguments. The true result therefore
    // means that the request was handed over, not that it succeeded.
    DataRecordSet::get_Instance()->RequestStatusChange(kRecordSetRequestValue, ignore, ignore);
    return true;
}

void DebugCommandPanel::ResetLocalData()
{
    if (!DeveloperAccess::Record(CV_LIT(u"reset local data")))
        return;
    // Every preference but the two kept numbers; the device record is filled again (a new first
    // launch) and the session record reset.
    DeviceInfo::ResetData(DeviceInfo::get_Instance(), false);
    UserProfile::get_Instance()->ResetAll();
    // Comes last, so the start scene is entered with the device and profile data already reset.
    SwitchMode(kModeR);
}

void DebugCommandPanel::ResetFieldParameter()
{
    if (!DeveloperAccess::Record(CV_LIT(u"reset field parameter")))
        return;
    ParameterStore::SetChecked(CV_LIT(GameFieldManager::kShownGuidesKey), cv::BoxValue<int32_t>(0));
    // Starts the countdown that Update runs; the stored value is read back only when it ends. A
    // second reset in the meantime starts the wait again.
    fieldReloadWait = kFieldReloadSeconds;
}

void DebugCommandPanel::Update()
{
    // A negative wait means that no reload is due, while 0 still counts as running.
    if (fieldReloadWait < 0.0f)
        return;
    fieldReloadWait -= VexraEngine::Time::get_deltaTime();
    // With 0.5 seconds and frames of 0.2 the wait goes 0.3, 0.1, -0.1, and the third frame
    // reloads. It then stays negative, so the reload happens once per reset.
    if (fieldReloadWait >= 0.0f)
        return;
    ReloadFieldParameter();
}

void DebugCommandPanel::ReloadFieldParameter()
{
    // The manager is looked up at the end of the wait and not at the reset, since the scene may
    // have changed in between. Without a live one there is nothing to reload.
    if (GameFieldManager* field = GameFieldManager::GetInstance(); ScreenParts::IsLive(field))
        field->LoadShownGuides();
}

void RegisterDeveloperClasses(cv::Image* image) { cv::RegisterClass<DebugCommandPanel>(image); }
}  // namespace Game
