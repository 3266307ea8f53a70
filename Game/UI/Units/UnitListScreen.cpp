/*
 * Drives the unit list popup, whose mode number decides both the side panel and what a tap on a
 * unit does: 0 and 4 form a party, 1 runs timers, 2 picks units for a level-up, 3 picks units to
 * release. Initialise finds the parts by child position and name, then BuildList fills the shared
 * UnitListModel, draws the panel and lays out recycled rows through BindUnitItem. Rows, slots and
 * the action menu carry a unit's serial in a LongTag, with 0 for none, and the handlers read it
 * back. Party edits stay in the model until OnScreenClosed saves them in mode 0.
 */
#include "Game/UI/Units/UnitListScreen.h"

#include <cmath>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ServerClock.h"
#include "Game/Common/MasterTable.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Roster/UnitDispatchManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/SharedItemView.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"

namespace Game
{
namespace
{
using VexraEngine::GameObject;
using VexraEngine::Transform;
using UnitList = cv::List<CharacterUnitModel*>;

// A pointer can be set while the engine object behind it already compares equal to null, so both
// tests are needed before a component or transform is used.
bool ULLive(const VexraEngine::Object* object) { return object != nullptr && !object->CvEqualsNull(); }

Transform* ULChildAt(Transform* parent, int32_t index)
{
    // An index outside the children gives null instead of an engine error. ULLive and the other
    // helpers accept that null, so lookups can be nested without a check at each step.
    return ULLive(parent) && index >= 0 && index < parent->get_childCount() ? parent->GetChild(index) : nullptr;
}

// The first object of the name at or below the root, breadth first.
Transform* ULFindDeep(Transform* root, cv::Str name)
{
    // A missing root ends the search at once, so a panel that was not found simply yields no part.
    if (!ULLive(root))
        return nullptr;
    auto* queue = cv::New<cv::List<Transform*>>();
    queue->Add(root);
    // The queue grows while it is walked, so the loop uses an index and reads the count again on
    // each pass. Parents are queued before their children, which makes a shallow match win over a
    // deeper one of the same name.
    for (int32_t i = 0; i < queue->get_Count(); ++i)
    {
        Transform* at = (*queue)[i];
        // Index 0 is the root itself, which is queued for its children but not compared. A root
        // that bears the searched name is therefore not returned.
        if (i > 0 && at->get_gameObject()->get_name() == name)
            return at;
        for (int32_t c = 0; c < at->get_childCount(); ++c)
            queue->Add(at->GetChild(c));
    }
    return nullptr;
}

template <class T>
T* ULComponentOf(Transform* at)
{
    return ULLive(at) ? at->GetComponent<T>() : nullptr;
}

void ULSetShown(Transform* at, bool shown)
{
    if (!ULLive(at))
        return;
    // Comparing with activeSelf first leaves out SetActive calls that would change nothing, which
    // matters because the panels are redrawn after nearly each tap.
    GameObject* object = at->get_gameObject();
    if (object->get_activeSelf() != shown)
        object->SetActive(shown);
}

void ULSetLabel(Transform* at, cv::Str text)
{
    if (NGUI::UILabel* label = ULComponentOf<NGUI::UILabel>(at); ULLive(label))
        label->set_text(text);
}

void ULSetSprite(Transform* at, cv::Str name)
{
    if (NGUI::UISprite* sprite = ULComponentOf<NGUI::UISprite>(at); ULLive(sprite))
        sprite->set_spriteName(name);
}

void ULSetLongTag(Transform* at, int64_t value)
{
    if (!ULLive(at))
        return;
    // Adds the tag component the first time an object needs one, so callers can tag slots and
    // menus that were built without it.
    LongTag* tag = at->GetComponent<LongTag>();
    if (!ULLive(tag))
        tag = at->get_gameObject()->AddComponent<LongTag>();
    tag->set_Value(value);
}

ColorRGBAf ULColourOf(const StateColour& c) { return ColorRGBAf(c.r, c.g, c.b, c.a); }

int32_t ULStateOf(CharacterUnitModel* unit) { return unit->GetState(); }

float ULRatio(int32_t value, int32_t total)
{
    // Both numbers become floats before the division, so 30 of 120 gives 0.25 where integer
    // division would give 0. A total of 0 gives an empty gauge instead of a division by zero.
    return total == 0 ? 0.0f : static_cast<float>(value) / static_cast<float>(total);
}

void ULShowKey(cv::Str key) { MessageBoxManager::ShowMessageKey(key); }

// Tells the object with the party tag that the stored party changed. DontRequireReceiver makes it
// harmless if that object has no method for the message.
void ULAnnounceParty()
{
    GameObject* target = nullptr;
    try
    {
        target = GameObject::FindWithTag(CV_LIT(UnitListScreen::kPartyTag));
    }
    catch (System::Exception*)
    {
        target = nullptr;  // the tag is not defined: nobody to tell
    }
    if (ULLive(target))
        target->SendMessage(CV_LIT(UnitListScreen::kPartyMessage), VexraEngine::SendMessageOptions::DontRequireReceiver);
}

// Seconds until the unit's timer ends (negative once it has).
double ULRemainingSeconds(CharacterUnitModel* unit)
{
    UnitDispatchManager* timers = UnitDispatchManager::get_Instance();
    // The end of a timer is derived from the unit and the duration for its rank, the same way
    // BindUnitItem computes it for the row's countdown. The two must stay alike, or a row could
    // show time left on a timer that a tap treats as over.
    const System::DateTime end = UnitListModel::TimerEnd(unit, timers->GetDuration(UnitSortKeys::Rank(unit)));
    return (end - ServerClock::Now()).get_TotalSeconds();
}
}  // namespace

// --- the party slot ----------------------------------------------------------------------------------

void UnitPartySlot::OnPress(bool down)
{
    // The flag is stored for presses and releases alike, because DragRoutine polls it once a frame
    // and ends the drag when it turns false. It is set before the screen is told, so the routine
    // finds it true when it starts.
    pressed = down;
    if (down && ULLive(screen))
        screen->OnPartySlotPressed(this);
}

// --- set-up ----------------------------------------------------------------------------------------------

UnitListScreen::UnitListScreen() : model(cv::New<UnitListModel>()) {}

Transform* UnitListScreen::FindNamed(cv::Str name) { return ULFindDeep(get_transform(), name); }

// A button that is not found is skipped without a message, so a renamed object in the layout shows
// up as a button that does nothing.
void UnitListScreen::WireButton(const char* name, cv::Delegate<void()>* handler)
{
    NGUI::UIButton* button = ULComponentOf<NGUI::UIButton>(FindNamed(cv::Str(name)));
    if (ULLive(button))
        NGUI::EventDelegate::Add(button->onClick, handler);
}

// Runs its body once. A second run would add the rows again and attach a second copy of each
// handler, so that one click would act twice.
void UnitListScreen::Initialise()
{
    if (initialised)
        return;
    initialised = true;
    Transform* root = get_transform();
    // The five panels are taken by child position, so their order under the root is part of the
    // contract with the layout: list, party, timed slots, level-up, material.
    listRoot = ULChildAt(root, 0);
    partyPanel = ULChildAt(root, 1);
    timedSlotPanel = ULChildAt(root, 2);
    levelUpPanel = ULChildAt(root, 3);
    materialPanel = ULChildAt(root, 4);
    Transform* scroll = ULChildAt(listRoot, 0);
    // Dragging the list calls OnListDragStarted through the scroll view's move event.
    if (NGUI::UIScrollView* view = ULComponentOf<NGUI::UIScrollView>(scroll); ULLive(view))
        NGUI::EventDelegate::Add(view->onMove, cv::Bind<&UnitListScreen::OnListDragStarted>(this));
    unitWrap = ULComponentOf<NGUI::UIWrapContent>(ULChildAt(scroll, 0));
    if (ULLive(unitWrap) && ULLive(unitItemPrefab))
    {
        // Creates a fixed number of rows that the wrap component reuses for the whole roster.
        // UnitListItem::Of is called here so that the part lookup happens during set-up and not
        // while scrolling.
        for (int32_t i = 0; i < unitItemCount; ++i)
        {
            GameObject* item = NGUI::NGUITools::AddChild(unitWrap->get_gameObject(), unitItemPrefab);
            if (ULLive(item))
                UnitListItem::Of(item->get_transform());
            NGUI::UIButton* button = ULLive(item) ? item->GetComponent<NGUI::UIButton>() : nullptr;
            if (ULLive(button))
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&UnitListScreen::OnUnitItemClicked>(this));
        }
        // The wrap can collect the new rows only after they were added, so this has to follow the
        // loop. The bind callback is attached afterwards and is how the wrap asks for a row's
        // content.
        unitWrap->CollectActiveChildren();
        unitWrap->onInitializeItem = cv::Bind<&UnitListScreen::OnInitializeUnitItem>(this);
    }
    Transform* timerSlots = ULChildAt(timedSlotPanel, 0);
    if (ULLive(timerSlots) && ULLive(timedSlotPrefab))
    {
        // The number of slot objects is the smaller of the looked-up value and kTimerSlotCount.
        // How many of them are open for use is decided later, in ShowTimedSlotPanel.
        const int32_t count = ModelTable::get_Instance()->GetIntValue(
            CV_LIT(kTimerSlotParameter), cv::BoxValue<int32_t>(UnitListModel::kTimerSlotCount));
        for (int32_t i = 0; i < count && i < UnitListModel::kTimerSlotCount; ++i)
            NGUI::NGUITools::AddChild(timerSlots->get_gameObject(), timedSlotPrefab);
    }
    countLabel = ULComponentOf<NGUI::UILabel>(FindNamed(CV_LIT(u"Count")));
    titleLabel = ULComponentOf<NGUI::UILabel>(FindNamed(CV_LIT(u"Title")));
    sortTabBar = ULComponentOf<SharedItemView>(FindNamed(CV_LIT(u"SortBar")));
    // The tabs share one handler. OnSortButtonClicked tells them apart by the index tag on the
    // button that was clicked.
    if (ULLive(sortTabBar))
        for (int32_t i = 0; i < sortTabBar->get_transform()->get_childCount(); ++i)
            if (NGUI::UIButton* button = ULComponentOf<NGUI::UIButton>(sortTabBar->get_transform()->GetChild(i)); ULLive(button))
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&UnitListScreen::OnSortButtonClicked>(this));
    // The menu's first child opens the details and its second adds or removes the unit. Neither
    // handler receives a unit: they read the serial that OnUnitTapped left in the menu's tag.
    actionMenu = FindNamed(CV_LIT(u"ActionMenu"));
    if (ULLive(actionMenu))
    {
        if (NGUI::UIButton* detail = ULComponentOf<NGUI::UIButton>(ULChildAt(actionMenu, 0)); ULLive(detail))
            NGUI::EventDelegate::Add(detail->onClick, cv::Bind<&UnitListScreen::OnDetailClicked>(this));
        if (NGUI::UIButton* toggle = ULComponentOf<NGUI::UIButton>(ULChildAt(actionMenu, 1)); ULLive(toggle))
            NGUI::EventDelegate::Add(toggle->onClick, cv::Bind<&UnitListScreen::OnPartyToggleClicked>(this));
    }
    WireButton("CloseButton", cv::Bind<&UnitListScreen::OnCloseClicked>(this));
    WireButton("ModeButton", cv::Bind<&UnitListScreen::OnModeButtonClicked>(this));
    WireButton("ExpandButton", cv::Bind<&UnitListScreen::OnExpandCapacityClicked>(this));
    WireButton("AutoFillButton", cv::Bind<&UnitListScreen::OnAutoFillClicked>(this));
    WireButton("ClearButton", cv::Bind<&UnitListScreen::OnClearClicked>(this));
    WireButton("LevelUpButton", cv::Bind<&UnitListScreen::OnLevelUpClicked>(this));
    WireButton("ReleaseButton", cv::Bind<&UnitListScreen::OnReleaseClicked>(this));
    // One wait object is made here and yielded again on each round of TimerRoutine.
    minuteWait = cv::New<VexraEngine::WaitForSeconds>(kTimerRefreshSeconds);
    // Reads the sort settings back from the key that OnScreenClosed writes.
    model->LoadSortSettings(VexraEngine::PlayerPrefs::GetString(CV_LIT(kSortPrefsKey), cv::EmptyString()));
}

