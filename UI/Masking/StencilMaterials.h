#pragma once
// Stencil variants of materials, shared with user counts. Masks nest up to eight levels, one
// stencil bit per level: the mask at depth d writes reference (2^(d+1) - 1) through write mask
// (2^(d+1) - 1) where the stencil already holds the outer levels' bits (read mask 2^d - 1), and its
// restore material puts the outer levels' value back after the mask's children; a graphic under
// d masks draws only where the stencil equals 2^d - 1.
//
//     Material* m = StencilMaterialCache::Acquire(base, 3, 0, 3, 15, 3, 0);   // test "inside two"
//     ...
//     StencilMaterialCache::Release(m);   // destroyed with the last user
//
// A base material whose shader lacks one of the stencil properties gets a warning and is used as
// it is. Main thread only.
#include <cstdint>

#include "Kits/Corvic/String.h"
#include "ScriptingAPI/RenderingClasses.h"

namespace VexraEngine::UI
{
// The properties a stencil-aware UI shader declares ("UI/Default" and its ETC1 form).
struct StencilPropertyNames
{
    static cv::Str Reference() { return CV_LIT(u"_StencilRef"); }
    static cv::Str Operation() { return CV_LIT(u"_StencilPass"); }
    static cv::Str Comparison() { return CV_LIT(u"_StencilCompare"); }
    static cv::Str ReadMask() { return CV_LIT(u"_StencilReadMask"); }
    static cv::Str WriteMask() { return CV_LIT(u"_StencilWriteMask"); }
    static cv::Str ColorMask() { return CV_LIT(u"_ColorWriteMask"); }
    static cv::Str AlphaClip() { return CV_LIT(u"_AlphaClip"); }
    static cv::Str AlphaClipKeyword() { return CV_LIT(u"VEXRA_UI_ALPHACLIP"); }
};

// The engine's stencil codes used here.
enum StencilCode : int32_t
{
    kStencilKeep = 0,
    kStencilZero = 1,
    kStencilReplace = 2,
    kStencilEqual = 3,
    kStencilAlways = 8,
};

class IStencilClient : public System::Interface
{
public:
    virtual void RefreshStencil() = 0;
    CV_INTERFACE(IStencilClient, CV_METHODS(RefreshStencil));
};

class StencilEntry final : public System::Object
{
public:
    Material* baseMaterial = nullptr;
    Material* stencilMaterial = nullptr;
    int32_t userCount = 0;
    int32_t reference = 0;
    int32_t operation = kStencilKeep;
    int32_t comparison = kStencilAlways;
    int32_t readMask = 0;
    int32_t writeMask = 0;
    bool alphaClip = false;
    int32_t colorMask = 0;
    CV_CLASS(StencilEntry, System::Object,
             CV_NONSERIALIZED(baseMaterial, stencilMaterial, userCount, reference, operation, comparison, readMask,
                              writeMask, alphaClip, colorMask));
};

class StencilMaterialCache final : public System::Object
{
public:
    cv::List<StencilEntry*>* m_Entries = nullptr;

    static Material* Acquire(Material* baseMaterial, int32_t reference, int32_t operation, int32_t comparison,
                             int32_t colorMask)
    {
        return Acquire(baseMaterial, reference, operation, comparison, colorMask, 255, 255);
    }
    // The base itself when nothing would be tested or written ((reference <= 0 and all colours) or
    // no base) or when its shader lacks a stencil property (warned).
    static Material* Acquire(Material* baseMaterial, int32_t reference, int32_t operation, int32_t comparison,
                             int32_t colorMask, int32_t readMask, int32_t writeMask);
    // One user less; the last one destroys the variant. Nothing for a material not from here.
    static void Release(Material* stencilMaterial);
    static void ReleaseAll();
    // The entry of a variant (none when it is not from here).
    static StencilEntry* EntryOf(Material* stencilMaterial);
    static int32_t get_entryCount();

    CV_CLASS(StencilMaterialCache, System::Object, CV_NONSERIALIZED(m_Entries));

private:
    static cv::List<StencilEntry*>* Entries();
};
}  // namespace VexraEngine::UI
