// The game's request pipeline: one request with a 100 KB gzip JSON answer through the request
// client and the managed WWW to the loopback game server (vexra-loopback-server, a child process,
// which checks the request's signature itself), against the curl tool posting the same signed
// body to the same server; the reply inflater on a 4 MB body against zlib's inflate of the same
// bytes; and the protocol-buffer codec decoding a 1 MB message against a protoc-generated
// message's ParseFromArray of the same bytes.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Bindings/BindingsCalls.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Common/GzipStream.h"
#include "Game/Common/ProtobufHelper.h"
#include "Game/Server/Tests/LoopbackServerProcess.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Transport/ServerUrlConfig.h"
#include "Kits/Corvic/Collections.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Networking/VexraWebRequest.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/PlayerClasses.h"
#include "ScriptingAPI/EngineClasses.h"
#include "ServerRequestBenchmark.pb.h"

extern char** environ;

namespace Game
{
// Reads its JSON answer's data as one object.
class ServerMessage9201 final : public ServerMessage
{
public:
    ServerMessage9201() : ServerMessage(9201, nullptr) {}
    void ReadResponse(ResponseReader* reader) override
    {
        resultBag = cv::New<ResponseBag>(reader->payloadObject);
    }
    CV_CLASS(ServerMessage9201, ServerMessage);
};

#define GAME_PROTO(member, number) CV_FIELD(member, {cv::kFieldAttrPublic, nullptr, number})
class BenchEntry final : public System::Object
{
public:
    int32_t id = 0;
    int64_t stamp = 0;
    cv::Str name;
    CV_CLASS(BenchEntry, System::Object, GAME_PROTO(id, 1), GAME_PROTO(stamp, 2), GAME_PROTO(name, 3));
};
class BenchBatch final : public System::Object
{
public:
    cv::List<BenchEntry*>* entries = nullptr;
    CV_CLASS(BenchBatch, System::Object, GAME_PROTO(entries, 1));
};
#undef GAME_PROTO
}  // namespace Game

