#pragma once
// ProceduralMaterial (class 185): a material whose textures are generated from one graph of a
// procedural package (SubstanceArchive) by the procedural-texture kit. This holds its stored
// form: after the Material members, m_Width, m_Height, m_GenerateMipmaps (aligned), m_Textures,
// m_Flags, m_LoadingBehavior, m_SubstancePackage, m_Inputs, m_PrototypeName,
// m_AnimationUpdateRate, m_Hash.
//
// Every read clears flag bits 0x1 and 0x20000 (0x1 is the loading behaviour of older data that
// lacks m_LoadingBehavior), marks each input for application (0x8, never 0x4), and leaves the
// prototype name the object's name when it was empty. The writer writes 0x20000 as held and then
// clears it; the checked reader reads data of version 2 or less from "m_MaximumSize".
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Core/Math/Hash128.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Procedural/SubstanceInput.h"

class ProceduralTexture;
class SubstanceArchive;
class Texture2D;
struct SubstanceImageRecord;

// m_LoadingBehavior.
enum ProceduralLoadingBehavior : int32_t
{
    kProceduralLoadingDoNothing = 0,
    kProceduralLoadingGenerate = 1,
    kProceduralLoadingBakeAndKeep = 2,
    kProceduralLoadingBakeAndDiscard = 3,
    kProceduralLoadingCache = 4,
    kProceduralLoadingDoNothingAndCache = 5,
};

// Bits of m_Flags.
enum ProceduralMaterialFlags : uint32_t
{
    kProceduralFlagLegacyGenerate = 0x1,
    kProceduralFlagAnimated = 0x4,
    kProceduralFlagClonedTextures = 0x8,
    kProceduralFlagOwnLinkedData = 0x20,
    kProceduralFlagForceGenerated = 0x40,
    kProceduralFlagSharedLinkedData = 0x80,
    kProceduralFlagReloaded = 0x200,
    kProceduralFlagBroken = 0x800,
    kProceduralFlagReadable = 0x1000,
    kProceduralFlagHoldsLinkedData = 0x8000,
    kProceduralFlagCacheWritten = 0x10000,
    kProceduralFlagCacheBypass = 0x20000,
    kProceduralFlagFrozen = 0x40000,
    kProceduralFlagRegenerateAll = 0x80000,
};

