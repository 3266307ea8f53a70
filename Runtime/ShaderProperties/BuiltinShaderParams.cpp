/*
 * Translates the names of built-in shader parameters into indices and back, and sets the starting
 * values of those parameters. Name lookups go through GetRegistry, which builds four sorted tables
 * on first use from the constant arrays below: instance matrices, vectors, matrices and textures.
 * A table mixes main names, aliases and, where there are any, array names, so several names can
 * lead to one index. The way back reads the constant arrays directly and needs no registry. An
 * atomic flag tells readers that the tables are complete, and a mutex lets one thread build them.
 */
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace
{
// A name's position is its index, so the order must match the kShaderInstanceMat constants. Some
// names are also in kMatrixNames under another index: vexra_MatrixV is 2 here and 1 there, so an
// index means nothing without its group.
const char* const kInstanceMatrixNames[kShaderInstanceMatCount] = {
    "vexra_ObjectToWorld", "vexra_WorldToObject", "vexra_MatrixV", "vexra_MatrixInvV", "glstate_matrix_projection",
    "vexra_MatrixVP",
};

// The alias and array tables below hold positions in this list as plain numbers. Inserting a name
// in the middle shifts those after it, and those numbers must follow. A list shorter than its
// count would leave null names, which the sort passes to strcmp.
const char* const kVectorNames[kShaderVecCount] = {
    "vexra_LightColor0", "vexra_LightColor1", "vexra_LightColor2", "vexra_LightColor3", "vexra_LightColor4",
    "vexra_LightColor5", "vexra_LightColor6", "vexra_LightColor7", "vexra_LightPosition0", "vexra_LightPosition1",
    "vexra_LightPosition2", "vexra_LightPosition3", "vexra_LightPosition4", "vexra_LightPosition5",
    "vexra_LightPosition6", "vexra_LightPosition7", "vexra_SpotDirection0", "vexra_SpotDirection1",
    "vexra_SpotDirection2", "vexra_SpotDirection3", "vexra_SpotDirection4", "vexra_SpotDirection5",
    "vexra_SpotDirection6", "vexra_SpotDirection7", "vexra_LightAtten0", "vexra_LightAtten1", "vexra_LightAtten2",
    "vexra_LightAtten3", "vexra_LightAtten4", "vexra_LightAtten5", "vexra_LightAtten6", "vexra_LightAtten7",
    "vexra_VertexLightParams", "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0",
    "_WorldSpaceCameraPos", "vexra_WorldTransformParams", "_ProjectionParams", "_ScreenParams", "_ZBufferParams",
    "vexra_OrthoParams", "_LightPositionRange", "vexra_Ambient", "vexra_LightmapFade", "vexra_OcclusionMaskSelector",
    "vexra_ProbesOcclusion", "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3",
    "_LightShadowData", "vexra_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar", "vexra_ShadowSplitSpheres0",
    "vexra_ShadowSplitSpheres1", "vexra_ShadowSplitSpheres2", "vexra_ShadowSplitSpheres3",
    "vexra_ShadowSplitSqRadii", "vexra_ShadowCascadeScales", "vexra_ShadowFadeCenterAndType", "vexra_ShadowColor",
    "vexra_LODFade", "vexra_LightmapST", "vexra_DynamicLightmapST", "vexra_SHAr", "vexra_SHAg", "vexra_SHAb",
    "vexra_SHBr", "vexra_SHBg", "vexra_SHBb", "vexra_SHC", "_Time", "_SinTime", "_CosTime", "_PiTime",
    "vexra_DeltaTime", "vexra_4LightPosX0", "vexra_4LightPosY0", "vexra_4LightPosZ0", "vexra_4LightAtten0",
    "vexra_FogStart", "vexra_FogEnd", "vexra_FogDensity", "vexra_FogColor", "vexra_FogParams",
    "vexra_CameraWorldClipPlanes0", "vexra_CameraWorldClipPlanes1", "vexra_CameraWorldClipPlanes2",
    "vexra_CameraWorldClipPlanes3", "vexra_CameraWorldClipPlanes4", "vexra_CameraWorldClipPlanes5",
    "vexra_AmbientSky", "vexra_AmbientEquator", "vexra_AmbientGround", "vexra_IndirectSpecColor",
    "vexra_SpecCube0_HDR", "vexra_SpecCube0_BoxMax", "vexra_SpecCube0_BoxMin", "vexra_SpecCube0_ProbePosition",
    "vexra_SpecCube1_HDR", "vexra_SpecCube1_BoxMax", "vexra_SpecCube1_BoxMin", "vexra_SpecCube1_ProbePosition",
    "vexra_BillboardNormal", "vexra_BillboardTangent", "vexra_BillboardCameraParams", "vexra_ProbeVolumeMin",
    "vexra_ProbeVolumeSizeInv", "vexra_ProbeVolumeParams", "vexra_StereoEyeIndex", "vexra_StereoScaleOffset",
    // Stored with a space, so that no shader name matches it.
    "vexra LightIndicesOffsetAndCount",
};

const char* const kMatrixNames[kShaderMatCount] = {
    "glstate_matrix_projection", "vexra_MatrixV", "vexra_MatrixInvV", "vexra_MatrixVP", "vexra_WorldToCamera",
    "vexra_CameraToWorld", "vexra_WorldToShadow0", "vexra_WorldToShadow1", "vexra_WorldToShadow2",
    "vexra_WorldToShadow3", "vexra_LightmapMatrix", "vexra_Projector", "vexra_ProjectorDistance",
    "vexra_ProjectorClip", "vexra_GUIClipTextureMatrix", "vexra_WorldToLight", "vexra_CameraProjection",
    "vexra_CameraInvProjection", "vexra_ProbeVolumeWorldToObject",
};

const char* const kTextureNames[kShaderTexEnvCount] = {
    "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "blackCube", "lightmap",
    "vexra_Lightmap", "vexra_LightmapInd", "vexra_ShadowMask", "vexra_DynamicLightmap",
    "vexra_DynamicDirectionality", "vexra_DynamicNormal", "_DitherMaskLOD", "_DitherMaskLOD2D",
    "vexra_RandomRotation16", "vexra_NHxRoughness", "vexra_SpecCube0", "vexra_SpecCube1", "vexra_ProbeVolumeSH",
};

struct NameIndex
{
    const char* name;
    int32_t index;
};

const NameIndex kInstanceMatrixAliases[] = {{"_Object2World", 0}, {"_World2Object", 1}};
// The indices point into kVectorNames: 8 is vexra_LightPosition0, 16 is vexra_SpotDirection0 and
// 24 is vexra_LightAtten0.
const NameIndex kVectorAliases[] = {
    {"glstate_light0_diffuse", 0}, {"glstate_light1_diffuse", 1}, {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3}, {"glstate_light0_position", 8}, {"glstate_light1_position", 9},
    {"glstate_light2_position", 10}, {"glstate_light3_position", 11}, {"glstate_light0_attenuation", 24},
    {"glstate_light1_attenuation", 25}, {"glstate_light2_attenuation", 26}, {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17},
    {"glstate_light2_spotDirection", 18}, {"glstate_light3_spotDirection", 19},
};
const NameIndex kMatrixAliases[] = {
    {"_World2Shadow", 6}, {"_World2Shadow0", 6}, {"_World2Shadow1", 7}, {"_World2Shadow2", 8},
    {"_World2Shadow3", 9}, {"vexra_World2Shadow", 6}, {"vexra_World2Shadow0", 6}, {"vexra_World2Shadow1", 7},
    {"vexra_World2Shadow2", 8}, {"vexra_World2Shadow3", 9}, {"_WorldToCamera", 4}, {"_CameraToWorld", 5},
    {"_GUIClipTextureMatrix", 14}, {"_LightMatrix0", 15}, {"_Projector", 11}, {"_ProjectorDistance", 12},
    {"_ProjectorClip", 13},
};

// An array name stands for length consecutive entries of the main list starting at first.
// _ShadowOffsets covers indices 47 to 50, which are _ShadowOffsets0 to _ShadowOffsets3.
struct ArrayName
{
    const char* name;
    int32_t length;
    int32_t first;
};
const ArrayName kVectorArrays[] = {
    {"vexra_LightColor", 8, 0},      {"vexra_LightPosition", 8, 8},         {"vexra_SpotDirection", 8, 16},
    {"vexra_LightAtten", 8, 24},     {"_ShadowOffsets", 4, 47},             {"vexra_ShadowSplitSpheres", 4, 55},
    {"vexra_CameraWorldClipPlanes", 6, 87},
};
const ArrayName kMatrixArrays[] = {{"vexra_WorldToShadow", 4, 6}};

// Room for the largest group, the vectors, whose 16 aliases and 7 array names use 23 of the 32
// extra entries. Add does not check the bound, so raise this when the additions outgrow it.
constexpr size_t kMaxGroupEntries = kShaderVecCount + 32;

struct NameGroup
{
    NameIndex entries[kMaxGroupEntries];
    int32_t count;

    void Add(const char* name, int32_t index) { entries[count++] = NameIndex{name, index}; }
    void Sort()
    {
        // Orders by strcmp because Find's binary search compares the same way. Names must be
        // unique within a group, or which of the equal entries is found is unspecified.
        std::sort(entries, entries + count,
                  [](const NameIndex& a, const NameIndex& b) { return std::strcmp(a.name, b.name) < 0; });
    }
    bool Find(const char* name, int32_t& index) const
    {
        // An empty group starts with high = -1, so the loop is skipped. When the name is missing,
        // index keeps the caller's value.
        int32_t low = 0, high = count - 1;
        while (low <= high)
        {
            const int32_t middle = (low + high) / 2;
            const int order = std::strcmp(entries[middle].name, name);
            if (order == 0)
            {
                index = entries[middle].index;
                return true;
            }
            if (order < 0)
                low = middle + 1;
            else
                high = middle - 1;
        }
        return false;
    }
};

struct Registry
{
    NameGroup instanceMatrices;
    NameGroup vectors;
    NameGroup matrices;
    NameGroup textures;
    int16_t vectorArraySizes[kShaderVecCount];
    int16_t matrixArraySizes[kShaderMatCount];
};

// Both objects are constant-initialised, so a lookup made from another file's static constructor
// finds the flag in a valid state and builds the tables then.
constinit Registry s_BuiltinRegistry = {};
constinit bool s_BuiltinRegistryBuilt = false;

// Fills a group from its names (index = position), its aliases and its array names; the array
// lengths (when the group has them) are 1 except at the first index of an array name.
template <size_t NameCount, size_t AliasCount, size_t ArrayCount>
void FillGroup(NameGroup& group, int16_t* arraySizes, const char* const (&names)[NameCount],
               const NameIndex (&aliases)[AliasCount], const ArrayName (*arrays)[ArrayCount])
{
    for (size_t i = 0; i < NameCount; ++i)
    {
        group.Add(names[i], static_cast<int32_t>(i));
        if (arraySizes != nullptr)
            arraySizes[i] = 1;
    }
    for (const NameIndex& alias : aliases)
    {
        if (alias.index >= 0)   // kNoAliases' placeholder
            group.Add(alias.name, alias.index);
    }
    if (arrays != nullptr)
    {
        // Passing arrays requires arraySizes too, as the length is stored without a check. The
        // loop must come after the one that sets the lengths to 1: vexra_WorldToShadow gives index
        // 6 length 4, while 7 to 9 keep 1.
        for (const ArrayName& array : *arrays)
        {
            group.Add(array.name, array.first);
            arraySizes[array.first] = static_cast<int16_t>(array.length);
        }
    }
    group.Sort();
}

// C++ has no zero-length arrays, so a group without aliases passes one entry that its index of -1
// excludes. kNoArrays is a typed null pointer, from which the template can still deduce
// ArrayCount.
const NameIndex kNoAliases[1] = {{"", -1}};
const ArrayName (*const kNoArrays)[1] = nullptr;

void BuildRegistry()
{
    Registry& r = s_BuiltinRegistry;
    // Resets the counts to 0. Without this, a build after CleanupBuiltinParamNames would append a
    // second copy of the names to the old ones.
    r = Registry{};
    FillGroup(r.instanceMatrices, nullptr, kInstanceMatrixNames, kInstanceMatrixAliases, kNoArrays);
    FillGroup(r.vectors, r.vectorArraySizes, kVectorNames, kVectorAliases, &kVectorArrays);
    FillGroup(r.matrices, r.matrixArraySizes, kMatrixNames, kMatrixAliases, &kMatrixArrays);
    FillGroup(r.textures, nullptr, kTextureNames, kNoAliases, kNoArrays);
    // Must stay last: the release store makes the filled tables visible to a thread whose acquire
    // load sees true.
    __atomic_store_n(&s_BuiltinRegistryBuilt, true, __ATOMIC_RELEASE);
}

const Registry& GetRegistry()
{
    if (!__atomic_load_n(&s_BuiltinRegistryBuilt, __ATOMIC_ACQUIRE))
        InitializeBuiltinParamNames();
    return s_BuiltinRegistry;
}
}  // namespace

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    for (Vector4f& v : vectors)
        v = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    // Relies on the eight light position constants being consecutive. Their vectors start as (1,
    // 0, 0, 0) instead of zero.
    for (int32_t i = 0; i < 8; ++i)
        vectors[kShaderVecLightPosition0 + i].x = 1.0f;
    vectors[kShaderVecStereoScaleOffset] = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    // The matrices start as all zeros, not as identity, so a transform used before it is set sends
    // points to zero.
    for (Matrix4x4f& m : matrices)
        std::memset(m.m_Data, 0, sizeof(m.m_Data));
    for (BuiltinTextureSlot& slot : textures)
        slot = BuiltinTextureSlot{0, {0, 1, 0, -1}};
}

