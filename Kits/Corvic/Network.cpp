/*
 * Wraps the system's socket calls for addresses, one TCP stream and the list of hardware
 * addresses. ParseAddress or ResolveHost fills an EndPoint with a raw socket address, SetPort adds
 * the port, and Connect hands those bytes to the system. The stream's shared state is one atomic
 * descriptor, -1 while closed. Connect closes the old one and stores a new one only once it is
 * fully set up; Send, Receive and WaitReadable load it once per call.
 */
#include "Kits/Corvic/Network.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace cv::net
{
static_assert(sizeof(sockaddr_storage) <= sizeof(EndPoint::address), "an end point holds any socket address");

namespace
{
// The family field at the front of these bytes tells which address struct they hold, so code reads
// it before casting further.
sockaddr_storage& Storage(EndPoint& endPoint) { return *reinterpret_cast<sockaddr_storage*>(endPoint.address); }
const sockaddr_storage& Storage(const EndPoint& endPoint)
{
    return *reinterpret_cast<const sockaddr_storage*>(endPoint.address);
}

int CloseAndFail(int descriptor)
{
    ::close(descriptor);
    return -1;
}

// A non-blocking descriptor connected within the time-out, or -1.
int ConnectWithin(const EndPoint& to, int32_t timeoutMs)
{
    const sockaddr_storage& address = Storage(to);
    const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    if (fd < 0)
        return -1;
    int r;
    do
        r = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), to.length);
    while (r < 0 && errno == EINTR);
    // EINPROGRESS is the normal answer of a non-blocking connect: the handshake goes on and the
    // poll below waits for it.
    if (r < 0 && errno != EINPROGRESS)
        return CloseAndFail(fd);
    if (r < 0)
    {
        // The deadline is fixed once, so a poll restarted after a signal gets only the time left.
        // With 5000 ms and a signal after 2000, the next poll waits about 3000.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return CloseAndFail(fd);
            pollfd wait{fd, POLLOUT, 0};
            const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return CloseAndFail(fd);
            break;
        }
        // A socket also turns writable when the connection attempt fails; only SO_ERROR tells a
        // refusal from success.
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) < 0 || error != 0)
            return CloseAndFail(fd);
    }
    return fd;
}
}  // namespace

AddressFamily EndPoint::Family() const
{
    switch (Storage(*this).ss_family)
    {
    case AF_INET: return AddressFamily::kIPv4;
    case AF_INET6: return AddressFamily::kIPv6;
    default: return AddressFamily::kNone;
    }
}

// Needs the family set first, because it selects the field to write. Both parsing and resolving
// reset the port, so call this after them. The address takes network byte order: 7000 (0x1B58) is
// stored as bytes 1B 58, while `port` keeps the plain number.
void EndPoint::SetPort(int32_t value)
{
    port = value;
    sockaddr_storage& storage = Storage(*this);
    if (storage.ss_family == AF_INET)
        reinterpret_cast<sockaddr_in*>(&storage)->sin_port = htons(static_cast<uint16_t>(value));
    else
        reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port = htons(static_cast<uint16_t>(value));
}

std::string EndPoint::AddressText() const
{
    const sockaddr_storage& storage = Storage(*this);
    // Zero-filled, so an end point of neither family yields an empty string.
    char text[INET6_ADDRSTRLEN] = {};
    if (storage.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&storage)->sin_addr, text, sizeof text);
    else if (storage.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_addr, text, sizeof text);
    return text;
}

bool ParseAddress(const std::string& textIn, EndPoint& out)
{
    std::string text = textIn;
    // "[::1]" has 5 characters, so 3 are kept from index 1: "::1". The size test also keeps
    // front() and back() off an empty string.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    out = EndPoint();
    sockaddr_storage& storage = Storage(out);
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    if (inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1)
    {
        v4->sin_family = AF_INET;
        out.length = sizeof(sockaddr_in);
        return true;
    }
    // Starts from zeros again, so nothing from the IPv4 attempt can linger in the IPv6 flow or
    // scope fields.
    out = EndPoint();
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1)
    {
        v6->sin6_family = AF_INET6;
        out.length = sizeof(sockaddr_in6);
        return true;
    }
    out = EndPoint();
    return false;
}

// Leaves `out` untouched on failure, unlike ParseAddress. The hints name no family, so the first
// result may be IPv4 or IPv6.
bool ResolveHost(const std::string& host, EndPoint& out)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (status != 0 || found == nullptr)
        return false;
    const bool fits = found->ai_addrlen <= sizeof out.address;
    if (fits)
    {
        out = EndPoint();
        std::memcpy(out.address, found->ai_addr, found->ai_addrlen);
        out.length = found->ai_addrlen;
    }
    ::freeaddrinfo(found);
    return fits;
}

