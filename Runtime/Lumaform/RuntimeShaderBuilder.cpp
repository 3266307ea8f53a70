/*
 * Turns a parsed shader into the runtime objects the renderer draws with, working from the top
 * down: shader, subshaders, passes, programs, variants. When a lower level returns null, the level
 * above leaves that piece out and goes on. The order at the top matters: the shader's own
 * subshaders come first, then clones of the fallback's, then unsupported ones are removed, and
 * property references are collected from what is left. One dependency list is shared by used
 * passes, the fallback and named dependencies. Two thread-local values decide whether a stage's
 * first variant gets its device program during the build.
 */
#include "Runtime/Lumaform/RuntimeShaderBuilder.h"

#include <algorithm>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/ReportOnce.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lumaform/BinaryShaderData.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/SerializedShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace Lumaform
{
namespace
{
// A stored value is either a literal or a reference to a property, told apart by the name index,
// where -1 means literal. For a reference the stored number is dropped: index 7 with val 3 gives
// nameID 7 and value 0.
ShaderValue ToValue(const SerializedShaderFloatValue& stored)
{
    ShaderValue value;
    value.nameID = stored.name.index;
    value.value = value.nameID == -1 ? stored.val : 0.0f;
    return value;
}

StencilFaceValues ToStencil(const SerializedStencilOp& stored)
{
    StencilFaceValues face;
    face.comparison = ToValue(stored.comp);
    face.pass = ToValue(stored.pass);
    face.fail = ToValue(stored.fail);
    face.zFail = ToValue(stored.zFail);
    return face;
}

// Accepts a null shader and a null or empty name, so the result can go straight into a %s of the
// messages below.
const char* MessageName(const Shader* shader)
{
    if (shader == nullptr)
        return "<unknown shader>";
    const char* name = shader->GetName();
    return name != nullptr && name[0] != '\0' ? name : "<unknown shader>";
}

// Uses 0 when there is no shader, so warnings can still be raised by a build that was given none.
int32_t InstanceOf(const Shader* shader)
{
    return shader != nullptr ? shader->GetInstanceID() : 0;
}

// The stereo constant buffers and the only sizes the renderer accepts.
struct StereoBuffer
{
    const char* name;
    int32_t size;
};
// These sizes are multiples of 16 and have to stay so, because they are compared with a size
// rounded up to 16.
constexpr StereoBuffer kStereoBuffers[] = {{"VexraStereoGlobals", 1088},
                                           {"VexraStereoEyeIndex", 16},
                                           {"VexraStereoEyeIndices", 32},
                                           {"VexraDrawCallInfo", 16}};

// Only warns. The variant is kept whatever sizes are found.
void CheckConstantBuffers(const SerializedSubProgram& parsed, const Shader* shader)
{
    for (const ConstantBuffer& buffer : parsed.m_ConstantBuffers)
    {
        // Rounds up to the next multiple of 16 before comparing. For VexraStereoGlobals a size of
        // 1081 becomes 1088 and passes, while 1089 becomes 1104 and gives the warning.
        const int32_t size = (buffer.m_Size + 15) & ~15;
        for (const StereoBuffer& stereo : kStereoBuffers)
        {
            if (buffer.m_Name != stereo.name || size == stereo.size)
                continue;
            const core::string message =
                Format("Expected size of %s constant buffer is %i, but found %i in shader '%s'. Stereo rendering may "
                       "not work.",
                       stereo.name, stereo.size, size, MessageName(shader));
            WarningStringObject(message.c_str(), InstanceOf(shader));
        }
    }
}
}  // namespace

// --- Programs ------------------------------------------------------------------------------------------

bool CheckGpuProgramType(int32_t type)
{
    return !IsGpuProgramTypeUnsupported(type);
}

// Returns a new variant, or null when this device should not have it. A record with a blob index
// refers to an entry in the shader's program data: the entry is decoded into a second record and
// this function runs again on that one. If the entry is missing or cannot be decoded, the build
// goes on with the parsed record itself.
SubProgram* BuildSubProgram(const SerializedSubProgram& parsed, int32_t stage, PropertyIdSet* readProperties,
                            Shader* shader)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Stored tiers up to 2 must equal the device's tier, while a higher value fits any device. On
    // a tier 1 device, variants stored with 0 or 2 are dropped and those with 1 or 3 are kept.
    if (parsed.m_ShaderHardwareTier <= 2 && parsed.m_ShaderHardwareTier != caps.shaderHardwareTier)
        return nullptr;
    if (parsed.m_BlobIndex != kSerializedNoBlobIndex)
    {
        // Type 0 is let through for now, since the data entry carries a type of its own that is
        // tested below. Testing here first means a refused type never asks the shader for its
        // blob.
        if (parsed.m_GpuProgramType != 0 && !CheckGpuProgramType(parsed.m_GpuProgramType))
            return nullptr;
        const dynamic_array<uint8_t>* blob = shader != nullptr ? &shader->GetDecompressedBlob() : nullptr;
        const uint8_t* begin = nullptr;
        const uint8_t* end = nullptr;
        if (blob != nullptr && !blob->empty() &&
            FindProgramDataEntry(blob->data(), blob->size(), parsed.m_BlobIndex, begin, end))
        {
            // The type is read ahead of the full parse, so a refused variant ends here silently
            // and without a record to destroy.
            const int32_t type = GetBinaryShaderDataProgramType(begin, end);
            if (type != 0 && !CheckGpuProgramType(type))
                return nullptr;
            if (SerializedSubProgram* record = ParseBinaryShaderData(begin, end))
            {
                // The recursive call tests the tier again. Copying the outer record's tier, which
                // has already passed, keeps the decoded record from being dropped there.
                record->m_ShaderHardwareTier = parsed.m_ShaderHardwareTier;
                // The result is held in a local so that the decoded record is destroyed whether or
                // not a variant came back.
                SubProgram* result = BuildSubProgram(*record, stage, readProperties, shader);
                DestroyBinaryShaderData(record);
                return result;
            }
            const core::string message =
                Format("Failed to load GpuProgram from binary shader data in '%s'.", MessageName(shader));
            WarningStringObject(message.c_str(), InstanceOf(shader));
        }
        else if (!IsGfxDevice() || GetRealGfxDevice().GetRendererType() != kGfxRendererNull)
        {
            // Not reported when the device is the null renderer. Whether a device exists is tested
            // first, so the renderer type is only asked of one that does.
            const core::string message =
                Format("Failed to find expected binary shader data in '%s'.", MessageName(shader));
            WarningStringObject(message.c_str(), InstanceOf(shader));
        }
    }
    // Reached by records without a blob index and by those whose data entry could not be used.
    // Type 0 gets no exemption here, unlike in the test above.
    if (!CheckGpuProgramType(parsed.m_GpuProgramType))
        return nullptr;
    // A GLSL vertex stage without code (its data entry missing or undecodable) cannot draw: kept,
    // it would draw with whatever program was bound before.
    if (stage == kStageVertex && parsed.m_Code.empty() && parsed.m_GpuProgramType >= kShaderGpuProgramGLSLFirst &&
        parsed.m_GpuProgramType <= kShaderGpuProgramGLSLLast)
        return nullptr;
    const core::string name = shader != nullptr ? core::string(shader->GetName()) : core::string();
    SubProgram* subProgram =
        VEXRA_NEW(SubProgram, MemLabel::Shader)(name, parsed.m_GpuProgramType, parsed.m_Code, parsed.m_KeywordSet, stage,
                                                readProperties);
    // Only sources 0 to 31 and targets 12 to 27 are bound, with targets shifted down to 0 to 15:
    // target 14 is bound as 2, and targets 11 and 28 are skipped silently.
    for (const ShaderBindChannel& channel : parsed.m_Channels.m_Channels)
        if (channel.source >= 0 && channel.source < 32 && channel.target >= 12 && channel.target <= 27)
            subProgram->SetChannelBinding(channel.source, static_cast<uint8_t>(channel.target - 12));
    // If there is still no channel mask, the stored source map is used, and if that is 0 as well
    // the mask becomes 1, so it is not left empty.
    if (!subProgram->HasChannelMask())
        subProgram->SetChannelMask(parsed.m_Channels.m_SourceMap != 0 ? parsed.m_Channels.m_SourceMap : 1);
    CheckConstantBuffers(parsed, shader);
    const int32_t textures = static_cast<int32_t>(parsed.m_TextureParams.size());
    // Reaching the limit exactly is allowed: with a maximum of 16, a variant with 16 textures
    // stays and one with 17 is refused. The variant already exists by now, so a refusal has to
    // delete it before returning null.
    if (textures > caps.maxTextureParameters)
    {
        const core::string message =
            Format("Shader '%s' uses %d texture parameters, more than the %d supported by the current graphics device.",
                   MessageName(shader), textures, caps.maxTextureParameters);
        ReportMessageOnce(message.c_str(), kLogModeWarning, InstanceOf(shader));
        VEXRA_DELETE(subProgram, MemLabel::Shader);
        return nullptr;
    }
    const int32_t uavs = static_cast<int32_t>(parsed.m_UAVParams.size());
    // Same rule as for textures, including the delete on refusal.
    if (uavs > caps.maxRandomWriteTargets)
    {
        const core::string message =
            Format("Shader '%s' uses %d random write textures, more than the %d supported by the current graphics "
                   "device.",
                   MessageName(shader), uavs, caps.maxRandomWriteTargets);
        ReportMessageOnce(message.c_str(), kLogModeWarning, InstanceOf(shader));
        VEXRA_DELETE(subProgram, MemLabel::Shader);
        return nullptr;
    }
    // Stored only after both tests, so a variant that is returned has counts within the limits of
    // the device it was built for.
    subProgram->m_TextureParameterCount = textures;
    subProgram->m_UAVParameterCount = uavs;
    return subProgram;
}

