/*
 * Drives the dispatch screen, from choosing a timed mission to sending units, counting it down and
 * closing it. Awake finds the views and builds the pooled rows, so it has to run before the other
 * methods have anything to fill. Refresh is the hub: board requests take it as their callback, and
 * it chooses the view again from currentTab and the board's state. A mission click leads through
 * OpenUnitSelection and OnUnitClick to OnStartClick, which hands the picked keys to the board.
 * Click handlers find their data through integer tags written when a row is filled, and
 * unitCandidates and selectedUnitKeys carry the choice between those steps.
 */
#include "Game/UI/Screens/Dispatch/GroupCScreen.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Results/MissionBoard.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Stores/ServerDataList.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Dispatch/DispatchParts.h"
#include "Game/UI/Rewards/RewardDisplay.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace Game
{

namespace
{




// The text key is the id in decimal followed by the suffix, so mission 12 is looked up as
// "12_name".
cv::Str DispatchMissionName(int32_t id) { return Localization::Get(cv::DecimalText(id) + CV_LIT(GroupCScreen::kNameSuffix)); }

// Reads the tag from the button's direct parent, because InitMissionItem tags the item and not the
// button inside it. A missing button, parent or tag gives 0, which the callers pass on to
// SelectMission like any other id.
int32_t DispatchTagOnParent(NGUI::UIButton* button)
{
    if (!ScreenParts::IsLive(button))
        return 0;
    VexraEngine::Transform* parent = button->get_transform()->get_parent();
    IntTag* tag = ScreenParts::IsLive(parent) ? ScreenParts::PartOf<IntTag>(parent) : nullptr;
    return tag != nullptr ? tag->get_Value() : 0;
}

// The span's whole components (a negative span counts as zero).
struct DispatchSpanParts
{
    // The total fields hold the whole span in that unit, the others what is left after the next
    // larger unit. A span of 90061 seconds gives days 1, hours 1, minutes 1 and seconds 1, but
    // totalHours 25 and totalMinutes 1501.
    int64_t days, hours, minutes, seconds, totalHours, totalMinutes, totalSeconds;
};
DispatchSpanParts DispatchSplitSpan(System::TimeSpan span)
{
    // Clamping first keeps the divisions and remainders below from going negative. An overdue
    // mission thus reads as zero in all fields, which MissionTimerStep takes as done.
    const int64_t ticks = span.get_Ticks() < 0 ? 0 : span.get_Ticks();
    DispatchSpanParts c{};
    // Integer division rounds down, so 0.9 seconds left already counts as 0 whole seconds.
    c.totalSeconds = ticks / System::TimeSpan::TicksPerSecond;
    c.totalMinutes = ticks / System::TimeSpan::TicksPerMinute;
    c.totalHours = ticks / System::TimeSpan::TicksPerHour;
    c.days = ticks / System::TimeSpan::TicksPerDay;
    c.hours = c.totalHours % 24;
    c.minutes = c.totalMinutes % 60;
    c.seconds = c.totalSeconds % 60;
    return c;
}
}  // namespace

// The two lists are made once here and later emptied in place rather than replaced. The two wait
// objects are shared by the timer steps, which saves making a new one per tick.
GroupCScreen::GroupCScreen()
    : unitCandidates(cv::New<cv::List<CharacterUnitModel*>>()), selectedUnitKeys(cv::New<cv::List<int64_t>>()),
      waitMinute(cv::New<VexraEngine::WaitForSeconds>(60.0f)), waitSecond(cv::New<VexraEngine::WaitForSeconds>(1.0f))
{
}

// --- Structure, views, mission list and refresh ---------------------------------------------------

void GroupCScreen::Awake()
{
    // The views are found by position, so changing the order of the root's children in the prefab
    // swaps the views without any error.
    rootTransform = get_transform();
    missionView = ScreenParts::ChildAt(rootTransform, 0);
    runningView = ScreenParts::ChildAt(rootTransform, 1);
    levelView = ScreenParts::ChildAt(rootTransform, 2);
    unitSelectView = ScreenParts::ChildAt(rootTransform, 3);
    // A path in braces names a child index per level: {0, 0, 0} goes three levels down from the
    // mission view, always through the first child.
    missionWrap = ScreenParts::PartAt<NGUI::UIWrapContent>(missionView, {0, 0, 0});
    unitWrap = ScreenParts::PartAt<NGUI::UIWrapContent>(unitSelectView, {0, 0});
    refreshButton = DispatchParts::Named(missionView, CV_LIT(kRefreshButtonName));
    ticketRefreshButton = DispatchParts::Named(missionView, CV_LIT(kTicketRefreshButtonName));
    if (missionWrap != nullptr && ScreenParts::IsLive(missionItemPrefab))
    {
        auto* items = cv::New<cv::List<VexraEngine::GameObject*>>();
        for (int32_t i = 0; i < kMissionItems; ++i)
        {
            VexraEngine::GameObject* item = NGUI::NGUITools::AddChild(missionWrap->get_gameObject(), missionItemPrefab);
            item->SetActive(true);
            // The copies come from one prefab and would share its name; the appended index tells
            // them apart.
            item->set_name(item->get_name() + cv::DecimalText(i));
            // The listener is added once per pooled item and stays while the item's mission
            // changes. That is why OnMissionClick looks up the mission from the tag at click time.
            if (auto* button = ScreenParts::PartOf<NGUI::UIButton>(DispatchParts::Named(item->get_transform(), CV_LIT(kItemButtonName))))
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&GroupCScreen::OnMissionClick>(this));
            items->Add(item);
        }
        // The kit's wrap content takes its rows from the active children: the items are shown and
        // collected first (whatever the prefab's own state), then hidden until the list shows them.
        missionWrap->CollectActiveChildren();
        // From here on the wrap content asks InitMissionItem to fill a row, which also shows the
        // item again after the loop below has hidden it.
        missionWrap->onInitializeItem = cv::Bind<&GroupCScreen::InitMissionItem>(this);
        for (VexraEngine::GameObject* item : *items)
            item->SetActive(false);
    }
    if (unitWrap != nullptr && ScreenParts::IsLive(unitItemPrefab))
    {
        for (int32_t i = 0; i < kUnitCards; ++i)
        {
            VexraEngine::GameObject* card = NGUI::NGUITools::AddChild(unitWrap->get_gameObject(), unitItemPrefab);
            card->SetActive(true);
            // The button is expected on the card itself, not on a named child as with the mission
            // items. OnUnitClick therefore reads the tag from the button's own object.
            if (auto* button = ScreenParts::PartOf<NGUI::UIButton>(card->get_transform()))
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&GroupCScreen::OnUnitClick>(this));
        }
        unitWrap->CollectActiveChildren();
        unitWrap->onInitializeItem = cv::Bind<&GroupCScreen::InitUnitItem>(this);
    }
    // The tab buttons (each tagged with its tab) switch the tab.
    VexraEngine::Transform* tabs = DispatchParts::Named(rootTransform, CV_LIT(kTabGroupName));
    // The test for the tab group is part of the loop condition, so a prefab without the group
    // binds no tabs and does not fail.
    for (int32_t i = 0; ScreenParts::IsLive(tabs) && i < tabs->get_childCount(); ++i)
        if (auto* button = ScreenParts::PartOf<NGUI::UIButton>(tabs->GetChild(i)))
            NGUI::EventDelegate::Add(button->onClick, cv::Bind<&GroupCScreen::OnTabClick>(this));
}

