/*
 * Builds and releases UTF-16 text that is either an owned, terminated buffer or a borrowed
 * pointer. Each assignment first returns the object to the empty state and then fills it, so a
 * null source or a failed allocation leaves it empty. The ownership flag decides whether the
 * release step frees the pointer.
 */
#include "Runtime/Core/Containers/Utf16Text.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Kits/Unicode/Utf.h"

Utf16Text::Utf16Text(const char* utf8, MemoryLabel label) : m_text(nullptr), m_length(0), m_owns(false), m_label(label)
{
    AssignUTF8(utf8);
}

Utf16Text::Utf16Text(const Utf16Text& other, MemoryLabel label) : m_text(nullptr), m_length(0), m_owns(false), m_label(label)
{
    CopyFrom(other);
}

Utf16Text::Utf16Text(const Utf16Text& other) : m_text(nullptr), m_length(0), m_owns(false), m_label(other.m_label)
{
    CopyFrom(other);
}

Utf16Text& Utf16Text::operator=(const Utf16Text& other)
{
    if (this != &other)
    {
        Release();
        CopyFrom(other);
    }
    return *this;
}

Utf16Text::~Utf16Text()
{
    Release();
}

void Utf16Text::Release() noexcept
{
    if (m_owns && m_text != nullptr)
        MemoryFree(m_text, m_label);
    m_text = nullptr;
    m_length = 0;
    m_owns = false;
}

// Expects an object already in the empty state, since it overwrites the pointer without freeing
// it. The result owns its characters even when the source only borrows them.
void Utf16Text::CopyFrom(const Utf16Text& other)
{
    if (other.m_text == nullptr || other.m_length <= 0)
        return;
    size_t bytes = 2 * static_cast<size_t>(other.m_length);
    m_text = static_cast<uint16_t*>(MemoryAllocate(bytes + 2, 16, m_label, 0, __FILE__, __LINE__));
    if (m_text == nullptr)
        return;
    std::memcpy(m_text, other.m_text, bytes);
    m_text[other.m_length] = 0;
    m_length = other.m_length;
    m_owns = true;
}

void Utf16Text::AssignUTF8(const char* utf8)
{
    Release();
    size_t n = utf8 != nullptr ? std::strlen(utf8) : 0;
    // The unit count is a signed 32-bit number: longer texts cannot be represented.
    if (n == 0 || n > 0x3FFFFFFF)
        return;
    // One unit per byte at most, and room for the terminating 0 unit.
    m_text = static_cast<uint16_t*>(MemoryAllocate(2 * (n + 1), 16, m_label, 0, __FILE__, __LINE__));
    if (m_text == nullptr)
        return;
    m_owns = true;
    const size_t count = unicode::Utf8ToUtf16(utf8, n, reinterpret_cast<char16_t*>(m_text));
    // The count can be below the byte count: the two bytes of "é" become one unit.
    m_text[count] = 0;
    m_length = static_cast<int32_t>(count);
}

void Utf16Text::AssignManaged(const uint16_t* chars, int32_t length)
{
    Release();
    if (chars == nullptr || length <= 0)
        return;
    // The caller must keep these characters alive while they are referenced here; the const is
    // cast away only to fit the shared member.
    m_text = const_cast<uint16_t*>(chars);
    m_length = length;
    m_owns = false;
}
