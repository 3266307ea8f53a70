/*
 * Takes a connection from an account-server address to an accepted login and a chosen game server.
 * SetEnvironment and the version document supply the address, without which SendAccountRequest
 * sends nothing. A login's answer comes back through OnLogin, which copies it into a LoginAnswer
 * for AcceptLogin to check; in the title scene ApplyServerList then filters the offered servers
 * and picks one. The outcome is spread over this controller, the ServerRequestManager and the
 * ServerSession, so the order of the checks decides what a refused answer has already changed.
 * JSON texts are measured before they are parsed.
 */
#include "Game/Server/Session/LoginController.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Server/Records/SmallRecordTypes.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/DeviceInfo.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Messages/WireKeys.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/ManagedAssert.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{
namespace
{
void ShowBox(cv::Str text, cv::Delegate<void()>* onConfirm)
{
    ShowMessageDialog(1, text, onConfirm, nullptr, cv::EmptyString(), cv::EmptyString(), cv::EmptyString(),
                      cv::EmptyString());
}

// A JSON list of records from outside: null (logged) when too long, malformed, not a list or
// holding more than kMaxServers entries.
template <class T>
cv::List<T*>* ReadBoundedList(cv::Str json, const char* what)
{
    // Measured before parsing, so an oversized text costs no parsing work. The entry limit further
    // down can only be tested once the list exists.
    if (json.Length() > LoginController::kMaxListText)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Login answer: the {0} ({1} characters) is too long and was refused"),
                                  cv::Str(what), json.Length()));
        return nullptr;
    }
    cv::List<T*>* list = nullptr;
    try
    {
        list = JsonUtil::Deserialize<cv::List<T*>>(json);
    }
    catch (System::Exception*)
    {
        // A parse failure becomes the same null as a text that holds no list, so one log line
        // below covers both. An empty list is not null and is returned; the caller decides what it
        // means.
        list = nullptr;
    }
    if (list == nullptr)
        GameLog::Error(cv::Format(CV_LIT(u"Login answer: the {0} is not a JSON list and was refused"), cv::Str(what)));
    else if (list->get_Count() > LoginController::kMaxServers)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Login answer: the {0} holds {1} entries, more than {2}, and was refused"),
                                  cv::Str(what), list->get_Count(), LoginController::kMaxServers));
        list = nullptr;
    }
    return list;
}
}  // namespace

bool LoginController::OnVersionInfo(cv::Str json)
{
    if (cv::Str::IsNullOrEmpty(json) || json.Length() > kMaxVersionDocument)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Version document: {0} characters, empty or longer than {1}, refused"),
                                  json.Length(), kMaxVersionDocument));
        return false;
    }
    VersionDocument* document = nullptr;
    try
    {
        document = JsonUtil::Deserialize<VersionDocument>(json);
    }
    catch (System::Exception*)
    {
        document = nullptr;
    }
    if (document == nullptr)
    {
        GameLog::Error(CV_LIT(u"Version document: not a JSON object of texts, refused"));
        return false;
    }
    // All six members are tested before the first one is stored, so a refused document leaves the
    // earlier values whole. Only a null member refuses the document; an empty text passes and is
    // handled below.
    if (document->required_version.IsNull() || document->latest_version.IsNull() || document->notice.IsNull() ||
        document->notice_extra.IsNull() || document->environment.IsNull() || document->address.IsNull())
    {
        GameLog::Error(CV_LIT(u"Version document: a member is missing, refused"));
        return false;
    }
    // Must come before the GetRequiredVersion call below, which returns the built-in version while
    // this is not 1.
    versionState = 1;
    requiredVersion = document->required_version;
    versionText = document->notice;
    versionText2 = document->notice_extra;
    versionEnvironmentName = document->environment;
    // An empty environment or address means no change: the current environment stays, and so does
    // an override taken from an earlier document.
    if (!cv::Str::IsNullOrEmpty(document->environment))
        ServerRequestManager::GetInstance()->SetEnvironmentByName(document->environment);
    if (!cv::Str::IsNullOrEmpty(document->address))
        baseUrlOverride = document->address;
    if (IsClientTooOld(clientVersion, GetRequiredVersion()))
        ShowBox(CV_LIT(u"server.update_required"), nullptr);
    return true;
}

