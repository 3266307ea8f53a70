/*
 * Raises the error for use after disposal, and keeps one process-wide integer in an atomic so that
 * threads can share it without a lock.
 */
#include "Game/Server/Transport/NetUtilities.h"

#include <string>

#include "Kits/Corvic/Runtime.h"

namespace Game
{
void DisposableBase::ThrowIfDisposed() const
{
    // This check and the caller's next step are not one atomic unit: a Dispose on another thread
    // can fall between them.
    if (!IsDisposed())
        return;
    char name[256];
    cv::GetFullName(GetClass(), name, sizeof name);
    const std::string message = std::string("Cannot access a disposed object of type ") + name + ".";
    cv::Throw(cv::NewException(System::Exception::StaticClass(), message.c_str()));
}

namespace
{
std::atomic<int32_t> gNetValue{1};
}  // namespace

int32_t NetConstants::GetValue() { return gNetValue.load(); }
void NetConstants::SetValue(int32_t value) { gNetValue.store(value); }
}  // namespace Game
