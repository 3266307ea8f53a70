#include "Runtime/TimeAndInput/KeyNames.h"

#include <cstdio>
#include <map>

namespace
{
struct NamedCode
{
    int32_t code;
    const char* name;
};

constexpr NamedCode kFixedNames[] = {
    {8, "backspace"}, {9, "tab"}, {12, "clear"}, {13, "return"}, {19, "pause"}, {27, "escape"}, {32, "space"},
    {127, "delete"},
    {256, "[0]"}, {257, "[1]"}, {258, "[2]"}, {259, "[3]"}, {260, "[4]"}, {261, "[5]"}, {262, "[6]"},
    {263, "[7]"}, {264, "[8]"}, {265, "[9]"}, {266, "[.]"}, {267, "[/]"}, {268, "[*]"}, {269, "[-]"},
    {270, "[+]"}, {271, "enter"}, {272, "equals"},
    {273, "up"}, {274, "down"}, {275, "right"}, {276, "left"}, {277, "insert"}, {278, "home"}, {279, "end"},
    {280, "page up"}, {281, "page down"},
    {300, "numlock"}, {301, "caps lock"}, {302, "scroll lock"}, {303, "right shift"}, {304, "left shift"},
    {305, "right ctrl"}, {306, "left ctrl"}, {307, "right alt"}, {308, "left alt"}, {309, "right cmd"},
    {310, "left cmd"}, {311, "left super"}, {312, "right super"}, {313, "alt gr"}, {314, "compose"},
    {315, "help"}, {316, "print screen"}, {317, "sys req"}, {318, "break"}, {319, "menu"}, {320, "power"},
    {321, "euro"}, {322, "undo"},
};

// The printable characters named by themselves: 33..64 except 37 and the upper-case letters'
// range, then 91..122.
bool IsSelfNamed(int32_t code) { return (code >= 33 && code <= 64 && code != 37) || (code >= 91 && code <= 122); }

core::string ComputeName(int32_t code)
{
    char buffer[100];
    if (IsSelfNamed(code))
        return core::string(1, static_cast<char>(code));
    if (code >= 160 && code <= 255)
    {
        std::snprintf(buffer, sizeof(buffer), "world %d", code - 160);
        return core::string(buffer);
    }
    if (code >= 282 && code <= 296)
    {
        std::snprintf(buffer, sizeof(buffer), "f%d", code - 281);
        return core::string(buffer);
    }
    if (code >= kMouseButtonKeyCode0 && code < kJoystickButtonKeyCode0)
    {
        std::snprintf(buffer, sizeof(buffer), "mouse %d", code - kMouseButtonKeyCode0);
        return core::string(buffer);
    }
    if (code >= kJoystickButtonKeyCode0 && code < kKeyCodeCount)
    {
        const int32_t index = code - kJoystickButtonKeyCode0;
        return FormatJoystickButtonName(index / kJoystickButtonsPerJoystick, index % kJoystickButtonsPerJoystick);
    }
    for (const NamedCode& entry : kFixedNames)
        if (entry.code == code)
            return core::string(entry.name);
    return core::string();
}

// The table, built on first use; the map of names to codes, built by BuildKeyNameMap.
struct KeyTable
{
    core::string names[kKeyCodeCount];
    KeyTable()
    {
        for (int32_t code = 0; code < kKeyCodeCount; ++code)
            names[code] = ComputeName(code);
    }
};

const KeyTable& GetKeyTable()
{
    static const KeyTable table;
    return table;
}

using KeyNameMap = std::map<core::string, int32_t>;
constinit KeyNameMap* s_KeyNameMap = nullptr;
}  // namespace

void BuildKeyNameMap()
{
    if (s_KeyNameMap != nullptr)
        return;
    s_KeyNameMap = new KeyNameMap();
    const KeyTable& table = GetKeyTable();
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
        (*s_KeyNameMap)[table.names[code]] = code;
}

void DestroyKeyNameMap()
{
    delete s_KeyNameMap;
    s_KeyNameMap = nullptr;
}

int32_t KeyNameToCode(const core::string& name)
{
    if (name.empty() || s_KeyNameMap == nullptr)
        return 0;
    const auto found = s_KeyNameMap->find(name);
    return found != s_KeyNameMap->end() ? found->second : 0;
}

int32_t KeyNameToCode(const char* name) { return name != nullptr ? KeyNameToCode(core::string(name)) : 0; }

core::string KeyCodeToName(int32_t code)
{
    if (code < 0 || code >= kKeyCodeCount)
        return core::string();
    return GetKeyTable().names[code];
}

core::string FormatJoystickButtonName(int32_t joystick, int32_t button)
{
    char buffer[100];
    if (joystick == 0)
        std::snprintf(buffer, sizeof(buffer), "joystick button %d", button);
    else
        std::snprintf(buffer, sizeof(buffer), "joystick %d button %d", joystick, button);
    return core::string(buffer);
}

int32_t GetJoystickButtonKeyCode(int32_t joystick, int32_t button)
{
    return KeyNameToCode(FormatJoystickButtonName(joystick, button));
}
