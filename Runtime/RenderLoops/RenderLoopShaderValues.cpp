/*
 * Turns reflection-probe choices and spherical-harmonics coefficients into shader vectors, and
 * resolves the names they are stored under. Probe data goes from a snapshot through
 * SelectReflectionProbes into a flat record, is compared with the last record sent, and is
 * unpacked into four vectors and a texture per probe. The draw-time writers flush the pending run
 * before they touch its sheet, while the device writers load cleared records straight into the
 * built-in table. Name lookups are cached in function statics, except the render-loop property
 * ids, which read as -1 until their initializer has run.
 */
#include "Runtime/RenderLoops/RenderLoopShaderValues.h"

#include <cstring>
#include <mutex>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/RenderLoop/RenderNode.h"
#include "Runtime/RenderLoops/NodeBatchContext.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
enum : int32_t
{
    kTextureDimensionCube = 4,
};

// The built-in names of the probe rows: per probe HDR, box max, box min, probe position; then the
// two textures.
struct ProbeNames
{
    int32_t rows[2][4];
    int32_t textures[2];
    int32_t rowSlots[2][4];
    int32_t textureSlots[2];
};

// Resolves each name twice because the two writers address it differently: a property id for a
// draw's sheet, a slot for the device's built-in table. The function static does the lookups on
// the first call only, and concurrent first callers wait until it is filled.
const ProbeNames& GetProbeNames()
{
    static const ProbeNames s_Names = [] {
        static const char* const kRows[2][4] = {
            {"vexra_SpecCube0_HDR", "vexra_SpecCube0_BoxMax", "vexra_SpecCube0_BoxMin", "vexra_SpecCube0_ProbePosition"},
            {"vexra_SpecCube1_HDR", "vexra_SpecCube1_BoxMax", "vexra_SpecCube1_BoxMin", "vexra_SpecCube1_ProbePosition"},
        };
        static const char* const kTextures[2] = {"vexra_SpecCube0", "vexra_SpecCube1"};
        ProbeNames names{};
        for (int32_t p = 0; p < 2; ++p)
        {
            for (int32_t r = 0; r < 4; ++r)
            {
                names.rows[p][r] = ShaderPropertyName::Find(kRows[p][r]);
                names.rowSlots[p][r] = FindBuiltinVectorSlot(kRows[p][r]);
            }
            names.textures[p] = ShaderPropertyName::Find(kTextures[p]);
            names.textureSlots[p] = FindBuiltinTextureSlot(kTextures[p]);
        }
        return names;
    }();
    return s_Names;
}

// Same order as the output of PackSphericalHarmonics. Ids, slots and packed vectors are paired by
// index alone, so reordering one side would load a channel's terms under another channel's name.
const char* const kSphericalHarmonicsNames[7] = {"vexra_SHAr", "vexra_SHAg", "vexra_SHAb", "vexra_SHBr",
                                                 "vexra_SHBg", "vexra_SHBb", "vexra_SHC"};

// The property ids and built-in vector slots of "vexra_SHAr" to "vexra_SHC".
struct SphericalHarmonicsNames
{
    int32_t ids[7];
    int32_t slots[7];
};

const SphericalHarmonicsNames& GetSphericalHarmonicsNames()
{
    static const SphericalHarmonicsNames s_Names = [] {
        SphericalHarmonicsNames names{};
        for (int32_t i = 0; i < 7; ++i)
        {
            names.ids[i] = ShaderPropertyName::Find(kSphericalHarmonicsNames[i]);
            names.slots[i] = FindBuiltinVectorSlot(kSphericalHarmonicsNames[i]);
        }
        return names;
    }();
    return s_Names;
}

// The four rows of one probe: decode values, box max (w 1), box min (w the blend for probe 0, else
// 1), position.
void ProbeRows(const NodeReflectionProbeData& record, int32_t p, Vector4f (&rows)[4])
{
    const NodeReflectionProbeData::Probe& probe = record.probes[p];
    const float* c = probe.boxCentre;
    const float* e = probe.boxExtent;
    rows[0] = Vector4f(probe.decode[0], probe.decode[1], probe.decode[2], probe.decode[3]);
    // The extent is a half size: centre (0, 2, 0) with extent (5, 2, 5) gives the maximum (5, 4,
    // 5) and the minimum (-5, 0, -5).
    rows[1] = Vector4f(c[0] + e[0], c[1] + e[1], c[2] + e[2], 1.0f);
    rows[2] = Vector4f(c[0] - e[0], c[1] - e[1], c[2] - e[2], p == 0 ? record.blend : 1.0f);
    rows[3] = Vector4f(probe.position[0], probe.position[1], probe.position[2], probe.position[3]);
}