// A new showing starts without picks or candidates. No view is chosen here: that happens when
// LoadMissions leads to Refresh. The guide moves on only if a field manager exists and allows
// interaction for this guide.
void GroupCScreen::OnEnable()
{
    selectedUnitKeys->Clear();
    unitCandidates->Clear();
    LoadMissions();
    if (GameFieldManager::GetInstance() != nullptr && GameFieldManager::GetInstance()->CanInteract(kGuideId))
        NextGuideStep();
}

// Lets go of the unit pointers and keys while the screen is hidden. The lists must stay allocated,
// since the constructor is the one place that creates them.
void GroupCScreen::OnDisable()
{
    selectedUnitKeys->Clear();
    unitCandidates->Clear();
}

void GroupCScreen::LoadMissions() { DispatchParts::DispatchBoard()->EnsureMissions(cv::Bind<&GroupCScreen::Refresh>(this)); }

VexraEngine::Transform* GroupCScreen::CountLabelObject() const { return DispatchParts::Named(rootTransform, CV_LIT(kCountLabelName)); }

// Matches by pointer, so the argument should be one of the four cached views. The count label is
// not among them, and callers that need it shown or hidden do so themselves.
void GroupCScreen::ShowOnly(VexraEngine::Transform* view)
{
    for (VexraEngine::Transform* each : {missionView, runningView, levelView, unitSelectView})
        ScreenParts::SetShown(each, each == view);
    DispatchParts::ShowObject(viewFrame, view != unitSelectView);
}

