#pragma once
// The account provider of kind 4: the platform's social gaming account, signed in through the
// engine's social service (VexraEngine.SocialPlatforms), whose back end runs over the platform
// framework (Kits/GameKit). The framework answers on its own thread; the engine queues every answer
// and hands it to the scripts on the main thread (one a frame), so this provider only ever runs on
// the main thread. SignIn starts the local player's authentication; a success takes the player's
// id (the account text the game logs in with) and display name, marks the provider signed in and
// tells the completion (true, "", 4). A refused authentication, or a platform without the service,
// tells the completion of the failure (false, kFailureMessage, 4) with a log line, and nothing else
// changes. SignOut does nothing (the platform keeps its player signed in). Main thread only.
#include "Game/Server/Session/AccountProviderBase.h"

namespace Game
{
class SocialGamingAccountProvider final : public AccountProviderBase
{
public:
    static constexpr int32_t kKind = 4;
    static constexpr const char16_t kFailureMessage[] = u"The platform's game service login did not succeed.";

    int32_t GetKind() override { return kKind; }
    void SignIn() override;
    void SignOut() override {}
    // The authentication's answer (on the main thread).
    void OnAuthenticated(bool success);

    CV_CLASS(SocialGamingAccountProvider, AccountProviderBase);
};
}  // namespace Game
