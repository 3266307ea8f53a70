#pragma once
// Property setters that store only on a real change: each operation compares the stored field with
// the new value, leaves it untouched and answers false when they are equal, else stores and
// answers true, so that the caller marks its widget dirty only on a change.
//
//     if (ChangeSetter::StoreValue(m_Spacing, value)) SetDirty();
//
// - StoreColor compares the four channels exactly (unlike the engine's tolerant colour equality).
// - StoreValue uses the value's own equality (plain == for numbers, so NaN never equals NaN).
// - StoreReference treats two empty references as equal; otherwise the stored object's equality
//   decides (the engine rule for engine objects: a destroyed object equals an empty reference).
#include "Kits/Corvic/Object.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace VexraEngine::UI
{
class ChangeSetter final
{
public:
    static bool StoreColor(ColorRGBAf& field, const ColorRGBAf& value)
    {
        if (field.r == value.r && field.g == value.g && field.b == value.b && field.a == value.a)
            return false;
        field = value;
        return true;
    }
    template <class T>
    static bool StoreValue(T& field, const T& value)
    {
        if (field == value)
            return false;
        field = value;
        return true;
    }
    template <class T>
    static bool StoreReference(T*& field, T* value)
    {
        if (field == nullptr && value == nullptr)
            return false;
        if (field != nullptr && cv::Ref<T>(field) == cv::Ref<T>(value))
            return false;
        field = value;
        return true;
    }
};
}  // namespace VexraEngine::UI
