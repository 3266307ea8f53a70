#pragma once
// The three effect popups: a short timed presentation of particle plays, the sound manager's three
// effect cues and waits on the engine's scaled time, each ending in the popup's own close
// (`PopupManager::ClosePopup` (id, false)). Each is the behaviour on its popup's root, taking its
// opener's call by name (`ReceiveCall`); its presentation is one routine of the nested steps
// class, started on the popup.
//
// - EffectPopupA, popup 58 ("EffectPopupA.Setup" with a callback; bursts the prefab does not name
//   are its children 0 and 1): first burst and the third cue,
//   1.5 s; second burst and the first cue, 0.5 s; the callback, then the close. No callback skips
//   the call; a callback that raises is logged with the popup's name and the popup still closes.
// - EffectPopupB, popup 60 ("EffectPopupB.Setup" with a number): the reveal part hidden, the name
//   label the localised text of the number's decimal text + kNameSuffix; burst and the third cue,
//   1.0 s; the result picture's sprite named by the number's text, the reveal part shown and its
//   child 0's burst, the first cue, 0.2 s; the name label's child 0 burst, 1.5 s; the close.
// - EffectPopupC, popup 43 ("EffectPopupC.Setup" / "EffectPopupC.SetupVariant2" with succeeded,
//   picture name, count and text): the main (or the alternative) picture shown with the sprite,
//   the text on the label kPartLabelName under the success (or failure) part; burst and the third
//   cue, the count label gray with the prefix (kPrefixOne from Setup, kPrefixZero from the
//   variant) and count - 1 on success, count on failure (hidden when the count is 0 or less),
//   1.5 s. Success: the success part and its child 0 burst, 0.2 s; with a count, child 2's burst,
//   0.2 s, the label hidden one frame and shown gold with the count and the first cue, 1.0 s;
//   without, the first cue and 1.0 s. Failure: the failure part and its child 0 burst, the main
//   picture shaken sideways (rate 40, 30 swings, offset (40, 0, 0), damping -0.8) and the second
//   cue, 1.0 s. Then the close.
//
// `HideParts` (C) and `ResetPicture` (B) run when the popup's object is disabled (its close), so a
// popup opened again starts from hidden parts and the default picture. A popup opened again while
// its presentation runs starts a second presentation on the same parts. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "ScriptingAPI/ParticleSystemClasses.h"

namespace Game
{
class EffectPopupA final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 58;
    VexraEngine::ParticleSystem* firstEffect = nullptr;
    VexraEngine::ParticleSystem* secondEffect = nullptr;

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Setup(cv::Delegate<void()>* callback);
    CV_CLASS(EffectPopupA, PopupScreenComponent, CV_SERIALIZED(firstEffect, secondEffect), CV_METHODS(Setup));

    // The presentation's steps.
    class Steps
    {
    public:
        static cv::Coroutine Run(EffectPopupA* popup, cv::Delegate<void()>* callback);
    };
};

class EffectPopupB final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 60;
    static constexpr const char16_t kNameSuffix[] = u"_effect_name";
    static constexpr const char16_t kDefaultPicture[] = u"effect_default";
    VexraEngine::ParticleSystem* openEffect = nullptr;
    VexraEngine::Component* revealPart = nullptr;
    NGUI::UISprite* resultPicture = nullptr;
    NGUI::UILabel* nameLabel = nullptr;

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Setup(int32_t number);
    void ResetPicture();
    void OnDisable() { ResetPicture(); }
    CV_CLASS(EffectPopupB, PopupScreenComponent, CV_SERIALIZED(openEffect, revealPart, resultPicture, nameLabel),
             CV_METHODS(Setup, ResetPicture, OnDisable));

    class Steps
    {
    public:
        static cv::Coroutine Run(EffectPopupB* popup, int32_t number);
    };
};

class EffectPopupC final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 43;
    static constexpr const char16_t kPartLabelName[] = u"Label";
    static constexpr const char16_t kPrefixOne[] = u"+";
    static constexpr const char16_t kPrefixZero[] = u"x";
    static constexpr float kGrayLevel = 0.5f;
    VexraEngine::ParticleSystem* openEffect = nullptr;
    VexraEngine::Component* successPart = nullptr;
    VexraEngine::Component* failurePart = nullptr;
    NGUI::UISprite* mainPicture = nullptr;
    NGUI::UISprite* altPicture = nullptr;
    NGUI::UILabel* countLabel = nullptr;

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Setup(bool succeeded, cv::Str pictureName, int32_t count, cv::Str text);
    void SetupVariant2(bool succeeded, cv::Str pictureName, int32_t count, cv::Str text);
    void HideParts();
    void OnDisable() { HideParts(); }
    CV_CLASS(EffectPopupC, PopupScreenComponent,
             CV_SERIALIZED(openEffect, successPart, failurePart, mainPicture, altPicture, countLabel),
             CV_METHODS(Setup, SetupVariant2, HideParts, OnDisable));

    // The presentation's state and steps.
    class Steps
    {
    public:
        static cv::Coroutine Run(EffectPopupC* popup, bool variant, bool succeeded, int32_t count);
    };

private:
    void Begin(bool variant, bool succeeded, cv::Str pictureName, int32_t count, cv::Str text);
};

// Registers the three effect popups.
void RegisterEffectPopupClasses(cv::Image* image);
}  // namespace Game
