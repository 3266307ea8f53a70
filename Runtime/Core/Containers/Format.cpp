// printf-style formatting through a fixed stack buffer.
#include "Runtime/Core/Containers/Format.h"

#include <cstdio>

// The length check relies on vsnprintf returning the length of the full expansion, not of what it
// stored: an expansion of 12000 characters returns 12000 and yields a string of 10239. The call
// consumes args, so a caller that needs the arguments again must take a va_copy first.
static core::string VFormatWithLabel(MemoryLabel label, const char* format, va_list args)
{
    if (format == nullptr)
        return core::string(label);
    char buffer[kFormatBufferSize];
    int written = vsnprintf(buffer, sizeof(buffer), format, args);
    // Negative means a formatting error and zero an empty expansion; both give an empty string
    // that still carries the requested label.
    if (written <= 0)
        return core::string(label);
    size_t length = static_cast<size_t>(written);
    if (length > kFormatBufferSize - 1)
        length = kFormatBufferSize - 1;  // cut off silently
    return core::string(buffer, length, label);
}

core::string VFormat(const char* format, va_list args)
{
    return VFormatWithLabel(MemLabel::String, format, args);
}

core::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    core::string result = VFormatWithLabel(MemLabel::String, format, args);
    va_end(args);
    return result;
}

core::string VFormatTemp(const char* format, va_list args)
{
    return VFormatWithLabel(MemLabel::TempAlloc, format, args);
}

core::string FormatTemp(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    core::string result = VFormatWithLabel(MemLabel::TempAlloc, format, args);
    va_end(args);
    return result;
}

int VFormatToBuffer(char* buffer, size_t size, const char* format, va_list args)
{
    return vsnprintf(buffer, size, format, args);
}

int FormatToBuffer(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = vsnprintf(buffer, size, format, args);
    va_end(args);
    return result;
}

// Each unit takes over at 512 of the smaller one: 511 gives "511 B", 512 gives "0.5 KB".
core::string FormatBytes(int64_t bytes)
{
    if (bytes < 0)
        return core::string("Unknown");
    if (bytes <= 511)
        return FormatTemp("%lld B", static_cast<long long>(bytes));
    if (bytes < 524288)
        return FormatTemp("%01.1f KB", static_cast<double>(bytes) / 1024.0);
    // The integer division drops the remainder below 1 KB first: 1572864 / 1024 = 1536, and 1536 /
    // 1024.0 prints "1.5 MB".
    if (bytes <= 536870911)
        return FormatTemp("%01.1f MB", static_cast<double>(bytes / 1024) / 1024.0);
    return FormatTemp("%01.2f GB", static_cast<double>(bytes / 1048576) / 1024.0);
}
