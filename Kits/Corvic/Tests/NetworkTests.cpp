// The networking counterparts: address texts, a stream socket against a loopback listener made
// here with the system's calls (connect, send, the three ways a read ends, the readiness poll, a
// refused connection), and the interfaces' hardware addresses.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "Kits/Corvic/Network.h"

namespace
{
using cv::net::AddressFamily;
using cv::net::EndPoint;
using cv::net::StreamSocket;

// A listening TCP socket on 127.0.0.1 at a port the system picks.
class LoopbackListener
{
public:
    // The port is left at 0 in the zeroed address, which asks the system for a free one, and
    // getsockname then reads back which it was. If a step fails, m_Port stays 0, and a test can
    // check for that.
    LoopbackListener()
    {
        m_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_Listener, 4) == 0 && ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_Port = ntohs(address.sin_port);
    }
    ~LoopbackListener()
    {
        if (m_Peer >= 0)
            ::close(m_Peer);
        CloseListener();
    }
    int32_t Port() const { return m_Port; }
    // The address a client connects to. The text is numeric, so no name lookup takes part.
    EndPoint To() const
    {
        EndPoint to;
        cv::net::ParseAddress("127.0.0.1", to);
        to.SetPort(m_Port);
        return to;
    }
    // Waits for a connection and returns its descriptor, or -1 on failure. The listener keeps
    // ownership: the caller may read and write through it but must close it only by ClosePeer or
    // by letting the destructor run. There is room for one peer.
    int Accept() { return m_Peer = ::accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC); }
    void ClosePeer()
    {
        ::close(m_Peer);
        // Marks the peer as gone, so the destructor does not close a descriptor number that may by
        // then belong to something else.
        m_Peer = -1;
    }
    void CloseListener()
    {
        if (m_Listener >= 0)
            ::close(m_Listener);
        m_Listener = -1;
    }

private:
    // For both descriptors -1 means none open, which makes CloseListener harmless when called
    // again.
    int m_Listener = -1;
    int m_Peer = -1;
    int32_t m_Port = 0;
};

TEST(NetworkTest, AddressTexts)
{
    const struct
    {
        const char* text;
        AddressFamily family;  // kNone: not an address
        const char* address;
    } cases[] = {
        {"10.0.0.1", AddressFamily::kIPv4, "10.0.0.1"},
        {"::1", AddressFamily::kIPv6, "::1"},
        {"[::1]", AddressFamily::kIPv6, "::1"},
        {"2001:DB8::1", AddressFamily::kIPv6, "2001:db8::1"},
        {"10.0.0.256", AddressFamily::kNone, ""},
        {"[zz::1]", AddressFamily::kNone, ""},
        {"localhost", AddressFamily::kNone, ""},
        {"", AddressFamily::kNone, ""},
    };
    for (const auto& c : cases)
    {
        EndPoint endPoint;
        EXPECT_EQ(cv::net::ParseAddress(c.text, endPoint), c.family != AddressFamily::kNone) << c.text;
        EXPECT_EQ(endPoint.Family(), c.family) << c.text;
        EXPECT_EQ(endPoint.AddressText(), c.address) << c.text;
        endPoint.SetPort(7000);
        EXPECT_EQ(endPoint.port, 7000);
    }
    EndPoint host;
    ASSERT_TRUE(cv::net::ResolveHost("localhost", host));
    // Which of the two comes back depends on how the machine resolves the name, so both are
    // accepted. The .invalid domain is reserved and has no hosts.
    EXPECT_TRUE(host.AddressText() == "127.0.0.1" || host.AddressText() == "::1") << host.AddressText();
    EXPECT_FALSE(cv::net::ResolveHost("no-such-host.invalid", host));
}

