/*
 * Moves a shader asset through one fixed field order, extracts the program data for the running
 * renderer and resolves shaders by name. On reading, Transfer passes a temporary blob table to
 * TransferBody and then to LoadPlatformBlob. That checks the table's shape, lets
 * FindPlatformBlobIndex choose an entry and has DecompressPlatformBlob expand it into
 * m_DecompressedBlob. Problems found in the table are reported against the shader's instance id
 * and are not passed back to Transfer. The name lookups at the end work only on their arguments
 * and a constant table.
 */
#include "Runtime/Lumaform/Shader.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Lumaform/SerializedShader.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(Shader)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Shader)

namespace
{
// Renderer kind 0..22 to shader compiler platform; 20 is carried by no blob.
constexpr uint32_t kPlatformOfRenderer[23] = {20, 1, 4, 20, 20, 20, 20, 20, 5, 20, 20, 9,
                                              10, 11, 12, 20, 14, 15, 4, 16, 17, 18, 19};
// Also stands in for the renderer kind when there is no device. FindPlatformBlobIndex tests for it
// before mapping, so the 20 stored for kind 4 is not searched for there.
constexpr int32_t kPlaceholderRenderer = 4;
// LZ4 never expands one byte of its block format to more than 255.
constexpr uint64_t kLz4MaximumExpansion = 255;
}  // namespace

// Both bounds are checked before indexing, so -1 or 23 gives 20 instead of reading outside the
// table. Kind 11 gives 9, kind 16 gives 14, and kinds 2 and 18 share platform 4.
uint32_t GetShaderCompilerPlatform(int32_t rendererKind)
{
    return rendererKind >= 0 && rendererKind < 23 ? kPlatformOfRenderer[rendererKind] : 20;
}

// The result is a position, not a platform number, and it indexes the parallel vectors of
// ShaderBlobTables as well. With platforms {4, 9, 14} and renderer kind 11, the platform is 9 and
// the result 1. If a platform is listed twice, the first entry wins.
uint32_t FindPlatformBlobIndex(const std::vector<uint32_t>& platforms, int32_t instanceID)
{
    const int32_t renderer = IsGfxDevice() ? GetRealGfxDevice().GetRendererType() : kPlaceholderRenderer;
    // This 0 is returned without looking at platforms, even when the vector is empty, so the
    // caller has to compare the result with the entry count before using it.
    if (renderer == kPlaceholderRenderer)
        return 0;
    const uint32_t platform = GetShaderCompilerPlatform(renderer);
    for (size_t i = 0; i < platforms.size(); ++i)
        if (platforms[i] == platform)
            return static_cast<uint32_t>(i);
    const core::string message = Format("Desired shader compiler platform %u is not available in shader blob", platform);
    ErrorStringObject(message.c_str(), instanceID);
    return kNoPlatformBlob;
}

// The checks run from plain arithmetic to the actual decoding, and refusal holds the reason of the
// one that failed. All refusals share the tail below, which empties destination and reports the
// reason.
bool DecompressPlatformBlob(IDecompressor& decompressor, const std::vector<uint8_t>& blob,
                            dynamic_array<uint8_t>& destination, uint32_t decompressedLength, uint32_t compressedLength,
                            uint32_t offset, int32_t instanceID)
{
    // Has to come before the range check, which would otherwise report an offset past the end as
    // an error. An empty blob ends here too, whatever the offset.
    if (compressedLength == 0 || decompressedLength == 0 || offset >= blob.size())
        return true;
    const char* refusal = nullptr;
    // The sum is made in 64 bits because it can wrap in 32: offset 16 with length 0xFFFFFFF8 would
    // become 8 and pass as inside the blob.
    if (static_cast<uint64_t>(offset) + compressedLength > blob.size())
        refusal = "reaches past the compressed data";
    else if (decompressedLength > kLz4MaximumExpansion * compressedLength)
        refusal = "claims more decompressed bytes than its compressed data can hold";
    if (refusal == nullptr)
    {
        // Allocated only after the expansion limit has held, so a corrupt length cannot demand an
        // arbitrary amount of memory: 10 compressed bytes allow at most 2550 decompressed ones.
        // The new bytes are undefined until Decompress fills them.
        destination.resize_uninitialized(decompressedLength);
        size_t sourceSize = compressedLength;
        // Goes in as the room available and is compared afterwards as the number of bytes
        // produced, so output that stops short is refused even if the decoder reports success.
        size_t written = decompressedLength;
        if (decompressor.Decompress(blob.data() + offset, &sourceSize, destination.data(), &written) &&
            written == decompressedLength)
            return true;
        refusal = "does not decompress to its stated length";
    }
    // Drops partly written output as well as data from an earlier load, so a refused entry does
    // not leave bytes that look like programs.
    destination.clear_dealloc();
    const core::string message =
        Format("Shader program blob at offset %u (%u bytes, %u decompressed) %s; the shader has no programs", offset,
               compressedLength, decompressedLength, refusal);
    ErrorStringObject(message.c_str(), instanceID);
    return false;
}