namespace
{
// A count and not a flag, so that leaving an inner scope does not end the outer one. Being
// thread-local, it affects only builds on the thread that opened the scope.
thread_local int32_t t_DeviceProgramsOnFirstUse = 0;
// Set while the runtime shader being built has another subshader or a fallback to turn to.
thread_local bool t_BuildingShaderWithAlternative = false;

// Keeps the flag for one runtime shader's build (nested builds of dependencies set their own).
class ShaderAlternativeScope
{
public:
    // The old value is saved in the initializer list, before the body overwrites it.
    explicit ShaderAlternativeScope(bool hasAlternative) : m_Saved(t_BuildingShaderWithAlternative)
    {
        t_BuildingShaderWithAlternative = hasAlternative;
    }
    // Puts back the value of the enclosing build. Building one shader can start the build of
    // another through FindUsedShader, and without this the outer shader would go on with the inner
    // one's flag.
    ~ShaderAlternativeScope() { t_BuildingShaderWithAlternative = m_Saved; }
    // A copy would restore the saved value a second time, possibly in the middle of another build.
    ShaderAlternativeScope(const ShaderAlternativeScope&) = delete;
    ShaderAlternativeScope& operator=(const ShaderAlternativeScope&) = delete;

private:
    bool m_Saved;
};
}  // namespace