TEST(NetworkTest, StreamSocketSendsReceivesAndEnds)
{
    LoopbackListener listener;
    ASSERT_NE(listener.Port(), 0);
    StreamSocket socket;
    // Connecting succeeds before Accept is called, because the system completes the handshake for
    // a listening socket and queues the connection. One thread can therefore play both sides.
    ASSERT_TRUE(socket.Connect(listener.To(), 5000));
    EXPECT_TRUE(socket.IsOpen());
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);

    const uint8_t hello[] = {'h', 'e', 'l', 'l', 'o'};
    int error = 0;
    ASSERT_EQ(socket.Send(hello, sizeof hello, 5000, error), StreamSocket::SendResult::kWritten);
    char got[16] = {};
    size_t read = 0;
    // TCP keeps no message borders, so the five bytes may come as 2 and then 3. The loop adds up
    // the pieces and stops at five bytes, at the end of the stream or at an error.
    for (ssize_t r = 0; read < sizeof hello && (r = ::recv(peer, got + read, sizeof got - read, 0)) > 0;)
        read += static_cast<size_t>(r);
    EXPECT_EQ(std::string(got, read), "hello");

    // Nothing there: a read that does not wait says so, and the poll times out.
    uint8_t buffer[16];
    // Starts at a value no empty read could leave, so the 0 checked below must have been written
    // by Receive.
    size_t received = 99;
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer, false, received, error), StreamSocket::ReceiveResult::kWouldBlock);
    EXPECT_EQ(received, 0u);
    EXPECT_EQ(socket.WaitReadable(1000000), StreamSocket::WaitResult::kTimedOut);

    ASSERT_EQ(::send(peer, "abc", 3, 0), 3);
    EXPECT_EQ(socket.WaitReadable(5000000000), StreamSocket::WaitResult::kReadable);
    ASSERT_EQ(socket.Receive(buffer, sizeof buffer, true, received, error), StreamSocket::ReceiveResult::kData);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), received), "abc");

    // A read blocked on another thread ends when the socket is shut down.
    StreamSocket::ReceiveResult blocked = StreamSocket::ReceiveResult::kData;
    // The reader has its own count and error variables. It shares the buffer and the result with
    // this thread, which touches neither until after the join.
    std::thread reader([&] {
        size_t n = 0;
        int e = 0;
        blocked = socket.Receive(buffer, sizeof buffer, true, n, e);
    });
    // Gives the reader time to enter its blocking read; it is a delay and not a guarantee.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Shutdown ends the read but keeps the descriptor. Close waits until the reader has been
    // joined, since a closed number could be reused while the other thread still works with it.
    socket.Shutdown();
    reader.join();
    EXPECT_EQ(blocked, StreamSocket::ReceiveResult::kClosed);
    EXPECT_TRUE(socket.IsOpen()) << "open until Close";
    socket.Close();
    EXPECT_FALSE(socket.IsOpen());
}

TEST(NetworkTest, PeerThatClosesEndsTheStream)
{
    LoopbackListener listener;
    StreamSocket socket;
    ASSERT_TRUE(socket.Connect(listener.To(), 5000));
    ASSERT_GE(listener.Accept(), 0);
    // The peer closes without having sent anything, so the waiting read finds the end of the
    // stream instead of data.
    listener.ClosePeer();
    uint8_t buffer[4];
    size_t received = 0;
    int error = 0;
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer, true, received, error), StreamSocket::ReceiveResult::kClosed);
}

TEST(NetworkTest, RefusedConnectionLeavesNoSocket)
{
    EndPoint to;
    {
        // The inner scope closes the listener again, which leaves a port that was just free and on
        // which nobody listens.
        LoopbackListener listener;
        to = listener.To();
    }
    StreamSocket socket;
    EXPECT_FALSE(socket.Connect(to, 5000));
    EXPECT_FALSE(socket.IsOpen());
    int error = 0;
    // Sending on a socket that never connected fails at once and fills in an error that has a text
    // of its own.
    EXPECT_EQ(socket.Send(reinterpret_cast<const uint8_t*>("x"), 1, 100, error), StreamSocket::SendResult::kFailed);
    EXPECT_FALSE(cv::net::SocketErrorText(error).empty());
}

TEST(NetworkTest, LoopbackInterfaceIsListedAsLoopback)
{
    bool loopback = false;
    // The address is six raw zero bytes, so the expected value is built by count; a literal of
    // NULs would end at the first. One matching entry is enough, whatever other interfaces the
    // machine has.
    for (const cv::net::NetworkInterface& entry : cv::net::GetAllNetworkInterfaces())
        loopback = loopback || (entry.loopback && entry.physicalAddress == std::string(6, '\0'));
    EXPECT_TRUE(loopback) << "the loopback interface, with its all-zero hardware address";
}
}  // namespace
