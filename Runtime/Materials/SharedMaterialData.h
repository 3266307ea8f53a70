#pragma once
// What drawing reads of a material, in one reference-counted record: the built property sheet, the
// keyword set, the tag overrides, the disabled passes, two hashes and a few flags. Render code
// takes a reference (Material::GetSharedMaterialData) and draws with that snapshot; the material
// copies the record before it changes one that anybody else holds, so a holder never sees it
// change and takes no lock.
//
//     SharedMaterialData* data = material->GetSharedMaterialData();   // one more reference
//     SharedMaterialData::ApplyPass(*data, context, shader, pass, 0);  // on any thread
//     data->Release(MemLabel::Material);
#include <algorithm>
#include <cstdint>
#include <utility>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

class Shader;
struct PassApplyContext;
namespace Lumaform
{
class Pass;
class GrabPassRecords;
class SubProgram;
}  // namespace Lumaform

// A sorted vector of unique (key, value) pairs, looked up by binary search.
template <class Key, class Value>
class vector_map
{
public:
    using value_type = std::pair<Key, Value>;
    using iterator = typename dynamic_array<value_type>::iterator;
    using const_iterator = typename dynamic_array<value_type>::const_iterator;

    explicit vector_map(MemoryLabel label = MemLabel::Material) : m_Pairs(label) {}

    iterator begin() { return m_Pairs.begin(); }
    iterator end() { return m_Pairs.end(); }
    const_iterator begin() const { return m_Pairs.begin(); }
    const_iterator end() const { return m_Pairs.end(); }
    size_t size() const { return m_Pairs.size(); }
    bool empty() const { return m_Pairs.empty(); }

    iterator find(const Key& key)
    {
        iterator at = LowerBound(key);
        return at != m_Pairs.end() && at->first == key ? at : m_Pairs.end();
    }
    const_iterator find(const Key& key) const { return const_cast<vector_map*>(this)->find(key); }
    // The value of key, inserted as Value() in key order when absent.
    Value& operator[](const Key& key)
    {
        iterator at = LowerBound(key);
        if (at == m_Pairs.end() || !(at->first == key))
        {
            const size_t index = static_cast<size_t>(at - m_Pairs.begin());
            m_Pairs.insert(at, value_type(key, Value()));
            return m_Pairs[index].second;
        }
        return at->second;
    }
    void erase(iterator at) { m_Pairs.erase(at); }
    void clear() { m_Pairs.clear(); }

private:
    iterator LowerBound(const Key& key)
    {
        return std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key,
                                [](const value_type& pair, const Key& k) { return pair.first.id < k.id; });
    }
    dynamic_array<value_type> m_Pairs;
};

using ShaderTagMap = vector_map<ShaderTagID, ShaderTagID>;

class SharedMaterialData : public ThreadSharedObject
{
public:
    SharedMaterialData();
    // The copy made for copy-on-write: values, keywords, hashes, flags and owner as they were.
    SharedMaterialData(const SharedMaterialData& source);
    ~SharedMaterialData() override;
    SharedMaterialData& operator=(const SharedMaterialData&) = delete;

    // A new record (the materials' label, 16-byte aligned); release with Release(MemLabel::Material).
    // A copy is one block: the record followed by its property sheet's arrays.
    static SharedMaterialData* Create();
    static SharedMaterialData* CreateCopy(const SharedMaterialData& source);

    // Applies the pass with this record's values and state key, the record's keywords merged into
    // the context's for the call only (restored also when the application throws). Answers what
    // the pass application answers (-1: not applied). Neither rebuilds nor rehashes: the record
    // must already be current.
    static int32_t ApplyPass(const SharedMaterialData& data, PassApplyContext& context, Shader* shader,
                             Lumaform::Pass& pass, int32_t passIndex, Lumaform::GrabPassRecords* grabs = nullptr,
                             Lumaform::SubProgram** out = nullptr);

    Shader* m_SourceShader = nullptr;
    ShaderPropertySheet m_Properties;
    ShaderKeywordSet m_Keywords;
    uint32_t m_ShadowCasterHash = 0;
    uint32_t m_StateKey = 0;
    bool m_PropertiesValid = false;
    bool m_EnableInstancingVariants = false;
    bool m_HashesDirty = false;
    int32_t m_OwnerInstanceID = 0;
    dynamic_array<ShaderTagID> m_DisabledPassTags;
    ShaderTagMap m_TagMap;

private:
    // The copy whose sheet arrays live in sheetBlock, the tail of the record's own block.
    SharedMaterialData(const SharedMaterialData& source, void* sheetBlock);
};
