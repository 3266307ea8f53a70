// The encrypted preference store's cost per value: SetString and GetString of a 4 KB text
// through SecurePrefs, against the plain preference store's own set and get of the same text and
// libcrypto's AES-256-CBC encryption and decryption of the same bytes, in the same run (the aim:
// at most 1.5 times the sum of the two peers).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>

#include "Benchmarks/BenchmarkMain.h"
#include "Bindings/BindingsCalls.h"
#include "Game/Device/SecurePrefs.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/UIKit/UserDefaults.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
constexpr int kBytes = 4096;

constexpr cv::ModuleEntry kModules[] = {{"VexraEngine.dll", "VexraEngine", &RegisterEngineScriptingClasses}};

// The managed runtime with the engine assembly and its internal calls, and a preference store in
// memory (no file: nothing reaches the disk in the loop).
void StartOnce()
{
    static const bool started = [] {
        cv::SetModules(kModules, 1);
        cv::Initialize("SecurePrefs Benchmark");
        InstallBindingsInternalCalls();
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        return true;
    }();
    benchmark::DoNotOptimize(started);
}

cv::Str Value()
{
    std::string text;
    for (int i = 0; text.size() < kBytes; ++i)
        text += "entry " + std::to_string(i) + ";";
    text.resize(kBytes);
    return cv::Str(text.c_str());
}

void BM_SecurePrefsSetGet4K(benchmark::State& state)
{
    StartOnce();
    const cv::Str key = CV_LIT(u"bench.secure");
    const cv::Str value = Value();
    for (auto _ : state)
    {
        Game::SecurePrefs::SetString(key, value);
        benchmark::DoNotOptimize(Game::SecurePrefs::GetString(key).Length());
    }
}
BENCHMARK(BM_SecurePrefsSetGet4K)->Unit(benchmark::kMicrosecond);

void BM_PlainPrefsSetGet4K(benchmark::State& state)
{
    StartOnce();
    const cv::Str key = CV_LIT(u"bench.plain");
    const cv::Str value = Value();
    for (auto _ : state)
    {
        VexraEngine::PlayerPrefs::SetString(key, value);
        benchmark::DoNotOptimize(VexraEngine::PlayerPrefs::GetString(key, CV_LIT(u"")).Length());
    }
}
BENCHMARK(BM_PlainPrefsSetGet4K)->Unit(benchmark::kMicrosecond);

void BM_LibcryptoAes256Cbc4K(benchmark::State& state)
{
    const std::string plain(kBytes, 'x');
    unsigned char key[32] = {1, 2, 3}, iv[16] = {4, 5, 6};
    std::string sealed(kBytes + 16, '\0'), opened(kBytes + 16, '\0');
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    for (auto _ : state)
    {
        int length = 0, tail = 0;
        EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key, iv);
        EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(sealed.data()), &length,
                          reinterpret_cast<const unsigned char*>(plain.data()), kBytes);
        EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char*>(sealed.data()) + length, &tail);
        const int sealedLength = length + tail;
        EVP_DecryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key, iv);
        EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(opened.data()), &length,
                          reinterpret_cast<const unsigned char*>(sealed.data()), sealedLength);
        EVP_DecryptFinal_ex(context, reinterpret_cast<unsigned char*>(opened.data()) + length, &tail);
        benchmark::DoNotOptimize(length + tail);
    }
    EVP_CIPHER_CTX_free(context);
}
BENCHMARK(BM_LibcryptoAes256Cbc4K)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv);
}
