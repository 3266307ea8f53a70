#pragma once
// The account server of the tests' own on 127.0.0.1 (an ephemeral port), speaking HTTP beside the
// socket game server (LoopbackGameServer.h): the account requests posted to "/account/api" (their
// "operation" names them: "login" is 101, "check" 102) are answered with the JSON envelope
// {"code":N,"message":"","data":ANSWER} whose data is the text the test or the scenario set for
// the code ("{}" otherwise); text downloads ("/account/text/KEY?t=...") are answered with the text
// set for the key, 404 for a key without one. Scripted faults: an account code answered with a
// result code (SetResult), a text answered with an HTTP status (SetTextStatus) or never finished
// (StallText: one byte, then nothing until the server stops or 5 s pass). Beside them it is the
// content server: "/content/PATH" (the query ignored) answers the file set for the path
// (SetContent; IsContentPath's form), 404 for any other path. Every request is noted ("account
// 101", "text version", "content notices/a.json") and given to the log, when set, on the serving
// thread. An
// answer's "{game-server}" stands for the game server's address (SetGameServerAddress; the
// scenario gives the loopback game server's), so a server list can name the port it listens on.
// The game's own requests over HTTP go to "/web/PATH" (posted, or asked by GET with the request
// text as the query): each is answered with the body set for the path (SetWebAnswer: gzip-wrapped,
// with an HTTP status, stalled or a gzip bomb), its "{request.KEY}" marks replaced by the request's
// fields as they came (still escaped). With a signing value (SetSigningValue) the server checks
// each request's signature itself, the lower-case hexadecimal MD5 of the text before "&sig=" and
// the value, and answers a wrong one {"code":9,"message":"bad signature"}; the request is noted
// as "web PATH METHOD" (" bad signature" added) and given, unescaped, to the web log (SetWebLog).
// (The code of a web request is not in its text: the address names what it asks.)
#include <httplib.h>
#include <openssl/evp.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Game/Server/Tests/AnswerFixture.h"
#include "Game/Server/Tests/LoopbackGameServer.h"

namespace GameTests
{
class LoopbackAccountServer
{
public:
    explicit LoopbackAccountServer(std::function<void(const std::string&)> requestLog = {})
        : m_RequestLog(std::move(requestLog))
    {
        m_Server.Post("/account/api", [this](const httplib::Request& request, httplib::Response& response) {
            AnswerAccount(request.body, response);
        });
        m_Server.Get(R"(/account/text/([A-Za-z0-9_.-]+))", [this](const httplib::Request& request, httplib::Response& response) {
            AnswerText(request.matches[1], response);
        });
        m_Server.Get(R"(/content/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
            AnswerContent(request.matches[1], response);
        });
        m_Server.Post(R"(/web/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
            AnswerWeb(request.matches[1], "POST", request.body, response);
        });
        m_Server.Get(R"(/web/([^?]+))", [this](const httplib::Request& request, httplib::Response& response) {
            // The query is the request text as the client wrote it: taken raw, not as parameters.
            const size_t at = request.target.find('?');
            AnswerWeb(request.matches[1], "GET", at == std::string::npos ? "" : request.target.substr(at + 1), response);
        });
        m_Port = m_Server.bind_to_any_port("127.0.0.1");
        m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
        while (!m_Server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackAccountServer()
    {
        m_Stop = true;
        m_Server.stop();
        m_Thread.join();
    }
    int Port() const { return m_Port; }
    // The account server's address as the login controller takes it.
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/account"; }
    // The content server's address as the player's content address setting takes it.
    std::string ContentUrl() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/content"; }

    void SetAnswer(int32_t requestCode, const std::string& json)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Answers[requestCode] = json;
    }
    static constexpr const char* kGameServerMark = "{game-server}";
    void SetGameServerAddress(const std::string& address)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_GameServer = address;
    }
    void SetResult(int32_t requestCode, int32_t result)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Results[requestCode] = result;
    }
    // A hostile server's answers to the code's first `count` requests (every one for SIZE_MAX):
    // the data object's JSON (the game server's address already in it) changed by `mutate`.
    void SetHostile(int32_t requestCode, size_t count, std::function<std::string(const std::string&)> mutate)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Hostile[requestCode] = {count, std::move(mutate)};
    }
    void SetText(const std::string& key, const std::string& text)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Texts[key] = text;
    }
    void SetTextStatus(const std::string& key, int status)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_TextStatus[key] = status;
    }
    void SetContent(const std::string& path, const std::string& body)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Contents[path] = body;
    }
    void SetWebAnswer(const std::string& path, const Scenario::WebAnswer& answer)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Web[path] = answer;
    }
    void SetSigningValue(const std::string& value)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_SigningValue = value;
    }
    // Called on the serving thread with each web request's path and fields, unescaped, before its
    // answer.
    void SetWebLog(std::function<void(const std::string&, const SeenFrame&)> log)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_WebLog = std::move(log);
    }
    void StallText(const std::string& key)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Stalled.insert(key);
    }
    std::vector<std::string> Seen()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Seen;
    }
    // The fields of the account requests, in order.
    std::vector<SeenFrame> SeenRequests()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Requests;
    }

