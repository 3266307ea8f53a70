#pragma once
// A game server of the tests' own on 127.0.0.1 (an ephemeral port), speaking the socket
// transport: 4-byte little-endian length frames both ways. It reads each request body ("s=" and
// the URL-escaped signed text), notes its fields, and answers with the binary reply header whose
// sequence echoes the request's counter ("rid") and whose request code is the request's "code";
// the payload is what the test set for that code (empty otherwise; several answers are served in
// order, the last repeating), gzip-wrapped when asked. The
// account requests, which carry an operation instead of a code, are noted as 101 ("login") and
// 102 ("check") and not answered: their answers are JSON from the account server. Scripted faults
// answer a code with a result code of the test's (SetResult) or never (DropCode). It
// can drop or hold replies, and write any bytes (pushes, hostile frames) to the open connection.
// The answers can come from fixture files (AnswerFixture.h); Tools/LoopbackServer is the program
// around it for runs outside a test process.
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <mutex>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

#include "Game/Common/GzipStream.h"
#include "Game/Common/Tests/ServerReplyWriter.h"

namespace GameTests
{
// One request as the server read it.
struct SeenFrame
{
    std::string text;  // the signed text, unescaped
    std::map<std::string, std::string> fields;
    int32_t Int(const std::string& key) const
    {
        auto it = fields.find(key);
        return it == fields.end() ? 0 : std::atoi(it->second.c_str());
    }
};

inline std::string Frame(const std::string& body)
{
    const int32_t length = static_cast<int32_t>(body.size());
    std::string framed(reinterpret_cast<const char*>(&length), 4);
    return framed + body;
}

inline std::string GzipBytes(const std::string& bytes)
{
    std::string out;
    Game::Gzip::Deflate(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
    return out;
}

// %XX and '+' decoded.
inline std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '+')
            out += ' ';
        else if (text[i] == '%' && i + 2 < text.size())
        {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

// A request body ("s=" and the URL-escaped signed text, or the text alone) with its fields.
inline SeenFrame ReadRequestText(const std::string& body)
{
    SeenFrame seen;
    seen.text = Unescape(body.rfind("s=", 0) == 0 ? body.substr(2) : body);
    for (size_t start = 0; start < seen.text.size();)
    {
        size_t end = seen.text.find('&', start);
        if (end == std::string::npos)
            end = seen.text.size();
        const std::string pair = seen.text.substr(start, end - start);
        const size_t eq = pair.find('=');
        seen.fields[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
        start = end + 1;
    }
    return seen;
}

class LoopbackGameServer
{
public:
    enum class Mode
    {
        Answer,
        Drop,  // reads and counts, answers nothing
        Hold,  // keeps the replies until ReleaseHeld
    };

    // The log, when given, is called on the serving thread with every request as it is read.
    explicit LoopbackGameServer(std::function<void(const SeenFrame&)> requestLog = {})
        : m_RequestLog(std::move(requestLog))
    {
        m_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        ::listen(m_Listener, 8);
        m_Thread = std::thread([this] { Run(); });
    }
    ~LoopbackGameServer()
    {
        m_Stop = true;
        ::shutdown(m_Listener, SHUT_RDWR);
        DropClient();
        m_Thread.join();
        ::close(m_Listener);
    }

    int Port() const { return m_Port; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_Port); }
    void SetMode(Mode mode) { m_Mode = mode; }
    void SetGzip(bool on) { m_Gzip = on; }
    void SetPayload(int32_t requestCode, const std::string& payload) { SetAnswers(requestCode, {payload}); }
    // The code's requests get the answers in order, the last one repeating for every later request
    // (counted from this call; none: an empty answer).
    void SetAnswers(int32_t requestCode, std::vector<std::string> answers)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Payloads[requestCode] = std::move(answers);
        m_Served[requestCode] = 0;
    }
    // Scripted faults: the code answered with the result code (0: its normal answer), or dropped.
    void SetResult(int32_t requestCode, int32_t result)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Results[requestCode] = result;
    }
    // A check of every request before it is answered: a result code other than 0 answers the
    // request with that code and no payload (the program's refusal of the developer commands
    // outside its development mode). Set before the client connects.
    void SetRefusal(std::function<int32_t(const SeenFrame&)> refusal) { m_Refusal = std::move(refusal); }
    // The code's answer leaves only after the delay (the serving thread waits, so the answers of
    // later requests wait behind it, as behind a slow server).
    void SetDelay(int32_t requestCode, int32_t milliseconds)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Delays[requestCode] = milliseconds;
    }
    // After each answer of the code the server pushes a frame of its own: the pushed code, sequence
    // 0, the payload (as a channel message arrives unasked), in the same write as the answer.
    void SetPushAfter(int32_t requestCode, int32_t pushedCode, const std::string& payload)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Pushes[requestCode] = {pushedCode, payload};
    }
    // Once the code's answer has gone out, every later answer is dropped (the server goes silent
    // for the rest of the run, as a lost connection looks); 0: never.
    void DropAllAfter(int32_t requestCode) { m_DropAllAfter = requestCode; }
    void DropCode(int32_t requestCode, bool drop = true)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (drop)
            m_Dropped.insert(requestCode);
        else
            m_Dropped.erase(requestCode);
    }
    // A hostile server's answers to the code's first `count` requests (every one for SIZE_MAX):
    // the payload changed by `mutate` (when given), then delivered as `delivery` says: whole,
    // dripped one byte at a time a millisecond apart, or not at all, the connection reset
    // (closed with a TCP reset) in its place. Later requests are answered as before.
    enum class Delivery
    {
        Whole,
        Drip,
        Reset,
    };
    void SetHostile(int32_t requestCode, size_t count, std::function<std::string(const std::string&)> mutate,
                    Delivery delivery)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Hostile[requestCode] = Hostile{count, std::move(mutate), delivery};
    }
    std::vector<SeenFrame> Seen()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Seen;
    }
    size_t SeenCount()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Seen.size();
    }
    // Waits until every request read so far is handled (its answer written, held or dropped) and
    // the connection's peer has taken every byte written to it, or the milliseconds pass; false
    // when they passed first. A program that ends after its requests waits so before it closes: a
    // large answer takes a while to go out on a loaded machine.
    bool WaitUntilSent(int milliseconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;)
        {
            bool sent = m_Handled.load() >= SeenCount();
            if (sent)
            {
                std::lock_guard<std::mutex> guard(m_WriteLock);
                const int fd = m_Client.load();
                int unsent = 0;
                sent = fd < 0 || ::ioctl(fd, SIOCOUTQ, &unsent) != 0 || unsent == 0;
            }
            if (sent)
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Waits until the serving thread has read every byte its clients had sent when the call began
    // (a connection waiting to be taken, or one closed by its client and not yet read to its end,
    // counts as unread), or the milliseconds pass; false when they passed first. A log that puts
    // this server's requests beside another server's waits so before it notes the other's
    // request: a request the client sent here first is then noted first, however late the
    // serving thread runs on a loaded machine.
    bool WaitUntilRead(int milliseconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;)
        {
            // Read up: the serving thread waits (in accept or poll) from before the check to after
            // it, and neither its listener nor its connection has anything to take.
            const uint64_t wakes = m_Wakes.load();
            if (m_Waiting.load())
            {
                std::lock_guard<std::mutex> guard(m_WriteLock);
                pollfd ready[2] = {{m_Listener, POLLIN, 0}, {m_Client.load(), POLLIN, 0}};
                const bool unread = ::poll(ready, ready[1].fd < 0 ? 1 : 2, 0) != 0;
                if (!unread && m_Waiting.load() && m_Wakes.load() == wakes)
                    return true;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    int Connections() const { return m_Connections.load(); }
    // Writes raw bytes to the connection in use; false without one.
    bool Write(const std::string& bytes)
    {
        std::lock_guard<std::mutex> guard(m_WriteLock);
        const int fd = m_Client.load();
        if (fd < 0)
            return false;
        size_t sent = 0;
        while (sent < bytes.size())
        {
            const ssize_t r = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (r <= 0)
                return false;
            sent += static_cast<size_t>(r);
        }
        return true;
    }
    void ReleaseHeld()
    {
        std::vector<std::string> held;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            held.swap(m_Held);
        }
        for (const std::string& frame : held)
            Write(frame);
    }
    // Resets the connection in use: the serving thread closes it with a TCP reset (no linger), as
    // a crashed peer's looks.
    void ResetClient()
    {
        std::lock_guard<std::mutex> guard(m_WriteLock);
        const int fd = m_Client.exchange(-1);
        if (fd < 0)
            return;
        const linger abort{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    // Closes the connection in use (the client sees the peer close).
    void DropClient()
    {
        std::lock_guard<std::mutex> guard(m_WriteLock);
        const int fd = m_Client.exchange(-1);
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
    }
    // The reply to one request (result, sequence, request code, payload), framed.
    static std::string ReplyFrame(int32_t result, int32_t sequence, int32_t requestCode, const std::string& payload,
                                  bool gzip = false)
    {
        const std::string reply = ReplyWriter::Reply(result, sequence, "", requestCode, "", payload);
        return Frame(gzip ? GzipBytes(reply) : reply);
    }

private:
    // The serving thread no longer waits (WaitUntilRead).
    void Woken()
    {
        m_Waiting = false;
        m_Wakes.fetch_add(1);
    }
    void Run()
    {
        while (!m_Stop)
        {
            m_Waiting = true;
            const int fd = ::accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
            Woken();
            if (fd < 0)
            {
                if (m_Stop)
                    return;
                continue;
            }
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            m_Client = fd;
            m_Connections += 1;
            Serve(fd);
            // The serving thread alone closes its descriptor, once nothing writes to it.
            std::lock_guard<std::mutex> guard(m_WriteLock);
            int expected = fd;
            m_Client.compare_exchange_strong(expected, -1);
            ::close(fd);
        }
    }
    bool ReadExact(int fd, char* out, size_t n)
    {
        size_t got = 0;
        while (got < n)
        {
            const ssize_t r = ::recv(fd, out + got, n - got, 0);
            if (r <= 0)
                return false;
            got += static_cast<size_t>(r);
        }
        return true;
    }
    void Serve(int fd)
    {
        while (!m_Stop && m_Client.load() == fd)
        {
            pollfd wait{fd, POLLIN, 0};
            m_Waiting = true;
            const int ready = ::poll(&wait, 1, 100);
            Woken();
            if (ready <= 0)
                continue;
            int32_t length = 0;
            if (!ReadExact(fd, reinterpret_cast<char*>(&length), 4) || length <= 0 || length > (1 << 24))
                return;
            std::string body(static_cast<size_t>(length), '\0');
            if (!ReadExact(fd, body.data(), body.size()))
                return;
            SeenFrame seen = ReadRequestText(body);
            // The account requests carry their operation instead of a code; they are logged under
            // their codes and not answered (their JSON answers come from the account server).
            bool accountRequest = false;
            if (seen.fields.count("code") == 0 && seen.fields.count("operation") != 0)
            {
                accountRequest = true;
                const std::string& operation = seen.fields["operation"];
                if (operation == "login")
                    seen.fields["code"] = "101";
                else if (operation == "check")
                    seen.fields["code"] = "102";
            }
            std::string payload;
            int32_t scripted = 0;
            bool dropped = false;
            int32_t delayMs = 0;
            Delivery delivery = Delivery::Whole;
            {
                std::lock_guard<std::mutex> guard(m_Lock);
                m_Seen.push_back(seen);
                // Every request of the code takes its next answer, a dropped one too.
                auto it = m_Payloads.find(seen.Int("code"));
                if (it != m_Payloads.end() && !it->second.empty())
                {
                    size_t& served = m_Served[it->first];
                    payload = it->second[std::min(served, it->second.size() - 1)];
                    served += 1;
                }
                auto result = m_Results.find(seen.Int("code"));
                if (result != m_Results.end())
                    scripted = result->second;
                dropped = m_Dropped.count(seen.Int("code")) != 0;
                auto delay = m_Delays.find(seen.Int("code"));
                if (delay != m_Delays.end())
                    delayMs = delay->second;
                auto hostile = m_Hostile.find(seen.Int("code"));
                if (hostile != m_Hostile.end() && hostile->second.count > 0)
                {
                    if (hostile->second.count != SIZE_MAX)
                        hostile->second.count -= 1;
                    if (hostile->second.mutate)
                        payload = hostile->second.mutate(payload);
                    delivery = hostile->second.delivery;
                }
            }
            // Handled (WaitUntilSent) once its answer is written, held or dropped.
            struct Handled
            {
                std::atomic<size_t>& count;
                ~Handled() { count.fetch_add(1); }
            } handled{m_Handled};
            if (m_RequestLog)
                m_RequestLog(seen);
            if (!accountRequest && m_Refusal)
                if (const int32_t refused = m_Refusal(seen); refused != 0)
                {
                    scripted = refused;
                    payload.clear();
                }
            if (accountRequest || dropped)
                continue;
            for (int32_t waited = 0; waited < delayMs && !m_Stop.load(); waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const int32_t code = seen.Int("code");
            // The keep-alive is answered with code 1 as its request code.
            const std::string frame =
                ReplyFrame(scripted != 0 ? scripted : (code == 1 ? 1 : 0), seen.Int("rid"), code, payload, m_Gzip.load());
            if (delivery == Delivery::Reset)
            {
                ResetClient();
                return;
            }
            if (m_Mode == Mode::Answer && delivery == Delivery::Drip)
            {
                for (size_t at = 0; at < frame.size() && !m_Stop.load(); ++at)
                {
                    if (!Write(frame.substr(at, 1)))
                        break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            else if (m_Mode == Mode::Answer)
            {
                std::pair<int32_t, std::string> push{0, std::string()};
                {
                    std::lock_guard<std::mutex> guard(m_Lock);
                    auto found = m_Pushes.find(code);
                    if (found != m_Pushes.end())
                        push = found->second;
                }
                // A push goes out in one write with the answer it follows, so the client reads the
                // two together (a scripted run's frame settles with both queued).
                if (push.first != 0)
                    Write(frame + ReplyFrame(0, 0, push.first, push.second, m_Gzip.load()));
                else
                    Write(frame);
                if (code != 0 && code == m_DropAllAfter.load())
                    m_Mode = Mode::Drop;
            }
            else if (m_Mode == Mode::Hold)
            {
                std::lock_guard<std::mutex> guard(m_Lock);
                m_Held.push_back(frame);
            }
        }
    }

    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<int> m_Client{-1};
    std::atomic<bool> m_Stop{false};
    std::atomic<Mode> m_Mode{Mode::Answer};
    std::atomic<bool> m_Gzip{false};
    std::atomic<int32_t> m_DropAllAfter{0};
    std::atomic<int> m_Connections{0};
    std::atomic<size_t> m_Handled{0};
    // The serving thread waits in accept or poll, and the times it stopped waiting.
    std::atomic<bool> m_Waiting{false};
    std::atomic<uint64_t> m_Wakes{0};
    std::mutex m_Lock;
    std::mutex m_WriteLock;
    std::map<int32_t, std::vector<std::string>> m_Payloads;
    std::map<int32_t, size_t> m_Served;  // requests of the code answered so far
    std::map<int32_t, int32_t> m_Delays;
    std::map<int32_t, std::pair<int32_t, std::string>> m_Pushes;
    std::vector<SeenFrame> m_Seen;
    std::vector<std::string> m_Held;
    std::function<void(const SeenFrame&)> m_RequestLog;
    std::map<int32_t, int32_t> m_Results;
    std::function<int32_t(const SeenFrame&)> m_Refusal;
    std::set<int32_t> m_Dropped;
    struct Hostile
    {
        size_t count = 0;
        std::function<std::string(const std::string&)> mutate;
        Delivery delivery = Delivery::Whole;
    };
    std::map<int32_t, Hostile> m_Hostile;
    std::thread m_Thread;
};
}  // namespace GameTests
