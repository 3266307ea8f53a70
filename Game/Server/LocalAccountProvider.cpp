/*
 * Signs in at once: the completion runs inside SignIn, after signedIn is set.
 */
#include "Game/Server/LocalAccountProvider.h"

namespace Game
{
void LocalAccountProvider::SignIn()
{
    signedIn = true;
    cv::Ref<Completion>(completion)->Invoke(true, cv::EmptyString(), GetKind());
}

AccountProviderBase* AccountManager::CreateProvider(int32_t kind)
{
    if (kind == LocalAccountProvider::kKind)
        return cv::New<LocalAccountProvider>();
    // Other kinds give null, which callers must expect.
    return nullptr;
}
}  // namespace Game
