#pragma once
// The account provider of kind 3: an account of the social network, signed in through its SDK
// (Kits/SocialNetwork). SignIn initialises the SDK first when it is not (its init-complete
// callback reports the app's activation and goes on; its visibility callback stops the game's
// clock while the game is hidden), then, with a user already logged in, asks the graph for the
// user's own record, else logs in with the two read permissions first. The record's id and name
// become the account text (the id the game logs in with) and the account name; the completion is
// told (true, "", 3) and the provider is signed in. A login that is cancelled or fails, and a graph
// answer without a record (an error, a token without the profile permission), are told as a
// failure (false, kFailureMessage, 3) with a log line; nothing else changes. The SDK's access token
// is never read beyond its permissions, logged or stored. Main thread only.
#include "Game/Server/Session/AccountProviderBase.h"

namespace Game
{
class SocialNetworkAccountProvider final : public AccountProviderBase
{
public:
    static constexpr int32_t kKind = 3;
    static constexpr const char kProfileQuery[] = "me?fields=id,name";
    static constexpr const char kIdKey[] = "id";
    static constexpr const char kNameKey[] = "name";
    static constexpr const char kPermissionA[] = "public_profile";
    static constexpr const char kPermissionB[] = "email";
    static constexpr const char16_t kFailureMessage[] = u"The social network login did not succeed.";

    // The token's permissions the last login walked (how many), for the tests' reading.
    int32_t permissionsSeen = 0;

    int32_t GetKind() override { return kKind; }
    void SignIn() override;
    void SignOut() override;

    // The steps after initialisation, after the login and after the graph request.
    void OnInitialised();
    void LoginStep();
    void OnLoginAnswered();
    void OnProfile(bool hasRecord, cv::Str id, cv::Str name);
    void Report(bool success);

    CV_CLASS(SocialNetworkAccountProvider, AccountProviderBase, CV_NONSERIALIZED(permissionsSeen));
};
}  // namespace Game
