#include "Kits/Corvic/AddressWait.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace cv
{
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the word is waited on as a plain 32-bit futex word");

void WaitOnAddress(std::atomic<uint32_t>& word, uint32_t expected, int64_t timeoutNs)
{
    const int64_t nanoseconds = timeoutNs > 0 ? timeoutNs : 0;
    timespec wait{static_cast<time_t>(nanoseconds / 1000000000), static_cast<long>(nanoseconds % 1000000000)};
    // Returns at once when the word moved since it was read (EAGAIN); EINTR and time-outs return
    // too.
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, &wait, nullptr, 0);
}

void WakeByAddressAll(std::atomic<uint32_t>& word)
{
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
}
}  // namespace cv
