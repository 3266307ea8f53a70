#pragma once
// SerializeTraits<T>: how a value of type T goes through a transfer. Every transfer kind's
// Transfer(value, name, metaFlags) calls SerializeTraits<T>::Transfer(value, transfer).
//
// - Classes and structs transfer through their member template
//       template <class TransferFunction> void Transfer(TransferFunction& transfer);
//   and name their type with a static GetTypeString() (used by the type-tree builder).
// - Basic values (integers, floats, bool, char) are one value of 1, 2, 4 or 8 bytes
//   (transfer.TransferBasicData). bool is stored in 8 bits; its stream is not aligned by itself:
//   the class aligns where its layout says so (transfer.Align() or kAlignBytesFlag).
// - core::string: an int32 length, the bytes, then alignment to 4.
// - dynamic_array<T> and std::vector<T>: an "Array" with its int32 "size" first, then the
//   elements as "data" (transfer.TransferSTLStyleArray).
// - The math records transfer through their fields ("x", "y", ...).
//
// Trait constants a kind may consult:
// - kMightContainPPtr: the value can hold a persistent pointer (the remapper skips the rest);
// - kAllowTransferOptimization: the in-memory bytes equal the native stream bytes, so arrays of
//   it are read and written in one block;
// - kMinimumStreamedSize: the least number of stream bytes one value takes; readers bound stored
//   element counts by the bytes that remain with it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Serialize/TransferTypes.h"

// Classes may state the constants themselves as static constexpr members of the same names
// (a persistent pointer says kMinimumStreamedSize = 12, a plain record kMightContainPPtr = false).
template <class T>
struct SerializeTraitsBase
{
    static constexpr bool kMightContainPPtr = [] {
        if constexpr (requires { T::kMightContainPPtr; })
            return static_cast<bool>(T::kMightContainPPtr);
        else
            return true;
    }();
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr uint32_t kMinimumStreamedSize = [] {
        if constexpr (requires { T::kMinimumStreamedSize; })
            return static_cast<uint32_t>(T::kMinimumStreamedSize);
        else
            return uint32_t(1);
    }();
};

// Classes and structs: their own Transfer template.
template <class T>
struct SerializeTraits : SerializeTraitsBase<T>
{
    static const char* GetTypeString(const void* = nullptr) { return T::GetTypeString(); }

    template <class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// One value of 1, 2, 4 or 8 bytes.
template <class T>
struct SerializeTraitsBasicData
{
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
    static constexpr bool kMightContainPPtr = false;
    static constexpr bool kAllowTransferOptimization = true;
    static constexpr uint32_t kMinimumStreamedSize = sizeof(T);

    template <class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data);
    }
};

#define VEXRA_SERIALIZE_BASIC_DATA(Type, TypeName)                      \
    template <>                                                         \
    struct SerializeTraits<Type> : SerializeTraitsBasicData<Type>       \
    {                                                                   \
        static const char* GetTypeString(const void* = nullptr) { return TypeName; } \
    };

VEXRA_SERIALIZE_BASIC_DATA(int8_t, "SInt8")
VEXRA_SERIALIZE_BASIC_DATA(uint8_t, "UInt8")
VEXRA_SERIALIZE_BASIC_DATA(char, "char")
VEXRA_SERIALIZE_BASIC_DATA(int16_t, "SInt16")
VEXRA_SERIALIZE_BASIC_DATA(uint16_t, "UInt16")
VEXRA_SERIALIZE_BASIC_DATA(int32_t, "int")
VEXRA_SERIALIZE_BASIC_DATA(uint32_t, "unsigned int")
VEXRA_SERIALIZE_BASIC_DATA(int64_t, "SInt64")
VEXRA_SERIALIZE_BASIC_DATA(uint64_t, "UInt64")
VEXRA_SERIALIZE_BASIC_DATA(float, "float")
VEXRA_SERIALIZE_BASIC_DATA(double, "double")
#undef VEXRA_SERIALIZE_BASIC_DATA

// bool: one byte. Read through a byte so that a stored value other than 0 or 1 still gives a
// valid bool (any non-zero byte is true).
template <>
struct SerializeTraits<bool>
{
    static constexpr bool kMightContainPPtr = false;
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr uint32_t kMinimumStreamedSize = 1;
    static const char* GetTypeString(const void* = nullptr) { return "bool"; }

    template <class TransferFunction>
    static void Transfer(bool& data, TransferFunction& transfer)
    {
        uint8_t value = data ? 1 : 0;
        transfer.TransferBasicData(value);
        if (transfer.IsReading())
            data = value != 0;
    }
};

// core::string: length, bytes, alignment to 4.
template <>
struct SerializeTraits<core::string>
{
    static constexpr bool kMightContainPPtr = false;
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr uint32_t kMinimumStreamedSize = 4;
    static const char* GetTypeString(const void* = nullptr) { return "string"; }

    template <class TransferFunction>
    static void Transfer(core::string& data, TransferFunction& transfer)
    {
        transfer.TransferStringData(data);
        transfer.Align();
    }
};

// Growable arrays: "Array" / "size" / "data".
template <class Container>
struct SerializeTraitsSTLStyleArray
{
    using value_type = typename Container::value_type;
    static constexpr bool kMightContainPPtr = SerializeTraits<value_type>::kMightContainPPtr;
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr uint32_t kMinimumStreamedSize = 4;
    static const char* GetTypeString(const void* = nullptr) { return "vector"; }

    template <class TransferFunction>
    static void Transfer(Container& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kNoTransferFlags);
    }
};

template <class T, size_t Align>
struct SerializeTraits<dynamic_array<T, Align> > : SerializeTraitsSTLStyleArray<dynamic_array<T, Align> >
{
};