int32_t s_PropertyIDs[kRenderLoopPropertyCount] = {};
// The id array starts as zeros, which do not mark a slot as unresolved; this flag is what lets
// GetRenderLoopPropertyID answer -1 before start-up.
bool s_PropertiesInitialized = false;
}  // namespace

// Indexed by RenderLoopPropertySlot, so both lists must change together. Too few strings would
// still compile and leave null names at the end. Repeated names are intended: "_LightTexture0"
// stands at 3, 20 and 32, one slot for each loop that uses it.
const char* const kRenderLoopPropertyNames[kRenderLoopPropertyCount] = {
    "_LightPos", "_LightDir", "_LightColor", "_LightTexture0", "_LightBuffer", "_LightAsQuad",
    "_StencilNonBackground", "_ShadowMapTexture", "_CameraDepthTexture", "_CameraNormalsTexture",
    "_LastCameraDepthTexture", "_LastCameraNormalsTexture", "_CameraReflectionsTexture", "_CameraGBufferTexture0",
    "_CameraGBufferTexture1", "_CameraGBufferTexture2", "_CameraGBufferTexture3", "_CameraGBufferTexture4",
    "_SrcBlend", "_DstBlend", "_LightTexture0", "_ShadowMapTexture", "_HasLastPositionData", "_ForceNoMotion",
    "_PreviousM", "_PreviousVP", "_NonJitteredVP", "_MotionVectorDepthBias", "_CameraMotionVectorsTexture",
    "_LightPos", "_LightDir", "_LightColor", "_LightTexture0", "_LightBuffer", "_LightAsQuad", "_ShadowMapTexture",
};

Vector4f GammaToLinearColor(const Vector4f& value)
{
    return Vector4f(GammaToLinearSpace(value.x), GammaToLinearSpace(value.y), GammaToLinearSpace(value.z), value.w);
}

Vector4f ToActiveColorSpace(const Vector4f& value)
{
    return GetActiveColorSpace() == kLinearColorSpace ? GammaToLinearColor(value) : value;
}

void SetDynamicVector(DynamicPropertySheet& sheet, int32_t propertyID, const Vector4f& value, uint32_t mode)
{
    int32_t index = (mode & kDynamicVectorAppend) != 0 ? -1 : sheet.FindPropertyIndex(propertyID, kShaderPropertyVector);
    if (index < 0)
        index = sheet.AddNewProperty(propertyID, kShaderPropertyVector, 1);
    // When no entry can be added, the value is dropped without a report to the caller.
    if (index < 0)
        return;
    if ((mode & kDynamicVectorGammaColor) != 0)
        sheet.SetDescriptorFlags(index, kShaderPropGammaFlag);
    // Reads the flag back from the entry rather than from mode, so an entry marked as gamma by an
    // earlier call is still converted when this call leaves the bit out. The flag must therefore
    // be set before this line.
    const bool gamma = (sheet.GetDescriptor(index) & kShaderPropGammaFlag) != 0;
    const Vector4f stored = gamma ? ToActiveColorSpace(value) : value;
    std::memcpy(sheet.GetValueData(sheet.GetValueOffset(index)), &stored, sizeof(stored));
}

// Reorders nine coefficients per channel into two vectors and gathers the ninth of each channel in
// the last one. With red c0 = 1 and c6 = 0.2, packed[0].w is 0.8 and packed[3].z is 0.6; green
// starts at c[9], so its ninth coefficient is c[17].
void PackSphericalHarmonics(const float (&c)[kSphericalHarmonicsFloats], Vector4f (&packed)[7])
{
    for (int32_t channel = 0; channel < 3; ++channel)
    {
        const float* k = c + channel * 9;
        packed[channel] = Vector4f(k[3], k[1], k[2], k[0] - k[6]);
        packed[3 + channel] = Vector4f(k[4], k[5], 3.0f * k[6], k[7]);
    }
    packed[6] = Vector4f(c[8], c[17], c[26], 1.0f);
}

