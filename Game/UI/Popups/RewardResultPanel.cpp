/*
 * Shows a result as a row of items, a four-row value count-up or a note, and keeps the caller's
 * continue callback until the player or the auto setting moves on. Both set-ups go through Begin,
 * pick the visible group by mode and start one step routine through StartRoutine, which stops the
 * one before. The item routine may offer a video, whose completion sends the bonus once per offer;
 * videoPending pauses the auto-continue meanwhile. The routines end by showing the close button,
 * which also enables the back key, and Continue clears the callback before running it.
 */
#include "Game/UI/Popups/RewardResultPanel.h"

#include <algorithm>
#include <cmath>

#include "Game/Common/GameLog.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Stores/BonusCapData.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/Ads/AdsHelper.h"
#include "Game/Scene/Audio/SoundManager.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/UI/Popups/PopupSteps.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
namespace
{
// The player's auto setting: collection entry 2 in use with a value.
bool AutoContinueOn()
{
    // The tests stop at the first failure, so the active flag and the value are asked only of an
    // entry that exists.
    UserCollectionModel* collection = UserCollectionModel::get_Instance();
    return collection->HasEntry(2) && collection->IsEntryActive(2) && collection->GetEntryValue(2) > 0;
}
}  // namespace

// Both kinds of call carry the mode first. The two plain set-ups then take value, callback and
// count as arguments 1 to 3, while the variant has its callback at 1. A call of another name
// changes nothing.
void RewardResultPanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    int32_t mode = 0, value = 0, count = 0;
    ScreenParts::ArgNumber(args, 0, mode);
    if (call == cv::Str(CV_LIT(kSetupCall)) || call == cv::Str(CV_LIT(kScaledSetupCall)))
    {
        ScreenParts::ArgNumber(args, 1, value);
        ScreenParts::ArgNumber(args, 3, count);
        Setup(mode, value, cv::As<cv::Delegate<void()>>(ScreenParts::ArgAt(args, 2)), count);
    }
    else if (call == cv::Str(CV_LIT(kSetupVariant2Call)))
        SetupVariant2(mode, cv::As<cv::Delegate<void()>>(ScreenParts::ArgAt(args, 1)));
}

// Finds the parts by name once; Begin skips this while initialised is set, so a part replaced
// later is not looked up again.
void RewardResultPanel::Initialise()
{
    initialised = true;
    VexraEngine::Transform* root = get_transform();
    itemGroup = UIManager::FindNamed(root, kItemGroupName);
    valueGroup = UIManager::FindNamed(root, kValueGroupName);
    noteObject = UIManager::FindNamed(root, kNoteName);
    closeButton = UIManager::FindNamed(root, kCloseButtonName);
}

// Without a sound manager or a clip the popup simply opens silently.
void RewardResultPanel::PlayClip(VexraEngine::AudioClip* clip)
{
    if (SoundManager* sounds = PopupManager::GetInstance()->GetSoundManager(); sounds != nullptr && clip != nullptr)
        sounds->PlayEffect(clip, false, false);
}

// The common start of both set-ups. It takes the popup hold that Continue releases, and hides the
// close button so that the back key does nothing until the routine shows it. A callback left from
// an earlier opening is replaced without being run, and videoPending is cleared so that an old
// offer cannot stall the new auto-continue.
void RewardResultPanel::Begin(int32_t value, cv::Delegate<void()>* callback)
{
    // Has to come first, since closeButton is used below.
    if (!initialised)
        Initialise();
    GameSceneManager::SetPopupHold(true);
    UIManager* ui = UIManager::GetInstance();
    ui->SetOverlayMode(false);
    ui->SetTickerActive(false);
    get_gameObject()->SetActive(true);
    ScreenParts::SetShown(closeButton, false);
    baseValue = value;
    onContinue = callback;
    videoPending = false;
}

