#include "Game/Server/Session/SocialGamingAccountProvider.h"

#include "Game/Common/GameLog.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/SocialPlatformsClasses.h"

namespace Game
{
void SocialGamingAccountProvider::SignIn()
{
    using VexraEngine::SocialPlatforms::SocialService;
    // The answer holds the provider by a weak handle: a provider collected before the platform
    // answers is simply not told.
    const uint32_t handle = cv::NewWeakHandle(this);
    SocialService::get_localPlayer()->Authenticate(cv::Delegate<void(bool)>::FromLambda([handle](bool success) {
        auto* provider = static_cast<SocialGamingAccountProvider*>(cv::HandleTarget(handle));
        cv::FreeHandle(handle);
        if (provider != nullptr)
            provider->OnAuthenticated(success);
    }));
}

void SocialGamingAccountProvider::OnAuthenticated(bool success)
{
    using VexraEngine::SocialPlatforms::SocialService;
    VexraEngine::SocialPlatforms::LocalPlayerProfile* player = success ? SocialService::get_localPlayer() : nullptr;
    cv::Str id = player != nullptr ? player->get_id() : cv::Str();
    if (cv::Str::IsNullOrEmpty(id))
    {
        GameLog::Info(CV_LIT(u"Accounts: the platform's game service login did not succeed"));
        if (completion != nullptr)
            completion->Invoke(false, cv::Str(CV_LIT(kFailureMessage)), kKind);
        return;
    }
    accountText = id;
    cv::Str name = player->get_userName();
    accountName = name.IsNull() ? cv::Str(cv::EmptyString()) : name;
    signedIn = true;
    if (completion != nullptr)
        completion->Invoke(true, cv::EmptyString(), kKind);
}
}  // namespace Game
