#pragma once
// Test peers on 127.0.0.1 and an ephemeral port: an HTTP server with scripted routes that records
// every request it sees, and a raw-socket peer that answers each connection with scripted bytes
// (the hostile responses). Nothing leaves the machine.
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A new TCP socket bound to 127.0.0.1 and an ephemeral port; address holds both.
inline int BoundLoopbackSocket(sockaddr_in& address)
{
    const int socketFD = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(socketFD, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(socketFD, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(socketFD, reinterpret_cast<sockaddr*>(&address), &length);
    return socketFD;
}

struct SeenRequest
{
    std::string method;
    std::string path;
    std::string body;
    httplib::Headers headers;
    std::string Header(const char* name) const
    {
        auto found = headers.find(name);
        return found != headers.end() ? found->second : std::string();
    }
    bool HasHeader(const char* name) const { return headers.find(name) != headers.end(); }
};

class LoopbackServer
{
public:
    // Routes: call Get/Post/... on server() before Start; a route records what it saw with Record
    // before it answers (so the record is complete once the client has its answer).
    httplib::Server& server() { return m_Server; }

    void Start()
    {
        m_Port = m_Server.bind_to_any_port("127.0.0.1");
        m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
        while (!m_Server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer()
    {
        m_Stopping = true;
        m_Server.stop();
        if (m_Thread.joinable())
            m_Thread.join();
    }
    int Port() const { return m_Port; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + path; }
    // A route that answers GET and POST with one byte of a chunked body, then stalls (for at most
    // 3 s, or until the server stops or the client goes away).
    void AddStallRoute(const char* path)
    {
        const auto stall = [this](const httplib::Request& request, httplib::Response& response) {
            Record(request);
            response.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                sink.write("x", 1);
                for (int i = 0; i < 300 && Running() && sink.is_writable(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return false;
            });
        };
        m_Server.Get(path, stall);
        m_Server.Post(path, stall);
    }
    void Record(const httplib::Request& request)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Seen.push_back({request.method, request.path, request.body, request.headers});
    }
    std::vector<SeenRequest> Seen()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Seen;
    }
    void ClearSeen()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Seen.clear();
    }
    // True while the server runs (a stalling route polls it).
    bool Running() const { return !m_Stopping; }

private:
    httplib::Server m_Server;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::vector<SeenRequest> m_Seen;
    std::atomic<bool> m_Stopping{false};
    int m_Port = 0;
};

// Accepts connections one after another; each gets the request read (up to the blank line) and
// then the answer function's bytes, written through the send function, then is closed.
class RawPeer
{
public:
    using Send = std::function<bool(const std::string&)>;
    using Answer = std::function<void(const Send&)>;

    explicit RawPeer(Answer answer) : m_Answer(std::move(answer))
    {
        sockaddr_in address;
        m_Listener = BoundLoopbackSocket(address);
        m_Port = ntohs(address.sin_port);
        listen(m_Listener, 8);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~RawPeer()
    {
        m_Stopping = true;
        shutdown(m_Listener, SHUT_RDWR);
        close(m_Listener);
        m_Thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + path; }
    int Port() const { return m_Port; }
    bool Stopping() const { return m_Stopping; }
    // What each accepted connection sent before its answer (up to the blank line), in order.
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Requests;
    }

private:
    void Serve()
    {
        while (!m_Stopping)
        {
            int peer = accept(m_Listener, nullptr, nullptr);
            if (peer < 0)
                return;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos)
            {
                ssize_t got = recv(peer, buffer, sizeof(buffer), 0);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(got));
            }
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Requests.push_back(request);
            }
            m_Answer([peer](const std::string& bytes) {
                size_t sent = 0;
                while (sent < bytes.size())
                {
                    ssize_t wrote = ::send(peer, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                    if (wrote <= 0)
                        return false;
                    sent += static_cast<size_t>(wrote);
                }
                return true;
            });
            close(peer);
        }
    }

    Answer m_Answer;
    std::mutex m_Mutex;
    std::vector<std::string> m_Requests;
    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stopping{false};
    std::thread m_Thread;
};

// A port nothing listens on: bound, then closed again.
inline int RefusedPort()
{
    sockaddr_in address;
    close(BoundLoopbackSocket(address));
    return ntohs(address.sin_port);
}

// A listener whose accept queue is full (one connection queued, never accepted): a further
// connection's handshake gets no answer, so its TCP set-up stalls.
struct FullListener
{
    int listener = -1;
    int filler = -1;
    int port = 0;
    FullListener()
    {
        sockaddr_in address;
        listener = BoundLoopbackSocket(address);
        port = ntohs(address.sin_port);
        listen(listener, 0);
        filler = socket(AF_INET, SOCK_STREAM, 0);
        connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    }
    ~FullListener()
    {
        close(filler);
        close(listener);
    }
};
