/*
 * Presents a success or a failure on popup 43, with a picture, a text and a count. The named call
 * and both Setup methods meet in Begin, which prepares the parts and starts one routine; the
 * variant flag picks the picture and the count's prefix. Waits and effects live in the routine,
 * which closes the popup on either outcome. The function at the end registers the popup classes
 * with the runtime.
 */
#include "Game/UI/Popups/EffectPopups.h"
#include "Game/UI/Popups/EffectPopupRun.h"
#include "Game/UI/Popups/PopupSteps.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
const ColorRGBAf kCountGold(1.0f, 0.8f, 0.1f, 1.0f);

void SetCount(NGUI::UILabel* label, cv::Str prefix, int32_t count, const ColorRGBAf& colour)
{
    if (!ScreenParts::IsLive(label))
        return;
    // The label may be off from an earlier run without a count, or from the one-frame hide before
    // the gold count, so it is switched on before it is written.
    label->get_gameObject()->SetActive(true);
    label->set_text(cv::Concat({prefix, cv::DecimalText(count)}));
    label->set_color(colour);
}
}  // namespace

void EffectPopupC::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    const bool variant = call == cv::Str(CV_LIT(u"EffectPopupC.SetupVariant2"));
    if (!variant && call != cv::Str(CV_LIT(u"EffectPopupC.Setup")))
        return;
    bool succeeded = false;
    int32_t count = 0;
    cv::Str picture = cv::EmptyString(), text = cv::EmptyString();
    ScreenParts::ArgFlag(args, 0, succeeded);
    ScreenParts::ArgText(args, 1, picture);
    ScreenParts::ArgNumber(args, 2, count);
    ScreenParts::ArgText(args, 3, text);
    Begin(variant, succeeded, picture, count, text);
}

void EffectPopupC::Setup(bool succeeded, cv::Str pictureName, int32_t count, cv::Str text)
{
    Begin(false, succeeded, pictureName, count, text);
}

void EffectPopupC::SetupVariant2(bool succeeded, cv::Str pictureName, int32_t count, cv::Str text)
{
    Begin(true, succeeded, pictureName, count, text);
}

void EffectPopupC::HideParts()
{
    PopupSteps::Show(failurePart, false);
    PopupSteps::Show(successPart, false);
}

void EffectPopupC::Begin(bool variant, bool succeeded, cv::Str pictureName, int32_t count, cv::Str text)
{
    NGUI::UISprite* shown = variant ? altPicture : mainPicture;
    PopupSteps::Show(mainPicture, !variant);
    PopupSteps::Show(altPicture, variant);
    // A popup opened again while it is still shown gets no OnDisable in between, so the result
    // parts are hidden here as well.
    HideParts();
    if (ScreenParts::IsLive(shown))
        shown->set_spriteName(pictureName);
    VexraEngine::Component* part = succeeded ? successPart : failurePart;
    if (ScreenParts::IsLive(part))
        if (auto* label =
                ScreenParts::PartOf<NGUI::UILabel>(UIManager::FindNamed(part->get_transform(), kPartLabelName)))
            label->set_text(text);
    StartCoroutine(PlayRoutine::Make(Steps::Run(this, variant, succeeded, count)));
}

cv::Coroutine EffectPopupC::Steps::Run(EffectPopupC* popup, bool variant, bool succeeded, int32_t count)
{
    const cv::Str prefix = variant ? cv::Str(CV_LIT(kPrefixZero)) : cv::Str(CV_LIT(kPrefixOne));
    PopupSteps::Play(popup->openEffect);
    if (SoundManager* sounds = PopupSteps::Sounds())
        sounds->PlayCue03();
    const ColorRGBAf gray(kGrayLevel, kGrayLevel, kGrayLevel, 1.0f);
    // A success counts up: with count 3 the label opens on a gray "+2" and later turns to a gold
    // "+3", and count 1 opens on "+0". A failure with count 3 shows "+3" and stays gray.
    if (count <= 0)
        PopupSteps::Show(popup->countLabel, false);
    else
        SetCount(popup->countLabel, prefix, succeeded ? count - 1 : count, gray);
    if (ScreenParts::IsLive(popup->countLabel))
        popup->countLabel->set_color(gray);
    co_yield cv::New<VexraEngine::WaitForSeconds>(1.5f);
    if (succeeded)
    {
        PopupSteps::Show(popup->successPart, true);
        PopupSteps::PlayChild(popup->successPart, 0);
        co_yield cv::New<VexraEngine::WaitForSeconds>(0.2f);
        if (count > 0)
        {
            PopupSteps::PlayChild(popup->successPart, 2);
            co_yield cv::New<VexraEngine::WaitForSeconds>(0.2f);
            PopupSteps::Show(popup->countLabel, false);
            // Yielding null waits one frame, so the label is really absent for a frame before
            // SetCount switches it on again in gold.
            co_yield nullptr;
            SetCount(popup->countLabel, prefix, count, kCountGold);
        }
        if (SoundManager* sounds = PopupSteps::Sounds())
            sounds->PlayCue01();
        co_yield cv::New<VexraEngine::WaitForSeconds>(1.0f);
    }
    else
    {
        PopupSteps::Show(popup->failurePart, true);
        PopupSteps::PlayChild(popup->failurePart, 0);
        if (ScreenParts::IsLive(popup->mainPicture))
            PopupSteps::Shake(popup, popup->mainPicture->get_transform(), 40, 30, Vector3f(40.0f, 0.0f, 0.0f), -0.8f);
        if (SoundManager* sounds = PopupSteps::Sounds())
            sounds->PlayCue02();
        co_yield cv::New<VexraEngine::WaitForSeconds>(1.0f);
    }
    PopupManager::GetInstance()->ClosePopup(kPopupId, false);
}

// EffectPopupRun, the key-driven test behaviour, is registered here together with the three
// popups.
void RegisterEffectPopupClasses(cv::Image* image)
{
    cv::RegisterClass<EffectPopupA>(image);
    cv::RegisterClass<EffectPopupB>(image);
    cv::RegisterClass<EffectPopupC>(image);
    cv::RegisterClass<EffectPopupRun>(image);
}
}  // namespace Game