// The state code steers the slot count, the drag limits, the panel title and the member checks on
// saving. It is read from the profile at each call, so a change takes effect without reopening the
// screen.
int32_t UnitListScreen::StateValue() { return UserProfile::get_Instance()->GetStateCode(); }

// The screen redraws nothing here. The panel and the row marks follow the new mode the next time
// BuildList runs, so a caller sets the mode before RefreshView.
void UnitListScreen::SetMode(int32_t mode) { model->SetMode(mode); }

void UnitListScreen::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    // The tests run from left to right and guard one another: the array must exist and hold an
    // entry before the entry is read, and its class must be exactly int32 before it is unboxed. A
    // call that fails one of them is ignored.
    if (call == cv::Str(CV_LIT(u"UnitListScreen.SetMode")) && args != nullptr && args->Length() > 0 &&
        (*args)[0] != nullptr && (*args)[0]->GetClass() == cv::TypeOf<int32_t>())
        SetMode(*static_cast<int32_t*>(cv::Unbox((*args)[0])));
}

// --- the list --------------------------------------------------------------------------------------------

void UnitListScreen::RefreshView()
{
    // Set-up comes first because the steps below use the parts it finds. On later openings it
    // returns at once.
    Initialise();
    // Clears the edit flag, so that opening and closing without a change does not start a save.
    model->partyChanged = false;
    ULSetShown(listRoot, true);
    CloseActionMenu();
    BuildList();
    StartModeGuide();
}

// Turns a number into a text key by appending it to the title prefix. Mode 3 does not use this and
// sets its own key in ShowReleasePanel.
void UnitListScreen::SetTitle(int32_t number)
{
    if (ULLive(titleLabel))
        titleLabel->set_text(Localization::Get(cv::Concat({CV_LIT(kTitlePrefix), cv::DecimalText(number)})));
}

// Rebuilds the whole view from the roster. The order matters: timers are refreshed first, the
// model's lists are filled next, and only then are the panel and rows drawn, since both read those
// lists.
void UnitListScreen::BuildList()
{
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    UnitDispatchManager* timers = UnitDispatchManager::get_Instance();
    timers->Refresh();
    const int32_t capacity = UnitRosterManager::GetCapacity();
    // Limits the rows to the roster's capacity before the model is filled. The same capacity is
    // the second number in the count label.
    if (ULLive(unitWrap))
        unitWrap->ShowFirstItems(capacity);
    // The character group's lists are not built yet: mode 4 shows no candidates.
    model->BuildList(roster->GetUnitsPartyFirst(), roster->get_PartyUnitList(), nullptr, nullptr);
    switch (model->mode)
    {
    case 0:
    case 4:
        ShowPartyPanel();
        break;
    case 1:
        ShowTimedSlotPanel();
        break;
    case 2:
        ShowLevelUpPanel();
        break;
    case 3:
        ShowReleasePanel();
        break;
    default:
        break;
    }
    if (ULLive(sortTabBar))
        sortTabBar->SetSelected(model->SortIndex());
    // The list's second child is shown just when no unit passes into the list, as the notice for
    // an empty list.
    ULSetShown(ULChildAt(listRoot, 1), model->shownUnits->get_Count() == 0);
    if (ULLive(unitWrap))
    {
        // Decides whether the list comes back to the row saved by OnScreenClosed. Without that it
        // starts at row 0, because a saved row means nothing for a different list.
        const bool keep = model->KeepsPosition();
        unitWrap->RepositionChildren(keep, keep ? model->listTop : 0);
    }
    if (ULLive(countLabel))
        countLabel->set_text(cv::Format(CV_LIT(kCountFormat), model->shownUnits->get_Count(), capacity));
    // Starts the countdown refresh when at least one unit is away. The earlier routine is stopped
    // first, otherwise each rebuild would leave one more loop redrawing the same rows. With nobody
    // away, a routine still running is left alone and skips its work through its own count test.
    if (timers->GetAwayCount() >= 1)
    {
        if (timerRoutine != nullptr)
            StopCoroutine(timerRoutine);
        timerRoutine = StartCoroutine(TimerRoutine(this));
    }
}

void UnitListScreen::OnInitializeUnitItem(GameObject* item, int32_t, int32_t dataIndex)
{
    // Remembers the data row bound last. OnAutoFillClicked and OnClearClicked pass it back to the
    // wrap to keep the list near the same place.
    model->lastItemIndex = dataIndex;
    if (ULLive(item))
        BindUnitItem(item->get_transform(), model->UnitAtRow(dataIndex));
}

