#include "Runtime/TimeAndInput/JoystickNames.h"

#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Utilities/Time.h"

namespace
{
constinit JoystickNameList* s_List = nullptr;
constinit JoystickNameList::NameSource s_NameSource = nullptr;
constinit JoystickNameList::Clock s_RefreshClock = nullptr;

// A controller name is read into a buffer of this size, terminator included.
constexpr size_t kNameBufferSize = 128;

void CreateList(void*)
{
    if (s_List == nullptr)
        s_List = new JoystickNameList();
}
void DestroyList(void*)
{
    delete s_List;
    s_List = nullptr;
}
double RefreshTime() { return s_RefreshClock != nullptr ? s_RefreshClock() : GetTimeSinceStartup(); }
}  // namespace

void JoystickNameList::SetClockForTests(Clock clock) { s_RefreshClock = clock; }

void JoystickNameList::Refresh()
{
    const double now = RefreshTime();
    if (now - m_LastRefresh <= 1.0)
        return;
    m_ConnectedNames.clear();
    if (s_NameSource != nullptr)
    {
        s_NameSource(m_ConnectedNames);
        for (std::string& name : m_ConnectedNames)
            if (name.size() >= kNameBufferSize)
                name.resize(kNameBufferSize - 1);
    }
    m_LastRefresh = now;
}

int32_t JoystickNameList::GetIndex(const char* name, bool addWhenMissing)
{
    if (name == nullptr)
        return -1;
    size_t position = 0;
    while (position < m_CustomNames.size() && m_CustomNames[position].name != name)
        ++position;
    if (position == m_CustomNames.size())
    {
        if (!addWhenMissing)
            return -1;
        m_CustomNames.push_back({name, true});
    }
    Refresh();
    return static_cast<int32_t>(position + m_ConnectedNames.size());
}

void JoystickNameList::SetConnected(const char* name, bool connected)
{
    if (name == nullptr)
        return;
    for (CustomName& entry : m_CustomNames)
        if (entry.name == name)
            entry.connected = connected;
}

void SetJoystickNameSource(JoystickNameList::NameSource source) { s_NameSource = source; }

JoystickNameList* GetJoystickNameListIfExists() { return s_List; }

JoystickNameList& GetJoystickNameList()
{
    CreateList(nullptr);
    return *s_List;
}

void RegisterJoystickNameListInitCleanup() { RegisterInitCleanupCallbacks(&CreateList, &DestroyList, 0); }

namespace JoystickNames
{
int32_t GetOrAddIndex(const char* name) { return GetJoystickNameList().GetIndex(name, true); }
int32_t FindIndex(const char* name) { return GetJoystickNameList().GetIndex(name, false); }
void SetConnected(const char* name, bool connected) { GetJoystickNameList().SetConnected(name, connected); }
}  // namespace JoystickNames
