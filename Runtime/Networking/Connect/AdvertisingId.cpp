/*
 * Keeps the platform's last advertising-identifier answer and passes it straight to each listener
 * added, asking the source again once it is too old.
 */
#include "Runtime/Networking/Connect/AdvertisingId.h"

#include "Runtime/Networking/Connect/ConnectClient.h"

namespace VexraEngine
{
namespace Connect
{
namespace
{
AdvertisingIdSource g_Source = nullptr;
}  // namespace

void SetAdvertisingIdSource(AdvertisingIdSource source) { g_Source = source; }
AdvertisingIdSource GetAdvertisingIdSource() { return g_Source; }

void AdvertisingIdService::AddListener(IAdsIdListener& listener)
{
    const uint64_t now = m_Clock != nullptr ? m_Clock() : GetWallClockMs();
    // An answer exactly 120000 ms old is still used, errors included. If the clock steps back, the
    // unsigned difference wraps to a huge value and the source is asked again.
    if (!m_HasAnswer || now - m_AnsweredAtMs > kAnswerKeptMs)
    {
        ++m_Requests;
        m_Answer = AdvertisingIdAnswer();
        if (g_Source != nullptr)
            g_Source(m_Answer);
        else
            m_Answer.error = kNoAdvertisingIdSource;
        m_HasAnswer = true;
        m_AnsweredAtMs = now;
    }
    listener.OnAdsIdReceived(m_Answer.id, m_Answer.trackingEnabled, m_Answer.error);
}

AdvertisingIdService& GetAdvertisingIdService()
{
    static AdvertisingIdService service;
    return service;
}
}  // namespace Connect
}  // namespace VexraEngine
