/*
 * Plays popup 58's two bursts with their cues and ends by closing the popup. ReceiveCall turns the
 * opener's named call into Setup, which settles the burst references and starts the routine. The
 * routine carries the caller's delegate across its waits, invokes it and closes the popup by id.
 */
#include "Game/Common/GameLog.h"
#include "Game/UI/Popups/EffectPopups.h"
#include "Game/UI/Popups/PopupSteps.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
void EffectPopupA::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    if (call == cv::Str(CV_LIT(u"EffectPopupA.Setup")))
        Setup(cv::As<cv::Delegate<void()>>(ScreenParts::ArgAt(args, 0)));
}

void EffectPopupA::Setup(cv::Delegate<void()>* callback)
{
    // A prefab that names no bursts has them as its children 0 and 1.
    if (!ScreenParts::IsLive(firstEffect))
        firstEffect = ScreenParts::PartOf<VexraEngine::ParticleSystem>(ScreenParts::ChildAt(get_transform(), 0));
    if (!ScreenParts::IsLive(secondEffect))
        secondEffect = ScreenParts::PartOf<VexraEngine::ParticleSystem>(ScreenParts::ChildAt(get_transform(), 1));
    StartCoroutine(PlayRoutine::Make(Steps::Run(this, callback)));
}

cv::Coroutine EffectPopupA::Steps::Run(EffectPopupA* popup, cv::Delegate<void()>* callback)
{
    // The delegate is called only after 1.5 + 0.5 = 2.0 seconds of waits, so it is held from the
    // start and tested for null at the end.
    cv::Ref<cv::Delegate<void()>> held(callback);
    PopupSteps::Play(popup->firstEffect);
    if (SoundManager* sounds = PopupSteps::Sounds())
        sounds->PlayCue03();
    co_yield cv::New<VexraEngine::WaitForSeconds>(1.5f);
    PopupSteps::Play(popup->secondEffect);
    if (SoundManager* sounds = PopupSteps::Sounds())
        sounds->PlayCue01();
    co_yield cv::New<VexraEngine::WaitForSeconds>(0.5f);
    if (!held.IsNull())
    {
        // Without the catch an exception would leave the routine before ClosePopup, and the popup
        // would stay open.
        try
        {
            held->Invoke();
        }
        catch (System::Exception* error)
        {
            GameLog::Error(cv::Format(CV_LIT(u"EffectPopupA: the callback failed: {0}"), error->get_Message()));
        }
    }
    PopupManager::GetInstance()->ClosePopup(kPopupId, false);
}
}  // namespace Game
