#pragma once
// The engine assembly's managed classes of one area (RenderingClasses.h): shaders, meshes, textures, materials, render buffers and textures, sorting layers, sprites,
// compute buffers and shaders, and the sprites' data utility.
// The internal-call members of a class come from its row list (ScriptingAPI/Members/<Class>Members.h,
// declared by including the list in the class); members with managed logic are written here.
#include "ScriptingAPI/EngineObjectClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine
{
// Shaders; scripts resolve property names to the ids materials and the device use.
class Shader final : public Object
{
public:
#include "ScriptingAPI/Members/ShaderMembers.h"
    CV_CLASS(Shader, Object);
};

// A mesh a script reads and edits: its vertex channels as arrays (channel 0 positions, 1 normals,
// 2 colours, 3..6 texture coordinates, 7 tangents), the indices of its sub-meshes, its counts. The
// constructor makes a new empty native mesh for the wrapper. A mesh whose isReadable is false keeps
// no CPU data: every channel or index access reports an error and reads nothing.
class Mesh final : public Object
{
public:
#include "ScriptingAPI/Members/MeshMembers.h"
    // Shader channels (InternalShaderChannel) and element formats (InternalVertexChannelType).
    enum InternalShaderChannel : int32_t
    {
        kChannelVertex = 0,
        kChannelNormal = 1,
        kChannelColor = 2,
        kChannelTexCoord0 = 3,
        kChannelTexCoord1 = 4,
        kChannelTexCoord2 = 5,
        kChannelTexCoord3 = 6,
        kChannelTangent = 7,
    };
    enum InternalVertexChannelType : int32_t
    {
        kFormatFloat = 0,
        kFormatColor32 = 2,
    };
    using Vector2List = System::Collections::Generic::List<Vector2f>;
    using Vector3List = System::Collections::Generic::List<Vector3f>;
    using Vector4List = System::Collections::Generic::List<Vector4f>;
    using ColorList = System::Collections::Generic::List<ColorRGBAf>;
    using Color32List = System::Collections::Generic::List<ColorRGBA32>;
    using IndexList = System::Collections::Generic::List<int32_t>;

    void Construct() { Internal_Create(this); }
    void Clear() { Clear(true); }
    // The channels as new arrays (empty for a channel the mesh lacks or may not give) and from
    // arrays (null or empty removes the channel, except the positions, which then go).
    cv::Array<Vector3f>* get_vertices();
    void set_vertices(cv::Array<Vector3f>* values);
    cv::Array<Vector3f>* get_normals();
    void set_normals(cv::Array<Vector3f>* values);
    cv::Array<Vector4f>* get_tangents();
    void set_tangents(cv::Array<Vector4f>* values);
    cv::Array<Vector2f>* get_uv();
    void set_uv(cv::Array<Vector2f>* values);
    cv::Array<Vector2f>* get_uv2();
    void set_uv2(cv::Array<Vector2f>* values);
    cv::Array<Vector2f>* get_uv3();
    cv::Array<Vector2f>* get_uv4();
    cv::Array<ColorRGBAf>* get_colors();
    void set_colors(cv::Array<ColorRGBAf>* values);
    cv::Array<ColorRGBA32>* get_colors32();
    void set_colors32(cv::Array<ColorRGBA32>* values);
    // The list forms: the list's own backing array and its count go to the mesh, never copied.
    void SetVertices(Vector3List* values);
    void SetNormals(Vector3List* values);
    void SetTangents(Vector4List* values);
    void SetColors(ColorList* values);
    void SetColors(Color32List* values);
    // Texture-coordinate set 0..3; any other set is logged and nothing is written.
    void SetUVs(int32_t set, Vector2List* values);
    void SetUVs(int32_t set, Vector4List* values);
    // Every sub-mesh's triangles in order; writing makes the mesh one sub-mesh.
    cv::Array<int32_t>* get_triangles();
    void set_triangles(cv::Array<int32_t>* triangles);
    cv::Array<int32_t>* GetTriangles(int32_t subMesh);
    cv::Array<int32_t>* GetIndices(int32_t subMesh);
    // Sub-mesh writes need an existing sub-mesh (0 <= subMesh < subMeshCount).
    void SetTriangles(IndexList* triangles, int32_t subMesh, bool calculateBounds = true);
    void SetTriangles(cv::Array<int32_t>* triangles, int32_t subMesh, bool calculateBounds = true);
    void SetIndices(cv::Array<int32_t>* indices, int32_t topology, int32_t subMesh, bool calculateBounds = true);
    void CombineMeshes(cv::Array<CombineInstance>* combine) { CombineMeshes(combine, true, true, false); }
    void CombineMeshes(cv::Array<CombineInstance>* combine, bool mergeSubMeshes, bool useMatrices = true)
    {
        CombineMeshes(combine, mergeSubMeshes, useMatrices, false);
    }

    // Texture-coordinate set n is channel 3 + n; a set outside 0..3 raises ArgumentException.
    static int32_t GetUVChannel(int32_t set);
    // 3 for positions and normals, 4 for colours and tangents, 2 for texture coordinates; any other
    // channel raises ArgumentException.
    static int32_t DefaultDimensionForChannel(int32_t channel);
    static int32_t SafeLength(System::Array* values) { return values != nullptr ? values->Length() : 0; }
    // True when the sub-mesh may be read or written; else the error (not readable, or the bad
    // sub-mesh index worded for triangles or for indices) and false.
    bool CheckCanAccessSubmesh(int32_t subMesh, bool errorAboutTriangles);
    bool CheckCanAccessSubmeshTriangles(int32_t subMesh) { return CheckCanAccessSubmesh(subMesh, true); }
    bool CheckCanAccessSubmeshIndices(int32_t subMesh) { return CheckCanAccessSubmesh(subMesh, false); }
    CV_CLASS(Mesh, Object, CV_METHOD_AS(Construct, ".ctor"));

    // count elements of values into the channel when scripts may access the mesh, else the error.
    // A count outside 0..the array's length raises ArgumentException before the mesh is reached.
    void SetSizedArrayForChannel(int32_t channel, int32_t format, int32_t dimension, System::Array* values,
                                 int32_t count);
    // The channel as a new array; an empty array of elementClass where the mesh may not give it or
    // lacks it.
    System::Array* GetAllocArrayFromChannel(int32_t channel, int32_t format, int32_t dimension, cv::Class* elementClass);
    void SetUvsImpl(int32_t set, int32_t dimension, System::Array* values, int32_t count);
};

// The base of the textures scripts use: the data size, the sampling settings (filter mode,
// anisotropic level, wrap mode) and the size of one texel in texture coordinates.
class Texture : public Object
{
public:
#include "ScriptingAPI/Members/TextureMembers.h"
    int32_t get_width() { return Internal_GetWidth(this); }
    int32_t get_height() { return Internal_GetHeight(this); }
    CV_CLASS(Texture, Object);
};

// A 2D texture whose CPU pixels scripts read and write (image 0). Every pixel access raises
// VexraException on a texture that is not readable; nothing reaches the GPU before Apply.
// Arrays of colours are checked against the rectangle before a texel is read or written.
class Texture2D final : public Texture
{
public:
#include "ScriptingAPI/Members/Texture2DMembers.h"
    // new Texture2D(width, height[, format, mipmap, linear]): RGBA32 (format 4) with mips by default.
    void Construct(int32_t width, int32_t height, int32_t format = 4, bool mipmap = true, bool linear = false)
    {
        Internal_Create(this, width, height, format, mipmap, linear, nullptr);
    }
    cv::Array<ColorRGBA32>* GetPixels32() { return GetPixels32(0); }
    void SetPixels32(cv::Array<ColorRGBA32>* colors) { SetPixels32(colors, 0); }
    // A whole mip level: the size shifted right by the level's low five bits, never below 1.
    void SetPixels(cv::Array<ColorRGBAf>* colors, int32_t miplevel = 0)
    {
        SetPixels(0, 0, LevelSize(get_width(), miplevel), LevelSize(get_height(), miplevel), colors, miplevel);
    }
    cv::Array<ColorRGBAf>* GetPixels(int32_t miplevel = 0)
    {
        return GetPixels(0, 0, LevelSize(get_width(), miplevel), LevelSize(get_height(), miplevel), miplevel);
    }
    static int32_t LevelSize(int32_t size, int32_t miplevel)
    {
        const int32_t shifted = size >> (miplevel & 31);
        return shifted < 1 ? 1 : shifted;
    }
    void Apply() { Apply(true, false); }
    void ReadPixels(Rectf source, int32_t destX, int32_t destY) { ReadPixels(source, destX, destY, true); }
    CV_CLASS(Texture2D, Texture, CV_METHOD_AS(Construct, ".ctor"));
};

// A volume texture whose CPU pixels scripts write level by level (width x height x depth colours,
// slice after slice); the readable rule of Texture2D applies, and nothing reaches the GPU before
// Apply.
class Texture3D final : public Texture
{
public:
#include "ScriptingAPI/Members/Texture3DMembers.h"
    void Construct(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipmap)
    {
        Internal_Create(this, width, height, depth, format, mipmap);
    }
    void SetPixels(cv::Array<ColorRGBAf>* colors) { SetPixels(colors, 0); }
    void Apply() { Apply(true, false); }
    CV_CLASS(Texture3D, Texture, CV_METHOD_AS(Construct, ".ctor"));
};

// A shader with property values and keywords. new Material(shader) makes a native material for the
// shader; new Material(source) copies one. Property writes reach the material's saved values and
// its runtime values; reads give neutral values for properties it lacks.
class Material : public Object
{
public:
#include "ScriptingAPI/Members/MaterialMembers.h"
    void ConstructWithShader(Shader* shader) { Internal_CreateWithShader(this, shader); }
    void ConstructWithMaterial(Material* source) { Internal_CreateWithMaterial(this, source); }
    // Properties by id (Shader.PropertyToID) or by name. An int is stored as a float property, so
    // GetFloat reads it back; a texture's offset and scale each keep the other half.
    void SetFloat(int32_t id, float value) { SetFloatImpl(id, value); }
    void SetFloat(cv::Str name, float value) { SetFloatImpl(Shader::PropertyToID(name), value); }
    void SetInt(int32_t id, int32_t value) { SetIntImpl(id, value); }
    void SetInt(cv::Str name, int32_t value) { SetIntImpl(Shader::PropertyToID(name), value); }
    void SetColor(int32_t id, const ColorRGBAf& value) { SetColorImpl(id, value); }
    void SetColor(cv::Str name, const ColorRGBAf& value) { SetColorImpl(Shader::PropertyToID(name), value); }
    void SetVector(int32_t id, const Vector4f& value) { SetVectorImpl(id, value); }
    void SetVector(cv::Str name, const Vector4f& value) { SetVectorImpl(Shader::PropertyToID(name), value); }
    void SetMatrix(int32_t id, const Matrix4x4f& value) { SetMatrixImpl(id, value); }
    void SetMatrix(cv::Str name, const Matrix4x4f& value) { SetMatrixImpl(Shader::PropertyToID(name), value); }
    void SetTexture(int32_t id, Texture* value) { SetTextureImpl(id, value); }
    void SetTexture(cv::Str name, Texture* value) { SetTextureImpl(Shader::PropertyToID(name), value); }
    void SetBuffer(int32_t id, ComputeBuffer* value) { SetBufferImpl(id, value); }
    void SetBuffer(cv::Str name, ComputeBuffer* value) { SetBufferImpl(Shader::PropertyToID(name), value); }
    void SetTextureOffset(int32_t id, Vector2f value) { SetTextureOffsetImpl(id, value); }
    void SetTextureOffset(cv::Str name, Vector2f value) { SetTextureOffsetImpl(Shader::PropertyToID(name), value); }
    void SetTextureScale(int32_t id, Vector2f value) { SetTextureScaleImpl(id, value); }
    void SetTextureScale(cv::Str name, Vector2f value) { SetTextureScaleImpl(Shader::PropertyToID(name), value); }
    float GetFloat(int32_t id) { return GetFloatImpl(id); }
    float GetFloat(cv::Str name) { return GetFloatImpl(Shader::PropertyToID(name)); }
    ColorRGBAf GetColor(int32_t id) { return GetColorImpl(id); }
    ColorRGBAf GetColor(cv::Str name) { return GetColorImpl(Shader::PropertyToID(name)); }
    Texture* GetTexture(int32_t id) { return GetTextureImpl(id); }
    Texture* GetTexture(cv::Str name) { return GetTextureImpl(Shader::PropertyToID(name)); }
    Vector2f GetTextureOffset(int32_t id)
    {
        const Vector4f scaleAndOffset = GetTextureScaleAndOffsetImpl(id);
        return Vector2f(scaleAndOffset.z, scaleAndOffset.w);
    }
    Vector2f GetTextureOffset(cv::Str name) { return GetTextureOffset(Shader::PropertyToID(name)); }
    bool HasProperty(cv::Str name) { return HasProperty(Shader::PropertyToID(name)); }
    // The main colour ("_Color") and texture ("_MainTex").
    ColorRGBAf get_color() { return GetColor(CV_LIT(u"_Color")); }
    void set_color(const ColorRGBAf& value) { SetColor(CV_LIT(u"_Color"), value); }
    Texture* get_mainTexture() { return GetTexture(CV_LIT(u"_MainTex")); }
    void set_mainTexture(Texture* value) { SetTexture(CV_LIT(u"_MainTex"), value); }
    Vector2f get_mainTextureOffset() { return GetTextureOffset(CV_LIT(u"_MainTex")); }
    void set_mainTextureOffset(Vector2f value) { SetTextureOffset(CV_LIT(u"_MainTex"), value); }
    void set_mainTextureScale(Vector2f value) { SetTextureScale(CV_LIT(u"_MainTex"), value); }
    CV_CLASS(Material, Object, CV_METHOD_AS(ConstructWithShader, ".ctor"), CV_METHOD_AS(ConstructWithMaterial, ".ctor"));
};

// A material whose textures the procedural generator computes from its package's graph. An input
// set here is applied by the next generation, which RebuildTextures queues; the generator runs
// beside the frames and the new textures arrive with a later frame's generation step. A frozen
// material raises System.InvalidOperationException when a rebuild is queued.
class ProceduralMaterial final : public Material
{
public:
#include "ScriptingAPI/Members/ProceduralMaterialMembers.h"
    CV_CLASS(ProceduralMaterial, Material);
};

// The colour or depth buffer of a render texture: the texture's instance id and the device
// surface (null for none).
struct RenderBuffer
{
    int32_t m_RenderTextureInstanceID = 0;
    void* m_BufferPtr = nullptr;
    CV_STRUCT(RenderBuffer, CV_FIELD(m_RenderTextureInstanceID, {cv::kFieldAttrPrivate}),
              CV_FIELD(m_BufferPtr, {cv::kFieldAttrPrivate}));
};

// A texture the GPU draws into. A script's own is made by the constructor with its surfaces
// created on first use (or Create); temporary ones come from the pool (GetTemporary) and go back
// to it (ReleaseTemporary). The description is frozen while the surfaces exist. depth is in
// bits (0, 16 or 24); readWrite 0 follows the colour space, 1 is linear, 2 sRGB.
class RenderTexture final : public Texture
{
public:
#include "ScriptingAPI/Members/RenderTextureMembers.h"
    void Construct(int32_t width, int32_t height, int32_t depth, int32_t format = 7, int32_t readWrite = 0);
    int32_t get_width() { return Internal_GetWidth(); }
    void set_width(int32_t width) { Internal_SetWidth(width); }
    int32_t get_height() { return Internal_GetHeight(); }
    void set_height(int32_t height) { Internal_SetHeight(height); }
    RenderBuffer get_colorBuffer() { return GetColorBuffer(); }
    RenderBuffer get_depthBuffer() { return GetDepthBuffer(); }
    static RenderTexture* GetTemporary(int32_t width, int32_t height, int32_t depthBuffer = 0, int32_t format = 7)
    {
        return GetTemporary(width, height, depthBuffer, format, 0, 1, 0);
    }
    CV_CLASS(RenderTexture, Texture, CV_METHOD_AS(Construct, ".ctor"));
};

// The sorting layers of the project (the tag manager's list): a layer's value is its position
// counted from the default layer (negative before it); id 0 and unknown ids give 0.
class SortingLayer final : public System::Object
{
public:
#include "ScriptingAPI/Members/SortingLayerMembers.h"
    CV_CLASS(SortingLayer, System::Object);
};

// A rectangle of a texture drawn in 2D (the native Sprite): its rectangle in pixels, pixels per
// unit, 9-slice borders (x left, y bottom, z right, w top) and its render data's texture, alpha
// texture and packing. The texture rectangle and its offset exist only for a sprite that is not
// tight-packed (otherwise reading them logs "Sprite is not rectangle-packed. ..." and gives the
// stored value).
class Sprite final : public Object
{
public:
#include "ScriptingAPI/Members/SpriteMembers.h"
    Vector2f get_textureRectOffset() { return Internal_GetTextureRectOffset(this); }
    CV_CLASS(Sprite, Object);
};
}  // namespace VexraEngine

