#pragma once
// The growable list the kit and the game keep their run-time elements in, with its storage in
// the open: callers read `size` and index `buffer` in their own loops. The storage starts at 32
// slots and doubles; Clear keeps it (and its stale slots), ClearAndRelease and Compact give it
// back; every removal keeps the order of the rest and resets the slot it frees to the element's
// default (null, 0). Indexing is checked against the capacity, not the size: slots between the
// two are readable. Sort is an in-place bubble sort with a moving start, stable, ending after at
// most `size` passes whatever the comparison answers. Main thread only.
//
// Errors are the runtime's: GetItem and SetItem raise NullReferenceException without storage and
// IndexOutOfRangeException outside the capacity; Contains and IndexOf over class elements raise
// NullReferenceException on a null element met before a match (Remove compares null safely);
// Sort raises NullReferenceException for a null comparison (from two elements on); the
// enumerator's Reset raises NotSupportedException.
//
//     auto* hits = NGUI::DynamicList<VexraEngine::GameObject*>::New();
//     hits->Add(object);
//     for (int32_t i = 0; i < hits->size; ++i) Use(hits->buffer->Elements()[i]);
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/Object.h"
#include "Kits/NGUI/NGUINamespace.h"

namespace NGUI
{
// The generic definition the list's constructed classes name (registered with the kit's classes).
cv::Class* DynamicListDefinition();
// Registers that definition into the kit's image (NGUI::RegisterClasses does).
void RegisterDynamicListDefinition(cv::Image* image);
// Raises the runtime's NotSupportedException.
[[noreturn]] void ThrowDynamicListNotSupported();

namespace detail
{
// Contains and IndexOf: the stored element's own equality (class elements must not be null);
// floats with NaN equal to NaN.
template <class T>
bool ElementMatches(const T& element, const T& item)
{
    if constexpr (std::is_pointer_v<T>)
    {
        if (element == nullptr)
            cv::ThrowNullReference();
        if constexpr (requires { element->Equals(static_cast<System::Object*>(item)); })
            return element->Equals(static_cast<System::Object*>(item));
        else
            return element == item;
    }
    else if constexpr (std::is_floating_point_v<T>)
        return element == item || (std::isnan(element) && std::isnan(item));
    else if constexpr (requires { element.Equals(item); })
        return element.Equals(item);
    else
        return cv::ElementEquals(element, item);
}
// Remove: the default comparer (references by identity, null equal only to null).
template <class T>
bool DefaultEquals(const T& a, const T& b)
{
    if constexpr (std::is_pointer_v<T>)
        return a == b;
    else
        return ElementMatches(a, b);
}
}  // namespace detail

template <class T>
class DynamicList final : public System::Object
{
public:
    using Comparison = cv::Delegate<int32_t(T, T)>;

    cv::Array<T>* buffer = nullptr;
    int32_t size = 0;

    static DynamicList* New() { return cv::New<DynamicList>(); }

    int32_t Capacity() const { return buffer != nullptr ? buffer->Length() : 0; }

    T GetItem(int32_t index) { return Slot(index); }
    void SetItem(int32_t index, T value) { Slot(index) = value; }
    T& operator[](int32_t index) { return Slot(index); }

