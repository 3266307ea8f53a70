/*
 * Draws listed shader variants once ahead of use, so that the device has prepared their programs
 * before a real draw needs them. A collection maps shader references to keyword sets and pass
 * types, filled by AddVariant or by Transfer. WarmUp opens a frame if none is open, gets a zeroed
 * triangle from GetWarmUpTriangle, and hands it with WarmUpPass to WarmUpShaderVariants. That
 * function finds the matching passes and calls back for each one; WarmUpPass then applies the pass
 * and draws. One pass context is shared by the whole walk, so each callback sets its own keywords
 * in it first.
 */
#include "Runtime/Materials/ShaderVariantCollection.h"

#include <cstring>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/VertexData/DynamicVBO.h"
#include "Runtime/VertexData/VertexChannelLayout.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/StoredPair.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(ShaderVariantCollection)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(ShaderVariantCollection)

namespace
{
// Position, normal, colour, two texture coordinates and the tangent: 60 bytes a vertex.
constexpr uint32_t kWarmUpVertexChannels = 0x9F;
// 12 + 12 + 4 + 8 + 8 + 16 bytes, the sum of the slots in WarmUpLayout; a changed slot needs this
// changed too.
constexpr uint32_t kWarmUpVertexStride = 60;
constexpr uint32_t kWarmUpVertexCount = 3;

// The warm-up vertex layout of the channels of mask that it holds.
VertexChannelLayout WarmUpLayout(uint32_t mask)
{
    struct Slot
    {
        int32_t channel;
        ChannelInfo info;
    };
    // Each offset is where the slot before it ends: the colour takes 4 bytes from 24, so the first
    // texture coordinate starts at 28, and the tangent's four floats run from 44 to 60.
    constexpr Slot kSlots[] = {
        {kVertexChannelPosition, {0, 0, kChannelFormatFloat, 3}},  {kVertexChannelNormal, {0, 12, kChannelFormatFloat, 3}},
        {kVertexChannelColor, {0, 24, kChannelFormatUNorm8, 4}},   {kVertexChannelTexCoord0, {0, 28, kChannelFormatFloat, 2}},
        {kVertexChannelTexCoord1, {0, 36, kChannelFormatFloat, 2}}, {kVertexChannelTangent, {0, 44, kChannelFormatFloat, 4}},
    };
    // Zeroed first, so channels that the loop leaves out stay empty in the declaration.
    VertexChannelLayout layout{};
    // Offsets stay fixed whichever channels are asked for, since the vertices keep their 60-byte
    // stride. A mask of 0x21 & 0x9F leaves 0x01: bit 5 has no data here and is dropped.
    for (const Slot& slot : kSlots)
        if ((mask & kWarmUpVertexChannels & (1u << slot.channel)) != 0)
            layout.channels[slot.channel] = slot.info;
    return layout;
}

// Saves the device's world, view and projection matrices and puts them back on every way out.
class DeviceMatricesScope
{
public:
    // The matrices are held by value, so what is set on the device during the scope does not alter
    // the saved ones.
    explicit DeviceMatricesScope(GfxDevice& device)
        : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
          m_Projection(device.GetProjectionMatrix())
    {
    }
    ~DeviceMatricesScope()
    {
        m_Device.SetWorldMatrix(m_World);
        m_Device.SetViewMatrix(m_View);
        m_Device.SetProjectionMatrix(m_Projection);
    }
    // A copy would restore the matrices a second time, at the end of its own life.
    DeviceMatricesScope(const DeviceMatricesScope&) = delete;
    DeviceMatricesScope& operator=(const DeviceMatricesScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World, m_View, m_Projection;
};

// The orthographic projection of the unit square, near -1 and far 100.
Matrix4x4f UnitSquareOrtho()
{
    const float nearClip = -1.0f, farClip = 100.0f;
    Matrix4x4f m;
    m.SetIdentity();
    // With the -1 translation below, x maps to 2x - 1: 0 goes to -1 and 1 goes to 1. The same
    // holds for y.
    m.Get(0, 0) = 2.0f;
    m.Get(1, 1) = 2.0f;
    // The view looks down negative z: z = 1 (near -1) gives -2/101 - 99/101 = -1, and z = -100
    // gives 200/101 - 99/101 = 1.
    m.Get(2, 2) = -2.0f / (farClip - nearClip);
    m.Get(0, 3) = -1.0f;
    m.Get(1, 3) = -1.0f;
    m.Get(2, 3) = -(farClip + nearClip) / (farClip - nearClip);
    return m;
}

// Keywords are stored as text and rebuilt into a ShaderKeywordSet on reading, so saved data does
// not depend on keyword indexes.
struct StoredVariant
{
    core::string keywords;
    int32_t passType = 0;
    static const char* GetTypeString() { return "VariantInfo"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 8;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(keywords, "keywords");
        transfer.Transfer(passType, "passType");
    }
};

struct StoredShaderInfo
{
    std::vector<StoredVariant> variants;
    static const char* GetTypeString() { return "ShaderInfo"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 4;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(variants, "variants");
    }
};

using StoredShaderEntry = StoredPair<PPtr<Shader>, StoredShaderInfo>;
}  // namespace

ShaderVariantCollection::ShaderVariantCollection(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

ShaderVariantCollection::~ShaderVariantCollection() = default;

// Works through a temporary vector, because the keys of a std::map cannot be changed in place. A
// plain write fills the vector and leaves m_Shaders alone; a read or a reference remap builds a
// new map and swaps it in. The warmed-up flag is not transferred.
template <class TransferFunction>
void ShaderVariantCollection::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    std::vector<StoredShaderEntry> stored;
    if (!transfer.IsReading())
    {
        for (const auto& [shader, variants] : m_Shaders)
        {
            StoredShaderEntry entry;
            entry.first = shader;
            for (const Variant& variant : variants)
                entry.second.variants.push_back(StoredVariant{variant.keywords.ToString(), variant.passType});
            stored.push_back(entry);
        }
    }
    transfer.TransferWithTypeString(stored, "m_Shaders", "map");
    if (!transfer.IsReadingPPtr())
        return;
    VariantMap read;
    if (transfer.IsRemapPPtrTransfer())
    {
        // The entries were written in map order: each keeps its variants under its new key.
        size_t index = 0;
        // Walks m_Shaders in the same order that filled stored, so index pairs each old key with
        // its remapped reference. Two keys remapped to the same reference have their variants
        // joined, and the keyword sets are copied without passing through text.
        for (const auto& [shader, variants] : m_Shaders)
        {
            std::vector<Variant>& target = read[stored[index++].first];
            target.insert(target.end(), variants.begin(), variants.end());
        }
    }
    else
    {
        // A shader listed twice gathers the variants of both entries; one without variants gets no
        // key.
        for (const StoredShaderEntry& entry : stored)
            for (const StoredVariant& variant : entry.second.variants)
                read[entry.first].push_back(
                    Variant{ShaderKeywordSet::FromString(variant.keywords.c_str()), variant.passType});
    }
    m_Shaders.swap(read);
}

// Duplicates are kept, and each is drawn again at warm-up. Variants have to be added before
// WarmUp, which does nothing on later calls.
void ShaderVariantCollection::AddVariant(Shader* shader, int32_t passType, const std::vector<core::string>& keywords)
{
    Variant variant;
    variant.passType = passType;
    for (const core::string& keyword : keywords)
        variant.keywords.Enable(ShaderKeywords::GetIndex(keyword.c_str()));
    m_Shaders[PPtr<Shader>(shader)].push_back(variant);
}

void ShaderVariantCollection::WarmUp()
{
    if (m_WarmedUp)
        return;
    // Set ahead of the checks below, so an empty collection or a missing device also uses up the
    // one attempt.
    m_WarmedUp = true;
    if (m_Shaders.empty() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Remembers who opened the frame: a frame already open is left for its owner to end.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            // Pairs with the BeginFrame above even though nothing was drawn.
            device.EndFrame();
            return;
        }
    }
    DynamicVBOChunkHandle chunk;
    if (DynamicVBO* vbo = GetWarmUpTriangle(chunk))
    {
        // The scope closes before EndFrame, so the matrices are restored while the frame is still
        // open.
        DeviceMatricesScope matrices(device);
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetProjectionMatrix(UnitSquareOrtho());
        device.SetViewMatrix(identity);
        WarmUpShaderVariants(*this, &WarmUpPass, vbo, chunk);
    }
    if (beganFrame)
        device.EndFrame();
}

