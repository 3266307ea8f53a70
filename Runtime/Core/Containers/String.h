#pragma once
// core::string: the engine's byte string.
//
// Texts of up to 15 characters live inside the object; longer texts live in a heap buffer allocated
// under the string's memory label; a string may also refer to characters it does not own (an
// "external reference", capacity 0). Only the char instantiation exists; its members are compiled
// once in String.cpp so this widely included header stays light.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include "Runtime/Core/Allocator/MemoryLabel.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

namespace core
{
template <class CharT>
struct StringStorageDefault
{
    using value_type = CharT;
    enum : size_t { kInlineCapacity = 16 / sizeof(CharT) - 1 };
};

template <class CharT, class StorageT = StringStorageDefault<CharT> >
class basic_string
{
public:
    using value_type = CharT;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using iterator = CharT*;
    using const_iterator = const CharT*;
    using reference = CharT&;
    using const_reference = const CharT&;

    static constexpr size_type npos = static_cast<size_type>(-1);
    static constexpr size_type kInlineCapacity = StorageT::kInlineCapacity;

    // Construction. The label is fixed for the life of the string.
    basic_string() noexcept : m_data(nullptr), m_size(0), m_label(MemLabel::String) { m_inline[0] = 0; }
    explicit basic_string(MemoryLabel label) noexcept : m_data(nullptr), m_size(0), m_label(label) { m_inline[0] = 0; }
    // Up to the NUL, label 66. Short texts are copied inline without a call.
    basic_string(const CharT* text) : m_data(nullptr), m_size(0), m_label(MemLabel::String)
    {
        m_inline[0] = 0;
        if (text != nullptr)
            InitFrom(text, CharLength(text));
    }
    // length characters, NULs included.
    basic_string(const CharT* text, size_type length, MemoryLabel label = MemLabel::String)
        : m_data(nullptr), m_size(0), m_label(label)
    {
        m_inline[0] = 0;
        if (text != nullptr)
            InitFrom(text, length);
    }
    // An int second argument would be ambiguous between a length and a label: pass a size_t
    // length, or use ConstructWithLabel for a C string with a label.
    basic_string(const CharT* text, int) = delete;
    basic_string(const CharT* first, const CharT* last, MemoryLabel label = MemLabel::String);
    basic_string(size_type count, CharT c, MemoryLabel label = MemLabel::String);
    explicit basic_string(std::basic_string_view<CharT> text, MemoryLabel label = MemLabel::String);
    basic_string(const basic_string& other);                                          // takes other's label
    basic_string(const basic_string& other, MemoryLabel label);
    basic_string(basic_string&& other) noexcept;                                      // takes other's label
    ~basic_string()
    {
        if (m_data != nullptr && m_capacity != 0)
            MemoryFree(m_data, m_label);
    }

    // Named forms of the constructors.
    static basic_string ConstructWithLabel(const CharT* text, MemoryLabel label)
    {
        return basic_string(text, text ? CharLength(text) : 0, label);
    }
    static basic_string ConstructFromBuffer(const CharT* text, size_type length, MemoryLabel label)
    {
        return basic_string(text, length, label);
    }
    template <class StdString>
    static basic_string ConstructFromStdString(const StdString& text, MemoryLabel label)
    {
        return basic_string(text.data(), text.size(), label);
    }
    // A string referring to characters it does not own; they must outlive it (or its next change).
    static basic_string CreateExternal(const CharT* text, size_type length, MemoryLabel label = MemLabel::String)
    {
        basic_string s(label);
        s.AssignExternal(text, length);
        return s;
    }

    // Assignment keeps this string's label. An external source makes this an external reference too.
    basic_string& operator=(const basic_string& other);
    basic_string& operator=(basic_string&& other) noexcept;
    basic_string& operator=(const CharT* text) { return assign(text); }
    basic_string& operator=(CharT c) { return assign(&c, 1); }
    basic_string& operator=(std::basic_string_view<CharT> text) { return assign(text.data(), text.size()); }
    basic_string& assign(const CharT* text, size_type length);
    basic_string& assign(const CharT* text) { return assign(text, text ? CharLength(text) : 0); }
    basic_string& assign(const basic_string& other) { return *this = other; }
    basic_string& assign(const basic_string& other, size_type pos, size_type count);
    basic_string& assign(size_type count, CharT c);
    void AssignExternal(const CharT* text, size_type length);
    void swap(basic_string& other);

    // Size and capacity.
    size_type size() const noexcept { return m_size; }
    size_type length() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    size_type capacity() const noexcept { return m_data == nullptr ? kInlineCapacity : (m_capacity != 0 ? m_capacity : m_size); }
    size_type max_size() const noexcept { return (npos >> 2) - 1; }
    void resize(size_type n, bool geometric = false);
    void resize(size_type n, CharT fill, bool geometric = false);
    void reserve(size_type n) { EnsureCapacity(n); }
    void EnsureCapacity(size_type n);
    void SetCapacity(size_type n);
    void shrink_to_fit() { SetCapacity(m_size); }
    void clear() noexcept;            // size 0, capacity kept (an external reference becomes empty inline)
    void Deallocate() noexcept;       // frees an owned buffer; empty and inline afterwards