namespace VexraEngine
{
// A device buffer a script owns for compute kernels: its one field is the native buffer, made by
// InitBuffer from the constructor and destroyed by DestroyBuffer (once; Release, Dispose and the
// finalizer call it). A count of 0 or less or a negative stride raises ArgumentException before
// anything is made. A buffer collected without Release logs kComputeBufferNotReleased and is
// released by its finalizer (on the main thread). SetData and GetData move whole elements, at most the buffer's count x stride bytes;
// every call raises a null-reference exception ("GetRef") once the buffer is gone. Type bits:
// 2 append, 4 counter (buffers with a hidden counter).
class ComputeBuffer final : public System::Object
{
public:
    void* m_Ptr = nullptr;
#include "ScriptingAPI/Members/ComputeBufferMembers.h"
    static constexpr const char* kComputeBufferNotReleased =
        "ComputeBuffer was collected without Release: its native buffer is released now. Call Release() when the "
        "buffer is no longer needed.";
    static ComputeBuffer* Create(int32_t count, int32_t stride, int32_t type = 0);
    void Construct(int32_t count, int32_t stride, int32_t type);
    void Release() { DestroyBuffer(); }
    void Dispose() { DestroyBuffer(); }
    // The array's bytes (its length times elementSize) into the buffer, or the buffer into it.
    void SetData(System::Array* data, int32_t elementSize) { InternalSetData(data, elementSize); }
    void GetData(System::Array* data, int32_t elementSize) { InternalGetData(data, elementSize); }
    void Finalize();
    CV_CLASS(ComputeBuffer, System::Object, CV_NATIVE(m_Ptr), CV_FINALIZER(), CV_METHOD_AS(Construct, ".ctor"),
             CV_METHODS(Release, Dispose));
};
CV_ASSERT_OFFSET(ComputeBuffer, m_Ptr, 16)

// A compute shader asset: kernels found by name, values set by name, a kernel's buffers and its
// dispatch in thread groups.
class ComputeShader final : public Object
{
public:
#include "ScriptingAPI/Members/ComputeShaderMembers.h"
    CV_CLASS(ComputeShader, Object);
};

// --- Text -----------------------------------------------------------------------------------------
}  // namespace VexraEngine

namespace VexraEngine::Sprites
{
CV_NAMESPACE("VexraEngine.Sprites");

// What the UI asks of a sprite: its texture coordinates outside and inside its borders (x, y of
// the lower left, z, w of the upper right), its padding (left, bottom, right, top) and the least
// size its borders need (left + right, bottom + top).
class DataUtility final : public System::Object
{
public:
#include "ScriptingAPI/Members/DataUtilityMembers.h"
    static Vector2f GetMinSize(Sprite* sprite) { return Internal_GetMinSize(sprite); }
    CV_CLASS(DataUtility, System::Object);
};
}  // namespace VexraEngine::Sprites

#undef VEXRA_ROW
