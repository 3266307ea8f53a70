/*
 * Both integer appends format into a stack buffer and go through the pointer-and-length Append,
 * the one place where the text grows; each append returns the stream, so calls can be chained.
 */
#include "Runtime/Core/Utilities/TextStream.h"

#include <cstdio>
#include <cstring>

TextStream& TextStream::Append(const char* text, size_t length)
{
    m_Text.append(text, length);
    return *this;
}

TextStream& TextStream::Append(const char* text) { return Append(text, std::strlen(text)); }

TextStream& TextStream::AppendInt(int32_t value)
{
    // The longest result, "-2147483648", takes 11 characters and a terminator.
    char digits[16];
    const int n = std::snprintf(digits, sizeof(digits), "%i", static_cast<int>(value));
    return Append(digits, static_cast<size_t>(n));
}

TextStream& TextStream::AppendUInt(uint32_t value)
{
    char digits[16];
    const int n = std::snprintf(digits, sizeof(digits), "%u", static_cast<unsigned>(value));
    return Append(digits, static_cast<size_t>(n));
}