DynamicVBO* GetWarmUpTriangle(DynamicVBOChunkHandle& chunk)
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    if (device.GetRendererType() == kGfxRendererNull)
        return nullptr;
    DynamicVBO& vbo = device.GetDynamicVBO();
    if (!vbo.GetChunk(kWarmUpVertexStride, kWarmUpVertexCount, 0, kPrimitiveTriangles, &chunk))
        return nullptr;
    // All 180 bytes are zero, so the three positions coincide and the triangle covers no pixels.
    // The data has to be written before ReleaseChunk; the handle then serves every draw of the
    // warm-up.
    std::memset(chunk.vertexData, 0, kWarmUpVertexStride * kWarmUpVertexCount);
    vbo.ReleaseChunk(chunk, kWarmUpVertexCount, 0);
    return &vbo;
}

void WarmUpShaderVariants(const ShaderVariantCollection& collection, WarmUpPassFunction function, DynamicVBO* vbo,
                          const DynamicVBOChunkHandle& chunk)
{
    PassApplyContext context = GetDefaultPassContext();
    // The global values are copied, so the warm-up changes nothing the frame's draws see.
    ShaderPropertySheet globals(MemLabel::Shader);
    if (context.m_GlobalProperties != nullptr)
        globals.CopyFrom(*context.m_GlobalProperties);
    context.m_GlobalProperties = &globals;
    for (const auto& [reference, variants] : collection.GetVariants())
    {
        Shader* shader = reference.Get();
        Lumaform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr)
            continue;
        for (const ShaderVariantCollection::Variant& variant : variants)
        {
            // A pass type outside the light mode range leaves this list empty, so the variant is
            // skipped.
            dynamic_array<std::pair<int32_t, Lumaform::Pass*>> passes(MemLabel::TempAlloc);
            if (variant.passType >= 0 && variant.passType < kLightModeCount)
            {
                const int32_t maximumLOD = Shader::GetGlobalMaximumLOD();
                for (int32_t s = 0; s < runtime->GetSubShaderCount(); ++s)
                {
                    const Lumaform::SubShader& subShader = runtime->GetSubShader(s);
                    // The limit is inclusive: with a maximum of 200, a subshader of LOD 200 is
                    // used and one of 300 is skipped. Every subshader within it contributes
                    // passes, not just the first.
                    if (subShader.m_LOD > maximumLOD)
                        continue;
                    for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
                        if (subShader.GetPass(p)->m_State.m_LightMode == variant.passType)
                            passes.push_back(std::make_pair(s, subShader.GetPass(p)));
                }
            }
            for (const auto& [subShader, pass] : passes)
                if (pass != nullptr && pass->m_Kind == Lumaform::kPassNormal)
                    function(*shader, subShader, *pass, variant, vbo, chunk, context);
        }
    }
}

