/*
 * Runs the social network login as a chain of SDK callbacks. SignIn leads through OnInitialised to
 * LoginStep, which either asks the graph for the profile or logs in first; after a successful
 * login OnLoginAnswered returns to LoginStep, now with a user. OnProfile fills the account fields,
 * and success and failure both reach the completion through Report.
 */
#include "Game/Server/Session/SocialNetworkAccountProvider.h"

#include <string>

#include "Game/Common/GameLog.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/SocialNetwork/SocialNetwork.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{
namespace
{
// The SDK's callbacks hold the provider by a weak handle: a provider collected before the SDK
// answers is simply not told.
SocialNetworkAccountProvider* ProviderOf(uint32_t handle)
{
    return static_cast<SocialNetworkAccountProvider*>(cv::HandleTarget(handle));
}

uint32_t WeakHandleOf(SocialNetworkAccountProvider* provider)
{
    return cv::NewWeakHandle(provider);
}

cv::Str TextOf(const std::map<std::string, std::string>& values, const char* key)
{
    auto found = values.find(key);
    // A missing key gives a default Str: OnProfile refuses it as an id but accepts it as a name,
    // stored as empty.
    return found == values.end() ? cv::Str() : cv::Str(found->second.c_str());
}
}  // namespace

void SocialNetworkAccountProvider::SignIn()
{
    if (socialnetwork::IsInitialized())
    {
        OnInitialised();
        return;
    }
    const uint32_t handle = WeakHandleOf(this);
    socialnetwork::Init(
        [handle] {
            // The target is read before the handle is freed; after FreeHandle the handle can no
            // longer be used to find the provider.
            SocialNetworkAccountProvider* provider = ProviderOf(handle);
            cv::FreeHandle(handle);
            if (provider != nullptr && socialnetwork::IsInitialized())
                provider->OnInitialised();
        },
        [](bool shown) { VexraEngine::Time::set_timeScale(shown ? 1.0f : 0.0f); });
}

void SocialNetworkAccountProvider::OnInitialised()
{
    socialnetwork::ActivateApp();
    LoginStep();
}

void SocialNetworkAccountProvider::LoginStep()
{
    // One new handle for each pass: the two branches exclude each other, so a single callback
    // receives it and frees it.
    const uint32_t handle = WeakHandleOf(this);
    if (socialnetwork::IsLoggedIn())
    {
        socialnetwork::Api(kProfileQuery, [handle](const socialnetwork::GraphResult& result) {
            SocialNetworkAccountProvider* provider = ProviderOf(handle);
            cv::FreeHandle(handle);
            if (provider != nullptr)
                provider->OnProfile(result.hasDictionary, TextOf(result.dictionary, kIdKey),
                                    TextOf(result.dictionary, kNameKey));
        });
        return;
    }
    // The result argument is ignored; OnLoginAnswered asks for the SDK's own login state instead.
    socialnetwork::LogInWithReadPermissions({kPermissionA, kPermissionB}, [handle](const socialnetwork::LoginResult&) {
        SocialNetworkAccountProvider* provider = ProviderOf(handle);
        cv::FreeHandle(handle);
        if (provider != nullptr)
            provider->OnLoginAnswered();
    });
}

void SocialNetworkAccountProvider::OnLoginAnswered()
{
    // This test ends the loop: without it a cancelled login would go back to LoginStep, find no
    // user and open the login again.
    if (!socialnetwork::IsLoggedIn())
    {
        GameLog::Info(CV_LIT(u"Accounts: the social network login was cancelled or failed"));
        Report(false);
        return;
    }
    // The token's permissions are walked, nothing of the token is kept.
    permissionsSeen = 0;
    // Without a token the count stays 0. Empty names add nothing, so two named permissions and one
    // empty text count as 2.
    if (const socialnetwork::AccessToken* token = socialnetwork::CurrentAccessToken())
        for (const std::string& permission : token->permissions)
            permissionsSeen += permission.empty() ? 0 : 1;
    LoginStep();
}

void SocialNetworkAccountProvider::OnProfile(bool hasRecord, cv::Str id, cv::Str name)
{
    if (!hasRecord || cv::Str::IsNullOrEmpty(id))
    {
        // A graph answer without the user's record (an error, or a token without the profile
        // permission) is a failed login, not a signed-in account without an id.
        GameLog::Error(CV_LIT(u"Accounts: the social network gave no user record"));
        Report(false);
        return;
    }
    accountText = id;
    accountName = name.IsNull() ? cv::Str(cv::EmptyString()) : name;
    Report(true);
    signedIn = true;
}

void SocialNetworkAccountProvider::Report(bool success)
{
    if (completion != nullptr)
        completion->Invoke(success, success ? cv::Str(cv::EmptyString()) : cv::Str(CV_LIT(kFailureMessage)), kKind);
}

void SocialNetworkAccountProvider::SignOut()
{
    // Only signedIn is cleared on the provider; accountText and accountName keep their last
    // values.
    socialnetwork::LogOut();
    signedIn = false;
}
}  // namespace Game
