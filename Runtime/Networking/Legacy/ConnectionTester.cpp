/*
 * Runs one connection test as a small state machine that its owner drives by calling Update
 * repeatedly. The constructor starts connecting to the tester; once Update sees the connection
 * accepted, RequestTest sends the question, and a later reply or failure goes through End, which
 * fixes the status. m_Running holds the mode: 1 for the NAT test, 2 for the port test, 0 when
 * finished. m_Status stays -1 until there is a result.
 */
#include "Runtime/Networking/Legacy/ConnectionTester.h"

#include <ctime>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"

namespace
{
int64_t SystemSeconds() { return static_cast<int64_t>(std::time(nullptr)); }
// constinit sets the pointer before any dynamic initialisation, so static objects can already use
// the clock.
constinit ConnectionTester::WallClock s_WallClock = &SystemSeconds;
}  // namespace

void ConnectionTester::SetWallClock(WallClock clock) { s_WallClock = clock != nullptr ? clock : &SystemSeconds; }

ConnectionTester::ConnectionTester(NetworkManager& manager, const NetSystemAddress& tester, bool natTest, uint16_t gamePort)
    : m_Manager(manager), m_Tester(tester), m_GamePort(gamePort), m_StartTime(s_WallClock())
{
    // Set before connecting, because End resets it to 0 on failure; Update then just returns -2.
    m_Running = natTest ? 1 : 2;
    const std::string host = tester.ToString(false);
    if (!m_Peer.Startup(1, 0) || !m_Peer.Connect(host.c_str(), tester.port, "", 0, 12, 500))
    {
        m_Manager.NetworkLogError(0, "Failed to start the connection test towards %s", tester.ToString().c_str());
        End(-2);
    }
}

ConnectionTester::~ConnectionTester() { m_Peer.Shutdown(0); }

void ConnectionTester::End(int32_t status)
{
    m_Status = status;
    // Clearing this also ends the loop in Update that called End, so packets still queued are not
    // handled.
    m_Running = 0;
    m_Peer.Shutdown(200);
}

void ConnectionTester::RequestTest()
{
    BitStream request;
    if (m_Running == 1)
    {
        m_Manager.NetworkLogInfo(0, "Starting NAT connection test.");
        request.WriteU8(kIdNatTypeRequest);
    }
    else
    {
        request.WriteU8(kIdTestExternalPort);
        // The port is widened to 32 bits: 25000 gives the five bytes FD 00 00 61 A8.
        request.WriteI32(m_GamePort);
    }
    m_Peer.Send(request, kNetPriorityHigh, kNetReliable, 0, m_Tester, false);
    if (m_Running != 1)
        m_Manager.NetworkLogInfo(0, "Connection Tester requesting test on external IP and port %d", m_GamePort);
}

int32_t ConnectionTester::Update()
{
    // Counted from construction, so connecting uses up part of the time. The test is strict: 60
    // seconds still pass, 61 do not. A finished test is exempt and keeps its result.
    if (m_Running > 0 && s_WallClock() - m_StartTime > kTimeoutSeconds)
    {
        LogString("Timeout during connection test");
        m_Running = 0;
        m_Status = -2;
        return -2;
    }
    while (m_Running > 0 && m_Peer.IsActive())
    {
        NetPacket* packet = m_Peer.Receive();
        if (packet == nullptr)
            break;
        // All that is needed is copied out before the packet is given back. A NAT reply without
        // its code byte gets 0xFF, which the range test below rejects.
        const uint8_t identifier = packet->length > 0 ? packet->data[0] : 0;
        const std::string sender = packet->sender.ToString();
        const uint8_t natType = packet->length > 1 ? packet->data[1] : 0xFF;
        m_Peer.DeallocatePacket(packet);
        switch (identifier)
        {
        case kIdConnectionRequestAccepted: RequestTest(); break;
        // No acceptance message will follow in this case, so the request is sent from here.
        case kIdAlreadyConnected:
            m_Manager.NetworkLogInfo(0, "Already connected to connection tester, attempting to trigger new test.");
            RequestTest();
            break;
        case kIdConnectionAttemptFailed:
            m_Manager.NetworkLogInfo(0, "Failed to connect to connection tester at %s", sender.c_str());
            End(-2);
            break;
        case kIdNoFreeIncomingConnections:
            m_Manager.NetworkLogError(0, "The connection tester is not accepting new connections, test finished.");
            End(-2);
            break;
        case kIdDisconnectionNotification:
            m_Manager.NetworkLogInfo(0, "Disconnected from connection tester.");
            End(-2);
            break;
        case kIdConnectionLost:
            m_Manager.NetworkLogError(0, "Lost connection to connection tester.");
            End(-2);
            break;
        case kIdConnectionBanned:
            m_Manager.NetworkLogInfo(0, "The connection tester has banned this connection.");
            End(-2);
            break;
        case kIdNatTypeResult:
        {
            // Indexed by the service's code: 0 gives 2 (no NAT), 3 gives 5 (port-restricted). The
            // check against 5 keeps the index inside the table.
            static const int32_t kStatusOfType[] = {2, 7, 8, 5, 6};
            if (natType < 5)
                End(kStatusOfType[natType]);
            else
            {
                m_Manager.NetworkLogError(0, "Connection Tester returned invalid NAT type.");
                End(-2);
            }
            break;
        }
        case kIdTesterReply: End(3); break;
        // An unknown message does not end the test; the time limit still applies.
        default:
            m_Manager.NetworkLogInfo(0, "Received invalid message type %d from connection tester at %s", identifier,
                                     sender.c_str());
            break;
        }
    }
    return m_Status;
}