// Looks up the parts of a row once and keeps the pointers, since binding happens over and over
// while scrolling. A part that is missing stays null, and the binding code passes over it.
void UnitListItem::FindParts()
{
    Transform* item = get_transform();
    portrait = ULChildAt(item, 0);
    portraitWidget = ULComponentOf<NGUI::UIWidget>(portrait);
    portraitTexture = ULComponentOf<NGUI::UITexture>(portrait);
    background = ULComponentOf<NGUI::UIWidget>(item->Find(CV_LIT(u"Background")));
    info = item->Find(CV_LIT(u"Info"));
    if (ULLive(info))
    {
        classIcon = ULComponentOf<NGUI::UISprite>(info->Find(CV_LIT(u"ClassIcon")));
        rankIcon = ULComponentOf<NGUI::UISprite>(info->Find(CV_LIT(u"RankIcon")));
        levelLabel = ULComponentOf<NGUI::UILabel>(info->Find(CV_LIT(u"Level")));
        nameLabel = ULComponentOf<NGUI::UILabel>(info->Find(CV_LIT(u"Name")));
        // If the gauges group is missing, the null flows through ULChildAt and both gauges stay
        // null.
        Transform* gauges = info->Find(CV_LIT(u"Gauges"));
        gaugeA = ULComponentOf<NGUI::UIProgressBar>(ULChildAt(gauges, 0));
        gaugeB = ULComponentOf<NGUI::UIProgressBar>(ULChildAt(gauges, 1));
    }
    partyMark = item->Find(CV_LIT(u"PartyMark"));
    pickMark = item->Find(CV_LIT(u"PickMark"));
    timer = item->Find(CV_LIT(u"Timer"));
    timerText = ULChildAt(timer, 1);
    dark = item->Find(CV_LIT(u"Dark"));
    newBadge = item->Find(CV_LIT(u"New"));
    lockMark = item->Find(CV_LIT(u"Lock"));
    engaged = item->Find(CV_LIT(u"Engaged"));
    // The tag is added when absent, which is why BindUnitItem can write it without a test.
    tag = item->GetComponent<LongTag>();
    if (!ULLive(tag))
        tag = item->get_gameObject()->AddComponent<LongTag>();
}

// Returns the row's cached parts and creates them on the first call. Because FindParts runs just
// that once, children added to a row later are not picked up.
UnitListItem* UnitListItem::Of(Transform* item)
{
    UnitListItem* parts = item->GetComponent<UnitListItem>();
    if (!ULLive(parts))
    {
        parts = item->get_gameObject()->AddComponent<UnitListItem>();
        parts->FindParts();
    }
    return parts;
}

namespace
{
void ULSetText(NGUI::UILabel* label, cv::Str text)
{
    if (ULLive(label))
        label->set_text(text);
}
void ULSetName(NGUI::UISprite* sprite, cv::Str name)
{
    if (ULLive(sprite))
        sprite->set_spriteName(name);
}
void ULSetValue(NGUI::UIProgressBar* bar, float value)
{
    if (ULLive(bar))
        bar->set_value(value);
}
}  // namespace

// Fills one row from a unit. Rows are recycled, so what an earlier unit switched on has to be
// switched off or overwritten here. A null unit means an empty row.
void UnitListScreen::BindUnitItem(Transform* item, CharacterUnitModel* unit)
{
    if (!ULLive(item))
        return;
    UnitListItem* parts = UnitListItem::Of(item);
    if (unit == nullptr)
    {
        ULSetShown(parts->portrait, false);
        // An empty row gets a dim background: 0.5 times 0.4 gives 0.2 for each colour, at an alpha
        // of 0.4.
        if (ULLive(parts->background))
            parts->background->set_color(ColorRGBAf(0.5f * 0.4f, 0.5f * 0.4f, 0.5f * 0.4f, 0.4f));
        for (Transform* hidden : {parts->partyMark, parts->pickMark, parts->newBadge, parts->lockMark, parts->engaged,
                                  parts->info, parts->timer, parts->dark})
            ULSetShown(hidden, false);
        // Serial 0 marks the row as empty: OnUnitTapped then closes the menu, and TimerRoutine
        // passes over the row.
        parts->tag->set_Value(0);
        return;
    }
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    UnitDispatchManager* timers = UnitDispatchManager::get_Instance();
    const int64_t serial = unit->GetUnitKey();
    const int32_t state = ULStateOf(unit);
    ULSetShown(parts->portrait, true);
    // Set on every bind, so a recycled item never keeps the picture of the unit it showed before.
    if (ULLive(parts->portraitTexture))
    {
        const cv::Str picture = unit->GetDisplayName();
        parts->portraitTexture->set_mainTexture(
            picture.Length() > 0 ? VexraEngine::Resources::Load<VexraEngine::Texture>(picture) : nullptr);
    }
    ULSetShown(parts->info, true);
    if (ULLive(parts->background))
        parts->background->set_color(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    // From here on the row can be found by this serial, which FirstItemOf, RedrawSerial and the
    // tap handler rely on.
    parts->tag->set_Value(serial);
    ULSetName(parts->classIcon, unit->GetClassTextKey());
    ULSetName(parts->rankIcon, cv::Concat({CV_LIT(kRankIconPrefix), cv::DecimalText(UnitSortKeys::Rank(unit))}));
    const ColorRGBAf colour = ULColourOf(roster->GetStateColour(state));
    for (NGUI::UILabel* label : {parts->levelLabel, parts->nameLabel})
        if (ULLive(label))
            label->set_color(colour);
    ULSetText(parts->levelLabel, cv::Concat({CV_LIT(kLevelPrefix), cv::DecimalText(UnitSortKeys::Level(unit))}));
    ULSetText(parts->nameLabel, unit->GetDisplayText());
    // Units with a state below 1 show their current values against the computed totals, for
    // example 30 of 120 as a quarter. From state 1 upwards both gauges are drawn full.
    const bool live = state < 1;
    if (ULLive(parts->gaugeA))
        ULSetValue(parts->gaugeA, live ? ULRatio(unit->GetCurrentStatA(), unit->ComputeStatA()) : 1.0f);
    if (ULLive(parts->gaugeB))
        ULSetValue(parts->gaugeB, live ? ULRatio(unit->GetCurrentStatB(), unit->ComputeStatB()) : 1.0f);
    // The party mark has two sources. While a party is being formed it follows the edited list in
    // the model, which may not be saved yet. In the two picking modes it follows the stored active
    // party. Mode 1 shows neither mark.
    bool partyMark = false, pickMark = false;
    switch (model->mode)
    {
    case 0:
    case 4:
        partyMark = model->partySerials->Contains(serial);
        break;
    case 2:
    case 3:
        partyMark = roster->IsInActiveParty(serial);
        pickMark = model->pickedUnits->Contains(unit);
        break;
    default:
        break;
    }
    ULSetShown(parts->partyMark, partyMark);
    ULSetShown(parts->pickMark, pickMark);
    if (model->mode == 3 && state == UnitListModel::kLeaderState)
        return;
    ULSetShown(parts->newBadge, roster->IsNew(serial));
    ULSetShown(parts->lockMark, UnitListModel::LockFlag(unit) > 0);
    // The engagement mark is tied to state codes 1 and 6, the same two for which SaveParty drops
    // an engaged member.
    const int32_t stateValue = StateValue();
    ULSetShown(parts->engaged, (stateValue == 1 || stateValue == 6) && UnitListModel::Engagement(unit) >= 1);
    // A negative state is shown twice, by a dark, partly transparent portrait and by the overlay
    // below. States from 0 upwards get the plain white tint, which also undoes the dark one on a
    // reused row.
    if (ULLive(parts->portraitWidget))
        parts->portraitWidget->set_color(state >= 0 ? ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)
                                                    : ColorRGBAf(0.2f, 0.2f, 0.2f, 0.7f));
    ULSetShown(parts->dark, state < 0);
    const bool onTimer = timers->IsUnitAway(unit);
    ULSetShown(parts->timer, onTimer);
    // The countdown is worked out on binding, so it stands still until the row is bound again.
    // TimerRoutine does that for units that are away.
    if (onTimer)
    {
        ULSetShown(parts->timerText, true);
        const System::DateTime end = UnitListModel::TimerEnd(unit, timers->GetDuration(UnitSortKeys::Rank(unit)));
        ULSetLabel(parts->timerText, UnitListModel::CountdownText(UnitListModel::CountdownOf(end, ServerClock::Now())));
    }
}

// Finds the row that shows a unit right now. Null is a normal answer, because a unit scrolled out
// of view has no row. Callers pass a serial other than 0, as 0 would match an empty row.
Transform* UnitListScreen::FirstItemOf(int64_t serial)
{
    if (!ULLive(unitWrap))
        return nullptr;
    Transform* wrap = unitWrap->get_transform();
    for (int32_t i = 0; i < wrap->get_childCount(); ++i)
        if (LongTag::ValueOn(wrap->GetChild(i), 0) == serial)
            return wrap->GetChild(i);
    return nullptr;
}

