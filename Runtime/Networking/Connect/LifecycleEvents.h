#pragma once
// The application's life cycle and the device it runs on as usage events, and the values the
// connect client remembers between runs (stored in their compact JSON form).
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Networking/CloudWebService/CloudServiceEvent.h"
#include "Runtime/Networking/CloudWebService/DeviceFacts.h"

class JsonReadTransfer;
class JsonTextWriter;

namespace VexraEngine
{
namespace Connect
{
using CloudWebService::CloudServiceEvent;

// "appInstall", flags 1: "vexra_ver" and "app_ver", each only when not empty.
class AppInstallEvent : public CloudServiceEvent
{
public:
    AppInstallEvent() : AppInstallEvent("appInstall") {}
    void Write(JsonTextWriter& writer) const override;

    core::string engineVersion{MemLabel::CloudService};
    core::string appVersion{MemLabel::CloudService};

protected:
    explicit AppInstallEvent(const char* name) : CloudServiceEvent(name, CloudWebService::kEventFlagUrgent) {}
};

// "appUpdate", flags 1, the same members.
class AppUpdateEvent : public AppInstallEvent
{
public:
    AppUpdateEvent() : AppInstallEvent("appUpdate") {}
};

// "appRunning", flags 0: "duration", the three other durations only when not 0, and
// "local_time_offset" always. Durations in whole seconds.
class AppRunningEvent : public CloudServiceEvent
{
public:
    AppRunningEvent(uint32_t duration, uint32_t focusDuration, uint32_t playDuration, uint32_t userDuration)
        : CloudServiceEvent("appRunning", 0), duration(duration), focusDuration(focusDuration), playDuration(playDuration),
          userDuration(userDuration)
    {
    }
    void Write(JsonTextWriter& writer) const override;

    uint32_t duration, focusDuration, playDuration, userDuration;
    int32_t localTimeOffset = 0;
};

class AppStartEvent : public CloudServiceEvent
{
public:
    AppStartEvent() : CloudServiceEvent("appStart", CloudWebService::kEventFlagUrgent) {}
};

class AppStopEvent : public CloudServiceEvent
{
public:
    AppStopEvent() : CloudServiceEvent("appStop", CloudWebService::kEventFlagUrgent) {}
};

// "deviceInfo", flags 2. Made from the cheap facts (which give the hash); Collect adds the rest.
// With an advertising identifier it writes only "adsid" and "ads_tracking".
class DeviceInfoEvent : public CloudServiceEvent
{
public:
    explicit DeviceInfoEvent(const CloudWebService::DeviceFacts& cheapFacts);
    DeviceInfoEvent(const char* advertisingId, bool tracking);
    void Collect(const CloudWebService::DeviceFacts& facts);
    void Write(JsonTextWriter& writer) const override;

    uint32_t GetHash() const { return m_Hash; }
    const CloudWebService::DeviceFacts& GetFacts() const { return m_Facts; }

private:
    CloudWebService::DeviceFacts m_Facts;
    uint32_t m_Hash = 0;
    core::string m_AdvertisingId{MemLabel::CloudService};
    bool m_Tracking = false;
};

// xxHash32 (seed 0x8f37154b) of os version, application version, engine version, the debug flag
// as "0" or "1", VR device name and model, joined without separators.
uint32_t ComputeDeviceInfoHash(const CloudWebService::DeviceFacts& facts);

class BasePersistentValues
{
public:
    virtual ~BasePersistentValues() = default;
    // Empties config_etag and zeroes app_info_hash and app_installed; the versions stay.
    virtual void Reset();
    virtual void Read(JsonReadTransfer& reader);
    virtual void Write(JsonTextWriter& writer) const;

    // The compact JSON text; and from it: false (nothing changed) for an empty text or one that is
    // not a JSON object.
    core::string ToJson() const;
    bool FromJson(const core::string& text);

    core::string config_etag{MemLabel::CloudService};
    core::string engine_ver{MemLabel::CloudService};
    core::string app_ver{MemLabel::CloudService};
    uint32_t app_info_hash = 0;
    bool app_installed = false;
};

class PersistentValues : public BasePersistentValues
{
public:
    void Reset() override;
    void Read(JsonReadTransfer& reader) override;
    void Write(JsonTextWriter& writer) const override;

    uint64_t custom_event_time = 0;
    uint32_t custom_event_count = 0;
};

// Which of appInstall, appUpdate and appStart a start sends, from what the last run stored.
struct LifecycleStartEvents
{
    bool install = false;
    bool update = false;
    bool start = true;
};
LifecycleStartEvents DecideStartEvents(const BasePersistentValues& stored, const core::string& engineVersion,
                                       const core::string& appVersion);
}  // namespace Connect
}  // namespace VexraEngine
