#pragma once
// A stored mesh of only its usage flags and its baked collision bytes, for reading a mesh as a file
// with baked collision data would give it (ReadOlderLayout, Runtime/Objects/Tests/OlderLayoutReading.h).
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Containers/DynamicArray.h"

struct BakedMeshLayout
{
    int32_t usage = 0;
    dynamic_array<uint8_t> convex = dynamic_array<uint8_t>(MemLabel::TempAlloc);
    dynamic_array<uint8_t> triangles = dynamic_array<uint8_t>(MemLabel::TempAlloc);
    static const char* GetTypeString() { return "Mesh"; }
    template <class T>
    void Transfer(T& t)
    {
        t.SetVersion(8);
        t.Transfer(usage, "m_MeshUsageFlags");
        t.Transfer(convex, "m_BakedConvexCollisionMesh");
        t.Align();
        t.Transfer(triangles, "m_BakedTriangleCollisionMesh");
        t.Align();
    }
};

inline dynamic_array<uint8_t> BakedBytesOf(const void* data, size_t size)
{
    dynamic_array<uint8_t> bytes(MemLabel::TempAlloc);
    bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return bytes;
}
inline dynamic_array<uint8_t> BakedBytesOf(const char* text) { return BakedBytesOf(text, std::strlen(text)); }
