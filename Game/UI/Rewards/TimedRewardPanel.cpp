/*
 * Runs a popup of four rewards that are claimed in turn, each after enough use has built up since
 * the last claim. Awake makes the slots and finds the labels, Start hides the slots and asks the
 * server for the data, and Setup fills them when the data arrive and starts a loop that refreshes
 * the progress. A click reaches ClaimSlot, which checks and sends the claim, and OnClaimReply
 * takes the new claimed count from the answer. Both refresh methods draw from that count, so it
 * has to be updated before they are called.
 */
#include "Game/UI/Rewards/TimedRewardPanel.h"

#include <algorithm>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/Data/UiNameCode.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Session/SessionRecord.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
template <class T>
T* TimedSlotPart(VexraEngine::Transform* slot, int32_t child)
{
    return ScreenParts::PartAt<T>(slot, {child});
}

template <class T>
T* TimedSlotNamed(VexraEngine::Transform* slot, const char16_t* name)
{
    return ScreenParts::PartOf<T>(UIManager::FindNamed(slot, name));
}

void TimedSetText(NGUI::UILabel* label, cv::Str text)
{
    if (label != nullptr)
        label->set_text(text);
}

bool TimedSessionReady() { return ServerSession::get_Instance()->IsReady(); }
}  // namespace

// With a step of 30, one reward claimed and 15 used, the value is 0.25 + 15/120 = 0.375. With 45
// used the sum would be 0.625, so it is cut to 0.5, the next reward's quarter.
float TimedRewardPanel::ProgressValue(int32_t claimed, int32_t used, int32_t step)
{
    const float quarters = static_cast<float>(claimed) * 0.25f;
    const float next = static_cast<float>(claimed + 1) * 0.25f;
    // A step of 0 or less cannot be divided by; the next reward then counts as reached.
    if (step <= 0)
        return next;
    return std::min(quarters + static_cast<float>(used) / static_cast<float>(step * 4), next);
}

int32_t TimedRewardPanel::RemainingCount(int32_t used, int32_t step) { return std::max(step - used, 0); }

// The index runs from 0 here, while TimedRewardData::SlotAt and the button tags count from 1. Null
// comes back for an index out of range and for slots that Awake did not make, so callers test the
// result.
VexraEngine::Transform* TimedRewardPanel::SlotAt(int32_t index) const
{
    return slotList != nullptr && index >= 0 && index < slotList->get_Count()
               ? static_cast<VexraEngine::Transform*>((*slotList)[index])
               : nullptr;
}

void TimedRewardPanel::Awake()
{
    VexraEngine::Transform* root = get_transform();
    if (!ScreenParts::IsLive(slotContainer))
        slotContainer = UIManager::FindNamed(root, kSlotContainerName);
    progressBar = ScreenParts::PartAt<NGUI::UIProgressBar>(root, {1});
    timeLabel = ScreenParts::PartOf<NGUI::UILabel>(UIManager::FindNamed(root, kTimeLabelName));
    remainingLabel = ScreenParts::PartOf<NGUI::UILabel>(UIManager::FindNamed(root, kRemainingName));
    // Made before the early returns below, so a panel without a container or prefab has an empty
    // list and SlotAt answers null for it.
    slotList = cv::New<cv::List<System::Object*>>();
    if (!ScreenParts::IsLive(slotContainer))
    {
        GameLog::Error(CV_LIT(u"Timed rewards: the panel has no slot container."));
        return;
    }
    VexraEngine::GameObject* prefab = ScreenParts::IsLive(slotPrefab) ? slotPrefab : nullptr;
    if (prefab == nullptr)
        if (VexraEngine::Transform* kept = UIManager::FindNamed(slotContainer, kSlotTemplateName))
        {
            prefab = kept->get_gameObject();
            // The template sits in the container itself and would show as an extra slot. Its
            // copies are switched on one by one below.
            prefab->SetActive(false);
        }
    if (prefab == nullptr)
    {
        GameLog::Error(CV_LIT(u"Timed rewards: the panel has no slot prefab."));
        return;
    }
    for (int32_t i = 0; i < TimedRewardData::kSlotCount; ++i)
    {
        VexraEngine::GameObject* slot = NGUI::NGUITools::AddChild(slotContainer->get_gameObject(), prefab);
        slot->SetActive(true);
        slot->get_transform()->set_localPosition(
            GameSceneManager::CenteredRowOffset(TimedRewardData::kSlotCount, i, kSlotSpacing));
        // Added before the button is looked up, so a slot without a button still keeps its place
        // and the later indices stay right.
        slotList->Add(slot->get_transform());
        auto* button = TimedSlotNamed<NGUI::UIButton>(slot->get_transform(), kSlotButtonName);
        if (button == nullptr)
            continue;
        IntTag* tag = button->GetComponent<IntTag>();
        if (!ScreenParts::IsLive(tag))
            tag = button->get_gameObject()->AddComponent<IntTag>();
        // Tags start at 1, which leaves 0 free to mean a button without a tag in OnSlotClicked.
        tag->set_Value(i + 1);
        NGUI::EventDelegate::Add(button->onClick, cv::Bind<&TimedRewardPanel::OnSlotClicked>(this));
    }
}

