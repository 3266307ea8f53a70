#pragma once
// Waiting on a 32-bit word until another thread changes it, with no lock on either side and no
// system call for a wake-up while nobody waits (the system's futex):
//
//     const uint32_t seen = count.load();
//     if (!Ready())
//         cv::WaitOnAddress(count, seen, 1000000);   // returns at once when count != seen
//     ...
//     count.fetch_add(1);
//     if (sleepers.load() > 0)                      // the waker counts its sleepers itself
//         cv::WakeByAddressAll(count);
//
// A wait returns when the word no longer holds `expected`, when woken, on a signal or after
// `timeoutNs` nanoseconds: the caller looks at its condition again every time.
#include <atomic>
#include <cstdint>

namespace cv
{
void WaitOnAddress(std::atomic<uint32_t>& word, uint32_t expected, int64_t timeoutNs);
void WakeByAddressAll(std::atomic<uint32_t>& word);
}  // namespace cv