bool LoginController::IsServerAddress(cv::Str value)
{
    if (value.IsNull())
        return false;
    // Folds only the value's ASCII capitals, so the prefix handed in must be lower case. The
    // length test comes first and keeps the index inside the value.
    auto startsWith = [&](const char16_t* prefix, int32_t length) {
        if (value.Length() < length)
            return false;
        for (int32_t i = 0; i < length; ++i)
        {
            char16_t unit = value[i];
            if (unit >= u'A' && unit <= u'Z')
                unit = static_cast<char16_t>(unit - u'A' + u'a');
            if (unit != prefix[i])
                return false;
        }
        return true;
    };
    // The length of the matched scheme, which is also the index of the host's first character. The
    // two prefixes cannot both match, since they differ at index 4 (':' against 's').
    const int32_t scheme = startsWith(u"http://", 7) ? 7 : startsWith(u"https://", 8) ? 8 : 0;
    if (scheme == 0)
        return false;
    // The scheme in either case; a host follows it; no spaces, controls, backslashes, queries or
    // fragments anywhere.
    if (value.Length() == scheme || value[scheme] == u'/' || value[scheme] == u':' || value[scheme] == u'@')
        return false;
    for (int32_t i = 0; i < value.Length(); ++i)
    {
        const char16_t unit = value[i];
        // The first comparison covers the space and the control characters below it; 0x7F is a
        // control character above the printable ones and needs its own test.
        if (unit <= u' ' || unit == 0x7F || unit == u'\\' || unit == u'#' || unit == u'?')
            return false;
    }
    return true;
}

bool LoginController::SetEnvironment(int32_t value)
{
    environment = value;
    // Environment 0 gets an empty name without asking the manager, and an empty name ends the
    // method before the player's address setting is read. The setting therefore counts only for an
    // environment that has a name.
    const cv::Str name = value != 0 ? ServerRequestManager::EnvironmentName(value) : cv::Str(cv::EmptyString());
    if (cv::Str::IsNullOrEmpty(name))
        return false;
    const cv::Str setting =
        VexraEngine::PlayerPrefs::GetString(CV_LIT(kAccountAddressKey), cv::EmptyString());
    if (!cv::Str::IsNullOrEmpty(setting))
    {
        if (IsServerAddress(setting))
        {
            baseUrl = setting;
            return true;
        }
        GameLog::Error(cv::Format(CV_LIT(u"LoginController: the account address setting \"{0}\" is no http or https "
                                         u"address; the game's address of environment {1} is used"),
                                  setting, name));
    }
    const cv::Str text = DeviceInfo::LoadTextResource(CV_LIT(kAccountResourcePrefix) + name);
    // The resource's text without the white space around it (a line end at its end, say).
    int32_t first = 0, end = text.IsNull() ? 0 : text.Length();
    // Everything up to the space counts as white space, tabs and line ends included. For " ab\n"
    // first stops at 1 and end at 3, which leaves the two characters "ab". A text of nothing but
    // white space ends with first equal to end.
    while (first < end && text[first] <= u' ')
        ++first;
    while (end > first && text[end - 1] <= u' ')
        --end;
    // With nothing left, the literal stands in for the text's characters, so a null resource is
    // never asked for them.
    const cv::Str address = cv::Str(cv::NewString(end > first ? text.Chars() + first : u"", end - first));
    if (cv::Str::IsNullOrEmpty(address))
        return false;
    if (!IsServerAddress(address))
    {
        GameLog::Error(cv::Format(CV_LIT(u"LoginController: the account address of environment {0} is no http or "
                                         u"https address"),
                                  name));
        return false;
    }
    baseUrl = address;
    return true;
}

bool LoginController::FetchVersionInfo()
{
    // True means only that the download began. The document arrives later in the first handler,
    // which drops OnVersionInfo's result because a refusal is already logged there.
    return ServerRequestManager::GetInstance()->FetchText(
        CV_LIT(kVersionKey), TrackerText::FromLambda([this](cv::Str text) { OnVersionInfo(text); }),
        TrackerError::FromLambda([](int32_t code, cv::Str why) {
            GameLog::Error(cv::Format(CV_LIT(u"Version document not read: {0} {1}"), code, why));
        }));
}

cv::Str LoginController::GetRequiredVersion() const
{
    // The state decides, not the text, so Reset brings the built-in version back. A document with
    // an empty required version yields that empty text, which IsClientTooOld does not take as too
    // old.
    return versionState == 1 ? requiredVersion : cv::Str(CV_LIT(kBuiltInRequiredVersion));
}