int32_t FindBuiltinVectorSlot(const char* name)
{
    int32_t index = -1;
    return GetBuiltinVectorParamIndex(name, index) ? index : -1;
}

int32_t FindBuiltinTextureSlot(const char* name)
{
    int32_t index = -1;
    return GetBuiltinTextureParamIndex(name, index) ? index : -1;
}

const int32_t (&GetSphericalHarmonicsVectorSlots())[7]
{
    return GetSphericalHarmonicsNames().slots;
}

void ResetAmbientValues(float (&record)[kSphericalHarmonicsFloats], BuiltinShaderParamValues& builtins)
{
    // The parameter is a reference to an array, so sizeof covers all 27 floats (108 bytes); with a
    // pointer parameter it would cover only the pointer.
    std::memset(record, 0, sizeof(record));
    Vector4f packed[7];
    PackSphericalHarmonics(record, packed);
    const int32_t (&slots)[7] = GetSphericalHarmonicsVectorSlots();
    // Packing a cleared record still gives (0, 0, 0, 1) for the seventh vector, because its w is a
    // constant.
    for (int32_t i = 0; i < 7; ++i)
        builtins.SetVector(slots[i], packed[i]);
}

void SetAmbientValuesForDraw(NodeBatchContext& context, const float (&coefficients)[kSphericalHarmonicsFloats])
{
    // Must come before the sheet is changed: nodes already collected in the run were batched under
    // the previous ambient values.
    if (context.HasPendingRun())
        context.Flush();
    Vector4f packed[7];
    PackSphericalHarmonics(coefficients, packed);
    const int32_t (&ids)[7] = GetSphericalHarmonicsNames().ids;
    DynamicPropertySheet& sheet = context.GetPendingValues();
    for (int32_t i = 0; i < 7; ++i)
        SetDynamicVector(sheet, ids[i], packed[i], kDynamicVectorAppend);
}

void FillNodeReflectionProbeData(const RendererReflectionProbes& chosen, NodeReflectionProbeData& record)
{
    // ReflectionProbeTracker compares whole records with memcmp, so bytes left over from earlier
    // use must not make equal probe data look different.
    std::memset(&record, 0, sizeof(record));
    for (int32_t p = 0; p < 2; ++p)
    {
        const ReflectionProbeSlot& slot = chosen.slots[p];
        NodeReflectionProbeData::Probe& probe = record.probes[p];
        for (int32_t axis = 0; axis < 3; ++axis)
        {
            probe.boxCentre[axis] = slot.boxCentre[axis];
            probe.boxExtent[axis] = slot.boxExtents[axis];
            probe.position[axis] = slot.position[axis];
        }
        probe.position[3] = slot.boxProjection;
        probe.texture = slot.textureID;
        for (int32_t k = 0; k < 4; ++k)
            probe.decode[k] = slot.decode[k];
    }
    record.blend = chosen.blend;
}

void SetProbeValuesOnDevice(NodeReflectionProbeData& record, BuiltinShaderParamValues& builtins)
{
    // Whatever the caller had in the record is discarded, so this works as a reset. The rows
    // written are zero apart from w: 1 in both box maxima and in the second probe's box minimum, 0
    // (the cleared blend) in the first's.
    std::memset(&record, 0, sizeof(record));
    const ProbeNames& names = GetProbeNames();
    for (int32_t p = 0; p < 2; ++p)
    {
        Vector4f rows[4];
        ProbeRows(record, p, rows);
        for (int32_t r = 0; r < 4; ++r)
            builtins.SetVector(names.rowSlots[p][r], rows[r]);
        ShaderPropertySheet::CheckTextureDimension(builtins.textures[names.textureSlots[p]], names.textures[p], 0,
                                                   kTextureDimensionCube, 0);
    }
}

void SetProbeValuesForDraw(NodeBatchContext& context, const NodeReflectionProbeData& record)
{
    if (context.HasPendingRun())
        context.Flush();
    const ProbeNames& names = GetProbeNames();
    DynamicPropertySheet& sheet = context.GetPendingValues();
    for (int32_t p = 0; p < 2; ++p)
    {
        Vector4f rows[4];
        ProbeRows(record, p, rows);
        for (int32_t r = 0; r < 4; ++r)
            SetDynamicVector(sheet, names.rows[p][r], rows[r], kDynamicVectorAppend);
        sheet.SetTextureBinding(names.textures[p], static_cast<uint32_t>(record.probes[p].texture), kTextureDimensionCube);
    }
}

