/*
 * Decides which parts of a shader can run on this device and which subshader serves each render
 * path. The order matters: RemoveUnsupportedSubShaders first computes each pass's light mode and
 * drops what the device cannot do, and PostLoad then turns the surviving light modes into path
 * masks, a subshader per path, the active subshader and the queue. PostLoad stores positions in
 * m_SubShaders, so it has to run again after a removal. Passes are shared between cloned
 * subshaders through a reference count, so removing one here only gives up this subshader's
 * reference. Tags are maps from name id to value id and drive most of the choices.
 */
#include "Runtime/Lumaform/RuntimeShader.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace Lumaform
{
namespace
{
// With INT_MAX no subshader is over the limit, so LOD excludes nothing until a lower value is set.
int32_t s_GlobalMaximumLOD = INT_MAX;
const core::string& EmptyPipelineName()
{
    // A function-local static is built on the first call and lives until exit, so the returned
    // reference stays valid.
    static const core::string name;
    return name;
}

// A missing tag gives id 0, the same as a tag whose stored value is 0; callers that must tell the
// two apart ask HasTag as well.
ShaderTagID FindTag(const std::map<int32_t, int32_t>& tags, ShaderTagID name)
{
    auto found = tags.find(name.id);
    return found != tags.end() ? ShaderTagID{found->second} : ShaderTagID{0};
}

bool HasTag(const std::map<int32_t, int32_t>& tags, ShaderTagID name)
{
    return tags.find(name.id) != tags.end();
}

void ReportUndefinedQueue(const Shader* shader, const core::string& text)
{
    // shader may be null: the message then says "Unknown" and the error is tied to instance 0.
    const core::string message =
        Format("Shader %s uses undefined Queue: '%s'", shader != nullptr ? shader->GetName() : "Unknown", text.c_str());
    ErrorStringObject(message.c_str(), shader != nullptr ? shader->GetInstanceID() : 0);
}

// The "QUEUE" tag of tags into queue (unchanged, with the error, when it names no queue).
void ReadQueueTag(const std::map<int32_t, int32_t>& tags, const Shader* shader, int32_t& queue)
{
    if (!HasTag(tags, kShaderTagQueue))
        return;
    const core::string text = GetShaderTagName(FindTag(tags, kShaderTagQueue));
    // Parsing goes into a local so that a bad name leaves the caller's default in queue, -1 for a
    // subshader and 2000 for a shader.
    int32_t parsed = 0;
    if (ParseQueueName(text, parsed))
        queue = parsed;
    else
        ReportUndefinedQueue(shader, text);
}

void ReportUnsupported(const char* shaderName, const core::string& reason)
{
    PrintConsole("WARNING: Shader ");
    PrintConsole("Unsupported: '%s' - %s\n", shaderName, reason.c_str());
}
}  // namespace

int32_t GetGlobalMaximumLOD()
{
    return s_GlobalMaximumLOD;
}

void SetGlobalMaximumLOD(int32_t lod)
{
    // RuntimeShader::PostLoad reads the limit when it runs, so a shader that is already loaded
    // keeps its chosen subshaders until its next PostLoad.
    s_GlobalMaximumLOD = lod;
}

const core::string& GetGlobalRenderPipeline()
{
    return EmptyPipelineName();
}

int32_t RenderPathOfLightMode(int32_t lightMode)
{
    // Several light modes can share a path, and the rest, kLightModeAlways among them, fall to
    // kRenderPathNone. That value equals kRenderPathCount and is not a real path bit, so callers
    // test for it before shifting by the result.
    switch (lightMode)
    {
        case kLightModeVertex: return kRenderPathVertex;
        case kLightModeVertexLM:
        case kLightModeVertexLMRGBM: return kRenderPathVertexLM;
        case kLightModeForwardBase:
        case kLightModeForwardAdd: return kRenderPathForward;
        case kLightModePrePassBase:
        case kLightModePrePassFinal: return kRenderPathPrepass;
        case kLightModeDeferred: return kRenderPathDeferred;
        case kLightModeMotionVectors: return kRenderPathMotionVectors;
        default: return kRenderPathNone;
    }
}

bool ParseQueueName(const core::string& text, int32_t& queue)
{
    struct QueueName
    {
        const char* name;
        int32_t value;
    };
    static constexpr QueueName kNames[] = {
        {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};
    // Upper-casing the input once makes the match against the upper-case table ignore case.
    const core::string upper = ToUpper(text);
    for (const QueueName& entry : kNames)
    {
        const size_t length = std::char_traits<char>::length(entry.name);
        if (upper.compare(0, length, entry.name) != 0 || upper.size() < length)
            continue;
        // A bare name is the queue itself, so "Geometry" gives 2000.
        if (upper.size() == length)
        {
            queue = entry.value;
            return true;
        }
        // The rest as a base-10 number: leading blanks and one sign, up to the first non-digit.
        const char* at = upper.c_str() + length;
        while (*at == ' ' || *at == '\t')
            ++at;
        bool negative = false;
        if (*at == '+' || *at == '-')
            negative = *at++ == '-';
        // The sum is kept in 64 bits and stops growing once it reaches INT32_MAX, so a very long
        // digit string cannot overflow; its remaining digits are still consumed.
        int64_t number = 0;
        int digits = 0;
        while (*at >= '0' && *at <= '9')
        {
            if (number < INT32_MAX)
                number = number * 10 + (*at - '0');
            ++at;
            ++digits;
        }
        // A known name followed by something other than a number, such as "GeometryX" or
        // "Geometry+", is not accepted, and the search goes on to the other names.
        if (digits == 0)
            continue;
        // Both the offset and the final sum are clamped to the int32 range. "Geometry-50" gives
        // 2000 - 50 = 1950, and "Geometry10" without a sign gives 2010. Text after the digits is
        // ignored.
        number = std::min<int64_t>(number, INT32_MAX);
        queue = static_cast<int32_t>(std::clamp<int64_t>(entry.value + (negative ? -number : number), INT32_MIN, INT32_MAX));
        return true;
    }
    return false;
}

// --- Passes ------------------------------------------------------------------------------------------

bool StencilFaceValues::IsDefault() const
{
    // Exact float comparison works because these are stored literals, not computed results. A face
    // driven by a property never counts as default, since its number is known only at application
    // time.
    return comparison.IsLiteral() && comparison.value == 8.0f && pass.IsLiteral() && pass.value == 0.0f &&
           fail.IsLiteral() && fail.value == 0.0f && zFail.IsLiteral() && zFail.value == 0.0f;
}

Pass::Pass(PassKind kind) : m_Kind(kind) {}

void Pass::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes other threads' earlier writes to the pass visible before it
    // is destroyed.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // The destructor is private and is run by hand, after which the memory goes back under
        // MemLabel::Shader; a pass must therefore be allocated with that label.
        this->~Pass();
        VEXRA_FREE(MemLabel::Shader, this);
    }
}