// With two nested scopes the count is 2. Closing the inner one leaves 1, so IsActive stays true
// until the outer one closes too.
DeviceProgramsOnFirstUse::DeviceProgramsOnFirstUse() { ++t_DeviceProgramsOnFirstUse; }
DeviceProgramsOnFirstUse::~DeviceProgramsOnFirstUse() { --t_DeviceProgramsOnFirstUse; }
bool DeviceProgramsOnFirstUse::IsActive() { return t_DeviceProgramsOnFirstUse > 0; }

// Returns a program even when none of its variants could be built, in which case it is empty, so
// callers need no null check. The caller receives a reference and has to release it.
Program* BuildProgram(const SerializedProgram& parsed, int32_t stage, int32_t gpuProgramID,
                      PropertyIdSet* readProperties, Shader* shader)
{
    Program* program = VEXRA_NEW(Program, MemLabel::Shader)(parsed.m_SubPrograms.size(), stage);
    program->SetGpuProgramID(gpuProgramID);
    // True outside any first-use scope. Inside one it is true only while BuildRuntimeShader works
    // on a shader that has an alternative.
    bool first = !DeviceProgramsOnFirstUse::IsActive() || t_BuildingShaderWithAlternative;
    for (const SerializedSubProgram& stored : parsed.m_SubPrograms)
    {
        SubProgram* subProgram = BuildSubProgram(stored, stage, readProperties, shader);
        if (subProgram == nullptr)
            continue;
        // Only the first variant of a stage is made on the device at load (none inside a
        // DeviceProgramsOnFirstUse scope); the others when used.
        if (first)
            subProgram->CreateGpuProgram();
        // Cleared only after a variant was really built, so skipped ones do not use up the turn:
        // if the first two stored variants return null, the third is the one made on the device.
        first = false;
        program->AddSubProgram(subProgram);
    }
    return program;
}

