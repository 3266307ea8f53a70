/*
 * Times one ICMP echo per ping record and publishes the result to whoever polls it. Run is the job
 * body: it resets the record, lets Measure resolve the address, send one packet and wait for one
 * reply, then publishes and gives up the job's reference. The record's lock covers just the short
 * field accesses, so pollers do not wait for the network. The socket factory is shared by all
 * records.
 */
#include "Runtime/Networking/Legacy/NetPing.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Networking/Legacy/NetClock.h"

namespace
{
std::atomic<PingTime::SocketFactory> s_SocketFactory{nullptr};

void PrintSystemError(const char* prefix) { std::fprintf(stderr, "%s: %s\n", prefix, std::strerror(errno)); }

int OpenEchoSocket(int family)
{
    // A factory's answer is final: -1 from it fails the ping and does not fall back to the
    // system's sockets.
    if (PingTime::SocketFactory factory = s_SocketFactory.load())
        return factory(family);
    const int protocol = family == AF_INET6 ? int(IPPROTO_ICMPV6) : int(IPPROTO_ICMP);
    const int socketDescriptor = socket(family, SOCK_DGRAM, protocol);
    return socketDescriptor != -1 ? socketDescriptor : socket(family, SOCK_RAW, protocol);
}
}  // namespace

uint16_t InternetChecksum(const uint8_t* bytes, size_t length)
{
    uint32_t sum = 0;
    size_t i = 0;
    // Testing i + 1 instead of length - 1 keeps a length of 0 from wrapping round; empty input
    // sums to 0 and returns 0xFFFF.
    for (; i + 1 < length; i += 2)
    {
        uint16_t word;
        std::memcpy(&word, bytes + i, 2);
        sum += word;
    }
    if (i < length)
        sum += bytes[i];
    // One fold can carry again: 0x1FFFF becomes 1 + 0xFFFF = 0x10000, and the second fold brings
    // that to 1, so the result is 0xFFFE.
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum = (sum >> 16) + (sum & 0xFFFF);
    return static_cast<uint16_t>(~sum);
}

void BuildEchoRequest(uint8_t (&packet)[64], bool ipv6)
{
    std::memset(packet, 0, sizeof packet);
    packet[0] = ipv6 ? 128 : 8;
    std::memset(packet + 8, 'X', 55);
    packet[63] = 0;
    // The checksum is taken last, over the finished packet with its own two bytes still 0. For
    // IPv6 the field stays 0, because the kernel fills in the ICMPv6 checksum.
    if (!ipv6)
    {
        const uint16_t checksum = InternetChecksum(packet, sizeof packet);
        std::memcpy(packet + 2, &checksum, 2);
    }
}

void PingTime::SetSocketFactory(SocketFactory factory) { s_SocketFactory.store(factory); }

void PingTime::Release()
{
    if (m_References.fetch_sub(1) - 1 == 0)
        delete this;
}

std::string PingTime::GetAddress() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Address;
}

int32_t PingTime::GetTime() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Time;
}

bool PingTime::IsDone() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Done;
}

// Both fields change under one lock, so a poller that sees done set then reads the final time.
void PingTime::Publish(int32_t time, bool done)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Time = time;
    m_Done = done;
}

void PingTime::Run(void* record)
{
    PingTime* ping = static_cast<PingTime*>(record);
    ping->Publish(-1, false);
    // Done whatever happened: a poller waits for it, and a failure leaves the time at -1.
    ping->Publish(ping->Measure(), true);
    // Releasing comes last, as it may delete the record: the creator may have dropped its own
    // reference meanwhile.
    ping->Release();
}

int32_t PingTime::Measure()
{
    const std::string address = GetAddress();
    if (address.empty())
    {
        ErrorString("No IP present in PingTime structure.");
        return -1;
    }
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    hints.ai_family = AF_UNSPEC;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
    {
        ErrorString("Incorrectly formatted IP address.");
        return -1;
    }
    const addrinfo& first = *found;
    if (first.ai_family == AF_INET6)
    {
        const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(first.ai_addr)->sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&v6))
        {
            ErrorString("Ping address is IPv4 mapped to IPv6, but we do not handle mapped addresses.");
            freeaddrinfo(found);
            return -1;
        }
    }
    const int socketDescriptor = OpenEchoSocket(first.ai_family);
    if (socketDescriptor == -1)
    {
        ErrorString("Cannot open socket");
        freeaddrinfo(found);
        return -1;
    }
    const int bufferBytes = 61440;
    setsockopt(socketDescriptor, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
    // recv gives up after one second, so a silent host ends as -1 instead of blocking the job.
    timeval timeout{1, 0};
    if (setsockopt(socketDescriptor, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0)
    {
        ErrorString("Ping: Error setting socket options");
        close(socketDescriptor);
        freeaddrinfo(found);
        return -1;
    }
    // send names no destination, so the socket must be connected first; a factory's socket arrives
    // connected.
    if (s_SocketFactory.load() == nullptr && connect(socketDescriptor, first.ai_addr, first.ai_addrlen) != 0)
    {
        PrintSystemError("Ping: Error during connect");
        close(socketDescriptor);
        freeaddrinfo(found);
        return -1;
    }
    uint8_t packet[64];
    BuildEchoRequest(packet, first.ai_family == AF_INET6);
    freeaddrinfo(found);
    // The unsigned subtraction from this start stays right when the clock wraps: 3 - 0xFFFFFFFE
    // gives 5.
    const uint32_t start = GetNetworkTimeMs();
    if (send(socketDescriptor, packet, sizeof packet, 0) < static_cast<ssize_t>(sizeof packet))
    {
        PrintSystemError("Ping: Error sending ICMP packet");
        close(socketDescriptor);
        return -1;
    }
    uint8_t reply[64];
    const ssize_t received = recv(socketDescriptor, reply, sizeof reply, 0);
    int32_t measured = -1;
    if (received < 0)
        PrintSystemError("Ping: Error receiving ICMP packet response. Possibly a timeout.");
    else if (received == 0)
    {
        PrintConsole("Ping: Nothing to receive\n");
        close(socketDescriptor);
        return -1;
    }
    else
        measured = static_cast<int32_t>(GetNetworkTimeMs() - start);
    if (close(socketDescriptor) != 0)
        PrintSystemError("Ping: Error closing socket");
    return measured;
}
