/*
 * Holds a text either as a pointer into the common-string buffer or as a counted heap copy, and
 * tells the two apart by address alone. Creating a handle acquires storage, copying adds a
 * reference, and releasing drops one and frees the block at zero. Buffer texts have no header, so
 * the heap check must come before an existing count is touched.
 */
#include "Runtime/Serialize/ConstantString.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Serialize/CommonString.h"

namespace
{
constexpr const char* kEmptyCommonString = kCommonStringBuffer + kCommonStringBufferSize - 1;

struct HeapHeader
{
    int32_t count;
    int32_t label;
};
static_assert(sizeof(HeapHeader) == 8);

inline HeapHeader* HeaderOf(const char* characters)
{
    return reinterpret_cast<HeapHeader*>(const_cast<char*>(characters) - sizeof(HeapHeader));
}

inline bool IsHeapCopy(const char* p)
{
    return p != nullptr && !IsCommonString(p);
}

inline void AddReference(const char* p)
{
    // Relaxed order is enough for an increment: the handle being copied already keeps the block
    // alive.
    if (IsHeapCopy(p))
        __atomic_fetch_add(&HeaderOf(p)->count, 1, __ATOMIC_RELAXED);
}

// Finds or makes the storage for text without touching any existing handle.
const char* AcquireText(const char* text, MemoryLabel label)
{
    if (text == nullptr)
        return kEmptyCommonString;
    // Without the table, a text outside the buffer gets a heap copy even if it equals a common
    // name; equality then falls back to comparing characters.
    if (const CommonStringTable* table = GetCommonStringTable())
        if (const char* common = table->Lookup(text))
            return common;
    // A text inside the buffer is shared even before the table exists.
    if (IsCommonString(text))
        return text;
    const size_t length = std::strlen(text);
    // Eight header bytes plus the NUL make the 9: a 3-character text takes 12 bytes, with its
    // characters starting at byte 8.
    char* block = static_cast<char*>(VEXRA_MALLOC_ALIGNED(label, length + 9, 16));
    HeapHeader* header = reinterpret_cast<HeapHeader*>(block);
    header->count = 1;
    header->label = label;
    std::memcpy(block + sizeof(HeapHeader), text, length);
    block[sizeof(HeapHeader) + length] = 0;
    return block + sizeof(HeapHeader);
}
}  // namespace

ConstantString::ConstantString() noexcept : m_Buffer(kEmptyCommonString) {}

ConstantString::ConstantString(const char* text, MemoryLabel label) : m_Buffer(nullptr)
{
    Create(text, label);
}

ConstantString::ConstantString(const ConstantString& other) noexcept : m_Buffer(other.m_Buffer)
{
    AddReference(m_Buffer);
}

ConstantString::ConstantString(ConstantString&& other) noexcept : m_Buffer(other.m_Buffer)
{
    other.m_Buffer = kEmptyCommonString;
}

ConstantString& ConstantString::operator=(ConstantString&& other) noexcept
{
    if (this != &other)
    {
        Release();
        m_Buffer = other.m_Buffer;
        other.m_Buffer = kEmptyCommonString;
    }
    return *this;
}

void ConstantString::Create(const char* text, MemoryLabel label)
{
    // The new storage is found first: text may be this handle's own characters.
    const char* acquired = AcquireText(text, label);
    Release();
    m_Buffer = acquired;
}

void ConstantString::Assign(const ConstantString& other) noexcept
{
    // Counting before releasing keeps self-assignment safe.
    const char* shared = other.m_Buffer;
    AddReference(shared);
    Release();
    m_Buffer = shared;
}

void ConstantString::Release() noexcept
{
    if (IsHeapCopy(m_Buffer))
    {
        HeapHeader* header = HeaderOf(m_Buffer);
        // The thread that brings the count to zero frees the block; acquire-release order puts the
        // other threads' earlier use of it before the free.
        if (__atomic_sub_fetch(&header->count, 1, __ATOMIC_ACQ_REL) == 0)
            VEXRA_FREE(header->label, header);
    }
    // Null makes a second release, such as the destructor's, do nothing.
    m_Buffer = nullptr;
}

void ConstantString::Reset() noexcept
{
    Release();
    m_Buffer = kEmptyCommonString;
}

bool ConstantString::IsCommon() const noexcept
{
    return m_Buffer != nullptr && IsCommonString(m_Buffer);
}

int32_t ConstantString::GetRefCount() const noexcept
{
    return IsHeapCopy(m_Buffer) ? __atomic_load_n(&HeaderOf(m_Buffer)->count, __ATOMIC_RELAXED) : 0;
}

bool ConstantString::operator==(const ConstantString& other) const noexcept
{
    if (m_Buffer == other.m_Buffer)
        return true;
    // Entries in the buffer differ from one another, so handles at two different entries cannot be
    // equal.
    if (IsCommon() && other.IsCommon())
        return false;
    return *this == other.m_Buffer;
}

bool ConstantString::operator==(const char* text) const noexcept
{
    // A released handle's null and a null argument both compare as the empty string.
    const char* a = m_Buffer != nullptr ? m_Buffer : "";
    const char* b = text != nullptr ? text : "";
    return std::strcmp(a, b) == 0;
}
