#pragma once
// Shader keywords: every keyword name the engine meets gets a small process-wide index (0-255), and
// any set of enabled keywords is a 256-bit ShaderKeywordSet. Indexes 0-31 are the built-in keywords
// registered first by ShaderKeywords::Initialize (a content contract: command buffers, materials
// and compiled variants use the numbers directly).
//
//     const int32_t shadows = ShaderKeywords::GetIndex("SHADOWS_SCREEN");
//     ShaderKeywordSet set; set.Enable(shadows); set.ToString() == "SHADOWS_SCREEN"
//
// GetIndex and GetName are safe from any thread (one reader-writer lock); an index never changes
// once given, so callers cache it. Past 256 names a new name reports an error once and shares 255.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"

enum BuiltinShaderKeyword : int32_t
{
    kKeywordSpot = 0,
    kKeywordDirectional,
    kKeywordDirectionalCookie,
    kKeywordPoint,
    kKeywordPointCookie,
    kKeywordShadowsDepth,
    kKeywordShadowsScreen,
    kKeywordShadowsCube,
    kKeywordShadowsSoft,
    kKeywordShadowsSplitSpheres,
    kKeywordShadowsSingleCascade,
    kKeywordLightmapOn,
    kKeywordDirLightmapCombined,
    kKeywordDynamicLightmapOn,
    kKeywordLightmapShadowMixing,
    kKeywordShadowsShadowmask,
    kKeywordFogLinear,
    kKeywordFogExp,
    kKeywordFogExp2,
    kKeywordEmission,
    kKeywordVertexLightOn,
    kKeywordSoftParticlesOn,
    kKeywordHDROn,
    kKeywordLodFadePercentage,
    kKeywordLodFadeCrossfade,
    kKeywordInstancingOn,
    kKeywordProceduralInstancingOn,
    kKeywordSinglePassStereo,
    kKeywordEtc1ExternalAlpha,
    kKeywordStereoInstancingOn,
    kKeywordStereoMultiviewOn,
    kKeywordEditorVisualization,
    kBuiltinShaderKeywordCount,
};

namespace ShaderKeywords
{
inline constexpr int32_t kMaxKeywords = 256;
// The built-in names, in index order.
extern const char* const kBuiltinNames[kBuiltinShaderKeywordCount];

// The index of a name, registered when new. The table is made by Initialize (the start-up list) or
// on first use.
int32_t GetIndex(const char* name);
// The name of an index; "" when no name has it. Valid until Cleanup.
const char* GetName(int32_t index);
int32_t GetCount();
void Initialize();
void Cleanup();
}  // namespace ShaderKeywords

class ShaderKeywordSet
{
public:
    void Enable(int32_t index) { if (Valid(index)) m_Bits[index >> 6] |= uint64_t(1) << (index & 63); }
    void Disable(int32_t index) { if (Valid(index)) m_Bits[index >> 6] &= ~(uint64_t(1) << (index & 63)); }
    bool IsEnabled(int32_t index) const { return Valid(index) && (m_Bits[index >> 6] >> (index & 63) & 1u) != 0; }
    // Every keyword of other added (word-wise OR) or removed.
    void Merge(const ShaderKeywordSet& other);
    void Remove(const ShaderKeywordSet& other);
    bool IsEmpty() const { return (m_Bits[0] | m_Bits[1] | m_Bits[2] | m_Bits[3]) == 0; }
    void Reset() { m_Bits[0] = m_Bits[1] = m_Bits[2] = m_Bits[3] = 0; }
    int32_t CountEnabled() const;

    // The names of the set keywords in byte-wise order, and the same joined by single spaces.
    void GetNames(std::vector<core::string>& names) const;
    core::string ToString() const;
    // Splits at spaces (empty pieces ignored) and enables the index of every piece.
    static ShaderKeywordSet FromString(const char* text);

    uint64_t Word(int32_t i) const { return m_Bits[i]; }
    friend bool operator==(const ShaderKeywordSet& a, const ShaderKeywordSet& b)
    {
        return a.m_Bits[0] == b.m_Bits[0] && a.m_Bits[1] == b.m_Bits[1] && a.m_Bits[2] == b.m_Bits[2] &&
               a.m_Bits[3] == b.m_Bits[3];
    }

private:
    static bool Valid(int32_t index) { return index >= 0 && index < ShaderKeywords::kMaxKeywords; }
    uint64_t m_Bits[4] = {0, 0, 0, 0};
};
