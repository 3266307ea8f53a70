#pragma once
// Managed lists as the bindings read and fill them: a list's items are read in place (its count
// elements); a list filled with n elements gets a new items array of exactly n when its own is
// missing or shorter, its count becomes n and its version moves on by one. A null list is the
// script's error (System.ArgumentException naming it).
#include "Kits/Corvic/Collections.h"
#include "Runtime/Mono/ScriptingInvocation.h"

namespace ListOutput
{
template <class T>
System::Collections::Generic::List<T>& ListOf(System::Object* list, const char* name)
{
    if (list == nullptr)
        Scripting::RaiseArgumentException("The list %s cannot be null", name);
    return *static_cast<System::Collections::Generic::List<T>*>(list);
}

// The list's elements in place, and their count.
template <class T>
const T* Elements(System::Collections::Generic::List<T>& list)
{
    return list._items != nullptr ? list._items->Elements() : nullptr;
}

// Makes room for n elements and sets the count and version; the caller writes the elements.
template <class T>
T* Resize(System::Collections::Generic::List<T>& list, int32_t count)
{
    if (list._items == nullptr || list._items->Length() < count)
        list._items = cv::Array<T>::New(count);
    list._size = count;
    ++list._version;
    return list._items->Elements();
}

}  // namespace ListOutput
