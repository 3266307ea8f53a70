/*
 * Signs the local player in through the engine's social service and races the answer against a
 * timer object. SignIn numbers the attempt and starts both; whichever of OnAuthenticated and
 * OnTimedOut comes first clears waitingAttempt, which makes the other do nothing. Report turns a
 * successful answer into the account fields before the completion hears of it.
 */
#include "Game/Server/Session/SocialGamingAccountProvider.h"

#include "Game/Common/GameLog.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/SocialPlatformsClasses.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
void SocialGamingAccountProvider::SetCompletion(Completion* callback)
{
    VexraEngine::SocialPlatforms::GameCenter::GameCenterPlatform::ShowDefaultAchievementBanner(true);
    AccountProviderBase::SetCompletion(callback);
}

void SocialGamingAccountProvider::SignIn()
{
    using VexraEngine::SocialPlatforms::SocialService;
    // A second SignIn while one is waiting overwrites waitingAttempt: with 1 replaced by 2, the
    // answer and the timer of attempt 1 no longer match and report nothing.
    const int32_t attempt = ++attempts;
    waitingAttempt = attempt;
    auto* timer = cv::New<VexraEngine::GameObject>();
    timer->Construct(cv::Str(SignInTimeout::kObjectName));
    // Keeps the timer through a scene load, which would otherwise destroy it and lose the
    // time-out.
    VexraEngine::Object::DontDestroyOnLoad(timer);
    timer->AddComponent<SignInTimeout>()->Begin(this, attempt);
    // The answer holds the provider by a weak handle: a provider collected before the platform
    // answers is simply not told.
    const uint32_t handle = cv::NewWeakHandle(this);
    SocialService::get_localPlayer()->Authenticate(cv::Delegate<void(bool)>::FromLambda([handle, attempt](bool success) {
        auto* provider = static_cast<SocialGamingAccountProvider*>(cv::HandleTarget(handle));
        cv::FreeHandle(handle);
        if (provider != nullptr && provider->waitingAttempt == attempt)
            provider->OnAuthenticated(success);
    }));
}

void SocialGamingAccountProvider::OnAuthenticated(bool success)
{
    // Cleared before Report, since the completion may call SignIn again; clearing afterwards would
    // wipe the new attempt's number.
    waitingAttempt = 0;
    Report(success);
}

void SocialGamingAccountProvider::OnTimedOut(int32_t attempt)
{
    // 0 marks that no sign-in is waiting, so without the first test an attempt of 0 would match
    // the idle state.
    if (attempt == 0 || waitingAttempt != attempt)
        return;
    waitingAttempt = 0;
    GameLog::Info(CV_LIT(u"Accounts: the platform's game service did not answer the login in time"));
    if (completion != nullptr)
        completion->Invoke(false, cv::Str(CV_LIT(kTimeoutMessage)), kind);
}

void SocialGamingAccountProvider::Report(bool success)
{
    using VexraEngine::SocialPlatforms::SocialService;
    VexraEngine::SocialPlatforms::LocalPlayerProfile* player = success ? SocialService::get_localPlayer() : nullptr;
    cv::Str id = player != nullptr ? player->get_id() : cv::Str();
    if (cv::Str::IsNullOrEmpty(id))
    {
        GameLog::Info(CV_LIT(u"Accounts: the platform's game service login did not succeed"));
        if (completion != nullptr)
            completion->Invoke(false, cv::Str(CV_LIT(kFailureMessage)), kind);
        return;
    }
    accountText = id;
    cv::Str name = player->get_userName();
    accountName = name.IsNull() ? cv::Str(cv::EmptyString()) : name;
    signedIn = true;
    if (completion != nullptr)
        completion->Invoke(true, cv::EmptyString(), kind);
}

void SignInTimeout::Begin(SocialGamingAccountProvider* owner, int32_t number)
{
    provider = owner;
    attempt = number;
    StartCoroutine(Wait());
}

cv::Coroutine SignInTimeout::Wait()
{
    co_yield cv::New<VexraEngine::WaitForSeconds>(SocialGamingAccountProvider::kTimeoutSeconds);
    if (provider != nullptr)
        provider->OnTimedOut(attempt);
    // An early answer does not stop the timer; its object lives until the wait ends and is removed
    // here either way.
    VexraEngine::Object::Destroy(get_gameObject());
}
}  // namespace Game
