#include "Game/UI/Screens/Dispatch/GroupCScreen.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/GameFieldManager.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Game/Player/MissionBoard.h"
#include "Game/Player/UnitRosterManager.h"
#include "Game/Player/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/ModelTable.h"
#include "Game/Server/ServerDataList.h"
#include "Game/UI/MessageBoxManager.h"
#include "Game/UI/ScreenParts.h"
#include "Game/UI/Screens/Dispatch/DispatchParts.h"
#include "Game/UI/RewardDisplay.h"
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
using ScreenParts::ChildAt;
using ScreenParts::IsLive;
using ScreenParts::PartAt;
using ScreenParts::PartOf;
using ScreenParts::SetShown;
using System::TimeSpan;
using VexraEngine::GameObject;
using VexraEngine::Transform;

using namespace DispatchParts;

namespace
{




cv::Str MissionName(int32_t id) { return Localization::Get(cv::DecimalText(id) + CV_LIT(GroupCScreen::kNameSuffix)); }

int32_t TagValueOnParent(NGUI::UIButton* button)
{
    if (!IsLive(button))
        return 0;
    Transform* parent = button->get_transform()->get_parent();
    IntTag* tag = IsLive(parent) ? PartOf<IntTag>(parent) : nullptr;
    return tag != nullptr ? tag->get_Value() : 0;
}

// The span's whole components (a negative span counts as zero).
struct SpanParts
{
    int64_t days, hours, minutes, seconds, totalHours, totalMinutes, totalSeconds;
};
SpanParts Split(TimeSpan span)
{
    const int64_t ticks = span.get_Ticks() < 0 ? 0 : span.get_Ticks();
    SpanParts c{};
    c.totalSeconds = ticks / TimeSpan::TicksPerSecond;
    c.totalMinutes = ticks / TimeSpan::TicksPerMinute;
    c.totalHours = ticks / TimeSpan::TicksPerHour;
    c.days = ticks / TimeSpan::TicksPerDay;
    c.hours = c.totalHours % 24;
    c.minutes = c.totalMinutes % 60;
    c.seconds = c.totalSeconds % 60;
    return c;
}
}  // namespace

GroupCScreen::GroupCScreen()
    : unitCandidates(cv::New<cv::List<CharacterUnitModel*>>()), selectedUnitKeys(cv::New<cv::List<int64_t>>()),
      waitMinute(cv::New<VexraEngine::WaitForSeconds>(60.0f)), waitSecond(cv::New<VexraEngine::WaitForSeconds>(1.0f))
{
}

// --- Structure, views, mission list and refresh ---------------------------------------------------

void GroupCScreen::Awake()
{
    rootTransform = get_transform();
    missionView = ChildAt(rootTransform, 0);
    runningView = ChildAt(rootTransform, 1);
    levelView = ChildAt(rootTransform, 2);
    unitSelectView = ChildAt(rootTransform, 3);
    missionWrap = PartAt<NGUI::UIWrapContent>(missionView, {0, 0, 0});
    unitWrap = PartAt<NGUI::UIWrapContent>(unitSelectView, {0, 0});
    refreshButton = Named(missionView, CV_LIT(kRefreshButtonName));
    ticketRefreshButton = Named(missionView, CV_LIT(kTicketRefreshButtonName));
    if (missionWrap != nullptr && IsLive(missionItemPrefab))
    {
        auto* items = cv::New<cv::List<GameObject*>>();
        for (int32_t i = 0; i < kMissionItems; ++i)
        {
            GameObject* item = NGUI::NGUITools::AddChild(missionWrap->get_gameObject(), missionItemPrefab);
            item->SetActive(true);
            item->set_name(item->get_name() + cv::DecimalText(i));
            if (auto* button = PartOf<NGUI::UIButton>(Named(item->get_transform(), CV_LIT(kItemButtonName))))
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&GroupCScreen::OnMissionClick>(this));
            items->Add(item);
        }
        // The kit's wrap content takes its rows from the active children: the items are shown and
        // collected first (whatever the prefab's own state), then hidden until the list shows them.
        missionWrap->CollectActiveChildren();
        missionWrap->onInitializeItem = cv::Bind<&GroupCScreen::InitMissionItem>(this);
        for (GameObject* item : *items)
            item->SetActive(false);
    }
    if (unitWrap != nullptr && IsLive(unitItemPrefab))
    {
        for (int32_t i = 0; i < kUnitCards; ++i)
        {
            GameObject* card = NGUI::NGUITools::AddChild(unitWrap->get_gameObject(), unitItemPrefab);
            card->SetActive(true);
            if (auto* button = PartOf<NGUI::UIButton>(card->get_transform()))
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&GroupCScreen::OnUnitClick>(this));
        }
        unitWrap->CollectActiveChildren();
        unitWrap->onInitializeItem = cv::Bind<&GroupCScreen::InitUnitItem>(this);
    }
}

