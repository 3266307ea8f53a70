#include "Game/Server/Session/ServerSession.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Device/PlatformIdentity.h"
#include "Game/Device/SecurePrefs.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/DebugClasses.h"

namespace Game
{
ServerSession::ServerSession() : grant(cv::New<SessionGrantRecord>())
{
    // A preference store that cannot be read (none in this process) leaves the record empty.
    cv::Str stored = cv::EmptyString();
    try
    {
        stored = VexraEngine::PlayerPrefs::GetString(CV_LIT(kPrefsKey), cv::EmptyString());
    }
    catch (System::Exception*)
    {
        GameLog::Error(CV_LIT(u"ServerSession: the preference store is not readable; the session record starts empty."));
    }
    if (!cv::Str::IsNullOrEmpty(stored))
    {
        try
        {
            record = JsonUtil::Deserialize<ServerSessionRecord>(stored);
        }
        catch (System::Exception*)
        {
            VexraEngine::Debug::LogError(CV_LIT(u"ServerSession: the stored session record is not readable; it starts empty."));
        }
    }
    if (record == nullptr)
        record = cv::New<ServerSessionRecord>();
    // The credential and the session token live in the encrypted store only.
    try
    {
        record->loginId = SecurePrefs::GetString(CV_LIT(kCredentialKey), cv::EmptyString());
        record->recordText = SecurePrefs::GetString(CV_LIT(kTokenKey), cv::EmptyString());
    }
    catch (System::Exception*)
    {
        record->loginId = cv::EmptyString();
        record->recordText = cv::EmptyString();
        GameLog::Error(CV_LIT(u"ServerSession: the encrypted store is not readable; the account starts without its credential."));
    }
    if (record->loginId.IsNull())
        record->loginId = cv::EmptyString();
    if (record->recordText.IsNull())
        record->recordText = cv::EmptyString();
}

ServerSessionRecord* ServerSession::Record() const
{
    if (record == nullptr)
        cv::Throw(cv::NewException(System::NullReferenceException::StaticClass(),
                                   "Object reference not set to an instance of an object"));
    return record;
}

void ServerSession::SetLogin(int32_t loginType, cv::Str loginId, bool save)
{
    ServerSessionRecord* r = Record();
    r->loginType = loginType;
    r->loginId = loginType == 1 && cv::Str::IsNullOrEmpty(loginId) ? PlatformIdentity::GetDeviceId()
                 : loginId.IsNull()                                 ? cv::Str(cv::EmptyString())
                                                                    : loginId;
    if (save)
        Save();
}

void ServerSession::Save()
{
    ServerSessionRecord* r = Record();
    // The plain record goes to the player preferences without the credential and the token.
    auto* plain = cv::New<ServerSessionRecord>();
    plain->loginType = r->loginType;
    plain->accountState = r->accountState;
    plain->recordTimeMillis = r->recordTimeMillis;
    SecurePrefs::SetString(CV_LIT(kCredentialKey), r->loginId);
    SecurePrefs::SetString(CV_LIT(kTokenKey), r->recordText);
    VexraEngine::PlayerPrefs::SetString(CV_LIT(kPrefsKey), JsonUtil::Serialize(plain));
    // On disk before the caller acts on the answer that changed it: a process stopped after that
    // starts again with the account it had.
    VexraEngine::PlayerPrefs::Save();
}

void ServerSession::Reset()
{
    ServerSessionRecord* r = Record();
    r->loginType = 0;
    r->loginId = cv::EmptyString();
    r->accountState = 0;
    r->recordText = cv::EmptyString();
    r->recordTimeMillis = 0;
    // No longer logged in.
    playerId = 0;
    grant = cv::New<SessionGrantRecord>();
}
}  // namespace Game
