#pragma once
// The names of the game controllers the input side knows: those the platform reports as connected
// (refreshed at most once a second, when an index is asked for) and custom ones the input side
// registers itself, numbered after the connected ones.
//
//     int32_t index = JoystickNames::GetOrAddIndex("Remote");   // connected count + position
//     JoystickNames::SetConnected("Remote", false);
//
// One list for the process, created and destroyed by the start-up and clean-up list
// (RegisterJoystickNameListInitCleanup); code that runs without that list still gets one. The
// platform installs its controller query with SetJoystickNameSource (none: no controller is
// connected). Main thread only.
#include <cstdint>
#include <string>
#include <vector>

class JoystickNameList
{
public:
    struct CustomName
    {
        std::string name;
        bool connected = true;
    };
    // Fills names with one entry per connected controller.
    using NameSource = void (*)(std::vector<std::string>& names);
    using Clock = double (*)();

    // Position in customNames + the number of connected names; -1 for a null name, or for a name
    // not registered when addWhenMissing is false (otherwise it is appended as connected).
    int32_t GetIndex(const char* name, bool addWhenMissing);
    // Every custom entry named name (byte for byte) takes the flag; the list is not refreshed.
    void SetConnected(const char* name, bool connected);

    const std::vector<std::string>& GetConnectedNames() const { return m_ConnectedNames; }
    const std::vector<CustomName>& GetCustomNames() const { return m_CustomNames; }

    // The process clock by default; tests pass their own (null restores the default).
    static void SetClockForTests(Clock clock);

private:
    void Refresh();

    double m_LastRefresh = -2.0;   // process-clock seconds; the first query refreshes
    std::vector<std::string> m_ConnectedNames;
    std::vector<CustomName> m_CustomNames;
};

void SetJoystickNameSource(JoystickNameList::NameSource source);
JoystickNameList* GetJoystickNameListIfExists();
JoystickNameList& GetJoystickNameList();
void RegisterJoystickNameListInitCleanup();

// The accessors the controller polling uses.
namespace JoystickNames
{
int32_t GetOrAddIndex(const char* name);
int32_t FindIndex(const char* name);
void SetConnected(const char* name, bool connected);
}  // namespace JoystickNames