ShaderTagID Pass::GetTag(ShaderTagID name) const
{
    return FindTag(m_Tags, name);
}

void Pass::ComputeLightModeAndFlags()
{
    // A pass without a LightMode tag is treated as kLightModeAlways. RemoveUnsupportedPasses and
    // SubShader::PostLoad both rely on this field, so this method has to run before either uses
    // it.
    m_State.m_LightMode = HasTag(m_Tags, kShaderTagLightMode) ? LightModeFromTagValue(GetTag(kShaderTagLightMode))
                                                               : kLightModeAlways;
    // The flags are rebuilt from zero, so repeated calls give the same result. The option texts
    // are searched without regard to case, and the word may stand anywhere in the tag value.
    m_Flags = 0;
    if (HasTag(m_Tags, kShaderTagRequireOptions) &&
        ToUpper(GetShaderTagName(GetTag(kShaderTagRequireOptions))).find("SOFTVEGETATION") != core::string::npos)
        m_Flags |= kPassFlagSoftVegetation;
    if (HasTag(m_Tags, kShaderTagPassFlags) &&
        ToUpper(GetShaderTagName(GetTag(kShaderTagPassFlags))).find("ONLYDIRECTIONAL") != core::string::npos)
        m_Flags |= kPassFlagOnlyDirectional;
}

bool Pass::IsSupported(const char* shaderName) const
{
    // A reference to another shader's pass has nothing to draw with, so one still present at this
    // point counts as unsupported.
    if (m_Kind == kPassUse)
        return false;
    if (m_Kind == kPassGrab)
        return GetGraphicsCaps().npotRenderTextureSupport > 0;
    if (m_State.GetProgram(kStageVertex) == nullptr)
    {
        ReportUnsupported(shaderName, Format("Pass '%s' has no vertex shader", m_Name.c_str()));
        return false;
    }
    if (m_State.GetProgram(kStageFragment) == nullptr)
    {
        ReportUnsupported(shaderName, Format("Pass '%s' has no fragment shader", m_Name.c_str()));
        return false;
    }
    return m_State.IsBlendSupported();
}