void TimedRewardPanel::Start()
{
    // Slots stay hidden until Setup has a reward to put in them.
    for (int32_t i = 0; i < TimedRewardData::kSlotCount; ++i)
        ScreenParts::SetShown(SlotAt(i), false);
    ServerResultHandlers::Send1214(kDataRequestMode, nullptr, nullptr);
    // The count stored by the last claim's answer, or 0 when nothing is stored under the key.
    claimedCount = CommonUtil::ToInt(ParameterStore::Get(CV_LIT(kClaimedKey), cv::BoxValue<int32_t>(0)).Get());
}

// May run more than once: the labels are overwritten and the refresh loop is replaced. A slot
// whose reward is missing from the data is skipped and keeps its present state.
void TimedRewardPanel::Setup(TimedRewardData* data)
{
    if (data == nullptr)
        return;
    rewardData = data;
    stepCount = data->step;
    RewardManager* rewards = RewardManager::get_Instance();
    for (int32_t i = 0; i < TimedRewardData::kSlotCount; ++i)
    {
        VexraEngine::Transform* slot = SlotAt(i);
        TimedRewardSlot* reward = data->SlotAt(i + 1);
        if (slot == nullptr || reward == nullptr)
            continue;
        ScreenParts::SetShown(slot, true);
        if (auto* icon = TimedSlotPart<NGUI::UISprite>(slot, 0))
            icon->set_spriteName(rewards->GetIconNameByName(reward->kindName, reward->item));
        TimedSetText(TimedSlotPart<NGUI::UILabel>(slot, 1), rewards->GetDisplayNameByName(reward->kindName, reward->item));
        TimedSetText(TimedSlotPart<NGUI::UILabel>(slot, 2), cv::DecimalText(reward->amount));
        // The total use needed from the start: with a step of 30 the third slot (i = 2) shows 90.
        // The step is widened first so that the product is computed in 64 bits.
        TimedSetText(TimedSlotPart<NGUI::UILabel>(slot, 3),
                     cv::Format(Localization::Get(CV_LIT(kRequirementKey)), int64_t{stepCount} * (i + 1)));
    }
    // Without this a second Setup would leave two loops running on the same panel.
    if (refreshRoutine != nullptr)
        StopCoroutine(refreshRoutine);
    refreshRoutine = StartCoroutine(RefreshLoop(this));
    // The loop refreshes only the progress part. The claimed look changes with claimedCount alone,
    // so it is drawn here and after a claim.
    RefreshSlots();
}

void TimedRewardPanel::SetLabel(System::Object* value)
{
    if (auto* data = cv::As<TimedRewardData>(value))
        Setup(data);
}

cv::Coroutine TimedRewardPanel::RefreshLoop(TimedRewardPanel* panel)
{
    auto* wait = cv::New<VexraEngine::WaitForSeconds>(kRefreshSeconds);
    for (;;)
    {
        // The panel can be destroyed while the loop waits, so it is tested on each turn before
        // use.
        if (!ScreenParts::IsLive(panel))
            co_return;
        panel->RefreshProgress();
        co_yield wait;
    }
}

void TimedRewardPanel::RefreshSlots()
{
    for (int32_t i = 0; i < TimedRewardData::kSlotCount; ++i)
    {
        VexraEngine::Transform* slot = SlotAt(i);
        if (slot == nullptr)
            continue;
        // Rewards are claimed in order, so a count of 2 marks slots 0 and 1 as claimed.
        const bool claimed = i < claimedCount;
        if (auto* background = TimedSlotNamed<NGUI::UISprite>(slot, kBackgroundName))
            background->set_color(claimed ? ColorRGBAf(0.0f, 1.0f, 1.0f, 1.0f) : ColorRGBAf(0.36f, 0.0f, 0.0f, 1.0f));
        ScreenParts::SetShown(UIManager::FindNamed(slot, kSlotButtonName), !claimed);
        ScreenParts::SetShown(UIManager::FindNamed(slot, kClaimedMarkName), claimed);
    }
}