// The wrap moves its children around, so child order says nothing about list order. The index is
// worked out from each child's position and the smallest wins: rows at 7, 5 and 6 give 5.
int32_t UnitListScreen::FirstShownIndex()
{
    if (!ULLive(unitWrap) || unitWrap->get_transform()->get_childCount() == 0)
        return 0;
    Transform* wrap = unitWrap->get_transform();
    int32_t first = INT32_MAX;
    for (int32_t i = 0; i < wrap->get_childCount(); ++i)
    {
        const int32_t index = unitWrap->ListIndexOf(wrap->GetChild(i)->get_localPosition());
        if (index < first)
            first = index;
    }
    // Rows can lie before the start of the list, so an index such as -1 becomes 0. INT32_MAX
    // cannot come out here, since a wrap without children returned earlier.
    return first < 0 ? 0 : first;
}

// Binds the unit's rows again from a fresh roster lookup. If the roster no longer has the unit,
// the lookup gives null and the row is drawn empty.
void UnitListScreen::RedrawSerial(int64_t serial)
{
    if (!ULLive(unitWrap))
        return;
    Transform* wrap = unitWrap->get_transform();
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(serial);
    for (int32_t i = 0; i < wrap->get_childCount(); ++i)
        if (LongTag::ValueOn(wrap->GetChild(i), 0) == serial)
            BindUnitItem(wrap->GetChild(i), unit);
}

cv::Coroutine UnitListScreen::TimerRoutine(UnitListScreen* screen)
{
    // Waits one step before the first pass, so BuildList, which starts the routine, finishes
    // before rows are bound again.
    co_yield nullptr;
    // The loop has no end of its own. It runs until the coroutine is stopped, which BuildList does
    // before it starts a new one.
    while (true)
    {
        UnitDispatchManager* timers = UnitDispatchManager::get_Instance();
        if (timers->GetAwayCount() > 0 && ULLive(screen->unitWrap))
        {
            Transform* wrap = screen->unitWrap->get_transform();
            // Every tagged item but the last one (the wrap's spare row).
            for (int32_t i = 0; i + 1 < wrap->get_childCount(); ++i)
            {
                const int64_t serial = LongTag::ValueOn(wrap->GetChild(i), 0);
                // Rebinding the whole row, and not just its text, also updates the overlay and
                // timer marks when the unit's state has changed.
                if (serial != 0 && timers->IsKeyAway(serial))
                    screen->BindUnitItem(wrap->GetChild(i), UnitRosterManager::get_Instance()->TryGet(serial));
            }
        }
        co_yield screen->minuteWait;
    }
}

void UnitListScreen::CloseActionMenu() { ULSetShown(actionMenu, false); }

void UnitListScreen::MoveActionMenu(Transform* item)
{
    if (!ULLive(actionMenu) || !ULLive(item))
        return;
    // The menu is moved before it is shown, so it does not appear for a moment at the unit it was
    // last used for.
    actionMenu->set_position(item->get_position());
    ULSetShown(actionMenu, true);
}

// The click event carries no argument. The button being clicked is taken from UIButton::current,
// which is valid during the callback.
void UnitListScreen::OnUnitItemClicked()
{
    if (ULLive(NGUI::UIButton::current))
        OnUnitTapped(NGUI::UIButton::current->get_transform());
}

void UnitListScreen::OnCloseClicked() { PopupManager::GetInstance()->ClosePopup(kPopupId, false); }

void UnitListScreen::OnModeButtonClicked()
{
    // Acts just for a button tagged 1. An untagged button reads as 0 and does nothing.
    if (IntTag::ValueOn(NGUI::UIButton::current, 0) != 1)
        return;
    PopupManager* popups = PopupManager::GetInstance();
    popups->ClosePopup(kPopupId, false);
    popups->ShowPopup28();
}

void UnitListScreen::OnExpandCapacityClicked() { UnitRosterManager::get_Instance()->ConfirmCapacityExpansion(); }

void UnitListScreen::OnSortButtonClicked()
{
    // The menu is placed at a row, and sorting puts another unit there, so it is closed first.
    CloseActionMenu();
    // The sort bar (a tab bar) tags each of its buttons with its index at its Awake, so the tag is
    // the button's place on the bar, not its sort key.
    ChangeSort(UnitSorters::KeyOfIndex(IntTag::ValueOn(NGUI::UIButton::current, -1)));
}

// Sorts through the model, marks the tab from the model's own index and lays the rows out from row
// 0, because the old position would show unrelated units under the new order.
void UnitListScreen::ChangeSort(int32_t key)
{
    model->ChangeSort(key);
    if (ULLive(sortTabBar))
        sortTabBar->SetSelected(model->SortIndex());
    if (ULLive(unitWrap))
        unitWrap->RepositionChildren(false, 0);
}

// --- taps ------------------------------------------------------------------------------------------------

void UnitListScreen::OnUnitTapped(Transform* item)
{
    // Taps on rows and on party slots both end here, since both carry the serial in a LongTag.
    const int64_t serial = LongTag::ValueOn(item, 0);
    // The menu is tagged before anything else, even in modes that do not show it.
    // OnTimerConfirmed, OnPartyToggleClicked and OnDetailClicked run later and learn the unit from
    // this tag alone.
    ULSetLongTag(actionMenu, serial);
    if (serial == 0)
    {
        CloseActionMenu();
        return;
    }
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    CharacterUnitModel* unit = roster->TryGet(serial);
    if (unit == nullptr)
        return;
    switch (model->mode)
    {
    case 0:
    case 4:
        MoveActionMenu(item);
        // Of the menu's first four children, just the first two stay visible: details and the add
        // or remove button.
        for (int32_t i = 0; i < 4; ++i)
            ULSetShown(ULChildAt(actionMenu, i), i < 2);
        // The button's text depends on the edited party, so a unit added a moment ago already
        // offers removal.
        ULSetLabel(ULChildAt(ULChildAt(actionMenu, 1), 0),
                 Localization::Get(model->partySerials->Contains(serial) ? CV_LIT(kRemoveKey) : CV_LIT(kAddKey)));
        return;
    case 1:
    {
        roster->ClearNew(serial);
        const int32_t state = ULStateOf(unit);
        // A unit already on a timer is either completed, at 0 seconds or less, or gets the popup
        // for a running timer.
        if (state == UnitListModel::kTimerState)
        {
            if (ULRemainingSeconds(unit) <= 0)
                CompleteTimer(serial, false);
            else
                PopupManager::GetInstance()->ShowPopup14(cv::BoxValue<int64_t>(serial));
        }
        else if (state < 0)
        {
            // A unit with a negative state that is not on a timer can be put on one. The free slot
            // is tested before the question is asked, and PlaceOnTimer tests it again after the
            // answer.
            if (UnitDispatchManager::HasFreeSlot())
                PopupManager::GetInstance()->ShowPopup85(cv::BoxValue<int64_t>(serial),
                                                         cv::Bind<&UnitListScreen::OnTimerConfirmed>(this));
            else
                ULShowKey(CV_LIT(kNoFreeSlotKey));
        }
        return;
    }
    case 2:
    case 3:
    {
        for (int32_t i = 0; i < 4; ++i)
            ULSetShown(ULChildAt(actionMenu, i), i == 0);
        roster->ClearNew(serial);
        const bool release = model->mode == 3;
        // The tests run in a fixed order and the first that applies gives the message. An engaged
        // and locked unit, for instance, is reported as unavailable and not as locked.
        if (UnitListModel::Engagement(unit) > 0)
        {
            ULShowKey(UnitListModel::UnavailableKey());
            return;
        }
        // These three tests concern release alone: the leader is refused without a message, while
        // units on a timer or in the active party are refused with one. For a level-up, such units
        // may be picked.
        if (release)
        {
            if (ULStateOf(unit) == UnitListModel::kLeaderState)
                return;
            if (UnitDispatchManager::get_Instance()->IsKeyAway(serial))
            {
                ULShowKey(UnitListModel::OnTimerKey());
                return;
            }
            if (roster->IsInActiveParty(serial))
            {
                ULShowKey(UnitListModel::InPartyKey());
                return;
            }
        }
        if (UnitListModel::LockFlag(unit) == 1)
        {
            ULShowKey(UnitListModel::LockedUnitKey());
            return;
        }
        // The same pick list serves both modes, with a different limit for each.
        model->TogglePick(unit, release ? UnitListModel::kReleasePickLimit : UnitListModel::kLevelUpPickLimit);
        if (release)
            ShowReleaseSlots();
        else
            ShowLevelUpPanel();
        // The pick mark on the row is drawn from the pick list, so the row is bound after the
        // toggle. No row is found if the unit is out of view.
        if (Transform* shown = FirstItemOf(serial))
            BindUnitItem(shown, unit);
        return;
    }
    default:
        return;
    }
}

