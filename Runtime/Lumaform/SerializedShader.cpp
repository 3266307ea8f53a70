/*
 * Moves a parsed shader between memory and its stored form, with one Transfer per record serving
 * writing, reading, type trees and pointer remapping, so the sequence of calls inside a Transfer
 * is the stored layout. Parameters and keywords are stored as numbers into a name table owned by
 * their pass: SerializedPass::Transfer rebuilds that table before writing and turns the numbers
 * back into texts and keyword sets after reading. The Add builders fill a sub-program by name and
 * leave the name numbers at -1 until that rebuild. ForEachParameter is the walk both directions
 * share, so numbering and restoring cover the same parameters.
 */
#include "Runtime/Lumaform/SerializedShader.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Serialize/StoredPair.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Lumaform/ShaderErrorList.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// A field stored as one signed byte and kept as 32 bits, sign-extended on reading.
template <class TransferFunction>
void TransferSInt8(TransferFunction& transfer, int32_t& value, const char* name)
{
    // Narrows to the low 8 bits, so only -128 to 127 survives a round trip: -1 is stored as 0xFF
    // and reads back as -1, while 200 would read back as -56.
    int8_t stored = static_cast<int8_t>(value);
    transfer.Transfer(stored, name);
    // The value is assigned only when the field was found, so a field absent from the stored data
    // leaves the value already in memory.
    if (transfer.IsReading() && FoundLastField(transfer))
        value = stored;
}

// The stored "pair" entries of the two maps of the family.
using StoredTextPair = StoredPair<core::string, core::string>;
using StoredNameIndexPair = StoredPair<core::string, int32_t>;

constexpr const char kNoPropertyName[] = "<noninit>";

// Indexed by render target, so entry i must name rtBlend[i]; the texts are stored field names and
// changing one changes the layout.
constexpr const char* kRTBlendNames[kSerializedRenderTargetCount] = {
    "rtBlend0", "rtBlend1", "rtBlend2", "rtBlend3", "rtBlend4", "rtBlend5", "rtBlend6", "rtBlend7"};

// Indexed by stage code. Slot 0 has no field name, which is why loops that use this table must
// start at kSerializedStageVertex.
constexpr const char* kStageFieldNames[kSerializedStageCount] = {
    nullptr, "progVertex", "progFragment", "progGeometry", "progHull", "progDomain"};

// A property name stored as its text: the unset id is "<noninit>" and reads back unset.
template <class TransferFunction>
void TransferPropertyName(TransferFunction& transfer, FastPropertyName& name)
{
    // Stays empty unless the transfer writes. On reading it is filled by the transfer and turned
    // back into a property id below, since ids are not stored, only their text.
    core::string text;
    if (transfer.IsWriting())
        text = name.GetName();
    transfer.Transfer(text, "name");
    if (!transfer.IsReading() || !FoundLastField(transfer))
        return;
    if (text == kNoPropertyName)
        name = FastPropertyName();
    else
        name.Init(text.c_str());
}
}  // namespace

bool SerializedNameLess::operator()(const core::string& a, const core::string& b) const
{
    // Compares the shared prefix as unsigned bytes and lets the shorter name win a tie: "Fog"
    // against "FogColor" has 3 equal bytes, then 3 < 8 puts "Fog" first. With an empty name the
    // prefix is 0 and memcmp is not called at all.
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    const int order = common != 0 ? std::memcmp(a.data(), b.data(), common) : 0;
    return order != 0 ? order < 0 : a.size() < b.size();
}

template <class TransferFunction>
void SerializedTextureProperty::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_DefaultName, "m_DefaultName");
    transfer.Transfer(m_TexDim, "m_TexDim");
}

