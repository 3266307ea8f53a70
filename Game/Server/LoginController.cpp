/*
 * Sends the login and logout requests, takes the login's answer, and parses and compares dotted
 * version texts. Login fills a parameter bag and registers OnLogin as the answer callback, which
 * moves the request manager from state 2 to 3. The version methods are separate from that and keep
 * no state: IsClientTooOld relies on CompareVersions, which parses both texts before comparing.
 */
#include "Game/Server/LoginController.h"

#include "Game/Common/GameLog.h"
#include "Game/Server/ParamBag.h"
#include "Game/Server/ServerRequestManager.h"
#include "Game/Server/ServerSession.h"
#include "Game/Server/WireKeys.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
void LoginController::Reset()
{
    enabled = false;
    loginsSent = 0;
    loginsAccepted = 0;
}

bool LoginController::Login(cv::Str credential, int32_t accountKind, int32_t serverId)
{
    // An empty credential and kind 0 leave the message's own sources (the stored account) in place.
    auto* params = cv::New<ParamBag>();
    if (!cv::Str::IsNullOrEmpty(credential))
        params->Set(CV_LIT(WireKeys::loginId), credential.Get());
    if (accountKind != 0)
        params->Set(CV_LIT(WireKeys::loginType), cv::BoxValue<int32_t>(accountKind));
    // Stored before the send, so the choice stays even when the send returns false; 0 keeps the
    // server id the session already has.
    if (serverId != 0)
        ServerSession::get_Instance()->SetServerId(serverId);
    // Counts attempts: a login whose send returns false is included.
    ++loginsSent;
    return ServerRequestManager::GetInstance()->SendDirect(
        101, params, true,
        cv::Delegate<void(int32_t, RequestCallbacks*)>::FromLambda([this](int32_t kind, RequestCallbacks* message) {
            OnLogin(kind, message);
        }),
        nullptr, nullptr, nullptr);
}

bool LoginController::Logout()
{
    auto* params = cv::New<ParamBag>();
    params->Set(CV_LIT(WireKeys::mainArg), cv::BoxValue<int32_t>(0));
    return ServerRequestManager::GetInstance()->SendDirect(102, params, true, nullptr, nullptr, nullptr, nullptr);
}

void LoginController::OnLogin(int32_t, RequestCallbacks*)
{
    ServerRequestManager* manager = ServerRequestManager::GetInstance();
    // A repeated answer finds state 3 and stops here, so it is neither counted nor able to change
    // the server.
    if (manager->GetState() != 2)
        return;
    ++loginsAccepted;
    ServerSession* session = ServerSession::get_Instance();
    if (session->GetServerId() == 0)
        session->SetServerId(1);
    manager->SetState(3);
}

bool LoginController::ParseVersion(cv::Str text, int32_t* components, int32_t* count)
{
    *count = 0;
    if (cv::Str::IsNullOrEmpty(text))
    {
        GameLog::Error(CV_LIT(u"Version text refused: empty"));
        return false;
    }
    const int32_t length = text.Length();
    const char16_t* chars = text.Chars();
    int64_t value = 0;
    int32_t digits = 0;
    for (int32_t i = 0; i <= length; ++i)
    {
        // The position past the end reads as a dot, so the last number is stored by the same
        // branch as the others: "1.10" stores 1 at i = 1 and 10 at i = 4. A trailing dot, as in
        // "1.", leaves no digits and is refused.
        const char16_t c = i < length ? chars[i] : u'.';
        if (c == u'.')
        {
            // Checked before the store, because callers' arrays hold kMaxVersionComponents
            // numbers.
            if (digits == 0 || *count == kMaxVersionComponents)
            {
                GameLog::Error(cv::Format(CV_LIT(u"Version text refused: {0} characters, not up to {1} dotted numbers"),
                                          length, kMaxVersionComponents));
                *count = 0;
                return false;
            }
            components[(*count)++] = static_cast<int32_t>(value);
            value = 0;
            digits = 0;
        }
        else if (c >= u'0' && c <= u'9' && digits < 9)
        {
            // At most nine digits get here, so the value never passes 999999999 and the later cast
            // to int32_t loses nothing.
            value = value * 10 + (c - u'0');
            ++digits;
        }
        else
        {
            GameLog::Error(cv::Format(CV_LIT(u"Version text refused at character {0}"), i));
            *count = 0;
            return false;
        }
    }
    return true;
}

bool LoginController::CompareVersions(cv::Str a, cv::Str b, int32_t* result)
{
    int32_t left[kMaxVersionComponents];
    int32_t right[kMaxVersionComponents];
    int32_t leftCount = 0;
    int32_t rightCount = 0;
    if (!ParseVersion(a, left, &leftCount) || !ParseVersion(b, right, &rightCount))
        return false;
    *result = 0;
    for (int32_t i = 0; i < kMaxVersionComponents && *result == 0; ++i)
    {
        // Entries past a text's count were never written, so 0 stands in for them: "2" against
        // "2.0.1" ties twice, then 0 < 1 gives -1.
        const int32_t l = i < leftCount ? left[i] : 0;
        const int32_t r = i < rightCount ? right[i] : 0;
        *result = l < r ? -1 : (l > r ? 1 : 0);
    }
    return true;
}

bool LoginController::IsClientTooOld(cv::Str clientVersion, cv::Str minimumVersion)
{
    int32_t order = 0;
    return CompareVersions(clientVersion, minimumVersion, &order) && order < 0;
}
}  // namespace Game