std::string SocketErrorText(int error)
{
    char buffer[128];
    // This strerror_r returns the text's address, which need not be `buffer`, so the string is
    // built from the result.
    return std::string(strerror_r(error, buffer, sizeof buffer));
}

bool StreamSocket::Connect(const EndPoint& to, int32_t timeoutMs)
{
    Close();
    const int fd = ConnectWithin(to, timeoutMs);
    if (fd < 0)
        return false;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Connected: reads block from now on (a receiver waits in them); every send passes
    // MSG_DONTWAIT and waits in poll under its own time-out.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0)
    {
        ::close(fd);
        return false;
    }
    m_Descriptor.store(fd);
    return true;
}

// After a time-out or failure part of the data may already be sent, and the count is not reported,
// so the caller can't resume the message. `error` is set only for kFailed.
StreamSocket::SendResult StreamSocket::Send(const uint8_t* data, size_t size, int32_t timeoutMs, int& error)
{
    const int fd = m_Descriptor.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t sent = 0;
    while (sent < size)
    {
        // May take only part: if 4000 of 10000 bytes go, the next turn offers 6000 from data +
        // 4000.
        const ssize_t r = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (r > 0)
        {
            sent += static_cast<size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        {
            error = errno;
            return SendResult::kFailed;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return SendResult::kTimedOut;
        pollfd wait{fd, POLLOUT, 0};
        // Readiness, expiry and a signal all lead back to send, which either makes progress,
        // reports the socket's error or meets the deadline check.
        if (::poll(&wait, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
        {
            error = errno;
            return SendResult::kFailed;
        }
    }
    return SendResult::kWritten;
}

// `room` must be above zero: a zero-byte read can return 0, which is reported here as kClosed.
StreamSocket::ReceiveResult StreamSocket::Receive(uint8_t* into, size_t room, bool wait, size_t& received, int& error)
{
    const ssize_t r = ::recv(m_Descriptor.load(), into, room, wait ? 0 : MSG_DONTWAIT);
    if (r > 0)
    {
        received = static_cast<size_t>(r);
        return ReceiveResult::kData;
    }
    received = 0;
    if (r == 0)
        return ReceiveResult::kClosed;
    error = errno;
    if (error == EINTR)
        return ReceiveResult::kInterrupted;
    if (error == EAGAIN || error == EWOULDBLOCK)
        return ReceiveResult::kWouldBlock;
    return ReceiveResult::kFailed;
}

StreamSocket::WaitResult StreamSocket::WaitReadable(int64_t timeoutNs)
{
    const int64_t nanoseconds = timeoutNs > 0 ? timeoutNs : 0;
    // The nanosecond part must stay below one second: 1500000000 becomes 1 s and 500000000 ns.
    // Negative time-outs were raised to 0, a plain check.
    timespec wait{static_cast<time_t>(nanoseconds / 1000000000), static_cast<long>(nanoseconds % 1000000000)};
    pollfd readable{m_Descriptor.load(), POLLIN, 0};
    const int ready = ::ppoll(&readable, 1, &wait, nullptr);
    if (ready > 0)
        return WaitResult::kReadable;
    if (ready == 0)
        return WaitResult::kTimedOut;
    return errno == EINTR ? WaitResult::kInterrupted : WaitResult::kFailed;
}

void StreamSocket::Shutdown()
{
    // The descriptor is not cleared or closed here, so its number can't be reused by another open
    // while a receiver is still using it.
    const int fd = m_Descriptor.load();
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

void StreamSocket::Close()
{
    // Exchanging first makes a repeated Close, such as the destructor's, find -1 and do nothing.
    const int fd = m_Descriptor.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

std::vector<NetworkInterface> GetAllNetworkInterfaces()
{
    std::vector<NetworkInterface> interfaces;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return interfaces;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
    {
        // The list has one entry per address, so an interface can recur with its IP addresses;
        // only AF_PACKET entries carry the hardware address. Entries without an address hold null.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        // An address longer than the field is given as empty, yet the interface is still listed.
        // The explicit length keeps zero bytes: a 6-byte address gives a 6-character string.
        const size_t length = link->sll_halen <= sizeof link->sll_addr ? link->sll_halen : 0;
        interfaces.push_back({std::string(reinterpret_cast<const char*>(link->sll_addr), length),
                              (entry->ifa_flags & IFF_LOOPBACK) != 0});
    }
    freeifaddrs(list);
    return interfaces;
}
}  // namespace cv::net