template <class TransferFunction>
void SerializedProperty::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Description, "m_Description");
    transfer.Transfer(m_Attributes, "m_Attributes");
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Flags, "m_Flags");
    // The brackets are part of the field names: the four floats are stored as four separate
    // fields, not as an array with a count.
    transfer.Transfer(m_DefValue[0], "m_DefValue[0]");
    transfer.Transfer(m_DefValue[1], "m_DefValue[1]");
    transfer.Transfer(m_DefValue[2], "m_DefValue[2]");
    transfer.Transfer(m_DefValue[3], "m_DefValue[3]");
    transfer.Transfer(m_DefTexture, "m_DefTexture");
}

template <class TransferFunction>
void SerializedProperties::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Props, "m_Props");
}

template <class TransferFunction>
void SerializedShaderDependency::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(from, "from");
    transfer.Transfer(to, "to");
}

template <class TransferFunction>
void SerializedShaderFloatValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(val, "val");
    TransferPropertyName(transfer, name);
}

template <class TransferFunction>
void SerializedShaderVectorValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(w, "w");
    TransferPropertyName(transfer, name);
}

template <class TransferFunction>
void SerializedShaderRTBlendState::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(srcBlend, "srcBlend");
    transfer.Transfer(destBlend, "destBlend");
    transfer.Transfer(srcBlendAlpha, "srcBlendAlpha");
    transfer.Transfer(destBlendAlpha, "destBlendAlpha");
    transfer.Transfer(blendOp, "blendOp");
    transfer.Transfer(blendOpAlpha, "blendOpAlpha");
    transfer.Transfer(colMask, "colMask");
}

template <class TransferFunction>
void SerializedStencilOp::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(pass, "pass");
    transfer.Transfer(fail, "fail");
    transfer.Transfer(zFail, "zFail");
    transfer.Transfer(comp, "comp");
}

template <class TransferFunction>
void SerializedTagMap::Transfer(TransferFunction& transfer)
{
    // Written as texts in ascending byte order of the tag names; read texts become ids, merged
    // into what the map holds.
    std::vector<StoredTextPair> stored;
    if (transfer.IsWriting())
    {
        // Sorting by text rather than by id keeps the stored order independent of the numbers the
        // tag registry gave out. The ids are keys in memory only.
        std::map<core::string, core::string, SerializedNameLess> texts;
        for (const auto& [key, value] : tags)
            texts[GetShaderTagName(ShaderTagID{key})] = GetShaderTagName(ShaderTagID{value});
        stored.reserve(texts.size());
        for (const auto& [key, value] : texts)
            stored.push_back(StoredTextPair{key, value});
    }
    // Travels as a vector of pairs but is declared as a "map", so the type tree describes it as
    // one.
    transfer.TransferWithTypeString(stored, "tags", "map");
    // Assignment through [] means a stored tag replaces the value of one already held, and the
    // last of two equal stored names wins. Tags that are not in the stored data stay.
    if (transfer.IsReading() && FoundLastField(transfer))
        for (const StoredTextPair& entry : stored)
            tags[GetShaderTagID(entry.first).id] = GetShaderTagID(entry.second).id;
}