void GroupCScreen::OnEnable()
{
    selectedUnitKeys->Clear();
    unitCandidates->Clear();
    LoadMissions();
    if (GameFieldManager::GetInstance() != nullptr && GameFieldManager::GetInstance()->CanInteract(kGuideId))
        NextGuideStep();
}

void GroupCScreen::OnDisable()
{
    selectedUnitKeys->Clear();
    unitCandidates->Clear();
}

void GroupCScreen::LoadMissions() { DispatchBoard()->EnsureMissions(cv::Bind<&GroupCScreen::Refresh>(this)); }

Transform* GroupCScreen::CountLabelObject() const { return Named(rootTransform, CV_LIT(kCountLabelName)); }

void GroupCScreen::ShowOnly(Transform* view)
{
    for (Transform* each : {missionView, runningView, levelView, unitSelectView})
        SetShown(each, each == view);
    ShowObject(viewFrame, view != unitSelectView);
}

void GroupCScreen::Refresh()
{
    MissionBoard* board = DispatchBoard();
    selectedUnitKeys->Clear();
    Transform* countObject = CountLabelObject();
    SetText(PartOf<NGUI::UILabel>(countObject),
            Format2(CV_LIT(kCountFormatKey), board->GetRemainingDispatches(), board->GetMaxDispatches()));
    if (currentTab == 1)
    {
        ShowOnly(levelView);
        return;
    }
    if (board->HasActiveMission())
    {
        if (missionWrap != nullptr)
            missionWrap->ShowFirstItems(0);
        ShowOnly(runningView);
        ShowRunningMission();
        if (missionWrap != nullptr)
            missionWrap->RepositionChildren(false, 0);
        return;
    }
    ShowOnly(missionView);
    SetShown(countObject, true);
    const int32_t n = board->GetMissionCount();
    if (missionWrap != nullptr)
    {
        GameObject* list = missionWrap->get_gameObject();
        if (n > 0)
        {
            if (!list->get_activeInHierarchy())
                list->SetActive(true);
            SetShown(ChildAt(missionView, 1), false);
            missionWrap->ShowFirstItems(n);
        }
        else
        {
            list->SetActive(false);
            SetShown(ChildAt(missionView, 1), true);
        }
    }
    const int32_t free = board->GetFreeRefreshes();
    if (free >= 1)
    {
        SetShown(ticketRefreshButton, false);
        SetShown(refreshButton, true);
        SetText(PartAt<NGUI::UILabel>(refreshButton, {0}), Format2(CV_LIT(kCountFormatKey), free, board->GetMaxFreeRefreshes()));
    }
    else if (GetTicketCount() >= 1)
    {
        SetShown(ticketRefreshButton, true);
        SetShown(refreshButton, false);
        SetText(PartAt<NGUI::UILabel>(ticketRefreshButton, {0}), CV_LIT(kTicketCostPrefix) + cv::DecimalText(1));
    }
    else
    {
        SetShown(ticketRefreshButton, false);
        SetShown(refreshButton, true);
        SetText(PartAt<NGUI::UILabel>(refreshButton, {0}), CV_LIT(kCurrencyCostPrefix) + cv::DecimalText(PaidRefreshCost()));
    }
    if (missionWrap != nullptr)
        missionWrap->RepositionChildren(false, 0);
}