// Needs a shader whose runtime form exists, which WarmUpShaderVariants checks before calling. The
// subshader index is unnamed because it is not used; it is there to match WarmUpPassFunction.
void WarmUpPass(Shader& shader, int32_t, Lumaform::Pass& pass, const ShaderVariantCollection::Variant& variant,
                DynamicVBO* vbo, const DynamicVBOChunkHandle& chunk, PassApplyContext& context)
{
    // Replaces the whole set, so keywords of the previous variant do not carry over.
    context.m_EnabledKeywords = variant.keywords;
    Lumaform::RuntimeShader* runtime = shader.GetRuntimeShader();
    const int32_t channels =
        Lumaform::ApplyPass(pass, 0, runtime->m_DefaultProperties, context, &shader, 0, nullptr, nullptr);
    // Tested before the cast below, which would turn -1 into a mask with every channel set.
    // Without a vertex buffer the pass is still applied, just not drawn.
    if (channels == -1 || vbo == nullptr)
        return;
    const uint32_t mask = static_cast<uint32_t>(channels);
    VertexDeclaration* declaration = GetGfxDevice().GetVertexDeclaration(WarmUpLayout(mask));
    // The mask is cut to the channels the triangle holds, matching the declaration from
    // WarmUpLayout.
    vbo->DrawChunk(chunk, mask & kWarmUpVertexChannels, kWarmUpVertexStride, declaration, nullptr, 0);
}

void WarmUpShaderVariantCollections(const PPtr<ShaderVariantCollection>* collections, size_t count)
{
    // Listing a collection twice is harmless, as its second WarmUp returns at once.
    for (size_t i = 0; i < count; ++i)
        if (ShaderVariantCollection* collection = collections[i].Get())
            collection->WarmUp();
}

void RegisterShaderVariantCollectionClass()
{
    RegisterClass(*GetTypeRegistry(), ShaderVariantCollection::MakeRegistration(200));
}