template <class TransferFunction>
void SerializedShaderState::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Name, "m_Name");
    // Decided by the version of the stored data, so older data is read through this branch while
    // SetVersion above declares the layout with eight blend states.
    if (transfer.IsStoredVersion(1))
    {
        // The first layout had one blend state, as direct fields.
        SerializedShaderRTBlendState& blend = rtBlend[0];
        transfer.Transfer(blend.srcBlend, "srcBlend");
        transfer.Transfer(blend.destBlend, "destBlend");
        transfer.Transfer(blend.srcBlendAlpha, "srcBlendAlpha");
        transfer.Transfer(blend.destBlendAlpha, "destBlendAlpha");
        transfer.Transfer(blend.blendOp, "blendOp");
        transfer.Transfer(blend.blendOpAlpha, "blendOpAlpha");
        transfer.Transfer(blend.colMask, "colMask");
        // This layout has no such field, so it is set here; rtBlend[1] to rtBlend[7] are not
        // touched and keep what they held.
        rtSeparateBlend = false;
    }
    else
    {
        for (int i = 0; i < kSerializedRenderTargetCount; ++i)
            transfer.Transfer(rtBlend[i], kRTBlendNames[i]);
        transfer.Transfer(rtSeparateBlend, "rtSeparateBlend");
        // Pads after the one-byte bool so that the numbers that follow start aligned again. The
        // first layout has no bool at this place and needs no padding.
        transfer.Align();
    }
    transfer.Transfer(zTest, "zTest");
    transfer.Transfer(zWrite, "zWrite");
    transfer.Transfer(culling, "culling");
    transfer.Transfer(offsetFactor, "offsetFactor");
    transfer.Transfer(offsetUnits, "offsetUnits");
    transfer.Transfer(alphaToMask, "alphaToMask");
    transfer.Transfer(stencilOp, "stencilOp");
    transfer.Transfer(stencilOpFront, "stencilOpFront");
    transfer.Transfer(stencilOpBack, "stencilOpBack");
    transfer.Transfer(stencilReadMask, "stencilReadMask");
    transfer.Transfer(stencilWriteMask, "stencilWriteMask");
    transfer.Transfer(stencilRef, "stencilRef");
    transfer.Transfer(fogStart, "fogStart");
    transfer.Transfer(fogEnd, "fogEnd");
    transfer.Transfer(fogDensity, "fogDensity");
    transfer.Transfer(fogColor, "fogColor");
    transfer.Transfer(fogMode, "fogMode");
    transfer.Transfer(gpuProgramID, "gpuProgramID");
    transfer.Transfer(m_Tags, "m_Tags");
    transfer.Transfer(m_LOD, "m_LOD");
    transfer.Transfer(lighting, "lighting");
    transfer.Align();
}

template <class TransferFunction>
void ShaderBindChannel::Transfer(TransferFunction& transfer)
{
    // Two signed bytes and no padding of its own, so a channel takes 2 bytes in the stream; the
    // enclosing ParserBindChannels aligns once after the whole list.
    TransferSInt8(transfer, source, "source");
    TransferSInt8(transfer, target, "target");
}

template <class TransferFunction>
void ParserBindChannels::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Channels, "m_Channels");
    // Channels are 2 bytes each, so an odd number of them would leave the 32-bit source map
    // unaligned: 3 channels take 6 bytes and are followed by 2 of padding.
    transfer.Align();
    transfer.Transfer(m_SourceMap, "m_SourceMap");
}

namespace
{
// Vector and matrix parameters differ only in their last byte (dimension or row count).
template <class TransferFunction, class Parameter>
void TransferValueParameter(TransferFunction& transfer, Parameter& parameter, int8_t& shape, const char* shapeName)
{
    transfer.Transfer(parameter.m_NameIndex, "m_NameIndex");
    transfer.Transfer(parameter.m_Index, "m_Index");
    transfer.Transfer(parameter.m_ArraySize, "m_ArraySize");
    TransferSInt8(transfer, parameter.m_Type, "m_Type");
    transfer.Transfer(shape, shapeName);
    // The two single bytes make 4 + 4 + 4 + 1 + 1 = 14 bytes, padded to the 16 that both records
    // give as their least size. The parameter's name is not transferred, only its index.
    transfer.Align();
}
}  // namespace

template <class TransferFunction>
void VectorParameter::Transfer(TransferFunction& transfer)
{
    // The record is passed along with a reference to its own last byte, so the shared helper can
    // store that byte under the field name this record uses.
    TransferValueParameter(transfer, *this, m_Dim, "m_Dim");
}

template <class TransferFunction>
void MatrixParameter::Transfer(TransferFunction& transfer)
{
    TransferValueParameter(transfer, *this, m_RowCount, "m_RowCount");
}

template <class TransferFunction>
void TextureParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_SamplerIndex, "m_SamplerIndex");
    TransferSInt8(transfer, m_Dim, "m_Dim");
    // 12 bytes of integers and one byte of dimension, padded to 16.
    transfer.Align();
}

template <class TransferFunction>
void BufferBinding::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
}