// --- party formation -------------------------------------------------------------------------------------

void UnitListScreen::ShowOnly(Transform* panel)
{
    // Shows one panel and hides the other three, so a mode change never leaves two panels on top
    // of each other.
    for (Transform* each : {partyPanel, timedSlotPanel, levelUpPanel, materialPanel})
        ULSetShown(each, each == panel);
}

// Draws the party slots from the edited list in the model, not from the stored party. It is also
// used to put the slots back after a drag, as it rewrites their tags and positions.
void UnitListScreen::ShowPartyPanel()
{
    ShowOnly(partyPanel);
    const int32_t stateValue = StateValue();
    SetTitle(model->mode == 4 ? 6 : stateValue);
    Transform* slots = ULChildAt(partyPanel, 0);
    if (!ULLive(slots))
        return;
    // The slot count depends on the state code. Slots beyond it are hidden and kept, so a later
    // state with more slots can use them again.
    const int32_t n = UnitListModel::SlotCount(stateValue, 0);
    for (int32_t i = n; i < slots->get_childCount(); ++i)
        ULSetShown(slots->GetChild(i), false);
    if (n <= 0)
        return;
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    for (int32_t i = 0; i < n; ++i)
    {
        Transform* slot = ULChildAt(slots, i);
        // Slots are created when first needed: with 3 children and a count of 5, indexes 3 and 4
        // come back null and are added. Without a prefab the drawing stops there.
        if (slot == nullptr)
        {
            if (!ULLive(partySlotPrefab))
                return;
            GameObject* made = NGUI::NGUITools::AddChild(slots->get_gameObject(), partySlotPrefab);
            slot = made->get_transform();
        }
        UnitPartySlot* press = slot->GetComponent<UnitPartySlot>();
        if (!ULLive(press))
            press = slot->get_gameObject()->AddComponent<UnitPartySlot>();
        // OnPress reaches the drag code through this pointer, so it is set on reused slots as well
        // as new ones.
        press->screen = this;
        ULSetShown(slot, true);
        // The list may be shorter than the row of slots. Places past its end count as serial 0 and
        // are drawn empty.
        const int64_t serial = i < model->partySerials->get_Count() ? (*model->partySerials)[i] : 0;
        CharacterUnitModel* member = serial != 0 ? roster->TryGet(serial) : nullptr;
        Transform* group = ULChildAt(slot, 0);
        if (member != nullptr)
        {
            // DragRoutine reads these tags to learn the new order, so they must agree with what
            // the slot shows. Empty slots are tagged 0 below for the same reason.
            ULSetLongTag(slot, serial);
            ULSetShown(group, true);
            ULSetShown(ULChildAt(slot, 1), false);
            ULSetSprite(ULFindDeep(group, CV_LIT(u"RankIcon")),
                      cv::Concat({CV_LIT(kRankIconPrefix), cv::DecimalText(UnitSortKeys::Rank(member))}));
            ULSetLabel(ULFindDeep(group, CV_LIT(u"Level")),
                     cv::Concat({CV_LIT(kLevelPrefix), cv::DecimalText(UnitSortKeys::Level(member))}));
            ULSetShown(ULFindDeep(group, CV_LIT(u"Dark")), ULStateOf(member) < 0);
        }
        else
        {
            ULSetLongTag(slot, 0);
            ULSetShown(group, false);
            ULSetShown(ULChildAt(slot, 1), true);
        }
        // Centres the row on 0. With 4 slots the positions are -1.5, -0.5, 0.5 and 1.5 spacings,
        // and with 5 they run from -2 to 2.
        slot->set_localPosition(Vector3f(static_cast<float>(i) * kSlotSpacing -
                                             static_cast<float>(n - 1) * kSlotSpacing * 0.5f,
                                         0.0f, 0.0f));
    }
}

void UnitListScreen::OnPartyToggleClicked()
{
    const int64_t serial = LongTag::ValueOn(actionMenu, 0);
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    CharacterUnitModel* unit = roster->TryGet(serial);
    if (unit == nullptr)
        return;
    // A unit that is away cannot be added, but one already in the edited party may still be taken
    // out.
    if (UnitDispatchManager::get_Instance()->IsKeyAway(serial) && !model->partySerials->Contains(serial))
    {
        ULShowKey(UnitListModel::BusyUnitKey());
        return;
    }
    roster->ClearNew(serial);
    const PartyToggle result = model->TogglePartyMember(unit, StateValue(), UnitListModel::PartyLimit());
    // A null key means the result needs no message. The steps below run either way.
    if (cv::Str key = UnitListModel::PartyMessageKey(result); !key.IsNull())
        ULShowKey(key);
    RedrawSerial(serial);
    // The flag merely lets OnScreenClosed attempt a save. SaveParty still compares the members
    // before it writes.
    model->partyChanged = true;
    ShowPartyPanel();
    CloseActionMenu();
}

void UnitListScreen::OnAutoFillClicked()
{
    const int32_t stateValue = StateValue();
    // The model fills the party. The rows are then laid out again at the last bound index so that
    // their party marks follow the new list.
    model->AutoFill(stateValue, UnitListModel::SlotCount(stateValue, 0));
    if (ULLive(unitWrap))
        unitWrap->RepositionChildren(true, model->lastItemIndex);
    ShowPartyPanel();
    CloseActionMenu();
}

// Empties the edited party in the model and redraws the marks and slots. The stored party is not
// written here.
void UnitListScreen::OnClearClicked()
{
    model->ClearParty();
    if (ULLive(unitWrap))
        unitWrap->RepositionChildren(true, model->lastItemIndex);
    ShowPartyPanel();
    CloseActionMenu();
}

void UnitListScreen::OnDetailClicked()
{
    const int64_t serial = LongTag::ValueOn(actionMenu, 0);
    PopupManager::GetInstance()->ShowPopup2(serial);
    UnitRosterManager::get_Instance()->ClearNew(serial);
    CloseActionMenu();
}

void UnitListScreen::OnPartySlotPressed(UnitPartySlot* slot)
{
    // Stops a drag still in progress, since two routines would pull the same slots in different
    // directions.
    if (dragRoutine != nullptr)
        StopCoroutine(dragRoutine);
    dragRoutine = StartCoroutine(DragRoutine(this, slot));
}

