#pragma once
// ConstantString: a one-pointer string handle for names that are mostly built-in type and field
// names. When the text is a common string the handle points into the common-string buffer and
// shares it; otherwise it points at the characters of a reference-counted heap copy laid out as
// { int32 count, int32 label, characters, NUL }, the count and label in the 8 bytes before the
// characters. Copies share the heap copy; counts change atomically, so handles may be copied and
// released on several threads.
#include <cstdint>

#include "Runtime/Core/Allocator/MemoryLabel.h"

class ConstantString
{
public:
    // The empty string (the buffer's last byte); never allocates.
    ConstantString() noexcept;
    explicit ConstantString(const char* text, MemoryLabel label = MemLabel::String);
    ConstantString(const ConstantString& other) noexcept;
    ConstantString(ConstantString&& other) noexcept;
    ~ConstantString() { Release(); }

    ConstantString& operator=(const ConstantString& other) noexcept
    {
        Assign(other);
        return *this;
    }
    ConstantString& operator=(ConstantString&& other) noexcept;

    // Points at the buffer's copy when the text is a common string, else at a new heap copy
    // with count 1 and the label. A null text gives the empty string.
    void Create(const char* text, MemoryLabel label = MemLabel::String);
    // Shares other's text (counting a heap copy).
    void Assign(const ConstantString& other) noexcept;
    // Drops this handle's share; the pointer becomes null (only Reset, Create or Assign may
    // follow).
    void Release() noexcept;
    // Releases, then points at the empty string.
    void Reset() noexcept;

    const char* c_str() const noexcept { return m_Buffer; }
    bool empty() const noexcept { return m_Buffer == nullptr || m_Buffer[0] == 0; }
    // True when the text lives in the common-string buffer.
    bool IsCommon() const noexcept;
    // The heap copy's reference count; 0 for common strings.
    int32_t GetRefCount() const noexcept;

    bool operator==(const ConstantString& other) const noexcept;
    bool operator!=(const ConstantString& other) const noexcept { return !(*this == other); }
    bool operator==(const char* text) const noexcept;

private:
    const char* m_Buffer;
};
static_assert(sizeof(ConstantString) == sizeof(void*), "a constant string is one pointer");
