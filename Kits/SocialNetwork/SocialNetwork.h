#pragma once
// The social-network SDK's stand-in: the login half of the SDK as the game calls it, answering
// from a scripted outcome table instead of a network service. No such service exists here.
//
//     socialnetwork::Script script;
//     script.logins = {socialnetwork::LoginOutcome::Cancel, socialnetwork::LoginOutcome::Success};
//     socialnetwork::SetScript(script);
//     socialnetwork::Init([] { ... }, [](bool shown) { ... });
//     socialnetwork::LogInWithReadPermissions({"public_profile", "email"}, [](const socialnetwork::LoginResult& r) { ... });
//
// Contract:
// - Every call answers at once, on the caller's thread, before it returns (the SDK's callbacks
//   arrive on the main thread); nothing is locked: main thread only.
// - Init marks the SDK initialised (unless the script says initialisation fails) and runs the
//   init-complete callback; the visibility callback is kept and told by InjectVisibility.
// - Each login takes the next outcome of the script's table (a Failure once the table is used
//   up): Success logs the scripted user in with a token holding the scripted permissions;
//   TokenWithoutPermission logs the user in with a token that lacks every read permission; Cancel
//   and Failure leave the user logged out (Failure with an error text).
// - The graph request for the user's own record ("me" with any fields) answers the user's id and
//   name as a dictionary when the token holds "public_profile", else an error without a
//   dictionary; any other query, or no logged-in user, answers an error.
// - The access token's text is the SDK's secret: the stand-in makes one per login and never
//   writes it anywhere; callers must not either.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace socialnetwork
{
inline constexpr const char kProfilePermission[] = "public_profile";

enum class LoginOutcome
{
    Success,
    Cancel,
    Failure,
    TokenWithoutPermission,
};

struct Script
{
    std::vector<LoginOutcome> logins;
    std::string userId = "100000001";
    std::string userName = "Player";
    // The permissions a successful login grants.
    std::vector<std::string> grantedPermissions = {kProfilePermission, "email"};
    bool initialisationFails = false;
};

// Replaces the script and forgets the SDK's state (not initialised, logged out, counts zero).
void SetScript(const Script& script);
void Reset();

// What the SDK was asked, for the tests.
struct Counts
{
    int initialisations = 0;
    int activations = 0;
    int logins = 0;
    int graphRequests = 0;
    int logouts = 0;
    std::vector<std::string> lastPermissions;
    std::string lastQuery;
};
const Counts& GetCounts();

using InitCallback = std::function<void()>;
using VisibilityCallback = std::function<void(bool shown)>;

bool IsInitialized();
void Init(InitCallback onInitComplete, VisibilityCallback onVisibility);
// The app's activation report.
void ActivateApp();
// Tells the visibility callback (the game shown again: true; hidden: false).
void InjectVisibility(bool shown);

struct LoginResult
{
    bool cancelled = false;
    std::string error;  // empty without an error
};
using LoginCallback = std::function<void(const LoginResult&)>;

bool IsLoggedIn();
void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginCallback onResult);
void LogOut();

struct AccessToken
{
    std::string tokenString;
    std::string userId;
    std::vector<std::string> permissions;
};
// The logged-in user's token; null while logged out.
const AccessToken* CurrentAccessToken();

struct GraphResult
{
    std::string error;  // empty on success
    bool hasDictionary = false;
    std::map<std::string, std::string> dictionary;
};
using GraphCallback = std::function<void(const GraphResult&)>;
void Api(const std::string& query, GraphCallback onResult);
}  // namespace socialnetwork
