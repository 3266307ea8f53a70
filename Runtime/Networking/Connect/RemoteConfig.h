#pragma once
// The online services' configuration document, read section by section: the registry of section
// readers (RemoteConfigListeners), the checked view of a section (ConfigSection), the "analytics"
// and "performance" records, and the "prefs" store of remote settings for scripts.
//
// The document comes from outside: it is parsed without recursion and bounded in size; a member
// of the wrong JSON type, a number outside its field's range or a string past kMaxConfigStringBytes
// is ignored, so its field keeps the value it had. A dispatch runs on the analytics handler's
// worker while the main thread reads the records: their fields are atomics, the listener table
// and the store are guarded by their mutexes.
#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Startup/CallbackArray.h"
#include "Runtime/Core/Threads/Mutex.h"

namespace VexraEngine
{
namespace Connect
{
inline constexpr size_t kMaxConfigDocumentBytes = 1024 * 1024;
inline constexpr size_t kMaxConfigStringBytes = 4096;
inline constexpr size_t kMaxConfigListEntries = 20;
inline constexpr size_t kMaxRemoteSettings = 256;

// A JSON object of the document (or nothing: every read then leaves its field alone).
class ConfigSection
{
public:
    ConfigSection() = default;
    bool IsObject() const { return m_Value != nullptr; }
    // The member of that name when it is an object.
    ConfigSection Object(const char* name) const;
    // Each read changes value only when the member is present, of the right type and in range;
    // true when it did.
    bool ReadBool(const char* name, bool& value) const;
    bool ReadInt32(const char* name, int32_t& value) const;
    bool ReadUInt32(const char* name, uint32_t& value) const;
    bool ReadString(const char* name, core::string& value) const;
    // An array of 32-bit integers: its first kMaxConfigListEntries entries (later ones are not
    // looked at). An entry of another type refuses the whole member.
    bool ReadIntList(const char* name, std::vector<int32_t>& value) const;
    // The members in document order (name, value as a section for objects): for the "prefs" store.
    const void* GetValue() const { return m_Value; }

    explicit ConfigSection(const void* value) : m_Value(value) {}

private:
    const void* m_Value = nullptr;  // a rapidjson object value
};

// A section reader: called with its user data (when registered with some), the section's name and
// the document's root.
using ConfigSectionReader = void (*)(const void* userData, const char* section, const ConfigSection& root);

class RemoteConfigListeners
{
public:
    RemoteConfigListeners() = default;
    RemoteConfigListeners(const RemoteConfigListeners&) = delete;
    RemoteConfigListeners& operator=(const RemoteConfigListeners&) = delete;

    // Appends the reader to the section's list (a reader already there with that user data is
    // not added again). A full list (kMaxCallback readers) reports "Callback registration failed.
    // Increase kMaxCallback." and answers false.
    bool Register(const char* section, ConfigSectionReader reader, const void* userData);
    // Removes the first entry with that reader and user data; the section's entry stays.
    void Unregister(const char* section, ConfigSectionReader reader, const void* userData);
    bool IsRegistered(const char* section, ConfigSectionReader reader, const void* userData) const;
    // Parses the document and calls the readers of every section it holds, sections in name
    // order, readers in registration order. False (nothing called, a warning logged) when the
    // text is too large, not JSON or not an object.
    bool Dispatch(const core::string& text) const;

    void AddRef() { m_RefCount.fetch_add(1); }
    // True when that was the last reference (the caller deletes).
    bool Release() { return m_RefCount.fetch_sub(1) == 1; }

private:
    using ReaderArray = CallbackArray<void(const char*, const ConfigSection&)>;
    mutable Mutex m_Lock;
    std::map<core::string, ReaderArray> m_Sections;  // under m_Lock
    std::atomic<int32_t> m_RefCount{1};
};

// The "analytics" section: the custom events' limits and the switch.
struct AnalyticsConfig
{
    std::atomic<bool> enabled{true};
    std::atomic<uint32_t> maxNameSize{100};
    std::atomic<uint32_t> maxEventsPerHour{100};
    std::atomic<uint32_t> maxNumberOfItems{10};
    std::atomic<uint32_t> maxTotalItemsSize{500};
    bool readerRegistered = false;  // main thread
};
void ReadAnalyticsSection(const ConfigSection& root, AnalyticsConfig& config);

// The "performance" section: its switch.
struct PerformanceConfig
{
    std::atomic<bool> enabled{true};
    bool readerRegistered = false;  // main thread
};
void ReadPerformanceSection(const ConfigSection& root, PerformanceConfig& config);

struct RemoteSettingValue
{
    enum Kind : int32_t
    {
        kInteger = 0,
        kFloat = 1,
        kBool = 2,
        kString = 3,
    };
    Kind kind = kInteger;
    int32_t intValue = 0;
    double floatValue = 0.0;
    bool boolValue = false;
    core::string stringValue;
};

// The "prefs" section: remote settings for scripts. Each update replaces the whole store and
// leaves an update pending for the main thread (TakeUpdate), which tells the scripts.
class RemoteSettingsStore
{
public:
    // Nothing changes unless "prefs" is an object. A member that fits none of the four kinds
    // (null, an array, an object, an integer outside 32 bits, a string past the bound) is
    // skipped; past kMaxRemoteSettings members the rest are dropped with one warning.
    bool Update(const ConfigSection& root);
    bool Get(const core::string& name, RemoteSettingValue& out) const;
    size_t Count() const;
    // True once after each update (main thread).
    bool TakeUpdate() { return m_UpdatePending.exchange(false); }

    bool readerRegistered = false;  // main thread

private:
    mutable Mutex m_Lock;
    std::map<core::string, RemoteSettingValue> m_Values;  // under m_Lock
    std::atomic<bool> m_UpdatePending{false};
};

// The scripts' "RemoteSettings" "CallOnUpdate": called on the main thread after each store update
// (set by the scripting side; unset: nothing is called).
using RemoteSettingsUpdateHook = void (*)();
void SetRemoteSettingsUpdateHook(RemoteSettingsUpdateHook hook);
RemoteSettingsUpdateHook GetRemoteSettingsUpdateHook();
// The hook the player's client uses: the engine assembly's static VexraEngine.RemoteSettings
// CallOnUpdate, found by name at each call (none: nothing is called); an exception it raises is
// logged.
void CallScriptsRemoteSettingsUpdate();
}  // namespace Connect
}  // namespace VexraEngine
