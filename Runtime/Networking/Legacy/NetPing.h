#pragma once
// Ping records: one ICMP echo to a host given as text, timed in whole milliseconds, run as a job
// (the network manager's ping queue runs one at a time). The record is shared by an atomic
// reference count; time and done are written under its lock by the job and read under it. The job
// always ends done: a failure (no address, none that resolves, no socket, no answer) leaves -1.
//
// The echo socket is the unprivileged ICMP datagram socket where the system allows it, else a raw
// ICMP socket (root). Tests may hand in the socket to use (SetSocketFactory, a socket already
// connected where it sends) to take the time-out path.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

// RFC 1071: 16-bit words in host byte order summed (an odd last byte added as it is), carries
// folded twice, the ones' complement.
uint16_t InternetChecksum(const uint8_t* bytes, size_t length);
// The 64-byte echo request: type 8 (IPv4, with its checksum) or 128 (IPv6), code, checksum,
// identifier and sequence 0, 55 "X" and a 0.
void BuildEchoRequest(uint8_t (&packet)[64], bool ipv6);

class PingTime
{
public:
    // One reference, the creator's.
    explicit PingTime(const std::string& address) : m_Address(address) {}
    PingTime(const PingTime&) = delete;
    PingTime& operator=(const PingTime&) = delete;

    void AddRef() { m_References.fetch_add(1); }
    // Frees the record with the last reference.
    void Release();
    std::string GetAddress() const;
    int32_t GetTime() const;
    bool IsDone() const;

    // The job body: one measurement, then the job's reference released.
    static void Run(void* record);

    // A socket to use instead of opening one (family, returns the descriptor or -1); null: the
    // system's ICMP sockets.
    using SocketFactory = int (*)(int family);
    static void SetSocketFactory(SocketFactory factory);

private:
    ~PingTime() = default;
    // One echo: the round trip in milliseconds, or -1 (the failure logged).
    int32_t Measure();
    void Publish(int32_t time, bool done);

    mutable std::mutex m_Lock;
    int32_t m_Time = -1;
    bool m_Done = false;
    std::string m_Address;
    std::atomic<int32_t> m_References{1};
};