// The parsed form is allocated here, so Transfer and GetParsedForm can dereference m_ParsedForm
// without a null check on a new object.
Shader::Shader(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_ParsedForm(VEXRA_NEW(SerializedShader, MemLabel::Shader)())
{
}


const char* Shader::GetName() const
{
    return m_ShaderName.empty() ? Super::GetName() : m_ShaderName.c_str();
}

void Shader::SetName(const char* name)
{
    // A null name is stored as empty text, which makes GetName fall back to the base class. Both
    // copies are set because GetName prefers this one.
    m_ShaderName = name != nullptr ? name : "";
    Super::SetName(name);
}

// For streamed data the order of these calls is the layout, so moving, adding or removing one
// shifts what follows and breaks stored assets. It is static and takes its state by reference, so
// a caller can supply a filled table without a Shader object.
template <class TransferFunction>
void Shader::TransferBody(TransferFunction& transfer, SerializedShader& parsedForm, ShaderBlobTables& tables,
                          std::vector<PPtr<Shader>>& dependencies, bool& isBaked)
{
    transfer.Transfer(parsedForm, "m_ParsedForm");
    transfer.Transfer(tables.platforms, "platforms");
    transfer.Transfer(tables.offsets, "offsets");
    transfer.Transfer(tables.compressedLengths, "compressedLengths");
    transfer.Transfer(tables.decompressedLengths, "decompressedLengths");
    transfer.Transfer(tables.compressedBlob, "compressedBlob");
    // The blob is a run of bytes and can end at any position; the padding puts the next field back
    // on an aligned boundary. The second Align does the same after the single flag.
    transfer.Align();
    transfer.Transfer(dependencies, "m_Dependencies");
    transfer.Transfer(isBaked, "m_ShaderIsBaked");
    transfer.Align();
}

template <class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The table is only a temporary: written empty, and of what is read only the running
    // platform's decompressed data is kept.
    ShaderBlobTables tables;
    // A local copy lets writing store true without changing the member. When reading, it starts
    // from the current value, which survives if the transfer leaves the field alone.
    bool baked = transfer.IsWriting() ? true : m_ShaderIsBaked;
    TransferBody(transfer, *m_ParsedForm, tables, m_Dependencies, baked);
    if (transfer.IsReading())
    {
        m_ShaderIsBaked = baked;
        // An empty stored name must not wipe a name set earlier through SetName.
        if (!m_ParsedForm->m_Name.empty())
            m_ShaderName = m_ParsedForm->m_Name;
        // Data that ended early (the reader reported it) loads no programs.
        bool failed = false;
        // Compiled only for transfer kinds that have a HasFailed member. For a kind without one,
        // failed stays false and the table is loaded.
        if constexpr (requires { transfer.HasFailed(); })
            failed = transfer.HasFailed();
        if (!failed)
            LoadPlatformBlob(tables);
    }
}

void Shader::LoadPlatformBlob(const ShaderBlobTables& tables)
{
    // An empty table is a normal case, as the shader's own writer produces it, so it raises no
    // error. Returning here also keeps the index 0 given without a device from reaching empty
    // vectors.
    if (tables.platforms.empty())
        return;
    const size_t count = tables.platforms.size();
    // Position i in all four vectors describes one platform. Equal lengths are what make the
    // unchecked subscripts further down valid.
    if (tables.offsets.size() != count || tables.compressedLengths.size() != count ||
        tables.decompressedLengths.size() != count)
    {
        const core::string message = Format(
            "Shader '%s': its program blob table is corrupt (%zu platforms, %zu offsets, %zu compressed and %zu "
            "decompressed lengths); the shader has no programs",
            GetName(), count, tables.offsets.size(), tables.compressedLengths.size(), tables.decompressedLengths.size());
        ErrorStringObject(message.c_str(), GetInstanceID());
        return;
    }
    const uint32_t index = FindPlatformBlobIndex(tables.platforms, GetInstanceID());
    // One comparison covers both a real position and kNoPlatformBlob, whose value 0xFFFFFFFF lies
    // beyond the table. The missing platform has already been reported by then.
    if (index >= count)
        return;
    IDecompressor* decompressor = CreateDecompressor(3, MemLabel::Shader);
    if (decompressor == nullptr)
        return;
    // The result can be ignored: a refusal has already been reported and the destination emptied,
    // and the decompressor must be deleted either way.
    DecompressPlatformBlob(*decompressor, tables.compressedBlob, m_DecompressedBlob, tables.decompressedLengths[index],
                           tables.compressedLengths[index], tables.offsets[index], GetInstanceID());
    VEXRA_DELETE(decompressor, MemLabel::Shader);
}

// The body of TransferBody is visible only in this source file, so other files can link against it
// just for the kinds instantiated here. A further transfer kind used elsewhere needs its own line
// below.
#define VEXRA_INSTANTIATE_SHADER_BODY(Kind)                                                                  \
    template void Shader::TransferBody(Kind&, SerializedShader&, ShaderBlobTables&, std::vector<PPtr<Shader>>&, \
                                       bool&);
