#pragma once
// Text handed on as UTF-16 code units (for the immediate-mode GUI). Either owns a buffer booked to
// its label, refers to the characters of a managed string in place, or is empty (null, count 0).
// An owned buffer ends with a 0 unit after its characters. UTF-8 is converted by the Unicode kit's
// Utf8ToUtf16 (ill-formed bytes become U+FFFD).
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Allocator/MemoryLabel.h"


class Utf16Text
{
public:
    explicit Utf16Text(MemoryLabel label = MemLabel::UTF16String) noexcept
        : m_text(nullptr), m_length(0), m_owns(false), m_label(label)
    {
    }
    Utf16Text(const char* utf8, MemoryLabel label);
    Utf16Text(const Utf16Text& other, MemoryLabel label);
    Utf16Text(const Utf16Text& other);
    Utf16Text& operator=(const Utf16Text& other);  // keeps the own label
    ~Utf16Text();

    void AssignUTF8(const char* utf8);
    // Refers to a managed string's characters in place (not owned); null or empty gives the empty state.
    void AssignManaged(const uint16_t* chars, int32_t length);

    const uint16_t* text() const noexcept { return m_text; }
    int32_t length() const noexcept { return m_length; }
    bool owns() const noexcept { return m_owns; }
    bool empty() const noexcept { return m_length == 0; }
    MemoryLabel get_label() const noexcept { return m_label; }

private:
    void Release() noexcept;
    void CopyFrom(const Utf16Text& other);

    uint16_t* m_text;
    int32_t m_length;
    bool m_owns;
    MemoryLabel m_label;
};
