/*
 * Maps property paths to getter and setter pairs held in parallel arrays. Register fills the
 * table, GenerateBinding turns a path into a key, and BindValue turns that key into a table index
 * kept in the curve. The float accessors then go straight to the index without searching again.
 */
#include "Runtime/Player/GenericPropertyBinding.h"

#include <cstring>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/CRC32.h"

uint32_t GenericPropertyBinding::PropertyKey(const char* path, size_t length)
{
    return CRC32::Compute(path, length);
}

void GenericPropertyBinding::Register(const char* name, const ClassType* data, Getter getter, Setter setter)
{
    if (m_Count >= kMaxProperties)
    {
        ErrorString("Too many properties registered with a generic property binding.");
        return;
    }
    m_Keys[m_Count] = PropertyKey(name, std::strlen(name));
    m_Getters[m_Count] = getter;
    m_Setters[m_Count] = setter;
    m_Data[m_Count] = data;
    ++m_Count;
}

int32_t GenericPropertyBinding::FindProperty(uint32_t key) const
{
    // The first match wins, so a path registered twice keeps using its earlier entry.
    for (int32_t i = 0; i < m_Count; ++i)
        if (m_Keys[i] == key)
            return i;
    return -1;
}

int32_t GenericPropertyBinding::IndexOf(const BoundCurve& bound) const
{
    // The pointer field carries a small integer, not an address. Index 0 is therefore a null
    // pointer, and a curve with a null targetPtr reads as the first property.
    const intptr_t index = reinterpret_cast<intptr_t>(bound.targetPtr);
    return index >= 0 && index < m_Count ? static_cast<int32_t>(index) : -1;
}

float GenericPropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    const int32_t index = IndexOf(bound);
    return index >= 0 && m_Getters[index] != nullptr ? m_Getters[index](bound.targetObject, bound) : 0.0f;
}

void GenericPropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    const int32_t index = IndexOf(bound);
    if (index >= 0 && m_Setters[index] != nullptr)
        m_Setters[index](bound.targetObject, bound, value);
}

bool GenericPropertyBinding::GenerateBinding(const core::string& attribute, bool isPPtrCurve,
                                             GenericBinding& binding) const
{
    if (isPPtrCurve)
        return false;
    const uint32_t key = PropertyKey(attribute.data(), attribute.size());
    // The key is stored even when no property has it; only the return value tells.
    binding.attribute = key;
    return FindProperty(key) >= 0;
}

const ClassType* GenericPropertyBinding::BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const
{
    if (binding.isPPtrCurve)
        return nullptr;
    const int32_t index = FindProperty(binding.attribute);
    if (index < 0)
        return nullptr;
    bound.targetPtr = reinterpret_cast<void*>(static_cast<intptr_t>(index));
    return m_Data[index];
}