private:
    void Note(const std::string& line)
    {
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Seen.push_back(line);
        }
        if (m_RequestLog)
            m_RequestLog(line);
    }
    void AnswerAccount(const std::string& body, httplib::Response& response)
    {
        SeenFrame seen = ReadRequestText(body);
        const std::string& operation = seen.fields["operation"];
        const int32_t code = operation == "login" ? 101 : (operation == "check" ? 102 : 0);
        seen.fields["code"] = std::to_string(code);
        std::string data = "{}";
        int32_t result = 0;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Requests.push_back(seen);
            if (auto it = m_Answers.find(code); it != m_Answers.end())
                data = it->second;
            const std::string mark = kGameServerMark;
            for (size_t at = data.find(mark); at != std::string::npos; at = data.find(mark, at + m_GameServer.size()))
                data.replace(at, mark.size(), m_GameServer);
            if (auto it = m_Results.find(code); it != m_Results.end())
                result = it->second;
            if (auto it = m_Hostile.find(code); it != m_Hostile.end() && it->second.first > 0)
            {
                if (it->second.first != SIZE_MAX)
                    it->second.first -= 1;
                data = it->second.second(data);
            }
        }
        Note("account " + std::to_string(code));
        if (code == 0)
        {
            response.status = 400;
            return;
        }
        response.set_content(result != 0 ? R"({"code":)" + std::to_string(result) + R"(,"message":"scripted"})"
                                         : R"({"code":0,"message":"","data":)" + data + "}",
                             "application/json");
    }
    void AnswerText(const std::string& key, httplib::Response& response)
    {
        std::string text;
        bool known = false;
        int status = 0;
        bool stalled = false;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            if (auto it = m_Texts.find(key); it != m_Texts.end())
            {
                known = true;
                text = it->second;
            }
            if (auto it = m_TextStatus.find(key); it != m_TextStatus.end())
                status = it->second;
            stalled = m_Stalled.count(key) != 0;
        }
        Note("text " + key);
        if (stalled)
        {
            Stall(response, "text/plain", "x");
            return;
        }
        if (status != 0 || !known)
        {
            response.status = status != 0 ? status : 404;
            response.set_content("no such text", "text/plain");
            return;
        }
        response.set_content(text, "text/plain");
    }

    // An answer that never finishes: its first byte, then nothing until the server stops, the
    // client goes or 5 s pass.
    void Stall(httplib::Response& response, const char* type, const char* first)
    {
        response.set_chunked_content_provider(type, [this, first](size_t, httplib::DataSink& sink) {
            sink.write(first, 1);
            for (int i = 0; i < 500 && !m_Stop.load() && sink.is_writable(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return false;
        });
    }
    static std::string Md5Hex(const std::string& text)
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
        std::string hex;
        char pair[3];
        for (unsigned int i = 0; i < length; ++i)
        {
            std::snprintf(pair, sizeof pair, "%02x", digest[i]);
            hex += pair;
        }
        return hex;
    }
    // A field of the request text as it came ("" when absent).
    static std::string RawField(const std::string& text, const std::string& key)
    {
        const std::string wrapped = "&" + text;
        const std::string marker = "&" + key + "=";
        const size_t at = wrapped.find(marker);
        if (at == std::string::npos)
            return "";
        const size_t start = at + marker.size();
        return wrapped.substr(start, wrapped.find('&', start) - start);
    }
    void AnswerWeb(const std::string& path, const char* method, const std::string& text, httplib::Response& response)
    {
        const bool wellFormed = IsContentPath(path);
        Scenario::WebAnswer answer;
        bool known = false;
        std::string signingValue;
        std::function<void(const std::string&, const SeenFrame&)> log;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            if (auto it = m_Web.find(path); wellFormed && it != m_Web.end())
            {
                known = true;
                answer = it->second;
            }
            signingValue = m_SigningValue;
            log = m_WebLog;
        }
        const size_t sig = text.rfind("&sig=");
        const bool signatureOk = signingValue.empty() ||
                                 (sig != std::string::npos && text.substr(sig + 5) == Md5Hex(text.substr(0, sig) + signingValue));
        Note("web " + (wellFormed ? path : std::string("(refused path)")) + " " + method + (signatureOk ? "" : " bad signature"));
        if (log && wellFormed)
            log(path, ReadRequestText(text));
        if (!known)
        {
            response.status = 404;
            response.set_content("no such path", "text/plain");
            return;
        }
        if (!signatureOk)
        {
            response.set_content(R"({"code":9,"message":"bad signature"})", "application/json");
            return;
        }
        response.status = answer.status;
        if (answer.stall)
        {
            Stall(response, "application/json", "{");
            return;
        }
        if (answer.bomb)
        {
            // Compressed once for the program's life: 64 MiB through zlib is seconds under the sanitizers.
            static const std::string bomb = GzipBytes(std::string((size_t{64} << 20) + 1, ' '));
            response.set_header("Content-Encoding", "gzip");
            response.set_content(bomb, "application/json");
            return;
        }
        std::string body = answer.body;
        const std::string mark = "{request.";
        for (size_t at = body.find(mark); at != std::string::npos; at = body.find(mark, at))
        {
            const size_t close = body.find('}', at);
            if (close == std::string::npos)
                break;
            const std::string value = RawField(text.substr(0, sig == std::string::npos ? text.size() : sig),
                                               body.substr(at + mark.size(), close - at - mark.size()));
            body.replace(at, close + 1 - at, value);
            at += value.size();
        }
        for (int32_t i = 0; i < answer.gzipLayers; ++i)
            body = GzipBytes(body);
        if (answer.gzipLayers > 0)
            response.set_header("Content-Encoding", "gzip");
        response.set_content(body, "application/json");
    }

    void AnswerContent(const std::string& path, httplib::Response& response)
    {
        // The path is noted as asked only when it has the content form (nothing else is echoed).
        const bool wellFormed = IsContentPath(path);
        std::string body;
        bool known = false;
        if (wellFormed)
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            if (auto it = m_Contents.find(path); it != m_Contents.end())
            {
                known = true;
                body = it->second;
            }
        }
        Note("content " + (wellFormed ? path : std::string("(refused path)")));
        if (!known)
        {
            response.status = 404;
            response.set_content("no such file", "text/plain");
            return;
        }
        response.set_content(body, "application/json");
    }

    httplib::Server m_Server;
    int m_Port = 0;
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
    std::mutex m_Lock;
    std::map<int32_t, std::string> m_Answers;
    std::map<int32_t, int32_t> m_Results;
    std::map<int32_t, std::pair<size_t, std::function<std::string(const std::string&)>>> m_Hostile;
    std::string m_GameServer;
    std::map<std::string, std::string> m_Texts;
    std::map<std::string, int> m_TextStatus;
    std::set<std::string> m_Stalled;
    std::map<std::string, std::string> m_Contents;
    std::map<std::string, Scenario::WebAnswer> m_Web;
    std::string m_SigningValue;
    std::function<void(const std::string&, const SeenFrame&)> m_WebLog;
    std::vector<std::string> m_Seen;
    std::vector<SeenFrame> m_Requests;
    std::function<void(const std::string&)> m_RequestLog;
};

