#pragma once
// Popups 32 and 77, a result shown while the field is held: the item group (up to `count` reward
// items in a row; when the player may watch a rewarded video for a second reward only two, the
// second smaller beside the first, with the video offer) or the value group (a base value, its
// bonus, the capped bonus and the result counted up one after another). The close button shows
// when the presentation ends; `Continue` (the close button, and the back key once the button shows)
// releases the field and runs the caller's callback, by itself 3 s of offer-free time after the
// items appear when the player's auto setting is on.
//
//     panel->Setup(mode, value, onContinue, count);   // "RewardResultPanel.Setup" (popup 32)
//     panel->SetupVariant2(mode, onContinue);         // "RewardResultPanel.SetupVariant2"
//                                                     // "ScaledPopupPanel.Setup" (popup 77): value 0, count 0
//
// Children found by name: kItemGroupName (its child 1 the item container, slot 0 the template, and
// kVideoButtonName), kValueGroupName (its child 1 four rows with a label at child 0),
// kNoteName and kCloseButtonName. The video goes only through AdsHelper::ShowRewarded; the bonus
// (command 89) is claimed once per offer: a repeated completion of the same offer sends nothing.
// `Continue` runs the callback once per opening. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/Corvic/Delegate.h"
#include "ScriptingAPI/AudioClasses.h"

namespace Game
{
class RewardResultPanel final : public PopupScreenComponent
{
public:
    static constexpr const char16_t kSetupCall[] = u"RewardResultPanel.Setup";
    static constexpr const char16_t kSetupVariant2Call[] = u"RewardResultPanel.SetupVariant2";
    static constexpr const char16_t kScaledSetupCall[] = u"ScaledPopupPanel.Setup";
    static constexpr const char16_t kItemGroupName[] = u"ItemGroup";
    static constexpr const char16_t kValueGroupName[] = u"ValueGroup";
    static constexpr const char16_t kNoteName[] = u"Note";
    static constexpr const char16_t kCloseButtonName[] = u"CloseButton";
    static constexpr const char16_t kVideoButtonName[] = u"VideoButton";
    static constexpr int32_t kBonusCommand = 89;
    static constexpr float kItemSpacing = 140.0f;
    static constexpr float kAutoContinueSeconds = 3.0f;
    // The most item slots one result lays out (a larger count is cut, logged).
    static constexpr int32_t kMaxItems = 10;

    // The item and value routines' steps.
    class ItemSteps final : public PlayRoutine
    {
    public:
        RewardResultPanel* panel = nullptr;
        VexraEngine::Transform* container = nullptr;
        int32_t mode = 0;
        int32_t count = 0;
        void Start(cv::Coroutine steps) { Bind(std::move(steps)); }
        CV_CLASS(ItemSteps, PlayRoutine, CV_NONSERIALIZED(panel, container, mode, count));
    };
    class ValueSteps final : public PlayRoutine
    {
    public:
        RewardResultPanel* panel = nullptr;
        bool countUp = false;
        void Start(cv::Coroutine steps) { Bind(std::move(steps)); }
        CV_CLASS(ValueSteps, PlayRoutine, CV_NONSERIALIZED(panel, countUp));
    };

    cv::Delegate<void()>* onContinue = nullptr;
    VexraEngine::Transform* itemGroup = nullptr;
    VexraEngine::Transform* valueGroup = nullptr;
    VexraEngine::Transform* noteObject = nullptr;
    VexraEngine::Transform* closeButton = nullptr;
    int32_t baseValue = 0;
    VexraEngine::AudioClip* itemSound = nullptr;
    VexraEngine::AudioClip* valueSound = nullptr;
    bool videoPending = false;
    // The open offer's bonus was claimed (command 89 sent); a new offer clears it.
    bool bonusClaimed = false;
    int32_t bonusSends = 0;
    PlayRoutine* routine = nullptr;
    bool initialised = false;

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Initialise();
    void Setup(int32_t mode, int32_t value, cv::Delegate<void()>* callback, int32_t count);
    void SetupVariant2(int32_t mode, cv::Delegate<void()>* callback);
    void Continue();
    // The back key (a layer-1 popup is sent it): what the close button does once it shows; nothing
    // while the result is still presented.
    void OnBackKey();
    void OfferVideo();
    void OnVideoRewarded();
    void OnVideoClosed();
    // The four values: the base, its bonus (percent p, truncated), the bonus capped at c percent of
    // the base (truncated) and the base less the part of the bonus over the cap.
    static void BonusValues(int32_t base, int32_t percent, int32_t capPercent, int32_t out[4]);

    CV_CLASS(RewardResultPanel, PopupScreenComponent, CV_SERIALIZED(itemSound, valueSound),
             CV_NONSERIALIZED(onContinue, itemGroup, valueGroup, noteObject, closeButton, baseValue, videoPending,
                              bonusClaimed, bonusSends, routine, initialised),
             CV_METHODS(Initialise, Continue, OnBackKey, OfferVideo, OnVideoRewarded, OnVideoClosed));

private:
    void Begin(int32_t value, cv::Delegate<void()>* callback);
    void StartItems(int32_t mode, int32_t count);
    void StartValues(bool countUp);
    void StartRoutine(PlayRoutine* next);
    void PlayClip(VexraEngine::AudioClip* clip);
    static cv::Coroutine ItemRoutine(ItemSteps* steps);
    static cv::Coroutine ValueRoutine(ValueSteps* steps);
};

void RegisterRewardResultClasses(cv::Image* image);
}  // namespace Game