// The checks run in a fixed order: the level tab wins over an active mission, and an active
// mission wins over the list. Picks are dropped before any of them, so returning from the unit
// selection by this route discards a half made choice.
void GroupCScreen::Refresh()
{
    MissionBoard* board = DispatchParts::DispatchBoard();
    selectedUnitKeys->Clear();
    VexraEngine::Transform* countObject = CountLabelObject();
    DispatchParts::SetText(ScreenParts::PartOf<NGUI::UILabel>(countObject),
            DispatchParts::Format2(CV_LIT(kCountFormatKey), board->GetRemainingDispatches(), board->GetMaxDispatches()));
    if (currentTab == 1)
    {
        // This branch only switches to the level view. Its contents are the business of
        // ShowLevelView, which SetTab calls for this tab.
        ShowOnly(levelView);
        return;
    }
    if (board->HasActiveMission())
    {
        // The list is asked for zero rows, so no mission is offered while one is active.
        if (missionWrap != nullptr)
            missionWrap->ShowFirstItems(0);
        ShowOnly(runningView);
        ShowRunningMission();
        if (missionWrap != nullptr)
            missionWrap->RepositionChildren(false, 0);
        return;
    }
    ShowOnly(missionView);
    // OpenUnitSelection hides this label, so it has to be shown again on the way back to the list.
    ScreenParts::SetShown(countObject, true);
    UIManager::GetInstance()->SetMarkerActive(false);
    const int32_t n = board->GetMissionCount();
    if (missionWrap != nullptr)
    {
        VexraEngine::GameObject* list = missionWrap->get_gameObject();
        if (n > 0)
        {
            // The list may still be off from an earlier pass with no missions. It is switched on
            // before rows are requested; the view around it is already shown by ShowOnly, so the
            // hierarchy test reflects the list's own state.
            if (!list->get_activeInHierarchy())
                list->SetActive(true);
            ScreenParts::SetShown(ScreenParts::ChildAt(missionView, 1), false);
            missionWrap->ShowFirstItems(n);
        }
        else
        {
            // With no missions the list gives way to the mission view's second child, and the
            // other branch hides that child again.
            list->SetActive(false);
            ScreenParts::SetShown(ScreenParts::ChildAt(missionView, 1), true);
        }
    }
    const int32_t free = board->GetFreeRefreshes();
    // One of the two buttons is visible at a time, and refreshButton serves both the free and the
    // paid case. With no free refresh and 3 tickets the ticket button shows "x1"; with neither,
    // refreshButton shows "x100" at the default cost. OnRefreshClick tests in the same order, so
    // label and action agree.
    if (free >= 1)
    {
        ScreenParts::SetShown(ticketRefreshButton, false);
        ScreenParts::SetShown(refreshButton, true);
        DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(refreshButton, {0}), DispatchParts::Format2(CV_LIT(kCountFormatKey), free, board->GetMaxFreeRefreshes()));
    }
    else if (GetTicketCount() >= 1)
    {
        ScreenParts::SetShown(ticketRefreshButton, true);
        ScreenParts::SetShown(refreshButton, false);
        DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(ticketRefreshButton, {0}), CV_LIT(kTicketCostPrefix) + cv::DecimalText(1));
    }
    else
    {
        ScreenParts::SetShown(ticketRefreshButton, false);
        ScreenParts::SetShown(refreshButton, true);
        DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(refreshButton, {0}), CV_LIT(kCurrencyCostPrefix) + cv::DecimalText(PaidRefreshCost()));
    }
    if (missionWrap != nullptr)
        missionWrap->RepositionChildren(false, 0);
}

// The current tab is handed over as the fallback value, so a button without a tag reopens the tab
// already shown.
void GroupCScreen::OnTabClick() { SetTab(IntTag::ValueOn(NGUI::UIButton::current, currentTab)); }

void GroupCScreen::SetTab(int32_t tab)
{
    // Stored before the calls below because Refresh reads it. A value other than 0 or 1 changes
    // nothing on screen here, and a later Refresh treats it like 0.
    currentTab = tab;
    if (tab == 1)
        ShowLevelView(true);
    else if (tab == 0)
        Refresh();
}

// Fills one pooled row for the board mission at realIndex; the row's own index is not needed. The
// item is switched on first because Awake leaves it hidden.
void GroupCScreen::InitMissionItem(VexraEngine::GameObject* item, int32_t, int32_t realIndex)
{
    if (!ScreenParts::IsLive(item))
        return;
    item->SetActive(true);
    MissionBoard* board = DispatchParts::DispatchBoard();
    if (realIndex < 0 || realIndex >= board->GetMissionCount())
        return;
    VexraEngine::Transform* t = item->get_transform();
    VexraEngine::Transform* rewardBox = DispatchParts::Named(t, CV_LIT(kRewardBoxName));
    // The board is read in two ways: most getters below take the list index, while GetMissionTime
    // takes the id. Swapping them would compile, since both are plain integers.
    const int32_t id = board->GetMissionId(realIndex);
    IntTag* tag = ScreenParts::PartOf<IntTag>(t);
    // The tag is added on the first fill and found again on later ones, so a reused item does not
    // collect several tags.
    if (tag == nullptr)
        tag = item->AddComponent<IntTag>();
    // The id is stored rather than the index, because a click has to name a mission to
    // SelectMission.
    tag->set_Value(id);
    DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(t, {1}), DispatchMissionName(id));
    DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(t, {2, 0}), board->GetRequirementText(realIndex));
    DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(t, {3, 0}), cv::DecimalText(board->GetMissionValueA(realIndex)));
    DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(t, {4, 0}), FormatDuration(board->GetMissionTime(id)));
    RewardDisplay::Show(board->GetMissionRewardKind(realIndex), board->GetMissionTextA(realIndex),
                        board->GetMissionValueB(realIndex), ScreenParts::PartAt<NGUI::UISprite>(rewardBox, {0}),
                        ScreenParts::PartAt<NGUI::UILabel>(rewardBox, {1}), ScreenParts::PartAt<NGUI::UILabel>(rewardBox, {2}));
    DispatchParts::SetSprite(ScreenParts::PartAt<NGUI::UISprite>(t, {0}), board->GetMissionTextB(realIndex));
    DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(t, {5, 0}), board->GetBonusTextB(realIndex));
}

