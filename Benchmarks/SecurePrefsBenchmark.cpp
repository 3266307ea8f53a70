// The device services' costs: SetString and GetString of a 4 KB text through the encrypted
// preference store, against the plain preference store's own set and get of the same text and
// libcrypto's AES-256-CBC encryption and decryption of the same bytes, in the same run (the aim:
// at most 1.5 times the sum of the two peers; the store's own cipher on the same bytes is measured
// beside them); and one per-frame poll of the notification manager
// with 64 notifications scheduled, its duplicate scan included (the aim: under 50 µs).
//
// The benchmarks run inside the platform's application loop (the notifications are the running
// application's), with the preference store in memory (nothing reaches the disk in the loop).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>

#include "Benchmarks/ManagedBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Device/DeviceClasses.h"
#include "Game/Device/NotificationManager.h"
#include "Game/Device/Rijndael.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/UIKit/Application.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
constexpr int kBytes = 4096;
constexpr int kScheduled = 64;

void RegisterGameAssembly(cv::Image* image)
{
    Game::RegisterCommonClasses(image);
    Game::RegisterServerClasses(image);
    Game::RegisterDeviceClasses(image);
}
constexpr cv::ModuleEntry kModules[] = {{"VexraEngine.dll", "VexraEngine", &RegisterEngineScriptingClasses},
                                        {"Game.dll", "Game", &RegisterGameAssembly}};
DelayedCallClock ReadClock() { return DelayedCallClock{0.0, 0.0, 0.0, 0}; }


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

// The encrypted store's own cipher (Rijndael with a 256-bit block, CBC) on the same bytes, for the
// share of the store's time that is the cipher.
void BM_Rijndael256Cbc4K(benchmark::State& state)
{
    const std::string plain(kBytes, 'x');
    const uint8_t key[16] = {1, 2, 3}, iv[Game::Rijndael256Cbc::kBlockSize] = {4, 5, 6};
    const Game::Rijndael256Cbc cipher(key, sizeof key, iv);
    for (auto _ : state)
    {
        const std::string sealed = cipher.Encrypt(plain);
        benchmark::DoNotOptimize(cipher.Decrypt(sealed)->size());
    }
}
BENCHMARK(BM_Rijndael256Cbc4K)->Unit(benchmark::kMicrosecond);

// One poll with 64 notifications scheduled an hour and more ahead, followed by the frame's
// finalizer point as in the player loop (so the notification handles a scan lets go are
// released). The argument says whether the poll runs the duplicate scan (at most once in 1.1 s
// in the game: 1, the scan's frame) or not (0, every other frame).
void BM_NotificationPoll64Scheduled(benchmark::State& state)
{
    const bool scan = state.range(0) != 0;
    auto* manager = static_cast<Game::LocalNotificationScheduler*>(Game::NotificationManager::get_Instance());
    manager->Setup(true, 0, false);
    manager->add_NotificationsArrived(Game::NotificationsArrivedHandler::FromLambda([](Game::IncomingList*) {}));
    for (int i = 1; i <= kScheduled; ++i)
        manager->ScheduleIn(3600 + i, CV_LIT(u"Stamina"), CV_LIT(u"Full again"), i, nullptr, cv::Str(), -1);
    if (VexraEngine::iOS::NotificationServices::get_scheduledLocalNotifications()->Length() != kScheduled)
        state.SkipWithError("the notifications were not scheduled");
    const float now = VexraEngine::Time::get_unscaledTime();
    for (auto _ : state)
    {
        manager->lastDuplicateCheck = scan ? now - 2.0f : now;
        manager->Update();
        cv::RunPendingFinalizers();
    }
    manager->CancelAll();
}
BENCHMARK(BM_NotificationPoll64Scheduled)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

struct BenchmarkLoop final : uikit::ApplicationDelegate
{
    bool DidFinishLaunching() override
    {
        {
            LogCapture quiet;
            benchmark::RunSpecifiedBenchmarks();
        }
        uikit::PlatformApplication::Get().Stop();
        return true;
    }
};
uikit::ApplicationDelegate* MakeLoop() { return new BenchmarkLoop(); }
}  // namespace

int main(int argc, char** argv)
{
    static constexpr InternalCallInstaller kInstallers[] = {&InstallBindingsInternalCalls};
    static const char* const kAssemblies[] = {"VexraEngine.dll", "Game.dll"};
    ManagedBenchmarkSetup setup{"SecurePrefsBenchmark", kModules, 2, kAssemblies, 2, &ReadClock};
    setup.installers = kInstallers;
    setup.installerCount = 1;
    if (!StartManagedBenchmark(setup))
        return 1;
    uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
    SetGameManager(kTimeManager, Object::Produce<TimeManager>());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    uikit::RegisterDelegateClass("SecurePrefsBenchmarkLoop", &MakeLoop);
    uikit::ApplicationOptions options;
    options.mode = uikit::DisplayLinkMode::Manual;
    const int code = uikit::PlatformApplication::Run(std::move(options), "SecurePrefsBenchmarkLoop");
    benchmark::Shutdown();
    // The process ends here: the objects and the runtime go with it.
    return code;
}