void RewardResultPanel::Setup(int32_t mode, int32_t value, cv::Delegate<void()>* callback, int32_t count)
{
    Begin(value, callback);
    if (mode <= 0)
    {
        ScreenParts::SetShown(itemGroup, false);
        ScreenParts::SetShown(valueGroup, true);
        ScreenParts::SetShown(noteObject, false);
        PlayClip(valueSound);
        const int32_t state = UserProfile::get_Instance()->GetStateCode();
        // States 2, 4 and 6 do not count up; any other state does unless the record set reports
        // IsState7. Without the count-up the value rows are left as they are.
        const bool countUp = state == 4 || state == 6 || state == 2 ? false : !DataRecordSet::get_Instance()->IsState7();
        StartValues(countUp);
        return;
    }
    ScreenParts::SetShown(itemGroup, true);
    ScreenParts::SetShown(valueGroup, false);
    ScreenParts::SetShown(noteObject, false);
    PlayClip(itemSound);
    StartItems(mode, count);
    UIManager::GetInstance()->ReloadPromptFlag();
}

// Differs from Setup in that a mode of 0 or less shows the note instead of the value, and that no
// item count is passed: in mode 1 the count of 0 leaves no slot shown and offers no video.
void RewardResultPanel::SetupVariant2(int32_t mode, cv::Delegate<void()>* callback)
{
    Begin(0, callback);
    if (mode <= 0)
    {
        ScreenParts::SetShown(itemGroup, false);
        ScreenParts::SetShown(valueGroup, false);
        ScreenParts::SetShown(noteObject, true);
        PlayClip(valueSound);
        StartValues(false);
        return;
    }
    ScreenParts::SetShown(itemGroup, true);
    ScreenParts::SetShown(valueGroup, false);
    ScreenParts::SetShown(noteObject, false);
    PlayClip(itemSound);
    StartItems(mode, 0);
    UIManager::GetInstance()->ReloadPromptFlag();
}

// The former routine is stopped before the field is overwritten, because the field is the panel's
// handle to it. Left running, it could show the close button or continue the new opening too
// early.
void RewardResultPanel::StartRoutine(PlayRoutine* next)
{
    StopSteps(this, routine);
    routine = next;
    StartCoroutine(next);
}

void RewardResultPanel::StartItems(int32_t mode, int32_t count)
{
    auto* steps = cv::New<ItemSteps>();
    // The fields are filled before the coroutine is made, as its body takes the panel, container,
    // mode and count from this object.
    steps->panel = this;
    steps->container = ScreenParts::ChildAt(itemGroup, 1);
    steps->mode = mode;
    if (count > kMaxItems)
    {
        GameLog::Error(cv::Format(CV_LIT(u"RewardResultPanel: {0} items are more than {1}; {1} are shown"),
                                  cv::DecimalText(count), cv::DecimalText(kMaxItems)));
        count = kMaxItems;
    }
    // A negative count becomes 0, so the routine gets a count from 0 to kMaxItems.
    steps->count = count < 0 ? 0 : count;
    steps->Start(ItemRoutine(steps));
    StartRoutine(steps);
}

// Passes only the count-up choice; the routine takes the number itself from baseValue, so Begin
// must have run.
void RewardResultPanel::StartValues(bool countUp)
{
    auto* steps = cv::New<ValueSteps>();
    steps->panel = this;
    steps->countUp = countUp;
    steps->Start(ValueRoutine(steps));
    StartRoutine(steps);
}

