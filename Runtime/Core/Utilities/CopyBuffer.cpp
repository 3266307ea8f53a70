#include "Runtime/Core/Utilities/CopyBuffer.h"

#include <mutex>

namespace
{
std::mutex s_CopyBufferMutex;

core::string& CopyBufferText()
{
    static core::string s_Text;
    return s_Text;
}
}  // namespace

namespace GUIUtility
{
core::string GetSystemCopyBuffer()
{
    std::lock_guard<std::mutex> lock(s_CopyBufferMutex);
    const core::string& text = CopyBufferText();
    return core::string(text.data(), text.size());
}

void SetSystemCopyBuffer(const core::string& text)
{
    // Copied before the lock is taken, so the old text is freed outside it too.
    core::string copy(text.data(), text.size());
    std::lock_guard<std::mutex> lock(s_CopyBufferMutex);
    CopyBufferText().swap(copy);
}
}  // namespace GUIUtility
