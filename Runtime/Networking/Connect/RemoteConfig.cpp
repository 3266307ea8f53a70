/*
 * Turns the text of a configuration document into live settings. Dispatch parses the text and
 * hands the root to the readers registered for the sections it contains; a reader narrows that
 * root to its own section and stores the values that pass the type and range checks. The
 * ConfigSection that Dispatch passes is a bare pointer into the parsed document, valid until
 * Dispatch returns. The analytics and performance readers write straight into atomics, while the
 * settings store builds a new map, swaps it in under its mutex and then raises a flag for the main
 * thread.
 */
#include "Runtime/Networking/Connect/RemoteConfig.h"

#include <rapidjson/document.h>

#include <utility>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"

namespace VexraEngine
{
namespace Connect
{
namespace
{
using JsonValue = rapidjson::Value;

// rapidjson's FindMember needs an object, so a non-null pointer must lead to an object value;
// Object and Dispatch keep this rule by testing IsObject before they wrap a pointer. A null
// pointer acts as an object without members.
const JsonValue* Member(const void* object, const char* name)
{
    if (object == nullptr)
        return nullptr;
    const JsonValue& value = *static_cast<const JsonValue*>(object);
    const auto found = value.FindMember(name);
    return found != value.MemberEnd() ? &found->value : nullptr;
}

std::atomic<RemoteSettingsUpdateHook> g_UpdateHook{nullptr};
}  // namespace

ConfigSection ConfigSection::Object(const char* name) const
{
    const JsonValue* member = Member(m_Value, name);
    // A missing member and one of another type both give the empty section, so lookups can be
    // chained without a test at each step.
    return ConfigSection(member != nullptr && member->IsObject() ? member : nullptr);
}

bool ConfigSection::ReadBool(const char* name, bool& value) const
{
    const JsonValue* member = Member(m_Value, name);
    if (member == nullptr || !member->IsBool())
        return false;
    value = member->GetBool();
    return true;
}

bool ConfigSection::ReadInt32(const char* name, int32_t& value) const
{
    const JsonValue* member = Member(m_Value, name);
    // IsInt looks at how the number is written as well as at its size: 7 is accepted, 7.0 and
    // 2147483648 are refused.
    if (member == nullptr || !member->IsInt())
        return false;
    value = member->GetInt();
    return true;
}

bool ConfigSection::ReadUInt32(const char* name, uint32_t& value) const
{
    const JsonValue* member = Member(m_Value, name);
    // Accepts integers from 0 to 4294967295; -1 is refused, not wrapped to a large value.
    if (member == nullptr || !member->IsUint())
        return false;
    value = member->GetUint();
    return true;
}

bool ConfigSection::ReadString(const char* name, core::string& value) const
{
    const JsonValue* member = Member(m_Value, name);
    // The length is in bytes: 4096 passes, 4097 is refused as a whole and not cut short.
    if (member == nullptr || !member->IsString() || member->GetStringLength() > kMaxConfigStringBytes)
        return false;
    value.assign(member->GetString(), static_cast<size_t>(member->GetStringLength()));
    return true;
}

bool ConfigSection::ReadIntList(const char* name, std::vector<int32_t>& value) const
{
    const JsonValue* member = Member(m_Value, name);
    if (member == nullptr || !member->IsArray())
        return false;
    // Collected apart so that a bad entry halfway leaves the caller's list as it was: [1, 2, "x"]
    // answers false and changes nothing. An empty array succeeds and empties the list.
    std::vector<int32_t> read;
    for (rapidjson::SizeType i = 0; i < member->Size() && i < kMaxConfigListEntries; ++i)
    {
        if (!(*member)[i].IsInt())
            return false;
        read.push_back((*member)[i].GetInt());
    }
    value = std::move(read);
    return true;
}

bool RemoteConfigListeners::Register(const char* section, ConfigSectionReader reader, const void* userData)
{
    Mutex::AutoLock lock(m_Lock);
    ReaderArray& readers = m_Sections[core::string(section)];
    if (readers.IsRegistered(reader, userData))
        return true;
    // Success is judged by the count, which does not grow when the list is full.
    const uint32_t before = readers.GetNumRegistered();
    readers.Register(reader, userData);
    return readers.GetNumRegistered() > before;
}

void RemoteConfigListeners::Unregister(const char* section, ConfigSectionReader reader, const void* userData)
{
    Mutex::AutoLock lock(m_Lock);
    // Uses find, not operator[], so that an unknown section name does not add an empty entry to
    // the table.
    const auto found = m_Sections.find(core::string(section));
    if (found != m_Sections.end())
        found->second.Unregister(reader, userData);
}

bool RemoteConfigListeners::IsRegistered(const char* section, ConfigSectionReader reader, const void* userData) const
{
    Mutex::AutoLock lock(m_Lock);
    const auto found = m_Sections.find(core::string(section));
    return found != m_Sections.end() && found->second.IsRegistered(reader, userData);
}

bool RemoteConfigListeners::Dispatch(const core::string& text) const
{
    // Tested before parsing, so an oversized text costs no parsing work; exactly 1 MB still
    // passes.
    if (text.size() > kMaxConfigDocumentBytes)
    {
        WarningString("The online services' configuration is larger than 1 MB; the values in force stay");
        return false;
    }
    rapidjson::Document document;
    // Iterative: a deeply nested document cannot exhaust the stack; full precision: a number reads
    // as the nearest double to its text.
    document.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag>(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject())
    {
        WarningString("The online services' configuration is not a JSON object; the values in force stay");
        return false;
    }
    // The readers are called outside the lock, so that one may register or remove readers.
    std::vector<std::pair<core::string, ReaderArray>> sections;
    {
        Mutex::AutoLock lock(m_Lock);
        // Unregister can leave a section with an empty list, which is skipped here. The calls
        // below use the lists gathered at this point, so a change made by a reader takes effect at
        // the next dispatch.
        for (const auto& [name, readers] : m_Sections)
            if (readers.GetNumRegistered() != 0 && document.HasMember(name.c_str()))
                sections.emplace_back(name, readers);
    }
    // The cast to the value type must come before the conversion to a void pointer, because Member
    // casts back to exactly that type. Readers must not keep the root, since the document is
    // destroyed on return.
    const ConfigSection root(static_cast<const JsonValue*>(&document));
    for (auto& [name, readers] : sections)
        readers.Invoke(name.c_str(), root);
    return true;
}

void ReadAnalyticsSection(const ConfigSection& root, AnalyticsConfig& config)
{
    const ConfigSection section = root.Object("analytics");
    if (!section.IsObject())
        return;
    // Left uninitialised, like value below: both are used only after a read has answered true and
    // so has set them.
    bool enabled;
    if (section.ReadBool("enabled", enabled))
        config.enabled.store(enabled);
    // If "events" or "custom_event" is missing, custom is empty and the four limits stay. The
    // limits are stored one by one, so another thread can briefly see a new limit beside an old
    // one.
    const ConfigSection custom = section.Object("events").Object("custom_event");
    uint32_t value;
    if (custom.ReadUInt32("max_name_size", value))
        config.maxNameSize.store(value);
    if (custom.ReadUInt32("max_event_per_hour", value))
        config.maxEventsPerHour.store(value);
    if (custom.ReadUInt32("max_num_of_items", value))
        config.maxNumberOfItems.store(value);
    if (custom.ReadUInt32("max_total_items_size", value))
        config.maxTotalItemsSize.store(value);
}

void ReadPerformanceSection(const ConfigSection& root, PerformanceConfig& config)
{
    bool enabled;
    if (root.Object("performance").ReadBool("enabled", enabled))
        config.enabled.store(enabled);
}

bool RemoteSettingsStore::Update(const ConfigSection& root)
{
    const JsonValue* prefs = Member(root.GetValue(), "prefs");
    if (prefs == nullptr || !prefs->IsObject())
        return false;
    // Built without the lock, so Get and Count are not held up meanwhile. Names absent from the
    // new document vanish with the swap, and an empty "prefs" object clears the store.
    std::map<core::string, RemoteSettingValue> values;
    bool dropped = false;
    for (auto member = prefs->MemberBegin(); member != prefs->MemberEnd(); ++member)
    {
        const JsonValue& value = member->value;
        RemoteSettingValue entry;
        // The written form picks the kind: 5 becomes kInteger and 5.0 becomes kFloat, while
        // 3000000000 passes neither test and is skipped.
        if (value.IsInt())
        {
            entry.kind = RemoteSettingValue::kInteger;
            entry.intValue = value.GetInt();
        }
        else if (value.IsDouble())
        {
            entry.kind = RemoteSettingValue::kFloat;
            entry.floatValue = value.GetDouble();
        }
        else if (value.IsBool())
        {
            entry.kind = RemoteSettingValue::kBool;
            entry.boolValue = value.GetBool();
        }
        else if (value.IsString() && value.GetStringLength() <= kMaxConfigStringBytes)
        {
            entry.kind = RemoteSettingValue::kString;
            entry.stringValue.assign(value.GetString(), static_cast<size_t>(value.GetStringLength()));
        }
        else
            continue;  // no kind holds it
        // Stands after the kind tests so that skipped members neither count towards the limit nor
        // cause the warning.
        if (values.size() >= kMaxRemoteSettings)
        {
            dropped = true;
            break;
        }
        // emplace keeps the first value when a name occurs twice.
        values.emplace(core::string(member->name.GetString(), static_cast<size_t>(member->name.GetStringLength())), std::move(entry));
    }
    if (dropped)
        WarningString("The online services' remote settings hold more than 256 entries; the later ones are dropped");
    {
        Mutex::AutoLock lock(m_Lock);
        // The old settings end up in the local map and are freed after the lock is released.
        m_Values.swap(values);
    }
    // Raised after the swap, so whoever takes the flag finds the new values. Two updates before a
    // TakeUpdate give one notification.
    m_UpdatePending.store(true);
    return true;
}

bool RemoteSettingsStore::Get(const core::string& name, RemoteSettingValue& out) const
{
    Mutex::AutoLock lock(m_Lock);
    const auto found = m_Values.find(name);
    if (found == m_Values.end())
        return false;
    // Copied while the lock is held, because a later update may free the entry; out is untouched
    // when the name is unknown.
    out = found->second;
    return true;
}

size_t RemoteSettingsStore::Count() const
{
    Mutex::AutoLock lock(m_Lock);
    return m_Values.size();
}

// Passing null removes the hook, so users of the getter must test its result before calling it.
void SetRemoteSettingsUpdateHook(RemoteSettingsUpdateHook hook) { g_UpdateHook.store(hook); }
RemoteSettingsUpdateHook GetRemoteSettingsUpdateHook() { return g_UpdateHook.load(); }

void CallScriptsRemoteSettingsUpdate()
{
    if (ScriptingMethodPtr method = Scripting::FindMethodInAssembly("VexraEngine.dll", "VexraEngine", "RemoteSettings", "CallOnUpdate"))
    {
        ScriptingInvocation invocation(method);
        invocation.Invoke();
    }
}
}  // namespace Connect
}  // namespace VexraEngine
