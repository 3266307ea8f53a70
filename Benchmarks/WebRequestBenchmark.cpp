// Web requests over the loopback: 1 KB GETs one after another through VexraWebRequest against
// libcurl's easy interface fetching the same URL directly (a new handle per request, as the
// connection makes one per send), and a 64 MB download into a DownloadHandlerBuffer against the
// curl tool writing the same URL to /dev/null (the shell's connection alone beside both). The 1 KB
// requests are waited for as libcurl's caller waits, asleep until the body is in; the polled form
// (yielding between looks, as a busy caller would) is measured beside them: on a loaded machine a
// yielding thread waits for a processor long after the request is done.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Networking/VexraWebRequest.h"
#include "Runtime/Platform/WebConnection/WWWConnection.h"
#include "Runtime/Platform/WebConnection/Tests/LoopbackServer.h"

extern char** environ;

namespace
{
LoopbackServer* gServer = nullptr;
const std::string kKilobyte(1024, 'k');
const std::string kLarge(64u << 20, 'L');

// A buffer that wakes a waiting thread once its content is complete (the request's last step
// follows at once on the thread that completed it).
class SignallingBuffer final : public DownloadHandlerBuffer
{
public:
    void CompleteContent() override
    {
        DownloadHandlerBuffer::CompleteContent();
        Signal();
    }
    void OnAbort() override
    {
        DownloadHandlerBuffer::OnAbort();
        Signal();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Wake.wait(lock, [&] { return m_Signalled; });
    }

private:
    void Signal()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Signalled = true;
        }
        m_Wake.notify_one();
    }
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Signalled = false;
};

enum class Waiting
{
    kAsleep,    // until the buffer is complete, then for the last step
    kYielding,  // looks again after each yield
    kPolling,   // looks every millisecond, as a frame would (a long download)
};

// Sends and waits (the steps need no main-thread hop without redirects); the body's size.
uint64_t FetchWithRequest(const std::string& url, Waiting waiting)
{
    VexraWebRequest* request = CreateWebRequest();
    request->SetUrl(url.c_str());
    SignallingBuffer* download = VEXRA_NEW(SignallingBuffer, MemLabel::WebRequest)();
    request->SetDownloadHandler(download);
    download->Release();
    BeginWebRequest(*request, nullptr);
    if (waiting == Waiting::kAsleep)
        download->Wait();
    while (!request->IsDone())
    {
        if (waiting == Waiting::kPolling)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        else
            std::this_thread::yield();
    }
    const uint64_t size = download->GetDataSize();
    request->Release();
    return size;
}

size_t Discard(char*, size_t size, size_t count, void* total)
{
    *static_cast<size_t*>(total) += size * count;
    return size * count;
}

void BM_VexraWebRequestGet1K(benchmark::State& state)
{
    const std::string url = gServer->Url("/1k");
    for (auto _ : state)
        benchmark::DoNotOptimize(FetchWithRequest(url, Waiting::kAsleep));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VexraWebRequestGet1K)->Iterations(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_VexraWebRequestGet1KPolled(benchmark::State& state)
{
    const std::string url = gServer->Url("/1k");
    for (auto _ : state)
        benchmark::DoNotOptimize(FetchWithRequest(url, Waiting::kYielding));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VexraWebRequestGet1KPolled)->Iterations(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The shell's connection alone, off the main thread (where a blocking start belongs): what the
// request adds to it is the steps and the buffer.
void FetchEachWithConnection(benchmark::State& state, const std::string& url)
{
    static constexpr WWWConnectionCallbacks kCallbacks = {
        nullptr, nullptr, [](void* total, const void*, int32_t length, uint64_t) {
            *static_cast<size_t*>(total) += static_cast<size_t>(length);
            return true;
        },
        nullptr, nullptr};
    std::thread([&] {
        for (auto _ : state)
        {
            size_t total = 0;
            WWWConnectionHandle connection = WWWCreateConnection(url.c_str(), "GET", nullptr, 0, &kCallbacks, &total);
            WWWStartConnection(connection, nullptr, 0, 1, ~0ull);
            WWWDestroyConnection(connection);
            benchmark::DoNotOptimize(total);
        }
    }).join();
}

void BM_WWWConnectionGet1K(benchmark::State& state)
{
    FetchEachWithConnection(state, gServer->Url("/1k"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WWWConnectionGet1K)->Iterations(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CurlEasyGet1K(benchmark::State& state)
{
    const std::string url = gServer->Url("/1k");
    for (auto _ : state)
    {
        size_t total = 0;
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &total);
        curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CurlEasyGet1K)->Iterations(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_DownloadHandlerBuffer64M(benchmark::State& state)
{
    const std::string url = gServer->Url("/64m");
    for (auto _ : state)
        benchmark::DoNotOptimize(FetchWithRequest(url, Waiting::kPolling));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLarge.size()));
}
BENCHMARK(BM_DownloadHandlerBuffer64M)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WWWConnection64M(benchmark::State& state)
{
    FetchEachWithConnection(state, gServer->Url("/64m"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLarge.size()));
}
BENCHMARK(BM_WWWConnection64M)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlToolToDevNull64M(benchmark::State& state)
{
    const std::string url = gServer->Url("/64m");
    for (auto _ : state)
    {
        const char* argv[] = {"curl", "-s", "-o", "/dev/null", url.c_str(), nullptr};
        pid_t child = 0;
        if (posix_spawnp(&child, "curl", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        {
            state.SkipWithError("the curl tool cannot be started");
            return;
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLarge.size()));
}
BENCHMARK(BM_CurlToolToDevNull64M)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    CreateJobQueue();
    InitializeWebRequestModule();
    gServer = new LoopbackServer();
    gServer->server().Get("/1k", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(kKilobyte, "application/octet-stream");
    });
    gServer->server().Get("/64m", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(kLarge, "application/octet-stream");
    });
    gServer->Start();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete gServer;
    CleanupWebRequestModule();
    DestroyJobQueue();
    return 0;
}
