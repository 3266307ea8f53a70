#include "Game/UI/AccountProviderRegistry.h"

#include "Game/Common/GameLog.h"
#include "Game/Server/LocalAccountProvider.h"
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

bool AccountProviderRegistry::Link(int32_t kind, Callback* callback)
{
    AccountProviderBase* provider = Find(kind);
    if (provider != nullptr && provider->signedIn)
    {
        if (callback != nullptr)
            callback->Invoke(true, cv::EmptyString(), kind);
        return true;
    }
    if (provider == nullptr)
    {
        provider = kind == kRegisteredOnlyKind ? nullptr : AccountManager::CreateProvider(kind);
        if (provider == nullptr)
        {
            GameLog::Error(cv::Format(CV_LIT(u"Accounts: no account provider of kind {0} to link with"), kind));
            return false;
        }
        Register(provider);
    }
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