void GroupCScreen::OnMissionClick()
{
    // OpenUnitSelection reads the same current button again, so it has to be called within this
    // click and not from a later callback.
    const int32_t id = DispatchTagOnParent(NGUI::UIButton::current);
    if (!DispatchParts::DispatchBoard()->SelectMission(id))
    {
        DispatchParts::Message(CV_LIT(kMissionNotAvailableKey));
        return;
    }
    // Asked after the mission has been selected, so a mission that cannot be selected gets its own
    // message even when no dispatch is left.
    if (DispatchParts::DispatchBoard()->CanDispatch())
        OpenUnitSelection();
    else
        DispatchParts::Message(CV_LIT(kNoDispatchLeftKey));
}

// Sends nothing itself: each branch asks for confirmation, and the matching Send method runs as
// the callback. Counts and cost are read anew at the click instead of being taken from the labels.
void GroupCScreen::OnRefreshClick()
{
    MissionBoard* board = DispatchParts::DispatchBoard();
    if (board->GetFreeRefreshes() >= 1)
    {
        DispatchParts::Confirm(Localization::Get(CV_LIT(kRefreshFreeKey)), cv::Bind<&GroupCScreen::SendRefreshFree>(this));
        return;
    }
    if (const int32_t tickets = GetTicketCount(); tickets >= 1)
    {
        // The question is given the number of tickets held, not the price of 1 shown on the
        // button.
        DispatchParts::Confirm(DispatchParts::Format1(CV_LIT(kRefreshTicketKey), tickets), cv::Bind<&GroupCScreen::SendRefreshTicket>(this));
        return;
    }
    // The cost goes to the check as a negative change, so 100 is tested as -100. This relies on
    // PaidRefreshCost not returning a negative value.
    const int32_t cost = PaidRefreshCost();
    // The check shows its own shortage message.
    if (UserProfile::get_Instance()->CheckCurrencyB(-cost))
        DispatchParts::Confirm(DispatchParts::Format1(CV_LIT(kRefreshPaidKey), cost), cv::Bind<&GroupCScreen::SendRefreshPaid>(this));
}

// The option numbers are 1 for free, 3 for a ticket and 2 for paid, which differs from the order
// in which the choices are tried.
void GroupCScreen::SendRefreshFree() { DispatchParts::DispatchBoard()->SendMissionOption(1, cv::Bind<&GroupCScreen::Refresh>(this)); }
void GroupCScreen::SendRefreshTicket() { DispatchParts::DispatchBoard()->SendMissionOption(3, cv::Bind<&GroupCScreen::Refresh>(this)); }
void GroupCScreen::SendRefreshPaid() { DispatchParts::DispatchBoard()->SendMissionOption(2, cv::Bind<&GroupCScreen::Refresh>(this)); }

int32_t GroupCScreen::PaidRefreshCost()
{
    const int32_t cost =
        ModelTable::get_Instance()->GetIntValue(CV_LIT(kPaidRefreshCostKey), cv::BoxValue<int32_t>(kPaidRefreshDefault));
    // Zero is accepted as a cost, whereas -5 is logged and replaced by 100.
    if (cost < 0)
    {
        // A negative cost would pay the player for the refresh.
        GameLog::Error(cv::Format(CV_LIT(u"Dispatch: the paid refresh cost {0} is negative; {1} is used"), cost,
                                  kPaidRefreshDefault));
        return kPaidRefreshDefault;
    }
    return cost;
}

int32_t GroupCScreen::GetTicketCount() { return ServerDataList::get_Instance()->GetValueByKey(MissionBoard::TicketKey()); }

// Shows at most the two largest units and drops the rest without rounding. 1 day, 23 hours and 59
// minutes gives 1 and 23; 59 minutes and 59 seconds gives 59 minutes; a zero or negative span
// gives 0 seconds.
cv::Str GroupCScreen::FormatDuration(System::TimeSpan span)
{
    const DispatchSpanParts c = DispatchSplitSpan(span);
    if (c.days >= 1)
        return DispatchParts::Format2(CV_LIT(kDaysHoursKey), c.days, c.hours);
    if (c.hours >= 1)
        return DispatchParts::Format2(CV_LIT(kHoursMinutesKey), c.hours, c.minutes);
    if (c.minutes >= 1)
        return DispatchParts::Format1(CV_LIT(kMinutesKey), c.minutes);
    return DispatchParts::Format1(CV_LIT(kSecondsKey), c.seconds);
}

// --- Unit selection -------------------------------------------------------------------------------

VexraEngine::Transform* GroupCScreen::RewardRow() const { return ScreenParts::ChildAt(unitSelectView, 3); }