namespace
{
void RegisterGameAssembly(cv::Image* image)
{
    Game::RegisterCommonClasses(image);
    Game::RegisterServerClasses(image);
    cv::RegisterClass<Game::ServerMessage9201>(image);
    cv::RegisterClass<Game::BenchEntry>(image);
    cv::RegisterClass<Game::BenchBatch>(image);
}

DelayedCallClock gClock{0.0, 0.0, 0.0, 0};
DelayedCallClock ReadClock() { return gClock; }

// The server's child process and the benchmark's folder, stopped and removed as the program ends.
struct BenchmarkServer
{
    GameTests::LoopbackServerProcess process;
    std::string folder;
    ~BenchmarkServer()
    {
        process.Stop();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
};
BenchmarkServer gServer;
std::string gAnswerUrl;   // the server's web path that answers the 100 KB JSON, gzip-wrapped
std::string gBodyFile;    // the signed body the game posted there, for the curl tool
std::string gSetupError;  // why the request benchmarks cannot run, when they cannot
constexpr char kSigningValue[] = "request-benchmark-signing";

std::string Deflated(const std::string& bytes)
{
    std::string out;
    Game::Gzip::Deflate(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
    return out;
}

std::string JsonAnswer()
{
    std::string data = "[";
    for (int i = 0; data.size() < 100 * 1024; ++i)
        data += (i ? "," : "") + std::string("{\"id\":") + std::to_string(i) + ",\"name\":\"entry number " +
                std::to_string(i * 7919 % 100003) + "\"}";
    return "{\"code\":0,\"message\":\"\",\"data\":" + data + "]}";
}

bool gDone = false;
int32_t gResult = -1;
std::string gPostedBody;

// One request through the game's pipeline, frames run until it ends; the server's output read
// as it goes, so its pipe never fills.
void SendThroughTheGame()
{
    auto* done = Game::RequestListener::FromLambda([](Game::ServerRequest* request) {
        gResult = request->resultCode;
        gDone = true;
    });
    auto* handler = Game::ResultHandler::FromLambda([](int32_t, Game::RequestCallbacks* message) {
        if (gPostedBody.empty() && message->Body != nullptr)
            gPostedBody.assign(reinterpret_cast<const char*>(message->Body->Elements()), size_t(message->Body->Length()));
    });
    gDone = false;
    Game::ServerClient::get_Instance()->SendHttp(9201, nullptr, true, handler, done, done, nullptr);
    while (!gDone)
    {
        gClock.frameCount += 1;
        GetBackgroundWorker()->ExecuteMainThreadJobs();
        GetDelayedCallManager()->Update(kRunDynamicFrameRate);
        std::this_thread::yield();
    }
    gServer.process.Lines();
}

// The same request by the curl tool (its start included), the game's signed body posted.
bool SendThroughCurl()
{
    const std::string data = "@" + gBodyFile;
    const char* argv[] = {"curl", "-s", "-f", "-o", "/dev/null", "--data-binary", data.c_str(), gAnswerUrl.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "curl", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return false;
    int status = 0;
    waitpid(child, &status, 0);
    gServer.process.Lines();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ServerRequestGzipJson100K(benchmark::State& state)
{
    if (!gSetupError.empty())
    {
        state.SkipWithError(gSetupError.c_str());
        return;
    }
    for (auto _ : state)
        SendThroughTheGame();
    if (gResult != 0)
        state.SkipWithError("a request of the run failed");
}
BENCHMARK(BM_ServerRequestGzipJson100K)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlToolGzipJson100K(benchmark::State& state)
{
    if (!gSetupError.empty())
    {
        state.SkipWithError(gSetupError.c_str());
        return;
    }
    for (auto _ : state)
        if (!SendThroughCurl())
        {
            state.SkipWithError("the curl tool cannot be started or failed");
            return;
        }
}
BENCHMARK(BM_CurlToolGzipJson100K)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string FourMegabyteBody()
{
    std::string plain;
    for (int i = 0; plain.size() < (4u << 20); ++i)
        plain += "{\"id\":" + std::to_string(i) + ",\"stamp\":" + std::to_string(i * 104729LL) + "},";
    plain.resize(4u << 20);
    return Deflated(plain);
}

void BM_Gunzip4M(benchmark::State& state)
{
    const std::string deflated = FourMegabyteBody();
    auto* body = cv::Array<uint8_t>::New(static_cast<int32_t>(deflated.size()));
    std::memcpy(body->Elements(), deflated.data(), deflated.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(Game::WwwResponse::Gunzip(body));
    state.SetBytesProcessed(state.iterations() * (4 << 20));
}
BENCHMARK(BM_Gunzip4M)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate4M(benchmark::State& state)
{
    const std::string deflated = FourMegabyteBody();
    for (auto _ : state)
    {
        // A new body each time, as Gunzip hands one out.
        std::unique_ptr<Bytef[]> out(new Bytef[4u << 20]);
        z_stream stream{};
        inflateInit2(&stream, 16 + MAX_WBITS);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
        stream.avail_in = static_cast<uInt>(deflated.size());
        stream.next_out = out.get();
        stream.avail_out = 4u << 20;
        inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(state.iterations() * (4 << 20));
}
BENCHMARK(BM_ZlibInflate4M)->Unit(benchmark::kMillisecond);

std::string MegabyteMessage()
{
    vexrabench::Batch batch;
    for (int i = 0; batch.ByteSizeLong() < (1u << 20); ++i)
    {
        vexrabench::Entry* entry = batch.add_entries();
        entry->set_id(i);
        entry->set_stamp(1700000000000LL + i);
        entry->set_name("entry number " + std::to_string(i));
    }
    return batch.SerializeAsString();
}

void BM_ProtobufHelperDecode1M(benchmark::State& state)
{
    const std::string bytes = MegabyteMessage();
    auto* data = cv::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    std::memcpy(data->Elements(), bytes.data(), bytes.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(Game::ProtobufHelper::Deserialize<Game::BenchBatch>(data));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ProtobufHelperDecode1M)->Unit(benchmark::kMillisecond);

void BM_ProtocParseFromArray1M(benchmark::State& state)
{
    const std::string bytes = MegabyteMessage();
    for (auto _ : state)
    {
        vexrabench::Batch batch;
        benchmark::DoNotOptimize(batch.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ProtocParseFromArray1M)->Unit(benchmark::kMillisecond);

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file << bytes;
    return bool(file.flush());
}
}  // namespace

// The server on a scenario of the benchmark's own (the answer's file beside it), the game's
// request layer pointed at it with the scenario's signing value, and one request each way
// before the runs: the game's answered with result 0 and its body kept for the curl tool, and
// neither refused for its signature.
void StartServer()
{
    CreateJobQueue(2);
    InitializeWebRequestModule();
    char pattern[] = "/tmp/vexra-request-benchmark-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (folder == nullptr)
    {
        gSetupError = "no folder for the scenario";
        return;
    }
    const std::string root = folder;
    gServer.folder = root;
    gBodyFile = root + "/body.txt";
    std::string scenario = "signing ";
    scenario.append(kSigningValue).append("\nweb answer answer.json gzip 1\n");
    if (!WriteFile(root + "/answer.json", JsonAnswer()) || !WriteFile(root + "/bench.scenario", scenario))
    {
        gSetupError = "the scenario cannot be written";
        return;
    }
    const std::string content = gServer.process.Start(VEXRA_LOOPBACK_SERVER_PROGRAM, root + "/bench.scenario")
                                    ? gServer.process.Address("content server on ")
                                    : "";
    if (content.size() <= std::string("/content").size())
    {
        gSetupError = "the loopback server printed no address";
        return;
    }
    gAnswerUrl = content.substr(0, content.size() - std::string("/content").size()) + "/web/answer";
    Game::ServerUrlConfig::Configure(cv::Str(gAnswerUrl.c_str()), 1, false);
    Game::ServerUrlConfig::SetSigningValue(cv::Str(kSigningValue));
    Game::ServerRequestManager::GetInstance()->HttpEndpoint()->defaultAddress = cv::Str(gAnswerUrl.c_str());
    SendThroughTheGame();
    if (gResult != 0 || gPostedBody.empty())
        gSetupError = "the game's request was not answered with result 0";
    else if (!WriteFile(gBodyFile, gPostedBody) || !SendThroughCurl())
        gSetupError = "the curl tool cannot post the game's body";
    // Each request's line is printed before its answer leaves: both are in by now.
    int32_t posts = 0;
    for (const std::string& line : gServer.process.Lines())
    {
        posts += line.rfind("request web answer POST", 0) == 0 ? 1 : 0;
        if (line.find("bad signature") != std::string::npos)
            gSetupError = "the server refused a signature: " + line;
    }
    if (gSetupError.empty() && posts != 2)
        gSetupError = "the server saw " + std::to_string(posts) + " of the two requests";
}

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {"ServerRequestBenchmark", &RegisterGameAssembly, &ReadClock, &StartServer});
}
