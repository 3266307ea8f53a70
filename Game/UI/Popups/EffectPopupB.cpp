/*
 * Reveals a numbered picture on popup 60, which then closes itself. Setup writes the name and
 * starts the routine, which changes the picture and shows the reveal part after the first wait.
 * ResetPicture, run from OnDisable, puts the default sprite back for the next opening.
 */
#include "Game/Common/Localization.h"
#include "Game/UI/Popups/EffectPopups.h"
#include "Game/UI/Popups/PopupSteps.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
void EffectPopupB::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    int32_t number = 0;
    if (call == cv::Str(CV_LIT(u"EffectPopupB.Setup")))
    {
        ScreenParts::ArgNumber(args, 0, number);
        Setup(number);
    }
}

void EffectPopupB::Setup(int32_t number)
{
    PopupSteps::Show(revealPart, false);
    const cv::Str numberText = cv::DecimalText(number);
    // For number 7 the text key is "7_effect_name", while the sprite set later is named plain "7".
    if (ScreenParts::IsLive(nameLabel))
        nameLabel->set_text(Localization::Get(cv::Concat({numberText, CV_LIT(kNameSuffix)})));
    StartCoroutine(PlayRoutine::Make(Steps::Run(this, number)));
}

void EffectPopupB::ResetPicture()
{
    if (ScreenParts::IsLive(resultPicture))
        resultPicture->set_spriteName(CV_LIT(kDefaultPicture));
}

cv::Coroutine EffectPopupB::Steps::Run(EffectPopupB* popup, int32_t number)
{
    PopupSteps::Play(popup->openEffect);
    if (SoundManager* sounds = PopupSteps::Sounds())
        sounds->PlayCue03();
    co_yield cv::New<VexraEngine::WaitForSeconds>(1.0f);
    // The sprite changes before the reveal part is shown, so the reveal does not begin on the
    // default picture.
    if (ScreenParts::IsLive(popup->resultPicture))
        popup->resultPicture->set_spriteName(cv::DecimalText(number));
    PopupSteps::Show(popup->revealPart, true);
    PopupSteps::PlayChild(popup->revealPart, 0);
    if (SoundManager* sounds = PopupSteps::Sounds())
        sounds->PlayCue01();
    co_yield cv::New<VexraEngine::WaitForSeconds>(0.2f);
    PopupSteps::PlayChild(popup->nameLabel, 0);
    co_yield cv::New<VexraEngine::WaitForSeconds>(1.5f);
    PopupManager::GetInstance()->ClosePopup(kPopupId, false);
}
}  // namespace Game