void GroupCScreen::OpenUnitSelection()
{
    MissionBoard* board = DispatchParts::DispatchBoard();
    const int32_t id = DispatchTagOnParent(NGUI::UIButton::current);
    // Selecting again makes this method independent of OnMissionClick, as it is also registered to
    // be called by itself.
    if (!board->SelectMission(id))
    {
        DispatchParts::Message(CV_LIT(kMissionNotAvailableKey));
        return;
    }
    // The card tags are positions in this list, so it is rebuilt completely before any card is
    // filled.
    unitCandidates->Clear();
    for (CharacterUnitModel* unit : *UnitRosterManager::get_Instance()->GetPartyUnitList())
        if (board->IsUnitEligible(unit))
            unitCandidates->Add(unit);
    ShowOnly(unitSelectView);
    ScreenParts::SetShown(CountLabelObject(), false);
    VexraEngine::Transform* rewards = RewardRow();
    // The bonus part stays hidden and the main reward centred until a pick brings the bonus, when
    // UpdateSelectionLabels places the row again.
    PlaceRewards(rewards, false);
    const int32_t index = board->IndexOfMission(id);
    // This label first shows the required number alone. After the first accepted click it shows
    // the picked and required counts.
    DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(unitSelectView, {1}), DispatchParts::Format1(CV_LIT(kRequiredUnitsKey), board->GetMissionValueA(index)));
    RewardDisplay::Show(board->GetMissionRewardKind(index), board->GetMissionTextA(index),
                        board->GetMissionValueB(index), ScreenParts::PartAt<NGUI::UISprite>(rewards, {0, 0}),
                        ScreenParts::PartAt<NGUI::UILabel>(rewards, {0, 1}), nullptr);
    DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(unitSelectView, {2}), board->GetBonusTextA(index));
    const int32_t q = unitCandidates->get_Count();
    ScreenParts::SetShown(DispatchParts::Named(unitSelectView, CV_LIT(kNoUnitsName)), q <= 0);
    // Sorting has to come before the cards are laid out. Done later, a card's tag would point to a
    // different unit from the one it displays.
    board->SortByRequiredStat(unitCandidates);
    if (unitWrap != nullptr)
    {
        unitWrap->get_gameObject()->SetActive(q > 0);
        unitWrap->ShowFirstItems(q);
        unitWrap->RepositionChildren(false, 0);
    }
    // Reads back the text set further up, so the summary repeats whatever the label now holds. If
    // the prefab lacks the label, null is passed to the format instead.
    NGUI::UILabel* count = ScreenParts::PartAt<NGUI::UILabel>(unitSelectView, {1});
    DispatchParts::SetText(ScreenParts::PartOf<NGUI::UILabel>(DispatchParts::Named(unitSelectView, CV_LIT(kSummaryName))),
            Localization::Get(CV_LIT(kSummaryKey)) + Localization::Format(CV_LIT(kSummaryFormatKey), count != nullptr ? count->get_text().Get() : nullptr,
                                                     nullptr));
}

// Cards are reused for different units, so the visible state is written again on each fill.
// Indexes outside the candidates hide the card, which covers the unused ones when there are fewer
// than eight units.
void GroupCScreen::InitUnitItem(VexraEngine::GameObject* card, int32_t, int32_t realIndex)
{
    if (!ScreenParts::IsLive(card))
        return;
    if (realIndex < 0 || realIndex >= unitCandidates->get_Count())
    {
        card->SetActive(false);
        return;
    }
    card->SetActive(true);
    CharacterUnitModel* unit = unitCandidates->get_Item(realIndex);
    MissionBoard* board = DispatchParts::DispatchBoard();
    VexraEngine::Transform* t = card->get_transform();
    // The key has 64 bits and the tag holds 32, so the tag cannot carry the key itself.
    const int64_t key = unit->GetUnitKey();
    IntTag* tag = ScreenParts::PartOf<IntTag>(t);
    if (tag == nullptr)
        tag = card->AddComponent<IntTag>();
    // The card's tag is the unit's index among the candidates; the key is read back from it.
    tag->set_Value(realIndex);
    // The unit's display name doubles as the resource name of its portrait.
    if (auto* portrait = ScreenParts::PartAt<NGUI::UITexture>(t, {0}))
        portrait->set_mainTexture(VexraEngine::Resources::Load<VexraEngine::Texture>(unit->GetDisplayName()));
    VexraEngine::Transform* info = ScreenParts::ChildAt(t, 3);
    DispatchParts::SetSprite(ScreenParts::PartAt<NGUI::UISprite>(info, {0}), CV_LIT(kBandSpritePrefix) + cv::DecimalText(unit->GetBand()));
    DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(info, {1, 0}), board->GetRequiredStatLabel());
    DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(info, {1}), cv::DecimalText(board->GetRequiredStatOf(unit)));
    DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(info, {2, 0}), Localization::Get(cv::EmptyString()));
    DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(info, {2}), Localization::Get(unit->GetClassTextKey()));
    DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(info, {3}), CV_LIT(kLevelPrefix) + cv::DecimalText(unit->GetLevel()));
    ScreenParts::SetShown(ScreenParts::ChildAt(t, 1), false);
    VexraEngine::Transform* overlay = ScreenParts::ChildAt(t, 4);
    // The overlay has two marks: child 0 for a picked unit and child 1 for one that is away. A
    // picked unit is tested first, so the marks are not shown together.
    if (selectedUnitKeys->Contains(key))
    {
        ScreenParts::SetShown(overlay, true);
        ScreenParts::SetShown(ScreenParts::ChildAt(overlay, 0), true);
        ScreenParts::SetShown(ScreenParts::ChildAt(overlay, 1), false);
    }
    else if (unit->IsAway())
    {
        ScreenParts::SetShown(overlay, true);
        ScreenParts::SetShown(ScreenParts::ChildAt(overlay, 0), false);
        ScreenParts::SetShown(ScreenParts::ChildAt(overlay, 1), true);
    }
    else
    {
        ScreenParts::SetShown(overlay, false);
        // OnUnitClick shows the overlay and child 0 but does not touch child 1, so the away mark
        // has to be off before the card can be clicked.
        ScreenParts::SetShown(ScreenParts::ChildAt(overlay, 1), false);
    }
}

