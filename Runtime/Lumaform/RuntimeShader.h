#pragma once
// The runtime form of a shader: what the renderer consults on every draw. A RuntimeShader holds
// its subshaders (its own in stored order, then its fallback's), the subshader to use for each
// render path, the active subshader, its queue and the shader-wide flags read from tags. Each
// SubShader holds its passes; each Pass is a normal pass (render state and programs), a grab
// pass, or (only while building) a reference to another shader's pass.
//
//     Lumaform::RuntimeShader* rs = Lumaform::BuildRuntimeShader(parsed, dependencies, 0, shader);
//     rs->PostLoad(shader);                           // render paths, queue, flags
//     Lumaform::Pass* pass = rs->GetActiveSubShader().GetPass(0);
//     ApplyPass(*pass, stateKey, materialSheet, context, shader, 0, nullptr, nullptr);
//
// Passes are reference counted: a fallback's subshaders are cloned into the shaders that fall
// back to it and share its passes. Building, post-load and removal run on the main thread; the
// objects are then read by the main thread and render jobs. What jobs may see change (the
// variants, a pass's device-state records and read properties) is locked or append-only.
#include <atomic>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Lumaform/ShaderProgram.h"
#include "Runtime/Shaders/ShaderTags.h"

class Shader;
class ShaderPropertySheet;

namespace Lumaform
{
// The render paths a subshader serves (bit N of a RenderPathMask).
enum RenderPath : int32_t
{
    kRenderPathVertex = 0,
    kRenderPathVertexLM,
    kRenderPathForward,
    kRenderPathPrepass,
    kRenderPathDeferred,
    kRenderPathMotionVectors,
    kRenderPathCount,
    kRenderPathNone = kRenderPathCount,
};
using RenderPathMask = int32_t;
// The render path a light mode serves (kRenderPathNone for the others).
int32_t RenderPathOfLightMode(int32_t lightMode);

// Pass flags.
enum : int32_t { kPassFlagSoftVegetation = 1, kPassFlagOnlyDirectional = 2 };
enum PassKind : int32_t { kPassNormal = 0, kPassUse = 1, kPassGrab = 2 };
// Bits of the device's blend description flags.
enum : uint32_t { kGfxBlendAlphaToMask = 1, kGfxBlendSeparateTargets = 2 };

// A render-state number, or the property that gives it at application time (nameID != -1).
struct ShaderValue
{
    float value = 0.0f;
    int32_t nameID = -1;
    bool IsLiteral() const { return nameID == -1; }
};

struct BlendTargetValues
{
    ShaderValue srcBlend, destBlend, srcBlendAlpha, destBlendAlpha, blendOp, blendOpAlpha, colorMask;
};
struct StencilFaceValues
{
    ShaderValue comparison{8.0f, -1}, pass, fail, zFail;
    bool IsDefault() const;
};

// One record of a pass's device-state cache: the four state objects for one material state key.
struct DeviceStateSet
{
    uint32_t key = 0;
    DeviceBlendState* blend = nullptr;
    DeviceDepthState* depth = nullptr;
    DeviceRasterState* raster = nullptr;
    DeviceStencilState* stencil = nullptr;
    GfxBlendState blendDesc{};   // what blend was made from (the device-support check reads it)
    std::atomic<DeviceStateSet*> next{nullptr};
};

class PassState
{
public:
    PassState();
    ~PassState();
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;

    // Stores a program with variants (taking a reference) and merges its failed sets; a program
    // without variants only marks the state as having an unusable program.
    void SetProgram(int32_t stage, Program* program);
    Program* GetProgram(int32_t stage) const { return m_Programs[stage]; }
    // Drops the variants of the pass's failed keyword sets from every stage.
    void RemoveFailedVariants();
    bool HasFailedVariants() const;
    void MergeProgramFailedSets();
    // Chooses one variant per stage for the context's keywords (null slots where none); falls back
    // to the error shader's first pass and queues the shader when the pass cannot be served.
    void SelectSubPrograms(Shader* shader, SubProgram* out[kStageCount], const ShaderKeywordSet& keywords,
                           bool renderingIsJobified);

    // The device-state record for key (the key-0 record when none); append-only, readable from jobs.
    const DeviceStateSet* FindDeviceStates(uint32_t key) const;
    const DeviceStateSet* GetFirstDeviceStates() const { return m_DeviceStates.load(std::memory_order_acquire); }
    // Adds a record for key built from the sheets; false when the key has one. Main thread.
    bool AddDeviceStates(uint32_t key, const ShaderPropertySheet* material, const ShaderPropertySheet* global);
    void BuildDeviceStates(GfxDevice& device, const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                           DeviceStateSet& record) const;
    bool IsBlendSupported() const;
    void CollectPropertyReferences(const ShaderPropertySheet* defaults, std::vector<int32_t>& usedProperties);
    int32_t ResolveStencilRef(const ShaderPropertySheet* material, const ShaderPropertySheet* global) const;