template <class TransferFunction>
void ConstantBuffer::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    // Matrices come before vectors here, while a sub-program stores its own vectors first. The two
    // orders are both part of the stored form and must not be made alike.
    transfer.Transfer(m_MatrixParams, "m_MatrixParams");
    transfer.Transfer(m_VectorParams, "m_VectorParams");
    transfer.Transfer(m_Size, "m_Size");
}

template <class TransferFunction>
void UAVParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_OriginalIndex, "m_OriginalIndex");
}

template <class TransferFunction>
void SerializedSubProgram::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    // The fixed parts add up to the least size of 48: blob index 4, channels 8, keyword count 4,
    // two bytes padded to 4, and 4 for the count of each of the seven lists. A new field has to be
    // added to that sum in the header.
    transfer.Transfer(m_BlobIndex, "m_BlobIndex");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Transfer(m_KeywordIndices, "m_KeywordIndices");
    TransferSInt8(transfer, m_ShaderHardwareTier, "m_ShaderHardwareTier");
    TransferSInt8(transfer, m_GpuProgramType, "m_GpuProgramType");
    transfer.Align();
    transfer.Transfer(m_VectorParams, "m_VectorParams");
    transfer.Transfer(m_MatrixParams, "m_MatrixParams");
    transfer.Transfer(m_TextureParams, "m_TextureParams");
    transfer.Transfer(m_BufferParams, "m_BufferParams");
    transfer.Transfer(m_ConstantBuffers, "m_ConstantBuffers");
    transfer.Transfer(m_ConstantBufferBindings, "m_ConstantBufferBindings");
    transfer.Transfer(m_UAVParams, "m_UAVParams");
}

bool IsValidChannelBinding(int32_t source, int32_t target)
{
    // A target of -1 or 12 to 27 is accepted with any source, whatever its range. The low slots
    // are stricter: sources 1 and 2 cross over, so (1, 2) passes and (1, 1) does not, while (5, 9)
    // passes because both lie in their ranges.
    return (source == 0 && target == 0) || target == -1 || (target >= 12 && target <= 27) ||
           (source == 1 && target == 2) || (source == 2 && target == 1) ||
           (source >= 3 && source <= 7 && target >= 3 && target <= 11);
}

void SerializedSubProgram::AddChannel(int32_t source, int32_t target, ShaderErrorList* errors, int32_t platform)
{
    // Validation happens only when the caller supplies an error list; without one every pair is
    // taken as it comes.
    if (errors != nullptr && !IsValidChannelBinding(source, target))
    {
        errors->AddError(Format("Invalid channel binding (%d to %d)", source, target), platform, true);
        return;
    }
    // A target of -1 feeds no program input, so no channel is added, but the source is still
    // marked as used in m_SourceMap below.
    if (target != -1)
    {
        bool replaced = false;
        // Keeps at most one channel per target: a later binding takes over the existing entry in
        // place instead of adding a second one.
        for (ShaderBindChannel& channel : m_Channels.m_Channels)
            if (channel.target == target)
            {
                channel.source = source;
                replaced = true;
                break;
            }
        if (!replaced)
            m_Channels.m_Channels.push_back(ShaderBindChannel{source, target});
    }
    // Bits are only ever added: (3, 4) followed by (5, 4) leaves one channel, 5 to 4, and a map of
    // 0x28. The mask keeps the shift count within 0 to 31, and shifting an unsigned one keeps bit
    // 31 clear of signed overflow.
    m_Channels.m_SourceMap |= static_cast<int32_t>(1u << (static_cast<uint32_t>(source) & 31u));
}

void SerializedSubProgram::AddConstantBuffer(const core::string& name, int32_t size)
{
    // Once pushed, this buffer is the one that later vector and matrix parameters join, so a
    // buffer must be added before its members and the next buffer only after them.
    ConstantBuffer buffer;
    buffer.m_Name = name;
    buffer.m_Size = size;
    m_ConstantBuffers.push_back(std::move(buffer));
}