// Runs after a click that was not turned away, and derives the count, summary and bonus from
// selectedUnitKeys as a whole. With 2 of 3 units picked, the count text is formatted from 2 and 3.
void GroupCScreen::UpdateSelectionLabels()
{
    MissionBoard* board = DispatchParts::DispatchBoard();
    NGUI::UILabel* count = ScreenParts::PartAt<NGUI::UILabel>(unitSelectView, {1});
    const cv::Str countText = DispatchParts::Format2(CV_LIT(kCountFormatKey), selectedUnitKeys->get_Count(), board->GetCurrentValueA());
    DispatchParts::SetText(count, countText);
    DispatchParts::SetText(ScreenParts::PartOf<NGUI::UILabel>(DispatchParts::Named(unitSelectView, CV_LIT(kSummaryName))),
            Localization::Get(CV_LIT(kSummaryKey)) + Localization::Format(CV_LIT(kSummaryFormatKey), countText.Get(), nullptr));
    VexraEngine::Transform* rewards = RewardRow();
    // Checked over all picks, so taking out the last unit with the bonus class hides the bonus
    // again. The amount is written only when it will be seen.
    const bool bonus = board->AnyUnitHasBonusClass(selectedUnitKeys);
    if (bonus)
        DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(rewards, {1, 1}), CV_LIT(kBonusPrefix) + cv::DecimalText(board->GetCurrentBonusAmount()));
    PlaceRewards(rewards, bonus);
}

// Shared by the unit selection and the running view, whose reward rows both keep the main reward
// as child 0 and the bonus as child 1. With a bonus they sit at x -120 and 120; without one the
// main reward returns to 0.
void GroupCScreen::PlaceRewards(VexraEngine::Transform* row, bool bonus)
{
    VexraEngine::Transform* main = ScreenParts::ChildAt(row, 0);
    VexraEngine::Transform* extra = ScreenParts::ChildAt(row, 1);
    ScreenParts::SetShown(extra, bonus);
    if (ScreenParts::IsLive(main))
        main->set_localPosition(Vector3f(bonus ? -kRewardOffset : 0.0f, 0.0f, 0.0f));
    if (bonus && ScreenParts::IsLive(extra))
        extra->set_localPosition(Vector3f(kRewardOffset, 0.0f, 0.0f));
}

void GroupCScreen::OnUnitClick()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    // The fallback of -1 makes a card without a tag fail the range test, where 0 would pick the
    // first candidate.
    const int32_t index = IntTag::ValueOn(button, -1);
    if (index < 0 || index >= unitCandidates->get_Count())
        return;
    CharacterUnitModel* unit = unitCandidates->get_Item(index);
    const int64_t key = unit->GetUnitKey();
    MissionBoard* board = DispatchParts::DispatchBoard();
    bool selected = false;
    if (unit->IsAway())
    {
        DispatchParts::Message(CV_LIT(kUnitUnavailableKey));
        return;
    }
    // Removal is tested before the limit, so a full selection can still be changed. If 3 units are
    // required and 3 are picked, a fourth gets the message, while clicking a picked one frees a
    // place.
    if (selectedUnitKeys->Contains(key))
        selectedUnitKeys->Remove(key);
    else if (selectedUnitKeys->get_Count() >= board->GetCurrentValueA())
    {
        DispatchParts::Message(CV_LIT(kSelectionFullKey));
        return;
    }
    else if (board->IsUnitEligible(unit))
    {
        selectedUnitKeys->Add(key);
        selected = true;
    }
    // Just the clicked card is updated by hand. A removed or ineligible unit leaves selected
    // false, which hides the overlay.
    VexraEngine::Transform* overlay = ScreenParts::IsLive(button) ? ScreenParts::ChildAt(button->get_transform(), 4) : nullptr;
    ScreenParts::SetShown(overlay, selected);
    ScreenParts::SetShown(ScreenParts::ChildAt(overlay, 0), selected);
    UpdateSelectionLabels();
}

