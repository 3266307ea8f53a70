#pragma once
// The networking library's counterparts that managed code reaches the system's network through:
// addresses and host lookup (IPAddress.TryParse, Dns), a TCP stream socket (Socket, with the
// time-outs and the readiness poll of the runtime's sockets) and the hardware addresses of the
// network interfaces (NetworkInterface).
//
//     cv::net::EndPoint to;
//     if (!cv::net::ParseAddress("[::1]", to) && !cv::net::ResolveHost("localhost", to)) ...;
//     to.SetPort(7000);
//     cv::net::StreamSocket socket;
//     if (socket.Connect(to, 5000))                          // within 5 s, Nagle's delay off
//         socket.Send(bytes, size, 5000, error);             // all of it, or a time-out or error
//     socket.Receive(buffer, room, true, received, error);   // blocks until data or the end
//     socket.Shutdown();                                     // any thread: a blocked Receive ends
//     socket.Close();                                        // once no thread uses it any more
//
// The socket's descriptor is an atomic: Shutdown and IsOpen may run on any thread while another
// receives; Connect and Close run while no other thread uses the socket. Reads block (or not, per
// call) and sends never do: Send waits for room in the readiness poll, under its own time-out.
// Failures come back as results with the system's error number (SocketErrorText names it); nothing
// here logs or throws.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cv::net
{
enum class AddressFamily : int32_t
{
    kNone,
    kIPv4,
    kIPv6,
};

// An IPv4 or IPv6 address with a port (IPEndPoint).
struct EndPoint
{
    // The system's socket address for the family (room for any of its kinds).
    alignas(8) unsigned char address[128] = {};
    uint32_t length = 0;
    int32_t port = 0;

    AddressFamily Family() const;
    // 0-65535, in the address and in `port`.
    void SetPort(int32_t value);
    // The numeric address text ("::1", "10.0.0.1"); "" for none.
    std::string AddressText() const;
};

// An IP literal, an IPv6 one with or without brackets ("10.0.0.1", "::1", "[::1]"): false, `out`
// cleared, when the text is none.
bool ParseAddress(const std::string& text, EndPoint& out);
// The first address the system's resolver gives for a host name (port 0); false when none.
bool ResolveHost(const std::string& host, EndPoint& out);

// The system's text for an error number that a socket call gave ("Connection refused").
std::string SocketErrorText(int error);

class StreamSocket
{
public:
    enum class SendResult
    {
        kWritten,
        kTimedOut,
        kFailed,  // `error` holds the error number
    };
    enum class ReceiveResult
    {
        kData,         // `received` bytes, at least one
        kInterrupted,  // a signal came first: call again
        kWouldBlock,   // a call that does not wait found nothing
        kClosed,       // the peer closed the stream (or Shutdown ended it)
        kFailed,       // `error` holds the error number
    };
    enum class WaitResult
    {
        kReadable,  // data, the end of the stream or an error waits for Receive
        kTimedOut,
        kInterrupted,
        kFailed,
    };

    StreamSocket() = default;
    ~StreamSocket() { Close(); }
    StreamSocket(const StreamSocket&) = delete;
    StreamSocket& operator=(const StreamSocket&) = delete;

    // Connects to `to` within `timeoutMs`, with Nagle's delay off; false, and no socket open, on any
    // failure (a refused connection, the time-out). A socket still open is closed first.
    bool Connect(const EndPoint& to, int32_t timeoutMs);
    bool IsOpen() const { return m_Descriptor.load() >= 0; }
    // Writes all of `size` bytes, waiting at most `timeoutMs` for room. Never raises SIGPIPE.
    SendResult Send(const uint8_t* data, size_t size, int32_t timeoutMs, int& error);
    // One read of what the stream holds, at most `room` bytes; `wait` false returns at once.
    ReceiveResult Receive(uint8_t* into, size_t room, bool wait, size_t& received, int& error);
    // Waits at most `timeoutNs` nanoseconds for something to read.
    WaitResult WaitReadable(int64_t timeoutNs);
    // Ends the stream both ways, waking a Receive blocked on another thread; the socket stays open
    // until Close.
    void Shutdown();
    void Close();

private:
    std::atomic<int> m_Descriptor{-1};
};

// A network interface with a link-layer address (NetworkInterface.GetPhysicalAddress).
struct NetworkInterface
{
    std::string physicalAddress;  // the address's bytes
    bool loopback = false;
};
// The system's interfaces that have a link-layer address, in the system's order; none when the
// system does not list them.
std::vector<NetworkInterface> GetAllNetworkInterfaces();
}  // namespace cv::net
