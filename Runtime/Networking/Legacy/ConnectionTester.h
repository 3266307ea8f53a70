#pragma once
// The connection tester: whether this peer can be reached from outside and, behind a NAT, which
// kind. It talks to the connection-tester service through a peer of its own. Status values: -2
// error or failed, -1 not yet known, 2 reachable (the service connected in, or no NAT), 3 the
// service answered 254, 5 port-restricted, 6 symmetric, 7 full-cone, 8 address-restricted NAT.
//
// Messages on the tester's peer: [253][int32 port] asks the service to connect to the game peer's
// port; [107] asks for the NAT type, answered by [108][code] (0 none, 1 full cone, 2 address
// restricted, 3 port restricted, 4 symmetric); [254] alone.
#include <cstdint>

#include "Runtime/Networking/Legacy/NetPeer.h"

class NetworkManager;

class ConnectionTester
{
public:
    enum : uint8_t { kIdNatTypeRequest = 107, kIdNatTypeResult = 108, kIdTestExternalPort = 253, kIdTesterReply = 254 };
    static constexpr int32_t kTimeoutSeconds = 60;

    // natTest: the NAT-type test; else the external-port test for the game peer's port.
    ConnectionTester(NetworkManager& manager, const NetSystemAddress& tester, bool natTest, uint16_t gamePort);
    ~ConnectionTester();
    ConnectionTester(const ConnectionTester&) = delete;
    ConnectionTester& operator=(const ConnectionTester&) = delete;

    int32_t Update();
    int32_t GetStatus() const { return m_Status; }
    void SetStatus(int32_t status) { m_Status = status; }
    bool IsRunning() const { return m_Running > 0; }
    void StopRunning() { m_Running = 0; }
    NetPeer& GetPeer() { return m_Peer; }

    // Whole seconds of wall-clock time (tests replace it).
    using WallClock = int64_t (*)();
    static void SetWallClock(WallClock clock);

private:
    void RequestTest();
    void End(int32_t status);

    NetworkManager& m_Manager;
    int32_t m_Status = -1;
    int32_t m_Running = 0;
    NetPeer m_Peer;
    NetSystemAddress m_Tester;
    uint16_t m_GamePort = 0;
    int64_t m_StartTime = 0;
};