VEXRA_INSTANTIATE_SHADER_BODY(StreamedBinaryWrite)
VEXRA_INSTANTIATE_SHADER_BODY(StreamedBinaryRead)
VEXRA_INSTANTIATE_SHADER_BODY(RemapPPtrTransfer)
VEXRA_INSTANTIATE_SHADER_BODY(TypeTreeBuilder)
VEXRA_INSTANTIATE_SHADER_BODY(CheckedBinaryReader)

// --- Finding shaders by name ----------------------------------------------------------------------

namespace Lumaform
{
// The last live candidate that is not fully hidden wins, not the first. For A with flags 0, B with
// 0x3D and C with 0x01, the result goes A, A, C. A fully hidden shader is returned only if it is
// the first live one and nothing better follows; with no live candidate the result is null.
Shader* FindInNameMap(const std::vector<PPtr<Shader>>& candidates)
{
    // All five bits must be set to count as hidden: 0x3F does, 0x3C does not.
    constexpr uint32_t kHiddenShaderFlags = 0x3D;
    Shader* result = nullptr;
    for (const PPtr<Shader>& candidate : candidates)
    {
        Shader* shader = candidate;
        if (shader == nullptr)
            continue;
        if (result == nullptr || (shader->GetHideFlags() & kHiddenShaderFlags) != kHiddenShaderFlags)
            result = shader;
    }
    return result;
}

namespace
{
struct LegacyName
{
    const char* oldName;
    const char* newName;
};
// The leading space in names such as " Diffuse" is part of the key and must stay. Several old
// names may lead to one new name, as "Specular" and " Glossy" do. No new name is itself an old
// name here, so a single lookup is enough.
constexpr LegacyName kLegacyNames[] = {
    {"Diffuse", "Legacy Shaders/Diffuse"},
    {"Bumped Specular", "Legacy Shaders/Bumped Specular"},
    {"Bumped Diffuse", "Legacy Shaders/Bumped Diffuse"},
    {"VertexLit", "Legacy Shaders/VertexLit"},
    {"Parallax Specular", "Legacy Shaders/Parallax Specular"},
    {"Parallax Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"Specular", "Legacy Shaders/Specular"},
    {"Diffuse Detail", "Legacy Shaders/Diffuse Detail"},
    {"Decal", "Legacy Shaders/Decal"},
    {"Reflective/Bumped Diffuse", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/VertexLit", "Legacy Shaders/Reflective/VertexLit"},
    {"Reflective/Parallax Specular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Reflective/Parallax Diffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"Reflective/Specular", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Diffuse", "Legacy Shaders/Reflective/Diffuse"},
    {"Reflective/Bumped VertexLit", "Legacy Shaders/Reflective/Bumped VertexLit"},
    {"Reflective/Bumped Specular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"Reflective/Bumped Unlit", "Legacy Shaders/Reflective/Bumped Unlit"},
    {"Self-Illumin/Bumped Diffuse", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/Parallax Specular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {"Self-Illumin/Parallax Diffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"Self-Illumin/Specular", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Diffuse", "Legacy Shaders/Self-Illumin/Diffuse"},
    {"Self-Illumin/Bumped Specular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"Self-Illumin/VertexLit", "Legacy Shaders/Self-Illumin/VertexLit"},
    {"Transparent/Bumped Diffuse", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Transparent/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Transparent/Parallax Specular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Transparent/Parallax Diffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"Transparent/Specular", "Legacy Shaders/Transparent/Specular"},
    {"Transparent/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Transparent/Bumped Specular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"Transparent/Cutout/VertexLit", "Legacy Shaders/Transparent/Cutout/VertexLit"},
    {"Transparent/Cutout/Soft Edge Unlit", "Legacy Shaders/Transparent/Cutout/Soft Edge Unlit"},
    {"Transparent/Cutout/Specular", "Legacy Shaders/Transparent/Cutout/Specular"},
    {"Transparent/Cutout/Diffuse", "Legacy Shaders/Transparent/Cutout/Diffuse"},
    {"Transparent/Cutout/Bumped Specular", "Legacy Shaders/Transparent/Cutout/Bumped Specular"},
    {"Transparent/Cutout/Bumped Diffuse", "Legacy Shaders/Transparent/Cutout/Bumped Diffuse"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};
// Adding or removing a row stops the build until this count is changed with it.
static_assert(sizeof(kLegacyNames) / sizeof(kLegacyNames[0]) == 78);
}  // namespace

// Compares row by row, so the cost grows with the table. The result points to a string literal: it
// stays valid for the whole run and must not be freed.
const char* GetLegacyShaderName(const char* name)
{
    // strcmp must not be given a null pointer.
    if (name == nullptr)
        return nullptr;
    for (const LegacyName& row : kLegacyNames)
        if (std::strcmp(row.oldName, name) == 0)
            return row.newName;
    return nullptr;
}
}  // namespace Lumaform
