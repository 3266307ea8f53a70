#pragma once
// The account providers the account manager keeps, one per kind of account (1 the local
// provider, 3 the social-network provider, 4 the platform game-service provider): each answers its
// kind, signs in and out, keeps the account's text (its id, which the game logs in with) and name,
// and reports the end of a sign-in through its completion callback (success, message text, kind).
// CreateProvider makes the provider of a kind: 1 the local one, 3 the social-network one, 4 the
// platform game-service one; null for kind 2 (never made here) and an unknown kind.
// The UI's provider registry (Game/UI/Account/AccountProviderRegistry.h) keeps the providers it makes.
// Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class AccountProviderBase : public System::Object
{
public:
    using Completion = cv::Delegate<void(bool, cv::Str, int32_t)>;

    // The account's display name and its id (the text the game logs in with).
    cv::Str accountName = cv::EmptyString();
    cv::Str accountText = cv::EmptyString();
    bool signedIn = false;
    Completion* completion = nullptr;

    virtual int32_t GetKind() = 0;
    virtual void SetCompletion(Completion* callback) { completion = callback; }
    virtual void SignIn() = 0;
    virtual void SignOut() = 0;
    virtual void SetAccountText(cv::Str text) { accountText = text; }
    CV_CLASS(AccountProviderBase, System::Object, CV_NONSERIALIZED(accountName, accountText, signedIn, completion));
};

class AccountManager final : public System::Object
{
public:
    // A new provider of the kind; null for a kind without provider.
    static AccountProviderBase* CreateProvider(int32_t kind);
    CV_CLASS(AccountManager, System::Object);
};
}  // namespace Game