// Follows a pressed slot until it is released, then treats the gesture as a tap or as a new party
// order. It advances one step per frame and sees the release through the slot's pressed flag.
cv::Coroutine UnitListScreen::DragRoutine(UnitListScreen* screen, UnitPartySlot* slot)
{
    Transform* pressed = slot->get_transform();
    Transform* container = pressed->get_parent();
    const int32_t stateValue = StateValue();
    // The farthest a slot can be dragged to either side of the centre, wider in state 2.
    const float edge = stateValue == 2 ? 406.0f : 280.0f;
    const int32_t count = UnitListModel::SlotCount(stateValue, 0);
    // The start position is kept to measure how far the slot moved, which is part of telling a tap
    // from a drag.
    const float startX = pressed->get_localPosition().x;
    screen->CloseActionMenu();
    // The active slots of the row, the first `count` children.
    auto activeSlots = [container, count]() {
        auto* slots = cv::New<cv::List<Transform*>>();
        for (int32_t i = 0; ULLive(container) && i < count && i < container->get_childCount(); ++i)
            if (container->GetChild(i)->get_gameObject()->get_activeSelf())
                slots->Add(container->GetChild(i));
        return slots;
    };
    // The home of the rightmost place. With 5 slots it is two spacings right of the centre, and
    // place 4 ends up two spacings to the left.
    const float span = static_cast<float>((count - 1) * static_cast<int32_t>(kSlotSpacing) / 2);
    float held = 0.0f;
    while (ULLive(slot) && slot->pressed)
    {
        const float dt = VexraEngine::Time::get_deltaTime();
        held += dt;
        // The other slots make room: right to left, each eases toward the home of its place.
        auto* row = activeSlots();
        // Sorting by the current position on each frame is what makes slots change places. Once
        // the dragged slot passes a neighbour, the two swap indexes and the neighbour eases to its
        // new home. The dragged slot keeps its place in the count but is not moved here, which
        // leaves a gap for it.
        row->Sort([](Transform* a, Transform* b) { return a->get_localPosition().x > b->get_localPosition().x; });
        for (int32_t i = 0; i < row->get_Count(); ++i)
            if ((*row)[i] != pressed)
                (*row)[i]->set_localPosition(VexraEngine::Vector3::Lerp(
                    (*row)[i]->get_localPosition(),
                    Vector3f(span - static_cast<float>(i) * kSlotSpacing, 0.0f, 0.0f), dt * 10.0f));
        // The slot follows the finger: its screen position through the interface camera into the
        // slots' row (the popup's own units, whatever the window's size and the root's scale).
        VexraEngine::Camera* camera = UIManager::GetInstance()->GetUICamera();
        if (ULLive(camera) && ULLive(container))
        {
            // The position is read in world space first and then converted into the row's local
            // space, because the limits and homes are in local units.
            const Vector3f point = camera->ScreenToWorldPoint(VexraEngine::Input::get_mousePosition());
            const Vector3f local =
                container->InverseTransformPoint(Vector3f(point.x, pressed->get_position().y, 0.0f));
            // Keeps the slot within the limits: with an edge of 280, a finger at 500 holds it at
            // 280 and one at -500 at -280.
            pressed->set_localPosition(Vector3f(std::fmax(-edge, std::fmin(edge, local.x)), 0.0f, 0.0f));
        }
        co_yield nullptr;
    }
    // The loop also ends when the slot is destroyed during a drag. Nothing can be read from it
    // then, so the order stays as it was.
    if (!ULLive(slot) || !ULLive(container))
        co_return;
    // The slots in their order on screen, left to right.
    auto* order = activeSlots();
    order->Sort([](Transform* a, Transform* b) { return a->get_localPosition().x < b->get_localPosition().x; });
    // A signed distance: a slot that started at 100 and was released at 90 gives 10, and a move to
    // the right gives a negative number.
    const float moved = startX - pressed->get_localPosition().x;
    if (UnitListModel::IsSlotTap(held, moved))
    {
        // A tap: the row laid out again where it stood, then the slot's unit tapped.
        screen->ShowPartyPanel();
        // The slot has its tag again after the redraw, so this opens the menu for its unit. An
        // empty slot has serial 0 and closes the menu.
        screen->OnUnitTapped(pressed);
        co_return;
    }
    // The new order is read from the tags, left to right. If slots tagged 11, 22, 33 end with 11
    // at the far right, the list becomes 22, 33, 11. The redraw below then gives 22 to the first
    // child, so the slot objects go home and the units change places.
    auto* serials = cv::New<cv::List<int64_t>>();
    for (Transform* each : *order)
        serials->Add(LongTag::ValueOn(each, 0));
    screen->model->SetPartyOrder(serials);
    screen->ShowPartyPanel();
}

void UnitListScreen::OnScreenClosed()
{
    // A screen that was never set up has no settings or list position worth storing.
    if (!initialised)
        return;
    // Saving has to come before the serials are cleared below, or an empty party would be compared
    // and stored. Mode 4 uses the same panel but is not saved here.
    if (model->mode == 0 && model->partyChanged)
        SaveParty();
    model->previousMode = model->mode;
    // The place the next opening in this mode comes back to: the topmost row shown.
    model->listTop = FirstShownIndex();
    model->partySerials->Clear();
    VexraEngine::PlayerPrefs::SetString(CV_LIT(kSortPrefsKey), model->SaveSortSettings());
}

// Writes the edited party to the roster. Returns false when there is no current party or when
// nothing differs after the unfit members were dropped, and true after a write.
bool UnitListScreen::SaveParty()
{
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    UnitParty* party = roster->GetCurrentParty();
    if (party == nullptr)
        return false;
    // Empty places are stored as 0. They are left out of both lists, so a party that differs just
    // in its gaps compares as equal.
    auto* old = cv::New<cv::List<int64_t>>();
    for (int64_t key : *party->get_Data()->members)
        if (key != 0)
            old->Add(key);
    auto* wanted = cv::New<cv::List<int64_t>>();
    for (int64_t key : *model->partySerials)
        if (key != 0)
            wanted->Add(key);
    const int32_t stateValue = StateValue();
    if (stateValue == 3)
        DropUnreadyMembers(party, wanted);
    // Walks from the end and stops after the first engaged member found, so at most one is removed
    // per save.
    if (stateValue == 1 || stateValue == 6)
        for (int32_t i = wanted->get_Count() - 1; i >= 0; --i)
            if (UnitListModel::Engagement(roster->TryGet((*wanted)[i])) > 0)
            {
                wanted->RemoveAt(i);
                break;
            }
    // A temporary model holds the reduced list. The comparison and the effects then work on what
    // is really stored, and the screen's own list stays untouched.
    auto* shown = cv::New<UnitListModel>();
    shown->partySerials = wanted;
    if (!shown->PartyDiffers(old))
        return false;
    auto* record = cv::New<PartyData>();
    // Kind, number and active flag are copied from the current party, so the record stands for the
    // same party with new members.
    record->kind = party->get_Data()->kind;
    record->number = party->get_Data()->number;
    record->active = party->get_Data()->active;
    const int32_t size = party->SlotCount();
    // Fills the record to the party's full size: with 5 slots and 3 members, the last two entries
    // are 0.
    for (int32_t i = 0; i < size; ++i)
        record->members->Add(i < wanted->get_Count() ? (*wanted)[i] : 0);
    roster->AddOrUpdateParty(record, true);
    // The roster's unit list is rebuilt from the party just stored, so it has to follow the
    // update. The effects and the announcement come last, when the new party is in place.
    roster->RebuildPartyUnitList(1, record->number);
    model->partyChanged = false;
    shown->ApplyPartyEffects();
    ULAnnounceParty();
    return true;
}

void UnitListScreen::DropUnreadyMembers(UnitParty* party, cv::List<int64_t>* wanted)
{
    // In state 3 only ready units (state above 0) stay in the stored party: the others leave it and
    // the party is sent again before the new members are written.
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    // The keys are gathered first and removed in a second loop, so the member list is not changed
    // while it is being walked.
    auto* leaving = cv::New<cv::List<int64_t>>();
    for (int64_t key : *party->get_Data()->members)
        if (CharacterUnitModel* member = key != 0 ? roster->TryGet(key) : nullptr; member != nullptr && member->GetState() <= 0)
            leaving->Add(key);
    for (int64_t key : *leaving)
        roster->RemoveFromCurrentParty(key, false);
    // Sends the party again just when a member was removed.
    if (leaving->get_Count() > 0)
        roster->ActivateParty(StateValue(), 0, true, false);
    // The last unit that is not ready is dropped from the new members, with its reason; saving goes on.
    for (int32_t i = wanted->get_Count() - 1; i >= 0; --i)
    {
        CharacterUnitModel* unit = roster->TryGet((*wanted)[i]);
        // Serials without a unit in the roster are passed over and stay in the list.
        if (unit == nullptr || unit->GetState() > 0)
            continue;
        wanted->RemoveAt(i);
        // State 0 and negative states get different messages. The return right after it limits the
        // removal to one unit and one message.
        ULShowKey(unit->GetState() == 0 ? UnitListModel::NotReadyKey() : UnitListModel::CannotJoinKey());
        return;
    }
}

// --- timers ----------------------------------------------------------------------------------------------