void GroupCScreen::OnStartClick()
{
    MissionBoard* board = DispatchParts::DispatchBoard();
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    auto* units = cv::New<cv::List<CharacterUnitModel*>>();
    // Each pick is looked up and tested again, because the roster may have changed since the
    // click. One failure stops the start and leaves the selection as it was.
    for (int64_t key : *selectedUnitKeys)
    {
        CharacterUnitModel* unit = roster->TryGet(key);
        if (unit == nullptr || !board->IsUnitEligible(unit))
        {
            DispatchParts::Message(CV_LIT(kUnitCannotGoKey));
            return;
        }
        units->Add(unit);
    }
    // OnUnitClick already keeps the number from going above the requirement, so testing for too
    // few is enough to send exactly the required number.
    if (units->get_Count() < board->GetCurrentValueA())
    {
        DispatchParts::Message(CV_LIT(kNotEnoughUnitsKey));
        return;
    }
    GroupCScreen* self = this;
    // The answer may come after the screen has been destroyed, so the units are updated in any
    // case and the screen is refreshed only if it is still live.
    auto* started = cv::Delegate<void(ServerRequest*)>::FromLambda([self, units](ServerRequest*) {
        for (CharacterUnitModel* unit : *units)
            unit->SetFlag1(1, false);
        if (ScreenParts::IsLive(self))
            self->Refresh();
    });
    auto* failed = cv::Delegate<void(ServerRequest*)>::FromLambda([self](ServerRequest*) {
        DispatchParts::Message(CV_LIT(kStartFailedKey));
        if (ScreenParts::IsLive(self) && self->unitWrap != nullptr)
            self->unitWrap->RepositionChildren(false, 0);
    });
    // The board gets its own copy of the keys because selectedUnitKeys is emptied right after the
    // call.
    auto* keys = cv::New<cv::List<int64_t>>();
    for (int64_t key : *selectedUnitKeys)
        keys->Add(key);
    board->StartMission(keys, started, failed);
    selectedUnitKeys->Clear();
}

// --- Running mission ------------------------------------------------------------------------------

void GroupCScreen::ShowRunningMission()
{
    MissionBoard* board = DispatchParts::DispatchBoard();
    VexraEngine::Transform* r = runningView;
    const int32_t id = board->GetActiveMissionId();
    const int32_t index = board->IndexOfMission(id);
    // The name needs just the id, so it is set before the index test. The remaining fields are
    // read by index and are skipped when the board does not list the active mission.
    DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(r, {0}), DispatchMissionName(id));
    if (index < 0)
        return;
    DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(r, {1}), board->GetRequirementText(index));
    DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(r, {2}), cv::DecimalText(board->GetMissionValueA(index)));
    DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(r, {4}), board->GetBonusTextA(index));
    DispatchParts::SetSprite(ScreenParts::PartAt<NGUI::UISprite>(r, {7}), board->GetMissionTextB(index));
    VexraEngine::Transform* rewards = ScreenParts::ChildAt(DispatchParts::Named(r, CV_LIT(kRewardBoxName)), 0);
    RewardDisplay::Show(board->GetMissionRewardKind(index), board->GetMissionTextA(index),
                        board->GetMissionValueB(index), ScreenParts::PartAt<NGUI::UISprite>(rewards, {0, 0}),
                        ScreenParts::PartAt<NGUI::UILabel>(rewards, {0, 1}), nullptr);
    // The same test as in the unit selection, now on the keys of the units that were sent, so both
    // views agree on the bonus.
    const bool bonus = board->AnyUnitHasBonusClass(board->GetCurrentUnitKeys());
    if (bonus)
        RewardDisplay::Show(1, CV_LIT(kBonusRewardId), board->GetCurrentBonusAmount(),
                            ScreenParts::PartAt<NGUI::UISprite>(rewards, {1, 0}), ScreenParts::PartAt<NGUI::UILabel>(rewards, {1, 1}), nullptr);
    PlaceRewards(rewards, bonus);
    cv::List<cv::Str>* images = board->GetCurrentUnitNames();
    VexraEngine::Transform* imageRow = ScreenParts::ChildAt(r, {5, 0});
    const int32_t slots = ScreenParts::IsLive(imageRow) ? imageRow->get_childCount() : 0;
    // The prefab's slots set the limit. With 5 slots and 3 names the first three are filled and
    // the last two hidden; names beyond the slots are not shown.
    for (int32_t i = 0; i < slots; ++i)
    {
        VexraEngine::Transform* slot = imageRow->GetChild(i);
        const bool shown = i < images->get_Count();
        ScreenParts::SetShown(slot, shown);
        if (shown)
            DispatchParts::SetSprite(ScreenParts::PartOf<NGUI::UISprite>(slot), images->get_Item(i));
    }
    const int32_t status = board->GetCurrentMissionState();
    NGUI::UILabel* statusLabel = ScreenParts::PartOf<NGUI::UILabel>(DispatchParts::Named(r, CV_LIT(kStatusName)));
    VexraEngine::Transform* done = DispatchParts::Named(r, CV_LIT(kDoneName));
    // A finished mission needs no timer, so this branch sets the final look and returns before the
    // coroutine is started.
    if (status == 2)
    {
        ScreenParts::SetShown(done, true);
        ScreenParts::SetShown(ScreenParts::ChildAt(r, 3), false);
        DispatchParts::SetBar(ScreenParts::PartAt<NGUI::UIProgressBar>(r, {3, 1}), 1.0f);
        DispatchParts::SetText(statusLabel, Localization::Get(CV_LIT(kDoneStatusKey)));
        return;
    }
    // States 0 and 1 look the same. Child 3 carries the time label with the bar beneath it, and
    // must be shown again because a finished countdown hides it.
    if (status == 0 || status == 1)
    {
        ScreenParts::SetShown(done, false);
        ScreenParts::SetShown(ScreenParts::ChildAt(r, 3), true);
        DispatchParts::SetText(statusLabel, Localization::Get(CV_LIT(kRunningStatusKey)));
    }
    StartCoroutine(MissionTimer(this));
}

