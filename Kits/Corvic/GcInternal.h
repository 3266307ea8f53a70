#pragma once
// Runtime-internal parts of the collector shared by the runtime's own files.
#include <cstddef>
#include <cstdint>

namespace System
{
class Exception;
}

namespace cv
{
// The record of an attached thread (uncollectable, so its slots are scanned): the exceptions
// thrown on the thread are held here while they unwind, since the C++ exception object that
// carries the pointer is invisible to the collector.
struct Thread
{
    static constexpr uint32_t kThrownSlots = 4;
    System::Exception* thrown[kThrownSlots];
    uint32_t nextThrown;
    bool isMain;
};

bool StartCollector();
bool CollectorStarted();
void HoldThrownException(System::Exception* exception);
[[noreturn]] void ThrowOutOfMemory();
}  // namespace cv
