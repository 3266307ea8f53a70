// Waiting on a word: a waiter woken by a change of the word, and a wait on a word that no longer
// holds the expected value returning at once. The bounds only tell a wake-up from the time-out.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Kits/Corvic/AddressWait.h"

namespace
{
constexpr int64_t kLongWaitNs = 60'000'000'000;

TEST(AddressWaitTest, WaiterWakesWhenTheWordChanges)
{
    std::atomic<uint32_t> word{0};
    std::atomic<bool> waiting{false};
    const auto start = std::chrono::steady_clock::now();
    std::thread waiter([&] {
        waiting.store(true);
        while (word.load() == 0)
            cv::WaitOnAddress(word, 0, kLongWaitNs);
    });
    while (!waiting.load())
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    word.store(1);
    cv::WakeByAddressAll(word);
    waiter.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "woken, not timed out";
}

TEST(AddressWaitTest, MovedWordReturnsAtOnce)
{
    std::atomic<uint32_t> word{5};
    const auto start = std::chrono::steady_clock::now();
    cv::WaitOnAddress(word, 4, kLongWaitNs);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}
}  // namespace