// --- Passes and subshaders -----------------------------------------------------------------------------

void ConvertPassState(const SerializedShaderState& parsed, PassState& state, std::vector<int32_t>& referenced)
{
    // Each state value keeps the literal or reference form that ToValue gives it, so a value
    // driven by a property is not resolved here.
    state.m_Culling = ToValue(parsed.culling);
    state.m_ZTest = ToValue(parsed.zTest);
    state.m_ZWrite = ToValue(parsed.zWrite);
    state.m_OffsetFactor = ToValue(parsed.offsetFactor);
    state.m_OffsetUnits = ToValue(parsed.offsetUnits);
    state.m_AlphaToMask = ToValue(parsed.alphaToMask);
    state.m_StencilReadMask = ToValue(parsed.stencilReadMask);
    state.m_StencilWriteMask = ToValue(parsed.stencilWriteMask);
    state.m_StencilRef = ToValue(parsed.stencilRef);
    const auto lightMode = parsed.m_Tags.tags.find(kShaderTagLightMode.id);
    const bool shadowCaster =
        lightMode != parsed.m_Tags.tags.end() && ShaderTagID{lightMode->second} == kShaderTagShadowCaster;
    // A shadow caster whose offset is literally 1, 1 has both values reset to a default
    // ShaderValue. An offset of 1, 2 stays as stored, and so does one where either value comes
    // from a property.
    if (shadowCaster && state.m_OffsetFactor.IsLiteral() && state.m_OffsetFactor.value == 1.0f &&
        state.m_OffsetUnits.IsLiteral() && state.m_OffsetUnits.value == 1.0f)
    {
        state.m_OffsetFactor = ShaderValue{};
        state.m_OffsetUnits = ShaderValue{};
    }
    state.m_SeparateBlend = parsed.rtSeparateBlend;
    // Without separate blending only target 0 is filled, and the other entries keep the values
    // they were constructed with.
    for (int32_t t = 0; t < (parsed.rtSeparateBlend ? kSerializedRenderTargetCount : 1); ++t)
    {
        const SerializedShaderRTBlendState& stored = parsed.rtBlend[t];
        BlendTargetValues& target = state.m_Blend[t];
        target.srcBlend = ToValue(stored.srcBlend);
        target.destBlend = ToValue(stored.destBlend);
        target.srcBlendAlpha = ToValue(stored.srcBlendAlpha);
        target.destBlendAlpha = ToValue(stored.destBlendAlpha);
        target.blendOp = ToValue(stored.blendOp);
        target.blendOpAlpha = ToValue(stored.blendOpAlpha);
        target.colorMask = ToValue(stored.colMask);
    }
    state.m_Stencil = ToStencil(parsed.stencilOp);
    state.m_StencilFront = ToStencil(parsed.stencilOpFront);
    state.m_StencilBack = ToStencil(parsed.stencilOpBack);
    // The stencil reference is the only state value whose property is reported through the list,
    // so the list grows by one entry at most.
    const int32_t refID = state.m_StencilRef.nameID;
    if (ShaderPropertyName::IsSheetNameID(refID))
        referenced.push_back(refID);
    state.m_GpuProgramID = parsed.gpuProgramID;
    // Comes last because the device states are added from the values converted above. The global
    // sheet is passed for both sheet arguments.
    const ShaderPropertySheet* global = GetDefaultPassContext().m_GlobalProperties;
    state.AddDeviceStates(0, global, global);
}

// A grab pass gets no programs and no converted render state, and its tags come from the pass
// record itself rather than from the state's tags.
Pass* BuildGrabPass(const SerializedPass& parsed)
{
    Pass* pass = VEXRA_NEW(Pass, MemLabel::Shader)(kPassGrab);
    pass->m_Name = parsed.m_Name;
    pass->m_Tags = parsed.m_Tags.tags;
    // An empty name means no texture name is looked up, and the field keeps its constructed value.
    if (!parsed.m_TextureName.empty())
        pass->m_GrabTextureName = ShaderPropertyName::Find(parsed.m_TextureName.c_str());
    return pass;
}

