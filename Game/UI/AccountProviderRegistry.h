#pragma once
// The external account providers the game links accounts through, one per kind (int), made and
// kept on first use. Link asks the provider of a kind to sign in and reports the end through the
// caller's callback (success, message text, kind):
// - a registered provider that is signed in already calls the callback at once (true, "");
// - a registered one that is not keeps the callback and starts its sign-in;
// - with none registered, the account manager makes the provider of the kind
//   (AccountManager::CreateProvider), which is handed the callback, registered and started. A
//   kind-2 provider is never made here: it must have been registered (Register) before. A kind
//   without a provider is refused with a logged line and no callback (false).
//
//     Game::AccountProviderRegistry::Link(1, callback);
//     cv::Str text = Game::AccountProviderRegistry::GetAccountText(1);
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Server/AccountProviderBase.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class AccountProviderRegistry final : public LazySingleton<AccountProviderRegistry>
{
public:
    using Callback = AccountProviderBase::Completion;
    static constexpr int32_t kRegisteredOnlyKind = 2;

    cv::List<AccountProviderBase*>* providers = nullptr;  // at most one a kind
    // Set once the game has started (a kind-2 sign-in with a stored account completes only then).
    bool started = false;

    AccountProviderRegistry() : providers(cv::New<cv::List<AccountProviderBase*>>()) {}

    // The registered provider of the kind, or null.
    static AccountProviderBase* Find(int32_t kind);
    // Keeps the provider under its kind (replacing one registered before); null is ignored.
    static void Register(AccountProviderBase* provider);
    // The account text of the kind's provider; the empty text when none is registered.
    static cv::Str GetAccountText(int32_t kind);
    static bool Link(int32_t kind, Callback* callback);
    // The title's sign-in through the provider of kind 2 to 4 (made as Link makes it): a provider
    // with a stored account text completes at once, another signs in first. Success stores the kind
    // and the provider's account text as the session's link state (saved); a failure is logged. A
    // kind without a provider is refused with a logged line (false).
    static bool SignIn(int32_t kind);
    static void OnSignedIn(bool success, cv::Str message, int32_t kind);
    static void MarkStarted() { get_Instance()->started = true; }
    // Signs every registered provider out (an account reset).
    static void SignOutAll();

    CV_CLASS(AccountProviderRegistry, LazySingleton<AccountProviderRegistry>, CV_NONSERIALIZED(providers, started));
};
}  // namespace Game
