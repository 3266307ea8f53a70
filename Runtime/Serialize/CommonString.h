#pragma once
// The common-string buffer: a built-in block of type and field names. Serialized type trees name
// their types and fields by byte offsets into this block, so its contents and their order are
// part of the file format and must never change.
//
// CommonStringTable finds the buffer's copy of a text (used by ConstantString to share names).
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Allocator/MemoryLabel.h"
#include "Runtime/Core/Containers/DynamicArray.h"

// 102 NUL-terminated strings back to back; the literal's own terminator is the last entry, the
// empty string, at the block's last byte.
inline constexpr char kCommonStringBuffer[] =
    "AABB" "\0" "AnimationClip" "\0" "AnimationCurve" "\0" "AnimationState" "\0" "Array" "\0" "Base" "\0"
    "BitField" "\0" "bitset" "\0" "bool" "\0" "char" "\0" "ColorRGBA" "\0" "Component" "\0" "data" "\0"
    "deque" "\0" "double" "\0" "dynamic_array" "\0" "FastPropertyName" "\0" "first" "\0" "float" "\0"
    "Font" "\0" "GameObject" "\0" "Generic Mono" "\0" "GradientNEW" "\0" "GUID" "\0" "GUIStyle" "\0"
    "int" "\0" "list" "\0" "long long" "\0" "map" "\0" "Matrix4x4f" "\0" "MdFour" "\0" "MonoBehaviour" "\0"
    "MonoScript" "\0" "m_ByteSize" "\0" "m_Curve" "\0" "m_EditorClassIdentifier" "\0" "m_EditorHideFlags" "\0"
    "m_Enabled" "\0" "m_ExtensionPtr" "\0" "m_GameObject" "\0" "m_Index" "\0" "m_IsArray" "\0"
    "m_IsStatic" "\0" "m_MetaFlag" "\0" "m_Name" "\0" "m_ObjectHideFlags" "\0" "m_PrefabInternal" "\0"
    "m_PrefabParentObject" "\0" "m_Script" "\0" "m_StaticEditorFlags" "\0" "m_Type" "\0" "m_Version" "\0"
    "Object" "\0" "pair" "\0" "PPtr<Component>" "\0" "PPtr<GameObject>" "\0" "PPtr<Material>" "\0"
    "PPtr<MonoBehaviour>" "\0" "PPtr<MonoScript>" "\0" "PPtr<Object>" "\0" "PPtr<Prefab>" "\0"
    "PPtr<Sprite>" "\0" "PPtr<TextAsset>" "\0" "PPtr<Texture>" "\0" "PPtr<Texture2D>" "\0"
    "PPtr<Transform>" "\0" "Prefab" "\0" "Quaternionf" "\0" "Rectf" "\0" "RectInt" "\0" "RectOffset" "\0"
    "second" "\0" "set" "\0" "short" "\0" "size" "\0" "SInt16" "\0" "SInt32" "\0" "SInt64" "\0" "SInt8" "\0"
    "staticvector" "\0" "string" "\0" "TextAsset" "\0" "TextMesh" "\0" "Texture" "\0" "Texture2D" "\0"
    "Transform" "\0" "TypelessData" "\0" "UInt16" "\0" "UInt32" "\0" "UInt64" "\0" "UInt8" "\0"
    "unsigned int" "\0" "unsigned long long" "\0" "unsigned short" "\0" "vector" "\0" "Vector2f" "\0"
    "Vector3f" "\0" "Vector4f" "\0" "m_ScriptingClassIdentifier" "\0" "Gradient" "\0" "Type*" "\0";

enum : uint32_t
{
    kCommonStringBufferSize = 1058,
    kCommonStringCount = 102,
    kCommonStringBucketCount = 20,
};
static_assert(sizeof(kCommonStringBuffer) == kCommonStringBufferSize, "the common-string block is 1058 bytes");

// Offset of text in the buffer (the first string equal to it), or -1. Compile-time usable.
constexpr int32_t CommonStringOffset(const char* text)
{
    uint32_t offset = 0;
    while (offset < kCommonStringBufferSize)
    {
        uint32_t i = 0;
        while (text[i] != 0 && kCommonStringBuffer[offset + i] == text[i])
            ++i;
        if (text[i] == 0 && kCommonStringBuffer[offset + i] == 0)
            return static_cast<int32_t>(offset);
        while (kCommonStringBuffer[offset] != 0)
            ++offset;
        ++offset;
    }
    return -1;
}

// Number of strings in the buffer (counting the final empty string).
constexpr uint32_t CountCommonStrings()
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < kCommonStringBufferSize; ++i)
        if (kCommonStringBuffer[i] == 0)
            ++count;
    return count;
}