Pass* BuildPass(const SerializedPass& parsed, Shader* shader)
{
    // Tested before anything is allocated, so the early return has nothing to free. A pass without
    // a light mode tag is not filtered.
    const auto lightMode = parsed.m_State.m_Tags.tags.find(kShaderTagLightMode.id);
    if (!GetGraphicsCaps().hasDeferredPasses && lightMode != parsed.m_State.m_Tags.tags.end() &&
        ShaderTagID{lightMode->second} == kLightModeTagValueIDs[kLightModeDeferred])
        return nullptr;
    Pass* pass = VEXRA_NEW(Pass, MemLabel::Shader)(kPassNormal);
    // Collects the property the render state reads. It goes into the same set that the programs
    // below are given, so one set per pass covers both.
    std::vector<int32_t> referenced;
    ConvertPassState(parsed.m_State, pass->m_State, referenced);
    pass->m_ReadProperties.Insert(referenced);
    pass->m_Tags = parsed.m_State.m_Tags.tags;
    // A pass with lighting on but no light mode tag gets kShaderTagVertex, while a tag that is
    // present is left alone. This has to happen before ComputeLightModeAndFlags runs at the end.
    if (parsed.m_State.lighting && pass->m_Tags.find(kShaderTagLightMode.id) == pass->m_Tags.end())
        pass->m_Tags[kShaderTagLightMode.id] = kShaderTagVertex.id;
    pass->m_HasInstancingVariant = parsed.m_HasInstancingVariant;
    pass->m_Name = parsed.m_State.m_Name;
    for (int32_t stage = 0; stage < kStageCount; ++stage)
    {
        // A stage the pass does not have is left without a program, rather than being given an
        // empty one.
        if (!parsed.HasStage(stage))
            continue;
        Program* program =
            BuildProgram(parsed.m_Programs[stage], stage, parsed.m_State.gpuProgramID, &pass->m_ReadProperties, shader);
        pass->m_State.SetProgram(stage, program);
        // Drops the reference that came from BuildProgram, now that the pass state has the
        // program. The local pointer must not be used after this.
        program->Release();
    }
    // These two steps run on the complete pass: failed variants are removed once the stages have
    // their programs, and the light mode and flags are worked out after that.
    pass->m_State.RemoveFailedVariants();
    pass->ComputeLightModeAndFlags();
    return pass;
}

// The dependency list plays two roles. For a baked shader it is the input, the only place
// searched, and stays unchanged. Otherwise the script mapper does the search and the list is the
// output, gaining each shader found.
Shader* FindUsedShader(const core::string& name, ShaderDependencyList& dependencies, uint32_t flags)
{
    Shader* found = nullptr;
    if ((flags & kBuildShaderBaked) != 0)
    {
        // May be null, in which case only the given name is compared.
        const char* legacy = GetLegacyShaderName(name.c_str());
        for (const PPtr<Shader>& reference : dependencies)
        {
            Shader* candidate = reference;
            if (candidate == nullptr)
                continue;
            // The parse has to come before the name is read. It also means the shader that is
            // returned has been through ParseIfNeeded before a caller asks for its runtime form.
            candidate->ParseIfNeeded();
            const char* candidateName = candidate->GetName();
            if (name == candidateName || (legacy != nullptr && core::string(legacy) == candidateName))
            {
                // The first match in list order wins, whether it matched by the given name or by
                // the legacy one.
                found = candidate;
                break;
            }
        }
        return found;
    }
    ScriptMapper* mapper = GetScriptMapper();
    // The mapper tries the legacy name itself, so that step is not repeated here. Without a mapper
    // the shader counts as not found.
    found = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    if (found == nullptr)
        return nullptr;
    found->ParseIfNeeded();
    const PPtr<Shader> reference(found);
    // Keeps the list free of duplicates: a shader used for two passes and also as the fallback is
    // listed once.
    if (std::find(dependencies.begin(), dependencies.end(), reference) == dependencies.end())
        dependencies.push_back(reference);
    return found;
}