namespace
{
// Shared body of AddVectorParam and AddMatrixParam. The member pointers select the sub-program's
// own list and the constant buffer's list, and shape gives access to the one field whose name
// differs between the two types.
template <class Parameter>
void AddValueParameter(SerializedSubProgram& program, std::vector<Parameter> SerializedSubProgram::*loose,
                       std::vector<Parameter> ConstantBuffer::*member, const core::string& name, int32_t index,
                       int32_t arraySize, int32_t type, int8_t& (*shape)(Parameter&), int32_t shapeValue,
                       bool intoConstantBuffer)
{
    Parameter parameter;
    parameter.m_Name = name;
    parameter.m_Index = index;
    parameter.m_ArraySize = arraySize;
    parameter.m_Type = type;
    // Kept as a signed byte, so dimension or row count must fit in -128 to 127.
    shape(parameter) = static_cast<int8_t>(shapeValue);
    // Asking for a constant buffer when none has been added falls back to the sub-program's own
    // list; calling back() on the empty vector would be undefined.
    if (intoConstantBuffer && !program.m_ConstantBuffers.empty())
        (program.m_ConstantBuffers.back().*member).push_back(std::move(parameter));
    else
        (program.*loose).push_back(std::move(parameter));
}
}  // namespace

void SerializedSubProgram::AddVectorParam(const core::string& name, int32_t index, int32_t arraySize, int32_t type,
                                          int32_t dimension, bool intoConstantBuffer)
{
    // The template argument is spelled out because a lambda converts to the function pointer
    // parameter only once that type is known; it cannot be deduced from the lambda.
    AddValueParameter<VectorParameter>(
        *this, &SerializedSubProgram::m_VectorParams, &ConstantBuffer::m_VectorParams, name, index, arraySize, type,
        [](VectorParameter& p) -> int8_t& { return p.m_Dim; }, dimension, intoConstantBuffer);
}

void SerializedSubProgram::AddMatrixParam(const core::string& name, int32_t index, int32_t arraySize, int32_t type,
                                          int32_t rowCount, bool intoConstantBuffer)
{
    AddValueParameter<MatrixParameter>(
        *this, &SerializedSubProgram::m_MatrixParams, &ConstantBuffer::m_MatrixParams, name, index, arraySize, type,
        [](MatrixParameter& p) -> int8_t& { return p.m_RowCount; }, rowCount, intoConstantBuffer);
}

void SerializedSubProgram::AddTextureParam(const core::string& name, int32_t index, int32_t samplerIndex, int32_t dimension)
{
    TextureParameter parameter;
    parameter.m_Name = name;
    parameter.m_Index = index;
    parameter.m_SamplerIndex = samplerIndex;
    parameter.m_Dim = dimension;
    m_TextureParams.push_back(std::move(parameter));
}

void SerializedSubProgram::AddConstantBufferBinding(const core::string& name, int32_t index)
{
    // Initialised by position: name, name index, binding index. Reordering the fields of
    // BufferBinding would still compile and swap the two integers. The -1 stands until
    // RebuildPassNames assigns a table index.
    m_ConstantBufferBindings.push_back(BufferBinding{name, -1, index});
}

void SerializedSubProgram::AddBufferParam(const core::string& name, int32_t index)
{
    m_BufferParams.push_back(BufferBinding{name, -1, index});
}

void SerializedSubProgram::AddUAVParam(const core::string& name, int32_t index, int32_t originalIndex)
{
    // Also positional, with three integers in a row, so the order must follow the declaration of
    // UAVParameter.
    m_UAVParams.push_back(UAVParameter{name, -1, index, originalIndex});
}

template <class TransferFunction>
void SerializedProgram::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_SubPrograms, "m_SubPrograms");
}

