#pragma once
// The engine's vector values as managed value types of the engine assembly: "VexraEngine.Vector2",
// "VexraEngine.Vector3" and "VexraEngine.Vector4", public fields x, y, z, w in that order, the
// rotation "VexraEngine.Quaternion" (x, y, z, w, w the scalar part), the matrix
// "VexraEngine.Matrix4x4" (sixteen floats m00, m10, m20, m30, m01, ... column by column, "m<row>
// <column>"), the colours "VexraEngine.Color" (floats) and "VexraEngine.Color32" (bytes), fields r,
// g, b, a, and the box "VexraEngine.Bounds", fields center and extents (Vector3 each, extents half
// the size). Their C++ types are the math library's own (Vector2f, Vector3f, Vector4f, Quaternionf,
// Matrix4x4f, ColorRGBAf, ColorRGBA32, AABB), which know nothing of the runtime, so their class
// records are declared here: include this header wherever one is a field, parameter, box or
// element of managed code. (Their operations that run natively are the static members of the
// classes named for them in EngineClasses.h: VexraEngine::Vector3, Quaternion, Matrix4x4.)
// The rectangle "VexraEngine.Rect" (x, y, width, height) is the math library's Rectf, the ray
// "VexraEngine.Ray" (origin, direction) its Ray and the plane "VexraEngine.Plane" (normal,
// distance) its Plane; the integer span "VexraEngine.RangeInt" (start, length) and the mesh
// records "VexraEngine.BoneWeight" and "VexraEngine.CombineInstance" are declared here, their
// layouts fixed (static_assert) because scripts' arrays of them are read in place. Every layout
// that crosses an internal call is asserted below. (The managed arithmetic over these records:
// MathClasses.h.)
//
//     cv::Box<Vector3f>* boxed = cv::BoxValue(Vector3f(1, 2, 3));   // class VexraEngine.Vector3
#include <cstddef>
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

namespace VexraEngine
{
cv::Class* Vector2Class() noexcept;
cv::Class* Vector3Class() noexcept;
cv::Class* Vector4Class() noexcept;
cv::Class* QuaternionClass() noexcept;
cv::Class* Matrix4x4Class() noexcept;
cv::Class* ColorClass() noexcept;
cv::Class* Color32Class() noexcept;
cv::Class* BoundsClass() noexcept;
cv::Class* RectClass() noexcept;
cv::Class* BoneWeightClass() noexcept;
cv::Class* CombineInstanceClass() noexcept;
cv::Class* RayClass() noexcept;
cv::Class* PlaneClass() noexcept;
cv::Class* RangeIntClass() noexcept;

// The layouts internal calls read in place.
static_assert(sizeof(Vector2f) == 8 && sizeof(Vector3f) == 12 && sizeof(Vector4f) == 16);
static_assert(sizeof(Quaternionf) == 16 && offsetof(Quaternionf, w) == 12);
static_assert(sizeof(Matrix4x4f) == 64 && offsetof(Matrix4x4f, m_Data) == 0);  // column by column
static_assert(sizeof(ColorRGBAf) == 16 && sizeof(ColorRGBA32) == 4);
static_assert(sizeof(Rectf) == 16 && sizeof(AABB) == 24 && offsetof(AABB, m_Extent) == 12);
static_assert(sizeof(Ray) == 24 && offsetof(Ray, m_Direction) == 12);
static_assert(sizeof(Plane) == 16 && offsetof(Plane, distance) == 12);

// A span of integers: start and length; its end is start + length, wrapping as 32-bit arithmetic.
struct RangeInt
{
    int32_t start = 0;
    int32_t length = 0;
    int32_t get_end() const { return static_cast<int32_t>(static_cast<uint32_t>(start) + static_cast<uint32_t>(length)); }
    static cv::Class* StaticClass() noexcept { return RangeIntClass(); }
};
static_assert(sizeof(RangeInt) == 8);

// A vertex's four bone influences (weights first, then the bone indices).
struct BoneWeight
{
    float weight0 = 0.0f, weight1 = 0.0f, weight2 = 0.0f, weight3 = 0.0f;
    int32_t boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
    static cv::Class* StaticClass() noexcept { return BoneWeightClass(); }
};
static_assert(sizeof(BoneWeight) == 32);

// One source of Mesh.CombineMeshes as a script fills it: the mesh by instance id (0 for none),
// its sub-mesh, its transform, and its baked and real-time lightmap scale-offsets (x, y scale,
// z, w offset).
class Mesh;
struct CombineInstance
{
    int32_t m_MeshInstanceID = 0;
    int32_t m_SubMeshIndex = 0;
    Matrix4x4f m_Transform;
    Vector4f m_LightmapScaleOffset;
    Vector4f m_RealtimeLightmapScaleOffset;
    // The mesh's instance id, 0 for a null or destroyed mesh (MeshClasses.cpp).
    void set_mesh(Mesh* mesh);
    void set_transform(const Matrix4x4f& transform) { m_Transform = transform; }
    static cv::Class* StaticClass() noexcept { return CombineInstanceClass(); }
};
static_assert(sizeof(CombineInstance) == 104);
static_assert(offsetof(CombineInstance, m_Transform) == 8 && offsetof(CombineInstance, m_LightmapScaleOffset) == 72 &&
              offsetof(CombineInstance, m_RealtimeLightmapScaleOffset) == 88);

// Registers the value types into the engine's image (from RegisterEngineScriptingClasses).
void RegisterVectorClasses(cv::Image* image);
}  // namespace VexraEngine

namespace cv
{
template <>
struct TypeOfImpl<Vector2f>
{
    static Class* Get() { return VexraEngine::Vector2Class(); }
};
template <>
struct TypeOfImpl<Vector3f>
{
    static Class* Get() { return VexraEngine::Vector3Class(); }
};
template <>
struct TypeOfImpl<Vector4f>
{
    static Class* Get() { return VexraEngine::Vector4Class(); }
};
template <>
struct TypeOfImpl<Quaternionf>
{
    static Class* Get() { return VexraEngine::QuaternionClass(); }
};
template <>
struct TypeOfImpl<Matrix4x4f>
{
    static Class* Get() { return VexraEngine::Matrix4x4Class(); }
};
template <>
struct TypeOfImpl<ColorRGBAf>
{
    static Class* Get() { return VexraEngine::ColorClass(); }
};
template <>
struct TypeOfImpl<ColorRGBA32>
{
    static Class* Get() { return VexraEngine::Color32Class(); }
};
template <>
struct TypeOfImpl<AABB>
{
    static Class* Get() { return VexraEngine::BoundsClass(); }
};
template <>
struct TypeOfImpl<Rectf>
{
    static Class* Get() { return VexraEngine::RectClass(); }
};
template <>
struct TypeOfImpl<Ray>
{
    static Class* Get() { return VexraEngine::RayClass(); }
};
template <>
struct TypeOfImpl<Plane>
{
    static Class* Get() { return VexraEngine::PlaneClass(); }
};
}  // namespace cv