void InitializeBuiltinParamNames()
{
    if (__atomic_load_n(&s_BuiltinRegistryBuilt, __ATOMIC_ACQUIRE))
        return;
    static std::mutex s_BuildMutex;
    std::lock_guard<std::mutex> lock(s_BuildMutex);
    // Checked again under the lock, since another thread may have finished the build while this
    // one waited for the mutex.
    if (!__atomic_load_n(&s_BuiltinRegistryBuilt, __ATOMIC_ACQUIRE))
        BuildRegistry();
}

void CleanupBuiltinParamNames()
{
    // Only lowers the flag; the tables stay in static memory and the next lookup rebuilds them in
    // place. Call it when no other thread can be using the registry.
    __atomic_store_n(&s_BuiltinRegistryBuilt, false, __ATOMIC_RELEASE);
}

bool GetBuiltinInstanceMatrixParamIndex(const char* name, int32_t& index)
{
    return GetRegistry().instanceMatrices.Find(name, index);
}

bool GetBuiltinVectorParamIndex(const char* name, int32_t& index)
{
    return GetRegistry().vectors.Find(name, index);
}

bool GetBuiltinMatrixParamIndex(const char* name, int32_t& index)
{
    return GetRegistry().matrices.Find(name, index);
}

bool GetBuiltinTextureParamIndex(const char* name, int32_t& index)
{
    return GetRegistry().textures.Find(name, index);
}

