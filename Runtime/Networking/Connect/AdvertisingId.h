#pragma once
// The advertising-identifier service: whoever wants the device's advertising identifier adds a
// listener; every listener gets one answer (identifier, whether the user allows tracking, error
// text) and is then forgotten. An answer is kept for 120 seconds; a listener added later than that
// makes the service ask the platform again.
//
// The platform's side is a source the shell sets (SetAdvertisingIdSource); without one every
// answer is the error kNoAdvertisingIdSource. The answer is given at once, inside AddListener.
// Main thread.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

namespace VexraEngine
{
namespace Connect
{
class IAdsIdListener
{
public:
    virtual void OnAdsIdReceived(const core::string& adsId, bool trackingEnabled, const core::string& error) = 0;

protected:
    ~IAdsIdListener() = default;
};

struct AdvertisingIdAnswer
{
    core::string id;
    bool trackingEnabled = false;
    core::string error;  // empty: the answer holds the platform's identifier (which may be empty)
};
using AdvertisingIdSource = void (*)(AdvertisingIdAnswer& out);
// The shell's source (null: none). Main thread, at start-up.
void SetAdvertisingIdSource(AdvertisingIdSource source);
AdvertisingIdSource GetAdvertisingIdSource();
inline constexpr const char* kNoAdvertisingIdSource = "No advertising identifier on this platform.";

class AdvertisingIdService
{
public:
    using Clock = uint64_t (*)();  // milliseconds
    static constexpr uint64_t kAnswerKeptMs = 120 * 1000;

    void AddListener(IAdsIdListener& listener);
    // How often the platform was asked (tests).
    uint32_t GetRequestCount() const { return m_Requests; }
    void SetClock(Clock clock) { m_Clock = clock; }
    // Forgets the kept answer.
    void Reset() { m_HasAnswer = false; }

private:
    Clock m_Clock = nullptr;  // null: the wall clock
    bool m_HasAnswer = false;
    uint64_t m_AnsweredAtMs = 0;
    uint32_t m_Requests = 0;
    AdvertisingIdAnswer m_Answer;
};

AdvertisingIdService& GetAdvertisingIdService();
}  // namespace Connect
}  // namespace VexraEngine
