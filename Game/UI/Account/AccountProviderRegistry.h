#pragma once
// The account link: the external account providers the game links accounts through, one per kind
// (int), made and kept on first use, and the last linked account remembered in the player
// preferences (its kind and id only) so that the next start logs in with the saved id at once.
//
//     Game::AccountProviderRegistry::Link(3, callback);      // options: link a kind
//     Game::AccountProviderRegistry::SignIn(3);              // title: log in with a kind
//     cv::Str id = Game::AccountProviderRegistry::GetAccountText(3);
//
// Link asks the provider of a kind to sign in and reports the end through the caller's callback
// (success, message text, kind):
// - a registered provider that is signed in already calls the callback at once (true, "");
// - a registered one that is not keeps the callback and starts its sign-in;
// - with none registered, the account manager makes the provider of the kind
//   (AccountManager::CreateProvider), which is handed the callback, registered and started. A
//   kind-2 provider is never made here: it must have been registered (Register) before. A kind
//   without a provider is refused (false) with a logged line, and a callback is told of the
//   failure (false, kNoProviderMessage, kind).
//
// SignIn (the title's login, kinds 2 to 4) reads the saved link (LoadSaved). Without a saved id it
// links the kind with the kind's result handler. With one it logs in with that id at once: kind 3
// and 4 through the kind's registered provider (made and registered when there is none, so a run
// never holds two), kind 2 only once the title has started (MarkStarted) and then links it too, as
// kind 4 does (the platform's login runs as well). The saved kind is not compared: the saved id is
// used whatever kind it was saved for.
//
// The result handlers (OnResult2-4): a success sets the server session's login to the kind and
// the provider's id and saves the link (SaveLink); a failure records the kind (failedKind) and
// leaves the preferences as they were; either way the server layer's session begins. After a
// kind-3 result kind 2 is linked (without a callback). SignOutAll clears the saved link first, then
// signs every provider out (they stay registered).
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Server/Session/AccountProviderBase.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class AccountProviderRegistry final : public LazySingleton<AccountProviderRegistry>
{
public:
    using Callback = AccountProviderBase::Completion;
    static constexpr int32_t kRegisteredOnlyKind = 2;
    // The player preferences of the linked account: its kind (0 none) and its id.
    static constexpr const char kLinkedKindPref[] = "account_link_kind";
    static constexpr const char kLinkedIdPref[] = "account_link_id";
    static constexpr const char16_t kNoProviderMessage[] = u"No account provider of this kind.";

    cv::List<AccountProviderBase*>* providers = nullptr;  // at most one a kind
    // Set once the game has started (a kind-2 sign-in with a saved id completes only then).
    bool started = false;
    // The link LoadSaved read last.
    int32_t savedKind = 0;
    cv::Str savedId = cv::EmptyString();
    // The kind of the last failed login (0 none).
    int32_t failedKind = 0;

    AccountProviderRegistry() : providers(cv::New<cv::List<AccountProviderBase*>>()) {}

    // The registered provider of the kind, or null.
    static AccountProviderBase* Find(int32_t kind);
    // Keeps the provider under its kind (replacing one registered before); null is ignored.
    static void Register(AccountProviderBase* provider);
    // The id (account text) and the name of the kind's provider; the empty text when none is
    // registered.
    static cv::Str GetAccountText(int32_t kind);
    static cv::Str GetAccountName(int32_t kind);
    // Nothing when the kind has no provider.
    static void SetAccountText(int32_t kind, cv::Str text);
    static bool IsSignedIn(int32_t kind);
    static bool Link(int32_t kind, Callback* callback);
    // The title's login with kind 2, 3 or 4 (false for another kind, nothing done).
    static bool SignIn(int32_t kind);
    static void OnResult2(bool success, cv::Str message, int32_t kind);
    static void OnResult3(bool success, cv::Str message, int32_t kind);
    static void OnResult4(bool success, cv::Str message, int32_t kind);
    static void MarkStarted() { get_Instance()->started = true; }
    // Links kind 2 unless its provider is signed in already.
    static void EnsureKind2();
    static bool HasKind2() { return Find(kRegisteredOnlyKind) != nullptr; }
    // Signs the kind's provider out; nothing without one.
    static void SignOut(int32_t kind);
    // Clears the saved link, then signs every registered provider out (an account reset).
    static void SignOutAll();
    // The saved link: written from the kind's provider (nothing without one), read, cleared; the
    // writes save the preferences.
    static void SaveLink(int32_t kind);
    static void LoadSaved();
    static void ClearSaved();

    CV_CLASS(AccountProviderRegistry, LazySingleton<AccountProviderRegistry>,
             CV_NONSERIALIZED(providers, started, savedKind, savedId, failedKind));

private:
    static void OnResult(int32_t handlerKind, bool success, int32_t kind);
    // The registered provider of kind 3 or 4, made and registered when there is none.
    static AccountProviderBase* ProviderForSavedId(int32_t kind);
};
}  // namespace Game