template <class T, class Allocator>
struct SerializeTraits<std::vector<T, Allocator> > : SerializeTraitsSTLStyleArray<std::vector<T, Allocator> >
{
};
template <class Allocator>
struct SerializeTraits<std::vector<bool, Allocator> >;  // not transferable: no element storage

// Math records: structured fields of basic data, read and written in one block in arrays.
template <class T>
struct SerializeTraitsValueRecord
{
    static constexpr bool kMightContainPPtr = false;
    static constexpr bool kAllowTransferOptimization = true;
    static constexpr uint32_t kMinimumStreamedSize = sizeof(T);
};

template <>
struct SerializeTraits<Vector2f> : SerializeTraitsValueRecord<Vector2f>
{
    static_assert(sizeof(Vector2f) == 8);
    static const char* GetTypeString(const void* = nullptr) { return "Vector2f"; }
    template <class TransferFunction>
    static void Transfer(Vector2f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
    }
};

template <>
struct SerializeTraits<Vector3f> : SerializeTraitsValueRecord<Vector3f>
{
    static_assert(sizeof(Vector3f) == 12);
    static const char* GetTypeString(const void* = nullptr) { return "Vector3f"; }
    template <class TransferFunction>
    static void Transfer(Vector3f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
    }
};

template <>
struct SerializeTraits<Vector4f> : SerializeTraitsValueRecord<Vector4f>
{
    static_assert(sizeof(Vector4f) == 16);
    static const char* GetTypeString(const void* = nullptr) { return "Vector4f"; }
    template <class TransferFunction>
    static void Transfer(Vector4f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template <>
struct SerializeTraits<Quaternionf> : SerializeTraitsValueRecord<Quaternionf>
{
    static_assert(sizeof(Quaternionf) == 16);
    static const char* GetTypeString(const void* = nullptr) { return "Quaternionf"; }
    template <class TransferFunction>
    static void Transfer(Quaternionf& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template <>
struct SerializeTraits<ColorRGBAf> : SerializeTraitsValueRecord<ColorRGBAf>
{
    static_assert(sizeof(ColorRGBAf) == 16);
    static const char* GetTypeString(const void* = nullptr) { return "ColorRGBA"; }
    // The colour's node carries kTransferAsCompactValue, each channel kHideInEditorMask. A stored
    // colour without one of the channels (an "a"-less one) leaves that channel as it is.
    template <class TransferFunction>
    static void Transfer(ColorRGBAf& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kTransferAsCompactValue);
        transfer.Transfer(data.r, "r", kHideInEditorMask);
        transfer.Transfer(data.g, "g", kHideInEditorMask);
        transfer.Transfer(data.b, "b", kHideInEditorMask);
        transfer.Transfer(data.a, "a", kHideInEditorMask);
    }
};

// "SphericalHarmonicsL2": 27 floats "sh[ 0]" ... "sh[26]" (the index right-aligned in two places).
template <>
struct SerializeTraits<SphericalHarmonicsL2> : SerializeTraitsValueRecord<SphericalHarmonicsL2>
{
    static const char* GetTypeString(const void* = nullptr) { return "SphericalHarmonicsL2"; }
    template <class TransferFunction>
    static void Transfer(SphericalHarmonicsL2& data, TransferFunction& transfer)
    {
        static constexpr const char* kNames[SphericalHarmonicsL2::kFloatCount] = {
            "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
            "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
            "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
        for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
            transfer.Transfer(data.sh[i], kNames[i]);
    }
};

template <>
struct SerializeTraits<ColorRGBA32> : SerializeTraitsValueRecord<ColorRGBA32>
{
    static_assert(sizeof(ColorRGBA32) == 4);
    static const char* GetTypeString(const void* = nullptr) { return "ColorRGBA32"; }
    template <class TransferFunction>
    static void Transfer(ColorRGBA32& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.r, "r");
        transfer.Transfer(data.g, "g");
        transfer.Transfer(data.b, "b");
        transfer.Transfer(data.a, "a");
    }
};

// The engine's rectangle, "Rectf" version 2: "x", "y", "width", "height". It carries cameras'
// normalized viewports, sprite and glyph rectangles and the script field of VexraEngine.Rect.
template <>
struct SerializeTraits<Rectf> : SerializeTraitsValueRecord<Rectf>
{
    static_assert(sizeof(Rectf) == 16);
    static const char* GetTypeString(const void* = nullptr) { return "Rectf"; }
    template <class TransferFunction>
    static void Transfer(Rectf& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.width, "width");
        transfer.Transfer(data.height, "height");
    }
};

template <>
struct SerializeTraits<AABB> : SerializeTraitsValueRecord<AABB>
{
    static_assert(sizeof(AABB) == 24);
    static const char* GetTypeString(const void* = nullptr) { return "AABB"; }
    template <class TransferFunction>
    static void Transfer(AABB& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Center, "m_Center");
        transfer.Transfer(data.m_Extent, "m_Extent");
    }
};

// Matrix4x4f: "e00" .. "e33", row by row in name, stored column by column in memory; the fields
// are transferred in memory order (e00, e10, e20, e30, e01, ...).
template <>
struct SerializeTraits<Matrix4x4f> : SerializeTraitsValueRecord<Matrix4x4f>
{
    static_assert(sizeof(Matrix4x4f) == 64);
    static const char* GetTypeString(const void* = nullptr) { return "Matrix4x4f"; }
    template <class TransferFunction>
    static void Transfer(Matrix4x4f& data, TransferFunction& transfer)
    {
        static constexpr const char* kNames[16] = {"e00", "e10", "e20", "e30", "e01", "e11", "e21", "e31",
                                                   "e02", "e12", "e22", "e32", "e03", "e13", "e23", "e33"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(data.m_Data[i], kNames[i]);
    }
};