void UnitListScreen::ShowTimedSlotPanel()
{
    // Draws the slots in the order in which the roster's away units are listed: slot 0 shows the
    // first of them, slot 1 the second, and so on.
    ShowOnly(timedSlotPanel);
    SetTitle(4);
    UnitDispatchManager* timers = UnitDispatchManager::get_Instance();
    ULSetLabel(ULFindDeep(timedSlotPanel, CV_LIT(u"Occupancy")),
             cv::Format(CV_LIT(kCountFormat), timers->GetAwayCount(), UnitListModel::kTimerSlotCount));
    Transform* slots = ULChildAt(timedSlotPanel, 0);
    if (!ULLive(slots))
        return;
    const int32_t unlocked = UnitDispatchManager::GetSlotCount();
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    for (int32_t i = 0; i < slots->get_childCount(); ++i)
    {
        Transform* slot = slots->GetChild(i);
        NGUI::UIButton* button = slot->GetComponent<NGUI::UIButton>();
        // The panel is drawn many times with the same slot objects. The handler is added just
        // while the click list is empty, so one click does not act several times.
        if (ULLive(button) && button->onClick->get_Count() == 0)
            NGUI::EventDelegate::Add(button->onClick, cv::Bind<&UnitListScreen::OnTimedSlotClicked>(this));
        IntTag* tag = slot->GetComponent<IntTag>();
        if (!ULLive(tag))
            tag = slot->get_gameObject()->AddComponent<IntTag>();
        // The slot's index goes into an IntTag, which is how OnTimedSlotClicked knows which slot
        // was hit.
        tag->set_Value(i);
        Transform* group = ULChildAt(slot, 0);
        // A slot has three looks, one child each: child 0 for a unit, child 1 for a locked slot
        // and child 2 for a free one. Each branch sets all three, so no look is left over from the
        // last drawing.
        if (i < unlocked)
        {
            ULSetShown(ULChildAt(slot, 1), false);
            // Slots past the number of away units get -1, which fails the test for a positive
            // serial and draws them as free.
            const int64_t serial = i < timers->GetAwayCount() ? timers->GetAwayKeyAt(i) : -1;
            CharacterUnitModel* unit = serial > 0 ? roster->TryGet(serial) : nullptr;
            ULSetShown(group, unit != nullptr);
            ULSetShown(ULChildAt(slot, 2), unit == nullptr);
            if (unit == nullptr)
                continue;
            ULSetSprite(group, unit->GetDisplayName());
            const bool finished = ULRemainingSeconds(unit) < 0;
            ULSetShown(ULChildAt(group, 0), finished);
            ULSetShown(ULChildAt(group, 1), !finished);
            // The portrait is grey while the timer runs and regains its colour when it has
            // finished.
            if (NGUI::UISprite* portrait = ULComponentOf<NGUI::UISprite>(group); ULLive(portrait))
                portrait->set_isGrey(!finished);
        }
        else
        {
            ULSetShown(group, false);
            ULSetShown(ULChildAt(slot, 1), true);
            ULSetShown(ULChildAt(slot, 2), false);
        }
    }
}

// Ends a finished timer and redraws when the manager calls back. The flag chooses between the slot
// panel alone and the full list, where the unit's row is updated too.
void UnitListScreen::CompleteTimer(int64_t serial, bool redrawPanel)
{
    UnitListScreen* self = this;
    auto* done = cv::Delegate<void()>::FromLambda([self, redrawPanel]() {
        ULShowKey(UnitListModel::TimerFinishedKey());
        if (redrawPanel)
            self->ShowTimedSlotPanel();
        else
            self->BuildList();
    });
    UnitDispatchManager::get_Instance()->FinishDispatch(serial, done);
}

void UnitListScreen::OnTimedSlotClicked()
{
    const int32_t slot = IntTag::ValueOn(NGUI::UIButton::current, -1);
    CloseActionMenu();
    UnitDispatchManager* timers = UnitDispatchManager::get_Instance();
    // A button without a tag reads as -1 and is ignored.
    if (slot < 0)
        return;
    if (timers->IsSlotUsed(slot))
    {
        // The slot may hold no key or a unit the roster does not know. Both end as null and the
        // tap does nothing.
        const int64_t serial = timers->GetAwayKeyOrZero(slot);
        CharacterUnitModel* unit = serial > 0 ? UnitRosterManager::get_Instance()->TryGet(serial) : nullptr;
        if (unit == nullptr)
            return;
        if (ULRemainingSeconds(unit) <= 0)
            CompleteTimer(serial, false);
        else
            PopupManager::GetInstance()->ShowPopup14(cv::BoxValue<int64_t>(serial));
        return;
    }
    // Example: if the call returns 4, the bound is 3, so a tap on slot 3 or later offers a
    // purchase and slots 0 to 2 do nothing. The purchase concerns the next slot in line, whichever
    // locked slot was tapped.
    const int32_t next = UnitDispatchManager::GetSlotCountPlusOne();
    if (next - 1 >= 0 && next - 1 <= 7 && slot >= next - 1)
        UnlockNextSlot();
}

void UnitListScreen::UnlockNextSlot()
{
    // The next slot's number selects the cost row. Without such a row there is no price, so no
    // purchase is offered.
    const int32_t number = UnitDispatchManager::GetSlotCountPlusOne();
    CostTierRecordA* row = MasterDataRegistry::get_Instance()->get_CostTierTableA()->Find(
        [&](CostTierRecordA* r) { return r->no == number; });
    if (row == nullptr)
        return;
    // The row names its currency by text. The coin text becomes 1 and anything else becomes 2.
    const int32_t currency = row->currencyKind == RowText(&MasterTexts::kKindCoin) ? 1 : 2;
    UnitDispatchManager::get_Instance()->ConfirmBuySlot(row->cost, currency,
                                                        cv::Bind<&UnitListScreen::ShowTimedSlotPanel>(this));
}

// The confirmation brings no serial with it, so the unit is the one OnUnitTapped stored in the
// menu's tag.
void UnitListScreen::OnTimerConfirmed() { PlaceOnTimer(LongTag::ValueOn(actionMenu, 0)); }

// Puts a unit on a timer, after repeating the checks, since time may have passed between the tap
// and the answer.
void UnitListScreen::PlaceOnTimer(int64_t serial)
{
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    CharacterUnitModel* unit = roster->TryGet(serial);
    if (unit == nullptr)
        return;
    if (roster->IsInActiveParty(serial))
    {
        UnitListScreen* self = this;
        // A party member needs the player's consent to leave first. The callback removes it from
        // the parties and calls this method again, which then gets past the membership test and
        // reaches the checks below.
        auto* leave = cv::Delegate<void()>::FromLambda([self, roster, serial]() {
            roster->RemoveFromAllParties(serial, true);
            roster->RebuildPartyUnitList(1, 0);
            self->PlaceOnTimer(serial);
            ULAnnounceParty();
        });
        MessageBoxManager::Show(2, Localization::Get(CV_LIT(kLeavePartyKey)), leave, nullptr, cv::EmptyString(),
                                cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
        return;
    }
    const int32_t state = ULStateOf(unit);
    // Just units with a negative state are placed on timers.
    if (state >= 0)
        return;
    UnitDispatchManager* timers = UnitDispatchManager::get_Instance();
    if (state == UnitListModel::kTimerState)
    {
        if (ULRemainingSeconds(unit) <= 0)
            CompleteTimer(serial, true);
        else
            PopupManager::GetInstance()->ShowPopup14(cv::BoxValue<int64_t>(serial));
        return;
    }
    if (!UnitDispatchManager::HasFreeSlot())
    {
        MessageBoxManager::Show(0, Localization::Get(CV_LIT(kNoFreeSlotKey)), nullptr, nullptr, cv::EmptyString(),
                                cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
        return;
    }
    // A rank without a duration would end its timer before it starts.
    if (timers->GetDuration(UnitSortKeys::Rank(unit)) < 0)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Unit list: unit {0} of rank {1} has no timer duration; not started"), serial,
                                  UnitSortKeys::Rank(unit)));
        ULShowKey(UnitListModel::BadRankTimerKey());
        return;
    }
    UnitListScreen* self = this;
    // Runs when the start has gone through, so the slot panel and the unit's row show the timer
    // that now exists.
    auto* started = cv::Delegate<void()>::FromLambda([self, serial]() {
        self->ShowTimedSlotPanel();
        self->CloseActionMenu();
        self->RedrawSerial(serial);
    });
    timers->StartDispatch(unit, started, nullptr);
}

// --- level-up --------------------------------------------------------------------------------------------

void UnitListScreen::ShowPickSlots(Transform* root)
{
    // Serves both the level-up and the release panel, and a root that was not found makes the loop
    // end at once. Slots are filled in pick order, and those past the last pick get tag 0 and no
    // picture.
    for (int32_t i = 0; ULLive(root) && i < root->get_childCount(); ++i)
    {
        Transform* slot = root->GetChild(i);
        NGUI::UIButton* button = slot->GetComponent<NGUI::UIButton>();
        if (ULLive(button) && button->onClick->get_Count() == 0)
            NGUI::EventDelegate::Add(button->onClick, cv::Bind<&UnitListScreen::OnPickedSlotClicked>(this));
        CharacterUnitModel* unit = i < model->pickedUnits->get_Count() ? (*model->pickedUnits)[i] : nullptr;
        ULSetLongTag(slot, unit != nullptr ? unit->GetUnitKey() : 0);
        ULSetSprite(slot, unit != nullptr ? unit->GetDisplayName() : cv::Str(cv::EmptyString()));
    }
}

