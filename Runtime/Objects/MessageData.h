#pragma once
// The data that travels with a message: the type of the value (null = no data), the value in
// 64 bits (an object pointer, or a 32-bit integer, float or boolean in the low half) and a third
// word that the message system sets to 0 (the scripting layer's).
#include <cstdint>
#include <cstring>

#include "Runtime/Objects/ClassType.h"

class Object;

struct MessageData
{
    const ClassType* type = nullptr;
    uint64_t value = 0;
    intptr_t scriptingObject = 0;

    MessageData() = default;

    void SetObject(Object* object, const ClassType* objectType)
    {
        type = objectType;
        value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object));
    }
    void SetInt(int32_t v, const ClassType* valueType)
    {
        type = valueType;
        value = static_cast<uint32_t>(v);
    }
    void SetFloat(float v, const ClassType* valueType)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof(bits));
        type = valueType;
        value = bits;
    }
    void SetBool(bool v, const ClassType* valueType)
    {
        type = valueType;
        value = v ? 1u : 0u;
    }
    // Any other pointer (records such as a collision or a Vector3f the sender keeps alive).
    void SetPointer(const void* pointer, const ClassType* valueType)
    {
        type = valueType;
        value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer));
    }

    Object* GetObject() const { return reinterpret_cast<Object*>(static_cast<uintptr_t>(value)); }
    const void* GetPointer() const { return reinterpret_cast<const void*>(static_cast<uintptr_t>(value)); }
    int32_t GetInt() const { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
    float GetFloat() const
    {
        uint32_t bits = static_cast<uint32_t>(value);
        float v;
        std::memcpy(&v, &bits, sizeof(v));
        return v;
    }
    bool GetBool() const { return static_cast<uint32_t>(value) != 0; }
};