bool PassState::IsBlendSupported() const
{
    if (m_HasUnusableProgram)
        return false;
    // The check uses the blend description of the first record only, and without a record the
    // blend passes unchecked. Device states therefore have to be built before this call for the
    // blend limits to count.
    const DeviceStateSet* record = GetFirstDeviceStates();
    if (record == nullptr)
        return true;
    const GfxBlendState& desc = record->blendDesc;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool separate = (desc.flags & kGfxBlendSeparateTargets) != 0;
    if (separate && !caps.hasSeparateMRTBlend)
        return false;
    // Without separate targets only entry 0 is checked, as it describes the blend for all targets.
    for (int32_t t = 0; t < (separate ? 8 : 1); ++t)
    {
        const GfxBlendTarget& target = desc.renderTarget[t];
        const int32_t colorOp = target.blendOp;
        const int32_t alphaOp = target.blendOpAlpha;
        // A device without separate alpha blending needs the colour and alpha factors and
        // operations to be identical.
        if (!caps.hasSeparateAlphaBlend &&
            (target.srcBlend != target.srcBlendAlpha || target.dstBlend != target.dstBlendAlpha || colorOp != alphaOp))
            return false;
        for (int32_t op : {colorOp, alphaOp})
        {
            if ((op == 1 || op == 2) && !caps.hasBlendSub)
                return false;
            if ((op == 3 || op == 4) && !caps.hasBlendMinMax)
                return false;
        }
        if (colorOp >= 5 && colorOp <= 20 && !caps.hasBlendLogicOps)
            return false;
        // Operations 21 to 35 need both the advanced-blend capability and the same operation for
        // alpha.
        if (colorOp >= 21 && colorOp <= 35 && (!caps.hasBlendAdvanced || alphaOp != colorOp))
            return false;
        // The reverse case: an alpha operation from 21 to 35 beside a different colour operation
        // is refused on every device.
        if (colorOp != alphaOp && alphaOp >= 21 && alphaOp <= 35)
            return false;
    }
    return true;
}

void PassState::CollectPropertyReferences(const ShaderPropertySheet* defaults, std::vector<int32_t>& usedProperties)
{
    // Both results are rebuilt from scratch, while usedProperties is only added to, so one list
    // can gather the ids of many passes.
    m_ReferencedProperties.clear();
    m_RebuildEveryApplication = false;
    auto visit = [&](const ShaderValue& value) {
        if (!ShaderPropertyName::IsSheetNameID(value.nameID))
            return;
        // Several state values may name the same property; each id is kept once, in the order
        // first met.
        if (std::find(m_ReferencedProperties.begin(), m_ReferencedProperties.end(), value.nameID) ==
            m_ReferencedProperties.end())
            m_ReferencedProperties.push_back(value.nameID);
        // One property without a float in the default sheet is enough to mark the whole pass for
        // rebuilding at every application.
        if (defaults == nullptr || defaults->FindFloatOffset(value.nameID) < 0)
            m_RebuildEveryApplication = true;
    };
    // Only the first target is visited when blending is not separate, so names left in the other
    // seven add no references.
    for (int32_t t = 0; t < (m_SeparateBlend ? 8 : 1); ++t)
    {
        const BlendTargetValues& b = m_Blend[t];
        for (const ShaderValue* v :
             {&b.srcBlend, &b.destBlend, &b.srcBlendAlpha, &b.destBlendAlpha, &b.colorMask, &b.blendOp, &b.blendOpAlpha})
            visit(*v);
    }
    // m_StencilRef is not visited here: ApplyDeviceStates takes the reference value as its own
    // argument, and it is not part of a cached state record.
    for (const ShaderValue* v : {&m_AlphaToMask, &m_ZWrite, &m_ZTest, &m_Culling, &m_OffsetUnits, &m_OffsetFactor,
                                 &m_StencilReadMask, &m_StencilWriteMask})
        visit(*v);
    for (const StencilFaceValues* face : {&m_Stencil, &m_StencilFront, &m_StencilBack})
        for (const ShaderValue* v : {&face->comparison, &face->pass, &face->fail, &face->zFail})
            visit(*v);
    for (int32_t id : m_ReferencedProperties)
        if (std::find(usedProperties.begin(), usedProperties.end(), id) == usedProperties.end())
            usedProperties.push_back(id);
}

