/*
 * Keeps sign-in providers by kind and turns their results into a server login. SignIn either uses
 * the id saved in the preferences or goes through Link, which gives the provider a result handler
 * as its completion. The handlers for kinds 2 to 4 meet in OnResult, which sets the login, saves
 * the link and begins the server session. The static methods share the singleton's state: the
 * provider list, the started flag, the link read last and the kind that failed last.
 */
#include "Game/UI/Account/AccountProviderRegistry.h"

#include "Game/Common/GameLog.h"
#include "Game/Server/Session/AccountInfo.h"
#include "Game/Server/Session/LocalAccountProvider.h"
#include "Game/Server/Session/ServerSession.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{
AccountProviderBase* AccountProviderRegistry::Find(int32_t kind)
{
    // Register keeps nulls and second providers of a kind out of the list, so entries are used
    // unchecked and the first match is the only one.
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
            // Replaced in place: registering kind 3 twice leaves one entry, the later one, at the
            // same position.
            providers->set_Item(i, provider);
            return;
        }
    providers->Add(provider);
}

cv::Str AccountProviderRegistry::GetAccountText(int32_t kind)
{
    AccountProviderBase* provider = Find(kind);
    // A provider whose text is still null also gives the empty text, so callers need no null
    // check.
    return provider != nullptr && !provider->accountText.IsNull() ? provider->accountText : cv::Str(cv::EmptyString());
}

cv::Str AccountProviderRegistry::GetAccountName(int32_t kind)
{
    AccountProviderBase* provider = Find(kind);
    return provider != nullptr && !provider->accountName.IsNull() ? provider->accountName : cv::Str(cv::EmptyString());
}

void AccountProviderRegistry::SetAccountText(int32_t kind, cv::Str text)
{
    if (AccountProviderBase* provider = Find(kind))
        provider->SetAccountText(text);
}

bool AccountProviderRegistry::IsSignedIn(int32_t kind)
{
    AccountProviderBase* provider = Find(kind);
    return provider != nullptr && provider->signedIn;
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
    // Kind 2 skips CreateProvider and so falls into the logged failure below unless it was
    // registered beforehand.
    provider = kind == AccountProviderRegistry::kRegisteredOnlyKind ? nullptr : AccountManager::CreateProvider(kind);
    if (provider == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Accounts: no account provider of kind {0} to link with"), kind));
        return nullptr;
    }
    AccountProviderRegistry::Register(provider);
    return provider;
}

cv::Str KindPref()
{
    return cv::Str(AccountProviderRegistry::kLinkedKindPref);
}

cv::Str IdPref()
{
    return cv::Str(AccountProviderRegistry::kLinkedIdPref);
}
}  // namespace

// True means signed in already or sign-in started, not that it succeeded; the outcome comes
// through the callback, which may be null.
bool AccountProviderRegistry::Link(int32_t kind, Callback* callback)
{
    AccountProviderBase* provider = Find(kind);
    if (provider != nullptr && provider->signedIn)
    {
        if (callback != nullptr)
            callback->Invoke(true, cv::EmptyString(), kind);
        return true;
    }
    // A registered provider that is not signed in is kept by the short circuit; ProviderToUse runs
    // only when Find returned null.
    if (provider == nullptr && (provider = ProviderToUse(kind)) == nullptr)
    {
        // Nothing to sign in with: the caller hears of the failure instead of waiting for ever.
        if (callback != nullptr)
            callback->Invoke(false, cv::Str(CV_LIT(kNoProviderMessage)), kind);
        return false;
    }
    // The completion is set before SignIn because a provider can finish inside that call; one set
    // afterwards would miss the result.
    provider->SetCompletion(callback);
    provider->SignIn();
    return true;
}

AccountProviderBase* AccountProviderRegistry::ProviderForSavedId(int32_t kind)
{
    // A provider this run made already (a link earlier) is reused: a run holds one a kind.
    return ProviderToUse(kind);
}

