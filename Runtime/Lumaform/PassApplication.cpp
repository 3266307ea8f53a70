/*
 * Applying a pass means choosing a sub program per stage, giving the device the programs with
 * their parameter values, then setting blend, depth, raster and stencil states. ApplyPass is the
 * entry: normal passes go through ApplyNormalPass, grab passes to GrabPass. State values are
 * literals or properties looked up in the material and global sheets, and the finished states are
 * kept per pass in a linked list by key, filled by AddDeviceStates and read while applying.
 * Variants that fail are noted in the programs and the pass, and the error shader stands in when
 * no usable choice is left.
 */
#include "Runtime/Lumaform/PassApplication.h"

#include <xxhash.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Lumaform/GrabPass.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"

PassApplyContext& GetDefaultPassContext()
{
    // The sheet taken from the global one is followed when the global sheet changes, so the context
    // never keeps a sheet that was installed and then taken away (and perhaps destroyed); a sheet
    // set on the context itself stays.
    static PassApplyContext context;
    static ShaderPropertySheet* s_TakenFromGlobal = nullptr;
    ShaderPropertySheet* const global = GetGlobalShaderProperties();
    if (context.m_GlobalProperties == nullptr || (context.m_GlobalProperties == s_TakenFromGlobal && global != s_TakenFromGlobal))
    {
        context.m_GlobalProperties = global;
        s_TakenFromGlobal = global;
    }
    // Callers share this one object, so a field set through the reference stays set for the calls
    // after it.
    return context;
}