// A scenario's answers and faults given to the two servers (the account server's may be absent).
inline void ApplyScenario(const Scenario& scenario, LoopbackGameServer& game, LoopbackAccountServer* account)
{
    for (const auto& [code, answers] : scenario.answers)
        game.SetAnswers(code, answers);
    for (const auto& [code, result] : scenario.results)
        game.SetResult(code, result);
    for (const int32_t code : scenario.dropped)
        game.DropCode(code);
    for (const auto& [code, milliseconds] : scenario.delays)
        game.SetDelay(code, milliseconds);
    game.DropAllAfter(scenario.dropAllAfter);
    for (const auto& [code, push] : scenario.pushes)
        game.SetPushAfter(code, push.first, push.second);
    if (account == nullptr)
        return;
    account->SetGameServerAddress(game.Address());
    for (const auto& [code, json] : scenario.accountAnswers)
        account->SetAnswer(code, json);
    for (const auto& [code, result] : scenario.accountResults)
        account->SetResult(code, result);
    for (const auto& [key, text] : scenario.texts)
        account->SetText(key, text);
    for (const auto& [key, status] : scenario.textStatus)
        account->SetTextStatus(key, status);
    for (const std::string& key : scenario.stalledTexts)
        account->StallText(key);
    for (const auto& [path, body] : scenario.contents)
        account->SetContent(path, body);
    for (const auto& [path, answer] : scenario.webAnswers)
        account->SetWebAnswer(path, answer);
    account->SetSigningValue(scenario.signingValue);
}
}  // namespace GameTests
