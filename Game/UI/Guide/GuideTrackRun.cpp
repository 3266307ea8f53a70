/*
 * Polls three number keys each frame and turns them into guide manager calls for the chosen track,
 * then lets the request client work off its queue. The logging half only reads state: it goes from
 * the tagged hub menu to its first page, that page's button root and the track's button, then
 * looks for a marker aimed at that button. Nothing is kept between frames except the serialized
 * track number.
 */
#include "Game/UI/Guide/GuideTrackRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/UI/PlayHud/FollowTargetHud.h"
#include "Game/UI/Guide/GuideManager.h"
#include "Game/UI/Hub/HubButtonDescriptor.h"
#include "Game/UI/Hub/HubMenuPanel.h"
#include "Game/UI/Popups/DialoguePresenter.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
void GuideTrackRun::Update()
{
    if (VexraEngine::Input::GetKeyDown(49))
        GuideManager::GetInstance()->Advance(track);
    if (VexraEngine::Input::GetKeyDown(50))
    {
        // The steps between are played elsewhere: the dialogue shown closes without going on.
        PopupManager::GetInstance()->ClosePopup(DialoguePresenter::kPopupId, false);
        // Only 2 selects the second track; a track of 0 or 3 runs the first track's last step.
        track == 2 ? GuideManager::GetInstance()->RunTrack2(GuideManager::kLastStep2)
                   : GuideManager::GetInstance()->RunTrack1(GuideManager::kLastStep1);
    }
    if (VexraEngine::Input::GetKeyDown(51))
        LogHubButton();
    ServerClient* client = ServerClient::Instance();
    if (client != nullptr && client->PendingCount() > 0)
        client->Update();
}

void GuideTrackRun::LogHubButton()
{
    VexraEngine::GameObject* tagged = ScreenParts::FindTagged(cv::Str(HubMenuPanel::kMenuTag));
    HubMenuPanel* menu = tagged != nullptr ? tagged->GetComponent<HubMenuPanel>() : nullptr;
    // The marker name of the track doubles as the button's object name under the page's button
    // root.
    const cv::Str name = GuideManager::TrackMarker(track);
    VexraEngine::Transform* page = menu != nullptr ? menu->PageRoot(0) : nullptr;
    VexraEngine::Transform* root = menu != nullptr ? menu->ButtonRoot(page) : nullptr;
    VexraEngine::Transform* button = ScreenParts::IsLive(root) ? root->Find(name) : nullptr;
    // A live button implies a live root, and the root came from the menu, so the code below uses
    // the menu without another null check.
    if (!ScreenParts::IsLive(button))
    {
        GameLog::Info(cv::Concat({CV_LIT(u"GuideTrackRun: no hub button "), name}));
        return;
    }
    HubButtonDescriptor* descriptor = button->GetComponent<HubButtonDescriptor>();
    bool marked = false;
    if (!menu->markerRoot.IsNull())
        for (int32_t i = 0; i < menu->markerRoot->get_childCount(); ++i)
        {
            VexraEngine::Transform* marker = menu->markerRoot->GetChild(i);
            auto* holder = marker->GetComponent<UIFollowTargetHud>();
            // Once true it stays true. A marker counts only while its own object is active and its
            // follow target is this very button, so a marker on another button logs as none.
            marked = marked || (marker->get_gameObject()->get_activeSelf() && holder != nullptr && holder->target == button);
        }
    VexraEngine::Transform* iconPlace = button->Find(CV_LIT(u"NewIcon1"));
    if (!ScreenParts::IsLive(iconPlace))
        iconPlace = button->Find(CV_LIT(u"NewIcon2"));
    // An icon place alone is not enough: the icon is a child put into it, so an empty place logs
    // as none.
    const bool icon = ScreenParts::IsLive(iconPlace) && iconPlace->get_childCount() > 0;
    GameLog::Info(cv::Format(CV_LIT(u"GuideTrackRun: {0} {1}, action {2}, caption {3}, new-feature icon {5}, marker {4}"), name,
                             button->get_gameObject()->get_activeSelf() ? cv::Str(CV_LIT(u"shown")) : cv::Str(CV_LIT(u"hidden")),
                             descriptor != nullptr ? descriptor->action : 0,
                             descriptor != nullptr ? descriptor->captionKey : cv::Str(CV_LIT(u"none")),
                             marked ? cv::Str(CV_LIT(u"on it")) : cv::Str(CV_LIT(u"none")),
                             icon ? cv::Str(CV_LIT(u"placed")) : cv::Str(CV_LIT(u"none"))));
}
}  // namespace Game
