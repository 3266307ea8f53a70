#pragma once
// The game-server side of the connection: the session request (1001) whose accepted answer in
// manager state 4 completes the connection, and the play-time bookkeeping the manager's tick runs
// every 0.1 s: from progress 2 on, play time grows by the time since the last step, at most one
// second per step (a frame gap of 5 s adds 1 s); each new whole second that is a multiple of the
// heartbeat period sends 1105 (tracked while the session is not ready), each new whole minute that
// is a multiple of the log period sends the play-time log 1302 while the session is ready.
//
//     Game::GameSessionController* session = Game::ServerRequestManager::GetInstance()->session;
//     session->UpdatePlayTime();
//
// The player's progress comes from the player data above this layer (SetProgressSource; unset:
// progress 0, no play time). The account link (1104): an answer of kind 0 or without a token
// changes nothing and shows nothing; an accepted one stores the kind, credential and token and
// shows the linked box; a failure 10092 asks in a two-button box whether to take the other account
// over (take over: stored, back to the title keeping the session; cancel: as any other failure),
// any other failure resets the saved entry of the requested kind (SetSavedEntryReset).
//
// The session request goes to the game server the login chose (serverId and address, set by
// LoginController::SelectServer), and so does every later request. Its answer is granted when it
// carries a user id and a token: the token and its time are stored with the chosen server, the
// grant (server, address, user id, the player's profile text) becomes the session's; a grant
// naming a player (ServerSession::HasAccount) refreshes the player's data (SetPlayerDataRefresh)
// and sends the start request 1102 (tracked; start kind 3 when the player data is loaded, else 1;
// SetProfileLoadedSource); one without takes the new
// player's path (SetNewPlayerPath). Not built yet: the linked message to
// the popup and the log of the profile's day change. Times are seconds on ServerClient::Now. Main
// thread only.
#include "Game/Common/GameNamespace.h"

#include "Game/Server/Transport/RequestCallbacks.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class GameSessionController final : public System::Object
{
public:
    static constexpr double kNever = -1.0e300;
    // The stored play minutes (A) and the part of them already reported (B).
    static constexpr char16_t kPlayMinutesKey[] = u"play_minutes_total";
    static constexpr char16_t kPlayReportedKey[] = u"play_minutes_reported";

    // The game server the login chose (LoginController::SelectServer); the override wins when not
    // empty. The session request goes to that address, and every later request with it.
    int32_t serverId = 0;
    cv::Str address = cv::EmptyString();
    cv::Str addressOverride = cv::EmptyString();
    int32_t connectStage = 0;  // 2 while 1001 is outstanding, 3 once granted
    double connectStartedAt = kNever;
    double lastPlayTickAt = kNever;
    double lastAccumulatedAt = kNever;
    double playTime = 0;  // seconds
    int32_t lastPlayMinute = 0;
    int32_t lastPlaySecond = 0;
    int32_t heartbeatCount = 0;  // not reset
    int32_t heartbeatIntervalSeconds = 30;
    int32_t heartbeatIntervalReadySeconds = 60;
    int32_t playLogIntervalMinutes = 1;

    GameSessionController() { Reset(); }
    // The session and the play-time bookkeeping start afresh; heartbeatCount stays.
    void Reset();
    cv::Str GetAddress() const { return cv::Str::IsNullOrEmpty(addressOverride) ? address : addressOverride; }
    bool HasAddress() const { return serverId != 0 && !cv::Str::IsNullOrEmpty(GetAddress()); }
    // Points the request layer at the chosen game server and sends 1001 through the manager
    // (tracked); false (logged, nothing sent) without a chosen server or with an address that is
    // not "host:port", and when it did not go out.
    bool Connect();
    // The session answer: granted; the manager completes the connection only from state 4.
    void OnConnected(int32_t deliveryKind, RequestCallbacks* message);
    void UpdatePlayTime();
    int32_t GetPlayTimeSeconds() const { return static_cast<int32_t>(playTime); }
    void SendHeartbeat(bool ready, bool tracked);

    // Sends 1102 with the start kind (3: the player data is loaded, 1: not), tracked.
    bool SendStart();
    // The start-up data of a player the server has just registered (the name entry's answer):
    // the master-data patches 1402 first (the server's own rows, such as the shop's offers and
    // steps, which the later answers and every screen read), then the units 1204, the parties
    // 1205, the equipment 1207, the items and materials 1208, the current stage record 1209, the
    // areas 1211 and the group entries 1213, each tracked and applied by its code's result
    // handler (ten at most may wait: the request manager's pending limit). The number of requests
    // handed on.
    static constexpr int32_t kStartupRequests[] = {1402, 1204, 1205, 1207, 1208, 1209, 1211, 1213};
    // What 1402 asks for: the patch set's name and revision.
    static constexpr char16_t kMasterPatchSet[] = u"master";
    static constexpr int32_t kMasterPatchRevision = 1;
    static int32_t RequestStartupData();
    // The master-data patches alone (1402 with the patch set and revision above, tracked), as a
    // returning player's start asks for them after its start request: the server's own rows are
    // in no stored profile. False (logged) when it did not go out.
    static bool RequestMasterDataPatches();
    using ProfileLoadedSource = bool (*)();
    static void SetProfileLoadedSource(ProfileLoadedSource source);

    // A grant without a player (a new one): the player data reset, the preferences reset keeping
    // the identity and the title left (above this layer). Unset: logged.
    using NewPlayerPath = void (*)();
    static void SetNewPlayerPath(NewPlayerPath path);

    // A grant naming a player: the player's stored data read (loaded when it is not yet, the
    // level information recomputed; above this layer) before the start request. Unset: logged.
    using PlayerDataRefresh = void (*)();
    static void SetPlayerDataRefresh(PlayerDataRefresh refresh);

    using ProgressSource = int32_t (*)();
    static void SetProgressSource(ProgressSource source);

    // Sends 1104 with the kind and credential (tracked).
    bool LinkAccount(int32_t kind, cv::Str credential);
    void OnAccountLinked(int32_t deliveryKind, RequestCallbacks* message);
    void OnAccountLinkError(ServerRequest* request);
    // The save data's reset of the entry kept for an account kind (above this layer). Unset: logged.
    using SavedEntryReset = void (*)(int32_t kind);
    static void SetSavedEntryReset(SavedEntryReset reset);

    CV_CLASS(GameSessionController, System::Object,
             CV_NONSERIALIZED(serverId, address, addressOverride, connectStage, connectStartedAt, lastPlayTickAt, lastAccumulatedAt, playTime,
                              lastPlayMinute, lastPlaySecond, heartbeatCount, heartbeatIntervalSeconds,
                              heartbeatIntervalReadySeconds, playLogIntervalMinutes));
};
}  // namespace Game