template <class TransferFunction>
void SerializedPass::Transfer(TransferFunction& transfer)
{
    // Must come before anything is stored: the table goes out first and the programs later, and
    // both have to carry the same numbering. Writing therefore changes the pass in memory.
    if (transfer.IsWriting())
        Lumaform::RebuildPassNames(*this);

    std::vector<StoredNameIndexPair> names;
    if (transfer.IsWriting())
        for (const auto& [name, index] : m_NameIndices)
            names.push_back(StoredNameIndexPair{name, index});
    transfer.TransferWithTypeString(names, "m_NameIndices", "map");
    if (transfer.IsReading() && FoundLastField(transfer))
    {
        // A name stored twice keeps its first index.
        m_NameIndices.clear();
        // emplace does not overwrite, unlike the tag map, where the last entry wins.
        for (const StoredNameIndexPair& entry : names)
            m_NameIndices.emplace(entry.first, entry.second);
    }

    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_State, "m_State");
    transfer.Transfer(m_ProgramMask, "m_ProgramMask");
    // All five stage fields are stored whatever m_ProgramMask says, so the layout does not vary
    // with the mask. Name rebuilding and restoring, however, skip stages whose bit is clear.
    for (int stage = kSerializedStageVertex; stage < kSerializedStageCount; ++stage)
        transfer.Transfer(m_Programs[stage], kStageFieldNames[stage]);
    transfer.Transfer(m_HasInstancingVariant, "m_HasInstancingVariant");
    transfer.Align();
    transfer.Transfer(m_UseName, "m_UseName");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_TextureName, "m_TextureName");
    transfer.Transfer(m_Tags, "m_Tags");

    // Has to wait until the name table, the program mask and the programs have all been read,
    // since restoring uses all three.
    if (transfer.IsReading())
        Lumaform::RestorePassNames(*this);
}

template <class TransferFunction>
void SerializedSubShader::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Passes, "m_Passes");
    transfer.Transfer(m_Tags, "m_Tags");
    transfer.Transfer(m_LOD, "m_LOD");
}

template <class TransferFunction>
void SerializedShader::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_PropInfo, "m_PropInfo");
    transfer.Transfer(m_SubShaders, "m_SubShaders");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_CustomEditorName, "m_CustomEditorName");
    transfer.Transfer(m_FallbackName, "m_FallbackName");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Transfer(m_DisableNoSubshadersMessage, "m_DisableNoSubshadersMessage");
    transfer.Align();
}

// --- Pass names ------------------------------------------------------------------------------------

namespace
{
// Visits every named parameter of a sub-program, constant-buffer members included.
template <class Visit>
void ForEachParameter(SerializedSubProgram& program, Visit&& visit)
{
    // The visiting order decides the stored numbering, because RebuildPassNames gives out indices
    // at first use. The callback gets name and index by reference, so it can fill either from the
    // other. A new parameter list must be added here, or its indices are neither assigned nor
    // resolved.
    for (VectorParameter& p : program.m_VectorParams)
        visit(p.m_Name, p.m_NameIndex);
    for (MatrixParameter& p : program.m_MatrixParams)
        visit(p.m_Name, p.m_NameIndex);
    for (TextureParameter& p : program.m_TextureParams)
        visit(p.m_Name, p.m_NameIndex);
    for (BufferBinding& p : program.m_BufferParams)
        visit(p.m_Name, p.m_NameIndex);
    for (ConstantBuffer& buffer : program.m_ConstantBuffers)
    {
        // The buffer's own name is visited before its members, and takes its index from the same
        // table.
        visit(buffer.m_Name, buffer.m_NameIndex);
        for (VectorParameter& p : buffer.m_VectorParams)
            visit(p.m_Name, p.m_NameIndex);
        for (MatrixParameter& p : buffer.m_MatrixParams)
            visit(p.m_Name, p.m_NameIndex);
    }
    for (BufferBinding& p : program.m_ConstantBufferBindings)
        visit(p.m_Name, p.m_NameIndex);
    for (UAVParameter& p : program.m_UAVParams)
        visit(p.m_Name, p.m_NameIndex);
}
}  // namespace

