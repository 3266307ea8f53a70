#pragma once
// The native record behind a managed GUI Event: what happened (mouse, key, repaint, layout ...),
// where, with which button, modifiers and characters, on which display. A new event is of type
// ignore. Copies duplicate the command name; the record owns it.
#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"

enum InputEventType : int64_t
{
    kEventMouseDown = 0,
    kEventMouseUp = 1,
    kEventMouseMove = 2,
    kEventMouseDrag = 3,
    kEventKeyDown = 4,
    kEventKeyUp = 5,
    kEventScrollWheel = 6,
    kEventRepaint = 7,
    kEventLayout = 8,
    kEventIgnore = 11,
    kEventUsed = 12,
};

struct InputEvent
{
    int64_t type = kEventIgnore;
    Vector2f mousePosition{0.0f, 0.0f};   // GUI points, y downwards
    Vector2f delta{0.0f, 0.0f};
    int32_t button = 0;
    int32_t modifiers = 0;                // bit 0 Shift
    float pressure = 0.0f;
    int32_t clickCount = 0;
    uint16_t character = 0;               // a UTF-16 code unit
    uint16_t keyCode = 0;
    int32_t displayIndex = 0;             // 0..7
    char* commandName = nullptr;          // owned, NUL-terminated, or null
    uint8_t flag = 0;                     // carried with the record, not interpreted here

    InputEvent() = default;
    explicit InputEvent(int32_t display) : displayIndex(display) {}
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // Replaces the command name with a copy of name (null clears it).
    void SetCommandName(const char* name);
};