    void Add(T item)
    {
        if (buffer == nullptr || size == buffer->Length())
            Grow();
        buffer->Elements()[size++] = item;
    }
    void Insert(int32_t index, T item)
    {
        if (buffer == nullptr || size == buffer->Length())
            Grow();
        if (index < 0 || index >= size)
        {
            Add(item);
            return;
        }
        T* slots = buffer->Elements();
        for (int32_t i = size; i > index; --i)
            slots[i] = slots[i - 1];
        slots[index] = item;
        ++size;
    }
    bool Contains(T item) { return IndexOf(item) >= 0; }
    int32_t IndexOf(T item)
    {
        if (buffer == nullptr || size < 1)
            return -1;
        for (int32_t i = 0; buffer != nullptr && i < size; ++i)
            if (detail::ElementMatches(buffer->Elements()[i], item))
                return i;
        return -1;
    }
    bool Remove(T item)
    {
        if (buffer == nullptr)
            return false;
        for (int32_t i = 0; i < size; ++i)
            if (detail::DefaultEquals(buffer->Elements()[i], item))
            {
                CloseGap(i);
                return true;
            }
        return false;
    }
    void RemoveAt(int32_t index)
    {
        if (index < 0 || buffer == nullptr || index >= size)
            return;
        CloseGap(index);
    }
    T Pop()
    {
        if (buffer == nullptr || size == 0)
            return T{};
        --size;
        T result = buffer->Elements()[size];
        buffer->Elements()[size] = T{};
        return result;
    }
    void Clear() { size = 0; }
    void ClearAndRelease()
    {
        size = 0;
        buffer = nullptr;
    }
    void Compact()
    {
        if (size <= 0)
        {
            buffer = nullptr;
            return;
        }
        if (size < buffer->Length())
        {
            cv::Array<T>* exact = cv::Array<T>::New(size);
            for (int32_t i = 0; i < size; ++i)
                exact->Elements()[i] = buffer->Elements()[i];
            buffer = exact;
        }
    }
    // The list's own storage, cut to its size (shared with the list; null when empty).
    cv::Array<T>* ToArray()
    {
        Compact();
        return buffer;
    }
    void Sort(Comparison* comparer)
    {
        const int32_t max = size - 1;
        int32_t start = 0;
        // A consistent comparison settles within `size` passes (each pass puts the largest of the
        // unsettled elements last); an inconsistent one is stopped there.
        for (int32_t pass = 0; pass <= size && start < max; ++pass)
        {
            bool changed = false;
            for (int32_t i = start; i < max; ++i)
            {
                if (comparer == nullptr)
                    cv::ThrowNullReference();
                T* slots = buffer->Elements();
                if (comparer->Invoke(slots[i], slots[i + 1]) > 0)
                {
                    T held = slots[i];
                    slots[i] = slots[i + 1];
                    slots[i + 1] = held;
                    changed = true;
                }
                else if (!changed)
                    start = i == 0 ? 0 : i - 1;
            }
            if (!changed)
                return;
        }
    }
    void Grow()
    {
        const int32_t capacity = buffer == nullptr ? 32 : (buffer->Length() * 2 > 32 ? buffer->Length() * 2 : 32);
        cv::Array<T>* grown = cv::Array<T>::New(capacity);
        if (buffer != nullptr && size > 0)
            for (int32_t i = 0; i < buffer->Length(); ++i)
                grown->Elements()[i] = buffer->Elements()[i];
        buffer = grown;
    }

    // The enumerator: reads the list's size and storage afresh at every step (appended elements
    // are visited; removing the current one skips the next).
    class Enumerator
    {
    public:
        explicit Enumerator(DynamicList* list) : m_List(list) {}
        bool MoveNext()
        {
            const int32_t was = m_State;
            m_State = -1;
            if (was == 0)
            {
                if (m_List->buffer == nullptr)
                    return false;
                m_Index = 0;
            }
            else if (was == 1)
                ++m_Index;
            else
                return false;
            if (m_Index >= m_List->size)
                return false;
            m_Current = m_List->buffer->Elements()[m_Index];
            if (!m_Disposing)
                m_State = 1;
            return true;
        }
        T GetCurrent() const { return m_Current; }
        System::Object* GetCurrentObject() const
        {
            if constexpr (std::is_pointer_v<T>)
                return m_Current;
            else
                return cv::BoxValue(m_Current);
        }
        void Dispose()
        {
            m_Disposing = true;
            m_State = -1;
        }
        [[noreturn]] void Reset() { ThrowDynamicListNotSupported(); }

    private:
        int32_t m_Index = 0;
        DynamicList* m_List;
        T m_Current{};
        bool m_Disposing = false;
        int32_t m_State = 0;
    };
    Enumerator GetEnumerator() { return Enumerator(this); }

    static cv::Class* Record() noexcept
    {
        static constinit cv::Class record;
        return &record;
    }
    static cv::Class* StaticClass() noexcept
    {
        static cv::Class* const registered = cv::RegisterOneArgumentInstance<T>(&Describe, DynamicListDefinition());
        return registered;
    }
    const cv::Class* GetClass() const noexcept override { return StaticClass(); }
    [[noreturn]] void CvThrowSelf() override { throw this; }

private:
    T& Slot(int32_t index)
    {
        if (buffer == nullptr)
            cv::ThrowNullReference();
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(buffer->Length()))
            cv::ThrowIndexOutOfRange();
        return buffer->Elements()[index];
    }
    void CloseGap(int32_t index)
    {
        T* slots = buffer->Elements();
        --size;
        slots[index] = T{};
        for (int32_t b = index; b < size; ++b)
            slots[b] = slots[b + 1];
        slots[size] = T{};
    }
    static void Describe(cv::ClassBuilder& cvb)
    {
        using CvSelf = DynamicList;
        cvb.BeginRecord(Record(), "DynamicList`1", "", Object::StaticClass(), static_cast<int32_t>(sizeof(DynamicList)));
        cvb.Field("buffer", &CvSelf::buffer, cv::FieldOptions{cv::kFieldAttrPublic});
        cvb.Field("size", &CvSelf::size, cv::FieldOptions{cv::kFieldAttrPublic});
        cvb.Method<&CvSelf::Add>("Add");
        cvb.Method<&CvSelf::Clear>("Clear");
        cvb.Method<&CvSelf::RemoveAt>("RemoveAt");
        cvb.End();
        Record()->factory = &cv::DefaultFactory<DynamicList>;
    }
};
}  // namespace NGUI
