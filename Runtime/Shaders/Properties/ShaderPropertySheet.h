#pragma once
// Shader property names and property sheets: the values (floats, vectors, matrices, textures and
// buffers, single or arrays) a material, a property block or the global state hands to a pass.
//
//     const int32_t colorID = ShaderPropertyName::Find("_Color");
//     ShaderPropertySheet sheet(MemLabel::Material);
//     sheet.SetVector(colorID, Vector4f(1, 0, 0, 1));
//     ShaderPropertySheet::Value value;
//     if (sheet.Find(colorID, kShaderPropertyVector, value)) ...
//
// A sheet is shared between threads by reference (ThreadSharedObject); it is written by one
// thread before it is shared and only read afterwards. The name table may be used from any
// thread (it takes a mutex).
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

namespace ShaderPropertyName
{
// Ids from this value upward mark built-in and special names.
inline constexpr int32_t kBuiltinFirst = 0x40000000;
// The id of a name, registered on first use; -1 for an empty or null name.
int32_t Find(const char* name);
// The name of an id, "" when unknown.
const char* GetName(int32_t id);
}  // namespace ShaderPropertyName

enum ShaderPropertyKind : int32_t
{
    kShaderPropertyFloat = 0,
    kShaderPropertyVector,
    kShaderPropertyMatrix,
    kShaderPropertyTexture,
    kShaderPropertyBuffer,
    kShaderPropertyKindCount,
};

// Where a value comes from: 0 set directly; 1, 2 and 4 produced later in the frame.
enum ShaderPropertySource : int32_t
{
    kShaderPropertySourceValue = 0,
    kShaderPropertySourceDeferred1 = 1,
    kShaderPropertySourceDeferred2 = 2,
    kShaderPropertySourceTexture = 4,
};

struct ShaderTextureValue
{
    uint32_t textureID;
    int32_t dimension;
};

class ShaderPropertySheet : public ThreadSharedObject
{
public:
    struct Value
    {
        const void* data = nullptr;   // count elements of the kind's size
        int32_t count = 0;
        int32_t source = kShaderPropertySourceValue;
    };

    explicit ShaderPropertySheet(MemoryLabel label = MemLabel::Material);

    // Bytes of one element of a kind: 4, 16, 64, 8 (texture) and 8 (buffer handle).
    static uint32_t ElementSize(int32_t kind);

    void SetFloat(int32_t id, float value) { SetArray(id, kShaderPropertyFloat, &value, 1); }
    void SetVector(int32_t id, const Vector4f& value) { SetArray(id, kShaderPropertyVector, &value, 1); }
    void SetMatrix(int32_t id, const Matrix4x4f& value) { SetArray(id, kShaderPropertyMatrix, &value, 1); }
    void SetTexture(int32_t id, uint32_t textureID, int32_t dimension, int32_t source = kShaderPropertySourceValue);
    void SetBuffer(int32_t id, uint64_t handle) { SetArray(id, kShaderPropertyBuffer, &handle, 1); }
    // Replaces the property's value (any count; the property keeps its place when the count is
    // unchanged).
    void SetArray(int32_t id, int32_t kind, const void* values, int32_t count,
                  int32_t source = kShaderPropertySourceValue);
    // Adds (or resizes) an array of count zeroed elements and answers its storage, valid until
    // the next change of the sheet.
    void* AddArrayProperty(int32_t id, int32_t kind, int32_t count);
    // The property of that name and kind.
    bool Find(int32_t id, int32_t kind, Value& value) const;
    bool Has(int32_t id, int32_t kind) const;

    int32_t GetPropertyCount() const { return static_cast<int32_t>(m_Properties.size()); }
    int32_t GetPropertyID(int32_t index) const { return m_Properties[index].id; }
    int32_t GetPropertyKind(int32_t index) const { return m_Properties[index].kind; }
    int32_t GetPropertyCount(int32_t index) const { return m_Properties[index].count; }
    void Clear();

private:
    struct Property
    {
        int32_t id;
        int32_t kind;
        uint32_t offset;
        int32_t count;
        int32_t source;
    };
    int32_t IndexOf(int32_t id, int32_t kind) const;

    dynamic_array<Property> m_Properties;
    dynamic_array<uint8_t> m_Values;
};