// --- Subshaders ----------------------------------------------------------------------------------------

SubShader::~SubShader()
{
    // Gives up one reference per pass; a pass that a clone still holds lives on.
    for (Pass* pass : m_Passes)
        pass->Release();
}

SubShader* SubShader::Clone() const
{
    SubShader* clone = VEXRA_NEW(SubShader, MemLabel::Shader)();
    // The pointers are copied first and each pass is then retained, because both subshaders will
    // release them in their destructors. The path mask, queue and lighting flags stay at their
    // defaults until PostLoad runs on the clone.
    clone->m_Passes = m_Passes;
    for (Pass* pass : m_Passes)
        pass->Retain();
    clone->m_Tags = m_Tags;
    clone->m_LOD = m_LOD;
    clone->m_CastShadows = m_CastShadows;
    clone->m_ShadowCasterPass = m_ShadowCasterPass;
    return clone;
}

void SubShader::AddPass(Pass* pass)
{
    // Takes over the caller's reference without adding one, so the caller must not release the
    // pass afterwards.
    m_Passes.push_back(pass);
}

ShaderTagID SubShader::GetTag(ShaderTagID name) const
{
    return FindTag(m_Tags, name);
}

int32_t SubShader::FindShadowCasterPass() const
{
    // The first match wins. The result is an index into m_Passes and goes stale when passes are
    // erased.
    for (size_t i = 0; i < m_Passes.size(); ++i)
        if (m_Passes[i]->GetTag(kShaderTagLightMode) == kShaderTagShadowCaster)
            return static_cast<int32_t>(i);
    return -1;
}

void SubShader::FindPassesByName(const core::string& name, std::vector<Pass*>& out) const
{
    for (Pass* pass : m_Passes)
    {
        if (pass->m_Name != name)
            continue;
        // Each returned pass carries its own reference, which the caller has to release.
        pass->Retain();
        out.push_back(pass);
    }
}

void SubShader::PostLoad(const Shader* shader)
{
    m_RenderPathMask = 0;
    m_ForwardAddSupportsShadows = false;
    m_HasLightingPasses = false;
    bool sawAlways = false;
    for (Pass* pass : m_Passes)
    {
        const int32_t lightMode = pass->m_State.m_LightMode;
        const int32_t path = RenderPathOfLightMode(lightMode);
        if (path != kRenderPathNone)
            m_RenderPathMask |= 1 << path;
        // 0xD is bits 0, 2 and 3: the vertex, forward and prepass paths. The mask only grows
        // during the loop, so the flag stays set once one such pass is met.
        if ((m_RenderPathMask & 0xD) != 0)
            m_HasLightingPasses = true;
        if (lightMode == kLightModeAlways)
            sawAlways = true;
        if (lightMode == kLightModeForwardBase && (pass->m_Flags & kPassFlagOnlyDirectional) != 0)
            m_ForwardBaseOnlyDirectional = true;
        if (lightMode == kLightModeForwardAdd)
        {
            m_HasForwardAddPass = true;
            // Shadow support is found either from a program in any stage that uses shadow keywords
            // or from the mere presence of the ShadowSupport tag, whatever its value.
            for (int32_t stage = 0; stage < kStageCount; ++stage)
            {
                const Program* program = pass->m_State.GetProgram(stage);
                if (program != nullptr && program->UsesShadowKeywords())
                    m_ForwardAddSupportsShadows = true;
            }
            if (HasTag(pass->m_Tags, kShaderTagShadowSupport))
                m_ForwardAddSupportsShadows = true;
        }
    }
    // A subshader with only path-less passes, at least one of them Always, is offered to the
    // vertex and forward paths (mask 1 | 4 = 5). m_HasLightingPasses is not changed by this, since
    // it was settled in the loop.
    if (m_RenderPathMask == 0 && sawAlways)
        m_RenderPathMask = (1 << kRenderPathVertex) | (1 << kRenderPathForward);
    m_ShadowCasterPass = FindShadowCasterPass();
    if (HasTag(m_Tags, kShaderTagForceNoShadowCasting) && GetTag(kShaderTagForceNoShadowCasting) == kShaderTagTrue)
        m_CastShadows = false;
    // -1 means the subshader names no queue of its own; RuntimeShader::GetQueue then uses the
    // shader's.
    m_Queue = -1;
    ReadQueueTag(m_Tags, shader, m_Queue);
}

