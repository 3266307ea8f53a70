#pragma once
// Runtime-internal parts of the collector shared by the runtime's own files.
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace System
{
class Exception;
}

namespace cv
{
struct Image;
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

// Serialises class initialisation and the records the runtime makes on first use.
std::recursive_mutex& ClassInitLock();
// The core library's collections, coroutine enumerator, delegates and monitor exceptions.
void RegisterCoreLibraryExtras(Image* image);

bool StartCollector();
bool CollectorStarted();
void HoldThrownException(System::Exception* exception);
// At shutdown, on the main thread: runs the finalizer of every object that has one, reachable or
// not, so that the native records managed objects hold (operations, coroutine records) go too.
void FinalizeAllObjects();
[[noreturn]] void ThrowOutOfMemory();
}  // namespace cv