void GroupCScreen::OnTabClick() { SetTab(IntTag::ValueOn(NGUI::UIButton::current, currentTab)); }

void GroupCScreen::SetTab(int32_t tab)
{
    currentTab = tab;
    if (tab == 1)
        ShowLevelView(true);
    else if (tab == 0)
        Refresh();
}

void GroupCScreen::InitMissionItem(GameObject* item, int32_t, int32_t realIndex)
{
    if (!IsLive(item))
        return;
    item->SetActive(true);
    MissionBoard* board = DispatchBoard();
    if (realIndex < 0 || realIndex >= board->GetMissionCount())
        return;
    Transform* t = item->get_transform();
    Transform* rewardBox = Named(t, CV_LIT(kRewardBoxName));
    const int32_t id = board->GetMissionId(realIndex);
    IntTag* tag = PartOf<IntTag>(t);
    if (tag == nullptr)
        tag = item->AddComponent<IntTag>();
    tag->set_Value(id);
    SetText(PartAt<NGUI::UILabel>(t, {1}), MissionName(id));
    SetText(PartAt<NGUI::UILabel>(t, {2, 0}), board->GetRequirementText(realIndex));
    SetText(PartAt<NGUI::UILabel>(t, {3, 0}), cv::DecimalText(board->GetMissionValueA(realIndex)));
    SetText(PartAt<NGUI::UILabel>(t, {4, 0}), FormatDuration(board->GetMissionTime(id)));
    RewardDisplay::Show(board->GetMissionRewardKind(realIndex), board->GetMissionTextA(realIndex),
                        board->GetMissionValueB(realIndex), PartAt<NGUI::UISprite>(rewardBox, {0}),
                        PartAt<NGUI::UILabel>(rewardBox, {1}), PartAt<NGUI::UILabel>(rewardBox, {2}));
    SetSprite(PartAt<NGUI::UISprite>(t, {0}), board->GetMissionTextB(realIndex));
    SetText(PartAt<NGUI::UILabel>(t, {5, 0}), board->GetBonusTextB(realIndex));
}

void GroupCScreen::OnMissionClick()
{
    const int32_t id = TagValueOnParent(NGUI::UIButton::current);
    if (!DispatchBoard()->SelectMission(id))
    {
        Message(CV_LIT(kMissionNotAvailableKey));
        return;
    }
    if (DispatchBoard()->CanDispatch())
        OpenUnitSelection();
    else
        Message(CV_LIT(kNoDispatchLeftKey));
}

void GroupCScreen::OnRefreshClick()
{
    MissionBoard* board = DispatchBoard();
    if (board->GetFreeRefreshes() >= 1)
    {
        Confirm(Localization::Get(CV_LIT(kRefreshFreeKey)), cv::Bind<&GroupCScreen::SendRefreshFree>(this));
        return;
    }
    if (const int32_t tickets = GetTicketCount(); tickets >= 1)
    {
        Confirm(Format1(CV_LIT(kRefreshTicketKey), tickets), cv::Bind<&GroupCScreen::SendRefreshTicket>(this));
        return;
    }
    const int32_t cost = PaidRefreshCost();
    // The check shows its own shortage message.
    if (UserProfile::get_Instance()->CheckCurrencyB(-cost))
        Confirm(Format1(CV_LIT(kRefreshPaidKey), cost), cv::Bind<&GroupCScreen::SendRefreshPaid>(this));
}