class ProceduralMaterial : public Material
{
    VEXRA_DECLARE_OBJECT_CLASS(ProceduralMaterial, Material)
public:
    ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode);
    ~ProceduralMaterial() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    void SetSize(int32_t width, int32_t height)
    {
        m_Width = width;
        m_Height = height;
    }
    bool GetGenerateMipmaps() const { return m_GenerateMipmaps; }
    void SetGenerateMipmaps(bool generate) { m_GenerateMipmaps = generate; }
    std::vector<PPtr<ProceduralTexture>>& GetTextures() { return m_Textures; }
    const core::string& GetPrototypeName() const { return m_PrototypeName; }
    void SetPrototypeName(const core::string& name) { m_PrototypeName = name; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    std::vector<SubstanceInput>& GetInputs() { return m_Inputs; }
    const Hash128& GetHash() const { return m_Hash; }
    void SetHash(const Hash128& hash) { m_Hash = hash; }
    int32_t GetLoadingBehavior() const { return m_LoadingBehavior; }
    void SetLoadingBehavior(int32_t behavior) { m_LoadingBehavior = behavior; }
    int32_t GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int32_t milliseconds) { m_AnimationUpdateRate = milliseconds; }
    PPtr<SubstanceArchive> GetSubstancePackage() const { return m_SubstancePackage; }

    // Wakes the material: refreshes it from its package and textures (a material without textures
    // or whose textures or package are missing is broken, 0x800, and never queued), asks for a full
    // rebuild and queues its generation for loading behaviours 1 and 4.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void RefreshFromPackage();
    // Queues a generation request (the system is created when none exists). The caller raises
    // the pending-generation count; a request already pending for the material is refreshed
    // instead (the count drops back), so two calls in a frame leave one request. Without a linked
    // engine handle the material goes to packing first.
    // A frozen material raises System.InvalidOperationException.
    void QueueSubstance(bool immediate);
    // A clone still sharing its source's textures (0x8) gets its own first (CloneTextures).
    void RebuildTextures();
    // A new material with the source's package, prototype, size, textures (shared until its first
    // rebuild), inputs, flags (0x8 and 0x80 set, 0x20 cleared), behaviour and hash.
    static ProceduralMaterial& Clone(ProceduralMaterial& source);
    // Own textures for a clone (named "<source> (Clone)" with rename) and a fresh packing.
    void CloneTextures(bool rename);
    // Freezes the textures as they are: the link is let go and the material leaves the animated
    // list; queueing it afterwards raises the frozen-material exception.
    void FreezeAndReleaseSourceData();
    bool IsFrozen() const { return (m_Flags & kProceduralFlagFrozen) != 0; }
    // Lets go of the link: every input applied and a full rebuild at the next generation.
    void ReleaseLink();
    // After the ordinary textures were unloaded or uploaded again (device loss, quality change):
    // unload the generated and baked textures, upload them again (baked data, else regenerated).
    static void ReloadAll(bool unload, bool upload);
    // The "$time" input at most once every m_AnimationUpdateRate ms (at once when time went back).
    void UpdateAnimation(float time);
    // Sets an input by name (or label): sanitised (enumerations, rounding, clamping), marked
    // changed only when its value changed. Refused with a warning in 'BakeAndDiscard' while playing.
    void SetInputValue(const char* name, const float value[4]);
    // Sets a texture input (an image input of the graph) by name or label; changed when the texture
    // differs. The texture's pixels are read when a generation is queued (readable textures only).
    void SetInputTexture(const char* name, Texture2D* texture);
    SubstanceInput* FindInput(const char* name);
    // The request's state back into the material (main thread, after packing or generation).
    void ApplyRequest(const struct SubstanceRequest& request);
    bool HasEngineHandle() const { return m_HasEngineHandle; }
    void SetHasEngineHandle(bool linked) { m_HasEngineHandle = linked; }
    int32_t GetPendingGenerationCount() const { return m_PendingGeneration; }
    void LowerPendingGenerationCount()
    {
        if (m_PendingGeneration > 0)
            --m_PendingGeneration;
    }
    void SetSubstancePackage(PPtr<SubstanceArchive> package) { m_SubstancePackage = package; }

private:
    // While playing in 'BakeAndDiscard': the warning, and true.
    bool RefusesInputs() const;
    // Marked changed; on a cached material every input is applied again and the cache bypassed.
    void MarkInputChanged(SubstanceInput& input);

    PPtr<SubstanceArchive> m_SubstancePackage;
    int32_t m_Width = 9;
    int32_t m_Height = 9;
    bool m_GenerateMipmaps = true;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    core::string m_PrototypeName;
    uint32_t m_Flags = 0;
    std::vector<SubstanceInput> m_Inputs;
    Hash128 m_Hash;
    int32_t m_LoadingBehavior = kProceduralLoadingGenerate;
    int32_t m_AnimationUpdateRate = 42;
    int32_t m_PendingGeneration = 0;  // run time
    bool m_HasEngineHandle = false;   // run time: packing gave the material a linked engine handle
    std::shared_ptr<struct SubstanceLinkState> m_Link;                // run time: the linked block
    float m_LastAnimationTime = 0;    // run time: the last "$time" update
};

// The pixels of each image input's texture (kit type 5, in input order) for a request: 8-bit RGBA,
// top row first; a normal map stored with X in alpha (usage mode 3) rebuilt with Z.
void ReadSubstanceImageInputs(const std::vector<SubstanceInput>& inputs, std::vector<SubstanceImageRecord>& images);

// Sanitises a value for an input (enumeration, rounding of integer kinds, clamping).
void SanitizeSubstanceInputValue(const SubstanceInput& input, float value[4]);