VexraEngine::WaitForSeconds* GroupCScreen::MissionTimerStep(NGUI::UILabel* timeLabel, NGUI::UIProgressBar* bar,
                                                            VexraEngine::GameObject* done)
{
    MissionBoard* board = DispatchParts::DispatchBoard();
    // The remaining time is asked from the board at each step instead of being counted down here,
    // so late or uneven waits do not add up to an error.
    const DispatchSpanParts c = DispatchSplitSpan(board->GetRemainingTime());
    VexraEngine::WaitForSeconds* wait = waitSecond;
    if (c.totalHours >= 1)
    {
        // Uses the total hours, because this format has no days: 26 hours left shows 26, not 2.
        DispatchParts::SetText(timeLabel, DispatchParts::Format2(CV_LIT(kHoursMinutesKey), c.totalHours, c.minutes));
        // No seconds are shown at this range, so a minute's wait suffices. With 1 hour and 30
        // seconds left, the next step comes at about 59 minutes 30 seconds and changes to steps of
        // one second.
        wait = waitMinute;
    }
    else if (c.totalMinutes >= 1)
        DispatchParts::SetText(timeLabel, DispatchParts::Format2(CV_LIT(kMinutesSecondsKey), c.minutes, c.seconds));
    else if (c.totalSeconds > 0)
        DispatchParts::SetText(timeLabel, DispatchParts::Format1(CV_LIT(kTimerSecondsKey), c.seconds));
    else
    {
        // Hiding the time label's object also hides the bar, which is its child. The bar is still
        // filled, so it does not keep an old value for the next time it appears.
        if (ScreenParts::IsLive(timeLabel))
            timeLabel->get_gameObject()->SetActive(false);
        DispatchParts::SetBar(bar, 1.0f);
        DispatchParts::ShowObject(done, true);
        DispatchParts::SetText(ScreenParts::PartOf<NGUI::UILabel>(DispatchParts::Named(runningView, CV_LIT(kStatusName))), Localization::Get(CV_LIT(kDoneStatusKey)));
        return nullptr;
    }
    DispatchParts::SetBar(bar, board->GetProgress());
    return wait;
}

// Static, with the screen as a parameter, so that the loop can test whether the screen is still
// live before using it. The label, bar and done mark are looked up once and reused for all steps.
cv::Coroutine GroupCScreen::MissionTimer(GroupCScreen* screen)
{
    VexraEngine::Transform* view = screen->runningView;
    NGUI::UILabel* timeLabel = ScreenParts::PartAt<NGUI::UILabel>(view, {3});
    NGUI::UIProgressBar* bar = ScreenParts::PartAt<NGUI::UIProgressBar>(view, {3, 1});
    VexraEngine::Transform* doneAt = DispatchParts::Named(view, CV_LIT(kDoneName));
    VexraEngine::GameObject* done = ScreenParts::IsLive(doneAt) ? doneAt->get_gameObject() : nullptr;
    // Clears a done mark left from an earlier mission; MissionTimerStep shows it again when the
    // time is up.
    DispatchParts::ShowObject(done, false);
    // Tested again after each wait, since the screen may be destroyed in between. The other way
    // out is a step that returns null.
    while (ScreenParts::IsLive(screen))
    {
        VexraEngine::WaitForSeconds* wait = screen->MissionTimerStep(timeLabel, bar, done);
        if (wait == nullptr)
            co_return;
        co_yield wait;
    }
}

// Refresh runs as the callback, so the screen goes back to the list once the board has no active
// mission.
void GroupCScreen::SendEndMission() { DispatchParts::DispatchBoard()->CloseMission(cv::Bind<&GroupCScreen::Refresh>(this)); }
}  // namespace Game
