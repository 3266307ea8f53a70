#pragma once
// The input vocabulary: the 570 key codes and their names (keys, mouse buttons 323..329 and
// joystick buttons 330..569, code 330 + 20 x joystick + button), through which stored axes,
// scripts and the platform layer name keys. The name-to-code map is built once by the input
// manager's class start-up (BuildKeyNameMap) and destroyed by its clean-up; until then every
// name reads as 0.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

inline constexpr int32_t kKeyCodeCount = 570;
inline constexpr int32_t kMouseButtonKeyCode0 = 323;
inline constexpr int32_t kJoystickButtonKeyCode0 = 330;
inline constexpr int32_t kJoystickButtonsPerJoystick = 20;

void BuildKeyNameMap();
void DestroyKeyNameMap();

// 0 for the empty name and for names not in the table (exact, case-sensitive).
int32_t KeyNameToCode(const core::string& name);
int32_t KeyNameToCode(const char* name);
// The table's name of code (possibly empty); empty for codes outside 0..569.
core::string KeyCodeToName(int32_t code);
// "joystick button %d" for joystick 0, else "joystick %d button %d".
core::string FormatJoystickButtonName(int32_t joystick, int32_t button);
// The key code of that joystick button; 0 when joystick or button is outside the table.
int32_t GetJoystickButtonKeyCode(int32_t joystick, int32_t button);