bool SubShader::RemoveUnsupportedPasses(const char* shaderName)
{
    if (m_Passes.empty())
    {
        ReportUnsupported(shaderName, "All passes removed");
        return false;
    }
    uint32_t removedLightModes = 0;
    uint32_t removedPaths = 0;
    bool removedAny = false;
    // The index moves on only past a pass that is kept, because erasing shifts the next pass into
    // the current slot.
    for (size_t i = 0; i < m_Passes.size();)
    {
        Pass* pass = m_Passes[i];
        pass->ComputeLightModeAndFlags();
        if (pass->IsSupported(shaderName))
        {
            ++i;
            continue;
        }
        // An unsupported pass that has no LightMode tag or serves a vertex mode makes the whole
        // subshader unusable. The early return leaves the remaining passes in place, to be
        // released with the subshader.
        const ShaderTagID lightMode = pass->GetTag(kShaderTagLightMode);
        if (!HasTag(pass->m_Tags, kShaderTagLightMode) || lightMode == kShaderTagVertex ||
            lightMode == kShaderTagVertexLM || lightMode == kShaderTagVertexLMRGBM)
            return false;
        // Records what was lost before the pass is released, since the release may destroy it.
        removedLightModes |= 1u << pass->m_State.m_LightMode;
        const int32_t path = RenderPathOfLightMode(pass->m_State.m_LightMode);
        if (path != kRenderPathNone)
            removedPaths |= 1u << path;
        pass->Release();
        m_Passes.erase(m_Passes.begin() + static_cast<ptrdiff_t>(i));
        removedAny = true;
    }
    if (removedAny)
    {
        // A light mode or path is dropped as a whole, so that no path is left with half its
        // passes. If a ForwardAdd pass was unsupported, the forward path bit is set and a working
        // ForwardBase pass goes too. A pass without a path is removed only when its own light mode
        // was lost.
        for (size_t i = 0; i < m_Passes.size();)
        {
            Pass* pass = m_Passes[i];
            const int32_t path = RenderPathOfLightMode(pass->m_State.m_LightMode);
            if ((removedLightModes >> pass->m_State.m_LightMode & 1u) != 0 ||
                (path != kRenderPathNone && (removedPaths >> path & 1u) != 0))
            {
                pass->Release();
                m_Passes.erase(m_Passes.begin() + static_cast<ptrdiff_t>(i));
                continue;
            }
            ++i;
        }
        // Erasing moved the indices, so a known shadow caster is looked up again and becomes -1 if
        // it was removed.
        if (m_ShadowCasterPass >= 0)
            m_ShadowCasterPass = FindShadowCasterPass();
    }
    if (!m_Passes.empty())
        return true;
    ReportUnsupported(shaderName, "All passes removed");
    return false;
}

// --- Runtime shaders --------------------------------------------------------------------------------

RuntimeShader::RuntimeShader() = default;

RuntimeShader::~RuntimeShader()
{
    if (m_DefaultProperties != nullptr)
        VEXRA_DELETE(m_DefaultProperties, MemLabel::Shader);
    // Rejected subshaders are moved to m_Removed, not copied, so each subshader is in exactly one
    // of the two lists and is deleted once.
    RemoveUnsupportedSubShaders();
    DeleteRemovedSubShaders();
    for (SubShader* subShader : m_SubShaders)
        VEXRA_DELETE(subShader, MemLabel::Shader);
}

void RuntimeShader::RemoveUnsupportedSubShaders()
{
    // Walking backwards keeps the indices still to be visited valid when an element is erased.
    for (size_t i = m_SubShaders.size(); i-- > 0;)
    {
        if (m_SubShaders[i]->RemoveUnsupportedPasses(m_Name.c_str()))
            continue;
        m_Removed.push_back(m_SubShaders[i]);
        m_SubShaders.erase(m_SubShaders.begin() + static_cast<ptrdiff_t>(i));
    }
}

void RuntimeShader::DeleteRemovedSubShaders()
{
    for (SubShader* subShader : m_Removed)
        VEXRA_DELETE(subShader, MemLabel::Shader);
    m_Removed.clear();
}

