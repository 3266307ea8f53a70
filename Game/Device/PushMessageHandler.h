#pragma once
// The push-messaging SDK's events (Kits/Analytics/Analytics.h) into the game: each new
// registration token goes to the log as a digest (never in the clear), and each data message that
// reaches the running game (not one that opened it) is shown at once as a local notification from
// its "title", "text" and "id" entries.
//
//     Game::PushMessageHandler::get_Instance()->Subscribe();   // the title screen, each start
//
// Subscribing also sets the notification manager up (the game's one Setup call). A message
// without one of the three entries, or whose id is not a decimal int32, shows nothing and logs
// why. Main thread only.
#include "Game/Device/NotificationManager.h"

namespace Game
{
class PushMessageHandler final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char kTitleKey[] = "title";
    static constexpr const char kTextKey[] = "text";
    static constexpr const char kIdKey[] = "id";

    static PushMessageHandler* get_Instance();
    void Subscribe();
    CV_CLASS(PushMessageHandler, VexraEngine::MonoBehaviour);
};
}  // namespace Game
