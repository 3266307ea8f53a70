#pragma once
// Managed one-dimensional arrays: the header, the bounds word at 16 (for one-dimensional arrays it
// holds the array's class), the 32-bit length at 24, the elements from 32.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Kits/Corvic/Object.h"

namespace System
{
class Array : public Object
{
public:
    int32_t Length() const noexcept { return m_Length; }
    void* Data() noexcept { return reinterpret_cast<char*>(this) + kElementsOffset; }
    const void* Data() const noexcept { return reinterpret_cast<const char*>(this) + kElementsOffset; }

    const cv::Class* GetClass() const noexcept override { return m_Class; }
    [[noreturn]] void CvThrowSelf() override { throw this; }
    static cv::Class* StaticClass() noexcept;
    static void CvDescribe(cv::ClassBuilder& builder);

    static constexpr size_t kBoundsOffset = 16;
    static constexpr size_t kLengthOffset = 24;
    static constexpr size_t kElementsOffset = 32;

protected:
    friend struct ArrayAccess;
    const cv::Class* m_Class = nullptr;  // the bounds word
    int32_t m_Length = 0;
    int32_t m_Padding = 0;
};
static_assert(sizeof(Array) == 32, "array elements start at byte 32");
}  // namespace System

namespace cv
{
// The rank-1 array class of an element class (made on first use, then shared).
Class* GetArrayClass(Class* elementClass, int32_t rank = 1);
// A new zeroed array of the element class.
System::Array* NewArray(Class* elementClass, int32_t length);
[[noreturn]] void ThrowIndexOutOfRange();

// Typed view of a managed array. The element class is the array's; a view of a wrong element
// class is refused by ArrayCast with InvalidCastException.
template <class T>
class Array final : public System::Array
{
public:
    T* Elements() noexcept { return static_cast<T*>(Data()); }
    const T* Elements() const noexcept { return static_cast<const T*>(Data()); }
    T& operator[](int32_t index)
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(m_Length))
            ThrowIndexOutOfRange();
        return Elements()[index];
    }
    const T& operator[](int32_t index) const
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(m_Length))
            ThrowIndexOutOfRange();
        return Elements()[index];
    }
    T* begin() noexcept { return Elements(); }
    T* end() noexcept { return Elements() + m_Length; }

    static Array* New(int32_t length) { return static_cast<Array*>(NewArray(TypeOf<T>(), length)); }

private:
    Array() = delete;
};

// The view of an untyped array as Array<T>; InvalidCastException when its element class is not
// T's (reference arrays: T's class or a base of the stored element class).
template <class T>
Array<T>* ArrayCast(System::Array* array)
{
    if (array == nullptr)
        return nullptr;
    const Class* want = TypeOf<T>();
    const Class* have = array->GetClass()->elementClass;
    if (have != want && !(!(want->flags & kClassValueType) && IsSubclassOf(have, want)))
        ThrowInvalidCast(array->GetClass(), GetArrayClass(const_cast<Class*>(want)));
    return static_cast<Array<T>*>(array);
}
}  // namespace cv
