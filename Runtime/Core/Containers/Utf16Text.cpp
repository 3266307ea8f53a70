#include "Runtime/Core/Containers/Utf16Text.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"

bool ConvertUTF8toUTF16(const char* text, size_t length, uint16_t* out, int32_t* outCount)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    size_t units = 0;
    *outCount = 0;
    while (i < length)
    {
        uint32_t c = s[i];
        size_t extra;
        uint32_t minimum;
        if (c < 0x80)
        {
            out[units++] = static_cast<uint16_t>(c);
            ++i;
            continue;
        }
        else if ((c & 0xE0) == 0xC0)
        {
            extra = 1;
            minimum = 0x80;
            c &= 0x1F;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            extra = 2;
            minimum = 0x800;
            c &= 0x0F;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            extra = 3;
            minimum = 0x10000;
            c &= 0x07;
        }
        else
            return false;
        if (extra > length - i - 1)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            unsigned char b = s[i + k];
            if ((b & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (b & 0x3F);
        }
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        if (c >= 0x10000)
        {
            c -= 0x10000;
            out[units++] = static_cast<uint16_t>(0xD800 + (c >> 10));
            out[units++] = static_cast<uint16_t>(0xDC00 + (c & 0x3FF));
        }
        else
            out[units++] = static_cast<uint16_t>(c);
        i += extra + 1;
    }
    *outCount = static_cast<int32_t>(units);
    return true;
}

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

void Utf16Text::CopyFrom(const Utf16Text& other)
{
    if (other.m_text == nullptr || other.m_length <= 0)
        return;
    size_t bytes = 2 * static_cast<size_t>(other.m_length);
    m_text = static_cast<uint16_t*>(MemoryAllocate(bytes, 16, m_label, 0, __FILE__, __LINE__));
    if (m_text == nullptr)
        return;
    std::memcpy(m_text, other.m_text, bytes);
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
    m_text = static_cast<uint16_t*>(MemoryAllocate(2 * n, 16, m_label, 0, __FILE__, __LINE__));
    if (m_text == nullptr)
        return;
    m_owns = true;
    int32_t count = 0;
    ConvertUTF8toUTF16(utf8, n, m_text, &count);  // malformed text leaves the count at 0
    m_length = count;
}

void Utf16Text::AssignManaged(const uint16_t* chars, int32_t length)
{
    Release();
    if (chars == nullptr || length <= 0)
        return;
    m_text = const_cast<uint16_t*>(chars);
    m_length = length;
    m_owns = false;
}