void TimedRewardPanel::RefreshProgress()
{
    // Until the session is ready the widgets keep what they last showed.
    if (!TimedSessionReady())
        return;
    const int32_t used = SessionRecord::get_Instance()->GetUsedCount();
    if (progressBar != nullptr)
        progressBar->set_value(ProgressValue(claimedCount, used, stepCount));
    TimedSetText(remainingLabel, cv::DecimalText(RemainingCount(used, stepCount)));
    // A reset time already past counts as 0 and not as a negative time. For 3 h 25 min left, the
    // format gets 3 and 205 % 60 = 25.
    const int64_t ticks = std::max<int64_t>(UserProfile::GetTimeUntilDailyReset().get_Ticks(), 0);
    TimedSetText(timeLabel, cv::Format(Localization::Get(CV_LIT(kTimeFormatKey)), ticks / System::TimeSpan::TicksPerHour,
                                       ticks / System::TimeSpan::TicksPerMinute % 60));
    // The next reward's index from 0: with two claimed it is 2, the third slot. Both -1 and a
    // count of 4 match no slot, so no mark shows.
    const int32_t claimable = used < stepCount ? -1 : claimedCount;
    for (int32_t i = 0; i < TimedRewardData::kSlotCount; ++i)
        if (VexraEngine::Transform* slot = SlotAt(i))
            ScreenParts::SetShown(UIManager::FindNamed(slot, kClaimableMarkName), i == claimable);
}

void TimedRewardPanel::OnSlotClicked() { ClaimSlot(IntTag::ValueOn(NGUI::UIButton::current, 0)); }

// The checks run from the session to the used count to the slot itself, and only a lack of use
// shows the player a message. True means that the claim was sent, not that it was granted.
bool TimedRewardPanel::ClaimSlot(int32_t k)
{
    if (!TimedSessionReady())
        return false;
    if (stepCount > SessionRecord::get_Instance()->GetUsedCount())
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kNotYetKey));
        return false;
    }
    TimedRewardSlot* reward = rewardData != nullptr ? rewardData->SlotAt(k) : nullptr;
    if (k <= claimedCount || reward == nullptr)
        return false;
    // Only checked here: the reward is the claim answer's to grant.
    if (!RewardKinds::Apply(UiNameCode::FromName(reward->kindName), reward->item, reward->amount, true))
        return false;
    auto* claim = cv::New<UserValueRecord>();
    claim->SetA(kClaimAction);
    // The answer may come after the popup has been destroyed, so the captured panel is tested
    // before it is used.
    auto* done = RequestListener::FromLambda([this](ServerRequest* reply) {
        if (ScreenParts::IsLive(this))
            OnClaimReply(reply);
    });
    return RewardManager::get_Instance()->SendUserAction(claim, done, nullptr, RewardManager::kNotifyNotice);
}

// An answer without action text changes nothing. Otherwise the count is taken from the server's
// record and not raised by one here, so the panel follows the server.
void TimedRewardPanel::OnClaimReply(ServerRequest* reply)
{
    auto* bag = reply != nullptr ? cv::As<ParamBag>(reply->get_Result()) : nullptr;
    auto* text = bag != nullptr ? cv::As<System::String>(bag->Get(RewardManager::ActionDataKey())) : nullptr;
    if (cv::Str::IsNullOrEmpty(text))
        return;
    UserValueRecord* answer = nullptr;
    try
    {
        answer = JsonUtil::Deserialize<UserValueRecord>(text);
    }
    catch (System::Exception*)
    {
        // Unreadable text ends in the same error line as text that gives no record.
        answer = nullptr;
    }
    if (answer == nullptr)
    {
        GameLog::Error(CV_LIT(u"Timed rewards: the claim's answer holds no action record."));
        return;
    }
    // Keeps the count between 0 and the number of slots, whatever the answer holds.
    claimedCount = std::clamp(answer->number, 0, TimedRewardData::kSlotCount);
    ParameterStore::Set(CV_LIT(kClaimedKey), cv::BoxValue<int32_t>(claimedCount));
    // Has to come before RefreshProgress, which reads the used count; otherwise the next slot
    // would at once be marked claimable by the use already spent.
    SessionRecord::get_Instance()->ResetUsedCount();
    RefreshProgress();
    RefreshSlots();
    // More than 3 means all four are claimed and no further reward is left to count towards.
    if (claimedCount > 3)
        UIManager::GetInstance()->RemoveEventCount();
    else
        UIManager::GetInstance()->RefreshEventCount(stepCount);
}

void RegisterTimedRewardClasses(cv::Image* image)
{
    cv::RegisterClass<TimedRewardPanel>(image);
}
}  // namespace Game
