#pragma once
// The server session record: how the player logs in (the login type and id, the account state)
// and the session text and time the server gave. The login type, account state and time are JSON
// text in the player preferences under kPrefsKey; the credential (the login id) and the session
// token (the session text) are kept in the encrypted store (SecurePrefs, kCredentialKey and
// kTokenKey) and never in the plain record. The singleton reads the stored record when it is made;
// a stored text that is not a record is logged and an empty record (account kind 0) is used.
// Beside it, in memory only, what the game server granted at the last connection (the session
// answer's grant: server, address, user id and the player's profile text); HasAccount tells
// whether that grant names an existing player.
//
//     Game::ServerSession::get_Instance()->SetLogin(1, CV_LIT(u""), true);   // the device id
//     int32_t type = Game::ServerSession::get_Instance()->GetLoginType();
//
// Main thread only.
#include "Game/Common/Singleton.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class ServerSessionRecord final : public System::Object
{
public:
    int32_t loginType = 0;
    cv::Str loginId = cv::EmptyString();
    int32_t accountState = 0;
    cv::Str recordText = cv::EmptyString();
    int64_t recordTimeMillis = 0;  // Unix milliseconds
    CV_CLASS(ServerSessionRecord, System::Object,
             CV_SERIALIZED(loginType, loginId, accountState, recordText, recordTimeMillis));
};

// What the game server granted at the last connection (the session answer); a new one holds
// nothing.
class SessionGrantRecord final : public System::Object
{
public:
    int32_t serverId = 0;
    cv::Str serverAddress = cv::EmptyString();
    int64_t userId = 0;
    cv::Str profileText = cv::EmptyString();
    int64_t value5 = 0;
    int64_t timeMillis = 0;  // Unix milliseconds; 0 in a grant
    CV_CLASS(SessionGrantRecord, System::Object,
             CV_NONSERIALIZED(serverId, serverAddress, userId, profileText, value5, timeMillis));
};

class ServerSession final : public Singleton<ServerSession>
{
public:
    static constexpr const char16_t kPrefsKey[] = u"vexra.server.session";
    static constexpr const char16_t kCredentialKey[] = u"server.session.credential";
    static constexpr const char16_t kTokenKey[] = u"server.session.token";

    ServerSessionRecord* record = nullptr;
    // The player id the server gave this session (0 before the login answer); not stored.
    int64_t playerId = 0;
    // The access token the server gave this session; not stored.
    cv::Str accessToken = cv::EmptyString();
    int32_t serverId = 0;
    SessionGrantRecord* grant = nullptr;

    ServerSession();
    // The last connection's grant (a new, empty one before the first and after Reset).
    SessionGrantRecord* GetSessionGrant() const { return grant; }
    void SetSessionGrant(SessionGrantRecord* value) { grant = value != nullptr ? value : cv::New<SessionGrantRecord>(); }
    int64_t GetUserId() const { return grant != nullptr ? grant->userId : 0; }
    // The grant names an existing player: a user id and a profile text.
    bool HasAccount() const { return grant != nullptr && grant->userId != 0 && !cv::Str::IsNullOrEmpty(grant->profileText); }
    cv::Str GetLoginId() const { return Record()->loginId; }
    int32_t GetLoginType() const { return Record()->loginType; }
    int32_t GetAccountState() const { return Record()->accountState; }
    cv::Str GetRecordText() const { return Record()->recordText; }
    int64_t GetRecordTimeMillis() const { return Record()->recordTimeMillis; }
    int64_t GetPlayerId() const { return playerId; }
    // The account kind the connection logs in with (the login type; 0: no account yet).
    int32_t GetAccountKind() const { return Record()->loginType; }
    // The game server the login chose (0: none yet); not stored.
    int32_t GetServerId() const { return serverId; }
    void SetServerId(int32_t id) { serverId = id; }
    void SetPlayerId(int64_t id) { playerId = id; }
    // Whether the session is logged in (the server gave a player id): requests that report the
    // player's changes are only sent then.
    bool IsReady() const { return playerId != 0; }
    // Login type 1 with an empty id takes the device id; saved when asked.
    void SetLogin(int32_t loginType, cv::Str loginId, bool save);
    // The account link: the kind the stored account is linked through (the login type: 1 the
    // device's own account, 2 to 4 an external provider's; 0 none) and its account text (the
    // login id), set as SetLogin does.
    int32_t GetLinkState() const { return Record()->loginType; }
    void SetLinkState(int32_t kind, cv::Str accountText, bool save) { SetLogin(kind, accountText, save); }
    // Writes the record as JSON text under kPrefsKey, the credential and the token to the
    // encrypted store, and saves the preferences to disk.
    void Save();
    // Clears the login fields, the time and the grant.
    void Reset();

    CV_CLASS(ServerSession, Singleton<ServerSession>, CV_NONSERIALIZED(record, playerId, accessToken, serverId, grant));

private:
    // NullReferenceException when the record is missing.
    ServerSessionRecord* Record() const;
};
}  // namespace Game
