// URL escaping of 1 MB of mixed text (ASCII words, punctuation, two- and three-byte UTF-8
// letters) through WWW.EscapeForUrl, against libcurl's curl_easy_escape on the same UTF-8 bytes
// in the same run. Goal: at most 2x the peer. The managed side also turns the text into its
// UTF-8 bytes and the escaped bytes back into a managed string; curl is handed the bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <dlfcn.h>
#include <string>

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
}  // namespace

BENCHMARK(BM_EscapeForUrl)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_CurlEasyEscape)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    if (!StartEngineAssemblyBenchmark("WwwApiBenchmark", &RegisterEngineScriptingClasses, &InstallBindingsInternalCalls))
        return 1;
    return RunInterleavedComparisons("WwwApiBenchmark", argc, argv, {{"BM_EscapeForUrl", "BM_CurlEasyEscape"}});
}