// Redrawn after each pick, so the experience total and the level preview follow the current picks.
void UnitListScreen::ShowLevelUpPanel()
{
    ShowOnly(levelUpPanel);
    SetTitle(5);
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    CharacterUnitModel* leader = roster->GetLeaderUnit();
    // The values below depend on the leader. Without one the panel shows its title and nothing
    // else is updated.
    if (leader == nullptr)
        return;
    ShowPickSlots(ULFindDeep(levelUpPanel, CV_LIT(u"LevelUpSlots")));
    const int32_t gain = model->PickedGain();
    ULSetLabel(ULFindDeep(levelUpPanel, CV_LIT(u"TotalExp")), cv::DecimalText(gain));
    const int32_t level = roster->GetLeaderLevel();
    // Combines the leader, the current level and the picks' total gain into a preview. Nothing is
    // changed on the unit.
    const LevelReach reach = UnitListModel::ComputeLevelReach(leader, level, gain);
    ULSetLabel(ULFindDeep(levelUpPanel, CV_LIT(u"LeaderLevel")), cv::DecimalText(level));
    UserProfile* profile = UserProfile::get_Instance();
    ULSetSprite(ULFindDeep(levelUpPanel, CV_LIT(u"Avatar")),
              cv::Concat({CV_LIT(kAvatarPrefix), cv::DecimalText(profile->GetProfileNumber())}));
    ULSetLabel(ULFindDeep(levelUpPanel, CV_LIT(u"PlayerName")), profile->GetProfileText());
    Transform* next = ULFindDeep(levelUpPanel, CV_LIT(u"NextLevel"));
    // At the maximum level both labels show the same text. Otherwise the first shows the amount
    // still needed and its child the next level.
    if (reach.maxed)
    {
        ULSetLabel(next, Localization::Get(CV_LIT(kMaximumKey)));
        ULSetLabel(ULChildAt(next, 0), Localization::Get(CV_LIT(kMaximumKey)));
    }
    else
    {
        ULSetLabel(next, cv::DecimalText(reach.need));
        ULSetLabel(ULChildAt(next, 0), cv::Format(Localization::Get(CV_LIT(kNextLevelKey)), reach.next));
    }
}

void UnitListScreen::OnLevelUpClicked()
{
    // The button works in mode 2 alone, because release keeps its picks in the same list.
    if (model->mode != 2)
        return;
    if (model->pickedUnits->get_Count() == 0)
    {
        ULShowKey(CV_LIT(kNothingPickedKey));
        return;
    }
    MessageBoxManager::Show(2, Localization::Get(CV_LIT(kLevelUpQuestionKey)),
                            cv::Bind<&UnitListScreen::ExecuteLevelUp>(this), nullptr, cv::EmptyString(),
                            cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
}

void UnitListScreen::ExecuteLevelUp()
{
    int32_t shownLevel = 0, rank = 0;
    // Looks for a pick that does not suit the leader's level. When there is one, the call fills in
    // the level and rank for the message and nothing is sent.
    if (model->FindTooLowPick(UnitRosterManager::get_Instance()->GetLeaderLevel(), shownLevel, rank))
    {
        MessageBoxManager::Show(1, cv::Format(Localization::Get(UnitListModel::TooLowFormatKey()), shownLevel, rank),
                                nullptr, nullptr, cv::EmptyString(), cv::EmptyString(), cv::EmptyString(),
                                cv::EmptyString());
        return;
    }
    // The popups are closed before the serials are read. That works because OnScreenClosed clears
    // the party list and leaves the picks alone.
    PopupManager::GetInstance()->CloseAllPopups();
    UnitRosterManager::get_Instance()->SendUnitListAction(model->PickedSerials());
}

// --- release ---------------------------------------------------------------------------------------------

void UnitListScreen::ShowReleasePanel()
{
    ShowOnly(materialPanel);
    // Release has a text key of its own, so SetTitle is not used.
    if (ULLive(titleLabel))
        titleLabel->set_text(Localization::Get(CV_LIT(kReleaseTitleKey)));
    ShowReleaseSlots();
}

// Redraws the picks and the materials they would yield. It is kept apart from ShowReleasePanel so
// that a pick does not touch the panel and title again.
void UnitListScreen::ShowReleaseSlots()
{
    ShowPickSlots(ULFindDeep(materialPanel, CV_LIT(u"ReleaseSlots")));
    Transform* yields = ULFindDeep(materialPanel, CV_LIT(u"Yields"));
    if (!ULLive(yields))
        return;
    // All yields are hidden first, since the loop below shows just those the current picks
    // produce.
    for (int32_t k = 0; k < yields->get_childCount(); ++k)
        ULSetShown(yields->GetChild(k), false);
    ReleaseYield shown[5];
    const int32_t count = model->ReleaseYields(shown);
    MasterDataRegistry* tables = MasterDataRegistry::get_Instance();
    for (int32_t i = 0; i < count; ++i)
    {
        Transform* slot = ULChildAt(yields, shown[i].slot);
        if (!ULLive(slot))
            continue;
        const Vector3f at = slot->get_localPosition();
        // The model supplies a new x so the visible yields stand side by side. Height and depth
        // stay as laid out.
        slot->set_localPosition(Vector3f(shown[i].x, at.y, at.z));
        ULSetShown(slot, true);
        // Slots count from 0 and ranks from 1, so slot 2 stands for rank 3.
        const int32_t rank = shown[i].slot + 1;
        CharacterSettingRecord* setting =
            tables->get_CharacterSettingTable()->Find([&](CharacterSettingRecord* r) { return r->band == rank; });
        // The picture is found in two steps: the rank's setting names a material key, and the
        // material with that key names the sprite. If either is missing, the old sprite stays and
        // the amount is still written.
        MaterialRecord* material =
            setting == nullptr ? nullptr
                               : tables->get_MaterialTable()->Find(
                                     [&](MaterialRecord* r) { return r->nameKey == setting->materialKey; });
        if (material != nullptr)
            ULSetSprite(ULChildAt(slot, 0), material->displayKey);
        ULSetLabel(ULChildAt(slot, 1), cv::DecimalText(shown[i].amount));
    }
}

// First of up to two questions: this one is asked for any release, and ExecuteRelease adds another
// for high ranks.
void UnitListScreen::OnReleaseClicked()
{
    if (model->pickedUnits->get_Count() == 0)
    {
        ULShowKey(CV_LIT(kReleaseNothingKey));
        return;
    }
    MessageBoxManager::Show(2, Localization::Get(CV_LIT(kReleaseQuestionKey)),
                            cv::Bind<&UnitListScreen::ExecuteRelease>(this), nullptr, cv::EmptyString(),
                            cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
}

void UnitListScreen::ExecuteRelease()
{
    // A pick of high rank needs a second consent, and SendRelease then runs as that box's
    // callback. Without one the release is sent directly.
    if (model->HasHighRankPick())
    {
        MessageBoxManager::Show(2, Localization::Get(CV_LIT(kHighRankKey)), cv::Bind<&UnitListScreen::SendRelease>(this),
                                nullptr, cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
        return;
    }
    SendRelease();
}

void UnitListScreen::SendRelease()
{
    UnitListScreen* self = this;
    auto* done = cv::Delegate<void()>::FromLambda([self]() {
        // The picks are emptied once the release is done. This comes before the two redraws,
        // because the slots, yields and pick marks are drawn from that list.
        self->model->pickedUnits->Clear();
        self->ShowReleaseSlots();
        self->BuildList();
    });
    UnitRosterManager::get_Instance()->ReleaseUnits(model->PickedSerials(), done);
}

// Takes a unit back out of the picks by a tap on its slot. The unit is searched in the pick list
// itself, so an empty slot with serial 0 matches nothing and the tap ends there.
void UnitListScreen::OnPickedSlotClicked()
{
    const int64_t serial = LongTag::ValueOn(NGUI::UIButton::current, 0);
    CharacterUnitModel* unit = nullptr;
    for (CharacterUnitModel* picked : *model->pickedUnits)
        if (picked->GetUnitKey() == serial)
        {
            unit = picked;
            break;
        }
    if (unit == nullptr)
        return;
    model->pickedUnits->Remove(unit);
    // The slots close up after a removal, and the yields or the level preview change with them, so
    // the whole panel of the current mode is drawn again.
    if (model->mode == 3)
        ShowReleaseSlots();
    else
        ShowLevelUpPanel();
    // Removes the pick mark from the unit's row if that row is in view. Otherwise the mark is
    // right the next time the row is bound.
    if (Transform* shown = FirstItemOf(serial))
        BindUnitItem(shown, unit);
}
}  // namespace Game