void LoginController::Reset()
{
    // The environment, both base addresses and the client version are not touched, so requests can
    // still be sent after a reset.
    versionState = 0;
    requiredVersion = cv::EmptyString();
    versionText = cv::EmptyString();
    versionText2 = cv::EmptyString();
    versionEnvironmentName = cv::EmptyString();
    enabled = false;
    loginsSent = 0;
    loginsAccepted = 0;
    defaultServerId = 0;
    // New lists instead of emptied ones: code still holding the old lists sees no change. The
    // constructor comes through here too, so ApplyServerList can count serverCharacters without a
    // null test.
    servers = cv::New<cv::List<ServerListEntry*>>();
    serverCharacters = cv::New<cv::List<ServerCharacterEntry*>>();
    selectedServer = nullptr;
}

bool LoginController::AcceptLogin(LoginAnswer* answer)
{
    VEXRA_ASSERT(answer != nullptr);
    ServerRequestManager* manager = ServerRequestManager::GetInstance();
    // This value and the lifted restriction are stored before the checks because ApplyServerList
    // reads both. They therefore stay changed even when the login is refused below.
    defaultServerId = answer->defaultServerId;
    manager->restrictionLifted = answer->restrictionLifted;
    if (answer->maintenance == 1)
    {
        ShowBox(answer->maintenanceText, nullptr);
        return false;
    }
    // The restriction flag decides how hard this refusal is. At 0 the box gets the exit handler
    // and the login ends; otherwise the notice is shown and the remaining checks still run.
    if (answer->clientAllowed == 0)
    {
        const cv::Str notice =
            cv::Str::IsNullOrEmpty(answer->noticeText) ? cv::Str(CV_LIT(u"server.notice_default")) : answer->noticeText;
        if (answer->restrictionLifted == 0)
        {
            ShowBox(notice, ServerRequestManager::ErrorExitHandler());
            return false;
        }
        ShowBox(notice, nullptr);
    }
    // The answer's own minimum, tested apart from the version document's. An empty one is skipped
    // here, so ParseVersion does not log it as a refused text.
    if (!cv::Str::IsNullOrEmpty(answer->requiredVersion) && IsClientTooOld(clientVersion, answer->requiredVersion))
    {
        ShowBox(CV_LIT(u"server.update_required"), nullptr);
        return false;
    }
    // Has to precede ApplyServerList, whose filter looks for the player's characters in this list.
    // A refused list leaves the previous one in place and does not stop the login.
    if (!cv::Str::IsNullOrEmpty(answer->serverCharacters))
        if (auto* characters = ReadBoundedList<ServerCharacterEntry>(answer->serverCharacters, "character list"))
            serverCharacters = characters;
    // Outside the title scene the offered list is ignored, and the servers and the selection stay
    // as they were.
    if (ServerRequestManager::IsTitleScene() && !ApplyServerList(answer->serverId, answer->serverList))
        return false;
    ServerSession* session = ServerSession::get_Instance();
    // Reached only after the checks have passed, so a refused login leaves the stored token as it
    // was. Both fields are set before the one Save.
    session->record->recordText = answer->token.IsNull() ? cv::Str(cv::EmptyString()) : answer->token;
    session->record->recordTimeMillis = answer->tokenTimeMillis;
    session->Save();
    ++loginsAccepted;
    // In a state other than 2 the login still counts as accepted and its token is saved, but the
    // manager's state and its auto-connect setting are left alone.
    if (manager->GetState() == 2)
    {
        manager->SetAutoConnect(false);
        manager->SetState(3);
    }
    return true;
}

