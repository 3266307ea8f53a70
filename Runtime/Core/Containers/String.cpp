// core::string members. Storage states: inline (m_data null), owned heap (m_capacity != 0) and
// external reference (m_capacity == 0; characters not owned, not necessarily terminated).
#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace core
{
namespace
{
// Whether p points into [begin, begin + count). Compared as integers: the pointers may belong to
// unrelated objects.
template <class C>
inline bool PointsInto(const C* p, const C* begin, size_t count)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    uintptr_t b = reinterpret_cast<uintptr_t>(begin);
    // The range is half-open: a pointer to the terminator counts as outside, and a count of 0
    // contains nothing, so an empty string takes none of the own-characters paths below.
    return a >= b && a < b + count * sizeof(C);
}

// The set ends at its first NUL, so a NUL inside a text is not found in any set: find_first_of
// skips it and find_first_not_of stops at it.
template <class C>
inline bool InSet(C c, const C* set)
{
    for (; *set != 0; ++set)
        if (*set == c)
            return true;
    return false;
}

// The common prefix decides first and the length breaks a tie: "ab" against "abc" compares 2 equal
// characters, then 2 < 3 gives -1.
template <class C>
inline int CompareUnsigned(const C* a, size_t na, const C* b, size_t nb)
{
    size_t common = na < nb ? na : nb;
    if constexpr (sizeof(C) == 1)
    {
        // memcmp compares as unsigned char, which is the order wanted.
        int r = common != 0 ? std::memcmp(a, b, common) : 0;
        if (r != 0)
            return r < 0 ? -1 : 1;
        return na < nb ? -1 : (na > nb ? 1 : 0);
    }
    // Wider characters go one by one as unsigned values, because memcmp would compare their bytes
    // in memory order rather than their values.
    for (size_t i = 0; i < common; ++i)
    {
        using U = std::make_unsigned_t<C>;
        U ca = static_cast<U>(a[i]);
        U cb = static_cast<U>(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return na < nb ? -1 : (na > nb ? 1 : 0);
}
}  // namespace

template <class C, class S>
basic_string<C, S>::basic_string(const C* first, const C* last, MemoryLabel label) : m_data(nullptr), m_size(0), m_label(label)
{
    // m_data null with a terminator in m_inline is a complete empty string. assign reads that
    // state to choose its path, so it has to be set before the call; a null, empty or reversed
    // range stops here.
    m_inline[0] = 0;
    if (first != nullptr && last > first)
        assign(first, static_cast<size_type>(last - first));
}

template <class C, class S>
basic_string<C, S>::basic_string(size_type count, C c, MemoryLabel label) : m_data(nullptr), m_size(0), m_label(label)
{
    m_inline[0] = 0;
    assign(count, c);
}

template <class C, class S>
basic_string<C, S>::basic_string(std::basic_string_view<C> text, MemoryLabel label) : m_data(nullptr), m_size(0), m_label(label)
{
    m_inline[0] = 0;
    assign(text.data(), text.size());
}

// Goes through copy assignment, so a copy of an external reference points at the same outside
// characters, which must then outlive both strings.
template <class C, class S>
basic_string<C, S>::basic_string(const basic_string& other) : m_data(nullptr), m_size(0), m_label(other.m_label)
{
    m_inline[0] = 0;
    *this = other;
}

template <class C, class S>
basic_string<C, S>::basic_string(const basic_string& other, MemoryLabel label) : m_data(nullptr), m_size(0), m_label(label)
{
    m_inline[0] = 0;
    *this = other;
}

template <class C, class S>
basic_string<C, S>::basic_string(basic_string&& other) noexcept : m_data(other.m_data), m_size(other.m_size), m_label(other.m_label)
{
    // m_inline shares its bytes with m_capacity, so this one copy carries either the inline text
    // or the capacity and suits all three storage states. It has to precede the reset of other,
    // which overwrites the first of those bytes.
    std::memcpy(m_inline, other.m_inline, sizeof(m_inline));
    other.m_data = nullptr;
    other.m_size = 0;
    other.m_inline[0] = 0;
}

template <class C, class S>
basic_string<C, S>& basic_string<C, S>::operator=(const basic_string& other)
{
    if (this == &other)
        return *this;
    // other is const, so data() below is the overload that does not allocate, and the source keeps
    // its storage state.
    if (other.is_external())
        AssignExternal(other.m_data, other.m_size);
    else
        assign(other.data(), other.m_size);
    return *this;
}

template <class C, class S>
basic_string<C, S>& basic_string<C, S>::operator=(basic_string&& other) noexcept
{
    if (this == &other)
        return *this;
    // A heap buffer can change hands only between strings of one label: it must be freed with the
    // label it was allocated with.
    if (other.m_data != nullptr && (other.m_capacity == 0 || other.m_label == m_label))
    {
        if (m_data != nullptr && m_capacity != 0)
            MemoryFree(m_data, m_label);
        // The three fields move together: a capacity of 0 taken from other makes this string an
        // external reference to the same characters.
        m_data = other.m_data;
        m_capacity = other.m_capacity;
        m_size = other.m_size;
        other.m_data = nullptr;
        other.m_size = 0;
        other.m_inline[0] = 0;
        return *this;
    }
    // Reached for an inline source or a heap buffer under another label. The characters are
    // copied, and other keeps its text instead of becoming empty.
    assign(other.data(), other.m_size);
    return *this;
}

// The capacity leaves out the terminator, hence the + 1. Callers first check against max_size(),
// which keeps the byte count from wrapping, and they test the result for null.
template <class C, class S>
C* basic_string<C, S>::AllocateBuffer(size_type capacity)
{
    return static_cast<C*>(MemoryAllocate((capacity + 1) * sizeof(C), 16, m_label, 0, __FILE__, __LINE__));
}

template <class C, class S>
basic_string<C, S>& basic_string<C, S>::assign(const C* p, size_type n)
{
    if (p == nullptr)
        n = 0;
    // A length over the limit leaves the current text as it was, whereas a failed allocation
    // further down leaves an empty string.
    if (n > max_size())
        return *this;
    const bool owned = owns_data();
    C* dst = CharStorage();

    // Own characters (only for owned storage; an external text is never written into): move them
    // to the front without reallocating.
    if (owned && n != 0 && PointsInto(p, dst, m_size))
    {
        // With "hello world", assigning from offset 6 with n = 20 cuts n to 11 - 6 = 5, moves
        // "world" to the front and sets the size to 5.
        size_type offset = static_cast<size_type>(p - dst);
        if (n > m_size - offset)
            n = m_size - offset;
        if (offset != 0)
            std::memmove(dst, p, n * sizeof(C));
        dst[n] = 0;
        m_size = n;
        return *this;
    }

    // Enough owned room: copy in place.
    if (owned && capacity() >= n)
    {
        // p may be null when n is 0, hence the test. memmove is used because p can still lie in
        // this buffer beyond m_size, which PointsInto does not count.
        if (n != 0)
            std::memmove(dst, p, n * sizeof(C));
        dst[n] = 0;
        m_size = n;
        return *this;
    }

    // Replace the storage. The new buffer is filled before the old one is released.
    C* oldHeap = (m_data != nullptr && m_capacity != 0) ? m_data : nullptr;
    if (n <= kInlineCapacity)
    {
        // Heap buffers have more room than kInlineCapacity, so a text this short gets here only
        // when an external reference is being replaced. Going through tmp keeps the copy right
        // even if p points into this object's inline bytes.
        C tmp[kInlineCapacity + 1];
        if (n != 0)
            std::memcpy(tmp, p, n * sizeof(C));
        std::memcpy(m_inline, tmp, n * sizeof(C));
        m_inline[n] = 0;
        m_data = nullptr;
        m_size = n;
    }
    else
    {
        // The buffer is sized to exactly n; spare room comes from appends, not from assignment.
        C* buffer = AllocateBuffer(n);
        if (buffer == nullptr)
        {
            // The memory manager has reported the failure; leave an empty string behind.
            if (oldHeap != nullptr)
                MemoryFree(oldHeap, m_label);
            m_data = nullptr;
            m_size = 0;
            m_inline[0] = 0;
            return *this;
        }
        std::memcpy(buffer, p, n * sizeof(C));
        buffer[n] = 0;
        m_data = buffer;
        m_capacity = n;
        m_size = n;
    }
    if (oldHeap != nullptr)
        MemoryFree(oldHeap, m_label);
    return *this;
}

// Copies characters even when other is an external reference, unlike operator=, which would share
// them. A pos past the end gives an empty text, and other may be this same string, since assign
// handles its own characters.
template <class C, class S>
basic_string<C, S>& basic_string<C, S>::assign(const basic_string& other, size_type pos, size_type count)
{
    if (pos > other.m_size)
        pos = other.m_size;
    if (count > other.m_size - pos)
        count = other.m_size - pos;
    return assign(other.data() + pos, count);
}

template <class C, class S>
basic_string<C, S>& basic_string<C, S>::assign(size_type count, C c)
{
    if (count > max_size())
        return *this;
    // Clearing first drops an external reference, so resize does not copy characters that are
    // about to be overwritten.
    clear();
    resize(count);
    // After a failed allocation m_size is still 0, so nothing is filled. The terminator has
    // already been written by resize.
    if (m_size == count)
    {
        C* d = CharStorage();
        for (size_type i = 0; i < count; ++i)
            d[i] = c;
    }
    return *this;
}

// Stores the pointer without copying. An owned buffer is released first, while m_capacity still
// says that it is owned.
template <class C, class S>
void basic_string<C, S>::AssignExternal(const C* text, size_type length)
{
    if (m_data != nullptr && m_capacity != 0)
        MemoryFree(m_data, m_label);
    if (text == nullptr)
    {
        m_data = nullptr;
        m_size = 0;
        m_inline[0] = 0;
        return;
    }
    m_data = const_cast<C*>(text);
    // Zero marks the characters as not owned, so neither the destructor nor a later assignment
    // frees them. A non-null text of length 0 is still an external reference.
    m_capacity = 0;
    m_size = length;
}

template <class C, class S>
void basic_string<C, S>::swap(basic_string& other)
{
    if (this == &other)
        return;
    // With both m_data pointers set, the shared bytes hold a capacity on both sides, so exchanging
    // three fields is enough, external references included. An inline text has no pointer to
    // exchange, and a buffer must stay with its label.
    if (m_label == other.m_label && m_data != nullptr && other.m_data != nullptr)
    {
        C* d = m_data;
        m_data = other.m_data;
        other.m_data = d;
        uint64_t c = m_capacity;
        m_capacity = other.m_capacity;
        other.m_capacity = c;
        uint64_t s = m_size;
        m_size = other.m_size;
        other.m_size = s;
        return;
    }
    // The slow path copies through a temporary, so each string keeps its own label and gets
    // storage allocated under it.
    basic_string tmp(MemLabel::TempAlloc);
    tmp = *this;
    *this = other;
    other = tmp;
}

// Moves the text between inline, heap and external storage without changing it. A request below
// the current size is raised to that size, and on a failed allocation the string stays exactly as
// it was.
template <class C, class S>
void basic_string<C, S>::SetCapacity(size_type n)
{
    if (n < m_size)
        n = m_size;
    if (n > max_size())
        return;
    if (m_data == nullptr)
    {
        if (n <= kInlineCapacity)
            return;
        C* buffer = AllocateBuffer(n);
        if (buffer == nullptr)
            return;
        // The + 1 brings the terminator along. The copy must come before m_capacity is set,
        // because that write lands on the inline characters.
        std::memcpy(buffer, m_inline, (m_size + 1) * sizeof(C));
        m_data = buffer;
        m_capacity = n;
        return;
    }
    if (m_capacity != 0)
    {
        if (n <= kInlineCapacity)
        {
            // The heap pointer is kept aside because filling m_inline destroys m_capacity and
            // m_data is about to be cleared. A string of size 5 in a buffer of 40 comes back
            // inline this way on shrink_to_fit.
            C* old = m_data;
            std::memcpy(m_inline, old, m_size * sizeof(C));
            m_inline[m_size] = 0;
            m_data = nullptr;
            MemoryFree(old, m_label);
            return;
        }
        if (n == m_capacity)
            return;
        // n is at least m_size here, so the text and its terminator fit in the resized block. The
        // fields change only once the result is known to be non-null.
        C* buffer = static_cast<C*>(MemoryReallocate(m_data, (n + 1) * sizeof(C), 16, m_label, 0, __FILE__, __LINE__));
        if (buffer == nullptr)
            return;
        m_data = buffer;
        m_capacity = n;
        return;
    }
    // External reference: copy the characters into storage of our own.
    if (n <= kInlineCapacity)
    {
        C tmp[kInlineCapacity + 1];
        std::memcpy(tmp, m_data, m_size * sizeof(C));
        std::memcpy(m_inline, tmp, m_size * sizeof(C));
        m_inline[m_size] = 0;
        m_data = nullptr;
        return;
    }
    C* buffer = AllocateBuffer(n);
    if (buffer == nullptr)
        return;
    std::memcpy(buffer, m_data, m_size * sizeof(C));
    // The external text may have no terminator, so one is written instead of copied.
    buffer[m_size] = 0;
    m_data = buffer;
    m_capacity = n;
}

template <class C, class S>
void basic_string<C, S>::EnsureCapacity(size_type n)
{
    size_type c = capacity();
    // An external reference reports its length as its capacity, so the equal case needs its own
    // test. For an external text of 20, reserve(20) makes an owned copy, while reserve(10) leaves
    // the reference alone.
    if (n > c || (n == c && is_external()))
        SetCapacity(n);
}

// Sets the length and the terminator, but leaves added characters unset for the caller to write.
// If memory runs out m_size stays unchanged, which is how append, insert and replace detect the
// failure.
template <class C, class S>
void basic_string<C, S>::resize(size_type n, bool geometric)
{
    if (n > max_size())
        return;
    size_type c = capacity();
    if (c < n)
    {
        size_type target = n;
        // From capacity 15, a geometric request for 16 gets 30, while a request for 40 gets 40
        // because doubling would not reach it. This keeps repeated small appends from reallocating
        // each time.
        if (geometric && 2 * c > n)
            target = 2 * c > max_size() ? max_size() : 2 * c;
        SetCapacity(target);
        if (capacity() < n || is_external())
            return;  // allocation failed; reported by the memory manager
    }
    else
    {
        // Shortening also writes a terminator, at index n, and that must not land in characters
        // owned by someone else.
        MakeOwned();
        if (is_external())
            return;
    }
    m_size = n;
    CharStorage()[n] = 0;
}

template <class C, class S>
void basic_string<C, S>::resize(size_type n, C fill, bool geometric)
{
    size_type old = m_size;
    resize(n, geometric);
    // The size check skips the fill when the allocation failed; when the text gets shorter there
    // is nothing to fill.
    if (m_size == n && n > old)
    {
        C* d = CharStorage();
        for (size_type i = old; i < n; ++i)
            d[i] = fill;
    }
}

template <class C, class S>
void basic_string<C, S>::clear() noexcept
{
    // Dropping the pointer first makes CharStorage() return m_inline, so the terminator below is
    // not written into the external text.
    if (m_data != nullptr && m_capacity == 0)
        m_data = nullptr;
    m_size = 0;
    CharStorage()[0] = 0;
}

template <class C, class S>
void basic_string<C, S>::Deallocate() noexcept
{
    // m_capacity has to be read before m_inline[0] is reset, since the two share storage. The
    // label stays, so the string can be filled again.
    if (m_data != nullptr && m_capacity != 0)
        MemoryFree(m_data, m_label);
    m_data = nullptr;
    m_size = 0;
    m_inline[0] = 0;
}

template <class C, class S>
const C* basic_string<C, S>::c_str() const
{
    if (m_data != nullptr && m_capacity == 0)
    {
        // Copies the external characters into owned storage, where there is room for a terminator.
        // Pointers obtained earlier from data() keep pointing at the external text, not at this
        // copy.
        const_cast<basic_string*>(this)->SetCapacity(m_size);
        if (m_data != nullptr && m_capacity == 0)
        {
            static const C kEmpty[1] = {0};
            return kEmpty;  // out of memory: the text cannot be terminated
        }
    }
    return m_data != nullptr ? m_data : m_inline;
}

template <class C, class S>
const C* basic_string<C, S>::end() const
{
    return c_str() + m_size;
}

// The non-const data(), begin() and operator[] come through here, so even a read through a
// non-const string may copy an external text and change the address of its characters.
template <class C, class S>
C* basic_string<C, S>::MutableData()
{
    MakeOwned();
    return CharStorage();
}

template <class C, class S>
basic_string<C, S>& basic_string<C, S>::append(const C* p, size_type n)
{
    if (n == 0 || p == nullptr)
        return *this;
    size_type s = m_size;
    // Written as a subtraction because s + n could wrap for a huge n.
    if (n > max_size() - s)
        return *this;
    // This is the non-const data(), so an external text is normally turned into owned storage at
    // this point, before the overlap test.
    const C* old = data();
    bool inside = PointsInto(p, old, s);
    size_type offset = inside ? static_cast<size_type>(p - old) : 0;
    if (inside && n > s - offset)
        n = s - offset;  // never read past the current text
    resize(s + n, true);
    if (m_size != s + n)
        return *this;
    C* d = CharStorage();
    // resize may have moved the text, so the source is found again by its offset. Appending 10
    // characters from offset 5 of a full 15-character inline string moves it to the heap, and the
    // old inline bytes then hold m_capacity.
    if (inside)
        p = d + offset;
    std::memmove(d + s, p, n * sizeof(C));
    return *this;
}

template <class C, class S>
basic_string<C, S>& basic_string<C, S>::append(const basic_string& other, size_type pos, size_type count)
{
    // A start past the end appends nothing. other may be this string, because the call below
    // handles its own characters.
    if (pos > other.m_size)
        return *this;
    if (count > other.m_size - pos)
        count = other.m_size - pos;
    return append(other.data() + pos, count);
}

template <class C, class S>
basic_string<C, S>& basic_string<C, S>::append(size_type count, C c)
{
    if (count == 0 || count > max_size() - m_size)
        return *this;
    size_type s = m_size;
    resize(s + count, true);
    if (m_size != s + count)
        return *this;
    C* d = CharStorage();
    for (size_type i = s; i < s + count; ++i)
        d[i] = c;
    return *this;
}

template <class C, class S>
basic_string<C, S>& basic_string<C, S>::insert(size_type pos, const C* p, size_type n)
{
    if (p == nullptr || n == 0)
        return *this;
    // A position past the end is pulled back to it, which turns the insertion into an append.
    if (pos > m_size)
        pos = m_size;
    if (PointsInto(p, data(), m_size))
    {
        // Own characters: copy them out first (never past the current text).
        size_type available = m_size - static_cast<size_type>(p - data());
        basic_string tmp(p, n > available ? available : n, MemLabel::TempAlloc);
        // The recursion goes one level deep, since tmp's characters lie outside this string.
        return insert(pos, tmp.data(), tmp.size());
    }
    size_type s = m_size;
    if (n > max_size() - s)
        return *this;
    resize(s + n, true);
    if (m_size != s + n)
        return *this;
    C* d = CharStorage();
    // The tail moves right to open the gap before the new text goes in. Inserting "cd" at 2 in
    // "abef" moves "ef" from 2 to 4 and then fills 2 and 3. The terminator is already in place
    // from resize.
    std::memmove(d + pos + n, d + pos, (s - pos) * sizeof(C));
    std::memcpy(d + pos, p, n * sizeof(C));
    return *this;
}

template <class C, class S>
basic_string<C, S>& basic_string<C, S>::insert(size_type pos, size_type count, C c)
{
    if (count == 0)
        return *this;
    // A run that fits inline needs no heap allocation for the temporary.
    basic_string tmp(count, c, MemLabel::TempAlloc);
    return insert(pos, tmp.data(), tmp.size());
}

template <class C, class S>
basic_string<C, S>& basic_string<C, S>::erase(size_type pos, size_type count)
{
    if (pos >= m_size)
        return *this;
    size_type k = m_size - pos;
    if (count < k)
        k = count;
    if (k == 0)
        return *this;
    // Closing the gap writes into the text, so an external reference has to be owned first; if
    // that fails the text is left as it was.
    MakeOwned();
    if (is_external())
        return *this;
    C* d = CharStorage();
    // For "abcdef", erase(1, 2) moves the 3 characters "def" from 3 to 1 and leaves "adef". The
    // capacity does not change.
    std::memmove(d + pos, d + pos + k, (m_size - pos - k) * sizeof(C));
    m_size -= k;
    d[m_size] = 0;
    return *this;
}

template <class C, class S>
C* basic_string<C, S>::erase(const C* position)
{
    size_type pos = static_cast<size_type>(position - data());
    erase(pos, 1);
    // The result is rebuilt from the index and points at the character that followed the erased
    // one, or at the terminator if none is left.
    return MutableData() + (pos < m_size ? pos : m_size);
}

template <class C, class S>
C* basic_string<C, S>::erase(const C* first, const C* last)
{
    size_type pos = static_cast<size_type>(first - data());
    erase(pos, static_cast<size_type>(last - first));
    return MutableData() + (pos < m_size ? pos : m_size);
}

template <class C, class S>
basic_string<C, S>& basic_string<C, S>::replace(size_type pos, size_type count, const C* p, size_type n)
{
    // A null text turns the call into a plain erase of the range.
    if (p == nullptr)
        n = 0;
    if (pos > m_size)
        pos = m_size;
    if (count > m_size - pos)
        count = m_size - pos;
    if (n != 0 && PointsInto(p, data(), m_size))
    {
        size_type available = m_size - static_cast<size_type>(p - data());
        basic_string tmp(p, n > available ? available : n, MemLabel::TempAlloc);
        return replace(pos, count, tmp.data(), tmp.size());
    }
    size_type s = m_size;
    if (n > count)
    {
        if (n - count > max_size() - s)
            return *this;
        resize(s + (n - count), true);
        if (m_size != s + (n - count))
            return *this;
        C* d = CharStorage();
        // When the text grows, the tail must move out of the way first or the new characters would
        // overwrite it. Replacing "b" in "abc" with "XYZ" moves "c" from 2 to 4, then writes at 1,
        // giving "aXYZc".
        std::memmove(d + pos + n, d + pos + count, (s - pos - count) * sizeof(C));
        std::memcpy(d + pos, p, n * sizeof(C));
    }
    else
    {
        MakeOwned();
        if (is_external())
            return *this;
        C* d = CharStorage();
        // Here the new text fits in the range being replaced, so it is written first and the tail
        // then closes up. For "abcdef", replace(1, 3, "XY") writes at 1 and moves "ef" from 4 to
        // 3, giving "aXYef".
        if (n != 0)
            std::memcpy(d + pos, p, n * sizeof(C));
        std::memmove(d + pos + n, d + pos + count, (s - pos - count) * sizeof(C));
        m_size = s - (count - n);
        d[m_size] = 0;
    }
    return *this;
}

template <class C, class S>
basic_string<C, S> basic_string<C, S>::substr(size_type pos, size_type count) const
{
    basic_string result(m_label);
    if (pos > m_size)
        pos = m_size;
    if (count > m_size - pos)
        count = m_size - pos;
    // assign copies, so the result does not depend on this string's storage, even when this string
    // is an external reference.
    result.assign(data() + pos, count);
    return result;
}

template <class C, class S>
typename basic_string<C, S>::size_type basic_string<C, S>::find(const C* needle, size_type pos, size_type n) const
{
    // An empty needle matches at pos as given, without comparing pos to the size.
    if (n == 0)
        return pos;
    // This check also keeps m_size - n below from wrapping. In "banana", "ana" from position 2 has
    // 3 as its last possible start, and that is where it matches.
    if (pos > m_size || n > m_size - pos)
        return npos;
    const C* d = data();
    const C first = needle[0];
    for (size_type i = pos, last = m_size - n; i <= last; ++i)
    {
        if (d[i] == first && std::memcmp(d + i, needle, n * sizeof(C)) == 0)
            return i;
    }
    return npos;
}

template <class C, class S>
typename basic_string<C, S>::size_type basic_string<C, S>::find(C c, size_type pos) const
{
    const C* d = data();
    for (size_type i = pos; i < m_size; ++i)
        if (d[i] == c)
            return i;
    return npos;
}

template <class C, class S>
typename basic_string<C, S>::size_type basic_string<C, S>::rfind(const C* needle, size_type pos, size_type n) const
{
    if (n > m_size)
        return npos;
    // The search starts at the last place where the needle still fits, or at pos if that is
    // earlier. An empty needle returns this start.
    size_type i = m_size - n;
    if (pos < i)
        i = pos;
    if (n == 0)
        return i;
    const C* d = data();
    for (;; --i)
    {
        if (std::memcmp(d + i, needle, n * sizeof(C)) == 0)
            return i;
        // The index is unsigned, so zero is tested before the decrement; a condition such as i >=
        // 0 would not end the loop.
        if (i == 0)
            return npos;
    }
}

template <class C, class S>
typename basic_string<C, S>::size_type basic_string<C, S>::rfind(C c, size_type pos) const
{
    if (m_size == 0)
        return npos;
    const C* d = data();
    // The empty case has already returned, so m_size - 1 cannot wrap. The default pos of npos
    // starts at the last character.
    for (size_type i = pos < m_size - 1 ? pos : m_size - 1;; --i)
    {
        if (d[i] == c)
            return i;
        if (i == 0)
            return npos;
    }
}

template <class C, class S>
typename basic_string<C, S>::size_type basic_string<C, S>::find_first_of(const C* set, size_type pos) const
{
    const C* d = data();
    for (size_type i = pos; i < m_size; ++i)
        if (InSet(d[i], set))
            return i;
    return npos;
}

template <class C, class S>
typename basic_string<C, S>::size_type basic_string<C, S>::find_first_not_of(const C* set, size_type pos) const
{
    if (pos >= m_size)
        return npos;
    const C* d = data();
    for (size_type i = pos; i < m_size; ++i)
        if (!InSet(d[i], set))
            return i;
    return npos;
}

template <class C, class S>
typename basic_string<C, S>::size_type basic_string<C, S>::find_first_not_of(C c, size_type pos) const
{
    const C* d = data();
    for (size_type i = pos; i < m_size; ++i)
        if (d[i] != c)
            return i;
    return npos;
}

template <class C, class S>
typename basic_string<C, S>::size_type basic_string<C, S>::find_last_of(const C* set, size_type pos) const
{
    if (m_size == 0)
        return npos;
    const C* d = data();
    for (size_type i = pos < m_size - 1 ? pos : m_size - 1;; --i)
    {
        if (InSet(d[i], set))
            return i;
        if (i == 0)
            return npos;
    }
}

// Gives the index of the last character to keep when trimming: "ab  " with a set of one space
// returns 1. A text made up entirely of set characters returns npos.
template <class C, class S>
typename basic_string<C, S>::size_type basic_string<C, S>::find_last_not_of(const C* set, size_type pos) const
{
    if (m_size == 0)
        return npos;
    const C* d = data();
    for (size_type i = pos < m_size - 1 ? pos : m_size - 1;; --i)
    {
        if (!InSet(d[i], set))
            return i;
        if (i == 0)
            return npos;
    }
}

template <class C, class S>
typename basic_string<C, S>::size_type basic_string<C, S>::find_last_not_of(C c, size_type pos) const
{
    if (m_size == 0)
        return npos;
    const C* d = data();
    for (size_type i = pos < m_size - 1 ? pos : m_size - 1;; --i)
    {
        if (d[i] != c)
            return i;
        if (i == 0)
            return npos;
    }
}

template <class C, class S>
int basic_string<C, S>::compare(const C* text, size_type length) const noexcept
{
    return CompareUnsigned(data(), m_size, text, length);
}

// Only this string's side is cut to a range; other takes part in full. Comparing positions 0 to 2
// of "abcdef" with "abc" gives 0.
template <class C, class S>
int basic_string<C, S>::compare(size_type pos, size_type count, const basic_string& other) const noexcept
{
    if (pos > m_size)
        pos = m_size;
    if (count > m_size - pos)
        count = m_size - pos;
    return CompareUnsigned(data() + pos, count, other.data(), other.size());
}

template <class C, class S>
int basic_string<C, S>::compare(size_type pos, size_type count, const C* text) const noexcept
{
    if (pos > m_size)
        pos = m_size;
    if (count > m_size - pos)
        count = m_size - pos;
    return CompareUnsigned(data() + pos, count, text, CharLength(text));
}

// The header declares this instantiation extern, so the members defined in this file are emitted
// here for the whole program. Another character type would need its own line.
template class basic_string<char, StringStorageDefault<char> >;

static string Concat(const char* a, size_t na, MemoryLabel label, const char* b, size_t nb)
{
    string result(label);
    // Reserving the sum first lets both copies land in the same storage: 10 and 12 characters
    // share one buffer of capacity 22, and a sum of up to 15 stays inline.
    result.reserve(na + nb);
    result.assign(a, na);
    result.append(b, nb);
    return result;
}

string operator+(const string& a, const string& b) { return Concat(a.data(), a.size(), a.get_label(), b.data(), b.size()); }
string operator+(const string& a, const char* b) { return Concat(a.data(), a.size(), a.get_label(), b, b ? std::strlen(b) : 0); }
// A null C string counts as empty text. The left operand has no label here, so the result uses
// b's.
string operator+(const char* a, const string& b) { return Concat(a, a ? std::strlen(a) : 0, b.get_label(), b.data(), b.size()); }
string operator+(const string& a, char b) { return Concat(a.data(), a.size(), a.get_label(), &b, 1); }
string operator+(char a, const string& b) { return Concat(&a, 1, b.get_label(), b.data(), b.size()); }

size_t HashString(const char* text, size_t length) noexcept
{
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < length; ++i)
    {
        // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, which
        // would flip the upper bits of h. The XOR comes before the multiplication, as FNV-1a
        // requires; an empty text returns the starting value.
        h ^= static_cast<unsigned char>(text[i]);
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
}
}  // namespace core
