// The managed logic of the legacy multiplayer classes (LegacyNetworkClasses.h).
#include "Kits/Corvic/Convert.h"
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/FinalizerRelease.h"

namespace VexraEngine
{
cv::Str NetworkPlayer::ToString() { return cv::StringFormat(CV_LIT(u"{0}"), cv::BoxValue(index)); }

cv::Array<NetworkPlayer>* Network::get_connections()
{
    const int32_t count = Internal_GetConnectionCount();
    cv::Array<NetworkPlayer>* players = cv::Array<NetworkPlayer>::New(count > 0 ? count : 0);
    for (int32_t i = 0; i < int32_t(players->Length()); ++i)
        (*players)[i].index = Internal_GetConnectionPlayer(i);
    return players;
}

cv::Array<HostData*>* MasterServer::PollHostList()
{
    const int32_t count = Internal_GetHostCount();
    cv::Array<HostData*>* rows = cv::Array<HostData*>::New(count > 0 ? count : 0);
    for (int32_t row = 0; row < int32_t(rows->Length()); ++row)
    {
        HostData* host = cv::New<HostData>();
        (*rows)[row] = host;
        host->gameType = Internal_GetHostText(row, 0);
        host->gameName = Internal_GetHostText(row, 1);
        host->comment = Internal_GetHostText(row, 2);
        host->guid = Internal_GetHostText(row, 3);
        host->useNat = Internal_GetHostNumber(row, 0) != 0;
        host->connectedPlayers = Internal_GetHostNumber(row, 1);
        host->playerLimit = Internal_GetHostNumber(row, 2);
        host->port = Internal_GetHostNumber(row, 3);
        host->passwordProtected = Internal_GetHostNumber(row, 4) != 0;
        const int32_t addresses = Internal_GetHostNumber(row, 5);
        host->ip = cv::Array<cv::Str>::New(addresses > 0 ? addresses : 0);
        for (int32_t i = 0; i < int32_t(host->ip->Length()); ++i)
            (*host->ip)[i] = Internal_GetHostText(row, 10 + i);
    }
    return rows;
}

Ping* Ping::Create(cv::Str address)
{
    Ping* ping = cv::New<Ping>();
    ping->Internal_Create(address);
    return ping;
}

void Ping::Finalize()
{
    ReleaseFromFinalizer("Ping: its record could not be released.", [&] { DestroyPing(); });
}

void RegisterLegacyNetworkClasses(cv::Image* image)
{
    cv::RegisterClass<NetworkPlayer>(image);
    cv::RegisterClass<NetworkViewID>(image);
    cv::RegisterClass<NetworkMessageInfo>(image);
    cv::RegisterClass<BitStream>(image);
    static constexpr const char* kPeerTypeNames[] = {"Disconnected", "Server", "Client", "Connecting"};
    static constexpr int64_t kPeerTypeValues[] = {0, 1, 2, 3};
    cv::RegisterEnum<NetworkPeerType>(image, "NetworkPeerType", "VexraEngine", kPeerTypeNames, kPeerTypeValues, 4);
    cv::RegisterClass<Network>(image);
    static constexpr const char* kModeNames[] = {"Server", "Others", "All", "OthersBuffered", "AllBuffered"};
    static constexpr int64_t kModeValues[] = {0, 1, 2, 5, 6};
    cv::RegisterEnum<RPCMode>(image, "RPCMode", "VexraEngine", kModeNames, kModeValues, 5);
    cv::RegisterClass<NetworkView>(image);
    static constexpr const char* kErrorNames[] = {
        "NoError",      "PeerStartFailed",  "ProxyUnreachable", "ConnectCallFailed", "FacilitatorUnreachable",
        "NatTargetSilent", "AttemptFailed", "AlreadyConnected", "ServerFull",        "KeyMismatch",
        "Banned",       "WrongPassword",    "NatTargetNotConnected", "NatTargetLost", "NatPunchthroughFailed"};
    static constexpr int64_t kErrorValues[] = {0, -1, -2, -3, -4, -5, 15, 16, 18, 21, 22, 23, 69, 71, 73};
    cv::RegisterEnum<NetworkConnectionError>(image, "NetworkConnectionError", "VexraEngine", kErrorNames, kErrorValues, 15);
    static constexpr const char* kDisconnectionNames[] = {"Notified", "Lost"};
    static constexpr int64_t kDisconnectionValues[] = {19, 20};
    cv::RegisterEnum<NetworkDisconnection>(image, "NetworkDisconnection", "VexraEngine", kDisconnectionNames,
                                           kDisconnectionValues, 2);
    static constexpr const char* kEventNames[] = {"EmptyGameType", "EmptyGameName", "HostNotRunning", "Registered",
                                                  "HostListReceived"};
    static constexpr int64_t kEventValues[] = {0, 1, 2, 3, 4};
    cv::RegisterEnum<MasterServerEvent>(image, "MasterServerEvent", "VexraEngine", kEventNames, kEventValues, 5);
    static constexpr const char* kTesterNames[] = {
        "Error", "Undetermined", "PrivateIPNoNATPunchthrough", "PrivateIPHasNATPunchThrough", "PublicIPIsConnectable",
        "PublicIPPortBlocked", "PublicIPNoServerStarted", "LimitedNATPunchthroughPortRestricted",
        "LimitedNATPunchthroughSymmetric", "NATpunchthroughFullCone", "NATpunchthroughAddressRestrictedCone"};
    static constexpr int64_t kTesterValues[] = {-2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    cv::RegisterEnum<ConnectionTesterStatus>(image, "ConnectionTesterStatus", "VexraEngine", kTesterNames, kTesterValues,
                                             11);
    cv::RegisterClass<HostData>(image);
    cv::RegisterClass<MasterServer>(image);
    cv::RegisterClass<Ping>(image);
}
}  // namespace VexraEngine
