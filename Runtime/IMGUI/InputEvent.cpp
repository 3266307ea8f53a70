/*
 * Keeps every InputEvent the sole owner of its command name: copying, assigning and SetCommandName
 * go through Duplicate, so the destructor never deletes a buffer that another record still holds.
 */
#include "Runtime/IMGUI/InputEvent.h"

#include <cstring>

namespace
{
char* Duplicate(const char* text)
{
    if (text == nullptr)
        return nullptr;
    // The extra 1 carries the terminating NUL: "Copy" takes 5 bytes, and an empty name still gets
    // a one-byte buffer, distinct from null.
    const size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}
}  // namespace

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type), mousePosition(other.mousePosition), delta(other.delta), button(other.button),
      modifiers(other.modifiers), pressure(other.pressure), clickCount(other.clickCount), character(other.character),
      keyCode(other.keyCode), displayIndex(other.displayIndex), commandName(Duplicate(other.commandName)),
      flag(other.flag)
{
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    // Duplicated before anything changes, so a throwing allocation leaves this record intact.
    char* name = Duplicate(other.commandName);
    delete[] commandName;
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    displayIndex = other.displayIndex;
    commandName = name;
    flag = other.flag;
    return *this;
}

InputEvent::~InputEvent() { delete[] commandName; }

void InputEvent::SetCommandName(const char* name)
{
    // Copying before the delete lets name be this record's own commandName.
    char* copy = Duplicate(name);
    delete[] commandName;
    commandName = copy;
}