void ReflectionProbeTracker::Apply(NodeBatchContext& context, const NodeReflectionProbeData& record)
{
    // The flag matters because m_Last starts zeroed: without it a first record of all zeros would
    // count as already sent. The comparison is by bytes, so 0.0 and -0.0 differ, which costs only
    // an extra flush and write. After Reset the next record is sent even if it is unchanged.
    if (m_HasLast && std::memcmp(&m_Last, &record, sizeof(record)) == 0)
        return;
    m_Last = record;
    m_HasLast = true;
    SetProbeValuesForDraw(context, record);
}

ReflectionProbeSnapshot::ReflectionProbeSnapshot() : m_Boxes(MemLabel::TempJobAlloc), m_Rows(MemLabel::TempJobAlloc)
{
}

void ReflectionProbeSnapshot::Capture()
{
    if (const ReflectionProbes* probes = GetReflectionProbes())
        CaptureFrom(probes->GetProbeSet());
    else
        CaptureFrom(ReflectionProbeSet{});
}

void ReflectionProbeSnapshot::CaptureFrom(const ReflectionProbeSet& set)
{
    // A set with a null array or a count of zero or less is copied as empty, which makes
    // GetNodeData fall back to the defaults. The defaults are copied in either case.
    const size_t count = set.count > 0 && set.boxes != nullptr && set.rows != nullptr ? size_t(set.count) : 0;
    m_Boxes.assign(set.boxes, set.boxes + count);
    m_Rows.assign(set.rows, set.rows + count);
    m_Defaults = set.defaults;
}

void ReflectionProbeSnapshot::GetNodeData(const RenderNode& node, NodeReflectionProbeData& out) const
{
    const int32_t usage = int32_t((node.rendererFlags & RendererFlags::kReflectionProbeMask) >> RendererFlags::kReflectionProbeShift);
    if (usage == 0 || m_Rows.empty())
    {
        FillNodeReflectionProbeData(m_Defaults, out);
        return;
    }
    // A temporary view onto the snapshot's own arrays, which nothing here writes. That lets
    // several jobs call this at once, as long as no Capture runs meanwhile and the snapshot
    // outlives them.
    ReflectionProbeSet set;
    set.boxes = m_Boxes.data();
    set.rows = m_Rows.data();
    set.count = int32_t(m_Rows.size());
    set.defaults = m_Defaults;
    RendererReflectionProbes chosen;
    SelectReflectionProbes(set, node.probeBounds, node.reflectionProbeAnchorIndices[0],
                           node.reflectionProbeAnchorIndices[1], usage, chosen);
    FillNodeReflectionProbeData(chosen, out);
}

void InitializeRenderLoopShaderValues()
{
    for (int32_t i = 0; i < kRenderLoopPropertyCount; ++i)
        s_PropertyIDs[i] = ShaderPropertyName::Find(kRenderLoopPropertyNames[i]);
    // Set last, after each slot has its id, so the getter does not hand out a partly filled table.
    s_PropertiesInitialized = true;
}

int32_t GetRenderLoopPropertyID(RenderLoopPropertySlot slot)
{
    // The slot is used as an index without a range check, so it must be a real slot and not
    // kRenderLoopPropertyCount.
    return s_PropertiesInitialized ? s_PropertyIDs[slot] : -1;
}

const int32_t (&GetLegacyDeferredCameraTextureIDs())[4]
{
    static int32_t s_IDs[4] = {-1, -1, -1, -1};
    static std::once_flag s_Once;
    // Threads that arrive during the first call wait here until all four ids are stored, so no
    // caller sees a -1 placeholder from a half-finished fill. This does not depend on
    // InitializeRenderLoopShaderValues having run.
    std::call_once(s_Once, [] {
        s_IDs[0] = ShaderPropertyName::Find("_CameraDepthTexture");
        s_IDs[1] = ShaderPropertyName::Find("_CameraNormalsTexture");
        s_IDs[2] = ShaderPropertyName::Find("_LastCameraDepthTexture");
        s_IDs[3] = ShaderPropertyName::Find("_LastCameraNormalsTexture");
    });
    return s_IDs;
}