void RuntimeShader::PostLoad(const Shader* shader)
{
    m_HasLightingPasses = false;
    for (SubShader* subShader : m_SubShaders)
    {
        subShader->PostLoad(shader);
        m_HasLightingPasses = m_HasLightingPasses || subShader->m_HasLightingPasses;
    }
    // The shader's own limit replaces the global one even when it is higher; -1 means it has none.
    const int32_t lodLimit = m_MaximumLOD != -1 ? m_MaximumLOD : GetGlobalMaximumLOD();
    int32_t active = -1;
    const core::string& pipeline = GetGlobalRenderPipeline();
    // For each path the first eligible subshader that serves it is taken. Eligible means it has
    // passes, is within the LOD limit and either carries no RenderPipeline tag or names the
    // current pipeline.
    for (int32_t path = 0; path < kRenderPathCount; ++path)
    {
        m_SubShaderForPath[path] = -1;
        for (size_t k = 0; k < m_SubShaders.size(); ++k)
        {
            const SubShader& subShader = *m_SubShaders[k];
            if (subShader.m_Passes.empty() || subShader.m_LOD > lodLimit)
                continue;
            if (HasTag(subShader.m_Tags, kShaderTagRenderPipeline) &&
                GetShaderTagName(subShader.GetTag(kShaderTagRenderPipeline)) != pipeline)
                continue;
            // The first eligible subshader becomes active whether or not it serves the path being
            // searched.
            if (active == -1)
                active = static_cast<int32_t>(k);
            if ((subShader.m_RenderPathMask >> path & 1) != 0)
            {
                m_SubShaderForPath[path] = static_cast<int32_t>(k);
                break;
            }
        }
        // A path gives way when an earlier path found a subshader nearer the front. If subshader 0
        // serves only forward and subshader 1 only deferred, deferred is reset to -1; with the two
        // swapped, both paths are kept. VertexLM never gives way, but its choice still counts
        // against later paths.
        if (path == kRenderPathVertexLM || m_SubShaderForPath[path] == -1)
            continue;
        for (int32_t earlier = 0; earlier < path; ++earlier)
        {
            if (m_SubShaderForPath[earlier] != -1 && m_SubShaderForPath[earlier] < m_SubShaderForPath[path])
            {
                m_SubShaderForPath[path] = -1;
                break;
            }
        }
    }
    // Index 0 is used when no subshader is eligible. It is valid only if the list is not empty,
    // which is why the tag reading below is skipped for an empty one.
    m_ActiveSubShader = active == -1 ? 0 : active;
    m_Queue = 2000;
    m_IgnoreProjector = false;
    m_DisableBatching = 0;
    if (m_SubShaders.empty())
        return;
    const SubShader& activeSubShader = GetActiveSubShader();
    ReadQueueTag(activeSubShader.m_Tags, shader, m_Queue);
    m_IgnoreProjector = activeSubShader.GetTag(kShaderTagIgnoreProjector) == kShaderTagTrue &&
                        HasTag(activeSubShader.m_Tags, kShaderTagIgnoreProjector);
    if (HasTag(activeSubShader.m_Tags, kShaderTagDisableBatching))
    {
        const ShaderTagID value = activeSubShader.GetTag(kShaderTagDisableBatching);
        // 1 stands for the value True, 2 for LodFading, and any other value gives 0.
        m_DisableBatching = value == kShaderTagTrue ? 1 : value == kShaderTagLodFading ? 2 : 0;
    }
}

ShaderTagID RuntimeShader::GetTag(ShaderTagID name, bool activeOnly) const
{
    if (m_SubShaders.empty())
        return ShaderTagID{0};
    if (activeOnly)
        return GetActiveSubShader().GetTag(name);
    // Otherwise the first subshader that carries the tag answers, even if its stored value is 0.
    for (const SubShader* subShader : m_SubShaders)
        if (HasTag(subShader->m_Tags, name))
            return subShader->GetTag(name);
    return ShaderTagID{0};
}

int32_t RuntimeShader::GetQueue(int32_t subShader) const
{
    // An index out of range is accepted and gives the shader's queue, just like a subshader
    // without its own.
    const int32_t queue = subShader >= 0 && subShader < GetSubShaderCount() ? m_SubShaders[subShader]->m_Queue : -1;
    return queue != -1 ? queue : m_Queue;
}

void RuntimeShader::PrepareStates(uint32_t key, const ShaderPropertySheet* material, const ShaderPropertySheet* global)
{
    // Grab passes have no device states to build. A pass shared with another shader may already
    // have a record for key; AddDeviceStates then adds nothing, so repeated calls do no harm.
    for (SubShader* subShader : m_SubShaders)
        for (Pass* pass : subShader->m_Passes)
            if (pass->m_Kind == kPassNormal)
                pass->m_State.AddDeviceStates(key, material, global);
}
}  // namespace Lumaform
