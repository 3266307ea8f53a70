#pragma once
// The account-server side of the connection: the login (101, sent before a session exists) whose
// accepted answer moves the request manager from state 2 to 3, the logout (102), and the login
// answer's checks (AcceptLogin): maintenance (only its box), the notice, the minimum client
// version (dotted components compared as numbers), the game-server list's filter and choice, and
// the session token stored. The version document the account server publishes (OnVersionInfo)
// gives the required version, two texts, the environment by name and the account-server address
// that wins over the configured one. The account requests (101, 102) go over HTTP to the account
// server, whose JSON answer the 101 reader puts in the message's bag for OnLogin.
//
//     Game::LoginController* login = Game::ServerRequestManager::GetInstance()->login;
//     login->Login(cv::EmptyString(), 0, 0);
//     Game::LoginController::CompareVersions(CV_LIT(u"1.10"), CV_LIT(u"1.9.9"));   // 1: newer
//
// Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Game/Server/Records/SmallRecordTypes.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace Game
{
// The login answer's values the checks read.
class LoginAnswer final : public System::Object
{
public:
    int32_t serverId = 0;
    cv::Str token = cv::EmptyString();
    int64_t tokenTimeMillis = 0;
    int32_t restrictionLifted = 0;
    int32_t maintenance = 0;
    cv::Str maintenanceText = cv::EmptyString();
    cv::Str serverList = cv::EmptyString();        // JSON list of ServerListEntry
    cv::Str serverCharacters = cv::EmptyString();  // JSON list of ServerCharacterEntry
    int32_t defaultServerId = 0;
    cv::Str requiredVersion = cv::EmptyString();
    int32_t clientAllowed = 1;
    cv::Str noticeText = cv::EmptyString();
    CV_CLASS(LoginAnswer, System::Object,
             CV_NONSERIALIZED(serverId, token, tokenTimeMillis, restrictionLifted, maintenance, maintenanceText,
                              serverList, serverCharacters, defaultServerId, requiredVersion, clientAllowed,
                              noticeText));
};

// The version document: a JSON object whose six members are all texts and all required.
class VersionDocument final : public System::Object
{
public:
    cv::Str required_version;
    cv::Str latest_version;  // read, not used
    cv::Str notice;
    cv::Str notice_extra;
    cv::Str environment;
    cv::Str address;
    CV_CLASS(VersionDocument, System::Object,
             CV_SERIALIZED(required_version, latest_version, notice, notice_extra, environment, address));
};

class LoginController final : public System::Object
{
public:
    // The most entries a server list or a character list may hold, and the longest JSON text of
    // one; a longer one is logged and refused.
    static constexpr int32_t kMaxServers = 256;
    static constexpr int32_t kMaxListText = 256 * 1024;
    static constexpr char16_t kSpecialModeText[] = u"special";
    // The most dotted components a version text may have; a longer one is refused.
    static constexpr int32_t kMaxVersionComponents = 8;

    // The longest version document read; a longer one is logged and refused.
    static constexpr int32_t kMaxVersionDocument = 64 * 1024;
    // The required version before the version document is read.
    static constexpr char16_t kBuiltInRequiredVersion[] = u"1.0.0";

    bool enabled = false;
    int32_t environment = 1;
    cv::Str baseUrl = cv::EmptyString();          // the account server of the environment
    cv::Str baseUrlOverride = cv::EmptyString();  // from the version document; wins when not empty
    int32_t versionState = 0;                     // 1 once the version document was read
    cv::Str requiredVersion = cv::EmptyString();
    cv::Str versionText = cv::EmptyString();
    cv::Str versionText2 = cv::EmptyString();
    cv::Str versionEnvironmentName = cv::EmptyString();
    int32_t loginsSent = 0;
    int32_t loginsAccepted = 0;
    cv::Str clientVersion = CV_LIT(u"1.0.0");
    int32_t defaultServerId = 0;
    cv::List<ServerListEntry*>* servers = nullptr;
    cv::List<ServerCharacterEntry*>* serverCharacters = nullptr;
    ServerListEntry* selectedServer = nullptr;

    // Starts reset (the lists made, nothing selected): a fresh controller's first login answer
    // reads its lists.
    LoginController() { Reset(); }
    void Reset();
    cv::Str GetBaseUrl() const { return cv::Str::IsNullOrEmpty(baseUrlOverride) ? baseUrl : baseUrlOverride; }
    bool HasBaseUrl() const { return !cv::Str::IsNullOrEmpty(GetBaseUrl()); }
    // Reads the version document: false (logged, nothing stored) for a text that is too long, not
    // JSON, not an object or lacking one of the six members. Else stores them (state 1), selects a
    // named environment, takes a non-empty address as the override and, when the client is older
    // than the required version, shows the update-required box.
    bool OnVersionInfo(cv::Str json);
    // Downloads the version document (the text of kVersionKey) and reads it with OnVersionInfo; a
    // failed download is logged with its code and the built-in values stay. False when a download
    // is already under way.
    static constexpr char16_t kVersionKey[] = u"version";
    bool FetchVersionInfo();
    // The version document's required version once read, else the built-in one.
    cv::Str GetRequiredVersion() const;
    // The account server of an environment, from the game's settings: the text resource
    // kAccountResourcePrefix + the environment's name (ServerRequestManager::EnvironmentName; the
    // bundle's resources/Config/Servers/account-<name>.txt), its surrounding white space dropped,
    // into baseUrl. The player preference kAccountAddressKey ("-account_address URL" on the player's
    // command line) wins when it holds an "http://" or "https://" address with a host; a value of
    // another form is logged and the resource's address is used. False (baseUrl kept) for
    // environment 0, an unknown one or one without an address; the environment is stored either way.
    static constexpr char16_t kAccountResourcePrefix[] = u"Config/Servers/account-";
    static constexpr char16_t kAccountAddressKey[] = u"account_address";
    bool SetEnvironment(int32_t value);
    // An "http://" or "https://" address with a host and no spaces, controls, backslashes, '?' or
    // '#' (the settings' server addresses).
    static bool IsServerAddress(cv::Str value);
    // The account requests go over HTTP to the account server's address and this path, tracked;
    // without an address they are logged and not sent (false).
    static constexpr char16_t kAccountPath[] = u"/api";
    bool SendAccountRequest(int32_t requestCode, ParamBag* params, ResultHandler* handler);
    // Sends 101 (tracked); false when it did not go out.
    bool Login(cv::Str credential, int32_t accountKind, int32_t serverId);
    // Sends 102 with its one int, 0.
    bool Logout();
    // The login answer: its values (the 101 reader's bag) go through AcceptLogin; a message without
    // an answer is logged and ignored.
    void OnLogin(int32_t deliveryKind, RequestCallbacks* message);
    // The login answer's checks in order; true when the login went through (the token stored and,
    // from state 2, the manager moved to 3). Maintenance shows only its box; a refused notice or a
    // too-old client stops at its box; a refused server list stops with the no-server box.
    bool AcceptLogin(LoginAnswer* answer);
    // Filters and sorts the offered servers (status 0 never; status 9 in environments 501 and 502
    // without the lifted restriction only with a character there) and chooses one (the preferred
    // id, else the default server, else the first offered). False for an empty, malformed or
    // oversized list (logged, the no-server box).
    bool ApplyServerList(int32_t preferredId, cv::Str json);
    void SelectServer(ServerListEntry* entry);

    // Splits "1.10.3" into its numbers; false (logged) for an empty text, a component that is not
    // 1 to 9 decimal digits, or more than kMaxVersionComponents components.
    static bool ParseVersion(cv::Str text, int32_t* components, int32_t* count);
    // -1, 0 or 1 comparing the components as numbers, missing ones as 0 ("1.10" > "1.9.9",
    // "2" == "2.0"); false when either text is refused.
    static bool CompareVersions(cv::Str a, cv::Str b, int32_t* result);
    // Whether the client must update: its version below the minimum; a refused text of either is
    // logged and not taken as too old.
    static bool IsClientTooOld(cv::Str clientVersion, cv::Str minimumVersion);

    CV_CLASS(LoginController, System::Object,
             CV_NONSERIALIZED(enabled, environment, baseUrl, baseUrlOverride, versionState, requiredVersion,
                              versionText, versionText2, versionEnvironmentName, loginsSent, loginsAccepted, clientVersion, defaultServerId, servers,
                              serverCharacters, selectedServer));
};
}  // namespace Game
