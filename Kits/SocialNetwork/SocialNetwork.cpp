#include "Kits/SocialNetwork/SocialNetwork.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace socialnetwork
{
namespace
{
struct State
{
    Script script;
    size_t nextLogin = 0;
    bool initialised = false;
    VisibilityCallback visibility;
    std::unique_ptr<AccessToken> token;
    uint64_t tokenSerial = 0;
    Counts counts;
};

State& TheState()
{
    static State state;
    return state;
}

std::string NewTokenText(State& state)
{
    char text[40];
    std::snprintf(text, sizeof text, "token-%llu", static_cast<unsigned long long>(++state.tokenSerial));
    return text;
}
}  // namespace

void SetScript(const Script& script)
{
    Reset();
    TheState().script = script;
}

void Reset()
{
    State& state = TheState();
    const uint64_t serial = state.tokenSerial;
    state = State();
    state.tokenSerial = serial;
}

const Counts& GetCounts()
{
    return TheState().counts;
}

bool IsInitialized()
{
    return TheState().initialised;
}

void Init(InitCallback onInitComplete, VisibilityCallback onVisibility)
{
    State& state = TheState();
    ++state.counts.initialisations;
    state.visibility = std::move(onVisibility);
    state.initialised = !state.script.initialisationFails;
    if (onInitComplete)
        onInitComplete();
}

void ActivateApp()
{
    ++TheState().counts.activations;
}

void InjectVisibility(bool shown)
{
    State& state = TheState();
    if (state.visibility)
        state.visibility(shown);
}

bool IsLoggedIn()
{
    return TheState().token != nullptr;
}

void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginCallback onResult)
{
    State& state = TheState();
    ++state.counts.logins;
    state.counts.lastPermissions = permissions;
    const LoginOutcome outcome =
        state.nextLogin < state.script.logins.size() ? state.script.logins[state.nextLogin++] : LoginOutcome::Failure;
    LoginResult result;
    switch (outcome)
    {
    case LoginOutcome::Success:
    case LoginOutcome::TokenWithoutPermission:
        state.token = std::make_unique<AccessToken>();
        state.token->tokenString = NewTokenText(state);
        state.token->userId = state.script.userId;
        if (outcome == LoginOutcome::Success)
            state.token->permissions = state.script.grantedPermissions;
        break;
    case LoginOutcome::Cancel: result.cancelled = true; break;
    case LoginOutcome::Failure: result.error = "The login failed."; break;
    }
    if (onResult)
        onResult(result);
}

void LogOut()
{
    State& state = TheState();
    ++state.counts.logouts;
    state.token.reset();
}

const AccessToken* CurrentAccessToken()
{
    return TheState().token.get();
}

void Api(const std::string& query, GraphCallback onResult)
{
    State& state = TheState();
    ++state.counts.graphRequests;
    state.counts.lastQuery = query;
    GraphResult result;
    const bool ownRecord = query == "me" || query.rfind("me?", 0) == 0;
    if (state.token == nullptr)
        result.error = "No user is logged in.";
    else if (!ownRecord)
        result.error = "Unknown query.";
    else if (std::find(state.token->permissions.begin(), state.token->permissions.end(), kProfilePermission) ==
             state.token->permissions.end())
        result.error = "The token lacks the profile permission.";
    else
    {
        result.hasDictionary = true;
        result.dictionary["id"] = state.script.userId;
        result.dictionary["name"] = state.script.userName;
    }
    if (onResult)
        onResult(result);
}
}  // namespace socialnetwork
