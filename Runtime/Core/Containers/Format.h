#pragma once
// printf-style formatting into engine strings. Every engine message is built here.
//
// Format and VFormat expand through a 10240-byte stack buffer, so a result holds at most 10239
// characters; longer expansions are cut off silently. The result allocates once.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Containers/String.h"

enum : size_t { kFormatBufferSize = 10240 };

// Result label 66 (String).
core::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
core::string VFormat(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// Result label 1 (TempAlloc): for texts that live only within the current frame.
core::string FormatTemp(const char* format, ...) __attribute__((format(printf, 1, 2)));
core::string VFormatTemp(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// Formats into the caller's buffer without allocating; returns vsnprintf's result.
int FormatToBuffer(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int VFormatToBuffer(char* buffer, size_t size, const char* format, va_list args) __attribute__((format(printf, 3, 0)));

// Human-readable byte count: "Unknown", "511 B", "0.5 KB", "512.0 KB", "0.5 MB", "0.50 GB".
core::string FormatBytes(int64_t bytes);
