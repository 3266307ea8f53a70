/*
 * Keeps the tick schedule of a display link: the first query of the due time starts the grid at
 * the current clock time, and each Fire moves it on by whole steps.
 */
#include "Kits/UIKit/DisplayLink.h"

namespace uikit
{
DisplayLink::DisplayLink(Callback callback, void* userData, DisplayLinkMode mode, Clock& clock)
    : m_Callback(callback), m_UserData(userData), m_Mode(mode), m_Clock(clock)
{
}

void DisplayLink::SetFrameInterval(int32_t interval)
{
    m_FrameInterval = interval < 1 ? 1 : interval;
}

uint64_t DisplayLink::NextDueNanoseconds()
{
    if (!m_Started)
    {
        m_Started = true;
        m_NextDue = m_Clock.NowNanoseconds();
    }
    return m_NextDue;
}

bool DisplayLink::IsDue()
{
    return m_Mode == DisplayLinkMode::Fast || m_Clock.NowNanoseconds() >= NextDueNanoseconds();
}

void DisplayLink::Fire()
{
    const uint64_t due = NextDueNanoseconds();
    ++m_Ticks;
    const uint64_t step = kDisplayTickNanoseconds * static_cast<uint64_t>(m_FrameInterval);
    m_NextDue = due + step;
    if (m_Mode == DisplayLinkMode::RealTime)
    {
        // A frame that overran skips the ticks it missed instead of firing them back to back.
        const uint64_t now = m_Clock.NowNanoseconds();
        // Moves to the first grid point strictly after now: with step 10, next due 20 and now 45,
        // it adds (25 / 10 + 1) * 10 = 30, giving 50.
        if (m_NextDue <= now)
            m_NextDue += ((now - m_NextDue) / step + 1) * step;
    }
    if (!m_Paused && m_Valid)
        m_Callback(m_UserData);
}
}  // namespace uikit
