#include "Kits/Metal/MTLCommandLog.h"

#include <cstdio>

namespace mtl
{
void MTLCommandLog::record(const char* format, ...)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Enabled)
        return;
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written < 0)
        return;
    m_Lines.emplace_back(buffer, static_cast<size_t>(written) < sizeof(buffer) ? static_cast<size_t>(written)
                                                                                : sizeof(buffer) - 1);
}

std::string MTLCommandLog::text() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::string all;
    for (const std::string& line : m_Lines)
        all += line + "\n";
    return all;
}

std::vector<std::string> MTLCommandLog::lines() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Lines;
}

void MTLCommandLog::clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Lines.clear();
}

void MTLCommandLog::setEnabled(bool enabled)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Enabled = enabled;
}
}  // namespace mtl
