/*
 * Opens the effect popups from the number keys and logs their visible state whenever it changes.
 * Update first handles the keys, then builds one line of text from the live popup's labels and
 * parts and compares it with lastState. It only reads the popups' public fields; their own
 * routines do the changing.
 */
#include "Game/UI/Popups/EffectPopupRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Popups/EffectPopups.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace EffectPopupRunParts
{
// Looks at the part's own switch only (activeSelf), so a part under a hidden parent still counts
// as shown.
bool Shown(VexraEngine::Component* part)
{
    return ScreenParts::IsLive(part) && part->get_gameObject()->get_activeSelf();
}

cv::Str Text(NGUI::UILabel* label)
{
    return ScreenParts::IsLive(label) ? label->get_text() : cv::Str(cv::EmptyString());
}
}  // namespace EffectPopupRunParts
using namespace EffectPopupRunParts;

void EffectPopupRun::Start() { GameSceneManager::GetInstance(); }

void EffectPopupRun::Update()
{
    PopupManager* popups = PopupManager::GetInstance();
    if (VexraEngine::Input::GetKeyDown(49) || VexraEngine::Input::GetKeyDown(50))
    {
        const bool success = VexraEngine::Input::GetKeyDown(49);
        popups->ShowPopup43(cv::BoxValue<bool>(success), CV_LIT(u"RevealBack"), cv::BoxValue<int32_t>(3),
                            success ? CV_LIT(u"Forged!") : CV_LIT(u"It broke."));
    }
    if (VexraEngine::Input::GetKeyDown(51))
        popups->ShowPopup60(cv::BoxValue<int32_t>(7));
    if (VexraEngine::Input::GetKeyDown(52))
        popups->ShowPopup58(nullptr);

    // When several of these popups are open, the later test overwrites the earlier: 60 wins over
    // 43, and 58 over both.
    cv::Str state = cv::EmptyString();
    if (popups->IsRegisteredOpen(EffectPopupC::kPopupId))
        if (auto* c = VexraEngine::Object::FindObjectOfType<EffectPopupC>())
        {
            // Tells the final gold (red 1.0, green 0.8) from the opening gray, whose red of 0.5
            // fails the second test, and from white, whose green of 1.0 fails the first.
            const bool gold = ScreenParts::IsLive(c->countLabel) && c->countLabel->get_color().g < 0.9f &&
                              c->countLabel->get_color().r > 0.9f;
            state = cv::Format(CV_LIT(u"popup 43 count \"{0}\"{1}{2}{3}"),
                               Shown(c->countLabel) ? Text(c->countLabel) : cv::Str(CV_LIT(u"hidden")),
                               gold ? cv::Str(CV_LIT(u" gold")) : cv::Str(cv::EmptyString()),
                               Shown(c->successPart) ? cv::Str(CV_LIT(u" success")) : cv::Str(cv::EmptyString()),
                               Shown(c->failurePart) ? cv::Str(CV_LIT(u" failure")) : cv::Str(cv::EmptyString()));
        }
    if (popups->IsRegisteredOpen(EffectPopupB::kPopupId))
        if (auto* b = VexraEngine::Object::FindObjectOfType<EffectPopupB>())
            state = cv::Format(
                CV_LIT(u"popup 60 picture \"{0}\" name \"{1}\"{2}"),
                ScreenParts::IsLive(b->resultPicture) ? b->resultPicture->get_spriteName() : cv::Str(cv::EmptyString()),
                Text(b->nameLabel), Shown(b->revealPart) ? cv::Str(CV_LIT(u" revealed")) : cv::Str(cv::EmptyString()));
    if (popups->IsRegisteredOpen(EffectPopupA::kPopupId))
        state = CV_LIT(u"popup 58 open");
    // lastState starts empty, so "none open" is first logged after a popup has been seen and
    // closed.
    if (state != lastState)
    {
        lastState = state;
        GameLog::Info(cv::Concat(
            {CV_LIT(u"EffectPopupRun: "), cv::Str::IsNullOrEmpty(state) ? cv::Str(CV_LIT(u"none open")) : state}));
    }
}
}  // namespace Game