bool AccountProviderRegistry::SignIn(int32_t kind)
{
    if (kind < 2 || kind > 4)
        return false;
    AccountProviderRegistry* self = get_Instance();
    // Read again at each sign-in, so a link saved or cleared since the last one is taken into
    // account.
    LoadSaved();
    Callback* handler = kind == 2   ? cv::BindStatic<&AccountProviderRegistry::OnResult2>()
                        : kind == 3 ? cv::BindStatic<&AccountProviderRegistry::OnResult3>()
                                    : cv::BindStatic<&AccountProviderRegistry::OnResult4>();
    if (cv::Str::IsNullOrEmpty(self->savedId))
    {
        // Link's result can be dropped: when there is no provider, the handler has already been
        // told of the failure.
        Link(kind, handler);
        return true;
    }
    if (kind == 2)
    {
        // Until MarkStarted has been called, a saved kind-2 login ends here: no handler runs, yet
        // the result is true.
        if (!self->started)
            return true;
        if (Find(2) == nullptr)
        {
            GameLog::Error(CV_LIT(u"Accounts: no account provider of kind 2 for the saved account"));
            // The handler is called directly, so the failed kind is recorded and the server
            // session still begins.
            OnResult2(false, cv::Str(CV_LIT(kNoProviderMessage)), 2);
            return true;
        }
        // The id goes into the provider first, because OnResult2 reads it back through
        // GetAccountText for both the login and the saved link.
        SetAccountText(2, self->savedId);
        OnResult2(true, cv::Str(), 2);
        // No callback here: the login has just been reported, and passing the handler would run it
        // a second time.
        Link(2, nullptr);
        return true;
    }
    if (ProviderForSavedId(kind) == nullptr)
    {
        // No provider to hold the saved id: logging in with an empty id would be wrong.
        handler->Invoke(false, cv::Str(CV_LIT(kNoProviderMessage)), kind);
        return true;
    }
    SetAccountText(kind, self->savedId);
    handler->Invoke(true, cv::Str(), kind);
    // Kind 3 needs no step here, since its own handler links kind 2 afterwards.
    if (kind == 4)
        Link(4, nullptr);
    return true;
}

// handlerKind is the kind the server login is made with, while kind selects the provider whose id
// is used and saved. SetLogin has to come before BeginServerSession so that the session starts
// with the new login.
void AccountProviderRegistry::OnResult(int32_t handlerKind, bool success, int32_t kind)
{
    if (success)
    {
        ServerSession::get_Instance()->SetLogin(handlerKind, GetAccountText(kind), true);
        SaveLink(kind);
    }
    else
    {
        GameLog::Info(cv::Format(CV_LIT(u"Accounts: the login with kind {0} failed"), handlerKind));
        get_Instance()->failedKind = handlerKind;
    }
    AccountInfo::BeginServerSession();
}

void AccountProviderRegistry::OnResult2(bool success, cv::Str, int32_t kind)
{
    OnResult(2, success, kind);
}

void AccountProviderRegistry::OnResult3(bool success, cv::Str, int32_t kind)
{
    OnResult(3, success, kind);
    // Runs after a failed kind-3 login as well as a successful one. With no kind-2 provider
    // registered, Link only logs and returns false.
    Link(kRegisteredOnlyKind, nullptr);
}

void AccountProviderRegistry::OnResult4(bool success, cv::Str, int32_t kind)
{
    OnResult(4, success, kind);
}

void AccountProviderRegistry::EnsureKind2()
{
    if (IsSignedIn(kRegisteredOnlyKind))
        return;
    // Without a registered provider OnResult2 hears of the failure at once, and that too begins
    // the server session.
    Link(kRegisteredOnlyKind, cv::BindStatic<&AccountProviderRegistry::OnResult2>());
}

void AccountProviderRegistry::SignOut(int32_t kind)
{
    if (AccountProviderBase* provider = Find(kind))
        provider->SignOut();
}

void AccountProviderRegistry::SignOutAll()
{
    ClearSaved();
    for (AccountProviderBase* provider : *get_Instance()->providers)
        provider->SignOut();
}

void AccountProviderRegistry::SaveLink(int32_t kind)
{
    AccountProviderBase* provider = Find(kind);
    if (provider == nullptr)
        return;
    // Only the kind and the id: nothing of the provider's credentials.
    VexraEngine::PlayerPrefs::SetInt(KindPref(), provider->GetKind());
    // A provider without a text saves an empty id, which the next SignIn treats as no saved link.
    VexraEngine::PlayerPrefs::SetString(IdPref(), GetAccountText(kind));
    VexraEngine::PlayerPrefs::Save();
}

void AccountProviderRegistry::LoadSaved()
{
    AccountProviderRegistry* self = get_Instance();
    self->savedKind = VexraEngine::PlayerPrefs::GetInt(KindPref(), 0);
    const cv::Str id = VexraEngine::PlayerPrefs::GetString(IdPref(), cv::EmptyString());
    // Keeps savedId from ever being null after a load, whatever the preferences return.
    self->savedId = id.IsNull() ? cv::Str(cv::EmptyString()) : id;
}

void AccountProviderRegistry::ClearSaved()
{
    VexraEngine::PlayerPrefs::SetInt(KindPref(), 0);
    VexraEngine::PlayerPrefs::SetString(IdPref(), cv::EmptyString());
    VexraEngine::PlayerPrefs::Save();
    // The copy in memory is cleared too; otherwise savedId would show the old account until the
    // next LoadSaved.
    AccountProviderRegistry* self = get_Instance();
    self->savedKind = 0;
    self->savedId = cv::EmptyString();
}
}  // namespace Game