SubShader* BuildSubShader(const SerializedSubShader& parsed, ShaderDependencyList& dependencies, uint32_t flags,
                          Shader* shader)
{
    SubShader* subShader = VEXRA_NEW(SubShader, MemLabel::Shader)();
    subShader->m_Passes.reserve(parsed.m_Passes.size());
    for (const SerializedPass& stored : parsed.m_Passes)
    {
        if (stored.m_Type == kSerializedPassGrab)
        {
            subShader->AddPass(BuildGrabPass(stored));
            continue;
        }
        if (stored.m_Type == kSerializedPassUse)
        {
            // Stays empty if the name cannot be split, the shader is not found or has no runtime
            // form or subshaders, or no pass matches. All of these end in the same test below.
            std::vector<Pass*> used;
            core::string shaderName;
            core::string passName;
            if (SplitUsedPassName(stored.m_UseName, shaderName, passName))
            {
                Shader* other = FindUsedShader(shaderName, dependencies, flags);
                RuntimeShader* runtime = other != nullptr ? other->GetRuntimeShader() : nullptr;
                // Only the other shader's first subshader is searched, so a pass that exists only
                // in a later one counts as not found.
                if (runtime != nullptr && runtime->GetSubShaderCount() > 0)
                    runtime->GetSubShader(0).FindPassesByName(passName, used);
            }
            if (used.empty())
            {
                VEXRA_DELETE(subShader, MemLabel::Shader);
                return nullptr;
            }
            // One name can match several passes, and they take the place of the single stored
            // entry in the order they were found.
            for (Pass* pass : used)
                subShader->AddPass(pass);
            continue;
        }
        // A pass filtered out by BuildPass is simply left out and the subshader goes on, unlike a
        // used pass that is not found.
        if (Pass* pass = BuildPass(stored, shader))
            subShader->AddPass(pass);
    }
    subShader->m_Tags = parsed.m_Tags.tags;
    subShader->m_LOD = parsed.m_LOD;
    return subShader;
}

// --- Fallback and dependencies ---------------------------------------------------------------------------

void SetFallback(RuntimeShader& runtime, const SerializedShader& parsed, ShaderDependencyList& dependencies,
                 uint32_t flags)
{
    // Also covers a shader that names itself as fallback, because BuildRuntimeShader leaves the
    // name empty then.
    if (runtime.m_FallbackName.empty())
        return;
    Shader* fallback = FindUsedShader(runtime.m_FallbackName, dependencies, flags);
    if (fallback == nullptr)
    {
        PrintConsole("Shader '%s': fallback shader '%s' not found\n", parsed.m_Name.c_str(),
                     runtime.m_FallbackName.c_str());
        return;
    }
    RuntimeShader* other = fallback->GetRuntimeShader();
    // The lookup can lead back to the shader being built. Going on would append to the same vector
    // the loop below walks over, which invalidates its iterators.
    if (other == nullptr || other == &runtime)
    {
        PrintConsole("Shader '%s': failed to set fallback shader '%s'\n", parsed.m_Name.c_str(),
                     runtime.m_FallbackName.c_str());
        return;
    }
    // The fallback's list already contains what its own fallback added, so chains need no
    // recursion: if A falls back to B and B to C, A receives the subshaders of both.
    for (const SubShader* subShader : other->m_SubShaders)
        runtime.m_SubShaders.push_back(subShader->Clone());
}

void ResolveDependencies(RuntimeShader& runtime, const SerializedShader& parsed, ShaderDependencyList& dependencies,
                         uint32_t flags)
{
    // The shader found is not stored in the runtime shader. For a shader that is not baked the
    // lookup matters for its side effect, since FindUsedShader adds the result to the dependency
    // list.
    for (const auto& [dependency, shaderName] : runtime.m_Dependencies)
    {
        if (FindUsedShader(shaderName, dependencies, flags) == nullptr)
            PrintConsole("Shader '%s': dependency '%s' shader '%s' not found\n", parsed.m_Name.c_str(),
                         dependency.c_str(), shaderName.c_str());
    }
    // Runs after SetFallback, so the fallback's clones are filtered like the shader's own
    // subshaders.
    runtime.RemoveUnsupportedSubShaders();
    runtime.DeleteRemovedSubShaders();
    // Done after the removal, so subshaders that were dropped add nothing to the used properties.
    // Grab passes are skipped, as no render state was converted for them.
    for (SubShader* subShader : runtime.m_SubShaders)
        for (Pass* pass : subShader->m_Passes)
            if (pass->m_Kind == kPassNormal)
                pass->m_State.CollectPropertyReferences(runtime.m_DefaultProperties, runtime.m_UsedProperties);
}