cv::Coroutine RewardResultPanel::ItemRoutine(ItemSteps* steps)
{
    RewardResultPanel* panel = steps->panel;
    VexraEngine::Transform* container = steps->container;
    VexraEngine::Transform* videoButton = UIManager::FindNamed(panel->itemGroup, kVideoButtonName);
    const int32_t mode = steps->mode;
    // Only state 1 with mode 1 goes on to the item row. Otherwise the container is hidden when the
    // state is not 1 or the mode is 2; in state 1 a mode of 3 leaves it as it was.
    if (UserProfile::get_Instance()->GetStateCode() != 1 || mode != 1)
    {
        if (UserProfile::get_Instance()->GetStateCode() != 1 || mode == 2)
            ScreenParts::SetShown(container, false);
        ScreenParts::SetShown(videoButton, false);
        co_yield cv::New<VexraEngine::WaitForSeconds>(0.2f);
        ScreenParts::SetShown(panel->closeButton, true);
        co_return;
    }
    ScreenParts::SetShown(videoButton, false);
    int32_t count = steps->count;
    bool offerLayout = false;
    ServerRequestManager* requests = ServerRequestManager::GetInstance();
    // With a request manager in state 1 there is neither an offer nor a bonus at once, just the
    // plain row. Otherwise, without the skip-ads flag, at most two items are laid out and the
    // button needs both: a count of 3 becomes 2 with the offer, a count of 1 stays 1 without it.
    if (requests == nullptr || requests->GetStateField() != 1)
    {
        if (!UserProfile::get_Instance()->GetSkipAdsFlag())
        {
            count = std::min(2, count);
            ScreenParts::SetShown(videoButton, count == 2);
            offerLayout = true;
        }
        else if (count > 1)
            panel->OfferVideo();  // granted at once, without a video
    }
    // Slot 0 is the template for missing slots, so nothing is laid out without it.
    VexraEngine::Transform* first = ScreenParts::ChildAt(container, 0);
    for (int32_t i = 0; i < count && ScreenParts::IsLive(first); ++i)
    {
        VexraEngine::Transform* slot = ScreenParts::ChildAt(container, i);
        if (slot == nullptr)
        {
            // Copies are made under the container and stay there, so a later result finds them by
            // index and makes only those still missing.
            auto* copy = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(first->get_gameObject(), container));
            if (copy == nullptr)
                break;
            slot = copy->get_transform();
        }
        slot->get_gameObject()->SetActive(true);
        // Position and scale are written even for a reused slot, which may still have the smaller
        // second place of an offer.
        if (!offerLayout)
        {
            slot->set_localPosition(GameSceneManager::CenteredRowOffset(count, i, kItemSpacing));
            slot->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
        }
        else if (i == 0)
        {
            slot->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
            slot->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
        }
        else
        {
            slot->set_localPosition(Vector3f(160.0f, -24.0f, 0.0f));
            slot->set_localScale(Vector3f(0.6f, 0.6f, 0.6f));
        }
    }
    // The slots a former, larger result left shown.
    for (int32_t i = count; ScreenParts::IsLive(container) && i < container->get_childCount(); ++i)
        container->GetChild(i)->get_gameObject()->SetActive(false);
    // This wait comes before the close button is shown, so the back key has no effect while it
    // runs.
    if (AutoContinueOn())
    {
        // Only the time without an open video offer counts.
        for (float elapsed = 0.0f; elapsed < kAutoContinueSeconds;)
        {
            co_yield nullptr;
            if (!panel->videoPending)
                elapsed += VexraEngine::Time::get_deltaTime();
        }
        panel->Continue();
    }
    // Reached after an auto-continue too; the button then appears, but Continue finds no callback
    // unless a new one was set.
    co_yield cv::New<VexraEngine::WaitForSeconds>(0.2f);
    ScreenParts::SetShown(panel->closeButton, true);
}

// Fills base, bonus, capped bonus, and the base less the part of the bonus above the cap.
// Fractions are cut off: base 101 with 50 percent and a cap of 25 gives 50 (from 50.5) and 25
// (from 25.25), so the last value is 101 - (50 - 25) = 76. A bonus within the cap leaves the last
// value equal to the base.
void RewardResultPanel::BonusValues(int32_t base, int32_t percent, int32_t capPercent, int32_t out[4])
{
    const double bonus = std::trunc(static_cast<double>(percent) / 100.0 * base);
    const double capped = std::trunc(std::min(bonus, static_cast<double>(capPercent) / 100.0 * base));
    out[0] = base;
    out[1] = static_cast<int32_t>(bonus);
    out[2] = static_cast<int32_t>(capped);
    out[3] = static_cast<int32_t>(base - (bonus - capped));
}