void GroupCScreen::SendRefreshFree() { DispatchBoard()->SendMissionOption(1, cv::Bind<&GroupCScreen::Refresh>(this)); }
void GroupCScreen::SendRefreshTicket() { DispatchBoard()->SendMissionOption(3, cv::Bind<&GroupCScreen::Refresh>(this)); }
void GroupCScreen::SendRefreshPaid() { DispatchBoard()->SendMissionOption(2, cv::Bind<&GroupCScreen::Refresh>(this)); }

int32_t GroupCScreen::PaidRefreshCost()
{
    const int32_t cost =
        ModelTable::get_Instance()->GetIntValue(CV_LIT(kPaidRefreshCostKey), cv::BoxValue<int32_t>(kPaidRefreshDefault));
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

cv::Str GroupCScreen::FormatDuration(TimeSpan span)
{
    const SpanParts c = Split(span);
    if (c.days >= 1)
        return Format2(CV_LIT(kDaysHoursKey), c.days, c.hours);
    if (c.hours >= 1)
        return Format2(CV_LIT(kHoursMinutesKey), c.hours, c.minutes);
    if (c.minutes >= 1)
        return Format1(CV_LIT(kMinutesKey), c.minutes);
    return Format1(CV_LIT(kSecondsKey), c.seconds);
}

// --- Unit selection -------------------------------------------------------------------------------

Transform* GroupCScreen::RewardRow() const { return ChildAt(unitSelectView, 3); }

void GroupCScreen::OpenUnitSelection()
{
    MissionBoard* board = DispatchBoard();
    const int32_t id = TagValueOnParent(NGUI::UIButton::current);
    if (!board->SelectMission(id))
    {
        Message(CV_LIT(kMissionNotAvailableKey));
        return;
    }
    unitCandidates->Clear();
    for (CharacterUnitModel* unit : *UnitRosterManager::get_Instance()->GetPartyUnitList())
        if (board->IsUnitEligible(unit))
            unitCandidates->Add(unit);
    ShowOnly(unitSelectView);
    SetShown(CountLabelObject(), false);
    Transform* rewards = RewardRow();
    PlaceRewards(rewards, false);
    const int32_t index = board->IndexOfMission(id);
    SetText(PartAt<NGUI::UILabel>(unitSelectView, {1}), Format1(CV_LIT(kRequiredUnitsKey), board->GetMissionValueA(index)));
    RewardDisplay::Show(board->GetMissionRewardKind(index), board->GetMissionTextA(index),
                        board->GetMissionValueB(index), PartAt<NGUI::UISprite>(rewards, {0, 0}),
                        PartAt<NGUI::UILabel>(rewards, {0, 1}), nullptr);
    SetText(PartAt<NGUI::UILabel>(unitSelectView, {2}), board->GetBonusTextA(index));
    const int32_t q = unitCandidates->get_Count();
    SetShown(Named(unitSelectView, CV_LIT(kNoUnitsName)), q <= 0);
    board->SortByRequiredStat(unitCandidates);
    if (unitWrap != nullptr)
    {
        unitWrap->get_gameObject()->SetActive(q > 0);
        unitWrap->ShowFirstItems(q);
        unitWrap->RepositionChildren(false, 0);
    }
    NGUI::UILabel* count = PartAt<NGUI::UILabel>(unitSelectView, {1});
    SetText(PartOf<NGUI::UILabel>(Named(unitSelectView, CV_LIT(kSummaryName))),
            Localization::Get(CV_LIT(kSummaryKey)) + Localization::Format(CV_LIT(kSummaryFormatKey), count != nullptr ? count->get_text().Get() : nullptr,
                                                     nullptr));
}

void GroupCScreen::InitUnitItem(GameObject* card, int32_t, int32_t realIndex)
{
    if (!IsLive(card))
        return;
    if (realIndex < 0 || realIndex >= unitCandidates->get_Count())
    {
        card->SetActive(false);
        return;
    }
    card->SetActive(true);
    CharacterUnitModel* unit = unitCandidates->get_Item(realIndex);
    MissionBoard* board = DispatchBoard();
    Transform* t = card->get_transform();
    const int64_t key = unit->GetUnitKey();
    IntTag* tag = PartOf<IntTag>(t);
    if (tag == nullptr)
        tag = card->AddComponent<IntTag>();
    // The card's tag is the unit's index among the candidates; the key is read back from it.
    tag->set_Value(realIndex);
    if (auto* portrait = PartAt<NGUI::UITexture>(t, {0}))
        portrait->set_mainTexture(VexraEngine::Resources::Load<VexraEngine::Texture>(unit->GetDisplayName()));
    Transform* info = ChildAt(t, 3);
    SetSprite(PartAt<NGUI::UISprite>(info, {0}), CV_LIT(kBandSpritePrefix) + cv::DecimalText(unit->GetBand()));
    SetText(PartAt<NGUI::UILabel>(info, {1, 0}), board->GetRequiredStatLabel());
    SetText(PartAt<NGUI::UILabel>(info, {1}), cv::DecimalText(board->GetRequiredStatOf(unit)));
    SetText(PartAt<NGUI::UILabel>(info, {2, 0}), Localization::Get(cv::EmptyString()));
    SetText(PartAt<NGUI::UILabel>(info, {2}), Localization::Get(unit->GetClassTextKey()));
    SetText(PartAt<NGUI::UILabel>(info, {3}), CV_LIT(kLevelPrefix) + cv::DecimalText(unit->GetLevel()));
    SetShown(ChildAt(t, 1), false);
    Transform* overlay = ChildAt(t, 4);
    if (selectedUnitKeys->Contains(key))
    {
        SetShown(overlay, true);
        SetShown(ChildAt(overlay, 0), true);
        SetShown(ChildAt(overlay, 1), false);
    }
    else if (unit->IsAway())
    {
        SetShown(overlay, true);
        SetShown(ChildAt(overlay, 0), false);
        SetShown(ChildAt(overlay, 1), true);
    }
    else
    {
        SetShown(overlay, false);
        SetShown(ChildAt(overlay, 1), false);
    }
}

void GroupCScreen::UpdateSelectionLabels()
{
    MissionBoard* board = DispatchBoard();
    NGUI::UILabel* count = PartAt<NGUI::UILabel>(unitSelectView, {1});
    const cv::Str countText = Format2(CV_LIT(kCountFormatKey), selectedUnitKeys->get_Count(), board->GetCurrentValueA());
    SetText(count, countText);
    SetText(PartOf<NGUI::UILabel>(Named(unitSelectView, CV_LIT(kSummaryName))),
            Localization::Get(CV_LIT(kSummaryKey)) + Localization::Format(CV_LIT(kSummaryFormatKey), countText.Get(), nullptr));
    Transform* rewards = RewardRow();
    const bool bonus = board->AnyUnitHasBonusClass(selectedUnitKeys);
    if (bonus)
        SetText(PartAt<NGUI::UILabel>(rewards, {1, 1}), CV_LIT(kBonusPrefix) + cv::DecimalText(board->GetCurrentBonusAmount()));
    PlaceRewards(rewards, bonus);
}

void GroupCScreen::PlaceRewards(Transform* row, bool bonus)
{
    Transform* main = ChildAt(row, 0);
    Transform* extra = ChildAt(row, 1);
    SetShown(extra, bonus);
    if (IsLive(main))
        main->set_localPosition(Vector3f(bonus ? -kRewardOffset : 0.0f, 0.0f, 0.0f));
    if (bonus && IsLive(extra))
        extra->set_localPosition(Vector3f(kRewardOffset, 0.0f, 0.0f));
}

void GroupCScreen::OnUnitClick()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    const int32_t index = IntTag::ValueOn(button, -1);
    if (index < 0 || index >= unitCandidates->get_Count())
        return;
    CharacterUnitModel* unit = unitCandidates->get_Item(index);
    const int64_t key = unit->GetUnitKey();
    MissionBoard* board = DispatchBoard();
    bool selected = false;
    if (unit->IsAway())
    {
        Message(CV_LIT(kUnitUnavailableKey));
        return;
    }
    if (selectedUnitKeys->Contains(key))
        selectedUnitKeys->Remove(key);
    else if (selectedUnitKeys->get_Count() >= board->GetCurrentValueA())
    {
        Message(CV_LIT(kSelectionFullKey));
        return;
    }
    else if (board->IsUnitEligible(unit))
    {
        selectedUnitKeys->Add(key);
        selected = true;
    }
    Transform* overlay = IsLive(button) ? ChildAt(button->get_transform(), 4) : nullptr;
    SetShown(overlay, selected);
    SetShown(ChildAt(overlay, 0), selected);
    UpdateSelectionLabels();
}