    // Render-state values.
    BlendTargetValues m_Blend[8];
    ShaderValue m_AlphaToMask;
    bool m_SeparateBlend = false;
    ShaderValue m_ZWrite, m_ZTest, m_Culling, m_OffsetUnits, m_OffsetFactor;
    ShaderValue m_StencilReadMask{255.0f, -1}, m_StencilWriteMask{255.0f, -1};
    StencilFaceValues m_Stencil, m_StencilFront, m_StencilBack;
    ShaderValue m_StencilRef;
    int32_t m_LightMode = 0;
    int32_t m_GpuProgramID = -1;
    bool m_HasUnusableProgram = false;
    bool m_RebuildEveryApplication = false;
    std::vector<int32_t> m_ReferencedProperties;

private:
    std::atomic<DeviceStateSet*> m_DeviceStates{nullptr};
    Program* m_Programs[kStageCount] = {};
    KeywordSetList m_FailedSets;
};

class Pass
{
public:
    explicit Pass(PassKind kind);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the pass with its last reference.
    void Release();

    void ComputeLightModeAndFlags();
    // Device support: a normal pass needs vertex and fragment programs and a blend state the device
    // can do; a grab pass needs render textures of any size.
    bool IsSupported(const char* shaderName) const;
    ShaderTagID GetTag(ShaderTagID name) const;

    PassState m_State;
    core::string m_Name;
    PassKind m_Kind;
    int32_t m_Flags = 0;
    std::map<int32_t, int32_t> m_Tags;
    int32_t m_GrabTextureName = -1;
    PropertyIdSet m_ReadProperties;
    bool m_HasInstancingVariant = false;

private:
    ~Pass() = default;
    std::atomic<int32_t> m_RefCount{1};
};

class SubShader
{
public:
    SubShader() = default;
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;
    // A subshader sharing this one's passes (one more reference each); its analysis is redone.
    SubShader* Clone() const;

    void AddPass(Pass* pass);
    Pass* GetPass(int32_t index) const { return m_Passes[index]; }
    int32_t GetPassCount() const { return static_cast<int32_t>(m_Passes.size()); }
    void PostLoad(const Shader* shader);
    int32_t FindShadowCasterPass() const;
    // Appends every pass named name (one more reference each).
    void FindPassesByName(const core::string& name, std::vector<Pass*>& out) const;
    // False when the subshader cannot run: its unsupported passes (and those of the same light
    // mode or render path) are removed first.
    bool RemoveUnsupportedPasses(const char* shaderName);
    ShaderTagID GetTag(ShaderTagID name) const;

    std::vector<Pass*> m_Passes;
    std::map<int32_t, int32_t> m_Tags;
    int32_t m_LOD = 0;
    RenderPathMask m_RenderPathMask = 0;
    bool m_HasForwardAddPass = false;
    bool m_ForwardBaseOnlyDirectional = false;
    bool m_ForwardAddSupportsShadows = false;
    bool m_HasLightingPasses = false;
    bool m_CastShadows = true;
    int32_t m_ShadowCasterPass = -1;
    int32_t m_Queue = -1;
};

// Parses a queue name ("Transparent+100" is 3100); false when it names no queue.
bool ParseQueueName(const core::string& text, int32_t& queue);

class RuntimeShader
{
public:
    RuntimeShader();
    ~RuntimeShader();
    RuntimeShader(const RuntimeShader&) = delete;
    RuntimeShader& operator=(const RuntimeShader&) = delete;

    void PostLoad(const Shader* shader);
    // Moves every subshader that cannot run to the removed list (deleted at clean-up).
    void RemoveUnsupportedSubShaders();
    void DeleteRemovedSubShaders();
    ShaderTagID GetTag(ShaderTagID name, bool activeOnly) const;
    int32_t GetQueue(int32_t subShader) const;
    int32_t GetSubShaderCount() const { return static_cast<int32_t>(m_SubShaders.size()); }
    SubShader& GetSubShader(int32_t index) const { return *m_SubShaders[index]; }
    SubShader& GetActiveSubShader() const { return *m_SubShaders[m_ActiveSubShader]; }
    // Adds the device-state records of key to every pass.
    void PrepareStates(uint32_t key, const ShaderPropertySheet* material, const ShaderPropertySheet* global);

    std::vector<SubShader*> m_SubShaders;
    std::vector<SubShader*> m_Removed;
    int32_t m_SubShaderForPath[kRenderPathCount] = {-1, -1, -1, -1, -1, -1};
    int32_t m_ActiveSubShader = 0;
    int32_t m_Queue = 2000;
    int32_t m_MaximumLOD = -1;
    bool m_IgnoreProjector = false;
    int32_t m_DisableBatching = 0;
    bool m_HasLightingPasses = false;
    std::vector<int32_t> m_UsedProperties;
    ShaderPropertySheet* m_DefaultProperties = nullptr;
    core::string m_Name, m_CustomEditorName, m_FallbackName;
    std::vector<std::pair<core::string, core::string>> m_Dependencies;
};

// The process-wide maximum LOD (the largest int at start) and render-pipeline name (empty).
int32_t GetGlobalMaximumLOD();
void SetGlobalMaximumLOD(int32_t lod);
const core::string& GetGlobalRenderPipeline();
}  // namespace Lumaform
