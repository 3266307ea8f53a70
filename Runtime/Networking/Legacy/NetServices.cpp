#include "Runtime/Networking/Legacy/NetServices.h"

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"

bool NetProxyService::Start(uint16_t port, uint16_t maxConnections)
{
    if (!m_Peer.Startup(maxConnections, port))
        return false;
    // A peer silent for 2 s is gone (ENet pings every 500 ms): its server hears of it soon.
    m_Peer.SetConnectionTimeout(2000);
    return true;
}

int NetProxyService::Update()
{
    int handled = 0;
    while (NetPacket* packet = m_Peer.Receive())
    {
        if (packet->length > 0)
            Handle(*packet);
        m_Peer.DeallocatePacket(packet);
        ++handled;
    }
    return handled;
}

void NetProxyService::DropPeer(const NetSystemAddress& address)
{
    const auto client = m_ClientServer.find(Key(address));
    if (client != m_ClientServer.end())
    {
        BitStream notice;
        notice.WriteU8(kIdProxyServerMessage);
        notice.WriteAddress(address);
        notice.WriteU8(kIdDisconnectionNotification);
        m_Peer.Send(notice, kNetPriorityHigh, kNetReliableOrdered, 0, client->second, false);
        m_ClientServer.erase(client);
        return;
    }
    if (m_RelayPorts.erase(Key(address)) == 0)
        return;
    for (auto it = m_ClientServer.begin(); it != m_ClientServer.end();)
    {
        if (it->second == address)
        {
            NetSystemAddress gone;
            gone.binaryAddress = uint32_t(it->first >> 16);
            gone.port = uint16_t(it->first);
            m_Peer.CloseConnection(gone, true);
            it = m_ClientServer.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

void NetProxyService::Handle(const NetPacket& packet)
{
    const NetSystemAddress sender = packet.sender;
    const uint8_t identifier = packet.data[0];
    if (identifier == kIdDisconnectionNotification || identifier == kIdConnectionLost)
    {
        DropPeer(sender);
        return;
    }
    if (identifier < kIdStateUpdate && identifier != kIdRpc && identifier != kIdTimestamp)
        return;  // connection events: nothing to relay
    BitStream in(packet.data, packet.length);
    in.SkipBits(8);
    if (identifier == kIdProxyInitServer)
    {
        in.ReadI32();
        if (!in.Ok())
            return;
        uint16_t& port = m_RelayPorts[Key(sender)];
        if (port == 0)
            port = m_NextRelayPort++;
        BitStream reply;
        reply.WriteU8(kIdProxyInitServer);
        reply.WriteU32(kVersion);
        reply.WriteU16(port);
        m_Peer.Send(reply, kNetPriorityHigh, kNetReliableOrdered, 0, sender, false);
        return;
    }
    if (identifier == kIdProxyInitClient)
    {
        in.ReadI32();
        const NetSystemAddress server = in.ReadAddress();
        if (!in.Ok() || m_RelayPorts.count(Key(server)) == 0 || m_RelayPorts.count(Key(sender)) != 0)
        {
            m_Peer.CloseConnection(sender, true);
            return;
        }
        m_ClientServer[Key(sender)] = server;
        BitStream request;
        request.WriteU8(kIdProxyServerMessage);
        request.WriteAddress(sender);
        request.WriteU8(kIdRequestClientInit);
        request.WriteU32(kVersion);
        request.WriteU32(NetworkManager::kProtocolVersion);
        m_Peer.Send(request, kNetPriorityHigh, kNetReliableOrdered, 0, server, false);
        return;
    }
    if (identifier == kIdProxyClientMessage)
    {
        // A server's message for one of its clients.
        const NetSystemAddress client = in.ReadAddress();
        const auto found = m_ClientServer.find(Key(client));
        if (!in.Ok() || packet.length <= 7 || found == m_ClientServer.end() || found->second != sender)
            return;
        m_Peer.Send(packet.data + 7, packet.length - 7, kNetPriorityHigh, kNetReliableOrdered, 0, client, false);
        return;
    }
    // Anything else from a client goes to its server, wrapped.
    const auto found = m_ClientServer.find(Key(sender));
    if (found == m_ClientServer.end())
        return;
    const size_t skip = identifier == kIdProxyClientState ? 1 : 0;
    if (packet.length <= skip)
        return;
    BitStream wrapped;
    wrapped.WriteU8(kIdProxyServerMessage);
    wrapped.WriteAddress(sender);
    wrapped.WriteBytes(packet.data + skip, packet.length - skip);
    m_Peer.Send(wrapped, kNetPriorityHigh, kNetReliableOrdered, 0, found->second, false);
}

bool NetTesterService::Start(uint16_t port, uint16_t maxConnections) { return m_Peer.Startup(maxConnections, port); }

int NetTesterService::Update()
{
    int handled = 0;
    while (NetPacket* packet = m_Peer.Receive())
    {
        ++handled;
        BitStream in(packet->data, packet->length);
        const uint8_t identifier = in.ReadU8();
        const NetSystemAddress sender = packet->sender;
        m_Peer.DeallocatePacket(packet);
        if (identifier == 107)
        {
            BitStream reply;
            reply.WriteU8(108);
            reply.WriteU8(m_NatType);
            m_Peer.Send(reply, kNetPriorityHigh, kNetReliable, 0, sender, false);
        }
        else if (identifier == 253)
        {
            const int32_t port = in.ReadI32();
            if (!in.Ok() || port <= 0 || port > 65535)
                continue;
            const std::string host = sender.ToString(false);
            m_Peer.Connect(host.c_str(), uint16_t(port), "", 0, 12, 500);
        }
    }
    return handled;
}
