// The managed logic of the legacy multiplayer classes (LegacyNetworkClasses.h).
#include "Kits/Corvic/Convert.h"
#include "ScriptingAPI/EngineClasses.h"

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
}
}  // namespace VexraEngine
