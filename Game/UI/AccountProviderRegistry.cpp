/*
 * Keeps one account provider per kind in the singleton's list and runs sign-ins through it. Link
 * and SignIn look the kind up, have a missing provider made and registered, set a completion and
 * then start the sign-in. SignIn ends in OnSignedIn, which writes the link state to the server
 * session, while Link reports to its caller's callback only. A true result from either means that
 * a provider was found, not that the sign-in succeeded.
 */
#include "Game/UI/AccountProviderRegistry.h"

#include "Game/Common/GameLog.h"
#include "Game/Server/LocalAccountProvider.h"
#include "Game/Server/ServerSession.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
AccountProviderBase* AccountProviderRegistry::Find(int32_t kind)
{
    for (AccountProviderBase* provider : *get_Instance()->providers)
        if (provider->GetKind() == kind)
            return provider;
    return nullptr;
}

void AccountProviderRegistry::Register(AccountProviderBase* provider)
{
    if (provider == nullptr)
        return;
    cv::List<AccountProviderBase*>* providers = get_Instance()->providers;
    // Replacing in place keeps the list at one provider per kind. Find returns the first match, so
    // a second entry of the same kind would never be reached.
    for (int32_t i = 0; i < providers->get_Count(); ++i)
        if (providers->get_Item(i)->GetKind() == provider->GetKind())
        {
            providers->set_Item(i, provider);
            return;
        }
    providers->Add(provider);
}

cv::Str AccountProviderRegistry::GetAccountText(int32_t kind)
{
    AccountProviderBase* provider = Find(kind);
    return provider != nullptr && !provider->accountText.IsNull() ? provider->accountText : cv::Str(cv::EmptyString());
}

namespace
{
// The registered provider of the kind, else the one the account manager makes (never of kind 2),
// registered; null (logged) when there is none.
AccountProviderBase* ProviderToUse(int32_t kind)
{
    AccountProviderBase* provider = AccountProviderRegistry::Find(kind);
    if (provider != nullptr)
        return provider;
    provider = kind == AccountProviderRegistry::kRegisteredOnlyKind ? nullptr : AccountManager::CreateProvider(kind);
    if (provider == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Accounts: no account provider of kind {0} to link with"), kind));
        return nullptr;
    }
    // Registered before the sign-in starts, because OnSignedIn gets only the kind and finds the
    // provider again through Find to read its account text.
    AccountProviderRegistry::Register(provider);
    return provider;
}
}  // namespace

bool AccountProviderRegistry::SignIn(int32_t kind)
{
    AccountProviderBase* provider = ProviderToUse(kind);
    if (provider == nullptr)
        return false;
    // With an account text at hand, OnSignedIn runs before this method returns, and the provider's
    // completion is left as it was.
    if (!cv::Str::IsNullOrEmpty(provider->accountText))
    {
        OnSignedIn(true, cv::EmptyString(), kind);
        return true;
    }
    provider->SetCompletion(cv::BindStatic<&AccountProviderRegistry::OnSignedIn>());
    provider->SignIn();
    return true;
}

void AccountProviderRegistry::OnSignedIn(bool success, cv::Str, int32_t kind)
{
    if (!success)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Accounts: the sign-in with the provider of kind {0} failed"), kind));
        return;
    }
    ServerSession::get_Instance()->SetLinkState(kind, GetAccountText(kind), true);
}

bool AccountProviderRegistry::Link(int32_t kind, Callback* callback)
{
    // Find comes before ProviderToUse so that a missing provider is not made just to test
    // signedIn; one made below goes straight to its sign-in.
    AccountProviderBase* provider = Find(kind);
    if (provider != nullptr && provider->signedIn)
    {
        if (callback != nullptr)
            callback->Invoke(true, cv::EmptyString(), kind);
        return true;
    }
    if (provider == nullptr && (provider = ProviderToUse(kind)) == nullptr)
        return false;
    provider->SetCompletion(callback);
    provider->SignIn();
    return true;
}

void AccountProviderRegistry::SignOutAll()
{
    for (AccountProviderBase* provider : *get_Instance()->providers)
        provider->SignOut();
}
}  // namespace Game
