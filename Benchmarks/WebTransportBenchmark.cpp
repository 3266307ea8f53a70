// The shell's web transport over the loopback, each case measured beside the curl tool doing the
// same work in the same program: 1,000 sequential 1 KB GETs through the connection against one run
// of the tool fetching the same 1,000 URLs from a config file (the per-request overhead), and a
// 200 MB download through the connection against `curl -o /dev/null` of the same URL (throughput).
// The blocking starts run on a thread of their own, as the engine's requests do.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Platform/WebConnection/Tests/LoopbackServer.h"
#include "Runtime/Platform/WebConnection/WWWConnection.h"

extern char** environ;

namespace
{
LoopbackServer* gServer = nullptr;
const std::string kKilobyte(1024, 'k');
constexpr size_t kLargeSize = 200u << 20;
constexpr int kSequentialGets = 1000;

size_t FetchThroughConnection(const std::string& url)
{
    static constexpr WWWConnectionCallbacks kCallbacks = {
        nullptr, nullptr, [](void* total, const void*, int32_t length, uint64_t) {
            *static_cast<size_t*>(total) += static_cast<size_t>(length);
            return true;
        },
        nullptr, nullptr};
    size_t total = 0;
    WWWConnectionHandle connection = WWWCreateConnection(url.c_str(), "GET", nullptr, 0, &kCallbacks, &total);
    WWWStartConnection(connection, nullptr, 0, 1, ~0ull);
    WWWDestroyConnection(connection);
    return total;
}

bool RunCurlTool(const char* const* argv)
{
    pid_t child = 0;
    if (posix_spawnp(&child, "curl", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return false;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ConnectionSequential1K(benchmark::State& state)
{
    const std::string url = gServer->Url("/1k");
    for (auto _ : state)
    {
        size_t total = 0;
        std::thread([&] {
            for (int i = 0; i < kSequentialGets; ++i)
                total += FetchThroughConnection(url);
        }).join();
        if (total != kKilobyte.size() * kSequentialGets)
            state.SkipWithError("a transfer came back short");
    }
    state.SetItemsProcessed(state.iterations() * kSequentialGets);
}
BENCHMARK(BM_ConnectionSequential1K)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlToolSequential1K(benchmark::State& state)
{
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("web-transport-" + std::to_string(::getpid()) + ".curlrc");
    {
        std::ofstream out(config);
        for (int i = 0; i < kSequentialGets; ++i)
            out << "url = \"" << gServer->Url("/1k") << "\"\noutput = \"/dev/null\"\n";
        // A new connection per URL, as the transport makes one per request (and so that the
        // server's keep-alive limit does not stall the tool between reuses).
        out << "header = \"Connection: close\"\n";
    }
    const std::string path = config.string();
    const char* argv[] = {"curl", "-s", "-K", path.c_str(), nullptr};
    for (auto _ : state)
        if (!RunCurlTool(argv))
        {
            state.SkipWithError("the curl tool failed");
            break;
        }
    std::filesystem::remove(config);
    state.SetItemsProcessed(state.iterations() * kSequentialGets);
}
BENCHMARK(BM_CurlToolSequential1K)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConnectionDownload200M(benchmark::State& state)
{
    const std::string url = gServer->Url("/200m");
    for (auto _ : state)
    {
        size_t total = 0;
        std::thread([&] { total = FetchThroughConnection(url); }).join();
        if (total != kLargeSize)
            state.SkipWithError("the download came back short");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLargeSize));
}
BENCHMARK(BM_ConnectionDownload200M)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlToolDownload200M(benchmark::State& state)
{
    const std::string url = gServer->Url("/200m");
    const char* argv[] = {"curl", "-s", "-o", "/dev/null", url.c_str(), nullptr};
    for (auto _ : state)
        if (!RunCurlTool(argv))
        {
            state.SkipWithError("the curl tool failed");
            break;
        }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLargeSize));
}
BENCHMARK(BM_CurlToolDownload200M)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().AttachMainThread();
    WWWSetPlatformLogSink([](const char*) {});   // the plain-HTTP notice of every loopback URL
    const std::string large(kLargeSize, 'L');
    gServer = new LoopbackServer();
    gServer->server().Get("/1k", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(kKilobyte, "application/octet-stream");
    });
    gServer->server().Get("/200m", [&large](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(large.size(), "application/octet-stream",
                                      [&large](size_t offset, size_t length, httplib::DataSink& sink) {
                                          const size_t block = length < (1u << 20) ? length : (1u << 20);
                                          return sink.write(large.data() + offset, block);
                                      });
    });
    gServer->Start();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete gServer;
    return 0;
}