    // Storage state.
    bool is_inline() const noexcept { return m_data == nullptr; }
    bool owns_data() const noexcept { return m_data == nullptr || m_capacity != 0; }
    bool is_external() const noexcept { return m_data != nullptr && m_capacity == 0; }
    MemoryLabel get_memory_label() const noexcept { return m_label; }
    MemoryLabel get_label() const noexcept { return m_label; }

    // Access. c_str and end turn an external reference into owned storage so the text is
    // terminated; data() never allocates and is terminated only for owned storage.
    const CharT* c_str() const;
    const CharT* data() const noexcept { return m_data != nullptr ? m_data : m_inline; }
    CharT* data() { return MutableData(); }
    const CharT* begin() const noexcept { return data(); }
    const CharT* end() const;
    CharT* begin() { return MutableData(); }
    CharT* end() { return MutableData() + m_size; }
    const CharT* cbegin() const noexcept { return data(); }
    const CharT* cend() const noexcept { return data() + m_size; }
    const CharT& operator[](size_type i) const noexcept { return data()[i]; }
    CharT& operator[](size_type i) { return MutableData()[i]; }
    const CharT& at(size_type i) const noexcept { return data()[i]; }
    CharT& at(size_type i) { return MutableData()[i]; }
    const CharT& front() const noexcept { return data()[0]; }
    const CharT& back() const noexcept { return data()[m_size - 1]; }
    CharT& front() { return MutableData()[0]; }
    CharT& back() { return MutableData()[m_size - 1]; }
    operator std::basic_string_view<CharT>() const noexcept { return std::basic_string_view<CharT>(data(), m_size); }
    std::basic_string_view<CharT> view() const noexcept { return std::basic_string_view<CharT>(data(), m_size); }

    // Changes. Appends grow the capacity geometrically.
    basic_string& append(const CharT* text, size_type length);
    basic_string& append(const CharT* text) { return append(text, CharLength(text)); }
    basic_string& append(const basic_string& other) { return append(other.data(), other.size()); }
    basic_string& append(const basic_string& other, size_type pos, size_type count);
    basic_string& append(size_type count, CharT c);
    basic_string& append(std::basic_string_view<CharT> text) { return append(text.data(), text.size()); }
    basic_string& operator+=(const basic_string& other) { return append(other.data(), other.size()); }
    basic_string& operator+=(const CharT* text) { return append(text, CharLength(text)); }
    basic_string& operator+=(CharT c)
    {
        push_back(c);
        return *this;
    }
    basic_string& operator+=(std::basic_string_view<CharT> text) { return append(text.data(), text.size()); }
    void push_back(CharT c)
    {
        // Room in owned storage: no call.
        if (m_data == nullptr ? m_size < kInlineCapacity : (m_capacity != 0 && m_size < m_capacity))
        {
            CharT* d = CharStorage();
            d[m_size] = c;
            d[++m_size] = 0;
            return;
        }
        append(&c, 1);
    }
    void pop_back() { if (m_size != 0) erase(m_size - 1, 1); }
    basic_string& insert(size_type pos, const CharT* text, size_type length);
    basic_string& insert(size_type pos, const CharT* text) { return insert(pos, text, CharLength(text)); }
    basic_string& insert(size_type pos, const basic_string& other) { return insert(pos, other.data(), other.size()); }
    basic_string& insert(size_type pos, size_type count, CharT c);
    basic_string& erase(size_type pos = 0, size_type count = npos);
    CharT* erase(const CharT* position);
    CharT* erase(const CharT* first, const CharT* last);
    basic_string& replace(size_type pos, size_type count, const CharT* text, size_type length);
    basic_string& replace(size_type pos, size_type count, const CharT* text) { return replace(pos, count, text, CharLength(text)); }
    basic_string& replace(size_type pos, size_type count, const basic_string& other)
    {
        return replace(pos, count, other.data(), other.size());
    }
    basic_string substr(size_type pos = 0, size_type count = npos) const;

    // Search. Positions are unsigned; a failed search returns npos.
    size_type find(const CharT* needle, size_type pos, size_type needleLength) const;
    size_type find(const CharT* needle, size_type pos = 0) const { return find(needle, pos, CharLength(needle)); }
    size_type find(const basic_string& needle, size_type pos = 0) const { return find(needle.data(), pos, needle.size()); }
    size_type find(CharT c, size_type pos = 0) const;
    size_type rfind(const CharT* needle, size_type pos, size_type needleLength) const;
    size_type rfind(const CharT* needle, size_type pos = npos) const { return rfind(needle, pos, CharLength(needle)); }
    size_type rfind(const basic_string& needle, size_type pos = npos) const { return rfind(needle.data(), pos, needle.size()); }
    size_type rfind(CharT c, size_type pos = npos) const;
    size_type find_first_of(const CharT* set, size_type pos = 0) const;
    size_type find_first_of(CharT c, size_type pos = 0) const { return find(c, pos); }
    size_type find_first_not_of(const CharT* set, size_type pos = 0) const;
    size_type find_first_not_of(CharT c, size_type pos = 0) const;
    size_type find_last_of(const CharT* set, size_type pos = npos) const;
    size_type find_last_of(CharT c, size_type pos = npos) const { return rfind(c, pos); }
    size_type find_last_not_of(const CharT* set, size_type pos = npos) const;
    size_type find_last_not_of(CharT c, size_type pos = npos) const;
    bool contains(const CharT* needle) const { return find(needle) != npos; }
    bool contains(CharT c) const { return find(c) != npos; }