void GroupCScreen::OnStartClick()
{
    MissionBoard* board = DispatchBoard();
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    auto* units = cv::New<cv::List<CharacterUnitModel*>>();
    for (int64_t key : *selectedUnitKeys)
    {
        CharacterUnitModel* unit = roster->TryGet(key);
        if (unit == nullptr || !board->IsUnitEligible(unit))
        {
            Message(CV_LIT(kUnitCannotGoKey));
            return;
        }
        units->Add(unit);
    }
    if (units->get_Count() < board->GetCurrentValueA())
    {
        Message(CV_LIT(kNotEnoughUnitsKey));
        return;
    }
    GroupCScreen* self = this;
    auto* started = cv::Delegate<void(ServerRequest*)>::FromLambda([self, units](ServerRequest*) {
        for (CharacterUnitModel* unit : *units)
            unit->SetFlag1(1, false);
        if (IsLive(self))
            self->Refresh();
    });
    auto* failed = cv::Delegate<void(ServerRequest*)>::FromLambda([self](ServerRequest*) {
        Message(CV_LIT(kStartFailedKey));
        if (IsLive(self) && self->unitWrap != nullptr)
            self->unitWrap->RepositionChildren(false, 0);
    });
    auto* keys = cv::New<cv::List<int64_t>>();
    for (int64_t key : *selectedUnitKeys)
        keys->Add(key);
    board->StartMission(keys, started, failed);
    selectedUnitKeys->Clear();
}

