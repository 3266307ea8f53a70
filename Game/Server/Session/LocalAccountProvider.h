#pragma once
// The account provider of kind 1: an account kept on the device, so signing in asks no outside
// service and completes at once (success, the empty text, kind 1) before SignIn returns. SignIn
// without a completion callback raises a null-reference exception. Main thread only.
#include "Game/Server/Session/AccountProviderBase.h"

namespace Game
{
class LocalAccountProvider final : public AccountProviderBase
{
public:
    static constexpr int32_t kKind = 1;
    static constexpr const char kProviderLabel[] = "local";

    cv::Str providerLabel;

    LocalAccountProvider() : providerLabel(kProviderLabel) {}
    int32_t GetKind() override { return kKind; }
    void SignIn() override;
    void SignOut() override { signedIn = false; }
    CV_CLASS(LocalAccountProvider, AccountProviderBase, CV_NONSERIALIZED(providerLabel));
};
}  // namespace Game
