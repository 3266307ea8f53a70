// URL escaping of 1 MB of mixed text (ASCII words, punctuation, two- and three-byte UTF-8
// letters) through WWW.EscapeForUrl, against libcurl's curl_easy_escape on the same UTF-8 bytes
// in the same run. Goal: at most 2x the peer. The managed side also turns the text into its
// UTF-8 bytes and the escaped bytes back into a managed string; curl is handed the bytes.
//
// 1,000 loopback GETs of 1 KB one after another through the managed WWW as a script uses it
// (made, polled once a frame until done, its error and bytes read, disposed), against the same
// GETs through the native download object polled the same way (made, IsDone once a frame, the
// error and the data read, disposed). A frame here is the delayed calls' update and a yield of
// the thread, the same on both sides. Goal: at most 1.2x the peer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <thread>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Networking/VexraWebRequest.h"
#include "Runtime/Networking/WWW.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Platform/WebConnection/Tests/LoopbackServer.h"

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/ManagedBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
std::string MixedText()
{
    const char* const pieces[] = {"level ", "caf\xC3\xA9 ", "a&b=c/", "\xE6\x97\xA5\xE6\x9C\xAC ", "plain-text_", "100%? "};
    std::string text;
    for (size_t i = 0; text.size() < (1u << 20); ++i)
        text += pieces[(i * 7) % 6];
    return text;
}

const std::string& Bytes()
{
    static const std::string bytes = MixedText();
    return bytes;
}

void BM_EscapeForUrl(benchmark::State& state)
{
    const cv::Str text(cv::NewStringUTF8(Bytes().data(), Bytes().size()));
    const uint32_t root = cv::NewStrongHandle(text.Get());
    for (auto _ : state)
    {
        cv::Str escaped = VexraEngine::WWW::EscapeForUrl(text);
        benchmark::DoNotOptimize(escaped.Get());
    }
    cv::FreeHandle(root);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Bytes().size()));
}

// The peer is curl's own escape, found in the same library the transport opens.
void BM_CurlEasyEscape(benchmark::State& state)
{
    void* curl = dlopen("libcurl.so.4", RTLD_NOW);
    using Escape = char* (*)(void*, const char*, int);
    using Free = void (*)(void*);
    auto escape = curl != nullptr ? reinterpret_cast<Escape>(dlsym(curl, "curl_easy_escape")) : nullptr;
    auto release = curl != nullptr ? reinterpret_cast<Free>(dlsym(curl, "curl_free")) : nullptr;
    if (escape == nullptr || release == nullptr)
    {
        state.SkipWithError("libcurl.so.4 could not be opened");
        return;
    }
    for (auto _ : state)
    {
        char* escaped = escape(nullptr, Bytes().data(), static_cast<int>(Bytes().size()));
        benchmark::DoNotOptimize(escaped);
        release(escaped);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Bytes().size()));
}

LoopbackServer* gServer = nullptr;

void Frame()
{
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->Update(kRunDynamicFrameRate);
    std::this_thread::yield();
}

void BM_ManagedWWWGet1K(benchmark::State& state)
{
    const cv::Str url(gServer->Url("/1k").c_str());
    const uint32_t root = cv::NewStrongHandle(url.Get());
    int64_t bytes = 0;
    for (auto _ : state)
    {
        VexraEngine::WWW* www = VexraEngine::WWW::Create(url);
        while (!www->get_isDone())
            Frame();
        if (!www->get_error().IsNull())
            state.SkipWithError("a GET failed");
        bytes += www->get_bytes()->Length();
        www->Dispose();
    }
    cv::FreeHandle(root);
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations());
}

void BM_NativeWWWGet1K(benchmark::State& state)
{
    const std::string url = gServer->Url("/1k");
    int64_t bytes = 0;
    for (auto _ : state)
    {
        ::WWW* www = ::WWW::Create(url.c_str(), nullptr, -1, HeaderMap(), false, 0, 0, 0);
        while (!www->IsDone())
            Frame();
        if (www->GetError() != nullptr)
            state.SkipWithError("a GET failed");
        const uint8_t* data = www->GetData();
        benchmark::DoNotOptimize(data);
        bytes += static_cast<int64_t>(www->GetSize());
        ::WWW::Dispose(www, true);
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations());
}
}  // namespace

BENCHMARK(BM_EscapeForUrl)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_CurlEasyEscape)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ManagedWWWGet1K)->Iterations(1000)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NativeWWWGet1K)->Iterations(1000)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (!StartEngineAssemblyBenchmark("WwwApiBenchmark", &RegisterEngineScriptingClasses, &InstallBindingsInternalCalls))
        return 1;
    CreateJobQueue(2);
    InitializeWebRequestModule();
    LoopbackServer server;
    server.server().Get("/1k", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(1024, 'k'), "text/plain");
    });
    server.Start();
    gServer = &server;
    return RunInterleavedComparisons("WwwApiBenchmark", argc, argv,
                                     {{"BM_EscapeForUrl", "BM_CurlEasyEscape"}, {"BM_ManagedWWWGet1K", "BM_NativeWWWGet1K"}});
}