bool LoginController::ApplyServerList(int32_t preferredId, cv::Str json)
{
    cv::List<ServerListEntry*>* parsed =
        cv::Str::IsNullOrEmpty(json) ? nullptr : ReadBoundedList<ServerListEntry>(json, "server list");
    // Returns before servers and selectedServer are replaced, so an unusable list leaves the
    // earlier offer and choice standing.
    if (parsed == nullptr || parsed->get_Count() == 0)
    {
        ShowMessageBoxKey(CV_LIT(u"server.no_server"));
        return false;
    }
    ServerRequestManager* manager = ServerRequestManager::GetInstance();
    const bool restricted = manager->restrictionLifted == 0 && manager->IsRestrictedEnvironment();
    servers = cv::New<cv::List<ServerListEntry*>>();
    selectedServer = nullptr;
    // The id being looked for: the preferred one or, when that is 0, a value filled in at the
    // first offered entry.
    int32_t running = preferredId;
    for (int32_t i = 0; i < parsed->get_Count(); ++i)
    {
        ServerListEntry* entry = parsed->get_Item(i);
        if (entry == nullptr || entry->status == 0)
            continue;
        // Such an entry passes the restriction only if the character list names its id. With
        // characters on servers 4 and 6, an entry with status 9 and id 5 is left out.
        if (entry->status == 9 && restricted)
        {
            bool hasCharacter = false;
            for (int32_t c = 0; c < serverCharacters->get_Count() && !hasCharacter; ++c)
                hasCharacter = serverCharacters->get_Item(c) != nullptr && serverCharacters->get_Item(c)->serverId == entry->id;
            if (!hasCharacter)
                continue;
        }
        servers->Add(entry);
        if (running != 0)
        {
            if (entry->id == running)
                SelectServer(entry);
        }
        else
        {
            // Reached once, at the first offered entry, which is chosen for the time being. With
            // default 7 and offers 3 and 7, server 3 is selected, then 7 replaces it; if 7 is not
            // offered, 3 stays. With default 0 the first entry's own id is taken and the choice
            // stands.
            running = defaultServerId;
            if (running == 0)
                running = entry->id;
            SelectServer(entry);
        }
    }
    // Sorted only after the choice, so "first offered" means first in the answer's order. Given id
    // 3 with order 5 and then id 4 with order 1, and no preferred or default id, server 3 is
    // selected although the list ends up as 4, 3.
    if (selectedServer != nullptr)
    {
        // Insertion sort by order (stable; the lists are short and bounded).
        for (int32_t i = 1; i < servers->get_Count(); ++i)
            for (int32_t j = i; j > 0 && servers->get_Item(j)->order < servers->get_Item(j - 1)->order; --j)
            {
                ServerListEntry* moved = servers->get_Item(j);
                servers->set_Item(j, servers->get_Item(j - 1));
                servers->set_Item(j - 1, moved);
            }
        return true;
    }
    for (int32_t i = 0; i < parsed->get_Count(); ++i)
        if (parsed->get_Item(i) != nullptr && parsed->get_Item(i)->status != 0)
            SelectServer(parsed->get_Item(i));
    return true;
}

void LoginController::SelectServer(ServerListEntry* entry)
{
    VEXRA_ASSERT_MSG(entry != nullptr, "the list's null entries are skipped before");
    // May run several times for one list; each call overwrites the whole choice, so the last one
    // counts. The id goes to both the manager's session and the ServerSession, which must agree.
    selectedServer = entry;
    ServerRequestManager* manager = ServerRequestManager::GetInstance();
    manager->session->serverId = entry->id;
    manager->session->address = entry->address.IsNull() ? cv::Str(cv::EmptyString()) : entry->address;
    // The mode comes from an exact comparison with kSpecialModeText; a different text gives 1.
    manager->serverMode = entry->modeText == cv::Str(CV_LIT(kSpecialModeText)) ? 10 : 1;
    ServerSession* session = ServerSession::get_Instance();
    if (session->GetServerId() != entry->id)
        session->SetServerId(entry->id);
}

bool LoginController::SendAccountRequest(int32_t requestCode, ParamBag* params, ResultHandler* handler)
{
    if (!HasBaseUrl())
    {
        GameLog::Error(cv::Format(CV_LIT(u"Account request {0}: no account-server address, not sent"), requestCode));
        return false;
    }
    // Built anew for each request, so an override from a version document read in the meantime
    // applies from the next request on.
    const cv::Str address = GetBaseUrl() + cv::Str(CV_LIT(kAccountPath));
    return ServerClient::Instance()->SendHttpTo(address, requestCode, params, true, handler, nullptr, nullptr, nullptr);
}

bool LoginController::Login(cv::Str credential, int32_t accountKind, int32_t serverId)
{
    // An empty credential and kind 0 leave the message's own sources (the stored account) in place.
    auto* params = cv::New<ParamBag>();
    if (!cv::Str::IsNullOrEmpty(credential))
        params->Set(CV_LIT(WireKeys::loginId), credential.Get());
    if (accountKind != 0)
        params->Set(CV_LIT(WireKeys::loginType), cv::BoxValue<int32_t>(accountKind));
    // Stored before the request is sent and not taken back if sending fails; 0 keeps the session's
    // current server.
    if (serverId != 0)
        ServerSession::get_Instance()->SetServerId(serverId);
    if (!SendAccountRequest(
            101, params,
            cv::Delegate<void(int32_t, RequestCallbacks*)>::FromLambda(
                [this](int32_t kind, RequestCallbacks* message) { OnLogin(kind, message); })))
        return false;
    // Counts requests that went out, while loginsAccepted counts answers that passed AcceptLogin;
    // the two differ while an answer is pending or after a refusal.
    ++loginsSent;
    return true;
}