// --- The runtime shader ----------------------------------------------------------------------------------

RuntimeShader* BuildRuntimeShader(const SerializedShader& parsed, ShaderDependencyList& dependencies, uint32_t flags,
                                  Shader* shader)
{
    // A baked shader's list is what FindUsedShader searches and must survive. Otherwise the list
    // is emptied and filled again by the lookups of this build.
    if ((flags & kBuildShaderBaked) == 0)
        dependencies.clear();
    RuntimeShader* runtime = VEXRA_NEW(RuntimeShader, MemLabel::Shader)();
    // A shader that names itself as fallback gets none: name "A" with fallback "A" leaves
    // m_FallbackName empty.
    if (!(parsed.m_FallbackName == parsed.m_Name && !parsed.m_FallbackName.empty()))
        runtime->m_FallbackName = parsed.m_FallbackName;
    runtime->m_Name = parsed.m_Name;
    runtime->m_CustomEditorName = parsed.m_CustomEditorName;
    runtime->m_Dependencies.reserve(parsed.m_Dependencies.size());
    for (const SerializedShaderDependency& dependency : parsed.m_Dependencies)
        runtime->m_Dependencies.emplace_back(dependency.from, dependency.to);

    ShaderPropertySheet* defaults = VEXRA_NEW(ShaderPropertySheet, MemLabel::Shader)(MemLabel::Shader);
    for (const SerializedProperty& property : parsed.m_PropInfo.m_Props)
    {
        const int32_t id = ShaderPropertyName::Find(property.m_Name.c_str());
        const bool gammaFlag = (property.m_Flags & kSerializedPropertyGammaFlag) != 0;
        const Vector4f value(property.m_DefValue[0], property.m_DefValue[1], property.m_DefValue[2],
                             property.m_DefValue[3]);
        switch (property.m_Type)
        {
            // Colors carry the gamma flag whether or not the property asks for it, while vectors,
            // floats and ranges carry it only on request.
            case kSerializedPropertyColor: defaults->SetVector(id, value, kShaderPropFlagGamma); break;
            case kSerializedPropertyVector: defaults->SetVector(id, value, gammaFlag ? uint32_t(kShaderPropFlagGamma) : 0u); break;
            case kSerializedPropertyFloat:
            case kSerializedPropertyRange:
                // Floats and ranges share this case: only the first component of the default is
                // used, and a range's limits are not put into the sheet.
                defaults->SetFloat(id, property.m_DefValue[0], gammaFlag ? uint32_t(kShaderPropFlagGamma) : 0u);
                break;
            case kSerializedPropertyTexture:
                // The default texture is recorded by the ID of its name, so no texture object is
                // looked up at this point.
                defaults->AddTextureProperty(id, ShaderPropertyName::Find(property.m_DefTexture.m_DefaultName.c_str()),
                                             property.m_DefTexture.m_TexDim);
                break;
            default: break;
        }
    }
    // Has to be set before ResolveDependencies, which reads it while collecting property
    // references.
    runtime->m_DefaultProperties = defaults;

    runtime->m_SubShaders.reserve(parsed.m_SubShaders.size());
    // A shader that can turn to another subshader or a fallback keeps its first variants made at
    // load even in a first-use scope: a variant the device cannot run must be found while that
    // choice is still made (at first draw it would only give the error shader).
    const ShaderAlternativeScope alternative(parsed.m_SubShaders.size() > 1 || !parsed.m_FallbackName.empty());
    // A subshader that comes back null leaves no gap, and the others keep their stored order.
    for (const SerializedSubShader& stored : parsed.m_SubShaders)
        if (SubShader* subShader = BuildSubShader(stored, dependencies, flags, shader))
            runtime->m_SubShaders.push_back(subShader);
    SetFallback(*runtime, parsed, dependencies, flags);
    ResolveDependencies(*runtime, parsed, dependencies, flags);
    // Returned even when no subshader is left, so callers have to check the count and not the
    // pointer.
    return runtime;
}
}  // namespace Lumaform
