#pragma once
// ShaderVariantCollection (class 200): shaders with the variants of them a game will need, each a
// pass type and a keyword set. Warming a collection up draws one zero-area triangle with every
// matching pass of every listed variant, so that the device makes those programs before their
// first real draw instead of stalling a frame. A collection is warmed up at most once.
//
//     collection->AddVariant(shader, kLightModeForwardBase, {"FOG_EXP"});
//     collection->WarmUp();
//
// Stored form: "m_Shaders", a map from PPtr<Shader> to "ShaderInfo" ("variants": a vector of
// "VariantInfo", each "keywords" (names separated by spaces) and "passType"). Main thread only.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class Shader;
class DynamicVBO;
struct DynamicVBOChunkHandle;
struct PassApplyContext;
namespace Lumaform
{
class Pass;
}

class ShaderVariantCollection : public NamedObject
{
    VEXRA_DECLARE_OBJECT_CLASS(ShaderVariantCollection, NamedObject)
public:
    struct Variant
    {
        ShaderKeywordSet keywords;
        int32_t passType = 0;   // a light mode
    };
    using VariantMap = std::map<PPtr<Shader>, std::vector<Variant>>;

    ShaderVariantCollection(MemoryLabel label, ObjectCreationMode mode);
    ~ShaderVariantCollection() override;

    bool HasPersistentData() const override { return true; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AddVariant(Shader* shader, int32_t passType, const std::vector<core::string>& keywords);
    const VariantMap& GetVariants() const { return m_Shaders; }
    bool IsWarmedUp() const { return m_WarmedUp; }

    // Once: every listed variant's passes applied and drawn (see the header comment).
    void WarmUp();

private:
    VariantMap m_Shaders;
    bool m_WarmedUp = false;
};

// Applies one pass for a variant and draws the warm-up triangle with it.
using WarmUpPassFunction = void (*)(Shader& shader, int32_t subShader, Lumaform::Pass& pass,
                                    const ShaderVariantCollection::Variant& variant, DynamicVBO* vbo,
                                    const DynamicVBOChunkHandle& chunk, PassApplyContext& context);
// The device's dynamic vertex buffer holding the three zeroed warm-up vertices in chunk, or null
// (no real device, or no chunk to be had).
DynamicVBO* GetWarmUpTriangle(DynamicVBOChunkHandle& chunk);
// Calls function for every normal pass of every listed variant (its light mode equal to the
// variant's pass type, in subshaders within the global maximum LOD).
void WarmUpShaderVariants(const ShaderVariantCollection& collection, WarmUpPassFunction function, DynamicVBO* vbo,
                          const DynamicVBOChunkHandle& chunk);
void WarmUpPass(Shader& shader, int32_t subShader, Lumaform::Pass& pass, const ShaderVariantCollection::Variant& variant,
                DynamicVBO* vbo, const DynamicVBOChunkHandle& chunk, PassApplyContext& context);
// Warms up each collection in order, loading it when needed (references that do not resolve are
// skipped); the graphics settings' preloaded collections at start-up.
void WarmUpShaderVariantCollections(const PPtr<ShaderVariantCollection>* collections, size_t count);

void RegisterShaderVariantCollectionClass();