// --- Running mission ------------------------------------------------------------------------------

void GroupCScreen::ShowRunningMission()
{
    MissionBoard* board = DispatchBoard();
    Transform* r = runningView;
    const int32_t id = board->GetActiveMissionId();
    const int32_t index = board->IndexOfMission(id);
    SetText(PartAt<NGUI::UILabel>(r, {0}), MissionName(id));
    if (index < 0)
        return;
    SetText(PartAt<NGUI::UILabel>(r, {1}), board->GetRequirementText(index));
    SetText(PartAt<NGUI::UILabel>(r, {2}), cv::DecimalText(board->GetMissionValueA(index)));
    SetText(PartAt<NGUI::UILabel>(r, {4}), board->GetBonusTextA(index));
    SetSprite(PartAt<NGUI::UISprite>(r, {7}), board->GetMissionTextB(index));
    Transform* rewards = ChildAt(Named(r, CV_LIT(kRewardBoxName)), 0);
    RewardDisplay::Show(board->GetMissionRewardKind(index), board->GetMissionTextA(index),
                        board->GetMissionValueB(index), PartAt<NGUI::UISprite>(rewards, {0, 0}),
                        PartAt<NGUI::UILabel>(rewards, {0, 1}), nullptr);
    const bool bonus = board->AnyUnitHasBonusClass(board->GetCurrentUnitKeys());
    if (bonus)
        RewardDisplay::Show(1, CV_LIT(kBonusRewardId), board->GetCurrentBonusAmount(),
                            PartAt<NGUI::UISprite>(rewards, {1, 0}), PartAt<NGUI::UILabel>(rewards, {1, 1}), nullptr);
    PlaceRewards(rewards, bonus);
    cv::List<cv::Str>* images = board->GetCurrentUnitNames();
    Transform* imageRow = ChildAt(r, {5, 0});
    const int32_t slots = IsLive(imageRow) ? imageRow->get_childCount() : 0;
    for (int32_t i = 0; i < slots; ++i)
    {
        Transform* slot = imageRow->GetChild(i);
        const bool shown = i < images->get_Count();
        SetShown(slot, shown);
        if (shown)
            SetSprite(PartOf<NGUI::UISprite>(slot), images->get_Item(i));
    }
    const int32_t status = board->GetCurrentMissionState();
    NGUI::UILabel* statusLabel = PartOf<NGUI::UILabel>(Named(r, CV_LIT(kStatusName)));
    Transform* done = Named(r, CV_LIT(kDoneName));
    if (status == 2)
    {
        SetShown(done, true);
        SetShown(ChildAt(r, 3), false);
        SetBar(PartAt<NGUI::UIProgressBar>(r, {3, 1}), 1.0f);
        SetText(statusLabel, Localization::Get(CV_LIT(kDoneStatusKey)));
        return;
    }
    if (status == 0 || status == 1)
    {
        SetShown(done, false);
        SetShown(ChildAt(r, 3), true);
        SetText(statusLabel, Localization::Get(CV_LIT(kRunningStatusKey)));
    }
    StartCoroutine(MissionTimer(this));
}

