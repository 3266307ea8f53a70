// The shared stencil variants of materials.
#include "UI/Masking/StencilMaterials.h"

#include "Kits/Corvic/Format.h"
#include "UI/Core/ReflectionMethodCache.h"

namespace VexraEngine::UI
{
namespace
{
// Shares one material among users that ask for the same base material and stencil settings.
// Acquire returns the base unchanged, an existing variant with one more user, or a new variant;
// Release takes a user away and destroys the variant at zero. Each Acquire that yields a variant
// therefore needs one matching Release. Both work on the single list that Entries() creates on
// first use and keeps in this static slot.
struct StencilCacheSlot
{
    cv::List<StencilEntry*>* entries = nullptr;
};

// The stencil variant's hide flags: not saved, not shown, not unloaded.
constexpr int32_t kStencilMaterialHideFlags = 61;
}  // namespace

cv::List<StencilEntry*>* StencilMaterialCache::Entries()
{
    StencilCacheSlot& slot = cv::Statics<StencilCacheSlot>();
    if (slot.entries == nullptr)
        slot.entries = cv::New<cv::List<StencilEntry*>>();
    return slot.entries;
}

int32_t StencilMaterialCache::get_entryCount()
{
    return Entries()->get_Count();
}

Material* StencilMaterialCache::Acquire(Material* baseMaterial, int32_t reference, int32_t operation,
                                        int32_t comparison, int32_t colorMask, int32_t readMask, int32_t writeMask)
{
    // Reference 0 with colour mask 15 returns the base, while reference 0 with colour mask 0 goes
    // on to a variant. A returned base gains no user, and Release ignores it unless it is itself a
    // variant from this cache.
    if ((reference <= 0 && colorMask == 15) || cv::Ref<Material>(baseMaterial) == nullptr)
        return baseMaterial;
    using N = StencilPropertyNames;
    for (cv::Str property : {N::Reference(), N::Operation(), N::Comparison(), N::ReadMask(), N::WriteMask(),
                             N::ColorMask()})
        if (!baseMaterial->HasProperty(Shader::PropertyToID(property)))
        {
            Debug::LogWarning(cv::Format(CV_LIT(u"Material {0} has no {1} property: it is used without stencil"),
                                         baseMaterial->get_name(), property),
                              baseMaterial);
            return baseMaterial;
        }
    cv::List<StencilEntry*>* entries = Entries();
    for (int32_t i = 0; i < entries->get_Count(); ++i)
    {
        StencilEntry* entry = (*entries)[i];
        // All seven values must match, and the base is compared by pointer. Two calls with the
        // same base and 3, 0, 3, 15, 3, 0 share one material with userCount 2; a different read
        // mask alone makes a second one.
        if (entry->baseMaterial == baseMaterial && entry->reference == reference && entry->operation == operation &&
            entry->comparison == comparison && entry->readMask == readMask && entry->writeMask == writeMask &&
            entry->colorMask == colorMask)
        {
            ++entry->userCount;
            return entry->stencilMaterial;
        }
    }
    StencilEntry* entry = cv::New<StencilEntry>();
    entry->userCount = 1;
    entry->baseMaterial = baseMaterial;
    Material* material = cv::New<Material>();
    material->ConstructWithMaterial(baseMaterial);
    material->set_hideFlags(kStencilMaterialHideFlags);
    entry->stencilMaterial = material;
    entry->reference = reference;
    entry->operation = operation;
    entry->comparison = comparison;
    entry->readMask = readMask;
    entry->writeMask = writeMask;
    entry->colorMask = colorMask;
    // Alpha clipping matters only when the draw changes the stencil, so that transparent pixels
    // leave no mark. Replace (2) with write mask 1 turns it on; Keep (0) or write mask 0 leaves it
    // off.
    entry->alphaClip = operation != kStencilKeep && writeMask > 0;
    material->set_name(cv::Format(
        CV_LIT(u"Stencil Id:{0}, Op:{1}, Comp:{2}, WriteMask:{3}, ReadMask:{4}, ColorMask:{5} AlphaClip:{6} ({7})"),
        reference, operation, comparison, writeMask, readMask, colorMask,
        entry->alphaClip ? CV_LIT(u"True") : CV_LIT(u"False"),
        baseMaterial->get_name()));
    material->SetInt(N::Reference(), reference);
    material->SetInt(N::Operation(), operation);
    material->SetInt(N::Comparison(), comparison);
    material->SetInt(N::ReadMask(), readMask);
    material->SetInt(N::WriteMask(), writeMask);
    material->SetInt(N::ColorMask(), colorMask);
    // This property is not among the six required above, so a shader without it still gets a
    // variant.
    if (material->HasProperty(Shader::PropertyToID(N::AlphaClip())))
        material->SetInt(N::AlphaClip(), entry->alphaClip ? 1 : 0);
    // The keyword is switched off explicitly too, since the base may have it enabled.
    if (entry->alphaClip)
        material->EnableKeyword(N::AlphaClipKeyword());
    else
        material->DisableKeyword(N::AlphaClipKeyword());
    entries->Add(entry);
    return material;
}

StencilEntry* StencilMaterialCache::EntryOf(Material* stencilMaterial)
{
    if (stencilMaterial == nullptr)
        return nullptr;
    cv::List<StencilEntry*>* entries = Entries();
    for (int32_t i = 0; i < entries->get_Count(); ++i)
        if ((*entries)[i]->stencilMaterial == stencilMaterial)
            return (*entries)[i];
    return nullptr;
}

void StencilMaterialCache::Release(Material* stencilMaterial)
{
    StencilEntry* entry = EntryOf(stencilMaterial);
    if (entry == nullptr)
        return;
    // With two users the first call goes from 2 to 1 and stops here; the second reaches 0 and
    // destroys the material.
    if (--entry->userCount > 0)
        return;
    ObjectDisposal::DisposeNow(entry->stencilMaterial);
    entry->stencilMaterial = nullptr;
    entry->baseMaterial = nullptr;
    Entries()->Remove(entry);
}

void StencilMaterialCache::ReleaseAll()
{
    // User counts are ignored here: variants still in use are destroyed as well.
    cv::List<StencilEntry*>* entries = Entries();
    for (int32_t i = 0; i < entries->get_Count(); ++i)
    {
        ObjectDisposal::DisposeNow((*entries)[i]->stencilMaterial);
        (*entries)[i]->baseMaterial = nullptr;
    }
    entries->Clear();
}
}  // namespace VexraEngine::UI