namespace Lumaform
{
void RestorePassNames(SerializedPass& pass)
{
    // Inverts the table so that it can be searched by index. The pointers refer to keys inside
    // m_NameIndices, so that map must not change while they are in use. If two names share an
    // index, the first in byte order is kept.
    std::map<int32_t, const core::string*> byIndex;
    for (const auto& [name, index] : pass.m_NameIndices)
        byIndex.emplace(index, &name);
    auto find = [&](int32_t index) -> const core::string* {
        auto found = byIndex.find(index);
        return found != byIndex.end() ? found->second : nullptr;
    };
    for (int stage = kSerializedStageVertex; stage < kSerializedStageCount; ++stage)
    {
        if (!pass.HasStage(stage))
            continue;
        std::vector<SerializedSubProgram>& programs = pass.m_Programs[stage].m_SubPrograms;
        // A keyword list longer than a keyword set cannot be a variant's: its names would fill the
        // process's keyword table for nothing. Dropped before any of them is registered.
        const auto overlong = [](const SerializedSubProgram& program) {
            // A list of exactly kMaxKeywords entries is still accepted.
            if (program.m_KeywordIndices.size() <= static_cast<size_t>(ShaderKeywords::kMaxKeywords))
                return false;
            const core::string message = Format(
                "A shader variant stores %zu keywords, more than the %d of a keyword set; the variant is dropped",
                program.m_KeywordIndices.size(), ShaderKeywords::kMaxKeywords);
            ErrorString(message.c_str());
            return true;
        };
        // Runs before any index of this stage is resolved. The sub-programs after a dropped one
        // move up, so positions in the list may differ from the stored ones.
        programs.erase(std::remove_if(programs.begin(), programs.end(), overlong), programs.end());
        for (SerializedSubProgram& program : programs)
        {
            ForEachParameter(program, [&](core::string& name, int32_t& index) {
                if (index == -1)
                    return;
                // An index the table does not hold leaves the name as it was, with no error. With
                // a table of "_Color" at 0 and "FOG" at 1, a parameter with index 0 becomes
                // "_Color".
                if (const core::string* text = find(index))
                    name = *text;
            });
            // Cleared first so that keywords enabled earlier do not mix with the stored ones. Each
            // stored index then goes through its text to this process's keyword number, as the
            // stored number means something only within the pass.
            program.m_KeywordSet.Reset();
            for (uint16_t index : program.m_KeywordIndices)
                if (const core::string* text = find(index))
                    program.m_KeywordSet.Enable(ShaderKeywords::GetIndex(text->c_str()));
        }
    }
}

void RebuildPassNames(SerializedPass& pass)
{
    pass.m_NameIndices.clear();
    // One counter serves the whole pass, so a name used in several stages or sub-programs is
    // stored once and shares its index.
    int32_t next = 0;
    auto indexOf = [&](const core::string& name) -> int32_t {
        if (name.empty())
            return -1;
        // Tries to insert under the next free index and changes nothing if the name is already
        // there: "_A", "_B", "_A" give 0, 1, 0 and leave next at 2. An empty name never reaches
        // the table and gets -1.
        auto [entry, inserted] = pass.m_NameIndices.emplace(name, next);
        if (inserted)
            ++next;
        return entry->second;
    };
    for (int stage = kSerializedStageVertex; stage < kSerializedStageCount; ++stage)
    {
        if (!pass.HasStage(stage))
            continue;
        for (SerializedSubProgram& program : pass.m_Programs[stage].m_SubPrograms)
        {
            ForEachParameter(program, [&](core::string& name, int32_t& index) { index = indexOf(name); });
            program.m_KeywordIndices.clear();
            // Walks keywords by their number in this process, so the order of m_KeywordIndices
            // follows that numbering. They are numbered after the parameters of the same
            // sub-program.
            for (int32_t keyword = 0; keyword < ShaderKeywords::kMaxKeywords; ++keyword)
                if (program.m_KeywordSet.IsEnabled(keyword))
                {
                    const int32_t index = indexOf(core::string(ShaderKeywords::GetName(keyword)));
                    // Stored indices are 16 bits wide. Without the upper bound, 65536 would wrap
                    // to 0 and name a different entry; the lower bound keeps out the -1 of an
                    // empty name.
                    if (index >= 0 && index <= 0xFFFF)
                        program.m_KeywordIndices.push_back(static_cast<uint16_t>(index));
                }
        }
    }
}

bool SplitUsedPassName(const core::string& useName, core::string& shaderName, core::string& passName)
{
    const size_t slash = useName.rfind('/');
    // The slash position equals the length of the shader part, so 255 characters is the longest
    // accepted, leaving one byte of the 256 for a terminator. On false neither output is touched.
    if (slash == core::string::npos || slash == 0 || slash >= kUsedShaderNameCapacity)
        return false;
    // "Nature/Tree/Soft/SHADOW" has its last slash at 16 and gives "Nature/Tree/Soft" and
    // "SHADOW"; a trailing slash gives an empty pass name and still returns true. useName is read
    // again after this assignment, so shaderName must not be the same string.
    shaderName.assign(useName.data(), slash);
    passName.assign(useName.data() + slash + 1, useName.size() - slash - 1);
    return true;
}
}  // namespace Lumaform