VexraEngine::WaitForSeconds* GroupCScreen::MissionTimerStep(NGUI::UILabel* timeLabel, NGUI::UIProgressBar* bar,
                                                            GameObject* done)
{
    MissionBoard* board = DispatchBoard();
    const SpanParts c = Split(board->GetRemainingTime());
    VexraEngine::WaitForSeconds* wait = waitSecond;
    if (c.totalHours >= 1)
    {
        SetText(timeLabel, Format2(CV_LIT(kHoursMinutesKey), c.totalHours, c.minutes));
        wait = waitMinute;
    }
    else if (c.totalMinutes >= 1)
        SetText(timeLabel, Format2(CV_LIT(kMinutesSecondsKey), c.minutes, c.seconds));
    else if (c.totalSeconds > 0)
        SetText(timeLabel, Format1(CV_LIT(kTimerSecondsKey), c.seconds));
    else
    {
        if (IsLive(timeLabel))
            timeLabel->get_gameObject()->SetActive(false);
        SetBar(bar, 1.0f);
        ShowObject(done, true);
        SetText(PartOf<NGUI::UILabel>(Named(runningView, CV_LIT(kStatusName))), Localization::Get(CV_LIT(kDoneStatusKey)));
        return nullptr;
    }
    SetBar(bar, board->GetProgress());
    return wait;
}

cv::Coroutine GroupCScreen::MissionTimer(GroupCScreen* screen)
{
    Transform* view = screen->runningView;
    NGUI::UILabel* timeLabel = PartAt<NGUI::UILabel>(view, {3});
    NGUI::UIProgressBar* bar = PartAt<NGUI::UIProgressBar>(view, {3, 1});
    Transform* doneAt = Named(view, CV_LIT(kDoneName));
    GameObject* done = IsLive(doneAt) ? doneAt->get_gameObject() : nullptr;
    ShowObject(done, false);
    while (IsLive(screen))
    {
        VexraEngine::WaitForSeconds* wait = screen->MissionTimerStep(timeLabel, bar, done);
        if (wait == nullptr)
            co_return;
        co_yield wait;
    }
}

void GroupCScreen::SendEndMission() { DispatchBoard()->CloseMission(cv::Bind<&GroupCScreen::Refresh>(this)); }
}  // namespace Game
