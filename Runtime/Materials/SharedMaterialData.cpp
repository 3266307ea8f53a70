/*
 * Makes, copies and applies the record a material draws from. Create allocates an empty record,
 * while CreateCopy puts the copy and its sheet's arrays in one block and hands the private
 * constructor the address where the arrays start. ApplyPass only reads the record; what it changes
 * is the context's keyword set, which a scope guard saves before the merge and puts back on the
 * way out.
 */
#include "Runtime/Materials/SharedMaterialData.h"

#include <new>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Lumaform/PassApplication.h"

SharedMaterialData::SharedMaterialData()
    : ThreadSharedObject(MemLabel::Material), m_Properties(MemLabel::Material), m_DisabledPassTags(MemLabel::Material)
{
}

// The base is built afresh instead of copied, so the copy does not take over the source's
// reference count.
SharedMaterialData::SharedMaterialData(const SharedMaterialData& source)
    : ThreadSharedObject(MemLabel::Material), m_SourceShader(source.m_SourceShader),
      m_Properties(source.m_Properties, MemLabel::Material), m_Keywords(source.m_Keywords),
      m_ShadowCasterHash(source.m_ShadowCasterHash), m_StateKey(source.m_StateKey),
      m_PropertiesValid(source.m_PropertiesValid), m_EnableInstancingVariants(source.m_EnableInstancingVariants),
      m_HashesDirty(source.m_HashesDirty), m_OwnerInstanceID(source.m_OwnerInstanceID),
      m_DisabledPassTags(source.m_DisabledPassTags), m_TagMap(source.m_TagMap)
{
}

// Repeats the copy constructor's member list; a field added to the class but left out here would
// silently start from its default in copies made by CreateCopy.
SharedMaterialData::SharedMaterialData(const SharedMaterialData& source, void* sheetBlock)
    : ThreadSharedObject(MemLabel::Material), m_SourceShader(source.m_SourceShader),
      m_Properties(source.m_Properties, MemLabel::Material, sheetBlock), m_Keywords(source.m_Keywords),
      m_ShadowCasterHash(source.m_ShadowCasterHash), m_StateKey(source.m_StateKey),
      m_PropertiesValid(source.m_PropertiesValid), m_EnableInstancingVariants(source.m_EnableInstancingVariants),
      m_HashesDirty(source.m_HashesDirty), m_OwnerInstanceID(source.m_OwnerInstanceID),
      m_DisabledPassTags(source.m_DisabledPassTags), m_TagMap(source.m_TagMap)
{
}

SharedMaterialData::~SharedMaterialData() = default;

SharedMaterialData* SharedMaterialData::Create()
{
    return new (VEXRA_MALLOC_ALIGNED(MemLabel::Material, sizeof(SharedMaterialData), 16)) SharedMaterialData();
}

SharedMaterialData* SharedMaterialData::CreateCopy(const SharedMaterialData& source)
{
    // The record and its sheet's arrays in one block: one allocation per copy on write. The
    // block goes with the record (ThreadSharedObject::Release frees it).
    constexpr size_t kRecordBytes = (sizeof(SharedMaterialData) + 15) & ~size_t(15);
    void* memory = VEXRA_MALLOC_ALIGNED(MemLabel::Material, kRecordBytes + source.m_Properties.GetCopyBlockSize(), 16);
    try
    {
        return new (memory) SharedMaterialData(source, static_cast<uint8_t*>(memory) + kRecordBytes);
    }
    catch (...)
    {
        // Placement new does not free its memory when the constructor throws, so the block is
        // given back here.
        VEXRA_FREE(MemLabel::Material, memory);
        throw;
    }
}

namespace
{
// Puts the context's keyword set back on every way out of a pass application.
class KeywordRestore
{
public:
    explicit KeywordRestore(ShaderKeywordSet& keywords) : m_Keywords(keywords), m_Saved(keywords) {}
    ~KeywordRestore() { m_Keywords = m_Saved; }
    KeywordRestore(const KeywordRestore&) = delete;
    KeywordRestore& operator=(const KeywordRestore&) = delete;

private:
    ShaderKeywordSet& m_Keywords;
    ShaderKeywordSet m_Saved;
};
}  // namespace

int32_t SharedMaterialData::ApplyPass(const SharedMaterialData& data, PassApplyContext& context, Shader* shader,
                                      Lumaform::Pass& pass, int32_t passIndex, Lumaform::GrabPassRecords* grabs,
                                      Lumaform::SubProgram** out)
{
    KeywordRestore restore(context.m_EnabledKeywords);
    context.m_EnabledKeywords.Merge(data.m_Keywords);
    // Zeroed, so a stage the application leaves alone is reported as null.
    Lumaform::SubProgram* chosen[Lumaform::kStageCount] = {};
    const int32_t result =
        Lumaform::ApplyPass(pass, data.m_StateKey, &data.m_Properties, context, shader, passIndex, grabs, chosen);
    // The caller's array needs room for kStageCount entries.
    if (out != nullptr)
        for (int32_t i = 0; i < Lumaform::kStageCount; ++i)
            out[i] = chosen[i];
    return result;
}
