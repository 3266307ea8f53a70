#pragma once
// The platform's social gaming account, signed in through the engine's social service
// (VexraEngine.SocialPlatforms), whose back end runs over the platform framework (Kits/GameKit).
// The factory makes it for kind 4; the title registers one for kind 2 as well (the platform's
// login, which the title's kind-2 sign-in uses). The framework answers on its own thread; the
// engine queues every answer and hands it to the scripts on the main thread (one a frame), so this
// provider only ever runs on the main thread.
//
// SetCompletion (the provider's initialisation) asks the service to show its default banner when
// an achievement completes. SignIn starts the local player's authentication; a success takes the
// player's id (the account text the game logs in with) and display name, marks the provider
// signed in and tells the completion (true, "", kind). A refused authentication, or a platform
// without the service, tells the completion of the failure (false, kFailureMessage, kind) with a
// log line, and nothing else changes. A service that has not answered kTimeoutSeconds (game time)
// after the sign-in began is taken as a failure (false, kTimeoutMessage, kind), logged; its late
// answer is then ignored, so each sign-in reports once. SignOut does nothing (the platform keeps
// its player signed in). Main thread only.
#include <cstdint>

#include "Game/Server/Session/AccountProviderBase.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class SocialGamingAccountProvider final : public AccountProviderBase
{
public:
    static constexpr int32_t kKind = 4;
    static constexpr float kTimeoutSeconds = 30.0f;
    static constexpr const char16_t kFailureMessage[] = u"The platform's game service login did not succeed.";
    static constexpr const char16_t kTimeoutMessage[] = u"The platform's game service did not answer.";

    int32_t kind = kKind;
    // The sign-in waiting for its answer (0: none); each sign-in takes the next number.
    int32_t waitingAttempt = 0;
    int32_t attempts = 0;

    int32_t GetKind() override { return kind; }
    void SetCompletion(Completion* callback) override;
    void SignIn() override;
    void SignOut() override {}
    // The authentication's answer (on the main thread) for the sign-in under way.
    void OnAuthenticated(bool success);
    // The time-out of sign-in `attempt`: a failure when it is still waiting.
    void OnTimedOut(int32_t attempt);

    CV_CLASS(SocialGamingAccountProvider, AccountProviderBase, CV_NONSERIALIZED(kind, waitingAttempt, attempts));

private:
    void Report(bool success);
};

// The hidden object's routine that times a sign-in out (made by SignIn, destroyed when it ends).
class SignInTimeout final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr char kObjectName[] = "SignInTimeout";

    SocialGamingAccountProvider* provider = nullptr;
    int32_t attempt = 0;

    void Begin(SocialGamingAccountProvider* owner, int32_t number);

    CV_CLASS(SignInTimeout, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(provider, attempt));

private:
    cv::Coroutine Wait();
};
}  // namespace Game
