/*
 * Describes the engine's math and mesh value types to the managed runtime, so that C++ structs and
 * managed values share the same bytes. Each type has a class function that owns one static record,
 * and a description that pairs managed field names with C++ members. RegisterVectorClasses passes
 * the descriptions to the runtime for one image. The class functions also serve the header's
 * TypeOfImpl specializations and StaticClass members, so a lookup by C++ type and a registration
 * meet at the same record address.
 */
#include "ScriptingAPI/VectorClasses.h"

#include "ScriptingAPI/EngineNamespace.h"

namespace VexraEngine
{
namespace
{
// A class description for a value type declared outside its C++ struct: the same bytes under a
// type that names the record (its boxes are the vector's boxes).
template <class V, cv::Class* (*Record)() noexcept>
struct VectorValue : V
{
    // Gives a math type the StaticClass member it lacks. Record is a template argument, so the
    // choice costs no storage in the value, and its type includes noexcept, so a class function
    // declared without it does not compile here.
    static cv::Class* StaticClass() noexcept { return Record(); }
};

// Used only as a type argument of RegisterClass and holds no state; the descriptions below follow
// the same pattern. The record is named twice, in StaticClass and in the BeginValue wrapper, and
// both must name the same class function.
struct Vector2Description
{
    static cv::Class* StaticClass() noexcept { return Vector2Class(); }
    static void CvDescribe(cv::ClassBuilder& cvb)
    {
        cvb.BeginValue<VectorValue<Vector2f, &Vector2Class>>("Vector2", kCvNamespace);
        // The strings are the names managed code sees, while the member pointers supply the C++
        // side. Renaming a C++ member is harmless as long as its string stays.
        cvb.Field("x", &Vector2f::x).Field("y", &Vector2f::y);
        cvb.End();
    }
};
struct Vector3Description
{
    static cv::Class* StaticClass() noexcept { return Vector3Class(); }
    static void CvDescribe(cv::ClassBuilder& cvb)
    {
        cvb.BeginValue<VectorValue<Vector3f, &Vector3Class>>("Vector3", kCvNamespace);
        cvb.Field("x", &Vector3f::x).Field("y", &Vector3f::y).Field("z", &Vector3f::z);
        cvb.End();
    }
};
struct Vector4Description
{
    static cv::Class* StaticClass() noexcept { return Vector4Class(); }
    static void CvDescribe(cv::ClassBuilder& cvb)
    {
        cvb.BeginValue<VectorValue<Vector4f, &Vector4Class>>("Vector4", kCvNamespace);
        cvb.Field("x", &Vector4f::x).Field("y", &Vector4f::y).Field("z", &Vector4f::z).Field("w", &Vector4f::w);
        cvb.End();
    }
};
struct QuaternionDescription
{
    static cv::Class* StaticClass() noexcept { return QuaternionClass(); }
    static void CvDescribe(cv::ClassBuilder& cvb)
    {
        cvb.BeginValue<VectorValue<Quaternionf, &QuaternionClass>>("Quaternion", kCvNamespace);
        // The scalar part w comes last, at byte 12, so the identity rotation is stored as 0, 0, 0,
        // 1.
        cvb.Field("x", &Quaternionf::x).Field("y", &Quaternionf::y).Field("z", &Quaternionf::z).Field("w", &Quaternionf::w);
        cvb.End();
    }
};
// The matrix's sixteen floats under their managed names, in storage (column) order.
struct Matrix4x4Fields
{
    // The row digit runs fastest: element m<row><column> sits at index column * 4 + row. For
    // example, m12 is index 2 * 4 + 1 = 9, byte 36.
    float m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33;
};
static_assert(sizeof(Matrix4x4Fields) == sizeof(Matrix4x4f));
// Three offsets pin the order: one float from row to row (m10 at 4), four floats from column to
// column (m01 at 16), and the last element at 15 * 4 = 60. A row-by-row declaration would keep the
// size but hand scripts a transposed matrix, and these checks stop it.
static_assert(offsetof(Matrix4x4Fields, m10) == 4 && offsetof(Matrix4x4Fields, m01) == 16 &&
              offsetof(Matrix4x4Fields, m33) == 60);
struct Matrix4x4Description
{
    static cv::Class* StaticClass() noexcept { return Matrix4x4Class(); }
    static void CvDescribe(cv::ClassBuilder& cvb)
    {
        cvb.BeginValue<VectorValue<Matrix4x4f, &Matrix4x4Class>>("Matrix4x4", kCvNamespace);
        // These member pointers come from Matrix4x4Fields, which is not a base of the described
        // Matrix4x4f. Their offsets fit because the header asserts that m_Data starts at byte 0
        // and the two sizes are equal.
        cvb.Field("m00", &Matrix4x4Fields::m00).Field("m10", &Matrix4x4Fields::m10).Field("m20", &Matrix4x4Fields::m20);
        cvb.Field("m30", &Matrix4x4Fields::m30).Field("m01", &Matrix4x4Fields::m01).Field("m11", &Matrix4x4Fields::m11);
        cvb.Field("m21", &Matrix4x4Fields::m21).Field("m31", &Matrix4x4Fields::m31).Field("m02", &Matrix4x4Fields::m02);
        cvb.Field("m12", &Matrix4x4Fields::m12).Field("m22", &Matrix4x4Fields::m22).Field("m32", &Matrix4x4Fields::m32);
        cvb.Field("m03", &Matrix4x4Fields::m03).Field("m13", &Matrix4x4Fields::m13).Field("m23", &Matrix4x4Fields::m23);
        cvb.Field("m33", &Matrix4x4Fields::m33);
        cvb.End();
    }
};
struct ColorDescription
{
    static cv::Class* StaticClass() noexcept { return ColorClass(); }
    static void CvDescribe(cv::ClassBuilder& cvb)
    {
        cvb.BeginValue<VectorValue<ColorRGBAf, &ColorClass>>("Color", kCvNamespace);
        cvb.Field("r", &ColorRGBAf::r).Field("g", &ColorRGBAf::g).Field("b", &ColorRGBAf::b).Field("a", &ColorRGBAf::a);
        cvb.End();
    }
};
struct Color32Description
{
    static cv::Class* StaticClass() noexcept { return Color32Class(); }
    static void CvDescribe(cv::ClassBuilder& cvb)
    {
        cvb.BeginValue<VectorValue<ColorRGBA32, &Color32Class>>("Color32", kCvNamespace);
        cvb.Field("r", &ColorRGBA32::r).Field("g", &ColorRGBA32::g).Field("b", &ColorRGBA32::b).Field("a", &ColorRGBA32::a);
        cvb.End();
    }
};
struct BoundsDescription
{
    static cv::Class* StaticClass() noexcept { return BoundsClass(); }
    static void CvDescribe(cv::ClassBuilder& cvb)
    {
        cvb.BeginValue<VectorValue<AABB, &BoundsClass>>("Bounds", kCvNamespace);
        // The managed names differ from the C++ ones. The extents are half the size, so a box from
        // 0 to 4 on an axis has center 2 and extents 2.
        cvb.Field("center", &AABB::m_Center).Field("extents", &AABB::m_Extent);
        cvb.End();
    }
};
struct RectDescription
{
    static cv::Class* StaticClass() noexcept { return RectClass(); }
    static void CvDescribe(cv::ClassBuilder& cvb)
    {
        cvb.BeginValue<VectorValue<Rectf, &RectClass>>("Rect", kCvNamespace);
        // A position and a size, not two corners: x = 10 with width = 30 ends at 40.
        cvb.Field("x", &Rectf::x).Field("y", &Rectf::y).Field("width", &Rectf::width).Field("height", &Rectf::height);
        cvb.End();
    }
};
struct RayDescription
{
    static cv::Class* StaticClass() noexcept { return RayClass(); }
    static void CvDescribe(cv::ClassBuilder& cvb)
    {
        cvb.BeginValue<VectorValue<Ray, &RayClass>>("Ray", kCvNamespace);
        cvb.Field("m_Origin", &Ray::m_Origin).Field("m_Direction", &Ray::m_Direction);
        cvb.End();
    }
};
struct PlaneDescription
{
    static cv::Class* StaticClass() noexcept { return PlaneClass(); }
    static void CvDescribe(cv::ClassBuilder& cvb)
    {
        cvb.BeginValue<VectorValue<Plane, &PlaneClass>>("Plane", kCvNamespace);
        cvb.Field("m_Normal", &Plane::normal).Field("m_Distance", &Plane::distance);
        cvb.End();
    }
};
struct RangeIntDescription
{
    static cv::Class* StaticClass() noexcept { return RangeIntClass(); }
    static void CvDescribe(cv::ClassBuilder& cvb)
    {
        // Needs no VectorValue wrapper, because RangeInt declares its own StaticClass; the same
        // holds for BoneWeight and CombineInstance below.
        cvb.BeginValue<RangeInt>("RangeInt", kCvNamespace);
        cvb.Field("start", &RangeInt::start).Field("length", &RangeInt::length);
        cvb.End();
    }
};
struct BoneWeightDescription
{
    static cv::Class* StaticClass() noexcept { return BoneWeightClass(); }
    static void CvDescribe(cv::ClassBuilder& cvb)
    {
        cvb.BeginValue<BoneWeight>("BoneWeight", kCvNamespace);
        cvb.Field("m_Weight0", &BoneWeight::weight0).Field("m_Weight1", &BoneWeight::weight1);
        cvb.Field("m_Weight2", &BoneWeight::weight2).Field("m_Weight3", &BoneWeight::weight3);
        // The indices follow the four weights, so they start at byte 16; boneIndex2, for instance,
        // is at 16 + 2 * 4 = 24.
        cvb.Field("m_BoneIndex0", &BoneWeight::boneIndex0).Field("m_BoneIndex1", &BoneWeight::boneIndex1);
        cvb.Field("m_BoneIndex2", &BoneWeight::boneIndex2).Field("m_BoneIndex3", &BoneWeight::boneIndex3);
        cvb.End();
    }
};
struct CombineInstanceDescription
{
    static cv::Class* StaticClass() noexcept { return CombineInstanceClass(); }
    static void CvDescribe(cv::ClassBuilder& cvb)
    {
        cvb.BeginValue<CombineInstance>("CombineInstance", kCvNamespace);
        // The mesh is held as a plain integer id, so the record itself contains no object
        // reference.
        cvb.Field("m_MeshInstanceID", &CombineInstance::m_MeshInstanceID);
        cvb.Field("m_SubMeshIndex", &CombineInstance::m_SubMeshIndex);
        // Two integers put the 64-byte matrix at byte 8, which puts the scale-offsets at 72 and 88
        // and makes the record 104 bytes, as the header asserts.
        cvb.Field("m_Transform", &CombineInstance::m_Transform);
        cvb.Field("m_LightmapScaleOffset", &CombineInstance::m_LightmapScaleOffset);
        cvb.Field("m_RealtimeLightmapScaleOffset", &CombineInstance::m_RealtimeLightmapScaleOffset);
        cvb.End();
    }
};
}  // namespace

cv::Class* RectClass() noexcept
{
    // constinit makes the record constant-initialized, so its address can be taken during static
    // initialization, in any order and before registration. The address is the same on every call.
    // Each class function needs a record of its own, since a shared one would merge two types into
    // one class.
    static constinit cv::Class record;
    return &record;
}
cv::Class* RayClass() noexcept
{
    static constinit cv::Class record;
    return &record;
}
cv::Class* PlaneClass() noexcept
{
    static constinit cv::Class record;
    return &record;
}
cv::Class* RangeIntClass() noexcept
{
    static constinit cv::Class record;
    return &record;
}
cv::Class* BoneWeightClass() noexcept
{
    static constinit cv::Class record;
    return &record;
}
cv::Class* CombineInstanceClass() noexcept
{
    static constinit cv::Class record;
    return &record;
}

cv::Class* Vector2Class() noexcept
{
    static constinit cv::Class record;
    return &record;
}
cv::Class* Vector3Class() noexcept
{
    static constinit cv::Class record;
    return &record;
}
cv::Class* Vector4Class() noexcept
{
    static constinit cv::Class record;
    return &record;
}

cv::Class* QuaternionClass() noexcept
{
    static constinit cv::Class record;
    return &record;
}
cv::Class* Matrix4x4Class() noexcept
{
    static constinit cv::Class record;
    return &record;
}

cv::Class* ColorClass() noexcept
{
    static constinit cv::Class record;
    return &record;
}
cv::Class* Color32Class() noexcept
{
    static constinit cv::Class record;
    return &record;
}

cv::Class* BoundsClass() noexcept
{
    static constinit cv::Class record;
    return &record;
}

// The wrapper may add no bytes, or its size would differ from that of the math type stored in
// fields and arrays. A data member or virtual function added to VectorValue fails here.
static_assert(sizeof(VectorValue<Vector4f, &Vector4Class>) == sizeof(Vector4f));
static_assert(sizeof(VectorValue<Matrix4x4f, &Matrix4x4Class>) == sizeof(Matrix4x4f));
static_assert(sizeof(VectorValue<AABB, &BoundsClass>) == sizeof(AABB));

// A new value type needs a line here besides its record and description. Without it the class
// function still returns an address, but nothing in this list describes the record behind it.
void RegisterVectorClasses(cv::Image* image)
{
    cv::RegisterClass<Vector2Description>(image);
    cv::RegisterClass<Vector3Description>(image);
    cv::RegisterClass<Vector4Description>(image);
    cv::RegisterClass<QuaternionDescription>(image);
    cv::RegisterClass<Matrix4x4Description>(image);
    cv::RegisterClass<ColorDescription>(image);
    cv::RegisterClass<Color32Description>(image);
    // Types built from others come after their parts: Bounds, Ray and Plane after Vector3, and
    // CombineInstance after Vector4 and Matrix4x4.
    cv::RegisterClass<BoundsDescription>(image);
    cv::RegisterClass<RectDescription>(image);
    cv::RegisterClass<RayDescription>(image);
    cv::RegisterClass<PlaneDescription>(image);
    cv::RegisterClass<RangeIntDescription>(image);
    cv::RegisterClass<BoneWeightDescription>(image);
    cv::RegisterClass<CombineInstanceDescription>(image);
}
}  // namespace VexraEngine
