#include "Runtime/Networking/Connect/LifecycleEvents.h"

#include <xxhash.h>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Networking/CloudWebService/EventRecords.h"
#include "Runtime/Serialize/Json/JsonTextWriter.h"
#include "Runtime/Serialize/Json/JsonTransfer.h"

namespace VexraEngine
{
namespace Connect
{
namespace
{
void WriteIfSet(JsonTextWriter& writer, const char* key, const core::string& value)
{
    if (value.empty())
        return;
    writer.Key(key);
    writer.String(value);
}

void WriteIfNotZero(JsonTextWriter& writer, const char* key, uint32_t value)
{
    if (value == 0)
        return;
    writer.Key(key);
    writer.Uint(value);
}

void WriteString(JsonTextWriter& writer, const char* key, const core::string& value)
{
    writer.Key(key);
    writer.String(value);
}

void WriteUint(JsonTextWriter& writer, const char* key, uint32_t value)
{
    writer.Key(key);
    writer.Uint(value);
}

void WriteInt(JsonTextWriter& writer, const char* key, int32_t value)
{
    writer.Key(key);
    writer.Int(value);
}

void WriteStringList(JsonTextWriter& writer, const char* key, const std::vector<core::string>& values)
{
    if (values.empty())
        return;
    writer.Key(key);
    writer.StartArray();
    for (const core::string& value : values)
        writer.String(value);
    writer.EndArray();
}
}  // namespace

void AppInstallEvent::Write(JsonTextWriter& writer) const
{
    CloudServiceEvent::Write(writer);
    WriteIfSet(writer, "vexra_ver", engineVersion);
    WriteIfSet(writer, "app_ver", appVersion);
}

void AppRunningEvent::Write(JsonTextWriter& writer) const
{
    CloudServiceEvent::Write(writer);
    WriteUint(writer, "duration", duration);
    WriteIfNotZero(writer, "focus_duration", focusDuration);
    WriteIfNotZero(writer, "play_duration", playDuration);
    WriteIfNotZero(writer, "user_duration", userDuration);
    WriteInt(writer, "local_time_offset", localTimeOffset);
}

uint32_t ComputeDeviceInfoHash(const CloudWebService::DeviceFacts& facts)
{
    core::string text(MemLabel::CloudService);
    text.append(facts.osVersion);
    text.append(facts.appVersion);
    text.append(facts.engineVersion);
    text.append(facts.debugBuild ? "1" : "0", 1);
    text.append(facts.vrDeviceName);
    text.append(facts.vrDeviceModel);
    return XXH32(text.data(), text.size(), CloudWebService::kGroupFolderHashSeed);
}

DeviceInfoEvent::DeviceInfoEvent(const CloudWebService::DeviceFacts& cheapFacts) : CloudServiceEvent("deviceInfo", CloudWebService::kEventFlagPersist)
{
    m_Facts.osVersion = cheapFacts.osVersion;
    m_Facts.appVersion = cheapFacts.appVersion;
    m_Facts.engineVersion = cheapFacts.engineVersion;
    m_Facts.debugBuild = cheapFacts.debugBuild;
    m_Facts.vrDeviceName = cheapFacts.vrDeviceName;
    m_Facts.vrDeviceModel = cheapFacts.vrDeviceModel;
    m_Hash = ComputeDeviceInfoHash(m_Facts);
}

DeviceInfoEvent::DeviceInfoEvent(const char* advertisingId, bool tracking)
    : CloudServiceEvent("deviceInfo", CloudWebService::kEventFlagPersist),
      m_AdvertisingId(core::string::ConstructWithLabel(advertisingId, MemLabel::CloudService)), m_Tracking(tracking)
{
}

void DeviceInfoEvent::Collect(const CloudWebService::DeviceFacts& facts)
{
    // The cheap part (and with it the hash) stays as it was gathered.
    CloudWebService::DeviceFacts collected = facts;
    collected.osVersion = m_Facts.osVersion;
    collected.appVersion = m_Facts.appVersion;
    collected.engineVersion = m_Facts.engineVersion;
    collected.debugBuild = m_Facts.debugBuild;
    collected.vrDeviceName = m_Facts.vrDeviceName;
    collected.vrDeviceModel = m_Facts.vrDeviceModel;
    m_Facts = std::move(collected);
}

void DeviceInfoEvent::Write(JsonTextWriter& writer) const
{
    CloudServiceEvent::Write(writer);
    if (!m_AdvertisingId.empty())
    {
        WriteString(writer, "adsid", m_AdvertisingId);
        writer.Key("ads_tracking");
        writer.Bool(m_Tracking);
        return;
    }
    const CloudWebService::DeviceFacts& f = m_Facts;
    WriteString(writer, "os_ver", f.osVersion);
    WriteString(writer, "app_ver", f.appVersion);
    writer.Key("debug_build");
    writer.Bool(f.debugBuild);
    WriteIfSet(writer, "vr_device_name", f.vrDeviceName);
    WriteIfSet(writer, "vr_device_model", f.vrDeviceModel);
    WriteStringList(writer, "vr_devices", f.vrDevices);
    WriteStringList(writer, "build_tags", f.buildTags);
    WriteUint(writer, "device_info_hash", m_Hash);
    WriteString(writer, "make", f.make);
    WriteString(writer, "model", f.model);
    WriteString(writer, "device_name", f.deviceName);
    WriteString(writer, "cpu", f.cpu);
    WriteUint(writer, "cpu_count", f.cpuCount);
    WriteUint(writer, "cpu_freq", f.cpuFrequency);
    WriteUint(writer, "ram", f.ram);
    WriteUint(writer, "vram", f.vram);
    WriteString(writer, "screen", f.screen);
    WriteUint(writer, "dpi", f.dpi);
    WriteString(writer, "lang", f.language);
    WriteUint(writer, "sensors", f.sensors);
    WriteUint(writer, "flags", f.flags);
    WriteString(writer, "app_name", f.appName);
    WriteString(writer, "app_install_mode", f.appInstallMode);
    WriteString(writer, "app_install_store", f.appInstallStore);
    WriteString(writer, "app_build_ver", f.appBuildVersion);
    WriteInt(writer, "gfx_device_id", f.gfxDeviceId);
    WriteInt(writer, "gfx_device_vendor_id", f.gfxVendorId);
    WriteString(writer, "gfx_name", f.gfxName);
    WriteString(writer, "gfx_vendor", f.gfxVendor);
    WriteString(writer, "gfx_ver", f.gfxVersion);
    WriteString(writer, "gfx_driver", f.gfxDriver);
    WriteUint(writer, "gfx_shader", f.gfxShader);
    WriteUint(writer, "gfx_api", f.gfxApi);
    WriteUint(writer, "gfx_tex", f.gfxTex);
    WriteUint(writer, "gfx_rt", f.gfxRt);
    WriteUint(writer, "gfx_flags", f.gfxFlags);
    WriteInt(writer, "max_texture_size", f.maxTextureSize);
    WriteUint(writer, "copy_texture_support", f.copyTextureSupport);
    WriteInt(writer, "max_cubemap_size", f.maxCubemapSize);
    WriteInt(writer, "render_target_count", f.renderTargetCount);
}

void BasePersistentValues::Reset()
{
    config_etag.clear();
    app_info_hash = 0;
    app_installed = false;
}

void BasePersistentValues::Read(JsonReadTransfer& reader)
{
    reader.Transfer(config_etag, "config_etag");
    reader.Transfer(app_info_hash, "app_info_hash");
    reader.Transfer(app_installed, "app_installed");
    reader.Transfer(engine_ver, "engine_ver");
    reader.Transfer(app_ver, "app_ver");
}

void BasePersistentValues::Write(JsonTextWriter& writer) const
{
    WriteString(writer, "config_etag", config_etag);
    WriteUint(writer, "app_info_hash", app_info_hash);
    writer.Key("app_installed");
    writer.Bool(app_installed);
    WriteString(writer, "engine_ver", engine_ver);
    WriteString(writer, "app_ver", app_ver);
}

core::string BasePersistentValues::ToJson() const
{
    JsonTextWriter writer;
    writer.StartObject();
    Write(writer);
    writer.EndObject();
    core::string out(MemLabel::CloudService);
    writer.OutputToString(out);
    return out;
}

bool BasePersistentValues::FromJson(const core::string& text)
{
    if (text.empty())
        return false;
    if (!IsWellFormedJsonText(text.data(), text.size()) || text.data()[0] != '{')
    {
        WarningString("The stored connect values are not a JSON object; ignored");
        return false;
    }
    JsonReadTransfer reader(text.c_str(), kNoTransferOptions, MemLabel::CloudService);
    if (reader.GetParseErrorCode() != 0)
        return false;
    Read(reader);
    return true;
}

void PersistentValues::Reset()
{
    BasePersistentValues::Reset();
    custom_event_time = 0;
    custom_event_count = 0;
}

void PersistentValues::Read(JsonReadTransfer& reader)
{
    BasePersistentValues::Read(reader);
    reader.Transfer(custom_event_time, "custom_event_time");
    reader.Transfer(custom_event_count, "custom_event_count");
}

void PersistentValues::Write(JsonTextWriter& writer) const
{
    BasePersistentValues::Write(writer);
    writer.Key("custom_event_time");
    writer.Uint64(custom_event_time);
    WriteUint(writer, "custom_event_count", custom_event_count);
}

LifecycleStartEvents DecideStartEvents(const BasePersistentValues& stored, const core::string& engineVersion,
                                       const core::string& appVersion)
{
    LifecycleStartEvents events;
    events.install = !stored.app_installed;
    events.update = stored.app_installed && (stored.engine_ver != engineVersion || stored.app_ver != appVersion);
    return events;
}
}  // namespace Connect
}  // namespace VexraEngine