namespace Lumaform
{
namespace
{
constexpr uint32_t kHashSeed = 0x8F37154Bu;
// Bounds how often SelectSubPrograms starts over, so a program whose variants keep failing cannot
// hold it in the loop.
constexpr int32_t kMaxSelectionRetries = 10;

// The device stage of each pass stage slot (vertex, fragment, geometry, hull, domain).
constexpr int32_t kDeviceStageOfSlot[kStageCount] = {-1, kShaderVertex, kShaderFragment, kShaderGeometry, kShaderHull,
                                                     kShaderDomain};

int32_t Truncate(float value)
{
    // NaN is the one value that differs from itself; it becomes 0, as converting it to an integer
    // is undefined.
    if (!(value == value))
        return 0;
    // 2147483520 is the largest float below 2^31. Values from there up are pinned to INT32_MAX,
    // because a cast of a float outside the integer range is undefined.
    if (value >= 2147483520.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The fraction is cut before the bounds apply: with a maximum of 7, 7.9 gives 7, 12 gives 7 and -3
// gives 0. The maximum must fit in a byte.
uint8_t Clamped(float value, int32_t maximum)
{
    return static_cast<uint8_t>(std::clamp(Truncate(value), 0, maximum));
}

const BuiltinShaderParamValues* Builtins()
{
    return IsGfxDevice() ? &GetGfxDevice().GetBuiltinParamValues() : nullptr;
}

// The face of a stencil description from a group (left at its default when the group is).
void FillStencilFace(const StencilFaceValues& group, const ShaderPropertySheet* material,
                     const ShaderPropertySheet* global, GfxStencilFace& face, GfxStencilState& desc)
{
    if (group.IsDefault())
        return;
    face.comp = Clamped(ResolveShaderValue(group.comparison, material, global), 8);
    face.pass = Clamped(ResolveShaderValue(group.pass, material, global), 7);
    face.fail = Clamped(ResolveShaderValue(group.fail, material, global), 7);
    face.zFail = Clamped(ResolveShaderValue(group.zFail, material, global), 7);
    // One group that is not default is enough to turn stencil on for the whole description; the
    // other face then keeps its preset values.
    desc.stencilEnable = 1;
}
}  // namespace

// A literal is returned without touching the sheets. A property that is found nowhere counts as 0,
// so a state bound to a missing property gets the value for 0.
float ResolveShaderValue(const ShaderValue& value, const ShaderPropertySheet* material, const ShaderPropertySheet* global)
{
    if (value.IsLiteral())
        return value.value;
    const LookupResult found = LookupFloatProperty(material, global, value.nameID, Builtins());
    return found.data != nullptr ? *static_cast<const float*>(found.data) : 0.0f;
}

// --- Pass state: programs and failed sets ----------------------------------------------------------

PassState::PassState() = default;

PassState::~PassState()
{
    for (Program*& program : m_Programs)
    {
        // Programs are reference counted and may be held elsewhere, so the pass gives up its
        // reference and does not delete them.
        if (program != nullptr)
            program->Release();
        program = nullptr;
    }
    DeviceStateSet* record = m_DeviceStates.exchange(nullptr);
    while (record != nullptr)
    {
        // The link is read before the record that holds it is deleted.
        DeviceStateSet* next = record->next.load();
        VEXRA_DELETE(record, MemLabel::Shader);
        record = next;
    }
}

void PassState::SetProgram(int32_t stage, Program* program)
{
    if (program == nullptr || stage < 0 || stage >= kStageCount)
        return;
    // A program without variants is not stored and the stage keeps what it had. The flag makes
    // SelectSubPrograms turn to the error shader once a selection has failed.
    if (!program->HasVariants())
    {
        m_HasUnusableProgram = true;
        return;
    }
    // Failures the program met before it was given to this pass are taken over, so they count here
    // from the start.
    m_FailedSets.Merge(program->GetFailedKeywordSets());
    if (m_Programs[stage] != nullptr)
        m_Programs[stage]->Release();
    program->Retain();
    m_Programs[stage] = program;
}

void PassState::MergeProgramFailedSets()
{
    for (Program* program : m_Programs)
        if (program != nullptr)
            m_FailedSets.Merge(program->GetFailedKeywordSets());
}

// Recorded sets alone do not count as a failure: one of the programs must also report a failed
// variant for them.
bool PassState::HasFailedVariants() const
{
    if (m_FailedSets.Size() == 0)
        return false;
    for (const Program* program : m_Programs)
        if (program != nullptr && program->HasFailedVariant(m_FailedSets))
            return true;
    return false;
}

void PassState::RemoveFailedVariants()
{
    if (!HasFailedVariants())
        return;
    // A single copy is handed to each program, so the stages drop variants by the same list.
    const std::vector<ShaderKeywordSet> failed = m_FailedSets.Copy();
    for (Program* program : m_Programs)
    {
        if (program == nullptr)
            continue;
        program->RemoveFailedSubPrograms(failed);
        // Removal can empty a program; the pass then cannot be drawn with it, and selection reads
        // this flag to force the error shader.
        if (program->GetSubProgramCount() == 0)
            m_HasUnusableProgram = true;
    }
}

// Fills out with one sub program per stage, null where the stage has none. A failure in one stage
// throws away the choices of the others and starts again, because the stages must fit the same
// keywords. When the tries run out or a program is unusable, the error shader's programs are
// returned and the shader is queued for repair.
void PassState::SelectSubPrograms(Shader* shader, SubProgram* out[kStageCount], const ShaderKeywordSet& keywords,
                                  bool renderingIsJobified)
{
    // The copy keeps the request the same through the retries, even if the set behind the
    // reference changes.
    const ShaderKeywordSet requested = keywords;
    int32_t retries = 0;
    bool anyFailure = false;
    bool forceErrorShader = false;
    bool recheck = false;
    bool useErrorShader = false;
    for (;;)
    {
        ShaderKeywordSet matched;
        for (int32_t slot = 0; slot < kStageCount; ++slot)
        {
            out[slot] = nullptr;
            if (m_Programs[slot] == nullptr)
                continue;
            int32_t status = kMatchOk;
            out[slot] = m_Programs[slot]->GetMatchingSubProgram(requested, &matched, status);
            if (status != kMatchFailed)
                continue;
            for (Program* program : m_Programs)
            {
                if (program == nullptr)
                    continue;
                // Both the requested set and the one it matched are marked in each program of the
                // pass, so that another stage does not go on choosing the partner of a failed
                // variant.
                program->AddFailedKeywordSet(requested);
                program->AddFailedKeywordSet(matched);
            }
            std::fill(out, out + kStageCount, nullptr);
            ++retries;
            anyFailure = true;
            // The loop's increment turns -1 into stage 0. The tenth failure does not restart: the
            // loop runs on through the remaining stages and the error shader is forced.
            if (retries < kMaxSelectionRetries)
                slot = -1;   // every stage again, without the failed variant
            else
                forceErrorShader = true;
        }
        if (!anyFailure)
            break;
        // The programs hold the new failures; they must be merged into the pass first, or
        // HasFailedVariants would judge by the old list.
        MergeProgramFailedSets();
        if (!HasFailedVariants())
        {
            recheck = true;
            // No variant is left to remove, so the last choice stands unless the retries ran out
            // or a program is unusable.
            useErrorShader = forceErrorShader || m_HasUnusableProgram;
            break;
        }
        // With jobified rendering the variants stay in their programs, so another round would gain
        // nothing and the loop ends with the present choice.
        if (renderingIsJobified)
        {
            WarningString("ShaderProgram is unsupported, but because jobified rendering is enabled the ShaderProgram "
                          "can not be removed.");
            recheck = true;
            useErrorShader = forceErrorShader || m_HasUnusableProgram;
            break;
        }
        // After the removal the selection runs once more, even if a retry had already found a full
        // set. The loop ends normally only after a round without failures.
        RemoveFailedVariants();
        forceErrorShader = forceErrorShader || m_HasUnusableProgram;
        if (retries >= kMaxSelectionRetries)
        {
            recheck = true;
            useErrorShader = true;
            break;
        }
        anyFailure = false;
    }
    if (!useErrorShader)
    {
        if (out[kStageVertex] != nullptr)
            return;
        // A vertex stage left without a variant by failures cannot draw the pass either.
        const SubProgram* fragment = out[kStageFragment];
        const GpuProgram* fragmentProgram = fragment != nullptr ? fragment->GetGpuProgram() : nullptr;
        // Without a vertex sub program the choice still stands if no failure touched a pass with a
        // vertex program and the fragment program is missing or not of the GLSL kind. A pass with
        // just a GLSL fragment program goes to the error shader.
        const bool failedVertex = retries > 0 && m_Programs[kStageVertex] != nullptr;
        if (!failedVertex && (fragmentProgram == nullptr || fragmentProgram->m_ImplType != kGlslGpuProgramKind))
            return;
    }
    // The built-in error shader's first pass stands in; the shader is repaired later.
    std::fill(out, out + kStageCount, nullptr);
    Shader* errorShader = Shader::GetErrorShader();
    RuntimeShader* errorRuntime = errorShader != nullptr ? errorShader->GetRuntimeShader() : nullptr;
    // If the error shader is missing or has no pass, out stays null in each stage and the caller
    // applies the pass without programs.
    if (errorRuntime != nullptr && errorRuntime->GetSubShaderCount() > 0 &&
        errorRuntime->GetActiveSubShader().GetPassCount() > 0)
    {
        const PassState& errorState = errorRuntime->GetActiveSubShader().GetPass(0)->m_State;
        for (int32_t slot = 0; slot < kStageCount; ++slot)
        {
            Program* program = errorState.GetProgram(slot);
            if (program == nullptr || program->GetSubProgramCount() == 0)
                continue;
            // The first sub program is taken without matching keywords, and its GPU program is
            // requested here because callers read it right after.
            out[slot] = program->GetSubProgram(0);
            out[slot]->CreateGpuProgram();
        }
    }
    // The error shader is not queued for itself, since it would be repaired with its own programs.
    if (shader != nullptr && shader != errorShader)
    {
        // A recheck is queued when the loop gave up with failures outstanding. The fallback is for
        // a round that ended without failures but left no usable vertex stage.
        if (recheck)
            Shader::QueueForRecheck(shader);
        else
            Shader::QueueForFallback(shader);
    }
}

// --- Device-state records ----------------------------------------------------------------------------

const DeviceStateSet* PassState::FindDeviceStates(uint32_t key) const
{
    // A key that is not in the list gets the first record, so null means an empty list. A caller
    // that needs the exact states must have added the key before. The acquire loads pair with the
    // release stores in AddDeviceStates.
    const DeviceStateSet* first = m_DeviceStates.load(std::memory_order_acquire);
    for (const DeviceStateSet* record = first; record != nullptr; record = record->next.load(std::memory_order_acquire))
        if (record->key == key)
            return record;
    return first;
}

bool PassState::AddDeviceStates(uint32_t key, const ShaderPropertySheet* material, const ShaderPropertySheet* global)
{
    DeviceStateSet* last = nullptr;
    for (DeviceStateSet* record = m_DeviceStates.load(std::memory_order_acquire); record != nullptr;
         record = record->next.load(std::memory_order_acquire))
    {
        if (record->key == key)
            return false;
        last = record;
    }
    if (!IsGfxDevice())
        return false;
    DeviceStateSet* record = VEXRA_NEW(DeviceStateSet, MemLabel::Shader)();
    record->key = key;
    BuildDeviceStates(GetGfxDevice(), material, global, *record);
    // Published whole: jobs walking the list see a finished record or none.
    if (last == nullptr)
        m_DeviceStates.store(record, std::memory_order_release);
    else
        last->next.store(record, std::memory_order_release);
    return true;
}

void PassState::BuildDeviceStates(GfxDevice& device, const ShaderPropertySheet* material,
                                  const ShaderPropertySheet* global, DeviceStateSet& record) const
{
    GfxBlendState blend{};
    // Without separate blending only target 0 is resolved below, and the others keep these values.
    for (GfxBlendTarget& target : blend.renderTarget)
        target = GfxBlendTarget{15, 1, 0, 1, 0, 0, 0, 0};
    if (m_SeparateBlend)
        blend.flags |= kGfxBlendSeparateTargets;
    for (int32_t t = 0; t < (m_SeparateBlend ? 8 : 1); ++t)
    {
        const BlendTargetValues& values = m_Blend[t];
        GfxBlendTarget& target = blend.renderTarget[t];
        target.srcBlend = Clamped(ResolveShaderValue(values.srcBlend, material, global), 10);
        target.dstBlend = Clamped(ResolveShaderValue(values.destBlend, material, global), 10);
        target.srcBlendAlpha = Clamped(ResolveShaderValue(values.srcBlendAlpha, material, global), 10);
        target.dstBlendAlpha = Clamped(ResolveShaderValue(values.destBlendAlpha, material, global), 10);
        target.blendOp = Clamped(ResolveShaderValue(values.blendOp, material, global), 35);
        target.blendOpAlpha = Clamped(ResolveShaderValue(values.blendOpAlpha, material, global), 35);
        target.writeMask = Clamped(ResolveShaderValue(values.colorMask, material, global), 15);
    }
    if (ResolveShaderValue(m_AlphaToMask, material, global) != 0.0f)
        blend.flags |= kGfxBlendAlphaToMask;

    GfxDepthState depth{1, 2};
    // The comparison is made on the float, so a property of 0.5 turns depth writing on, where
    // truncating first would give 0.
    depth.depthWrite = ResolveShaderValue(m_ZWrite, material, global) != 0.0f ? 1 : 0;
    depth.depthFunc = Clamped(ResolveShaderValue(m_ZTest, material, global), 8);

    GfxRasterState raster{2, 0, 0.0f};
    raster.cullMode = Clamped(ResolveShaderValue(m_Culling, material, global), 2);
    // The constant bias is cut to whole units, 1.9 to 1, while the slope factor keeps its
    // fraction.
    raster.depthBias = Truncate(ResolveShaderValue(m_OffsetUnits, material, global));
    raster.slopeScaledDepthBias = ResolveShaderValue(m_OffsetFactor, material, global);

    GfxStencilState stencil{};
    // The masks are not clamped but keep their low eight bits: 255 stays 255, 256 becomes 0 and -1
    // becomes 255.
    stencil.readMask = static_cast<uint8_t>(Truncate(ResolveShaderValue(m_StencilReadMask, material, global)));
    stencil.writeMask = static_cast<uint8_t>(Truncate(ResolveShaderValue(m_StencilWriteMask, material, global)));
    stencil.front = stencil.back = GfxStencilFace{8, 0, 0, 0};
    const StencilFaceValues* front = &m_StencilFront;
    const StencilFaceValues* back = &m_StencilBack;
    if (!m_Stencil.IsDefault())
    {
        // The common group replaces a face's own group according to the resolved cull mode, so the
        // raster state must be filled first. Mode 0 uses it for both faces, 1 for the back and 2
        // for the front; the remaining face keeps its own group.
        if (raster.cullMode == 0)
            front = back = &m_Stencil;
        else if (raster.cullMode == 1)
            back = &m_Stencil;
        else
            front = &m_Stencil;
    }
    FillStencilFace(*front, material, global, stencil.front, stencil);
    FillStencilFace(*back, material, global, stencil.back, stencil);

    record.blendDesc = blend;
    record.blend = device.CreateBlendState(blend);
    record.depth = device.CreateDepthState(depth);
    record.raster = device.CreateRasterState(raster);
    record.stencil = device.CreateStencilState(stencil);
}

int32_t PassState::ResolveStencilRef(const ShaderPropertySheet* material, const ShaderPropertySheet* global) const
{
    // The reference is resolved at each application and is not part of the stored record, so a
    // material can change it without a new record.
    return Truncate(ResolveShaderValue(m_StencilRef, material, global));
}

// --- Applying -------------------------------------------------------------------------------------------

void ApplyDeviceStates(GfxDevice& device, const PassApplyContext& context, const ShaderPropertySheet*,
                       const DeviceStateSet& record, int32_t stencilRef)
{
    device.SetBlendState(record.blend);
    device.SetDepthState(record.depth);
    device.SetRasterState(record.raster);
    // Without stencil application the stencil state of whoever set it last stays on the device.
    if (context.m_ApplyStencilState)
        device.SetStencilState(record.stencil, stencilRef);
}

void PrepareShaderStageParameters(GpuProgramParamValues& buffer, ShaderStageParameters& out,
                                  SubProgram* const subPrograms[kStageCount], const ShaderPropertySheet* material,
                                  const ShaderPropertySheet* global, const BuiltinShaderParamValues* builtins)
{
    // Each program's values are written whole into a scratch buffer of the thread (the writer
    // lays a program's stream out from the start of its buffer), then appended.
    thread_local GpuProgramParamValues stage(MemLabel::Shader);
    // Offsets are kept while the buffer grows, because an insert can move its memory and leave
    // earlier pointers dangling.
    size_t starts[kStageCount] = {};
    for (int32_t slot = 0; slot < kStageCount; ++slot)
    {
        out.programs[slot] = nullptr;
        out.parameters[slot] = nullptr;
        out.values[slot] = nullptr;
        GpuProgram* program = slot != kStageNone && subPrograms[slot] != nullptr ? subPrograms[slot]->GetGpuProgram() : nullptr;
        if (program == nullptr)
            continue;
        out.programs[slot] = program;
        out.parameters[slot] = program->GetProgramParameters();
        // A program without parameters is still listed for its stage, with null parameters and
        // values.
        if (out.parameters[slot] == nullptr)
            continue;
        starts[slot] = buffer.size();
        PrepareValues(*out.parameters[slot], material, global, stage, nullptr, nullptr, builtins);
        buffer.insert(buffer.end(), stage.begin(), stage.end());
    }
    // Pointers are taken after the last insert. If the buffer was empty and the vertex values take
    // 64 bytes, the vertex stage starts at 0 and the fragment stage at 64. They hold until the
    // buffer next changes.
    for (int32_t slot = 0; slot < kStageCount; ++slot)
        if (out.parameters[slot] != nullptr)
            out.values[slot] = buffer.data() + starts[slot];
}

// Returns the channel mask of the chosen vertex sub program, or -1 when there is none. If out is
// given it must have room for kStageCount entries, and some may be null.
int32_t ApplyNormalPass(PassState& state, uint32_t stateKey, const ShaderPropertySheet* material,
                        const PassApplyContext& context, Shader* shader, SubProgram** out)
{
    SubProgram* chosen[kStageCount];
    state.SelectSubPrograms(shader, chosen, context.m_EnabledKeywords, context.m_RenderingIsJobified);
    if (out != nullptr)
        std::copy(chosen, chosen + kStageCount, out);
    GfxDevice& device = GetGfxDevice();
    const ShaderPropertySheet* global = context.m_GlobalProperties;
    if (device.IsThreadable())
    {
        // Every stage's values in one buffer, written from the sheets for the program's own
        // parameters; the device takes them by device stage.
        thread_local GpuProgramParamValues buffer(MemLabel::Shader);
        // Emptied so that the offsets start at 0 again. This also ends the life of the value
        // pointers handed to the device by the previous application on this thread.
        buffer.resize_uninitialized(0);
        ShaderStageParameters prepared;
        PrepareShaderStageParameters(buffer, prepared, chosen, material, global, &device.GetBuiltinParamValues());
        GpuProgram* programs[kShaderStageCount] = {};
        const GpuProgramParameters* parameters[kShaderStageCount] = {};
        const uint8_t* values[kShaderStageCount] = {};
        // Slot 0 is skipped because its device stage is -1, which would index before the arrays.
        for (int32_t slot = 1; slot < kStageCount; ++slot)
        {
            const int32_t stage = kDeviceStageOfSlot[slot];
            programs[stage] = prepared.programs[slot];
            parameters[stage] = prepared.parameters[slot];
            values[stage] = prepared.values[slot];
        }
        static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(programs, parameters, values);
    }
    else
    {
        SubProgram* slots[kShaderStageCount] = {};
        for (int32_t slot = 1; slot < kStageCount; ++slot)
            slots[kDeviceStageOfSlot[slot]] = chosen[slot];
        // This kind of device gets the sub programs and the sheets themselves in place of prepared
        // values.
        device.SetShadersMainThread(slots, material, global);
    }
    const int32_t channels = chosen[kStageVertex] != nullptr ? chosen[kStageVertex]->GetChannelMask() : -1;
    const DeviceStateSet* record = state.FindDeviceStates(stateKey);
    if (state.m_RebuildEveryApplication || record == nullptr)
    {
        // These states are built for this application alone and not added to the list, so changed
        // property values take effect at once at the cost of building them again.
        DeviceStateSet fresh;
        state.BuildDeviceStates(device, material, global, fresh);
        ApplyDeviceStates(device, context, material, fresh, state.ResolveStencilRef(material, global));
    }
    else
        ApplyDeviceStates(device, context, material, *record, state.ResolveStencilRef(material, global));
    return channels;
}

// The set-pass count rises for grab passes too. A pass that is not normal has no programs: out is
// filled with null and the result is -1.
int32_t ApplyPass(Pass& pass, uint32_t stateKey, const ShaderPropertySheet* material, const PassApplyContext& context,
                  Shader* shader, int32_t, GrabPassRecords* recordedGrabs, SubProgram** out)
{
    GfxDevice& device = GetGfxDevice();
    device.AddSetPassCallStat();
    if (pass.m_Kind == kPassNormal)
        return ApplyNormalPass(pass.m_State, stateKey, material, context, shader, out);
    if (pass.m_Kind == kPassGrab)
    {
        // Replay relies on ExecuteRecorded having run with the same records; a name it did not
        // record is silently passed over.
        if (recordedGrabs != nullptr)
            GrabPass::BindRecorded(pass.m_GrabTextureName, context, *recordedGrabs);
        else
            GrabPass::Execute(pass.m_GrabTextureName, context);
    }
    if (out != nullptr)
        std::fill(out, out + kStageCount, nullptr);
    return -1;
}

// The hash depends on the order of the ids. A missing property is hashed as 0, the same as one set
// to 0, and an empty list gives 0 without hashing.
uint32_t ComputePropertyValuesHash(const std::vector<int32_t>& ids, const ShaderPropertySheet* material,
                                   const ShaderPropertySheet* global)
{
    if (ids.empty())
        return 0;
    constexpr size_t kStackValues = 500;   // under 2000 bytes on the stack
    uint32_t stackValues[kStackValues];
    std::vector<uint32_t> heapValues;
    uint32_t* patterns = stackValues;
    // Up to 500 ids use the stack array; 501 or more move to the heap.
    if (ids.size() > kStackValues)
    {
        heapValues.resize(ids.size());
        patterns = heapValues.data();
    }
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const LookupResult found = LookupFloatProperty(material, global, ids[i], Builtins());
        const float value = found.data != nullptr ? *static_cast<const float*>(found.data) : 0.0f;
        // The bit pattern is hashed, not the number, so 0.0 and -0.0 give different results.
        std::memcpy(&patterns[i], &value, sizeof(value));
    }
    return XXH32(patterns, ids.size() * sizeof(uint32_t), kHashSeed);
}

uint32_t ComputePassHash(const Pass& pass, const ShaderKeywordSet& keywords, const ShaderPropertySheet* material,
                         const PassApplyContext& context)
{
    std::vector<uint8_t> bytes(8 + 32);
    // The address tells passes apart, so the hash means something only within this run and while
    // the pass exists. Widening it to 64 bits keeps the layout the same for shorter pointers.
    const uint64_t identity = reinterpret_cast<uintptr_t>(&pass);
    std::memcpy(bytes.data(), &identity, 8);
    for (int32_t i = 0; i < 4; ++i)
    {
        const uint64_t word = keywords.Word(i);
        // The four keyword words follow the address: word 0 at byte 8, word 3 at bytes 32 to 39,
        // and the stage values from byte 40.
        std::memcpy(bytes.data() + 8 + i * 8, &word, 8);
    }
    GpuProgramParamValues values(MemLabel::Shader);
    for (int32_t slot = 0; slot < kStageCount; ++slot)
    {
        Program* program = pass.m_State.GetProgram(slot);
        if (program == nullptr)
            continue;
        int32_t status = kMatchOk;
        SubProgram* subProgram = program->GetMatchingSubProgram(keywords, nullptr, status);
        const GpuProgram* gpu = subProgram != nullptr ? subProgram->GetGpuProgram() : nullptr;
        // A stage without a sub program, GPU program or parameters adds no bytes. Unlike
        // SelectSubPrograms, this does not record a failure or retry.
        if (gpu == nullptr || gpu->GetProgramParameters() == nullptr)
            continue;
        PrepareValues(*gpu->GetProgramParameters(), material, context.m_GlobalProperties, values, nullptr, nullptr);
        bytes.insert(bytes.end(), values.begin(), values.end());
    }
    return XXH32(bytes.data(), bytes.size(), kHashSeed);
}
}  // namespace Lumaform