// The offsets files depend on.
static_assert(CountCommonStrings() == kCommonStringCount);
static_assert(CommonStringOffset("AABB") == 0);
static_assert(CommonStringOffset("Array") == 49);
static_assert(CommonStringOffset("GameObject") == 172);
static_assert(CommonStringOffset("m_Name") == 427);
static_assert(CommonStringOffset("unsigned int") == 934);
static_assert(CommonStringOffset("vector") == 981);
static_assert(CommonStringOffset("m_ScriptingClassIdentifier") == 1015);
static_assert(CommonStringOffset("Gradient") == 1042);
static_assert(CommonStringOffset("Type*") == 1051);
static_assert(CommonStringOffset("") == 1057);

constexpr const char* CommonStringAt(const char* text)
{
    return kCommonStringBuffer + CommonStringOffset(text);
}

// True when p points into the buffer (its last byte, the empty string, included).
inline bool IsCommonString(const char* p)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uintptr_t begin = reinterpret_cast<uintptr_t>(kCommonStringBuffer);
    return a >= begin && a < begin + kCommonStringBufferSize;
}

// Pointers into the buffer for code that needs a common name as a constant. Keyword names carry a
// trailing underscore; "PPtr<X>" is PPtr_X and "unsigned int" unsigned_int.
struct CommonStringNames
{
    const char* bufferBegin;
    const char* bufferEnd;  // one past the last byte
    const char* Array;
    const char* bool_;
    const char* char_;
    const char* ColorRGBA;
    const char* double_;
    const char* first;
    const char* float_;
    const char* int_;
    const char* map;
    const char* pair;
    const char* PPtr_Material;
    const char* PPtr_Object;
    const char* PPtr_Sprite;
    const char* Quaternionf;
    const char* Rectf;
    const char* second;
    const char* set;
    const char* SInt16;
    const char* SInt32;
    const char* SInt64;
    const char* SInt8;
    const char* staticvector;
    const char* string;
    const char* UInt16;
    const char* UInt32;
    const char* UInt64;
    const char* UInt8;
    const char* unsigned_int;
    const char* vector;
    const char* Vector2f;
    const char* Vector3f;
    const char* Vector4f;
};

inline constexpr CommonStringNames kCommonStringNames = {
    kCommonStringBuffer,
    kCommonStringBuffer + kCommonStringBufferSize,
    CommonStringAt("Array"),
    CommonStringAt("bool"),
    CommonStringAt("char"),
    CommonStringAt("ColorRGBA"),
    CommonStringAt("double"),
    CommonStringAt("first"),
    CommonStringAt("float"),
    CommonStringAt("int"),
    CommonStringAt("map"),
    CommonStringAt("pair"),
    CommonStringAt("PPtr<Material>"),
    CommonStringAt("PPtr<Object>"),
    CommonStringAt("PPtr<Sprite>"),
    CommonStringAt("Quaternionf"),
    CommonStringAt("Rectf"),
    CommonStringAt("second"),
    CommonStringAt("set"),
    CommonStringAt("SInt16"),
    CommonStringAt("SInt32"),
    CommonStringAt("SInt64"),
    CommonStringAt("SInt8"),
    CommonStringAt("staticvector"),
    CommonStringAt("string"),
    CommonStringAt("UInt16"),
    CommonStringAt("UInt32"),
    CommonStringAt("UInt64"),
    CommonStringAt("UInt8"),
    CommonStringAt("unsigned int"),
    CommonStringAt("vector"),
    CommonStringAt("Vector2f"),
    CommonStringAt("Vector3f"),
    CommonStringAt("Vector4f"),
};

// 32-bit FNV-1a over the bytes of a NUL-terminated text.
constexpr uint32_t HashCommonStringFNV1a(const char* text)
{
    uint32_t hash = 0x811C9DC5u;
    for (; *text != 0; ++text)
        hash = (hash ^ static_cast<uint8_t>(*text)) * 16777619u;
    return hash;
}

struct CommonStringTable
{
    struct Entry
    {
        uint32_t hash;
        const char* text;  // points into kCommonStringBuffer
    };

    MemoryLabel label = MemLabel::String;
    dynamic_array<Entry> buckets[kCommonStringBucketCount];

    // Fills the buckets from the buffer, in buffer order, and trims each bucket.
    void Build(MemoryLabel memoryLabel);
    // The buffer's copy of text, or null. A pointer already inside the buffer comes back as is.
    const char* Lookup(const char* text) const;
};

// Start-up and clean-up functions (order 0 of the start-up list); userData is unused.
void CreateCommonStringTable(void* userData = nullptr);
void DestroyCommonStringTable(void* userData = nullptr);
// Enters the two functions above in the start-up list with order 0.
void RegisterCommonStringTableInitCleanup();
// The table between its start-up and clean-up, else null.
const CommonStringTable* GetCommonStringTable();