    // Comparison: byte order with bytes taken as unsigned; on an equal prefix the shorter is less.
    int compare(const CharT* text, size_type length) const noexcept;
    int compare(const basic_string& other) const noexcept { return compare(other.data(), other.size()); }
    int compare(const CharT* text) const noexcept { return compare(text, CharLength(text)); }
    int compare(size_type pos, size_type count, const basic_string& other) const noexcept;
    int compare(size_type pos, size_type count, const CharT* text) const noexcept;
    bool equals(const CharT* text, size_type length) const noexcept
    {
        return m_size == length && (length == 0 || std::memcmp(data(), text, length * sizeof(CharT)) == 0);
    }

    static size_type CharLength(const CharT* text) noexcept { return std::char_traits<CharT>::length(text); }

private:
    CharT* MutableData();              // makes an external reference owned first
    CharT* CharStorage() noexcept { return m_data != nullptr ? m_data : m_inline; }
    void MakeOwned() { if (m_data != nullptr && m_capacity == 0) SetCapacity(m_size); }
    void InitFrom(const CharT* text, size_type length)
    {
        if (length <= kInlineCapacity)
        {
            for (size_type i = 0; i < length; ++i)
                m_inline[i] = text[i];
            m_inline[length] = 0;
            m_size = length;
        }
        else
            assign(text, length);
    }
    CharT* AllocateBuffer(size_type capacity);

    // Field order and widths are part of the layout: data, capacity-or-inline, size, label.
    // c_str() on a const string may turn an external reference into owned storage, hence mutable.
    mutable CharT* m_data;
    union
    {
        mutable uint64_t m_capacity;
        mutable CharT m_inline[16 / sizeof(CharT)];
    };
    mutable uint64_t m_size;
    MemoryLabel m_label;
};

using string = basic_string<char, StringStorageDefault<char> >;
extern template class basic_string<char, StringStorageDefault<char> >;

static_assert(sizeof(string) == 40, "core::string layout: data, capacity/inline, size, label");

// Equality and order.
template <class C, class S>
inline bool operator==(const basic_string<C, S>& a, const basic_string<C, S>& b) noexcept { return a.equals(b.data(), b.size()); }
template <class C, class S>
inline bool operator==(const basic_string<C, S>& a, const C* b) noexcept { return a.equals(b, basic_string<C, S>::CharLength(b)); }
template <class C, class S>
inline bool operator==(const C* a, const basic_string<C, S>& b) noexcept { return b.equals(a, basic_string<C, S>::CharLength(a)); }
template <class C, class S>
inline bool operator==(const basic_string<C, S>& a, std::basic_string_view<C> b) noexcept { return a.equals(b.data(), b.size()); }
template <class C, class S>
inline bool operator!=(const basic_string<C, S>& a, const basic_string<C, S>& b) noexcept { return !(a == b); }
template <class C, class S>
inline bool operator!=(const basic_string<C, S>& a, const C* b) noexcept { return !(a == b); }
template <class C, class S>
inline bool operator!=(const C* a, const basic_string<C, S>& b) noexcept { return !(b == a); }
template <class C, class S>
inline bool operator<(const basic_string<C, S>& a, const basic_string<C, S>& b) noexcept { return a.compare(b) < 0; }
template <class C, class S>
inline bool operator>(const basic_string<C, S>& a, const basic_string<C, S>& b) noexcept { return b.compare(a) < 0; }
template <class C, class S>
inline bool operator<=(const basic_string<C, S>& a, const basic_string<C, S>& b) noexcept { return a.compare(b) <= 0; }
template <class C, class S>
inline bool operator>=(const basic_string<C, S>& a, const basic_string<C, S>& b) noexcept { return a.compare(b) >= 0; }

// Concatenation: the result takes the left string's label and is reserved exactly.
string operator+(const string& a, const string& b);
string operator+(const string& a, const char* b);
string operator+(const char* a, const string& b);
string operator+(const string& a, char b);
string operator+(char a, const string& b);

inline void swap(string& a, string& b) { a.swap(b); }

// FNV-1a over the bytes; used for hashed containers of strings.
size_t HashString(const char* text, size_t length) noexcept;
}  // namespace core

template <>
struct std::hash<core::string>
{
    size_t operator()(const core::string& s) const noexcept { return core::HashString(s.data(), s.size()); }
};