int32_t GetBuiltinVectorParamArraySize(int32_t index)
{
    // 0 means a bad index, 1 a single vector, and more the first element of an array: index 0
    // gives 8 and index 1 gives 1. The range is tested first, so a bad index does not cause a
    // build.
    return index >= 0 && index < kShaderVecCount ? GetRegistry().vectorArraySizes[index] : 0;
}

int32_t GetBuiltinMatrixParamArraySize(int32_t index)
{
    return index >= 0 && index < kShaderMatCount ? GetRegistry().matrixArraySizes[index] : 0;
}

const char* GetBuiltinVectorParamName(int32_t index)
{
    // Gives the main name even when the index came from an alias: glstate_light0_diffuse resolves
    // to 0, which comes back as vexra_LightColor0. The string is static, so the caller must not
    // free it, and a bad index gives a placeholder rather than null.
    return index >= 0 && index < kShaderVecCount ? kVectorNames[index] : "<noninit>";
}

const char* GetBuiltinMatrixParamName(int32_t index)
{
    return index >= 0 && index < kShaderMatCount ? kMatrixNames[index] : "<noninit>";
}

const char* GetBuiltinTextureParamName(int32_t index)
{
    return index >= 0 && index < kShaderTexEnvCount ? kTextureNames[index] : "<noninit>";
}
