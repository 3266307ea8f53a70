/*
 * Finishes an on-device sign-in on the spot and turns a kind number into a newly made provider,
 * null when no provider has that kind.
 */
#include "Game/Server/Session/LocalAccountProvider.h"

#include "Game/Server/Session/SocialGamingAccountProvider.h"
#include "Game/Server/Session/SocialNetworkAccountProvider.h"

namespace Game
{
void LocalAccountProvider::SignIn()
{
    // Set before the callback runs, so a handler that looks at it sees true.
    signedIn = true;
    cv::Ref<Completion>(completion)->Invoke(true, cv::EmptyString(), GetKind());
}

AccountProviderBase* AccountManager::CreateProvider(int32_t kind)
{
    if (kind == LocalAccountProvider::kKind)
        return cv::New<LocalAccountProvider>();
    if (kind == SocialNetworkAccountProvider::kKind)
        return cv::New<SocialNetworkAccountProvider>();
    if (kind == SocialGamingAccountProvider::kKind)
        return cv::New<SocialGamingAccountProvider>();
    return nullptr;
}
}  // namespace Game