cv::Coroutine RewardResultPanel::ValueRoutine(ValueSteps* steps)
{
    RewardResultPanel* panel = steps->panel;
    if (!steps->countUp)
    {
        co_yield cv::New<VexraEngine::WaitForSeconds>(0.3f);
        ScreenParts::SetShown(panel->closeButton, true);
        co_return;
    }
    VexraEngine::Transform* rows = ScreenParts::ChildAt(panel->valueGroup, 1);
    // All four rows are hidden first so that the loop below can bring them in one at a time.
    for (int32_t k = 0; k < 4; ++k)
        ScreenParts::SetShown(ScreenParts::ChildAt(rows, k), false);
    int32_t values[4];
    BonusValues(panel->baseValue, UserProfile::get_Instance()->GetBonusPercent(), BonusCapData::GetCapPercent(), values);
    GameSceneManager* scene = GameSceneManager::GetExisting();
    for (int32_t k = 0; k < 4; ++k)
    {
        VexraEngine::Transform* row = ScreenParts::ChildAt(rows, k);
        ScreenParts::SetShown(row, true);
        auto* label = ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(row, 0));
        // Without an existing scene manager the label gets its final number at once.
        if (label != nullptr && scene != nullptr)
            scene->StartSequenceCoroutine(label, cv::EmptyString(), nullptr, cv::EmptyString(), cv::EmptyString(), nullptr,
                                          0.0f, 0.3f, 0.0f, static_cast<float>(values[k]));
        else if (label != nullptr)
            label->set_text(cv::DecimalText(values[k]));
        // Four of these waits and the one after the loop put the close button about 1.5 seconds
        // after the start.
        co_yield cv::New<VexraEngine::WaitForSeconds>(0.3f);
    }
    co_yield cv::New<VexraEngine::WaitForSeconds>(0.3f);
    ScreenParts::SetShown(panel->closeButton, true);
}

// Without a callback it returns early and the popup hold stays as it was. The panel is not hidden
// here; what follows is up to the callback.
void RewardResultPanel::Continue()
{
    cv::Delegate<void()>* callback = onContinue;
    if (callback == nullptr)
        return;
    // Once per opening: the auto-continue and the player's tap cannot both run the callback.
    onContinue = nullptr;
    // The hold is released before the callback runs, because the callback may open a result again,
    // whose Begin takes the hold; releasing it afterwards would undo that.
    GameSceneManager::SetPopupHold(false);
    callback->Invoke();
}

// The close button's active flag is the gate, so the back key cannot skip a routine that has not
// shown the button yet.
void RewardResultPanel::OnBackKey()
{
    if (closeButton != nullptr && !cv::Ref<VexraEngine::Transform>(closeButton).IsNull() &&
        closeButton->get_gameObject()->get_activeSelf())
        Continue();
}

void RewardResultPanel::OfferVideo()
{
    // Both flags are set before the service is called, so a callback that runs inside the call is
    // not overwritten. Clearing bonusClaimed here is what allows one bonus for each offer.
    videoPending = true;
    bonusClaimed = false;
    cv::Ref<RewardResultPanel> self(this);
    AdsHelper::ShowRewarded(cv::Delegate<void()>::FromLambda([self] {
                                if (self != nullptr)
                                    self->OnVideoRewarded();
                            }),
                            cv::Delegate<void()>::FromLambda([self] {
                                if (self != nullptr)
                                    self->OnVideoClosed();
                            }));
}

void RewardResultPanel::OnVideoRewarded()
{
    // Done before the claimed test, so a repeated completion also hides the button and lets the
    // auto-continue time run on.
    ScreenParts::SetShown(UIManager::FindNamed(itemGroup, kVideoButtonName), false);
    videoPending = false;
    if (bonusClaimed)
    {
        GameLog::Info(CV_LIT(u"RewardResultPanel: the offer's bonus was claimed already; nothing is sent again"));
        return;
    }
    // Marked when the request is built, not when it is answered, so a second completion in between
    // sends nothing.
    bonusClaimed = true;
    ++bonusSends;
    auto* record = cv::New<UserValueRecord>();
    record->SetA(kBonusCommand);
    // The answer handler is empty: the popup neither waits for the server nor shows its reply.
    RequestParams::Build(record, RequestDone::FromLambda([](UserValueRecord*) {}));
}

// Closing only lets the auto-continue time run again; the button and bonusClaimed are left alone,
// and no bonus is sent.
void RewardResultPanel::OnVideoClosed() { videoPending = false; }

// The two step classes are registered along with the panel, which creates them through cv::New for
// each routine.
void RegisterRewardResultClasses(cv::Image* image)
{
    cv::RegisterClass<RewardResultPanel>(image);
    cv::RegisterClass<RewardResultPanel::ItemSteps>(image);
    cv::RegisterClass<RewardResultPanel::ValueSteps>(image);
}
}  // namespace Game