bool LoginController::Logout()
{
    auto* params = cv::New<ParamBag>();
    params->Set(CV_LIT(WireKeys::mainArg), cv::BoxValue<int32_t>(0));
    // No handler is given, so the answer does not come back to this controller, and its lists and
    // selected server stay.
    return SendAccountRequest(102, params, nullptr);
}

void LoginController::OnLogin(int32_t, RequestCallbacks* message)
{
    // A missing message and a result that is no ResponseBag both end as null and take the same way
    // out.
    auto* bag = message != nullptr ? cv::As<ResponseBag>(message->Result()) : nullptr;
    if (bag == nullptr)
    {
        GameLog::Error(CV_LIT(u"Login answer: nothing to read, ignored"));
        return;
    }
    auto* answer = cv::New<LoginAnswer>();
    answer->serverId = bag->GetIntOrDefault(CV_LIT(u"serverId"), 0);
    answer->token = bag->GetString(CV_LIT(u"token"));
    answer->tokenTimeMillis = bag->GetLongOrDefault(CV_LIT(u"tokenTime"), 0);
    answer->restrictionLifted = bag->GetIntOrDefault(CV_LIT(u"restrictionLifted"), 0);
    answer->maintenance = bag->GetIntOrDefault(CV_LIT(u"maintenance"), 0);
    answer->maintenanceText = bag->GetString(CV_LIT(u"maintenanceText"));
    answer->serverList = bag->GetString(CV_LIT(u"serverList"));
    answer->serverCharacters = bag->GetString(CV_LIT(u"serverCharacters"));
    answer->defaultServerId = bag->GetIntOrDefault(CV_LIT(u"defaultServerId"), 0);
    answer->requiredVersion = bag->GetString(CV_LIT(u"requiredVersion"));
    // The one number here that defaults to 1: an answer without it must not read as a refused
    // client. The others default to 0, which means no maintenance, no preferred server and no
    // lifted restriction.
    answer->clientAllowed = bag->GetIntOrDefault(CV_LIT(u"clientAllowed"), 1);
    answer->noticeText = bag->GetString(CV_LIT(u"noticeText"));
    AcceptLogin(answer);
}

bool LoginController::ParseVersion(cv::Str text, int32_t* components, int32_t* count)
{
    VEXRA_ASSERT(components != nullptr && count != nullptr);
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
    // Runs one step past the text, where a made-up dot closes the last component. "1.10" stores 1
    // at the real dot and 10 at the made-up one, giving a count of 2.
    for (int32_t i = 0; i <= length; ++i)
    {
        const char16_t c = i < length ? chars[i] : u'.';
        if (c == u'.')
        {
            // No digits since the last dot catches "1..2", ".1" and "1.". The count is tested
            // before the write below, so the caller's array needs exactly kMaxVersionComponents
            // places.
            if (digits == 0 || *count == kMaxVersionComponents)
            {
                GameLog::Error(cv::Format(CV_LIT(u"Version text refused: {0} characters, not up to {1} dotted numbers"),
                                          length, kMaxVersionComponents));
                *count = 0;
                return false;
            }
            // The cast cannot overflow: nine digits reach at most 999999999, which fits in 32
            // bits. A tenth digit, even after leading zeros, falls to the refusal below.
            components[(*count)++] = static_cast<int32_t>(value);
            value = 0;
            digits = 0;
        }
        else if (c >= u'0' && c <= u'9' && digits < 9)
        {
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
    VEXRA_ASSERT(result != nullptr);
    int32_t left[kMaxVersionComponents];
    int32_t right[kMaxVersionComponents];
    int32_t leftCount = 0;
    int32_t rightCount = 0;
    // A refused first text means the second is not parsed or logged. Neither refusal writes to
    // result, so the caller must look at the return value first.
    if (!ParseVersion(a, left, &leftCount) || !ParseVersion(b, right, &rightCount))
        return false;
    *result = 0;
    // Stops at the first difference. For "1.2" against "1.2.1" the first two pairs are equal, then
    // the missing component counts as 0 against 1 and gives -1. Array places past a count are
    // never read, as they hold no set value.
    for (int32_t i = 0; i < kMaxVersionComponents && *result == 0; ++i)
    {
        const int32_t l = i < leftCount ? left[i] : 0;
        const int32_t r = i < rightCount ? right[i] : 0;
        *result = l < r ? -1 : (l > r ? 1 : 0);
    }
    return true;
}

bool LoginController::IsClientTooOld(cv::Str clientVersion, cv::Str minimumVersion)
{
    int32_t order = 0;
    // Equal versions give 0 and pass, so the minimum itself is still accepted.
    return CompareVersions(clientVersion, minimumVersion, &order) && order < 0;
}
}  // namespace Game