// The Transfer bodies are visible only in this source file, so each transfer kind used elsewhere
// has to be instantiated here. A new kind needs a line in this macro, or its callers fail to link.
#define VEXRA_INSTANTIATE_SHADER_RECORD(Record)                              \
    template void Record::Transfer(StreamedBinaryWrite&);                    \
    template void Record::Transfer(StreamedBinaryRead&);                     \
    template void Record::Transfer(RemapPPtrTransfer&);                      \
    template void Record::Transfer(TypeTreeBuilder&);                        \
    template void Record::Transfer(CheckedBinaryReader&);

// Every record declared with VEXRA_SERIALIZED_SHADER_RECORD needs its own line in this list,
// nested ones included, so that it can also be transferred on its own from other sources.
VEXRA_INSTANTIATE_SHADER_RECORD(SerializedTextureProperty)
VEXRA_INSTANTIATE_SHADER_RECORD(SerializedProperty)
VEXRA_INSTANTIATE_SHADER_RECORD(SerializedProperties)
VEXRA_INSTANTIATE_SHADER_RECORD(SerializedShaderDependency)
VEXRA_INSTANTIATE_SHADER_RECORD(SerializedShaderFloatValue)
VEXRA_INSTANTIATE_SHADER_RECORD(SerializedShaderVectorValue)
VEXRA_INSTANTIATE_SHADER_RECORD(SerializedShaderRTBlendState)
VEXRA_INSTANTIATE_SHADER_RECORD(SerializedStencilOp)
VEXRA_INSTANTIATE_SHADER_RECORD(SerializedTagMap)
VEXRA_INSTANTIATE_SHADER_RECORD(SerializedShaderState)
VEXRA_INSTANTIATE_SHADER_RECORD(ShaderBindChannel)
VEXRA_INSTANTIATE_SHADER_RECORD(ParserBindChannels)
VEXRA_INSTANTIATE_SHADER_RECORD(VectorParameter)
VEXRA_INSTANTIATE_SHADER_RECORD(MatrixParameter)
VEXRA_INSTANTIATE_SHADER_RECORD(TextureParameter)
VEXRA_INSTANTIATE_SHADER_RECORD(BufferBinding)
VEXRA_INSTANTIATE_SHADER_RECORD(ConstantBuffer)
VEXRA_INSTANTIATE_SHADER_RECORD(UAVParameter)
VEXRA_INSTANTIATE_SHADER_RECORD(SerializedSubProgram)
VEXRA_INSTANTIATE_SHADER_RECORD(SerializedProgram)
VEXRA_INSTANTIATE_SHADER_RECORD(SerializedPass)
VEXRA_INSTANTIATE_SHADER_RECORD(SerializedSubShader)
VEXRA_INSTANTIATE_SHADER_RECORD(SerializedShader)
